// wipe_all_data: every application table emptied and the default rows written again, in one database
// transaction, leaving the program as on its first start. Rows go before the rows they refer to
// (warranties before transactions, ...), so the enforced foreign keys never refuse a deletion.
// schema_migrations stays, so no migration runs again; emptying sqlite_sequence restarts the ids at 1.
#include "commands/maintenance/register.h"
#include "db/book_mark.h"
#include "db/seed_defaults.h"

namespace tavrine {
namespace {

constexpr const char* kWipeBatch =
    "DELETE FROM transaction_tags;"
    "DELETE FROM warranties;"
    "DELETE FROM debt_transactions;"
    "DELETE FROM transactions;"
    "DELETE FROM account_ledger;"
    "DELETE FROM budget_categories;"
    "DELETE FROM budgets;"
    "DELETE FROM bills;"
    "DELETE FROM investment_price_history;"
    "DELETE FROM investment_holdings;"
    "DELETE FROM exchange_rates;"
    "DELETE FROM debts;"
    "DELETE FROM networth_history;"
    "DELETE FROM shopping_list_items;"
    "DELETE FROM recurring_rules;"
    "DELETE FROM goal_contributions;"
    "DELETE FROM goals;"
    "DELETE FROM payment_methods;"
    "DELETE FROM tags;"
    "DELETE FROM categories;"
    "DELETE FROM accounts;"
    "DELETE FROM app_settings;"
    "DELETE FROM main.sqlite_sequence;";

Status wipe_all_data(Db& db) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    if (auto s = db.exec(kWipeBatch); !s) return Error{"Failed to wipe database: " + s.error()};
    TAV_TRY(seed_defaults(db));
    // Other programs on the book reload their pages as after a restore.
    TAV_TRY(mark_book_replaced(db));
    return txn.commit();
}

}  // namespace

void register_wipe(CommandTable& table) {
    table.sync("wipe_all_data", needs_db, wipe_all_data);
}

}  // namespace tavrine
