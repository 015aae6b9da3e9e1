// The six statistics windows as a store keeper drives them, offscreen on both kinds: each
// opens from its opener with its dialog's defaults, refuses what the dialog refuses, shows
// its rows, comes to the front again without a dialog, keeps its rows when the search
// dialog is cancelled, answers its own Ctrl keys only, sorts by title where it may, keeps 过滤
// on, and logs its entry and exit.
#include "BillTestSupport.h"

#include "DBGridEh.h"
#include "MsgBox.h"
#include "frm_ListHelpUnit.h"
#include "frm_StockStatWindows.h"
#include "frm_StockWarningWindows.h"
#include "fun_InStore.h"
#include "fun_SearchPublic.h"
#include "fun_output.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

using billtest::BillDbTest;

namespace {

// Shared fixture. SetUp books two receipts dated 20230105 and installs a dialog answerer that
// stands in for the user. Tests steer it through `fill` and `cancel` and read back what it saw in
// `messages` and `dialogs`. It must be steered before the click or opener that raises the dialog,
// because the answer is worked out while that call is still running.
class StatWindows : public BillDbTest {
protected:
    // Texts of the message boxes raised so far, in order. Tests clear it before a step whose
    // messages they compare as a whole list.
    QStringList messages;
    // Captions of the modal dialogs in order, recorded before the answer is chosen, so a cancelled
    // dialog counts too.
    QStringList dialogs;
    // What the next condition dialogs do; empty: press 确定.
    std::function<void(TfrmStatCondition &)> fill;
    // Stays in force until reset: while true, condition dialogs are rejected without their dates
    // or conditions being touched.
    bool cancel = false;

    // Leaves the database with stock of two materials, 002 (5 for 50) and 001 (3 for 33), which
    // the row counts and amounts of the tests below are derived from.
    void SetUp() override
    {
        BillDbTest::SetUp();
        // The base set-up may have skipped or failed the test, and the statements below need its
        // database.
        if (HasFatalFailure() || IsSkipped())
            return;
        // These globals outlive a test, and some tests change them (g_bBatch, g_sOperatorStore),
        // so they are set anew here instead of relying on earlier values.
        g_sOperatorStore.clear();
        g_bUsePosition = true;
        g_bNegativeStock = true;
        g_sDBName = QStringLiteral("QuarnCL");
        g_bBatch = true;
        // Makes 20230101 the earliest period start. The condition dialogs refuse a begin date
        // before it, which the 2022.12.31 case relies on.
        main().run(QStringLiteral("update tbxtjzq set f_qsrq = '20230101'"));
        // Limits no stock can satisfy: quantities 5 and 3 are both above -1 and below 100, so the
        // highest-stock and the lowest-stock warning each list 2 rows.
        main().run(QStringLiteral("update tb202301_clda set f_zgkc = -1, f_zdkc = 100"));
        TInStoreRecords in;
        *in.Add() = inLine(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("A"),
                           QStringLiteral("002"), QStringLiteral("P1"), 5, 50);
        *in.Add() = inLine(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("02"), QString(), QStringLiteral("001"),
                           QStringLiteral("P2"), 3, 33);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
        // The lambda captures this fixture, so TearDown has to remove it before the fixture goes
        // away.
        mv::setDialogAnswerer([this](const mv::DialogRequest &r) {
            mv::DialogReply reply;
            if (r.kind == mv::DialogKind::MessageBox) {
                messages << r.text;
                reply.code = mv::IDOK;
            } else if (r.kind == mv::DialogKind::Modal) {
                dialogs << r.caption;
                // A modal dialog that is not a condition dialog gives a null pointer here and is
                // rejected, so an unexpected dialog shows up in `dialogs` instead of blocking the
                // run.
                auto *d = dynamic_cast<TfrmStatCondition *>(r.dialog);
                if (!d || cancel) {
                    reply.code = QDialog::Rejected;
                    return reply;
                }
                // The dialogs propose a range ending today, which would miss the January 2023
                // bills. The dates are set before `fill` runs, so a test may still replace them
                // there.
                d->SetDates(QStringLiteral("20230101"), QStringLiteral("20230131"));
                if (fill)
                    fill(*d);
                // Runs the dialog's own checks. If they refuse, the message box comes back through
                // this same answerer and the result stays Rejected, which is then what the opener
                // receives.
                d->btnOkClick();
                reply.code = d->result();
            }
            return reply;
        });
    }

    // Order matters: the answerer goes first because it points into this fixture, then the
    // windows, which would otherwise be found again by the next test's openers, and the base
    // fixture last. Deleting a window that was never opened is a delete of null and does nothing.
    void TearDown() override
    {
        mv::setDialogAnswerer({});
        delete TfrmStoreSearch::Instance().data();
        delete TfrmJCCStat::Instance().data();
        delete TfrmDepartGetStat::Instance().data();
        delete TfrmTopStockAmountWarningStat::Instance().data();
        delete TfrmBottomStockAmountWarningStat::Instance().data();
        delete TfrmQualityAssureTimeWarningStat::Instance().data();
        BillDbTest::TearDown();
    }

    // Runs a registered opener and returns the window it left in W::Instance(), or null if none
    // was created. W must be the class that this opener opens, as nothing here ties the two
    // together.
    template <class W>
    W *open(const char *opener, const QString &rightCode)
    {
        const WindowOpener o = FindWindowOpener(QString::fromLatin1(opener));
        EXPECT_TRUE(bool(o)) << opener;
        // EXPECT_TRUE does not stop the test, so a missing opener must not be called.
        if (o)
            o(rightCode);
        return W::Instance().data();
    }

    // One field of the window's rows as text, in the data set's present order, so comparing the
    // list checks the sorting as well as the content. The field must exist, since its index is
    // used unchecked.
    static QStringList column(TfrmStatResult *w, const QString &field)
    {
        QStringList v;
        const int f = w->rst.fieldIndex(field);
        for (const QVariantList &r : w->rst.rows())
            v << r[f].toString();
        return v;
    }
};

// Checks registration alone; neither chart is opened here.
TEST_P(StatWindows, TheChartsOfTheStockBillGroupRegisterWithTheStatistics)
{
    RegisterStatWindows();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenStockChartForm")));
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenPayableChartForm")));
}

// The six statistics of the menu, one row each.
struct StatOpener {
    const char *name; // the opener
    // Handed to the opener as its right code.
    const char *right;
    // Expected caption of the condition dialog. It holds Chinese text, hence fromUtf8 where it is
    // compared.
    const char *dialog;
    // Each window class has its own static Instance(), so a captureless lambda per row brings them
    // to one common pointer type.
    TfrmStatResult *(*instance)();
    // Rows the search finds in SetUp's data. 0 also means that the message for an empty result is
    // expected.
    int rows;
};

// The requisition statistic expects 0 rows because SetUp books receipts and no issues; the other
// five find the two materials received.
const StatOpener kStatOpeners[] = {
    {"OpenStoreSearchForm", "0303", "库存材料查询条件", []() -> TfrmStatResult * { return TfrmStoreSearch::Instance().data(); }, 2},
    {"OpenJCCStatForm", "0401", "材料进出存统计查询条件", []() -> TfrmStatResult * { return TfrmJCCStat::Instance().data(); }, 2},
    {"OpenDepartGetStatForm", "0402", "部门领料统计查询条件", []() -> TfrmStatResult * { return TfrmDepartGetStat::Instance().data(); }, 0},
    {"OpenTopStockWarningForm", "0403", "最高库存预警查询条件",
     []() -> TfrmStatResult * { return TfrmTopStockAmountWarningStat::Instance().data(); }, 2},
    {"OpenBottomStockWarningForm", "0404", "最低库存预警查询条件",
     []() -> TfrmStatResult * { return TfrmBottomStockAmountWarningStat::Instance().data(); }, 2},
    {"OpenQualityAssureWarningForm", "0405", "保质期预警查询条件",
     []() -> TfrmStatResult * { return TfrmQualityAssureTimeWarningStat::Instance().data(); }, 2},
};

// A suite of its own, so that the table rows multiply this one test and not the tests of
// StatWindows.
class StatOpeners : public StatWindows {};

// One pass through a window's life: open with a dialog, open again without one, search with a
// cancelled dialog, close. The counts in `dialogs` build on each other, so the steps cannot be
// reordered.
TEST_P(StatOpeners, EachStatisticOpensSearchesAndComesBackToTheFront)
{
    RegisterStatWindows();
    const StatOpener &c = mvtest::currentRow(kStatOpeners);
    // Goes through the opener on each call, as the menu would, so that calling it twice tests the
    // return to an existing window.
    auto window = [&] {
        const WindowOpener o = FindWindowOpener(QString::fromLatin1(c.name));
        EXPECT_TRUE(bool(o));
        if (o)
            o(QString::fromLatin1(c.right));
        return c.instance();
    };
    TfrmStatResult *w = window();
    // On failure the collected messages and captions are printed, since a refusal by the dialog
    // would be the likely reason for having no window. An empty result still leaves a window, as
    // the requisition row with 0 rows requires.
    ASSERT_TRUE(w) << messages.join(QLatin1Char('/')).toStdString() << " " << dialogs.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(dialogs, QStringList{QString::fromUtf8(c.dialog)});
    EXPECT_EQ(w->rst.recordCount(), c.rows);
    EXPECT_EQ(messages, c.rows ? QStringList() : QStringList{QStringLiteral("没有符合条件的记录")});
    // Again: the same window, no dialog.
    EXPECT_EQ(window(), w);
    // Still one: the second opening raised no dialog.
    EXPECT_EQ(dialogs.size(), 1);
    // 查询 with a cancelled dialog keeps rows and conditions.
    cancel = true;
    w->btnSearch->click();
    cancel = false;
    EXPECT_EQ(w->rst.recordCount(), c.rows);
    // The cancelled dialog was shown, so it is counted even though the rows did not change.
    EXPECT_EQ(dialogs.size(), 2);
    w->close();
    // One row with an exit time, although the opener ran twice: coming back to the front must not
    // add a second entry that gets completed.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_tcsj <> ''")), 1);
}

// Each case breaks one rule, and the last breaks none. The dialogs are built directly and never
// shown; pressing 确定 is a call to btnOkClick, and refusals arrive in `messages`.
TEST_P(StatWindows, TheDialogRefusesWhatTheFrameRefuses)
{
    struct Case {
        const char *begin, *end;
        const char *operatorStore;
        bool storeTicked;
        // Null means that the dialog must accept and stay silent.
        const char *message;
    } cases[] = {{"2023.02.30", "2023.03.01", "", false, "开始日期错误"},
                 {"2023.01.01", "2023.13.01", "", false, "结束日期错误"},
                 {"2022.12.31", "2023.01.31", "", false, "开始日期不能小于首期的起始日期"},
                 {"2023.02.01", "2023.01.31", "", false, "开始日期不能大于结束日期"},
                 {"2023.01.01", "2023.01.01", "02", false, "选择的仓库不在操作员所属仓库范围之内,请重新选择仓库"},
                 {"2023.01.01", "2023.01.31", "02", true, nullptr}};
    for (const Case &c : cases) {
        messages.clear();
        // Must be set before the dialog is constructed, which is when the store condition gets
        // ticked for an operator bound to a store; the next check shows that default.
        g_sOperatorStore = QString::fromLatin1(c.operatorStore);
        TfrmJCCStatCondition d;
        EXPECT_EQ(d.Check(QStringLiteral("Ckbm"))->isChecked(), !g_sOperatorStore.isEmpty());
        d.edtBeginDate->setText(QString::fromLatin1(c.begin));
        d.edtEndDate->setText(QString::fromLatin1(c.end));
        // Overrides the default tick. With operator store 02 the unticked condition is refused, as
        // it would cover all stores, while the ticked one is accepted.
        d.Check(QStringLiteral("Ckbm"))->setChecked(c.storeTicked);
        d.btnOkClick();
        EXPECT_EQ(d.result(), c.message ? QDialog::Rejected : QDialog::Accepted) << c.begin;
        EXPECT_EQ(messages, c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.begin;
    }
    g_sOperatorStore.clear();
    TfrmDepartGetStatCondition d;
    // Selecting all ticks the conditions but leaves the grouping boxes alone, since grouping
    // changes the shape of the result and not which rows are found.
    d.btnallselectClick();
    EXPECT_TRUE(d.Check(QStringLiteral("Xmmc"))->isChecked());
    EXPECT_FALSE(d.chbGroupByProj->isChecked());
    d.btnallclearClick();
    EXPECT_FALSE(d.Check(QStringLiteral("Bmbm"))->isChecked());

    // A name picked from a list is taken whole, spaces and all; the code alone before it.
    mv::setDialogAnswerer([](const mv::DialogRequest &r) {
        mv::DialogReply reply;
        // Replaces the fixture's answerer for the rest of this test: a list dialog returns the
        // same picked line each time, and other dialogs are rejected.
        auto *list = dynamic_cast<TfrmListHelp *>(r.dialog);
        if (list)
            list->PickedText = QStringLiteral("02 辅 料 库");
        reply.code = list ? QDialog::Accepted : QDialog::Rejected;
        return reply;
    });
    TfrmJCCStatCondition picked;
    // Both pickers get "02 辅 料 库" and must split it at the first space: the code is "02" and the
    // name "辅 料 库". Splitting at each space would cut the name down to "辅".
    picked.PickerClick(QStringLiteral("Ckmc"));
    picked.PickerClick(QStringLiteral("Ckbm"));
    EXPECT_EQ(picked.Edit(QStringLiteral("Ckmc"))->text(), QStringLiteral("辅 料 库"));
    EXPECT_EQ(picked.Edit(QStringLiteral("Ckbm"))->text(), QStringLiteral("02"));
}

// The usual proposal runs from the first of the month to today. If the earliest period starts
// later than that first, the proposal must start with the period, or the dialog would refuse its
// own default.
TEST_P(StatWindows, TheProposedRangeIsAcceptedInTheFirstMonthToo)
{
    // Dotted text such as 2024.05.17: its first 8 characters plus "01" give 2024.05.01, the begin
    // expected in a later month.
    const QString today = GetTodayText(MainConnection());
    struct Case {
        const char *name;
        QString firstStart; // "YYYYMMDD" of the earliest period
        QString begin;      // proposed
    } cases[] = {
        {"first month", NormalizeDateText(today, QStringLiteral(".")), today},
        {"a later month", QStringLiteral("20230101"), today.left(8) + QStringLiteral("01")},
    };
    for (const Case &k : cases) {
        main().run(QStringLiteral("update tbxtjzq set f_qsrq = ?"), {k.firstStart});
        // Built after the update, so that the dialogs see the period start of this case.
        std::unique_ptr<TfrmStatCondition> dialogs[] = {std::make_unique<TfrmJCCStatCondition>(),
                                                        std::make_unique<TfrmDepartGetStatCondition>()};
        for (auto &d : dialogs) {
            messages.clear();
            // The proposal is read only after showing, and the button is then clicked with the
            // mouse, so the default passes through the same path a user takes.
            d->show();
            EXPECT_EQ(d->edtBeginDate->text(), k.begin) << k.name;
            EXPECT_EQ(d->edtEndDate->text(), today) << k.name;
            // 确定 takes the proposal as it stands.
            QTest::mouseClick(d->btnOk, Qt::LeftButton);
            EXPECT_EQ(d->result(), QDialog::Accepted) << k.name << " " << d->windowTitle().toStdString();
            EXPECT_EQ(messages, QStringList()) << k.name;
        }
    }
}

// One long session in the same window. The sort order, the filter and the inserted row carry over
// from step to step, so the expected counts depend on the order of the steps.
TEST_P(StatWindows, KeysSortingFilterAndQuotesInTheResultWindows)
{
    RegisterStatWindows();
    // Limits the search to names with 材料; both received materials pass, as the sorted lists below
    // show.
    fill = [](TfrmStatCondition &d) {
        d.Check(QStringLiteral("Clmc"))->setChecked(true);
        d.Edit(QStringLiteral("Clmc"))->setText(QStringLiteral("材料"));
    };
    TfrmJCCStat *jcc = open<TfrmJCCStat>("OpenJCCStatForm", "0401");
    ASSERT_TRUE(jcc);
    EXPECT_EQ(jcc->lblDateRange->text(), QStringLiteral("2023年01月01日  至  2023年01月31日"));
    EXPECT_EQ(jcc->lblStore->text(), QStringLiteral("所有仓库"));
    // Sorting by the material's title, up then down.
    const int clbm = 2;
    // Calls the handler directly; the test after this one clicks the real header.
    jcc->dbgViewTitleBtnClick(clbm);
    EXPECT_EQ(column(jcc, "f_clbm"), (QStringList{"001", "002"}));
    jcc->dbgViewTitleBtnClick(clbm);
    EXPECT_EQ(column(jcc, "f_clbm"), (QStringList{"002", "001"}));

    // 过滤 stays on: a key of all zeros is hidden now and in the next run.
    main().run(QStringLiteral("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm) values('01','Z','003')"));
    jcc->btnSearch->click();
    // The new row has a key but no quantities or amounts, and it counts as long as the filter is
    // off.
    EXPECT_EQ(jcc->rst.recordCount(), 3);
    jcc->ExtraButton->click();
    EXPECT_EQ(jcc->rst.recordCount(), 2);
    // A new search reads all three rows again. Getting 2 shows that the filter is applied to the
    // fresh rows too, not just to those present when the button was pressed.
    jcc->btnSearch->click();
    EXPECT_EQ(jcc->rst.recordCount(), 2);

    // A quote is a character of the name like any other.
    messages.clear();
    fill = [](TfrmStatCondition &d) {
        d.Check(QStringLiteral("Clmc"))->setChecked(true);
        // No material has such a name, so the proper answer is the message for an empty result. A
        // quote that ended the SQL string early would give a database error instead.
        d.Edit(QStringLiteral("Clmc"))->setText(QStringLiteral("材'料%"));
    };
    jcc->btnSearch->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("没有符合条件的记录")});

    // Ctrl+C/V/X here; Ctrl+E/Y/W in the requisition window.
    EXPECT_FALSE(jcc->FormKeyDown(Qt::Key_W, Qt::ControlModifier));
    EXPECT_FALSE(jcc->FormKeyDown(Qt::Key_X, Qt::NoModifier));
    EXPECT_TRUE(jcc->FormKeyDown(Qt::Key_X, Qt::ControlModifier));
    EXPECT_FALSE(jcc->isVisible());
    // The requisition window gets the dates alone, without the odd name condition set above.
    fill = {};
    TfrmDepartGetStat *dept = open<TfrmDepartGetStat>("OpenDepartGetStatForm", "0402");
    ASSERT_TRUE(dept);
    EXPECT_FALSE(dept->FormKeyDown(Qt::Key_X, Qt::ControlModifier));
    EXPECT_EQ(dept->btnExit->toolTip(), QStringLiteral("Ctrl+X"));
    EXPECT_TRUE(dept->FormKeyDown(Qt::Key_W, Qt::ControlModifier));
    EXPECT_FALSE(dept->isVisible());
}

// Goes through real mouse clicks, so it covers the header's own handling together with the
// window's sorting.
TEST_P(StatWindows, ATitleClickSortsAndMarksItsColumn)
{
    RegisterStatWindows();
    TfrmJCCStat *jcc = open<TfrmJCCStat>("OpenJCCStatForm", "0401");
    ASSERT_TRUE(jcc);
    QHeaderView *header = jcc->dbgView->horizontalHeader();
    // Grid position of a field's column, or -1 if the grid has none.
    auto columnOf = [&](const char *field) {
        for (int i = 0; i < jcc->dbgView->ColumnCount(); ++i)
            if (jcc->dbgView->Column(i)->FieldName == QLatin1String(field))
                return i;
        return -1;
    };
    struct Step {
        const char *clicked;
        Qt::SortOrder order; // of the marker, which stays on 材料编码
        QStringList materials;
    } steps[] = {
        {"f_clbm", Qt::AscendingOrder, {"001", "002"}},
        {"f_clbm", Qt::DescendingOrder, {"002", "001"}},
        {"f_ckmc", Qt::DescendingOrder, {"002", "001"}}, // a title that does not sort
    };
    EXPECT_FALSE(header->isSortIndicatorShown());
    for (const Step &k : steps) {
        // A header with clickable sections moves its marker to the clicked section by itself. The
        // third step therefore checks that a click on a title that does not sort leaves rows,
        // marker and direction as they were.
        const int c = columnOf(k.clicked);
        ASSERT_GE(c, 0);
        // The click goes to the viewport, which is where a header receives its mouse events, and
        // to the middle of the section, away from the edges that start a resize.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2));
        EXPECT_EQ(column(jcc, "f_clbm"), k.materials) << k.clicked;
        EXPECT_TRUE(header->isSortIndicatorShown()) << k.clicked;
        EXPECT_EQ(header->sortIndicatorSection(), columnOf("f_clbm")) << k.clicked;
        EXPECT_EQ(header->sortIndicatorOrder(), k.order) << k.clicked;
    }
}

// Needs no database, hence a plain TEST.
TEST(StatWait, TheWaitBoxShowsARunningSearchPicture)
{
    TfrmSearchWait wait;
    wait.show();
    ASSERT_TRUE(wait.aniSearch);
    EXPECT_TRUE(wait.aniSearch->isVisible());
    EXPECT_TRUE(wait.aniSearch->Running());
    // The starting frame is not assumed to be 0. The picture moves on while events are processed,
    // so the wait below polls until the frame differs from this one.
    const int first = wait.aniSearch->Frame();
    QTRY_VERIFY_WITH_TIMEOUT(wait.aniSearch->Frame() != first, 5000);
    EXPECT_EQ(wait.lblWait->text(), QStringLiteral("正在查询请稍候........"));
}

// Builds the window directly, with dates as fields and no dialog, to look at the grid after a
// detail run and after a run by department.
TEST_P(StatWindows, RequisitionGroupingsShowTheirColumnsAndTheRoundedCostTotal)
{
    ToutStoreRecords out;
    *out.Add() = outLine(QStringLiteral("00000001"), QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("A"),
                         QStringLiteral("001"), QStringLiteral("P1"), 1, 10.004);
    *out.Add() = outLine(QStringLiteral("00000001"), QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("A"),
                         QStringLiteral("002"), QStringLiteral("P1"), 1, 10.004);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());
    g_bCostWithTax = false;
    g_iAmountDecimals = 2;
    TfrmDepartGetStat w;
    w.BeginDate = QStringLiteral("20230101");
    w.EndDate = QStringLiteral("20230131");
    // Looks a column up by its title. It returns false for a hidden column and also for a title
    // the grid does not have.
    auto visible = [&](const QString &caption) {
        for (int i = 0; i < w.dbgView->ColumnCount(); ++i)
            if (w.dbgView->Column(i)->Title.Caption == caption)
                return w.dbgView->Column(i)->Visible();
        return false;
    };
    w.Run();
    EXPECT_EQ(w.rst.recordCount(), 2);
    EXPECT_TRUE(visible(QStringLiteral("材料编码")));
    const int cost = 8;
    // Each cost of 10.004 is rounded to 10.00 before adding, giving 20.00. Adding first would give
    // 20.008 and show 20.01, which would not agree with the rows above it.
    EXPECT_EQ(w.dbgView->FooterText(cost), QStringLiteral("20.00"));
    w.ByDepartment = true;
    w.Run();
    // Both issues belong to one department, so they fall together into one row, and the key
    // columns that no longer apply are hidden.
    EXPECT_EQ(w.rst.recordCount(), 1);
    EXPECT_FALSE(visible(QStringLiteral("材料编码")));
    EXPECT_FALSE(visible(QStringLiteral("项目编码")));
    EXPECT_TRUE(visible(QStringLiteral("部门编码")));
}

// Runs five searches in one window with changing groupings and conditions, so that a total or
// label left over from the search before would be noticed.
TEST_P(StatWindows, RequisitionFootersTotalTheRowsShownAfterEverySearch)
{
    ToutStoreRecords out;
    *out.Add() = outLine(QStringLiteral("00000001"), QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("A"),
                         QStringLiteral("001"), QStringLiteral("P1"), 2, 15526);
    *out.Add() = outLine(QStringLiteral("00000001"), QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("A"),
                         QStringLiteral("002"), QStringLiteral("P1"), 3, 10.004);
    // Same material as the line before but another department, so that grouping by department
    // gives 2 rows and the detail gives 3.
    ToutStoreRecord other = outLine(QStringLiteral("00000001"), QStringLiteral("20230106"), QStringLiteral("01"), QStringLiteral("A"),
                                    QStringLiteral("002"), QStringLiteral("P1"), 1, 4.5);
    other.f_bmbm = QStringLiteral("02");
    *out.Add() = other;
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());
    g_bCostWithTax = false;
    g_iAmountDecimals = 2;
    RegisterStatWindows();

    // The footers as the grid shows and prints them, by column title.
    auto footers = [](TfrmDepartGetStat *w) {
        QMap<QString, QString> f;
        const QStringList texts = w->dbgView->FooterTexts();
        for (int i = 0; i < w->dbgView->ColumnCount(); ++i)
            if (w->dbgView->Column(i)->Visible())
                f[w->dbgView->Column(i)->Title.Caption] = texts.value(i);
        return f;
    };
    // Worked totals: all three lines cost 15526 + 10.004 + 4.5, shown as 15540.50, for 2 + 3 + 1 =
    // 6 units. Material 002 alone is 10.004 + 4.5, shown as 14.50, for 4 units.
    struct Step {
        const char *name;
        bool byDepartment, byProject;
        const char *material; // the material condition, or none
        int rows;
        const char *quantity, *cost;
    } steps[] = {
        {"detail of one material", false, false, "001", 1, "2", "15526.00"},
        {"by department", true, false, nullptr, 2, "6", "15540.50"},
        {"by cost item", false, true, "002", 1, "4", "14.50"},
        {"both", true, true, nullptr, 2, "6", "15540.50"},
        {"detail", false, false, nullptr, 3, "6", "15540.50"},
    };
    TfrmDepartGetStat *w = nullptr;
    for (const Step &k : steps) {
        // Sets each box both ways, so nothing depends on what a dialog starts with. Capturing k by
        // reference holds because the search runs within the same pass of the loop.
        fill = [&k](TfrmStatCondition &d) {
            auto &dialog = static_cast<TfrmDepartGetStatCondition &>(d);
            dialog.chbGroupByDptmt->setChecked(k.byDepartment);
            dialog.chbGroupByProj->setChecked(k.byProject);
            d.Check(QStringLiteral("Clbm"))->setChecked(k.material != nullptr);
            d.Edit(QStringLiteral("Clbm"))->setText(k.material ? QString::fromLatin1(k.material) : QString());
        };
        // The first step opens the window through its opener; later steps reach the dialog with
        // Ctrl+Q on the grid, so the same window is searched again.
        if (!w) {
            w = open<TfrmDepartGetStat>("OpenDepartGetStatForm", "0402");
            ASSERT_TRUE(w);
        } else {
            QTest::keyClick(w->dbgView, Qt::Key_Q, Qt::ControlModifier);
        }
        ASSERT_EQ(w->rst.recordCount(), k.rows) << k.name;
        const QMap<QString, QString> f = footers(w);
        EXPECT_EQ(f.value(QStringLiteral("出库成本")), QString::fromLatin1(k.cost)) << k.name;
        // Compared as a number, because this test does not fix how many decimals the quantity
        // shows.
        EXPECT_NEAR(f.value(QStringLiteral("出库数量")).toDouble(), QString::fromLatin1(k.quantity).toDouble(), 1e-9) << k.name;
        // Unit prices are not added up; the first key column shown says what the row is.
        EXPECT_EQ(f.value(QStringLiteral("单价")), QString()) << k.name;
        EXPECT_EQ(f.value(k.byDepartment || !k.byProject ? QStringLiteral("部门编码") : QStringLiteral("项目编码")),
                  QStringLiteral("合    计"))
            << k.name;
        // Exactly one label: when the grouping changes, the label moves to another key column and
        // must not stay behind in the old one.
        EXPECT_EQ(f.values().count(QStringLiteral("合    计")), 1) << k.name;
    }
}

TEST_P(StatWindows, StockOnHandShowsNoAmountWithoutQuantityButSumsIt)
{
    // Without batches the search reads tb202301_clyhj, the table the extra row goes into.
    g_bBatch = false;
    g_iAmountDecimals = 2;
    // An opening amount of 5.5 with a quantity of 0: the case where the row and the footer must
    // differ.
    main().run(QStringLiteral("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje) values('01','Z','003',0,5.5)"));
    TfrmStoreSearch w;
    w.BeginDate = QStringLiteral("20230101");
    w.EndDate = QStringLiteral("20230131");
    w.Run();
    ASSERT_EQ(w.rst.recordCount(), 3);
    int amount = -1;
    for (int i = 0; i < w.dbgView->ColumnCount(); ++i)
        if (w.dbgView->Column(i)->FieldName == QLatin1String("f_qmje"))
            amount = i;
    ASSERT_GE(amount, 0);
    QStringList shown;
    // Code and amount are joined and then sorted, so the check does not depend on the order of the
    // rows.
    for (int r = 0; r < w.dbgView->RecordCount(); ++r)
        shown << w.dbgView->FieldValue(r, QStringLiteral("f_clbm")).toString() + QLatin1Char('=') + w.dbgView->DisplayText(r, amount);
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("001=33.00"), QStringLiteral("002=50.00"), QStringLiteral("003=0.00")}));
    // 33 + 50 + 5.5 = 88.5: the footer adds the stored amounts, including the one shown as 0.00.
    EXPECT_NEAR(w.dbgView->FooterText(amount).toDouble(), 88.5, 1e-9);
    // The first argument is the quantity, the second the amount. Below 0.01 in size the quantity
    // counts as none; at -0.01 the amount is shown, so negative stock keeps its figure.
    EXPECT_EQ(rstf_qmjeGetText(-0.009, 7), QStringLiteral("0.00"));
    EXPECT_EQ(rstf_qmjeGetText(-0.01, 7), QStringLiteral("7.00"));
}

// 材料进出存统计 with a total wider than its column: the column grows, and the footer draws
// the whole figure, not "1010750.00" for 11010750.00; the last price and the plan cost show
// their decimals, as they print.
TEST_P(StatWindows, ATotalWiderThanItsColumnIsDrawnWhole)
{
    TfrmJCCStat w;
    // Rows are handed straight to ShowRows, without a search. The values stand in the order of the
    // field names, and the two amounts add up to 11010750.
    stats::TStatRows rows;
    rows.fields = {QStringLiteral("f_ckbm"), QStringLiteral("f_clbm"), QStringLiteral("f_clmc"),
                   QStringLiteral("f_rkje"), QStringLiteral("f_zhjj"), QStringLiteral("f_jhcb")};
    rows.rows = {{QStringLiteral("01"), QStringLiteral("001"), QStringLiteral("材料001"), 10000000.0, 12.5, 3.0},
                 {QStringLiteral("01"), QStringLiteral("002"), QStringLiteral("材料002"), 1010750.0, 4.0, 0.25}};
    // Starts at -1, and the loop keeps an index once found, because a column that does not match
    // passes the old value on.
    int amount = -1, lastPrice = -1, planCost = -1;
    for (int i = 0; i < w.dbgView->ColumnCount(); ++i) {
        const QString f = w.dbgView->Column(i)->FieldName;
        amount = f == QLatin1String("f_rkje") ? i : amount;
        lastPrice = f == QLatin1String("f_zhjj") ? i : lastPrice;
        planCost = f == QLatin1String("f_jhcb") ? i : planCost;
    }
    ASSERT_GE(amount, 0);
    w.dbgView->Column(amount)->SetWidth(40); // as a narrow saved layout leaves it
    w.ShowRows(rows);
    const QString total = w.dbgView->FooterText(amount);
    EXPECT_EQ(total, QStringLiteral("11010750.00"));
    EXPECT_EQ(w.dbgView->DisplayText(0, lastPrice), QStringLiteral("12.50"));
    EXPECT_EQ(w.dbgView->DisplayText(1, planCost), QStringLiteral("0.25"));

    // Only the columns up to the amount, so that it stands in the view.
    for (int i = 0; i < w.dbgView->ColumnCount(); ++i)
        w.dbgView->Column(i)->SetVisible(i == 0 || i == amount);
    w.resize(900, 400);
    w.show();
    // Lets the layout settle, as the widths and positions measured below are not final before
    // that.
    QCoreApplication::processEvents();
    TDBGridEh *grid = w.dbgView;
    const QFontMetrics metrics(grid->font());
    // The column set to 40 pixels must have grown to the text plus 6 pixels of room.
    EXPECT_GE(grid->columnWidth(amount), metrics.horizontalAdvance(total) + 6);
    const QImage drawn = grid->grab().toImage();
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    // The footer lies directly under the viewport. QRect::bottom() is the last row inside, hence
    // the + 1.
    const int top = grid->viewport()->geometry().bottom() + 1;
    const int left = grid->frameWidth() + grid->viewport()->x() + grid->horizontalHeader()->sectionViewportPosition(amount);
    const int right = left + grid->columnWidth(amount) - 1;
    // First and last pixel column with dark ink, -1 while none is found. The scan goes left to
    // right and stays inside the cell's borders, so grid lines are not taken for digits.
    int inkLeft = -1, inkRight = -1;
    for (int x = left + 1; x < right; ++x)
        for (int y = top + 2; y < top + rowHeight - 1 && y < drawn.height(); ++y)
            if (qGray(drawn.pixel(x, y)) < 96) {
                inkLeft = inkLeft < 0 ? x : inkLeft;
                inkRight = x;
            }
    ASSERT_GE(inkLeft, 0) << "the footer shows its total";
    // A right-aligned figure too wide for its cell loses its leading digits, and the ink then
    // starts right at the cell's edge.
    EXPECT_GT(inkLeft, left + 3) << "the first digit stands clear of the cell's edge";
    // The second check on a lost digit: the ink must be as wide as the whole text, with 2 pixels
    // allowed for faint edges.
    EXPECT_GE(inkRight - inkLeft + 1, metrics.tightBoundingRect(total).width() - 2) << "every digit is drawn";
}

TEST_P(StatWindows, AShelfLifeCopyThatFailsSaysSoAndKeepsTheRows)
{
    RegisterStatWindows();
    TfrmQualityAssureTimeWarningStat *w = open<TfrmQualityAssureTimeWarningStat>("OpenQualityAssureWarningForm", "0405");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rst.recordCount(), 2);
    // The window has already searched once with this table, so the failure hits a window that has
    // rows to keep.
    main().run(QStringLiteral("drop table tb202301_clypc"));
    messages.clear();
    w->btnSearch->click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("初始化数据出错")});
    EXPECT_EQ(w->rst.recordCount(), 2);
    // The failed run must have ended its transaction, or later statements on this connection would
    // fall into it.
    EXPECT_FALSE(main().inTransaction());
}

// A search the database fails (its period totals table gone) tells the user in plain words,
// never in the driver's; the window keeps the rows it showed.
TEST_P(StatWindows, ASearchTheDatabaseFailsSaysSoInPlainWords)
{
    RegisterStatWindows();
    struct Case {
        const char *opener;
        const char *right;
        std::function<TfrmStatResult *()> window;
        // Renamed away to make the search fail. The first window's table depends on g_bBatch, and
        // the second reads tb202301_clyhj.
        QString totals; // the period totals the search reads
    };
    const Case cases[] = {
        {"OpenStoreSearchForm", "0303", []() -> TfrmStatResult * { return TfrmStoreSearch::Instance().data(); },
         g_bBatch ? QStringLiteral("tb202301_clypc") : QStringLiteral("tb202301_clyhj")},
        {"OpenJCCStatForm", "0401", []() -> TfrmStatResult * { return TfrmJCCStat::Instance().data(); }, QStringLiteral("tb202301_clyhj")},
    };
    for (const Case &c : cases) {
        FindWindowOpener(QString::fromLatin1(c.opener))(QString::fromLatin1(c.right));
        TfrmStatResult *w = c.window();
        ASSERT_TRUE(w) << c.opener;
        // Taken before the failure; it must be above 0, or keeping the rows would prove nothing.
        const int shown = w->rst.recordCount();
        ASSERT_GT(shown, 0) << c.opener;
        // Renamed and not dropped, so that it can be put back unchanged for the next case.
        main().run(QStringLiteral("alter table ") + c.totals + QStringLiteral(" rename to kept_totals"));
        messages.clear();
        w->btnSearch->click();
        EXPECT_EQ(messages, QStringList{QStringLiteral("查询出错")}) << c.opener;
        EXPECT_EQ(w->rst.recordCount(), shown) << c.opener;
        // Checked before the rename back, which would otherwise run inside the transaction the
        // failed search left open.
        EXPECT_FALSE(main().inTransaction());
        main().run(QStringLiteral("alter table kept_totals rename to ") + c.totals);
    }
}

} // namespace

MORVANE_DB_SUITE(StatWindows);
// Takes the table too, since the test of StatOpeners picks its row from kStatOpeners.
MORVANE_DB_ROWS(StatOpeners, kStatOpeners);

// Below the namespace's suite: a grid with a footer scrolled to its end shows its title row
// and its last row above the footer.
TEST(StatGrid, TheFooterHidesNeitherTitlesNorTheLastRow)
{
    // Declared before the grid, so it is destroyed after it; the grid is given a pointer to it.
    TDataSet data;
    QList<QVariantList> rows;
    for (int i = 0; i < 50; ++i)
        rows.append({QString::number(i), double(i)});
    data.assign({QStringLiteral("f_clbm"), QStringLiteral("f_sl")}, rows);
    TDBGridEh grid;
    grid.AddColumn(QStringLiteral("f_clbm"), QStringLiteral("材料编码"));
    grid.AddColumn(QStringLiteral("f_sl"), QStringLiteral("数量"))->Footer.ValueType = fvtSum;
    grid.SetFooterRowCount(1);
    grid.SetSumListActive(true);
    grid.SetDataSet(&data);
    // Far too low for 50 rows, so the grid has to scroll.
    grid.resize(300, 240);
    grid.show();
    QCoreApplication::processEvents();
    EXPECT_GT(grid.horizontalHeader()->height(), 0);
    EXPECT_GE(grid.viewport()->geometry().top(), grid.horizontalHeader()->geometry().bottom());
    grid.scrollToBottom();
    QCoreApplication::processEvents();
    // visualRect is in viewport coordinates and the footer lies outside the viewport, so a last
    // row that ends within the viewport's height is not covered by the footer.
    const QRect last = grid.visualRect(grid.model()->index(49, 0));
    EXPECT_TRUE(last.isValid());
    EXPECT_LE(last.bottom(), grid.viewport()->height());
}
