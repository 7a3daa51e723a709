/*
 * Works out what one occurrence of a recurring rule would write to the ledger and finds the first
 * reason it could not be posted, without writing anything itself. The posting is built first, with
 * its amounts converted at the current rates, and the checks then read that posting rather than
 * the rule. A reason comes back as text inside a successful result, while a failed query comes
 * back as an error.
 */
#include "commands/budgets/recurring_posting.h"

#include <vector>

#include "commands/accounts/transaction_rows.h"
#include "commands/core/currency_conversion.h"
#include "lib/money.h"

namespace tavrine {

namespace {

// Begins with a space because it is appended to a phrase that names the amount or the balance.
constexpr const char* kPastTheBound = " would pass the largest amount the program keeps";

std::string currency_or_inr(Db& db, std::int64_t account_id) {
    auto currency = read_account_currency(db, account_id);
    return currency ? *currency : "INR";
}

// The table name is joined into the SQL because a parameter cannot stand for one; callers here
// pass only literals.
Result<bool> row_exists(Db& db, const char* table, std::int64_t id) {
    const std::string sql = std::string("SELECT count(*) FROM ") + table + " WHERE id = ?1";
    TAV_ASSIGN(const std::int64_t n, db.query_int64(sql, id));
    return n > 0;
}

Result<std::string> account_name(Db& db, std::int64_t id) {
    TAV_ASSIGN(std::optional<std::string> name, db.query_opt_text("SELECT name FROM accounts WHERE id = ?1", id));
    return name.value_or("");
}

// What the occurrence's ledger rows would do to each balance, as the posting module writes them.
std::vector<BalanceMove> moves_of(const Posting& posting) {
    const TransactionRow& row = posting.row;
    if (row.type == "income") return {{row.account_id, row.amount}};
    if (row.type != "transfer") return {{row.account_id, negated(row.amount)}};
    // A transfer must have its destination by now, as it is dereferenced unchecked. Each leg is in
    // its own account's currency: 100 sent at a rate of 0.5 gives -100 and +50.
    return {{row.account_id, negated(row.amount)}, {*row.transfer_to_account_id, posting.transfer_in_amount}};
}

}  // namespace

Posting occurrence_posting(Db& db, const RuleRow& rule) {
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
    row.note = rule.note;
    row.is_confirmed = true;
    row.recurring_rule_id = rule.id;
    if (rule.type == "transfer" && rule.transfer_to_account_id) {
        const std::string destination = currency_or_inr(db, *rule.transfer_to_account_id);
        posting.transfer_in_amount = round2(get_exchange_rate(db, source, destination) * amount);
    }
    // txn_date is still unset; processing fills it in for each occurrence and reuses the rest.
    return posting;
}

Result<std::optional<std::string>> occurrence_blocker(Db& db, const Posting& posting) {
    using Issue = std::optional<std::string>;
    const TransactionRow& row = posting.row;
    // Existence comes before the amounts: for a missing account the posting was converted as if
    // from INR, so a complaint about its size would mislead.
    TAV_ASSIGN(const bool account, row_exists(db, "accounts", row.account_id));
    if (!account) return Issue{"the account of this rule does not exist"};
    const bool transfer = row.type == "transfer" && row.transfer_to_account_id;
    if (transfer) {
        TAV_ASSIGN(const bool destination, row_exists(db, "accounts", *row.transfer_to_account_id));
        if (!destination) return Issue{"the destination account of this rule does not exist"};
    }
    if (row.category_id) {
        TAV_ASSIGN(const bool category, row_exists(db, "categories", *row.category_id));
        if (!category) return Issue{"the category of this rule does not exist"};
    }
    if (!fits_in_money(row.base_amount)) return Issue{"its amount in " + read_base_currency(db) + kPastTheBound};
    if (transfer && !fits_in_money(posting.transfer_in_amount)) {
        TAV_ASSIGN(const std::string name, account_name(db, *row.transfer_to_account_id));
        return Issue{"what " + name + " receives" + kPastTheBound};
    }
    return Issue{};
}

Result<std::optional<std::string>> occurrence_blocker_with_balances(Db& db, const Posting& posting) {
    TAV_ASSIGN(std::optional<std::string> issue, occurrence_blocker(db, posting));
    if (issue) return issue;
    // The posting module's own gate, asked one account at a time so that the text can name it.
    for (const BalanceMove& move : moves_of(posting)) {
        // A new probe for each move keeps one account's change out of the next check. It is never
        // run, so no balance is rebuilt.
        BalanceRebuild probe;
        if (probe.check_bound(db, {move})) continue;
        TAV_ASSIGN(const std::string name, account_name(db, move.account_id));
        return std::optional<std::string>{"the balance of " + name + kPastTheBound};
    }
    return std::optional<std::string>{};
}

}  // namespace tavrine
