// Where two features meet, the window follows the money: the dashboard's 30-day projection counts a
// dollar bill and a dollar rule in rupees at the stored rate; a bill paid from the Bills page whose payment
// is then deleted on the Transactions page is unpaid again and can be paid again, to the paisa; and a
// holding's price typed as the program writes amounts ("1,700.00") is saved from its row.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import { localDay } from "./lib/large-book.mjs";
import {
  SLOW,
  acceptAlert,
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

const ENTER = "\uE007";
const USD_TO_INR = 86.5;

const billCard = (id) => `${tid("bill-card")}[data-bill-id="${id}"]`;
const balances = (app) => balancesByName(app);

appTest(
  "the projection converts dollars, a deleted bill payment unpays its bill, a grouped price is saved",
  { timeout: 180000, fakes: { "notify-send": "#!/bin/sh\nexit 0\n" } },
  async (app) => {
    await closeWizard(app);
    const account = (name, type, currency, opening) => createAccount(app, name, type, currency, opening);
    const bank = await account("Everyday Bank", "bank", "INR", 10000);
    const card = await account("Dollar Card", "bank", "USD", 100);
    const broker = await account("Broker", "investment", "INR", 0);
    await app.invoke("set_exchange_rate", { payload: { from_currency: "USD", to_currency: "INR", rate: USD_TO_INR } });
    const bill = (name, amount, accountId, due) =>
      app.invoke("create_bill", { payload: { name, amount, due_date: due, account_id: accountId } });
    const water = await bill("Water", 700, bank.id, localDay(2));
    await bill("Domain", 20, card.id, localDay(3));
    await app.invoke("create_recurring_rule", {
      payload: { name: "Hosting", account_id: card.id, type: "expense", amount: 50, frequency: "yearly", next_due_date: localDay(5) },
    });
    const holding = await app.invoke("create_holding", {
      payload: { account_id: broker.id, asset_type: "stock", symbol: "TCS", quantity: 2, avg_buy_price: 1500, currency: "INR", last_price: 1500 },
    });
    // The store reads everything at start-up.
    await app.restart();
    await sidebarLabels(app);

    // ---- the projection, every figure in rupees ---------------------------------------------------
    const rate = (await app.invoke("get_exchange_rates")).find((r) => r.from_currency === "USD" && r.to_currency === "INR");
    assert.equal(rate.rate, USD_TO_INR);
    const start = await balances(app);
    const liquid = start["Everyday Bank"] + start["Dollar Card"] * rate.rate;
    const outflows = 700 + 20 * rate.rate + 50 * rate.rate;
    assert.deepEqual([liquid, outflows], [18650, 6755]);
    // A tile's figure is its second line, under the title.
    const figure = (id) => `${tid(id)} > div:nth-child(2)`;
    await waitText(app, figure("cashflow-current-liquid"), (t) => t.startsWith("₹") && amountOf(t) === liquid);
    await waitText(app, figure("cashflow-inflows"), "+₹0.00");
    await waitText(app, figure("cashflow-outflows"), (t) => t.startsWith("-₹") && amountOf(t) === -outflows);
    await waitText(app, figure("cashflow-forecast"), (t) => t.startsWith("₹") && amountOf(t) === liquid - outflows);
    await clickCss(app, tid("cashflow-toggle"));
    await app.find(tid("cashflow-events"), SLOW);
    const events = await app.execute(`return [...document.querySelectorAll(arguments[0])].map((li) =>
      [li.children[1].innerText.trim(), li.lastElementChild.innerText.trim()]);`, `${tid("cashflow-events")} li`);
    assert.deepEqual(events, [["Water", "-₹700.00"], ["Domain", "-₹1,730.00"], ["Hosting", "-₹4,325.00"]]);
    await snap(app, "cashflow-in-rupees");

    // ---- a bill paid, its payment deleted on the Transactions page, paid again ---------------------
    await openPage(app, "Bills", tid("bills-page"));
    await clickCss(app, `${billCard(water.id)} ${tid("bill-pay")}`);
    await acceptAlert(app);
    await eventually("the payment", async () => (await balances(app))["Everyday Bank"] === 9300);
    const [payment] = (await app.invoke("get_bills")).find((b) => b.id === water.id).payment_transaction_ids;

    await openPage(app, "Transactions", tid("transactions-page"));
    await clickCss(app, `${tid("transaction-row")}[data-transaction-id="${payment}"] ${tid("transaction-delete")}`);
    const question = await acceptAlert(app);
    assert.match(question, /^Are you sure you want to delete this transaction of ₹700\.00\? /);
    assert.match(question, /\n\nThis is the payment of the bill "Water" due .*: the bill will return to Upcoming Dues\.$/);
    await waitGone(app, `${tid("transaction-row")}[data-transaction-id="${payment}"]`);
    assert.equal((await balances(app))["Everyday Bank"], 10000);
    const unpaid = (await app.invoke("get_bills")).find((b) => b.id === water.id);
    assert.deepEqual([unpaid.is_paid, unpaid.payment_transaction_ids], [0, []]);

    await openPage(app, "Bills", tid("bills-page"));
    await clickCss(app, `${billCard(water.id)} ${tid("bill-pay")}`);
    await acceptAlert(app);
    await waitText(app, tid("bills-tab-paid"), "Paid History (1)");
    assert.equal((await balances(app))["Everyday Bank"], 9300);
    const paid = (await app.invoke("get_bills")).find((b) => b.id === water.id);
    assert.deepEqual([paid.is_paid, paid.payment_transaction_ids.length], [1, 1]);

    // ---- a price typed with its grouping, saved from the holding's row -----------------------------
    await openPage(app, "Investments", tid("investments-page"));
    const row = `${tid("holding-row")}[data-holding-id="${holding}"]`;
    await clickCss(app, `${row} ${tid("holding-quick-price")}`);
    await app.type(`${row} ${tid("price-editor-input")}`, `1,700.00${ENTER}`);
    await waitGone(app, `${row} ${tid("price-editor-input")}`);
    assert.equal((await app.invoke("get_holdings")).find((h) => h.id === holding).last_price, 1700);
    await waitText(app, `${row} ${tid("holding-last-price")}`, "₹1,700.00");
    await snap(app, "price-saved");
  },
);
