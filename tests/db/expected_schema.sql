-- The database file at schema version 10, every table with its final column order (columns that later
-- migrations append come last). The tests load this into an empty database and compare its structure
-- (columns, types, NOT NULL, defaults, keys, foreign keys with their actions, CHECKs, indexes) with the
-- structure the migrations build. Statements here end with ';' and hold none inside.

CREATE TABLE schema_migrations (
    version INTEGER PRIMARY KEY,
    applied_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE app_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    base_currency TEXT NOT NULL DEFAULT 'INR',
    pin_hash TEXT,
    theme TEXT DEFAULT 'dark',
    last_backup_at TEXT,
    last_networth_snapshot_at TEXT,
    telegram_bot_token TEXT,
    telegram_chat_id TEXT,
    notify_telegram INTEGER DEFAULT 0,
    notify_os INTEGER DEFAULT 1,
    notify_advance_days INTEGER DEFAULT 1,
    last_notification_check_at TEXT,
    telegram_last_update_id INTEGER DEFAULT 0,
    enable_telegram_bot_commands INTEGER DEFAULT 1,
    failed_pin_attempts INTEGER NOT NULL DEFAULT 0,
    pin_locked_until INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE accounts (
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

CREATE TABLE categories (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    kind TEXT NOT NULL CHECK (kind IN ('income','expense')),
    parent_id INTEGER REFERENCES categories(id),
    icon TEXT,
    color TEXT
);

CREATE TABLE tags (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL UNIQUE
);

CREATE TABLE recurring_rules (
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
    note TEXT,
    anchor_day INTEGER
);

CREATE TABLE transactions (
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

CREATE TABLE transaction_tags (
    transaction_id INTEGER REFERENCES transactions(id) ON DELETE CASCADE,
    tag_id INTEGER REFERENCES tags(id),
    PRIMARY KEY (transaction_id, tag_id)
);

CREATE TABLE budgets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    amount REAL NOT NULL,
    period TEXT NOT NULL CHECK (period IN ('weekly','monthly','custom')),
    start_date TEXT NOT NULL,
    end_date TEXT,
    rollover INTEGER DEFAULT 0,
    is_active INTEGER DEFAULT 1
);

CREATE TABLE budget_categories (
    budget_id INTEGER REFERENCES budgets(id) ON DELETE CASCADE,
    category_id INTEGER REFERENCES categories(id),
    PRIMARY KEY (budget_id, category_id)
);

CREATE TABLE bills (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    amount REAL NOT NULL,
    due_date TEXT NOT NULL,
    account_id INTEGER REFERENCES accounts(id),
    category_id INTEGER REFERENCES categories(id),
    is_paid INTEGER DEFAULT 0,
    recurrence TEXT CHECK (recurrence IN ('none','monthly','yearly'))
);

CREATE TABLE investment_holdings (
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

CREATE TABLE investment_price_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    holding_id INTEGER REFERENCES investment_holdings(id) ON DELETE CASCADE,
    price REAL NOT NULL,
    recorded_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE exchange_rates (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    from_currency TEXT NOT NULL,
    to_currency TEXT NOT NULL,
    rate REAL NOT NULL,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP,
    UNIQUE (from_currency, to_currency)
);

CREATE TABLE debts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    principal REAL NOT NULL,
    current_balance REAL NOT NULL,
    interest_rate REAL DEFAULT 0,
    due_date TEXT,
    notes TEXT,
    is_active INTEGER DEFAULT 1,
    total_borrowed REAL DEFAULT 0,
    total_paid REAL DEFAULT 0,
    debt_type TEXT DEFAULT 'personal_loan',
    min_payment REAL DEFAULT 0,
    account_id INTEGER REFERENCES accounts(id)
);

CREATE TABLE networth_history (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    snapshot_date TEXT NOT NULL,
    total_accounts REAL NOT NULL,
    total_investments REAL NOT NULL,
    total_debts REAL NOT NULL,
    net_worth REAL NOT NULL
);

CREATE TABLE account_ledger (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    account_id INTEGER NOT NULL REFERENCES accounts(id),
    txn_type TEXT NOT NULL,
    amount REAL NOT NULL,
    balance_after REAL NOT NULL,
    reference_type TEXT,
    reference_id INTEGER,
    txn_date TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE shopping_list_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    is_checked INTEGER DEFAULT 0,
    note TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);

CREATE TABLE warranties (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    item_name TEXT NOT NULL,
    purchase_date TEXT,
    expires_on TEXT,
    transaction_id INTEGER REFERENCES transactions(id),
    notes TEXT
);

CREATE TABLE goals (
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

CREATE TABLE goal_contributions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    goal_id INTEGER NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
    amount REAL NOT NULL,
    date TEXT NOT NULL DEFAULT CURRENT_TIMESTAMP,
    note TEXT
);

CREATE TABLE debt_transactions (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    debt_id INTEGER NOT NULL REFERENCES debts(id) ON DELETE CASCADE,
    txn_type TEXT NOT NULL,
    amount REAL NOT NULL,
    txn_date TEXT NOT NULL,
    account_id INTEGER REFERENCES accounts(id),
    category_id INTEGER REFERENCES categories(id),
    notes TEXT,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    transaction_id INTEGER REFERENCES transactions(id)
);

CREATE TABLE payment_methods (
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

CREATE TABLE bill_payments (
    transaction_id INTEGER PRIMARY KEY REFERENCES transactions(id) ON DELETE CASCADE,
    bill_id INTEGER NOT NULL REFERENCES bills(id) ON DELETE CASCADE
);

CREATE INDEX idx_debt_txns_debt_id ON debt_transactions (debt_id);
CREATE INDEX idx_debt_txns_date ON debt_transactions (txn_date);
CREATE UNIQUE INDEX idx_debt_txns_transaction ON debt_transactions (transaction_id);
CREATE INDEX idx_payment_methods_active ON payment_methods (is_active);
CREATE INDEX idx_payment_methods_type ON payment_methods (type_key);
CREATE INDEX idx_transactions_date ON transactions (txn_date);
CREATE INDEX idx_transactions_account ON transactions (account_id);
CREATE INDEX idx_transactions_transfer_to ON transactions (transfer_to_account_id);
CREATE INDEX idx_transactions_category ON transactions (category_id);
CREATE INDEX idx_transactions_type_date ON transactions (type, txn_date);
CREATE INDEX idx_ledger_account ON account_ledger (account_id, id);
CREATE INDEX idx_ledger_reference ON account_ledger (reference_type, reference_id);
CREATE INDEX idx_transaction_tags_tag ON transaction_tags (tag_id);
CREATE INDEX idx_bills_due ON bills (is_paid, due_date);
CREATE INDEX idx_price_history_holding ON investment_price_history (holding_id);
CREATE INDEX idx_networth_date ON networth_history (snapshot_date);
CREATE INDEX idx_bill_payments_bill ON bill_payments (bill_id);
