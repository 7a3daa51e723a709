import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { STORAGE_KEYS } from "../format";
import { useAppStore, type Account, type InvestmentHolding } from "../store";
import { CommandPalette } from "./CommandPalette";
import { buildPaletteItems, matchPaletteItems } from "./CommandPaletteItems";
import { resetStore } from "../test/testStore";

const account = (id: number, name: string, over: Partial<Account> = {}): Account =>
  ({ id, name, type: "bank", currency: "INR", current_balance: 1500, is_archived: 0, ...over }) as Account;
const holding = (id: number, over: Partial<InvestmentHolding> = {}): InvestmentHolding =>
  ({ id, symbol: "ACME", name: "Acme Corp", asset_type: "stock", quantity: 1.5, last_price: 10, currency: "USD", is_archived: 0, ...over }) as InvestmentHolding;

const ACCOUNTS = [
  account(1, "Salary Bank"),
  account(2, "Pocket Money", { type: "cash" }),
  account(3, "Old Bank", { is_archived: 1 }),
  account(4, "Travel Card", { type: "credit_card", currency: "EUR" }),
];
const HOLDINGS = [holding(1), holding(2, { symbol: "GOLD", name: null, asset_type: "commodity" }), holding(3, { symbol: "GONE", is_archived: 1 })];

const ids = (query: string) => matchPaletteItems(buildPaletteItems("dark", ACCOUNTS, HOLDINGS), query).map((item) => item.id);

beforeEach(() => localStorage.clear());

describe("matching", () => {
  it.each(["", "   "])("shows the actions and the first six pages for %j", (query) => {
    expect(ids(query)).toEqual([
      "act-new-txn", "act-theme", "act-backup", "act-lock",
      "nav-dash", "nav-calc", "nav-txn", "nav-acc", "nav-inv", "nav-goals",
    ]);
  });

  it("lists every page through its category", () => {
    expect(ids("pages")).toEqual([
      "nav-dash", "nav-calc", "nav-txn", "nav-acc", "nav-inv", "nav-goals",
      "nav-budgets", "nav-bills", "nav-debts", "nav-recurring", "nav-reports", "nav-settings",
    ]);
  });

  it("matches the subtitle ignoring case and blanks, keeping the list's order", () => {
    expect(ids("  BANK ")).toEqual(["nav-acc", "acc-1"]);
    expect(ids("credit_card")).toEqual(["acc-4"]);
    expect(ids("no such thing")).toEqual([]);
  });

  it("leaves out archived entries and titles a nameless holding with its asset type", () => {
    const items = buildPaletteItems("dark", ACCOUNTS, HOLDINGS);
    const titles = items.filter((item) => item.category !== "Actions" && item.category !== "Pages").map((item) => item.title);
    expect(titles).toEqual(["Salary Bank", "Pocket Money", "Travel Card", "ACME - Acme Corp", "GOLD - commodity"]);
    expect(items.find((item) => item.id === "acc-2")?.subtitle).toBe("CASH • Balance: ₹1,500.00");
    expect(items.find((item) => item.id === "holding-1")?.subtitle).toBe("Qty: 1.5 • Last Price: $10.00");
  });

  it("masks the amounts in privacy mode and offers the other theme", () => {
    localStorage.setItem(STORAGE_KEYS.privacyMode, "true");
    const items = buildPaletteItems("light", ACCOUNTS, HOLDINGS);
    expect(items.find((item) => item.id === "acc-1")?.subtitle).toBe("BANK • Balance: ••••••");
    expect(items.find((item) => item.id === "act-theme")).toMatchObject({
      title: "Switch to Night Mode (Dark)", action: { kind: "setTheme", theme: "dark" },
    });
  });
});

describe("palette", () => {
  const onClose = vi.fn();
  const onOpenNewTransaction = vi.fn();

  function open(accounts: Account[] = ACCOUNTS, overrides: Parameters<typeof resetStore>[0] = {}) {
    onClose.mockClear();
    onOpenNewTransaction.mockClear();
    resetStore({ accounts, holdings: HOLDINGS, isUnlocked: true, isLoading: false, ...overrides });
    render(<CommandPalette isOpen onClose={onClose} onOpenNewTransaction={onOpenNewTransaction} />);
    return screen.getByTestId("command-palette-input");
  }
  const highlighted = () => screen.getAllByRole("option").findIndex((row) => row.getAttribute("aria-selected") === "true");

  it("wraps the highlight with the arrows and runs the highlighted entry on Enter", () => {
    const alphas = [1, 2, 3, 4, 5].map((id) => account(id, `Alpha ${id}`));
    const input = open(alphas);
    fireEvent.change(input, { target: { value: "alpha" } });
    expect(screen.getAllByRole("option")).toHaveLength(5);
    expect(highlighted()).toBe(0);
    fireEvent.keyDown(input, { key: "ArrowUp" });
    expect(highlighted()).toBe(4);
    fireEvent.keyDown(input, { key: "ArrowDown" });
    expect(highlighted()).toBe(0);
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(useAppStore.getState().activeTab).toBe("accounts");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("says when nothing matches, and Enter then does nothing", () => {
    const input = open();
    fireEvent.change(input, { target: { value: "zzz" } });
    expect(screen.getByText("No matching commands, accounts, or holdings found.")).toBeInTheDocument();
    fireEvent.keyDown(input, { key: "ArrowDown" });
    fireEvent.keyDown(input, { key: "Enter" });
    expect(onClose).not.toHaveBeenCalled();
  });

  it("switches the theme, closes on Escape and on the backdrop but not on the panel", () => {
    const input = open();
    fireEvent.click(screen.getByText("Switch to Day Mode (Light)"));
    expect(useAppStore.getState().setTheme).toHaveBeenCalledWith("light");
    fireEvent.keyDown(input, { key: "Escape" });
    const dialog = screen.getByRole("dialog", { name: "Command Palette" });
    fireEvent.click(within(dialog).getByText("Tavrine Command Launcher"));
    fireEvent.click(dialog);
    expect(onClose).toHaveBeenCalledTimes(3);
  });

  it("opens the transaction form after closing itself", () => {
    open();
    fireEvent.click(screen.getByText("New Transaction"));
    expect(onClose).toHaveBeenCalled();
    expect(onOpenNewTransaction).toHaveBeenCalledTimes(1);
  });

  it("tells the user when the instant backup fails", async () => {
    const alert = vi.spyOn(window, "alert").mockImplementation(() => {});
    open(ACCOUNTS, { createBackup: vi.fn(async () => Promise.reject(new Error("disk full"))) });
    await act(async () => {
      fireEvent.click(screen.getByText("Create Instant Backup"));
    });
    expect(onClose).toHaveBeenCalled();
    expect(alert).toHaveBeenCalledWith("Backup failed: disk full");
    alert.mockRestore();
  });
});
