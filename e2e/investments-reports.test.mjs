// Holdings and reports through the pages: a holding added to an investment account, its price changed in
// its row and in the bulk dialog, its price history drawn; the dashboard's net worth against accounts,
// holdings and a debt; and each report tab's figures and CSV export against the back end's answer.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { appTest } from "./lib/app.mjs";
import {
  SLOW,
  acceptAlert,
  amountOf,
  choose,
  clickCss,
  closeWizard,
  eventually,
  openPage,
  snap,
  texts,
  tid,
  waitGone,
  waitText,
  withDownloads,
} from "./lib/pages.mjs";

const round2 = (x) => Math.round(x * 100) / 100;

function localToday() {
  const now = new Date();
  const pad = (n) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}

const createAccount = async (app, name, type, opening) => {
  await app.invoke("create_account", { payload: { name, type, currency: "INR", opening_balance: opening } });
  const accounts = await app.invoke("get_accounts", { includeArchived: false });
  return accounts.find((account) => account.name === name);
};

const holdingRow = (id) => `${tid("holding-row")}[data-holding-id="${id}"]`;

const holdingBySymbol = async (app, symbol) =>
  (await app.invoke("get_holdings")).find((holding) => holding.symbol === symbol);

// The rows of a table on the page, each as the list of its cells' texts.
const tableCells = (app, rowCss) =>
  app.execute(`return [...document.querySelectorAll(arguments[0])].map((row) => [...row.cells].map((c) => c.innerText.trim()));`, rowCss);

// Clicks the export button, accepts the alert and returns the file's name and lines.
async function exportFile(app, downloads, label) {
  await waitText(app, tid("reports-export"), label);
  await clickCss(app, tid("reports-export"));
  const message = await acceptAlert(app);
  const [, path] = message.match(/^Exported to:\n(.+)$/) ?? [];
  assert.ok(path, message);
  assert.equal(dirname(path), downloads);
  return { name: path.slice(downloads.length + 1), lines: readFileSync(path, "utf8").split("\n") };
}

// Charts grow into place; a picture is taken once every chart on the page has stopped moving (the
// dashboard's trend is a plain SVG of its own).
async function snapSettled(app, name) {
  let last = null;
  await eventually(`${name}: the charts at rest`, async () => {
    const shape = await app.execute(
      `return [...document.querySelectorAll(".recharts-surface, [data-testid=net-worth-sparkline]")].map((svg) => svg.innerHTML).join("|");`,
    );
    const still = shape !== "" && shape === last;
    last = shape;
    return still;
  });
  await snap(app, name);
}

const quoted = (text) => `"${String(text).replace(/"/g, '""')}"`;

appTest("a holding added, priced in its row and in bulk, its history drawn, and the dashboard's net worth", { timeout: 360000 }, async (app) => {
  await closeWizard(app);
  const bank = await createAccount(app, "Everyday Bank", "bank", 10000);
  const broker = await createAccount(app, "Broker", "investment", 0);
  await app.invoke("create_debt", { payload: { name: "Car Loan", principal: 2500, interest_rate: 9.5 } });

  // ---- a holding through the add dialog -------------------------------------------------------------
  await openPage(app, "Investments", tid("investments-page"));
  await waitGone(app, tid("investments-no-account"));
  await clickCss(app, tid("investments-add"));
  await app.find(tid("holding-add-dialog"), SLOW);
  await choose(app, tid("holding-add-account"), "Broker (INR)");
  await choose(app, tid("holding-add-type"), "Stock");
  await app.type(tid("holding-add-symbol"), "tcs");
  await app.type(tid("holding-add-name"), "Tata Consultancy");
  await app.type(tid("holding-add-quantity"), "10");
  await app.type(tid("holding-add-avg"), "3000");
  await app.type(tid("holding-add-price"), "3200");
  await clickCss(app, tid("holding-add-save"));
  await waitGone(app, tid("holding-add-dialog"));

  const tcs = await holdingBySymbol(app, "TCS");
  assert.deepEqual(
    [tcs.account_id, tcs.asset_type, tcs.name, tcs.quantity, tcs.avg_buy_price, tcs.last_price, tcs.currency],
    [broker.id, "stock", "Tata Consultancy", 10, 3000, 3200, "INR"],
  );
  await waitText(app, `${holdingRow(tcs.id)} ${tid("holding-value")}`, (t) => amountOf(t) === 32000);
  await waitText(app, `${holdingRow(tcs.id)} ${tid("holding-freshness")}`, "Updated today");

  // ---- its price changed in its row -------------------------------------------------------------------
  await clickCss(app, `${holdingRow(tcs.id)} ${tid("holding-quick-price")}`);
  await app.type(tid("price-editor-input"), "3300\uE007"); // Enter confirms
  await waitGone(app, tid("price-editor-input"));
  await eventually("the new price stored", async () => (await holdingBySymbol(app, "TCS")).last_price === 3300);
  await waitText(app, `${holdingRow(tcs.id)} ${tid("holding-last-price")}`, (t) => amountOf(t) === 3300);

  // ---- a second holding, and the bulk dialog changing only its price ------------------------------------
  const infyId = await app.invoke("create_holding", {
    payload: { account_id: broker.id, asset_type: "mutual_fund", symbol: "INFY", quantity: 4, avg_buy_price: 1500, currency: "INR", last_price: 1400 },
  });
  await openPage(app, "Dashboard");
  await openPage(app, "Investments", tid("investments-page"));
  await app.find(holdingRow(infyId), SLOW);
  await clickCss(app, tid("investments-bulk"));
  await app.find(tid("bulk-price-dialog"), SLOW);
  await app.type(`${tid("bulk-price-row")}[data-holding-id="${infyId}"] ${tid("bulk-price-input")}`, "1625.5");
  await clickCss(app, tid("bulk-price-save"));
  await waitGone(app, tid("bulk-price-dialog"));
  await eventually("the bulk price stored", async () => (await holdingBySymbol(app, "INFY")).last_price === 1625.5);

  // The unchanged price was not recorded again: TCS has its first price and the one from its row.
  const tcsHistory = await app.invoke("get_holding_price_history", { holdingId: tcs.id });
  assert.deepEqual(tcsHistory.map((p) => p.price), [3200, 3300]);
  assert.deepEqual((await app.invoke("get_holding_price_history", { holdingId: infyId })).map((p) => p.price), [1400, 1625.5]);

  // ---- the history dialog shows both points ---------------------------------------------------------
  await clickCss(app, `${holdingRow(tcs.id)} ${tid("holding-history")}`);
  await app.find(tid("price-history-chart"), SLOW);
  const shownPrices = await eventually("two history rows", async () => {
    const rows = await tableCells(app, tid("price-history-row"));
    return rows.length === 2 ? rows.map((cells) => amountOf(cells[1])) : null;
  });
  assert.deepEqual(shownPrices, [3300, 3200], "newest first");
  await eventually("two dots on the chart", async () =>
    (await app.execute(`return document.querySelectorAll('${tid("price-history-chart")} .recharts-line-dot').length;`)) === 2);
  await snapSettled(app, "investments-price-history");
  await clickCss(app, tid("price-history-done"));
  await waitGone(app, tid("price-history-dialog"));

  const summary = await app.invoke("get_portfolio_summary");
  assert.equal(summary.total_current_value_base, round2(10 * 3300 + 4 * 1625.5));
  await waitText(app, tid("portfolio-value"), (t) => amountOf(t) === summary.total_current_value_base);
  await waitText(app, tid("portfolio-count"), "2");
  assert.equal((await texts(app, tid("allocation-entry"))).length, 2);
  await snapSettled(app, "investments");

  // ---- the dashboard's net worth: the bank, the holdings, less the debt -----------------------------------
  await openPage(app, "Dashboard");
  const [debt] = await app.invoke("get_debts");
  const worth = await app.invoke("get_net_worth_summary");
  assert.equal(worth.total_accounts, bank.current_balance);
  assert.equal(worth.total_investments, summary.total_current_value_base);
  assert.equal(worth.total_debts, debt.current_balance);
  assert.equal(worth.net_worth, round2(bank.current_balance + summary.total_current_value_base - debt.current_balance));
  await waitText(app, tid("net-worth-value"), (t) => amountOf(t) === worth.net_worth);
  await waitText(app, tid("net-worth-assets"), (t) => amountOf(t) === round2(worth.total_accounts + worth.total_investments));
  await waitText(app, tid("net-worth-debts"), (t) => amountOf(t) === -worth.total_debts);
  await snapSettled(app, "dashboard-net-worth");
});

appTest("each report tab shows the back end's figures and exports them", withDownloads({ timeout: 360000 }), async (app) => {
  const downloads = join(app.home, "Downloads");
  const today = localToday();
  await closeWizard(app);
  const bank = await createAccount(app, "Everyday Bank", "bank", 10000);
  const broker = await createAccount(app, "Broker", "investment", 0);
  const categories = await app.invoke("get_categories");
  const category = (name) => categories.find((c) => c.name === name).id;
  const record = (type, categoryName, amount, note) =>
    app.invoke("create_transaction", {
      payload: { account_id: bank.id, type, category_id: category(categoryName), amount, txn_date: today, note, is_confirmed: true, tags: [] },
    });
  await record("expense", "Food", 1250.5, "Groceries");
  await record("expense", "Food", 249.5, "Market");
  await record("expense", "Transport", 300, "Fuel");
  await record("income", "Salary", 5000, "Salary");
  await app.invoke("create_holding", {
    payload: { account_id: broker.id, asset_type: "crypto", symbol: "BTC", quantity: 0.125, avg_buy_price: 40000, currency: "INR", last_price: 48000 },
  });
  await app.invoke("record_net_worth_snapshot", { snapshotDate: null });

  const [year, month] = today.split("-").map(Number);
  const lastDay = new Date(year, month, 0).getDate();
  const thisMonth = { start_date: `${today.slice(0, 8)}01`, end_date: `${today.slice(0, 8)}${lastDay}`, account_id: null };

  await openPage(app, "Reports", tid("reports-page"));

  // ---- spending by category ------------------------------------------------------------------------
  const spending = await app.invoke("get_category_spending_report", { filter: thisMonth });
  assert.deepEqual(spending.map((r) => [r.category_name, r.total_spent, r.transaction_count]), [["Food", 1500, 2], ["Transport", 300, 1]]);
  const spendingRows = await eventually("the spending rows", async () => {
    const rows = await tableCells(app, tid("spending-row"));
    return rows.length === spending.length ? rows : null;
  });
  assert.deepEqual(spendingRows.map((cells) => [cells[0], Number(cells[1]), amountOf(cells[2])]), spending.map((r) => [r.category_name, r.transaction_count, r.total_spent]));
  await waitText(app, tid("spending-top"), `Food (${spending[0].percentage.toFixed(1)}%)`);
  await snapSettled(app, "reports-spending");

  // ---- income against expense --------------------------------------------------------------------------
  await clickCss(app, tid("reports-tab-income_expense"));
  const trend = await app.invoke("get_income_expense_trend", { filter: thisMonth });
  assert.deepEqual(trend.map((r) => [r.period, r.income, r.expense, r.net]), [[today.slice(0, 7), 5000, 1800, 3200]]);
  const trendRows = await eventually("the trend rows", async () => {
    const rows = await tableCells(app, tid("trend-row"));
    return rows.length === trend.length ? rows : null;
  });
  assert.deepEqual(trendRows.map((cells) => [cells[0], amountOf(cells[1]), amountOf(cells[2].slice(1)), amountOf(cells[3])]), trend.map((r) => [r.period, r.income, r.expense, r.net]));
  await waitText(app, tid("trend-savings-rate"), "64.0%");
  // The value axis writes its ticks in the short form of amounts, up to the month's ₹5,000 of income.
  const ticks = await eventually("the value axis", () =>
    app.execute(
      `const ticks = [...document.querySelectorAll(arguments[0])];
       return ticks.length > 1 ? ticks.map((tick) => tick.textContent) : null;`,
      `${tid("income-expense-tab")} .recharts-yAxis-tick-labels text`,
    ),
  );
  assert.ok(ticks.every((tick) => /^₹\d+(\.\d+)?K?$/.test(tick)) && ticks.includes("₹0"), ticks.join(" "));
  await snapSettled(app, "reports-income-expense");

  // ---- net worth ------------------------------------------------------------------------------------
  await clickCss(app, tid("reports-tab-net_worth"));
  const history = await app.invoke("get_net_worth_history", { limitDays: 365 });
  assert.equal(history.length, 1);
  assert.equal(history[0].net_worth, round2(10000 - 1250.5 - 249.5 - 300 + 5000 + 0.125 * 48000));
  const worthRows = await eventually("the snapshot rows", async () => {
    const rows = await tableCells(app, tid("net-worth-row"));
    return rows.length === history.length ? rows : null;
  });
  assert.deepEqual(worthRows.map((cells) => cells.slice(1).map(amountOf)), history.map((r) => [r.total_accounts, r.total_investments, r.total_debts, r.net_worth]));
  await snapSettled(app, "reports-net-worth");

  // ---- investment performance ---------------------------------------------------------------------------
  await clickCss(app, tid("reports-tab-investments"));
  const report = await app.invoke("get_investment_performance_report");
  assert.equal(report.holdings.length, 1);
  const [btc] = report.holdings;
  const performanceRows = await eventually("the performance row", async () => {
    const rows = await tableCells(app, tid("performance-row"));
    return rows.length === 1 ? rows : null;
  });
  assert.equal(performanceRows[0][2], "0.125");
  assert.deepEqual(performanceRows[0].slice(5, 7).map(amountOf), [btc.cost_basis_base, btc.current_value_base]);
  await waitText(app, tid("performance-value"), (t) => t.startsWith("₹") && amountOf(t) === report.total_current_value);
  await snap(app, "reports-investments");

  // ---- each tab's export, after every picture is taken: the driver's screenshots now and then never
  // come back once an alert box has been shown -------------------------------------------------------
  await clickCss(app, tid("reports-tab-spending"));
  const spendingFile = await exportFile(app, downloads, "Export Spending CSV");
  assert.equal(spendingFile.name, `spending_report_this_month_${today}.csv`);
  assert.deepEqual(spendingFile.lines, [
    '"Category","Kind","Total Spent (INR)","Percentage (%)","Transaction Count"',
    ...spending.map((r) => `${quoted(r.category_name)},"expense","${r.total_spent.toFixed(2)}","${r.percentage.toFixed(2)}",${r.transaction_count}`),
  ]);
  await clickCss(app, tid("reports-tab-income_expense"));
  const trendFile = await exportFile(app, downloads, "Export Trend CSV");
  assert.equal(trendFile.name, `income_expense_trend_${today}.csv`);
  assert.deepEqual(trendFile.lines, [
    '"Period","Total Income (INR)","Total Expense (INR)","Net Cashflow (INR)"',
    ...trend.map((r) => `${quoted(r.period)},"${r.income.toFixed(2)}","${r.expense.toFixed(2)}","${r.net.toFixed(2)}"`),
  ]);
  await clickCss(app, tid("reports-tab-net_worth"));
  const worthFile = await exportFile(app, downloads, "Export Net Worth CSV");
  assert.equal(worthFile.name, `net_worth_history_${today}.csv`);
  assert.deepEqual(worthFile.lines, [
    '"Date","Total Accounts (INR)","Total Investments (INR)","Total Debts (INR)","Net Worth (INR)"',
    ...history.map((r) => [quoted(r.snapshot_date), ...[r.total_accounts, r.total_investments, r.total_debts, r.net_worth].map((v) => `"${v.toFixed(2)}"`)].join(",")),
  ]);
  await clickCss(app, tid("reports-tab-investments"));
  const performanceFile = await exportFile(app, downloads, "Export Performance CSV");
  assert.equal(performanceFile.name, `investment_performance_${today}.csv`);
  assert.equal(performanceFile.lines.length, 2);
  const fixed = (v) => `"${v.toFixed(2)}"`;
  assert.equal(
    performanceFile.lines[1],
    [
      quoted(btc.symbol), '""', quoted(btc.asset_type), quoted(btc.account_name), String(btc.quantity),
      fixed(btc.avg_buy_price), fixed(btc.last_price), quoted(btc.currency),
      fixed(btc.cost_basis_base), fixed(btc.current_value_base), fixed(btc.unrealized_pnl_base), fixed(btc.pnl_percent),
    ].join(","),
  );
});
