// The portfolio summary (totals of the holding list) and the performance report (one line per active
// holding). They round at different steps on purpose: the summary adds the list's base values, each
// rounded before and after its conversion; the report rounds each converted product once. Their
// totals for the same holdings may therefore differ by a few hundredths.
#include <string>

#include "commands/accounts/transaction_rows.h"
#include "commands/investments/base_rates.h"
#include "commands/investments/holdings.h"
#include "commands/investments/percentage.h"
#include "models/portfolio.h"
#include "commands/investments/register.h"
#include "db/row_reader.h"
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
    s.total_invested_base = round2_figure(invested);
    s.total_current_value_base = round2_figure(current);
    s.total_unrealized_pnl_base = round2_figure(s.total_current_value_base - s.total_invested_base);
    s.total_unrealized_pnl_percent = percent_of(s.total_unrealized_pnl_base, s.total_invested_base);
    return s;
}

// The account's own archived flag is not looked at: an active holding counts wherever it is kept.
constexpr const char* kReportSql =
    "SELECT h.id, h.symbol, h.name, h.asset_type, a.name, h.quantity, h.avg_buy_price, h.last_price, h.currency"
    " FROM investment_holdings h JOIN accounts a ON a.id = h.account_id WHERE h.is_archived = 0"
    " ORDER BY h.asset_type ASC, h.symbol ASC";

Status read_line(const Stmt& stmt, HoldingPerformanceItem& line) {
    RowReader r(stmt);
    r.int64(0, line.id).text(1, line.symbol).opt_text(2, line.name).text(3, line.asset_type);
    r.text(4, line.account_name).number(5, line.quantity).number(6, line.avg_buy_price).number(7, line.last_price);
    r.text(8, line.currency);
    return r.status();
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
        line.cost_basis_base = round2_figure(line.avg_buy_price * line.quantity * rate);
        line.current_value_base = round2_figure(line.last_price * line.quantity * rate);
        line.unrealized_pnl_base = round2_figure(line.current_value_base - line.cost_basis_base);
        line.pnl_percent = percent_of(line.unrealized_pnl_base, line.cost_basis_base);
        cost += line.cost_basis_base;
        value += line.current_value_base;
        report.holdings.push_back(std::move(line));
    }
    report.total_cost_basis = round2_figure(cost);
    report.total_current_value = round2_figure(value);
    report.total_unrealized_pnl = round2_figure(report.total_current_value - report.total_cost_basis);
    report.total_pnl_percent = percent_of(report.total_unrealized_pnl, report.total_cost_basis);
    return report;
}

}  // namespace

void register_portfolio(CommandTable& table) {
    table.sync("get_portfolio_summary", needs_db, get_portfolio_summary);
    table.sync("get_investment_performance_report", needs_db, get_investment_performance_report);
}

}  // namespace tavrine
