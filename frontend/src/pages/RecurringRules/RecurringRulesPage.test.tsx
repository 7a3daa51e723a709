import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { PRIVACY_MASK, STORAGE_KEYS, setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import type { RecurringRule } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount, makeCategory } from "../../test/records";
import { RecurringRulesPage } from "./RecurringRulesPage";
import { makeMethod, makeRule } from "./testRules";

const SLOW_MACHINE = { timeout: 20_000 };

const ACCOUNTS = [
  makeAccount(1, { name: "Salary Bank", currency: "INR" }),
  makeAccount(2, { name: "Dollar Card", currency: "USD" }),
  makeAccount(3, { name: "Old", is_archived: 1 }),
];

let bridge: FakeBridge;
const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());

function show(rules: RecurringRule[], handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({ get_recurring_rules: rules, get_accounts: ACCOUNTS, ...handlers });
  useAppStore.setState({
    recurringRules: rules,
    accounts: ACCOUNTS,
    categories: [makeCategory(5, { name: "Rent" }), makeCategory(6, { name: "Salary", kind: "income" })],
    paymentMethods: [makeMethod("upi", 1, 1)],
  });
  render(<RecurringRulesPage />);
}

beforeEach(() => {
  localStorage.clear();
  useAppStore.setState(useAppStore.getInitialState(), true);
  useAppStore.setState({ settings: TEST_SETTINGS });
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("rule cards", SLOW_MACHINE, () => {
  it("show the empty state, whose button opens a new rule", () => {
    show([]);
    expect(screen.getByText("No recurring rules configured")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("rules-create-first"));
    expect(screen.getByText("New Recurring Rule")).toBeInTheDocument();
  });

  it("sign and colour each amount in its account's currency, and dim a paused rule", () => {
    show([
      makeRule(1, { type: "income", amount: 50000, category_name: "Salary" }),
      makeRule(2, { type: "transfer", account_id: 2, amount: 100, frequency: "weekly", transfer_to_account_name: null }),
      makeRule(3, { is_active: 0 }),
    ]);
    const [income, transfer, paused] = screen.getAllByTestId("rule-card");
    expect(within(income).getByTestId("rule-amount")).toHaveTextContent("+₹50,000.00");
    expect(within(income).getByTestId("rule-counterpart")).toHaveTextContent("Category: Salary");
    expect(within(transfer).getByTestId("rule-amount")).toHaveTextContent("⇄ $100.00");
    expect(within(transfer).getByText("WEEKLY • TRANSFER")).toBeInTheDocument();
    expect(within(transfer).getByTestId("rule-counterpart")).toHaveTextContent("Destination: Account");
    expect(within(paused).getByTestId("rule-amount")).toHaveTextContent("-₹1,200.00");
    expect(within(paused).getByTestId("rule-counterpart")).toHaveTextContent("Category: Uncategorized");
    expect(within(paused).getByTestId("rule-status")).toHaveTextContent("Paused");
    expect(paused.className).toContain("opacity-60");
  });

  it("say why processing leaves a rule alone, as the back end names it", () => {
    show([
      makeRule(1, { processing_issue: "too_far_behind", next_due_date: "0001-01-01" }),
      makeRule(2, { type: "transfer", processing_issue: "needs_destination" }),
      makeRule(3, { processing_issue: null, next_due_date: "0001-01-01" }),
      makeRule(4, { processing_issue: "the balance of Big would pass the largest amount the program keeps" }),
    ]);
    const [behind, nowhere, fine, bound] = screen.getAllByTestId("rule-card");
    expect(within(behind).getByTestId("rule-issue")).toHaveTextContent("Too far behind: check the next due date");
    expect(within(nowhere).getByTestId("rule-issue")).toHaveTextContent("Needs a destination account");
    expect(within(bound).getByTestId("rule-issue")).toHaveTextContent(
      "Not posted: the balance of Big would pass the largest amount the program keeps",
    );
    // The page does not judge the date itself.
    expect(within(fine).queryByTestId("rule-issue")).toBeNull();
  });

  it("mask the amount in privacy mode but keep its sign", () => {
    localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    show([makeRule(1, { type: "income" })]);
    expect(screen.getByTestId("rule-amount")).toHaveTextContent(`+${PRIVACY_MASK}`);
  });

  it("show a rule of an archived account in that account's currency, which the record carries", () => {
    show([makeRule(1, { account_id: 7, account_name: "Dollar Bank", account_currency: "USD", amount: 100 })]);
    expect(screen.getByTestId("rule-amount")).toHaveTextContent("-$100.00");
  });

  it("show the account, the due date, the active state and fall back to the base currency", () => {
    setDateFormat("DD/MM/YYYY");
    show([makeRule(1, { account_id: 99, account_name: "Gone", amount: 5, next_due_date: "2026-04-05" })]);
    const card = screen.getByTestId("rule-card");
    expect(within(card).getByTestId("rule-amount")).toHaveTextContent("-₹5.00");
    expect(within(card).getByText("Gone")).toBeInTheDocument();
    expect(within(card).getByTestId("rule-due")).toHaveTextContent("Due: 05/04/2026");
    expect(within(card).getByTestId("rule-status")).toHaveTextContent("Active");
    expect(within(card).getByText("MONTHLY • EXPENSE")).toBeInTheDocument();
    expect(card.className).not.toContain("opacity-60");
  });

  it("delete only once confirmed, then read the rules again", async () => {
    show([makeRule(1, { name: "Gym" }), makeRule(2, { name: "Rent" })], { delete_recurring_rule: null });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    fireEvent.click(screen.getAllByTestId("rule-delete")[1]);
    await settle();
    expect(confirm).toHaveBeenCalledWith('Delete recurring rule "Rent"?');
    expect(calls("delete_recurring_rule")).toEqual([]);
    confirm.mockReturnValue(true);
    fireEvent.click(screen.getAllByTestId("rule-delete")[1]);
    await settle();
    expect(calls("delete_recurring_rule")).toEqual([{ id: 2 }]);
    expect(calls("get_recurring_rules")).toHaveLength(1);
  });

  it("ask before deleting and alert a refusal", async () => {
    show([makeRule(1, { name: "Gym" })], {
      delete_recurring_rule: () => {
        throw "Failed to delete recurring rule: FOREIGN KEY constraint failed";
      },
    });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    fireEvent.click(screen.getByTestId("rule-delete"));
    await settle();
    expect(confirm).toHaveBeenCalledWith('Delete recurring rule "Gym"?');
    expect(alert).toHaveBeenCalledWith("Failed to delete recurring rule: FOREIGN KEY constraint failed");
    expect(screen.getByTestId("rule-card")).toBeInTheDocument();
  });
});

describe("Process Due Now", SLOW_MACHINE, () => {
  it("reports what was posted, then that nothing is pending, then a failure's text", async () => {
    const answers: unknown[] = [2, 0, "Failed to insert recurring transaction: disk I/O error"];
    show([], {
      process_recurring_rules: () => {
        const next = answers.shift();
        if (typeof next === "string") throw next;
        return next;
      },
    });
    bridge.hold("process_recurring_rules");
    fireEvent.click(screen.getByTestId("rules-process"));
    await settle();
    expect(screen.getByTestId("rules-process")).toBeDisabled();
    bridge.release();
    await settle();
    expect(screen.getByTestId("rules-result-text")).toHaveTextContent("Generated 2 due transaction(s) successfully!");
    fireEvent.click(screen.getByTestId("rules-process"));
    await settle();
    expect(screen.getByTestId("rules-result-text")).toHaveTextContent("All recurring rules are up to date. No pending cycles.");
    fireEvent.click(screen.getByTestId("rules-process"));
    await settle();
    expect(screen.getByTestId("rules-result-text")).toHaveTextContent("Error: Failed to insert recurring transaction: disk I/O error");
    fireEvent.click(screen.getByTestId("rules-result-dismiss"));
    expect(screen.queryByTestId("rules-result")).toBeNull();
  });
});

describe("the rule form", SLOW_MACHINE, () => {
  it("creates a transfer between two different accounts", async () => {
    show([], { create_recurring_rule: makeRule(9) });
    fireEvent.click(screen.getByTestId("rules-add"));
    fireEvent.change(screen.getByTestId("rule-form-name"), { target: { value: "Savings" } });
    fireEvent.click(screen.getByTestId("rule-form-type-transfer"));
    expect(screen.queryByTestId("rule-form-category")).toBeNull();
    expect(screen.getByText("From Account *")).toBeInTheDocument();
    expect(within(screen.getByTestId("rule-form-destination")).getAllByRole("option").map((o) => o.textContent)).toEqual([
      "-- Select Target --", "Dollar Card (USD)",
    ]);
    fireEvent.change(screen.getByTestId("rule-form-destination"), { target: { value: "2" } });
    // Moving the source onto the destination is refused.
    fireEvent.change(screen.getByTestId("rule-form-account"), { target: { value: "2" } });
    fireEvent.change(screen.getByTestId("rule-form-amount"), { target: { value: "250" } });
    fireEvent.submit(screen.getByTestId("rule-form-name").closest("form")!);
    expect(screen.getByTestId("rule-form-error")).toHaveTextContent("Source and destination accounts must be different");
    fireEvent.change(screen.getByTestId("rule-form-account"), { target: { value: "1" } });
    fireEvent.click(screen.getByTestId("rule-form-save"));
    await settle();
    expect(calls("create_recurring_rule")).toEqual([{
      payload: {
        name: "Savings", account_id: 1, type: "transfer", category_id: null, transfer_to_account_id: 2, amount: 250,
        payment_type: "upi", frequency: "monthly", next_due_date: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/), note: null,
      },
    }]);
    expect(screen.queryByTestId("rule-form")).toBeNull();
  });

  it("pauses an edited rule on an archived account, keeping its own payment type, and shows a refusal", async () => {
    show([makeRule(4, { account_id: 3, account_name: "Old", payment_type: "paypay", category_id: 5 })], {
      update_recurring_rule: () => {
        throw "Failed to update recurring rule: database is locked";
      },
    });
    fireEvent.click(screen.getByTestId("rule-edit"));
    expect(screen.getByText("Edit Recurring Rule")).toBeInTheDocument();
    expect(screen.getByTestId("rule-form-account")).toHaveValue("3");
    expect(screen.getByTestId("rule-form-payment")).toHaveValue("paypay");
    fireEvent.click(screen.getByTestId("rule-form-active"));
    expect(screen.getByText("Paused")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("rule-form-save"));
    await settle();
    expect(calls("update_recurring_rule")).toEqual([{
      id: 4,
      payload: {
        name: "Rule 4", account_id: 3, type: "expense", category_id: 5, transfer_to_account_id: null, amount: 1200,
        payment_type: "paypay", frequency: "monthly", next_due_date: "2026-03-01", is_active: false, note: null,
      },
    }]);
    expect(screen.getByTestId("rule-form-error")).toHaveTextContent("Failed to update recurring rule: database is locked");

    // Closing forgets the rule: the next new rule starts from the defaults.
    fireEvent.click(screen.getByTestId("rule-form-cancel"));
    fireEvent.click(screen.getByTestId("rules-add"));
    expect(screen.getByTestId("rule-form-name")).toHaveValue("");
  });

  it("saves an edit, closes and re-reads the rules; a new rule afterwards is created, not the edit", async () => {
    show([makeRule(4, { type: "income", category_id: 6, frequency: "weekly", note: "pay" })], {
      update_recurring_rule: makeRule(4),
      create_recurring_rule: makeRule(9),
    });
    fireEvent.click(screen.getByTestId("rule-edit"));
    expect(screen.getByTestId("rule-form-frequency")).toHaveValue("weekly");
    expect(screen.getByTestId("rule-form-category")).toHaveValue("6");
    expect(screen.getByTestId("rule-form-note")).toHaveValue("pay");
    expect(screen.getByTestId("rule-form-save")).toHaveTextContent("Save Changes");
    fireEvent.change(screen.getByTestId("rule-form-frequency"), { target: { value: "yearly" } });
    fireEvent.change(screen.getByTestId("rule-form-due"), { target: { value: "2026-06-30" } });
    fireEvent.click(screen.getByTestId("rule-form-save"));
    await settle();
    expect(calls("update_recurring_rule")).toEqual([{
      id: 4,
      payload: {
        name: "Rule 4", account_id: 1, type: "income", category_id: 6, transfer_to_account_id: null, amount: 1200,
        payment_type: "cash", frequency: "yearly", next_due_date: "2026-06-30", is_active: true, note: "pay",
      },
    }]);
    expect(screen.queryByTestId("rule-form")).toBeNull();
    expect(calls("get_recurring_rules")).toHaveLength(1);

    fireEvent.click(screen.getByTestId("rules-add"));
    expect(screen.getByText("New Recurring Rule")).toBeInTheDocument();
    expect(screen.getByTestId("rule-form-save")).toHaveTextContent("Create Rule");
    expect(Array.from((screen.getByTestId("rule-form-frequency") as HTMLSelectElement).options).map((o) => o.textContent)).toEqual([
      "Daily", "Weekly", "Monthly", "Yearly",
    ]);
    fireEvent.change(screen.getByTestId("rule-form-name"), { target: { value: "Rent" } });
    fireEvent.change(screen.getByTestId("rule-form-amount"), { target: { value: "900" } });
    fireEvent.change(screen.getByTestId("rule-form-category"), { target: { value: "5" } });
    fireEvent.change(screen.getByTestId("rule-form-note"), { target: { value: " flat " } });
    fireEvent.click(screen.getByTestId("rule-form-save"));
    await settle();
    expect(calls("create_recurring_rule")).toEqual([{
      payload: expect.objectContaining({ name: "Rent", type: "expense", category_id: 5, amount: 900, frequency: "monthly", note: "flat" }),
    }]);
    expect(calls("update_recurring_rule")).toHaveLength(1);
  });
});
