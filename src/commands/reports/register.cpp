// The rows of reports, in the order the table lists them.
#include "commands/reports/register.h"

namespace tavrine {

void register_reports_commands(CommandTable& table) {
    register_category_spending_report(table);
    register_income_expense_trend(table);
}

}  // namespace tavrine
