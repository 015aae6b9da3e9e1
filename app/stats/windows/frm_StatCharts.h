// The two analysis charts: the material in, out and stock chart ("材料进出存分析", sixteen
// series chosen in "统计项目选择") and the payables chart ("应付帐款分析", three series
// ticked on the window). Each run groups the chosen year's daily totals by day of a month or
// by month, writes the chart data file and hands it to the chart library.
#pragma once

#include "fun_ChartData.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

// The chart library's DisplayChart; tests put a recorder here.
std::function<void()> &ChartDisplayer();

class TfrmStatChart : public QDialog {
public:
    TfrmStatChart(stats::TChartKind kind, QWidget *parent = nullptr);
    stats::TChartKind Kind;
    // One filter row per condition: check box, edit and picker, by the condition's key.
    struct FilterRow {
        QCheckBox *check = nullptr;
        QLineEdit *edit = nullptr;
        QToolButton *picker = nullptr;
    };
    QMap<QString, FilterRow> Filters;
    QCheckBox *cbx_Year = nullptr, *cbx_Month = nullptr;
    QSpinBox *SpinEdit1 = nullptr, *SpinEdit2 = nullptr;
    QList<QCheckBox *> SeriesBoxes; // the payables chart's three series
    QPushButton *btnallselect = nullptr, *btnallclear = nullptr, *btnOk = nullptr, *btnCancel = nullptr, *BitBtn1 = nullptr;

    void btnOkClick();
    void BitBtn1Click();
    // The conditions as the controls hold them.
    // Reads the chosen series, and says so when their defaults could not be kept.
    stats::TChartConditions Conditions();
    QString RightCode;

protected:
    void done(int result) override;

private:
    FilterRow addFilter(const QString &key, const QString &caption, int row);
    QString m_workBase;
};

class TfrmJCCStatChart : public TfrmStatChart {
public:
    explicit TfrmJCCStatChart(QWidget *parent = nullptr) : TfrmStatChart(stats::TChartKind::Stock, parent) {}
};

class TfrmPayAbleStatChart : public TfrmStatChart {
public:
    explicit TfrmPayAbleStatChart(QWidget *parent = nullptr) : TfrmStatChart(stats::TChartKind::Payable, parent) {}
};

// The series choice of the stock chart ("统计项目选择"): "确定" writes every box to JCCChart.
class TfrmJCCChartChoose : public QDialog {
public:
    explicit TfrmJCCChartChoose(QWidget *parent = nullptr);
    QList<QCheckBox *> boxes;
    void BitBtn1Click();
};

// The open charts, for the bill group's modal openers ("1301", "1302").
extern QPointer<TfrmJCCStatChart> frmJCCStatChart;
extern QPointer<TfrmPayAbleStatChart> frmPayAbleStatChart;
