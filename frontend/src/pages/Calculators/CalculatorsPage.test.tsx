import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useAppStore } from "../../store";
import type { MonthSummary } from "../../store/types";
import { resetStore } from "../../test/testStore";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount } from "../../test/records";
import { CalculatorsPage } from "./CalculatorsPage";


let bridge: FakeBridge;
const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

beforeEach(() => {
  localStorage.clear();
  bridge = installFakeBridge({ create_debt: 12 });
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS });
});

afterEach(() => {
  removeFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the calculators page", () => {
  it("keeps typed values within the field's limits", () => {
    render(<CalculatorsPage />);
    fireEvent.click(screen.getByTestId("calc-tenure-unit"));
    expect(screen.getByTestId("calc-tenure-shown")).toHaveTextContent("5 Months");
    type("calc-tenure", "1000000000");
    expect(screen.getByTestId("calc-instalments")).toHaveTextContent("360 Months");
    fireEvent.blur(screen.getByTestId("calc-tenure"));
    expect(screen.getByTestId("calc-tenure")).toHaveValue("360");
    type("calc-rate", "0");
    expect(screen.getByTestId("calc-rate-shown")).toHaveTextContent("0.1%");
    type("calc-principal", "");
    expect(screen.getByTestId("calc-principal-shown")).toHaveTextContent("₹1,000.00");
    expect(screen.getByTestId("calc-emi-value").textContent).not.toMatch(/NaN|∞/);
  });

  it("uses the principal as it is typed, key by key, and shows the floor once a smaller one is left", async () => {
    const user = userEvent.setup();
    render(<CalculatorsPage />);
    const principal = screen.getByTestId("calc-principal");
    const selectAll = { initialSelectionStart: 0, initialSelectionEnd: Infinity };
    await user.type(principal, "300000", selectAll);
    expect(principal).toHaveValue("300000");
    expect(screen.getByTestId("calc-principal-shown")).toHaveTextContent("₹3,00,000.00");
    expect(screen.getByTestId("calc-emi-value")).toHaveTextContent("₹6,154.96");
    await user.type(principal, "5", selectAll);
    expect(principal).toHaveValue("5");
    expect(screen.getByTestId("calc-principal-shown")).toHaveTextContent("₹1,000.00");
    await user.tab();
    expect(principal).toHaveValue("1000");
    expect(screen.getByTestId("calc-emi-value")).toHaveTextContent("₹20.52");
  });

  it.each([
    ["the Indian grouping the page shows", "3,00,000"],
    ["the Western grouping", "300,000"],
    ["no grouping", "300000"],
  ])("reads a principal typed with %s as the number it shows", async (_what, text) => {
    const user = userEvent.setup();
    render(<CalculatorsPage />);
    await user.type(screen.getByTestId("calc-principal"), text, { initialSelectionStart: 0, initialSelectionEnd: Infinity });
    expect(screen.getByTestId("calc-principal")).toHaveValue(text);
    expect(screen.getByTestId("calc-principal-shown")).toHaveTextContent("₹3,00,000.00");
    expect(screen.getByTestId("calc-emi-value")).toHaveTextContent("₹6,154.96");
    expect(screen.queryByTestId("calc-principal-error")).toBeNull();
  });

  it.each([
    ["emi", "calc-principal", "3,0,0"],
    ["emi", "calc-rate", "8..5"],
    ["sip", "calc-amount", "10k"],
    ["runway", "calc-expenses", "30,00"],
  ])("on the %s tab, says %s cannot be read and shows no figures until it is corrected", (tab, field, text) => {
    render(<CalculatorsPage />);
    fireEvent.click(screen.getByTestId(`calc-tab-${tab}`));
    const before = screen.getByTestId(`${field}-shown`).textContent;
    type(field, text);
    fireEvent.blur(screen.getByTestId(field));
    expect(screen.getByTestId(field)).toHaveValue(text);
    expect(screen.getByTestId(`${field}-error`)).toHaveTextContent(`"${text}" is not a number.`);
    expect(screen.getByTestId("calc-unreadable")).toBeInTheDocument();
    expect(screen.queryByTestId("calc-emi-value") ?? screen.queryByTestId("calc-corpus") ?? screen.queryByTestId("calc-runway-months")).toBeNull();
    expect(screen.getByTestId(`${field}-shown`).textContent).toBe(before);
    if (tab === "emi") expect(screen.getByTestId("calc-record")).toBeDisabled();
    // Moving the slider replaces the text with a number again.
    fireEvent.change(screen.getByTestId(`${field}-slider`), { target: { value: screen.getByTestId(`${field}-slider`).getAttribute("min") } });
    expect(screen.queryByTestId(`${field}-error`)).toBeNull();
    expect(screen.queryByTestId("calc-unreadable")).toBeNull();
  });

  it("records the loan as a debt, shows the notice for three seconds, and re-loads what a new debt moves", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    render(<CalculatorsPage />);
    type("calc-loan-name", "");
    fireEvent.click(screen.getByTestId("calc-record"));
    await act(async () => {
      for (let i = 0; i < 20; i++) await Promise.resolve();
    });
    const [{ payload }] = calls("create_debt") as [{ payload: Record<string, unknown> }];
    expect(payload).toMatchObject({ name: "Bank Loan", principal: 1000000, current_balance: 1000000, interest_rate: 8.5, notes: "Monthly EMI: ₹20,516.53 over 60 months" });
    expect(Object.keys(payload)).toEqual(["name", "principal", "current_balance", "interest_rate", "due_date", "notes"]);
    expect(bridge.commands().slice(1).sort()).toEqual(["get_accounts", "get_debts", "get_month_summary", "get_net_worth_summary", "get_transaction_changes"]);
    expect(screen.getByTestId("calc-record")).toHaveTextContent("Added to Debts & Loans!");
    act(() => vi.advanceTimersByTime(3000));
    expect(screen.getByTestId("calc-record")).toHaveTextContent("Record in Debts & Loans Table");
  });

  it("logs a refused recording and keeps the button's label", async () => {
    bridge = installFakeBridge({ create_debt: () => { throw "Debt name is required"; } });
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    render(<CalculatorsPage />);
    type("calc-loan-name", "   ");
    fireEvent.click(screen.getByTestId("calc-record"));
    await settle();
    expect(log).toHaveBeenCalled();
    expect(screen.getByTestId("calc-record")).toHaveTextContent("Record in Debts & Loans Table");
  });

  it("takes the expenses from the month summary once, and rates the runway on converted balances", () => {
    useAppStore.setState({
      monthSummary: { total_expense: 29999.6 } as MonthSummary,
      accounts: [makeAccount(1, { current_balance: 6760 }), makeAccount(2, { type: "cash", currency: "USD", current_balance: 1000 })],
      exchangeRates: [{ id: 1, from_currency: "USD", to_currency: "INR", rate: 83.24, updated_at: "" }],
    });
    render(<CalculatorsPage />);
    fireEvent.click(screen.getByTestId("calc-tab-runway"));
    expect(screen.getByTestId("calc-expenses")).toHaveValue("30000");
    expect(screen.getByTestId("calc-liquid")).toHaveTextContent("₹90,000.00");
    expect(screen.getByTestId("calc-liquid-count")).toHaveTextContent("Extracted from 2 active liquid accounts.");
    expect(screen.getByTestId("calc-band-label")).toHaveTextContent("Healthy Cushion 🟢");
    expect(screen.getByTestId("calc-runway-months")).toHaveTextContent("3.0");
    expect(screen.getAllByTestId("calc-milestone").map((m) => m.textContent)).toEqual([
      "3 Months (Basic Safety Cushion)Target: ₹90,000.00Achieved (+₹0.00)",
      "6 Months (Recommended Solid Buffer)Target: ₹1,80,000.00Need ₹90,000.00 more",
      "12 Months (Financial Fortress)Target: ₹3,60,000.00Need ₹2,70,000.00 more",
    ]);
    act(() => useAppStore.setState({ monthSummary: { total_expense: 5000 } as MonthSummary }));
    expect(screen.getByTestId("calc-expenses")).toHaveValue("30000");
  });

  it("works out the default loan's instalment, totals, shares and yearly schedule", () => {
    render(<CalculatorsPage />);
    expect(screen.getByTestId("calc-tab-emi")).toHaveAttribute("aria-selected", "true");
    expect(screen.getByTestId("calc-emi-value").parentElement).toHaveTextContent(/^Monthly EMI₹20,516\.53Payable each month$/);
    expect(screen.getByTestId("calc-total-interest").parentElement).toHaveTextContent(/^Total Interest₹2,30,991\.8818\.8% of total$/);
    expect(screen.getByTestId("calc-total-payment").parentElement).toHaveTextContent(/^Total Payment₹12,30,991\.88Principal \+ Interest$/);
    expect(screen.getByTestId("calc-principal-share")).toHaveTextContent(/^Principal: 81\.2%$/);
    expect(screen.getByTestId("calc-interest-share")).toHaveTextContent(/^Interest: 18\.8%$/);
    expect(screen.getAllByRole("row").slice(1, 3).map((row) => row.textContent)).toEqual([
      "Year 1₹1,67,629.00₹78,569.00₹8,32,371.00",
      "Year 2₹1,82,446.00₹63,752.00₹6,49,925.00",
    ]);
    expect(screen.getByTestId("calc-tenure-unit")).toHaveTextContent("Switch to Months");
    fireEvent.click(screen.getByTestId("calc-tenure-unit"));
    expect(screen.getByTestId("calc-tenure-unit")).toHaveTextContent("Switch to Years");
    expect(screen.getByTestId("calc-instalments")).toHaveTextContent("5 Months");
  });

  it.each([
    ["sip", "Monthly Investment (INR)", "₹12,00,000.00", "+₹11,23,390.76", "₹23,23,390.76"],
    ["lumpsum", "Initial Lumpsum (INR)", "₹10,000.00", "+₹21,058.48", "₹31,058.48"],
  ])("compounds a %s of the default amount over ten years at 12%%", (mode, label, invested, gain, corpus) => {
    render(<CalculatorsPage />);
    fireEvent.click(screen.getByTestId("calc-tab-sip"));
    expect(screen.queryByTestId("calc-emi")).toBeNull();
    fireEvent.click(screen.getByTestId(`calc-mode-${mode}`));
    expect(screen.getByTestId(`calc-mode-${mode}`)).toHaveAttribute("aria-pressed", "true");
    expect(screen.getByText(label)).toBeInTheDocument();
    expect(screen.getByTestId("calc-invested").parentElement).toHaveTextContent(`Total Invested${invested}Your capital`);
    expect(screen.getByTestId("calc-gain").parentElement).toHaveTextContent(`Wealth Gain (Est.)${gain}Compounding interest`);
    expect(screen.getByTestId("calc-corpus").parentElement).toHaveTextContent(`Total Corpus${corpus}At year 10`);
  });

  it("keeps each calculator's inputs when the tabs are switched", () => {
    render(<CalculatorsPage />);
    type("calc-loan-name", "Car");
    fireEvent.click(screen.getByTestId("calc-tab-sip"));
    fireEvent.click(screen.getByTestId("calc-mode-lumpsum"));
    fireEvent.click(screen.getByTestId("calc-tab-emi"));
    expect(screen.getByTestId("calc-loan-name")).toHaveValue("Car");
    fireEvent.click(screen.getByTestId("calc-tab-sip"));
    expect(screen.getByTestId("calc-mode-lumpsum")).toHaveAttribute("aria-pressed", "true");
  });
});
