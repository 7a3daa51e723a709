import { useRef, useState } from "react";
import { CircleCheck, Globe, Plus, Wallet } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import type { PaymentMethodItem, UpdatePaymentMethodPayload } from "../../store/types";
import { PaymentMethodCard } from "./PaymentMethodCard";
import { PaymentMethodFormDialog, type PaymentMethodFormFields } from "./PaymentMethodFormDialog";
import { DEFAULT_PAYMENT_COLOR, DEFAULT_PAYMENT_ICON } from "./paymentMethodLook";
import { useTimedNotice } from "./useTimedNotice";
import { useBaseCurrency } from "../shared/useBaseCurrency";

const NEW_FIELDS: PaymentMethodFormFields = {
  name: "", type_key: "custom", icon: DEFAULT_PAYMENT_ICON, color: DEFAULT_PAYMENT_COLOR, is_default: false,
};
const NOTICE_MS = 3000;
const PRESETS_NOTICE_MS = 3500;

/** The method's stored fields as an update payload, so that a change of one switch keeps the rest. */
function storedFields(method: PaymentMethodItem): UpdatePaymentMethodPayload {
  return {
    name: method.name,
    type_key: method.type_key,
    currency: method.currency,
    icon: method.icon,
    color: method.color,
    is_default: method.is_default,
    is_active: method.is_active,
  };
}

/** The settings section that lists, edits and seeds the payment methods. */
export function PaymentMethodsSection() {
  const currency = useBaseCurrency();
  const methods = useAppStore((s) => s.paymentMethods);
  const createPaymentMethod = useAppStore((s) => s.createPaymentMethod);
  const updatePaymentMethod = useAppStore((s) => s.updatePaymentMethod);
  const deletePaymentMethod = useAppStore((s) => s.deletePaymentMethod);
  const applyRegionalPaymentPresets = useAppStore((s) => s.applyRegionalPaymentPresets);

  const [formOpen, setFormOpen] = useState(false);
  const [editing, setEditing] = useState<PaymentMethodItem | null>(null);
  const [fields, setFields] = useState<PaymentMethodFormFields>(NEW_FIELDS);
  const [formError, setFormError] = useState<string | null>(null);
  const { notice, showNotice } = useTimedNotice();
  // A second Enter while the first save is on its way must not create the method twice.
  const saving = useRef(false);

  const presetsLabel = `Load ${currency} Presets`;

  const openAdd = () => {
    setEditing(null);
    setFields(NEW_FIELDS);
    setFormError(null);
    setFormOpen(true);
  };

  const openEdit = (method: PaymentMethodItem) => {
    setEditing(method);
    setFields({
      name: method.name,
      type_key: method.type_key,
      icon: method.icon || DEFAULT_PAYMENT_ICON,
      color: method.color || DEFAULT_PAYMENT_COLOR,
      is_default: method.is_default === 1,
    });
    setFormError(null);
    setFormOpen(true);
  };

  const save = async () => {
    if (saving.current) return;
    setFormError(null);
    const name = fields.name.trim();
    if (name === "") {
      setFormError("Payment method name is required");
      return;
    }
    const chosen = { name, type_key: fields.type_key, icon: fields.icon, color: fields.color, is_default: fields.is_default ? 1 : 0 };
    saving.current = true;
    try {
      if (editing) {
        await updatePaymentMethod(editing.id, { ...chosen, currency: editing.currency, is_active: editing.is_active });
        showNotice(`Updated "${name}"`, NOTICE_MS);
      } else {
        await createPaymentMethod(chosen);
        showNotice(`Created "${name}"`, NOTICE_MS);
      }
      setFormOpen(false);
    } catch (err) {
      setFormError(errorMessage(err));
    } finally {
      saving.current = false;
    }
  };

  const toggleActive = async (method: PaymentMethodItem) => {
    try {
      await updatePaymentMethod(method.id, { ...storedFields(method), is_active: method.is_active === 1 ? 0 : 1 });
    } catch (err) {
      window.alert(`Failed to toggle status: ${errorMessage(err)}`);
    }
  };

  // Becoming the default also enables a disabled method.
  const makeDefault = async (method: PaymentMethodItem) => {
    try {
      await updatePaymentMethod(method.id, { ...storedFields(method), is_default: 1, is_active: 1 });
      showNotice(`Set "${method.name}" as default payment method`, NOTICE_MS);
    } catch (err) {
      window.alert(`Failed to set default: ${errorMessage(err)}`);
    }
  };

  const remove = async (method: PaymentMethodItem) => {
    if (!window.confirm(`Delete payment method "${method.name}"?`)) return;
    try {
      await deletePaymentMethod(method.id);
      showNotice(`Deleted "${method.name}"`, NOTICE_MS);
    } catch (err) {
      window.alert(`Failed to delete: ${errorMessage(err)}`);
    }
  };

  const loadPresets = async () => {
    const code = currency;
    try {
      await applyRegionalPaymentPresets(code);
      showNotice(`Loaded recommended regional payment presets for ${code}`, PRESETS_NOTICE_MS);
    } catch (err) {
      window.alert(`Failed to load presets: ${errorMessage(err)}`);
    }
  };

  return (
    <section className="space-y-4 rounded-2xl border border-zinc-800 bg-zinc-900 p-6" data-testid="payment-methods-section">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div className="min-w-0">
          <h3 className="flex items-center gap-2 text-lg font-bold text-white">
            <Wallet size={20} className="text-purple-400" />
            Payment Methods &amp; Regional Customization
          </h3>
          <p className="mt-1 text-sm text-zinc-400">
            {`Manage payment options tailored for your region (${currency}), or add custom methods for income, expense, and debt transactions.`}
          </p>
        </div>
        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            title={`Reset to recommended regional defaults for ${currency}`}
            data-testid="payment-methods-presets"
            onClick={() => void loadPresets()}
            className="flex items-center gap-2 rounded-lg border border-zinc-700 px-3 py-2 text-sm font-bold text-zinc-200 hover:bg-zinc-800"
          >
            <Globe size={16} />
            {presetsLabel}
          </button>
          <button
            type="button"
            data-testid="payment-methods-add"
            onClick={openAdd}
            className="flex items-center gap-2 rounded-lg bg-purple-600 px-3 py-2 text-sm font-bold text-white hover:bg-purple-500"
          >
            <Plus size={16} />
            Add Method
          </button>
        </div>
      </div>

      {notice && (
        <div role="status" data-testid="payment-methods-notice" className="flex items-center gap-2 rounded-lg border border-emerald-500/30 bg-emerald-500/10 px-3 py-2 text-sm font-semibold text-emerald-400">
          <CircleCheck size={16} className="shrink-0" />
          {notice}
        </div>
      )}

      {methods.length === 0 ? (
        <p className="rounded-xl border border-dashed border-zinc-800 px-4 py-8 text-center text-sm text-zinc-400" data-testid="payment-methods-empty">
          {`No payment methods found. Click "${presetsLabel}" or "Add Method" to set up your payment accounts.`}
        </p>
      ) : (
        <div className="grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-3" data-testid="payment-methods-grid">
          {methods.map((method) => (
            <PaymentMethodCard
              key={method.id}
              method={method}
              onEdit={() => openEdit(method)}
              onDelete={() => void remove(method)}
              onToggleActive={() => void toggleActive(method)}
              onMakeDefault={() => void makeDefault(method)}
            />
          ))}
        </div>
      )}

      {formOpen && (
        <PaymentMethodFormDialog
          editing={editing !== null}
          fields={fields}
          onChange={(patch) => setFields((current) => ({ ...current, ...patch }))}
          error={formError}
          onSubmit={() => void save()}
          onClose={() => setFormOpen(false)}
        />
      )}
    </section>
  );
}
