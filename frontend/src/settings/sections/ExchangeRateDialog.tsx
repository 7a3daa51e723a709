import { useState } from "react";
import { Coins } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import { SettingsDialog } from "../SettingsDialog";
import { DIALOG_FIELD, DIALOG_LABEL } from "../settingsStyles";
import { exchangeRateProblem } from "../settingsValidation";

export interface RateDraft {
  from: string;
  to: string;
  rate: string;
}

interface ExchangeRateDialogProps {
  initial: RateDraft;
  onClose: () => void;
}

/** Sets the rate of one pair; saving a pair that exists replaces its rate. */
export function ExchangeRateDialog({ initial, onClose }: ExchangeRateDialogProps) {
  const setExchangeRate = useAppStore((s) => s.setExchangeRate);
  const [draft, setDraft] = useState<RateDraft>(initial);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);

  const save = async () => {
    setError(null);
    const from = draft.from.trim().toUpperCase();
    const to = draft.to.trim().toUpperCase();
    const rate = Number.parseFloat(draft.rate);
    const problem = exchangeRateProblem(from, to, rate);
    if (problem) {
      setError(problem);
      return;
    }
    setBusy(true);
    try {
      await setExchangeRate({ from_currency: from, to_currency: to, rate });
      onClose();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setBusy(false);
    }
  };

  const codeField = (key: "from" | "to", label: string, placeholder: string) => (
    <label className="block">
      <span className={DIALOG_LABEL}>{label}</span>
      <input
        type="text"
        required
        value={draft[key]}
        onChange={(event) => setDraft({ ...draft, [key]: event.target.value.toUpperCase() })}
        placeholder={placeholder}
        className={`${DIALOG_FIELD} font-mono`}
        data-testid={`rate-${key}`}
      />
    </label>
  );

  return (
    <SettingsDialog
      title="Set Exchange Rate"
      icon={Coins}
      error={error}
      submitLabel="Save Rate"
      busy={busy}
      onClose={onClose}
      onSubmit={() => void save()}
      testId="exchange-rate-dialog"
    >
      <div className="grid grid-cols-2 gap-3">
        {codeField("from", "From Currency *", "e.g. USD")}
        {codeField("to", "To Currency *", "e.g. INR")}
      </div>
      <label className="block">
        <span className={DIALOG_LABEL}>
          Exchange Rate (1 {draft.from || "FROM"} = X {draft.to || "TO"}) *
        </span>
        <input
          type="number"
          required
          step="any"
          min="0.000001"
          value={draft.rate}
          onChange={(event) => setDraft({ ...draft, rate: event.target.value })}
          placeholder="e.g. 85.00"
          className={DIALOG_FIELD}
          data-testid="rate-value"
        />
        <span className="mt-1 block text-xs text-zinc-500">Example: If 1 USD = 85.00 INR, enter 85.00.</span>
      </label>
    </SettingsDialog>
  );
}
