import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { Account, CsvImportPayload } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeTransaction } from "../../test/records";
import { resetStore } from "../../test/testStore";
import { buildCsvText } from "../Transactions/exportFile";
import { transactionExportRows } from "../Transactions/transactionExport";
import { formatDate } from "../../format";
import { CsvImportPage } from "./CsvImportPage";
import { sameThreadPort, sessionOverPort } from "./csvSession";
import { CsvSessionCore } from "./csvSessionCore";

const account = (id: number, overrides: Partial<Account> = {}): Account => ({
  id, name: `Account ${id}`, type: "bank", currency: "USD", opening_balance: 0, current_balance: 0,
  icon: null, color: null, is_archived: 0, created_at: "2024-01-01 00:00:00", ...overrides,
});

// Three data rows under the header, with a blank line between; the second has no usable amount.
const FILE = "Date,Description,Amount,Type\n2024-03-01,Coffee,4.50,DR\n\n2024-03-02,Refund,,CR\n2024-03-03,Salary,1500,CR\n";

let bridge: FakeBridge;

/** Pastes `text` and waits until its rows are counted and the first of them drawn. */
async function paste(text: string) {
  fireEvent.change(screen.getByTestId("csv-paste"), { target: { value: text } });
  await previewReady();
}

async function previewReady() {
  await screen.findByTestId("csv-valid-count");
  await waitFor(() => expect(screen.queryAllByTestId("csv-preview-pending")).toHaveLength(0));
}

/** Clicks Import and waits until the page has the import's answer. */
async function importNow() {
  fireEvent.click(screen.getByTestId("csv-import-button"));
  await waitFor(() => {
    const button = screen.queryByTestId("csv-import-button");
    expect(button === null || !(button as HTMLButtonElement).disabled).toBe(true);
  });
  await flush();
}
const sentPayload = () => bridge.calls.find((call) => call.cmd === "import_csv_transactions")?.args.payload as CsvImportPayload;

beforeEach(() => {
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS, accounts: [account(1, { is_archived: 1 }), account(2)] });
});

afterEach(() => {
  vi.restoreAllMocks();
  window.localStorage.clear();
  removeFakeBridge();
});

describe("importing pasted CSV", () => {
  it("sends the valid rows to the first active account and lists every skipped row by its data-row number", async () => {
    bridge = installFakeBridge({
      import_csv_transactions: { imported_count: 1, failed_rows: ["Row 2: Database insert failed: FOREIGN KEY constraint failed"] },
    });
    render(<CsvImportPage />);
    await paste(FILE);

    expect(screen.getByTestId("csv-valid-count")).toHaveTextContent("2 Valid Transactions Ready");
    expect(screen.getByTestId("csv-invalid-count")).toHaveTextContent("1 row(s) contain errors and will be clearly reported");
    expect(screen.queryByTestId("csv-not-kept")).toBeNull();
    fireEvent.click(screen.getByTestId("csv-import-button"));
    await screen.findByTestId("csv-result");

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
      "• Row 2: Invalid amount '' (must be > 0)",
      "• Row 3: Database insert failed: FOREIGN KEY constraint failed",
    ]);
  });

  it("reads a loaded Windows-1252 file with CR line ends and numbers its preview rows from 1", async () => {
    bridge = installFakeBridge();
    render(<CsvImportPage />);
    // "Date,Amount,Note\r15.01.2024,"12,50",Café\r16.01.2024,"1.234,56",Crème\r" as Windows-1252 bytes.
    const text = 'Date,Amount,Note\r15.01.2024,"12,50",Caf\u00e9\r16.01.2024,"1.234,56",Cr\u00e8me\r';
    const bytes = Uint8Array.from(text, (ch) => ch.charCodeAt(0));
    const file = new File([bytes], "statement.csv", { type: "text/csv" });
    fireEvent.change(screen.getByTestId("csv-file-input"), { target: { files: [file] } });

    await waitFor(() => expect(screen.getAllByTestId("csv-preview-row")).toHaveLength(2));
    const shown = screen.getAllByTestId("csv-preview-row").map((row) => [...row.querySelectorAll("td")].map((cell) => cell.textContent));
    expect(shown).toEqual([
      ["1", "Valid", "2024-01-15", "expense", "$12.50", "—", "Café"],
      ["2", "Valid", "2024-01-16", "expense", "$1,234.56", "—", "Crème"],
    ]);
  });

  it("reads a UTF-16 file by its byte-order mark", async () => {
    bridge = installFakeBridge();
    render(<CsvImportPage />);
    const text = "\uFEFFDate,Amount,Note\r\n2024-01-15,12.50,Caf\u00e9\r\n";
    const bytes = new Uint8Array(text.length * 2);
    [...text].forEach((ch, i) => new DataView(bytes.buffer).setUint16(i * 2, ch.charCodeAt(0), true));
    fireEvent.change(screen.getByTestId("csv-file-input"), { target: { files: [new File([bytes], "utf16.csv")] } });

    await waitFor(() => expect(screen.getByTestId("csv-valid-count")).toHaveTextContent("1 Valid Transactions Ready"));
    expect([...(await screen.findByTestId("csv-preview-row")).querySelectorAll("td")].map((cell) => cell.textContent)).toEqual([
      "1", "Valid", "2024-01-15", "expense", "$12.50", "—", "Café",
    ]);
  });

  it.each([
    ["is over 50 MB, without reading it", () => {
      const file = new File(["Date,Amount\n2024-01-01,5"], "huge.csv");
      Object.defineProperty(file, "size", { value: 500_000_000 });
      vi.spyOn(file, "arrayBuffer").mockRejectedValue(new Error("read"));
      return file;
    }, "The file is 500.0 MB: files over 50 MB cannot be imported."],
    ["has a header of over 1,000 columns", () => new File([`${"c,".repeat(1000)}c\n1`], "wide.csv"),
      "The header line has more than 1,000 columns: files with more cannot be imported."],
  ])("says so when a chosen file %s", async (_name, makeFile, message) => {
    bridge = installFakeBridge();
    render(<CsvImportPage />);
    fireEvent.change(screen.getByTestId("csv-file-input"), { target: { files: [makeFile()] } });
    expect(await screen.findByRole("alert")).toHaveTextContent(message);
    // A box holding a refused file's megabytes would take the web view seconds to draw.
    expect(screen.getByTestId("csv-paste")).toHaveValue("");
  });

  it("draws only the start of a cell of megabytes, in the preview and in the column choices", async () => {
    bridge = installFakeBridge();
    render(<CsvImportPage />);
    const long = 'x"'.repeat(1_000_000);
    await paste(`Date,Amount,Note,${long}\n2024-01-01,5,${long},1`);
    const noteCell = screen.getByTestId("csv-preview-row").querySelectorAll("td")[6];
    expect(noteCell.textContent).toBe(`${long.slice(0, 300)}…`);
    expect(noteCell.title).toBe(noteCell.textContent);
    const options = [...(screen.getByTestId("csv-map-note") as HTMLSelectElement).options].map((option) => option.text);
    expect(options.at(-1)).toBe(`${long.slice(0, 300)}…`);
    // Reading two cells of megabytes one character at a time takes seconds on a loaded machine.
  }, 60_000);

  it("imports the program's own export with its own columns and says first what it cannot keep", async () => {
    bridge = installFakeBridge({ import_csv_transactions: { imported_count: 2, failed_rows: [] } });
    render(<CsvImportPage />);
    const exported = buildCsvText(
      transactionExportRows(
        [
          makeTransaction(1, { type: "income", amount: 3000, base_amount: 250000, category_name: "Salary", payment_type: "bank" }),
          makeTransaction(2, { type: "transfer", amount: 500, base_amount: 41500 }),
          makeTransaction(3, { type: "expense", amount: 45.5, base_amount: 3776.5, payment_type: "credit_card", note: "Lunch" }),
        ].map((txn) => ({ ...txn, account_currency: "USD" })),
        "INR",
      ),
    );
    await paste(exported);

    const chosen = (field: string) => (screen.getByTestId(`csv-map-${field}`) as HTMLSelectElement).selectedOptions[0].text;
    expect(["date", "amount", "type", "category", "note", "payment"].map(chosen)).toEqual([
      "Date", "Amount", "Type", "Category", "Note", "Payment Type",
    ]);
    expect(screen.getByTestId("csv-valid-count")).toHaveTextContent("2 Valid Transactions Ready");
    const notice = screen.getByTestId("csv-not-kept");
    expect(notice).toHaveTextContent("This import cannot keep 1 transfer (left out).");
    expect(notice.compareDocumentPosition(screen.getByTestId("csv-import-button")) & Node.DOCUMENT_POSITION_FOLLOWING).toBeTruthy();

    await importNow();
    expect(sentPayload().rows.map((row) => [row.txn_type, row.amount, row.payment_type, row.category_name])).toEqual([
      ["income", 3000, "bank", "Salary"],
      ["expense", 45.5, "credit_card", null],
    ]);
  });

  it.each([
    ["MM/DD/YYYY", "2024-03-04"],
    ["DD/MM/YYYY", "2024-04-03"],
  ])("reads dates that the file leaves open with the date format %s, and shows them in it", async (format, date) => {
    bridge = installFakeBridge({ import_csv_transactions: { imported_count: 1, failed_rows: [] } });
    window.localStorage.setItem("tavrine_date_format", format);
    render(<CsvImportPage />);
    await paste("Date,Amount\n03/04/2024,5");
    expect(screen.getByTestId("csv-preview-row").querySelectorAll("td")[2]).toHaveTextContent(formatDate(date));
    await importNow();
    expect(sentPayload().rows[0].date).toBe(date);
  });

  it("shows the dates it will store in the chosen date format, and a cell that is no date as it stands", async () => {
    bridge = installFakeBridge();
    window.localStorage.setItem("tavrine_date_format", "DD/MM/YYYY");
    render(<CsvImportPage />);
    await paste("Date,Amount\n2024-03-15,5\nsoon,6");
    expect(screen.getAllByTestId("csv-preview-row").map((row) => row.querySelectorAll("td")[2].textContent)).toEqual([
      "15/03/2024", "soon",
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
    await paste(FILE);
    await importNow();

    expect(alert).toHaveBeenCalledWith("Target account not found");
    expect(screen.queryByTestId("csv-result")).toBeNull();
    expect(screen.getByTestId("csv-import-button")).toBeEnabled();
  });

  it("asks for an account when there is none to import into", async () => {
    bridge = installFakeBridge();
    useAppStore.setState({ accounts: [] });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<CsvImportPage />);
    await paste(FILE);
    await importNow();

    expect(alert).toHaveBeenCalledWith("Please select a target account.");
    expect(bridge.commands()).not.toContain("import_csv_transactions");
  });

  it("sends the chosen account, fallback category and fallback type, then leads on to the list or to another file", async () => {
    const accounts = [account(1, { is_archived: 1 }), account(2), account(3, { name: "Euro", currency: "EUR" })];
    bridge = installFakeBridge({ import_csv_transactions: { imported_count: 2, failed_rows: [] }, get_accounts: accounts });
    useAppStore.setState({
      accounts,
      categories: [{ id: 7, name: "Misc", kind: "expense", parent_id: null, icon: null, color: null }],
    });
    render(<CsvImportPage />);
    await paste("Date,Amount,Note\n2024-03-01,5,Tea\n2024-03-02,7,Cake");
    expect(screen.getByTestId("csv-invalid-count")).toHaveTextContent("All rows parsed cleanly");
    expect(screen.getByTestId("csv-import-button")).toHaveTextContent("Import 2 Transactions");
    // Archived accounts are not offered as the target.
    expect(Array.from((screen.getByTestId("csv-target-account") as HTMLSelectElement).options).map((o) => o.value)).toEqual(["2", "3"]);
    fireEvent.change(screen.getByTestId("csv-target-account"), { target: { value: "3" } });
    fireEvent.change(screen.getByTestId("csv-fallback-category"), { target: { value: "7" } });
    expect(screen.getByTestId("csv-fallback-type")).toHaveTextContent("expense");
    fireEvent.click(screen.getByTestId("csv-fallback-type"));
    expect(screen.getByTestId("csv-fallback-type")).toHaveTextContent("income");
    await previewReady();
    fireEvent.click(screen.getByTestId("csv-import-button"));
    await screen.findByTestId("csv-result");

    expect(sentPayload()).toEqual({
      target_account_id: 3,
      default_category_id: 7,
      rows: [
        { date: "2024-03-01", amount: 5, txn_type: "income", category_name: null, note: "Tea", payment_type: "other" },
        { date: "2024-03-02", amount: 7, txn_type: "income", category_name: null, note: "Cake", payment_type: "other" },
      ],
    });
    expect(screen.queryByTestId("csv-result-failures")).toBeNull();
    expect(bridge.commands()).toContain("get_transaction_changes");
    fireEvent.click(screen.getByTestId("csv-view-transactions"));
    expect(useAppStore.getState().activeTab).toBe("transactions");

    fireEvent.click(screen.getByTestId("csv-import-another"));
    expect(screen.queryByTestId("csv-result")).toBeNull();
    expect(screen.getByTestId("csv-paste")).toHaveValue("");
    // The choices stay for the next file.
    await paste("Date,Amount\n2024-03-05,1");
    expect(screen.getByTestId("csv-target-account")).toHaveValue("3");
    expect(screen.getByTestId("csv-fallback-type")).toHaveTextContent("income");
  });

  it("resets to the paste box, and offers no import while no row is valid", async () => {
    bridge = installFakeBridge();
    render(<CsvImportPage />);
    await paste("Date,Amount\n2024-03-05,0");
    expect(screen.getByTestId("csv-valid-count")).toHaveTextContent("0 Valid Transactions Ready");
    expect(screen.getByTestId("csv-import-button")).toBeDisabled();
    fireEvent.click(screen.getByTestId("csv-reset"));
    expect(screen.queryByTestId("csv-mapping")).toBeNull();
    expect(screen.getByTestId("csv-paste")).toHaveValue("");
  });
});

describe("importing a file too large for one call", () => {
  // Parts of at most 300 bytes: 19 rows of about 120 bytes go in several parts.
  const smallParts = () => sessionOverPort(sameThreadPort(new CsvSessionCore(300)));
  const TWENTY = ["Date,Amount,Note", ...Array.from({ length: 20 }, (_, i) => `2024-02-${String(i + 1).padStart(2, "0")},${i === 4 ? "" : i + 1},n${i + 1}`)].join("\n");
  const stageCalls = () => bridge.calls.filter((call) => call.cmd === "stage_csv_import_rows").map((call) => call.args.part as { staging_token: string | null; part: number; rows: { note: string }[] });

  it("stages every part but the last, and imports them all with the last part's call", async () => {
    bridge = installFakeBridge({
      stage_csv_import_rows: (args: Record<string, unknown>) => ({ staging_token: "t1", staged_rows: (args.part as { part: number }).part * 3 }),
      import_csv_transactions: { imported_count: 18, failed_rows: ["Row 5: Database insert failed: x", "Row 19: Ledger insertion failed: y"] },
    });
    render(<CsvImportPage openSession={smallParts} />);
    await paste(TWENTY);
    fireEvent.click(screen.getByTestId("csv-import-button"));
    await screen.findByTestId("csv-result");

    const staged = stageCalls();
    expect(staged.length).toBeGreaterThan(3);
    expect(staged.map((part) => [part.staging_token, part.part])).toEqual(staged.map((_, i) => [i === 0 ? null : "t1", i + 1]));
    const last = sentPayload();
    expect(last.staging_token).toBe("t1");
    const notes = [...staged.flatMap((part) => part.rows), ...last.rows].map((row) => row.note);
    expect(notes).toEqual(Array.from({ length: 20 }, (_, i) => `n${i + 1}`).filter((note) => note !== "n5"));
    // Sent row 5 is the file's row 6; sent row 19 its row 20.
    expect(screen.getAllByTestId("csv-result-failure").map((item) => item.textContent)).toEqual([
      "• Row 5: Invalid amount '' (must be > 0)",
      "• Row 6: Database insert failed: x",
      "• Row 20: Ledger insertion failed: y",
    ]);
    expect(bridge.commands()).not.toContain("discard_csv_import");
  });

  it("stops at a refused part, drops what was staged and says that nothing was imported", async () => {
    bridge = installFakeBridge({
      stage_csv_import_rows: (args: Record<string, unknown>) => {
        if ((args.part as { part: number }).part === 3) throw "disk I/O error";
        return { staging_token: "t2", staged_rows: 3 };
      },
      discard_csv_import: null,
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<CsvImportPage openSession={smallParts} />);
    await paste(TWENTY);
    await importNow();

    expect(alert).toHaveBeenCalledWith("Nothing was imported: disk I/O error");
    expect(stageCalls().map((part) => part.part)).toEqual([1, 2, 3]);
    expect(bridge.commands()).not.toContain("import_csv_transactions");
    expect(bridge.calls.find((call) => call.cmd === "discard_csv_import")?.args).toEqual({ stagingToken: "t2" });
    expect(screen.queryByTestId("csv-result")).toBeNull();
    expect(screen.getByTestId("csv-import-button")).toBeEnabled();
  });
});
