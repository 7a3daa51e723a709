// Recurring rules: a transaction that repeats on a schedule, kept with the date of its next occurrence
// and the day of the month it was made for. These commands never post anything; processing does
// (recurring_processing.cpp). The listing names, for each rule, why processing would leave it alone.
#include <string>
#include <vector>

#include "models/recurring_rule.h"
#include "commands/budgets/recurring_schedule.h"
#include "commands/budgets/register.h"
#include "lib/money.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/clock.h"

namespace tavrine {

namespace {

// A rule whose account row is missing is not returned (inner join). anchor_day is read for the
// processing issue only; it is not part of the record.
constexpr const char* kSelectRules =
    "SELECT r.id, r.name, r.account_id, a.name, r.type, r.category_id, c.name, r.transfer_to_account_id, a_to.name,"
    " r.amount, r.payment_type, r.frequency, r.next_due_date, r.is_active, r.note, r.anchor_day FROM recurring_rules r"
    " JOIN accounts a ON a.id = r.account_id LEFT JOIN accounts a_to ON a_to.id = r.transfer_to_account_id"
    " LEFT JOIN categories c ON c.id = r.category_id";

Date local_today() { return *clock::parse_date(clock::today()); }

// The same checks processing makes before it posts a rule (whether it is paused or not: a paused rule
// would meet them when it is resumed).
std::optional<std::string> processing_issue(const RecurringRule& r, const RuleSchedule& schedule, Date today) {
    if (!moves_money(r.type, r.account_id, r.transfer_to_account_id)) return kRuleNeedsDestination;
    const auto due = clock::parse_date(r.next_due_date);
    if (due && too_far_behind(schedule, *due, today)) return kRuleTooFarBehind;
    return std::nullopt;
}

Status read_rule(const Stmt& stmt, Date today, RecurringRule& r) {
    RuleSchedule schedule;
    std::optional<std::int64_t> anchor;
    RowReader in(stmt);
    in.int64(0, r.id).text(1, r.name).int64(2, r.account_id).text(3, r.account_name).text(4, r.type);
    in.opt_int64(5, r.category_id).opt_text(6, r.category_name).opt_int64(7, r.transfer_to_account_id);
    in.opt_text(8, r.transfer_to_account_name).number(9, r.amount).opt_text(10, r.payment_type);
    in.text(11, r.frequency).text(12, r.next_due_date).int64(13, r.is_active).opt_text(14, r.note);
    in.opt_int64(15, anchor);
    TAV_TRY(in.status());
    schedule.frequency = r.frequency;
    schedule.anchor = clamped_anchor(anchor);
    r.processing_issue = processing_issue(r, schedule, today);
    return {};
}

Result<std::vector<RecurringRule>> get_recurring_rules(Db& db) {
    const Date today = local_today();
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kSelectRules) + " ORDER BY r.next_due_date ASC"));
    std::vector<RecurringRule> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        RecurringRule r;
        TAV_TRY(read_rule(stmt, today, r));
        out.push_back(std::move(r));
    }
    return out;
}

Result<RecurringRule> read_rule_by_id(Db& db, std::int64_t id) {
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kSelectRules) + " WHERE r.id = ?1"));
    stmt.bind_all(id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    RecurringRule r;
    TAV_TRY(read_rule(stmt, local_today(), r));
    return r;
}

bool is_frequency(const std::string& f) { return f == "daily" || f == "weekly" || f == "monthly" || f == "yearly"; }

// A transfer must move money between two accounts: one without a destination, or into its own account,
// would post transfers that move nothing.
template <class Payload>
Status checked_transfer(const Payload& p) {
    if (p.type != "transfer") return {};
    if (!p.transfer_to_account_id) return Error{"Destination account is required for a transfer"};
    if (*p.transfer_to_account_id == p.account_id)
        return Error{"Source and destination accounts cannot be the same"};
    return {};
}

// A transfer keeps its destination and drops the category; every other type the reverse.
struct RuleColumns {
    std::optional<std::int64_t> category_id;
    std::optional<std::int64_t> transfer_to_account_id;
    std::optional<std::int64_t> anchor_day;  // the day the rule was made for; none when the date is no date
};

template <class Payload>
RuleColumns columns_of(const Payload& p) {
    RuleColumns c;
    if (p.type == "transfer") c.transfer_to_account_id = p.transfer_to_account_id;
    else c.category_id = p.category_id;
    if (auto due = clock::parse_date(p.next_due_date)) c.anchor_day = static_cast<unsigned>(due->day());
    return c;
}

// The name (trimmed) and the amount, checked before anything is written. Occurrences post the amount in
// cents, so one that rounds to nothing is no amount, and one that rounding makes infinite is refused.
template <class Payload>
Result<std::string> checked_rule(const Payload& p) {
    std::string name(trim_white_space(p.name));
    if (name.empty()) return Error{"Rule name cannot be empty"};
    if (!(round2(p.amount) > 0)) return Error{"Amount must be greater than zero"};
    if (!fits_in_money(p.amount)) return Error{"Amount is too large"};
    return name;
}

// A rule that would post more occurrences at once than processing takes is refused, by the same count.
// A paused rule posts nothing until it is resumed, and resuming it is checked then.
template <class Payload>
Status checked_backlog(const Payload& p, const RuleColumns& c, bool active) {
    const auto due = clock::parse_date(p.next_due_date);
    if (!active || !due || !is_frequency(p.frequency)) return {};
    const RuleSchedule schedule{p.frequency, clamped_anchor(c.anchor_day)};
    if (too_far_behind(schedule, *due, local_today())) return Error{kTooFarBehindText};
    return {};
}

Result<RecurringRule> create_recurring_rule(Db& db, const CreateRecurringRulePayload& p) {
    TAV_ASSIGN(std::string name, checked_rule(p));
    if (!is_frequency(p.frequency)) return Error{"Invalid frequency: " + p.frequency};
    TAV_TRY(checked_transfer(p));
    const RuleColumns c = columns_of(p);
    TAV_TRY(checked_backlog(p, c, true));
    if (auto s = db.run("INSERT INTO recurring_rules (name, account_id, type, category_id, transfer_to_account_id,"
                        " amount, payment_type, frequency, next_due_date, is_active, note, anchor_day)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11)",
                        name, p.account_id, p.type, c.category_id, c.transfer_to_account_id, p.amount, p.payment_type,
                        p.frequency, p.next_due_date, p.note, c.anchor_day);
        !s)
        return with_lead("Failed to create recurring rule: ", s.error());
    return read_rule_by_id(db, db.last_insert_rowid());
}

// The frequency is left to the table's check; an id that names no rule fails at the read-back.
Result<RecurringRule> update_recurring_rule(Db& db, std::int64_t id, const UpdateRecurringRulePayload& p) {
    TAV_ASSIGN(std::string name, checked_rule(p));
    TAV_TRY(checked_transfer(p));
    const RuleColumns c = columns_of(p);
    TAV_TRY(checked_backlog(p, c, p.is_active));
    if (auto s = db.run("UPDATE recurring_rules SET name = ?1, account_id = ?2, type = ?3, category_id = ?4,"
                        " transfer_to_account_id = ?5, amount = ?6, payment_type = ?7, frequency = ?8,"
                        " next_due_date = ?9, is_active = ?10, note = ?11, anchor_day = ?12 WHERE id = ?13",
                        name, p.account_id, p.type, c.category_id, c.transfer_to_account_id, p.amount, p.payment_type,
                        p.frequency, p.next_due_date, p.is_active, p.note, c.anchor_day, id);
        !s)
        return with_lead("Failed to update recurring rule: ", s.error());
    return read_rule_by_id(db, id);
}

// A rule that posted transactions is still referred to by them: the foreign key refuses the delete.
Status delete_recurring_rule(Db& db, std::int64_t id) {
    if (auto s = db.run("DELETE FROM recurring_rules WHERE id = ?1", id); !s)
        return with_lead("Failed to delete recurring rule: ", s.error());
    return {};
}

}  // namespace

void register_recurring_rules(CommandTable& table) {
    table.sync("get_recurring_rules", needs_db, get_recurring_rules);
    table.sync("create_recurring_rule", needs_db, Arg<CreateRecurringRulePayload>{"payload"}, create_recurring_rule);
    table.sync("update_recurring_rule", needs_db, Arg<std::int64_t>{"id"}, Arg<UpdateRecurringRulePayload>{"payload"},
               update_recurring_rule);
    table.sync("delete_recurring_rule", needs_db, Arg<std::int64_t>{"id"}, delete_recurring_rule);
}

}  // namespace tavrine
