// The question asked before a transaction is deleted. A bill's recorded payment names its bill and says
// what becomes of it, and so does a debt's draw or repayment, since deleting either changes the bill or
// the debt as well as the balance.
import { formatCurrency, formatDate } from "../../format";
import type { BillItem, Transaction, TransactionDebt } from "../../store/types";

export function deleteConfirmText(txn: Transaction, bills: readonly BillItem[], debt: TransactionDebt | null = null): string {
  // In the account's own currency; masked like every other amount while privacy mode is on.
  const amount = formatCurrency(txn.amount, txn.account_currency);
  const question = `Are you sure you want to delete this transaction of ${amount}? This will immediately adjust your account balance.`;
  if (debt) {
    const movement = debt.txn_type === "payment" ? "a repayment of" : "a draw on";
    return `${question}\n\nThis is ${movement} the debt "${debt.debt_name}": it leaves the debt's history, and the debt's balance and totals will no longer count it.`;
  }
  const bill = bills.find((candidate) => candidate.payment_transaction_ids.includes(txn.id));
  if (!bill) return question;
  const named = `the bill "${bill.name}" due ${formatDate(bill.due_date)}`;
  const payments = bill.payment_transaction_ids.length;
  return payments === 1
    ? `${question}\n\nThis is the payment of ${named}: the bill will return to Upcoming Dues.`
    : `${question}\n\nThis is one of ${payments} payments of ${named}: the bill stays paid.`;
}
