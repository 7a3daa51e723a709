// Processing due recurring rules: every occurrence of every active rule due up to and including today is
// posted as a confirmed transaction through the posting module, and the rule's next due date moves on.
//
// A run posts at most kMaxOccurrencesAtOnce occurrences in all. Rules are taken oldest first, each whole
// or not at all; one that does not fit in what is left stays due for a later run (rules_beyond_bound names
// the same rules to the listing).
//
// Occurrences are posted in batches of at most kOccurrencesPerWrite, each in one write transaction with the
// connection held, and the connection is given back between batches, so other commands wait for one batch,
// never for the run. A rule whose occurrence can never be posted as the book stands (its account or
// category does not exist, an amount or a balance would pass the money bound) is set aside, and the run
// goes on with the other rules; the listing names the reason on the rule (recurring_posting.h). Any other
// failure is the database's: it rolls its batch back and ends the run with its text; batches committed
// before it stay, and the next run starts again where they ended.
//
// Each batch reads its rule inside its own write transaction and moves the rule on from the very date it
// read: another program on the same file processing at the same moment either finds the rule moved on
// already or waits for the batch to end, so every occurrence is posted once. Rules may be edited, paused or
// deleted between two batches; each batch posts what the row says then, and a rule whose schedule changed
// is counted again against what is left of the run's bound.
#include <string>
#include <vector>

#include "commands/accounts/posting.h"
#include "commands/budgets/recurring_posting.h"
#include "commands/budgets/recurring_schedule.h"
#include "commands/budgets/register.h"
#include "db/row_reader.h"
#include "lib/clock.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// The ids of the rules due when the run begins, oldest first.
Result<std::vector<std::int64_t>> due_rule_ids(Db& db, const std::string& today) {
    TAV_ASSIGN(Stmt stmt, db.prepare("SELECT id FROM recurring_rules WHERE is_active = 1 AND next_due_date <= ?1"
                                     " ORDER BY next_due_date, id"));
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

// A transfer whose destination would receive nothing at today's rate (the rate moved since the rule was
// made) would lose its whole amount at every occurrence: it is left due, like a transfer with no other
// account.
bool reaches_destination(const RuleRow& rule, const Posting& posting) {
    return rule.type != "transfer" || round2(posting.transfer_in_amount) != 0;
}

// The schedule a rule's backlog was counted for, as its row should read when the next batch begins. A row
// that reads otherwise was changed in between (by an edit or by another program), and is counted again.
struct CountedSchedule {
    std::string next_due_date;
    RuleSchedule schedule;
};

struct Batch {
    std::int64_t posted = 0;
    bool rule_done = true;  // nothing more of this rule in this run
};

// Posts the next batch of the rule's due occurrences, whole or not at all, if the rule is still due and
// its occurrences fit in `left`. A rule that cannot be posted (its date is no date, a transfer without
// another account, more occurrences due than are left, an account or category that does not exist, an
// amount past the money bound) stays as it is, still due. An occurrence that would take a balance past
// the bound ends the rule's run there: the occurrences before it are posted, and it stays due.
Result<Batch> post_next_batch(Db& db, std::int64_t id, const std::string& today_text, Date today, std::int64_t left,
                              std::optional<CountedSchedule>& counted) {
    TAV_ASSIGN(DbTransaction txn, DbTransaction::begin(db));
    TAV_ASSIGN(std::optional<RuleRow> rule, rule_if_due(db, id, today_text));
    if (!rule) return Batch{};
    const auto due = clock::parse_date(rule->next_due_date);
    if (!due || !moves_money(rule->type, rule->account_id, rule->transfer_to_account_id)) return Batch{};
    if (!counted || counted->next_due_date != rule->next_due_date || counted->schedule != rule->schedule) {
        if (occurrences_due(rule->schedule, *due, today, left + 1) > left) return Batch{};
    }
    Posting posting = occurrence_posting(db, *rule);
    if (!reaches_destination(*rule, posting)) return Batch{};
    TAV_ASSIGN(const std::optional<std::string> blocked, occurrence_blocker(db, posting));
    if (blocked) return Batch{};

    BalanceRebuild rebuild;
    Batch batch;
    Date date = *due;
    bool last_date = false;  // the last supported date, from which no step moves on
    bool set_aside = false;  // this occurrence would take a balance past the bound: the ones before it stay
    while (date <= today && batch.posted < kOccurrencesPerWrite) {
        posting.row.txn_date = clock::format_date(date);
        PostingFailure failure;
        if (!post_transaction(db, posting, &rebuild, failure)) {
            // Refused before anything of it was written; any other failure is the database's.
            if (failure.step != PostingStep::Balance) return failure.cause;
            set_aside = true;
            break;
        }
        ++batch.posted;
        const Date next = next_occurrence(rule->schedule, date);
        if (next <= date) {
            last_date = true;
            break;
        }
        date = next;
    }
    if (batch.posted == 0) return Batch{};
    TAV_TRY(rebuild.run(db));
    const std::string next_due = clock::format_date(date);
    TAV_TRY(db.run("UPDATE recurring_rules SET next_due_date = ?1 WHERE id = ?2 AND next_due_date = ?3", next_due,
                   rule->id, rule->next_due_date));
    if (db.changes() != 1) return Batch{};  // moved on meanwhile: the batch is rolled back
    TAV_TRY(txn.commit());
    batch.rule_done = set_aside || last_date || date > today;
    counted = CountedSchedule{next_due, rule->schedule};
    return batch;
}

// The connection is taken for each batch and given back after it, so commands that arrive meanwhile are
// answered between two batches. A failure ends the run with its text; what was committed before it stays.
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
        while (posted < kMaxOccurrencesAtOnce) {
            auto db = state.conn();
            TAV_ASSIGN(Batch batch, post_next_batch(*db, id, today_text, today, kMaxOccurrencesAtOnce - posted, counted));
            posted += batch.posted;
            if (batch.rule_done) break;
        }
    }
    return posted;
}

}  // namespace

void register_recurring_processing(CommandTable& table) {
    table.async("process_recurring_rules", needs_state, process_recurring_rules);
}

}  // namespace tavrine
