/*
 * Asks for the filters, period and series of a chart, has the data built from the database, writes
 * it to the chart data file and starts the display. One window class serves both charts, and Kind
 * decides which filters and buttons it gets. The chosen series travel through the settings and not
 * through the controls: they are written first, by the payables window on 确定 or by the stock
 * chart's own choice dialog, and Conditions reads them back. The display call takes no data, so
 * the file has to be written before it.
 */
#include "frm_StatCharts.h"

#include "Linnet.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The series chosen; defaults the settings file did not keep read as not chosen all the same.
// Why they were not kept is said over tellOver; a dialog whose 确定 writes the whole choice
// anyway (and says so when that is not kept) gives none, and the reason goes to the log, so the
// user is not told one fault twice.
QList<int> chosenSeries(stats::TChartKind kind, QWidget *tellOver)
{
    QString notKept;
    const QList<int> chosen = stats::ReadChosenSeries(kind, notKept);
    if (notKept.isEmpty())
        return chosen;
    if (tellOver)
        mv::showError(QStringLiteral("统计项目没有保存：") + notKept, QStringLiteral("错误"), tellOver);
    else
        qWarning().noquote() << "chart series defaults not kept:" << notKept;
    return chosen;
}

} // namespace

// Each pointer turns null by itself when its window is destroyed, so a test for null tells whether
// the chart is still open.
QPointer<TfrmJCCStatChart> frmJCCStatChart;
QPointer<TfrmPayAbleStatChart> frmPayAbleStatChart;

// The function object is made on the first call and lives on. Because a reference is returned,
// assigning to the result changes what later chart runs call.
std::function<void()> &ChartDisplayer()
{
    static std::function<void()> displayer = [] { DisplayChart(""); };
    return displayer;
}

// Finds the condition box by its object name and takes its layout for a grid without a check, so
// the constructor must have named the box and given it the grid before the first call. A FilterRow
// holds only pointers, so the returned copy and the one in Filters mean the same widgets.
TfrmStatChart::FilterRow TfrmStatChart::addFilter(const QString &key, const QString &caption, int row)
{
    auto *grid = static_cast<QGridLayout *>(findChild<QGroupBox *>(QStringLiteral("gbConditions"))->layout());
    FilterRow f;
    f.check = new QCheckBox(caption, this);
    f.edit = new QLineEdit(this);
    f.picker = new QToolButton(this);
    f.picker->setText(QStringLiteral("…"));
    grid->addWidget(f.check, row, 0);
    grid->addWidget(f.edit, row, 1);
    grid->addWidget(f.picker, row, 2);
    Filters.insert(key, f);
    return f;
}

TfrmStatChart::TfrmStatChart(stats::TChartKind kind, QWidget *parent) : QDialog(parent), Kind(kind)
{
    const bool stock = kind == stats::TChartKind::Stock;
    setWindowTitle(stock ? QStringLiteral("材料进出存分析") : QStringLiteral("应付帐款分析"));
    auto *layout = new QVBoxLayout(this);
    auto *conditions = new QGroupBox(QStringLiteral("条件"), this);
    conditions->setObjectName(QStringLiteral("gbConditions"));
    // Giving the box as parent installs the grid as its layout; addFilter fetches it from there.
    new QGridLayout(conditions);
    layout->addWidget(conditions);
    // The pickers and what of their answer goes back into the edit.
    struct Def {
        const char *key, *caption;
        std::function<QString(const QString &)> pick;
    };
    // Wraps a picker so that only part of its answer reaches the edit. From an answer "A01 Steel
    // plate", n = 1 keeps "A01" and n = 2 keeps "Steel plate".
    auto field = [](const std::function<QString(const QString &)> &pick, int n) {
        // A name (field 2) may hold spaces: it is all that follows the code.
        return [pick, n](const QString &t) {
            return n == 1 ? ExtractField(pick(t), QLatin1Char(' '), 1) : ExtractFieldsFrom(pick(t), QLatin1Char(' '), n);
        };
    };
    QList<Def> defs;
    if (stock) {
        // The position picker reads the store edit through Filters when it is clicked, because the
        // row does not exist yet while this list is made. It thus sees the store code as it stands
        // at that moment, and its answer goes into the edit whole.
        defs = {{"Clbm", "材料编码：", field(PickMaterial, 1)},
                {"Clmc", "材料名称：", field(PickMaterial, 2)},
                {"Ckbm", "仓库编码：", field(PickStoreRoom, 1)},
                {"Ckmc", "仓库名称：", field(PickStoreRoom, 2)},
                {"Cwbm", "仓位编码：",
                 [this](const QString &t) { return PickStorePosition(t, Filters.value(QStringLiteral("Ckbm")).edit->text()); }}};
    } else {
        defs = {{"bmbm", "部门编码：", field(PickDepartment, 1)}, {"csbm", "厂商编码：", field(PickSupplier, 1)}};
    }
    for (int i = 0; i < defs.size(); ++i) {
        const FilterRow f = addFilter(QString::fromLatin1(defs[i].key), QString::fromUtf8(defs[i].caption), i);
        // Copied because defs ends with the constructor, while the click handler lives as long as
        // the button.
        const auto pick = defs[i].pick;
        connect(f.picker, &QToolButton::clicked, this, [f, pick, this] {
            GuardedCall(
                [&] {
                    f.edit->setText(pick(f.edit->text()));
                    f.edit->setFocus();
                },
                this);
        });
    }
    // The position row is hidden and not left out, so its key stays in Filters and Conditions can
    // still look it up.
    if (stock && !g_bUsePosition) {
        const FilterRow &p = Filters[QStringLiteral("Cwbm")];
        p.check->hide();
        p.edit->hide();
        p.picker->hide();
    }

    auto *mode = new QGroupBox(QStringLiteral("统计方式"), this);
    auto *ml = new QHBoxLayout(mode);
    cbx_Year = new QCheckBox(QStringLiteral("年"), mode);
    SpinEdit1 = new QSpinBox(mode);
    SpinEdit1->setRange(1950, 2050);
    cbx_Month = new QCheckBox(QStringLiteral("月"), mode);
    SpinEdit2 = new QSpinBox(mode);
    SpinEdit2->setRange(1, 12);
    // The proposed year and month come by way of the database connection. Both boxes start
    // unticked, and btnOkClick asks for at least one, so the proposal counts only once its box is
    // ticked.
    const QDateTime now = GetCurrentDateTime(MainConnection());
    SpinEdit1->setValue(now.date().year());
    SpinEdit2->setValue(now.date().month());
    ml->addWidget(cbx_Year);
    ml->addWidget(SpinEdit1);
    ml->addWidget(cbx_Month);
    ml->addWidget(SpinEdit2);
    layout->addWidget(mode);

    if (!stock) {
        auto *items = new QGroupBox(QStringLiteral("统计项目"), this);
        auto *il = new QHBoxLayout(items);
        const QList<int> chosen = chosenSeries(kind, nullptr); // 确定 writes the whole choice
        const QStringList &names = stats::ChartSeriesNames(kind);
        // The place of a box in SeriesBoxes is its series number. The same number is looked up in
        // the saved choice here and used again when btnOkClick writes the ticks, so the order of
        // the names must be kept.
        for (int i = 0; i < names.size(); ++i) {
            auto *box = new QCheckBox(names[i], items);
            box->setChecked(chosen.contains(i));
            SeriesBoxes.append(box);
            il->addWidget(box);
        }
        layout->addWidget(items);
    }

    auto *buttons = new QHBoxLayout;
    btnallselect = new QPushButton(QStringLiteral("全选"), this);
    btnallclear = new QPushButton(QStringLiteral("全清"), this);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addWidget(btnallselect);
    buttons->addWidget(btnallclear);
    // The stock chart chooses its series in a separate dialog, so only it gets this button; on the
    // payables chart BitBtn1 stays null.
    if (stock) {
        BitBtn1 = new QPushButton(QStringLiteral("选项"), this);
        buttons->addWidget(BitBtn1);
        connect(BitBtn1, &QPushButton::clicked, this, [this] { GuardedCall([this] { BitBtn1Click(); }, this); });
    }
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Acts on the filter rows alone; the year and month boxes and the series boxes keep their
    // ticks.
    connect(btnallselect, &QPushButton::clicked, this, [this] {
        for (const FilterRow &f : std::as_const(Filters))
            f.check->setChecked(true);
    });
    connect(btnallclear, &QPushButton::clicked, this, [this] {
        for (const FilterRow &f : std::as_const(Filters))
            f.check->setChecked(false);
    });
    connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Made once for the window, so repeated runs from it use the same work base.
    m_workBase = stats::MakeWorkBase(g_sOperatorCode, QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
}

// With only the month ticked at 3, the result is month 3 of the current year. With only the year
// ticked at 2023, it is 2023 with month 0, which means that no single month was chosen.
stats::TChartConditions TfrmStatChart::Conditions()
{
    stats::TChartConditions c;
    c.year = cbx_Year->isChecked() ? SpinEdit1->value() : QDate::currentDate().year();
    c.month = cbx_Month->isChecked() ? SpinEdit2->value() : 0;
    // The series come from the settings, so a choice just ticked must have been written before
    // this call.
    c.series = chosenSeries(Kind, this);
    auto cond = [this](const char *key) {
        // A key that this kind of chart lacks gives a row of null pointers, which becomes a
        // default condition. That lets one list of keys serve both charts.
        const FilterRow f = Filters.value(QString::fromLatin1(key));
        return f.check ? stats::TStatCondition{f.check->isChecked(), f.edit->text()} : stats::TStatCondition{};
    };
    c.material = cond("Clbm");
    c.materialName = cond("Clmc");
    c.store = cond("Ckbm");
    c.storeName = cond("Ckmc");
    c.position = cond("Cwbm");
    c.department = cond("bmbm");
    c.supplier = cond("csbm");
    return c;
}

void TfrmStatChart::btnOkClick()
{
    if (!cbx_Year->isChecked() && !cbx_Month->isChecked()) {
        mv::showInfo(QStringLiteral("请选择统计方式"), QStringLiteral("提示"), this);
        return;
    }
    // The stock chart needs no such step, as its choice dialog has written the series already.
    if (Kind == stats::TChartKind::Payable) {
        QList<bool> chosen;
        for (QCheckBox *b : std::as_const(SeriesBoxes))
            chosen.append(b->isChecked());
        // The chart reads the choice back from the settings: one not kept would draw the old.
        if (const QString failure = stats::WriteChosenSeries(Kind, chosen); !failure.isEmpty()) {
            mv::showError(QStringLiteral("统计项目没有保存：") + failure, QStringLiteral("错误"), this);
            return;
        }
    }
    const stats::TChartConditions c = Conditions();
    if (c.series.isEmpty()) {
        mv::showInfo(QStringLiteral("统计项目没有选择！"), QStringLiteral("提示"), this);
        return;
    }
    try {
        const stats::TChartData data = stats::BuildChartData(MainConnection(), Kind, c, g_sCurPeriod, m_workBase);
        if (!data.refusal.isEmpty()) {
            // The old chart's data goes when the chosen range has none.
            const QString failure = data.emptyFile ? stats::WriteChartDataFile({}) : QString();
            // The reason for the refusal is told first, then a failure to empty the file, if there
            // was one.
            mv::showInfo(data.refusal, QStringLiteral("提示"), this);
            if (!failure.isEmpty())
                mv::showError(failure, QStringLiteral("错误"), this);
            return;
        }
        // The chart is shown only if the file was written; otherwise the display would start on
        // data that is not from this run.
        if (const QString failure = stats::WriteChartDataFile(data.fileText); !failure.isEmpty())
            mv::showError(failure, QStringLiteral("错误"), this);
        else
            ChartDisplayer()();
    } catch (const mv::DbError &) {
        // A failed run shows nothing; the window stays open.
    }
}

// The result of the dialog is not needed: it writes the choice itself, and the next 确定 reads it
// from the settings.
void TfrmStatChart::BitBtn1Click()
{
    TfrmJCCChartChoose choose(this);
    mv::execDialog(&choose);
}

// QDialog sends accept, reject and the closing of the window through here, so the exit is logged
// on each of these ways. Without a RightCode the code is looked up by the window title, which ties
// the log to the exact wording of that title.
void TfrmStatChart::done(int result)
{
    LogFunctionExit(MainConnection(), RightCode.isEmpty() ? GetRightCodeByName(MainConnection(), windowTitle()) : RightCode);
    QDialog::done(result);
}

TfrmJCCChartChoose::TfrmJCCChartChoose(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("统计项目选择"));
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("项目"), this);
    auto *grid = new QGridLayout(box);
    const QList<int> chosen = chosenSeries(stats::TChartKind::Stock, nullptr); // 确定 writes the whole choice
    const QStringList &names = stats::ChartSeriesNames(stats::TChartKind::Stock);
    for (int i = 0; i < names.size(); ++i) {
        auto *b = new QCheckBox(names[i], box);
        b->setChecked(chosen.contains(i));
        // Two boxes to a row: series 5 lands in row 2, column 1.
        grid->addWidget(b, i / 2, i % 2);
        boxes.append(b);
    }
    layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Writes the ticks in the order of the series numbers. If they cannot be kept, the dialog stays
// open with the ticks in place. A choice with nothing ticked is not refused here; the chart window
// tests for an empty list before it draws.
void TfrmJCCChartChoose::BitBtn1Click()
{
    QList<bool> chosen;
    for (QCheckBox *b : std::as_const(boxes))
        chosen.append(b->isChecked());
    if (const QString failure = stats::WriteChosenSeries(stats::TChartKind::Stock, chosen); !failure.isEmpty()) {
        mv::showError(QStringLiteral("统计项目没有保存：") + failure, QStringLiteral("错误"), this);
        return;
    }
    accept();
}
