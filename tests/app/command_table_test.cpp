/*
 * Checks the command table on its own and then through a dispatcher that reads it. Rows are
 * registered with the state they need, their argument keys and a handler; the dispatcher looks a
 * row up by name, turns the JSON arguments into the handler's parameters, runs it and gives back
 * JSON text or an error text. The tests use the direct call, which returns the result to the
 * caller. Where a handler needs the database, the state or the application, the context has to be
 * set before the first call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/dispatcher.h"
#include "commands/command_table.h"
#include "db/database.h"
#include "support/test_app.h"

namespace tavrine {
namespace {

TEST(CommandTable, ARowNamedTwiceOrAMissingRowIsAProgrammingError) {
    CommandTable table;
    table.sync("one", needs_nothing, []() -> Status { return {}; });
    EXPECT_EQ(table.size(), 1u);
    // The handler is a valid one, so the repeated name alone causes the throw. It is repeated
    // through async() on purpose: both modes share one set of names.
    try {
        table.async("one", needs_nothing, []() -> Status { return {}; });
        ADD_FAILURE() << "a second row named one was taken";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "command registered twice: one");
    }
    // The throw must leave the table as it was. Size 1 shows that no row was added, and the mode
    // still being Sync shows that the first row was not overwritten.
    EXPECT_EQ(table.size(), 1u);
    EXPECT_EQ(table.find("one")->mode, CommandMode::Sync);
    try {
        table.refuse_duplicate_keys("two");
        ADD_FAILURE() << "an unknown command was marked";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "no such command: two");
    }
    // The failed marking of "two" must not have touched another row; a row starts out unmarked.
    EXPECT_FALSE(table.find("one")->refuses_duplicate_keys);
    table.refuse_duplicate_keys("one");
    EXPECT_TRUE(table.find("one")->refuses_duplicate_keys);
}

TEST(CommandTable, EachRowKeepsItsModeAndItsArgumentKeysInOrder) {
    CommandTable table;
    // The keys are out of alphabetical order on purpose, so a table that sorted them would fail.
    // Their order matters because the first key feeds the handler's first parameter.
    table.sync("s", needs_nothing, Arg<std::int64_t>{"zeta"}, Arg<std::string>{"alpha"},
               [](std::int64_t, std::string) -> Status { return {}; });
    table.async("a", needs_nothing, []() -> Status { return {}; });
    ASSERT_NE(table.find("s"), nullptr);
    EXPECT_EQ(table.find("s")->mode, CommandMode::Sync);
    EXPECT_EQ(table.find("s")->arg_keys, (std::vector<std::string>{"zeta", "alpha"}));
    EXPECT_EQ(table.find("a")->mode, CommandMode::Async);
    EXPECT_TRUE(table.find("a")->arg_keys.empty());
    // Names match exactly: neither case nor a trailing space is forgiven, and a miss is a null
    // pointer.
    EXPECT_EQ(table.find("S"), nullptr);
    EXPECT_EQ(table.find("s "), nullptr);
    EXPECT_EQ(table.entries().size(), 2u);
    // "s" was registered first, yet "a" leads: entries are walked in name order.
    EXPECT_EQ(table.entries().begin()->first, "a");
}

// Arguments that are not an object carry no key; the command never runs while one is wrong; an answer
// written already goes out with its layout as it is.
TEST(CommandTable, ArgumentsResolveBeforeTheCommandAndAPrewrittenAnswerGoesOutAsItIs) {
    CommandTable table;
    int ran = 0;
    // Subtraction shows a mix-up of the two arguments, which a sum would hide.
    table.sync("count", needs_nothing, Arg<std::int64_t>{"a"}, Arg<std::int64_t>{"b"},
               [&](std::int64_t a, std::int64_t b) -> Result<std::int64_t> {
                   ++ran;
                   return a - b;
               });
    table.sync("written", needs_nothing, []() -> Result<PrewrittenJson> {
        PrewrittenJson j{"[1,2]"};
        j.layout.table = true;
        j.layout.row_breaks = {1, 3, 4};
        return j;
    });
    table.sync("fails", needs_nothing, []() -> Result<std::int64_t> { return Error{"no such thing"}; });
    table.sync("nothing", needs_nothing, []() -> Status { return {}; });
    Dispatcher d(table);
    // The object names b first, but values are picked by key: 10 - 3 = 7, where taking them by
    // position would give -7.
    auto r = d.call("count", Json::parse(R"({"b": 3, "a": 10})"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->text, "7");
    EXPECT_FALSE(r->layout.table);
    EXPECT_EQ(ran, 1);
    // The error names the first key in the row's order that fails. With "1" and "x" both wrong, a
    // is reported and b is not mentioned.
    const std::pair<const char*, const char*> refused[] = {
        {"[1, 2]", "invalid args `a` for command `count`: command count missing required key a"},
        {"null", "invalid args `a` for command `count`: command count missing required key a"},
        {R"({"a": 1})", "invalid args `b` for command `count`: command count missing required key b"},
        {R"({"a": "1", "b": "x"})", "invalid args `a` for command `count`: invalid type: string, expected an integer"},
        {R"({"a": 1, "b": null})", "invalid args `b` for command `count`: invalid type: null, expected an integer"},
    };
    for (const auto& [args, error] : refused) {
        auto e = d.call("count", Json::parse(args));
        ASSERT_FALSE(e.ok()) << args;
        EXPECT_EQ(e.error(), error);
    }
    // Still 1 from the good call, so none of the refused ones reached the handler, not even those
    // where a was readable.
    EXPECT_EQ(ran, 1);
    auto w = d.call("written", Json::object());
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w->text, "[1,2]");
    EXPECT_TRUE(w->layout.table);
    EXPECT_EQ(w->layout.row_breaks, (std::vector<std::size_t>{1, 3, 4}));
    auto f = d.call("fails", Json::object());
    ASSERT_FALSE(f.ok());
    EXPECT_EQ(f.error(), "no such thing");
    auto n = d.call("nothing", Json::object());
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(n->text, "null");
}

// Each kind of handler is handed what it asked for from the context.
TEST(CommandTable, HandlersAreHandedTheStateTheApplicationOrTheLockedConnection) {
    ::tavrine::testing::TempDir dir;
    ::tavrine::testing::FakeAppHandle app(dir.path());
    auto db = Db::open(":memory:");
    ASSERT_TRUE(db.ok());
    // The state takes the database over, so the ok() check has to come before this move.
    AppState state(std::string("why"), std::move(db).value());
    CommandTable table;
    table.sync("db", needs_db, [](Db& db) -> Result<std::int64_t> { return db.query_int64("SELECT 41 + 1"); });
    table.sync("state", needs_state, [](AppState& s) -> Result<std::string> { return *s.startup_error(); });
    table.sync("app", needs_app, [](AppHandle& a) -> Result<std::string> {
        a.restart();
        return a.app_data_dir()->filename().string();
    });
    table.sync("both", needs_state_and_app, Arg<std::string>{"x"}, [](AppState& s, AppHandle& a, std::string x) -> Result<std::string> {
        a.restart();
        return *s.startup_error() + x;
    });
    Dispatcher d(table);
    // The context holds plain pointers. State and application are declared before the dispatcher,
    // so they are destroyed after it.
    d.set_context(CommandContext{&state, &app});
    EXPECT_EQ(d.call("db", Json::object())->text, "42");
    // A text answer is JSON, hence the quotes inside the expected string.
    EXPECT_EQ(d.call("state", Json::object())->text, "\"why\"");
    EXPECT_EQ(d.call("app", Json::object())->text, "\"com.tavrine.desktop\"");
    EXPECT_EQ(d.call("both", Json::parse(R"({"x": "!"})"))->text, "\"why!\"");
    // One restart from "app" and one from "both": the two handlers reached this same object, not a
    // copy.
    EXPECT_EQ(app.restarts, 2);
}

}  // namespace
}  // namespace tavrine
