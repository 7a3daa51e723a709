// An archived account keeps its currency: its dollar bill and dollar rule read in dollars on the dashboard,
// the Bills page and the Recurring Rules page, and the 30-day projection converts both at the stored
// rate. A rule that would take a balance past the largest amount kept is set aside with the reason on its
// card while the next rule posts. A price typed with its grouping is saved from the bulk dialog.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import { localDay } from "./lib/large-book.mjs";
import {
  SLOW,
  amountOf,
  clickCss,
  closeWizard,
  eventually,
  openPage,
  sidebarLabels,
  snap,
  tid,
  waitGone,
  waitText,
  balancesByName,
  createAccount,
} from "./lib/pages.mjs";

const USD_TO_INR = 86.5;
const ruleCard = (id) => `${tid("rule-card")}[data-rule-id="${id}"]`;
const balances = (app) => balancesByName(app, true);

appTest(
  "an archived account's bill and rule keep its currency, a rule past the balance bound is set aside, a grouped bulk price is saved",
  { timeout: 240000, fakes: { "notify-send": "#!/bin/sh\nexit 0\n" } },
  async (app) => {
    await closeWizard(app);
    const account = (name, type, currency, opening) => createAccount(app, name, type, currency, opening);
    await account("Everyday Bank", "bank", "INR", 20000);
    const dollars = await account("Dollar Bank", "bank", "USD", 0);
    const broker = await account("Broker", "investment", "INR", 0);
    await app.invoke("set_exchange_rate", { payload: { from_currency: "USD", to_currency: "INR", rate: USD_TO_INR } });
    const bill = await app.invoke("create_bill", {
      payload: { name: "Netflix", amount: 50, due_date: localDay(3), account_id: dollars.id },
    });
    const hosting = await app.invoke("create_recurring_rule", {
      payload: { name: "Hosting", account_id: dollars.id, type: "expense", amount: 100, frequency: "monthly", next_due_date: localDay(2) },
    });
    const holding = await app.invoke("create_holding", {
      payload: { account_id: broker.id, asset_type: "stock", symbol: "TCS", quantity: 2, avg_buy_price: 1500, currency: "INR", last_price: 1500 },
    });
    await app.invoke("archive_account", { id: dollars.id, archive: true });
    // The store reads everything at start-up.
    await app.restart();
    await sidebarLabels(app);

    // ---- the dashboard: the bill in dollars, both events converted in the projection ---------------
    await waitText(app, tid(`bill-row-${bill.id}`), (t) => t.includes("$50.00"));
    const figure = (id) => `${tid(id)} > div:nth-child(2)`;
    const outflows = (50 + 100) * USD_TO_INR;
    await waitText(app, figure("cashflow-outflows"), (t) => t.startsWith("-₹") && amountOf(t) === -outflows);
    await waitText(app, figure("cashflow-forecast"), (t) => t.startsWith("₹") && amountOf(t) === 20000 - outflows);
    await snap(app, "archived-currency-dashboard");

    // ---- the Bills and Recurring Rules pages ------------------------------------------------------
    await openPage(app, "Bills", tid("bills-page"));
    await waitText(app, `${tid("bill-card")}[data-bill-id="${bill.id}"] ${tid("bill-amount")}`, "$50.00");
    await openPage(app, "Recurring Rules", tid("recurring-page"));
    await waitText(app, `${ruleCard(hosting.id)} ${tid("rule-amount")}`, "-$100.00");

    // ---- a rule that can never post is set aside; the next one posts ---------------------------------
    const big = await account("Big", "bank", "INR", 90000000000000);
    const small = await account("Small", "bank", "INR", 100);
    const huge = await app.invoke("create_recurring_rule", {
      payload: { name: "Windfall", account_id: big.id, type: "income", amount: 20000000000000, frequency: "monthly", next_due_date: localDay() },
    });
    const coffee = await app.invoke("create_recurring_rule", {
      payload: { name: "Coffee", account_id: small.id, type: "expense", amount: 5, frequency: "monthly", next_due_date: localDay() },
    });
    await clickCss(app, tid("rules-process"));
    await waitText(app, tid("rules-result-text"), "Generated 1 due transaction(s) successfully!");
    await waitText(
      app,
      `${ruleCard(huge.id)} ${tid("rule-issue")}`,
      "Not posted: the balance of Big would pass the largest amount the program keeps",
    );
    const after = await balances(app);
    assert.deepEqual([after.Big, after.Small], [90000000000000, 95]);
    const rules = await app.invoke("get_recurring_rules");
    assert.equal(rules.find((r) => r.id === huge.id).next_due_date, localDay());
    assert.equal(rules.find((r) => r.id === coffee.id).processing_issue, null);
    await snap(app, "rule-set-aside");

    // ---- a grouped price saved from the bulk dialog ------------------------------------------------
    await openPage(app, "Investments", tid("investments-page"));
    await clickCss(app, tid("investments-bulk"));
    await app.find(tid("bulk-price-dialog"), SLOW);
    const input = `${tid("bulk-price-row")}[data-holding-id="${holding}"] ${tid("bulk-price-input")}`;
    await app.type(input, "1,800.25");
    await clickCss(app, tid("bulk-price-save"));
    await waitGone(app, tid("bulk-price-dialog"));
    await eventually("the bulk price stored", async () =>
      (await app.invoke("get_holdings")).find((h) => h.id === holding).last_price === 1800.25);
  },
);
