// The pages' own dialogs, page by page: Escape closes each without saving what was typed, and the delete
// dialog keeps a refusal on screen until the deletion goes through. (The frame's keyboard handling itself
// is tested in DialogFrame.test.tsx; this is each page wiring it to its form.)
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactElement } from "react";
import { useAppStore, type AppStore } from "../../store";
import type { BudgetProgress } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount, makeCategory } from "../../test/records";
import { resetStore } from "../../test/testStore";
import { AccountsPage } from "../Accounts/AccountsPage";
import { BillsPage } from "../Bills/BillsPage";
import { makeBill } from "../Bills/testBills";
import { BudgetsPage } from "../Budgets/BudgetsPage";
import { CategoriesPage } from "../Categories/CategoriesPage";
import { PaymentMethodsSection } from "../PaymentMethods/PaymentMethodsSection";
import { RecurringRulesPage } from "../RecurringRules/RecurringRulesPage";
import { makeMethod } from "../RecurringRules/testRules";

const ACCOUNTS = [makeAccount(1, { name: "Everyday" }), makeAccount(2, { name: "Dollars", currency: "USD" })];
const CATEGORIES = [makeCategory(5, { name: "Food" }), makeCategory(6, { name: "Salary", kind: "income" })];

const BUDGET: BudgetProgress = {
  id: 3, name: "Groceries", amount: 100, effective_amount: 100, spent: 40, remaining: 60, progress_percent: 40,
  period: "monthly", start_date: "2026-01-10", end_date: null, period_start: "2026-02-10", period_end: "2026-03-09",
  rollover: false, is_active: true, category_ids: [5], category_names: ["Food"], days_remaining: 21, total_days: 28,
  projected_spent: 50, is_pace_warning: false,
};

const METHODS = [makeMethod("upi", 1, 1)];
const BILLS = [makeBill(7)];

// Each page with the records it shows and what the bridge answers to its reads.
const PAGES = {
  accounts: { ui: <AccountsPage />, state: { accounts: ACCOUNTS }, reads: { get_accounts: ACCOUNTS, get_account_ledger: [] } },
  bills: {
    ui: <BillsPage />,
    state: { bills: BILLS, accounts: ACCOUNTS, categories: CATEGORIES },
    reads: { get_bills: BILLS, get_accounts: ACCOUNTS },
  },
  budgets: { ui: <BudgetsPage />, state: { budgets: [BUDGET], categories: CATEGORIES }, reads: { get_budgets: [BUDGET] } },
  categories: { ui: <CategoriesPage />, state: { categories: CATEGORIES }, reads: { get_categories: CATEGORIES } },
  paymentMethods: { ui: <PaymentMethodsSection />, state: { paymentMethods: METHODS }, reads: { get_payment_methods: METHODS } },
  recurringRules: {
    ui: <RecurringRulesPage />,
    state: { recurringRules: [], accounts: ACCOUNTS, categories: CATEGORIES, paymentMethods: METHODS },
    reads: { get_recurring_rules: [], get_accounts: ACCOUNTS },
  },
} satisfies Record<string, { ui: ReactElement; state: Partial<AppStore>; reads: Record<string, unknown> }>;

function show(page: (typeof PAGES)[keyof typeof PAGES], handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({ ...page.reads, ...handlers });
  useAppStore.setState(page.state);
  render(page.ui);
}

let bridge: FakeBridge;
// Everything but a read: what a form would send if it saved.
const writes = () => bridge.calls.filter((call) => !call.cmd.startsWith("get_"));
const settle = () => act(() => flush());

beforeEach(() => {
  localStorage.clear();
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS });
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("Escape closes a page's dialog without saving", () => {
  // `open` is the button that opens the dialog (the first of them on the page); `at` is where Escape is
  // pressed, typed into first when `typed` is given; `filled` makes the rest of a form one that would save.
  it.each([
    { name: "a new account", page: PAGES.accounts, open: "accounts-add", at: "account-form-name", typed: "Savings", dialog: "account-form" },
    { name: "an account's ledger", page: PAGES.accounts, open: "account-ledger", at: "ledger-close", dialog: "ledger-dialog" },
    {
      name: "a new bill", page: PAGES.bills, open: "bills-add", at: "bill-form-name", typed: "Power", dialog: "bill-form",
      filled: { "bill-form-amount": "9.99", "bill-form-due": "2026-03-01" },
    },
    { name: "a budget's edit", page: PAGES.budgets, open: "budget-edit", at: "budget-form-name", typed: " and more", dialog: "budget-form" },
    { name: "a budget's deletion", page: PAGES.budgets, open: "budget-delete", at: "budget-delete-dialog-confirm", dialog: "budget-delete-dialog" },
    { name: "a new category", page: PAGES.categories, open: "category-add", at: "category-form-name", typed: "Travel", dialog: "category-form" },
    { name: "a new payment method", page: PAGES.paymentMethods, open: "payment-methods-add", at: "payment-method-form-name", typed: "Card", dialog: "payment-method-form" },
    { name: "a new recurring rule", page: PAGES.recurringRules, open: "rules-add", at: "rule-form-name", typed: "Rent", dialog: "rule-form" },
  ])("$name", async ({ page, open, at, typed, dialog, filled }) => {
    const user = userEvent.setup();
    show(page);
    await user.click(screen.getAllByTestId(open)[0]);
    await settle();
    expect(screen.getByTestId(dialog)).toBeInTheDocument();
    for (const [field, value] of Object.entries(filled ?? {})) fireEvent.change(screen.getByTestId(field), { target: { value } });
    if (typed) await user.type(screen.getByTestId(at), typed);
    else screen.getByTestId(at).focus();
    await user.keyboard("{Escape}");
    await settle();
    expect(screen.queryByTestId(dialog)).toBeNull();
    expect(writes()).toEqual([]);
  });
});

describe("the delete dialog", () => {
  it.each([
    {
      page: PAGES.bills, refusal: "Failed to delete bill: database is locked",
      open: "bill-delete", dialog: "bill-delete-dialog", command: "delete_bill", id: 7,
      heading: "Delete Bill?", text: "Are you sure you want to delete this bill reminder?",
    },
    {
      page: PAGES.budgets, refusal: "Failed to delete budget: database is locked",
      open: "budget-delete", dialog: "budget-delete-dialog", command: "delete_budget", id: 3,
      heading: "Delete Budget?", text: "Are you sure you want to delete this budget? Past transactions will remain intact.",
    },
  ])("of $heading alerts a refusal and stays open, then closes once the deletion goes through", async (row) => {
    show(row.page, { [row.command]: refusedOnce(row.refusal) });
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    const user = userEvent.setup();
    await user.click(screen.getByTestId(row.open));
    expect(screen.getByRole("heading", { name: row.heading })).toBeInTheDocument();
    expect(screen.getByText(row.text)).toBeInTheDocument();

    await user.click(screen.getByTestId(`${row.dialog}-confirm`));
    await settle();
    expect(alert).toHaveBeenCalledWith(row.refusal);
    expect(screen.getByTestId(row.dialog)).toBeInTheDocument();

    await user.click(screen.getByTestId(`${row.dialog}-confirm`));
    await settle();
    expect(alert).toHaveBeenCalledTimes(1);
    expect(bridge.calls.filter((call) => call.cmd === row.command).map((call) => call.args)).toEqual([{ id: row.id }, { id: row.id }]);
    expect(screen.queryByTestId(row.dialog)).toBeNull();
  });
});

/** A command that refuses with `text` the first time it is called, and succeeds after. */
function refusedOnce(text: string) {
  let refused = false;
  return () => {
    if (refused) return null;
    refused = true;
    throw text;
  };
}
