import type { FormEvent } from "react";
import clsx from "clsx";
import { Check } from "lucide-react";
import { formatCount } from "../../format";
import type { Category } from "../../store/types";
import { DialogError, DialogFooter, DialogFrame, DialogHeader, DialogSaveButton } from "../shared/DialogFrame";
import { LABEL } from "../shared/formStyles";
import { LabelledInput } from "../shared/LabelledField";
import { pickedDateHandlers } from "../shared/pickedDate";
import { capitalised } from "./budgetCardModel";
import { BUDGET_PERIODS, allSelected, toggleCategory, type BudgetFormFields } from "./budgetFormModel";

interface BudgetFormDialogProps {
  editing: boolean;
  fields: BudgetFormFields;
  onChange: (patch: Partial<BudgetFormFields>) => void;
  categories: readonly Category[];
  currency: string;
  error: string | null;
  saving: boolean;
  onSubmit: () => void;
  onClose: () => void;
}

export function BudgetFormDialog(props: BudgetFormDialogProps) {
  const { editing, fields, onChange, categories, currency, error, saving, onSubmit, onClose } = props;
  const everyOne = allSelected(fields.categoryIds, categories);
  const submit = (event: FormEvent) => {
    event.preventDefault();
    onSubmit();
  };

  return (
    <DialogFrame titleId="budget-form-title" testId="budget-form" onEscape={onClose}>
      <DialogHeader onClose={onClose} closeTestId="budget-form-close">
        <h2 id="budget-form-title" className="text-lg font-bold text-white">
          {editing ? "Edit Budget" : "Create New Budget"}
        </h2>
      </DialogHeader>

      <form onSubmit={submit} className="space-y-4 px-6 py-5">
        <DialogError message={error} testId="budget-form-error" />

        <LabelledInput
          id="budget-form-name"
          label="Budget Name *"
          type="text"
          required
          placeholder="e.g. Monthly Living, Groceries & Food"
          value={fields.name}
          onChange={(event) => onChange({ name: event.target.value })}
        />

        <LabelledInput
          id="budget-form-amount"
          label={<>Budget Limit Amount ({currency}) *</>}
          type="number"
          step="0.01"
          required
          placeholder="0.00"
          value={fields.amount}
          onChange={(event) => onChange({ amount: event.target.value })}
        />

        <div>
          <span className={LABEL}>Period *</span>
          <div className="grid grid-cols-3 gap-2" role="group" aria-label="Period">
            {BUDGET_PERIODS.map((period) => (
              <button
                key={period}
                type="button"
                aria-pressed={fields.period === period}
                data-testid={`budget-form-period-${period}`}
                onClick={() => onChange({ period })}
                className={clsx(
                  "rounded-lg border px-3 py-2 text-sm font-semibold",
                  fields.period === period
                    ? "border-purple-500 bg-purple-500/15 text-white"
                    : "border-zinc-800 bg-zinc-950 text-zinc-300 hover:border-zinc-700",
                )}
              >
                {capitalised(period)}
              </button>
            ))}
          </div>
        </div>

        <div className={clsx("grid gap-4", fields.period === "custom" && "grid-cols-2")}>
          <LabelledInput
            id="budget-form-start"
            label="Start Date"
            type="date"
            required
            value={fields.startDate}
            {...pickedDateHandlers((startDate) => onChange({ startDate }))}
          />
          {fields.period === "custom" && (
            <LabelledInput
              id="budget-form-end"
              label="End Date *"
              type="date"
              required
              value={fields.endDate}
              {...pickedDateHandlers((endDate) => onChange({ endDate }))}
            />
          )}
        </div>

        <div className="flex items-center justify-between gap-4 rounded-xl border border-zinc-800 bg-zinc-950 px-4 py-3">
          <div>
            <p className="text-sm font-semibold text-white">Unused Rollover</p>
            <p className="text-xs text-zinc-500">Add leftover money to next period&apos;s limit</p>
          </div>
          <button
            type="button"
            aria-pressed={fields.rollover}
            data-testid="budget-form-rollover"
            onClick={() => onChange({ rollover: !fields.rollover })}
            className={clsx(
              "rounded-lg px-3 py-1.5 text-xs font-bold",
              fields.rollover ? "bg-emerald-600 text-white" : "bg-zinc-800 text-zinc-400",
            )}
          >
            {fields.rollover ? "Enabled" : "Disabled"}
          </button>
        </div>

        <div>
          <div className="mb-1 flex items-center justify-between">
            <span className={LABEL}>Combine Categories * ({formatCount(fields.categoryIds.length)} selected)</span>
            <button
              type="button"
              data-testid="budget-form-select-all"
              onClick={() => onChange({ categoryIds: everyOne ? [] : categories.map((category) => category.id) })}
              className="text-xs font-semibold text-purple-400 hover:text-purple-300"
            >
              {everyOne ? "Deselect All" : "Select All"}
            </button>
          </div>
          <div className="custom-scrollbar grid max-h-48 grid-cols-2 gap-1.5 overflow-y-auto">
            {categories.map((category) => {
              const picked = fields.categoryIds.includes(category.id);
              return (
                <button
                  key={category.id}
                  type="button"
                  aria-pressed={picked}
                  data-testid="budget-form-category"
                  onClick={() => onChange({ categoryIds: toggleCategory(fields.categoryIds, category.id) })}
                  className={clsx(
                    "flex items-center gap-2 rounded-lg border px-3 py-1.5 text-left text-xs font-semibold",
                    picked
                      ? "border-purple-500 bg-purple-500/15 text-white"
                      : "border-zinc-800 bg-zinc-950 text-zinc-400 hover:border-zinc-700",
                  )}
                >
                  {picked && <Check size={12} className="shrink-0 text-purple-400" />}
                  <span className="truncate" title={category.name}>{category.name}</span>
                </button>
              );
            })}
          </div>
        </div>

        <DialogFooter look="filled" onCancel={onClose} cancelTestId="budget-form-cancel">
          <DialogSaveButton look="filled" saving={saving} testId="budget-form-save">
            {editing ? "Save Changes" : "Create Budget"}
          </DialogSaveButton>
        </DialogFooter>
      </form>
    </DialogFrame>
  );
}
