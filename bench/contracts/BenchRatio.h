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

// The arguments with --benchmark_min_time=2 added where none is given: these benchmarks run
// each case at least two seconds unless told otherwise (a smoke run asks for 0: once).
inline std::vector<char *> withMinTime(int argc, char **argv)
{
    static char fallback[] = "--benchmark_min_time=2";
    std::vector<char *> args(argv, argv + argc);
    bool given = false;
    for (int i = 1; i < argc; ++i)
        given = given || std::string(argv[i]).rfind("--benchmark_min_time=", 0) == 0;
    if (!given)
        args.push_back(fallback);
    args.push_back(nullptr);
    return args;
}

template <class App>
int RunWithRatio(int argc, char **argv, const char *first, const char *second, void (*report)(double first, double second))
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    std::vector<char *> args = withMinTime(argc, argv);
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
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
