import { useEffect, useState, type FormEvent } from "react";
import clsx from "clsx";
import { errorMessage, useAppStore } from "../../store";
import type { RecurringRule, TransactionType } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { FIELD, LABEL } from "../shared/formStyles";
import {
  FREQUENCY_CHOICES,
  categoryChoices,
  checkRuleForm,
  destinationAccountChoices,
  initialRuleForm,
  paymentTypeChoices,
  sourceAccountChoices,
  updateRulePayload,
  withType,
  type RuleFormState,
} from "./recurringRuleFormModel";

interface RecurringRuleFormModalProps {
  isOpen: boolean;
  onClose: () => void;
  initialRule: RecurringRule | null;
}

const TYPE_BUTTONS: ReadonlyArray<{ type: TransactionType; label: string; on: string }> = [
  { type: "expense", label: "Expense", on: "border-red-500 bg-red-500/15 text-red-300" },
  { type: "income", label: "Income", on: "border-emerald-500 bg-emerald-500/15 text-emerald-300" },
  { type: "transfer", label: "Transfer", on: "border-blue-500 bg-blue-500/15 text-blue-300" },
];

const idOrNull = (value: string) => (value === "" ? null : Number(value));

export function RecurringRuleFormModal({ isOpen, onClose, initialRule }: RecurringRuleFormModalProps) {
  const accounts = useAppStore((s) => s.accounts);
  const categories = useAppStore((s) => s.categories);
  const paymentMethods = useAppStore((s) => s.paymentMethods);
  const createRecurringRule = useAppStore((s) => s.createRecurringRule);
  const updateRecurringRule = useAppStore((s) => s.updateRecurringRule);

  const [state, setState] = useState<RuleFormState>(() => initialRuleForm(initialRule, accounts, paymentMethods));
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  // Filled again on every opening, and when the rule or the account list changes.
  useEffect(() => {
    if (!isOpen) return;
    setState(initialRuleForm(initialRule, useAppStore.getState().accounts, useAppStore.getState().paymentMethods));
    setError(null);
  }, [isOpen, initialRule, accounts]);

  if (!isOpen) return null;

  const editing = initialRule !== null;
  const transfer = state.type === "transfer";
  const sources = sourceAccountChoices(accounts, state.accountId);
  const change = (patch: Partial<RuleFormState>) => setState((current) => ({ ...current, ...patch }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (saving) return;
    setError(null);
    const checked = checkRuleForm(state);
    if ("error" in checked) {
      setError(checked.error);
      return;
    }
    setSaving(true);
    try {
      if (initialRule) await updateRecurringRule(initialRule.id, updateRulePayload(checked.payload, state.isActive));
      else await createRecurringRule(checked.payload);
      onClose();
    } catch (err) {
      setError(errorMessage(err));
    } finally {
      setSaving(false);
    }
  };

  return (
    <DialogFrame titleId="rule-form-title" testId="rule-form" wide>
      <DialogHeader onClose={onClose} closeTestId="rule-form-close">
        <div>
          <h2 id="rule-form-title" className="text-lg font-bold text-white">
            {editing ? "Edit Recurring Rule" : "New Recurring Rule"}
          </h2>
          <p className="text-xs text-zinc-500">Automatically creates transactions when due on app launch</p>
        </div>
      </DialogHeader>

      <form onSubmit={(event) => void submit(event)} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="rule-form-error" />

        <div>
          <label htmlFor="rule-form-name" className={LABEL}>
            Rule Name *
          </label>
          <input
            id="rule-form-name"
            type="text"
            required
            data-testid="rule-form-name"
            placeholder="e.g. Monthly House Rent, Gym Subscription"
            value={state.name}
            onChange={(event) => change({ name: event.target.value })}
            className={FIELD}
          />
        </div>

        <div className="grid grid-cols-3 gap-2" role="group" aria-label="Type">
          {TYPE_BUTTONS.map(({ type, label, on }) => (
            <button
              key={type}
              type="button"
              aria-pressed={state.type === type}
              data-testid={`rule-form-type-${type}`}
              onClick={() => setState((current) => withType(current, type))}
              className={clsx(
                "rounded-lg border px-3 py-2 text-sm font-bold",
                state.type === type ? on : "border-zinc-800 bg-zinc-950 text-zinc-400 hover:border-zinc-700",
              )}
            >
              {label}
            </button>
          ))}
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="rule-form-account" className={LABEL}>
              {transfer ? "From Account *" : "Account *"}
            </label>
            <select
              id="rule-form-account"
              required
              data-testid="rule-form-account"
              value={state.accountId}
              onChange={(event) => change({ accountId: Number(event.target.value) })}
              className={FIELD}
            >
              {sources.map((account) => (
                <option key={account.id} value={account.id}>
                  {account.name} ({account.currency})
                </option>
              ))}
            </select>
          </div>
          {transfer ? (
            <div>
              <label htmlFor="rule-form-destination" className={LABEL}>
                To Account *
              </label>
              <select
                id="rule-form-destination"
                required
                data-testid="rule-form-destination"
                value={state.transferToAccountId ?? ""}
                onChange={(event) => change({ transferToAccountId: idOrNull(event.target.value) })}
                className={FIELD}
              >
                <option value="">-- Select Target --</option>
                {destinationAccountChoices(sources, state.accountId).map((account) => (
                  <option key={account.id} value={account.id}>
                    {account.name} ({account.currency})
                  </option>
                ))}
              </select>
            </div>
          ) : (
            <div>
              <label htmlFor="rule-form-category" className={LABEL}>
                Category
              </label>
              <select
                id="rule-form-category"
                data-testid="rule-form-category"
                value={state.categoryId ?? ""}
                onChange={(event) => change({ categoryId: idOrNull(event.target.value) })}
                className={FIELD}
              >
                <option value="">Uncategorized</option>
                {categoryChoices(categories, state.type).map((category) => (
                  <option key={category.id} value={category.id}>
                    {category.name}
                  </option>
                ))}
              </select>
            </div>
          )}
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="rule-form-amount" className={LABEL}>
              Amount *
            </label>
            <input
              id="rule-form-amount"
              type="number"
              required
              step="0.01"
              min="0.01"
              data-testid="rule-form-amount"
              placeholder="0.00"
              value={state.amount}
              onChange={(event) => change({ amount: event.target.value })}
              className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="rule-form-frequency" className={LABEL}>
              Frequency *
            </label>
            <select
              id="rule-form-frequency"
              data-testid="rule-form-frequency"
              value={state.frequency}
              onChange={(event) => change({ frequency: event.target.value as RuleFormState["frequency"] })}
              className={FIELD}
            >
              {FREQUENCY_CHOICES.map(({ value, label }) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </div>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <div>
            <label htmlFor="rule-form-due" className={LABEL}>
              Next Due Date *
            </label>
            <input
              id="rule-form-due"
              type="date"
              required
              data-testid="rule-form-due"
              value={state.nextDueDate}
              onChange={(event) => {
                change({ nextDueDate: event.target.value });
                event.target.blur();
              }}
              className={FIELD}
            />
          </div>
          <div>
            <label htmlFor="rule-form-payment" className={LABEL}>
              Payment Type
            </label>
            <select
              id="rule-form-payment"
              data-testid="rule-form-payment"
              value={state.paymentType}
              onChange={(event) => change({ paymentType: event.target.value })}
              className={FIELD}
            >
              {paymentTypeChoices(paymentMethods, state.paymentType).map(({ value, label }) => (
                <option key={value} value={value}>
                  {label}
                </option>
              ))}
            </select>
          </div>
        </div>

        <div>
          <label htmlFor="rule-form-note" className={LABEL}>
            Note
          </label>
          <input
            id="rule-form-note"
            type="text"
            data-testid="rule-form-note"
            placeholder="Optional notes"
            value={state.note}
            onChange={(event) => change({ note: event.target.value })}
            className={FIELD}
          />
        </div>

        {editing && (
          <div className="flex items-center justify-between rounded-xl border border-zinc-800 bg-zinc-950 px-4 py-3">
            <span className="text-sm font-semibold text-white">Rule Active Status</span>
            <label className="flex cursor-pointer items-center gap-2 text-sm font-semibold text-zinc-300">
              <input
                type="checkbox"
                data-testid="rule-form-active"
                checked={state.isActive}
                onChange={(event) => change({ isActive: event.target.checked })}
              />
              {state.isActive ? "Active" : "Paused"}
            </label>
          </div>
        )}

        <DialogFooter look="outlined" onCancel={onClose} cancelTestId="rule-form-cancel">
          <DialogSaveButton look="outlined" saving={saving} testId="rule-form-save">
            {editing ? "Save Changes" : "Create Rule"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
