import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { resetStore } from "../../test/testStore";
import { makeAccount } from "../../test/records";
import { AccountsPage } from "./AccountsPage";


const ACTIVE = makeAccount(1, { name: "Salary", color: "#3b82f6", type: "credit_card" });
const ARCHIVED = makeAccount(2, { name: "Old wallet", is_archived: 1 });

let bridge: FakeBridge;

function install(handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({
    get_accounts: ({ includeArchived }: Record<string, unknown>) => (includeArchived ? [ACTIVE, ARCHIVED] : [ACTIVE]),
    ...handlers,
  });
}

const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());

beforeEach(() => {
  localStorage.clear();
  install();
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS, accounts: [ACTIVE, ARCHIVED] });
});

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("cards", () => {
  it("hides archived accounts until Show Archived is ticked, which re-loads them", async () => {
    render(<AccountsPage />);
    expect(screen.getAllByTestId("account-card").map((card) => card.getAttribute("data-account-id"))).toEqual(["1"]);
    expect(screen.getByText("CREDIT CARD • INR")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("accounts-show-archived"));
    await settle();
    expect(calls("get_accounts")).toEqual([{ includeArchived: false }, { includeArchived: true }]);
    const archived = screen.getAllByTestId("account-card")[1];
    expect(within(archived).getByText("Archived")).toBeInTheDocument();
    expect(within(archived).getByTitle("Restore Account")).toBeInTheDocument();
  });

  it("shows a refused deletion in an alert and keeps the card", async () => {
    install({
      delete_account: () => {
        throw "Cannot delete account with existing transactions. Please archive it instead to preserve financial history.";
      },
    });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-delete"));
    await settle();
    expect(confirm).toHaveBeenCalledWith('Are you sure you want to delete account "Salary"? This action cannot be undone.');
    expect(alert).toHaveBeenCalledWith(
      "Cannot delete account with existing transactions. Please archive it instead to preserve financial history.",
    );
    expect(screen.getByTestId("account-card")).toBeInTheDocument();
  });
});

describe("card actions", () => {
  it.each([
    ["archives an active account", ACTIVE, "Archive Account", true],
    ["restores an archived account", ARCHIVED, "Restore Account", false],
  ])("%s", async (_, account, title, archive) => {
    install({ archive_account: null });
    useAppStore.setState({ accounts: [account] });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("accounts-show-archived"));
    await settle();
    const card = screen.getAllByTestId("account-card").find((c) => c.getAttribute("data-account-id") === String(account.id))!;
    fireEvent.click(within(card).getByTitle(title));
    await settle();
    expect(calls("archive_account")).toEqual([{ id: account.id, archive }]);
    // The list is read again with the archived accounts in it.
    expect(calls("get_accounts").at(-1)).toEqual({ includeArchived: true });
  });

  it("alerts a refused archiving", async () => {
    install({
      archive_account: () => {
        throw "Account is in use";
      },
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-archive"));
    await settle();
    expect(alert).toHaveBeenCalledWith("Account is in use");
  });

  it("deletes only after confirmation, then reads the accounts again", async () => {
    install({ delete_account: null });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    render(<AccountsPage />);
    await settle();
    fireEvent.click(screen.getByTestId("account-delete"));
    await settle();
    expect(calls("delete_account")).toEqual([]);
    confirm.mockReturnValue(true);
    fireEvent.click(screen.getByTestId("account-delete"));
    await settle();
    expect(calls("delete_account")).toEqual([{ id: 1 }]);
    expect(calls("get_accounts")).toEqual([{ includeArchived: false }, { includeArchived: true }]);
  });

  it("shows the balance, the opening balance and the id in the account's currency", () => {
    useAppStore.setState({ accounts: [makeAccount(4, { currency: "USD", current_balance: -1234.5, opening_balance: 200, type: "investment" })] });
    render(<AccountsPage />);
    expect(screen.getByTestId("account-balance").textContent).toBe("-$1,234.50");
    expect(screen.getByText("Opening: $200.00")).toBeInTheDocument();
    expect(screen.getByText("ID #4")).toBeInTheDocument();
    expect(screen.getByText("INVESTMENT • USD")).toBeInTheDocument();
  });

  it.each([
    [false, "No active accounts"],
    [true, "No accounts found"],
  ])("says so when nothing is listed (archived shown: %s)", async (ticked, heading) => {
    install({ get_accounts: [] });
    useAppStore.setState({ accounts: [] });
    render(<AccountsPage />);
    if (ticked) fireEvent.click(screen.getByTestId("accounts-show-archived"));
    await settle();
    expect(screen.getByRole("heading", { name: heading })).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("accounts-create-first"));
    expect(screen.getByRole("heading", { name: "Create New Account" })).toBeInTheDocument();
  });
});

describe("the create and edit dialogs", () => {
  it.each([
    ["", "Opening balance must be a valid positive number or zero"],
    ["-0.01", "Opening balance must be a valid positive number or zero"],
    ["abc", "Opening balance must be a valid positive number or zero"],
  ])("refuses the opening balance %j without sending", async (opening, message) => {
    install({ create_account: makeAccount(9) });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("accounts-add"));
    fireEvent.change(screen.getByTestId("account-form-name"), { target: { value: "Wallet" } });
    fireEvent.change(screen.getByTestId("account-form-opening"), { target: { value: opening } });
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    await settle();
    expect(screen.getByTestId("account-form-error")).toHaveTextContent(message);
    expect(calls("create_account")).toEqual([]);
  });

  it("creates with the defaults: a bank account in INR opening at zero with the first swatch", async () => {
    install({ create_account: makeAccount(9) });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("accounts-add"));
    expect(screen.getByTestId("account-form-opening")).toHaveValue(0);
    expect(screen.getByTestId("account-form-currency")).toHaveValue("INR");
    expect(screen.getByTestId("account-form-type-bank")).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByTestId("account-form-save")).toHaveTextContent("Save Account");
    fireEvent.change(screen.getByTestId("account-form-name"), { target: { value: "Main" } });
    fireEvent.change(screen.getByTestId("account-form-currency"), { target: { value: "usd" } });
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    await settle();
    expect(calls("create_account")).toEqual([
      { payload: { name: "Main", type: "bank", currency: "USD", opening_balance: 0, color: "#10b981" } },
    ]);
    // Opened again, the dialog starts afresh.
    fireEvent.click(screen.getByTestId("accounts-add"));
    expect(screen.getByTestId("account-form-name")).toHaveValue("");
  });

  it("keeps the dialog and the input open with the back end's refusal", async () => {
    install({
      create_account: () => {
        throw "An account with this name already exists";
      },
    });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("accounts-add"));
    fireEvent.change(screen.getByTestId("account-form-name"), { target: { value: "Main" } });
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    await settle();
    expect(screen.getByTestId("account-form-error")).toHaveTextContent("An account with this name already exists");
    expect(screen.getByTestId("account-form-name")).toHaveValue("Main");
    expect(screen.getByTestId("account-form-save")).not.toBeDisabled();
  });

  it("refuses a blank name in an edit without sending", async () => {
    install({ update_account: makeAccount(1) });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-edit"));
    expect(screen.getByTestId("account-form-name")).toHaveValue("Salary");
    expect(screen.getByTestId("account-form-type-credit_card")).toHaveAttribute("aria-pressed", "true");
    fireEvent.change(screen.getByTestId("account-form-name"), { target: { value: " " } });
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    await settle();
    expect(screen.getByTestId("account-form-error")).toHaveTextContent("Account name is required");
    expect(calls("update_account")).toEqual([]);
    fireEvent.click(screen.getByTestId("account-form-cancel"));
    expect(screen.queryByTestId("account-form")).toBeNull();
  });

  it("refuses a blank name without sending, then creates with a blank currency as INR", async () => {
    install({ create_account: makeAccount(9) });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("accounts-add"));
    fireEvent.change(screen.getByTestId("account-form-name"), { target: { value: "   " } });
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    expect(screen.getByTestId("account-form-error")).toHaveTextContent("Account name is required");

    fireEvent.change(screen.getByTestId("account-form-name"), { target: { value: " Wallet " } });
    fireEvent.change(screen.getByTestId("account-form-currency"), { target: { value: "  " } });
    fireEvent.change(screen.getByTestId("account-form-opening"), { target: { value: "12.5" } });
    fireEvent.click(screen.getByTestId("account-form-type-cash"));
    fireEvent.click(screen.getByTestId("account-form-color-ec4899"));
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    await settle();
    expect(calls("create_account")).toEqual([
      { payload: { name: "Wallet", type: "cash", currency: "INR", opening_balance: 12.5, color: "#ec4899" } },
    ]);
    expect(screen.queryByTestId("account-form")).toBeNull();
  });

  it("edits without an opening balance, pre-selecting the first swatch for an account without colour", async () => {
    install({ update_account: makeAccount(1) });
    useAppStore.setState({ accounts: [makeAccount(1, { name: "Cash box", icon: "wallet" })] });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-edit"));
    expect(screen.getByRole("heading", { name: "Edit Account" })).toBeInTheDocument();
    expect(screen.queryByTestId("account-form-opening")).toBeNull();
    expect(screen.getByTestId("account-form-color-10b981")).toHaveAttribute("aria-pressed", "true");
    fireEvent.submit(screen.getByTestId("account-form-name").closest("form")!);
    await settle();
    expect(calls("update_account")).toEqual([{ id: 1, payload: { name: "Cash box", type: "bank", currency: "INR", color: "#10b981" } }]);
  });
});

describe("the ledger", () => {
  it("signs each movement, shows the balance after it, and says when there is none", async () => {
    const entry = (id: number, amount: number, balance_after: number, txn_type: string) => ({
      id, account_id: 1, txn_type, amount, balance_after, reference_type: "transaction", reference_id: 1, txn_date: "2026-01-02 10:00:00",
    });
    install({ get_account_ledger: [entry(3, 250, 1250, "income"), entry(2, 0, 1000, "adjustment"), entry(1, -40.5, 1000, "expense")] });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-ledger"));
    await settle();
    expect(calls("get_account_ledger")).toEqual([{ accountId: 1 }]);
    const cells = screen.getAllByTestId("ledger-row").map((row) => Array.from(row.querySelectorAll("td")).slice(1).map((cell) => cell.textContent));
    expect(cells).toEqual([
      ["Income", "+₹250.00", "₹1,250.00"],
      ["Adjustment", "+₹0.00", "₹1,000.00"],
      ["Expense", "-₹40.50", "₹1,000.00"],
    ]);

    install({ get_account_ledger: [] });
    fireEvent.click(screen.getByTestId("ledger-close"));
    fireEvent.click(screen.getByTestId("account-ledger"));
    await settle();
    expect(screen.getByTestId("ledger-empty")).toHaveTextContent("No ledger entries found for this account.");
  });

  it("shows a date-only movement's date alone and orders the rows by day, then by entry", async () => {
    setDateFormat("DD/MM/YYYY");
    const row = (id: number, txn_type: string, txn_date: string) => ({
      id, account_id: 1, txn_type, amount: 1, balance_after: 1, reference_type: "transaction", reference_id: id, txn_date,
    });
    // As the back end sends them, by id: a back-dated expense entered last, then one of the opening's day.
    install({ get_account_ledger: [
      row(4, "expense", "2026-11-30"), row(3, "expense", "2026-12-17"), row(2, "income", "2026-12-18 09:15:00"),
      row(1, "opening", "2026-12-17 13:54:00"),
    ] });
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-ledger"));
    await settle();
    const shown = screen.getAllByTestId("ledger-row").map((line) => [line.getAttribute("data-ledger-id"), line.querySelector("td")!.textContent]);
    expect(shown).toEqual([
      ["2", "18/12/2026, 09:15 AM"],
      ["3", "17/12/2026"],
      ["1", "17/12/2026, 01:54 PM"],
      ["4", "30/11/2026"],
    ]);
  });

  it("alerts a failed ledger read", async () => {
    install({
      get_account_ledger: () => {
        throw "Ledger unavailable";
      },
    });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    render(<AccountsPage />);
    fireEvent.click(screen.getByTestId("account-ledger"));
    await settle();
    expect(alert).toHaveBeenCalledWith("Ledger unavailable");
    expect(screen.queryByTestId("ledger-loading")).toBeNull();
  });


  it("shows only the rows of the account it was opened for, whichever answer comes last", async () => {
    const answers = new Map<number, (rows: unknown[]) => void>();
    install({
      get_account_ledger: ({ accountId }: Record<string, unknown>) =>
        new Promise((resolve) => answers.set(Number(accountId), resolve)),
    });
    const entry = (id: number, account_id: number) => ({
      id, account_id, txn_type: "transfer_out", amount: -5, balance_after: 95, reference_type: "transaction", reference_id: 1, txn_date: "2026-01-02",
    });
    useAppStore.setState({ accounts: [ACTIVE, makeAccount(3, { name: "Spare" })] });
    render(<AccountsPage />);
    const [first, second] = screen.getAllByTestId("account-ledger");
    fireEvent.click(first);
    expect(screen.getByTestId("ledger-loading")).toHaveTextContent("Loading ledger rows...");
    fireEvent.click(screen.getByTestId("ledger-close"));
    fireEvent.click(second);
    expect(screen.getByRole("heading", { name: "Audit Ledger — Spare" })).toBeInTheDocument();

    await act(async () => answers.get(3)!([entry(13, 3)]));
    await act(async () => answers.get(1)!([entry(11, 1)]));
    await settle();
    const rows = screen.getAllByTestId("ledger-row");
    expect(rows.map((row) => row.getAttribute("data-ledger-id"))).toEqual(["13"]);
    expect(within(rows[0]).getByText("Transfer_out")).toBeInTheDocument();
    expect(screen.queryByTestId("ledger-loading")).toBeNull();
  });
});
