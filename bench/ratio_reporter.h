#pragma once
// Prints the usual console report and, at the end, one line per case with the command's time against
// plain SQLite doing the same reads and writes (benchmarks named "<case>/command" and "<case>/plain").
#include <benchmark/benchmark.h>

#include <map>
#include <string>

namespace tavrine::bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Pair {
        double command = 0;
        double plain = 0;
    };
    std::map<std::string, Pair> cases_;
};

}  // namespace tavrine::bench
