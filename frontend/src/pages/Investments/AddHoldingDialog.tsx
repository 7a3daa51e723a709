import type { FormEvent } from "react";
import { Plus } from "lucide-react";
import type { Account } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { LabelledInput, LabelledSelect, LabelledTextarea } from "../shared/LabelledField";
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
    <DialogFrame titleId="holding-add-title" testId="holding-add-dialog" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="holding-add-close">
        <h2 id="holding-add-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Plus size={18} className="text-purple-400" />
          Add Investment Holding
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="holding-form-error" withIcon />

        <div className="grid grid-cols-2 gap-4">
          <LabelledSelect
            id="holding-add-account"
            label="Investment Account *"
            required
            value={fields.account_id}
            onChange={(event) => chooseAccount(Number(event.target.value))}
          >
            <option value={0} disabled>Select an investment account</option>
            {investmentAccounts.map((account) => (
              <option key={account.id} value={account.id}>
                {account.name} ({account.currency})
              </option>
            ))}
          </LabelledSelect>
          <LabelledSelect
            id="holding-add-type"
            label="Asset Type"
            value={fields.asset_type}
            onChange={(event) => onChange({ asset_type: event.target.value })}
          >
            {ASSET_TYPE_OPTIONS.map((option) => (
              <option key={option.value} value={option.value}>{option.label}</option>
            ))}
          </LabelledSelect>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="holding-add-symbol"
            label="Symbol / Ticker *"
            type="text"
            required
            data-autofocus
            placeholder="e.g. RELIANCE, BTC"
            value={fields.symbol}
            onChange={(event) => onChange({ symbol: event.target.value.toUpperCase() })}
          />
          <LabelledInput
            id="holding-add-name"
            label="Holding Name (Optional)"
            type="text"
            placeholder="e.g. Reliance Industries, Bitcoin"
            value={fields.name}
            onChange={(event) => onChange({ name: event.target.value })}
          />
        </div>

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="holding-add-currency"
            label="Currency *"
            type="text"
            required
            maxLength={5}
            value={fields.currency}
            onChange={(event) => onChange({ currency: event.target.value.toUpperCase() })}
          />
          <LabelledInput
            id="holding-add-quantity"
            label="Quantity *"
            type="number"
            step="any"
            min="0.00000001"
            required
            placeholder="e.g. 50 or 0.045"
            value={fields.quantity}
            onChange={(event) => onChange({ quantity: event.target.value })}
          />
        </div>

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="holding-add-avg"
            label="Average Buy Price *"
            type="number"
            step="any"
            min="0"
            required
            value={fields.avg_buy_price}
            onChange={(event) => onChange({ avg_buy_price: event.target.value })}
          />
          <LabelledInput
            id="holding-add-price"
            label="Current / Initial Price *"
            type="number"
            step="any"
            min="0"
            required
            value={fields.last_price}
            onChange={(event) => onChange({ last_price: event.target.value })}
          />
        </div>

        <LabelledTextarea
          id="holding-add-notes"
          label="Notes (Optional)"
          rows={2}
          placeholder="Notes, target price, exchange details..."
          value={fields.notes}
          onChange={(event) => onChange({ notes: event.target.value })}
        />

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="holding-add-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="holding-add-save">
            Add Holding
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
