// The main block of a benchmark that closes with how two of its benchmarks' times compare:
// an offscreen application of kind App, the benchmarks, then report(first, second) with the
// real time per iteration of each, when both ran and the second took any time.
#pragma once

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <map>
#include <string>
#include <vector>

namespace benchratio {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

template <class App>
int RunWithRatio(int argc, char **argv, const char *first, const char *second, void (*report)(double first, double second))
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto a = reporter.times.find(first);
    const auto b = reporter.times.find(second);
    if (a != reporter.times.end() && b != reporter.times.end() && b->second > 0)
        report(a->second, b->second);
    benchmark::Shutdown();
    return 0;
}

} // namespace benchratio
