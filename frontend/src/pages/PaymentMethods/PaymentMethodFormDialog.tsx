import type { FormEvent } from "react";
import clsx from "clsx";
import { Wallet } from "lucide-react";
import { ColorSwatchPicker } from "../shared/ColorSwatchPicker";
import { DialogError, DialogFooter, DialogFrame, DialogHeader } from "../shared/DialogFrame";
import { LABEL } from "../shared/formStyles";
import { LabelledInput, LabelledSelect } from "../shared/LabelledField";
import { PAYMENT_COLORS, PAYMENT_ICON_NAMES, PAYMENT_TYPES, paymentIcon } from "./paymentMethodLook";

export interface PaymentMethodFormFields {
  name: string;
  type_key: string;
  icon: string;
  color: string;
  is_default: boolean;
}

interface PaymentMethodFormDialogProps {
  editing: boolean;
  fields: PaymentMethodFormFields;
  onChange: (patch: Partial<PaymentMethodFormFields>) => void;
  error: string | null;
  onSubmit: () => void;
  onClose: () => void;
}

export function PaymentMethodFormDialog({ editing, fields, onChange, error, onSubmit, onClose }: PaymentMethodFormDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  // A stored key the list does not name ("credit_card" of the built-in methods) stays selectable,
  // so saving without touching the type keeps it.
  const listed = PAYMENT_TYPES.some((type) => type.key === fields.type_key);

  return (
    <DialogFrame titleId="payment-method-form-title" testId="payment-method-form" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="payment-method-form-close">
        <h2 id="payment-method-form-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Wallet size={18} className="text-purple-400" />
          {editing ? "Edit Payment Method" : "Add Custom Payment Method"}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="payment-method-form-error" withIcon />

        <LabelledInput
          id="payment-method-form-name"
          label={<>Payment Method Name <span className="text-red-500">*</span></>}
          type="text"
          required
          data-autofocus
          placeholder="e.g. PhonePe, Apple Pay, PayPay, Chase Checking, Cash"
          value={fields.name}
          onChange={(event) => onChange({ name: event.target.value })}
        />

        <LabelledSelect
          id="payment-method-form-type"
          label="Account Type"
          value={fields.type_key}
          onChange={(event) => onChange({ type_key: event.target.value })}
        >
          {!listed && <option value={fields.type_key}>{fields.type_key}</option>}
          {PAYMENT_TYPES.map((type) => (
            <option key={type.key} value={type.key}>
              {type.label}
            </option>
          ))}
        </LabelledSelect>

        <ColorSwatchPicker
          label="Badge Color"
          swatches={PAYMENT_COLORS}
          value={fields.color}
          onPick={(color) => onChange({ color })}
          testIdPrefix="payment-method-form"
          look="ring"
        />

        <div>
          <span className={LABEL}>Display Icon</span>
          <div className="grid grid-cols-5 gap-2" role="group" aria-label="Display Icon">
            {PAYMENT_ICON_NAMES.map((name) => {
              const Icon = paymentIcon(name);
              const chosen = fields.icon === name;
              return (
                <button
                  key={name}
                  type="button"
                  aria-pressed={chosen}
                  data-testid={`payment-method-form-icon-${name}`}
                  onClick={() => onChange({ icon: name })}
                  className={clsx(
                    "flex flex-col items-center gap-1 rounded-lg border px-1 py-2 text-[10px] font-semibold",
                    chosen ? "border-purple-500 bg-purple-500/15 text-white" : "border-zinc-800 bg-zinc-950 text-zinc-400 hover:border-zinc-700",
                  )}
                >
                  <Icon size={16} />
                  {name}
                </button>
              );
            })}
          </div>
        </div>

        <div>
          <label className="flex cursor-pointer items-center gap-2 text-sm font-semibold text-zinc-200">
            <input
              type="checkbox"
              data-testid="payment-method-form-default"
              checked={fields.is_default}
              onChange={(event) => onChange({ is_default: event.target.checked })}
            />
            Set as default primary payment method
          </label>
          <p className="mt-1 pl-6 text-xs text-zinc-500">
            Default method is automatically pre-selected when creating new transactions or loan disbursements.
          </p>
        </div>

        <DialogFooter look="outlined" onCancel={onClose} cancelTestId="payment-method-form-cancel">
          {/* Nothing waits on this save, so the button neither disables nor spins. */}
          <button type="submit" data-testid="payment-method-form-submit" className="rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500">
            {editing ? "Save Changes" : "Create Method"}
          </button>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
