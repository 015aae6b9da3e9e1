// The two analysis charts without windows: the chosen year's daily totals copied into a
// work table, grouped by day of a month or by month of the year with the code filters, and
// the chart data file cyc.txt (GBK, CR LF) that the chart library reads.
#pragma once

#include "fun_StatSearch.h"

namespace stats {

enum class TChartKind { Stock, Payable };

// The series of a chart in their fixed order: names (also the registry value names and the
// check box captions) and columns.
const QStringList &ChartSeriesNames(TChartKind kind);
const QStringList &ChartSeriesColumns(TChartKind kind);

struct TChartConditions {
    int year = 0;
    int month = 0;     // 1..12: one point per day of that month; 0: per month
    QList<int> series; // indexes into the series, in series order
    // Stock: store room, store-room name, position, material, material name.
    // Payables: supplier, department.
    TStatCondition store, storeName, position, material, materialName, supplier, department;
};

// What a run gives: the refusal to show, or the file's text.
struct TChartData {
    QString refusal; // empty when the file text was made
    QByteArray fileText;
    // The year has periods but the query found no row: the file is emptied all the same.
    bool emptyFile = false;
};

// The periods of the year, the copy and the grouping, inside a transaction that is rolled
// back. Refusals: "你选择所在的年内没有任何期的数据！", "没有任何数据,不能图象输出！". Throws.
TChartData BuildChartData(mv::Connection &conn, TChartKind kind, const TChartConditions &conditions, const QString &currentPeriod,
                          const QString &workBase);

// The registry's choice of series (key "JCCChart" or "PayChart", one integer per series
// name, 1 chosen): the chosen indexes in series order. The missing values are written as 0,
// all in one change; notKept says why they were not (the settings file's fault), and is empty
// otherwise. A missing value reads as not chosen either way.
QList<int> ReadChosenSeries(TChartKind kind, QString &notKept);
// Writes the choice, every series or none. Empty when it was written, else why not in the
// user's words (a full disk); the choice is then as it was.
[[nodiscard]] QString WriteChosenSeries(TChartKind kind, const QList<bool> &chosen);

// The file's text from the grouped rows (point key "01".. and the series' sums in order).
QByteArray ChartFileText(TChartKind kind, const TChartConditions &conditions, const QList<QPair<QString, QList<double>>> &points);

// The temporary folder followed by "cyc.txt".
QString GetChartDataFileName();
// Replaces the file with the text: the new file is written whole beside it and only then
// takes its place. Empty when done; else why not in the user's words (a full disk), and the
// file that was there stays as it was.
[[nodiscard]] QString WriteChartDataFile(const QByteArray &text);

} // namespace stats
