/*
 * Draws the chart described by a text file in the temporary folder. DisplayChart counts the call,
 * lets readChartFile fill a ChartData, builds one line series per row of values and blocks in a
 * modal dialog until the user closes it. It returns 0 whether or not a chart was shown, so the
 * result does not tell a caller that the data was unreadable.
 */
#include "Linnet.h"

#include "Gbk.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>
#include <cstdlib>

namespace {

int g_calls = 0;

struct ChartData {
    QStringList labels, names;
    QList<QList<double>> values; // per series, per point
};

bool readChartFile(ChartData &data)
{
    QFile f(QDir(QDir::tempPath()).filePath(QStringLiteral("cyc.txt")));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = mv::fromGbk(f.readAll()).split(QStringLiteral("\r\n"));
    if (lines.size() < 4)
        return false;
    const int n = lines[0].toInt(), s = lines[1].toInt();
    data.labels = lines[2].split(QLatin1Char('|'), Qt::SkipEmptyParts);
    // The first name is dropped: "a|b|c" leaves b and c for series 1 and 2.
    data.names = lines[3].split(QLatin1Char('|'), Qt::SkipEmptyParts).mid(1);
    // Every point starts at 0, so one without a line of its own is drawn as zero.
    for (int i = 0; i < s; ++i)
        data.values.append(QList<double>(n, 0.0));
    for (int i = 4; i < lines.size(); ++i) {
        const QStringList parts = lines[i].split(QLatin1Char('|'));
        if (parts.size() != 3)
            continue;
        // The file counts from 1: "3|1|2.5" puts 2.5 at values[0][2]. Text that is no number
        // becomes 0, then -1, and the range check skips it.
        const int p = parts[0].toInt() - 1, series = parts[1].toInt() - 1;
        if (p >= 0 && p < n && series >= 0 && series < s)
            data.values[series][p] = parts[2].toDouble();
    }
    return true;
}

} // namespace

int DisplayChart(const char *)
{
    ++g_calls;
    // Widgets need a QApplication, so a program with only a QCoreApplication gets the count and no
    // dialog.
    if (std::getenv("LINNET_RECORD_ONLY") || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return 0;
    ChartData data;
    if (!readChartFile(data))
        return 0;
    auto *chart = new QChart;
    auto *axisX = new QBarCategoryAxis;
    axisX->append(data.labels);
    // A month's days do not fit side by side: they stand upright instead of turning into "…".
    if (data.labels.size() > 12)
        axisX->setLabelsAngle(-90);
    axisX->setTruncateLabels(false);
    auto *axisY = new QValueAxis;
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    // Starting both at 0 keeps the zero line within the axis.
    double low = 0, high = 0;
    for (int s = 0; s < data.values.size(); ++s) {
        auto *series = new QLineSeries;
        series->setName(data.names.value(s));
        for (int p = 0; p < data.values[s].size(); ++p) {
            // The point's index serves as x because the category axis places its labels at 0, 1, 2
            // and so on.
            series->append(p, data.values[s][p]);
            low = std::min(low, data.values[s][p]);
            high = std::max(high, data.values[s][p]);
        }
        chart->addSeries(series);
        series->attachAxis(axisX);
        series->attachAxis(axisY);
    }
    // A tenth is left free above the highest value, so 200 gives an axis up to 220. When all
    // values are 0 the range becomes 0 to 1 instead of empty.
    axisY->setRange(low, high > low ? high * 1.1 : low + 1);
    chart->legend()->setAlignment(Qt::AlignBottom);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("图表分析"));
    auto *layout = new QVBoxLayout(&dialog);
    // The view takes ownership of the chart and belongs to the dialog, so all of them go when the
    // dialog leaves scope.
    auto *view = new QChartView(chart, &dialog);
    view->setRenderHint(QPainter::Antialiasing);
    layout->addWidget(view);
    dialog.resize(960, 540);
    dialog.exec();
    return 0;
}

int LinnetCallCount()
{
    return g_calls;
}
