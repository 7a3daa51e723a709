/*
 * Fills a database with accounts, sub-categories, tags and the requested number of transactions,
 * all inside one database transaction. Random choices come from one generator seeded by size.seed,
 * so adding or removing a draw changes everything that follows it. A transaction gets its row, a
 * signed ledger row, a second one if it is a transfer, and its tag links. Account balances start
 * at 0 and are recomputed in a last pass before the commit.
 */
#include "book_generator.h"

#include <array>
#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "commands/accounts/ledger.h"
#include "lib/clock.h"
#include "lib/money.h"

namespace tavrine::bench {

namespace {

using namespace std::chrono;

struct AccountPlan {
    const char* name;
    const char* type;
    const char* currency;
    double opening;
};

// The order matters. The first four entries are the everyday accounts that take most transactions,
// and a smaller account count keeps just the front of the table. Openings are in the account's own
// currency.
constexpr AccountPlan kAccounts[] = {
    {"Salary Account", "bank", "INR", 250000},  {"Household Savings", "bank", "INR", 500000},
    {"Cash Wallet", "cash", "INR", 5000},       {"Rewards Card", "credit_card", "INR", 0},
    {"Travel Card", "credit_card", "INR", 0},   {"Joint Account", "bank", "INR", 80000},
    {"Brokerage Cash", "investment", "INR", 100000}, {"Dollar Account", "bank", "USD", 3000},
    {"Euro Account", "bank", "EUR", 2000},      {"Petty Cash", "cash", "INR", 2000},
    {"Fixed Deposit", "bank", "INR", 300000},   {"Business Current", "bank", "INR", 150000},
    {"US Brokerage", "investment", "USD", 10000}, {"Office Card", "credit_card", "INR", 0},
    {"Kids Savings", "bank", "INR", 40000},     {"Holiday Fund", "other", "INR", 25000},
    {"Euro Cash", "cash", "EUR", 300},          {"Dollar Card", "credit_card", "USD", 0},
    {"Medical Fund", "bank", "INR", 60000},     {"Emergency Fund", "bank", "INR", 200000},
};

struct Rate {
    const char* from;
    const char* to;
    double rate;
};
// A pair is listed in one direction; rate_between works out the other.
constexpr Rate kRates[] = {{"USD", "INR", 83.2}, {"EUR", "INR", 90.5}, {"EUR", "USD", 1.09}};

constexpr std::array kTagNames = {"groceries", "weekend", "work",    "family",   "health",  "kids",   "festival",
                                  "online",    "travel",  "subscription", "gift", "repair",  "school", "fuel",
                                  "dining",    "utilities", "insurance", "medical", "pets",  "books",  "fitness",
                                  "donation",  "home",    "reimbursable", "tax-deductible"};
constexpr std::array kNoteWords = {"weekly",  "shop",   "supermarket", "dinner", "lunch",    "taxi",  "train",
                                   "electricity", "water", "internet", "phone",  "rent",     "pharmacy", "doctor",
                                   "movie",   "concert", "books",      "school", "uniform",  "petrol", "service",
                                   "coffee",  "bakery", "market",      "gift",   "birthday", "hotel", "flight"};
constexpr std::array kPaymentTypes = {"upi", "card", "cash", "bank_transfer", "other"};

// Tries the listed direction first, then the inverse: EUR to USD gives 1.09, INR to USD gives 1 /
// 83.2, about 0.012. A pair that is not in the table gets 1.0.
double rate_between(const std::string& from, const std::string& to) {
    if (from == to) return 1.0;
    for (const Rate& r : kRates) {
        if (from == r.from && to == r.to) return r.rate;
        if (from == r.to && to == r.from) return 1.0 / r.rate;
    }
    return 1.0;
}

}  // namespace

Status generate_book(Db& db, const BookSize& size) {
    // The engine's sequence is fixed by the C++ standard, but the distributions are not, so the
    // same seed can give another book with another standard library.
    std::mt19937_64 rng(size.seed);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const auto chance = [&](double p) { return uniform(0, 1) < p; };
    // Gives an index from 0 to n - 1. n must be at least 1, because n - 1 wraps round for 0.
    const auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };

    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    for (const Rate& r : kRates)
        TAV_TRY(db.run("INSERT OR REPLACE INTO exchange_rates (from_currency, to_currency, rate) VALUES (?1, ?2, ?3)",
                       r.from, r.to, r.rate));

    struct Account {
        std::int64_t id;
        std::string currency;
    };
    std::vector<Account> accounts;
    // A request for more accounts than the table holds is cut to its 20 entries.
    const int account_count = std::min<int>(size.accounts, static_cast<int>(std::size(kAccounts)));
    for (int i = 0; i < account_count; ++i) {
        const AccountPlan& a = kAccounts[i];
        TAV_TRY(db.run("INSERT INTO accounts (name, type, currency, opening_balance, current_balance)"
                       " VALUES (?1, ?2, ?3, ?4, 0)",
                       a.name, a.type, a.currency, a.opening));
        // Read before the opening ledger row goes in, since that insert sets a new last id. The
        // opening row then refers to the account itself and has no date.
        const std::int64_t id = db.last_insert_rowid();
        TAV_TRY(insert_ledger_row(db, LedgerRow{id, ledger_movement::kOpening, a.opening, ledger_reference::kAccount, id,
                                                std::nullopt, a.opening}));
        accounts.push_back({id, a.currency});
    }

    // Sub-categories under the default parents make the category list look like a kept book.
    for (auto [name, parent] : {std::pair{"Groceries", "Food"}, std::pair{"Dining Out", "Food"},
                                std::pair{"Fuel", "Transport"}, std::pair{"Electricity", "Bills & Utilities"},
                                std::pair{"Internet", "Bills & Utilities"}, std::pair{"Pharmacy", "Health"}})
        TAV_TRY(db.run("INSERT INTO categories (name, kind, parent_id, icon, color) SELECT ?1, 'expense', id, 'tag',"
                       " '#64748b' FROM categories WHERE name = ?2 LIMIT 1",
                       name, parent));
    // Filled from all categories in the database, including those just added; any kind other than
    // "income" counts as expense. Both lists need an entry, as pick is later called with their
    // size.
    std::vector<std::int64_t> income_categories, expense_categories;
    {
        TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, kind FROM categories ORDER BY id"));
        while (true) {
            TAV_ASSIGN(bool row, stmt.step());
            if (!row) break;
            (stmt.text_view(1) == "income" ? income_categories : expense_categories).push_back(stmt.int64(0));
        }
    }
    std::vector<std::int64_t> tag_ids;
    for (const char* name : kTagNames) {
        TAV_TRY(db.run("INSERT OR IGNORE INTO tags (name) VALUES (?1)", name));
        // Looked up by name, because the insert is ignored for a tag that already exists and then
        // sets no new id.
        TAV_ASSIGN(std::int64_t id, db.query_int64("SELECT id FROM tags WHERE name = ?1", name));
        tag_ids.push_back(id);
    }

    const sys_days first = sys_days{year{2016} / January / 1};
    // 365.25 averages in the leap years: 10 years make 3652.5 days.
    const auto span_days = static_cast<double>(size.years) * 365.25;
    const std::int64_t n = size.transactions;
    for (std::int64_t i = 0; i < n; ++i) {
        // Entered roughly in date order, with a few back-dated entries.
        double day = span_days * static_cast<double>(i) / static_cast<double>(std::max<std::int64_t>(n, 1));
        // About 3 in 100 entries move back by 1 to 60 days, but not before the first day. For
        // these, id order and date order differ.
        if (chance(0.03)) day = std::max(0.0, day - uniform(1, 60));
        // The cast drops the fraction, so day 1.9 becomes 2016-01-02.
        const std::string date = clock::format_date(year_month_day{first + days{static_cast<int>(day)}});

        const double kind = uniform(0, 1);
        // One draw splits into 6% income, 5% transfers and 89% expenses; 0.08, for example, is a
        // transfer.
        const std::string type = kind < 0.06 ? "income" : kind < 0.11 ? "transfer" : "expense";
        // Most movements happen on the few everyday accounts.
        const std::size_t src = chance(0.7) ? pick(std::min<std::size_t>(4, accounts.size())) : pick(accounts.size());
        // With all 20 accounts, the first four are the source in 0.7 + 0.3 * 4 / 20 = 76% of
        // cases, since the wider draw can hit them too.
        const Account& source = accounts[src];
        // The exponential gives many small expenses and few large ones: from about 20 to about
        // 8100, with half of them below about 403.
        double amount = type == "income" ? uniform(20000, 150000) : type == "transfer" ? uniform(500, 50000)
                                                                                        : std::exp(uniform(3, 9));
        // Brings amounts in other currencies to a similar worth, 8000 becoming 100. It comes
        // before the rounding so that the stored amount has two decimals.
        if (source.currency != "INR") amount /= 80;
        amount = round2(amount);
        const double rate = rate_between(source.currency, "INR");

        std::optional<std::int64_t> category, destination;
        const Account* target = nullptr;
        if (type == "transfer") {
            std::size_t dst = pick(accounts.size());
            // A transfer needs another account, so a hit on the source moves on to the next one,
            // and from the last to the first.
            if (dst == src) dst = (dst + 1) % accounts.size();
            target = &accounts[dst];
            destination = target->id;
        } else {
            const auto& pool = type == "income" ? income_categories : expense_categories;
            // About 4% of incomes and expenses stay without a category, and so does every
            // transfer.
            if (!chance(0.04)) category = pool[pick(pool.size())];
        }
        std::optional<std::string> note;
        // Two words, possibly the same one twice. Some notes contain "coffee", which the search
        // benchmark looks for.
        if (chance(0.6)) note = std::string(kNoteWords[pick(kNoteWords.size())]) + " " + kNoteWords[pick(kNoteWords.size())];

        TAV_TRY(db.run("INSERT INTO transactions (account_id, type, category_id, transfer_to_account_id, amount,"
                       " base_amount, exchange_rate_used, payment_type, txn_date, note, is_confirmed)"
                       " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                       source.id, type, category, destination, amount, round2(amount * rate), rate,
                       kPaymentTypes[pick(kPaymentTypes.size())], date, note, chance(0.98) ? 1 : 0));
        const std::int64_t id = db.last_insert_rowid();
        const std::string_view movement = type == "income"     ? ledger_movement::kIncome
                                          : type == "expense" ? ledger_movement::kExpense
                                                               : ledger_movement::kTransferOut;
        // The amount is positive in the transactions row; here income keeps its sign and the rest
        // is negated.
        TAV_TRY(insert_ledger_row(db, LedgerRow{source.id, movement, type == "income" ? amount : negated(amount),
                                                ledger_reference::kTransaction, id, date}));
        // The receiving side is booked in its own currency at the direct rate: 100 USD sent to a
        // EUR account arrives as 100 / 1.09 = 91.74.
        if (target)
            TAV_TRY(insert_ledger_row(db, LedgerRow{target->id, ledger_movement::kTransferIn,
                                                    round2(amount * rate_between(source.currency, target->currency)),
                                                    ledger_reference::kTransaction, id, date}));

        const double t = uniform(0, 1);
        // Half of the transactions get no tag, 35% one, 12% two and 3% three. The same tag can be
        // drawn twice; the second link is then ignored and the transaction ends up with fewer.
        const int tags = t < 0.5 ? 0 : t < 0.85 ? 1 : t < 0.97 ? 2 : 3;
        for (int k = 0; k < tags; ++k)
            TAV_TRY(db.run("INSERT OR IGNORE INTO transaction_tags (transaction_id, tag_id) VALUES (?1, ?2)", id,
                           tag_ids[pick(tag_ids.size())]));
    }
    // Runs once per account after all rows are in, which saves a recalculation for each row
    // inserted.
    for (const Account& a : accounts) TAV_TRY(recompute_account_balance(db, a.id));
    return txn.commit();
}

}  // namespace tavrine::bench
