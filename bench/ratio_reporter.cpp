/*
 * Gathers timings while the console report is printed, then compares the two sides of each case.
 * ReportRuns files every measured repetition under the part of its name before the suffix, and
 * Finalize reduces those samples to medians, so it has to run after the last ReportRuns.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tavrine::bench {

namespace {

double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    // An even count averages the two middle values: 10, 20, 40, 80 gives 30.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        // Aggregate rows such as mean or stddev are skipped, or they would count as extra
        // repetitions.
        if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
        const std::string name = run.benchmark_name();
        auto slash = name.find("/command");
        const bool command = slash != std::string::npos;
        if (!command) slash = name.find("/plain");
        if (slash == std::string::npos) continue;
        // Times in microseconds per iteration, whatever unit the case reports in.
        const double us = run.GetAdjustedRealTime() * benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                          benchmark::GetTimeUnitMultiplier(run.time_unit);
        Pair& pair = cases_[name.substr(0, slash)];
        (command ? pair.command : pair.plain).push_back(us);
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    GetOutputStream().flush();
    std::printf("\n%-36s %14s %14s %8s %5s\n", "case", "command (us)", "plain (us)", "ratio", "runs");
    for (const auto& [name, p] : cases_) {
        const double command = median(p.command);
        const double plain = median(p.plain);
        // A case with only one side has a median of 0 for the other and gets no line, which also
        // prevents a division by zero.
        if (command <= 0 || plain <= 0) continue;
        std::printf("%-36s %14.1f %14.1f %8.2f %5zu\n", name.c_str(), command, plain, command / plain,
                    std::min(p.command.size(), p.plain.size()));
    }
}

}  // namespace tavrine::bench
