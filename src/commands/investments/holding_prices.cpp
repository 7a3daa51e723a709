// Prices entered by hand, one holding at a time or many at once, each kept as a point of the holding's
// price history; and that history read back.
#include <string>
#include <vector>

#include "models/holding.h"
#include "commands/investments/register.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// Sets the holding's price and appends the history point, both with the call's one time stamp.
// False when no holding has that id (and then nothing is written).
Result<bool> apply_price(Db& db, std::int64_t holding_id, double price, const std::string& stamp) {
    TAV_TRY(db.run("UPDATE investment_holdings SET last_price = ?1, last_price_updated_at = ?2 WHERE id = ?3", price,
                   stamp, holding_id));
    if (db.changes() == 0) return false;
    TAV_TRY(db.run("INSERT INTO investment_price_history (holding_id, price, recorded_at) VALUES (?1, ?2, ?3)",
                   holding_id, price, stamp));
    return true;
}

Status update_holding_price(Db& db, const SinglePriceUpdatePayload& p) {
    if (p.price < 0) return Error{"Price cannot be negative"};
    if (!fits_in_money(p.price)) return Error{"Price is too large"};
    const std::string stamp = clock::now_timestamp();
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_ASSIGN(bool found, apply_price(db, p.holding_id, round2(p.price), stamp));
    if (!found) return Error{"Holding not found"};
    return txn.commit();
}

// One database transaction for the whole batch: it lands entirely or not at all. Entries with a
// negative (or unstorable) price and entries for unknown holdings are passed over without a message.
Status bulk_update_holding_prices(Db& db, const std::vector<SinglePriceUpdatePayload>& updates) {
    const std::string stamp = clock::now_timestamp();
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    for (const SinglePriceUpdatePayload& u : updates) {
        if (u.price < 0 || !fits_in_money(u.price)) continue;
        TAV_TRY(apply_price(db, u.holding_id, round2(u.price), stamp));
    }
    return txn.commit();
}

Result<std::vector<PriceHistoryPoint>> get_holding_price_history(Db& db, std::int64_t holding_id) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, holding_id, price, recorded_at FROM investment_price_history"
                                     " WHERE holding_id = ?1 ORDER BY recorded_at ASC, id ASC"));
    stmt.bind_all(holding_id);
    std::vector<PriceHistoryPoint> out;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        PriceHistoryPoint point;
        RowReader r(stmt);
        r.int64(0, point.id).int64(1, point.holding_id).number(2, point.price).text(3, point.recorded_at);
        if (r.status()) out.push_back(std::move(point));
    }
    return out;
}

}  // namespace

void register_holding_prices(CommandTable& table) {
    table.sync("update_holding_price", needs_db, Arg<SinglePriceUpdatePayload>{"payload"}, update_holding_price);
    table.sync("bulk_update_holding_prices", needs_db, Arg<std::vector<SinglePriceUpdatePayload>>{"updates"},
               bulk_update_holding_prices);
    table.sync("get_holding_price_history", needs_db, Arg<std::int64_t>{"holdingId"}, get_holding_price_history);
}

}  // namespace tavrine
