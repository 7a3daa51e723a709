// A household book of the size and shape a real user keeps, written through the page's bridge: five
// accounts in rupees and dollars with long names and balances up to ₹12,34,56,789.00, about sixty
// transactions, bills, a budget, a debt with its movements, a goal, holdings, recurring rules, a warranty
// and shopping items. The layout tests open every page on it.

// "YYYY-MM-DD" of the local day `offset` days from today.
export function localDay(offset = 0) {
  const day = new Date();
  day.setDate(day.getDate() + offset);
  const pad = (n) => String(n).padStart(2, "0");
  return `${day.getFullYear()}-${pad(day.getMonth() + 1)}-${pad(day.getDate())}`;
}

export const BOOK = {
  bank: { name: "HDFC Bank Savings — Household Joint Account", type: "bank", currency: "INR", opening_balance: 123456789 },
  salary: { name: "ICICI Salary & Standing Instructions Account", type: "bank", currency: "INR", opening_balance: 845230.55 },
  cash: { name: "Cash Wallet & Petty Cash Envelope", type: "cash", currency: "INR", opening_balance: 25400 },
  card: { name: "Axis Bank Magnus Platinum Rewards Credit Card", type: "credit_card", currency: "INR", opening_balance: -125000 },
  broker: { name: "US Brokerage Retirement Portfolio (Interactive)", type: "investment", currency: "USD", opening_balance: 54620.43 },
  category: "Household Groceries, Kitchen Supplies & Daily Essentials",
  bill: "Home Loan EMI — HDFC Housing Finance Ltd. (Tower B Apartment)",
  budget: "Monthly Living, Groceries, Utilities & Household Essentials",
  debt: "Home Loan — HDFC Housing Finance Limited, Tower B Apartment",
  goal: "Retirement Corpus & Children's Higher Education Fund",
  holding: "VTI",
  rule: "Monthly Salary Credit from Employer (after tax and provident fund)",
};

// The transactions' notes, amounts and kinds: the largest ones are the newest, so the lists show them
// first. Each entry is [days ago, type, account key, category, amount, note].
function transactionPlan() {
  const plan = [
    [0, "income", "bank", "Business Income", 98765432.1, "Sale of ancestral farmland at Nashik — final instalment from the buyer"],
    [0, "expense", "bank", "Rent", 1234567.89, "Annual lease renewal for the Bandra office floor"],
    [1, "expense", "card", BOOK.category, 22600.5, "Monthly groceries at the wholesale market"],
    [1, "transfer", "salary", null, 315300, "Move salary into the household account"],
    [2, "expense", "broker", "Investments", 12345.67, "Brokerage platform annual fee and data subscriptions"],
    [2, "income", "salary", "Salary", 315300, "Salary for the month"],
  ];
  const spends = [
    ["Food", "cash", 799, "Dinner with friends at the corner restaurant"],
    ["Transport", "card", 8500, "Fuel and highway tolls for the weekend trip to Lonavala"],
    ["Bills & Utilities", "bank", 4321.09, "Electricity, water and piped gas for the apartment"],
    ["Shopping", "card", 56789, "New laptop for school work and a protective sleeve"],
    ["Health", "bank", 12500, "Annual health check-up for the whole family"],
    ["Entertainment", "card", 649, "Streaming subscriptions"],
    [BOOK.category, "cash", 1845.75, "Vegetables, fruit and milk"],
    ["Other", "bank", 100000, "Donation to the neighbourhood school library"],
  ];
  for (let i = 0; plan.length < 60; i += 1) {
    const [category, account, amount, note] = spends[i % spends.length];
    plan.push([3 + i, "expense", account, category, Math.round(amount * (1 + (i % 5) / 10) * 100) / 100, note]);
    if (i % 6 === 0 && plan.length < 60) plan.push([3 + i, "income", "salary", "Interest", 2345.6 + i, "Quarterly savings interest"]);
  }
  return plan;
}

// Writes the book and returns the created accounts by key.
export async function seedLargeBook(app) {
  const accounts = {};
  for (const key of ["bank", "salary", "cash", "card", "broker"]) {
    accounts[key] = await app.invoke("create_account", { payload: { ...BOOK[key], color: "#8b5cf6" } });
  }
  await app.invoke("create_category", { payload: { name: BOOK.category, kind: "expense", color: "#f97316" } });
  const categories = await app.invoke("get_categories");
  const categoryId = (name) => categories.find((c) => c.name === name)?.id ?? null;

  for (const [ago, type, account, category, amount, note] of transactionPlan()) {
    await app.invoke("create_transaction", {
      payload: {
        account_id: accounts[account].id,
        type,
        category_id: type === "transfer" ? null : categoryId(category),
        transfer_to_account_id: type === "transfer" ? accounts.bank.id : null,
        amount,
        payment_type: "upi",
        txn_date: localDay(-ago),
        note,
        is_confirmed: ago % 7 !== 3,
        tags: ago % 4 === 0 ? ["essential", "household"] : [],
      },
    });
  }

  const bill = (name, amount, due, recurrence, account = accounts.bank.id) =>
    app.invoke("create_bill", {
      payload: { name, amount, due_date: localDay(due), account_id: account, category_id: categoryId("Bills & Utilities"), recurrence },
    });
  await bill(BOOK.bill, 123456.78, 5, "monthly");
  await bill("Society Maintenance & Sinking Fund Charges", 18750, -2, "monthly");
  await bill("Term Life Insurance Premium", 245000, 20, "yearly", accounts.salary.id);
  await bill("Broadband", 1179, 12, "none", accounts.card.id);

  await app.invoke("create_budget", {
    payload: {
      name: BOOK.budget,
      amount: 250000,
      period: "monthly",
      start_date: `${localDay().slice(0, 8)}01`,
      rollover: false,
      category_ids: ["Food", BOOK.category, "Bills & Utilities", "Shopping"].map(categoryId),
    },
  });

  const debt = await app.invoke("create_debt", {
    payload: {
      name: BOOK.debt,
      principal: 150000000,
      initial_draw: 123456789,
      debt_type: "mortgage_auto",
      interest_rate: 8.65,
      due_date: localDay(9),
      min_payment: 1234567.89,
      deposit_account_id: accounts.bank.id,
      notes: "Floating rate linked to the repo rate; prepayment without charges after the third year",
    },
  });
  const debtId = typeof debt === "object" && debt !== null ? debt.id : debt;
  await app.invoke("record_debt_payment", {
    payload: { debt_id: debtId, amount: 1234567.89, txn_date: localDay(-30), account_id: accounts.bank.id, notes: "EMI" },
  });
  await app.invoke("draw_debt_funds", {
    payload: { debt_id: debtId, amount: 2500000, txn_date: localDay(-20), account_id: accounts.bank.id, notes: "Top-up for the interiors" },
  });
  await app.invoke("spend_from_debt", {
    payload: { debt_id: debtId, amount: 87654.32, txn_date: localDay(-10), category_id: categoryId("Shopping"), notes: "Modular kitchen deposit" },
  });

  const goal = await app.invoke("create_goal", {
    payload: {
      name: BOOK.goal,
      target_amount: 50000000,
      current_amount: 12345678.9,
      target_date: localDay(3650),
      account_id: accounts.bank.id,
      color: "#10b981",
      note: "Index funds and the provident fund, reviewed every April",
    },
  });
  const goalId = typeof goal === "object" && goal !== null ? goal.id : goal;
  await app.invoke("contribute_to_goal", { payload: { goal_id: goalId, amount: 250000, note: "Bonus" } });

  for (const holding of [
    { symbol: BOOK.holding, name: "Vanguard Total Stock Market Index Fund ETF Shares", asset_type: "mutual_fund", quantity: 1234.5678, avg_buy_price: 201.45, last_price: 287.91 },
    { symbol: "BRK.B", name: "Berkshire Hathaway Inc. Class B Common Stock", asset_type: "stock", quantity: 150, avg_buy_price: 310.2, last_price: 455.75 },
    { symbol: "BTC", name: "Bitcoin held at the exchange's cold storage", asset_type: "crypto", quantity: 0.87654321, avg_buy_price: 42000, last_price: 98765.43 },
  ]) {
    await app.invoke("create_holding", { payload: { ...holding, account_id: accounts.broker.id, currency: "USD" } });
  }

  await app.invoke("create_recurring_rule", {
    payload: {
      name: BOOK.rule, account_id: accounts.salary.id, type: "income", category_id: categoryId("Salary"), amount: 315300,
      payment_type: "bank_transfer", frequency: "monthly", next_due_date: localDay(10), note: "Salary",
    },
  });
  await app.invoke("create_recurring_rule", {
    payload: {
      name: "House Rent to Landlord", account_id: accounts.bank.id, type: "expense", category_id: categoryId("Rent"), amount: 2260000,
      payment_type: "bank_transfer", frequency: "monthly", next_due_date: localDay(3), note: "Rent",
    },
  });

  await app.invoke("create_warranty", {
    payload: { item_name: "Sony Bravia 85-inch 4K Television with Soundbar", purchase_date: localDay(-200), expires_on: localDay(530), notes: "Invoice 12345" },
  });
  await app.invoke("create_shopping_item", { payload: { name: "Basmati rice, 25 kg", note: "About ₹2,450.00 at the wholesale market" } });
  await app.invoke("record_net_worth_snapshot", { snapshotDate: localDay(-1) });
  await app.invoke("record_net_worth_snapshot", { snapshotDate: null });
  return accounts;
}
