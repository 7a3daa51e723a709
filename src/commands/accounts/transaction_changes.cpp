/*
 * Answers a page with the whole transaction list, or with the rows changed since its cursor and
 * the ids it must drop. Each answer carries the journal's epoch and sequence, which the reader
 * sends back as its next cursor. The command and the read-ahead both build their text in
 * changes_since; the read-ahead leaves its result in the BookState, where the next unfiltered read
 * without a cursor takes it.
 */
#include "commands/accounts/transaction_changes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "commands/accounts/register.h"
#include "commands/accounts/transaction_filter.h"
#include "commands/accounts/transaction_journal.h"
#include "commands/accounts/transaction_queries.h"
#include "db/row_reader.h"

namespace tavrine {

namespace {

// Only absent fields count: an empty tag or the type "all" adds no condition to the query, yet
// such a read misses the prepared list and reads afresh.
bool unfiltered(const TransactionFilter& f) {
    return !f.account_id && !f.category_id && !f.tag && !f.txn_type && !f.start_date && !f.end_date &&
           !f.is_confirmed && !f.search_query;
}

// The prepared answer when the journal still stands where it was read, so it is exactly what a read
// now would write. Taken once either way: a stale one is only memory.
std::optional<PrewrittenJson> take_prepared(BookState& book, const JournalState& state) {
    std::optional<PreparedList> prepared = std::move(book.prepared_list);
    // Moving out of an optional leaves it engaged, so without the reset a later read would find a
    // moved-from answer here.
    book.prepared_list.reset();
    if (!prepared || prepared->epoch != state.epoch || prepared->seq != state.last_seq) return std::nullopt;
    return std::move(prepared->answer);
}

Result<PrewrittenJson> changes_since(Db& db, const JournalState& state, const TransactionFilter& filter,
                                     const std::optional<TransactionCursor>& since) {
    bool full = !since;
    if (since) {
        TAV_ASSIGN(bool ok, journal_answers(db, state, since->epoch, since->seq));
        full = !ok;
    }

    TAV_ASSIGN(SqlConditions where, transaction_filter_conditions(db, filter));
    std::vector<std::int64_t> changed;
    if (!full) {
        // The journal condition is ANDed with the filter's, so a row edited out of the filter is
        // in `changed` but not among the rows read.
        TAV_ASSIGN(changed, journal_ids_after(db, since->seq));
        where.add("t.id IN (SELECT id FROM temp.txn_journal WHERE seq > ?)", {since->seq});
    }
    const std::string leading = "\"epoch\":" + std::to_string(state.epoch) + ",\"seq\":" +
                                std::to_string(state.last_seq) + ",\"full\":" + (full ? "true," : "false,");
    TransactionTable table = transaction_table(db, where, leading);
    std::vector<std::int64_t> written;
    if (full || !changed.empty()) TAV_TRY(write_transaction_rows(db, where, table, full ? nullptr : &written));

    // Rows come latest date first, so their ids need sorting for the search: changed 4, 7, 9 with
    // rows 9, 4 written gives "removed":[7]. A full answer leaves `changed` empty and removes
    // nothing.
    std::sort(written.begin(), written.end());
    std::string removed = ",\"removed\":[";
    bool first = true;
    for (std::int64_t id : changed) {
        if (std::binary_search(written.begin(), written.end(), id)) continue;
        if (!first) removed += ',';
        removed += std::to_string(id);
        first = false;
    }
    removed += ']';
    return table.finish_as_members(removed);
}

Result<PrewrittenJson> transaction_changes_command(AppState& state, const TransactionFilter& filter,
                                                   const std::optional<TransactionCursor>& since) {
    auto conn = state.conn();
    return transaction_changes(*conn, conn.book(), filter, since);
}

}  // namespace

Result<PrewrittenJson> transaction_changes(Db& db, BookState& book, const TransactionFilter& filter,
                                           const std::optional<TransactionCursor>& since) {
    // Read before the rows, so that the cursor handed out never runs ahead of what the rows show.
    TAV_ASSIGN(JournalState state, current_journal(db));
    if (!since && unfiltered(filter)) {
        if (std::optional<PrewrittenJson> answer = take_prepared(book, state)) return std::move(*answer);
    }
    return changes_since(db, state, filter, since);
}

Status prepare_transaction_list(Db& db, BookState& book) {
    TAV_ASSIGN(JournalState state, current_journal(db));
    TAV_ASSIGN(PrewrittenJson answer, changes_since(db, state, TransactionFilter{}, std::nullopt));
    book.prepared_list = PreparedList{state.epoch, state.last_seq, std::move(answer)};
    return {};
}

void register_transaction_changes(CommandTable& table) {
    table.sync("get_transaction_changes", needs_state, Arg<TransactionFilter>{"filter"},
               Arg<std::optional<TransactionCursor>>{"since"}, transaction_changes_command);
}

}  // namespace tavrine
