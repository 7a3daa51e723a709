import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { STORAGE_KEYS } from "../format";
import type { AppStore, ExchangeRateItem } from "../store";
import { useAppStore } from "../store";
import { resetStore, settingsWith } from "../test/testStore";
import { SettingsPage } from "./SettingsPage";

function renderPage(overrides: Partial<AppStore> = {}) {
  const actions = {
    loadExchangeRates: vi.fn(async () => {}),
    loadBackups: vi.fn(async () => {}),
    setBaseCurrency: vi.fn(async () => {}),
    applyRegionalPaymentPresets: vi.fn(async () => {}),
    setExchangeRate: vi.fn(async () => {}),
    deleteExchangeRate: vi.fn(async () => {}),
    changePin: vi.fn(async () => {}),
    ...overrides,
  };
  resetStore({ settings: settingsWith({ base_currency: "INR" }), isUnlocked: true, isLoading: false, ...actions });
  const view = render(<SettingsPage />);
  return { ...actions, view };
}

const dialog = (name: string) => within(screen.getByRole("dialog", { name }));
const type = (testId: string, value: string) => fireEvent.change(screen.getByTestId(testId), { target: { value } });
const submit = (testId: string) => act(async () => void fireEvent.submit(screen.getByTestId(testId).closest("form")!));

beforeEach(() => localStorage.clear());
afterEach(() => vi.useRealTimers());

describe("settings page", () => {
  it("lays the blocks out in their order and loads rates and backups once", () => {
    const { loadExchangeRates, loadBackups } = renderPage();
    const order = Array.from(screen.getByTestId("settings-page").querySelectorAll(":scope > [data-testid]")).map((el) =>
      el.getAttribute("data-testid"),
    );
    expect(order).toEqual([
      "settings-about", "settings-updates", "settings-general", "settings-payment-methods", "settings-backups",
      "settings-exchange-rates", "settings-notifications", "settings-security", "settings-danger-zone", "settings-footer",
    ]);
    expect(loadExchangeRates).toHaveBeenCalledTimes(1);
    expect(loadBackups).toHaveBeenCalledTimes(1);
  });

  it("refuses a base currency that is not 3 or 4 letters, and saves it trimmed and upper-cased with the presets", async () => {
    const { setBaseCurrency, applyRegionalPaymentPresets } = renderPage();
    fireEvent.click(screen.getByTestId("settings-change-base-currency"));
    for (const code of ["x", "ab", "abcde", "abcdef", "XY1", "12", "U S"]) {
      type("base-currency-input", code);
      await submit("base-currency-input");
      expect(dialog("Change Base Currency").getByRole("alert")).toHaveTextContent("Currency must be 3-4 letters (e.g. INR, USD, EUR)");
    }
    expect(setBaseCurrency).not.toHaveBeenCalled();

    fireEvent.click(screen.getByTestId("base-currency-option-JPY"));
    expect(screen.getByTestId("base-currency-number-hint")).toHaveTextContent(
      "Number system will adapt automatically to International Millions (1,000,000) with 0 decimals.",
    );
    type("base-currency-input", " eur ");
    await submit("base-currency-input");
    expect(setBaseCurrency).toHaveBeenCalledWith("EUR");
    expect(applyRegionalPaymentPresets).toHaveBeenCalledWith("EUR");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("refuses unusable rates with the page's own texts", async () => {
    const { setExchangeRate } = renderPage();
    fireEvent.click(screen.getByTestId("settings-add-rate"));
    expect(screen.getByTestId("rate-from")).toHaveValue("USD");
    expect(screen.getByTestId("rate-to")).toHaveValue("INR");
    for (const [from, to, rate, text] of [
      ["  ", "INR", "85", "Both currency codes are required"],
      ["usd ", " USD", "85", "Currencies must be different"],
      ["USD", "INR", "0", "Rate must be greater than zero"],
    ]) {
      type("rate-from", from);
      type("rate-to", to);
      type("rate-value", rate);
      await submit("rate-value");
      expect(dialog("Set Exchange Rate").getByRole("alert")).toHaveTextContent(text);
    }
    expect(setExchangeRate).not.toHaveBeenCalled();
    type("rate-from", "eur");
    type("rate-value", "90.5");
    await submit("rate-value");
    expect(setExchangeRate).toHaveBeenCalledWith({ from_currency: "EUR", to_currency: "INR", rate: 90.5 });
  });

  it("shows stored rates with four decimals and a blank for the T", () => {
    const rates = [{ id: 3, from_currency: "USD", to_currency: "INR", rate: 85, updated_at: "2024-03-05T10:20:00" }] as ExchangeRateItem[];
    renderPage({ exchangeRates: rates });
    const row = within(screen.getByTestId("rate-row-USD-INR"));
    expect(row.getByText("1 USD = 85.0000 INR")).toBeInTheDocument();
    expect(row.getByText("2024-03-05 10:20:00")).toBeInTheDocument();
  });

  it("checks a new PIN before the back end sees it, then closes 1200 ms after success", async () => {
    const { changePin } = renderPage();
    fireEvent.click(screen.getByTestId("settings-change-pin"));
    type("pin-current", "111111");
    for (const [pin, confirmation, text] of [
      ["12345", "12345", "New PIN must be exactly 6 digits"],
      ["12345a", "12345a", "New PIN must be exactly 6 digits"],
      ["123456", "123450", "New PIN and confirmation do not match"],
    ]) {
      type("pin-new", pin);
      type("pin-confirm", confirmation);
      await submit("pin-new");
      expect(dialog("Change Security PIN").getByRole("alert")).toHaveTextContent(text);
    }
    expect(changePin).not.toHaveBeenCalled();

    vi.useFakeTimers();
    type("pin-confirm", "123456");
    await submit("pin-new");
    expect(changePin).toHaveBeenCalledWith({ current_pin: "111111", new_pin: "123456" });
    expect(screen.getByText("PIN updated successfully!")).toBeInTheDocument();
    act(() => vi.advanceTimersByTime(1199));
    expect(screen.queryByRole("dialog")).not.toBeNull();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("leads from the category row, with its text and tag icon, to the categories page", () => {
    renderPage();
    const row = within(screen.getByTestId("settings-category-management"));
    row.getByText("Organize income and expense categories, subcategories, and colors");
    const button = row.getByRole("button", { name: "Manage Categories" });
    expect(button.querySelector("svg")).toHaveClass("lucide-tag");
    fireEvent.click(button);
    expect(useAppStore.getState().activeTab).toBe("categories");
  });

  it.each([
    ["nothing stored", null, ["5"]],
    ["a stored choice", "30", ["30"]],
    ["a hand-edited text", "soon", []],
  ])("marks the auto-lock choice for %s", (_, stored, pressed) => {
    if (stored !== null) localStorage.setItem(STORAGE_KEYS.autolockMinutes, stored);
    renderPage();
    const choices = screen.getAllByTestId(/^settings-autolock-\d+$/);
    const marked = choices.filter((choice) => choice.getAttribute("aria-pressed") === "true");
    expect(marked.map((choice) => choice.dataset.testid?.replace("settings-autolock-", ""))).toEqual(pressed);
  });

  it("stores the auto-lock minutes and the blur shield", () => {
    localStorage.setItem(STORAGE_KEYS.autolockMinutes, "15");
    renderPage();
    expect(screen.getByTestId("settings-autolock-15")).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(screen.getByTestId("settings-autolock-0"));
    expect(localStorage.getItem(STORAGE_KEYS.autolockMinutes)).toBe("0");
    fireEvent.click(screen.getByTestId("settings-blur-shield-toggle"));
    expect(localStorage.getItem(STORAGE_KEYS.blurOnUnfocus)).toBe("true");
    expect(screen.getByTestId("settings-blur-shield-toggle")).toHaveTextContent("Enabled");
  });
});
