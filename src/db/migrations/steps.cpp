/*
 * The schema's history is kept as SQL constants, and one table at the end gives each text its
 * version and the way it is run; all_steps() hands that table out. Later texts build on earlier
 * ones: migration 10 links rows of the debt_transactions table that 5 creates. Some also fill old
 * rows from data already there. In migration 5 a debt with principal 1000 and balance 400 gets
 * 1000 borrowed and 600 repaid, and with balance 1200 the repaid part stops at 0. In migration 10
 * two equal draws on one day rank 1 and 2 by id and take the transactions ranked 1 and 2.
 */
#include "db/migrations/steps.h"

// Statement-mode texts hold a ';' only at the end of a statement (the runner cuts there), never inside
// a statement or a comment.

namespace tavrine::migrations {

namespace {

// The base tables and their columns as first released.
constexpr const char* kMigration1 = R"sql(
CREATE TABLE IF NOT EXISTS app_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    base_currency TEXT NOT NULL DEFAULT 'INR',
    pin_hash TEXT,
    theme TEXT DEFAULT 'dark',
    last_backup_at TEXT,
    last_networth_snapshot_at TEXT
);

CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    type TEXT NOT NULL CHECK (type IN ('bank','cash','investment','credit_card','other')),
    currency TEXT NOT NULL DEFAULT 'INR',
    opening_balance REAL NOT NULL DEFAULT 0,
    current_balance REAL NOT NULL DEFAULT 0,
    icon TEXT,
    color TEXT,
    is_archived INTEGER DEFAULT 0,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('income','expense')),
    parent_id INTEGER REFERENCES categories(id),
    icon TEXT,
    color TEXT
);

CREATE TABLE IF NOT EXISTS tags (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE IF NOT EXISTS recurring_rules (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    type TEXT NOT NULL CHECK (type IN ('income','expense','transfer')),
    category_id INTEGER REFERENCES categories(id),
    transfer_to_account_id INTEGER REFERENCES accounts(id),
    amount REAL NOT NULL,
    payment_type TEXT,
    frequency TEXT NOT NULL CHECK (frequency IN ('daily','weekly','monthly','yearly')),
    next_due_date TEXT NOT NULL,
    is_active INTEGER DEFAULT 1,
    note TEXT
);

CREATE TABLE IF NOT EXISTS transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    type TEXT NOT NULL CHECK (type IN ('income','expense','transfer')),
    category_id INTEGER REFERENCES categories(id),
    transfer_to_account_id INTEGER REFERENCES accounts(id),
    amount REAL NOT NULL,
    base_amount REAL NOT NULL,
    exchange_rate_used REAL DEFAULT 1,
    payment_type TEXT,
    txn_date TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    note TEXT,
    is_confirmed INTEGER DEFAULT 1,
    recurring_rule_id INTEGER REFERENCES recurring_rules(id),
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS transaction_tags (
    transaction_id INTEGER REFERENCES transactions(id) ON DELETE CASCADE,
    tag_id INTEGER REFERENCES tags(id),
    PRIMARY KEY (transaction_id, tag_id)
);

CREATE TABLE IF NOT EXISTS budgets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    amount REAL NOT NULL,
    period TEXT NOT NULL CHECK (period IN ('weekly','monthly','custom')),
    start_date TEXT NOT NULL,
    end_date TEXT,
    rollover INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1
);

CREATE TABLE IF NOT EXISTS budget_categories (
    budget_id INTEGER REFERENCES budgets(id) ON DELETE CASCADE,
    category_id INTEGER REFERENCES categories(id),
    PRIMARY KEY (budget_id, category_id)
);

CREATE TABLE IF NOT EXISTS bills (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    amount REAL NOT NULL,
    due_date TEXT NOT NULL,
    account_id INTEGER REFERENCES accounts(id),
    category_id INTEGER REFERENCES categories(id),
    is_paid INTEGER DEFAULT 0,
    recurrence TEXT CHECK (recurrence IN ('none','monthly','yearly'))
);

CREATE TABLE IF NOT EXISTS investment_holdings (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    asset_type TEXT NOT NULL CHECK (asset_type IN ('stock','crypto','mutual_fund','other')),
    symbol TEXT NOT NULL,
    name TEXT,
    quantity REAL NOT NULL,
    avg_buy_price REAL NOT NULL,
    currency TEXT NOT NULL DEFAULT 'INR',
    last_price REAL NOT NULL,
    last_price_updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    notes TEXT,
    is_archived INTEGER DEFAULT 0
);

CREATE TABLE IF NOT EXISTS investment_price_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    holding_id INTEGER REFERENCES investment_holdings(id) ON DELETE CASCADE,
    price REAL NOT NULL,
    recorded_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS exchange_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    from_currency TEXT NOT NULL,
    to_currency TEXT NOT NULL,
    rate REAL NOT NULL,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (from_currency, to_currency)
);

CREATE TABLE IF NOT EXISTS debts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    principal REAL NOT NULL,
    current_balance REAL NOT NULL,
    interest_rate REAL DEFAULT 0,
    due_date TEXT,
    notes TEXT,
    is_active INTEGER DEFAULT 1
);

CREATE TABLE IF NOT EXISTS networth_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    snapshot_date TEXT NOT NULL,
    total_accounts REAL NOT NULL,
    total_investments REAL NOT NULL,
    total_debts REAL NOT NULL,
    net_worth REAL NOT NULL
);

CREATE TABLE IF NOT EXISTS account_ledger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    txn_type TEXT NOT NULL,
    amount REAL NOT NULL,
    balance_after REAL NOT NULL,
    reference_type TEXT,
    reference_id INTEGER,
    txn_date TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS shopping_list_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    is_checked INTEGER DEFAULT 0,
    note TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS warranties (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_name TEXT NOT NULL,
    purchase_date TEXT,
    expires_on TEXT,
    transaction_id INTEGER REFERENCES transactions(id),
    notes TEXT
);
)sql";

// Savings goals.
constexpr const char* kMigration2 = R"sql(
CREATE TABLE IF NOT EXISTS goals (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    target_amount REAL NOT NULL,
    current_amount REAL NOT NULL DEFAULT 0,
    target_date TEXT,
    account_id INTEGER REFERENCES accounts(id),
    color TEXT DEFAULT '#8b5cf6',
    icon TEXT DEFAULT 'target',
    note TEXT,
    is_reached INTEGER DEFAULT 0,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE IF NOT EXISTS goal_contributions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    goal_id INTEGER NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
    amount REAL NOT NULL,
    date TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    note TEXT
);
)sql";

// Notification settings; the three messenger columns are dormant but stay in every file.
constexpr const char* kMigration3 = R"sql(
ALTER TABLE app_settings ADD COLUMN telegram_bot_token TEXT;
ALTER TABLE app_settings ADD COLUMN telegram_chat_id TEXT;
ALTER TABLE app_settings ADD COLUMN notify_telegram INTEGER DEFAULT 0;
ALTER TABLE app_settings ADD COLUMN notify_os INTEGER DEFAULT 1;
ALTER TABLE app_settings ADD COLUMN notify_advance_days INTEGER DEFAULT 1;
ALTER TABLE app_settings ADD COLUMN last_notification_check_at TEXT;
)sql";

// Two more dormant messenger columns.
constexpr const char* kMigration4 = R"sql(
ALTER TABLE app_settings ADD COLUMN telegram_last_update_id INTEGER DEFAULT 0;
ALTER TABLE app_settings ADD COLUMN enable_telegram_bot_commands INTEGER DEFAULT 1;
)sql";

// Debts with draws and repayments.
constexpr const char* kMigration5 = R"sql(
ALTER TABLE debts ADD COLUMN total_borrowed REAL DEFAULT 0;
ALTER TABLE debts ADD COLUMN total_paid REAL DEFAULT 0;
ALTER TABLE debts ADD COLUMN debt_type TEXT DEFAULT 'personal_loan';
ALTER TABLE debts ADD COLUMN min_payment REAL DEFAULT 0;
ALTER TABLE debts ADD COLUMN account_id INTEGER REFERENCES accounts(id);

-- A debt with nothing drawn on record counts its principal as borrowed
UPDATE debts SET total_borrowed = principal WHERE total_borrowed IS NULL OR total_borrowed = 0;

-- and the part of the principal no longer outstanding as repaid, never less than nothing
UPDATE debts SET total_paid = MAX(0, principal - current_balance) WHERE total_paid IS NULL OR total_paid = 0;

CREATE TABLE IF NOT EXISTS debt_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    debt_id INTEGER NOT NULL REFERENCES debts(id) ON DELETE CASCADE,
    txn_type TEXT NOT NULL,
    amount REAL NOT NULL,
    txn_date TEXT NOT NULL,
    account_id INTEGER REFERENCES accounts(id),
    category_id INTEGER REFERENCES categories(id),
    notes TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE INDEX IF NOT EXISTS idx_debt_txns_debt_id ON debt_transactions(debt_id);
CREATE INDEX IF NOT EXISTS idx_debt_txns_date ON debt_transactions(txn_date);
)sql";

// Payment methods with their four first rows.
constexpr const char* kMigration6 = R"sql(
CREATE TABLE IF NOT EXISTS payment_methods (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    type_key TEXT NOT NULL DEFAULT 'custom',
    currency TEXT,
    icon TEXT DEFAULT 'Wallet',
    color TEXT DEFAULT '#8b5cf6',
    is_default INTEGER NOT NULL DEFAULT 0,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL DEFAULT (datetime('now'))
);

CREATE INDEX IF NOT EXISTS idx_payment_methods_active ON payment_methods(is_active);
CREATE INDEX IF NOT EXISTS idx_payment_methods_type ON payment_methods(type_key);

INSERT OR IGNORE INTO payment_methods (id, name, type_key, icon, color, is_default, is_active) VALUES
    (1, 'Cash', 'cash', 'Coins', '#10b981', 1, 1),
    (2, 'Bank Account', 'bank', 'Building2', '#3b82f6', 0, 1),
    (3, 'Credit Card', 'credit_card', 'CreditCard', '#f43f5e', 0, 1),
    (4, 'Debit Card', 'debit_card', 'CreditCard', '#06b6d4', 0, 1);
)sql";

// Rebuilds transactions so that payment_type carries no CHECK (older files limited it to a fixed list).
// Every row keeps its id, so tag and warranty links still resolve.
constexpr const char* kMigration7 = R"sql(
CREATE TABLE IF NOT EXISTS transactions_v7 (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    type TEXT NOT NULL CHECK (type IN ('income','expense','transfer')),
    category_id INTEGER REFERENCES categories(id),
    transfer_to_account_id INTEGER REFERENCES accounts(id),
    amount REAL NOT NULL,
    base_amount REAL NOT NULL,
    exchange_rate_used REAL DEFAULT 1,
    payment_type TEXT,
    txn_date TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    note TEXT,
    is_confirmed INTEGER DEFAULT 1,
    recurring_rule_id INTEGER REFERENCES recurring_rules(id),
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

INSERT INTO transactions_v7 (id, account_id, type, category_id, transfer_to_account_id, amount, base_amount,
                             exchange_rate_used, payment_type, txn_date, note, is_confirmed, recurring_rule_id,
                             created_at)
SELECT id, account_id, type, category_id, transfer_to_account_id, amount, base_amount,
       exchange_rate_used, payment_type, txn_date, note, is_confirmed, recurring_rule_id,
       created_at
FROM transactions;

DROP TABLE transactions;

ALTER TABLE transactions_v7 RENAME TO transactions;
)sql";

// Indexes for the hot query paths, the PIN lock-out state and the anchor day of recurring rules.
constexpr const char* kMigration8 = R"sql(
CREATE INDEX IF NOT EXISTS idx_transactions_date ON transactions(txn_date);
CREATE INDEX IF NOT EXISTS idx_transactions_account ON transactions(account_id);
CREATE INDEX IF NOT EXISTS idx_transactions_transfer_to ON transactions(transfer_to_account_id);
CREATE INDEX IF NOT EXISTS idx_transactions_category ON transactions(category_id);
CREATE INDEX IF NOT EXISTS idx_transactions_type_date ON transactions(type, txn_date);
CREATE INDEX IF NOT EXISTS idx_ledger_account ON account_ledger(account_id, id);
CREATE INDEX IF NOT EXISTS idx_ledger_reference ON account_ledger(reference_type, reference_id);
CREATE INDEX IF NOT EXISTS idx_transaction_tags_tag ON transaction_tags(tag_id);
CREATE INDEX IF NOT EXISTS idx_bills_due ON bills(is_paid, due_date);
CREATE INDEX IF NOT EXISTS idx_price_history_holding ON investment_price_history(holding_id);
CREATE INDEX IF NOT EXISTS idx_networth_date ON networth_history(snapshot_date);

ALTER TABLE app_settings ADD COLUMN failed_pin_attempts INTEGER NOT NULL DEFAULT 0;
ALTER TABLE app_settings ADD COLUMN pin_locked_until INTEGER NOT NULL DEFAULT 0;
ALTER TABLE recurring_rules ADD COLUMN anchor_day INTEGER;

-- Existing rules were made for the day of the month of their next due date
UPDATE recurring_rules SET anchor_day = CAST(strftime('%d', next_due_date) AS INTEGER) WHERE anchor_day IS NULL;
)sql";

// Which transaction paying a bill posted, so undoing or deleting the bill reverts exactly that one.
// A row goes with its bill and with its transaction.
constexpr const char* kMigration9 = R"sql(
CREATE TABLE IF NOT EXISTS bill_payments (
    transaction_id INTEGER PRIMARY KEY REFERENCES transactions(id) ON DELETE CASCADE,
    bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE
);

CREATE INDEX IF NOT EXISTS idx_bill_payments_bill ON bill_payments(bill_id);
)sql";

// Which transaction a debt's draw or repayment posted into its account, so deleting that transaction takes
// the movement with it and an edit can tell the transaction is a debt's. A book from before the link finds
// each movement's transaction by what the posting wrote: the ledger row's reference type (debt_draw for a
// draw, debt_payment for a repayment), its account, its date and its amount (the ledger's, or the
// transaction's base amount where the account's currency differs). Movements and transactions alike
// with one key are paired in the order they were written; a transaction whose ledger row was rewritten
// by an edit carries no trace of its debt and stays unlinked.
constexpr const char* kMigration10 = R"sql(
ALTER TABLE debt_transactions ADD COLUMN transaction_id INTEGER REFERENCES transactions(id);

WITH movements AS (
    SELECT id, CASE txn_type WHEN 'draw' THEN 'debt_draw' ELSE 'debt_payment' END AS reference_type,
           account_id, txn_date, amount,
           row_number() OVER (PARTITION BY txn_type, account_id, txn_date, amount ORDER BY id) AS nth
    FROM debt_transactions
    WHERE transaction_id IS NULL AND account_id IS NOT NULL AND txn_type IN ('draw', 'payment')
), postings AS (
    SELECT transaction_id, reference_type, account_id, txn_date, amount,
           row_number() OVER (PARTITION BY reference_type, account_id, txn_date, amount ORDER BY transaction_id) AS nth
    FROM (SELECT l.reference_id AS transaction_id, l.reference_type, l.account_id, l.txn_date, abs(l.amount) AS amount
          FROM account_ledger l JOIN transactions t ON t.id = l.reference_id AND t.account_id = l.account_id
          WHERE l.reference_type IN ('debt_draw', 'debt_payment')
            AND NOT EXISTS (SELECT 1 FROM debt_transactions d WHERE d.transaction_id = l.reference_id)
          GROUP BY l.reference_id HAVING count(*) = 1)
), pairs AS (
    SELECT m.id AS movement_id, p.transaction_id FROM movements m JOIN postings p
        ON p.reference_type = m.reference_type AND p.account_id = m.account_id AND p.txn_date = m.txn_date
       AND p.amount = m.amount AND p.nth = m.nth
)
UPDATE debt_transactions SET transaction_id = (SELECT transaction_id FROM pairs WHERE movement_id = debt_transactions.id)
WHERE id IN (SELECT movement_id FROM pairs);

WITH movements AS (
    SELECT id, CASE txn_type WHEN 'draw' THEN 'debt_draw' ELSE 'debt_payment' END AS reference_type,
           account_id, txn_date, amount,
           row_number() OVER (PARTITION BY txn_type, account_id, txn_date, amount ORDER BY id) AS nth
    FROM debt_transactions
    WHERE transaction_id IS NULL AND account_id IS NOT NULL AND txn_type IN ('draw', 'payment')
), postings AS (
    SELECT transaction_id, reference_type, account_id, txn_date, amount,
           row_number() OVER (PARTITION BY reference_type, account_id, txn_date, amount ORDER BY transaction_id) AS nth
    FROM (SELECT l.reference_id AS transaction_id, l.reference_type, l.account_id, l.txn_date, t.base_amount AS amount
          FROM account_ledger l JOIN transactions t ON t.id = l.reference_id AND t.account_id = l.account_id
          WHERE l.reference_type IN ('debt_draw', 'debt_payment')
            AND NOT EXISTS (SELECT 1 FROM debt_transactions d WHERE d.transaction_id = l.reference_id)
          GROUP BY l.reference_id HAVING count(*) = 1)
), pairs AS (
    SELECT m.id AS movement_id, p.transaction_id FROM movements m JOIN postings p
        ON p.reference_type = m.reference_type AND p.account_id = m.account_id AND p.txn_date = m.txn_date
       AND p.amount = m.amount AND p.nth = m.nth
)
UPDATE debt_transactions SET transaction_id = (SELECT transaction_id FROM pairs WHERE movement_id = debt_transactions.id)
WHERE id IN (SELECT movement_id FROM pairs);

CREATE UNIQUE INDEX IF NOT EXISTS idx_debt_txns_transaction ON debt_transactions(transaction_id);
)sql";

// The mode follows from what a text does. ALTER TABLE ADD COLUMN has no IF NOT EXISTS form in
// SQLite, so the texts that add columns (3, 4, 5, 8 and 10) run as Statements, where a column
// already present does not end the migration. Migration 7 has to be a Batch: if copying the rows
// into transactions_v7 fails, the DROP TABLE after it must not run, or the transactions are lost.
// It also needs foreign keys off, because transaction_tags refers to transactions with ON DELETE
// CASCADE and dropping the parent would empty it. Keep the entries in ascending version order.
constexpr Step kSteps[] = {
    {1, Mode::Batch, false, kMigration1},
    {2, Mode::Batch, false, kMigration2},
    {3, Mode::Statements, false, kMigration3},
    {4, Mode::Statements, false, kMigration4},
    {5, Mode::Statements, false, kMigration5},
    {6, Mode::Statements, false, kMigration6},
    {7, Mode::Batch, true, kMigration7},
    {8, Mode::Statements, false, kMigration8},
    {9, Mode::Batch, false, kMigration9},
    {10, Mode::Statements, false, kMigration10},
};

}  // namespace

// The span points straight into kSteps, which has static storage, so it and the SQL pointers in it
// stay valid for the whole run and nobody has to free them. Order matters to callers: dropping a
// table in SQLite also drops its indexes, so migration 8 can index transactions only after 7 has
// rebuilt it. Likewise the unique index at the end of 10 comes after both linking passes; it lets
// one transaction belong to at most one movement, while unlinked movements can be many because
// SQLite treats NULLs in a unique index as distinct.
std::span<const Step> all_steps() { return kSteps; }

}  // namespace tavrine::migrations
