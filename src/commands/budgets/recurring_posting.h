#pragma once
// One occurrence of a recurring rule as processing posts it, and what keeps such an occurrence from ever
// being posted. Processing sets a rule aside for these reasons and posts the others; the listing names
// the same reasons on the rule, by the same checks.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/accounts/posting.h"
#include "commands/budgets/recurring_schedule.h"
#include "db/database.h"
#include "lib/result.h"

namespace tavrine {

// A rule as processing reads it.
struct RuleRow {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    double amount = 0;
    std::optional<std::string> payment_type;
    std::string next_due_date;
    std::optional<std::string> note;
    RuleSchedule schedule;
};

// The occurrence's row, undated. The posting module rounds the amount to cents; the base amount and a
// transfer's converted amount are worked out from that rounded amount, as for any other transaction.
Posting occurrence_posting(Db& db, const RuleRow& rule);

// Why the occurrence can never be posted as the book stands: its account, its destination or its
// category does not exist, or one of its amounts (the base amount, what a transfer's destination
// receives) does not fit as money. None when nothing of that kind stops it. Errors are the database's.
Result<std::optional<std::string>> occurrence_blocker(Db& db, const Posting& posting);

// The same, and also the money bound on the balances: posted now, the occurrence would take an account's
// balance past the largest amount kept. Processing meets that one in the posting itself, occurrence by
// occurrence; the listing asks ahead with this.
Result<std::optional<std::string>> occurrence_blocker_with_balances(Db& db, const Posting& posting);

}  // namespace tavrine
