import { RefreshCw } from "lucide-react";
import { formatCurrency } from "../../format";
import type { InvestmentHolding } from "../../store/types";
import { DIALOG_STICKY_FOOTER, DialogFrame, DialogHeader } from "../shared/DialogFrame";
import { FIELD } from "../shared/formStyles";
import { assetTypeCaption } from "./investmentsModel";

interface BulkPriceDialogProps {
  /** The active holdings, in list order. */
  holdings: readonly InvestmentHolding[];
  texts: Readonly<Record<number, string>>;
  /** Why a row's text cannot be saved, by holding id. */
  errors: Readonly<Record<number, string>>;
  onChange: (id: number, text: string) => void;
  saving: boolean;
  onSave: () => void;
  onClose: () => void;
}

export function BulkPriceDialog({ holdings, texts, errors, onChange, saving, onSave, onClose }: BulkPriceDialogProps) {
  return (
    <DialogFrame titleId="bulk-price-title" testId="bulk-price-dialog" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="bulk-price-close">
        <div>
          <h2 id="bulk-price-title" className="flex items-center gap-2 text-lg font-bold text-white">
            <RefreshCw size={18} className="text-purple-400" />
            Bulk Update Holding Prices
          </h2>
          <p className="text-xs text-zinc-400">Update current prices for multiple holdings at once in a single transaction.</p>
        </div>
      </DialogHeader>

      <div className="px-6 py-5">
        <table className="w-full text-left text-sm">
          <thead className="text-xs uppercase text-zinc-500">
            <tr>
              <th className="py-2">Symbol</th>
              <th className="py-2">Account</th>
              <th className="py-2">Current Stored Price</th>
              <th className="py-2">New Price</th>
            </tr>
          </thead>
          <tbody>
            {holdings.map((holding) => (
              <tr key={holding.id} data-testid="bulk-price-row" data-holding-id={holding.id} className="border-t border-zinc-800">
                <td className="py-2">
                  <div className="font-bold text-white">{holding.symbol}</div>
                  <div className="text-xs text-zinc-500">{assetTypeCaption(holding.asset_type)}</div>
                </td>
                <td className="py-2 text-zinc-300">{holding.account_name}</td>
                <td className="py-2 text-zinc-300">{formatCurrency(holding.last_price, holding.currency)}</td>
                <td className="py-2">
                  {/* A text field, so that a price grouped as the program shows it ("1,800.25") can be typed. */}
                  <input
                    type="text"
                    inputMode="decimal"
                    autoComplete="off"
                    aria-label={`New price of ${holding.symbol}`}
                    aria-invalid={errors[holding.id] !== undefined}
                    aria-describedby={errors[holding.id] !== undefined ? `bulk-price-error-${holding.id}` : undefined}
                    data-testid="bulk-price-input"
                    value={texts[holding.id] ?? ""}
                    onChange={(event) => onChange(holding.id, event.target.value)}
                    className={FIELD}
                  />
                  {errors[holding.id] !== undefined && (
                    <p
                      id={`bulk-price-error-${holding.id}`}
                      role="alert"
                      data-testid="bulk-price-error"
                      className="mt-1 text-xs font-semibold text-rose-400"
                    >
                      {errors[holding.id]}
                    </p>
                  )}
                </td>
              </tr>
            ))}
          </tbody>
        </table>

        <div className={`${DIALOG_STICKY_FOOTER} mt-5 flex justify-end gap-3 border-t border-zinc-800 pt-4`}>
          <button
            type="button"
            data-testid="bulk-price-cancel"
            onClick={onClose}
            className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
          >
            Cancel
          </button>
          <button
            type="button"
            data-testid="bulk-price-save"
            disabled={saving}
            onClick={onSave}
            className="rounded-lg bg-purple-600 px-5 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-50"
          >
            {saving ? "Saving..." : "Save All Prices"}
          </button>
        </div>
      </div>
    </DialogFrame>
  );
}
