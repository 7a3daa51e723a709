// The money commands timed through the real dispatcher on a generated book, each beside plain SQLite
// doing the same reads and writes without the command around them. Size: TAVRINE_BENCH_TRANSACTIONS.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench_book.h"
#include "lib/money.h"
#include "ratio_reporter.h"

namespace tavrine::bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

// Ends the run on a failed statement, so a plain case can't go on timing work that was not done.
void must(const Status& s) {
    if (!s) fail(s.error());
}

// Steps a statement to its end, reading every column the way a record would.
std::size_t read_all(Stmt& stmt) {
    // A cheap value that depends on the columns read, not a true size: integers add their lowest
    // bit, positive reals add 1 and text adds its length. A row of 7, 2.5 and "upi" adds 1 + 1 + 3
    // = 5. Callers hand the total to DoNotOptimize, so the reads can't be dropped.
    std::size_t bytes = 0;
    while (true) {
        auto row = stmt.step();
        if (!row) fail(row.error());
        if (!*row) break;
        for (int c = 0; c < stmt.column_count(); ++c) {
            // The type is asked before the value is fetched, because SQLite leaves it undefined
            // once a fetch has converted the column. NULL and blob columns fall to the default and
            // add nothing.
            switch (sqlite3_column_type(stmt.raw(), c)) {
                case SQLITE_INTEGER: bytes += static_cast<std::size_t>(stmt.int64(c) & 1); break;
                case SQLITE_FLOAT: bytes += stmt.real(c) > 0 ? 1 : 0; break;
                case SQLITE_TEXT: bytes += stmt.text_view(c).size(); break;
                default: break;
            }
        }
    }
    return bytes;
}

// The joined row of one transaction and its tag names, as a command reads it back for its reply.
void read_back(Db& db, std::int64_t id) {
    // Both queries take the transaction id as ?1, so one loop serves them. The LEFT JOINs keep a
    // row that has no category or no transfer target; a plain JOIN would lose it.
    for (const char* sql :
         {"SELECT t.id, t.account_id, a.name, a.currency, t.type, t.category_id, c.name, c.icon, c.color,"
          " t.transfer_to_account_id, ta.name, ta.currency, t.amount, t.base_amount, t.exchange_rate_used,"
          " t.payment_type, t.txn_date, t.note, t.is_confirmed, t.recurring_rule_id, t.created_at"
          " FROM transactions t JOIN accounts a ON a.id = t.account_id"
          " LEFT JOIN accounts ta ON ta.id = t.transfer_to_account_id"
          " LEFT JOIN categories c ON c.id = t.category_id WHERE t.id = ?1",
          "SELECT g.name FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id WHERE tt.transaction_id = ?1"
          " ORDER BY g.name ASC"}) {
        auto stmt = db.prepare(sql);
        if (!stmt) fail(stmt.error());
        stmt->bind_all(id);
        benchmark::DoNotOptimize(read_all(*stmt));
    }
}

constexpr std::int64_t kHotAccount = 1;  // the everyday account, with the most rows

Json expense_payload(std::int64_t account, double amount, const std::string& date, Json tags) {
    // Category, payment type, note and confirmation are fixed, so the create and update cases
    // differ just in account, amount, date and tags.
    return {{"account_id", account}, {"type", "expense"},      {"category_id", 5},   {"amount", amount},
            {"payment_type", "upi"}, {"txn_date", date},        {"note", "bench"},    {"is_confirmed", true},
            {"tags", std::move(tags)}};
}

// The oldest expenses of the hot account: editing or deleting one rewrites the balances of the rows
// entered after it.
std::vector<std::int64_t> oldest_expenses(BenchBook& book, std::size_t count) {
    // Id order is entry order, so these are the rows with the most later rows behind them. The
    // result can be shorter than count when the account has too few expenses; the callers check
    // that before they start timing.
    auto db = book.state().conn();
    auto stmt = db->prepare("SELECT id FROM transactions WHERE account_id = ?1 AND type = 'expense' ORDER BY id LIMIT ?2");
    if (!stmt) fail(stmt.error());
    stmt->bind_all(kHotAccount, static_cast<std::int64_t>(count));
    std::vector<std::int64_t> ids;
    while (true) {
        auto row = stmt->step();
        if (!row) fail(row.error());
        // A step that succeeds but yields false is the normal end of the rows, unlike the failed
        // step handled above.
        if (!*row) break;
        ids.push_back(stmt->int64(0));
    }
    return ids;
}

// ---- create_transaction -------------------------------------------------------------------------------

void create_command(benchmark::State& state) {
    // The book is copied, opened and warmed up before the loop. The library times just the loop,
    // so none of this counts, and the first iteration does not pay for the first rebuild of an
    // account.
    BenchBook book;
    book.warm_up();
    std::int64_t i = 0;
    for (auto _ : state) {
        // Goes round the accounts 1 to 4: i = 0, 1, 2, 3, 4 gives 1, 2, 3, 4, 1. This spreads the
        // inserts over the accounts that the generator fills most.
        const std::int64_t account = 1 + (i++ % 4);
        benchmark::DoNotOptimize(
            book.call("create_transaction", {{"payload", expense_payload(account, 123.45, "2026-01-15", {"groceries"})}}));
    }
}

// What a new expense needs at least: the account's currency and balance, the row, its ledger row with the
// balance after it, the account's new balance, the tag by name and its link, and the row read back with its
// tags for the reply.
void create_plain(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    auto db = book.state().conn();
    std::int64_t i = 0;
    for (auto _ : state) {
        const std::int64_t account = 1 + (i++ % 4);
        // One transaction holds all the writes of an iteration, so the cost of a commit is paid
        // once and not per statement.
        must(db->exec("BEGIN DEFERRED"));
        double balance = 0;
        {
            auto read = db->prepare("SELECT currency, current_balance FROM accounts WHERE id = ?1");
            if (!read) fail(read.error());
            read->bind_all(account);
            auto row = read->step();
            // A failed step and a missing account end the run alike, since there is no balance to
            // go on from in either case.
            if (!row || !*row) fail("no account");
            // The balance after the expense is worked out here once and then written to both the
            // ledger row and the account, so the two agree. From 1000.00 it becomes 876.55.
            balance = round2(read->real(1) - 123.45);
        }
        // Amount and base amount are equal at a rate of 1.0, which fits the first four generated
        // accounts, all kept in INR. An expense has no transfer target, hence the nullopt.
        must(db->run("INSERT INTO transactions (account_id, type, category_id, transfer_to_account_id, amount,"
                     " base_amount, exchange_rate_used, payment_type, txn_date, note, is_confirmed)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                     account, "expense", 5, std::nullopt, 123.45, 123.45, 1.0, "upi", "2026-01-15", "bench", 1));
        // Has to be read before the ledger insert below, which would replace it with the id of the
        // ledger row.
        const std::int64_t id = db->last_insert_rowid();
        // The ledger amount carries a sign, -123.45 for money going out, while the transactions
        // row above stores the amount as positive.
        must(db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                     " reference_id, txn_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                     account, "expense", -123.45, balance, "transaction", id, "2026-01-15"));
        must(db->run("UPDATE accounts SET current_balance = ?1 WHERE id = ?2", balance, account));
        must(db->run("INSERT OR IGNORE INTO tags (name) VALUES ('groceries')"));
        // The id is looked up by name because an ignored insert leaves last_insert_rowid at the
        // row of an earlier insert.
        auto tag = db->query_int64("SELECT id FROM tags WHERE name = 'groceries'");
        if (!tag) fail(tag.error());
        must(db->run("INSERT OR IGNORE INTO transaction_tags (transaction_id, tag_id) VALUES (?1, ?2)", id, *tag));
        must(db->exec("COMMIT"));
        // Runs after the COMMIT, so the rows are read outside the write transaction, but still
        // inside the timed loop.
        read_back(*db, id);
    }
}

// ---- update_transaction of an old row ------------------------------------------------------------------

void update_old_command(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    // max_iterations is the fixed count given at registration, so there is one id per iteration
    // and no row is edited twice. A book of 100000 transactions asks for 300 ids, one of 2000 asks
    // for 6. The query runs before the timing starts.
    const auto ids = oldest_expenses(book, static_cast<std::size_t>(state.max_iterations));
    // With too few ids the loop would run past the end of the vector, so the case is reported as
    // skipped instead.
    if (ids.size() < static_cast<std::size_t>(state.max_iterations)) return state.SkipWithError("book too small");
    std::size_t i = 0;
    for (auto _ : state) {
        // Stays in range because the loop runs max_iterations times and the check above made sure
        // of that many ids.
        const std::int64_t id = ids[i++];
        benchmark::DoNotOptimize(
            book.call("update_transaction",
                      {{"id", id}, {"payload", expense_payload(kHotAccount, 77.7, "2016-01-02", Json::array())}}));
    }
}

// What the edit has to write at least: its row, its ledger row moved to the end, and the balances of
// the account's rows entered after the old one; then the row read back for the reply.
void update_old_plain(benchmark::State& state) {
    BenchBook book;
    const auto ids = oldest_expenses(book, static_cast<std::size_t>(state.max_iterations));
    if (ids.size() < static_cast<std::size_t>(state.max_iterations)) return state.SkipWithError("book too small");
    auto db = book.state().conn();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int64_t id = ids[i++];
        must(db->exec("BEGIN DEFERRED"));
        // The id of the old ledger row marks where the later balances begin. It has to be fetched
        // before the DELETE, after which nothing tells where the row stood.
        auto old_row = db->query_int64(
            "SELECT id FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = ?1", id);
        if (!old_row) fail(old_row.error());
        must(db->run("DELETE FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = ?1", id));
        // ?1 fills both amount and base_amount, as the hot account is kept in INR and needs no
        // conversion.
        must(db->run("UPDATE transactions SET amount = ?1, base_amount = ?1, txn_date = ?2 WHERE id = ?3", 77.7,
                     "2016-01-02", id));
        must(db->run("DELETE FROM transaction_tags WHERE transaction_id = ?1", id));  // the payload's tags: none
        must(db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                     " reference_id, txn_date) VALUES (?1, 'expense', ?2, 0, 'transaction', ?3, ?4)",
                     kHotAccount, -77.7, id, "2016-01-02"));
        // A fixed step of 0.01 stands for the change in balance: 100.10 becomes 100.11. What
        // counts here is the number of rows written, which is the account's ledger rows with an id
        // above the old one. The older the edited row, the more there are. ROUND keeps the stored
        // values at two decimals.
        must(db->run("UPDATE account_ledger SET balance_after = ROUND(balance_after + 0.01, 2) WHERE account_id = ?1"
                     " AND id > ?2",
                     kHotAccount, *old_row));
        must(db->run("UPDATE accounts SET current_balance = current_balance + 0.01 WHERE id = ?1", kHotAccount));
        must(db->exec("COMMIT"));
        read_back(*db, id);
    }
}

// ---- delete_transaction of an old row ------------------------------------------------------------------

void delete_old_command(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    // A row can be deleted just once, so the case needs a different id for each iteration.
    const auto ids = oldest_expenses(book, static_cast<std::size_t>(state.max_iterations));
    if (ids.size() < static_cast<std::size_t>(state.max_iterations)) return state.SkipWithError("book too small");
    std::size_t i = 0;
    // The reply can be dropped without DoNotOptimize, because the call changes the database and so
    // can't be optimized away.
    for (auto _ : state) book.call("delete_transaction", {{"id", ids[i++]}});
}

void delete_old_plain(benchmark::State& state) {
    BenchBook book;
    const auto ids = oldest_expenses(book, static_cast<std::size_t>(state.max_iterations));
    if (ids.size() < static_cast<std::size_t>(state.max_iterations)) return state.SkipWithError("book too small");
    auto db = book.state().conn();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::int64_t id = ids[i++];
        must(db->exec("BEGIN DEFERRED"));
        // Fetched while the ledger row still exists; the balance update further down needs this id
        // after the row is gone.
        auto old_row = db->query_int64(
            "SELECT id FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = ?1", id);
        if (!old_row) fail(old_row.error());
        // Links and ledger row go before the transaction itself, so at no step does one of them
        // refer to a row that is already deleted.
        must(db->run("DELETE FROM transaction_tags WHERE transaction_id = ?1", id));
        must(db->run("DELETE FROM account_ledger WHERE reference_type = 'transaction' AND reference_id = ?1", id));
        must(db->run("DELETE FROM transactions WHERE id = ?1", id));
        must(db->run("UPDATE account_ledger SET balance_after = ROUND(balance_after + 0.01, 2) WHERE account_id = ?1"
                     " AND id > ?2",
                     kHotAccount, *old_row));
        must(db->run("UPDATE accounts SET current_balance = current_balance + 0.01 WHERE id = ?1", kHotAccount));
        must(db->exec("COMMIT"));
    }
}

// ---- get_transactions ------------------------------------------------------------------------------------

constexpr const char* kListSelect =
    "SELECT t.id, t.account_id, a.name, a.currency, t.type, t.category_id, c.name, c.icon, c.color,"
    " t.transfer_to_account_id, ta.name, ta.currency, t.amount, t.base_amount, t.exchange_rate_used,"
    " t.payment_type, t.txn_date, t.note, t.is_confirmed, t.recurring_rule_id, t.created_at"
    " FROM transactions t JOIN accounts a ON a.id = t.account_id"
    " LEFT JOIN accounts ta ON ta.id = t.transfer_to_account_id"
    " LEFT JOIN categories c ON c.id = t.category_id WHERE 1=1";

// One filter in two forms: filter goes to the command as JSON, where is appended to the plain SQL.
// Change both together, or the two sides of a pair no longer select the same rows.
struct ListCase {
    const char* name;
    Json filter;
    const char* where;  // the same condition for the plain query, with its values inline
};

// The conditions spell out details of the filters. An account matches as source or as transfer
// target. The end of the year is widened to 23:59:59 because dates are compared as text:
// '2020-12-31 08:00:00' sorts after '2020-12-31' and would otherwise be left out. A search looks
// in the note, the category name and the account name.
const ListCase kListCases[] = {
    {"all", Json::object(), ""},
    {"account", {{"account_id", kHotAccount}}, " AND (t.account_id = 1 OR t.transfer_to_account_id = 1)"},
    {"year", {{"start_date", "2020-01-01"}, {"end_date", "2020-12-31"}},
     " AND (t.txn_date >= '2020-01-01') AND (t.txn_date <= '2020-12-31 23:59:59')"},
    {"search", {{"search_query", "coffee"}},
     " AND (t.note LIKE '%coffee%' OR t.category_id IN (SELECT id FROM categories WHERE name LIKE '%coffee%')"
     " OR t.account_id IN (SELECT id FROM accounts WHERE name LIKE '%coffee%'))"},
    {"tag", {{"tag", "groceries"}},
     " AND (t.id IN (SELECT tt.transaction_id FROM transaction_tags tt JOIN tags g ON g.id = tt.tag_id"
     " WHERE g.name = 'groceries'))"},
};

void list_command(benchmark::State& state, const ListCase* c) {
    BenchBook book;
    std::size_t bytes = 0;
    // Overwritten in each round, so the counter below shows the size of one reply and not a sum. A
    // reply of 2500000 bytes shows as 2.5.
    for (auto _ : state) bytes = book.call("get_transactions", {{"filter", c->filter}}).size();
    state.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
}

// The rows and, as the list needs them too, the tags of the listed rows: their links by the primary
// key of transaction_tags and the tags' names.
void list_plain(benchmark::State& state, const ListCase* c) {
    BenchBook book;
    auto db = book.state().conn();
    // The query texts are put together before the loop, so that string work is not timed;
    // preparing and reading the statements is.
    const std::string sql = std::string(kListSelect) + c->where + " ORDER BY t.txn_date DESC, t.id DESC";
    std::string links = "SELECT tt.transaction_id, tt.tag_id FROM transaction_tags tt";
    // A condition that is not empty goes into a subquery that uses the same aliases as the main
    // query, so the same text fits both. With no condition the links are read straight from the
    // table, without a subquery.
    if (*c->where)
        links += std::string(" WHERE tt.transaction_id IN (SELECT t.id FROM transactions t JOIN accounts a ON"
                             " a.id = t.account_id LEFT JOIN categories c ON c.id = t.category_id WHERE 1=1") +
                 c->where + ")";
    links += " ORDER BY tt.transaction_id";
    const std::string queries[] = {"SELECT id, name FROM tags", links, sql};
    for (auto _ : state) {
        // Tag names, links and rows are read in full, one query after the other, and the time of
        // an iteration is their sum.
        for (const std::string& query : queries) {
            auto stmt = db->prepare(query);
            if (!stmt) fail(stmt.error());
            benchmark::DoNotOptimize(read_all(*stmt));
        }
    }
}

// ---- get_account_ledger -------------------------------------------------------------------------------

void ledger_command(benchmark::State& state) {
    BenchBook book;
    // Nothing is written, so the iterations all read the same ledger and no warm-up or fresh id is
    // needed.
    for (auto _ : state) benchmark::DoNotOptimize(book.call("get_account_ledger", {{"accountId", kHotAccount}}));
}

void ledger_plain(benchmark::State& state) {
    BenchBook book;
    auto db = book.state().conn();
    for (auto _ : state) {
        // There is no LIMIT: the whole ledger of the account is read, newest first, so the time
        // grows with the size of the book.
        auto stmt = db->prepare("SELECT id, account_id, txn_type, amount, balance_after, reference_type, reference_id,"
                                " txn_date FROM account_ledger WHERE account_id = ?1 ORDER BY id DESC");
        if (!stmt) fail(stmt.error());
        stmt->bind_all(kHotAccount);
        benchmark::DoNotOptimize(read_all(*stmt));
    }
}

// ---- CSV import of 10,000 rows -------------------------------------------------------------------------

constexpr int kImportRows = 10000;

Json import_payload() {
    Json rows = Json::array();
    // i % 28 + 1 runs from 1 to 28, which are valid days in any February; a zero is put before
    // days below 10, so i = 8 gives "09" and i = 9 gives "10". Amounts run from 10 to 10 + 499 *
    // 1.25 = 633.75 and then repeat. One row in ten is income, which makes 1000 of the 10000.
    for (int i = 0; i < kImportRows; ++i)
        rows.push_back({{"date", "2026-02-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1)},
                        {"amount", 10 + (i % 500) * 1.25},
                        {"txn_type", i % 10 == 0 ? "income" : "expense"},
                        {"category_name", i % 3 == 0 ? "Groceries" : "Dining Out"},
                        {"note", "imported row"},
                        {"payment_type", "card"}});
    return {{"target_account_id", 2}, {"rows", std::move(rows)}};
}

void import_command(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    // Built once before the loop, so making the 10000 rows of JSON is not part of the time.
    const Json payload = import_payload();
    for (auto _ : state) benchmark::DoNotOptimize(book.call("import_csv_transactions", {{"payload", payload}}));
}

// The same rows and ledger rows, each ledger row with its running balance worked out in the loop from
// the account's balance, and the account's new balance.
void import_plain(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    auto db = book.state().conn();
    for (auto _ : state) {
        // All 10000 rows share one transaction. A commit for each row would swamp the cost of the
        // inserts themselves.
        must(db->exec("BEGIN DEFERRED"));
        double balance = 0;
        {
            // Read anew in each iteration, because the one before has committed a new balance.
            auto read = db->prepare("SELECT current_balance FROM accounts WHERE id = 2");
            if (!read) fail(read.error());
            auto row = read->step();
            if (!row || !*row) fail("no account to import into");
            balance = read->real(0);
        }
        for (int i = 0; i < kImportRows; ++i) {
            // The same formulas as in import_payload, so both sides import the same amounts with
            // the same share of income. Keep them in step.
            const double amount = 10 + (i % 500) * 1.25;
            const bool income = i % 10 == 0;
            must(db->run("INSERT INTO transactions (account_id, type, category_id, amount, base_amount,"
                         " exchange_rate_used, payment_type, txn_date, note, is_confirmed)"
                         " VALUES (2, ?1, ?2, ?3, ?3, 1.0, 'card', '2026-02-01', 'imported row', 1)",
                         income ? "income" : "expense", 14 + i % 2, amount));
            const std::int64_t id = db->last_insert_rowid();
            // The running sum lives in memory, which saves a read of the account for each row.
            // From 1000, row 0 is income of 10 and gives 1010; row 1 is an expense of 11.25 and
            // gives 998.75. Rounding is applied to the values written, not to the sum itself.
            balance += income ? amount : -amount;
            must(db->run("INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type,"
                         " reference_id, txn_date) VALUES (2, ?1, ?2, ?3, 'transaction', ?4, '2026-02-01')",
                         income ? "income" : "expense", income ? amount : -amount, round2(balance), id));
        }
        // One update after the loop is enough, as the ledger rows already hold the balances in
        // between.
        must(db->run("UPDATE accounts SET current_balance = ?1 WHERE id = 2", round2(balance)));
        must(db->exec("COMMIT"));
    }
}

void register_cases() {
    // Scales a count meant for 100000 transactions down to the book at hand, never below 3. For
    // 2000 transactions, 2000 becomes 40 and 300 becomes 6; for 100 transactions, 300 comes to 0
    // and is raised to 3. Larger books are capped at 100000, so they get no extra iterations.
    // Multiplying before dividing keeps the integer result from falling to 0 too early.
    const auto scaled = [](std::int64_t at_full) {
        // Fewer iterations on a small book keep CI runs short.
        return std::max<std::int64_t>(3, at_full * std::min<std::int64_t>(BenchBook::size().transactions, 100000) / 100000);
    };
    // A fixed iteration count stops the library from choosing its own. Both sides of a pair get
    // the same count, so they do the same amount of work on books that grow alike.
    benchmark::RegisterBenchmark("create_transaction/command", create_command)->Iterations(scaled(2000))->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("create_transaction/plain", create_plain)->Iterations(scaled(2000))->Unit(benchmark::kMicrosecond);
    // These cases rely on the fixed count: they read max_iterations before the loop to fetch that
    // many ids.
    benchmark::RegisterBenchmark("update_transaction_old/command", update_old_command)->Iterations(scaled(300))->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("update_transaction_old/plain", update_old_plain)->Iterations(scaled(300))->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("delete_transaction_old/command", delete_old_command)->Iterations(scaled(300))->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("delete_transaction_old/plain", delete_old_plain)->Iterations(scaled(300))->Unit(benchmark::kMicrosecond);
    // Taken by reference on purpose: the address is kept until the cases run, after this function
    // has returned. It has to point into the static table, not at a loop copy.
    for (const ListCase& c : kListCases) {
        const std::string name = std::string("get_transactions_") + c.name;
        // The list cases leave the book unchanged, so their counts need no scaling. Reading the
        // whole book is given fewer rounds than the filtered lists.
        const std::int64_t iterations = std::string(c.name) == "all" ? 5 : 20;
        benchmark::RegisterBenchmark((name + "/command").c_str(), list_command, &c)->Iterations(iterations)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/plain").c_str(), list_plain, &c)->Iterations(iterations)->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("get_account_ledger/command", ledger_command)->Iterations(50)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("get_account_ledger/plain", ledger_plain)->Iterations(50)->Unit(benchmark::kMillisecond);
    // Three rounds are few, but each one imports 10000 rows, and in the plain case the book is
    // 10000 rows longer after each.
    benchmark::RegisterBenchmark("import_csv_10000_rows/command", import_command)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("import_csv_10000_rows/plain", import_plain)->Iterations(3)->Unit(benchmark::kMillisecond);
}

}  // namespace
}  // namespace tavrine::bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize takes the library's own flags out of argv, so whatever is left is unknown.
    // Stopping here refuses a mistyped flag before the costly generation of a book.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    tavrine::bench::register_cases();
    tavrine::bench::RatioReporter reporter;
    // Registration has to be done by now. The book is not generated until the first case that runs
    // creates its BenchBook.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
