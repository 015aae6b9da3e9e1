// The start on the server database as a user meets it: the connection dialog typed into by
// keys, its OK trying what was typed while the dialog stays open, the start period shown and
// confirmed before a new database is made, and every failure said in Chinese.
#include "WindowTestSupport.h"

#include "frm_SetServer.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QGroupBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>

namespace {

// Replaces the field's text as a user does: select all, then type (characters beyond Latin-1
// arrive as an input method hands them over, one key event with its text).
void retype(QWidget *w, const QString &text)
{
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void enter(QWidget *w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

class ServerStart : public wintest::WindowDbTest {
protected:
    void SetUp() override
    {
        WindowDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (kind() != mv::DbKind::Postgres)
            GTEST_SKIP() << "the server database";
        const mv::ServerParams dsn = mv::ServerParams::fromDsn(serverDsn());
        server = dsn.host + QLatin1Char(':') + QString::number(dsn.port);
        user = dsn.user;
        m_name = newServerDatabase();
        // A first start on a desktop whose proposed server does not answer: no database is
        // named yet, and the dialog comes in its connecting form, the start period hidden.
        WriteDBConfigValue(QStringLiteral("DBType"), QStringLiteral("1"));
        WriteDBConfigValue(QStringLiteral("DBServerName"), QStringLiteral("127.0.0.1:1"));
        WriteDBConfigValue(QStringLiteral("UserName"), user);
    }
    bool databaseExists() { return serverDatabaseExists(m_name); }
    // A login the server knows that may not make databases.
    QString roleWithoutCreateDb()
    {
        m_serverRole = m_name + QStringLiteral("_r");
        QString error;
        EXPECT_TRUE(mvtest::serverAdminExec(QStringLiteral("create role ") + m_serverRole + QStringLiteral(" login nocreatedb"), &error))
            << error.toStdString();
        return m_serverRole;
    }
    // Answers the next connection dialog: puts it on the screen with the test's own database
    // (the name is fixed for users), lets the test type into it and reports how it closed.
    void onDialog(mvtest::DialogScript &script, std::function<void(TFrmSetServer *)> type)
    {
        script.answerWith([this, type](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TFrmSetServer *>(r.dialog);
            EXPECT_NE(d, nullptr) << "expected the connection dialog, got " << r.caption.toStdString();
            if (!d)
                return mv::DialogReply{QDialog::Rejected, {}};
            open(d, m_name);
            type(d);
            return mv::DialogReply{d->result(), {}};
        });
    }
    // The dialog on the screen, its database the test's own (the name is fixed for users).
    static void open(TFrmSetServer *d, const QString &database)
    {
        d->edtDBName->setText(database);
        d->show();
        QApplication::setActiveWindow(d);
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d));
    }
    // Server, user and password typed field by field, Enter after each; the focus is then on
    // OK (connecting form) or the start year (creating form).
    static void typeLogin(TFrmSetServer *d, const QString &server, const QString &user, const QString &password)
    {
        d->edtDBServer->setFocus();
        retype(d->edtDBServer, server);
        enter(d->edtDBServer);
        retype(d->edtUser, user);
        enter(d->edtUser);
        retype(d->edtPwd, password);
        enter(d->edtPwd);
    }

    QString server, user, m_name;
};

TEST_P(ServerStart, ANewDatabaseIsMadeOnlyFromTheStartPeriodTheUserConfirmed)
{
    mvtest::DialogScript script;
    QString title, confirmText;
    bool existedBeforeConfirming = true, stayedOpen = false, periodShown = false;
    onDialog(script, [&](TFrmSetServer *d) {
        EXPECT_TRUE(d->Panel1->isHidden());
        typeLogin(d, server, user, QString());
        // Connecting asks no company name: the password leads to OK.
        EXPECT_TRUE(d->GroupBox1->isHidden());
        EXPECT_TRUE(d->btnOK->hasFocus());
        enter(d->btnOK);
        // The server has no such database: nothing is made yet; the period is shown.
        existedBeforeConfirming = databaseExists();
        stayedOpen = d->isVisible() && d->result() == 0;
        periodShown = !d->Panel1->isHidden();
        title = d->windowTitle();
        EXPECT_TRUE(d->speQyn->hasFocus());
        retype(d->speQyn, QStringLiteral("2025"));
        enter(d->speQyn);
        EXPECT_TRUE(d->speQyy->hasFocus());
        retype(d->speQyy, QStringLiteral("12"));
        enter(d->speQyy);
        EXPECT_TRUE(d->edtDWMC->hasFocus());
        retype(d->edtDWMC, QStringLiteral("星河公司"));
        enter(d->edtDWMC);
        enter(d->btnOK);
    });
    script.answerWith([&](const mv::DialogRequest &r) {
        confirmText = r.text;
        return mv::DialogReply{mv::IDOK, {}};
    });

    ASSERT_TRUE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_FALSE(existedBeforeConfirming) << "made from a period the user never saw";
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(periodShown);
    EXPECT_EQ(title, QStringLiteral("创建数据库"));
    EXPECT_TRUE(confirmText.contains(QStringLiteral("请确认启用期"))) << confirmText.toStdString();
    EXPECT_TRUE(databaseExists());
    EXPECT_EQ(text(QStringLiteral("select f_jzq from tbxtjzq")), QStringLiteral("202512"));
    EXPECT_EQ(GetSysParam(QStringLiteral("DWMC"), MainConnection()), QStringLiteral("星河公司"));
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("202512"));
    EXPECT_TRUE(programEnds.isEmpty());
    // The server keeps the database: no folder for one is made in the working folder.
    EXPECT_FALSE(QDir(path(QStringLiteral("database"))).exists());
}

// One wrong entry in the dialog, tried several times over, then put right.
struct WrongEntry {
    const char *name;
    enum { ClosedPort, UnknownUser, NoCreateRight } what;
    const char *says; // a piece of the Chinese the user reads
};

const WrongEntry kWrongEntries[] = {
    {"closed_port", WrongEntry::ClosedPort, "那里没有运行数据库服务器"},
    {"unknown_user", WrongEntry::UnknownUser, "用户名或口令不对"},
    {"no_createdb", WrongEntry::NoCreateRight, "需要 CREATEDB 权限"},
};

class ServerStartFailures : public ServerStart {};

TEST_P(ServerStartFailures, EachFailureIsSaidInChineseAndTheDialogStaysForAnotherTry)
{
    const WrongEntry &row = mvtest::currentRow(kWrongEntries);
    QString badServer = server, badUser = user;
    switch (row.what) {
    case WrongEntry::ClosedPort: badServer = QStringLiteral("127.0.0.1:1"); break;
    case WrongEntry::UnknownUser: badUser = QStringLiteral("nobody_here"); break;
    case WrongEntry::NoCreateRight: badUser = roleWithoutCreateDb(); break;
    }
    // OK, through the start period and the company name when they are shown.
    const auto pressOk = [](TFrmSetServer *d) {
        if (!d->Panel1->isHidden()) {
            enter(d->speQyn);
            enter(d->speQyy);
            retype(d->edtDWMC, QStringLiteral("星河公司"));
            enter(d->edtDWMC);
        }
        enter(d->btnOK);
    };
    const int tries = 4; // more than any limit a program might set
    mvtest::DialogScript script;
    QList<bool> openAfterTry;
    script.always(mv::IDOK); // the boxes over the dialog
    onDialog(script, [&](TFrmSetServer *d) {
        for (int i = 0; i < tries; ++i) {
            typeLogin(d, badServer, badUser, QStringLiteral("x"));
            const bool creating = !d->Panel1->isHidden();
            pressOk(d);
            openAfterTry.append(d->isVisible() && d->result() == 0);
            // The keyboard waits where the fault is (the start period first, when it is
            // asked for).
            QWidget *expected = !creating && !d->Panel1->isHidden()     ? static_cast<QWidget *>(d->speQyn)
                                : row.what == WrongEntry::UnknownUser   ? static_cast<QWidget *>(d->edtPwd)
                                : row.what == WrongEntry::NoCreateRight ? static_cast<QWidget *>(d->edtUser)
                                                                        : d->edtDBServer;
            EXPECT_TRUE(expected->hasFocus()) << "try " << i;
        }
        // Put right: the next OK connects, or asks for the start period and then makes the
        // database.
        typeLogin(d, server, user, QString());
        pressOk(d);
        if (d->isVisible())
            pressOk(d);
    });
    ASSERT_TRUE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(openAfterTry, QList<bool>(tries, true));
    // The boxes over the dialog: the reason of each failed try, and once the start period's
    // question.
    int failures = 0, confirmations = 0;
    for (const mv::DialogRequest &r : script.shown().mid(1)) {
        const QString &t = r.text;
        EXPECT_FALSE(t.contains(QStringLiteral("数据库建立失败"))) << t.toStdString();
        EXPECT_FALSE(t.contains(
            QRegularExpression(QStringLiteral("failed|refused|does not exist|timeout"), QRegularExpression::CaseInsensitiveOption)))
            << t.toStdString();
        failures += t.contains(QString::fromUtf8(row.says)) ? 1 : 0;
        confirmations += t.contains(QStringLiteral("请确认启用期")) ? 1 : 0;
    }
    EXPECT_EQ(failures + confirmations, script.count() - 1);
    EXPECT_EQ(confirmations, 1);
    EXPECT_EQ(failures, row.what == WrongEntry::NoCreateRight ? tries - 1 : tries);
    EXPECT_TRUE(programEnds.isEmpty());
    EXPECT_TRUE(databaseExists());
    EXPECT_TRUE(main().isOpen());
}

TEST_P(ServerStart, OnlyCancelEndsTheProgram)
{
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    int failed = 0;
    onDialog(script, [&](TFrmSetServer *d) {
        for (int i = 0; i < 4; ++i) {
            typeLogin(d, QStringLiteral("127.0.0.1:1"), user, QString());
            enter(d->edtDWMC);
            enter(d->btnOK);
            failed += d->isVisible() ? 1 : 0;
        }
        QTest::keyClick(d->edtDBServer, Qt::Key_Escape);
    });
    EXPECT_FALSE(OpenSqlServerDatabase(MainConnection(), ShowUserMessage));
    EXPECT_EQ(failed, 4);
    EXPECT_EQ(programEnds, QList<bool>{false});
    EXPECT_FALSE(script.texts().contains(QStringLiteral("您提供的数据服务器连接信息错误，程序被终止！")));
    EXPECT_FALSE(databaseExists());
}

MORVANE_DB_SUITE(ServerStart);
MORVANE_DB_ROWS(ServerStartFailures, kWrongEntries);

} // namespace
