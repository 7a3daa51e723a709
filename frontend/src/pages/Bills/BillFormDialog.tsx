import type { FormEvent } from "react";
import clsx from "clsx";
import type { Account, Category } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { accountCodeBalanceLabel } from "../shared/accountChoices";
import { LABEL } from "../shared/formStyles";
import { LabelledInput, LabelledSelect } from "../shared/LabelledField";
import { pickedDateHandlers } from "../shared/pickedDate";
import { RECURRENCE_CHOICES, type BillFormFields } from "./billModel";

interface BillFormDialogProps {
  editing: boolean;
  fields: BillFormFields;
  onChange: (patch: Partial<BillFormFields>) => void;
  accounts: readonly Account[];
  categories: readonly Category[];
  /** The currency the bill will be paid in. */
  currency: string;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

const idOrNull = (value: string) => (value === "" ? null : Number(value));

export function BillFormDialog(props: BillFormDialogProps) {
  const { editing, fields, onChange, accounts, categories, currency, error, saving, onSubmit, onClose } = props;
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <DialogFrame titleId="bill-form-title" testId="bill-form" wide onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="bill-form-close">
        <h2 id="bill-form-title" className="text-lg font-bold text-white">
          {editing ? "Edit Bill" : "Add Upcoming Bill"}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="bill-form-error" />

        <LabelledInput
          id="bill-form-name"
          label="Bill Name *"
          type="text"
          required
          placeholder="e.g. WiFi Bill, Electricity, Credit Card"
          value={fields.name}
          onChange={(event) => onChange({ name: event.target.value })}
        />

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="bill-form-amount"
            label={<>Amount ({currency}) *</>}
            type="number"
            step="0.01"
            required
            placeholder="0.00"
            value={fields.amount}
            onChange={(event) => onChange({ amount: event.target.value })}
          />
          <LabelledInput
            id="bill-form-due"
            label="Due Date *"
            type="date"
            required
            value={fields.dueDate}
            {...pickedDateHandlers((dueDate) => onChange({ dueDate }))}
          />
        </div>

        <LabelledSelect
          id="bill-form-account"
          label="Pay From Account"
          value={fields.accountId ?? ""}
          onChange={(event) => onChange({ accountId: idOrNull(event.target.value) })}
        >
          <option value="">-- Auto select default account --</option>
          {accounts.map((account) => (
            <option key={account.id} value={account.id}>
              {accountCodeBalanceLabel(account)}
            </option>
          ))}
        </LabelledSelect>

        <LabelledSelect
          id="bill-form-category"
          label="Category"
          value={fields.categoryId ?? ""}
          onChange={(event) => onChange({ categoryId: idOrNull(event.target.value) })}
        >
          <option value="">-- Select Category --</option>
          {categories.map((category) => (
            <option key={category.id} value={category.id}>
              {category.name}
            </option>
          ))}
        </LabelledSelect>

        <div>
          <span className={LABEL}>Recurrence</span>
          <div className="grid grid-cols-3 gap-2" role="group" aria-label="Recurrence">
            {RECURRENCE_CHOICES.map(({ value, label }) => (
              <button
                key={value}
                type="button"
                aria-pressed={fields.recurrence === value}
                data-testid={`bill-form-recurrence-${value}`}
                onClick={() => onChange({ recurrence: value })}
                className={clsx(
                  "rounded-lg border px-3 py-2 text-sm font-semibold",
                  fields.recurrence === value
                    ? "border-purple-500 bg-purple-500/15 text-white"
                    : "border-zinc-800 bg-zinc-950 text-zinc-300 hover:border-zinc-700",
                )}
              >
                {label}
              </button>
            ))}
          </div>
        </div>

        <p className="rounded-lg border border-purple-500/30 bg-purple-500/10 px-3 py-2 text-xs text-purple-200" data-testid="bill-form-note">
          <strong>Payment Reminder:</strong> This creates a reminder for <strong>{fields.dueDate || "the selected date"}</strong>. No
          money is deducted from your account until you explicitly mark it as paid.
        </p>

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="bill-form-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="bill-form-save">
            {editing ? "Save Changes" : "Add Bill"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
