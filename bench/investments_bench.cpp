// Net worth, the two reports over all time and a bulk price update of 200 holdings, through the real
// commands, each beside plain SQLite computing the same sums or making the same writes in the same run.
// The book gets 200 holdings (with their first price) on its investment accounts and a few debts
// before each case. Registered when the program starts, so the ratio report pairs the cases.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bench_book.h"
#include "lib/money.h"

namespace tavrine::bench {
namespace {

// The write-side set-up is shared: add_portfolio puts the same holdings and debts into a fresh
// book for the net worth and price cases, while the two report cases read the book as generated.
// The plain variants prepare their SQL inside the timed loop and check each step, and sum_rows or
// a running total makes sure the values are really read. Helpers such as fail and must sit in the
// unnamed namespace, so they don't clash with those of the same name in the other benchmarks.
constexpr int kHoldings = 200;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

void must(const Status& s) {
    if (!s) fail(s.error());
}

// 200 holdings spread over the investment accounts in three currencies, some archived; five debts.
std::vector<std::int64_t> add_portfolio(BenchBook& book) {
    auto db = book.state().conn();
    std::vector<std::int64_t> accounts;
    {
        // Read to the end in a block of its own, so the statement is gone before the transaction
        // below begins.
        auto stmt = db->prepare("SELECT id FROM accounts WHERE type = 'investment' ORDER BY id");
        if (!stmt) fail(stmt.error());
        while (true) {
            // A step has three outcomes: an error, no further row (false), or a row (true). The
            // loops in this file test them in that order.
            auto row = stmt->step();
            if (!row) fail(row.error());
            if (!*row) break;
            accounts.push_back(stmt->int64(0));
        }
    }
    // Also guards the remainder by accounts.size() below, which would divide by zero for an empty
    // list.
    if (accounts.empty()) fail("the book has no investment account");
    constexpr const char* kTypes[] = {"stock", "crypto", "mutual_fund", "other"};
    constexpr const char* kCurrencies[] = {"INR", "USD", "EUR"};
    std::vector<std::int64_t> ids;
    // One transaction for all the inserts, so the set-up does not pay for a commit per row.
    must(db->exec("BEGIN"));
    for (int i = 0; i < kHoldings; ++i) {
        // Prices run from 10 to 322 (96 * 3.25 + 10) and repeat after 97 holdings. The values
        // depend on i alone, so the command and the plain case get the same portfolio.
        const double price = 10 + (i % 97) * 3.25;
        // Type, currency and account are dealt out in turn by remainders. Every twentieth holding
        // is archived, 10 in all, which leaves 190 for the net worth; the buying price is 90
        // percent of the last price.
        must(db->run("INSERT INTO investment_holdings (account_id, asset_type, symbol, name, quantity, avg_buy_price,"
                     " currency, last_price, last_price_updated_at, is_archived)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '2025-06-01 10:00:00', ?9)",
                     accounts[i % accounts.size()], kTypes[i % 4], "SYM" + std::to_string(i), "Holding " + std::to_string(i),
                     1 + (i % 13) * 0.5, price * 0.9, kCurrencies[i % 3], price, i % 20 == 0 ? 1 : 0));
        // Saved before the history insert, which changes last_insert_rowid. The ids are returned
        // in the order of creation, and the price cases walk them in that order.
        ids.push_back(db->last_insert_rowid());
        must(db->run("INSERT INTO investment_price_history (holding_id, price, recorded_at)"
                     " VALUES (?1, ?2, '2025-06-01 10:00:00')",
                     ids.back(), price));
    }
    // The fifth debt is inactive, so the active ones add up to 5000 + 10000 + 15000 + 20000 =
    // 50000.
    for (int i = 0; i < 5; ++i)
        must(db->run("INSERT INTO debts (name, principal, current_balance, is_active) VALUES (?1, ?2, ?3, ?4)",
                     "Debt " + std::to_string(i), 10000.0 * (i + 1), 5000.0 * (i + 1), i == 4 ? 0 : 1));
    must(db->exec("COMMIT"));
    return ids;
}

// Steps a statement to its end, adding up its numbers the way the command reads them.
double sum_rows(Stmt& stmt) {
    double total = 0;
    while (true) {
        auto row = stmt.step();
        if (!row) fail(row.error());
        if (!*row) break;
        // Adds up the columns that SQLite holds as floating point and passes over text, NULL and
        // integers, so ids and counts don't enter the total.
        for (int c = 0; c < stmt.column_count(); ++c)
            if (sqlite3_column_type(stmt.raw(), c) == SQLITE_FLOAT) total += stmt.real(c);
    }
    return total;
}

// ---- get_net_worth_summary -----------------------------------------------------------------------------

void net_worth_command(benchmark::State& state) {
    BenchBook book;
    add_portfolio(book);
    for (auto _ : state) benchmark::DoNotOptimize(book.call("get_net_worth_summary", Json::object()));
}

// The same sums with the least work around them: the book's rates into the base currency in one read,
// then the accounts, the holdings and the debts total, rounded per row in the loop.
void net_worth_plain(benchmark::State& state) {
    BenchBook book;
    add_portfolio(book);
    auto db = book.state().conn();
    for (auto _ : state) {
        // The base currency starts with the rate 1.0, so INR amounts need no special case.
        std::map<std::string, double> rates{{"INR", 1.0}};
        // Takes rates stored in either direction. The condition rate > 0 keeps the division below
        // away from zero.
        auto r = db->prepare("SELECT from_currency, to_currency, rate FROM exchange_rates"
                             " WHERE (to_currency = 'INR' OR from_currency = 'INR') AND rate > 0");
        if (!r) fail(r.error());
        while (true) {
            auto row = r->step();
            if (!row) fail(row.error());
            if (!*row) break;
            // A direct rate into INR overwrites what is there, while emplace adds a reversed one
            // just when the currency has none yet, so the direct rate wins in whichever order the
            // rows come. A stored INR to USD rate of 0.0125 gives 1 / 0.0125 = 80 for USD.
            if (r->text_view(1) == "INR") rates[r->text(0)] = r->real(2);
            else rates.emplace(r->text(1), 1.0 / r->real(2));
        }
        // A currency without a rate counts one to one. The key is copied into a string because
        // this map can't be searched with a string_view.
        const auto rate = [&](std::string_view currency) {
            auto it = rates.find(std::string(currency));
            return it == rates.end() ? 1.0 : it->second;
        };
        double bank = 0, cash = 0, other = 0, investments = 0;
        auto a = db->prepare("SELECT type, currency, current_balance FROM accounts WHERE is_archived = 0");
        if (!a) fail(a.error());
        while (true) {
            auto row = a->step();
            if (!row) fail(row.error());
            if (!*row) break;
            const std::string_view type = a->text_view(0);
            // The balance of an investment account is left out; the holdings summed below stand
            // for investments.
            if (type == "investment") continue;
            // Converted first and then rounded, row by row. Rounding the finished sum instead
            // could give a slightly different figure.
            const double value = round2(a->real(2) * rate(a->text_view(1)));
            (type == "bank" ? bank : type == "cash" ? cash : other) += value;
        }
        auto h = db->prepare("SELECT quantity, last_price, currency FROM investment_holdings WHERE is_archived = 0");
        if (!h) fail(h.error());
        while (true) {
            auto row = h->step();
            if (!row) fail(row.error());
            if (!*row) break;
            investments += round2(h->real(0) * h->real(1) * rate(h->text_view(2)));
        }
        // The fallback is 0.0 and not 0, so the result is floating point even without active
        // debts, the type that sum_rows adds up.
        auto d = db->prepare("SELECT COALESCE(SUM(current_balance), 0.0) FROM debts WHERE is_active = 1");
        if (!d) fail(d.error());
        const double debts = sum_rows(*d);
        benchmark::DoNotOptimize(round2(round2(bank + cash + other) + round2(investments) - round2(debts)));
    }
}

// ---- the two reports over all time ------------------------------------------------------------------------

void spending_command(benchmark::State& state) {
    BenchBook book;
    for (auto _ : state)
        benchmark::DoNotOptimize(book.call("get_category_spending_report", {{"filter", Json::object()}}));
}

// The LEFT JOIN keeps spending that has no category, which would otherwise be missing from the
// total; COALESCE gives that group its name.
void spending_plain(benchmark::State& state) {
    BenchBook book;
    auto db = book.state().conn();
    for (auto _ : state) {
        auto stmt = db->prepare(
            "SELECT t.category_id, COALESCE(c.name, 'Uncategorized'), c.icon, c.color, SUM(t.base_amount) AS total_spent,"
            " COUNT(t.id) FROM transactions t LEFT JOIN categories c ON c.id = t.category_id"
            " WHERE t.type = 'expense' AND t.is_confirmed = 1"
            " GROUP BY t.category_id, c.name, c.icon, c.color ORDER BY total_spent DESC");
        if (!stmt) fail(stmt.error());
        benchmark::DoNotOptimize(sum_rows(*stmt));
    }
}

void trend_command(benchmark::State& state) {
    BenchBook book;
    for (auto _ : state) benchmark::DoNotOptimize(book.call("get_income_expense_trend", {{"filter", Json::object()}}));
}

void trend_plain(benchmark::State& state) {
    BenchBook book;
    auto db = book.state().conn();
    for (auto _ : state) {
        // The first seven characters of the date are the month, such as "2025-03", so grouping and
        // sorting by them as text gives calendar order. The filter on type leaves transfers out of
        // both sums.
        auto stmt = db->prepare(
            "SELECT substr(t.txn_date, 1, 7) AS period,"
            " COALESCE(SUM(CASE WHEN t.type = 'income' THEN t.base_amount ELSE 0 END), 0),"
            " COALESCE(SUM(CASE WHEN t.type = 'expense' THEN t.base_amount ELSE 0 END), 0)"
            " FROM transactions t WHERE t.is_confirmed = 1 AND t.type IN ('income', 'expense')"
            " GROUP BY substr(t.txn_date, 1, 7) ORDER BY period ASC");
        if (!stmt) fail(stmt.error());
        benchmark::DoNotOptimize(sum_rows(*stmt));
    }
}

// ---- bulk_update_holding_prices of 200 holdings -------------------------------------------------------------

void bulk_prices_command(benchmark::State& state) {
    BenchBook book;
    const auto ids = add_portfolio(book);
    // Moves the prices along by one step per round, so an update writes a value that differs from
    // the last one. Holding 0 gets 10, then 10.37, then 10.74; with 200 holdings and 200 rounds i
    // + round reaches 398, so the remainder by 500 does not wrap.
    int round = 0;
    for (auto _ : state) {
        // Built anew inside the timed loop, so making the payload counts towards the command's
        // time. The array is moved into the call, which is why it can't be kept for the next
        // round.
        Json updates = Json::array();
        for (std::size_t i = 0; i < ids.size(); ++i)
            updates.push_back({{"holding_id", ids[i]}, {"price", 10 + static_cast<double>((i + round) % 500) * 0.37}});
        ++round;
        benchmark::DoNotOptimize(book.call("bulk_update_holding_prices", {{"updates", std::move(updates)}}));
    }
}

void bulk_prices_plain(benchmark::State& state) {
    BenchBook book;
    const auto ids = add_portfolio(book);
    auto db = book.state().conn();
    int round = 0;
    for (auto _ : state) {
        // One transaction around 200 updates and 200 history rows, so a round pays for a single
        // commit.
        must(db->exec("BEGIN DEFERRED"));
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Must stay the same formula as in bulk_prices_command, so that both variants write
            // the same prices.
            const double price = 10 + static_cast<double>((i + round) % 500) * 0.37;
            must(db->run("UPDATE investment_holdings SET last_price = ?1, last_price_updated_at = ?2 WHERE id = ?3",
                         price, "2026-01-15 10:00:00", ids[i]));
            must(db->run("INSERT INTO investment_price_history (holding_id, price, recorded_at) VALUES (?1, ?2, ?3)",
                         ids[i], price, "2026-01-15 10:00:00"));
        }
        must(db->exec("COMMIT"));
        ++round;
    }
}

// Both sides of a pair need the same iteration count, above all for the price update: its history
// table grows by 200 rows a round, 40000 over the run, so unequal counts would compare tables of
// different sizes.
[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("get_net_worth_summary/command", net_worth_command)->Iterations(2000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("get_net_worth_summary/plain", net_worth_plain)->Iterations(2000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("get_category_spending_report/command", spending_command)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("get_category_spending_report/plain", spending_plain)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("get_income_expense_trend/command", trend_command)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("get_income_expense_trend/plain", trend_plain)->Iterations(20)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("bulk_update_200_prices/command", bulk_prices_command)->Iterations(200)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("bulk_update_200_prices/plain", bulk_prices_plain)->Iterations(200)->Unit(benchmark::kMicrosecond);
    return true;
}();

}  // namespace
}  // namespace tavrine::bench
