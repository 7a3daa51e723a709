import { useEffect, useRef, useState } from "react";
import { PiggyBank, Plus } from "lucide-react";
import { errorMessage, useAppStore } from "../../store";
import type { BudgetProgress, Id } from "../../store/types";
import { DeleteConfirmDialog } from "../shared/DeleteConfirmDialog";
import { useFormatRefresh } from "../shared/useFormatRefresh";
import { BudgetCard } from "./BudgetCard";
import { BudgetFormDialog } from "./BudgetFormDialog";
import {
  checkBudgetForm,
  editBudgetFields,
  expenseCategories,
  newBudgetFields,
  updatePayload,
  type BudgetFormFields,
} from "./budgetFormModel";
import { useCheckedSave } from "../shared/checkedForm";
import { useBaseCurrency } from "../shared/useBaseCurrency";

type FormState = { open: false } | { open: true; editing: BudgetProgress | null };

export function BudgetsPage() {
  const budgets = useAppStore((s) => s.budgets);
  const categories = useAppStore((s) => s.categories);
  const currency = useBaseCurrency();
  const loadBudgets = useAppStore((s) => s.loadBudgets);
  const createBudget = useAppStore((s) => s.createBudget);
  const updateBudget = useAppStore((s) => s.updateBudget);
  const deleteBudget = useAppStore((s) => s.deleteBudget);
  useFormatRefresh();

  const [form, setForm] = useState<FormState>({ open: false });
  const [fields, setFields] = useState<BudgetFormFields>(() => newBudgetFields());
  const [formError, setFormError] = useState<string | null>(null);
  const [toDelete, setToDelete] = useState<Id | null>(null);

  // Once per mount, also under strict mode's repeated effects.
  const loaded = useRef(false);
  useEffect(() => {
    if (loaded.current) return;
    loaded.current = true;
    void loadBudgets();
  }, [loadBudgets]);

  const choices = expenseCategories(categories);

  const openCreate = () => {
    setFields(newBudgetFields());
    setFormError(null);
    setForm({ open: true, editing: null });
  };

  const openEdit = (budget: BudgetProgress) => {
    setFields(editBudgetFields(budget));
    setFormError(null);
    setForm({ open: true, editing: budget });
  };

  const { saving, save } = useCheckedSave(() => setForm({ open: false }));
  const submit = async () => {
    if (!form.open) return;
    const editing = form.editing;
    await save(
      checkBudgetForm(fields),
      (payload) => (editing ? updateBudget(editing.id, updatePayload(payload, editing)) : createBudget(payload)),
      setFormError,
    );
  };

  const confirmDelete = async () => {
    if (toDelete === null) return;
    try {
      await deleteBudget(toDelete);
      setToDelete(null);
    } catch (err) {
      window.alert(errorMessage(err));
    }
  };

  const createButton = "flex items-center gap-2 rounded-lg bg-purple-600 px-4 py-2 text-sm font-bold text-white hover:bg-purple-500";

  return (
    <div className="space-y-6" data-testid="budgets-page">
      <div className="flex flex-wrap items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-black text-white">Budgets</h1>
          <p className="text-sm text-zinc-400">Track planned category limits with pace projections &amp; rollover support</p>
        </div>
        <button type="button" data-testid="budgets-add" onClick={openCreate} className={createButton}>
          <Plus size={16} />
          Create Budget
        </button>
      </div>

      {budgets.length === 0 ? (
        <div className="flex flex-col items-center rounded-2xl border border-dashed border-zinc-800 bg-zinc-900 px-6 py-16 text-center" data-testid="budgets-empty">
          <PiggyBank size={40} className="mb-3 text-zinc-600" />
          <h2 className="text-lg font-bold text-white">No Budgets Created Yet</h2>
          <p className="mt-1 text-sm text-zinc-400">
            Set up weekly, monthly, or custom budgets combining categories to prevent overspending.
          </p>
          <button type="button" data-testid="budgets-create-first" onClick={openCreate} className={`mt-5 ${createButton}`}>
            Create Your First Budget
          </button>
        </div>
      ) : (
        <div className="grid grid-cols-1 gap-4 lg:grid-cols-2" data-testid="budgets-grid">
          {budgets.map((budget) => (
            <BudgetCard
              key={budget.id}
              budget={budget}
              currency={currency}
              onEdit={() => openEdit(budget)}
              onDelete={() => setToDelete(budget.id)}
            />
          ))}
        </div>
      )}

      {form.open && (
        <BudgetFormDialog
          editing={form.editing !== null}
          fields={fields}
          onChange={(patch) => setFields((current) => ({ ...current, ...patch }))}
          categories={choices}
          currency={currency}
          error={formError}
          saving={saving}
          onSubmit={() => void submit()}
          onClose={() => setForm({ open: false })}
        />
      )}
      {toDelete !== null && (
        <DeleteConfirmDialog
          heading="Delete Budget?"
          text="Are you sure you want to delete this budget? Past transactions will remain intact."
          testId="budget-delete-dialog"
          onCancel={() => setToDelete(null)}
          onConfirm={() => void confirmDelete()}
        />
      )}
    </div>
  );
}
