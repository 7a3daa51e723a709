import type { FormEvent } from "react";
import type { DebtItem } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import type { EditFields } from "./debtForms";
import { DEBT_TYPES } from "./debtModel";

interface DebtEditDialogProps {
  debt: DebtItem;
  fields: EditFields;
  onFields: (fields: EditFields) => void;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function DebtEditDialog({ debt, fields, onFields, error, saving, onSubmit, onClose }: DebtEditDialogProps) {
  const set = (patch: Partial<EditFields>) => onFields({ ...fields, ...patch });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  return (
    <DialogFrame titleId="debt-edit-title" testId="debt-edit-form" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="debt-edit-close">
        <h2 id="debt-edit-title" className="text-lg font-bold text-white">Edit Facility: {debt.name}</h2>
      </DialogHeader>
      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="debt-edit-error" withIcon />
        <div>
          <label htmlFor="debt-edit-name" className={LABEL}>Facility Name *</label>
          <input id="debt-edit-name" type="text" required data-testid="debt-edit-name" value={fields.name} onChange={(event) => set({ name: event.target.value })} className={FIELD} />
        </div>
        <div className="grid gap-4 sm:grid-cols-2">
          <div>
            <label htmlFor="debt-edit-principal" className={LABEL}>Sanctioned Limit / Principal *</label>
            <input id="debt-edit-principal" type="number" required min="0" step="any" data-testid="debt-edit-principal" value={fields.principal} onChange={(event) => set({ principal: event.target.value })} className={FIELD} />
          </div>
          <div>
            <label htmlFor="debt-edit-balance" className={LABEL}>Current Balance *</label>
            <input id="debt-edit-balance" type="number" required min="0" step="any" data-testid="debt-edit-balance" value={fields.currentBalance} onChange={(event) => set({ currentBalance: event.target.value })} className={FIELD} />
          </div>
          <div>
            <label htmlFor="debt-edit-rate" className={LABEL}>Interest Rate (% p.a.)</label>
            <input id="debt-edit-rate" type="number" min="0" step="any" data-testid="debt-edit-rate" value={fields.interestRate} onChange={(event) => set({ interestRate: event.target.value })} className={FIELD} />
          </div>
          <div>
            <label htmlFor="debt-edit-due" className={LABEL}>Due / Next EMI Date</label>
            <input id="debt-edit-due" type="date" data-testid="debt-edit-due" data-empty={fields.dueDate === "" || undefined} value={fields.dueDate} onChange={(event) => set({ dueDate: event.target.value })} className={FIELD} />
          </div>
          <div>
            <label htmlFor="debt-edit-status" className={LABEL}>Status</label>
            <select id="debt-edit-status" data-testid="debt-edit-status" value={fields.isActive} onChange={(event) => set({ isActive: Number(event.target.value) })} className={FIELD}>
              <option value={1}>Active</option>
              <option value={0}>Paid Off / Closed</option>
            </select>
          </div>
          <div>
            <label htmlFor="debt-edit-type" className={LABEL}>Loan Type</label>
            <select id="debt-edit-type" data-testid="debt-edit-type" value={fields.debtType} onChange={(event) => set({ debtType: event.target.value })} className={FIELD}>
              {DEBT_TYPES.map((type) => (
                <option key={type.key} value={type.key}>{type.label}</option>
              ))}
            </select>
          </div>
        </div>
        <div>
          <label htmlFor="debt-edit-notes" className={LABEL}>Notes</label>
          <textarea id="debt-edit-notes" rows={2} data-testid="debt-edit-notes" value={fields.notes} onChange={(event) => set({ notes: event.target.value })} className={FIELD} />
        </div>
        <DialogFooter look="filled" onCancel={onClose} cancelTestId="debt-edit-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="debt-edit-save">
            {saving ? "Saving..." : "Save Changes"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
