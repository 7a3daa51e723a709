import type { FormEvent } from "react";
import { Pencil } from "lucide-react";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { LabelledInput, LabelledSelect, LabelledTextarea } from "../shared/LabelledField";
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
    <DialogFrame titleId="holding-edit-title" testId="holding-edit-dialog" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="holding-edit-close">
        <h2 id="holding-edit-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Pencil size={18} className="text-blue-400" />
          Edit Holding: {symbol}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="holding-form-error" withIcon />

        <div className="grid grid-cols-2 gap-4">
          <LabelledSelect
            id="holding-edit-type"
            label="Asset Type"
            value={fields.asset_type}
            onChange={(event) => onChange({ asset_type: event.target.value })}
          >
            {ASSET_TYPE_OPTIONS.map((option) => (
              <option key={option.value} value={option.value}>{option.label}</option>
            ))}
          </LabelledSelect>
          <LabelledInput
            id="holding-edit-symbol"
            label="Symbol *"
            type="text"
            required
            value={fields.symbol}
            onChange={(event) => onChange({ symbol: event.target.value.toUpperCase() })}
          />
        </div>

        <LabelledInput
          id="holding-edit-name"
          label="Name"
          type="text"
          value={fields.name}
          onChange={(event) => onChange({ name: event.target.value })}
        />

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="holding-edit-quantity"
            label="Quantity *"
            type="number"
            step="any"
            min="0.000001"
            required
            value={fields.quantity}
            onChange={(event) => onChange({ quantity: event.target.value })}
          />
          <LabelledInput
            id="holding-edit-avg"
            label="Average Buy Price *"
            type="number"
            step="any"
            min="0"
            required
            value={fields.avg_buy_price}
            onChange={(event) => onChange({ avg_buy_price: event.target.value })}
          />
        </div>

        <LabelledTextarea
          id="holding-edit-notes"
          label="Notes"
          rows={2}
          value={fields.notes}
          onChange={(event) => onChange({ notes: event.target.value })}
        />

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="holding-edit-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="holding-edit-save">
            Save Changes
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
