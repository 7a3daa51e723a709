// Planning through the pages: a budget over two categories filling as expenses come in, a monthly bill
// paid from the reminder bell and from the Bills page and one payment undone, a daily rule three days
// behind posted with "Process Due Now", and the one desktop reminder a recording notify-send receives.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { appTest } from "./lib/app.mjs";
import {
  SLOW,
  acceptAlert,
  amountOf,
  clickCss,
  clickText,
  closeWizard,
  eventually,
  openPage,
  snap,
  texts,
  tid,
  waitGone,
  waitText,
} from "./lib/pages.mjs";

// Each call's arguments separated by \x1e, calls by \x1d: a body carries a line break of its own.
const RECORDING_NOTIFY_SEND = `#!/bin/sh
{ for arg in "$@"; do printf '%s\\036' "$arg"; done; printf '\\035'; } >> "$HOME/notify-send.log"
`;

function notifications(app) {
  const log = join(app.home, "notify-send.log");
  if (!existsSync(log)) return [];
  return readFileSync(log, "utf8")
    .split("\x1d")
    .filter(Boolean)
    .map((call) => call.split("\x1e").slice(0, -1));
}

// The local calendar date `offset` days from today, as the program's "now" sees it.
function localDay(offset = 0) {
  const day = new Date();
  day.setDate(day.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

// One calendar month after a "YYYY-MM-DD" day, clamped to the end of a shorter month.
function nextMonth(iso) {
  const [y, m, d] = iso.split("-").map(Number);
  const year = m === 12 ? y + 1 : y;
  const month = m === 12 ? 1 : m + 1;
  const last = new Date(year, month, 0).getDate();
  return `${year}-${String(month).padStart(2, "0")}-${String(Math.min(d, last)).padStart(2, "0")}`;
}

async function createBankAccount(app, name, opening) {
  await openPage(app, "Accounts", tid("accounts-page"));
  await clickCss(app, tid("accounts-create-first"));
  await app.find(tid("account-form"), SLOW);
  await app.type(tid("account-form-name"), name);
  await clickCss(app, tid("account-form-type-bank"));
  await app.type(tid("account-form-currency"), "INR");
  await app.type(tid("account-form-opening"), opening);
  await clickCss(app, tid("account-form-save"));
  await waitGone(app, tid("account-form"));
  const [account] = await app.invoke("get_accounts", { includeArchived: false });
  return account;
}

const balanceOf = async (app, id) =>
  (await app.invoke("get_accounts", { includeArchived: false })).find((account) => account.id === id).current_balance;

const billCard = (id) => `${tid("bill-card")}[data-bill-id="${id}"]`;

appTest(
  "budgets fill with expenses, a monthly bill is paid from the bell and the page and undone, a daily rule catches up",
  { timeout: 420000, fakes: { "notify-send": RECORDING_NOTIFY_SEND } },
  async (app) => {
    await closeWizard(app);
    const bank = await createBankAccount(app, "Everyday Bank", "20000");
    const categories = await app.invoke("get_categories");
    const categoryId = (name) => categories.find((c) => c.name === name && c.kind === "expense").id;

    // ---- a monthly budget over Food and Transport ---------------------------------------------------
    await openPage(app, "Budgets", tid("budgets-page"));
    await clickCss(app, tid("budgets-create-first"));
    await app.find(tid("budget-form"), SLOW);
    await app.type(tid("budget-form-name"), "Daily Living");
    await app.type(tid("budget-form-amount"), "1000");
    await clickText(app, tid("budget-form-category"), "Food");
    await clickText(app, tid("budget-form-category"), "Transport");
    await waitText(app, tid("budget-form"), /Combine Categories \* \(2 selected\)/);
    await clickCss(app, tid("budget-form-save"));
    await waitGone(app, tid("budget-form"));
    const [budget] = await app.invoke("get_budgets");
    assert.deepEqual([budget.name, budget.amount, budget.period, budget.category_names.sort()], [
      "Daily Living", 1000, "monthly", ["Food", "Transport"],
    ]);

    const spend = (category, amount) =>
      app.invoke("create_transaction", {
        payload: {
          account_id: bank.id, type: "expense", category_id: categoryId(category), amount, payment_type: "cash",
          txn_date: localDay(), note: `${category} spend`, is_confirmed: true, tags: [],
        },
      });
    // The page reads the budgets each time it opens.
    const reopenBudgets = async () => {
      await openPage(app, "Dashboard");
      await openPage(app, "Budgets", tid("budgets-page"));
    };
    for (const [category, amount, spent] of [["Food", 250, 250], ["Shopping", 999, 250], ["Transport", 150, 400]]) {
      await spend(category, amount);
      await reopenBudgets();
      await waitText(app, tid("budget-spent"), (t) => amountOf(t) === spent);
      const [listed] = await app.invoke("get_budgets");
      assert.equal(listed.spent, spent, `after ${category}`);
      await waitText(app, tid("budget-percent"), `${(spent / 10).toFixed(0)}% Spent`);
      await waitText(app, tid("budget-remaining"), (t) => t.endsWith(" remaining") && amountOf(t) === 1000 - spent);
    }
    await snap(app, "budgets");

    // ---- a monthly bill due today: one desktop reminder, paid from the bell --------------------------
    const today = localDay();
    await openPage(app, "Bills", tid("bills-page"));
    await clickCss(app, tid("bills-add"));
    await app.find(tid("bill-form"), SLOW);
    await app.type(tid("bill-form-name"), "Rent");
    await app.type(tid("bill-form-amount"), "1500");
    await clickCss(app, tid("bill-form-recurrence-monthly"));
    await clickCss(app, tid("bill-form-save"));
    await waitGone(app, tid("bill-form"));
    const [first] = await app.invoke("get_bills");
    assert.deepEqual([first.name, first.amount, first.due_date, first.account_id, first.recurrence, first.is_paid], [
      "Rent", 1500, today, bank.id, "monthly", 0,
    ]);

    await waitText(app, tid("bill-bell-count"), "1");
    await clickCss(app, tid("bill-bell"));
    await app.find(tid("bill-popover"), SLOW);
    await waitText(app, tid("bill-reminder-badge"), "DUE TODAY");
    await waitText(app, tid("bill-popover-subtitle"), "1 due or upcoming bill");
    await snap(app, "reminder-bell");
    const before = await balanceOf(app, bank.id);
    await clickCss(app, tid("bill-reminder-pay"));
    await waitGone(app, tid("bill-reminder"));
    await eventually("the bell to go quiet", async () => (await texts(app, tid("bill-bell-count"))).length === 0);
    assert.equal(await balanceOf(app, bank.id), before - 1500);
    await clickCss(app, tid("bill-popover-close"));

    const afterFirst = await app.invoke("get_bills");
    const second = afterFirst.find((b) => b.is_paid === 0);
    assert.deepEqual([second.name, second.amount, second.due_date, second.account_id], ["Rent", 1500, nextMonth(today), bank.id]);
    assert.equal(afterFirst.find((b) => b.id === first.id).is_paid, 1);
    await app.find(billCard(second.id), SLOW);
    await waitText(app, tid("bills-tab-upcoming"), "Upcoming Dues (1)");
    await waitText(app, tid("bills-tab-paid"), "Paid History (1)");

    // ---- the next occurrence paid from its card, then that payment undone ---------------------------
    await clickCss(app, `${billCard(second.id)} ${tid("bill-pay")}`);
    const question = await acceptAlert(app);
    assert.equal(
      question,
      'Are you sure you want to mark "Rent" as paid now?\n\nThis will immediately deduct ₹1,500.00 from Everyday Bank and record a paid expense in your ledger today.',
    );
    await waitText(app, tid("bills-tab-paid"), "Paid History (2)");
    assert.equal(await balanceOf(app, bank.id), before - 3000);
    const third = (await app.invoke("get_bills")).find((b) => b.is_paid === 0);
    assert.equal(third.due_date, nextMonth(second.due_date));
    await app.find(billCard(third.id), SLOW);
    await snap(app, "bills");

    await clickCss(app, tid("bills-tab-paid"));
    await clickCss(app, `${billCard(second.id)} ${tid("bill-undo")}`);
    assert.match(await acceptAlert(app), /^Undo payment for "Rent"\?\n\nThis will revert the payment transaction, restore ₹1,500\.00 back/);
    await waitText(app, tid("bills-tab-paid"), "Paid History (1)");
    assert.equal(await balanceOf(app, bank.id), before - 1500);
    const undone = (await app.invoke("get_bills")).find((b) => b.id === second.id);
    assert.equal(undone.is_paid, 0);
    const payments = (await app.invoke("get_transactions", { filter: {} })).filter((t) => t.note === "Bill Payment: Rent");
    assert.equal(payments.length, 1);

    // ---- a daily rule three days behind posts four occurrences -------------------------------------
    const rule = await app.invoke("create_recurring_rule", {
      payload: {
        name: "Daily Coffee", account_id: bank.id, type: "expense", category_id: categoryId("Food"), amount: 40,
        payment_type: "cash", frequency: "daily", next_due_date: localDay(-3), note: "coffee",
      },
    });
    await openPage(app, "Recurring Rules", tid("recurring-page"));
    const beforeRule = await balanceOf(app, bank.id);
    await clickCss(app, tid("rules-process"));
    await waitText(app, tid("rules-result-text"), "Generated 4 due transaction(s) successfully!");
    const posted = (await app.invoke("get_transactions", { filter: {} })).filter((t) => t.recurring_rule_id === rule.id);
    assert.deepEqual(posted.map((t) => t.txn_date.slice(0, 10)).sort(), [localDay(-3), localDay(-2), localDay(-1), today]);
    assert.equal(await balanceOf(app, bank.id), beforeRule - 160);
    const [stored] = (await app.invoke("get_recurring_rules")).filter((r) => r.id === rule.id);
    assert.equal(stored.next_due_date, localDay(1));
    await app.find(`${tid("rule-card")}[data-rule-id="${rule.id}"]`, SLOW);
    await waitText(app, tid("rule-amount"), /^-₹40\.00$/);
    await snap(app, "recurring-rules");

    await clickCss(app, tid("rules-process"));
    await waitText(app, tid("rules-result-text"), "All recurring rules are up to date. No pending cycles.");

    // ---- exactly one desktop reminder went out, for the day's one due bill ---------------------------
    // An end-of-options marker before the texts keeps a bill named "-x" from being read as an option.
    const sent = notifications(app);
    assert.equal(sent.length, 1, JSON.stringify(sent));
    const [call] = sent;
    assert.deepEqual(call.slice(0, 4), ["-a", "Tavrine", "-u", "normal"]);
    assert.deepEqual(call.slice(call[4] === "--" ? 5 : 4), ["Tavrine: Rent", "Rent (1500.00 INR) is due TODAY!\nPay from: Everyday Bank"]);
  },
);
