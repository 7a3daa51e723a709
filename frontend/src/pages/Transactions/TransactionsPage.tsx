import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import clsx from "clsx";
import { Download, Filter, FolderTree, Plus, Receipt, Search } from "lucide-react";
import { formatCount, formatCurrency, todayIso } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import type { Transaction } from "../../store/types";
import { keptTransactionList } from "../../store/transactionChanges";
import { useKeptTransactions } from "../../store/useKeptTransactions";
import { deleteConfirmText } from "./deleteConfirm";
import { exportCsv } from "./exportFile";
import { FigureTiles } from "../shared/FigureTiles";
import { TransactionFormModal } from "../shared/TransactionFormModal";
import { TransactionTable } from "./TransactionTable";
import {
  INITIAL_CONTROLS,
  buildTransactionFilter,
  transactionTotals,
  type FilterControls,
  type StatusChoice,
  type TypeChoice,
} from "./transactionFilter";
import { transactionExportRows } from "./transactionExport";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { pickedDateHandlers } from "../shared/pickedDate";
import { DateOrderHint, dateHintDescribedBy } from "../shared/LabelledField";
import { useBaseCurrency } from "../shared/useBaseCurrency";

/** The wait after the last change of a filter control before the list is loaded. */
export const FILTER_LOAD_DELAY_MS = 300;

const TYPE_CHOICES: readonly TypeChoice[] = ["all", "expense", "income", "transfer"];
const capitalise = (text: string) => text.charAt(0).toUpperCase() + text.slice(1);

const SELECT = "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white";
const LABEL = "mb-1 block text-xs font-semibold text-zinc-400";

interface FormState {
  open: boolean;
  transaction: Transaction | null;
  isClone: boolean;
}

const CLOSED_FORM: FormState = { open: false, transaction: null, isClone: false };

export function TransactionsPage() {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const tags = useAppStore((s) => s.tags);
  const theme = useAppStore((s) => s.theme);
  const baseCurrency = useBaseCurrency();
  const loadTransactions = useAppStore((s) => s.loadTransactions);
  const deleteTransaction = useAppStore((s) => s.deleteTransaction);
  const setActiveTab = useAppStore((s) => s.setActiveTab);
  const formatKey = useFormatRefresh();

  const [controls, setControls] = useState<FilterControls>(INITIAL_CONTROLS);
  const [panelShown, setPanelShown] = useState(false);
  const [form, setForm] = useState<FormState>(CLOSED_FORM);

  const filter = useMemo(() => buildTransactionFilter(controls), [controls]);
  const filterKey = JSON.stringify(filter);
  const currentFilter = useRef(filter);
  useLayoutEffect(() => {
    currentFilter.current = filter;
  }, [filter]);

  // ---- Loading: 300 ms after the page opens and after the last change of any control ------------
  const pendingTimer = useRef<number | undefined>(undefined);
  const lastLoad = useRef<Promise<void>>(Promise.resolve());

  const loadNow = useCallback(() => {
    window.clearTimeout(pendingTimer.current);
    pendingTimer.current = undefined;
    const load = loadTransactions(currentFilter.current);
    lastLoad.current = load;
    return load;
  }, [loadTransactions]);

  useEffect(() => {
    pendingTimer.current = window.setTimeout(() => void loadNow(), FILTER_LOAD_DELAY_MS);
    return () => {
      window.clearTimeout(pendingTimer.current);
      pendingTimer.current = undefined;
    };
  }, [filterKey, loadNow]);

  // ---- What the page lists ------------------------------------------------------------------------
  // The back end's answer for the controls' filter, as the store's session keeps it: other pages' re-loads
  // of every row never replace it, and every change made anywhere brings it up to date. While a changed
  // filter is on its way, the rows of the one before stay.
  const rows = useKeptTransactions(filter);
  const totals = useMemo(() => transactionTotals(rows), [rows]);

  const setControl = <K extends keyof FilterControls>(key: K, value: FilterControls[K]) =>
    setControls((current) => ({ ...current, [key]: value }));

  // ---- Actions --------------------------------------------------------------------------------------
  const openNew = () => setForm({ open: true, transaction: null, isClone: false });
  const onClone = useCallback((txn: Transaction) => setForm({ open: true, transaction: txn, isClone: true }), []);
  const onEdit = useCallback((txn: Transaction) => setForm({ open: true, transaction: txn, isClone: false }), []);

  const removeTransaction = useCallback(
    async (txn: Transaction) => {
      const { bills, getTransactionDebt } = useAppStore.getState();
      if (!window.confirm(deleteConfirmText(txn, bills, await getTransactionDebt(txn.id)))) return;
      try {
        await deleteTransaction(txn.id);
      } catch (err) {
        window.alert(errorMessage(err));
        return;
      }
      await loadNow();
    },
    [deleteTransaction, loadNow],
  );
  const onDelete = useCallback((txn: Transaction) => void removeTransaction(txn), [removeTransaction]);

  const onExport = async () => {
    // A change not yet loaded (typing within the last moment) is loaded first, so the file holds
    // exactly what the controls select.
    if (pendingTimer.current !== undefined) void loadNow();
    await lastLoad.current;
    const listed = keptTransactionList(useAppStore.session.list, currentFilter.current) ?? [];
    if (listed.length === 0) {
      window.alert("No transactions to export.");
      return;
    }
    await exportCsv(`tavrine-transactions-${todayIso()}.csv`, transactionExportRows(listed, baseCurrency));
  };

  const netPositive = totals.net >= 0;
  const light = theme === "light";

  return (
    <div className="space-y-6" data-testid="transactions-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-black text-white">Transactions</h1>
          <p className="text-sm text-zinc-400">Real-time income, expense, and transfer records backed by SQLite ledger</p>
        </div>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            title="Export filtered transactions as CSV"
            data-testid="transactions-export"
            onClick={() => void onExport()}
            className="flex items-center gap-2 rounded-lg bg-zinc-800 px-3 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
          >
            <Download size={16} />
            Export CSV
          </button>
          <button
            type="button"
            data-testid="transactions-categories"
            onClick={() => setActiveTab("categories")}
            className="flex items-center gap-2 rounded-lg bg-zinc-800 px-3 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
          >
            <FolderTree size={16} />
            Categories
          </button>
          <button
            type="button"
            data-testid="transactions-add"
            onClick={openNew}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            <Plus size={16} />
            Add Transaction
          </button>
        </div>
      </div>

      <div className="space-y-3 rounded-2xl border border-zinc-800 bg-zinc-900 p-4">
        <div className="flex flex-wrap items-center gap-3">
          <div className="relative min-w-[16rem] flex-1">
            <Search size={16} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-zinc-500" />
            <input
              type="text"
              aria-label="Search transactions"
              data-testid="filter-search"
              placeholder="Search by note, category, or account..."
              value={controls.search}
              onChange={(event) => setControl("search", event.target.value)}
              className="w-full rounded-lg border border-zinc-700 bg-zinc-950 py-2 pr-3 pl-9 text-sm text-white select-text"
            />
          </div>
          <div className="flex gap-1" role="group" aria-label="Transaction type">
            {TYPE_CHOICES.map((type) => (
              <button
                key={type}
                type="button"
                aria-pressed={controls.type === type}
                data-testid={`filter-type-${type}`}
                onClick={() => setControl("type", type)}
                className={clsx(
                  "rounded-lg px-3 py-2 text-sm font-semibold",
                  controls.type === type ? "bg-purple-600 text-white" : "bg-zinc-800 text-zinc-300 hover:bg-zinc-700",
                )}
              >
                {capitalise(type)}
              </button>
            ))}
          </div>
          <button
            type="button"
            aria-pressed={panelShown}
            aria-expanded={panelShown}
            data-testid="filter-toggle"
            onClick={() => setPanelShown((shown) => !shown)}
            className={clsx(
              "flex items-center gap-2 rounded-lg px-3 py-2 text-sm font-semibold",
              panelShown ? "bg-purple-600 text-white" : "bg-zinc-800 text-zinc-300 hover:bg-zinc-700",
            )}
          >
            <Filter size={16} />
            Filters
          </button>
        </div>

        {panelShown && (
          <div className="grid gap-3 border-t border-zinc-800 pt-3 sm:grid-cols-2 lg:grid-cols-6" data-testid="filter-panel">
            <div>
              <label htmlFor="filter-account" className={LABEL}>
                Account
              </label>
              <select
                id="filter-account"
                data-testid="filter-account"
                value={controls.account}
                onChange={(event) => setControl("account", event.target.value)}
                className={SELECT}
              >
                <option value="all">All Accounts</option>
                {accounts.map((account) => (
                  <option key={account.id} value={String(account.id)}>
                    {account.name}
                  </option>
                ))}
              </select>
            </div>
            <div>
              <label htmlFor="filter-category" className={LABEL}>
                Category
              </label>
              <select
                id="filter-category"
                data-testid="filter-category"
                value={controls.category}
                onChange={(event) => setControl("category", event.target.value)}
                className={SELECT}
              >
                <option value="all">All Categories</option>
                {categories.map((category) => (
                  <option key={category.id} value={String(category.id)}>
                    {`${category.name} (${category.kind})`}
                  </option>
                ))}
              </select>
            </div>
            <div>
              <label htmlFor="filter-tag" className={LABEL}>
                Tag
              </label>
              <select
                id="filter-tag"
                data-testid="filter-tag"
                value={controls.tag}
                onChange={(event) => setControl("tag", event.target.value)}
                className={SELECT}
              >
                <option value="all">All Tags</option>
                {tags.map((tag) => (
                  <option key={tag.id} value={tag.name}>
                    #{tag.name}
                  </option>
                ))}
              </select>
            </div>
            <div>
              <label htmlFor="filter-status" className={LABEL}>
                Status
              </label>
              <select
                id="filter-status"
                data-testid="filter-status"
                value={controls.status}
                onChange={(event) => setControl("status", event.target.value as StatusChoice)}
                className={SELECT}
              >
                <option value="all">All Statuses</option>
                <option value="confirmed">Confirmed Only</option>
                <option value="pending">Pending Only</option>
              </select>
            </div>
            <div className="sm:col-span-2">
              <span className={LABEL}>Date Range</span>
              <div className="flex items-center gap-1.5">
                <input
                  type="date"
                  aria-label="Start date"
                  aria-describedby={dateHintDescribedBy("filter-date-range")}
                  data-testid="filter-start-date"
                  data-empty={controls.startDate === "" || undefined}
                  value={controls.startDate}
                  {...pickedDateHandlers((date) => setControl("startDate", date))}
                  className={clsx(SELECT, "min-w-0 px-2")}
                />
                <span className="text-zinc-500">-</span>
                <input
                  type="date"
                  aria-label="End date"
                  aria-describedby={dateHintDescribedBy("filter-date-range")}
                  data-testid="filter-end-date"
                  data-empty={controls.endDate === "" || undefined}
                  value={controls.endDate}
                  {...pickedDateHandlers((date) => setControl("endDate", date))}
                  className={clsx(SELECT, "min-w-0 px-2")}
                />
              </div>
              <DateOrderHint id="filter-date-range-order" />
            </div>
          </div>
        )}
      </div>

      {rows.length > 0 && (
        <FigureTiles basis={13} gap="gap-3" testId="transactions-totals">
          <div className="rounded-xl border border-zinc-800 bg-zinc-900 p-4">
            <p className="text-xs font-semibold text-zinc-400">Filtered Count</p>
            <p className="mt-1 text-xl font-black text-white" data-testid="totals-count">
              {formatCount(totals.count)} txns
            </p>
          </div>
          <div className="rounded-xl border border-zinc-800 bg-zinc-900 p-4">
            <p className="text-xs font-semibold text-zinc-400">Total Inflows (+)</p>
            <p className="mt-1 whitespace-nowrap text-xl font-black text-emerald-400" data-testid="totals-inflows">
              +{formatCurrency(totals.inflows, baseCurrency)}
            </p>
          </div>
          <div className="rounded-xl border border-zinc-800 bg-zinc-900 p-4">
            <p className="text-xs font-semibold text-zinc-400">Total Outflows (-)</p>
            <p className="mt-1 whitespace-nowrap text-xl font-black text-rose-400" data-testid="totals-outflows">
              -{formatCurrency(totals.outflows, baseCurrency)}
            </p>
          </div>
          <div
            data-testid="totals-net-tile"
            data-net={netPositive ? "positive" : "negative"}
            className={clsx(
              "rounded-xl border p-4",
              netPositive
                ? light ? "border-purple-300 bg-purple-50" : "border-purple-500/40 bg-purple-500/10"
                : light ? "border-rose-300 bg-rose-50" : "border-rose-500/40 bg-rose-500/10",
            )}
          >
            <p className="text-xs font-semibold text-zinc-400">Net Cashflow</p>
            <p
              className={clsx("mt-1 whitespace-nowrap text-xl font-black", netPositive ? "text-purple-400" : "text-rose-400")}
              data-testid="totals-net"
            >
              {netPositive ? "+" : ""}
              {formatCurrency(totals.net, baseCurrency)}
            </p>
          </div>
        </FigureTiles>
      )}

      {rows.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="transactions-empty">
          <Receipt size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">No transactions recorded</h2>
          <p className="mt-1 max-w-md text-sm text-zinc-400">
            Record your daily expenses, earnings, or transfers to see them reflected in real-time balances.
          </p>
          <button
            type="button"
            data-testid="transactions-record-first"
            onClick={openNew}
            className="mt-5 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            Record First Transaction
          </button>
        </div>
      ) : (
        <TransactionTable
          rows={rows}
          baseCurrency={baseCurrency}
          formatKey={formatKey}
          onClone={onClone}
          onEdit={onEdit}
          onDelete={onDelete}
        />
      )}

      <TransactionFormModal
        isOpen={form.open}
        onClose={() => setForm(CLOSED_FORM)}
        onSaved={() => void loadNow()}
        initialTransaction={form.transaction}
        isClone={form.isClone}
      />
    </div>
  );
}
