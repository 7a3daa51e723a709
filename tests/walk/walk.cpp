/*
 * Drives the application through long sequences of pseudo-random commands and checks the book
 * after each one. A step is a kind and four numbers; the kind selects an action, and the action
 * turns the numbers into rows, amounts and dates that fit the book at that moment. Sequences come
 * from a seed or from text, are replayed by run on a fresh application, and stop at the first
 * disagreement. A failing sequence can then be shrunk by replaying shorter versions of it. All of
 * this depends on replays being repeatable: the same steps must pick the same rows and dates each
 * time.
 */
#include "walk/walk.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "core/frozen_clock.h"
#include "db/book_check.h"
#include "support/test_app.h"

namespace tavrine::walk {

namespace {

using testing::FrozenClock;
using testing::TestApp;

// Noon (UTC) on 2024-05-15, the walk's first day.
constexpr std::int64_t kStart = 1715774400;
constexpr std::int64_t kDay = 86400;

const char* const kCurrencies[] = {"INR", "USD", "EUR"};
const char* const kAccountTypes[] = {"bank", "cash", "investment", "credit_card", "other"};
// The last two are refused wherever the program checks an amount.
const double kAmounts[] = {0.01, 0.5, 1, 9.99, 12.345, 50, 99.999, 250, 1000, 4321.1, 10000, 0, -5};
// What the Debts and Goals pages let through for a new debt's figures and a goal's first saved amount:
// the commands themselves store a negative one as sent (see the walk's README).
const double kPageAmounts[] = {0.01, 0.5, 1, 9.99, 12.345, 50, 99.999, 250, 1000, 4321.1, 10000, 0};
const double kRates[] = {83, 0.012, 1.08, 90, 0.9, 1.1};

template <class T, std::size_t N>
const T& pick_of(const T (&items)[N], std::uint32_t r) {
    // The modulo makes any number a valid index, so a step never has to know the length of a list.
    // With the three currencies, r = 5 gives index 2, "EUR".
    return items[r % N];
}

// A date within 60 days before the walk's first day up to 30 after it.
std::string date_of(std::uint32_t r) {
    // The remainder is made signed before 60 is taken off, since an unsigned subtraction would
    // wrap for small values. The offset runs from -60 to +29 days: r = 0 gives 2024-03-16, r = 60
    // gives 2024-05-15 and r = 90 starts over at 2024-03-16.
    const std::int64_t t = kStart + (static_cast<std::int64_t>(r % 90) - 60) * kDay;
    const std::time_t tt = static_cast<std::time_t>(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &tm);
    return buf;
}

// Picks one id by remainder. The result is empty when the list is empty and, if allow_none is set,
// also for every fifth r. With ids 1, 2, 3 and allow_none, r = 7 gives index 1, so id 2, while r =
// 10 gives none.
std::optional<std::int64_t> opt_id(const std::vector<std::int64_t>& ids, std::uint32_t r, bool allow_none = false) {
    if (ids.empty()) return std::nullopt;
    if (allow_none && r % 5 == 0) return std::nullopt;
    return ids[r % ids.size()];
}

Json id_or_null(std::optional<std::int64_t> id) { return id ? Json(*id) : Json(nullptr); }

// Owns one application and one clock, and plays steps against them. Each action reads the book
// through the helpers below, builds a payload and hands it to send, which leaves the command and
// answer for step to return. Helpers that query the database drop their guard when they return, so
// no action holds one while its command runs.
class Walker {
public:
    Walker() : clock_(kStart) {}

    // The command sent and its answer ("ok" or the error text); an empty command when the step found
    // nothing to act on.
    std::pair<std::string, std::string> step(const Step& s) {
        // Cleared first because an action may return without sending anything. The pair must then
        // be empty rather than show the previous step's command, and run words its report by that
        // emptiness.
        command_.clear();
        answer_.clear();
        const auto found = actions().find(s.kind);
        // A kind that is not in the table does nothing and looks like a step with nothing to act
        // on; from_text turns such kinds away earlier.
        if (found != actions().end()) found->second(*this, s);
        return {command_, answer_};
    }

    // The money of the book in one text: a refused command must leave it as it was.
    std::string fingerprint() {
        auto db = app_.db();
        // Joining with || yields NULL as soon as one part is NULL, which would lose the whole
        // text. That is why the sums use total(), which is 0.0 for an empty table where sum()
        // would be NULL, and why max() is wrapped in coalesce. An empty accounts table contributes
        // "0 0.0 0.0".
        auto stmt = db->prepare(
            "SELECT (SELECT count(*) || ' ' || total(current_balance) || ' ' || total(is_archived) FROM accounts)"
            " || '|' || (SELECT count(*) || ' ' || total(amount) || ' ' || total(base_amount) FROM transactions)"
            " || '|' || (SELECT count(*) || ' ' || total(amount) FROM account_ledger)"
            " || '|' || (SELECT count(*) || ' ' || total(current_balance) || ' ' || total(total_paid) || ' ' ||"
            "   total(total_borrowed) FROM debts)"
            " || '|' || (SELECT count(*) || ' ' || total(amount) FROM debt_transactions)"
            " || '|' || (SELECT count(*) || ' ' || total(is_paid) || ' ' || total(amount) FROM bills)"
            " || '|' || (SELECT count(*) FROM bill_payments)"
            " || '|' || (SELECT count(*) || ' ' || total(current_amount) FROM goals)"
            " || '|' || (SELECT count(*) || ' ' || total(amount) FROM goal_contributions)"
            " || '|' || (SELECT count(*) || ' ' || coalesce(max(next_due_date), '') FROM recurring_rules)"
            " || '|' || (SELECT count(*) || ' ' || total(last_price) FROM investment_holdings)");
        // A query that cannot be prepared yields its error as the text, so a problem with the
        // query itself shows up in the comparison made by run instead of ending the walk here.
        if (!stmt) return stmt.error();
        auto row = stmt->step();
        if (!row || !*row) return "unreadable";
        return stmt->text(0);
    }

    std::vector<BookDisagreement> check() {
        auto db = app_.db();
        return check_book(*db, 5);
    }

    using Action = std::function<void(Walker&, const Step&)>;
    // Public so that from_text can test a kind against the same table that step uses.
    static const std::map<std::string, Action>& actions();

private:
    void send(const std::string& command, const Json& args = Json::object()) {
        // Recorded before the call, with the full arguments, so that a report shows exactly what
        // was sent.
        command_ = command + " " + args.dump();
        Result<Json> r = app_.call(command, args);
        // run recognises a refusal by the word at the start of this text, so the prefix and the
        // test there must change together.
        answer_ = r ? "ok" : "refused: " + r.error();
    }

    // Collects the first column of a query. A NULL is skipped, and an SQL error ends the list
    // early, so callers see it as fewer ids or none. The queries passed in sort by id because
    // opt_id picks by position: without a fixed order the same step could act on a different row
    // in a replay.
    std::vector<std::int64_t> ids(const std::string& sql) {
        std::vector<std::int64_t> out;
        auto db = app_.db();
        auto stmt = db->prepare(sql);
        if (!stmt) return out;
        while (true) {
            auto row = stmt->step();
            if (!row || !*row) break;
            if (!stmt->is_null(0)) out.push_back(stmt->int64(0));
        }
        return out;
    }
    // One row as JSON values by column name ("" when absent).
    std::map<std::string, Json> row(const std::string& sql, std::int64_t id) {
        // When the row is missing the map stays empty, and looking up a name in it with [] then
        // gives a null Json. Callers take the id from a fresh list just before, so the row is
        // normally there.
        std::map<std::string, Json> out;
        auto db = app_.db();
        auto stmt = db->prepare(sql);
        if (!stmt) return out;
        stmt->bind_all(id);
        auto has = stmt->step();
        if (!has || !*has) return out;
        for (int i = 0; i < stmt->column_count(); ++i) {
            const std::string name = sqlite3_column_name(stmt->raw(), i);
            // The switch follows the type of the stored value, not the declared type of the
            // column, so a number goes back into an update payload as a number and a NULL as null.
            switch (sqlite3_column_type(stmt->raw(), i)) {
                case SQLITE_INTEGER: out[name] = stmt->int64(i); break;
                case SQLITE_FLOAT: out[name] = stmt->real(i); break;
                case SQLITE_NULL: out[name] = nullptr; break;
                default: out[name] = stmt->text(i);
            }
        }
        return out;
    }

    std::vector<std::int64_t> accounts() { return ids("SELECT id FROM accounts ORDER BY id"); }
    std::vector<std::int64_t> transactions() { return ids("SELECT id FROM transactions ORDER BY id"); }
    std::vector<std::int64_t> bills() { return ids("SELECT id FROM bills ORDER BY id"); }
    std::vector<std::int64_t> debts() { return ids("SELECT id FROM debts ORDER BY id"); }
    std::vector<std::int64_t> goals() { return ids("SELECT id FROM goals ORDER BY id"); }
    std::vector<std::int64_t> holdings() { return ids("SELECT id FROM investment_holdings ORDER BY id"); }
    std::vector<std::int64_t> categories(const std::string& kind) {
        return ids("SELECT id FROM categories WHERE kind = '" + kind + "' ORDER BY id");
    }

    // Builds the payload shared by creating and editing a transaction. A transfer carries a
    // destination and no category; the other types carry a category of their own kind, or none,
    // and any destination passed in is dropped. The remaining fields all come from r: an expense
    // with r = 12 may get a category (12 % 5 is 2), is paid in "cash", has the note "walk 12", is
    // confirmed (12 % 7 is 5) and is tagged, since 12 divides by 4.
    Json transaction_payload(const std::string& type, std::int64_t account, std::optional<std::int64_t> dest,
                             double amount, const std::string& date, std::uint32_t r) {
        Json p = {{"account_id", account}, {"type", type}};
        p["category_id"] = type == "transfer" ? Json(nullptr) : id_or_null(opt_id(categories(type), r, true));
        p["transfer_to_account_id"] = type == "transfer" ? id_or_null(dest) : Json(nullptr);
        p["amount"] = amount;
        p["payment_type"] = r % 3 == 0 ? Json("cash") : Json(nullptr);
        p["txn_date"] = date;
        p["note"] = "walk " + std::to_string(r % 100);
        p["is_confirmed"] = r % 7 != 0;
        p["tags"] = r % 4 == 0 ? Json::array({"walk"}) : Json::array();
        return p;
    }

    // The update payload of bill `id` as the book holds it, the paid flag as a boolean.
    Json bill_as_stored(std::int64_t id) {
        // The flag is read as an integer and has to be sent as a boolean. Testing for an integer
        // first turns a NULL, or a bill that is not there, into false, where a direct get would
        // throw.
        auto b = row("SELECT name, amount, due_date, account_id, category_id, is_paid, recurrence FROM bills"
                     " WHERE id = ?1",
                     id);
        return {{"name", b["name"]},
                {"amount", b["amount"]},
                {"due_date", b["due_date"]},
                {"account_id", b["account_id"]},
                {"category_id", b["category_id"]},
                {"is_paid", b["is_paid"].is_number_integer() && b["is_paid"].get<std::int64_t>() != 0},
                {"recurrence", b["recurrence"]}};
    }

    // A repayment, draw or spend of a debt the book holds, with an account or category of `choices` (or none).
    void move_debt(const Step& s, const char* command, const char* key, const std::vector<std::int64_t>& choices) {
        // The four numbers choose the debt, the amount, the date and the account or category, in
        // that order. `key` names the payload field that receives the last one, so three different
        // commands can share this body; s.d = 5 sends null there because every fifth value means
        // none.
        auto debt = opt_id(debts(), s.a);
        if (!debt) return;
        send(command, {{"payload",
                        {{"debt_id", *debt},
                         {"amount", pick_of(kAmounts, s.b)},
                         {"txn_date", date_of(s.c)},
                         {key, id_or_null(opt_id(choices, s.d, true))}}}});
    }

    // The array length is a template parameter because the two amount tables differ in size, 13
    // entries against 12, and pick_of needs the real length.
    template <std::size_t N>
    void new_debt(const Step& s, const double (&amounts)[N]) {
        Json p = {{"name", "Debt " + std::to_string(s.d % 100)},
                  {"principal", pick_of(amounts, s.a)},
                  {"interest_rate", 9.5}};
        // The field is left out altogether for one value in three, which is a different request
        // from sending zero. With kAmounts, s.b = 3 omits it and s.b = 4 sends 12.345.
        if (s.b % 3 != 0) p["initial_draw"] = pick_of(amounts, s.b);
        // Only even numbers get here, so s.c is halved before it picks an account. Used directly
        // with two accounts it would always land on the first; halved, s.c = 2 picks the second
        // and s.c = 4 the first.
        if (s.c % 2 == 0) p["deposit_account_id"] = id_or_null(opt_id(accounts(), s.c / 2));
        if (s.d % 3 == 0) p["due_date"] = date_of(s.d);
        send("create_debt", {{"payload", p}});
    }

    template <std::size_t N>
    void new_goal(const Step& s, const double (&amounts)[N]) {
        // The target is drawn from kAmounts for both kinds of goal, so 0 and -5 occur here even
        // when the saved amount is limited to what `amounts` holds.
        Json p = {{"name", "Goal " + std::to_string(s.d % 100)}, {"target_amount", pick_of(kAmounts, s.a)}};
        if (s.b % 2) p["current_amount"] = pick_of(amounts, s.c);
        send("create_goal", {{"payload", p}});
    }

    TestApp app_;
    // Moved only by the time_passes action, and only forwards. It lives outside the database, so
    // restoring a backup does not set it back.
    FrozenClock clock_;
    // Written by send and read by step. No action sends more than one command, so a single slot
    // for each is enough.
    std::string command_, answer_;
};

// Built once, on first use, and shared by all walkers, so the lambdas capture nothing and receive
// their walker as an argument. Being written inside a static member function is what lets them use
// the private helpers. A new kind added here can be replayed from text at once, but generate draws
// it only after it also has a weight in kWeights.
const std::map<std::string, Walker::Action>& Walker::actions() {
    static const std::map<std::string, Action> table = {
        // ---- accounts ----
        {"account",
         [](Walker& w, const Step& s) {
             // One account in three opens with nothing, the others with an entry of kAmounts,
             // which includes the refused ones: s.b = 3 gives 0, s.b = 4 gives 12.345 and s.b = 25
             // gives -5.
             w.send("create_account", {{"payload",
                                        {{"name", "Account " + std::to_string(s.d % 1000)},
                                         {"type", pick_of(kAccountTypes, s.c)},
                                         {"currency", pick_of(kCurrencies, s.a)},
                                         {"opening_balance", s.b % 3 == 0 ? 0.0 : pick_of(kAmounts, s.b)}}}});
         }},
        {"account_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.accounts(), s.a);
             if (!id) return;
             // The currency is read back and sent unchanged, so this edit covers only the name and
             // the type.
             auto stored = w.row("SELECT currency FROM accounts WHERE id = ?1", *id);
             w.send("update_account", {{"id", *id},
                                       {"payload",
                                        {{"name", "Renamed " + std::to_string(s.b % 100)},
                                         {"type", pick_of(kAccountTypes, s.c)},
                                         {"currency", stored["currency"]}}}});
         }},
        {"archive",
         [](Walker& w, const Step& s) {
             // Two values in three archive and the third brings the account back, so both
             // directions occur. Whether the account is already in that state is not looked at.
             if (auto id = opt_id(w.accounts(), s.a)) w.send("archive_account", {{"id", *id}, {"archive", s.b % 3 != 0}});
         }},
        {"account_delete",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.accounts(), s.a)) w.send("delete_account", {{"id", *id}});
         }},
        // ---- transactions ----
        {"transaction",
         [](Walker& w, const Step& s) {
             // Source and destination are picked from the same list, so a transfer to its own
             // source account can come up and is sent like any other.
             const auto accounts = w.accounts();
             auto from = opt_id(accounts, s.b);
             if (!from) return;
             const char* types[] = {"income", "expense", "transfer", "expense", "transfer"};
             // Expense and transfer are listed twice, which gives each two chances in five against
             // one for income; s.a = 2 or 4 makes a transfer.
             const std::string type = pick_of(types, s.a);
             w.send("create_transaction",
                    {{"payload", w.transaction_payload(type, *from, opt_id(accounts, s.c), pick_of(kAmounts, s.d),
                                                       date_of(s.a + s.d), s.c + s.d)}});
         }},
        {"transaction_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.transactions(), s.a);
             if (!id) return;
             // The update sends a whole payload, so the stored values are loaded first and one of
             // the cases below replaces some of them. Category, payment type, note, confirmation
             // and tags are not read: transaction_payload draws them anew from s.d.
             auto t = w.row("SELECT account_id, type, transfer_to_account_id, amount, txn_date FROM transactions"
                            " WHERE id = ?1",
                            *id);
             const auto accounts = w.accounts();
             std::string type = t["type"].get<std::string>();
             std::int64_t account = t["account_id"].get<std::int64_t>();
             std::optional<std::int64_t> dest;
             if (t["transfer_to_account_id"].is_number_integer()) dest = t["transfer_to_account_id"].get<std::int64_t>();
             double amount = t["amount"].get<double>();
             std::string date = t["txn_date"].get<std::string>();
             switch (s.b % 5) {
                 case 0: amount = pick_of(kAmounts, s.c); break;
                 case 1: {
                     const char* types[] = {"income", "expense", "transfer"};
                     type = pick_of(types, s.c);
                     // Turning an income or expense into a transfer needs a destination it never
                     // had, while a transfer keeps its own. In the opposite direction `dest` stays
                     // set, and transaction_payload leaves it out.
                     if (type == "transfer" && !dest) dest = opt_id(accounts, s.d);
                     break;
                 }
                 // The fallback keeps the present account when the list is empty.
                 case 2: account = opt_id(accounts, s.c).value_or(account); break;
                 case 3: date = date_of(s.c); break;
                 // Remainder 4 (s.b = 9, for example) changes amount, account and destination in
                 // one update, so their effects have to be undone and applied together. The + 1
                 // keeps the destination from using the same number as the amount.
                 default:
                     amount = pick_of(kAmounts, s.c);
                     account = opt_id(accounts, s.d).value_or(account);
                     dest = opt_id(accounts, s.c + 1);
             }
             w.send("update_transaction",
                    {{"id", *id}, {"payload", w.transaction_payload(type, account, dest, amount, date, s.d)}});
         }},
        {"transaction_delete",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.transactions(), s.a)) w.send("delete_transaction", {{"id", *id}});
         }},
        {"csv_import",
         [](Walker& w, const Step& s) {
             auto account = opt_id(w.accounts(), s.a);
             if (!account) return;
             Json rows = Json::array();
             const char* types[] = {"expense", "income", "Expense", "transfer"};
             // Sends one to three rows; s.b = 5 gives three. The type moves on by 3 within a list
             // of four, so one import mixes types: s.c = 0 yields "expense", "transfer" and
             // "Expense". The capital letter is deliberate input, as is the row without a category
             // that appears second.
             for (std::uint32_t i = 0; i < 1 + s.b % 3; ++i)
                 rows.push_back({{"date", date_of(s.c + i)},
                                 {"amount", pick_of(kAmounts, s.d + i)},
                                 {"txn_type", pick_of(types, s.c + i * 3)},
                                 {"category_name", i % 2 == 0 ? Json("Food") : Json(nullptr)},
                                 {"note", "imported"},
                                 {"payment_type", nullptr}});
             w.send("import_csv_transactions",
                    {{"payload", {{"target_account_id", *account}, {"default_category_id", nullptr}, {"rows", rows}}}});
         }},
        // ---- bills ----
        {"bill",
         [](Walker& w, const Step& s) {
             const char* recurrences[] = {"none", "monthly", "yearly"};
             // s.c decides both the account and the recurrence, and s.d both the name and the
             // category. With s.c = 10 the bill has no account, since 10 divides by 5, and recurs
             // "monthly", since 10 % 3 is 1.
             w.send("create_bill", {{"payload",
                                     {{"name", "Bill " + std::to_string(s.d % 100)},
                                      {"amount", pick_of(kAmounts, s.a)},
                                      {"due_date", date_of(s.b)},
                                      {"account_id", id_or_null(opt_id(w.accounts(), s.c, true))},
                                      {"category_id", id_or_null(opt_id(w.categories("expense"), s.d, true))},
                                      {"recurrence", pick_of(recurrences, s.c)}}}});
         }},
        {"bill_pay",
         [](Walker& w, const Step& s) {
             // The bill may already be paid. Nothing is filtered out here, because a refusal is a
             // valid outcome as long as it leaves the fingerprint unchanged.
             if (auto id = opt_id(w.bills(), s.a)) w.send("mark_bill_paid", {{"id", *id}});
         }},
        {"bill_undo",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.bills(), s.a)) w.send("unmark_bill_paid", {{"id", *id}});
         }},
        {"bill_delete",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.bills(), s.a)) w.send("delete_bill", {{"id", *id}});
         }},
        // An edit as the Bills page sends it: the paid flag as the bill has it.
        {"bill_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.bills(), s.a);
             if (!id) return;
             Json p = w.bill_as_stored(*id);
             // Three separate remainders let the fields change alone or together: s.b = 1 changes
             // all three, s.b = 6 only the account, and s.b = 12 sends the bill back just as it
             // was stored.
             if (s.b % 2) p["amount"] = pick_of(kAmounts, s.c);
             if (s.b % 3) p["due_date"] = date_of(s.d);
             if (s.b % 4) p["account_id"] = id_or_null(opt_id(w.accounts(), s.c, true));
             w.send("update_bill", {{"id", *id}, {"payload", p}});
         }},
        // An edit that sets the paid flag by hand: no payment is posted or reverted.
        {"bill_paid_flag",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.bills(), s.a);
             if (!id) return;
             Json p = w.bill_as_stored(*id);
             // Reading a bool works because bill_as_stored has already converted the stored
             // integer; on a number this get would throw.
             p["is_paid"] = !p["is_paid"].get<bool>();
             w.send("update_bill", {{"id", *id}, {"payload", p}});
         }},
        // ---- recurring rules and time ----
        {"rule",
         [](Walker& w, const Step& s) {
             const auto accounts = w.accounts();
             auto account = opt_id(accounts, s.a);
             if (!account) return;
             const char* types[] = {"income", "expense", "transfer"};
             const char* frequencies[] = {"daily", "weekly", "monthly", "yearly"};
             const std::string type = pick_of(types, s.b);
             // Daily rules start near today, so a run posts a handful of occurrences, not hundreds.
             const std::string frequency = pick_of(frequencies, s.c);
             // The first due date is up to 60 days back or 29 ahead. For a daily rule the index is
             // held to 55 to 64, which is 5 days back to 4 ahead: s.b = 3 gives index 58, so
             // 2024-05-13. These offsets count from the walk's first day, not from the current
             // time of the clock.
             w.send("create_recurring_rule",
                    {{"payload",
                      {{"name", "Rule " + std::to_string(s.d % 100)},
                       {"account_id", *account},
                       {"type", type},
                       {"category_id", type == "transfer" ? Json(nullptr)
                                                          : id_or_null(opt_id(w.categories(type), s.d, true))},
                       {"transfer_to_account_id", type == "transfer" ? id_or_null(opt_id(accounts, s.d)) : Json(nullptr)},
                       {"amount", pick_of(kAmounts, s.d)},
                       {"payment_type", nullptr},
                       {"frequency", frequency},
                       {"next_due_date", date_of(frequency == "daily" ? 55 + s.b % 10 : s.b)},
                       {"note", nullptr}}}});
         }},
        {"time_passes",
         [](Walker& w, const Step& s) {
             // Moves ahead by 1 to 20 whole days (s.a = 39 gives 20) before the rules are
             // processed, so that occurrences falling in between can be due. Dates drawn by
             // date_of stay tied to the first day, so later steps increasingly enter past dates.
             w.clock_.advance(static_cast<std::int64_t>(1 + s.a % 20) * kDay);
             w.send("process_recurring_rules");
         }},
        // ---- debts ----
        {"debt", [](Walker& w, const Step& s) { w.new_debt(s, kPageAmounts); }},
        {"debt_unchecked", [](Walker& w, const Step& s) { w.new_debt(s, kAmounts); }},
        {"debt_pay", [](Walker& w, const Step& s) { w.move_debt(s, "record_debt_payment", "account_id", w.accounts()); }},
        {"debt_draw", [](Walker& w, const Step& s) { w.move_debt(s, "draw_debt_funds", "account_id", w.accounts()); }},
        {"debt_spend",
         [](Walker& w, const Step& s) { w.move_debt(s, "spend_from_debt", "category_id", w.categories("expense")); }},
        // An edit as the Debts page's settle toggle and its edit of the other fields send it: the figures
        // the debt has.
        {"debt_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.debts(), s.a);
             if (!id) return;
             auto d = w.row("SELECT name, principal, current_balance, total_borrowed, total_paid, debt_type,"
                            " interest_rate, due_date, min_payment, account_id, notes, is_active FROM debts"
                            " WHERE id = ?1",
                            *id);
             // A NULL or missing flag counts as active, which leaves a plain 0 or 1 for the toggle
             // below to work on.
             const std::int64_t active = d["is_active"].is_number_integer() ? d["is_active"].get<std::int64_t>() : 1;
             // The money figures are sent back exactly as read, so this step is about the other
             // fields. An odd s.b renames the debt, an s.b that does not divide by 3 sets the rate
             // to 12, and an odd s.c flips the active flag: 1 - active turns 1 into 0 and 0 into
             // 1.
             Json p = {{"name", s.b % 2 ? Json("Edited " + std::to_string(s.c % 100)) : d["name"]},
                       {"principal", d["principal"]},
                       {"current_balance", d["current_balance"]},
                       {"total_borrowed", d["total_borrowed"]},
                       {"total_paid", d["total_paid"]},
                       {"debt_type", d["debt_type"]},
                       {"interest_rate", s.b % 3 ? Json(12.0) : d["interest_rate"]},
                       {"due_date", d["due_date"]},
                       {"min_payment", d["min_payment"]},
                       {"account_id", d["account_id"]},
                       {"notes", "edited"},
                       {"is_active", s.c % 2 ? 1 - active : active}};
             w.send("update_debt", {{"id", *id}, {"payload", p}});
         }},
        // The Debts page's edit dialog with a balance typed in: the figure is set, no movement is written.
        {"debt_figure_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.debts(), s.a);
             if (!id) return;
             // Reads only the fields that go back unchanged. The balance is the one figure that is
             // replaced, and it comes from kPageAmounts, so it can be zero but never negative.
             auto d = w.row("SELECT name, principal, total_borrowed, total_paid, is_active FROM debts WHERE id = ?1", *id);
             w.send("update_debt", {{"id", *id},
                                    {"payload",
                                     {{"name", d["name"]},
                                      {"principal", d["principal"]},
                                      {"current_balance", pick_of(kPageAmounts, s.b)},
                                      {"total_borrowed", d["total_borrowed"]},
                                      {"total_paid", d["total_paid"]},
                                      {"interest_rate", 9.5},
                                      {"is_active", d["is_active"]}}}});
         }},
        {"debt_delete",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.debts(), s.a)) w.send("delete_debt", {{"id", *id}});
         }},
        // ---- goals ----
        {"goal", [](Walker& w, const Step& s) { w.new_goal(s, kPageAmounts); }},
        {"goal_unchecked", [](Walker& w, const Step& s) { w.new_goal(s, kAmounts); }},
        {"goal_add",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.goals(), s.a);
             if (!id) return;
             const double amount = pick_of(kAmounts, s.b);
             // A third of the contributions have their sign turned, which makes them withdrawals.
             // The sign of the drawn amount counts too: s.b = 12 picks -5, and with s.c = 3 it is
             // sent as 5.
             w.send("contribute_to_goal", {{"payload", {{"goal_id", *id}, {"amount", s.c % 3 == 0 ? -amount : amount}}}});
         }},
        // An edit of everything but the saved amount, as the goal has it.
        {"goal_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.goals(), s.a);
             if (!id) return;
             // The saved amount and the reached flag are loaded so they can be sent back as they
             // are while the target changes, which may put the target on the other side of what is
             // already saved.
             auto g = w.row("SELECT name, target_amount, current_amount, is_reached FROM goals WHERE id = ?1", *id);
             w.send("update_goal", {{"id", *id},
                                    {"payload",
                                     {{"name", g["name"]},
                                      {"target_amount", pick_of(kAmounts, s.b)},
                                      {"current_amount", g["current_amount"]},
                                      {"target_date", nullptr},
                                      {"account_id", nullptr},
                                      {"color", nullptr},
                                      {"icon", nullptr},
                                      {"note", "edited"},
                                      {"is_reached", g["is_reached"]}}}});
         }},
        // The Goals page's edit dialog with a saved amount typed in: no contribution is written.
        {"goal_saved_edit",
         [](Walker& w, const Step& s) {
             auto id = opt_id(w.goals(), s.a);
             if (!id) return;
             // The counterpart of goal_edit: here the target is kept and the saved amount is
             // replaced, again without any negative value.
             auto g = w.row("SELECT name, target_amount, is_reached FROM goals WHERE id = ?1", *id);
             w.send("update_goal", {{"id", *id},
                                    {"payload",
                                     {{"name", g["name"]},
                                      {"target_amount", g["target_amount"]},
                                      {"current_amount", pick_of(kPageAmounts, s.b)},
                                      {"is_reached", g["is_reached"]}}}});
         }},
        {"goal_delete",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.goals(), s.a)) w.send("delete_goal", {{"id", *id}});
         }},
        // ---- investments ----
        {"holding",
         [](Walker& w, const Step& s) {
             auto account = opt_id(w.accounts(), s.a);
             if (!account) return;
             const char* assets[] = {"stock", "crypto", "mutual_fund", "other"};
             // There are only ten symbols, SYM0 to SYM9, so the same one soon turns up again, in
             // the same account or in another. The currency is drawn without regard to that of the
             // account.
             w.send("create_holding", {{"payload",
                                        {{"account_id", *account},
                                         {"asset_type", pick_of(assets, s.b)},
                                         {"symbol", "SYM" + std::to_string(s.c % 10)},
                                         {"name", nullptr},
                                         {"quantity", 1 + s.d % 50},
                                         {"avg_buy_price", pick_of(kAmounts, s.c)},
                                         {"currency", pick_of(kCurrencies, s.d)},
                                         {"last_price", pick_of(kAmounts, s.b)},
                                         {"notes", nullptr}}}});
         }},
        {"price",
         [](Walker& w, const Step& s) {
             const auto all = w.holdings();
             auto id = opt_id(all, s.a);
             if (!id) return;
             // An odd s.b updates one price and an even one sends two in a single command. The
             // second id can be dereferenced because the list is known not to be empty by now.
             // Both entries may name the same holding, and with a single holding they always do,
             // so duplicates within one update are covered.
             if (s.b % 2)
                 w.send("update_holding_price", {{"payload", {{"holding_id", *id}, {"price", pick_of(kAmounts, s.c)}}}});
             else
                 w.send("bulk_update_holding_prices",
                        {{"updates", Json::array({{{"holding_id", *id}, {"price", pick_of(kAmounts, s.c)}},
                                                  {{"holding_id", *opt_id(all, s.d)}, {"price", pick_of(kAmounts, s.d)}}})}});
         }},
        // ---- currencies ----
        {"base_currency",
         [](Walker& w, const Step& s) { w.send("set_base_currency", {{"newCurrency", pick_of(kCurrencies, s.a)}}); }},
        {"rate",
         [](Walker& w, const Step& s) {
             // The target currency lies one or two places after the source in a list of three, so
             // for the numbers generate draws the pair is never a currency with itself. With s.a =
             // 1 and s.b = 1 the rate goes from "USD" to index 3 % 3, "INR".
             w.send("set_exchange_rate", {{"payload",
                                           {{"from_currency", pick_of(kCurrencies, s.a)},
                                            {"to_currency", pick_of(kCurrencies, s.a + 1 + s.b % 2)},
                                            {"rate", pick_of(kRates, s.c)}}}});
         }},
        {"rate_delete",
         [](Walker& w, const Step& s) {
             if (auto id = opt_id(w.ids("SELECT id FROM exchange_rates ORDER BY id"), s.a))
                 w.send("delete_exchange_rate", {{"id", *id}});
         }},
        // ---- maintenance ----
        {"backup", [](Walker& w, const Step&) { w.send("create_backup", {{"customDestFolder", nullptr}}); }},
        {"restore",
         [](Walker& w, const Step& s) {
             // Asked through app_.call and not through send, so the listing is not recorded as the
             // step's command. If it fails or there is no backup yet, the step counts as having
             // found nothing to act on.
             auto list = w.app_.call("get_backups_list");
             if (!list || !list->is_array() || list->empty()) return;
             const Json& chosen = (*list)[s.a % list->size()];
             if (chosen.contains("file_path")) w.send("restore_backup", {{"backupFilePath", chosen["file_path"]}});
         }},
        {"wipe", [](Walker& w, const Step&) { w.send("wipe_all_data"); }},
    };
    return table;
}

// How often each kind is drawn.
const std::pair<const char*, int> kWeights[] = {
    {"account", 6},     {"account_edit", 2}, {"archive", 3},    {"account_delete", 2}, {"transaction", 14},
    {"transaction_edit", 8}, {"transaction_delete", 5}, {"csv_import", 3}, {"bill", 4},  {"bill_pay", 5},
    {"bill_undo", 3},   {"bill_delete", 2},  {"bill_edit", 2},  {"rule", 3},           {"time_passes", 3},
    {"debt", 4},        {"debt_pay", 4},     {"debt_draw", 3},  {"debt_spend", 2},     {"debt_edit", 2},
    {"debt_delete", 1}, {"goal", 2},         {"goal_add", 4},   {"goal_edit", 1},      {"goal_delete", 1},
    {"holding", 2},     {"price", 2},        {"base_currency", 1}, {"rate", 3},        {"rate_delete", 1},
    {"backup", 2},      {"restore", 1},      {"wipe", 1},
};

}  // namespace

// Writes each step as kind:a:b:c:d with single spaces between steps, for example "bill_pay:7:0:0:0
// wipe:0:0:0:0". from_text reads this back, so a kind must not contain a space or a colon.
std::string to_text(const Sequence& steps) {
    std::string out;
    for (const Step& s : steps) {
        if (!out.empty()) out += ' ';
        out += s.kind + ":" + std::to_string(s.a) + ":" + std::to_string(s.b) + ":" + std::to_string(s.c) + ":" +
               std::to_string(s.d);
    }
    return out;
}

std::optional<Sequence> from_text(const std::string& text) {
    Sequence out;
    std::istringstream in(text);
    std::string word;
    while (in >> word) {
        Step s;
        // With the colons turned into spaces the stream can split the kind from the numbers by
        // itself.
        std::replace(word.begin(), word.end(), ':', ' ');
        std::istringstream parts(word);
        // One bad word rejects the whole text, because dropping a step would change what all later
        // steps act on. An empty text has no bad word and gives an empty sequence.
        if (!(parts >> s.kind >> s.a >> s.b >> s.c >> s.d)) return std::nullopt;
        if (!Walker::actions().count(s.kind)) return std::nullopt;
        out.push_back(s);
    }
    return out;
}

// The same seed and count always give the same sequence: the output of mt19937_64 is laid down by
// the C++ standard, and plain remainders are used because the library's distributions may differ
// between platforms. The order of the draws is part of that promise, so adding or moving one
// changes what every seed produces.
Sequence generate(std::uint64_t seed, std::size_t count) {
    std::mt19937_64 random(seed);
    int total = 0;
    // The sum is 102 with the present table. Five kinds have no weight and so never come up here:
    // bill_paid_flag, debt_unchecked, debt_figure_edit, goal_unchecked and goal_saved_edit. They
    // run only when a sequence names them.
    for (const auto& [kind, weight] : kWeights) total += weight;
    Sequence out;
    // The first steps open a few accounts, so the rest has something to act on.
    for (std::uint32_t i = 0; i < 3 && out.size() < count; ++i)
        out.push_back({"account", static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()), 0,
                       static_cast<std::uint32_t>(random())});
    while (out.size() < count) {
        // Picks a kind in proportion to its weight by walking the table and taking off each weight
        // passed. For r = 10, account takes 6 and account_edit 2, which leaves 2; that is below
        // the 3 of archive, so archive is chosen. Reordering the table therefore changes the
        // sequence of a seed.
        int r = static_cast<int>(random() % static_cast<std::uint64_t>(total));
        // Only a starting value: r is below the sum of the weights, so the loop always finds an
        // entry.
        const char* kind = kWeights[0].first;
        for (const auto& [k, weight] : kWeights) {
            if (r < weight) {
                kind = k;
                break;
            }
            r -= weight;
        }
        // Values inside braces are evaluated from left to right, so the four draws reach a, b, c
        // and d in a fixed order; ordinary function arguments would not guarantee that.
        out.push_back({kind, static_cast<std::uint32_t>(random() % 100000), static_cast<std::uint32_t>(random() % 100000),
                       static_cast<std::uint32_t>(random() % 100000), static_cast<std::uint32_t>(random() % 100000)});
    }
    return out;
}

// Plays the steps on a new application and describes the first one after which the book is wrong,
// or returns nothing if it held to the end. Later steps are not played, since they would build on
// a book that is already broken.
std::optional<Failure> run(const Sequence& steps) {
    Walker walker;
    const bool verbose = std::getenv("WALK_VERBOSE") != nullptr;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Taken before every step, because whether the command is refused is known only
        // afterwards.
        const std::string before = walker.fingerprint();
        auto [command, answer] = walker.step(steps[i]);
        if (verbose) std::printf("%zu %s -> %s\n", i, command.empty() ? steps[i].kind.c_str() : command.c_str(), answer.c_str());
        auto found = walker.check();
        // A refusal is not a failure in itself; it must merely leave no trace. The comparison is
        // skipped when the check has already found something, so that finding stays the one
        // reported.
        if (found.empty() && answer.rfind("refused", 0) == 0) {
            const std::string after = walker.fingerprint();
            if (after != before)
                found.push_back({"", 0, "The refused command changed the book: " + before + " became " + after});
        }
        if (found.empty()) continue;
        Failure f;
        f.step = i;
        f.command = command.empty() ? steps[i].kind + " (nothing to act on)" : command;
        f.answer = answer;
        // reduce uses this table to decide whether a shorter sequence shows the same failure. For
        // a refused command that changed the book it is the empty string.
        f.first_table = found.front().table;
        for (const auto& d : found) f.found += d.table + " " + std::to_string(d.row_id) + ": " + d.text + "\n";
        return f;
    }
    return std::nullopt;
}

// Shrinks a failing sequence by leaving out blocks of steps and keeping each shorter version that
// still fails. Every trial is a full run on its own new application, so trials cannot influence
// one another, but the time grows with their number. A sequence that does not fail is returned as
// it came.
Sequence reduce(const Sequence& failing) {
    const auto first = run(failing);
    if (!first) return failing;
    const std::string table = first->first_table;
    // The failing step and the wording may change as steps disappear, so only the first table has
    // to match. Without that condition the search could drift to an unrelated failure.
    const auto still_fails = [&](const Sequence& s) {
        const auto f = run(s);
        return f && f->first_table == table;
    };
    // Everything after the failing step is not needed.
    Sequence current(failing.begin(), failing.begin() + static_cast<std::ptrdiff_t>(first->step + 1));
    // Blocks start at half the length and are halved each round: ten steps are tried in blocks of
    // 5, 2 and 1. Large blocks first save many runs. The max covers a sequence of one step, where
    // half would be 0.
    for (std::size_t chunk = std::max<std::size_t>(1, current.size() / 2);; chunk /= 2) {
        bool dropped = true;
        // Repeats a block size until a whole pass removes nothing, because dropping one block can
        // make another one unnecessary.
        while (dropped) {
            dropped = false;
            // Tries the sequence without the block that starts at `at`. With five steps and blocks
            // of 2, at = 2 keeps steps 0, 1 and 4, and at = 4 drops only the last one.
            for (std::size_t at = 0; at < current.size(); at += chunk) {
                Sequence shorter;
                for (std::size_t i = 0; i < current.size(); ++i)
                    if (i < at || i >= at + chunk) shorter.push_back(current[i]);
                // An empty sequence cannot fail, so the run is spared when the block covers
                // everything that is left.
                if (!shorter.empty() && still_fails(shorter)) {
                    current = std::move(shorter);
                    dropped = true;
                    // The positions no longer fit the shortened sequence, so the pass starts again
                    // from the front.
                    break;
                }
            }
        }
        // Ends after the round with single steps, when leaving out any one remaining step loses
        // the failure. Halving once more would make the block size 0, and the inner loop would
        // never advance.
        if (chunk == 1) break;
    }
    return current;
}

}  // namespace tavrine::walk
