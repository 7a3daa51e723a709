// Records for the page tests of this folder.
import type { DebtItem } from "../../store/types";

export function makeDebt(id: number, patch: Partial<DebtItem> = {}): DebtItem {
  return {
    id,
    name: `Debt ${id}`,
    principal: 10000,
    current_balance: 4000,
    total_borrowed: 10000,
    total_paid: 6000,
    debt_type: "personal_loan",
    interest_rate: 0,
    due_date: null,
    min_payment: 0,
    account_id: null,
    notes: null,
    is_active: 1,
    ...patch,
  };
}
