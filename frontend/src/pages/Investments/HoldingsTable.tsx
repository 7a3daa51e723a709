import { useId, useState, type KeyboardEvent } from "react";
import clsx from "clsx";
import {
  AlertTriangle,
  Archive,
  ArchiveRestore,
  Building2,
  Check,
  CheckCircle2,
  ChartLine,
  Clock,
  Layers,
  Pencil,
  Trash2,
  X,
} from "lucide-react";
import { formatCurrency, readTypedNumber, unreadableNumberMessage } from "../../format";
import type { InvestmentHolding } from "../../store/types";
import { assetColour, assetTypeCaption, freshness, gainSign, percentLine, type FreshnessTone } from "./investmentsModel";

const FRESHNESS_LOOK: Record<FreshnessTone, { icon: typeof Clock; tone: string }> = {
  fresh: { icon: CheckCircle2, tone: "text-emerald-400" },
  recent: { icon: Clock, tone: "text-zinc-400" },
  aging: { icon: Clock, tone: "text-amber-400" },
  stale: { icon: AlertTriangle, tone: "text-red-400" },
};

function FreshnessMark({ days }: { days: number }) {
  const { text, tone } = freshness(days);
  const look = FRESHNESS_LOOK[tone];
  const Icon = look.icon;
  return (
    <span className={clsx("mt-1 flex items-center gap-1 text-[11px] font-semibold", look.tone)} data-testid="holding-freshness">
      <Icon size={11} />
      {text}
    </span>
  );
}

interface PriceEditorProps {
  initial: string;
  saving: boolean;
  onConfirm: (price: number) => void;
  onCancel: () => void;
}

/**
 * A text field, so that a price grouped as the program shows it ("1,700.00") can be typed; text that is
 * no number keeps the editor open and says so, rather than being dropped.
 */
function PriceEditor({ initial, saving, onConfirm, onCancel }: PriceEditorProps) {
  const [text, setText] = useState(initial);
  const [unreadable, setUnreadable] = useState(false);
  const confirm = () => {
    if (saving) return;
    const price = readTypedNumber(text);
    if (price === null || !Number.isFinite(price)) setUnreadable(true);
    else onConfirm(price);
  };
  const messageId = useId();
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Enter") {
      event.preventDefault();
      confirm();
    } else if (event.key === "Escape") {
      event.preventDefault();
      onCancel();
    }
  };
  return (
    <div>
      <div className="flex items-center gap-1">
        <input
          type="text"
          inputMode="decimal"
          autoComplete="off"
          autoFocus
          aria-label="New price"
          aria-invalid={unreadable}
          aria-describedby={unreadable ? messageId : undefined}
          data-testid="price-editor-input"
          value={text}
          onChange={(event) => {
            setText(event.target.value);
            setUnreadable(false);
          }}
          onKeyDown={onKey}
          className="w-28 rounded-md border border-zinc-700 bg-zinc-950 px-2 py-1 text-sm text-white"
        />
        <button
          type="button"
          title="Save price"
          aria-label="Save price"
          data-testid="price-editor-confirm"
          disabled={saving}
          onClick={confirm}
          className="rounded-md p-1 text-emerald-400 hover:bg-zinc-800 disabled:opacity-50"
        >
          <Check size={14} />
        </button>
        <button
          type="button"
          title="Cancel"
          aria-label="Cancel"
          data-testid="price-editor-cancel"
          onClick={onCancel}
          className="rounded-md p-1 text-zinc-400 hover:bg-zinc-800"
        >
          <X size={14} />
        </button>
      </div>
      {unreadable && (
        <p id={messageId} role="alert" className="mt-1 max-w-56 text-xs font-semibold text-rose-400" data-testid="price-editor-error">
          {unreadableNumberMessage(text)}
        </p>
      )}
    </div>
  );
}

export interface HoldingActions {
  onEditPrice: (holding: InvestmentHolding) => void;
  /** The typed price, read as a number. */
  onConfirmPrice: (holding: InvestmentHolding, price: number) => void;
  onCancelPrice: () => void;
  onHistory: (holding: InvestmentHolding) => void;
  onEdit: (holding: InvestmentHolding) => void;
  onArchive: (holding: InvestmentHolding) => void;
  onDelete: (holding: InvestmentHolding) => void;
}

interface HoldingsTableProps extends HoldingActions {
  holdings: readonly InvestmentHolding[];
  baseCurrency: string;
  /** The holding whose price is being edited in its row, if any. */
  editingId: number | null;
  priceSaving: boolean;
}

const ICON_BUTTON = "rounded-md p-1.5 text-zinc-400 hover:bg-zinc-800";
const COLUMNS = ["Asset / Symbol", "Account", "Quantity", "Avg Buy Price", "Last Price (Manual)", "Current Value", "Unrealized P&L", "Actions"];

export function HoldingsTable({ holdings, baseCurrency, editingId, priceSaving, ...actions }: HoldingsTableProps) {
  return (
    // Narrow (the smallest window beside the sidebar), the cells close up, the account moves under the
    // asset, the average buy price under the quantity and the actions stack two by two, so that every
    // column stays in sight without scrolling.
    <div className="@container overflow-x-auto rounded-2xl border border-zinc-800 bg-zinc-900">
      <table className="w-full text-left text-sm [--cell-x:0.5rem] @5xl:[--cell-x:1rem]" data-testid="holdings-table">
        <thead className="border-b border-zinc-800 text-xs uppercase tracking-wider text-zinc-500">
          <tr>
            {COLUMNS.map((column) => (
              <th key={column} className={clsx("px-(--cell-x) py-3 font-semibold", (column === "Account" || column === "Avg Buy Price") && "hidden @4xl:table-cell")}>{column}</th>
            ))}
          </tr>
        </thead>
        <tbody>
          {holdings.length === 0 ? (
            <tr data-testid="holdings-empty">
              <td colSpan={COLUMNS.length} className="px-4 py-12 text-center text-zinc-400">
                <Layers size={28} className="mx-auto mb-2 text-zinc-600" />
                No investment holdings found matching your criteria.
              </td>
            </tr>
          ) : (
            holdings.map((holding) => (
              <HoldingRow
                key={holding.id}
                holding={holding}
                baseCurrency={baseCurrency}
                editing={editingId === holding.id}
                priceSaving={priceSaving}
                {...actions}
              />
            ))
          )}
        </tbody>
      </table>
    </div>
  );
}

interface HoldingRowProps extends HoldingActions {
  holding: InvestmentHolding;
  baseCurrency: string;
  editing: boolean;
  priceSaving: boolean;
}

function HoldingRow({ holding, baseCurrency, editing, priceSaving, ...actions }: HoldingRowProps) {
  const archived = holding.is_archived === 1;
  const gain = holding.unrealized_pnl >= 0;
  const pnlTone = gain ? "text-emerald-400" : "text-red-400";
  return (
    <tr
      data-testid="holding-row"
      data-holding-id={holding.id}
      className={clsx("border-b border-zinc-800/70 last:border-0", archived && "opacity-50")}
    >
      <td className="px-(--cell-x) py-3">
        <div className="flex items-center gap-2">
          <span className="h-2.5 w-2.5 shrink-0 rounded-full" style={{ backgroundColor: assetColour(holding.asset_type) }} />
          <span className="font-bold text-white" data-testid="holding-symbol">{holding.symbol}</span>
        </div>
        {holding.name && <div className="text-xs text-zinc-400">{holding.name}</div>}
        <span className="mt-1 inline-block rounded bg-zinc-800 px-1.5 py-0.5 text-[10px] font-bold uppercase text-zinc-400">
          {assetTypeCaption(holding.asset_type)}
        </span>
        <div className="mt-1 flex items-center gap-1.5 text-xs text-zinc-300 @4xl:hidden" data-testid="holding-account-line">
          <Building2 size={12} className="shrink-0 text-zinc-500" />
          {holding.account_name}
        </div>
      </td>
      <td className="hidden px-(--cell-x) py-3 text-zinc-300 @4xl:table-cell">
        <span className="flex items-center gap-1.5">
          <Building2 size={13} className="text-zinc-500" />
          {holding.account_name}
        </span>
      </td>
      <td className="px-(--cell-x) py-3 text-zinc-200">
        <div data-testid="holding-quantity">{holding.quantity}</div>
        <div className="whitespace-nowrap text-xs text-zinc-400 @4xl:hidden">Avg {formatCurrency(holding.avg_buy_price, holding.currency)}</div>
      </td>
      <td className="hidden whitespace-nowrap px-(--cell-x) py-3 text-zinc-200 @4xl:table-cell">{formatCurrency(holding.avg_buy_price, holding.currency)}</td>
      <td className="px-(--cell-x) py-3" data-testid="holding-price-cell">
        {editing ? (
          <PriceEditor
            initial={String(holding.last_price)}
            saving={priceSaving}
            onConfirm={(price) => actions.onConfirmPrice(holding, price)}
            onCancel={actions.onCancelPrice}
          />
        ) : (
          <div className="flex items-center gap-1">
            <span className="font-semibold text-white" data-testid="holding-last-price">{formatCurrency(holding.last_price, holding.currency)}</span>
            <button
              type="button"
              title="Quick update price"
              aria-label="Quick update price"
              data-testid="holding-quick-price"
              onClick={() => actions.onEditPrice(holding)}
              className={`${ICON_BUTTON} hover:text-purple-400`}
            >
              <Pencil size={12} />
            </button>
          </div>
        )}
        <FreshnessMark days={holding.days_since_update} />
      </td>
      <td className="whitespace-nowrap px-(--cell-x) py-3">
        <div className="font-semibold text-white" data-testid="holding-value">{formatCurrency(holding.current_value, holding.currency)}</div>
        {holding.currency !== baseCurrency && (
          <div className="text-xs text-zinc-500" data-testid="holding-base-value">≈ {formatCurrency(holding.base_current_value, baseCurrency)}</div>
        )}
      </td>
      <td className={clsx("whitespace-nowrap px-(--cell-x) py-3 font-semibold", pnlTone)}>
        <div data-testid="holding-pnl">
          {gainSign(holding.unrealized_pnl)}
          {formatCurrency(holding.unrealized_pnl, holding.currency)}
        </div>
        <div className="text-xs">{percentLine(holding.unrealized_pnl, holding.unrealized_pnl_percent)}</div>
      </td>
      <td className="px-(--cell-x) py-3">
        <div className="grid grid-cols-2 @4xl:flex">
          <button type="button" title="Price history chart" aria-label="Price history chart" data-testid="holding-history" onClick={() => actions.onHistory(holding)} className={`${ICON_BUTTON} hover:text-blue-400`}>
            <ChartLine size={14} />
          </button>
          <button type="button" title="Edit holding details" aria-label="Edit holding details" data-testid="holding-edit" onClick={() => actions.onEdit(holding)} className={`${ICON_BUTTON} hover:text-blue-400`}>
            <Pencil size={14} />
          </button>
          {archived ? (
            <button type="button" title="Unarchive holding" aria-label="Unarchive holding" data-testid="holding-archive" onClick={() => actions.onArchive(holding)} className={`${ICON_BUTTON} text-emerald-400`}>
              <ArchiveRestore size={14} />
            </button>
          ) : (
            <button type="button" title="Archive holding" aria-label="Archive holding" data-testid="holding-archive" onClick={() => actions.onArchive(holding)} className={`${ICON_BUTTON} hover:text-amber-400`}>
              <Archive size={14} />
            </button>
          )}
          <button type="button" title="Delete holding" aria-label="Delete holding" data-testid="holding-delete" onClick={() => actions.onDelete(holding)} className={`${ICON_BUTTON} hover:text-red-400`}>
            <Trash2 size={14} />
          </button>
        </div>
      </td>
    </tr>
  );
}
