import { useEffect, useMemo, useRef, useState } from "react";
import clsx from "clsx";
import { ArrowDownLeft, CreditCard, Layers, Plus, Search, Sparkles, TrendingDown, X, type LucideIcon } from "lucide-react";
import { formatCount, formatCurrency } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { DebtItem, DebtTransactionItem } from "../../store/types";
import { useBaseCurrency } from "../shared/useBaseCurrency";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { DebtCard } from "./DebtCard";
import { DebtEditDialog } from "./DebtEditDialog";
import { DebtHistoryDialog } from "./DebtHistoryDialog";
import {
  activeAccounts,
  checkDraw,
  checkEdit,
  checkFacility,
  checkRepayment,
  checkSpend,
  drawFields,
  editFields,
  newFacilityFields,
  repaymentFields,
  settleTogglePayload,
  spendFields,
  type Checked,
  type EditFields,
  type FacilityFields,
  type MoveFields,
  type SpendFields,
} from "./debtForms";
import { debtSummary, filterDebts, type DebtFilter } from "./debtModel";
import { FacilityDialog } from "./FacilityDialog";
import { DrawDialog, RepayDialog, SpendDialog } from "./MoveDialogs";
import { useCheckedSave } from "../shared/checkedForm";
import { FigureTiles } from "../shared/FigureTiles";
import { FilterButtons } from "../shared/FilterButtons";

type OpenDialog =
  | { kind: "none" }
  | { kind: "facility" }
  | { kind: "edit" | "repay" | "draw" | "spend" | "history"; debt: DebtItem };

interface SummaryCardProps {
  label: string;
  icon: LucideIcon;
  value: string;
  tone: string;
  line: string;
  testId: string;
}

function SummaryCard({ label, icon: Icon, value, tone, line, testId }: SummaryCardProps) {
  return (
    <div className="rounded-2xl border border-zinc-800 bg-zinc-900 p-5">
      <p className="flex items-center gap-2 text-xs font-semibold text-zinc-400">
        <Icon size={14} />
        {label}
      </p>
      <p className={clsx("mt-2 whitespace-nowrap text-2xl font-black", tone)} data-testid={testId}>{value}</p>
      <p className="mt-1 text-xs text-zinc-500">{line}</p>
    </div>
  );
}

export function DebtsPage() {
  const debts = useAppStore((s) => s.debts);
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const baseCurrency = useBaseCurrency();
  const store = useAppStore.getState;
  useFormatRefresh();

  const [filter, setFilter] = useState<DebtFilter>("all");
  const [search, setSearch] = useState("");
  const [dialog, setDialog] = useState<OpenDialog>({ kind: "none" });
  const [error, setError] = useState<string | null>(null);
  const [facility, setFacility] = useState<FacilityFields>(() => newFacilityFields([]));
  const [move, setMove] = useState<MoveFields>({ amount: "", date: "", accountOn: false, accountId: "", notes: "" });
  const [spend, setSpend] = useState<SpendFields>(() => spendFields([]));
  const [edit, setEdit] = useState<EditFields | null>(null);
  const [historyRows, setHistoryRows] = useState<DebtTransactionItem[]>([]);
  const [historyLoading, setHistoryLoading] = useState(false);
  // Only the answer to the latest history request may fill the dialog.
  const historyRequest = useRef(0);

  useEffect(() => {
    const { loadDebts, loadAccounts, loadCategories } = store();
    void loadDebts();
    void loadAccounts(false);
    void loadCategories();
  }, [store]);

  const liveAccounts = useMemo(() => activeAccounts(accounts), [accounts]);
  const expenseCategories = useMemo(() => categories.filter((category) => category.kind === "expense"), [categories]);
  const summary = debtSummary(debts);
  const shown = filterDebts(debts, filter, search);
  const money = (value: number) => formatCurrency(value, baseCurrency);
  const searching = search.trim() !== "";

  const open = (next: OpenDialog) => {
    historyRequest.current += 1;
    setError(null);
    setDialog(next);
  };
  const close = () => open({ kind: "none" });

  const openFacility = () => {
    setFacility(newFacilityFields(accounts));
    open({ kind: "facility" });
  };

  const openHistory = async (debt: DebtItem) => {
    open({ kind: "history", debt });
    const request = historyRequest.current;
    setHistoryRows([]);
    setHistoryLoading(true);
    try {
      const rows = await store().getDebtTransactions(debt.id);
      if (request === historyRequest.current) setHistoryRows(rows);
    } catch (err) {
      console.error("Failed to load debt history:", err);
    } finally {
      if (request === historyRequest.current) setHistoryLoading(false);
    }
  };

  const { saving, save: saveChecked } = useCheckedSave(() => setDialog({ kind: "none" }));
  // Sends a checked form; a refusal stays in the open dialog with the user's values.
  const save = <P,>(checked: Checked<P>, send: (payload: P) => Promise<unknown>) => saveChecked(checked, send, setError);

  const toggleSettled = async (debt: DebtItem) => {
    try {
      await store().updateDebt(debt.id, settleTogglePayload(debt));
    } catch (err) {
      window.alert(`Failed to update status: ${errorMessage(err)}`);
    }
  };

  const remove = async (debt: DebtItem) => {
    if (!window.confirm(`Delete '${debt.name}' and its entire transaction history?`)) return;
    try {
      await store().deleteDebt(debt.id);
    } catch (err) {
      window.alert(`Failed to delete: ${errorMessage(err)}`);
    }
  };

  const filters: readonly { key: DebtFilter; label: string }[] = [
    { key: "all", label: `All (${formatCount(summary.count)})` },
    { key: "active", label: `Active (${formatCount(summary.activeCount)})` },
    { key: "due_soon", label: "Due Soon" },
    { key: "settled", label: `Settled (${formatCount(summary.count - summary.activeCount)})` },
  ];

  const dialogProps = { baseCurrency, error, saving, onClose: close };

  return (
    <div className="space-y-6" data-testid="debts-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="flex items-start gap-3">
          <CreditCard size={28} className="mt-1 text-rose-400" />
          <div>
            <h1 className="text-2xl font-black text-white">Debts &amp; Credit Facilities</h1>
            <p className="text-sm text-zinc-400">Manage loans, credit lines, friend borrowings, partial draws, and linked account repayments</p>
          </div>
        </div>
        <button type="button" data-testid="debts-add" onClick={openFacility} className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500">
          <Plus size={16} />
          Add Loan / Facility
        </button>
      </div>

      <FigureTiles basis={16}>
        <SummaryCard label="Total Outstanding Debt" icon={TrendingDown} value={money(summary.totalOutstanding)} tone="text-rose-400" line="Subtracted from Net Worth" testId="debts-total-outstanding" />
        <SummaryCard label="Available Credit Line" icon={Sparkles} value={money(summary.availableCredit)} tone="text-emerald-400" line="Remaining limit ready to draw" testId="debts-available-credit" />
        <SummaryCard label="Lifetime Repayments" icon={ArrowDownLeft} value={money(summary.lifetimeRepaid)} tone="text-white" line="Total principal & dues cleared" testId="debts-lifetime-repaid" />
        <SummaryCard
          label="Total Sanctioned Limit" icon={Layers} value={money(summary.totalSanctioned)} tone="text-white" testId="debts-total-sanctioned"
          line={`Across ${formatCount(summary.count)} facilities (${formatCount(summary.activeCount)} active)`}
        />
      </FigureTiles>

      <div className="flex flex-wrap items-center justify-between gap-3">
        <FilterButtons filters={filters} value={filter} onChange={setFilter} testIdPrefix="debts-filter" />
        <div className="relative w-full max-w-xs">
          <Search size={14} className="absolute top-1/2 left-3 -translate-y-1/2 text-zinc-500" />
          <input
            type="text" aria-label="Search" data-testid="debts-search" placeholder="Search loans, lenders, notes..." value={search}
            onChange={(event) => setSearch(event.target.value)}
            className="w-full rounded-lg border border-zinc-700 bg-zinc-950 py-2 pr-8 pl-8 text-sm text-white"
          />
          {search && (
            <button type="button" title="Clear search" aria-label="Clear search" data-testid="debts-search-clear" onClick={() => setSearch("")} className="absolute top-1/2 right-2 -translate-y-1/2 text-zinc-500 hover:text-white">
              <X size={14} />
            </button>
          )}
        </div>
      </div>

      {shown.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="debts-empty">
          <Layers size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">{searching ? "No matching facilities found" : "No debts or loans recorded"}</h2>
          <p className="mt-1 text-sm text-zinc-400">
            {searching
              ? "Try changing your search terms or filter selection."
              : "Add your credit lines, personal loans, or informal borrowings to keep your true net worth accurate."}
          </p>
          {!searching && (
            <button type="button" data-testid="debts-add-first" onClick={openFacility} className="mt-5 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500">
              Add Your First Loan
            </button>
          )}
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 xl:grid-cols-2" data-testid="debts-grid">
          {shown.map((debt) => (
            <DebtCard
              key={debt.id}
              debt={debt}
              baseCurrency={baseCurrency}
              onToggleSettled={() => void toggleSettled(debt)}
              onEdit={() => {
                setEdit(editFields(debt));
                open({ kind: "edit", debt });
              }}
              onDelete={() => void remove(debt)}
              onRepay={() => {
                setMove(repaymentFields(debt, accounts));
                open({ kind: "repay", debt });
              }}
              onDraw={() => {
                setMove(drawFields(debt, accounts));
                open({ kind: "draw", debt });
              }}
              onSpend={() => {
                setSpend(spendFields(expenseCategories.map((category) => category.id)));
                open({ kind: "spend", debt });
              }}
              onHistory={() => void openHistory(debt)}
            />
          ))}
        </div>
      )}

      {dialog.kind === "facility" && (
        <FacilityDialog
          {...dialogProps} fields={facility} onFields={setFacility} accounts={liveAccounts}
          onSubmit={() => void save(checkFacility(facility), store().createDebt)}
        />
      )}
      {dialog.kind === "edit" && edit && (
        <DebtEditDialog
          {...dialogProps} debt={dialog.debt} fields={edit} onFields={setEdit}
          onSubmit={() => void save(checkEdit(dialog.debt, edit), (payload) => store().updateDebt(dialog.debt.id, payload))}
        />
      )}
      {dialog.kind === "repay" && (
        <RepayDialog
          {...dialogProps} debt={dialog.debt} fields={move} onFields={setMove} accounts={liveAccounts}
          onSubmit={() => void save(checkRepayment(dialog.debt, move), store().recordDebtPayment)}
        />
      )}
      {dialog.kind === "draw" && (
        <DrawDialog
          {...dialogProps} debt={dialog.debt} fields={move} onFields={setMove} accounts={liveAccounts}
          onSubmit={() => void save(checkDraw(dialog.debt, move), store().drawDebtFunds)}
        />
      )}
      {dialog.kind === "spend" && (
        <SpendDialog
          {...dialogProps} debt={dialog.debt} fields={spend} onFields={setSpend} categories={expenseCategories}
          onSubmit={() => void save(checkSpend(dialog.debt, spend), store().spendFromDebt)}
        />
      )}
      {dialog.kind === "history" && (
        <DebtHistoryDialog debt={dialog.debt} rows={historyRows} loading={historyLoading} baseCurrency={baseCurrency} onClose={close} />
      )}
    </div>
  );
}
