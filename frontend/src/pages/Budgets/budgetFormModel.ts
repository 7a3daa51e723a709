// The budget form's fields, how they start, what the form refuses and the payload it sends.
import { datesProblem, todayIso } from "../../format";
import type {
  BudgetPeriod,
  BudgetProgress,
  Category,
  CreateBudgetPayload,
  Id,
  UpdateBudgetPayload,
} from "../../store/types";
import type { Checked } from "../shared/checkedForm";

export interface BudgetFormFields {
  name: string;
  /** Text of the number field. */
  amount: string;
  period: BudgetPeriod;
  startDate: string;
  /** Used only with the custom period. */
  endDate: string;
  rollover: boolean;
  /** In the order they were picked. */
  categoryIds: Id[];
}

export const BUDGET_PERIODS: readonly BudgetPeriod[] = ["weekly", "monthly", "custom"];

export function newBudgetFields(today: string = todayIso()): BudgetFormFields {
  return { name: "", amount: "", period: "monthly", startDate: today, endDate: "", rollover: false, categoryIds: [] };
}

export function editBudgetFields(budget: BudgetProgress): BudgetFormFields {
  return {
    name: budget.name,
    amount: String(budget.amount),
    period: budget.period,
    startDate: budget.start_date,
    endDate: budget.end_date ?? "",
    rollover: budget.rollover,
    categoryIds: [...budget.category_ids],
  };
}

/** The categories a budget can combine: every expense category, sub-categories as entries of their own. */
export function expenseCategories(categories: readonly Category[]): Category[] {
  return categories.filter((category) => category.kind === "expense");
}

export function toggleCategory(selected: readonly Id[], id: Id): Id[] {
  return selected.includes(id) ? selected.filter((picked) => picked !== id) : [...selected, id];
}

/** "Deselect All" once every expense category is picked (then it clears the choice). */
export function allSelected(selected: readonly Id[], choices: readonly Category[]): boolean {
  return selected.length === choices.length;
}

export type CheckedBudget = Checked<CreateBudgetPayload>;

export function checkBudgetForm(fields: BudgetFormFields): CheckedBudget {
  const name = fields.name.trim();
  const amount = Number.parseFloat(fields.amount);
  if (!name) return { error: "Budget name is required" };
  if (Number.isNaN(amount) || amount <= 0) return { error: "Budget amount must be greater than 0" };
  if (fields.categoryIds.length === 0) return { error: "Please select at least one category for this budget" };
  const custom = fields.period === "custom";
  if (custom && !fields.endDate) return { error: "End date is required for custom period budgets" };
  const dates = datesProblem([["Start date", fields.startDate], ["End date", custom ? fields.endDate : ""]]);
  if (dates) return { error: dates };
  return {
    payload: {
      name,
      amount,
      period: fields.period,
      start_date: fields.startDate,
      end_date: custom ? fields.endDate : null,
      rollover: fields.rollover,
      category_ids: [...fields.categoryIds],
    },
  };
}

/** An edit sends back the budget's own active flag: the page has no control for it. */
export function updatePayload(payload: CreateBudgetPayload, edited: BudgetProgress): UpdateBudgetPayload {
  return {
    name: payload.name,
    amount: payload.amount,
    period: payload.period,
    start_date: payload.start_date,
    end_date: payload.end_date,
    rollover: payload.rollover,
    is_active: edited.is_active,
    category_ids: payload.category_ids,
  };
}
