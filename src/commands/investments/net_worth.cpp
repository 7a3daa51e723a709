// Net worth on demand, and its history: one snapshot per calendar date, written by the first start of
// the day or on request. The snapshot writes are not one database transaction: a failed settings mark
// leaves the snapshot row just written.
#include "commands/investments/net_worth.h"

#include <optional>
#include <string>
#include <vector>

#include "commands/accounts/transaction_rows.h"
#include "commands/investments/base_rates.h"
#include "commands/investments/register.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"

namespace tavrine {

namespace {

struct AccountSums {
    double bank = 0;
    double cash = 0;
    double other = 0;
};

// An unreadable row is skipped; an error while stepping ends the reading with the rows read so far.
Result<AccountSums> sum_accounts(Db& db, BaseRates& rates) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT type, currency, current_balance FROM accounts WHERE is_archived = 0"));
    AccountSums sums;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        std::string type, currency;
        double balance = 0;
        RowReader r(stmt);
        r.text(0, type).text(1, currency).number(2, balance);
        if (!r.status()) continue;
        if (type == "investment") continue;  // counted through its holdings
        const double value = round2_figure(balance * rates.to_base(currency));
        // Held finite as they grow, so huge balances of both signs never meet as infinities.
        double& sum = type == "bank" ? sums.bank : (type == "cash" ? sums.cash : sums.other);
        sum = held_finite(sum + value);
    }
    return sums;
}

Result<double> sum_holdings(Db& db, BaseRates& rates) {
    TAV_ASSIGN(Stmt stmt,
               db.prepare("SELECT quantity, last_price, currency FROM investment_holdings WHERE is_archived = 0"));
    double sum = 0;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        double quantity = 0, price = 0;
        std::string currency;
        RowReader r(stmt);
        r.number(0, quantity).number(1, price).text(2, currency);
        if (!r.status()) continue;
        sum = held_finite(sum + round2_figure(quantity * price * rates.to_base(currency)));
    }
    return round2_figure(sum);
}

// A debts total that cannot be read counts as none.
double sum_active_debts(Db& db) {
    auto stmt = db.prepare("SELECT COALESCE(SUM(current_balance), 0.0) FROM debts WHERE is_active = 1");
    if (!stmt) return 0;
    auto row = stmt->step();
    if (!row || !*row) return 0;
    auto total = column_number(*stmt, 0);
    return total ? round2_figure(*total) : 0;
}

Result<std::vector<NetWorthSnapshotItem>> get_net_worth_history(Db& db, std::optional<std::int64_t> limit) {
    constexpr const char* kColumns = "SELECT id, snapshot_date, total_accounts, total_investments, total_debts, net_worth";
    // The limit is bound, never written into the statement; a negative one means no limit, as in SQLite.
    auto prepared = limit ? db.prepare(std::string(kColumns) + " FROM (" + kColumns +
                                       " FROM networth_history ORDER BY snapshot_date DESC, id DESC LIMIT ?1)"
                                       " ORDER BY snapshot_date ASC, id ASC")
                          : db.prepare(std::string(kColumns) + " FROM networth_history ORDER BY snapshot_date ASC, id ASC");
    if (!prepared) return prepared.take_error();
    Stmt& stmt = *prepared;
    if (limit) stmt.bind(1, *limit);
    std::vector<NetWorthSnapshotItem> out;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        NetWorthSnapshotItem item;
        RowReader r(stmt);
        r.int64(0, item.id).text(1, item.snapshot_date).number(2, item.total_accounts);
        r.number(3, item.total_investments).number(4, item.total_debts).number(5, item.net_worth);
        if (r.status()) out.push_back(std::move(item));
    }
    return out;
}

Status insert_snapshot(Db& db, const std::string& date, const NetWorthSummary& s) {
    return db.run("INSERT INTO networth_history (snapshot_date, total_accounts, total_investments, total_debts,"
                  " net_worth) VALUES (?1, ?2, ?3, ?4, ?5)",
                  date, s.total_accounts, s.total_investments, s.total_debts, s.net_worth);
}

Status mark_snapshot_taken(Db& db) {
    return db.run("UPDATE app_settings SET last_networth_snapshot_at = CURRENT_TIMESTAMP WHERE id = 1");
}

// Replaces the four figures of the date's row (keeping its id), or writes the date's first row.
Status record_net_worth_snapshot(Db& db, const std::optional<std::string>& snapshot_date) {
    TAV_ASSIGN(NetWorthSummary summary, compute_net_worth_summary(db));
    const std::string date = snapshot_date ? *snapshot_date : clock::today();
    auto existing = db.query_int64("SELECT id FROM networth_history WHERE snapshot_date = ?1", date);
    if (existing) {
        TAV_TRY(db.run("UPDATE networth_history SET total_accounts = ?1, total_investments = ?2, total_debts = ?3,"
                       " net_worth = ?4 WHERE id = ?5",
                       summary.total_accounts, summary.total_investments, summary.total_debts, summary.net_worth,
                       *existing));
    } else {
        TAV_TRY(insert_snapshot(db, date, summary));
    }
    return mark_snapshot_taken(db);
}

// True when it wrote today's snapshot; an existing row of today is never changed here.
Result<bool> check_and_snapshot_net_worth(Db& db) {
    const std::string today = clock::today();
    auto count = db.query_int64("SELECT count(*) FROM networth_history WHERE snapshot_date = ?1", today);
    if (count && *count > 0) return false;
    TAV_ASSIGN(NetWorthSummary summary, compute_net_worth_summary(db));
    TAV_TRY(insert_snapshot(db, today, summary));
    TAV_TRY(mark_snapshot_taken(db));
    return true;
}

}  // namespace

Result<NetWorthSummary> compute_net_worth_summary(Db& db) {
    BaseRates rates(db, read_base_currency(db));
    TAV_ASSIGN(AccountSums accounts, sum_accounts(db, rates));
    TAV_ASSIGN(double investments, sum_holdings(db, rates));
    NetWorthSummary s;
    s.base_currency = rates.base_currency();
    s.total_bank = round2_figure(accounts.bank);
    s.total_cash = round2_figure(accounts.cash);
    s.total_investments = investments;
    s.total_other_accounts = round2_figure(accounts.other);
    s.total_accounts = round2_figure(accounts.cash + accounts.bank + accounts.other);
    s.total_debts = sum_active_debts(db);
    s.net_worth = round2_figure(s.total_accounts + s.total_investments - s.total_debts);
    return s;
}

void register_net_worth(CommandTable& table) {
    table.sync("get_net_worth_summary", needs_db, compute_net_worth_summary);
    table.sync("get_net_worth_history", needs_db, Arg<std::optional<std::int64_t>>{"limitDays"},
               get_net_worth_history);
    table.sync("record_net_worth_snapshot", needs_db, Arg<std::optional<std::string>>{"snapshotDate"},
               record_net_worth_snapshot);
    table.sync("check_and_snapshot_net_worth", needs_db, check_and_snapshot_net_worth);
}

}  // namespace tavrine
