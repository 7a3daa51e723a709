import { useState } from "react";
import clsx from "clsx";
import { Coins, Sparkles } from "lucide-react";
import { CURRENCIES, ZERO_DECIMAL_CURRENCIES } from "../../format";
import { errorMessage, useAppStore } from "../../store";
import { SettingsDialog } from "../SettingsDialog";
import { DIALOG_FIELD, DIALOG_LABEL } from "../settingsStyles";
import { baseCurrencyProblem } from "../settingsValidation";

interface BaseCurrencyDialogProps {
  /** The selection and the last error outlive the dialog; the section keeps them. */
  selection: string;
  onSelectionChange: (code: string) => void;
  error: string | null;
  onErrorChange: (error: string | null) => void;
  applyPresets: boolean;
  onApplyPresetsChange: (apply: boolean) => void;
  onClose: () => void;
}

export function BaseCurrencyDialog(props: BaseCurrencyDialogProps) {
  const { selection, onSelectionChange, error, onErrorChange, applyPresets, onApplyPresetsChange, onClose } = props;
  const setBaseCurrency = useAppStore((s) => s.setBaseCurrency);
  const applyRegionalPaymentPresets = useAppStore((s) => s.applyRegionalPaymentPresets);
  const [busy, setBusy] = useState(false);

  const save = async () => {
    onErrorChange(null);
    const code = selection.trim().toUpperCase();
    const problem = baseCurrencyProblem(code);
    if (problem) {
      onErrorChange(problem);
      return;
    }
    setBusy(true);
    try {
      await setBaseCurrency(code);
      // When this fails the new base currency is already in force; the dialog says what went wrong.
      if (applyPresets) await applyRegionalPaymentPresets(code);
      onClose();
    } catch (err) {
      onErrorChange(errorMessage(err));
    } finally {
      setBusy(false);
    }
  };

  const numberSystem = selection === "INR" ? "Indian Lakhs (10,00,000)" : "International Millions (1,000,000)";
  const decimals = ZERO_DECIMAL_CURRENCIES.includes(selection) ? " with 0 decimals" : "";

  return (
    <SettingsDialog
      title="Change Base Currency"
      icon={Coins}
      error={error}
      submitLabel="Save Currency"
      busy={busy}
      onClose={onClose}
      onSubmit={() => void save()}
      testId="base-currency-dialog"
    >
      <div>
        <span className={DIALOG_LABEL}>Quick Select World Currency:</span>
        <div className="custom-scrollbar grid max-h-44 grid-cols-4 gap-2 overflow-y-auto">
          {CURRENCIES.map((currency) => (
            <button
              key={currency.code}
              type="button"
              onClick={() => onSelectionChange(currency.code)}
              aria-pressed={selection === currency.code}
              className={clsx(
                "flex flex-col items-center rounded-lg border px-2 py-1.5 text-xs",
                selection === currency.code
                  ? "border-purple-500 bg-purple-600 text-white"
                  : "border-zinc-700 bg-zinc-950 text-zinc-300 hover:border-zinc-500",
              )}
              data-testid={`base-currency-option-${currency.code}`}
            >
              <span className="font-bold">{currency.code}</span>
              <span>{currency.symbol}</span>
            </button>
          ))}
        </div>
      </div>
      <label className="block">
        <span className={DIALOG_LABEL}>Or Custom Currency Code (3-4 uppercase letters)</span>
        <input
          type="text"
          required
          value={selection}
          onChange={(event) => onSelectionChange(event.target.value.toUpperCase())}
          placeholder="e.g. USD, EUR, GBP, INR"
          className={clsx(DIALOG_FIELD, "font-mono")}
          data-testid="base-currency-input"
        />
        <span className="mt-1 block text-xs text-zinc-500">
          Changing base currency will recompute consolidated dashboard totals and net worth using current exchange rates.
        </span>
      </label>
      <div className="rounded-lg border border-zinc-800 bg-zinc-950 p-3 text-xs">
        <label className="flex items-start gap-2">
          <input
            type="checkbox"
            checked={applyPresets}
            onChange={(event) => onApplyPresetsChange(event.target.checked)}
            className="mt-0.5"
            data-testid="base-currency-presets"
          />
          <span>
            <span className="font-semibold text-zinc-200">Auto-apply regional payment methods for {selection}</span>
            <span className="mt-0.5 block text-zinc-500">
              Installs regional payment accounts (e.g. UPI for INR, Apple Pay/Google Pay/Zelle for USD, PayPay/Suica for
              JPY, Pix for BRL).
            </span>
          </span>
        </label>
        <p className="mt-2 flex items-center gap-1.5 text-purple-300" data-testid="base-currency-number-hint">
          <Sparkles size={13} className="shrink-0" />
          <span>
            Number system will adapt automatically to {numberSystem}
            {decimals}.
          </span>
        </p>
      </div>
    </SettingsDialog>
  );
}
