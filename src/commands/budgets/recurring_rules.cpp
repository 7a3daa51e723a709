// Recurring rules: a transaction that repeats on a schedule, kept with the date of its next occurrence
// and the day of the month it was made for. These commands never post anything; processing does
// (recurring_processing.cpp). The listing names, for each rule, why processing would leave it alone.
#include <algorithm>
#include <string>
#include <vector>

#include "commands/accounts/posting.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/core/currency_conversion.h"
#include "models/recurring_rule.h"
#include "commands/budgets/recurring_posting.h"
#include "commands/budgets/recurring_schedule.h"
#include "commands/budgets/register.h"
#include "lib/money.h"
#include "lib/text_case.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "db/row_found.h"

namespace tavrine {

namespace {

// A rule whose account row is missing (a book restored from elsewhere) is listed with an empty account
// name, so that the page can show why processing sets it aside; a currency that cannot be read as text is
// none. anchor_day is read for the processing issue only; it is not part of the record.
constexpr const char* kSelectRules =
    "SELECT r.id, r.name, r.account_id, COALESCE(a.name, ''), r.type, r.category_id, c.name, r.transfer_to_account_id,"
    " a_to.name, r.amount, r.payment_type, r.frequency, r.next_due_date, r.is_active, r.note, r.anchor_day,"
    " CASE WHEN typeof(a.currency) = 'text' THEN a.currency END"
    " FROM recurring_rules r LEFT JOIN accounts a ON a.id = r.account_id"
    " LEFT JOIN accounts a_to ON a_to.id = r.transfer_to_account_id LEFT JOIN categories c ON c.id = r.category_id";

Date local_today() { return *clock::parse_date(clock::today()); }

// Every stored rule as the backlog bound counts it, in no set order. Processing counts the rows whatever
// their account, so these are read without the listing's join; a row that cannot be read as a rule is
// left alone by processing and counts for nothing here.
Result<std::vector<RuleBacklog>> read_backlogs(Db& db) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id, type, account_id, transfer_to_account_id, frequency, next_due_date,"
                                     " is_active, anchor_day FROM recurring_rules"));
    std::vector<RuleBacklog> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        RuleBacklog b;
        std::string type;
        std::int64_t account_id = 0;
        std::int64_t is_active = 0;
        std::optional<std::int64_t> transfer_to, anchor;
        RowReader in(stmt);
        in.int64(0, b.id).text(1, type).int64(2, account_id).opt_int64(3, transfer_to).text(4, b.schedule.frequency);
        in.text(5, b.next_due_date).int64(6, is_active).opt_int64(7, anchor);
        if (!in.status()) continue;
        b.schedule.anchor = clamped_anchor(anchor);
        b.posts = is_active != 0 && moves_money(type, account_id, transfer_to);
        out.push_back(std::move(b));
    }
    return out;
}

// What the listing needs to name the rules that processing would leave due for want of room.
struct BacklogView {
    std::vector<std::int64_t> beyond;  // active rules skipped today
    std::int64_t active_total = 0;     // occurrences due from every active rule, capped past the bound
};

Result<BacklogView> backlog_view(Db& db, Date today) {
    TAV_ASSIGN(std::vector<RuleBacklog> rules, read_backlogs(db));
    return BacklogView{rules_beyond_bound(rules, today), total_occurrences_due(rules, today)};
}

// Why a due occurrence of the rule would be set aside, in words (recurring_posting.h).
Result<std::optional<std::string>> posting_issue(Db& db, const RecurringRule& r) {
    RuleRow rule;
    rule.id = r.id;
    rule.account_id = r.account_id;
    rule.type = r.type;
    rule.category_id = r.category_id;
    rule.transfer_to_account_id = r.transfer_to_account_id;
    rule.amount = r.amount;
    rule.payment_type = r.payment_type;
    rule.note = r.note;
    return occurrence_blocker_with_balances(db, occurrence_posting(db, rule));
}

// The same checks processing makes before it posts a rule: a code for the schedule's issues, or the
// words of what keeps a due occurrence from being posted. A paused rule is named too far behind when
// resuming it now would be refused.
Result<std::optional<std::string>> processing_issue(Db& db, const RecurringRule& r, const RuleSchedule& schedule,
                                                    Date today, const BacklogView& backlog) {
    using Issue = std::optional<std::string>;
    if (!moves_money(r.type, r.account_id, r.transfer_to_account_id)) return Issue{kRuleNeedsDestination};
    if (r.is_active != 0) {
        const auto& beyond = backlog.beyond;
        if (std::find(beyond.begin(), beyond.end(), r.id) != beyond.end()) return Issue{kRuleTooFarBehind};
        const auto due = clock::parse_date(r.next_due_date);
        if (due && *due <= today) return posting_issue(db, r);
        return Issue{};
    }
    const RuleBacklog own{r.id, r.next_due_date, schedule, true};
    if (exceeds_backlog_bound(backlog.active_total, 0, occurrences_due(own, today, kMaxOccurrencesAtOnce + 1)))
        return Issue{kRuleTooFarBehind};
    return Issue{};
}

Status read_rule(Db& db, const Stmt& stmt, Date today, const BacklogView& backlog, RecurringRule& r) {
    RuleSchedule schedule;
    std::optional<std::int64_t> anchor;
    RowReader in(stmt);
    in.int64(0, r.id).text(1, r.name).int64(2, r.account_id).text(3, r.account_name).text(4, r.type);
    in.opt_int64(5, r.category_id).opt_text(6, r.category_name).opt_int64(7, r.transfer_to_account_id);
    in.opt_text(8, r.transfer_to_account_name).number(9, r.amount).opt_text(10, r.payment_type);
    in.text(11, r.frequency).text(12, r.next_due_date).int64(13, r.is_active).opt_text(14, r.note);
    in.opt_int64(15, anchor).opt_text(16, r.account_currency);
    TAV_TRY(in.status());
    schedule.frequency = r.frequency;
    schedule.anchor = clamped_anchor(anchor);
    TAV_ASSIGN(r.processing_issue, processing_issue(db, r, schedule, today, backlog));
    return {};
}

Result<std::vector<RecurringRule>> get_recurring_rules(Db& db) {
    const Date today = local_today();
    TAV_ASSIGN(const BacklogView backlog, backlog_view(db, today));
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kSelectRules) + " ORDER BY r.next_due_date ASC"));
    std::vector<RecurringRule> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        RecurringRule r;
        TAV_TRY(read_rule(db, stmt, today, backlog, r));
        out.push_back(std::move(r));
    }
    return out;
}

Result<RecurringRule> read_rule_by_id(Db& db, std::int64_t id) {
    const Date today = local_today();
    TAV_ASSIGN(const BacklogView backlog, backlog_view(db, today));
    TAV_ASSIGN(Stmt stmt, db.prepare(std::string(kSelectRules) + " WHERE r.id = ?1"));
    stmt.bind_all(id);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return Error{Db::kNoRows};
    RecurringRule r;
    TAV_TRY(read_rule(db, stmt, today, backlog, r));
    return r;
}

bool is_frequency(const std::string& f) { return f == "daily" || f == "weekly" || f == "monthly" || f == "yearly"; }

// A transfer must move money between two accounts: one without a destination, or into its own account,
// would post transfers that move nothing, and one whose destination leg rounds to nothing at the current
// rate would lose its whole amount at every occurrence. Accounts that do not exist are left to the
// foreign keys.
template <class Payload>
Status checked_transfer(Db& db, const Payload& p) {
    if (p.type != "transfer") return {};
    if (!p.transfer_to_account_id) return Error{"Destination account is required for a transfer"};
    if (*p.transfer_to_account_id == p.account_id)
        return Error{"Source and destination accounts cannot be the same"};
    auto source = read_account_currency(db, p.account_id);
    auto destination = read_account_currency(db, *p.transfer_to_account_id);
    if (source && destination)
        return check_transfer_reaches_destination(round2(p.amount), get_exchange_rate(db, *source, *destination));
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

// A rule that would take the occurrences due at once past what processing posts in a run is refused, by
// the same count. `id` is the rule being changed (none for a new one); a paused rule posts nothing until
// it is resumed, and resuming it is checked then.
template <class Payload>
Status checked_backlog(Db& db, std::optional<std::int64_t> id, const Payload& p, const RuleColumns& c, bool active) {
    TAV_ASSIGN(const std::vector<RuleBacklog> rules, read_backlogs(db));
    const Date today = local_today();
    constexpr std::int64_t cap = kMaxOccurrencesAtOnce + 1;
    std::int64_t before = 0;
    for (const RuleBacklog& r : rules)
        if (r.id == id) before = occurrences_due(r, today, cap);
    const RuleBacklog after{0, p.next_due_date, RuleSchedule{p.frequency, clamped_anchor(c.anchor_day)},
                            active && is_frequency(p.frequency) &&
                                moves_money(p.type, p.account_id, c.transfer_to_account_id)};
    if (exceeds_backlog_bound(total_occurrences_due(rules, today, id), before, occurrences_due(after, today, cap)))
        return Error{kTooFarBehindText};
    return {};
}

// The check of the total and the write are one transaction, so another program's rule cannot slip in
// between.
Result<RecurringRule> create_recurring_rule(Db& db, const CreateRecurringRulePayload& p) {
    TAV_ASSIGN(std::string name, checked_rule(p));
    if (!is_frequency(p.frequency)) return Error{"Invalid frequency: " + p.frequency};
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(checked_transfer(db, p));
    const RuleColumns c = columns_of(p);
    TAV_TRY(checked_backlog(db, std::nullopt, p, c, true));
    if (auto s = db.run("INSERT INTO recurring_rules (name, account_id, type, category_id, transfer_to_account_id,"
                        " amount, payment_type, frequency, next_due_date, is_active, note, anchor_day)"
                        " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11)",
                        name, p.account_id, p.type, c.category_id, c.transfer_to_account_id, p.amount, p.payment_type,
                        p.frequency, p.next_due_date, p.note, c.anchor_day);
        !s)
        return with_lead("Failed to create recurring rule: ", s.error());
    TAV_ASSIGN(RecurringRule created, read_rule_by_id(db, db.last_insert_rowid()));
    TAV_TRY(txn.commit());
    return created;
}

// The frequency is left to the table's check; an id that names no rule fails at the read-back.
Result<RecurringRule> update_recurring_rule(Db& db, std::int64_t id, const UpdateRecurringRulePayload& p) {
    TAV_ASSIGN(std::string name, checked_rule(p));
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_TRY(checked_transfer(db, p));
    const RuleColumns c = columns_of(p);
    TAV_TRY(checked_backlog(db, id, p, c, p.is_active));
    if (auto s = db.run("UPDATE recurring_rules SET name = ?1, account_id = ?2, type = ?3, category_id = ?4,"
                        " transfer_to_account_id = ?5, amount = ?6, payment_type = ?7, frequency = ?8,"
                        " next_due_date = ?9, is_active = ?10, note = ?11, anchor_day = ?12 WHERE id = ?13",
                        name, p.account_id, p.type, c.category_id, c.transfer_to_account_id, p.amount, p.payment_type,
                        p.frequency, p.next_due_date, p.is_active, p.note, c.anchor_day, id);
        !s)
        return with_lead("Failed to update recurring rule: ", s.error());
    TAV_TRY(row_was_there(db, "Recurring rule"));
    TAV_ASSIGN(RecurringRule updated, read_rule_by_id(db, id));
    TAV_TRY(txn.commit());
    return updated;
}

// A rule that posted transactions is still referred to by them: the foreign key refuses the delete.
Status delete_recurring_rule(Db& db, std::int64_t id) {
    if (auto s = db.run("DELETE FROM recurring_rules WHERE id = ?1", id); !s)
        return with_lead("Failed to delete recurring rule: ", s.error());
    return row_was_there(db, "Recurring rule");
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
