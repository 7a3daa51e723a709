import { useEffect, useMemo, useRef, useState } from "react";
import clsx from "clsx";
import { Plus, RefreshCw, Search, TrendingUp, X } from "lucide-react";
import { useAppStore } from "../../store";
import type { InvestmentHolding, PriceHistoryPoint } from "../../store/types";
import { useCheckedSave } from "../shared/checkedForm";
import { useBaseCurrency } from "../shared/useBaseCurrency";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { AddHoldingDialog } from "./AddHoldingDialog";
import { AllocationSection } from "./AllocationSection";
import { BulkPriceDialog } from "./BulkPriceDialog";
import { EditHoldingDialog } from "./EditHoldingDialog";
import { HoldingsTable } from "./HoldingsTable";
import {
  bulkPriceTexts,
  checkBulkPrices,
  checkAddHolding,
  checkEditHolding,
  editHoldingFields,
  newHoldingFields,
  type AddHoldingFields,
  type EditHoldingFields,
} from "./holdingForm";
import {
  ASSET_FILTERS,
  allocationByHolding,
  allocationByType,
  investmentAccounts,
  visibleHoldings,
  type AllocationView,
  type AssetFilter,
} from "./investmentsModel";
import { PortfolioCards } from "./PortfolioCards";
import { PriceHistoryDialog } from "./PriceHistoryDialog";

type OpenDialog =
  | { kind: "none" }
  | { kind: "add" }
  | { kind: "edit"; holding: InvestmentHolding }
  | { kind: "bulk" }
  | { kind: "history"; holding: InvestmentHolding };

export function InvestmentsPage() {
  const holdings = useAppStore((s) => s.holdings);
  const accounts = useAppStore((s) => s.accounts);
  const summary = useAppStore((s) => s.portfolioSummary);
  const store = useAppStore.getState;
  const baseCurrency = useBaseCurrency();
  useFormatRefresh();

  const [search, setSearch] = useState("");
  const [asset, setAsset] = useState<AssetFilter>("all");
  const [showArchived, setShowArchived] = useState(false);
  const [view, setView] = useState<AllocationView>("type");
  const [editingPriceId, setEditingPriceId] = useState<number | null>(null);
  const [priceSaving, setPriceSaving] = useState(false);

  const [dialog, setDialog] = useState<OpenDialog>({ kind: "none" });
  const [addFields, setAddFields] = useState<AddHoldingFields>(() => newHoldingFields([], baseCurrency));
  const [editFields, setEditFields] = useState<EditHoldingFields | null>(null);
  const [formError, setFormError] = useState<string | null>(null);
  const { saving, save } = useCheckedSave(() => setDialog({ kind: "none" }));
  const [bulkSaving, setBulkSaving] = useState(false);
  const [bulkTexts, setBulkTexts] = useState<Record<number, string>>({});
  const [bulkErrors, setBulkErrors] = useState<Record<number, string>>({});
  const [history, setHistory] = useState<PriceHistoryPoint[]>([]);
  const [historyLoading, setHistoryLoading] = useState(false);
  // Only the answer to the latest history request may fill the dialog.
  const historyRequest = useRef(0);

  useEffect(() => {
    const { loadHoldings, loadPortfolioSummary, loadAccounts } = store();
    void loadHoldings();
    void loadPortfolioSummary();
    void loadAccounts(false);
  }, [store]);

  const investAccounts = useMemo(() => investmentAccounts(accounts), [accounts]);
  const activeHoldings = useMemo(() => holdings.filter((holding) => holding.is_archived === 0), [holdings]);
  const shown = useMemo(() => visibleHoldings(holdings, { search, asset, showArchived }), [holdings, search, asset, showArchived]);
  const allocation = useMemo(
    () => (view === "type" ? allocationByType(holdings) : allocationByHolding(holdings)),
    [holdings, view],
  );

  const closeDialog = () => {
    historyRequest.current += 1;
    setDialog({ kind: "none" });
  };

  const openAdd = () => {
    setAddFields(newHoldingFields(investAccounts, baseCurrency));
    setFormError(null);
    setDialog({ kind: "add" });
  };

  const openEdit = (holding: InvestmentHolding) => {
    setEditFields(editHoldingFields(holding));
    setFormError(null);
    setDialog({ kind: "edit", holding });
  };

  const openBulk = () => {
    setBulkTexts(bulkPriceTexts(holdings));
    setBulkErrors({});
    setDialog({ kind: "bulk" });
  };

  const openHistory = async (holding: InvestmentHolding) => {
    const request = ++historyRequest.current;
    setDialog({ kind: "history", holding });
    setHistory([]);
    setHistoryLoading(true);
    try {
      const points = await store().fetchHoldingPriceHistory(holding.id);
      if (request === historyRequest.current) setHistory(points);
    } catch {
      // The store has recorded the failure; the dialog shows no points.
    } finally {
      if (request === historyRequest.current) setHistoryLoading(false);
    }
  };

  // A refusal stays in the open dialog with the user's input.
  const submitAdd = () => {
    void save(checkAddHolding(addFields), (payload) => store().createHolding(payload), setFormError);
  };

  const submitEdit = () => {
    if (dialog.kind !== "edit" || !editFields) return;
    const { id } = dialog.holding;
    void save(checkEditHolding(editFields), (payload) => store().updateHolding(id, payload), setFormError);
  };

  const saveBulk = async () => {
    const { updates, errors } = checkBulkPrices(holdings, bulkTexts);
    setBulkErrors(errors);
    if (Object.keys(errors).length > 0) return;
    if (updates.length === 0) {
      setDialog({ kind: "none" });
      return;
    }
    setBulkSaving(true);
    try {
      await store().bulkUpdateHoldingPrices(updates);
      setDialog({ kind: "none" });
    } catch {
      // The dialog stays open with the prices typed; the store holds the message.
    } finally {
      setBulkSaving(false);
    }
  };

  // The editor reads the typed text; a negative price closes it without saving.
  const confirmPrice = async (holding: InvestmentHolding, price: number) => {
    if (price < 0) {
      setEditingPriceId(null);
      return;
    }
    setPriceSaving(true);
    try {
      await store().updateHoldingPrice({ holding_id: holding.id, price });
      setEditingPriceId(null);
    } catch {
      // The editor stays open; the store holds the message.
    } finally {
      setPriceSaving(false);
    }
  };

  // Archive and delete failures are left in the store's error, as the page shows none of its own.
  const toggleArchive = (holding: InvestmentHolding) => {
    void store().archiveHolding(holding.id, holding.is_archived === 0).catch(() => undefined);
  };

  const remove = (holding: InvestmentHolding) => {
    const question = `Are you sure you want to delete ${holding.symbol}? All logged price history will also be deleted.`;
    if (!window.confirm(question)) return;
    void store().deleteHolding(holding.id).catch(() => undefined);
  };

  return (
    <div className="space-y-6" data-testid="investments-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="flex items-center gap-2 text-2xl font-black text-white">
            <TrendingUp size={24} className="text-purple-400" />
            Investments &amp; Holdings
          </h1>
          <p className="text-sm text-zinc-400">Track stocks &amp; crypto with manual price updates and offline P&amp;L calculations</p>
        </div>
        <div className="flex items-center gap-3">
          <button
            type="button"
            data-testid="investments-bulk"
            onClick={openBulk}
            className="flex items-center gap-2 rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800"
          >
            <RefreshCw size={16} />
            Bulk Update Prices
          </button>
          <button
            type="button"
            data-testid="investments-add"
            onClick={openAdd}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            <Plus size={16} />
            Add Holding
          </button>
        </div>
      </div>

      {investAccounts.length === 0 && (
        <div className="flex flex-wrap items-center justify-between gap-3 rounded-xl border border-amber-500/40 bg-amber-500/10 px-4 py-3 text-sm text-amber-300" data-testid="investments-no-account">
          <p>
            You do not have any <strong>Investment-type accounts</strong> created yet. Holdings must be linked to an
            investment account (e.g. "Zerodha", "Binance").
          </p>
          <button
            type="button"
            data-testid="investments-create-account"
            onClick={() => store().setActiveTab("accounts")}
            className="rounded-lg bg-amber-500 px-3 py-1.5 text-xs font-bold text-zinc-950 hover:bg-amber-400"
          >
            Create Account
          </button>
        </div>
      )}

      <PortfolioCards summary={summary} baseCurrency={baseCurrency} />

      {activeHoldings.length > 0 && (
        <AllocationSection view={view} onView={setView} entries={allocation} baseCurrency={baseCurrency} />
      )}

      <div className="flex flex-wrap items-center gap-3">
        <div className="relative min-w-56 flex-1">
          <Search size={14} className="pointer-events-none absolute top-1/2 left-3 -translate-y-1/2 text-zinc-500" />
          <input
            type="text"
            data-testid="investments-search"
            placeholder="Search by symbol or name..."
            value={search}
            onChange={(event) => setSearch(event.target.value)}
            className="w-full rounded-lg border border-zinc-700 bg-zinc-950 py-2 pr-8 pl-8 text-sm text-white"
          />
          {search !== "" && (
            <button
              type="button"
              title="Clear search"
              aria-label="Clear search"
              data-testid="investments-search-clear"
              onClick={() => setSearch("")}
              className="absolute top-1/2 right-2 -translate-y-1/2 rounded p-0.5 text-zinc-400 hover:text-white"
            >
              <X size={14} />
            </button>
          )}
        </div>
        <div className="flex flex-wrap gap-1" role="group" aria-label="Asset type">
          {ASSET_FILTERS.map((filter) => (
            <button
              key={filter.id}
              type="button"
              aria-pressed={asset === filter.id}
              data-testid={`investments-filter-${filter.id}`}
              onClick={() => setAsset(filter.id)}
              className={clsx(
                "rounded-lg px-3 py-1.5 text-xs font-bold",
                asset === filter.id ? "bg-purple-600 text-white" : "bg-zinc-900 text-zinc-400 hover:text-white",
              )}
            >
              {filter.label}
            </button>
          ))}
        </div>
        <label className="flex cursor-pointer items-center gap-2 text-sm font-semibold text-zinc-300">
          <input type="checkbox" data-testid="investments-archived" checked={showArchived} onChange={(event) => setShowArchived(event.target.checked)} />
          Archived
        </label>
      </div>

      <HoldingsTable
        holdings={shown}
        baseCurrency={baseCurrency}
        editingId={editingPriceId}
        priceSaving={priceSaving}
        onEditPrice={(holding) => setEditingPriceId(holding.id)}
        onConfirmPrice={(holding, price) => void confirmPrice(holding, price)}
        onCancelPrice={() => setEditingPriceId(null)}
        onHistory={(holding) => void openHistory(holding)}
        onEdit={openEdit}
        onArchive={toggleArchive}
        onDelete={remove}
      />

      {dialog.kind === "add" && (
        <AddHoldingDialog
          fields={addFields}
          investmentAccounts={investAccounts}
          onChange={(patch) => setAddFields((current) => ({ ...current, ...patch }))}
          error={formError}
          saving={saving}
          onSubmit={submitAdd}
          onClose={closeDialog}
        />
      )}
      {dialog.kind === "edit" && editFields && (
        <EditHoldingDialog
          symbol={dialog.holding.symbol}
          fields={editFields}
          onChange={(patch) => setEditFields((current) => (current ? { ...current, ...patch } : current))}
          error={formError}
          saving={saving}
          onSubmit={submitEdit}
          onClose={closeDialog}
        />
      )}
      {dialog.kind === "bulk" && (
        <BulkPriceDialog
          holdings={activeHoldings}
          texts={bulkTexts}
          errors={bulkErrors}
          onChange={(id, text) => {
            setBulkTexts((current) => ({ ...current, [id]: text }));
            setBulkErrors((current) => {
              const others = { ...current };
              delete others[id];
              return others;
            });
          }}
          saving={bulkSaving}
          onSave={() => void saveBulk()}
          onClose={closeDialog}
        />
      )}
      {dialog.kind === "history" && (
        <PriceHistoryDialog holding={dialog.holding} points={history} loading={historyLoading} onClose={closeDialog} />
      )}
    </div>
  );
}
