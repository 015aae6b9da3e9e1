// The chart library Linnet: one function, linked when the program loads.
//
// DisplayChart(text) reads the chart data file "cyc.txt" of the temporary folder (GBK, CR
// LF: the number of points, the number of series, the point labels, the series names, then
// one "point|series|value" line per value) and shows the series as a line chart in a modal
// dialog. The text argument is not used. With the environment variable
// LINNET_RECORD_ONLY set, nothing is shown: the call only counts (LinnetCallCount), so runs
// without a screen stay unattended.
#pragma once

#if defined(LINNET_LIBRARY_BUILD)
#define LINNET_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define LINNET_EXPORT extern "C"
#endif

LINNET_EXPORT int DisplayChart(const char *text);
// How many times DisplayChart has been called in this process.
LINNET_EXPORT int LinnetCallCount();
