// The portfolio summary (totals of the holding list) and the performance report (one line per active
// holding). They round at different steps on purpose: the summary adds the list's base values, each
// rounded before and after its conversion; the report rounds each converted product once. Their
// totals for the same holdings may therefore differ by a few hundredths.
#include <string>

#include "commands/accounts/transaction_rows.h"
#include "commands/core/typed_columns.h"
#include "commands/investments/base_rates.h"
#include "commands/investments/holdings.h"
#include "commands/investments/locked.h"
#include "commands/investments/percentage.h"
#include "commands/investments/portfolio_records.h"
#include "commands/investments/register.h"
#include "lib/money.h"

namespace tavrine {

namespace {

Result<PortfolioSummary> get_portfolio_summary(Db& db) {
    TAV_ASSIGN(std::vector<InvestmentHolding> holdings, list_holdings(db));
    PortfolioSummary s;
    double invested = 0;
    double current = 0;
    for (const InvestmentHolding& h : holdings) {
        if (h.is_archived != 0) continue;
        ++s.holdings_count;
        invested += h.base_invested_value;
        current += h.base_current_value;
    }
    s.total_invested_base = round2(invested);
    s.total_current_value_base = round2(current);
    s.total_unrealized_pnl_base = round2(s.total_current_value_base - s.total_invested_base);
    s.total_unrealized_pnl_percent = percent_of(s.total_unrealized_pnl_base, s.total_invested_base);
    return s;
}

// The account's own archived flag is not looked at: an active holding counts wherever it is kept.
constexpr const char* kReportSql =
    "SELECT h.id, h.symbol, h.name, h.asset_type, a.name, h.quantity, h.avg_buy_price, h.last_price, h.currency"
    " FROM investment_holdings h JOIN accounts a ON a.id = h.account_id WHERE h.is_archived = 0"
    " ORDER BY h.asset_type ASC, h.symbol ASC";

Status read_line(const Stmt& stmt, HoldingPerformanceItem& line) {
    TAV_ASSIGN(line.id, column_int64(stmt, 0, "id"));
    TAV_ASSIGN(line.symbol, column_text(stmt, 1, "symbol"));
    TAV_ASSIGN(line.name, column_opt_text(stmt, 2, "name"));
    TAV_ASSIGN(line.asset_type, column_text(stmt, 3, "asset_type"));
    TAV_ASSIGN(line.account_name, column_text(stmt, 4, "account_name"));
    TAV_ASSIGN(line.quantity, column_number(stmt, 5, "quantity"));
    TAV_ASSIGN(line.avg_buy_price, column_number(stmt, 6, "avg_buy_price"));
    TAV_ASSIGN(line.last_price, column_number(stmt, 7, "last_price"));
    TAV_ASSIGN(line.currency, column_text(stmt, 8, "currency"));
    return {};
}

Result<InvestmentPerformanceReport> get_investment_performance_report(Db& db) {
    BaseRates rates(db, read_base_currency(db));
    TAV_ASSIGN(Stmt stmt, db.prepare(kReportSql));
    InvestmentPerformanceReport report;
    double cost = 0;
    double value = 0;
    while (true) {
        auto row = stmt.step();
        if (!row || !*row) break;
        HoldingPerformanceItem line;
        if (!read_line(stmt, line)) continue;
        const double rate = rates.to_base(line.currency);
        line.cost_basis_base = round2(line.avg_buy_price * line.quantity * rate);
        line.current_value_base = round2(line.last_price * line.quantity * rate);
        line.unrealized_pnl_base = round2(line.current_value_base - line.cost_basis_base);
        line.pnl_percent = percent_of(line.unrealized_pnl_base, line.cost_basis_base);
        cost += line.cost_basis_base;
        value += line.current_value_base;
        report.holdings.push_back(std::move(line));
    }
    report.total_cost_basis = round2(cost);
    report.total_current_value = round2(value);
    report.total_unrealized_pnl = round2(report.total_current_value - report.total_cost_basis);
    report.total_pnl_percent = percent_of(report.total_unrealized_pnl, report.total_cost_basis);
    return report;
}

}  // namespace

void register_portfolio(CommandTable& table) {
    table.sync("get_portfolio_summary", needs_state, locked<get_portfolio_summary>);
    table.sync("get_investment_performance_report", needs_state, locked<get_investment_performance_report>);
}

}  // namespace tavrine
