import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { useAppStore, type PinVerifyResult } from "../store";
import { PinLockScreen } from "./PinLockScreen";
import { resetStore, settingsWith } from "../test/testStore";

function press(key: string, init: KeyboardEventInit = {}) {
  fireEvent.keyDown(window, { key, ...init });
}

function typeDigits(digits: string) {
  for (const digit of digits) press(digit);
}

/** Lets pending store calls answer and their results render. */
async function settle() {
  await act(async () => {});
}

function storeError(text: string) {
  useAppStore.setState({ error: text });
}

function filledDots(): number {
  return screen.getByTestId("pin-dots").querySelectorAll('[data-filled="true"]').length;
}

function verifyResult(overrides: Partial<PinVerifyResult>): PinVerifyResult {
  return { valid: false, lockout_seconds: 0, remaining_attempts: 0, ...overrides };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("create mode", () => {
  beforeEach(() => resetStore({ settings: settingsWith({ has_pin: false }) }));

  it("asks twice, starts over on a mismatch and sends the PIN once both agree", async () => {
    const setPin = vi.fn(async () => {});
    resetStore({ settings: settingsWith({ has_pin: false }), setPin });
    render(<PinLockScreen />);
    expect(screen.getByText("Set your 6-digit Master PIN")).toBeInTheDocument();

    typeDigits("1234567"); // the seventh digit is ignored
    expect(filledDots()).toBe(6);
    act(() => vi.advanceTimersByTime(200));
    expect(screen.getByText("Confirm your 6-digit Master PIN")).toBeInTheDocument();
    expect(filledDots()).toBe(0);

    typeDigits("123457");
    expect(screen.getByText("PINs do not match. Let's start over.")).toBeInTheDocument();
    expect(screen.getByText("Set your 6-digit Master PIN")).toBeInTheDocument();
    expect(filledDots()).toBe(0);
    expect(setPin).not.toHaveBeenCalled();

    typeDigits("246810");
    act(() => vi.advanceTimersByTime(200));
    typeDigits("246810");
    await settle();
    expect(setPin).toHaveBeenCalledExactlyOnceWith("246810");
  });

  it("shows the back end's refusal and returns to the first step", async () => {
    const setPin = vi.fn(async () => {
      throw new Error("A PIN is already configured. Use PIN verification or reset.");
    });
    resetStore({ settings: settingsWith({ has_pin: false }), setPin });
    render(<PinLockScreen />);
    typeDigits("111111");
    act(() => vi.advanceTimersByTime(200));
    typeDigits("111111");
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("A PIN is already configured. Use PIN verification or reset.");
    expect(screen.getByText("Set your 6-digit Master PIN")).toBeInTheDocument();
    expect(filledDots()).toBe(0);
  });

  it("goes back to the first entry with Change PIN, and a shortened entry does not move on", () => {
    render(<PinLockScreen />);
    typeDigits("123456");
    press("Backspace");
    act(() => vi.advanceTimersByTime(500));
    expect(screen.getByText("Set your 6-digit Master PIN")).toBeInTheDocument();
    expect(filledDots()).toBe(5);

    typeDigits("6");
    act(() => vi.advanceTimersByTime(200));
    fireEvent.click(screen.getByRole("button", { name: "Change PIN" }));
    expect(screen.getByText("Set your 6-digit Master PIN")).toBeInTheDocument();
    expect(filledDots()).toBe(0);
  });
});

describe("unlock mode", () => {
  function renderWithResults(...results: PinVerifyResult[]) {
    const unlockApp = vi.fn<(pin: string) => Promise<PinVerifyResult>>();
    for (const result of results) unlockApp.mockResolvedValueOnce(result);
    resetStore({ settings: settingsWith({ has_pin: true }), unlockApp });
    render(<PinLockScreen />);
    return unlockApp;
  }

  it("sends the sixth digit at once and counts the attempts left", async () => {
    const unlockApp = renderWithResults(
      verifyResult({ remaining_attempts: 2 }),
      verifyResult({ remaining_attempts: 1 }),
    );
    expect(screen.getByText("Enter your 6-digit PIN to unlock")).toBeInTheDocument();

    typeDigits("000000");
    await settle();
    expect(unlockApp).toHaveBeenCalledWith("000000");
    expect(screen.getByRole("alert")).toHaveTextContent("Incorrect PIN. 2 attempts remaining.");
    expect(filledDots()).toBe(0);
    expect(screen.getByTestId("pin-dots")).toHaveClass("animate-shake");

    typeDigits("000001");
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("Incorrect PIN. 1 attempt remaining.");
  });

  it("keeps the dots filled and the keypad disabled while the check runs", async () => {
    let answer: (result: PinVerifyResult) => void = () => {};
    const unlockApp = vi.fn(() => new Promise<PinVerifyResult>((resolve) => (answer = resolve)));
    resetStore({ settings: settingsWith({ has_pin: true }), unlockApp });
    render(<PinLockScreen />);
    typeDigits("1234567");
    expect(filledDots()).toBe(6);
    expect(screen.getByRole("button", { name: "5" })).toBeDisabled();
    expect(unlockApp).toHaveBeenCalledTimes(1);
    await act(async () => answer(verifyResult({ valid: true })));
  });

  it("counts a lock-out down second by second with the keypad blocked", async () => {
    const unlockApp = renderWithResults(verifyResult({ lockout_seconds: 30 }));
    typeDigits("999999");
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("Lockout active. Try again in 30s");
    expect(screen.getByRole("button", { name: "1" })).toBeDisabled();

    act(() => vi.advanceTimersByTime(1000));
    expect(screen.getByRole("alert")).toHaveTextContent("Lockout active. Try again in 29s");

    typeDigits("12");
    press("Escape");
    expect(filledDots()).toBe(0);

    for (let i = 0; i < 29; i++) act(() => vi.advanceTimersByTime(1000));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(screen.getByRole("button", { name: "1" })).toBeEnabled();
    expect(unlockApp).toHaveBeenCalledTimes(1);
  });

  it("shows the store's error when the check itself failed", async () => {
    const unlockApp = vi.fn(async () => {
      storeError("No PIN has been configured yet");
      return verifyResult({});
    });
    resetStore({ settings: settingsWith({ has_pin: true }), unlockApp });
    render(<PinLockScreen />);
    typeDigits("123456");
    await settle();
    expect(screen.getByRole("alert")).toHaveTextContent("No PIN has been configured yet");
  });

  it("ignores auto-repeats and digits typed with a modifier", () => {
    renderWithResults();
    press("1", { repeat: true });
    press("2", { ctrlKey: true });
    press("3", { altKey: true });
    expect(filledDots()).toBe(0);
    press("4");
    press("5");
    press("Backspace");
    expect(filledDots()).toBe(1);
    press("Delete");
    expect(filledDots()).toBe(0);
    // Escape clears whatever was typed too.
    typeDigits("789");
    expect(filledDots()).toBe(3);
    press("Escape");
    expect(filledDots()).toBe(0);
  });
});

describe("WIPE DATA reset", () => {
  function openDialog(wipeData = vi.fn(async () => {})) {
    resetStore({ settings: settingsWith({ has_pin: true }), wipeData });
    render(<PinLockScreen />);
    fireEvent.click(screen.getByRole("button", { name: "Forgot your PIN?" }));
    return wipeData;
  }

  const wipeButton = () => screen.getByRole("button", { name: /Erase & Reset All Data/ });
  const confirmField = () => screen.getByPlaceholderText("Type WIPE DATA");

  it.each(["wipe data", "WIPE DATA ", " WIPE DATA", "WIPE  DATA", "WIPE"])(
    "stays disabled for %j",
    (text) => {
      openDialog();
      fireEvent.change(confirmField(), { target: { value: text } });
      expect(wipeButton()).toBeDisabled();
    },
  );

  it("wipes only after the exact confirmation", async () => {
    const wipeData = openDialog();
    fireEvent.change(confirmField(), { target: { value: "WIPE DATA" } });
    expect(wipeButton()).toBeEnabled();
    await act(async () => fireEvent.click(wipeButton()));
    expect(wipeData).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps the PIN untouched while open and closes on Escape with an empty field", () => {
    openDialog();
    expect(screen.getByRole("button", { name: "1" })).toBeDisabled();
    typeDigits("12");
    expect(filledDots()).toBe(0);
    fireEvent.change(confirmField(), { target: { value: "WIPE" } });
    fireEvent.keyDown(confirmField(), { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Forgot your PIN?" }));
    expect(confirmField()).toHaveValue("");
  });

  it("shows the wipe's failure on the lock screen", async () => {
    const wipeData = vi.fn(async () => {
      storeError("Failed to wipe database: disk full");
      throw new Error("Failed to wipe database: disk full");
    });
    openDialog(wipeData);
    fireEvent.change(confirmField(), { target: { value: "WIPE DATA" } });
    await act(async () => fireEvent.click(wipeButton()));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.getByRole("alert")).toHaveTextContent("Failed to wipe database: disk full");
  });
});
