import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, removeFakeBridge } from "../../test/fakeBridge";
import type { Transaction } from "../../store/types";
import { buildCsvText, escapeCsvCell, exportCsv, type CsvCell } from "./exportFile";
import { transactionExportRows } from "./transactionExport";

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("CSV cells", () => {
  it.each<[CsvCell, string]>([
    [12.5, "12.5"],
    [-3, "-3"],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    ["Coffee", '"Coffee"'],
    [null, '""'],
    [undefined, '""'],
    ["=SUM(A1:A3)", `"'=SUM(A1:A3)"`],
    ["-45", '"-45"'],
    ["-4.5", '"-4.5"'],
    ["-4x", `"'-4x"`],
    ["+91 98765", `"'+91 98765"`],
    ["@home", `"'@home"`],
    ["\tindent", `"'\tindent"`],
    ['say "hi"', '"say ""hi"""'],
    ["a,b\nc", '"a,b\nc"'],
  ])("writes %j as %j", (cell, expected) => {
    expect(escapeCsvCell(cell)).toBe(expected);
  });

  it("joins cells with commas and rows with line feeds, with no break after the last row", () => {
    expect(buildCsvText([["ID", "Amount"]])).toBe('"ID","Amount"');
    expect(buildCsvText([["ID"], [1], [2]])).toBe('"ID"\n1\n2');
    expect(buildCsvText([])).toBe("");
  });
});

describe("exporting", () => {
  it("hands the text to the back end and tells where it went", async () => {
    const bridge = installFakeBridge({ save_export_file: "/home/me/Downloads/report (1).csv" });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    await exportCsv("report.csv", [["A"], [1]]);
    expect(bridge.calls).toEqual([{ cmd: "save_export_file", args: { fileName: "report.csv", contents: '"A"\n1' } }]);
    expect(alert).toHaveBeenCalledWith("Exported to:\n/home/me/Downloads/report (1).csv");
  });

  it("reports the back end's refusal", async () => {
    installFakeBridge({
      save_export_file: () => {
        throw "Invalid export file name";
      },
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    await exportCsv("...", [["A"]]);
    expect(alert).toHaveBeenCalledWith("Export failed: Invalid export file name");
  });

  it("downloads in a plain browser and says nothing", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const created: Blob[] = [];
    URL.createObjectURL = vi.fn((blob: Blob) => {
      created.push(blob);
      return "blob:csv";
    });
    URL.revokeObjectURL = vi.fn();
    const click = vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(() => {});
    await exportCsv("report.csv", [["A"]]);
    expect(click).toHaveBeenCalledTimes(1);
    expect(created[0].type).toBe("text/csv;charset=utf-8;");
    expect(URL.revokeObjectURL).toHaveBeenCalledWith("blob:csv");
    expect(document.querySelector("a")).toBeNull();
    expect(alert).not.toHaveBeenCalled();
  });
});

describe("the transactions export", () => {
  const txn = (patch: Partial<Transaction>): Transaction =>
    ({
      id: 1,
      account_name: "Wallet",
      account_currency: "USD",
      type: "expense",
      category_name: null,
      amount: 10,
      base_amount: 830.5,
      payment_type: null,
      txn_date: "2026-09-01",
      note: null,
      is_confirmed: 1,
      tags: [],
      ...patch,
    }) as Transaction;

  it("writes the header and one line per row in list order", () => {
    const rows = transactionExportRows(
      [
        txn({ id: 9, category_name: "Food", payment_type: "upi", note: '=2+3 "lunch"' }),
        txn({ id: 4, type: "transfer", is_confirmed: 0, amount: 1250.5, base_amount: 1250.5, account_currency: "INR" }),
      ],
      "INR",
    );
    expect(buildCsvText(rows).split("\n")).toEqual([
      '"ID","Date","Type","Account","Category","Amount","Currency","Base Amount","Base Currency","Payment Type","Note","Status"',
      `9,"2026-09-01","expense","Wallet","Food",10,"USD",830.5,"INR","upi","'=2+3 ""lunch""","Confirmed"`,
      '4,"2026-09-01","transfer","Wallet","",1250.5,"INR",1250.5,"INR","","","Pending"',
    ]);
  });
});
