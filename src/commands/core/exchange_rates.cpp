#include <vector>

#include "commands/core/register.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "models/exchange_rate.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

// A row that does not read as its types (a NULL time, a rate stored as text ...) is left out.
Result<ExchangeRateItem> map_rate_row(const Stmt& row) {
    ExchangeRateItem item;
    TAV_ASSIGN(item.id, column_int64(row, 0));
    TAV_ASSIGN(item.from_currency, column_text(row, 1));
    TAV_ASSIGN(item.to_currency, column_text(row, 2));
    TAV_ASSIGN(item.rate, column_number(row, 3));
    TAV_ASSIGN(item.updated_at, column_text(row, 4));
    return item;
}

Result<std::vector<ExchangeRateItem>> list_rates(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, from_currency, to_currency, rate, updated_at "
                                      "FROM exchange_rates ORDER BY from_currency ASC, to_currency ASC"));
    std::vector<ExchangeRateItem> rates;
    while (true) {
        auto row = stmt.step();
        // A failing step ends the walk; what was read so far is the answer.
        if (!row || !*row) break;
        if (auto item = map_rate_row(stmt)) rates.push_back(std::move(item).value());
    }
    return rates;
}

Status set_rate(Db& db, const SetExchangeRatePayload& payload) {
    const std::string from = to_upper(trim_white_space(payload.from_currency));
    const std::string to = to_upper(trim_white_space(payload.to_currency));
    if (from.empty() || to.empty()) return Error{"Currencies cannot be empty"};
    if (from == to) return Error{"Currencies must be different"};
    if (!(payload.rate > 0)) return Error{"Exchange rate must be greater than zero"};
    // An existing pair keeps its id; its reverse pair is a row of its own and stays as it is.
    return db.run(
        "INSERT INTO exchange_rates (from_currency, to_currency, rate, updated_at)\n"
        "VALUES (?1, ?2, ?3, ?4)\n"
        "ON CONFLICT(from_currency, to_currency) DO UPDATE SET\n"
        "rate = ?3,\n"
        "updated_at = ?4",
        from, to, payload.rate, clock::now_timestamp());
}

Status delete_rate(Db& db, std::int64_t id) {
    TAV_TRY(db.run("DELETE FROM exchange_rates WHERE id = ?1", id));
    return row_was_there(db, "Exchange rate");
}

}  // namespace

void register_exchange_rates(CommandTable& table) {
    table.sync("get_exchange_rates", needs_db, list_rates);
    table.sync("set_exchange_rate", needs_db, Arg<SetExchangeRatePayload>{"payload"}, set_rate);
    table.sync("delete_exchange_rate", needs_db, Arg<std::int64_t>{"id"}, delete_rate);
}

}  // namespace tavrine
