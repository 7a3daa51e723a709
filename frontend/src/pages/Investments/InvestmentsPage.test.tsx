import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { setDateFormat } from "../../format";
import { useAppStore } from "../../store";
import type { InvestmentHolding } from "../../store/types";
import { TEST_SETTINGS, flush, installFakeBridge, removeFakeBridge, type FakeBridge } from "../../test/fakeBridge";
import { makeAccount, makeHolding } from "../../test/records";
import { resetStore } from "../../test/testStore";
import { InvestmentsPage } from "./InvestmentsPage";
import { chartTimeLabel } from "./PriceHistoryDialog";


const INR_BROKER = makeAccount(1, { name: "Zerodha", type: "investment", currency: "INR" });
const USD_BROKER = makeAccount(2, { name: "Binance", type: "investment", currency: "USD" });
const BANK = makeAccount(3, { name: "Bank", type: "bank" });
const APPLE = makeHolding(10, { symbol: "AAPL", currency: "USD", last_price: 190, base_current_value: 15770, days_since_update: 8 });
const TCS = makeHolding(11, { symbol: "TCS", last_price: 3500, unrealized_pnl: -20, unrealized_pnl_percent: -1.5 });

let bridge: FakeBridge;
let holdings: InvestmentHolding[];

function install(handlers: Record<string, unknown> = {}) {
  bridge = installFakeBridge({
    get_holdings: () => holdings,
    get_accounts: [INR_BROKER, USD_BROKER, BANK],
    get_portfolio_summary: {
      total_invested_base: 1000, total_current_value_base: 900, total_unrealized_pnl_base: -100,
      total_unrealized_pnl_percent: -10, holdings_count: 2,
    },
    get_net_worth_summary: null,
    ...handlers,
  });
}

const calls = (cmd: string) => bridge.calls.filter((call) => call.cmd === cmd).map((call) => call.args);
const settle = () => act(() => flush());
const row = (id: number) => screen.getAllByTestId("holding-row").find((r) => r.dataset.holdingId === String(id))!;

async function renderPage() {
  render(<InvestmentsPage />);
  await settle();
}

beforeEach(() => {
  localStorage.clear();
  holdings = [APPLE, TCS];
  install();
  resetStore();
  useAppStore.setState({ settings: TEST_SETTINGS });
});

afterEach(() => {
  removeFakeBridge();
  vi.restoreAllMocks();
});

describe("the page", () => {
  it("loads holdings, the summary and active accounts, and shows the rows with their figures", async () => {
    await renderPage();
    expect(calls("get_accounts")).toEqual([{ includeArchived: false }]);
    expect(bridge.commands()).toEqual(expect.arrayContaining(["get_holdings", "get_portfolio_summary"]));
    expect(screen.queryByTestId("investments-no-account")).not.toBeInTheDocument();

    expect(screen.getByTestId("portfolio-pnl").textContent).not.toContain("+");
    expect(screen.getByTestId("portfolio-pnl-percent")).toHaveTextContent("▼ -10.00%");
    expect(within(row(10)).getByTestId("holding-freshness")).toHaveTextContent("Stale (8d ago)");
    expect(within(row(10)).getByTestId("holding-base-value")).toHaveTextContent("≈ ₹15,770.00");
    expect(within(row(11)).queryByTestId("holding-base-value")).not.toBeInTheDocument();
    expect(within(row(11)).getByTestId("holding-pnl").textContent).not.toContain("+");
    expect(within(row(10)).getByTestId("holding-pnl").textContent).toContain("$"); // in the holding's own currency
  });

  it("with only archived holdings hides the allocation and shows the empty row until Archived is ticked", async () => {
    holdings = [{ ...TCS, is_archived: 1 }];
    install({ get_accounts: [BANK] });
    await renderPage();
    expect(screen.getByTestId("investments-no-account")).toHaveTextContent(
      'You do not have any Investment-type accounts created yet. Holdings must be linked to an investment account (e.g. "Zerodha", "Binance").',
    );
    expect(screen.queryByTestId("allocation-section")).not.toBeInTheDocument();
    expect(screen.getByTestId("holdings-empty")).toHaveTextContent("No investment holdings found matching your criteria.");
    fireEvent.click(screen.getByTestId("investments-archived"));
    expect(within(row(11)).getByTitle("Unarchive holding")).toBeInTheDocument();

    fireEvent.click(screen.getByTestId("investments-create-account"));
    expect(useAppStore.getState().activeTab).toBe("accounts");
  });

  it("asks before deleting and archives at once", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    await renderPage();
    fireEvent.click(within(row(11)).getByTestId("holding-delete"));
    expect(confirm).toHaveBeenCalledWith("Are you sure you want to delete TCS? All logged price history will also be deleted.");
    fireEvent.click(within(row(11)).getByTestId("holding-delete"));
    fireEvent.click(within(row(10)).getByTestId("holding-archive"));
    await settle();
    expect(calls("delete_holding")).toEqual([{ id: 11 }]);
    expect(calls("archive_holding")).toEqual([{ id: 10, isArchived: true }]);
  });
});

describe("the row price editor", () => {
  const openEditor = () => fireEvent.click(within(row(11)).getByTestId("holding-quick-price"));
  const editor = () => screen.queryByTestId("price-editor-input") as HTMLInputElement | null;

  it("closes without saving on a negative price", async () => {
    await renderPage();
    openEditor();
    expect(editor()!.value).toBe("3500");
    fireEvent.change(editor()!, { target: { value: "-5" } });
    fireEvent.click(screen.getByTestId("price-editor-confirm"));
    await settle();
    expect(editor()).toBeNull();
    expect(calls("update_holding_price")).toEqual([]);
  });

  it.each([
    { what: "letters", text: "abc" },
    { what: "nothing", text: "" },
    { what: "a grouping the program never writes", text: "1,70,0.00" },
    { what: "an exponent", text: "1e3" },
    { what: "digits past what a double holds", text: "9".repeat(400) },
  ])("stays open and says why on $what, until the text changes", async ({ text }) => {
    await renderPage();
    openEditor();
    fireEvent.change(editor()!, { target: { value: text } });
    fireEvent.keyDown(editor()!, { key: "Enter" });
    await settle();
    expect(screen.getByTestId("price-editor-error")).toHaveTextContent(`"${text}" is not a number.`);
    expect(editor()).toHaveAccessibleDescription(screen.getByTestId("price-editor-error").textContent!);
    expect(editor()!.value).toBe(text);
    expect(calls("update_holding_price")).toEqual([]);
    fireEvent.change(editor()!, { target: { value: "12" } });
    expect(screen.queryByTestId("price-editor-error")).toBeNull();
  });

  it.each([
    ["1,700.00", 1700],
    ["17,00,000.5", 1700000.5],
    [" 0 ", 0],
  ])("reads %j as the program writes amounts and saves %d", async (text, price) => {
    await renderPage();
    openEditor();
    fireEvent.change(editor()!, { target: { value: text } });
    fireEvent.click(screen.getByTestId("price-editor-confirm"));
    await settle();
    expect(calls("update_holding_price")).toEqual([{ payload: { holding_id: 11, price } }]);
    expect(editor()).toBeNull();
  });

  it("sends one price for a second Enter while the first is on its way", async () => {
    await renderPage();
    openEditor();
    fireEvent.change(editor()!, { target: { value: "3612.5" } });
    bridge.hold("update_holding_price");
    fireEvent.keyDown(editor()!, { key: "Enter" });
    await settle();
    expect(screen.getByTestId("price-editor-confirm")).toBeDisabled();
    fireEvent.keyDown(editor()!, { key: "Enter" });
    bridge.release();
    await settle();
    expect(calls("update_holding_price")).toEqual([{ payload: { holding_id: 11, price: 3612.5 } }]);
    expect(editor()).toBeNull();
  });

  it("saves on Enter and re-loads; a refusal keeps it open; Escape closes it", async () => {
    let refuse = false;
    install({
      update_holding_price: () => {
        if (refuse) throw "Holding not found";
        return null;
      },
    });
    await renderPage();
    openEditor();
    fireEvent.change(editor()!, { target: { value: "3612.5" } });
    const loadsBefore = calls("get_holdings").length;
    fireEvent.keyDown(editor()!, { key: "Enter" });
    await settle();
    expect(calls("update_holding_price")).toEqual([{ payload: { holding_id: 11, price: 3612.5 } }]);
    expect(calls("get_holdings").length).toBe(loadsBefore + 1);
    expect(editor()).toBeNull();

    refuse = true;
    openEditor();
    fireEvent.click(screen.getByTestId("price-editor-confirm"));
    await settle();
    expect(editor()).not.toBeNull();
    expect(useAppStore.getState().error).toBe("Holding not found");
    fireEvent.keyDown(editor()!, { key: "Escape" });
    expect(editor()).toBeNull();
  });
});

describe("the dialogs", () => {
  it("add: follows the chosen account's currency, shows the back end's refusal and keeps the input", async () => {
    install({
      create_holding: () => {
        throw "Holdings must be linked to an investment-type account";
      },
    });
    await renderPage();
    fireEvent.click(screen.getByTestId("investments-add"));
    const currency = screen.getByTestId("holding-add-currency") as HTMLInputElement;
    expect(currency.value).toBe("INR");
    fireEvent.change(screen.getByTestId("holding-add-account"), { target: { value: "2" } });
    expect(currency.value).toBe("USD");
    fireEvent.change(screen.getByTestId("holding-add-symbol"), { target: { value: "btc" } });
    expect((screen.getByTestId("holding-add-symbol") as HTMLInputElement).value).toBe("BTC");
    fireEvent.change(screen.getByTestId("holding-add-quantity"), { target: { value: "0.045" } });
    fireEvent.change(screen.getByTestId("holding-add-name"), { target: { value: "   " } });
    fireEvent.submit(screen.getByTestId("holding-add-symbol").closest("form")!);
    await settle();
    expect(calls("create_holding")).toEqual([
      {
        payload: {
          account_id: 2, asset_type: "stock", symbol: "BTC", name: null, quantity: 0.045, avg_buy_price: 0,
          currency: "USD", last_price: 0, notes: null,
        },
      },
    ]);
    expect(screen.getByTestId("holding-form-error")).toHaveTextContent("Holdings must be linked to an investment-type account");
    expect((screen.getByTestId("holding-add-symbol") as HTMLInputElement).value).toBe("BTC");
  });

  it("add: with no investment account the first check refuses before anything is sent", async () => {
    install({ get_accounts: [BANK] });
    await renderPage();
    fireEvent.click(screen.getByTestId("investments-add"));
    expect((screen.getByTestId("holding-add-account") as HTMLSelectElement).value).toBe("0");
    fireEvent.change(screen.getByTestId("holding-add-symbol"), { target: { value: "X" } });
    fireEvent.submit(screen.getByTestId("holding-add-symbol").closest("form")!);
    expect(screen.getByTestId("holding-form-error")).toHaveTextContent("Please select an investment account");
    expect(calls("create_holding")).toEqual([]);
  });

  it("edit: sends the changed fields with the loaded currency and closes", async () => {
    await renderPage();
    fireEvent.click(within(row(10)).getByTestId("holding-edit"));
    expect(screen.getByText("Edit Holding: AAPL")).toBeInTheDocument();
    fireEvent.change(screen.getByTestId("holding-edit-quantity"), { target: { value: "3" } });
    fireEvent.submit(screen.getByTestId("holding-edit-symbol").closest("form")!);
    await settle();
    expect(calls("update_holding")).toEqual([
      { id: 10, payload: { asset_type: "stock", symbol: "AAPL", name: null, quantity: 3, avg_buy_price: 100, currency: "USD", notes: null } },
    ]);
    expect(screen.queryByTestId("holding-edit-dialog")).not.toBeInTheDocument();
  });

  it("bulk: sends only the changed prices, and closes without a call when nothing changed", async () => {
    holdings = [APPLE, TCS, makeHolding(12, { symbol: "GONE", is_archived: 1 })];
    await renderPage();
    fireEvent.click(screen.getByTestId("investments-bulk"));
    const inputs = screen.getAllByTestId("bulk-price-input") as HTMLInputElement[];
    expect(inputs.map((input) => input.value)).toEqual(["190", "3500"]);
    fireEvent.click(screen.getByTestId("bulk-price-save"));
    await settle();
    expect(screen.queryByTestId("bulk-price-dialog")).not.toBeInTheDocument();
    expect(calls("bulk_update_holding_prices")).toEqual([]);

    fireEvent.click(screen.getByTestId("investments-bulk"));
    fireEvent.change(screen.getAllByTestId("bulk-price-input")[1], { target: { value: "3550" } });
    fireEvent.click(screen.getByTestId("bulk-price-save"));
    await settle();
    expect(calls("bulk_update_holding_prices")).toEqual([{ updates: [{ holding_id: 11, price: 3550 }] }]);
    expect(screen.queryByTestId("bulk-price-dialog")).not.toBeInTheDocument();
  });

  it("bulk: saves a grouped price, and keeps the dialog open naming a row it cannot read", async () => {
    await renderPage();
    fireEvent.click(screen.getByTestId("investments-bulk"));
    const [apple, tcs] = screen.getAllByTestId("bulk-price-input");
    fireEvent.change(apple, { target: { value: "1,800.25" } });
    fireEvent.change(tcs, { target: { value: "35OO" } });
    fireEvent.click(screen.getByTestId("bulk-price-save"));
    await settle();
    expect(calls("bulk_update_holding_prices")).toEqual([]);
    const rows = screen.getAllByTestId("bulk-price-row");
    expect(within(rows[1]).getByTestId("bulk-price-error")).toHaveTextContent('"35OO" is not a number.');
    expect(within(rows[0]).queryByTestId("bulk-price-error")).toBeNull();
    expect(tcs).toHaveAttribute("aria-invalid", "true");

    fireEvent.change(tcs, { target: { value: "3,550" } });
    expect(screen.queryByTestId("bulk-price-error")).toBeNull();
    fireEvent.click(screen.getByTestId("bulk-price-save"));
    await settle();
    expect(calls("bulk_update_holding_prices")).toEqual([
      { updates: [{ holding_id: 10, price: 1800.25 }, { holding_id: 11, price: 3550 }] },
    ]);
    expect(screen.queryByTestId("bulk-price-dialog")).not.toBeInTheDocument();
  });

  it("bulk: a failed save keeps the dialog open", async () => {
    install({
      bulk_update_holding_prices: () => {
        throw "database is locked";
      },
    });
    await renderPage();
    fireEvent.click(screen.getByTestId("investments-bulk"));
    fireEvent.change(screen.getAllByTestId("bulk-price-input")[0], { target: { value: "200" } });
    fireEvent.click(screen.getByTestId("bulk-price-save"));
    await settle();
    expect(screen.getByTestId("bulk-price-dialog")).toBeInTheDocument();
    expect(screen.getByTestId("bulk-price-save")).toHaveTextContent("Save All Prices");
  });

  it("history: lists the points newest first, or says there are none", async () => {
    install({
      get_holding_price_history: ({ holdingId }: Record<string, unknown>) =>
        holdingId === 10
          ? [
              { id: 1, holding_id: 10, price: 150, recorded_at: "2026-12-01 09:00:00" },
              { id: 2, holding_id: 10, price: 190, recorded_at: "2026-12-10 21:05:00" },
            ]
          : [],
    });
    await renderPage();
    fireEvent.click(within(row(10)).getByTestId("holding-history"));
    expect(screen.getByTestId("price-history-loading")).toHaveTextContent("Loading history...");
    await settle();
    expect(screen.getByText("Price History: AAPL (USD)")).toBeInTheDocument();
    expect(screen.getAllByTestId("price-history-row").map((r) => r.textContent)).toEqual([
      "2026-12-10, 09:05 PM$190.00",
      "2026-12-01, 09:00 AM$150.00",
    ]);
    fireEvent.click(screen.getByTestId("price-history-done"));
    fireEvent.click(within(row(11)).getByTestId("holding-history"));
    await settle();
    expect(screen.getByTestId("price-history-empty")).toHaveTextContent("No price history points recorded yet.");
  });

  it("history: names its chart and labels the chart's points in the chosen date format", async () => {
    setDateFormat("DD/MM/YYYY");
    install({ get_holding_price_history: [{ id: 1, holding_id: 10, price: 150, recorded_at: "2026-12-17 13:54:00" }] });
    await renderPage();
    fireEvent.click(within(row(10)).getByTestId("holding-history"));
    await settle();
    expect(screen.getByRole("img", { name: "Price history chart of AAPL" })).toBeInTheDocument();
    expect(chartTimeLabel("2026-12-17 13:54:00")).toBe("17/12/2026 13:54");
    expect(chartTimeLabel("2026-12-17T13:54:00.000")).toBe("17/12/2026 13:54");
    expect(screen.getByTestId("price-history-row")).toHaveTextContent("17/12/2026, 01:54 PM");
  });
});

describe("the portfolio figures and the list's filters", () => {
  const BTC = makeHolding(12, { symbol: "BTC", name: "Bitcoin", asset_type: "crypto", base_current_value: 300 });
  const INFY = makeHolding(13, { symbol: "INFY", name: "Infosys", base_current_value: 500.5 });
  const OLD = makeHolding(14, { symbol: "OLDF", asset_type: "mutual_fund", base_current_value: 999, is_archived: 1 });
  const symbols = () => screen.queryAllByTestId("holding-row").map((r) => Number(r.dataset.holdingId));
  const entries = () =>
    screen.getAllByTestId("allocation-entry").map((entry) => [
      within(entry).getByTestId("allocation-name").textContent,
      within(entry).getByTestId("allocation-value").textContent,
      within(entry).getByTestId("allocation-percent").textContent,
    ]);

  beforeEach(() => {
    holdings = [BTC, INFY, OLD, makeHolding(15, { symbol: "GOLD", asset_type: "other", base_current_value: 199.5 })];
    install({
      get_portfolio_summary: {
        total_invested_base: 880, total_current_value_base: 1000, total_unrealized_pnl_base: 120,
        total_unrealized_pnl_percent: 12.5, holdings_count: 3,
      },
    });
  });

  it("shows the summary with a gain's sign, and the allocation of active holdings by type and by holding", async () => {
    await renderPage();
    expect(screen.getByTestId("portfolio-value")).toHaveTextContent(/^₹1,000\.00$/);
    expect(screen.getByTestId("portfolio-invested")).toHaveTextContent(/^₹880\.00$/);
    expect(screen.getByTestId("portfolio-pnl")).toHaveTextContent(/^\+₹120\.00$/);
    expect(screen.getByTestId("portfolio-pnl-percent")).toHaveTextContent(/^▲ \+12\.50%$/);
    expect(screen.getByTestId("portfolio-count")).toHaveTextContent(/^3$/);

    expect(screen.getByTestId("allocation-view-type")).toHaveAttribute("aria-pressed", "true");
    expect(entries()).toEqual([
      ["CRYPTO", "₹300.00", "30%"],
      ["STOCK", "₹500.50", "50.05%"],
      ["OTHER", "₹199.50", "19.95%"],
    ]);
    fireEvent.click(screen.getByTestId("allocation-view-holding"));
    expect(screen.getByTestId("allocation-view-holding")).toHaveAttribute("aria-pressed", "true");
    expect(entries()).toEqual([
      ["BTC", "₹300.00", "30%"],
      ["INFY", "₹500.50", "50.05%"],
      ["GOLD", "₹199.50", "19.95%"],
    ]);
  });

  it("filters the rows by asset type, by symbol or name, and shows the archived on request", async () => {
    await renderPage();
    expect(symbols()).toEqual([12, 13, 15]);
    fireEvent.click(screen.getByTestId("investments-filter-crypto"));
    expect(screen.getByTestId("investments-filter-crypto")).toHaveAttribute("aria-pressed", "true");
    expect(symbols()).toEqual([12]);
    fireEvent.click(screen.getByTestId("investments-filter-other"));
    expect(symbols()).toEqual([15]);
    fireEvent.click(screen.getByTestId("investments-filter-all"));

    fireEvent.change(screen.getByTestId("investments-search"), { target: { value: "infos" } });
    expect(symbols()).toEqual([13]);
    fireEvent.change(screen.getByTestId("investments-search"), { target: { value: "BT" } });
    expect(symbols()).toEqual([12]);
    fireEvent.click(screen.getByTestId("investments-search-clear"));
    expect(screen.getByTestId("investments-search")).toHaveValue("");
    expect(symbols()).toEqual([12, 13, 15]);

    fireEvent.click(screen.getByTestId("investments-archived"));
    expect(symbols()).toEqual([12, 13, 14, 15]);
    fireEvent.click(screen.getByTestId("investments-filter-mutual_fund"));
    expect(symbols()).toEqual([14]);
  });

  it("reads zero everywhere before there is a summary", async () => {
    install({ get_portfolio_summary: null });
    await renderPage();
    expect(screen.getByTestId("portfolio-value")).toHaveTextContent(/^₹0\.00$/);
    expect(screen.getByTestId("portfolio-invested")).toHaveTextContent(/^₹0\.00$/);
    expect(screen.getByTestId("portfolio-pnl")).toHaveTextContent(/^\+₹0\.00$/);
    expect(screen.getByTestId("portfolio-pnl-percent")).toHaveTextContent(/^▲ \+0\.00%$/);
    expect(screen.getByTestId("portfolio-count")).toHaveTextContent(/^0$/);
  });
});
