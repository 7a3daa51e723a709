import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { STORAGE_KEYS } from "../format";
import { useAppStore, type Account, type AppStore } from "../store";
import { AppRoot } from "./AppRoot";
import { startAppEarly } from "./earlyStart";
import { startFontWarmUp } from "./fontWarmUp";
import { ErrorBoundary } from "./ErrorBoundary";
import { autoLockDelayMs } from "./hooks/useAutoLock";
import { makeTransaction } from "../test/records";
import { resetStore, settingsWith } from "../test/testStore";
import { installFakeBridge, removeFakeBridge } from "../test/fakeBridge";

const unlocked = (overrides: Partial<AppStore> = {}): Partial<AppStore> => ({
  isLoading: false,
  isUnlocked: true,
  settings: settingsWith({ has_pin: true }),
  accounts: [{ id: 1 } as Account],
  ...overrides,
});

function ctrl(key: string, init: KeyboardEventInit = {}) {
  fireEvent.keyDown(window, { key, ctrlKey: true, ...init });
}

const dialog = (name: string) => screen.queryByRole("dialog", { name });

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("screen choice", () => {
  it.each([
    {
      name: "a start-up error wins over everything",
      state: { startupError: "unable to open database file", isLoading: false, isUnlocked: true },
      shows: "Tavrine could not open your database",
    },
    { name: "loading shows the splash", state: { isLoading: true }, shows: "Starting Tavrine..." },
    {
      name: "locked shows the PIN screen",
      state: { isLoading: false, isUnlocked: false, settings: settingsWith({ has_pin: true }) },
      shows: "Enter your 6-digit PIN to unlock",
    },
    { name: "unlocked shows the main layout", state: unlocked(), shows: "Debts & Loans" },
  ])("$name", ({ state, shows }) => {
    resetStore(state);
    render(<AppRoot />);
    expect(screen.getByText(shows)).toBeInTheDocument();
    expect(screen.queryByRole("navigation") !== null).toBe(shows === "Debts & Loans");
  });

  it("shows the start-up error's text and starts the store exactly once", () => {
    resetStore({ startupError: "disk I/O error", isLoading: false });
    render(<AppRoot />);
    expect(screen.getByText("disk I/O error")).toBeInTheDocument();
    expect(useAppStore.getState().initApp).toHaveBeenCalledTimes(1);
  });

  it("does not start the store again when the main module has started it", () => {
    resetStore({ isLoading: true });
    startAppEarly();
    render(<AppRoot />);
    expect(screen.getByText("Starting Tavrine...")).toBeInTheDocument();
    expect(useAppStore.getState().initApp).toHaveBeenCalledTimes(1);
  });

  it("draws the first page in steps even when the start-up was through before the splash was committed", () => {
    const setDrawingFirstScreen = vi.fn();
    resetStore(unlocked({ setDrawingFirstScreen }));
    render(<AppRoot />);
    expect(screen.getByTestId("dashboard-page")).toHaveAttribute("aria-busy", "true");
    expect(setDrawingFirstScreen).toHaveBeenCalledWith(true);
  });

  it("ends the main module's font look-ups when the start-up was through before the splash was committed", () => {
    resetStore(unlocked());
    startFontWarmUp();
    const lookUps = () => document.body.querySelector(':scope > [aria-hidden="true"][style*="contain: strict"]');
    expect(lookUps()).not.toBeNull();
    render(<AppRoot />);
    expect(screen.getByTestId("dashboard-page")).toBeInTheDocument();
    expect(lookUps()).toBeNull();
  });

  it("loads a page module on demand and keeps the page across lock and unlock", async () => {
    resetStore(unlocked());
    render(<AppRoot />);
    act(() => useAppStore.getState().setActiveTab("reports"));
    expect(await screen.findByRole("heading", { name: "Financial Reports & Analytics" })).toBeInTheDocument();
    act(() => useAppStore.getState().lockApp());
    expect(screen.queryByRole("navigation")).toBeNull();
    act(() => useAppStore.setState({ isUnlocked: true }));
    expect(await screen.findByRole("heading", { name: "Financial Reports & Analytics" })).toBeInTheDocument();
  });
});

describe("a page whose collections are on their way", () => {
  it("shows the page area's loading state until they are in, then the page", async () => {
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    installFakeBridge({ get_transactions: [makeTransaction(2), makeTransaction(1)] });
    resetStore(unlocked({ collectionsArriving: ["transactions"], activeTab: "transactions" }));
    render(<AppRoot />);
    expect(screen.getByTestId("page-loading")).toBeInTheDocument();
    expect(screen.queryByTestId("totals-count")).toBeNull();
    await act(() => useAppStore.getState().loadTransactions());
    act(() => useAppStore.setState({ collectionsArriving: [] }));
    expect(await screen.findByTestId("totals-count")).toHaveTextContent("2 txns");
    removeFakeBridge();
    expect(screen.queryByTestId("page-loading")).toBeNull();
  });
});

describe("keyboard shortcuts", () => {
  beforeEach(() => localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true"));

  it("toggle the palette, open the form and close both with Escape", () => {
    resetStore(unlocked());
    render(<AppRoot />);
    ctrl("k");
    expect(dialog("Command Palette")).not.toBeNull();
    ctrl("K");
    expect(dialog("Command Palette")).toBeNull();

    fireEvent.keyDown(window, { key: "n", metaKey: true });
    ctrl("k");
    expect(dialog("New Transaction")).not.toBeNull();
    expect(dialog("Command Palette")).not.toBeNull();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(dialog("New Transaction")).toBeNull();
    expect(dialog("Command Palette")).toBeNull();
  });

  it("give the focus back to what had it before the palette once the form the palette opened closes", () => {
    resetStore(unlocked());
    render(<AppRoot />);
    const opener = screen.getByRole("button", { name: /Debts & Loans/ });
    opener.focus();
    ctrl("k");
    fireEvent.click(within(dialog("Command Palette")!).getByText("New Transaction"));
    expect(dialog("Command Palette")).toBeNull();
    expect(dialog("New Transaction")).toContainElement(document.activeElement as HTMLElement);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(dialog("New Transaction")).toBeNull();
    expect(opener).toHaveFocus();
  });

  it("lock with Ctrl+L only when a PIN exists", () => {
    resetStore(unlocked({ settings: settingsWith({ has_pin: false }) }));
    render(<AppRoot />);
    ctrl("l");
    expect(useAppStore.getState().isUnlocked).toBe(true);

    act(() => useAppStore.setState({ settings: settingsWith({ has_pin: true }) }));
    ctrl("k");
    ctrl("l");
    expect(useAppStore.getState().isUnlocked).toBe(false);
    expect(screen.getByText("Enter your 6-digit PIN to unlock")).toBeInTheDocument();
    act(() => useAppStore.setState({ isUnlocked: true }));
    expect(dialog("Command Palette")).toBeNull(); // locking closed it
  });

  it("do nothing while the wizard is open", () => {
    localStorage.removeItem(STORAGE_KEYS.wizardCompleted);
    resetStore(unlocked({ accounts: [] }));
    render(<AppRoot />);
    expect(dialog("Quick Setup")).not.toBeNull(); // first use: no account, wizard never completed
    ctrl("k");
    ctrl("n");
    ctrl("l");
    expect(dialog("Command Palette")).toBeNull();
    expect(dialog("New Transaction")).toBeNull();
    expect(useAppStore.getState().isUnlocked).toBe(true);
    // Escape does nothing either, in the wizard's own field.
    expect(dialog("Quick Setup")).toContainElement(document.activeElement as HTMLElement);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(dialog("Quick Setup")).not.toBeNull();
  });

  it("put the focus in the form that Ctrl+N opens, and leave a date field's Escape to the field", () => {
    resetStore(unlocked());
    render(<AppRoot />);
    ctrl("n");
    expect(dialog("New Transaction")).toContainElement(document.activeElement as HTMLElement);
    fireEvent.change(screen.getByTestId("txn-note"), { target: { value: "Lunch" } });
    fireEvent.keyDown(screen.getByTestId("txn-date"), { key: "Escape" });
    expect(screen.getByTestId("txn-note")).toHaveValue("Lunch");
    fireEvent.keyDown(screen.getByTestId("txn-note"), { key: "Escape" });
    expect(dialog("New Transaction")).toBeNull();
  });
});

describe("wizard on first use", () => {
  it.each([
    { name: "opens without accounts and without completion", completed: null, accounts: 0, opens: true },
    { name: "stays shut once completed", completed: "true", accounts: 0, opens: false },
    { name: "stays shut with an account", completed: null, accounts: 1, opens: false },
  ])("$name", ({ completed, accounts, opens }) => {
    if (completed) localStorage.setItem(STORAGE_KEYS.wizardCompleted, completed);
    resetStore(unlocked({ accounts: Array.from({ length: accounts }, (_, id) => ({ id }) as Account) }));
    render(<AppRoot />);
    expect(dialog("Quick Setup") !== null).toBe(opens);
  });

  it("opens on the settings page's request", () => {
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    resetStore(unlocked());
    render(<AppRoot />);
    act(() => void window.dispatchEvent(new Event("open_tavrine_wizard")));
    expect(dialog("Quick Setup")).not.toBeNull();
  });
});

describe("auto-lock", () => {
  it.each([
    { stored: null, ms: 5 * 60_000 },
    { stored: "1", ms: 60_000 },
    { stored: " 30", ms: 30 * 60_000 },
    { stored: "15min", ms: 15 * 60_000 },
    { stored: "0", ms: null },
    { stored: "-5", ms: null },
    { stored: "never", ms: null },
  ])("reads $stored as $ms ms", ({ stored, ms }) => {
    expect(autoLockDelayMs(stored)).toBe(ms);
  });

  it("locks after the idle time, which each activity restarts", () => {
    vi.useFakeTimers();
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    localStorage.setItem(STORAGE_KEYS.autolockMinutes, "1");
    resetStore(unlocked());
    render(<AppRoot />);
    act(() => vi.advanceTimersByTime(50_000));
    fireEvent.mouseMove(window);
    act(() => vi.advanceTimersByTime(50_000));
    expect(useAppStore.getState().isUnlocked).toBe(true);
    act(() => vi.advanceTimersByTime(10_000));
    expect(useAppStore.getState().isUnlocked).toBe(false);
  });

  it("never runs without a PIN", () => {
    vi.useFakeTimers();
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    resetStore(unlocked({ settings: settingsWith({ has_pin: false }) }));
    render(<AppRoot />);
    act(() => vi.advanceTimersByTime(60 * 60_000));
    expect(useAppStore.getState().isUnlocked).toBe(true);
  });
});

describe("privacy shield", () => {
  it.each([
    { stored: "true", shielded: true },
    { stored: null, shielded: false },
    { stored: "yes", shielded: false },
  ])("with the preference $stored, leaving the window shields it: $shielded", ({ stored, shielded }) => {
    localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true");
    if (stored) localStorage.setItem(STORAGE_KEYS.blurOnUnfocus, stored);
    resetStore(unlocked());
    render(<AppRoot />);
    const shield = () => screen.queryByText("Privacy Shield Active (Window Unfocused)");
    fireEvent.blur(window);
    expect(shield() !== null).toBe(shielded);
    fireEvent.focus(window);
    expect(shield()).toBeNull();
  });
});

describe("error boundary", () => {
  it("replaces the interface with the error and a reload button", () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    function Broken(): never {
      throw new Error("page exploded");
    }
    render(
      <ErrorBoundary>
        <Broken />
      </ErrorBoundary>,
    );
    expect(screen.getByRole("heading", { name: "Something went wrong" })).toBeInTheDocument();
    expect(screen.getByText("Error: page exploded")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Reload App" })).toBeInTheDocument();
    vi.mocked(console.error).mockRestore();
  });
});

describe("a lock and what the user was typing", () => {
  beforeEach(() => localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true"));

  const openWizardAtAccounts = () => {
    act(() => void window.dispatchEvent(new Event("open_tavrine_wizard")));
    fireEvent.click(screen.getByTestId("wizard-next"));
    const name = screen.getByTestId("wizard-account-cash-name");
    fireEvent.change(name, { target: { value: "Wallet money" } });
    name.focus();
    return name;
  };
  // The unlock reads every collection again.
  const unlock = () => act(() => useAppStore.setState({ isUnlocked: true, collectionsArriving: ["accounts", "transactions"] }));

  // The wizard holds Ctrl+L back (the keyboard's way is taken through a page's dialog end to end).
  it.each([
    { way: "a lock from the settings or the palette", lock: () => act(() => useAppStore.getState().lockApp()) },
    { way: "the auto-lock", lock: () => act(() => vi.advanceTimersByTime(60_000)) },
  ])("keeps an open dialog, its text and its focus across $way, with nothing of it reachable meanwhile", ({ lock }) => {
    vi.useFakeTimers();
    localStorage.setItem(STORAGE_KEYS.autolockMinutes, "1");
    resetStore(unlocked());
    render(<AppRoot />);
    openWizardAtAccounts();
    lock();

    expect(useAppStore.getState().isUnlocked).toBe(false);
    expect(screen.getByText("Enter your 6-digit PIN to unlock")).toBeInTheDocument();
    expect(dialog("Quick Setup")).toBeNull(); // out of the accessibility tree
    expect(screen.getByTestId("wizard-account-cash-name").closest("[inert]")).toHaveAttribute("hidden");
    expect(document.activeElement).toBe(document.body);

    unlock();
    expect(dialog("Quick Setup")).not.toBeNull();
    expect(screen.getByTestId("wizard-account-cash-name")).toHaveValue("Wallet money");
    expect(screen.getByTestId("wizard-account-cash-name")).toHaveFocus();
  });

  it("closes the transaction form for good when the palette locks, and keeps shortcuts pressed on the lock screen", () => {
    resetStore(unlocked());
    render(<AppRoot />);
    ctrl("n");
    fireEvent.change(screen.getByTestId("txn-note"), { target: { value: "Lunch" } });
    ctrl("k");
    fireEvent.click(within(dialog("Command Palette")!).getByText("Lock Vault Now"));
    expect(useAppStore.getState().isUnlocked).toBe(false);
    ctrl("k"); // on the lock screen: takes effect after the PIN
    unlock();
    expect(dialog("New Transaction")).toBeNull();
    expect(dialog("Command Palette")).toContainElement(document.activeElement as HTMLElement);
  });

  it("keeps a drawn page while the unlock reads its collections again", async () => {
    resetStore(unlocked({ activeTab: "reports" }));
    render(<AppRoot />);
    const heading = await screen.findByRole("heading", { name: "Financial Reports & Analytics" });
    act(() => useAppStore.getState().lockApp());
    unlock();
    expect(screen.queryByTestId("page-loading")).toBeNull();
    expect(heading).toBeVisible();
  });
});

describe("a focus whose control goes away", () => {
  beforeEach(() => localStorage.setItem(STORAGE_KEYS.wizardCompleted, "true"));

  it("lands on the page's heading after the one Escape that closes the form and the palette", () => {
    resetStore(unlocked());
    render(<AppRoot />);
    ctrl("n");
    ctrl("k");
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(dialog("Command Palette")).toBeNull();
    expect(dialog("New Transaction")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("heading", { level: 1 }));
  });

  it("lands on the wizard's first field when its Back button goes", async () => {
    resetStore(unlocked());
    render(<AppRoot />);
    act(() => void window.dispatchEvent(new Event("open_tavrine_wizard")));
    fireEvent.click(screen.getByTestId("wizard-next"));
    screen.getByTestId("wizard-back").focus();
    fireEvent.click(screen.getByTestId("wizard-back"));
    await waitFor(() => expect(screen.getByTestId("wizard-currency-select")).toHaveFocus());
  });
});
