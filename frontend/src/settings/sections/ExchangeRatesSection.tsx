import { useState } from "react";
import clsx from "clsx";
import { ArrowRight, Coins, Pen, Plus, Trash2 } from "lucide-react";
import { useAppStore } from "../../store";
import type { ExchangeRateItem } from "../../store/types";
import { PRIMARY_BUTTON, captionText, sectionClass, titleText } from "../settingsStyles";
import { ExchangeRateDialog, type RateDraft } from "./ExchangeRateDialog";
import { useBaseCurrency } from "../../pages/shared/useBaseCurrency";
import { formatNumber } from "../../format";

function shownUpdatedAt(updatedAt: string | null | undefined): string {
  return updatedAt ? updatedAt.replace("T", " ") : "—";
}

export function ExchangeRatesSection() {
  const theme = useAppStore((s) => s.theme);
  const rates = useAppStore((s) => s.exchangeRates);
  const baseCurrency = useBaseCurrency();
  const deleteExchangeRate = useAppStore((s) => s.deleteExchangeRate);
  const [draft, setDraft] = useState<RateDraft | null>(null);
  const light = theme === "light";

  const remove = (rate: ExchangeRateItem) => {
    if (!window.confirm(`Delete exchange rate for ${rate.from_currency} → ${rate.to_currency}?`)) return;
    // A failure is recorded in the store; the row simply stays.
    deleteExchangeRate(rate.id).catch(() => undefined);
  };

  const iconButton = light
    ? "rounded-lg p-1.5 text-slate-500 hover:bg-slate-100"
    : "rounded-lg p-1.5 text-zinc-400 hover:bg-zinc-800 hover:text-white";

  return (
    <section className={sectionClass(theme)} data-testid="settings-exchange-rates">
      <div className="mb-2 flex items-center justify-between gap-4">
        <h2 className={clsx("flex items-center gap-2 text-lg font-bold", titleText(theme))}>
          <Coins size={18} className="text-purple-500" />
          Exchange Rates (Multi-Currency)
        </h2>
        <button
          type="button"
          onClick={() => setDraft({ from: "USD", to: baseCurrency, rate: "" })}
          className={PRIMARY_BUTTON}
          data-testid="settings-add-rate"
        >
          <Plus size={16} />
          Add / Set Rate
        </button>
      </div>
      <p className={clsx("mb-4 text-xs", captionText(theme))}>
        Manual exchange rates for converting foreign-denominated holdings and accounts into your base currency (
        <strong>{baseCurrency}</strong>). Fully offline — no external live API calls.
      </p>
      <div className="overflow-x-auto">
        <table className="w-full text-left text-sm">
          <thead className={clsx("text-xs uppercase", captionText(theme))}>
            <tr>
              <th className="px-3 py-2">Currency Pair</th>
              <th className="px-3 py-2">Conversion Rate</th>
              <th className="px-3 py-2">Last Updated</th>
              <th className="px-3 py-2 text-right">Actions</th>
            </tr>
          </thead>
          <tbody>
            {rates.length === 0 ? (
              <tr>
                <td colSpan={4} className={clsx("px-3 py-6 text-center text-xs", captionText(theme))}>
                  No custom exchange rates configured. 1:1 fallback rate is currently active.
                </td>
              </tr>
            ) : (
              rates.map((rate) => (
                <tr key={rate.id} className={clsx("border-t", light ? "border-slate-200" : "border-zinc-800")} data-testid={`rate-row-${rate.from_currency}-${rate.to_currency}`}>
                  <td className="px-3 py-2">
                    <span className={clsx("flex items-center gap-1.5 font-mono font-bold", titleText(theme))}>
                      {rate.from_currency}
                      <ArrowRight size={13} />
                      {rate.to_currency}
                    </span>
                  </td>
                  <td className="px-3 py-2 font-mono text-purple-500">
                    1 {rate.from_currency} = {formatNumber(Number(rate.rate), 4)} {rate.to_currency}
                  </td>
                  <td className={clsx("px-3 py-2 text-xs", captionText(theme))}>{shownUpdatedAt(rate.updated_at)}</td>
                  <td className="px-3 py-2">
                    <div className="flex justify-end gap-1">
                      <button
                        type="button"
                        title="Edit Rate"
                        aria-label="Edit Rate"
                        onClick={() => setDraft({ from: rate.from_currency, to: rate.to_currency, rate: String(rate.rate) })}
                        className={iconButton}
                      >
                        <Pen size={14} />
                      </button>
                      <button type="button" title="Delete Rate" aria-label="Delete Rate" onClick={() => remove(rate)} className={iconButton}>
                        <Trash2 size={14} />
                      </button>
                    </div>
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>
      {draft && <ExchangeRateDialog initial={draft} onClose={() => setDraft(null)} />}
    </section>
  );
}
