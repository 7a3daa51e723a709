import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useAppStore } from "../../store";
import type { DebtItem } from "../../store/types";
import { resetStore } from "../../test/testStore";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount, makeCategory } from "../../test/records";
import { DebtsPage } from "./DebtsPage";
import { makeDebt } from "./testData";


const ACCOUNTS = [makeAccount(1, { name: "Old", is_archived: 1 }), makeAccount(2, { name: "Salary" })];
const CATEGORIES = [makeCategory(5, { name: "Salary", kind: "income" }), makeCategory(6, { name: "Travel" })];

let bridge: FakeBridge;
let debts: DebtItem[];

function install(handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({
    get_debts: () => debts,
    get_accounts: ACCOUNTS,
    get_categories: CATEGORIES,
    ...handlers,
  });
}

const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const submit = (formTestId: string) => fireEvent.submit(screen.getByTestId(formTestId).querySelector("form")!);

async function showPage() {
  render(<DebtsPage />);
  await settle();
}

beforeEach(() => {
  localStorage.clear();
  debts = [makeDebt(2, { name: "Card", current_balance: 0 }), makeDebt(1, { name: "Home loan", min_payment: 1200, current_balance: 5000 })];
  install();
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS });
});

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("the list", () => {
  it("loads debts, accounts without the archived and categories when shown, and counts settled ones apart", async () => {
    await showPage();
    expect(bridge.commands().slice(0, 3).sort()).toEqual(["get_accounts", "get_categories", "get_debts"]);
    expect(calls("get_accounts")).toEqual([{ includeArchived: false }]);
    expect(screen.getByTestId("debts-filter-active")).toHaveTextContent("Active (1)");
    expect(screen.getByTestId("debts-filter-settled")).toHaveTextContent("Settled (1)");
    const [card] = screen.getAllByTestId("debt-card");
    expect(within(card).getByTestId("debt-status")).toHaveTextContent("Settled");
    expect(within(card).getByTestId("debt-repay")).toBeDisabled();
  });

  it("says nothing matches a search, without offering to add", async () => {
    await showPage();
    type("debts-search", "zzz");
    expect(screen.getByTestId("debts-empty")).toHaveTextContent("No matching facilities found");
    expect(screen.queryByTestId("debts-add-first")).toBeNull();
    fireEvent.click(screen.getByTestId("debts-search-clear"));
    expect(screen.getAllByTestId("debt-card")).toHaveLength(2);
  });

  it("toggles the status with the debt's own values, and alerts a refusal", async () => {
    install({ update_debt: () => { throw "database is locked"; } });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-status")[1]);
    await settle();
    expect(calls("update_debt")).toEqual([{
      id: 1,
      payload: {
        name: "Home loan", principal: 10000, current_balance: 5000, total_borrowed: 10000, total_paid: 6000, debt_type: "personal_loan",
        interest_rate: 0, due_date: null, min_payment: 1200, account_id: null, notes: null, is_active: 0,
      },
    }]);
    expect(alert).toHaveBeenCalledWith("Failed to update status: database is locked");
  });

  it("deletes only after the confirmation", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-delete")[1]);
    fireEvent.click(screen.getAllByTestId("debt-delete")[1]);
    await settle();
    expect(confirm).toHaveBeenCalledWith("Delete 'Home loan' and its entire transaction history?");
    expect(calls("delete_debt")).toEqual([{ id: 1 }]);
  });

  it("shows the history newest first with its direction and badges", async () => {
    install({
      get_debt_transactions: [
        { id: 9, debt_id: 1, txn_type: "payment", amount: 1200, txn_date: "2026-02-01", account_id: 2, account_name: "Salary", category_id: null, category_name: null, notes: "EMI", created_at: "" },
        { id: 8, debt_id: 1, txn_type: "expense", amount: 300, txn_date: "2026-01-15", account_id: null, account_name: null, category_id: 6, category_name: "Travel", notes: null, created_at: "" },
      ],
    });
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-history")[1]);
    expect(screen.getByTestId("debt-history-loading")).toHaveTextContent("Loading activity ledger...");
    await settle();
    expect(calls("get_debt_transactions")).toEqual([{ debtId: 1 }]);
    const rows = screen.getAllByTestId("debt-history-row");
    expect(rows.map((row) => row.textContent)).toEqual([
      "RepaymentSalary2026-02-01 • EMI-₹1,200.00",
      "Direct SpendTravel2026-01-15+₹300.00",
    ]);
  });
});

describe("the dialogs", () => {
  it("creates a half-drawn facility deposited into the active account, then re-loads what it moved", async () => {
    install({ create_debt: 31 });
    await showPage();
    fireEvent.click(screen.getByTestId("debts-add"));
    type("facility-name", " Bike loan ");
    type("facility-principal", "1234.57");
    fireEvent.click(screen.getByTestId("facility-preset-half"));
    expect(screen.getByTestId("facility-draw")).toHaveValue(617.29);
    expect(screen.getByTestId("facility-available")).toHaveTextContent("₹617.28");
    expect(within(screen.getByTestId("facility-deposit-account")).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "Salary (BANK) - Balance: ₹1,000.00",
    ]);
    bridge.calls.length = 0;
    submit("facility-form");
    await settle();
    expect(calls("create_debt")).toEqual([{
      payload: {
        name: "Bike loan", principal: 1234.57, initial_draw: 617.29, current_balance: 617.29, debt_type: "personal_loan",
        interest_rate: 0, due_date: null, min_payment: null, deposit_account_id: 2, notes: null,
      },
    }]);
    expect(bridge.commands().slice(1).sort()).toEqual(["get_accounts", "get_debts", "get_month_summary", "get_net_worth_summary", "get_transaction_changes"]);
    expect(screen.queryByTestId("facility-form")).toBeNull();
  });

  it("offers every account with its balance in the account's own currency", async () => {
    install({ get_accounts: [...ACCOUNTS, makeAccount(3, { name: "US Brokerage", type: "investment", currency: "USD", current_balance: 5462.43 })] });
    await showPage();
    const choices = (testId: string) => within(screen.getByTestId(testId)).getAllByRole("option").map((o) => o.textContent);
    fireEvent.click(screen.getByTestId("debts-add"));
    type("facility-principal", "1000");
    fireEvent.click(screen.getByTestId("facility-preset-half"));
    expect(choices("facility-deposit-account")).toEqual(["Salary (BANK) - Balance: ₹1,000.00", "US Brokerage (INVESTMENT) - Balance: $5,462.43"]);
    fireEvent.click(screen.getByTestId("facility-form-cancel"));
    fireEvent.click(screen.getAllByTestId("debt-repay")[1]);
    expect(choices("repay-account")).toEqual(["Salary - Balance: ₹1,000.00", "US Brokerage - Balance: $5,462.43"]);
    fireEvent.click(screen.getByTestId("repay-form-cancel"));
    fireEvent.click(screen.getAllByTestId("debt-draw")[1]);
    expect(choices("draw-account")).toEqual(["Salary - Current Balance: ₹1,000.00", "US Brokerage - Current Balance: $5,462.43"]);
  });

  it("refuses a zero principal in the dialog and keeps a back-end refusal there too", async () => {
    install({ create_debt: () => { throw "FOREIGN KEY constraint failed"; } });
    await showPage();
    fireEvent.click(screen.getByTestId("debts-add"));
    type("facility-name", "Loan");
    type("facility-principal", "0");
    submit("facility-form");
    expect(screen.getByTestId("facility-form-error")).toHaveTextContent("Sanctioned limit / principal must be greater than 0");
    expect(calls("create_debt")).toEqual([]);
    type("facility-principal", "100");
    submit("facility-form");
    await settle();
    expect(screen.getByTestId("facility-form-error")).toHaveTextContent("FOREIGN KEY constraint failed");
    expect(screen.getByTestId("facility-name")).toHaveValue("Loan");
  });

  it("repays the instalment from the chosen account", async () => {
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-repay")[1]);
    expect(screen.getByTestId("repay-amount")).toHaveValue(1200);
    expect(screen.getByTestId("repay-quick-half")).toHaveTextContent("50% Balance");
    fireEvent.click(screen.getByTestId("repay-quick-full"));
    type("repay-date", "2026-02-03");
    submit("repay-form");
    await settle();
    expect(calls("record_debt_payment")).toEqual([{ payload: { debt_id: 1, amount: 5000, txn_date: "2026-02-03", account_id: 2, notes: null } }]);
  });

  it("draws without an account when the switch is off, and spends under a category", async () => {
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-draw")[1]);
    expect(screen.getByTestId("draw-amount")).toHaveValue(5000);
    fireEvent.click(screen.getByTestId("draw-account-on"));
    type("draw-date", "2026-02-04");
    submit("draw-form");
    await settle();
    expect(calls("draw_debt_funds")).toEqual([{ payload: { debt_id: 1, amount: 5000, txn_date: "2026-02-04", account_id: null, notes: null } }]);

    fireEvent.click(screen.getAllByTestId("debt-spend")[1]);
    expect(within(screen.getByTestId("spend-category")).getAllByRole("option").map((o) => o.textContent)).toEqual(["-- No Category --", "Travel"]);
    type("spend-amount", "80");
    type("spend-date", "2026-02-05");
    type("spend-notes", " Flights ");
    bridge.calls.length = 0;
    submit("spend-form");
    await settle();
    expect(calls("spend_from_debt")).toEqual([{ payload: { debt_id: 1, amount: 80, txn_date: "2026-02-05", category_id: 6, notes: "Flights" } }]);
    expect(bridge.commands().slice(1).sort()).toEqual(["get_debts", "get_net_worth_summary"]);
  });

  it("closes a movement dialog once saved, keeps a refusal in it, and closes on Escape without a call", async () => {
    install({ draw_debt_funds: () => { throw "Draw exceeds the limit"; } });
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-repay")[1]);
    expect(screen.getByRole("heading", { name: "Record Repayment" })).toBeInTheDocument();
    expect(screen.getByText("Pay towards Home loan")).toBeInTheDocument();
    expect(screen.getByTestId("repay-outstanding")).toHaveTextContent(/^₹5,000\.00$/);
    fireEvent.click(screen.getByTestId("repay-quick-half"));
    expect(screen.getByTestId("repay-amount")).toHaveValue(2500);
    type("repay-amount", "0");
    submit("repay-form");
    expect(screen.getByTestId("repay-form-error")).toHaveTextContent("Repayment amount must be greater than 0");
    expect(calls("record_debt_payment")).toEqual([]);
    type("repay-amount", "300");
    submit("repay-form");
    await settle();
    expect(calls("record_debt_payment")).toMatchObject([{ payload: { debt_id: 1, amount: 300 } }]);
    expect(screen.queryByTestId("repay-form")).toBeNull();

    fireEvent.click(screen.getAllByTestId("debt-draw")[0]);
    expect(screen.getByRole("heading", { name: "Draw / Borrow More" })).toBeInTheDocument();
    expect(screen.getByTestId("draw-available")).toHaveTextContent(/^₹10,000\.00$/);
    expect(screen.queryByTestId("draw-form-error")).toBeNull();
    fireEvent.click(screen.getByTestId("draw-quick-half"));
    submit("draw-form");
    await settle();
    expect(calls("draw_debt_funds")).toMatchObject([{ payload: { debt_id: 2, amount: 5000 } }]);
    expect(screen.getByTestId("draw-form-error")).toHaveTextContent("Draw exceeds the limit");
    fireEvent.keyDown(screen.getByTestId("draw-amount"), { key: "Escape" });
    expect(screen.queryByTestId("draw-form")).toBeNull();
    expect(calls("draw_debt_funds")).toHaveLength(1);

    fireEvent.click(screen.getAllByTestId("debt-spend")[0]);
    expect(screen.getByText("Record a swipe/expense on Card")).toBeInTheDocument();
    expect(screen.queryByTestId("spend-form-error")).toBeNull();
  });

  it("edits a debt, refusing a blank name", async () => {
    await showPage();
    fireEvent.click(screen.getAllByTestId("debt-edit")[1]);
    expect(screen.getByRole("heading", { name: "Edit Facility: Home loan" })).toBeInTheDocument();
    type("debt-edit-name", "  ");
    submit("debt-edit-form");
    expect(screen.getByTestId("debt-edit-error")).toHaveTextContent("Debt name is required");
    type("debt-edit-name", "Home");
    type("debt-edit-balance", "4500");
    submit("debt-edit-form");
    await settle();
    expect(calls("update_debt")).toMatchObject([{ id: 1, payload: { name: "Home", current_balance: 4500, min_payment: 1200, is_active: 1 } }]);
  });
});

describe("the figures", () => {
  const cardOf = (name: string) => within(screen.getAllByTestId("debt-card").find((el) => el.textContent?.includes(name))!);
  const names = () => screen.queryAllByTestId("debt-name").map((el) => el.textContent);

  beforeEach(() => {
    debts = [
      makeDebt(1, { name: "Home loan", current_balance: 2500.5, total_borrowed: 8000, total_paid: 2100, interest_rate: 8.5, min_payment: 1200, notes: "SBI" }),
      makeDebt(2, { name: "Old card", principal: 5000, current_balance: 300, total_borrowed: 0, total_paid: 1500, is_active: 0 }),
      makeDebt(3, { name: "Overdrawn", debt_type: "credit_card", current_balance: 12000, total_borrowed: 12000, total_paid: 0 }),
    ];
  });

  it("sums the active debts apart from every debt's repayments and limits", async () => {
    await showPage();
    expect(screen.getByTestId("debts-total-outstanding")).toHaveTextContent(/^₹14,500\.50$/);
    expect(screen.getByTestId("debts-available-credit")).toHaveTextContent(/^₹7,499\.50$/);
    expect(screen.getByTestId("debts-lifetime-repaid")).toHaveTextContent(/^₹3,600\.00$/);
    expect(screen.getByTestId("debts-total-sanctioned")).toHaveTextContent(/^₹25,000\.00$/);
    expect(screen.getByText("Across 3 facilities (2 active)")).toBeInTheDocument();
    expect(["all", "active", "due_soon", "settled"].map((key) => screen.getByTestId(`debts-filter-${key}`).textContent)).toEqual([
      "All (3)", "Active (2)", "Due Soon", "Settled (1)",
    ]);
  });

  it("writes each card's balances, shares, rate, instalment and notes", async () => {
    await showPage();
    const home = cardOf("Home loan");
    expect(home.getByTestId("debt-type")).toHaveTextContent(/^Personal Loan$/);
    expect(home.getByTestId("debt-balance")).toHaveTextContent(/^₹2,500\.50$/);
    expect(home.getByTestId("debt-available")).toHaveTextContent(/^₹7,499\.50$/);
    expect(home.getByTestId("debt-principal")).toHaveTextContent(/^₹10,000\.00$/);
    expect(home.getByTestId("debt-utilisation")).toHaveTextContent(/^Limit Utilization: 25%$/);
    expect(home.getByTestId("debt-repaid")).toHaveTextContent(/^Repaid: ₹2,100\.00 \(26%\)$/);
    expect(home.getByTestId("debt-rate")).toHaveTextContent(/^8\.5% p\.a\.$/);
    expect(home.getByTestId("debt-emi")).toHaveTextContent(/^EMI: ₹1,200\.00$/);
    expect(home.getByTestId("debt-notes")).toHaveTextContent(/^"SBI"$/);
    expect(home.getByTestId("debt-status")).toHaveTextContent(/^Active$/);
    expect(home.getByTestId("debt-status")).toHaveAttribute("title", "Click to mark as settled");
    expect(home.getByTestId("debt-repay")).toBeEnabled();

    const old = cardOf("Old card");
    expect(old.getByTestId("debt-repaid")).toHaveTextContent(/^Repaid: ₹1,500\.00 \(30%\)$/);
    expect(old.getByTestId("debt-status")).toHaveAttribute("title", "Click to reactivate");
    expect(old.queryByTestId("debt-rate")).toBeNull();
    expect(old.queryByTestId("debt-emi")).toBeNull();
    expect(old.queryByTestId("debt-notes")).toBeNull();

    const over = cardOf("Overdrawn");
    expect(over.getByTestId("debt-type")).toHaveTextContent(/^Credit Card$/);
    expect(over.getByTestId("debt-utilisation")).toHaveTextContent(/^Limit Utilization: 100%$/);
    expect(over.getByTestId("debt-available")).toHaveTextContent(/^₹0\.00$/);
  });

  it("filters by status and searches the notes too", async () => {
    await showPage();
    fireEvent.click(screen.getByTestId("debts-filter-active"));
    expect(names()).toEqual(["Home loan", "Overdrawn"]);
    fireEvent.click(screen.getByTestId("debts-filter-settled"));
    expect(names()).toEqual(["Old card"]);
    fireEvent.click(screen.getByTestId("debts-filter-all"));
    type("debts-search", "sbi");
    expect(names()).toEqual(["Home loan"]);
  });

  it("offers the first loan when there is none", async () => {
    debts = [];
    await showPage();
    expect(screen.getByTestId("debts-empty")).toHaveTextContent(
      "No debts or loans recordedAdd your credit lines, personal loans, or informal borrowings to keep your true net worth accurate.",
    );
    fireEvent.click(screen.getByTestId("debts-add-first"));
    expect(screen.getByTestId("facility-form")).toBeInTheDocument();
  });
});
