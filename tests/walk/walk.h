#pragma once
// A random walk over the features: long seeded sequences of commands from every area, sent through the
// real dispatcher on a real file, with the whole book checked after every step.
//
// A step is a kind and four numbers. The numbers choose among what the book holds when the step runs
// (the third account, the second bill, ...), never fixed ids, so a sequence stays meaningful when steps
// are dropped from it: that is what lets a failing sequence be reduced to its shortest failing form.
// A step prints as "kind:a:b:c:d"; a sequence is its steps separated by blanks.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavrine::walk {

struct Step {
    std::string kind;
    std::uint32_t a = 0, b = 0, c = 0, d = 0;
};

using Sequence = std::vector<Step>;

std::string to_text(const Sequence& steps);
// Refuses (nullopt) a text with a kind the walk does not know.
std::optional<Sequence> from_text(const std::string& text);

// `count` steps drawn from every kind, the same for the same seed.
Sequence generate(std::uint64_t seed, std::size_t count);

// Where a sequence went wrong: the step (0-based) after which the book check found a disagreement,
// what the step did and what the check said.
struct Failure {
    std::size_t step = 0;
    std::string command;  // the command and its arguments as sent
    std::string answer;   // what it answered ("ok" or its error text)
    std::string found;    // the disagreements, one a line
    std::string first_table;
};

// Runs the steps on a new book (a fresh data folder, a frozen clock) and checks the book after each.
std::optional<Failure> run(const Sequence& steps);

// The shortest sequence found by dropping steps that still fails with a disagreement in the same table.
Sequence reduce(const Sequence& failing);

}  // namespace tavrine::walk
