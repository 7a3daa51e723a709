import type { Transaction } from "../../store/types";
import type { CsvCell } from "./exportFile";

export const TRANSACTION_EXPORT_HEADER: readonly string[] = [
  "ID", "Date", "Type", "Account", "Category", "Amount", "Currency", "Base Amount", "Base Currency", "Payment Type",
  "Note", "Status",
];

/** The header and one row per listed transaction, in list order; amounts stay numbers. */
export function transactionExportRows(rows: readonly Transaction[], baseCurrency: string): CsvCell[][] {
  return [
    [...TRANSACTION_EXPORT_HEADER],
    ...rows.map((txn) => [
      txn.id,
      txn.txn_date,
      txn.type,
      txn.account_name ?? "",
      txn.category_name ?? "",
      txn.amount,
      txn.account_currency,
      txn.base_amount,
      baseCurrency,
      txn.payment_type ?? "",
      txn.note ?? "",
      txn.is_confirmed === 1 ? "Confirmed" : "Pending",
    ]),
  ];
}
