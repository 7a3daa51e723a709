import { beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { useAppStore, type BillReminder } from "../store";
import { Sidebar } from "./Sidebar";
import { resetStore, settingsWith } from "../test/testStore";

const PAGE_LABELS = [
  "Dashboard",
  "Transactions",
  "Accounts",
  "Categories",
  "Budgets",
  "Financial Goals",
  "Bills",
  "Shopping List",
  "Warranties",
  "CSV Import",
  "Recurring Rules",
  "Investments",
  "Debts & Loans",
  "Calculators",
  "Reports",
  "Settings",
];

function renderSidebar(callbacks: Partial<Parameters<typeof Sidebar>[0]> = {}) {
  render(<Sidebar onOpenQuickTransaction={vi.fn()} onOpenCommandPalette={vi.fn()} {...callbacks} />);
  return within(screen.getByRole("navigation"));
}

const reminder = (bill_id: number) => ({ bill_id }) as BillReminder;

beforeEach(() => resetStore({ settings: settingsWith({ base_currency: "EUR" }) }));

describe("page list", () => {
  it("lists the sixteen pages in order and highlights only the active one", () => {
    useAppStore.setState({ activeTab: "investments" });
    const nav = renderSidebar();
    const entries = nav.getAllByRole("button");
    expect(entries.map((entry) => entry.textContent)).toEqual(PAGE_LABELS);

    const highlighted = entries.filter((entry) => /\bbg-purple-/.test(entry.className));
    expect(highlighted).toEqual([nav.getByRole("button", { name: "Investments" })]);
    expect(highlighted[0]).toHaveAttribute("aria-current", "page");
  });

  it("switches the page through the store", () => {
    const nav = renderSidebar();
    fireEvent.click(nav.getByRole("button", { name: "Debts & Loans" }));
    expect(useAppStore.getState().activeTab).toBe("debts");
    expect(nav.getByRole("button", { name: "Debts & Loans" })).toHaveAttribute("aria-current", "page");
  });

  it("badges Bills with the number of reminders, and not at all without any", () => {
    const nav = renderSidebar();
    expect(nav.getByRole("button", { name: "Bills" }).textContent).toBe("Bills");
    act(() => useAppStore.setState({ billReminders: [reminder(1), reminder(2), reminder(3)] }));
    expect(nav.getByRole("button", { name: /Bills/ }).textContent).toBe("Bills3");
  });
});

describe("header and footer", () => {
  it("offers the lock only with a PIN", () => {
    const lockApp = vi.fn();
    resetStore({ settings: settingsWith({ has_pin: false }), lockApp });
    renderSidebar();
    expect(screen.queryByTitle("Lock Tavrine (Ctrl+L)")).toBeNull();

    act(() => useAppStore.setState({ settings: settingsWith({ has_pin: true }) }));
    fireEvent.click(screen.getByTitle("Lock Tavrine (Ctrl+L)"));
    expect(lockApp).toHaveBeenCalledTimes(1);
  });

  it("names the base currency and follows its change", () => {
    renderSidebar();
    expect(screen.getByText("EUR Mode")).toBeInTheDocument();
    act(() => useAppStore.setState({ settings: settingsWith({ base_currency: "USD" }) }));
    expect(screen.getByText("USD Mode")).toBeInTheDocument();
    expect(screen.getByText("USD")).toBeInTheDocument();
  });

  it.each([
    { theme: "light", label: "Day Mode", tooltip: "Switch to Night Mode (Dark)", next: "dark" },
    { theme: "dark", label: "Night Mode", tooltip: "Switch to Day Mode (Light)", next: "light" },
  ] as const)("in $theme mode the switch reads $label and asks for $next", ({ theme, label, tooltip, next }) => {
    const setTheme = vi.fn(async () => {});
    resetStore({ settings: settingsWith({}), theme, setTheme });
    renderSidebar();
    const toggle = screen.getByTitle(tooltip);
    expect(toggle).toHaveTextContent(label);
    fireEvent.click(toggle);
    expect(setTheme).toHaveBeenCalledWith(next);
  });

  it("hands the two global actions to the root", () => {
    const onOpenQuickTransaction = vi.fn();
    const onOpenCommandPalette = vi.fn();
    renderSidebar({ onOpenQuickTransaction, onOpenCommandPalette });
    fireEvent.click(screen.getByRole("button", { name: /New Transaction/ }));
    fireEvent.click(screen.getByRole("button", { name: /Command Palette/ }));
    expect(onOpenQuickTransaction).toHaveBeenCalledTimes(1);
    expect(onOpenCommandPalette).toHaveBeenCalledTimes(1);
  });
});
