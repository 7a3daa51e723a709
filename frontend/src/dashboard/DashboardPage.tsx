import { memo, useEffect, useLayoutEffect, useRef, useState, type MouseEvent } from "react";
import clsx from "clsx";
import { Camera, Eye, EyeOff, Plus } from "lucide-react";
import { TransactionFormModal } from "../pages/shared/TransactionFormModal";
import { APP_VERSION } from "../shell/appInfo";
import { RevealHoldContext, useStepwiseReveal } from "../shell/stepwiseReveal";
import { anyArriving, useAppStore } from "../store";
import { activeAccountsCard } from "./ActiveAccountsCard";
import { balanceTiles } from "./BalanceTiles";
import { cashflowProjectionCard } from "./CashflowProjectionCard";
import { mutedText } from "./cardStyles";
import { ShowCard, type DashboardCard } from "./dashboardCard";
import { financialHealthCard } from "./FinancialHealthCard";
import { goalsCard } from "./GoalsCard";
import { monthTiles } from "./MonthTiles";
import { netWorthCard } from "./NetWorthCard";
import { pendingBanner } from "./PendingBanner";
import { RecentTransactionsCard } from "./RecentTransactionsCard";
import { upcomingBillsCard } from "./UpcomingBillsCard";

/** Clicks this soon after the page appears are ignored: they belong to whatever opened the page. */
const ADD_TRANSACTION_GRACE_MS = 400;

/** The page's parts, top to bottom: the header, net worth, the month and balances, the analysis row, the rest. */
const SECTIONS = 5;

/**
 * The cards, each with the collections it reads and waits for. The recent rows are the one card that
 * waits on its own: it shows the small read of the latest rows while the list is on its way.
 */
export const DASHBOARD_CARDS = {
  netWorth: netWorthCard,
  monthTiles,
  pendingBanner,
  balanceTiles,
  health: financialHealthCard,
  cashflow: cashflowProjectionCard,
  activeAccounts: activeAccountsCard,
  goals: goalsCard,
  upcomingBills: upcomingBillsCard,
} as const satisfies Record<string, DashboardCard>;

// The page's parts below the header. Each is drawn once when it first shows and again only for what it
// reads itself, not for every further part drawn after it. After an unlock the collections fill in while
// the page shows: each card waits for its own.
const NetWorthPart = memo(function NetWorthPart() {
  return <ShowCard card={DASHBOARD_CARDS.netWorth} />;
});

const MonthPart = memo(function MonthPart() {
  return (
    <>
      <ShowCard card={DASHBOARD_CARDS.monthTiles} />
      <ShowCard card={DASHBOARD_CARDS.pendingBanner} />
      <ShowCard card={DASHBOARD_CARDS.balanceTiles} />
    </>
  );
});

const AnalysisPart = memo(function AnalysisPart() {
  return (
    // Side by side only where each card has room for its four figures in two pairs.
    <div className="grid grid-cols-1 gap-6 xl:grid-cols-2">
      <ShowCard card={DASHBOARD_CARDS.health} />
      <ShowCard card={DASHBOARD_CARDS.cashflow} />
    </div>
  );
});

// The lists that sit below the window's edge at the start. They are laid out with the rest: leaving them
// to be laid out once near the view measured no gain, and their text then read as empty to anything that
// asks for the rendered text of the page.
const BELOW_THE_FOLD = "space-y-6";

const ListsPart = memo(function ListsPart() {
  return (
    <div className={BELOW_THE_FOLD} data-testid="dashboard-lists">
      <RecentTransactionsCard />
      <ShowCard card={DASHBOARD_CARDS.activeAccounts} />
      <div className="grid grid-cols-1 gap-6 lg:grid-cols-2">
        <ShowCard card={DASHBOARD_CARDS.goals} />
        <ShowCard card={DASHBOARD_CARDS.upcomingBills} />
      </div>
    </div>
  );
});

/** The first page: the store condensed into one scrolling column. */
export function DashboardPage() {
  const theme = useAppStore((s) => s.theme);
  const isPrivacyMode = useAppStore((s) => s.isPrivacyMode);
  const togglePrivacyMode = useAppStore((s) => s.togglePrivacyMode);
  const recordNetWorthSnapshot = useAppStore((s) => s.recordNetWorthSnapshot);
  const [formOpen, setFormOpen] = useState(false);
  const [firstRenderAt] = useState(() => Date.now());
  // The first screen after the splash is drawn top first, a part per frame (shell/stepwiseReveal.ts).
  const { shown: sections, hold } = useStepwiseReveal(SECTIONS);
  const light = theme === "light";
  // The start-up shows the page before the net-worth history is in (it is read behind the day's
  // snapshot): the net-worth part, drawn next, waits for it rather than show its loading card for a frame.
  const netWorthArriving = useAppStore(anyArriving(DASHBOARD_CARDS.netWorth.reads));
  useLayoutEffect(() => {
    if (hold === null || sections !== 1 || !netWorthArriving) return;
    return hold();
  }, [hold, sections, netWorthArriving]);

  // Once per mount, also under strict mode's repeated effects; nothing is awaited.
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    const store = useAppStore.getState();
    // Right after a start-up or unlock, that load has read (or is reading) all but the short history.
    if (store.takeStartupLoads()) {
      void store.loadNetWorthHistory(30);
      return;
    }
    void store.loadAccounts(false);
    void store.loadTransactions({});
    void store.loadMonthSummary();
    void store.loadGoals();
    void store.loadBills();
    void store.loadNetWorthSummary();
    void store.loadNetWorthHistory(30);
    void store.checkAndSnapshotNetWorth();
  }, []);

  const openForm = (event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    if (Date.now() - firstRenderAt >= ADD_TRANSACTION_GRACE_MS) setFormOpen(true);
  };

  const reloadAfterSave = async () => {
    const store = useAppStore.getState();
    await Promise.all([store.loadTransactions({}), store.loadMonthSummary(), store.loadAccounts(false), store.loadNetWorthSummary()]);
  };

  const secondaryButton = light
    ? "border-slate-200 bg-white text-slate-700 hover:bg-slate-50"
    : "border-zinc-700 bg-zinc-900 text-zinc-300 hover:bg-zinc-800";

  return (
    <div className="space-y-6" data-testid="dashboard-page" aria-busy={hold !== null || undefined}>
      <header className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className={clsx("flex items-center gap-2 text-2xl font-black", light ? "text-slate-900" : "text-white")}>
            Financial Dashboard
            <span className="rounded-md bg-purple-600 px-1.5 py-0.5 text-[10px] font-bold text-white">v{APP_VERSION}</span>
          </h1>
          <p className={clsx("text-sm", mutedText(theme))}>Real-time balance derived via audit-ready SQLite ledger</p>
        </div>
        <div className="flex flex-wrap items-center gap-2">
          <button
            type="button"
            onClick={togglePrivacyMode}
            title={isPrivacyMode ? "Show Balances" : "Hide Balances for Privacy"}
            className={clsx(
              "flex items-center gap-2 rounded-lg border px-3 py-2 text-sm font-bold",
              isPrivacyMode
                ? light
                  ? "border-purple-300 bg-purple-50 text-purple-700"
                  : "border-purple-500/50 bg-purple-950/50 text-purple-300"
                : secondaryButton,
            )}
            data-testid="dashboard-privacy-toggle"
          >
            {isPrivacyMode ? <EyeOff size={16} /> : <Eye size={16} />}
            {isPrivacyMode ? "Masked" : "Privacy"}
          </button>
          <button
            type="button"
            onClick={() => void recordNetWorthSnapshot().catch(() => undefined)}
            title="Snapshot Net Worth Now"
            className={clsx("flex items-center gap-2 rounded-lg border px-3 py-2 text-sm font-bold", secondaryButton)}
            data-testid="dashboard-snapshot"
          >
            <Camera size={16} />
            Snapshot Now
          </button>
          <button
            type="button"
            onClick={openForm}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-3 py-2 text-sm font-bold text-white hover:bg-purple-500"
            data-testid="dashboard-add-transaction"
          >
            <Plus size={16} />
            Add Transaction
          </button>
        </div>
      </header>

      {sections >= 2 && (
        <RevealHoldContext.Provider value={hold}>
          <NetWorthPart />
        </RevealHoldContext.Provider>
      )}
      {sections >= 3 && <MonthPart />}
      {sections >= 4 && <AnalysisPart />}
      {sections >= 5 && <ListsPart />}

      <TransactionFormModal isOpen={formOpen} onClose={() => setFormOpen(false)} onSaved={reloadAfterSave} />
    </div>
  );
}
