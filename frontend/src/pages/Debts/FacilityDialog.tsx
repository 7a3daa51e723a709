import type { FormEvent } from "react";
import clsx from "clsx";
import { formatCurrency } from "../../format";
import type { Account } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { accountBalanceText } from "../shared/accountChoices";
import { FIELD, LABEL } from "../shared/formStyles";
import {
  facilityFigures,
  numberOf,
  pickPreset,
  typeInitialDraw,
  typePrincipal,
  type DrawPreset,
  type FacilityFields,
} from "./debtForms";
import { DEBT_TYPES } from "./debtModel";

const PRESETS: readonly { key: DrawPreset; label: string }[] = [
  { key: "full", label: "Full (100%)" },
  { key: "half", label: "Half (50%)" },
  { key: "zero", label: "None (0%)" },
  { key: "custom", label: "Custom" },
];

interface FacilityDialogProps {
  fields: FacilityFields;
  onFields: (fields: FacilityFields) => void;
  accounts: readonly Account[];
  baseCurrency: string;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

/** A new loan or credit line, with how much of it is drawn now and where that money went. */
export function FacilityDialog({ fields, onFields, accounts, baseCurrency, error, saving, onSubmit, onClose }: FacilityDialogProps) {
  const set = (patch: Partial<FacilityFields>) => onFields({ ...fields, ...patch });
  const figures = facilityFigures(fields);
  const showDeposit = (numberOf(fields.initialDraw) ?? 0) > 0 && accounts.length > 0;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <DialogFrame titleId="facility-form-title" testId="facility-form" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="facility-form-close">
        <div>
          <h2 id="facility-form-title" className="text-lg font-bold text-white">Add Loan / Credit Facility</h2>
          <p className="text-xs text-zinc-400">Configure sanction limit, initial draw, and deposit destination</p>
        </div>
      </DialogHeader>
      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="facility-form-error" withIcon />
        <div className="grid gap-4 sm:grid-cols-2">
          <div>
            <label htmlFor="facility-name" className={LABEL}>Facility / Loan Name *</label>
            <input
              id="facility-name" type="text" required data-autofocus data-testid="facility-name"
              placeholder="e.g. HDFC Credit Card, Loan from Uncle"
              value={fields.name} onChange={(event) => set({ name: event.target.value })} className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="facility-type" className={LABEL}>Loan Type</label>
            <select id="facility-type" data-testid="facility-type" value={fields.debtType} onChange={(event) => set({ debtType: event.target.value })} className={FIELD}>
              {DEBT_TYPES.map((type) => (
                <option key={type.key} value={type.key}>{type.label}</option>
              ))}
            </select>
          </div>
        </div>
        <div>
          <label htmlFor="facility-principal" className={LABEL}>Sanctioned Limit / Approved Principal ({baseCurrency}) *</label>
          <input
            id="facility-principal" type="number" required min="0" step="any" data-testid="facility-principal" placeholder="0.00"
            value={fields.principal} onChange={(event) => onFields(typePrincipal(fields, event.target.value))} className={FIELD}
          />
          <p className="mt-1 text-[11px] text-zinc-500">The maximum credit limit or total approved loan amount</p>
        </div>

        <div className="space-y-3 rounded-xl border border-zinc-800 bg-zinc-950 p-4">
          <p className="text-xs font-bold text-zinc-300">How much will you draw / utilize right now?</p>
          <div className="grid grid-cols-4 gap-2">
            {PRESETS.map((preset) => (
              <button
                key={preset.key} type="button" data-testid={`facility-preset-${preset.key}`} aria-pressed={fields.preset === preset.key}
                onClick={() => onFields(pickPreset(fields, preset.key))}
                className={clsx(
                  "rounded-lg border px-2 py-1.5 text-xs font-bold",
                  fields.preset === preset.key ? "border-purple-500 bg-purple-500/15 text-white" : "border-zinc-700 text-zinc-400 hover:bg-zinc-800",
                )}
              >
                {preset.label}
              </button>
            ))}
          </div>
          <input
            type="number" min="0" step="any" aria-label="Initial draw" data-testid="facility-draw" placeholder="Drawn amount right now (0.00)"
            value={fields.initialDraw} onChange={(event) => onFields(typeInitialDraw(fields, event.target.value))} className={FIELD}
          />
          <div className="flex justify-between text-xs text-zinc-400">
            <span>
              Initial Outstanding: <span data-testid="facility-outstanding" className="font-bold text-rose-400">{formatCurrency(figures.outstanding, baseCurrency)}</span>
            </span>
            <span>
              Available Line Left: <span data-testid="facility-available" className="font-bold text-emerald-400">{formatCurrency(figures.available, baseCurrency)}</span>
            </span>
          </div>
          {showDeposit && (
            <div className="space-y-2">
              <label className="flex cursor-pointer items-center gap-2 text-xs font-semibold text-zinc-300">
                <input type="checkbox" data-testid="facility-deposit-on" checked={fields.depositOn} onChange={(event) => set({ depositOn: event.target.checked })} />
                Deposit drawn funds into a Bank/Cash account as Income?
              </label>
              {fields.depositOn && (
                <select aria-label="Deposit account" data-testid="facility-deposit-account" value={fields.depositAccountId} onChange={(event) => set({ depositAccountId: event.target.value })} className={FIELD}>
                  {accounts.map((account) => (
                    <option key={account.id} value={account.id}>
                      {account.name} ({account.type.toUpperCase()}) - Balance: {accountBalanceText(account)}
                    </option>
                  ))}
                </select>
              )}
            </div>
          )}
        </div>

        <div className="grid gap-4 sm:grid-cols-3">
          <div>
            <label htmlFor="facility-rate" className={LABEL}>Interest Rate (% p.a.)</label>
            <input id="facility-rate" type="number" min="0" step="any" placeholder="0.0" data-testid="facility-rate" value={fields.interestRate} onChange={(event) => set({ interestRate: event.target.value })} className={FIELD} />
          </div>
          <div>
            <label htmlFor="facility-due" className={LABEL}>Due / Next EMI Date</label>
            <input id="facility-due" type="date" data-testid="facility-due" data-empty={fields.dueDate === "" || undefined} value={fields.dueDate} onChange={(event) => set({ dueDate: event.target.value })} className={FIELD} />
          </div>
          <div>
            <label htmlFor="facility-min" className={LABEL}>Monthly EMI / Min Due</label>
            <input id="facility-min" type="number" min="0" step="any" placeholder="0.00" data-testid="facility-min" value={fields.minPayment} onChange={(event) => set({ minPayment: event.target.value })} className={FIELD} />
          </div>
        </div>
        <div>
          <label htmlFor="facility-notes" className={LABEL}>Notes &amp; Details</label>
          <textarea id="facility-notes" rows={2} data-testid="facility-notes" placeholder="Lender contact info, loan terms, purpose of borrowing..." value={fields.notes} onChange={(event) => set({ notes: event.target.value })} className={FIELD} />
        </div>
        <DialogFooter look="filled" onCancel={onClose} cancelTestId="facility-form-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="facility-form-save">
            {saving ? "Saving..." : "Create Facility"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
