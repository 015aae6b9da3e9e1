// The login check, the change of one's own password and the data-version comparison, without
// any window, on both kinds of database.
#include "CoreTestSupport.h"
#include "FixedValues.h"

#include "fun_OperatorLogin.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "var_GlobeUnit.h"

#include <QDate>

namespace coretest {
namespace {

// Runs the login and parameter services against a database made anew for each test, holding one
// ordinary operator, A01, beside the preset one. The logged-in operator lives in globals:
// CheckOperatorLogin fills them on success and ChangeOwnPassword reads the code from them, so the
// tests plant or clear these globals before a call and inspect them after it. Failures are
// provoked in the database itself, by dropping a table, adding a refusing trigger or closing the
// connection, and are then checked through the outcome, the message and what is still stored.
class LoginService : public CoreDbTest {
protected:
    void SetUp() override
    {
        SetUpNewDatabase();
        // A fatal failure or a skip inside the helper returns only from the helper, so SetUp has
        // to stop by itself before it uses the database.
        if (HasFatalFailure() || IsSkipped())
            return;
        LoadSysParams(MainConnection());
        // The password mixes capitals, small letters and a blank, so a check that folded case or
        // trimmed would accept rows the tests expect to be refused.
        main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc,f_czykl,f_ckbm) values(?,?,?,?)"),
                   {QStringLiteral("A01"), QStringLiteral("张三"), QStringLiteral("Pw 1"), QStringLiteral("01")});
    }
    // The store code is left out here because the table test plants a marker in it. The caller
    // must start with code and name empty, since leftovers would fail the check.
    void expectNobody()
    {
        EXPECT_TRUE(g_sOperatorCode.isEmpty());
        EXPECT_TRUE(g_sOperatorName.isEmpty());
    }
};

TEST_P(LoginService, ChecksCodeAndPasswordAndFillsTheOperatorOnlyWhenAccepted)
{
    const QString wrongCode = QStringLiteral("工号错误!           ");
    const QString wrongPassword = QStringLiteral("密码错误!            ");
    // The name and store columns are compared for accepted rows only; the empty strings in refused
    // rows are fillers.
    const struct {
        const char *code;
        const char *password;
        LoginResult::Outcome outcome;
        QString message;
        const char *name; // logged-in name when accepted
        const char *store;
    } cases[] = {
        {"a01", "Pw 1", LoginResult::Accepted, QString(), "张三", "01"},     // code without case
        {"A01", "pw 1", LoginResult::WrongPassword, wrongPassword, "", ""},  // password exact
        {"A01", "Pw 1 ", LoginResult::WrongPassword, wrongPassword, "", ""}, // blanks count
        {"B99", "Pw 1", LoginResult::UnknownCode, wrongCode, "", ""},
        {"a01' or '1'='1", "x", LoginResult::UnknownCode, wrongCode, "", ""}, // typed text is a value
        {"admin", " KT571 ", LoginResult::Accepted, QString(), "管理员", ""}, // the seeded PWD, trimmed
        {"ADMIN", "kt571", LoginResult::WrongPassword, wrongPassword, "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " / " + c.password);
        g_sOperatorCode.clear();
        g_sOperatorName.clear();
        // A marker that works both ways: a refused login must leave it standing, while the
        // administrator's accepted login must replace it with an empty store code.
        g_sOperatorStoreCode = QStringLiteral("before");
        const LoginResult r = CheckOperatorLogin(QString::fromUtf8(c.code), QString::fromUtf8(c.password), MainConnection());
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.message, c.message);
        if (r.accepted()) {
            // The global holds the code in capitals, not as typed: "a01" logs in as "A01".
            EXPECT_EQ(g_sOperatorCode, UpperCaseAscii(QString::fromUtf8(c.code).trimmed()));
            EXPECT_EQ(g_sOperatorName, QString::fromUtf8(c.name));
            EXPECT_EQ(g_sOperatorStoreCode, QString::fromUtf8(c.store));
        } else {
            expectNobody();
            EXPECT_EQ(g_sOperatorStoreCode, QStringLiteral("before"));
        }
    }
}

TEST_P(LoginService, PresetOperatorsFirstLoginEndsTheFirstRun)
{
    EXPECT_TRUE(ReadFirstRun(MainConnection()));
    EXPECT_EQ(LoginOperatorCodes(MainConnection()), (QStringList{QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral("A01")}));
    // A01 goes first on purpose: once the preset operator has logged in, the flag is gone and this
    // login could no longer show that it leaves the flag alone.
    EXPECT_EQ(CheckOperatorLogin(QStringLiteral("A01"), QStringLiteral("Pw 1"), MainConnection()).outcome, LoginResult::Accepted);
    EXPECT_TRUE(ReadFirstRun(MainConnection())); // anyone else leaves it
    EXPECT_EQ(CheckOperatorLogin(QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD), MainConnection()).outcome,
              LoginResult::Accepted);
    EXPECT_FALSE(ReadFirstRun(MainConnection()));
    EXPECT_FALSE(g_bFirstRun);
}

TEST_P(LoginService, ACheckThatCannotBeMadeLogsNobodyIn)
{
    main().run(QStringLiteral("drop table tb202301_czyda"));
    const LoginResult r = CheckOperatorLogin(QStringLiteral("A01"), QStringLiteral("Pw 1"), MainConnection());
    // A failed lookup must stay distinct from UnknownCode, or the user would be told that a good
    // code is wrong.
    EXPECT_EQ(r.outcome, LoginResult::NotChecked);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("无法核对工号和口令："))) << r.message.toStdString();
    expectNobody();
}

TEST_P(LoginService, OwnPasswordChangesOnlyWhenBothChecksPass)
{
    // No login is needed: ChangeOwnPassword takes the operator from this global.
    g_sOperatorCode = QStringLiteral("A01");
    // The rows build on each other, so their order matters: the third stores "New 2", which is why
    // the fourth, typing the former "Pw 1", is refused.
    const struct {
        const char *old, *fresh, *confirm;
        bool done;
        QString message;
        const char *stored; // the password afterwards
    } cases[] = {
        {"pw 1", "n", "n", false, QStringLiteral("旧密码输入错误，请重新输入！"), "Pw 1"},
        {"Pw 1", "new", "New", false, QStringLiteral("两次新密码输入不一致，请重新输入！"), "Pw 1"},
        {"Pw 1", "New 2", "New 2", true, QString(), "New 2"},
        {"Pw 1", "x", "x", false, QStringLiteral("旧密码输入错误，请重新输入！"), "New 2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.old) + " -> " + c.fresh);
        const TServiceResult r = ChangeOwnPassword(QString::fromUtf8(c.old), QString::fromUtf8(c.fresh), QString::fromUtf8(c.confirm),
                                                   MainConnection());
        EXPECT_EQ(r.ok(), c.done);
        EXPECT_EQ(r.message, c.message);
        // Reading the table directly shows that a refused change wrote nothing.
        EXPECT_EQ(text(QStringLiteral("select f_czykl from tb202301_czyda where f_czybm='A01'")), QString::fromUtf8(c.stored));
    }
    // An operator without a row changes nothing and is told so.
    g_sOperatorCode = QStringLiteral("GONE");
    // The two new passwords match, so the confirmation check cannot be what refuses this call.
    EXPECT_FALSE(ChangeOwnPassword(QString(), QStringLiteral("a"), QStringLiteral("a"), MainConnection()).ok());
}

TEST_P(LoginService, AdministratorsPasswordIsTheParameterInCapitals)
{
    g_sOperatorCode = QStringLiteral("ADMIN");
    EXPECT_FALSE(ChangeOwnPassword(QStringLiteral("kt571"), QStringLiteral("abc"), QStringLiteral("abc"), MainConnection()).ok());
    // Blanks around the old and the new password are dropped and the new one is stored in
    // capitals: " abc " becomes "ABC".
    EXPECT_TRUE(ChangeOwnPassword(QStringLiteral(" KT571 "), QStringLiteral(" abc "), QStringLiteral(" abc "), MainConnection()).ok());
    EXPECT_EQ(GetSysParam(QStringLiteral("PWD"), MainConnection()), QStringLiteral("ABC"));
    g_sOperatorCode.clear();
    // The login does not capitalise what is typed, so after a change to "abc" only "ABC" is
    // accepted.
    EXPECT_EQ(CheckOperatorLogin(QStringLiteral("admin"), QStringLiteral("abc"), MainConnection()).outcome, LoginResult::WrongPassword);
    EXPECT_EQ(CheckOperatorLogin(QStringLiteral("admin"), QStringLiteral("KT571"), MainConnection()).outcome, LoginResult::WrongPassword);
    EXPECT_EQ(CheckOperatorLogin(QStringLiteral("admin"), QStringLiteral("ABC"), MainConnection()).outcome, LoginResult::Accepted);
}

// A parameter whose new row the database refuses: the row deleted before it comes back with the
// unit of work's rollback, and the user is told why. The administrator's password stays; the
// preset operator's first login, which ends the first run, logs nobody in.
TEST_P(LoginService, AParameterThatCannotBeWrittenKeepsItsOldValueAndSaysWhy)
{
    // The trigger stops inserts only, so the delete before it still succeeds. In SQLite,
    // raise(abort) undoes just the failing statement and keeps the transaction open, so the old
    // row returns only through a rollback. PostgreSQL needs the trigger's body as a function,
    // created first.
    if (kind() == mv::DbKind::Sqlite) {
        main().run(QStringLiteral("create trigger mv_refuse before insert on tbSysMsg begin select raise(abort, 'refused'); end"));
    } else {
        main().run(QStringLiteral("create function mv_refuse() returns trigger language plpgsql as "
                                  "$$ begin raise exception 'refused'; end $$"));
        main().run(QStringLiteral("create trigger mv_refuse before insert on tbSysMsg for each row execute function mv_refuse()"));
    }
    g_sOperatorCode = QStringLiteral("ADMIN");
    const TServiceResult changed = ChangeOwnPassword(QStringLiteral(" KT571 "), QStringLiteral("abc"), QStringLiteral("abc"),
                                                     MainConnection());
    EXPECT_EQ(changed.status, TServiceResult::Failed);
    EXPECT_TRUE(changed.message.startsWith(QStringLiteral("密码没有修改："))) << changed.message.toStdString();
    EXPECT_EQ(GetSysParam(QStringLiteral("PWD"), MainConnection()), QStringLiteral("KT571"));

    // ADMIN was planted above; without clearing it, expectNobody would fail whatever the login
    // did.
    g_sOperatorCode.clear();
    const LoginResult r = CheckOperatorLogin(QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD), MainConnection());
    EXPECT_EQ(r.outcome, LoginResult::NotChecked);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("无法核对工号和口令："))) << r.message.toStdString();
    expectNobody();
    EXPECT_TRUE(ReadFirstRun(MainConnection()));
}

TEST_P(LoginService, DataVersionComparesAsNumbers)
{
    // The first row shows the version compared against. As text, "8.1.100" would sort before
    // "8.1.20"; as numbers, 100 is above 20, hence Newer. Two parts or an empty value give
    // Unreadable, not Older.
    const struct {
        const char *stored;
        DataVersionState state;
    } cases[] = {{"8.1.20", DataVersionState::Same},
                 {"8.1.19", DataVersionState::Older},
                 {"8.1.100", DataVersionState::Newer},
                 {"8.1", DataVersionState::Unreadable},
                 {"", DataVersionState::Unreadable}};
    for (const auto &c : cases) {
        SetSysParam(QStringLiteral("SJKBBH"), QString::fromLatin1(c.stored), MainConnection());
        QString seen;
        EXPECT_EQ(CompareDataVersion(MainConnection(), &seen), c.state) << c.stored;
        // The stored text is handed back even when it cannot be read as a version.
        EXPECT_EQ(seen, QString::fromLatin1(c.stored));
    }
}

TEST_P(LoginService, ALostDatabaseIsNotTakenForAnOpenOne)
{
    EXPECT_TRUE(DatabaseIsOpen(MainConnection()));
    // Emptied first, so that a name set by the failing load below would show.
    g_sDBName.clear();
    main().close();
    // Loading the parameters of a database that is gone fails and marks nothing open.
    EXPECT_THROW(LoadSysParams(MainConnection()), std::exception);
    EXPECT_TRUE(g_sDBName.isEmpty());
    EXPECT_FALSE(DatabaseIsOpen(MainConnection()));
    mvtest::DialogScript script;
    script.always(mv::IDOK);
    EXPECT_FALSE(CheckRight(QStringLiteral("0601")));
    // Comparing the whole list also proves that exactly one box was shown.
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请先建立数据库")});
}

// A failure behind a fallback is still told: the period's start falls back to today, and
// why goes to the log.
TEST_P(LoginService, PeriodStartFallsBackToTodayAndLogsWhy)
{
    // Static because a Qt message handler is a plain function pointer, so the lambda cannot
    // capture a local. It outlives the test and is therefore cleared for the run on the next kind
    // of database.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &m) {
        if (type == QtWarningMsg)
            warnings.append(m);
    });
    main().run(QStringLiteral("drop table tbxtjzq"));
    EXPECT_EQ(GetCurPeriodStart(MainConnection()), QDate::currentDate());
    // Restored before the ASSERT, which leaves the function on failure and would otherwise keep
    // this handler installed for later tests.
    qInstallMessageHandler(previous);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("GetCurPeriodStart: "))) << warnings[0].toStdString();
    // Naming the dropped table shows that the database's own reason reached the log, not just a
    // general warning.
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("tbxtjzq"), Qt::CaseInsensitive)) << warnings[0].toStdString();
}

// GoogleTest runs TEST_P bodies only for suites instantiated with parameters, so a further fixture
// needs a line like this too.
MORVANE_DB_SUITE(LoginService);

} // namespace
} // namespace coretest
