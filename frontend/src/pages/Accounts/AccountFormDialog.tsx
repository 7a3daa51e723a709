import type { FormEvent } from "react";
import clsx from "clsx";
import { ColorSwatchPicker } from "../shared/ColorSwatchPicker";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import { LabelledInput } from "../shared/LabelledField";
import type { AccountFormFields } from "./accountForm";
import { ACCOUNT_TYPES, COLOR_SWATCHES } from "./accountTypes";

interface AccountFormDialogProps {
  mode: "create" | "edit";
  fields: AccountFormFields;
  onChange: (patch: Partial<AccountFormFields>) => void;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

/** Create and edit share one dialog; editing has no opening balance and no placeholders. */
export function AccountFormDialog({ mode, fields, onChange, error, saving, onSubmit, onClose }: AccountFormDialogProps) {
  const creating = mode === "create";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <DialogFrame titleId="account-form-title" testId="account-form" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="account-form-close">
        <h2 id="account-form-title" className="text-lg font-bold text-white">
          {creating ? "Create New Account" : "Edit Account"}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="account-form-error" />

        <LabelledInput
          id="account-form-name"
          label="Account Name *"
          type="text"
          required
          data-autofocus
          placeholder={creating ? "e.g. HDFC Salary, Wallet, Zerodha" : undefined}
          value={fields.name}
          onChange={(event) => onChange({ name: event.target.value })}
        />

        <div>
          <span className={LABEL}>Account Type *</span>
          <div className="grid grid-cols-2 gap-2" role="group" aria-label="Account Type">
            {ACCOUNT_TYPES.map(({ key, label, icon: Icon, tone }) => (
              <button
                key={key}
                type="button"
                aria-pressed={fields.type === key}
                data-testid={`account-form-type-${key}`}
                onClick={() => onChange({ type: key })}
                className={clsx(
                  "flex items-center gap-2 rounded-lg border px-3 py-2 text-left text-sm font-semibold",
                  fields.type === key
                    ? "border-purple-500 bg-purple-500/15 text-white"
                    : "border-zinc-800 bg-zinc-950 text-zinc-300 hover:border-zinc-700",
                )}
              >
                <Icon size={16} className={tone} />
                {label}
              </button>
            ))}
          </div>
        </div>

        <div className={clsx("grid gap-4", creating && "grid-cols-2")}>
          <div>
            <label htmlFor="account-form-currency" className={LABEL}>
              Currency *
            </label>
            <input
              id="account-form-currency"
              type="text"
              required
              maxLength={5}
              data-testid="account-form-currency"
              placeholder={creating ? "INR" : undefined}
              value={fields.currency}
              onChange={(event) => onChange({ currency: event.target.value.toUpperCase() })}
              className={clsx(FIELD, "uppercase")}
            />
          </div>
          {creating && (
            <LabelledInput
              id="account-form-opening"
              label="Opening Balance *"
              type="number"
              required
              min="0"
              step="0.01"
              inputMode="decimal"
              value={fields.openingBalance}
              onChange={(event) => onChange({ openingBalance: event.target.value })}
            />
          )}
        </div>

        <ColorSwatchPicker
          label="Color Tag"
          swatches={COLOR_SWATCHES}
          value={fields.color}
          onPick={(color) => onChange({ color })}
          testIdPrefix="account-form"
          look="border"
        />

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="account-form-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="account-form-save">
            {creating ? "Save Account" : "Save Changes"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
