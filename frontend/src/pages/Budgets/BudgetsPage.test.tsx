import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import type { BudgetProgress } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeCategory } from "../../test/records";
import { BudgetsPage } from "./BudgetsPage";


function makeBudget(id: number, patch: Partial<BudgetProgress> = {}): BudgetProgress {
  return {
    id, name: `Budget ${id}`, amount: 100, effective_amount: 100, spent: 40, remaining: 60, progress_percent: 40,
    period: "monthly", start_date: "2026-01-10", end_date: null, period_start: "2026-02-10", period_end: "2026-03-09",
    rollover: false, is_active: true, category_ids: [5], category_names: ["Food"], days_remaining: 21, total_days: 28,
    projected_spent: 50, is_pace_warning: false, ...patch,
  };
}

const CATEGORIES = [
  makeCategory(5, { name: "Food" }),
  makeCategory(6, { name: "Salary", kind: "income" }),
  makeCategory(7, { name: "Rent" }),
];

let bridge: FakeBridge;
const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());

function show(budgets: BudgetProgress[], handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({ get_budgets: budgets, ...handlers });
  useAppStore.setState({ budgets, categories: CATEGORIES });
  render(<BudgetsPage />);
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

describe("budget cards", () => {
  it("load on opening and show the empty state without budgets", async () => {
    show([]);
    await settle();
    expect(calls("get_budgets")).toEqual([{}]);
    expect(screen.getByText("No Budgets Created Yet")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("budgets-create-first"));
    expect(screen.getByText("Create New Budget")).toBeInTheDocument();
  });

  it("show the figures, the rollover base and the overspending of each budget", async () => {
    show([
      makeBudget(1, { rollover: true, effective_amount: 170, remaining: 130, spent: 40 }),
      makeBudget(2, { spent: 150, remaining: -50, progress_percent: 150, category_names: ["Food", "Rent"], category_ids: [5, 7] }),
    ]);
    await settle();
    const [first, second] = screen.getAllByTestId("budget-card");
    expect(within(first).getByTestId("budget-window")).toHaveTextContent("Monthly • 2026-02-10 to 2026-03-09 • 21d left");
    expect(within(first).getByTestId("budget-limit")).toHaveTextContent("of ₹170.00");
    expect(within(first).getByTestId("budget-base-amount")).toHaveTextContent("(base: ₹100.00)");
    expect(within(first).getByTestId("budget-remaining")).toHaveTextContent("₹130.00 remaining");
    expect(within(first).getByText("Rollover")).toBeInTheDocument();

    expect(within(second).getByTestId("budget-percent")).toHaveTextContent("150% Spent");
    expect(within(second).getByTestId("budget-bar")).toHaveStyle({ width: "100%" });
    expect(within(second).getByTestId("budget-remaining")).toHaveTextContent("Over budget by ₹50.00");
    expect(within(second).queryByTestId("budget-base-amount")).toBeNull();
    expect(within(second).getAllByTestId("budget-category-chip").map((chip) => chip.textContent)).toEqual(["Food", "Rent"]);
  });

  it.each([
    ["an unspent budget", 0, 100, 0, "emerald", "₹100.00 remaining"],
    ["a budget just under the warning", 79, 21, 79, "emerald", "₹21.00 remaining"],
    ["a budget at the warning", 80, 20, 80, "amber", "₹20.00 remaining"],
    ["a budget spent to the limit", 100, 0, 100, "amber", "₹0.00 remaining"],
    ["an overspent budget", 100.5, -0.5, 100.5, "rose", "Over budget by ₹0.50"],
  ])("show %s in its tone with what is left", async (_, spent, remaining, percent, tone, left) => {
    setDateFormat("DD/MM/YYYY");
    show([makeBudget(1, { spent, remaining, progress_percent: percent, days_remaining: 3 })]);
    await settle();
    expect(screen.getByTestId("budget-spent")).toHaveTextContent(`₹${spent.toFixed(2)}`);
    expect(screen.getByTestId("budget-remaining")).toHaveTextContent(left);
    expect(screen.getByTestId("budget-bar")).toHaveClass(`bg-${tone}-500`);
    expect(screen.getByTestId("budget-percent")).toHaveClass(`text-${tone}-400`);
    expect(screen.getByText("3 days remaining")).toBeInTheDocument();
    expect(screen.getByTestId("budget-window")).toHaveTextContent("Monthly • 10/02/2026 to 09/03/2026 • 3d left");
    expect(screen.queryByTestId("budget-pace-warning")).toBeNull();
    expect(screen.queryByText("Rollover")).toBeNull();
  });

  it("warn of the pace with the projection and its excess over the limit", async () => {
    show([makeBudget(1, { is_pace_warning: true, projected_spent: 124 })]);
    await settle();
    expect(screen.getByTestId("budget-pace-text")).toHaveTextContent(
      "At current pace, projected spending is ₹124.00 by period end, exceeding limit by ₹24.00.",
    );
  });
});

describe("the budget form", () => {
  it("offers only expense categories, selects all of them and creates the budget", async () => {
    show([], { create_budget: makeBudget(9) });
    fireEvent.click(screen.getByTestId("budgets-add"));
    expect(screen.getAllByTestId("budget-form-category").map((b) => b.textContent)).toEqual(["Food", "Rent"]);
    fireEvent.click(screen.getByTestId("budget-form-select-all"));
    expect(screen.getByTestId("budget-form-select-all")).toHaveTextContent("Deselect All");
    expect(screen.getByText("Combine Categories * (2 selected)")).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("budget-form-name"), { target: { value: " Living " } });
    fireEvent.change(screen.getByTestId("budget-form-amount"), { target: { value: "0" } });
    fireEvent.submit(screen.getByTestId("budget-form-name").closest("form")!);
    expect(screen.getByTestId("budget-form-error")).toHaveTextContent("Budget amount must be greater than 0");
    expect(calls("create_budget")).toEqual([]);

    // A custom end date chosen and then left behind by switching back is not sent.
    fireEvent.click(screen.getByTestId("budget-form-period-custom"));
    fireEvent.change(screen.getByTestId("budget-form-end"), { target: { value: "2026-04-01" } });
    fireEvent.click(screen.getByTestId("budget-form-period-monthly"));
    expect(screen.queryByTestId("budget-form-end")).toBeNull();
    fireEvent.change(screen.getByTestId("budget-form-amount"), { target: { value: "500" } });
    fireEvent.click(screen.getByTestId("budget-form-rollover"));
    fireEvent.click(screen.getByTestId("budget-form-save"));
    await settle();
    expect(calls("create_budget")).toEqual([{
      payload: {
        name: "Living", amount: 500, period: "monthly", start_date: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/),
        end_date: null, rollover: true, category_ids: [5, 7],
      },
    }]);
    expect(screen.queryByTestId("budget-form")).toBeNull();
  });

  it("edits with the budget's own active flag and keeps a refusal in the form", async () => {
    show([makeBudget(3, { is_active: false, category_ids: [7], period: "custom", end_date: "2026-05-01" })], {
      update_budget: () => {
        throw "Failed to update budget: database is locked";
      },
    });
    fireEvent.click(screen.getByTestId("budget-edit"));
    expect(screen.getByText("Edit Budget")).toBeInTheDocument();
    expect(screen.getByTestId("budget-form-end")).toHaveValue("2026-05-01");
    fireEvent.click(screen.getByTestId("budget-form-save"));
    await settle();
    expect(calls("update_budget")).toEqual([{
      id: 3,
      payload: {
        name: "Budget 3", amount: 100, period: "custom", start_date: "2026-01-10", end_date: "2026-05-01", rollover: false,
        is_active: false, category_ids: [7],
      },
    }]);
    expect(screen.getByTestId("budget-form-error")).toHaveTextContent("Failed to update budget: database is locked");
  });
});

describe("the budget form after an edit", () => {
  it("saves the edit, re-loads, and then opens Create Budget as a new budget", async () => {
    show([makeBudget(3, { category_ids: [5] })], { update_budget: makeBudget(3), create_budget: makeBudget(9) });
    await settle();
    fireEvent.click(screen.getByTestId("budget-edit"));
    expect(screen.getByTestId("budget-form-name")).toHaveValue("Budget 3");
    expect(screen.getByTestId("budget-form-amount")).toHaveValue(100);
    expect(screen.getByTestId("budget-form-period-monthly")).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByTestId("budget-form-save")).toHaveTextContent("Save Changes");
    const [food, rent] = screen.getAllByTestId("budget-form-category");
    expect(food).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(rent);
    fireEvent.click(food);
    expect(screen.getByText("Combine Categories * (1 selected)")).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("budget-form-save"));
    await settle();
    expect(calls("update_budget")).toEqual([{ id: 3, payload: expect.objectContaining({ category_ids: [7], is_active: true }) }]);
    expect(calls("get_budgets").length).toBeGreaterThanOrEqual(2);
    expect(screen.queryByTestId("budget-form")).toBeNull();

    fireEvent.click(screen.getByTestId("budgets-add"));
    expect(screen.getByText("Create New Budget")).toBeInTheDocument();
    expect(screen.getByTestId("budget-form-name")).toHaveValue("");
    expect(screen.getByTestId("budget-form-save")).toHaveTextContent("Create Budget");
    expect(screen.getByTestId("budget-form-rollover")).toHaveTextContent("Disabled");
    fireEvent.change(screen.getByTestId("budget-form-name"), { target: { value: "Eat" } });
    fireEvent.change(screen.getByTestId("budget-form-amount"), { target: { value: "20" } });
    fireEvent.click(screen.getByTestId("budget-form-select-all"));
    fireEvent.click(screen.getByTestId("budget-form-select-all"));
    expect(screen.getByTestId("budget-form-select-all")).toHaveTextContent("Select All");
    fireEvent.submit(screen.getByTestId("budget-form-name").closest("form")!);
    expect(screen.getByTestId("budget-form-error")).toHaveTextContent("Please select at least one category for this budget");
    fireEvent.click(screen.getAllByTestId("budget-form-category")[1]);
    fireEvent.click(screen.getByTestId("budget-form-save"));
    await settle();
    expect(calls("create_budget")).toEqual([{ payload: expect.objectContaining({ name: "Eat", amount: 20, category_ids: [7] }) }]);
    expect(calls("update_budget")).toHaveLength(1);
  });

  it("closes on Cancel without sending, and a cancelled deletion deletes nothing", () => {
    show([makeBudget(3)]);
    fireEvent.click(screen.getByTestId("budget-edit"));
    fireEvent.click(screen.getByTestId("budget-form-cancel"));
    expect(screen.queryByTestId("budget-form")).toBeNull();
    fireEvent.click(screen.getByTestId("budget-delete"));
    fireEvent.click(screen.getByTestId("budget-delete-dialog-cancel"));
    expect(screen.queryByTestId("budget-delete-dialog")).toBeNull();
    expect(calls("update_budget")).toEqual([]);
    expect(calls("delete_budget")).toEqual([]);
  });
});
