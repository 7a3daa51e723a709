#include "commands/accounts/transaction_changes.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "commands/accounts/register.h"
#include "commands/accounts/transaction_filter.h"
#include "commands/accounts/transaction_journal.h"
#include "commands/accounts/transaction_json.h"
#include "commands/accounts/transaction_queries.h"
#include "db/row_reader.h"
#include "models/json_writer.h"

namespace tavrine {

namespace {

// The fields whose texts many rows repeat: what an account, a category or a day shows.
SharedTexts shared_transaction_texts() {
    static const std::vector<std::size_t> fields = [] {
        const std::vector<std::string_view> names = {
            "account_name",  "account_currency", "type", "category_name", "category_icon", "category_color",
            "transfer_to_account_name", "transfer_to_account_currency", "payment_type", "txn_date"};
        std::vector<std::size_t> out;
        std::size_t at = 0;
        const auto note = [&](std::string_view name) {
            if (std::find(names.begin(), names.end(), name) != names.end()) out.push_back(at);
            ++at;
        };
        std::apply([&](auto... fs) { (note(fs.name), ...); }, RecordFields<model::Transaction>::fields);
        return out;
    }();
    return SharedTexts(std::tuple_size_v<std::decay_t<decltype(RecordFields<model::Transaction>::fields)>>, fields);
}

// The unfiltered list read ahead at start-up, with the journal's place when the read was made.
struct PreparedList {
    std::int64_t epoch = 0;
    std::int64_t seq = 0;
    std::string text;
};
std::mutex g_prepared_mutex;
std::optional<PreparedList> g_prepared;

bool unfiltered(const TransactionFilter& f) {
    return !f.account_id && !f.category_id && !f.tag && !f.txn_type && !f.start_date && !f.end_date &&
           !f.is_confirmed && !f.search_query;
}

// The prepared answer when the journal still stands where it was read, so it is exactly what a read
// now would write. Taken once either way: a stale one is only memory.
std::optional<std::string> take_prepared(const JournalState& state) {
    std::lock_guard lock(g_prepared_mutex);
    std::optional<PreparedList> prepared = std::move(g_prepared);
    g_prepared.reset();
    if (!prepared || prepared->epoch != state.epoch || prepared->seq != state.last_seq) return std::nullopt;
    return std::move(prepared->text);
}

}  // namespace

Result<PrewrittenJson> transaction_changes(Db& db, const TransactionFilter& filter,
                                           const std::optional<TransactionCursor>& since) {
    TAV_ASSIGN(JournalState state, current_journal(db));
    if (!since && unfiltered(filter)) {
        if (std::optional<std::string> text = take_prepared(state)) return PrewrittenJson{std::move(*text)};
    }
    bool full = !since;
    if (since) {
        TAV_ASSIGN(bool ok, journal_answers(db, state, since->epoch, since->seq));
        full = !ok;
    }

    TAV_ASSIGN(SqlConditions where, transaction_filter_conditions(db, filter));
    std::vector<std::int64_t> changed;
    if (!full) {
        TAV_ASSIGN(changed, journal_ids_after(db, since->seq));
        where.add("t.id IN (SELECT id FROM temp.txn_journal WHERE seq > ?)", {since->seq});
    }
    std::vector<std::int64_t> written;
    PrewrittenJson rows{"[]"};
    SharedTexts shared = shared_transaction_texts();
    if (full || !changed.empty()) {
        TAV_ASSIGN(rows,
                   write_transaction_rows(db, where, TransactionRowShape::Arrays, full ? nullptr : &written, &shared));
    }

    JsonWriter out;
    out.begin_object();
    out.key("epoch");
    out.integer(state.epoch);
    out.key("seq");
    out.integer(state.last_seq);
    out.key("full");
    out.boolean(full);
    out.key("fields");
    out.raw(RecordRowWriter<model::Transaction>::field_names());
    out.key("rows");
    std::string head = out.take();
    // The rows are already JSON text; they are appended without being parsed or copied into the writer.
    std::sort(written.begin(), written.end());
    std::string tail = ",\"shared\":" + shared.json() + ",\"removed\":[";
    bool first = true;
    for (std::int64_t id : changed) {
        if (std::binary_search(written.begin(), written.end(), id)) continue;
        if (!first) tail += ',';
        tail += std::to_string(id);
        first = false;
    }
    tail += "]}";
    head.reserve(head.size() + rows.text.size() + tail.size());
    head += rows.text;
    head += tail;
    return PrewrittenJson{std::move(head)};
}

Status prepare_transaction_list(Db& db) {
    TAV_ASSIGN(JournalState state, current_journal(db));
    TAV_ASSIGN(PrewrittenJson answer, transaction_changes(db, TransactionFilter{}, std::nullopt));
    std::lock_guard lock(g_prepared_mutex);
    g_prepared = PreparedList{state.epoch, state.last_seq, std::move(answer.text)};
    return {};
}

void register_transaction_changes(CommandTable& table) {
    table.sync("get_transaction_changes", needs_db, Arg<TransactionFilter>{"filter"},
               Arg<std::optional<TransactionCursor>>{"since"}, transaction_changes);
}

}  // namespace tavrine
