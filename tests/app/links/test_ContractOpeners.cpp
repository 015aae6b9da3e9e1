// The contract commands of the main menu: the rights check, the operation log around one
// call of the contract library with the main connection, the company, the operator and the
// work area's rectangle; a refused right opens and logs nothing; a failed call keeps its
// log row open. The wait window of the accounting link shows and goes through the core's
// seam.
#include "AppTestSupport.h"

#include "MDIContractForm.h"
#include "clsContract.h"
#include "frmContractQuery.h"
#include "frm_ConvertWait.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "mdlContract.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>

namespace {

// One recorded call. The recorder fills it by position, so the order of the fields must match the
// braces there; what a method does not take is stored as false, an empty list or 0.
struct Call {
    QString method;
    // Kept to compare the address with main(); not owned.
    mv::Connection *conn = nullptr;
    QString title, op;
    bool powerLock = false;
    int x = 0, y = 0, width = 0, height = 0;
    // The four names given to ShowQuery, in the order of its parameters.
    QStringList tables;
    qint16 formId = 0;
};

// Records each call; optionally fails it, or passes the query on to the library.
class RecordingContract : public dorvell::clsContract {
public:
    // The list and the counter are references to the fixture's members, because the object is gone
    // by the time a test looks at them. The two flags are copied, so they count as they stood when
    // the object was made.
    RecordingContract(QList<Call> &calls, int &alive, bool fail, bool forward)
        : m_calls(calls), m_alive(alive), m_fail(fail), m_forward(forward)
    {
        ++m_alive;
    }
    // Runs on an exception too, which lets a test see through alive whether a failed call released
    // its object.
    ~RecordingContract() override { --m_alive; }

    void ShowTemplateManagement(mv::Connection &c, const QString &t, const QString &o, int x, int y, int w, int h) override
    {
        m_calls.append({QStringLiteral("ShowTemplateManagement"), &c, t, o, false, x, y, w, h, {}, 0});
        finish();
    }
    void ShowDorvell(mv::Connection &c, const QString &t, const QString &o, bool lock, int x, int y, int w, int h) override
    {
        m_calls.append({QStringLiteral("ShowDorvell"), &c, t, o, lock, x, y, w, h, {}, 0});
        finish();
    }
    // The call is recorded first, then may fail, and only then reaches the library, so a failing
    // call is still counted but opens no window.
    void ShowQuery(mv::Connection &c, const QString &t, const QString &o, int x, int y, int w, int h, const QString &p, const QString &hd,
                   const QString &f, const QString &col, qint16 form) override
    {
        m_calls.append({QStringLiteral("ShowQuery"), &c, t, o, false, x, y, w, h, {p, hd, f, col}, form});
        finish();
        if (m_forward)
            clsContract::ShowQuery(c, t, o, x, y, w, h, p, hd, f, col, form);
    }

private:
    // Called after the append in each method; the throw stands for a library that cannot be used.
    void finish()
    {
        if (m_fail)
            throw mv::DbError(QStringLiteral("类没有注册"));
    }
    QList<Call> &m_calls;
    int &m_alive;
    bool m_fail;
    bool m_forward;
};

// Puts a RecordingContract in place of the contract library through the factory, so a test runs an
// opener and then checks the calls, the count of living objects and the log rows. The flags can be
// set in the test body, as the factory reads them when it makes an object.
class ContractOpeners : public apptest::ProgramDbTest {
protected:
    void SetUp() override
    {
        SetUpProgramDatabase(QStringLiteral("202301"), QStringLiteral("20230105"));
        if (IsSkipped() || HasFatalFailure())
            return;
        LoadSysParams(MainConnection());
        logInAdministrator();
        SetContractFactory([this] { return std::make_unique<RecordingContract>(calls, alive, failCalls, forwardQuery); });
    }
    void TearDown() override
    {
        // The factory holds this fixture's address, so it must go before the fixture does.
        SetContractFactory({});
        // The main window goes while the database is still there. Deleting null does nothing, so
        // tests without the window pass through here as well.
        delete FrmQuarnTovka.data();
        ClearWindowOpeners();
        ProgramDbTest::TearDown();
    }

    int logRows(const QString &code) { return count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm=?"), {code}); }
    // Trimmed, so an exit time of blanks only counts as empty, which is how a row still open is
    // recognised.
    QString exitTime(const QString &code)
    {
        return text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm=?"), {code}).trimmed();
    }

    QList<Call> calls;
    int alive = 0;
    bool failCalls = false;
    bool forwardQuery = false;
};

} // namespace

TEST_P(ContractOpeners, EachCommandCallsItsMethodBetweenTheLogRows)
{
    // The order of these three commands fixes the indexes into calls below.
    OpenContractQuery(QStringLiteral("1103"));
    OpenTemplateManagement(QStringLiteral("1101"));
    OpenContractsWindow(QStringLiteral("1102"));
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(alive, 0) << "each object is released when its call returns";
    // No main window is made in this test, yet the rectangle handed over must have a size.
    const QRect area = ContractCallRect;
    EXPECT_FALSE(area.isEmpty());
    const Call &query = calls[0];
    EXPECT_EQ(query.method, QStringLiteral("ShowQuery"));
    // Compares addresses: the library must get the main connection itself and not another one to
    // the same database.
    EXPECT_EQ(query.conn, &main());
    EXPECT_EQ(query.title, QStringLiteral("测试单位"));
    EXPECT_EQ(query.op, QStringLiteral("管理员"));
    EXPECT_EQ(QRect(query.x, query.y, query.width, query.height), area);
    EXPECT_EQ(query.tables, (QStringList{QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"),
                                         QStringLiteral("tbStdPrnCol")}));
    // 0xE11E is 57630, and 57630 - 65536 = -7906 in a signed 16-bit number.
    EXPECT_EQ(query.formId, -7906) << "the signed 16-bit value of 0xE11E, never 57630";
    EXPECT_EQ(calls[1].method, QStringLiteral("ShowTemplateManagement"));
    EXPECT_EQ(calls[2].method, QStringLiteral("ShowDorvell"));
    EXPECT_TRUE(calls[2].powerLock);
    for (const QString &code : {QStringLiteral("1101"), QStringLiteral("1102"), QStringLiteral("1103")}) {
        EXPECT_EQ(logRows(code), 1) << code.toStdString();
        // Only the length is checked, since the time itself differs from run to run.
        EXPECT_EQ(exitTime(code).size(), 12) << "exit time after the normal return";
    }
}

TEST_P(ContractOpeners, RefusedRightOpensAndLogsNothing)
{
    // Replaces the administrator whom SetUp() logged in, so the rights table decides.
    g_sOperatorCode = QStringLiteral("739");
    // Removes the right 1103 for all operators, so no row is left that could grant it to 739.
    main().run(QStringLiteral("delete from tbczyqx where f_qxbm='1103'"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    OpenContractQuery(QStringLiteral("1103"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("您没有进行这项操作的权限！")});
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(logRows(QStringLiteral("1103")), 0);
}

TEST_P(ContractOpeners, FailedCallReleasesTheObjectAndKeepsTheLogRowOpen)
{
    failCalls = true;
    // The opener must let the error through to its caller; the checks after it show that the
    // object was released on the way and the log row written before the call.
    EXPECT_THROW(OpenContractQuery(QStringLiteral("1103")), mv::DbError);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(logRows(QStringLiteral("1103")), 1);
    EXPECT_TRUE(exitTime(QStringLiteral("1103")).isEmpty());
}

TEST_P(ContractOpeners, MenuOffersTheQueryAndAWideWorkAreaOpensWhereItIs)
{
    RegisterContractWindows();
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenContractQuery")));
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenTemplateManagement")));
    EXPECT_TRUE(HasWindowOpener(QStringLiteral("OpenContractsWindow")));

    auto *mainWindow = new TFrmQuarnTovka(nullptr);
    mainWindow->RemoveActivationHandler();
    // The left edge at 2400 puts the work area beyond the 2184 pixels checked below.
    mainWindow->setGeometry(2400, 30, 3200, 2300);
    mainWindow->show();
    // Brings the menu's enabled states up to date before they are read.
    mainWindow->UpdateActions();
    QAction *query = mainWindow->ActionByCaption(QStringLiteral("合同查询"));
    ASSERT_NE(query, nullptr);
    EXPECT_TRUE(query->isEnabled());
    EXPECT_TRUE(mainWindow->ActionByCaption(QStringLiteral("合同模板管理"))->isEnabled());
    EXPECT_TRUE(mainWindow->ActionByCaption(QStringLiteral("合同制作"))->isEnabled());

    // The work area lies beyond 2184 pixels: the rectangle reaches the windows whole.
    forwardQuery = true;
    mvtest::DialogScript script;
    // Answers are used in order. This one is for the condition dialog: it leaves an empty
    // condition and accepts, so the query goes on to its window.
    script.answerWith([](const mv::DialogRequest &) {
        dorvell::gsQueryCondition = dorvell::ContractCondition();
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    QRect placed;
    dorvell::WindowStart start;
    // The second dialog is the query window. Its geometry and start values are copied while it is
    // open, then it is rejected so that trigger() can return.
    script.answerWith([&](const mv::DialogRequest &request) {
        auto *form = qobject_cast<dorvell::frmContractQuery *>(request.dialog);
        EXPECT_NE(form, nullptr);
        if (form) {
            placed = form->geometry();
            start = form->start;
        }
        return mv::DialogReply{QDialog::Rejected, {}};
    });
    query->trigger();
    ASSERT_EQ(calls.size(), 1);
    // Worked out from the work area itself in screen coordinates, independently of the rectangle
    // the opener computed.
    const QRect area(mainWindow->mdiArea->mapToGlobal(QPoint(0, 0)), mainWindow->mdiArea->size());
    EXPECT_EQ(QRect(calls[0].x, calls[0].y, calls[0].width, calls[0].height), area);
    EXPECT_GT(area.left(), 2184);
    // Start values are 15 units to the pixel. 2184 * 15 = 32760 still fits a signed 16-bit number
    // and 2185 * 15 = 32775 does not, so a left edge beyond 2184 shows that nothing is cut off.
    EXPECT_EQ(start.iStartLeft, area.left() * 15);
    EXPECT_EQ(start.iStartWidth, area.width() * 15);
    EXPECT_EQ(placed, area);
    EXPECT_EQ(logRows(QStringLiteral("1103")), 1);
    // Rejecting the query window is still a normal return, so the exit time is written.
    EXPECT_EQ(exitTime(QStringLiteral("1103")).size(), 12);
}

TEST_P(ContractOpeners, WaitWindowShowsItsTextAndGoes)
{
    // Must come first: it connects ShowConvertWait() and CloseConvertWait() to the real window.
    InstallConvertWait();
    ShowConvertWait(QStringLiteral("正在准备备份数据，请稍候......"));
    ASSERT_TRUE(frmConvertWait);
    EXPECT_TRUE(frmConvertWait->isVisible());
    EXPECT_EQ(frmConvertWait->Label1->text(), QStringLiteral("正在准备备份数据，请稍候......"));
    EXPECT_EQ(frmConvertWait->size(), QSize(283, 44));
    EXPECT_TRUE(frmConvertWait->windowFlags() & Qt::WindowStaysOnTopHint);
    CloseConvertWait();
    // No events are processed in between, so closing has to clear the pointer at once.
    EXPECT_FALSE(frmConvertWait);
    // The handler is not tied to this test, so it is taken out again for those that follow.
    SetConvertWaitHandler({});
}

// TEST_P bodies run only for the parameters of an instantiation, so the suite needs this line.
MORVANE_DB_SUITE(ContractOpeners);
