import type { FormEvent } from "react";
import clsx from "clsx";
import { TriangleAlert, Wallet, X } from "lucide-react";
import { FullWindowOverlay } from "../../styles/FullWindowOverlay";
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

const FIELD = "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white select-text";
const LABEL = "mb-1 block text-xs font-semibold text-zinc-400";

export function PaymentMethodFormDialog({ editing, fields, onChange, error, onSubmit, onClose }: PaymentMethodFormDialogProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };
  // A stored key the list does not name ("credit_card" of the built-in methods) stays selectable,
  // so saving without touching the type keeps it.
  const listed = PAYMENT_TYPES.some((type) => type.key === fields.type_key);

  return (
    <FullWindowOverlay
      className="z-40 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName="custom-scrollbar max-h-[92vh] w-full max-w-lg overflow-y-auto rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl"
      role="dialog"
      aria-modal="true"
      aria-labelledby="payment-method-form-title"
      data-testid="payment-method-form"
    >
      <div className="flex items-center justify-between border-b border-zinc-800 px-6 py-4">
        <h2 id="payment-method-form-title" className="flex items-center gap-2 text-lg font-bold text-white">
          <Wallet size={18} className="text-purple-400" />
          {editing ? "Edit Payment Method" : "Add Custom Payment Method"}
        </h2>
        <button type="button" title="Close" aria-label="Close" data-testid="payment-method-form-close" onClick={onClose} className="rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-white">
          <X size={18} />
        </button>
      </div>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        {error && (
          <div role="alert" data-testid="payment-method-form-error" className="flex items-center gap-2 rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-400">
            <TriangleAlert size={16} className="shrink-0" />
            {error}
          </div>
        )}

        <div>
          <label htmlFor="payment-method-form-name" className={LABEL}>
            Payment Method Name <span className="text-red-500">*</span>
          </label>
          <input
            id="payment-method-form-name"
            type="text"
            required
            autoFocus
            data-testid="payment-method-form-name"
            placeholder="e.g. PhonePe, Apple Pay, PayPay, Chase Checking, Cash"
            value={fields.name}
            onChange={(event) => onChange({ name: event.target.value })}
            className={FIELD}
          />
        </div>

        <div>
          <label htmlFor="payment-method-form-type" className={LABEL}>
            Account Type
          </label>
          <select
            id="payment-method-form-type"
            data-testid="payment-method-form-type"
            value={fields.type_key}
            onChange={(event) => onChange({ type_key: event.target.value })}
            className={FIELD}
          >
            {!listed && <option value={fields.type_key}>{fields.type_key}</option>}
            {PAYMENT_TYPES.map((type) => (
              <option key={type.key} value={type.key}>
                {type.label}
              </option>
            ))}
          </select>
        </div>

        <div>
          <span className={LABEL}>Badge Color</span>
          <div className="flex flex-wrap gap-2" role="group" aria-label="Badge Color">
            {PAYMENT_COLORS.map((swatch) => {
              const chosen = fields.color === swatch;
              return (
                <button
                  key={swatch}
                  type="button"
                  title={swatch}
                  aria-label={`Color ${swatch}`}
                  aria-pressed={chosen}
                  data-testid={`payment-method-form-color-${swatch.slice(1)}`}
                  onClick={() => onChange({ color: swatch })}
                  className={clsx("rounded-full transition-transform", chosen ? "h-8 w-8 scale-110 ring-2 ring-white" : "h-7 w-7")}
                  style={{ backgroundColor: swatch }}
                />
              );
            })}
          </div>
        </div>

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

        <div className="flex justify-end gap-3 border-t border-zinc-800 pt-4">
          <button type="button" data-testid="payment-method-form-cancel" onClick={onClose} className="rounded-lg border border-zinc-700 px-4 py-2 text-sm font-bold text-zinc-300 hover:bg-zinc-800">
            Cancel
          </button>
          <button type="submit" data-testid="payment-method-form-submit" className="rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500">
            {editing ? "Save Changes" : "Create Method"}
          </button>
        </div>
      </form>
    </FullWindowOverlay>
  );
}
