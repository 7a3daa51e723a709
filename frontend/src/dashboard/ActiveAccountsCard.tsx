import clsx from "clsx";
import { Banknote, Building2, CreditCard, TrendingUp, Wallet, type LucideIcon } from "lucide-react";
import { useAppStore } from "../store";
import { dashboardCard, type CardData } from "./dashboardCard";
import type { Account } from "../store/types";
import { cardClass, headingText, linkClass, mutedText } from "./cardStyles";
import { useMaskedAmount } from "../pages/shared/useMaskedAmount";

const TYPE_ICON: Record<string, { icon: LucideIcon; tone: string }> = {
  bank: { icon: Building2, tone: "text-blue-500" },
  cash: { icon: Banknote, tone: "text-emerald-500" },
  investment: { icon: TrendingUp, tone: "text-purple-500" },
  credit_card: { icon: CreditCard, tone: "text-amber-500" },
};
const OTHER_ICON = { icon: Wallet, tone: "text-zinc-400" };

function AccountTile({ account }: { account: Account }) {
  const theme = useAppStore((s) => s.theme);
  const masked = useMaskedAmount();
  const { icon: Icon, tone } = TYPE_ICON[account.type] ?? OTHER_ICON;
  const light = theme === "light";
  // The colour with two hex digits of alpha appended: a faint tint and a slightly stronger edge.
  const iconBox = account.color
    ? { backgroundColor: `${account.color}20`, borderColor: `${account.color}40` }
    : { backgroundColor: "#27272a", borderColor: "#3f3f46" };

  return (
    <div className={clsx("rounded-xl border p-4", light ? "border-slate-200 bg-slate-50" : "border-zinc-800 bg-zinc-950/60")} data-testid={`account-tile-${account.id}`}>
      <div className="mb-3 flex items-center gap-3">
        <div className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg border" style={iconBox}>
          <Icon size={16} className={tone} />
        </div>
        <div className="min-w-0">
          <div className={clsx("truncate text-sm font-bold", headingText(theme))} title={account.name}>
            {account.name}
          </div>
          <span className={clsx("rounded px-1.5 py-px text-[10px] font-bold uppercase", light ? "bg-slate-200 text-slate-600" : "bg-zinc-800 text-zinc-400")}>
            {account.type.replace("_", " ")}
          </span>
        </div>
      </div>
      <div className={clsx("text-[11px]", mutedText(theme))}>Current Balance</div>
      <div className="text-lg font-black text-emerald-500">{masked(account.current_balance, account.currency)}</div>
      <div className={clsx("text-[11px]", mutedText(theme))}>Open: {masked(account.opening_balance, account.currency)}</div>
    </div>
  );
}

const READS = ["accounts"] as const;

function ActiveAccountsCard({ accounts }: CardData<typeof READS>) {
  const theme = useAppStore((s) => s.theme);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const active = accounts.filter((account) => account.is_archived === 0);
  const light = theme === "light";

  return (
    <section className={cardClass(theme)} data-testid="active-accounts">
      <div className="mb-4 flex items-center justify-between">
        <h3 className={clsx("text-base font-bold", headingText(theme))}>Active Accounts</h3>
        <button type="button" onClick={() => setActiveTab("accounts")} className={linkClass(theme)}>
          Manage all
        </button>
      </div>
      {active.length === 0 ? (
        <div className={clsx("flex flex-col items-center gap-2 rounded-xl border border-dashed p-6 text-center", light ? "border-slate-300" : "border-zinc-700")}>
          <Wallet size={24} className={mutedText(theme)} />
          <div className={clsx("text-sm font-bold", headingText(theme))}>No active accounts yet</div>
          <p className={clsx("text-xs", mutedText(theme))}>
            Add your bank accounts, cash wallets, or investment accounts to start tracking your finances.
          </p>
        </div>
      ) : (
        <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
          {active.map((account) => (
            <AccountTile key={account.id} account={account} />
          ))}
        </div>
      )}
    </section>
  );
}

export const activeAccountsCard = dashboardCard(READS, ActiveAccountsCard);
