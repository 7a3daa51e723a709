import { describe, expect, it } from "vitest";
import { makeTransaction } from "../../test/records";
import { buildCsvText } from "../Transactions/exportFile";
import { transactionExportRows } from "../Transactions/transactionExport";
import { EMPTY_MAPPING, guessMapping, isOwnExport, previewRows } from "./csvImportModel";
import { notKeptNotice } from "./csvNotKept";
import { readCsv } from "./csvParse";

function noticeFor(text: string, currency: string) {
  const read = readCsv(text);
  if (!read.ok) throw new Error(read.error);
  const mapping = { ...EMPTY_MAPPING, ...guessMapping(read.headers) };
  const preview = previewRows(read.rows, mapping, "expense", "2024-05-31", "YYYY-MM-DD", isOwnExport(read.headers));
  return notKeptNotice(read.headers, read.rows, preview, currency);
}

const exported = (...rows: Parameters<typeof makeTransaction>[1][]) =>
  buildCsvText(transactionExportRows(rows.map((patch, i) => makeTransaction(i + 1, patch)), "INR"));

describe("what the preview says the import cannot keep", () => {
  it.each([
    ["an export of one account's income and expenses", exported({ type: "income" }, {}), "INR", null],
    ["a bank statement", "Date,Amount,Type,Account,Currency,Status\n2024-05-01,5,DR,12345,INR,Pending\n2024-05-02,6,Transfer,12345,INR,", "USD",
      "This import cannot keep amounts in INR (read as USD), the Pending status of 1 row (recorded as confirmed)."],
    ["an export of everything", exported(
      { type: "transfer", account_name: "Wallet", account_currency: "EUR" },
      { account_name: "Bank", is_confirmed: 0 },
      { type: "income", account_name: "Wallet", account_currency: "EUR", is_confirmed: 0 },
      { type: "transfer" },
    ), "INR", "This import cannot keep 2 transfers (left out), which of 2 accounts each row was in, amounts in EUR (read as INR), the Pending status of 2 rows (recorded as confirmed)."],
    // The transfer of another currency is left out, so its currency is nothing the import drops.
    ["an export whose only foreign row is a transfer", exported({}, { type: "transfer", account_currency: "EUR" }), "INR",
      "This import cannot keep 1 transfer (left out)."],
    ["amounts in many other currencies", exported(
      ...["EUR", "GBP", "usd", "JPY", "CHF", "INR"].map((account_currency) => ({ account_currency })),
    ), "USD", "This import cannot keep amounts in EUR, GBP, JPY and 2 more (read as USD)."],
    ["amounts in exactly three other currencies", exported(
      ...["EUR", "GBP", "JPY", "USD"].map((account_currency) => ({ account_currency })),
    ), "USD", "This import cannot keep amounts in EUR, GBP, JPY (read as USD)."],
  ])("%s", (_name, text, currency, expected) => {
    expect(noticeFor(text, currency)).toBe(expected);
  });
});
