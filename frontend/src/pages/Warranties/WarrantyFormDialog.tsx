import type { ChangeEvent, FormEvent } from "react";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import { DateOrderHint, dateHintDescribedBy } from "../shared/LabelledField";
import { pickedDateHandlers } from "../shared/pickedDate";
import type { WarrantyFormFields } from "./warrantyModel";

interface WarrantyFormDialogProps {
  editing: boolean;
  fields: WarrantyFormFields;
  onChange: (fields: WarrantyFormFields) => void;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function WarrantyFormDialog({ editing, fields, onChange, error, saving, onSubmit, onClose }: WarrantyFormDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  const set = (key: keyof WarrantyFormFields) => (event: ChangeEvent<HTMLInputElement | HTMLTextAreaElement>) =>
    onChange({ ...fields, [key]: event.target.value });
  const dateHandlers = (key: "purchaseDate" | "expiresOn") => pickedDateHandlers((value) => onChange({ ...fields, [key]: value }));

  return (
    <DialogFrame titleId="warranty-form-title" testId="warranty-form" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="warranty-form-close">
        <h2 id="warranty-form-title" className="text-lg font-bold text-white">
          {editing ? "Edit Warranty" : "Track New Warranty"}
        </h2>
      </DialogHeader>
      <form onSubmit={submit} className="space-y-4 px-6 py-5" data-testid="warranty-form-body">
        <DialogError message={error} testId="warranty-form-error" />
        <label className="block">
          <span className={LABEL}>Item Name *</span>
          <input
            required
            value={fields.name}
            onChange={set("name")}
            placeholder="e.g. MacBook Pro, Sony Headphones, Samsung TV"
            className={FIELD}
            data-testid="warranty-form-name"
          />
        </label>
        <div className="grid grid-cols-2 gap-3">
          <label className="block">
            <span className={LABEL}>Purchase Date</span>
            <input type="date" data-empty={fields.purchaseDate === "" || undefined} value={fields.purchaseDate} {...dateHandlers("purchaseDate")} className={FIELD} data-testid="warranty-form-purchase" aria-describedby={dateHintDescribedBy("warranty-form-purchase")} />
            <DateOrderHint id="warranty-form-purchase-order" />
          </label>
          <label className="block">
            <span className={LABEL}>Expires On *</span>
            <input type="date" required value={fields.expiresOn} {...dateHandlers("expiresOn")} className={FIELD} data-testid="warranty-form-expires" aria-describedby={dateHintDescribedBy("warranty-form-expires")} />
            <DateOrderHint id="warranty-form-expires-order" />
          </label>
        </div>
        <label className="block">
          <span className={LABEL}>Notes &amp; Details</span>
          <textarea
            rows={3}
            value={fields.notes}
            onChange={set("notes")}
            placeholder="Invoice number, serial key, extended warranty terms..."
            className={FIELD}
            data-testid="warranty-form-notes"
          />
        </label>
        <DialogFooter look="filled" onCancel={onClose} cancelTestId="warranty-form-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="warranty-form-save">
            {editing ? "Save Changes" : "Track Warranty"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
