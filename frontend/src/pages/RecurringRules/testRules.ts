// Rule records for the tests of this folder.
import type { PaymentMethodItem, RecurringRule } from "../../store/types";

export function makeRule(id: number, patch: Partial<RecurringRule> = {}): RecurringRule {
  return {
    id, name: `Rule ${id}`, account_id: 1, account_name: "Account 1", type: "expense", category_id: null, category_name: null,
    transfer_to_account_id: null, transfer_to_account_name: null, amount: 1200, payment_type: "cash", frequency: "monthly",
    next_due_date: "2026-03-01", is_active: 1, note: null, processing_issue: null,
    account_currency: null, ...patch,
  };
}

export function makeMethod(type_key: string, is_active: 0 | 1, is_default: 0 | 1 = 0): PaymentMethodItem {
  return {
    id: type_key.length, name: `Method ${type_key}`, type_key, currency: null, icon: "Wallet", color: "#000", is_default, is_active,
    created_at: "2026-01-01 00:00:00",
  };
}
