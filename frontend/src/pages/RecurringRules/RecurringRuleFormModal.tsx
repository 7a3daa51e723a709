import { useEffect, useState, type FormEvent } from "react";
import clsx from "clsx";
import { errorMessage, useAppStore } from "../../store";
import type { RecurringRule, TransactionType } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { LabelledInput, LabelledSelect } from "../shared/LabelledField";
import { pickedDateHandlers } from "../shared/pickedDate";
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
    <DialogFrame titleId="rule-form-title" testId="rule-form" wide onEscape={onClose}>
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

        <LabelledInput
          id="rule-form-name"
          label="Rule Name *"
          type="text"
          required
          placeholder="e.g. Monthly House Rent, Gym Subscription"
          value={state.name}
          onChange={(event) => change({ name: event.target.value })}
        />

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
          <LabelledSelect
            id="rule-form-account"
            label={<>{transfer ? "From Account *" : "Account *"}</>}
            required
            value={state.accountId}
            onChange={(event) => change({ accountId: Number(event.target.value) })}
          >
            {sources.map((account) => (
              <option key={account.id} value={account.id}>
                {account.name} ({account.currency})
              </option>
            ))}
          </LabelledSelect>
          {transfer ? (
            <LabelledSelect
              id="rule-form-destination"
              label="To Account *"
              required
              value={state.transferToAccountId ?? ""}
              onChange={(event) => change({ transferToAccountId: idOrNull(event.target.value) })}
            >
              <option value="">-- Select Target --</option>
              {destinationAccountChoices(sources, state.accountId).map((account) => (
                <option key={account.id} value={account.id}>
                  {account.name} ({account.currency})
                </option>
              ))}
            </LabelledSelect>
          ) : (
            <LabelledSelect
              id="rule-form-category"
              label="Category"
              value={state.categoryId ?? ""}
              onChange={(event) => change({ categoryId: idOrNull(event.target.value) })}
            >
              <option value="">Uncategorized</option>
              {categoryChoices(categories, state.type).map((category) => (
                <option key={category.id} value={category.id}>
                  {category.name}
                </option>
              ))}
            </LabelledSelect>
          )}
        </div>

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="rule-form-amount"
            label="Amount *"
            type="number"
            required
            step="0.01"
            min="0.01"
            placeholder="0.00"
            value={state.amount}
            onChange={(event) => change({ amount: event.target.value })}
          />
          <LabelledSelect
            id="rule-form-frequency"
            label="Frequency *"
            value={state.frequency}
            onChange={(event) => change({ frequency: event.target.value as RuleFormState["frequency"] })}
          >
            {FREQUENCY_CHOICES.map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </LabelledSelect>
        </div>

        <div className="grid grid-cols-2 gap-4">
          <LabelledInput
            id="rule-form-due"
            label="Next Due Date *"
            type="date"
            required
            value={state.nextDueDate}
            {...pickedDateHandlers((nextDueDate) => change({ nextDueDate }))}
          />
          <LabelledSelect
            id="rule-form-payment"
            label="Payment Type"
            value={state.paymentType}
            onChange={(event) => change({ paymentType: event.target.value })}
          >
            {paymentTypeChoices(paymentMethods, state.paymentType).map(({ value, label }) => (
              <option key={value} value={value}>
                {label}
              </option>
            ))}
          </LabelledSelect>
        </div>

        <LabelledInput
          id="rule-form-note"
          label="Note"
          type="text"
          placeholder="Optional notes"
          value={state.note}
          onChange={(event) => change({ note: event.target.value })}
        />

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
