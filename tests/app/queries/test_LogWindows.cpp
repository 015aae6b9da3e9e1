// The operation-log window (today's rows at opening, a range ending on the last day of a
// closed period, clearing across periods in one transaction after asking, open rows kept)
// and the period list.
#include "QueryTestSupport.h"

#include "DBGridEh.h"
#include "MDISearchForm.h"
#include "frm_logsearch.h"
#include "fun_OperationLog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

class LogWindowsTest : public QueryFixtureTest {
protected:
    void SetUp() override
    {
        QueryFixtureTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        g_sDBName = QStringLiteral("QuarnCL");
        logInAdministrator();
        const QString today = NormalizeDateText(GetTodayText(MainConnection()), QStringLiteral("."));
        addLog("202401", "0001", today + "0900", "");
        addLog("202401", "0002", "202401311000", "202401312359");
        addLog("202401", "0003", "202401201000", ""); // still open
        addLog("202402", "0004", "202402010000", "202402010100");
    }
    void TearDown() override
    {
        for (const char *name : {"OpenLogSearchForm", "OpenCarryOverSearchForm"})
            if (QPointer<TQueryResultWindow> w = LastSearchWindow(QLatin1String(name)))
                delete w.data();
        QueryFixtureTest::TearDown();
    }
    void addLog(const char *period, const char *op, const QString &in, const char *out)
    {
        main().run(QStringLiteral("insert into ") + mv::periodTable(QLatin1String(period), QStringLiteral("_czrz"))
                       + QStringLiteral("(f_czybm,f_qxbm,f_jrsj,f_tcsj,f_bz) values(?,'0602',?,?,'')"),
                   {QLatin1String(op), in, QLatin1String(out)});
    }
    static QStringList operators(TQueryResultWindow &w)
    {
        QStringList out;
        for (int r = 0; r < w.sgdview->RecordCount(); ++r)
            out << w.sgdview->FieldValue(r, QStringLiteral("f_czybm")).toString();
        std::sort(out.begin(), out.end());
        return out;
    }
    int logRows(const char *period)
    {
        return count(QStringLiteral("select count(*) from ") + mv::periodTable(QLatin1String(period), QStringLiteral("_czrz"))
                     + QStringLiteral(" where f_czybm<>'ADMIN'"));
    }
    static void search(TQueryResultWindow &w, const char *begin, const char *end)
    {
        mvtest::DialogScript script;
        script.answerWith([&](const mv::DialogRequest &r) {
            auto *d = dynamic_cast<TQueryConditionDialog *>(r.dialog);
            d->edtBeginDate->setText(QLatin1String(begin));
            d->edtEndDate->setText(QLatin1String(end));
            return mv::DialogReply{QDialog::Accepted, QString()};
        });
        w.btnsearchClick();
    }
};

TEST_P(LogWindowsTest, OpensOnTodayAndSearchesRangesByTheirDays)
{
    OpenLogSearchForm(QStringLiteral("0602"));
    QPointer<TQueryResultWindow> w = LastSearchWindow(QStringLiteral("OpenLogSearchForm"));
    ASSERT_TRUE(w);
    // Today's rows of the current period: the one written today and the window's own entry.
    EXPECT_EQ(operators(*w), QStringList({"0001", "ADMIN"}));
    // A second command brings the same window forward without a second entry.
    OpenLogSearchForm(QStringLiteral("0602"));
    EXPECT_EQ(LastSearchWindow(QStringLiteral("OpenLogSearchForm")), w);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202401_czrz where f_czybm='ADMIN'")), 1);

    // The last day of the closed period 202401 finds its period; the whole day counts.
    search(*w, "2024.01.31", "2024.01.31");
    // 0003, entered earlier and still open, is found only by a range that holds its entry.
    EXPECT_EQ(operators(*w), QStringList({"0002"}));
    EXPECT_EQ(w->Held().beginDate, QStringLiteral("202401310000"));
    EXPECT_EQ(w->Held().endDate, QStringLiteral("202401312400"));
    EXPECT_EQ(w->sgdview->FieldValue(0, QStringLiteral("f_jrsj")).toString(), QStringLiteral("2024年01月31日10点00分"));
    search(*w, "2024.01.20", "2024.01.20");
    // A window still open has no exit time to show.
    EXPECT_EQ(w->sgdview->FieldValue(0, QStringLiteral("f_tcsj")).toString(), QString());
    search(*w, "2024.01.31", "2024.01.31");
    search(*w, "2024.01.31", "2024.02.01");
    EXPECT_EQ(operators(*w), QStringList({"0002", "0004"}));
    search(*w, "2024.01.20", "2024.01.20");
    EXPECT_EQ(operators(*w), QStringList({"0003"}));
}

TEST_P(LogWindowsTest, ClearingAsksDeletesAcrossPeriodsAndKeepsOpenRows)
{
    OpenLogSearchForm(QStringLiteral("0602"));
    auto *w = static_cast<Tfrmlogsearch *>(LastSearchWindow(QStringLiteral("OpenLogSearchForm")).data());
    ASSERT_TRUE(w);
    search(*w, "2024.01.01", "2024.02.28");
    const int memoLines = w->Memo1->document()->blockCount();

    // "否" deletes nothing.
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = static_cast<Tfrmdatecondition *>(r.dialog);
            d->edtBeginDate->setText(QStringLiteral("2024.01.01"));
            d->edtEndDate->setText(QStringLiteral("2024.02.28"));
            d->btnOkClick();
            return mv::DialogReply{d->result(), QString()};
        });
        script.answer(mv::IDNO);
        w->btncleanClick();
        EXPECT_EQ(logRows("202401") + logRows("202402"), 4);
    }
    // A date that is no date is refused as in the condition dialogs; then "是" deletes in
    // both periods and keeps the row whose window is still open.
    {
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            auto *d = static_cast<Tfrmdatecondition *>(r.dialog);
            d->edtBeginDate->setText(QStringLiteral("2024.13.01"));
            d->btnOkClick();
            d->edtBeginDate->setText(QStringLiteral("2024.01.01"));
            d->edtEndDate->setText(QStringLiteral("2024.02.28"));
            d->btnOkClick();
            return mv::DialogReply{d->result(), QString()};
        });
        script.answer(mv::IDOK).answer(mv::IDYES);
        w->btncleanClick();
        EXPECT_EQ(script.texts().mid(1, 1), QStringList({"开始日期输入错误,请重新输入"}));
    }
    // Left: today's row (outside the range) and the open one.
    EXPECT_EQ(logRows("202401"), 2);
    EXPECT_EQ(logRows("202402"), 0);
    EXPECT_EQ(operators(*w), QStringList({"0003"}));
    // The memo is written afresh, not repeated.
    EXPECT_EQ(w->Memo1->document()->blockCount(), memoLines);
}

TEST_P(LogWindowsTest, AFailedClearingDeletesNothing)
{
    // The second period's log cannot be written: the first period's rows stay.
    main().run(QStringLiteral("drop table tb202402_czrz"));
    EXPECT_EQ(query::DeleteLogRows(MainConnection(), QStringLiteral("20240101"), QStringLiteral("20240228")).message,
              QStringLiteral("数据库查询异常!"));
    EXPECT_EQ(logRows("202401"), 3);
}

TEST_P(LogWindowsTest, PeriodListShowsEveryPeriodInWords)
{
    OpenCarryOverSearchForm(QStringLiteral("0608"));
    QPointer<TQueryResultWindow> w = LastSearchWindow(QStringLiteral("OpenCarryOverSearchForm"));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->sgdview->RecordCount(), 3);
    EXPECT_EQ(w->sgdview->FieldValue(0, QStringLiteral("f_jzq")).toString(), QStringLiteral("2024年第01期"));
    EXPECT_EQ(w->sgdview->FieldValue(0, QStringLiteral("f_jsrq")).toString(), QStringLiteral("2024年01月31日"));
    EXPECT_EQ(w->sgdview->FieldValue(2, QStringLiteral("f_jsrq")).toString(), QStringLiteral("----年--月--日"));
    OpenCarryOverSearchForm(QStringLiteral("0608"));
    EXPECT_EQ(LastSearchWindow(QStringLiteral("OpenCarryOverSearchForm")), w);
    // The list has no conditions: Ctrl+Q opens no condition dialog (whose search it lacks).
    mvtest::DialogScript script;
    script.always(QDialog::Accepted);
    QTest::keyClick(w->sgdview, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(script.empty());
    EXPECT_EQ(w->sgdview->RecordCount(), 3);
}

MORVANE_DB_SUITE(LogWindowsTest);

} // namespace
