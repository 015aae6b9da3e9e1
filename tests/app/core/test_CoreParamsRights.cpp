// System parameters, the rights check and the operation log on each kind.
#include "CoreTestSupport.h"

#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "var_GlobeUnit.h"

namespace coretest {
namespace {

// Drives the parameter table TbSysMsg, the rights check and the period's log table through the
// functions the program itself calls, then reads the tables back with SQL to see what was stored.
// The fixtures build on one another: SysParams needs just the global tables, Rights sets up a new
// database for period 202301 with the settings loaded and two grants added, and RightRows and
// OperationLog start from that state. The functions take the operator and the settings from g_
// variables, so a test sets these before the call. A refusal shows a message, so a DialogScript
// with an answer must be in place before it.
class SysParams : public CoreDbTest {
protected:
    void SetUp() override
    {
        CoreDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends that function alone, so this one has to
        // ask for itself before it touches the connection.
        if (HasFatalFailure() || IsSkipped())
            return;
        CreateGlobalTables(main());
    }
};

// A parameter is one row found by its name without regard to case. Writing folds name and value
// alike: dwmc with "abc 公司" is stored as DWMC with "ABC 公司", and a second write under DWMC leaves
// one row with the new value.
TEST_P(SysParams, NamesAndValuesAreStoredUpperCasedAndReplacedWhole)
{
    EXPECT_TRUE(SetSysParam(QStringLiteral("dwmc"), QStringLiteral("abc 公司"), MainConnection()));
    EXPECT_EQ(text(QStringLiteral("select f_Csmc from TbSysMsg")), QStringLiteral("DWMC"));
    EXPECT_EQ(GetSysParam(QStringLiteral("Dwmc"), MainConnection()), QStringLiteral("ABC 公司"));
    EXPECT_TRUE(SetSysParam(QStringLiteral("DWMC"), QStringLiteral("第二"), MainConnection()));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbSysMsg")), 1);
    EXPECT_EQ(GetSysParam(QStringLiteral("DWMC"), MainConnection()), QStringLiteral("第二"));
    // A name without a row reads as empty text. The overload below returns true for it too and
    // empties the variable, which starts as "x" so that an untouched one would show; its result
    // therefore does not tell a missing parameter from an empty one.
    EXPECT_EQ(GetSysParam(QStringLiteral("NOSUCH"), MainConnection()), QString());
    QString out = QStringLiteral("x");
    EXPECT_TRUE(GetSysParam(QStringLiteral("nosuch"), out, MainConnection()));
    EXPECT_EQ(out, QString());

    // A value with a quote is a value like any other.
    SetSysParam(QStringLiteral("DZ"), QStringLiteral("O'Neil路1号"), MainConnection());
    EXPECT_EQ(GetSysParam(QStringLiteral("DZ"), MainConnection()), QStringLiteral("O'NEIL路1号"));
    // Rows of the name that older data holds twice, or in lower case, all give way to one.
    main().run(QStringLiteral("insert into TbSysMsg values ('pwd', 'A')"));
    main().run(QStringLiteral("insert into TbSysMsg values ('PWD', 'B')"));
    SetSysParam(QStringLiteral("PWD"), QStringLiteral("abc"), MainConnection());
    // Counted by upper(f_Csmc), so that a leftover row in either spelling, pwd or PWD, would make
    // it more than one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbSysMsg where upper(f_Csmc) = 'PWD'")), 1);
    EXPECT_EQ(GetSysParam(QStringLiteral("pwd"), MainConnection()), QStringLiteral("ABC"));
}

// Replacing a value must be all or nothing. If the old row went and the refused new one never
// came, the parameter would read as empty, which looks the same as never set.
TEST_P(SysParams, AFailedWriteKeepsTheOldValue)
{
    SetSysParam(QStringLiteral("DWMC"), QStringLiteral("旧单位"), MainConnection());
    // A value the table refuses.
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral("create trigger refuse before insert on TbSysMsg when new.f_Csz = 'BAD' "
                                  "begin select raise(abort, 'refused'); end"));
    // SQLite does not enforce a declared column length, so there the trigger refuses the one value
    // BAD, already in upper case as it will be stored. Elsewhere 300 characters are more than the
    // column takes.
    const QString bad = kind() == mv::DbKind::Sqlite ? QStringLiteral("BAD") : QString(300, QLatin1Char('x'));
    EXPECT_THROW(SetSysParam(QStringLiteral("DWMC"), bad, MainConnection()), mv::DbError);
    EXPECT_EQ(GetSysParam(QStringLiteral("DWMC"), MainConnection()), QStringLiteral("旧单位"));
    // A transaction left open by the failure would swallow the statements that follow on the same
    // connection.
    EXPECT_FALSE(main().inTransaction());
}

// Each case runs with at most one parameter in the table, so a setting is judged by its own row or
// by the lack of it.
TEST_P(SysParams, LoadSysParamsFillsTheSettings)
{
    struct Case {
        const char *name;
        const char *value; // nullptr: no row
        // Reads the global when called, after the load, and not when the table of cases is built.
        std::function<bool()> check;
    };
    // Missing and empty numbers fall back to a default: no DJJD and an empty SLJD both give 2
    // decimals, no QSSL gives 0.17. A switch is on for the value 1; Y and TRUE leave it off. FDJCL
    // starts as true, so the case without a row shows that loading turns it off.
    const Case cases[] = {
        {"DJJD", nullptr, [] { return g_iPriceDecimals == 2; }},
        {"DJJD", "4", [] { return g_iPriceDecimals == 4; }},
        {"SLJD", "", [] { return g_iQtyDecimals == 2; }},
        {"YXJD", "3", [] { return g_iAmountDecimals == 3; }},
        {"HSDJJD", "0", [] { return g_iTaxPriceDecimals == 0; }},
        {"QSSL", "0.13", [] { return g_dTaxRate == 0.13; }},
        {"QSSL", nullptr, [] { return g_dTaxRate == 0.17; }},
        {"CJ", nullptr, [] { return g_dPriceDiffLimit == 0; }},
        {"CJ", "5.5", [] { return g_dPriceDiffLimit == 5.5; }},
        {"PCHS", "1", [] { return g_bBatch; }},
        {"PCHS", "Y", [] { return !g_bBatch; }},
        {"CWGL", "TRUE", [] { return !g_bUsePosition; }},
        {"CWGL", "1", [] { return g_bUsePosition; }},
        {"XGCKDJ", "1", [] { return g_bEditOutPrice; }},
        {"RKQRSX", "1", [] { return g_bInConfirm; }},
        {"YXJY", "1", [] { return g_bZeroStockBalance; }},
        {"FKCXS", "1", [] { return g_bNegativeStock; }},
        {"FDJCL", nullptr, [] { return !g_bNegativePrice; }}, // true only until loaded
        {"FDJCL", "1", [] { return g_bNegativePrice; }},
        {"CBHS", "1", [] { return g_bCostWithTax; }},
        {"DWBM", "0001", [] { return g_sCompanyCode == QLatin1String("0001"); }},
        {"DQYWQ", "202303", [] { return g_sCurPeriod == QLatin1String("202303"); }},
        {"XTQYRQ", "20230105", [] { return g_sStartDate == QLatin1String("20230105"); }},
        {"CLJB", "2233", [] { return g_sMaterialLevels == QLatin1String("2233"); }},
        {"JJLX", "1", [] { return g_sPriceType == QLatin1String("1"); }},
    };
    for (const Case &c : cases) {
        // Without this the row of the case before would be loaded as well, and the cases with no
        // value would still find one.
        main().run(QStringLiteral("delete from TbSysMsg"));
        if (c.value)
            SetSysParam(QString::fromLatin1(c.name), QString::fromLatin1(c.value), MainConnection());
        // Puts the start values back, so that a check cannot pass on what an earlier load left in
        // the variables.
        ResetGlobalSettings();
        LoadSysParams(MainConnection());
        EXPECT_TRUE(c.check()) << c.name << "=" << (c.value ? c.value : "(none)");
        // The reset empties this name, so the value seen here was filled during the load.
        EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
        EXPECT_EQ(g_sToday, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    }
}

// The load does not undo what it has filled when it meets a bad number: the period is already
// there, "four" raises, and the amount decimals keep the 0 of the reset although a row with 3 is
// waiting.
TEST_P(SysParams, ANumberThatIsNoneStopsTheLoadWithEarlierSettingsFilled)
{
    SetSysParam(QStringLiteral("DQYWQ"), QStringLiteral("202303"), MainConnection());
    SetSysParam(QStringLiteral("DJJD"), QStringLiteral("four"), MainConnection());
    SetSysParam(QStringLiteral("YXJD"), QStringLiteral("3"), MainConnection());
    ResetGlobalSettings();
    EXPECT_THROW(LoadSysParams(MainConnection()), EConvertError);
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("202303"));
    EXPECT_EQ(g_iAmountDecimals, 0); // after the failing one: not reached

    main().run(QStringLiteral("delete from TbSysMsg"));
    // The rate is stored as a fraction, 0.17. With a percent sign it is no number, and the load
    // raises rather than falling back on its default rate.
    SetSysParam(QStringLiteral("QSSL"), QStringLiteral("17%"), MainConnection());
    EXPECT_THROW(LoadSysParams(MainConnection()), EConvertError);
}

// An empty table means defaults, a missing one means a broken database, and the two must not look
// alike to the caller.
TEST_P(SysParams, WithoutTheParameterTableLoadingRaises)
{
    main().run(QStringLiteral("drop table TbSysMsg"));
    EXPECT_THROW(LoadSysParams(MainConnection()), mv::DbError);
}

// Operator 0001 holds 0201 and operator ABC holds 020101; the tests below count on exactly these
// two grants. The period given here is also the one in the table names, such as tb202301_czrz,
// that the log tests read.
class Rights : public CoreDbTest {
protected:
    void SetUp() override
    {
        SetUpNewDatabase(QStringLiteral("202301"));
        if (HasFatalFailure() || IsSkipped())
            return;
        LoadSysParams(MainConnection());
        AddOperatorRight(QStringLiteral("0001"), QStringLiteral("0201"), MainConnection());
        AddOperatorRight(QStringLiteral("ABC"), QStringLiteral("020101"), MainConnection());
    }
};

// An operator asking for a right, one row each: the administrators pass without grants, the
// others with the very right granted (compared without case), nobody through a quote.
struct RightCase {
    const char *name;
    const char *operatorCode;
    const char *right;
    bool passes;
};

// The grant of 0201 to operator 0001 covers neither 020101 below it nor 02 above it. In the two
// last rows the quote would make a where clause true for other rows if the text were pasted into
// the statement; bound as a value it is simply a code nobody holds.
const RightCase kRightCases[] = {
    {"admin", "ADMIN", "020101", true},
    {"admin_in_lower_case", "admin", "0607", true},
    {"admin_without_a_right", "Admin", "", true},
    {"operator_739", "739", "0607", true},
    {"operator_739_another_right", "739", "020103", true},
    {"granted", "0001", "0201", true},
    {"no_inheritance_down_the_tree", "0001", "020101", false},
    {"no_inheritance_up_the_tree", "0001", "02", false},
    {"no_right_named", "0001", "", false},
    {"codes_compare_without_case", "abc", "020101", true},
    {"nothing_granted", "0002", "0201", false},
    {"quote_in_the_operator", "0001' or '1'='1", "0201", false},
    {"quote_in_the_right", "0001", "x' or f_qxbm<>'", false},
};

// GoogleTest binds parameters to a suite by its class, so the check that runs over the rows of
// kRightCases needs a class apart from Rights.
class RightRows : public Rights {};

TEST_P(RightRows, CheckRightForAdminGrantedAndRefusedOperators)
{
    const RightCase &c = mvtest::currentRow(kRightCases);
    g_sOperatorCode = QString::fromLatin1(c.operatorCode);
    g_sOperatorName = QStringLiteral("某人");
    // Must exist before CheckRight, which shows its refusal during the call. An answer is queued
    // for the refused rows alone; a row that passes has to stay silent.
    mvtest::DialogScript script;
    if (!c.passes)
        script.answer(mv::IDOK);
    EXPECT_EQ(CheckRight(QString::fromLatin1(c.right)), c.passes);
    if (!c.passes) {
        // Fatal on purpose, since first() on an empty list below is not allowed.
        ASSERT_EQ(script.count(), 1);
        EXPECT_EQ(script.texts().first(), QStringLiteral("您没有进行这项操作的权限！"));
        EXPECT_EQ(script.captions().first(), QStringLiteral("提示"));
        EXPECT_EQ(script.shown().first().icon, mv::MB_ICONINFORMATION);
    } else {
        EXPECT_TRUE(script.empty());
    }
}

// With the table of grants dropped, a lookup would raise. Passing shows that the administrator is
// recognised before any query for grants.
TEST_P(Rights, AdminPassesWithoutLookingAtTheGrants)
{
    main().run(QStringLiteral("drop table TbCzyQx"));
    g_sOperatorCode = QStringLiteral("ADMIN");
    EXPECT_TRUE(CheckRight(QStringLiteral("0201")));
}

// With no operator code set, CheckRight calls the installed login with mode 0 and then looks at
// the operator code again. Still empty means refused quietly; filled means the right is checked
// for the new operator.
TEST_P(Rights, NobodyLoggedInRunsTheLoginFirst)
{
    int logins = 0;
    int loginMode = -1;
    // Cancelled: refused without a message.
    SetOperatorLoginRunner([&](int mode) {
        ++logins;
        loginMode = mode;
    });
    EXPECT_FALSE(CheckRight(QStringLiteral("0201")));
    EXPECT_EQ(logins, 1);
    EXPECT_EQ(loginMode, 0);
    // No login installed at all: the same.
    SetOperatorLoginRunner(nullptr);
    EXPECT_FALSE(CheckRight(QStringLiteral("0201")));
    // Logged in by the login: the check goes on with that operator.
    SetOperatorLoginRunner([&](int) {
        g_sOperatorCode = QStringLiteral("0001");
        g_sOperatorName = QStringLiteral("张三");
    });
    EXPECT_TRUE(CheckRight(QStringLiteral("0201")));
    // Cleared so that the login runs once more. This time it succeeds, but 0001 does not hold
    // 0202, so the refusal comes with a message, unlike a cancelled login.
    g_sOperatorCode.clear();
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_FALSE(CheckRight(QStringLiteral("0202")));
    EXPECT_EQ(script.count(), 1);
}

// Spaces around the caption are ignored, and a caption that is unknown, empty or holds a quote
// gives an empty code. CheckRight refuses an empty code for an ordinary operator but lets the
// administrator through.
TEST_P(Rights, RightCodeByCaption)
{
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("入库明细查询")), QStringLiteral("020103"));
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("  入库单录入  ")), QStringLiteral("020101"));
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("帐面库存查询  ")), QStringLiteral("030202"));
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("系统结转下期")), QStringLiteral("0607"));
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("收款单录入")), QString());
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("x' or '1'='1")), QString());
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QString()), QString());
}

// The grant was added in SetUp and right 02 came with the new database, so a second copy of either
// must raise instead of leaving two rows.
TEST_P(Rights, DuplicateGrantsAndRightsRaise)
{
    EXPECT_THROW(AddOperatorRight(QStringLiteral("0001"), QStringLiteral("0201"), MainConnection()), mv::DbError);
    EXPECT_THROW(AddRight(QStringLiteral("02"), QStringLiteral("重复"), 1, 1, MainConnection()), mv::DbError);
    AddRight(QStringLiteral("99"), QStringLiteral("O'Brien的命令"), 1, 0, MainConnection());
    EXPECT_EQ(GetRightCodeByName(MainConnection(), QStringLiteral("O'Brien的命令")), QStringLiteral("99"));
}

class OperationLog : public Rights {
protected:
    // Times are text of the form yyyyMMddHHmm; an empty exit marks an entry that is still open.
    struct Row {
        QString code, entry, exit;
    };
    QList<Row> rows(const QString &operatorCode)
    {
        QList<Row> out;
        // The order makes the row numbers used in the tests certain. Within one minute an open
        // entry, its exit being empty, comes before a closed one.
        QSqlQuery q = main().query(
            QStringLiteral("select f_qxbm, f_jrsj, f_tcsj from tb202301_czrz where f_czybm = ? order by f_jrsj, f_tcsj"), {operatorCode});
        while (q.next())
            out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
        return out;
    }
    // Writes a row with chosen times past the logging functions, so that old, closed or
    // simultaneous entries can be set up without waiting for the clock.
    void addRow(const QString &op, const QString &code, const QString &entry, const QString &exit)
    {
        main().run(QStringLiteral("insert into tb202301_czrz values (?, ?, ?, ?, '')"), {op, code, entry, exit});
    }
};

TEST_P(OperationLog, EnterWritesOneOpenRowAndExitClosesIt)
{
    g_sOperatorCode = QStringLiteral("0001");
    // The texts have a fixed width with the largest unit first, so comparing them as strings
    // compares the times. One minute of slack is allowed.
    const QString before = QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyyMMddHHmm"));
    // The spaces must be gone from the stored code, or the exit logged under "0201" would not find
    // this row.
    LogFunctionEnter(MainConnection(), QStringLiteral(" 0201 "));
    QList<Row> r = rows(QStringLiteral("0001"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].code, QStringLiteral("0201"));
    EXPECT_EQ(r[0].entry.size(), 12);
    EXPECT_GE(r[0].entry, before);
    EXPECT_EQ(r[0].exit, QString());
    EXPECT_EQ(text(QStringLiteral("select f_bz from tb202301_czrz")), QString());

    LogFunctionExit(MainConnection(), QStringLiteral("0201"));
    r = rows(QStringLiteral("0001"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].exit.size(), 12);
    // Equal is the usual outcome, as the text goes no finer than the minute.
    EXPECT_GE(r[0].exit, r[0].entry);
}

// After the server ended the desktop's session (a restart), the windows still log their exits
// and entries, the session opened again quietly: closing the work windows, as 重新连接数据库
// does, tells no lost connection.
TEST_P(OperationLog, ExitAndEntryAfterTheServerEndedTheSessionGoThroughQuietly)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a file database has no session to lose";
    g_sOperatorCode = QStringLiteral("0001");
    LogFunctionEnter(MainConnection(), QStringLiteral("0201"));
    // A second session has to end the first, whose process number is asked of main() itself. The
    // 10000 is a wait in milliseconds: the server answers true once the session is really gone, so
    // the next log call is sure to meet a dead connection.
    auto admin = openSecond(QStringLiteral("admin"));
    ASSERT_TRUE(admin
                    ->scalar(QStringLiteral("select pg_terminate_backend(cast(? as integer), 10000)"),
                             {main().scalar(QStringLiteral("select pg_backend_pid()"))})
                    .toBool());
    EXPECT_NO_THROW(LogFunctionExit(MainConnection(), QStringLiteral("0201")));
    EXPECT_NO_THROW(LogFunctionEnter(MainConnection(), QStringLiteral("0202")));
    // The exit filled the row written before the session ended and added none of its own.
    EXPECT_EQ(rows(QStringLiteral("0001")).size(), 2);
    EXPECT_EQ(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm = '0201'")).size(), 12);
    EXPECT_EQ(text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm = '0202'")), QString());
}

// Of the four rows only the one entered at 09:00 may change. The 08:00 entry is closed already,
// the one at 09:05 has another code, and the one at 09:30, though later, belongs to operator 0002.
TEST_P(OperationLog, ExitGoesToTheLatestOpenEntryOfThatCodeOnly)
{
    g_sOperatorCode = QStringLiteral("0001");
    addRow(QStringLiteral("0001"), QStringLiteral("0201"), QStringLiteral("202301050800"), QStringLiteral("202301050810"));
    addRow(QStringLiteral("0001"), QStringLiteral("0201"), QStringLiteral("202301050900"), QString());
    addRow(QStringLiteral("0001"), QStringLiteral("0202"), QStringLiteral("202301050905"), QString());
    addRow(QStringLiteral("0002"), QStringLiteral("0201"), QStringLiteral("202301050930"), QString());
    LogFunctionExit(MainConnection(), QStringLiteral("0201"));
    const QList<Row> mine = rows(QStringLiteral("0001"));
    ASSERT_EQ(mine.size(), 3);
    EXPECT_EQ(mine[0].exit, QStringLiteral("202301050810"));
    EXPECT_EQ(mine[1].exit.size(), 12);
    EXPECT_EQ(mine[2].exit, QString());
    EXPECT_EQ(rows(QStringLiteral("0002"))[0].exit, QString());
}

// Both rows share operator, code and entry time, so an update that looked for these alone would
// overwrite the closed one too. Afterwards one row still has the exit 202301050900 and none is
// open.
TEST_P(OperationLog, AClosedEntryOfTheSameMinuteKeepsItsExitTime)
{
    g_sOperatorCode = QStringLiteral("0001");
    addRow(QStringLiteral("0001"), QStringLiteral("0201"), QStringLiteral("202301050900"), QStringLiteral("202301050900"));
    addRow(QStringLiteral("0001"), QStringLiteral("0201"), QStringLiteral("202301050900"), QString());
    LogFunctionExit(MainConnection(), QStringLiteral("0201"));
    const QList<Row> r = rows(QStringLiteral("0001"));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_tcsj = '202301050900'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_tcsj = ''")), 0);
}

// The first exit finds its only entry closed, the second finds no entry for 0605. Neither may add
// a row or move an exit time.
TEST_P(OperationLog, NothingToCloseChangesNothing)
{
    g_sOperatorCode = QStringLiteral("0001");
    addRow(QStringLiteral("0001"), QStringLiteral("0201"), QStringLiteral("202301050800"), QStringLiteral("202301050810"));
    LogFunctionExit(MainConnection(), QStringLiteral("0201"));
    LogFunctionExit(MainConnection(), QStringLiteral("0605"));
    const QList<Row> r = rows(QStringLiteral("0001"));
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0].exit, QStringLiteral("202301050810"));
}

TEST_P(OperationLog, OpenerProtocolForAGrantedAndARefusedOperator)
{
    // What an opener does: check, then log the window it creates; closing logs the exit
    // under the code of the window's caption.
    auto open = [](const QString &code) {
        // The check comes first so that a refused opening leaves no trace in the log.
        if (!CheckRight(code))
            return false;
        LogFunctionEnter(MainConnection(), code);
        return true;
    };
    g_sOperatorCode = QStringLiteral("0001");
    EXPECT_TRUE(open(GetRightCodeByName(MainConnection(), QStringLiteral("材料入库处理"))));
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), QStringLiteral("材料入库处理")));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        EXPECT_FALSE(open(GetRightCodeByName(MainConnection(), QStringLiteral("入库单录入"))));
    }
    g_sOperatorCode = QStringLiteral("ADMIN");
    EXPECT_TRUE(open(GetRightCodeByName(MainConnection(), QStringLiteral("入库明细查询"))));
    // One row for 0001 and one for ADMIN; the refused attempt in between added nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_czybm = '0001' and f_tcsj <> ''")), 1);
    EXPECT_EQ(text(QStringLiteral("select f_qxbm from tb202301_czrz where f_czybm = 'ADMIN'")), QStringLiteral("020103"));
}

// An operator without a store room and one that does not exist both give empty text, so the caller
// cannot tell them apart from the result.
TEST_P(OperationLog, OperatorsStoreRoom)
{
    main().run(QStringLiteral("insert into tb202301_czyda (f_czybm, f_czymc, f_czykl, f_ckbm) values ('0001', '张三', '', '02')"));
    EXPECT_EQ(GetOperatorStoreCode(MainConnection(), QStringLiteral("0001")), QStringLiteral("02"));
    EXPECT_EQ(GetOperatorStoreCode(MainConnection(), QStringLiteral("739")), QString());
    EXPECT_EQ(GetOperatorStoreCode(MainConnection(), QStringLiteral("9999")), QString());
    EXPECT_EQ(GetOperatorStoreCode(MainConnection(), QStringLiteral("0001' or ''='")), QString());
    // The period is part of the table's name. One that names no table raises, instead of passing
    // for an operator without a store.
    g_sCurPeriod = QStringLiteral("2023-1");
    EXPECT_THROW(GetOperatorStoreCode(MainConnection(), QStringLiteral("0001")), mv::DbError);
}

// A TEST_P suite runs nothing until it is instantiated, so each fixture with tests above needs its
// line here; RightRows takes its table of rows as well.
MORVANE_DB_SUITE(SysParams);
MORVANE_DB_SUITE(Rights);
MORVANE_DB_ROWS(RightRows, kRightCases);
MORVANE_DB_SUITE(OperationLog);

} // namespace
} // namespace coretest
