#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "walk/walk.h"

namespace tavrine::walk {
namespace {

// What a failing sequence prints: enough to replay it (WALK_SEQUENCE=... scripts/walk.sh) and to see
// at once what went wrong.
std::string report(const std::string& what, const Sequence& steps, const Failure& f, bool reduce_it) {
    std::string out = what + ": after step " + std::to_string(f.step) + " (" + f.command + " -> " + f.answer +
                      ") the book check found:\n" + f.found;
    const Sequence so_far(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(f.step + 1));
    out += "sequence so far:\n" + to_text(so_far) + "\n";
    if (reduce_it) out += "reduced:\n" + to_text(reduce(so_far)) + "\n";
    return out;
}

// The fixed seeds of the test command: every kind of step, a few thousand steps in all.
TEST(Walk, FixedSeedsKeepTheBookWhole) {
    constexpr std::uint64_t kSeeds = 16;
    constexpr std::size_t kSteps = 300;
    for (std::uint64_t seed = 1; seed <= kSeeds; ++seed) {
        const Sequence steps = generate(seed, kSteps);
        if (const auto f = run(steps)) ADD_FAILURE() << report("seed " + std::to_string(seed), steps, *f, true);
    }
}

// Sequences the walk once reduced from a failure, replayed as they were kept.
struct Kept {
    const char* found;
    const char* steps;
};

const Kept kKept[] = {
    {"a bill's payment undone while its transaction stays",
     "account:53869:72032:12064:28085 bill:55693:53915:32409:58735 bill_pay:50468:23157:84763:31693"
     " bill_undo:4671:90989:61032:85408"},
    {"a goal contribution written without moving the saved amount",
     "goal:31356:77940:95122:69559 goal_add:17173:62070:7732:23557"},
    {"a transfer between two accounts of one currency (not the base) converted at the rate to the base",
     "account:81662:74525:62979:14027 account:79178:37242:67280:81030 transaction:97819:54664:56283:25212"},
    {"a debt's deposit deleted on the Transactions page with the debt's figures left as they were",
     "account:80617:74756:63642:31584 debt:86751:55256:56122:8403 transaction_delete:26339:89228:94154:75263"},
};

TEST(Walk, KeptSequencesKeepTheBookWhole) {
    for (const Kept& k : kKept) {
        const auto steps = from_text(k.steps);
        ASSERT_TRUE(steps) << k.found;
        if (const auto f = run(*steps)) ADD_FAILURE() << report(k.found, *steps, *f, false);
    }
}

TEST(Walk, SequencesPrintAndReadBack) {
    const Sequence steps = generate(7, 40);
    const auto back = from_text(to_text(steps));
    ASSERT_TRUE(back);
    EXPECT_EQ(to_text(*back), to_text(steps));
    EXPECT_EQ(to_text(generate(7, 40)), to_text(steps));  // a seed is a sequence
    EXPECT_FALSE(from_text("account:1:2:3:4 teleport:1:2:3:4"));
    EXPECT_FALSE(from_text("account:1:2"));
}

// Sequences that still find a disagreement, each reduced to its shortest form: disagreements between the
// book check and a command that stores a figure as sent. The test command does not run them (the walk
// draws none of their kinds); WALK_KNOWN=1 scripts/walk.sh replays them and says which still fail.
const Kept kKnown[] = {
    {"create_debt stores a negative initial draw as the balance, with no movement", "debt_unchecked:0:38:1:1"},
    {"create_goal stores a negative saved amount, with no contribution", "goal_unchecked:0:1:12:0"},
    {"update_debt sets the balance the edit dialog sends, with no movement",
     "account:0:1:0:0 debt:0:2:1:1 debt_figure_edit:0:5:0:0"},
    {"update_goal sets the saved amount the edit dialog sends, with no contribution", "goal:0:0:0:0 goal_saved_edit:0:5:0:0"},
    {"update_bill sets the paid flag with no payment", "bill:0:0:0:0 bill_paid_flag:0:0:0:0"},
};

TEST(Walk, KnownDisagreements) {
    if (!std::getenv("WALK_KNOWN")) GTEST_SKIP() << "set WALK_KNOWN";
    for (const Kept& k : kKnown) {
        const auto steps = from_text(k.steps);
        ASSERT_TRUE(steps) << k.found;
        const auto f = run(*steps);
        std::printf("%s: %s\n  %s", f ? "still fails" : "now passes", k.found, f ? f->found.c_str() : "\n");
    }
}

// More than the test command runs, as asked (scripts/walk.sh):
//   WALK_SEEDS=first-last (or a count from 1), WALK_STEPS=steps per seed, or WALK_SEQUENCE=a printed sequence.
TEST(Walk, FromEnvironment) {
    const char* seeds = std::getenv("WALK_SEEDS");
    const char* sequence = std::getenv("WALK_SEQUENCE");
    if (!seeds && !sequence) GTEST_SKIP() << "set WALK_SEEDS or WALK_SEQUENCE";
    if (sequence) {
        const auto steps = from_text(sequence);
        ASSERT_TRUE(steps) << "cannot read WALK_SEQUENCE";
        if (const auto f = run(*steps)) ADD_FAILURE() << report("WALK_SEQUENCE", *steps, *f, true);
        return;
    }
    const std::string range = seeds;
    const auto dash = range.find('-');
    const std::uint64_t first = dash == std::string::npos ? 1 : std::stoull(range.substr(0, dash));
    const std::uint64_t last = std::stoull(dash == std::string::npos ? range : range.substr(dash + 1));
    const char* steps_text = std::getenv("WALK_STEPS");
    const std::size_t count = steps_text ? std::stoul(steps_text) : 250;
    std::size_t failed = 0;
    for (std::uint64_t seed = first; seed <= last; ++seed) {
        const Sequence steps = generate(seed, count);
        if (const auto f = run(steps)) {
            ++failed;
            ADD_FAILURE() << report("seed " + std::to_string(seed), steps, *f, true);
        }
    }
    std::printf("walked %llu seeds of %zu steps; %zu failed\n", static_cast<unsigned long long>(last - first + 1),
                count, failed);
}

}  // namespace
}  // namespace tavrine::walk
