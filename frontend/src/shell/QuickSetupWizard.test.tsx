import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { STORAGE_KEYS } from "../format";
import { installFakeBridge, removeFakeBridge, type FakeBridge } from "../test/fakeBridge";
import { QuickSetupWizard } from "./QuickSetupWizard";
import { STARTER_ACCOUNTS, balanceProblem, pinProblem } from "./QuickSetupWizardModel";
import { resetStore, settingsWith } from "../test/testStore";

const onClose = vi.fn();
const onCompleted = vi.fn();

function renderWizard(baseCurrency = "INR") {
  resetStore({ settings: settingsWith({ base_currency: baseCurrency }), isUnlocked: true, isLoading: false });
  render(<QuickSetupWizard isOpen onClose={onClose} onCompleted={onCompleted} />);
}

const next = () => fireEvent.click(screen.getByTestId("wizard-next"));
const launch = () => act(async () => void fireEvent.click(screen.getByTestId("wizard-launch")));
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });

function toSecurityStep() {
  next();
  next();
  expect(screen.getByTestId("wizard-step")).toHaveTextContent("Step 3 of 3");
}

function withPin(pin: string, confirmation: string) {
  fireEvent.click(screen.getByTestId("wizard-pin-switch"));
  type("wizard-pin", pin);
  type("wizard-pin-confirm", confirmation);
}

let bridge: FakeBridge;
beforeEach(() => {
  localStorage.clear();
  onClose.mockClear();
  onCompleted.mockClear();
});
afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("opening balance checks", () => {
  const [bank, cash, savings] = STARTER_ACCOUNTS;
  it.each([
    ["a switched-off row's text", [bank, cash, { ...savings, balance: "lots" }], null],
    ["empty and readable balances", [{ ...bank, balance: "3,00,000" }, cash], null],
    ["the first switched-on row at fault", [{ ...bank, balance: "1,2,3" }, { ...cash, balance: "x" }],
      'Bank Account: "1,2,3" is not a number. Type digits, grouped like 3,00,000 or 300,000 if you wish.'],
    ["a row without a name", [{ ...cash, name: "  ", balance: " abc " }],
      'Opening balance: "abc" is not a number. Type digits, grouped like 3,00,000 or 300,000 if you wish.'],
  ])("%s gives %s", (_, rows, message) => {
    expect(balanceProblem(rows)).toBe(message);
  });
});

describe("PIN checks", () => {
  it.each([
    ["12345", "12345", "PIN must be 6 digits."],
    ["1234567", "1234567", "PIN must be 6 digits."],
    ["12a456", "12a456", "Numbers 0-9 only."],
    ["123456", "123457", "PINs do not match."],
    ["123456", "123456", null],
  ])("%s / %s gives %s", (pin, confirmation, message) => {
    expect(pinProblem(pin, confirmation)).toBe(message);
  });

  it("stops the finish with the first failing check and saves nothing", async () => {
    bridge = installFakeBridge();
    renderWizard();
    toSecurityStep();
    withPin("12ab34", "");
    expect(screen.getByTestId("wizard-pin")).toHaveValue("1234"); // letters never get in
    await launch();
    expect(screen.getByTestId("wizard-message")).toHaveTextContent("PIN must be 6 digits.");

    type("wizard-pin", "123456");
    type("wizard-pin-confirm", "123465");
    await launch();
    expect(screen.getByTestId("wizard-message")).toHaveTextContent("PINs do not match.");
    expect(bridge.calls).toHaveLength(0);
    expect(onCompleted).not.toHaveBeenCalled();
  });
});

describe("finishing", () => {
  it("previews the chosen currency's grouping", () => {
    renderWizard();
    expect(screen.getByTestId("wizard-preview")).toHaveTextContent("₹ 10,00,000.00");
    fireEvent.click(screen.getByTestId("wizard-currency-USD"));
    expect(screen.getByTestId("wizard-preview")).toHaveTextContent("$ 1,000,000.00");
  });

  it("saves currency, accounts in order, PIN, then re-loads, and records completion", async () => {
    bridge = installFakeBridge({ create_account: ({ payload }: Record<string, unknown>) => payload });
    renderWizard();
    fireEvent.click(screen.getByTestId("wizard-currency-EUR"));
    next();
    fireEvent.click(screen.getByTestId("wizard-account-savings-toggle"));
    type("wizard-account-savings-balance", "2500.75");
    type("wizard-account-cash-name", "   ");
    next();
    expect(screen.getByTestId("wizard-summary")).toHaveTextContent("EUR • 3 Account(s)"); // the blank row counts
    withPin("123456", "123456");
    await launch();
    await waitFor(() => expect(onClose).toHaveBeenCalled());

    const saves = bridge.calls.filter((call) => ["set_base_currency", "create_account", "set_initial_pin"].includes(call.cmd));
    expect(saves).toEqual([
      { cmd: "set_base_currency", args: { newCurrency: "EUR" } },
      {
        cmd: "create_account",
        args: { payload: { name: "Bank Account", type: "bank", currency: "EUR", opening_balance: 0, color: "#3b82f6", icon: "Building2" } },
      },
      {
        cmd: "create_account",
        args: { payload: { name: "Savings", type: "investment", currency: "EUR", opening_balance: 2500.75, color: "#8b5cf6", icon: "PiggyBank" } },
      },
      { cmd: "set_initial_pin", args: { pin: "123456" } },
    ]);
    // Today's snapshot, taken at the start before these accounts existed, is taken again with them.
    const commands = bridge.commands();
    expect(commands.indexOf("record_net_worth_snapshot")).toBeGreaterThan(commands.indexOf("set_initial_pin"));
    const after = commands.slice(commands.indexOf("record_net_worth_snapshot") + 1);
    expect(new Set(after)).toEqual(new Set(["get_accounts", "get_month_summary", "get_net_worth_summary", "get_net_worth_history"]));
    expect(localStorage.getItem(STORAGE_KEYS.numberFormat)).toBe("international");
    expect(localStorage.getItem(STORAGE_KEYS.wizardCompleted)).toBe("true");
    expect(onCompleted.mock.invocationCallOrder[0]).toBeLessThan(onClose.mock.invocationCallOrder[0]);
  });

  it("reads opening balances grouped as the program shows them, and refuses one that is no number", async () => {
    bridge = installFakeBridge({ create_account: ({ payload }: Record<string, unknown>) => payload });
    renderWizard();
    next();
    type("wizard-account-bank-balance", "12,34,56,789.00");
    type("wizard-account-cash-balance", "1,2,3");
    next();
    expect(screen.getByTestId("wizard-step")).toHaveTextContent("Step 2 of 3");
    expect(screen.getByTestId("wizard-message")).toHaveTextContent('Cash Wallet: "1,2,3" is not a number.');
    type("wizard-account-cash-balance", "125,000.50");
    expect(screen.queryByTestId("wizard-message")).toBeNull();
    next();
    await launch();
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const balances = bridge.calls
      .filter((call) => call.cmd === "create_account")
      .map((call) => (call.args.payload as { opening_balance: number }).opening_balance);
    expect(balances).toEqual([123456789, 125000.5]);
  });

  it("after a failure part-way, a retry does not create the accounts already made", async () => {
    let refused = false;
    bridge = installFakeBridge({
      create_account: ({ payload }: Record<string, unknown>) => {
        if ((payload as { name: string }).name === "Cash Wallet" && !refused) {
          refused = true;
          throw "database is locked";
        }
        return payload;
      },
    });
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    renderWizard();
    toSecurityStep();

    await launch();
    expect(await screen.findByTestId("wizard-message")).toHaveTextContent("Failed to save settings. Please try again.");
    expect(logged).toHaveBeenCalledWith("Wizard error:", expect.anything());
    expect(screen.getByTestId("wizard-step")).toHaveTextContent("Step 3 of 3");
    expect(onCompleted).not.toHaveBeenCalled();

    await launch();
    await waitFor(() => expect(onCompleted).toHaveBeenCalled());
    const created = bridge.calls
      .filter((call) => call.cmd === "create_account")
      .map((call) => (call.args.payload as { name: string }).name);
    expect(created).toEqual(["Bank Account", "Cash Wallet", "Cash Wallet"]);
    expect(bridge.commands().filter((cmd) => cmd === "set_base_currency")).toHaveLength(2);
  });
});
