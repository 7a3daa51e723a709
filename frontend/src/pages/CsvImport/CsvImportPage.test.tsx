import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { Account, CsvImportPayload } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { CsvImportPage } from "./CsvImportPage";

const account = (id: number, overrides: Partial<Account> = {}): Account => ({
  id, name: `Account ${id}`, type: "bank", currency: "USD", opening_balance: 0, current_balance: 0,
  icon: null, color: null, is_archived: 0, created_at: "2024-01-01 00:00:00", ...overrides,
});

// Header on line 1, a blank line 3; the row on line 4 has no usable amount.
const FILE = "Date,Description,Amount,Type\n2024-03-01,Coffee,4.50,DR\n\n2024-03-02,Refund,,CR\n2024-03-03,Salary,1500,CR\n";

let bridge: FakeBridge;
const sentPayload = () => bridge.calls.find((call) => call.cmd === "import_csv_transactions")?.args.payload as CsvImportPayload;

beforeEach(() => {
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS, accounts: [account(1, { is_archived: 1 }), account(2)] });
});

afterEach(() => {
  vi.restoreAllMocks();
  removeFakeBridge();
});

describe("importing pasted CSV", () => {
  it("sends the valid rows to the first active account and lists every skipped row by its file line", async () => {
    bridge = installFakeBridge({
      import_csv_transactions: { imported_count: 1, failed_rows: ["Row 2: Database insert failed: FOREIGN KEY constraint failed"] },
    });
    render(<CsvImportPage />);
    fireEvent.change(screen.getByTestId("csv-paste"), { target: { value: FILE } });

    expect(screen.getByTestId("csv-valid-count")).toHaveTextContent("2 Valid Transactions Ready");
    expect(screen.getByTestId("csv-invalid-count")).toHaveTextContent("1 row(s) contain errors and will be clearly reported");
    fireEvent.click(screen.getByTestId("csv-import-button"));
    await flush();

    expect(sentPayload()).toEqual({
      target_account_id: 2,
      default_category_id: null,
      rows: [
        { date: "2024-03-01", amount: 4.5, txn_type: "expense", category_name: null, note: "Coffee", payment_type: "other" },
        { date: "2024-03-03", amount: 1500, txn_type: "income", category_name: null, note: "Salary", payment_type: "other" },
      ],
    });
    expect(screen.getByTestId("csv-result-summary")).toHaveTextContent(
      "1 transactions were recorded in the ledger and account balance updated.",
    );
    expect(screen.getAllByTestId("csv-result-failure").map((item) => item.textContent)).toEqual([
      "• Row 4: Invalid amount '' (must be > 0)",
      "• Row 5: Database insert failed: FOREIGN KEY constraint failed",
    ]);
  });

  it("keeps the page as it was and alerts the back end's text when the import fails", async () => {
    bridge = installFakeBridge({
      import_csv_transactions: () => {
        throw "Target account not found";
      },
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<CsvImportPage />);
    fireEvent.change(screen.getByTestId("csv-paste"), { target: { value: FILE } });
    fireEvent.click(screen.getByTestId("csv-import-button"));
    await flush();

    expect(alert).toHaveBeenCalledWith("Target account not found");
    expect(screen.queryByTestId("csv-result")).toBeNull();
    expect(screen.getByTestId("csv-import-button")).toBeEnabled();
  });

  it("asks for an account when there is none to import into", async () => {
    bridge = installFakeBridge();
    useAppStore.setState({ accounts: [] });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<CsvImportPage />);
    fireEvent.change(screen.getByTestId("csv-paste"), { target: { value: FILE } });
    fireEvent.click(screen.getByTestId("csv-import-button"));
    await flush();

    expect(alert).toHaveBeenCalledWith("Please select a target account.");
    expect(bridge.commands()).not.toContain("import_csv_transactions");
  });
});
