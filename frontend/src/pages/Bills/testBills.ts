// Bill records for the tests of this folder.
import type { BillItem } from "../../store/types";

export function makeBill(id: number, patch: Partial<BillItem> = {}): BillItem {
  return {
    id, name: `Bill ${id}`, amount: 2500, due_date: "2026-02-20", account_id: null, account_name: null, category_id: null,
    category_name: null, is_paid: 0, recurrence: "none", is_overdue: false, payment_transaction_ids: [],
    account_currency: null, ...patch,
  };
}
