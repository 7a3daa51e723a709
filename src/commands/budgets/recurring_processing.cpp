// Processing due recurring rules: every occurrence of every active rule due up to and including today is
// posted as a confirmed transaction through the posting module, and the rule's next due date moves on.
// Each occurrence is committed in a database transaction of its own, so a failure stops the run with
// the occurrences before it kept, and the next run starts again at the one that failed.
#include <string>
#include <vector>

#include "commands/accounts/posting.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/budgets/date_steps.h"
#include "commands/budgets/register.h"
#include "commands/core/currency_conversion.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"

namespace tavrine {

namespace {

struct RuleRow {
    std::int64_t id = 0;
    std::int64_t account_id = 0;
    std::string type;
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    double amount = 0;
    std::optional<std::string> payment_type;
    std::string frequency;
    std::string next_due_date;
    std::optional<std::string> note;
    std::optional<std::uint32_t> anchor;  // clamped into 1..31
};

// Rows that cannot be read as a rule are left for the user to mend; the run goes on without them.
Result<std::vector<RuleRow>> due_rules(Db& db, const std::string& today) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, name, account_id, type, category_id, transfer_to_account_id, amount,"
                                     " payment_type, frequency, next_due_date, note, anchor_day FROM recurring_rules"
                                     " WHERE is_active = 1 AND next_due_date <= ?1"));
    stmt.bind_all(today);
    std::vector<RuleRow> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        RuleRow r;
        std::string name;
        std::optional<std::int64_t> anchor;
        RowReader in(stmt);
        in.int64(0, r.id).text(1, name).int64(2, r.account_id).text(3, r.type).opt_int64(4, r.category_id);
        in.opt_int64(5, r.transfer_to_account_id).number(6, r.amount).opt_text(7, r.payment_type);
        in.text(8, r.frequency).text(9, r.next_due_date).opt_text(10, r.note).opt_int64(11, anchor);
        if (!in.status()) continue;
        if (anchor) r.anchor = static_cast<std::uint32_t>(*anchor < 1 ? 1 : (*anchor > 31 ? 31 : *anchor));
        out.push_back(std::move(r));
    }
    return out;
}

std::string currency_or_inr(Db& db, std::int64_t account_id) {
    auto currency = read_account_currency(db, account_id);
    return currency ? *currency : "INR";
}

// The same month a year on, on the anchor day or the month's last day (29 February in leap years only).
Date advance_year_anchored(Date date, std::uint32_t anchor) {
    using namespace std::chrono;
    const year next_year = date.year() + years{1};
    const unsigned length = static_cast<unsigned>(year_month_day_last{next_year, month_day_last{date.month()}}.day());
    const Date next{next_year, date.month(), day{anchor < length ? anchor : length}};
    return next.ok() && next.year() <= year{9999} ? next : date;
}

Date next_due(const RuleRow& rule, Date due) {
    const std::uint32_t anchor = rule.anchor.value_or(static_cast<unsigned>(due.day()));
    if (rule.frequency == "weekly") return add_days(due, 7);
    if (rule.frequency == "monthly") return advance_month_anchored(due, anchor);
    if (rule.frequency == "yearly") return advance_year_anchored(due, anchor);
    return add_days(due, 1);  // "daily", and any other text
}

// The occurrence's row: the rule's amount as stored (not rounded); only the base amount and a transfer's
// converted amount are rounded.
Posting occurrence_posting(Db& db, const RuleRow& rule, const std::string& date) {
    const std::string source = currency_or_inr(db, rule.account_id);
    const double rate = get_exchange_rate(db, source, read_base_currency(db));
    Posting posting;
    TransactionRow& row = posting.row;
    row.account_id = rule.account_id;
    row.type = rule.type;
    row.category_id = rule.category_id;
    row.transfer_to_account_id = rule.transfer_to_account_id;
    row.amount = rule.amount;
    row.base_amount = round2(rate * rule.amount);
    row.exchange_rate_used = rate;
    row.payment_type = rule.payment_type;
    row.txn_date = date;
    row.note = rule.note;
    row.is_confirmed = true;
    row.recurring_rule_id = rule.id;
    if (rule.type == "transfer" && rule.transfer_to_account_id) {
        const std::string destination = currency_or_inr(db, *rule.transfer_to_account_id);
        posting.transfer_in_amount = round2(get_exchange_rate(db, source, destination) * rule.amount);
    }
    return posting;
}

// One occurrence, whole or not at all; the error is the database's own text.
Status post_occurrence(Db& db, const RuleRow& rule, Date due, Date next) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    const std::string date = clock::format_date(due);
    PostingFailure failure;
    if (!post_transaction(db, occurrence_posting(db, rule, date), nullptr, failure)) return failure.cause;
    TAV_TRY(db.run("UPDATE recurring_rules SET next_due_date = ?1 WHERE id = ?2", clock::format_date(next), rule.id));
    return txn.commit();
}

// A transfer that names no other account would move no money; such a rule (stored before transfers were
// checked) is skipped like a rule whose date is no date, and stays due until it is mended.
bool postable(const RuleRow& rule) {
    if (rule.type != "transfer") return true;
    return rule.transfer_to_account_id && *rule.transfer_to_account_id != rule.account_id;
}

Result<std::int64_t> process_recurring_rules(Db& db) {
    const std::string today_text = clock::today();
    const Date today = *clock::parse_date(today_text);
    TAV_ASSIGN(std::vector<RuleRow> rules, due_rules(db, today_text));
    std::int64_t posted = 0;
    for (const RuleRow& rule : rules) {
        auto due = clock::parse_date(rule.next_due_date);
        if (!due || !postable(rule)) continue;
        while (*due <= today) {
            const Date next = next_due(rule, *due);
            TAV_TRY(post_occurrence(db, rule, *due, next));
            ++posted;
            if (next <= *due) break;  // a step past the last supported date cannot move on
            due = next;
        }
    }
    return posted;
}

}  // namespace

void register_recurring_processing(CommandTable& table) {
    table.async("process_recurring_rules", needs_db, process_recurring_rules);
}

}  // namespace tavrine
