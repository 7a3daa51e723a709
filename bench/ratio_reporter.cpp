#include "ratio_reporter.h"

#include <cstdio>
#include <ostream>

namespace tavrine::bench {

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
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
        (command ? pair.command : pair.plain) = us;
    }
}

void RatioReporter::Finalize() {
    ConsoleReporter::Finalize();
    GetOutputStream().flush();
    std::printf("\n%-36s %14s %14s %8s\n", "case", "command (us)", "plain (us)", "ratio");
    for (const auto& [name, p] : cases_) {
        if (p.command <= 0 || p.plain <= 0) continue;
        std::printf("%-36s %14.1f %14.1f %8.2f\n", name.c_str(), p.command, p.plain, p.command / p.plain);
    }
}

}  // namespace tavrine::bench
