// The transaction list travels as changes: a reader that applies every answer to the list it holds
// must hold exactly what a full read gives, after every kind of write, under several filters at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>

#include "accounts/money_fixture.h"
#include "commands/accounts/transaction_changes.h"
#include "commands/accounts/transaction_journal.h"
#include "db/connection.h"
#include "support/table_records.h"

namespace tavrine::testing {
namespace {

// What the pages do with the answers, kept as simply as possible: rows by id, ordered on demand.
class ListReader {
public:
    explicit ListReader(Json filter) : filter_(std::move(filter)) {}

    // Reads the changes since the last answer and applies them; answers whether the answer was whole.
    bool refresh(TestApp& app) {
        Json args = {{"filter", filter_}, {"since", cursor_ ? *cursor_ : Json(nullptr)}};
        Json answer = app.ok("get_transaction_changes", args);
        if (answer["full"].get<bool>()) rows_.clear();
        for (const Json& id : answer["removed"]) rows_.erase(id.get<std::int64_t>());
        for (Json& row : records_of(answer)) {
            const std::int64_t id = row["id"].get<std::int64_t>();
            rows_[id] = std::move(row);
        }
        cursor_ = Json{{"epoch", answer["epoch"]}, {"seq", answer["seq"]}};
        return answer["full"].get<bool>();
    }

    Json list() const {
        std::vector<Json> out;
        for (const auto& [id, row] : rows_) out.push_back(row);
        std::sort(out.begin(), out.end(), [](const Json& a, const Json& b) {
            const auto& da = a["txn_date"].get_ref<const std::string&>();
            const auto& db = b["txn_date"].get_ref<const std::string&>();
            if (da != db) return da > db;
            return a["id"].get<std::int64_t>() > b["id"].get<std::int64_t>();
        });
        return Json(out);
    }

    // The full answer for the same filter, in the same key order as the reader's rows.
    Json expected(TestApp& app) const {
        Json full = app.ok("get_transactions", {{"filter", filter_}});
        Json out = Json::array();
        for (const Json& row : full) {
            Json same = Json::object();
            for (auto it = row.begin(); it != row.end(); ++it) same[it.key()] = it.value();
            out.push_back(same);
        }
        return out;
    }

private:
    Json filter_;
    std::optional<Json> cursor_;
    std::map<std::int64_t, Json> rows_;
};

TEST(TransactionChanges, AReaderOfChangesHoldsWhatAFullReadGivesAfterEveryKindOfWrite) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    const std::int64_t b = add_account(app, "Travel", "USD", 0);
    set_rate(app, "USD", "INR", 83.12);
    set_rate(app, "INR", "USD", 0.012);
    Json food_payload = {{"name", "Food"}, {"kind", "expense"}};
    const std::int64_t food = app.ok("create_category", {{"payload", food_payload}})["id"];

    std::vector<ListReader> readers;
    readers.emplace_back(Json::object());
    readers.emplace_back(Json{{"account_id", a}});
    readers.emplace_back(Json{{"search_query", "tea"}});
    readers.emplace_back(Json{{"tag", "trip"}, {"start_date", "2024-02-01"}});

    std::mt19937 random(20261216);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const char* notes[] = {"tea", "coffee", "tea and cake", "bus"};
    const char* dates[] = {"2024-01-05", "2024-02-10", "2024-02-10 08:30:00", "2024-03-01"};
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> paid_bills;
    std::string travel_name = "Travel", travel_currency = "USD";
    const auto some_payload = [&] {
        const int kind = pick(3);
        Json p = kind == 2 ? transfer(pick(2) ? a : b, 0, 1 + pick(500) / 10.0, dates[pick(4)])
                           : payload(pick(2) ? a : b, kind ? "income" : "expense", 1 + pick(500) / 10.0, dates[pick(4)]);
        if (kind == 2) p["transfer_to_account_id"] = p["account_id"] == a ? b : a;
        if (kind != 2 && pick(2)) p["category_id"] = food;
        p["note"] = notes[pick(4)];
        if (pick(2)) p["tags"] = Json::array({"trip"});
        return p;
    };

    for (auto& reader : readers) EXPECT_TRUE(reader.refresh(app));
    for (int step = 0; step < 160; ++step) {
        const int write = ids.empty() ? 0 : pick(13);
        switch (write) {
            case 0: case 1: case 2: ids.push_back(add_transaction(app, some_payload())); break;
            case 3: app.ok("update_transaction", {{"id", ids[pick(ids.size())]}, {"payload", some_payload()}}); break;
            case 4: {
                const auto at = ids.begin() + pick(ids.size());
                app.ok("delete_transaction", {{"id", *at}});
                ids.erase(at);
                break;
            }
            case 5: {
                Json rows = Json::array();
                for (int i = 0; i < 3; ++i)
                    rows.push_back({{"date", dates[pick(4)]}, {"amount", 2 + i}, {"txn_type", "expense"},
                                    {"note", notes[pick(4)]}});
                app.ok("import_csv_transactions", {{"payload", {{"target_account_id", a}, {"rows", rows}}}});
                break;
            }
            case 6:
                app.ok("create_debt", {{"payload", {{"name", "Loan"}, {"principal", 50}, {"interest_rate", 0}, {"deposit_account_id", a}}}});
                break;
            case 7:  // a name or a currency many rows show, one at a time: readers take the whole list again
                if (pick(2)) travel_name = "Travel " + std::to_string(step);
                else travel_currency = travel_currency == "USD" ? "EUR" : "USD";
                app.ok("update_account", {{"id", b},
                                          {"payload", {{"name", travel_name}, {"type", "bank"},
                                                       {"currency", travel_currency}}}});
                break;
            case 9: {  // a monthly bill paid: its payment posted, the next occurrence made
                Json bill = app.ok("create_bill", {{"payload", {{"name", "Rent " + std::to_string(step)}, {"amount", 40},
                                                                {"due_date", "2024-03-05"}, {"account_id", a},
                                                                {"recurrence", "monthly"}}}});
                app.ok("mark_bill_paid", {{"id", bill["id"]}});
                paid_bills.push_back(bill["id"].get<std::int64_t>());
                break;
            }
            case 10:  // and the payment undone
                if (!paid_bills.empty()) {
                    app.ok("unmark_bill_paid", {{"id", paid_bills.back()}});
                    paid_bills.pop_back();
                }
                break;
            case 11:  // a daily rule three days behind posts its occurrences
                app.ok("create_recurring_rule",
                       {{"payload", {{"name", "Tea"}, {"account_id", a}, {"type", "expense"}, {"amount", 3},
                                     {"frequency", "daily"}, {"next_due_date", "2020-01-01"}}}});
                {
                    auto db = app.db();
                    ASSERT_TRUE(db->exec("UPDATE recurring_rules SET next_due_date = date('now', '-3 days')").ok());
                }
                app.ok("process_recurring_rules");
                break;
            case 12: {  // what the list shows of a category, one at a time
                const char* field = std::array{"name", "icon", "color"}[pick(3)];
                food_payload[field] = std::string(field) + " " + std::to_string(step);
                app.ok("update_category", {{"id", food}, {"payload", food_payload}});
                break;
            }
            case 8: {  // a write that fails part-way leaves no trace in the journal
                auto db = app.db();
                ASSERT_TRUE(db->exec("CREATE TRIGGER fail BEFORE INSERT ON transaction_tags"
                                     " BEGIN SELECT RAISE(ABORT, 'boom'); END;").ok());
                break;
            }
        }
        if (write == 8) {
            Json p = some_payload();
            p["tags"] = Json::array({"trip"});
            app.err("create_transaction", {{"payload", p}});
            auto db = app.db();
            ASSERT_TRUE(db->exec("DROP TRIGGER fail").ok());
        }
        for (auto& reader : readers) {
            if (pick(3) == 0) continue;  // readers skip some answers, as a page not shown does
            reader.refresh(app);
            ASSERT_EQ(reader.list(), reader.expected(app)) << "step " << step;
        }
    }
}

TEST(TransactionChanges, AnUnchangedListCostsAnEmptyAnswerAndAnotherWriterStartsAfresh) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    add_transaction(app, payload(a, "expense", 5));
    ListReader reader(Json::object());
    EXPECT_TRUE(reader.refresh(app));
    Json again = app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", nullptr}});
    Json cursor = {{"epoch", again["epoch"]}, {"seq", again["seq"]}};
    Json quiet = app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", cursor}});
    EXPECT_EQ(quiet["full"], false);
    EXPECT_EQ(quiet["rows"], Json::array());
    EXPECT_EQ(quiet["removed"], Json::array());

    // A second connection on the same file (another copy of the program, say) writes behind the journal.
    {
        auto other = init_database(app.db_path());
        ASSERT_TRUE(other.ok()) << other.error();
        ASSERT_TRUE((*other)->exec("UPDATE transactions SET note = 'changed elsewhere'").ok());
    }
    Json after = app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", cursor}});
    EXPECT_EQ(after["full"], true);
    EXPECT_EQ(records_of(after)[0]["note"], "changed elsewhere");
    EXPECT_TRUE(reader.refresh(app));
    EXPECT_EQ(reader.list(), reader.expected(app));

    // A cursor from another epoch, or one ahead of the journal, is answered whole.
    EXPECT_EQ(app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", {{"epoch", 999}, {"seq", 0}}}})["full"],
              true);
}

// A cursor at the journal's last entry is answered with the changes after it; one ahead of it is answered
// whole. A journal of exactly its limit of entries still answers; one entry more starts a new epoch.
TEST(TransactionChanges, ACursorAheadOrAJournalPastItsLimitIsAnsweredWhole) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    add_transaction(app, payload(a, "expense", 5));
    const auto changes = [&app](const Json& since) {
        return app.ok("get_transaction_changes", {{"filter", Json::object()}, {"since", since}});
    };
    const Json first = changes(nullptr);
    const std::int64_t seq = first["seq"].get<std::int64_t>();
    EXPECT_EQ(changes({{"epoch", first["epoch"]}, {"seq", seq}})["full"], false);
    const Json ahead = changes({{"epoch", first["epoch"]}, {"seq", seq + 1}});
    EXPECT_EQ(ahead["full"], true);
    EXPECT_EQ(ahead["epoch"], first["epoch"]);
    EXPECT_EQ(ahead["rows"].size(), 1u);

    // Entries for an id no row has: each answer names it as removed.
    const auto fill_to = [&app](std::int64_t entries) {
        const std::int64_t more = entries - std::stoll(app.scalar("SELECT count(*) FROM temp.txn_journal"));
        auto db = app.db();
        auto s = db->run("INSERT INTO temp.txn_journal (id) SELECT 424242 FROM (WITH RECURSIVE n(i) AS"
                         " (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?1) SELECT i FROM n)",
                         more);
        ASSERT_TRUE(s.ok()) << s.error();
    };
    fill_to(200000);
    ASSERT_EQ(app.scalar("SELECT count(*) FROM temp.txn_journal"), "200000");
    const Json at_limit = changes({{"epoch", first["epoch"]}, {"seq", seq}});
    EXPECT_EQ(at_limit["full"], false);
    EXPECT_EQ(at_limit["epoch"], first["epoch"]);
    EXPECT_EQ(at_limit["removed"], Json::array({424242}));
    fill_to(200001);
    const Json past = changes({{"epoch", at_limit["epoch"]}, {"seq", at_limit["seq"]}});
    EXPECT_EQ(past["full"], true);
    EXPECT_NE(past["epoch"], first["epoch"]);
    EXPECT_EQ(past["seq"], 0);
    EXPECT_EQ(past["rows"].size(), 1u);
    EXPECT_EQ(past["removed"], Json::array());
}

// The rows that changed come back, and "removed" names only those the filter no longer admits: deleted
// rows and rows edited out of it, never a changed row that is still listed.
TEST(TransactionChanges, RemovedNamesOnlyTheChangedRowsTheFilterNoLongerAdmits) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    const std::int64_t b = add_account(app, "Travel", "INR", 0);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 4; ++i) ids.push_back(add_transaction(app, payload(a, "expense", 1 + i)));
    const Json filter = {{"account_id", a}};
    const Json first = app.ok("get_transaction_changes", {{"filter", filter}, {"since", nullptr}});
    const Json cursor = {{"epoch", first["epoch"]}, {"seq", first["seq"]}};

    app.ok("update_transaction", {{"id", ids[0]}, {"payload", payload(a, "expense", 10)}});
    app.ok("update_transaction", {{"id", ids[1]}, {"payload", payload(b, "expense", 2)}});
    app.ok("update_transaction", {{"id", ids[2]}, {"payload", payload(a, "expense", 30)}});
    app.ok("delete_transaction", {{"id", ids[3]}});

    const Json changes = app.ok("get_transaction_changes", {{"filter", filter}, {"since", cursor}});
    EXPECT_EQ(changes["full"], false);
    EXPECT_EQ(changes["removed"], Json::array({ids[1], ids[3]}));
    std::vector<std::int64_t> listed;
    for (const Json& row : records_of(changes)) listed.push_back(row["id"].get<std::int64_t>());
    EXPECT_EQ(listed, (std::vector<std::int64_t>{ids[2], ids[0]}));
}

// A tag's name is shown by many rows at once, like an account's or a category's: renaming it on the
// connection makes every reader take the whole list again.
TEST(TransactionChanges, ARenamedTagMakesReadersTakeTheWholeList) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    Json p = payload(a, "expense", 5);
    p["tags"] = Json::array({"trip"});
    add_transaction(app, p);
    ListReader reader(Json::object());
    EXPECT_TRUE(reader.refresh(app));
    EXPECT_FALSE(reader.refresh(app));
    {
        auto db = app.db();
        ASSERT_TRUE(db->exec("UPDATE tags SET name = 'journey' WHERE name = 'trip'").ok());
    }
    EXPECT_TRUE(reader.refresh(app));
    EXPECT_EQ(reader.list(), reader.expected(app));
}

// The journal's check reads the same list its making does: an object added to the list is made once and
// then found, and the journal goes on from where it stood instead of starting afresh at every read.
TEST(TransactionChanges, AnObjectAddedToTheJournalKeepsTheJournalFromReadToRead) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    std::vector<JournalObject> objects(journal_objects().begin(), journal_objects().end());
    objects.push_back({"txn_journal_test_extra",
                       "CREATE TEMP TRIGGER IF NOT EXISTS txn_journal_test_extra AFTER INSERT ON main.tags BEGIN"
                       " SELECT 1; END"});
    const auto journal = [&] {
        auto db = app.db();
        auto state = current_journal(*db, objects);
        EXPECT_TRUE(state.ok()) << state.error();
        return state ? *state : JournalState{};
    };
    const JournalState first = journal();
    EXPECT_EQ(app.scalar("SELECT count(*) FROM sqlite_temp_master WHERE name = 'txn_journal_test_extra'"), "1");
    add_transaction(app, payload(a, "expense", 5));
    const JournalState second = journal();
    EXPECT_EQ(second.epoch, first.epoch);
    EXPECT_GT(second.last_seq, first.last_seq);
    EXPECT_EQ(journal().epoch, first.epoch);
}

// The list read ahead at start-up stands in for the first full read only while nothing it shows has
// changed; after any write the read is made afresh.
TEST(TransactionChanges, TheListReadAheadAnswersOnlyWhileNothingChanged) {
    TestApp app;
    const std::int64_t a = add_account(app, "Wallet", "INR", 100);
    add_transaction(app, payload(a, "expense", 5));
    const Json whole = {{"filter", Json::object()}, {"since", nullptr}};
    const auto read_ahead = [&app] {
        auto db = app.db();
        ASSERT_TRUE(prepare_transaction_list(*db, db.book()).ok());
    };

    read_ahead();
    const Json prepared = app.ok("get_transaction_changes", whole);
    EXPECT_EQ(prepared, app.ok("get_transaction_changes", whole));
    EXPECT_EQ(prepared["rows"].size(), 1u);

    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"a new transaction", [&] { add_transaction(app, payload(a, "income", 7)); }},
        {"a renamed account",
         [&] {
             app.ok("update_account", {{"id", a}, {"payload", {{"name", "Purse"}, {"type", "cash"}, {"currency", "INR"}}}});
         }},
        {"another connection's write",
         [&] {
             auto other = init_database(app.db_path());
             ASSERT_TRUE(other.ok()) << other.error();
             ASSERT_TRUE((*other)->exec("UPDATE transactions SET note = 'changed elsewhere'").ok());
         }},
    };
    for (const auto& [what, write] : writes) {
        read_ahead();
        write();
        ListReader reader(Json::object());
        EXPECT_TRUE(reader.refresh(app));
        EXPECT_EQ(reader.list(), reader.expected(app)) << what;
    }

    // It is the whole list: a first read under any filter is made for that filter.
    const Json filters[] = {{{"account_id", 999}},          {{"category_id", 999}},        {{"tag", "none"}},
                            {{"txn_type", "transfer"}},     {{"start_date", "2999-01-01"}}, {{"end_date", "2000-01-01"}},
                            {{"is_confirmed", false}},      {{"search_query", "nothing like it"}}};
    for (const Json& filter : filters) {
        read_ahead();
        ListReader reader(filter);
        EXPECT_TRUE(reader.refresh(app));
        EXPECT_EQ(reader.list(), reader.expected(app)) << filter.dump();
    }
}

}  // namespace
}  // namespace tavrine::testing
