/*
 * Fills a database with the rows it needs to be usable from the start. seed_defaults() writes the
 * settings row first and stops if that fails; then it goes through the four lists one by one,
 * counting each table right before filling it from its constant array. One existing row is enough
 * to leave a table alone, so a default that was deleted stays away while others remain, and a list
 * emptied completely is filled again on the next call.
 */
#include "db/seed_defaults.h"

#include <string_view>

namespace tavrine {

namespace {

struct DefaultCategory {
    const char* name;
    const char* kind;
    const char* icon;
    const char* color;
};

// `kind` must be "income" or "expense", the two values the CHECK on categories allows; a row with
// another kind would be rejected and skipped without a message.
constexpr DefaultCategory kCategories[] = {
    {"Salary", "income", "briefcase", "#10b981"},
    {"Business Income", "income", "trending-up", "#06b6d4"},
    {"Interest", "income", "percent", "#8b5cf6"},
    {"Other Income", "income", "plus-circle", "#64748b"},
    {"Food", "expense", "utensils", "#f97316"},
    {"Transport", "expense", "car", "#3b82f6"},
    {"Bills & Utilities", "expense", "zap", "#eab308"},
    {"Shopping", "expense", "shopping-bag", "#ec4899"},
    {"Entertainment", "expense", "film", "#a855f7"},
    {"Health", "expense", "heart-pulse", "#ef4444"},
    {"Rent", "expense", "home", "#14b8a6"},
    {"Investments", "expense", "line-chart", "#6366f1"},
    {"Other", "expense", "more-horizontal", "#64748b"},
};

constexpr const char* kTags[] = {"essential", "discretionary", "vacation", "tax", "personal"};

// One unit of `from` is worth `rate` units of `to`: with USD, INR and 86.5, 10 USD come to 865
// INR.
struct DefaultRate {
    const char* from;
    const char* to;
    double rate;
};

// Each pair is stored in one direction only; no inverse row is written.
constexpr DefaultRate kRates[] = {
    {"USD", "INR", 86.5}, {"EUR", "INR", 91.2}, {"GBP", "INR", 108.5}, {"CAD", "INR", 61.2},
    {"AUD", "INR", 54.8}, {"SGD", "INR", 64.1}, {"NZD", "INR", 51.0},  {"AED", "INR", 23.55},
    {"EUR", "USD", 1.05}, {"GBP", "USD", 1.25},
};

struct DefaultPaymentMethod {
    const char* name;
    const char* type_key;
    const char* icon;
    const char* color;
    std::int64_t is_default;
};

// These match the four rows that migration 6 inserts, so in a migrated database they come into
// play only after that table has been emptied. Exactly one row is the default.
constexpr DefaultPaymentMethod kPaymentMethods[] = {
    {"Cash", "cash", "Coins", "#10b981", 1},
    {"Bank Account", "bank", "Building2", "#3b82f6", 0},
    {"Credit Card", "credit_card", "CreditCard", "#f43f5e", 0},
    {"Debit Card", "debit_card", "CreditCard", "#06b6d4", 0},
};

// A count that cannot be read counts as an empty table: the defaults are then tried, and their own
// statements decide.
bool is_empty(Db& db, std::string_view count_sql) {
    // The failure test has to come first, since a failed result holds no count to compare with 0.
    auto count = db.query_int64(count_sql);
    return !count || *count == 0;
}

}  // namespace

Status seed_defaults(Db& db) {
    // The table allows no id but 1, so an existing settings row conflicts and OR IGNORE leaves the
    // user's currency and theme as they are.
    if (Status s = db.run("INSERT OR IGNORE INTO app_settings (id, base_currency, theme) VALUES (1, 'INR', 'dark');");
        !s)
        return with_lead("Failed to seed app_settings: ", s.error());

    // Each default row stands alone: one that fails is skipped and the rest are still written.
    if (is_empty(db, "SELECT COUNT(*) FROM categories")) {
        // categories has no unique name, so the empty-table check is all that keeps a second call
        // from doubling the list.
        for (const auto& c : kCategories)
            (void)db.run("INSERT INTO categories (name, kind, icon, color) VALUES (?1, ?2, ?3, ?4);", c.name, c.kind,
                         c.icon, c.color);
    }
    if (is_empty(db, "SELECT COUNT(*) FROM tags")) {
        // Tag names are unique in the table, so a name already present is passed over without an
        // error.
        for (const char* name : kTags) (void)db.run("INSERT OR IGNORE INTO tags (name) VALUES (?1);", name);
    }
    if (is_empty(db, "SELECT COUNT(*) FROM exchange_rates")) {
        // The table is unique on the currency pair, so a rate already stored for a pair is not
        // overwritten.
        for (const auto& r : kRates)
            (void)db.run("INSERT OR IGNORE INTO exchange_rates (from_currency, to_currency, rate) VALUES (?1, ?2, ?3);",
                         r.from, r.to, r.rate);
    }
    if (is_empty(db, "SELECT COUNT(*) FROM payment_methods")) {
        for (const auto& m : kPaymentMethods)
            (void)db.run(
                "INSERT OR IGNORE INTO payment_methods (name, type_key, icon, color, is_default, is_active) "
                "VALUES (?1, ?2, ?3, ?4, ?5, 1);",
                m.name, m.type_key, m.icon, m.color, m.is_default);
    }
    // Reached even when list rows failed: success promises the settings row, not complete lists.
    return {};
}

}  // namespace tavrine
