#pragma once
// Prints the usual console report and, at the end, one line per case with the command's time against
// plain SQLite doing the same reads and writes (benchmarks named "<case>/command" and "<case>/plain").
// With --benchmark_repetitions each side's figure is the median of its repetitions, which holds up on a
// machine that other work shares (add --benchmark_enable_random_interleaving to mix the repetitions).
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace tavrine::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Pair {
        std::vector<double> command;  // microseconds per call, one entry per repetition
        std::vector<double> plain;
    };
    std::map<std::string, Pair> cases_;
};

}  // namespace tavrine::bench
