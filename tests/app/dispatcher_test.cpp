#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/dispatcher.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

struct Probe {
    std::int64_t id;
    std::string name;
    std::optional<bool> flag;
};

}  // namespace

template <>
struct RecordFields<Probe> {
    static constexpr auto fields =
        std::make_tuple(field("id", &Probe::id), field("name", &Probe::name), field("flag", &Probe::flag));
};

namespace {

// A table of stand-in commands that exercises every way of reading arguments.
CommandTable probe_table() {
    CommandTable t;
    t.sync("take_id", needs_nothing, Arg<std::int64_t>{"id"}, [](std::int64_t id) -> Result<std::int64_t> { return id; });
    t.sync("take_flag", needs_nothing, Arg<bool>{"includeArchived"}, [](bool b) -> Result<bool> { return b; });
    t.sync("take_optional", needs_nothing, Arg<std::optional<std::int64_t>>{"limitDays"},
           [](std::optional<std::int64_t> v) -> Result<std::string> { return v ? std::to_string(*v) : "none"; });
    t.sync("take_record", needs_nothing, Arg<Probe>{"payload"}, [](Probe p) -> Result<Probe> { return p; });
    t.sync("take_text", needs_nothing, Arg<std::string>{"text"}, [](std::string v) -> Result<std::string> { return v; });
    t.sync("take_json", needs_nothing, Arg<Json>{"value"}, [](Json v) -> Result<Json> { return v; });
    t.sync("take_two", needs_nothing, Arg<std::int64_t>{"id"}, Arg<std::string>{"name"},
           [](std::int64_t, std::string) -> Status { return Error{"never reached in the error cases"}; });
    return t;
}

struct DispatchCase {
    const char* command;
    const char* args;
    bool ok;
    const char* answer;  // the JSON result, or the error text
};

TEST(Dispatcher, ArgumentsAreCheckedBeforeTheCommandRuns) {
    CommandTable table = probe_table();
    Dispatcher d(table);
    const DispatchCase cases[] = {
        {"take_id", R"({"id": 7, "extra": "ignored"})", true, "7"},
        {"take_id", R"({"id": 7.0})", true, "7"},
        {"take_id", R"({})", false, "invalid args `id` for command `take_id`: command take_id missing required key id"},
        {"take_id", R"({"id": null})", false, "invalid args `id` for command `take_id`: invalid type: null, expected an integer"},
        {"take_id", R"({"id": true})", false, "invalid args `id` for command `take_id`: invalid type: boolean, expected an integer"},
        {"take_id", R"({"id": 1.5})", false, "invalid args `id` for command `take_id`: invalid type: floating point number, expected an integer"},
        {"take_flag", R"({"includeArchived": "yes"})", false, "invalid args `includeArchived` for command `take_flag`: invalid type: string, expected a boolean"},
        {"take_optional", R"({})", true, "\"none\""},
        {"take_optional", R"({"limitDays": null})", true, "\"none\""},
        {"take_optional", R"({"limitDays": 30})", true, "\"30\""},
        {"take_record", R"({"payload": {"name": "a", "id": 1, "unknown": 2}})", true, R"({"id":1,"name":"a","flag":null})"},
        {"take_record", R"({"payload": [2, "b", true]})", true, R"({"id":2,"name":"b","flag":true})"},
        {"take_record", R"({"payload": [2, "b", true, 4]})", false, "invalid args `payload` for command `take_record`: invalid length 4, expected 3 fields"},
        {"take_record", R"({"payload": [2, "b"]})", false, "invalid args `payload` for command `take_record`: invalid length 2, expected 3 fields"},
        {"take_record", R"({"payload": {"id": 1}})", false, "invalid args `payload` for command `take_record`: missing field `name`"},
        {"take_record", R"({"payload": null})", false, "invalid args `payload` for command `take_record`: invalid type: null, expected a record"},
        {"take_two", R"({"name": 5})", false, "invalid args `id` for command `take_two`: command take_two missing required key id"},
        {"Take_id", R"({"id": 1})", false, "Command Take_id not found"},
        {"no_such_command", R"({})", false, "Command no_such_command not found"},
    };
    for (const auto& c : cases) {
        auto r = d.call(c.command, Json::parse(c.args));
        ASSERT_EQ(r.ok(), c.ok) << c.command << " " << c.args << " -> " << (r ? r->text : r.error());
        EXPECT_EQ(r ? r->text : r.error(), c.answer) << c.command << " " << c.args;
    }
}

TEST(Dispatcher, SynchronousCallsRunInArrivalOrderOffTheCallingThread) {
    CommandTable table;
    std::mutex m;
    std::vector<std::int64_t> seen;
    const auto caller = std::this_thread::get_id();
    std::atomic<bool> off_thread{true};
    table.sync("record", needs_nothing, Arg<std::int64_t>{"n"}, [&](std::int64_t n) -> Status {
        if (std::this_thread::get_id() == caller) off_thread = false;
        // The first call is the slowest: a later one must still not overtake it.
        if (n == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::lock_guard lock(m);
        seen.push_back(n);
        return {};
    });
    Dispatcher d(table);
    std::vector<std::future<std::string>> replies;
    for (int i = 0; i < 20; ++i) {
        auto promise = std::make_shared<std::promise<std::string>>();
        replies.push_back(promise->get_future());
        d.dispatch("record", "{\"n\":" + std::to_string(i) + "}", [promise](bool ok, PrewrittenJson reply) {
            promise->set_value((ok ? "ok " : "err ") + reply.text);
        });
    }
    for (auto& r : replies) EXPECT_EQ(r.get(), "ok null");
    std::vector<std::int64_t> expected(20);
    for (int i = 0; i < 20; ++i) expected[i] = i;
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(off_thread);
}

TEST(Dispatcher, AsynchronousFailureAnswersAfterItsTaskWhileOthersGoOn) {
    CommandTable table;
    std::promise<void> release;
    auto released = release.get_future().share();
    table.async("slow_failure", needs_nothing, [released]() -> Status {
        released.wait();
        return Error{"it failed"};
    });
    table.sync("quick", needs_nothing, []() -> Result<std::int64_t> { return 1; });
    Dispatcher d(table);
    std::promise<std::string> slow, quick;
    d.dispatch("slow_failure", "{}", [&](bool ok, PrewrittenJson j) { slow.set_value((ok ? "ok " : "err ") + j.text); });
    d.dispatch("quick", "{}", [&](bool ok, PrewrittenJson j) { quick.set_value((ok ? "ok " : "err ") + j.text); });
    EXPECT_EQ(quick.get_future().get(), "ok 1");
    release.set_value();
    EXPECT_EQ(slow.get_future().get(), "err \"it failed\"");
}

std::string dispatched(Dispatcher& d, const std::string& name, const std::string& args) {
    std::promise<std::string> answer;
    d.dispatch(name, args, [&](bool ok, PrewrittenJson j) { answer.set_value((ok ? "ok " : "err ") + j.text); });
    return answer.get_future().get();
}

// The stream a call offers reaches its command alone, on either path: a command run after it, on the same
// thread, is offered nothing, and the command that takes it takes it once.
TEST(Dispatcher, AStreamOfferedWithACallReachesThatCommandOnly) {
    struct NoRows : RowStream {
        bool open(std::string_view, std::string_view) override { return false; }
        void add(RowPart) override {}
    };
    const auto seen = [](RowStream* stream) -> Result<std::string> {
        const bool second = take_offered_row_stream() != nullptr;
        return stream == nullptr ? std::string("none") : second ? std::string("twice") : std::string("offered");
    };
    CommandTable table;
    table.sync("sync_list", needs_nothing, [&]() { return seen(take_offered_row_stream()); });
    table.async("async_list", needs_nothing, [&]() { return seen(take_offered_row_stream()); });
    Dispatcher d(table);
    for (const char* name : {"sync_list", "async_list"}) {
        std::promise<std::string> answer;
        d.dispatch(name, "{}", [&](bool ok, PrewrittenJson j) { answer.set_value((ok ? "ok " : "err ") + j.text); },
                   std::make_shared<NoRows>());
        EXPECT_EQ(answer.get_future().get(), "ok \"offered\"") << name;
        for (int i = 0; i < 8; ++i) EXPECT_EQ(dispatched(d, name, "{}"), "ok \"none\"") << name;  // every pool thread
    }
}

// Whatever a handler throws becomes a failed reply carrying the exception's own text, on either path.
TEST(Dispatcher, AThrownExceptionBecomesAFailureWithItsOwnText) {
    CommandTable table;
    table.sync("throws_text", needs_nothing, []() -> Status { throw std::runtime_error("disk went away"); });
    table.async("throws_other", needs_nothing, []() -> Status { throw 42; });
    Dispatcher d(table);
    auto direct = d.call("throws_text", Json::object());
    ASSERT_FALSE(direct.ok());
    EXPECT_EQ(direct.error(), "disk went away");
    EXPECT_EQ(dispatched(d, "throws_text", "{}"), "err \"disk went away\"");
    EXPECT_EQ(dispatched(d, "throws_other", "{}"), "err \"unexpected failure\"");
}

std::string nested(int levels, const std::string& then) {
    return R"({"id": 1, "zzz": )" + std::string(levels, '[') + std::string(levels, ']') + then + "}";
}

TEST(Dispatcher, ArgumentsThatCannotBeReadAreRefusedAsSuch) {
    CommandTable table = probe_table();
    Dispatcher d(table);
    const std::string refused = "err \"invalid args for command `take_id`: ";
    // Anywhere in the text, even under a key no command reads: a number beyond a double's range, text
    // that is no JSON, and a value nested 100,000 levels deep and followed by another key (building that
    // value would overflow the stack).
    for (const std::string& args : std::vector<std::string>{R"({"zzz": 1e400, "id": 1})",
                                   R"({"id": 1, "zzz": -1e400})", R"({"id": 1,)", nested(100000, R"(, "b": 1)")})
        EXPECT_EQ(dispatched(d, "take_id", args).rfind(refused, 0), 0u) << args.substr(0, 40);
    EXPECT_EQ(dispatched(d, "take_id", nested(256, "")), refused + "values are nested deeper than 256 levels\"");
    // Brackets inside strings are text, and 256 levels (the outer record counts) are read as usual.
    EXPECT_EQ(dispatched(d, "take_id", nested(255, R"(, "b": "[[[[{{{{")")), "ok 1");
    // Only the levels that stand open count: 300 lists and records side by side, each with one inside,
    // are read past or built as usual.
    std::string siblings = "[";
    for (int i = 0; i < 300; ++i) siblings += i % 2 ? "{\"a\":{}}," : "[[]],";
    siblings.back() = ']';
    EXPECT_EQ(dispatched(d, "take_id", R"({"zzz": )" + siblings + R"(, "id": 1})"), "ok 1");
    EXPECT_EQ(dispatched(d, "take_json", R"({"value": )" + siblings + "}"), "ok " + Json::parse(siblings).dump());
    // The dispatcher still answers after all of it.
    EXPECT_EQ(dispatched(d, "take_id", R"({"id": 7})"), "ok 7");
    // A whole number far outside the 64-bit range is refused, not converted.
    EXPECT_FALSE(d.call("take_id", Json::parse(R"({"id": 1e19})")).ok());
}

TEST(Dispatcher, ALoneSurrogateInATextBecomesTheReplacementCharacter) {
    CommandTable table = probe_table();
    Dispatcher d(table);
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* text;  // the JSON text of the string sent
        std::string received;
    };
    const Case cases[] = {
        {R"("a note ending in half an emoji \ud83d")", "a note ending in half an emoji " + fffd},
        {R"("\ude00 the other half first")", fffd + " the other half first"},
        {R"("\uD83D\uD83D\uDE00")", fffd + "\xF0\x9F\x98\x80"},  // a lone half, then a pair
        {R"("\ud83d\ude00 a pair written as escapes")", "\xF0\x9F\x98\x80 a pair written as escapes"},
        {R"("\\ud800 is text after an escaped backslash")", "\\ud800 is text after an escaped backslash"},
        {R"("\ud800\u0041")", fffd + "A"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatched(d, "take_text", std::string(R"({"text":)") + c.text + "}"),
                  "ok " + Json(c.received).dump()) << c.text;
    // Also where no command reads it, and in a key.
    EXPECT_EQ(dispatched(d, "take_id", R"({"id": 1, "note\udc00": "\ud800"})"), "ok 1");
}

// An error text may hold bytes that are no UTF-8 (a file name written in another encoding, a library's
// message): the answer is still JSON, each such byte the replacement character.
TEST(Dispatcher, AnErrorTextThatIsNoUtf8IsAnsweredWithReplacementCharacters) {
    CommandTable table;
    table.sync("open_file", needs_nothing, []() -> Status { return Error{"Cannot open /home/u/r\xE9sum\xE9.db"}; });
    Dispatcher d(table);
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(dispatched(d, "open_file", "{}"), "err " + Json("Cannot open /home/u/r" + fffd + "sum" + fffd + ".db").dump());
}

// An object of `keys` keys "k0", "k1", ... with the values 0, 1, ...
std::string many_keys(std::size_t keys) {
    std::string out = "{";
    for (std::size_t i = 0; i < keys; ++i) out += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return out + "}";
}

// The processor time the program spends reading an object of `keys` keys, in the command that skips
// them and in the one that builds them. Processor time, unlike the clock, leaves out the time the machine
// gave to other programs.
double work_to_read(Dispatcher& d, const std::string& object) {
    const std::string outer = object.substr(0, object.size() - 1) + R"(,"id":7})";
    const std::string inner = R"({"value":)" + object + "}";
    const std::clock_t started = std::clock();
    EXPECT_EQ(dispatched(d, "take_id", outer), "ok 7");
    EXPECT_EQ(dispatched(d, "take_json", inner), "ok " + object);
    return static_cast<double>(std::clock() - started) / CLOCKS_PER_SEC;
}

TEST(Dispatcher, ArgumentsAreReadInTimeLinearInTheirLength) {
    CommandTable table = probe_table();
    Dispatcher d(table);
    // Reading one object of n keys used to look for each key among those before it: four times the keys
    // took sixteen times as long (300,000 keys over a minute and a half). Read linearly, they take about
    // four times as long. The least of five tries of each, taken in turn, leaves out what else ran.
    const std::size_t keys = 2500;
    const std::string few = many_keys(keys);
    const std::string many = many_keys(4 * keys);
    double least_few = 1e9;
    double least_many = 1e9;
    for (int round = 0; round < 5; ++round) {
        least_few = std::min(least_few, work_to_read(d, few));
        least_many = std::min(least_many, work_to_read(d, many));
    }
    EXPECT_LT(least_many / least_few, 8.0)
        << least_few << " s for " << keys << " keys, " << least_many << " s for four times as many";

    // A key named twice counts once, the last value at the first place, in a record short enough to be
    // searched key by key and in one long enough to be indexed, whether the key came before the index was
    // built or after.
    for (const std::size_t size : {std::size_t{10}, std::size_t{1000}}) {
        const std::string record = many_keys(size);
        for (const std::size_t repeated : {std::size_t{5}, size - 1}) {
            const std::string key = "\"k" + std::to_string(repeated) + "\":";
            std::string last = record;
            last.replace(last.find(key + std::to_string(repeated)), key.size() + std::to_string(repeated).size(),
                         key + "\"last\"");
            EXPECT_EQ(dispatched(d, "take_json",
                                 R"({"value":)" + record.substr(0, record.size() - 1) + "," + key + R"("last"}})"),
                      "ok " + last)
                << size << " keys, k" << repeated << " again";
        }
    }
}

// Values of keys the command does not read are read past, however they nest, and the keys after them
// still count. A command that refuses a key named twice inside its records takes its own keys as every
// command does: the last of two equal ones counts.
TEST(Dispatcher, UnreadValuesAreReadPastAndARepeatedOuterKeyCountsItsLast) {
    CommandTable table = probe_table();
    table.sync("take_record_once", needs_nothing, Arg<Probe>{"payload"}, [](Probe p) -> Result<Probe> { return p; });
    table.refuse_duplicate_keys("take_record_once");
    Dispatcher d(table);
    const DispatchCase cases[] = {
        {"take_id", R"({"unread": {"a": [1, {"b": [2]}]}, "id": 7})", true, "7"},
        {"take_id", R"({"unread": [[{}], []], "id": 8, "more": {"x": {}}})", true, "8"},
        {"take_record_once", R"({"payload": {"id": 1, "name": "a"}, "payload": {"id": 2, "name": "b"}})", true,
         R"({"id":2,"name":"b","flag":null})"},
        {"take_record_once", R"({"payload": {"id": 1, "name": "a", "id": 2}})", false,
         R"("invalid args `payload` for command `take_record_once`: duplicate field `id`")"},
        {"take_record_once", R"({"payload": {"id": 1, "name": "a", "name": "b", "id": 2}})", false,
         R"("invalid args `payload` for command `take_record_once`: duplicate field `name`")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dispatched(d, c.command, c.args), std::string(c.ok ? "ok " : "err ") + c.answer) << c.args;
}

TEST(Dispatcher, ArgumentsOverTheBoundAreRefusedBeforeAnyCommandThread) {
    CommandTable table = probe_table();
    Dispatcher d(table);
    const auto padded = [](std::size_t bytes) {
        const std::string head = R"({"id":1,"note":")";
        return head + std::string(bytes - head.size() - 2, 'x') + "\"}";
    };
    const std::string over = padded(kMaxArgumentBytes + 1);
    ASSERT_EQ(over.size(), kMaxArgumentBytes + 1);
    std::string answer;
    std::thread::id answered_on;
    d.dispatch("take_id", over, [&](bool ok, PrewrittenJson j) {
        answer = (ok ? "ok " : "err ") + j.text;
        answered_on = std::this_thread::get_id();
    });
    EXPECT_EQ(answer, R"x(err "The data sent to take_id is too large (32.0 MB; a call may send at most 32 MB)")x");
    EXPECT_EQ(answered_on, std::this_thread::get_id());
    // A text of exactly the bound is read (and here refused by the reader at its first byte).
    EXPECT_EQ(dispatched(d, "take_id", "x" + std::string(kMaxArgumentBytes - 1, ' ')).rfind(
                  "err \"invalid args for command `take_id`: [json.exception.parse_error.101] parse error at line 1, column 1", 0),
              0u);
}

// A queue that stops still runs every job it had taken: a write sent just before the window closes lands.
// Each round stops the queue while its first job may still be running.
TEST(WorkQueue, StoppingRunsEveryJobAlreadyQueued) {
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> go{false};
        std::atomic<int> ran{0};
        {
            WorkQueue queue(1);
            queue.post([&] {
                while (!go) std::this_thread::yield();
                ++ran;
            });
            for (int i = 0; i < 3; ++i) queue.post([&] { ++ran; });
            go = true;
        }
        ASSERT_EQ(ran, 4) << "round " << round;
    }
}

TEST(Dispatcher, UnknownNameIsRefusedAtOnce) {
    CommandTable table;
    Dispatcher d(table);
    std::string answer;
    d.dispatch("get_tags", "{}", [&](bool ok, PrewrittenJson j) { answer = (ok ? "ok " : "err ") + j.text; });
    EXPECT_EQ(answer, "err \"Command get_tags not found\"");
}

}  // namespace
}  // namespace tavrine
