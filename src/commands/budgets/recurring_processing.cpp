// Processing due recurring rules: every occurrence of every active rule due up to and including today is
// posted as a confirmed transaction through the posting module, and the rule's next due date moves on.
// Each occurrence is committed in a database transaction of its own, so a failure stops the run with
// the occurrences before it kept, and the next run starts again at the one that failed.
//
// The connection is held for one occurrence at a time, never for the whole run: a rule months behind
// posts hundreds of occurrences, and every other command waits at most for one of them. Because rules may
// be edited, paused or deleted between two occurrences, each occurrence reads its rule again under the
// lock and posts what the row says then.
#include <string>
#include <vector>

#include "commands/accounts/posting.h"
#include "commands/accounts/transaction_rows.h"
#include "commands/budgets/recurring_schedule.h"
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
    std::string next_due_date;
    std::optional<std::string> note;
    RuleSchedule schedule;
};

// The ids of the rules due when the run begins, in the table's order.
Result<std::vector<std::int64_t>> due_rule_ids(Db& db, const std::string& today) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id FROM recurring_rules WHERE is_active = 1 AND next_due_date <= ?1"));
    stmt.bind_all(today);
    std::vector<std::int64_t> out;
    while (true) {
        TAV_ASSIGN(bool row, stmt.step());
        if (!row) break;
        if (auto id = column_int64(stmt, 0)) out.push_back(*id);
    }
    return out;
}

// The rule as it stands now, while it is still active and due; none once it is not, or when its row
// cannot be read as a rule (left for the user to mend; the run goes on without it).
Result<std::optional<RuleRow>> rule_if_due(Db& db, std::int64_t id, const std::string& today) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT account_id, type, category_id, transfer_to_account_id, amount, payment_type,"
                                     " frequency, next_due_date, note, anchor_day FROM recurring_rules"
                                     " WHERE id = ?1 AND is_active = 1 AND next_due_date <= ?2"));
    stmt.bind_all(id, today);
    TAV_ASSIGN(bool row, stmt.step());
    if (!row) return std::optional<RuleRow>{};
    RuleRow r;
    r.id = id;
    std::optional<std::int64_t> anchor;
    RowReader in(stmt);
    in.int64(0, r.account_id).text(1, r.type).opt_int64(2, r.category_id).opt_int64(3, r.transfer_to_account_id);
    in.number(4, r.amount).opt_text(5, r.payment_type).text(6, r.schedule.frequency).text(7, r.next_due_date);
    in.opt_text(8, r.note).opt_int64(9, anchor);
    if (!in.status()) return std::optional<RuleRow>{};
    r.schedule.anchor = clamped_anchor(anchor);
    return std::optional<RuleRow>{std::move(r)};
}

std::string currency_or_inr(Db& db, std::int64_t account_id) {
    auto currency = read_account_currency(db, account_id);
    return currency ? *currency : "INR";
}

// The occurrence's row. The posting module rounds the amount to cents; the base amount and a transfer's
// converted amount are worked out from that rounded amount, as for any other transaction.
Posting occurrence_posting(Db& db, const RuleRow& rule, const std::string& date) {
    const std::string source = currency_or_inr(db, rule.account_id);
    const double rate = get_exchange_rate(db, source, read_base_currency(db));
    const double amount = round2(rule.amount);
    Posting posting;
    TransactionRow& row = posting.row;
    row.account_id = rule.account_id;
    row.type = rule.type;
    row.category_id = rule.category_id;
    row.transfer_to_account_id = rule.transfer_to_account_id;
    row.amount = amount;
    row.base_amount = round2(rate * amount);
    row.exchange_rate_used = rate;
    row.payment_type = rule.payment_type;
    row.txn_date = date;
    row.note = rule.note;
    row.is_confirmed = true;
    row.recurring_rule_id = rule.id;
    if (rule.type == "transfer" && rule.transfer_to_account_id) {
        const std::string destination = currency_or_inr(db, *rule.transfer_to_account_id);
        posting.transfer_in_amount = round2(get_exchange_rate(db, source, destination) * amount);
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

// The schedule a rule's backlog was counted for, as its row should read after the occurrence just
// posted. A row that reads otherwise was edited in between, and its backlog is counted again.
struct CountedSchedule {
    std::string next_due_date;
    RuleSchedule schedule;
};

enum class Occurrence {
    None,        // nothing posted: the rule is no longer due, or cannot be posted
    Posted,      // one posted; more may be due
    PostedLast,  // one posted on the last supported date, from which no step moves on
};

// Posts the rule's next due occurrence. A rule that cannot be posted (its date is no date, a transfer
// without another account, more occurrences due than kMaxOccurrencesAtOnce) is left as it is, still due.
Result<Occurrence> post_next_due(Db& db, std::int64_t id, const std::string& today_text, Date today,
                                 std::optional<CountedSchedule>& counted) {
    TAV_ASSIGN(std::optional<RuleRow> rule, rule_if_due(db, id, today_text));
    if (!rule) return Occurrence::None;
    const auto due = clock::parse_date(rule->next_due_date);
    if (!due || !moves_money(rule->type, rule->account_id, rule->transfer_to_account_id)) return Occurrence::None;
    if (!counted || counted->next_due_date != rule->next_due_date || counted->schedule != rule->schedule) {
        if (too_far_behind(rule->schedule, *due, today)) return Occurrence::None;
    }
    const Date next = next_occurrence(rule->schedule, *due);
    TAV_TRY(post_occurrence(db, *rule, *due, next));
    if (next <= *due) return Occurrence::PostedLast;
    counted = CountedSchedule{clock::format_date(next), rule->schedule};
    return Occurrence::Posted;
}

// The connection is taken for each occurrence and given back after it, so commands that arrive meanwhile
// are answered between two occurrences. A failure ends the run with its text; what was committed before
// it stays.
Result<std::int64_t> process_recurring_rules(AppState& state) {
    const std::string today_text = clock::today();
    const Date today = *clock::parse_date(today_text);
    std::vector<std::int64_t> ids;
    {
        auto db = state.conn();
        TAV_ASSIGN(ids, due_rule_ids(*db, today_text));
    }
    std::int64_t posted = 0;
    for (std::int64_t id : ids) {
        std::optional<CountedSchedule> counted;
        while (true) {
            auto db = state.conn();
            TAV_ASSIGN(Occurrence step, post_next_due(*db, id, today_text, today, counted));
            if (step == Occurrence::None) break;
            ++posted;
            if (step == Occurrence::PostedLast) break;
        }
    }
    return posted;
}

}  // namespace

void register_recurring_processing(CommandTable& table) {
    table.async("process_recurring_rules", needs_state, process_recurring_rules);
}

}  // namespace tavrine
