import type { FormEvent } from "react";
import clsx from "clsx";
import { RefreshCw, X } from "lucide-react";
import { FullWindowOverlay } from "../../styles/FullWindowOverlay";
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

const FIELD = "w-full rounded-lg border border-zinc-700 bg-zinc-950 px-3 py-2 text-sm text-white select-text";
const LABEL = "mb-1 block text-xs font-semibold text-zinc-400";

/** Create and edit share one dialog; editing has no opening balance and no placeholders. */
export function AccountFormDialog({ mode, fields, onChange, error, saving, onSubmit, onClose }: AccountFormDialogProps) {
  const creating = mode === "create";
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <FullWindowOverlay
      className="z-40 flex items-center justify-center bg-black/70 p-4 backdrop-blur-sm"
      panelClassName="custom-scrollbar max-h-[92vh] w-full max-w-lg overflow-y-auto rounded-2xl border border-zinc-800 bg-zinc-900 text-zinc-100 shadow-2xl"
      role="dialog"
      aria-modal="true"
      aria-labelledby="account-form-title"
      data-testid="account-form"
    >
      <div className="flex items-center justify-between border-b border-zinc-800 px-6 py-4">
        <h2 id="account-form-title" className="text-lg font-bold text-white">
          {creating ? "Create New Account" : "Edit Account"}
        </h2>
        <button
          type="button"
          title="Close"
          aria-label="Close"
          data-testid="account-form-close"
          onClick={onClose}
          className="rounded-lg p-2 text-zinc-400 hover:bg-zinc-800 hover:text-white"
        >
          <X size={18} />
        </button>
      </div>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        {error && (
          <div role="alert" data-testid="account-form-error" className="rounded-lg border border-red-500/40 bg-red-500/10 px-3 py-2 text-sm text-red-400">
            {error}
          </div>
        )}

        <div>
          <label htmlFor="account-form-name" className={LABEL}>
            Account Name *
          </label>
          <input
            id="account-form-name"
            type="text"
            required
            autoFocus
            data-testid="account-form-name"
            placeholder={creating ? "e.g. HDFC Salary, Wallet, Zerodha" : undefined}
            value={fields.name}
            onChange={(event) => onChange({ name: event.target.value })}
            className={FIELD}
          />
        </div>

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
            <div>
              <label htmlFor="account-form-opening" className={LABEL}>
                Opening Balance *
              </label>
              <input
                id="account-form-opening"
                type="number"
                required
                min="0"
                step="0.01"
                inputMode="decimal"
                data-testid="account-form-opening"
                value={fields.openingBalance}
                onChange={(event) => onChange({ openingBalance: event.target.value })}
                className={FIELD}
              />
            </div>
          )}
        </div>

        <div>
          <span className={LABEL}>Color Tag</span>
          <div className="flex flex-wrap gap-2" role="group" aria-label="Color Tag">
            {COLOR_SWATCHES.map((swatch) => {
              const chosen = fields.color === swatch;
              return (
                <button
                  key={swatch}
                  type="button"
                  title={swatch}
                  aria-label={`Color ${swatch}`}
                  aria-pressed={chosen}
                  data-testid={`account-form-color-${swatch.slice(1)}`}
                  onClick={() => onChange({ color: swatch })}
                  style={{ backgroundColor: swatch }}
                  className={clsx(
                    "h-8 w-8 rounded-full border-2 transition-transform",
                    chosen ? "scale-110 border-white" : "border-transparent",
                  )}
                />
              );
            })}
          </div>
        </div>

        <div className="flex justify-end gap-3 border-t border-zinc-800 pt-4">
          <button
            type="button"
            data-testid="account-form-cancel"
            onClick={onClose}
            className="rounded-lg bg-zinc-800 px-4 py-2 text-sm font-semibold text-zinc-200 hover:bg-zinc-700"
          >
            Cancel
          </button>
          <button
            type="submit"
            disabled={saving}
            data-testid="account-form-save"
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-5 py-2 text-sm font-bold text-white hover:bg-purple-500 disabled:cursor-not-allowed disabled:opacity-50"
          >
            {saving && <RefreshCw size={14} className="animate-spin" />}
            {creating ? "Save Account" : "Save Changes"}
          </button>
        </div>
      </form>
    </FullWindowOverlay>
  );
}
