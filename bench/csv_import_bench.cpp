// A CSV import of 10,000 rows into the busiest account of the generated book, through the real command,
// beside plain SQLite leaving the same rows behind: the category ids already known, two prepared inserts
// per row with the running balance worked out in the loop, one balance update, one transaction.
// Registered when the program starts, so the case runs with the others and is paired by the ratio report.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "bench_book.h"
#include "lib/money.h"

namespace tavrine::bench {
namespace {

constexpr int kRows = 10000;
constexpr std::int64_t kAccount = 1;
// Known names in other letter cases, new names, and rows without a name (the default category).
constexpr const char* kCategoryNames[] = {"Food", "food", "Transport", "Garden Centre", "", "Bookshop", "Salary",
                                          "garden centre"};

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench: %s\n", what.c_str());
    std::exit(1);
}

struct PlainRow {
    bool income;
    double amount;
    std::string date;
    const char* category;
    std::string note;
    std::optional<std::string> payment_type;
};

PlainRow plain_row(int i) {
    return {i % 10 == 0, 5 + (i % 700) * 0.75, "2026-03-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(i % 28 + 1),
            kCategoryNames[i % std::size(kCategoryNames)], "imported " + std::to_string(i),
            i % 4 == 0 ? std::nullopt : std::optional<std::string>("card")};
}

Json import_args() {
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
        const PlainRow r = plain_row(i);
        rows.push_back({{"date", r.date},
                        {"amount", r.amount},
                        {"txn_type", r.income ? "Income" : "expense"},
                        {"category_name", r.category},
                        {"note", r.note},
                        {"payment_type", r.payment_type ? Json(*r.payment_type) : Json(nullptr)}});
    }
    return {{"payload", {{"target_account_id", kAccount}, {"default_category_id", 13}, {"rows", std::move(rows)}}}};
}

void csv_import_command(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    const Json args = import_args();
    for (auto _ : state) benchmark::DoNotOptimize(book.call("import_csv_transactions", args));
}

template <class T>
T must(Result<T> r) {
    if (!r) fail(r.error());
    return std::move(r).value();
}

void must(const Status& s) {
    if (!s) fail(s.error());
}

void csv_import_plain(benchmark::State& state) {
    BenchBook book;
    book.warm_up();
    auto db = book.state().conn();
    // The import resolves each distinct name once; here they are settled before the clock runs.
    std::map<std::string, std::int64_t> category_ids;
    for (const char* name : kCategoryNames) {
        if (!*name) continue;
        auto found = db->query_int64("SELECT id FROM categories WHERE LOWER(name) = LOWER(?1) LIMIT 1", name);
        if (!found) {
            must(db->run("INSERT INTO categories (name, kind, icon, color) VALUES (?1, 'expense', 'Tag', '#10b981')", name));
            found = db->last_insert_rowid();
        }
        category_ids[name] = *found;
    }
    const double rate = 1.0;
    for (auto _ : state) {
        must(db->exec("BEGIN DEFERRED"));
        double balance = 0;
        {
            Stmt read = must(db->prepare("SELECT current_balance FROM accounts WHERE id = ?1"));
            read.bind(1, kAccount);
            if (!must(read.step())) fail("no account to import into");
            balance = read.real(0);
        }
        Stmt txn = must(db->prepare(
            "INSERT INTO transactions (account_id, type, category_id, transfer_to_account_id, amount, base_amount,"
            " exchange_rate_used, payment_type, txn_date, note, is_confirmed)"
            " VALUES (?1, ?2, ?3, NULL, ?4, ?5, ?6, ?7, ?8, ?9, 1)"));
        Stmt ledger = must(db->prepare(
            "INSERT INTO account_ledger (account_id, txn_type, amount, balance_after, reference_type, reference_id,"
            " txn_date) VALUES (?1, ?2, ?3, ?4, 'transaction', ?5, ?6)"));
        for (int i = 0; i < kRows; ++i) {
            const PlainRow r = plain_row(i);
            const char* type = r.income ? "income" : "expense";
            const std::int64_t category = *r.category ? category_ids[r.category] : 13;
            const double amount = round2(r.amount);
            sqlite3_reset(txn.raw());
            txn.bind_all(kAccount, type, category, amount, round2(amount * rate), rate,
                         r.payment_type.value_or("other"), r.date, r.note);
            must(txn.run());
            balance += r.income ? amount : -amount;
            sqlite3_reset(ledger.raw());
            ledger.bind_all(kAccount, type, r.income ? amount : -amount, round2(balance),
                            db->last_insert_rowid(), r.date);
            must(ledger.run());
        }
        must(db->run("UPDATE accounts SET current_balance = ?1 WHERE id = ?2", round2(balance), kAccount));
        must(db->exec("COMMIT"));
    }
}

[[maybe_unused]] const bool kRegistered = [] {
    benchmark::RegisterBenchmark("csv_import_10k_rows/command", csv_import_command)->Iterations(3)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("csv_import_10k_rows/plain", csv_import_plain)->Iterations(3)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
}  // namespace tavrine::bench
