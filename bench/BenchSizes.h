// The sizes a benchmark runs at, so growth (N against 2N) is measured, not assumed:
// --sizes=a,b,... on the command line, taken out before Google Benchmark reads the rest;
// without it the benchmark's own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

inline std::vector<long> benchSizes(int &argc, char **argv, std::vector<long> defaults)
{
    static const char kFlag[] = "--sizes=";
    std::vector<long> sizes;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kFlag, sizeof(kFlag) - 1) != 0) {
            argv[out++] = argv[i];
            continue;
        }
        const char *p = argv[i] + sizeof(kFlag) - 1;
        while (*p) {
            char *end = nullptr;
            const long n = std::strtol(p, &end, 10);
            if (end == p)
                break;
            if (n > 0)
                sizes.push_back(n);
            p = *end == ',' ? end + 1 : end;
        }
    }
    argc = out;
    argv[argc] = nullptr;
    return sizes.empty() ? defaults : sizes;
}

// A single count given as --<name>=N (e.g. --lines=), taken out like --sizes=; without it
// the benchmark's own.
inline long benchCount(int &argc, char **argv, const char *flag, long defaultValue)
{
    const std::string prefix = std::string("--") + flag + "=";
    long value = defaultValue;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0)
            value = std::atol(argv[i] + prefix.size());
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return value;
}

// The most memory the process has held resident since the start or the last
// resetPeakResident(), in bytes; benchmarks print it so that memory growing with the rows
// shows beside the time. Linux keeps the mark (VmHWM) and lets a process lower it.
inline long long peakResidentBytes()
{
    std::FILE *f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    long long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::atoll(line + 6);
    std::fclose(f);
    return kb * 1024;
}

inline void resetPeakResident()
{
    if (std::FILE *f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
