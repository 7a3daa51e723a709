// Holdings: the list with computed values, creation with the first price-history point, editing,
// archiving, and deletion together with the history. Nothing here moves money.
#include "commands/investments/holdings.h"

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>

#include "commands/accounts/transaction_rows.h"
#include "lib/text_case.h"
#include "commands/investments/base_rates.h"
#include "commands/investments/percentage.h"
#include "commands/investments/register.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

constexpr const char* kListSql =
    "SELECT h.id, h.account_id, a.name, h.asset_type, h.symbol, h.name, h.quantity, h.avg_buy_price, h.currency,"
    " h.last_price, h.last_price_updated_at, h.notes, h.is_archived"
    " FROM investment_holdings h JOIN accounts a ON a.id = h.account_id"
    " ORDER BY h.is_archived ASC, h.asset_type ASC, h.symbol ASC";

// The 13 stored columns; a value of the wrong kind (a NULL time stamp, a text quantity) fails the row.
Status read_stored(const Stmt& stmt, InvestmentHolding& h) {
    RowReader r(stmt);
    r.int64(0, h.id).int64(1, h.account_id).text(2, h.account_name).text(3, h.asset_type).text(4, h.symbol);
    r.opt_text(5, h.name).number(6, h.quantity).number(7, h.avg_buy_price).text(8, h.currency);
    r.number(9, h.last_price).text(10, h.last_price_updated_at).opt_text(11, h.notes).int64(12, h.is_archived);
    return r.status();
}

// Whole days from the date part of the price's time stamp to today; 0 for a future or unreadable date.
std::int64_t days_since(const std::string& stamp, std::chrono::sys_days today) {
    auto date = clock::parse_date(std::string_view(stamp).substr(0, 10));
    if (!date) return 0;
    const auto days = (today - std::chrono::sys_days(*date)).count();
    return days > 0 ? days : 0;
}

// Products in the order written: quantity x price first, the base values from the rounded own ones.
void compute_values(InvestmentHolding& h, double rate) {
    h.invested_value = round2_figure(h.quantity * h.avg_buy_price);
    h.current_value = round2_figure(h.quantity * h.last_price);
    h.unrealized_pnl = round2_figure(h.current_value - h.invested_value);
    h.unrealized_pnl_percent = percent_of(h.unrealized_pnl, h.invested_value);
    h.exchange_rate_used = rate;
    h.base_invested_value = round2_figure(h.invested_value * rate);
    h.base_current_value = round2_figure(h.current_value * rate);
    h.base_unrealized_pnl = round2_figure(h.base_current_value - h.base_invested_value);
}

std::optional<std::string> trimmed_or_null(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    return std::string(trim_white_space(*text));
}

// The checks shared by creation and editing, on the values as sent, before the database is touched.
Status check_symbol_and_quantity(const std::string& symbol, double quantity) {
    if (trim_white_space(symbol).empty()) return Error{"Symbol is required"};
    if (quantity <= 0) return Error{"Quantity must be greater than zero"};
    return {};
}

// Last, a quantity that rounding would turn into infinity and prices past what fits as money: refused
// rather than stored.
Status check_sizes(double quantity, std::initializer_list<double> prices) {
    if (!std::isfinite(round6(quantity))) return Error{"Quantity is too large"};
    for (double price : prices)
        if (!fits_in_money(price)) return Error{"Price is too large"};
    return {};
}

// A missing account and one whose type cannot be read are both "not found".
Status check_investment_account(Db& db, std::int64_t account_id) {
    auto stmt = db.prepare("SELECT type FROM accounts WHERE id = ?1");
    if (!stmt) return Error{"Account not found"};
    stmt->bind_all(account_id);
    auto row = stmt->step();
    if (!row || !*row) return Error{"Account not found"};
    auto type = column_text(*stmt, 0);
    if (!type) return Error{"Account not found"};
    if (*type != "investment") return Error{"Holdings must be linked to an investment-type account"};
    return {};
}

Result<std::int64_t> create_holding(Db& db, const CreateHoldingPayload& p) {
    TAV_TRY(check_symbol_and_quantity(p.symbol, p.quantity));
    if (p.avg_buy_price < 0 || p.last_price < 0) return Error{"Price cannot be negative"};
    TAV_TRY(check_sizes(p.quantity, {p.avg_buy_price, p.last_price}));

    TAV_TRY(check_investment_account(db, p.account_id));

    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    const std::string stamp = clock::now_timestamp();
    const double last_price = round2(p.last_price);
    TAV_TRY(db.run("INSERT INTO investment_holdings (account_id, asset_type, symbol, name, quantity, avg_buy_price,"
                   " currency, last_price, last_price_updated_at, notes, is_archived)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, 0)",
                   p.account_id, to_lower(p.asset_type), to_upper(trim_white_space(p.symbol)), trimmed_or_null(p.name),
                   round6(p.quantity), round2(p.avg_buy_price), to_upper(trim_white_space(p.currency)), last_price,
                   stamp, trimmed_or_null(p.notes)));
    const std::int64_t id = db.last_insert_rowid();
    TAV_TRY(db.run("INSERT INTO investment_price_history (holding_id, price, recorded_at) VALUES (?1, ?2, ?3)", id,
                   last_price, stamp));
    TAV_TRY(txn.commit());
    return id;
}

// One statement: the account, the price, its time and the history stay as they are, and a new
// currency relabels the stored prices without converting them.
Status update_holding(Db& db, std::int64_t id, const UpdateHoldingPayload& p) {
    TAV_TRY(check_symbol_and_quantity(p.symbol, p.quantity));
    if (p.avg_buy_price < 0) return Error{"Average buy price cannot be negative"};
    TAV_TRY(check_sizes(p.quantity, {p.avg_buy_price}));
    return db.run("UPDATE investment_holdings SET asset_type = ?1, symbol = ?2, name = ?3, quantity = ?4,"
                  " avg_buy_price = ?5, currency = ?6, notes = ?7 WHERE id = ?8",
                  to_lower(p.asset_type), to_upper(trim_white_space(p.symbol)), trimmed_or_null(p.name),
                  round6(p.quantity), round2(p.avg_buy_price), to_upper(trim_white_space(p.currency)),
                  trimmed_or_null(p.notes), id);
}

Status archive_holding(Db& db, std::int64_t id, bool archived) {
    return db.run("UPDATE investment_holdings SET is_archived = ?1 WHERE id = ?2", archived ? 1 : 0, id);
}

Status delete_holding(Db& db, std::int64_t id) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(db.run("DELETE FROM investment_price_history WHERE holding_id = ?1", id));
    TAV_TRY(db.run("DELETE FROM investment_holdings WHERE id = ?1", id));
    TAV_TRY(row_was_there(db, "Holding"));
    return txn.commit();
}

}  // namespace

Result<std::vector<InvestmentHolding>> list_holdings(Db& db) {
    BaseRates rates(db, read_base_currency(db));
    TAV_ASSIGN(Stmt stmt, db.prepare(kListSql));
    const auto today = clock::parse_date(clock::today());
    const std::chrono::sys_days today_days = today ? std::chrono::sys_days(*today) : std::chrono::sys_days{};
    std::vector<InvestmentHolding> out;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        InvestmentHolding h;
        if (!read_stored(stmt, h)) continue;
        compute_values(h, rates.to_base(h.currency));
        h.base_currency = rates.base_currency();
        h.days_since_update = days_since(h.last_price_updated_at, today_days);
        out.push_back(std::move(h));
    }
    return out;
}

void register_holdings(CommandTable& table) {
    table.sync("get_holdings", needs_db, list_holdings);
    table.sync("create_holding", needs_db, Arg<CreateHoldingPayload>{"payload"}, create_holding);
    table.sync("update_holding", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateHoldingPayload>{"payload"},
               update_holding);
    table.sync("archive_holding", needs_db, Arg<std::int64_t>{"id"}, Arg<bool>{"isArchived"}, archive_holding);
    table.sync("delete_holding", needs_db, Arg<std::int64_t>{"id"}, delete_holding);
}

}  // namespace tavrine
