import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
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

describe("the create and edit dialogs", () => {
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
