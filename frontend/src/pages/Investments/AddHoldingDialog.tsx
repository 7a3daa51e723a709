import type { FormEvent } from "react";
import { Plus } from "lucide-react";
import type { Account } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import type { AddHoldingFields } from "./holdingForm";
import { ASSET_TYPE_OPTIONS } from "./investmentsModel";

interface AddHoldingDialogProps {
  fields: AddHoldingFields;
  investmentAccounts: readonly Account[];
  onChange: (patch: Partial<AddHoldingFields>) => void;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function AddHoldingDialog({ fields, investmentAccounts, onChange, error, saving, onSubmit, onClose }: AddHoldingDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const chooseAccount = (id: number) => {
    const account = investmentAccounts.find((candidate) => candidate.id === id);
    onChange(account ? { account_id: id, currency: account.currency } : { account_id: id });
  };

  return (
    <DialogFrame titleId="holding-add-title" testId="holding-add-dialog" wide>
      <DialogHeader onClose={onClose} closeTestId="holding-add-close">
        <h2 id="holding-add-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Plus size={18} className="text-purple-400" />
          Add Investment Holding
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="holding-form-error" withIcon />

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="holding-add-account" className={LABEL}>Investment Account *</label>
            <select
              id="holding-add-account"
              data-testid="holding-add-account"
              required
              value={fields.account_id}
              onChange={(event) => chooseAccount(Number(event.target.value))}
              className={FIELD}
            >
              <option value={0} disabled>Select an investment account</option>
              {investmentAccounts.map((account) => (
                <option key={account.id} value={account.id}>
                  {account.name} ({account.currency})
                </option>
              ))}
            </select>
          </div>
          <div>
            <label htmlFor="holding-add-type" className={LABEL}>Asset Type</label>
            <select
              id="holding-add-type"
              data-testid="holding-add-type"
              value={fields.asset_type}
              onChange={(event) => onChange({ asset_type: event.target.value })}
              className={FIELD}
            >
              {ASSET_TYPE_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>{option.label}</option>
              ))}
            </select>
          </div>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="holding-add-symbol" className={LABEL}>Symbol / Ticker *</label>
            <input
              id="holding-add-symbol"
              data-testid="holding-add-symbol"
              type="text"
              required
              autoFocus
              placeholder="e.g. RELIANCE, BTC"
              value={fields.symbol}
              onChange={(event) => onChange({ symbol: event.target.value.toUpperCase() })}
              className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="holding-add-name" className={LABEL}>Holding Name (Optional)</label>
            <input
              id="holding-add-name"
              data-testid="holding-add-name"
              type="text"
              placeholder="e.g. Reliance Industries, Bitcoin"
              value={fields.name}
              onChange={(event) => onChange({ name: event.target.value })}
              className={FIELD}
            />
          </div>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="holding-add-currency" className={LABEL}>Currency *</label>
            <input
              id="holding-add-currency"
              data-testid="holding-add-currency"
              type="text"
              required
              maxLength={5}
              value={fields.currency}
              onChange={(event) => onChange({ currency: event.target.value.toUpperCase() })}
              className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="holding-add-quantity" className={LABEL}>Quantity *</label>
            <input
              id="holding-add-quantity"
              data-testid="holding-add-quantity"
              type="number"
              step="any"
              min="0.00000001"
              required
              placeholder="e.g. 50 or 0.045"
              value={fields.quantity}
              onChange={(event) => onChange({ quantity: event.target.value })}
              className={FIELD}
            />
          </div>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="holding-add-avg" className={LABEL}>Average Buy Price *</label>
            <input
              id="holding-add-avg"
              data-testid="holding-add-avg"
              type="number"
              step="any"
              min="0"
              required
              value={fields.avg_buy_price}
              onChange={(event) => onChange({ avg_buy_price: event.target.value })}
              className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="holding-add-price" className={LABEL}>Current / Initial Price *</label>
            <input
              id="holding-add-price"
              data-testid="holding-add-price"
              type="number"
              step="any"
              min="0"
              required
              value={fields.last_price}
              onChange={(event) => onChange({ last_price: event.target.value })}
              className={FIELD}
            />
          </div>
        </div>

        <div>
          <label htmlFor="holding-add-notes" className={LABEL}>Notes (Optional)</label>
          <textarea
            id="holding-add-notes"
            data-testid="holding-add-notes"
            rows={2}
            placeholder="Notes, target price, exchange details..."
            value={fields.notes}
            onChange={(event) => onChange({ notes: event.target.value })}
            className={FIELD}
          />
        </div>

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="holding-add-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="holding-add-save">
            Add Holding
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
