import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useAppStore } from "../../store";
import { TEST_SETTINGS, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import type { Transaction, TransactionFilter } from "../../store/types";
import { TransactionsPage } from "./TransactionsPage";
import { makeAccount, makeCategory, makeTransaction } from "../../test/records";
import { setDateFormat, todayIso } from "../../format";
import { makeBill } from "../Bills/testBills";


const EXPENSE_A = makeTransaction(1, { note: "Groceries", base_amount: 40, amount: 40 });
const INCOME_B = makeTransaction(2, { type: "income", note: "Salary", base_amount: 500, amount: 500 });
const EXPENSE_C = makeTransaction(3, { note: "Fuel", base_amount: 60, amount: 60 });

let bridge: FakeBridge;
let database: Transaction[];

// The fake back end's selection, for the two keys these tests filter the rows by (the real filter is the
// query's, tested with it); other keys select every row.
const selected = (filter: TransactionFilter) =>
  database.filter(
    (txn) =>
      (!filter.txn_type || txn.type === filter.txn_type) &&
      (!filter.search_query || (txn.note ?? "").toLowerCase().includes(filter.search_query.toLowerCase())),
  );

// A back end holding `database`, answering filtered loads.
function installBackEnd() {
  bridge = installFakeBridge({
    get_transactions: ({ filter }: Record<string, unknown>) => selected(filter as TransactionFilter),
    delete_transaction: ({ id }: Record<string, unknown>) => {
      database = database.filter((txn) => txn.id !== id);
      return null;
    },
    save_export_file: "/home/me/Downloads/tavrine-transactions.csv",
  });
}

const transactionLoads = () => bridge.calls.filter((call) => call.cmd === "get_transaction_changes").map((call) => call.args.filter);
const listedIds = () => screen.queryAllByTestId("transaction-row").map((row) => Number(row.getAttribute("data-transaction-id")));
const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));

// The book holds `list`, and the store has read it whole, as at the end of a start.
async function startWith(list: Transaction[]) {
  database = list;
  let done = false;
  const load = useAppStore.getState().loadTransactions().then(() => (done = true));
  while (!done) await advance(1); // a long list is made records a slice at a time
  await load;
  bridge.calls.length = 0; // what the tests count is the page's own calls
}

beforeEach(async () => {
  vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
  localStorage.clear();
  installBackEnd();
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS });
  await startWith([EXPENSE_A, INCOME_B]);
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  removeFakeBridge();
});

describe("loading", () => {
  it("loads once 300 ms after the page opens and once 300 ms after typing stops", async () => {
    render(<TransactionsPage />);
    await advance(299);
    expect(transactionLoads()).toEqual([]);
    await advance(1);
    expect(transactionLoads()).toEqual([{}]);

    const search = screen.getByTestId("filter-search");
    for (const text of ["g", "gr", "gro", "groc", " groc "]) {
      fireEvent.change(search, { target: { value: text } });
      await advance(100);
    }
    expect(transactionLoads()).toHaveLength(1);
    await advance(200);
    expect(transactionLoads()).toEqual([{}, { search_query: "groc" }]);
    expect(listedIds()).toEqual([1]);
  });

  it("sends the status and leaves it out again for all statuses", async () => {
    render(<TransactionsPage />);
    fireEvent.click(screen.getByTestId("filter-toggle"));
    fireEvent.change(screen.getByTestId("filter-status"), { target: { value: "pending" } });
    await advance(300);
    fireEvent.change(screen.getByTestId("filter-status"), { target: { value: "all" } });
    await advance(300);
    expect(transactionLoads()).toEqual([{ is_confirmed: false }, {}]);
  });
});

describe("the filter panel", () => {
  it.each([
    ["filter-account", "1", { account_id: 1 }],
    ["filter-category", "7", { category_id: 7 }],
    ["filter-tag", "food", { tag: "food" }],
    ["filter-status", "confirmed", { is_confirmed: true }],
    ["filter-status", "pending", { is_confirmed: false }],
    ["filter-start-date", "2026-01-01", { start_date: "2026-01-01" }],
    ["filter-end-date", "2026-01-31", { end_date: "2026-01-31" }],
  ])("loads with %s set to %s", async (control, value, sentFilter) => {
    useAppStore.setState({
      accounts: [makeAccount(1)],
      categories: [makeCategory(7, { name: "Food" })],
      tags: [{ id: 3, name: "food" }],
    });
    render(<TransactionsPage />);
    await advance(300);
    fireEvent.click(screen.getByTestId("filter-toggle"));
    fireEvent.change(screen.getByTestId(control), { target: { value } });
    await advance(300);
    expect(transactionLoads()).toEqual([{}, sentFilter]);
  });

  it("names the choices of each control", () => {
    useAppStore.setState({
      accounts: [makeAccount(1, { name: "Everyday" })],
      categories: [makeCategory(7, { name: "Food" })],
      tags: [{ id: 3, name: "food" }],
    });
    render(<TransactionsPage />);
    expect(within(screen.getByRole("group", { name: "Transaction type" })).getAllByRole("button").map((b) => b.textContent)).toEqual([
      "All",
      "Expense",
      "Income",
      "Transfer",
    ]);
    expect(screen.getByTestId("filter-type-all")).toHaveAttribute("aria-pressed", "true");
    expect(screen.queryByTestId("filter-panel")).toBeNull();
    fireEvent.click(screen.getByTestId("filter-toggle"));
    const options = (id: string) => Array.from(screen.getByTestId(id).querySelectorAll("option")).map((o) => [o.value, o.textContent]);
    expect(options("filter-account")).toEqual([["all", "All Accounts"], ["1", "Everyday"]]);
    expect(options("filter-category")).toEqual([["all", "All Categories"], ["7", "Food (expense)"]]);
    expect(options("filter-tag")).toEqual([["all", "All Tags"], ["food", "#food"]]);
    expect(options("filter-status")).toEqual([["all", "All Statuses"], ["confirmed", "Confirmed Only"], ["pending", "Pending Only"]]);
    fireEvent.click(screen.getByTestId("filter-toggle"));
    expect(screen.queryByTestId("filter-panel")).toBeNull();
  });
});

describe("totals", () => {
  it.each([
    ["nets to zero", [makeTransaction(1, { type: "income", amount: 100, base_amount: 100 }), makeTransaction(2, { amount: 100, base_amount: 100 })], "positive", "+₹0.00"],
    ["earns more than it spends", [makeTransaction(1, { type: "income", amount: 500, base_amount: 500 }), makeTransaction(2, { amount: 40, base_amount: 40 })], "positive", "+₹460.00"],
    ["spends more than it earns", [makeTransaction(1, { type: "income", amount: 40, base_amount: 40 }), makeTransaction(2, { amount: 40.01, base_amount: 40.01 })], "negative", "-₹0.01"],
  ])("marks a list that %s", async (_, list, net, text) => {
    await startWith(list);
    render(<TransactionsPage />);
    expect(screen.getByTestId("totals-net-tile")).toHaveAttribute("data-net", net);
    expect(screen.getByTestId("totals-net").textContent).toBe(text);
    expect(screen.getByTestId("totals-count").textContent).toBe("2 txns");
  });
});

describe("keeping to the filter", () => {
  it("lists, totals and exports only matching rows after another page re-loads everything", async () => {
    render(<TransactionsPage />);
    fireEvent.click(screen.getByTestId("filter-type-expense"));
    await advance(300);
    expect(listedIds()).toEqual([1]);

    // Quick entry elsewhere records a new expense; its re-load asks for every transaction.
    database = [EXPENSE_C, EXPENSE_A, INCOME_B];
    await act(() => useAppStore.getState().loadTransactions());
    expect(useAppStore.getState().transactions).toHaveLength(3);

    expect(listedIds()).toEqual([3, 1]);
    expect(screen.getByTestId("totals-count")).toHaveTextContent("2 txns");
    expect(screen.getByTestId("totals-inflows").textContent).toBe("+₹0.00");
    expect(screen.getByTestId("totals-outflows").textContent).toBe("-₹100.00");
    expect(screen.getByTestId("totals-net-tile")).toHaveAttribute("data-net", "negative");
    expect(screen.getByTestId("totals-net").textContent).toBe("-₹100.00");

    vi.spyOn(window, "alert").mockImplementation(() => {});
    await act(() => {
      fireEvent.click(screen.getByTestId("transactions-export"));
      return vi.advanceTimersByTimeAsync(0);
    });
    const saved = bridge.calls.find((call) => call.cmd === "save_export_file");
    const lines = String(saved?.args.contents).split("\n");
    expect(lines.slice(1).map((line) => line.split(",")[0])).toEqual(["3", "1"]);
    expect(saved?.args.fileName).toMatch(/^tavrine-transactions-\d{4}-\d{2}-\d{2}\.csv$/);
  });

  it("exports a change of the search box that has not been loaded yet", async () => {
    render(<TransactionsPage />);
    await advance(300);
    vi.spyOn(window, "alert").mockImplementation(() => {});
    fireEvent.change(screen.getByTestId("filter-search"), { target: { value: "salary" } });
    await act(() => {
      fireEvent.click(screen.getByTestId("transactions-export"));
      return vi.advanceTimersByTimeAsync(0);
    });
    expect(transactionLoads()).toEqual([{}, { search_query: "salary" }]);
    const saved = bridge.calls.find((call) => call.cmd === "save_export_file");
    expect(String(saved?.args.contents).split("\n")).toHaveLength(2);
  });

  it("re-loads with the filter at once after a deletion", async () => {
    await startWith([EXPENSE_A, INCOME_B, EXPENSE_C]);
    vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<TransactionsPage />);
    fireEvent.click(screen.getByTestId("filter-type-expense"));
    await advance(300);

    const row = screen.getAllByTestId("transaction-row")[0];
    await act(async () => {
      fireEvent.click(within(row).getByTestId("transaction-delete"));
    });
    expect(window.confirm).toHaveBeenCalledWith(
      "Are you sure you want to delete this transaction of ₹40.00? This will immediately adjust your account balance.",
    );
    expect(transactionLoads().at(-1)).toEqual({ txn_type: "expense" });
    expect(listedIds()).toEqual([3]);
  });

  it("neither deletes nor re-loads when the deletion is not confirmed", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(false);
    render(<TransactionsPage />);
    await advance(300);
    await act(async () => {
      fireEvent.click(within(screen.getAllByTestId("transaction-row")[0]).getByTestId("transaction-delete"));
    });
    expect(bridge.commands()).not.toContain("delete_transaction");
    expect(transactionLoads()).toEqual([{}]);
    expect(listedIds()).toEqual([1, 2]);
  });

  it("alerts the back end's refusal of a deletion and does not re-load", async () => {
    bridge = installFakeBridge({
      get_transactions: () => database,
      delete_transaction: () => {
        throw "Transaction is locked";
      },
    });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<TransactionsPage />);
    await advance(300);
    await act(async () => {
      fireEvent.click(within(screen.getAllByTestId("transaction-row")[0]).getByTestId("transaction-delete"));
    });
    expect(bridge.calls.filter((call) => call.cmd === "delete_transaction").map((call) => call.args)).toEqual([{ id: 1 }]);
    expect(alert).toHaveBeenCalledWith("Transaction is locked");
    expect(transactionLoads()).toEqual([{}]);
  });

  it("names the bill a payment paid, and reads the bills again after deleting it", async () => {
    useAppStore.setState({ bills: [makeBill(4, { name: "Water", is_paid: 1, payment_transaction_ids: [EXPENSE_A.id] })] });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<TransactionsPage />);
    await advance(300);
    const row = screen.getAllByTestId("transaction-row").find((r) => r.getAttribute("data-transaction-id") === "1")!;
    await act(async () => {
      fireEvent.click(within(row).getByTestId("transaction-delete"));
    });
    expect(confirm.mock.calls[0][0]).toContain('This is the payment of the bill "Water"');
    expect(bridge.commands()).toContain("get_bills");
  });

  it("asks the back end which debt posted a transaction, names it, and reads the debts again after deleting it", async () => {
    bridge = installFakeBridge({
      get_transactions: () => database,
      get_transaction_debt: ({ transactionId }: { transactionId?: unknown }) =>
        transactionId === 1 ? { debt_id: 3, debt_name: "Car Loan", txn_type: "payment" } : null,
    });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<TransactionsPage />);
    await advance(300);
    const row = screen.getAllByTestId("transaction-row").find((r) => r.getAttribute("data-transaction-id") === "1")!;
    await act(async () => {
      fireEvent.click(within(row).getByTestId("transaction-delete"));
    });
    expect(confirm.mock.calls[0][0]).toContain('This is a repayment of the debt "Car Loan"');
    expect(bridge.commands()).toContain("get_debts");
  });

  it("alerts instead of exporting an empty list", async () => {
    await startWith([]);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<TransactionsPage />);
    expect(screen.getByText("No transactions recorded")).toBeInTheDocument();
    await act(async () => {
      fireEvent.click(screen.getByTestId("transactions-export"));
    });
    expect(alert).toHaveBeenCalledWith("No transactions to export.");
    expect(bridge.commands()).not.toContain("save_export_file");
  });
});

describe("rows", () => {
  it("draws only the rows in sight of a long list", async () => {
    await startWith(Array.from({ length: 100_000 }, (_, i) => makeTransaction(i + 1)));
    render(<TransactionsPage />);
    expect(screen.getByTestId("totals-count")).toHaveTextContent("1,00,000 txns");
    expect(screen.getAllByTestId("transaction-row").length).toBeLessThan(40);
  });

  it("shows a row's status, date, method, account, category, note, tags and signed amount", async () => {
    await startWith([
        makeTransaction(1, {
          type: "income",
          is_confirmed: 0,
          payment_type: "upi",
          account_name: "Everyday",
          category_name: "Pay",
          note: "Bonus",
          tags: ["work", "q1"],
          amount: 1234.5,
          base_amount: 1234.5,
        }),
        makeTransaction(2, { is_confirmed: 1 }),
    ]);
    setDateFormat("DD/MM/YYYY");
    render(<TransactionsPage />);
    const [income, expense] = screen.getAllByTestId("transaction-row");
    const cells = Array.from(income.querySelectorAll("td")).map((cell) => cell.textContent);
    expect(cells.slice(0, 5)).toEqual(["15/01/2026UPI", "EverydayINR", "Pay", "Bonus#work#q1", "+₹1,234.50"]);
    expect(within(income).getByTitle("Pending / Uncleared")).toBeInTheDocument();
    expect(within(income).queryByTitle("Confirmed")).toBeNull();
    expect(within(expense).getByTitle("Confirmed")).toBeInTheDocument();
    expect(within(expense).getByText("Uncategorized")).toBeInTheDocument();
    expect(within(expense).getByTestId("transaction-amount").textContent).toBe("-₹10.00");
  });

  it("shows a transfer's destination and a foreign amount with its base amount", async () => {
    await startWith([
        makeTransaction(1, { type: "transfer", transfer_to_account_name: "Wallet", amount: 5, base_amount: 5 }),
        makeTransaction(2, { account_currency: "USD", amount: 10, base_amount: 830 }),
    ]);
    render(<TransactionsPage />);
    const [transfer, foreign] = screen.getAllByTestId("transaction-row");
    expect(within(transfer).getByText("To Wallet")).toBeInTheDocument();
    expect(within(transfer).queryByText("Uncategorized")).toBeNull();
    expect(within(foreign).getByText("≈ ₹830.00")).toBeInTheDocument();
    expect(screen.getByTestId("totals-inflows").textContent).toBe("+₹0.00");
    expect(screen.getByTestId("totals-outflows").textContent).toBe("-₹830.00");
  });
});

describe("the form opened from the page", () => {
  const ACCOUNT = makeAccount(1, { name: "Account 1" });
  let nextId: number;

  // A back end that stores what the form saves, as the real one would.
  function installSavingBackEnd() {
    nextId = 9;
    bridge = installFakeBridge({
      get_transactions: ({ filter }: Record<string, unknown>) => selected(filter as TransactionFilter),
      get_accounts: [ACCOUNT],
      create_transaction: ({ payload }: Record<string, unknown>) => {
        const p = payload as { amount: number; note: string | null; txn_date: string; type: Transaction["type"] };
        const created = makeTransaction(nextId++, { type: p.type, amount: p.amount, base_amount: p.amount, note: p.note, txn_date: p.txn_date });
        database = [created, ...database];
        return created;
      },
      update_transaction: ({ id, payload }: Record<string, unknown>) => {
        const p = payload as { amount: number; note: string | null };
        database = database.map((txn) => (txn.id === id ? { ...txn, amount: p.amount, base_amount: p.amount, note: p.note } : txn));
        return database.find((txn) => txn.id === id);
      },
    });
  }

  const sent = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
  const rowOf = (id: number) => screen.getAllByTestId("transaction-row").find((r) => r.getAttribute("data-transaction-id") === String(id))!;
  async function save() {
    await act(async () => {
      fireEvent.submit(screen.getByTestId("txn-form-body"));
      await vi.advanceTimersByTimeAsync(0);
    });
  }

  beforeEach(() => {
    installSavingBackEnd();
    useAppStore.setState({ accounts: [ACCOUNT] });
  });

  it("opens a row to clone as a new transaction: saving creates a copy and the original stays", async () => {
    render(<TransactionsPage />);
    fireEvent.click(screen.getByTestId("filter-type-expense"));
    await advance(300);
    fireEvent.click(within(rowOf(1)).getByTestId("transaction-clone"));

    expect(screen.getByRole("heading", { name: "Clone Transaction" })).toBeInTheDocument();
    expect(screen.getByTestId("txn-amount")).toHaveValue(40);
    expect(screen.getByTestId("txn-note")).toHaveValue("Groceries");
    expect(screen.getByTestId("txn-save")).toHaveTextContent("Record Transaction");
    await save();

    expect(sent("create_transaction")).toEqual([
      { payload: expect.objectContaining({ account_id: 1, type: "expense", amount: 40, note: "Groceries", txn_date: todayIso() }) },
    ]);
    expect(sent("update_transaction")).toEqual([]);
    expect(screen.queryByTestId("txn-form")).toBeNull();
    // The page re-loads with its own filter once the copy is saved.
    expect(transactionLoads().at(-1)).toEqual({ txn_type: "expense" });
    expect(listedIds()).toEqual([9, 1]);
  });

  it("opens a row to edit: saving changes that row and creates nothing", async () => {
    render(<TransactionsPage />);
    fireEvent.click(screen.getByTestId("filter-type-expense"));
    await advance(300);
    fireEvent.click(within(rowOf(1)).getByTestId("transaction-edit"));

    expect(screen.getByRole("heading", { name: "Edit Transaction" })).toBeInTheDocument();
    expect(screen.getByTestId("txn-date")).toHaveValue("2026-01-15");
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "45" } });
    expect(screen.getByTestId("txn-save")).toHaveTextContent("Save Changes");
    await save();

    expect(sent("update_transaction")).toEqual([
      { id: 1, payload: expect.objectContaining({ account_id: 1, amount: 45, note: "Groceries", txn_date: "2026-01-15" }) },
    ]);
    expect(sent("create_transaction")).toEqual([]);
    expect(transactionLoads().at(-1)).toEqual({ txn_type: "expense" });
    expect(listedIds()).toEqual([1]);
    expect(within(rowOf(1)).getByTestId("transaction-amount").textContent).toBe("-₹45.00");
  });

  it.each([["transactions-add"], ["transactions-record-first"]])("opens %s as an empty new transaction", async (button) => {
    if (button === "transactions-record-first") {
      await startWith([]);
    }
    render(<TransactionsPage />);
    fireEvent.click(screen.getByTestId(button));
    expect(screen.getByRole("heading", { name: "New Transaction" })).toBeInTheDocument();
    expect(screen.getByTestId("txn-amount")).toHaveValue(null);
    fireEvent.change(screen.getByTestId("txn-amount"), { target: { value: "7" } });
    await save();
    expect(sent("create_transaction")).toEqual([{ payload: expect.objectContaining({ amount: 7, note: null }) }]);
    expect(sent("update_transaction")).toEqual([]);
    expect(listedIds()[0]).toBe(9);
  });

  it("closes the form without saving on Cancel", async () => {
    render(<TransactionsPage />);
    fireEvent.click(within(rowOf(1)).getByTestId("transaction-edit"));
    fireEvent.click(screen.getByTestId("txn-cancel"));
    expect(screen.queryByTestId("txn-form")).toBeNull();
    // Opened again to clone, the form is a clone, not the edit it was before.
    fireEvent.click(within(rowOf(2)).getByTestId("transaction-clone"));
    expect(screen.getByRole("heading", { name: "Clone Transaction" })).toBeInTheDocument();
    expect(screen.getByTestId("txn-note")).toHaveValue("Salary");
  });
});
