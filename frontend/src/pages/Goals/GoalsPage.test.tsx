import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { STORAGE_KEYS } from "../../format";
import { useAppStore } from "../../store";
import type { Goal } from "../../store/types";
import { resetStore } from "../../test/testStore";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount } from "../../test/records";
import { GoalsPage } from "./GoalsPage";
import { makeGoal } from "./testData";


let bridge: FakeBridge;
let goals: Goal[];

function install(handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({ get_goals: () => goals, ...handlers });
}

const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const submit = (formTestId: string) => fireEvent.submit(screen.getByTestId(formTestId).querySelector("form")!);

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem(STORAGE_KEYS.baseCurrency, "USD");
  goals = [];
  install();
  resetStore();
  useAppStore.setState({ settings: { ...TEST_SETTINGS, base_currency: "USD" }, accounts: [makeAccount(3, { name: "Savings", currency: "EUR" })] });
});

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("the goals page", () => {
  it("reads zero everywhere with no goals, never loads on its own, and offers to create one", () => {
    render(<GoalsPage />);
    expect(screen.getByTestId("goals-total-target")).toHaveTextContent("$0.00");
    expect(screen.getByTestId("goals-total-saved-line")).toHaveTextContent("$0.00 remaining");
    expect(screen.getByTestId("goals-progress")).toHaveTextContent("0%");
    expect(screen.getByTestId("goals-reached")).toHaveTextContent("0 / 0");
    expect(screen.getByTestId("goals-add-first")).toHaveTextContent("Create a Goal");
    fireEvent.click(screen.getByTestId("goals-filter-reached"));
    expect(screen.getByTestId("goals-empty")).toHaveTextContent("No reached goals currently.");
    expect(bridge.calls).toEqual([]);
  });

  it("shows the cards from the store, the account name, and the achieved banner", () => {
    useAppStore.setState({
      goals: [
        makeGoal(2, { name: "Car", target_amount: 150000, current_amount: 0, account_id: 3, remaining_amount: 150000 }),
        makeGoal(1, { name: "Phone", is_reached: 1, current_amount: 900, percentage: 90, remaining_amount: 100 }),
      ],
    });
    render(<GoalsPage />);
    // The tiles write their sums as the cards write theirs.
    expect(screen.getByTestId("goals-total-target")).toHaveTextContent(/^\$151,000\.00$/);
    expect(screen.getByTestId("goals-total-saved-line")).toHaveTextContent(/^\$150,100\.00 remaining$/);
    const [car, phone] = screen.getAllByTestId("goal-card");
    expect(within(car).getByText("Savings")).toBeInTheDocument();
    expect(within(phone).getByTestId("goal-achieved")).toHaveTextContent("Goal Milestone Achieved! 🎉");
    expect(within(phone).getByTestId("goal-percentage")).toHaveTextContent("90% Saved");

    act(() => useAppStore.setState({ isPrivacyMode: true }));
    expect(screen.getByTestId("goals-total-target")).toHaveTextContent(/^••••••$/);
  });

  it("refuses a blank name, then creates and re-loads the list", async () => {
    install({ create_goal: makeGoal(7) });
    render(<GoalsPage />);
    fireEvent.click(screen.getByTestId("goals-add"));
    type("goal-form-name", "   ");
    type("goal-form-target", "5000");
    submit("goal-form");
    expect(screen.getByTestId("goal-form-error")).toHaveTextContent("Goal name is required.");
    expect(calls("create_goal")).toEqual([]);
    type("goal-form-name", "Trip");
    fireEvent.click(screen.getByTestId("goal-form-color-06b6d4"));
    fireEvent.change(screen.getByTestId("goal-form-account"), { target: { value: "3" } });
    submit("goal-form");
    await settle();
    expect(calls("create_goal")).toEqual([{
      payload: { name: "Trip", target_amount: 5000, current_amount: 0, target_date: null, account_id: 3, color: "#06b6d4", icon: "target", note: null },
    }]);
    expect(bridge.commands()).toEqual(["create_goal", "get_goals"]);
    expect(screen.queryByTestId("goal-form")).toBeNull();
  });

  it("withdraws with the default note, and keeps a refusal in the dialog", async () => {
    install({ contribute_to_goal: () => { throw "FOREIGN KEY constraint failed"; } });
    useAppStore.setState({ goals: [makeGoal(4, { name: "Fund" })] });
    render(<GoalsPage />);
    fireEvent.click(screen.getByTestId("goal-contribute"));
    expect(screen.getByRole("heading", { name: "Add to Goal: Fund" })).toBeInTheDocument();
    fireEvent.click(screen.getByTestId("contribution-withdraw"));
    expect(screen.getByTestId("contribution-save")).toHaveTextContent("Withdraw");
    type("contribution-amount", "50");
    submit("contribution-form");
    await settle();
    expect(calls("contribute_to_goal")).toEqual([{ payload: { goal_id: 4, amount: -50, note: "Withdrawal" } }]);
    expect(screen.getByTestId("contribution-error")).toHaveTextContent("FOREIGN KEY constraint failed");
  });

  it("edits keeping the linked account, and deletes after the confirmation", async () => {
    install({ update_goal: makeGoal(4) });
    goals = [makeGoal(4, { name: "Fund", account_id: 3, current_amount: 300 })];
    useAppStore.setState({ goals });
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(true);
    render(<GoalsPage />);
    fireEvent.click(screen.getByTestId("goal-edit"));
    type("goal-form-saved", "");
    fireEvent.change(screen.getByTestId("goal-form-status"), { target: { value: "1" } });
    submit("goal-form");
    await settle();
    expect(calls("update_goal")).toEqual([{
      id: 4,
      payload: { name: "Fund", target_amount: 1000, current_amount: 0, target_date: null, account_id: 3, color: "#10b981", icon: "target", note: null, is_reached: 1 },
    }]);
    fireEvent.click(screen.getByTestId("goal-delete"));
    await settle();
    expect(confirm).toHaveBeenCalledWith("Are you sure you want to delete this goal?");
    expect(calls("delete_goal")).toEqual([{ id: 4 }]);
  });

  describe("with goals of every kind", () => {
    const cardOf = (name: string) => screen.getAllByTestId("goal-card").find((el) => el.textContent?.includes(name))!;
    const names = () => screen.queryAllByTestId("goal-name").map((el) => el.textContent);

    beforeEach(() => {
      vi.useFakeTimers({ toFake: ["Date"] });
      vi.setSystemTime(new Date(2026, 11, 17, 12, 0));
      goals = [
        makeGoal(1, { name: "Fund", current_amount: 400, remaining_amount: 600, percentage: 40.6, target_date: "2027-01-16", note: "Rainy days" }),
        makeGoal(2, { name: "Old", current_amount: 100, remaining_amount: 900, percentage: 10, target_date: "2026-12-01" }),
        makeGoal(3, { name: "Phone", is_reached: 1, current_amount: 1200, remaining_amount: 0, percentage: 120 }),
      ];
      useAppStore.setState({ goals });
    });
    afterEach(() => vi.useRealTimers());

    it("sums the tiles, counts the filters and writes each card's figures", () => {
      render(<GoalsPage />);
      expect(screen.getByTestId("goals-total-target")).toHaveTextContent(/^\$3,000\.00$/);
      expect(screen.getByTestId("goals-total-target-line")).toHaveTextContent(/^3 total goals tracked$/);
      expect(screen.getByTestId("goals-total-saved")).toHaveTextContent(/^\$1,700\.00$/);
      expect(screen.getByTestId("goals-total-saved-line")).toHaveTextContent(/^\$1,300\.00 remaining$/);
      expect(screen.getByTestId("goals-progress")).toHaveTextContent(/^57%$/);
      expect(screen.getByTestId("goals-reached")).toHaveTextContent(/^1 \/ 3$/);
      expect(screen.getByTestId("goals-reached-line")).toHaveTextContent(/^2 active in progress$/);
      expect(["all", "active", "reached"].map((key) => screen.getByTestId(`goals-filter-${key}`).textContent)).toEqual([
        "All (3)", "In Progress (2)", "Reached (1)",
      ]);

      const fund = cardOf("Fund");
      expect(within(fund).getByTestId("goal-date")).toHaveTextContent(/^2027-01-16 \(30d left\)$/);
      expect(within(fund).getByTestId("goal-monthly")).toHaveTextContent(/^~\$609\.00\/mo$/);
      expect(within(fund).getByTestId("goal-saved")).toHaveTextContent(/^\$400\.00$/);
      expect(within(fund).getByTestId("goal-target")).toHaveTextContent(/^\$1,000\.00$/);
      expect(within(fund).getByTestId("goal-percentage")).toHaveTextContent(/^41% Saved$/);
      expect(within(fund).getByTestId("goal-remaining")).toHaveTextContent(/^\$600\.00 left$/);
      expect(within(fund).getByText('"Rainy days"')).toBeInTheDocument();
      expect(within(fund).queryByTestId("goal-achieved")).toBeNull();
      expect(within(cardOf("Old")).getByTestId("goal-date")).toHaveTextContent(/^Target date reached$/);
      expect(within(cardOf("Old")).queryByTestId("goal-monthly")).toBeNull();
      expect(within(cardOf("Phone")).queryByTestId("goal-date")).toBeNull();

      fireEvent.click(screen.getByTestId("goals-filter-active"));
      expect(names()).toEqual(["Fund", "Old"]);
      fireEvent.click(screen.getByTestId("goals-filter-reached"));
      expect(names()).toEqual(["Phone"]);
      fireEvent.click(screen.getByTestId("goals-filter-all"));
      expect(names()).toEqual(["Fund", "Old", "Phone"]);
      act(() => useAppStore.setState({ goals: [goals[2]] }));
      fireEvent.click(screen.getByTestId("goals-filter-active"));
      expect(screen.getByTestId("goals-empty")).toHaveTextContent("No active goals currently.");
      expect(screen.queryByTestId("goals-add-first")).toBeNull();
    });

    it("opens the edit form filled in, and a new form empty after it", () => {
      render(<GoalsPage />);
      fireEvent.click(within(cardOf("Fund")).getByTestId("goal-edit"));
      expect(screen.getByRole("heading", { name: "Edit Goal: Fund" })).toBeInTheDocument();
      expect(screen.getByTestId("goal-form-name")).toHaveValue("Fund");
      expect(screen.getByTestId("goal-form-target")).toHaveValue(1000);
      expect(screen.getByTestId("goal-form-saved")).toHaveValue(400);
      expect(screen.getByTestId("goal-form-date")).toHaveValue("2027-01-16");
      expect(screen.getByTestId("goal-form-notes")).toHaveValue("Rainy days");
      expect(screen.getByText("Current Saved (USD) *")).toBeInTheDocument();
      expect(screen.getByTestId("goal-form-save")).toHaveTextContent("Save Changes");
      type("goal-form-target", "0");
      submit("goal-form");
      expect(screen.getByTestId("goal-form-error")).toHaveTextContent("Target amount must be greater than 0.");
      fireEvent.keyDown(screen.getByTestId("goal-form-name"), { key: "Escape" });
      expect(screen.queryByTestId("goal-form")).toBeNull();

      fireEvent.click(screen.getByTestId("goals-add"));
      expect(screen.getByRole("heading", { name: "Create Savings Goal" })).toBeInTheDocument();
      expect(screen.queryByTestId("goal-form-error")).toBeNull();
      expect(screen.getByTestId("goal-form-name")).toHaveValue("");
      expect(screen.getByTestId("goal-form-notes")).toHaveValue("");
      expect(screen.getByText("Initial Saved Amount (USD)")).toBeInTheDocument();
      expect(screen.getByTestId("goal-form-save")).toHaveTextContent("Create Goal");
      expect(calls("update_goal")).toEqual([]);
    });

    it("deposits with the default note and re-loads, and opens the next contribution afresh", async () => {
      install({ contribute_to_goal: goals[0] });
      render(<GoalsPage />);
      fireEvent.click(within(cardOf("Fund")).getByTestId("goal-contribute"));
      expect(screen.getByTestId("contribution-deposit")).toHaveAttribute("aria-pressed", "true");
      expect(screen.getByTestId("contribution-save")).toHaveTextContent("Add Deposit");
      type("contribution-amount", "0");
      submit("contribution-form");
      expect(screen.getByTestId("contribution-error")).toHaveTextContent("Please enter a valid amount.");
      expect(calls("contribute_to_goal")).toEqual([]);
      type("contribution-amount", "250.5");
      submit("contribution-form");
      await settle();
      expect(calls("contribute_to_goal")).toEqual([{ payload: { goal_id: 1, amount: 250.5, note: "Deposit" } }]);
      expect(bridge.commands()).toEqual(["contribute_to_goal", "get_goals"]);
      expect(screen.queryByTestId("contribution-form")).toBeNull();

      fireEvent.click(within(cardOf("Old")).getByTestId("goal-contribute"));
      fireEvent.click(screen.getByTestId("contribution-withdraw"));
      type("contribution-amount", "5");
      type("contribution-note", "x");
      fireEvent.click(screen.getByTestId("contribution-cancel"));
      fireEvent.click(within(cardOf("Old")).getByTestId("goal-contribute"));
      expect(screen.getByRole("heading", { name: "Add to Goal: Old" })).toBeInTheDocument();
      expect(screen.getByTestId("contribution-deposit")).toHaveAttribute("aria-pressed", "true");
      expect(screen.getByTestId("contribution-amount")).toHaveValue(null);
      expect(screen.getByTestId("contribution-note")).toHaveValue("");
    });

    it("deletes nothing when the confirmation is declined, and alerts a refused delete", async () => {
      install({ delete_goal: () => { throw "database is locked"; } });
      const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
      const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
      render(<GoalsPage />);
      fireEvent.click(within(cardOf("Old")).getByTestId("goal-delete"));
      await settle();
      expect(calls("delete_goal")).toEqual([]);
      confirm.mockReturnValue(true);
      fireEvent.click(within(cardOf("Old")).getByTestId("goal-delete"));
      await settle();
      expect(calls("delete_goal")).toEqual([{ id: 2 }]);
      expect(alert).toHaveBeenCalledWith("database is locked");
    });
  });
});
