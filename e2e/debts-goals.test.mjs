// Debts, goals and the loan calculator through the pages: a loan paid into an account and repaid from
// it until it settles, its history, a goal with a deposit and a withdrawal, and a loan worked out on the
// Calculators page recorded as a debt. Figures are read back from the back end and from the page.
import assert from "node:assert/strict";
import { appTest } from "./lib/app.mjs";
import { SLOW, acceptAlert, amountOf, clickCss, closeWizard, eventually, openPage, snap, sql, texts, tid, waitGone, waitText } from "./lib/pages.mjs";

const pad2 = (n) => String(n).padStart(2, "0");
const localIso = (date) => `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;

async function bankBalance(app, id) {
  const accounts = await app.invoke("get_accounts", { includeArchived: false });
  return accounts.find((account) => account.id === id).current_balance;
}

async function onlyDebt(app) {
  const debts = await app.invoke("get_debts");
  assert.equal(debts.length, 1);
  return debts[0];
}

async function repay(app, debtId, amount) {
  const card = `${tid("debt-card")}[data-debt-id="${debtId}"]`;
  await clickCss(app, `${card} ${tid("debt-repay")}`);
  await app.find(tid("repay-form"), SLOW);
  if (amount === "full") await clickCss(app, tid("repay-quick-full"));
  else await app.type(tid("repay-amount"), amount);
  await clickCss(app, tid("repay-form-save"));
  await waitGone(app, tid("repay-form"));
}

appTest("a loan paid into an account, repaid until it settles, and a loan recorded from the calculator", { timeout: 360000 }, async (app) => {
  await closeWizard(app);
  const bank = await app.invoke("create_account", {
    payload: { name: "Everyday Bank", type: "bank", currency: "INR", opening_balance: 10000, color: "#10b981" },
  });

  // ---- a new facility, fully drawn into the bank account -------------------------------------------
  await openPage(app, "Debts & Loans", tid("debts-page"));
  await app.find(tid("debts-empty"), SLOW);
  await clickCss(app, tid("debts-add-first"));
  await app.find(tid("facility-form"), SLOW);
  await app.type(tid("facility-name"), "Car Loan");
  await app.type(tid("facility-principal"), "50000");
  await waitText(app, tid("facility-outstanding"), (t) => amountOf(t) === 50000);
  await app.find(tid("facility-deposit-account"), SLOW);
  await app.type(tid("facility-min"), "5000");
  await clickCss(app, tid("facility-form-save"));
  await waitGone(app, tid("facility-form"));

  const created = await onlyDebt(app);
  assert.deepEqual(
    [created.name, created.principal, created.current_balance, created.total_borrowed, created.min_payment, created.account_id, created.is_active],
    ["Car Loan", 50000, 50000, 50000, 5000, bank.id, 1],
  );
  assert.equal(await bankBalance(app, bank.id), 60000);
  const [disbursal] = sql(app.dbPath, "SELECT type, amount, txn_date, note FROM transactions");
  assert.deepEqual(disbursal, { type: "income", amount: 50000, txn_date: localIso(new Date()), note: "Loan Disbursal: Car Loan" });
  const card = `${tid("debt-card")}[data-debt-id="${created.id}"]`;
  await waitText(app, `${card} ${tid("debt-balance")}`, (t) => amountOf(t) === 50000);
  await waitText(app, tid("debts-total-outstanding"), (t) => amountOf(t) === 50000);

  // ---- a part repayment from the account lowers both -----------------------------------------------
  await repay(app, created.id, "20000");
  const partly = await onlyDebt(app);
  assert.deepEqual([partly.current_balance, partly.total_paid, partly.is_active], [30000, 20000, 1]);
  assert.equal(await bankBalance(app, bank.id), 40000);
  await waitText(app, `${card} ${tid("debt-balance")}`, (t) => amountOf(t) === 30000);
  await waitText(app, `${card} ${tid("debt-utilisation")}`, "Limit Utilization: 60%");

  // ---- the rest settles it at zero -----------------------------------------------------------------
  await repay(app, created.id, "full");
  const settled = await onlyDebt(app);
  assert.deepEqual([settled.current_balance, settled.total_paid, settled.is_active], [0, 50000, 0]);
  assert.equal(await bankBalance(app, bank.id), 10000);
  await waitText(app, `${card} ${tid("debt-status")}`, "Settled");
  await waitText(app, tid("debts-filter-settled"), "Settled (1)");
  assert.ok((await app.execute(`return document.querySelector('${card} ${tid("debt-repay")}').disabled;`)) === true);

  await clickCss(app, `${card} ${tid("debt-history")}`);
  const history = await eventually("three history rows", async () => {
    const rows = await texts(app, tid("debt-history-amount"));
    return rows.length === 3 ? rows : null;
  });
  assert.deepEqual(history.map((t) => [t[0], amountOf(t.slice(1))]), [["-", 30000], ["-", 20000], ["+", 50000]]);
  await snap(app, "debts-history");
  await clickCss(app, tid("debt-history-done"));
  await waitGone(app, tid("debt-history-dialog"));
  await snap(app, "debts");

  // ---- a loan worked out on the Calculators page, recorded as a debt -------------------------------
  await openPage(app, "Calculators", tid("calculators-page"));
  await app.type(tid("calc-loan-name"), "Home Renovation");
  const emi = await waitText(app, tid("calc-emi-value"), /\d/);
  await clickCss(app, tid("calc-record"));
  await waitText(app, tid("calc-record"), "Added to Debts & Loans!");
  await snap(app, "calculators");

  const debts = await app.invoke("get_debts");
  const recorded = debts.find((debt) => debt.name === "Home Renovation");
  assert.ok(recorded, JSON.stringify(debts));
  assert.deepEqual(
    [recorded.principal, recorded.current_balance, recorded.interest_rate, recorded.debt_type, recorded.min_payment, recorded.account_id],
    [1000000, 1000000, 8.5, "personal_loan", 0, null],
  );
  assert.equal(recorded.notes, `Monthly EMI: ${emi} over 60 months`);
  const dueDates = [-1, 0, 1].map((hours) => localIso(new Date(Date.now() + hours * 3600000 + 60 * 30 * 86400000)));
  assert.ok(dueDates.includes(recorded.due_date), `${recorded.due_date} not in ${dueDates}`);
  // The loan is drawn today, not on its next due date, and moves no account.
  assert.deepEqual(sql(app.dbPath, `SELECT txn_type, amount, txn_date FROM debt_transactions WHERE debt_id = ${recorded.id}`), [
    { txn_type: "draw", amount: 1000000, txn_date: localIso(new Date()) },
  ]);
  assert.equal(await bankBalance(app, bank.id), 10000);

  await openPage(app, "Debts & Loans", tid("debts-page"));
  const shown = `${tid("debt-card")}[data-debt-id="${recorded.id}"]`;
  await waitText(app, `${shown} ${tid("debt-name")}`, "Home Renovation");
  await waitText(app, `${shown} ${tid("debt-balance")}`, (t) => amountOf(t) === 1000000);
  // Active debts come first.
  assert.deepEqual(await texts(app, tid("debt-name")), ["Home Renovation", "Car Loan"]);
});

appTest("a loan's transactions deleted on the Transactions page take the debt's movements with them", { timeout: 240000 }, async (app) => {
  await closeWizard(app);
  const bank = await app.invoke("create_account", {
    payload: { name: "Bank Account", type: "bank", currency: "INR", opening_balance: 50734.75, color: "#10b981" },
  });
  const before = (await app.invoke("get_net_worth_summary")).net_worth;
  const debtId = await app.invoke("create_debt", {
    payload: { name: "Car Loan", principal: 100000, initial_draw: 40000, interest_rate: 9, deposit_account_id: bank.id },
  });
  await app.invoke("record_debt_payment", { payload: { debt_id: debtId, amount: 500, txn_date: localIso(new Date()), account_id: bank.id } });
  assert.equal(await bankBalance(app, bank.id), 90234.75);
  const posted = sql(app.dbPath, "SELECT transaction_id AS id, txn_type FROM debt_transactions ORDER BY id");
  assert.deepEqual(posted.map((row) => row.txn_type), ["draw", "payment"]);
  const [disbursal, repayment] = posted.map((row) => row.id);

  // Its money cannot change behind the debt's back.
  const [stored] = sql(app.dbPath, `SELECT txn_date FROM transactions WHERE id = ${repayment}`);
  const edit = { account_id: bank.id, type: "expense", amount: 777, txn_date: stored.txn_date, is_confirmed: true, tags: [] };
  assert.deepEqual(await app.invokeOutcome("update_transaction", { id: repayment, payload: edit }), {
    ok: false,
    error: 'This transaction is a repayment of the debt "Car Loan": its amount, type and account cannot be changed here. '
      + "Delete it and record the movement again on the Debts page.",
  });
  assert.equal(await bankBalance(app, bank.id), 90234.75);

  await openPage(app, "Transactions", tid("transactions-page"));
  const deleteRow = async (id) => {
    await clickCss(app, `${tid("transaction-row")}[data-transaction-id="${id}"] ${tid("transaction-delete")}`);
    const question = await acceptAlert(app);
    await waitGone(app, `${tid("transaction-row")}[data-transaction-id="${id}"]`);
    return question;
  };
  assert.match(await deleteRow(repayment), /\n\nThis is a repayment of the debt "Car Loan": /);
  const repaid = await onlyDebt(app);
  assert.deepEqual([repaid.current_balance, repaid.total_borrowed, repaid.total_paid, repaid.is_active], [40000, 40000, 0, 1]);
  assert.match(await deleteRow(disbursal), /\n\nThis is a draw on the debt "Car Loan": /);

  const after = await onlyDebt(app);
  assert.deepEqual([after.current_balance, after.total_borrowed, after.total_paid], [0, 0, 0]);
  assert.deepEqual(await app.invoke("get_debt_transactions", { debtId }), []);
  assert.equal(await bankBalance(app, bank.id), 50734.75);
  assert.equal((await app.invoke("get_net_worth_summary")).net_worth, before);

  await openPage(app, "Debts & Loans", tid("debts-page"));
  await waitText(app, `${tid("debt-card")}[data-debt-id="${debtId}"] ${tid("debt-balance")}`, (t) => amountOf(t) === 0);
  await snap(app, "debt-after-its-transactions-went");
});

appTest("a goal receives a deposit and a withdrawal", { timeout: 240000 }, async (app) => {
  await closeWizard(app);
  await openPage(app, "Financial Goals", tid("goals-page"));
  await clickCss(app, tid("goals-add-first"));
  await app.find(tid("goal-form"), SLOW);
  await app.type(tid("goal-form-name"), "Emergency Fund");
  await app.type(tid("goal-form-target"), "10000");
  await app.type(tid("goal-form-saved"), "1000");
  await clickCss(app, tid("goal-form-save"));
  await waitGone(app, tid("goal-form"));

  const [goal] = await app.invoke("get_goals");
  assert.deepEqual([goal.name, goal.target_amount, goal.current_amount, goal.color, goal.is_reached], ["Emergency Fund", 10000, 1000, "#9333ea", 0]);

  const contribute = async (mode, amount) => {
    await clickCss(app, `${tid("goal-card")}[data-goal-id="${goal.id}"] ${tid("goal-contribute")}`);
    await app.find(tid("contribution-form"), SLOW);
    await clickCss(app, tid(`contribution-${mode}`));
    await app.type(tid("contribution-amount"), amount);
    await clickCss(app, tid("contribution-save"));
    await waitGone(app, tid("contribution-form"));
  };
  await contribute("deposit", "2500");
  await waitText(app, tid("goal-saved"), (t) => amountOf(t) === 3500);
  await contribute("withdraw", "500");
  await waitText(app, tid("goal-saved"), (t) => amountOf(t) === 3000);

  const [after] = await app.invoke("get_goals");
  assert.deepEqual([after.current_amount, after.percentage, after.remaining_amount], [3000, 30, 7000]);
  assert.deepEqual(sql(app.dbPath, `SELECT amount, note FROM goal_contributions WHERE goal_id = ${goal.id} ORDER BY id`), [
    { amount: 1000, note: "Initial deposit" },
    { amount: 2500, note: "Deposit" },
    { amount: -500, note: "Withdrawal" },
  ]);
  await waitText(app, tid("goals-total-saved"), "₹3,000.00");
  await waitText(app, tid("goals-progress"), "30%");
  await waitText(app, tid("goal-percentage"), "30% Saved");
  await snap(app, "goals");
});
