import type { FormEvent } from "react";
import { Pencil } from "lucide-react";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import type { EditHoldingFields } from "./holdingForm";
import { ASSET_TYPE_OPTIONS } from "./investmentsModel";

interface EditHoldingDialogProps {
  symbol: string;
  fields: EditHoldingFields;
  onChange: (patch: Partial<EditHoldingFields>) => void;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

/** The account, the currency and the price are not edited here; the currency goes back as loaded. */
export function EditHoldingDialog({ symbol, fields, onChange, error, saving, onSubmit, onClose }: EditHoldingDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <DialogFrame titleId="holding-edit-title" testId="holding-edit-dialog">
      <DialogHeader onClose={onClose} closeTestId="holding-edit-close">
        <h2 id="holding-edit-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Pencil size={18} className="text-blue-400" />
          Edit Holding: {symbol}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="holding-form-error" withIcon />

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="holding-edit-type" className={LABEL}>Asset Type</label>
            <select
              id="holding-edit-type"
              data-testid="holding-edit-type"
              value={fields.asset_type}
              onChange={(event) => onChange({ asset_type: event.target.value })}
              className={FIELD}
            >
              {ASSET_TYPE_OPTIONS.map((option) => (
                <option key={option.value} value={option.value}>{option.label}</option>
              ))}
            </select>
          </div>
          <div>
            <label htmlFor="holding-edit-symbol" className={LABEL}>Symbol *</label>
            <input
              id="holding-edit-symbol"
              data-testid="holding-edit-symbol"
              type="text"
              required
              value={fields.symbol}
              onChange={(event) => onChange({ symbol: event.target.value.toUpperCase() })}
              className={FIELD}
            />
          </div>
        </div>

        <div>
          <label htmlFor="holding-edit-name" className={LABEL}>Name</label>
          <input
            id="holding-edit-name"
            data-testid="holding-edit-name"
            type="text"
            value={fields.name}
            onChange={(event) => onChange({ name: event.target.value })}
            className={FIELD}
          />
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="holding-edit-quantity" className={LABEL}>Quantity *</label>
            <input
              id="holding-edit-quantity"
              data-testid="holding-edit-quantity"
              type="number"
              step="any"
              min="0.000001"
              required
              value={fields.quantity}
              onChange={(event) => onChange({ quantity: event.target.value })}
              className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="holding-edit-avg" className={LABEL}>Average Buy Price *</label>
            <input
              id="holding-edit-avg"
              data-testid="holding-edit-avg"
              type="number"
              step="any"
              min="0"
              required
              value={fields.avg_buy_price}
              onChange={(event) => onChange({ avg_buy_price: event.target.value })}
              className={FIELD}
            />
          </div>
        </div>

        <div>
          <label htmlFor="holding-edit-notes" className={LABEL}>Notes</label>
          <textarea
            id="holding-edit-notes"
            data-testid="holding-edit-notes"
            rows={2}
            value={fields.notes}
            onChange={(event) => onChange({ notes: event.target.value })}
            className={FIELD}
          />
        </div>

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="holding-edit-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="holding-edit-save">
            Save Changes
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
