// The data-version check, the login with its three tries and the change of one's own
// password, on both kinds of database.
#include "WindowTestSupport.h"
#include "FixedValues.h"
#include "KeyBurst.h"

#include "Frm_ChangePassword.h"
#include "Frm_UserLoginUnit.h"
#include "MDIUserLoginForm.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace wintest {
namespace {

// A plain TEST, so it runs once and needs no database: the comparison takes nothing but the two
// texts. The pair 8.1.20 and 8.1.100 tells numbers from text. As text the comparison would end at
// "2" against "1" and call 8.1.20 the higher one; as numbers 20 is below 100, so the expected
// answer is true.
TEST(VersionCompare, PartsCompareAsWholeNumbers)
{
    // Equal versions are expected to give false: the relation is a strict "lower than", so data of
    // the program's own version needs no upgrade.
    const struct {
        const char *a;
        const char *b;
        bool lower;
    } cases[] = {
        {"8.1.19", "8.1.20", true},   {"8.1.20", "8.1.20", false}, {"8.1.21", "8.1.20", false}, {"8.1.20", "8.1.100", true},
        {"8.1.100", "8.1.20", false}, {"7.9.99", "8.0.0", true},   {"8.2.0", "8.1.99", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsLowerVersion(QString::fromLatin1(c.a), QString::fromLatin1(c.b)), c.lower) << c.a << " < " << c.b;
    // A version that does not read is neither lower nor higher.
    EXPECT_THROW(IsLowerVersion(QStringLiteral("8.1"), QStringLiteral("8.1.20")), EConvertError);
    // Two ways of not reading are covered, a part too few and parts that are no numbers. Both
    // throw instead of returning false, which a caller could take for "not lower".
    EXPECT_THROW(IsLowerVersion(QStringLiteral("a.b.c"), QStringLiteral("8.1.20")), EConvertError);
    EXPECT_TRUE(IsVersionText(QStringLiteral("8.1.20")));
    EXPECT_FALSE(IsVersionText(QStringLiteral("8.1")));
    EXPECT_FALSE(IsVersionText(QString()));
}

// Gives each test a freshly made database. LoginKeys and PasswordTest build on it, so a change in
// this set-up reaches all three suites.
class LoginTest : public WindowDbTest {
protected:
    void SetUp() override
    {
        SetUpWithNewDatabase();
        // A fatal failure or a skip inside a called function ends that function alone, so the
        // caller has to ask for it. Steps added below this check would not run on a database that
        // was never made.
        if (HasFatalFailure() || IsSkipped())
            return;
    }
    QString param(const char *name) { return GetSysParam(QString::fromLatin1(name), main()); }
};

// The four steps build on each other and must stay in order: the upgrade counter runs 0, 1, 2, 2
// across them, and programEnds is emptied wherever the step before has left an entry.
TEST_P(LoginTest, DataVersionDecidesWhetherTheProgramGoesOn)
{
    int upgrades = 0;
    // Takes the place of the upgrade dialog. Its return value is the outcome of the upgrade, here
    // "not done".
    SetUpgradeDialogRunner([&] {
        ++upgrades;
        return false;
    });
    {
        // Same version: silent.
        EXPECT_TRUE(CheckDataVersion());
        EXPECT_EQ(upgrades, 0);
        EXPECT_TRUE(programEnds.isEmpty());
    }
    {
        // Older data, upgrade not confirmed: the program ends.
        SetSysParam(QStringLiteral("SJKBBH"), QStringLiteral("8.1.19"), main());
        EXPECT_FALSE(CheckDataVersion());
        EXPECT_EQ(upgrades, 1);
        // One entry, false, is what a refused start leaves behind. The comparison is with the
        // whole list, so a second request to end the program would fail here as well.
        EXPECT_EQ(programEnds, QList<bool>{false});
    }
    {
        // Older data, upgraded: the data now carries the program's version.
        programEnds.clear();
        // Replaces the first runner but goes on counting in the same variable, hence the 2 below.
        // It writes the version itself, because true has to mean that the data was really brought
        // up to date.
        SetUpgradeDialogRunner([&] {
            ++upgrades;
            SetSysParam(QStringLiteral("SJKBBH"), g_sProgramVersion, main());
            return true;
        });
        EXPECT_TRUE(CheckDataVersion());
        EXPECT_EQ(upgrades, 2);
        EXPECT_TRUE(programEnds.isEmpty());
    }
    {
        // Newer data: a message with both versions, then the end.
        SetSysParam(QStringLiteral("SJKBBH"), QStringLiteral("8.1.100"), main());
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        EXPECT_FALSE(CheckDataVersion());
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("当前程序的版本(8.1.20)低于数据版本(8.1.100)，请先升级应用程序！")});
        EXPECT_EQ(script.captions(), QStringList{QStringLiteral("信息")});
        EXPECT_EQ(script.shown()[0].icon, mv::MB_ICONINFORMATION);
        // The step before left the list empty, so the single entry comes from this check. The
        // counter staying at 2 shows that newer data does not reach the upgrade runner.
        EXPECT_EQ(programEnds, QList<bool>{false});
        EXPECT_EQ(upgrades, 2);
    }
    {
        // A version that does not read is not taken for either.
        programEnds.clear();
        // An empty version is neither lower nor higher, so the check must not pass it as "same"
        // either: one message, then the end.
        SetSysParam(QStringLiteral("SJKBBH"), QString(), main());
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        EXPECT_FALSE(CheckDataVersion());
        EXPECT_EQ(script.count(), 1);
        EXPECT_EQ(programEnds, QList<bool>{false});
    }
}

// One answer is scripted, for the version message. A login box would be a second showing, and the
// count of 1 rules that out.
TEST_P(LoginTest, NewerDataEndsTheLoginBeforeAnyDialog)
{
    SetSysParam(QStringLiteral("SJKBBH"), QStringLiteral("8.1.21"), main());
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    RunOperatorLogin(0);
    EXPECT_EQ(script.count(), 1); // the version message only
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
}

TEST_P(LoginTest, FirstRunProposesThePresetOperatorOnce)
{
    mvtest::DialogScript script;
    QStringList proposed;
    // The callback works on the real dialog while it is up. The fields are read before OK is
    // clicked, so the list holds what the program proposed: code, password, then every entry of
    // the code list.
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *login = qobject_cast<TFrmLogin *>(r.dialog);
        proposed = {login->edtbm->currentText(), login->edtKl->text()};
        for (int i = 0; i < login->edtbm->count(); ++i)
            proposed.append(login->edtbm->itemText(i));
        login->btnOK->click();
        // Hands back the dialog's own result, so the OK handler decides whether the login was
        // accepted, not the script.
        return mv::DialogReply{login->result(), {}};
    });
    RunOperatorLogin(0);
    // Proposed 739/739, and the code list holds the preset operator but not ADMIN.
    EXPECT_EQ(proposed,
              (QStringList{QStringLiteral(MV_PRESET_OPERATOR), QStringLiteral(MV_PRESET_PASSWORD), QStringLiteral(MV_PRESET_OPERATOR)}));
    EXPECT_EQ(g_sOperatorCode, QStringLiteral(MV_PRESET_OPERATOR));
    EXPECT_EQ(g_sOperatorName, QStringLiteral("管理员"));
    // The flag still says "first run" during this login although the stored parameter is already
    // "0". The second login below finds the parameter and turns the flag off.
    EXPECT_TRUE(g_bFirstRun);
    EXPECT_EQ(param("FIRSTRUN"), QStringLiteral("0"));

    // Stands for logging out. Without it the last check would see the operator of the first login
    // and could not tell that the second one was cancelled.
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    cancelLogin(script, &proposed);
    RunOperatorLogin(0);
    EXPECT_EQ(proposed, (QStringList{QString(), QString()}));
    EXPECT_FALSE(g_bFirstRun);
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
}

TEST_P(LoginTest, CodeIsMatchedWithoutCaseAndKeptInCapitals)
{
    addOperator(QStringLiteral("XY1"), QStringLiteral("张三"), QStringLiteral("pw"));
    // addOperator sets code, name and password, so the store is added by hand. The login must
    // carry it over into g_sOperatorStoreCode.
    main().run(QStringLiteral("update tb202301_czyda set f_ckbm='0002' where f_czybm='XY1'"));
    mvtest::DialogScript script;
    answerLogin(script, QStringLiteral("xy1"), QStringLiteral("pw"));
    RunOperatorLogin(0);
    // The login used up the one scripted answer, so a box was really shown and answered.
    EXPECT_TRUE(script.pending() == 0);
    EXPECT_EQ(g_sOperatorCode, QStringLiteral("XY1"));
    EXPECT_EQ(g_sOperatorName, QStringLiteral("张三"));
    EXPECT_EQ(g_sOperatorStoreCode, QStringLiteral("0002"));
    EXPECT_EQ(param("FIRSTRUN"), QStringLiteral("1")); // only the preset operator clears it
}

TEST_P(LoginTest, EnterWalksFromCodeToPasswordToOk)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    // With FIRSTRUN at "0" nothing is proposed and both fields start empty. Otherwise the typed
    // characters would meet the preset operator's code and password.
    SetSysParam(QStringLiteral("FIRSTRUN"), QStringLiteral("0"), main());
    // The dialog is shown without RunOperatorLogin and without a modal loop, so control returns
    // here after each key and the focus can be checked between them.
    TFrmLogin dialog;
    dialog.FormShow();
    dialog.show();
    // A widget has the focus only while its window is the active one, so the hasFocus checks below
    // depend on this.
    QApplication::setActiveWindow(&dialog);
    dialog.activateWindow();
    mvtest::DialogScript script; // any message would be a spent try
    dialog.edtbm->setFocus();
    QTest::keyClicks(dialog.edtbm, QStringLiteral("0001"));
    QTest::keyClick(dialog.edtbm, Qt::Key_Return);
    EXPECT_TRUE(dialog.edtKl->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(script.count(), 0);
    // The first Enter has moved the focus and nothing else: no message, no login, and so no try
    // spent on an empty password.
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    QTest::keyClicks(dialog.edtKl, QStringLiteral("pw"));
    QTest::keyClick(dialog.edtKl, Qt::Key_Return);
    EXPECT_TRUE(dialog.btnOK->hasFocus());
    EXPECT_TRUE(dialog.isVisible());
    // The third Enter lands on the OK button, and this is the one that checks the operator and
    // closes the dialog.
    QTest::keyClick(dialog.btnOK, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(g_sOperatorCode, QStringLiteral("0001"));
    EXPECT_EQ(script.count(), 0);
}

// The login box as the program brings it up (over the main window, which had the keyboard),
// with the keys typed the moment it shows, handed on as the window system hands them: they go
// to the box's fields, never to the window under it. Enter in the password field stops at OK,
// as the box's keys say; a second Enter logs in.
struct LoginKeysCase {
    const char *name;
    bool firstRun; // the preset operator proposed (FIRSTRUN "1")
    // In this notation {Tab} stands for the Tab key and a line feed for Enter.
    const char *keys;
    const char *leftUp; // the box still up once every key is in ("" none)
    const char *code;   // the operator logged in ("" nobody)
};

// The first two rows differ by one Enter: after the password the first Enter goes to OK and the
// second logs in, so the shorter row leaves the box up and nobody logged in. The third row uses
// Enter in place of Tab and so needs three. With the fields already proposed a single Enter is
// enough.
const LoginKeysCase kLoginKeysCases[] = {
    {"code_and_password_then_ok", false, "739{Tab}739\n\n", "", "739"},
    {"enter_in_password_stops_at_ok", false, "739{Tab}739\n", "操作员登陆", ""},
    {"enter_walks_the_fields", false, "739\n739\n\n", "", "739"},
    {"preset_operator_confirmed", true, "\n", "", "739"},
};

// A suite of its own, because its tests run once per row of the table as well as per database,
// while LoginTest has no rows.
class LoginKeys : public LoginTest {};

TEST_P(LoginKeys, KeysTypedAsTheBoxShowsGoToItsFields)
{
    const LoginKeysCase &c = mvtest::currentRow(kLoginKeysCases);
    SetSysParam(QStringLiteral("FIRSTRUN"), QLatin1String(c.firstRun ? "1" : "0"), main());
    // The window the box comes up over, its own field holding the keyboard.
    QWidget under;
    // Belongs to the window under the box and goes with it. At the end it must still be empty,
    // since a key that went astray would show up here.
    auto *field = new QLineEdit(&under);
    under.show();
    QApplication::setActiveWindow(&under);
    // Stops the test if the window does not become active, as the field would then not hold the
    // keyboard and its staying empty would prove nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&under));
    field->setFocus();
    // The box comes up from the event loop, as at start-up, with every key already typed.
    QMetaObject::invokeMethod(
        qApp, [] { RunOperatorLogin(0); }, Qt::QueuedConnection);
    // The queued call above has not run yet. It starts once events are handled in here, so the
    // login's modal loop runs while the keys are being delivered.
    const QStringList leftUp = mvtest::TypeAhead(QString::fromUtf8(c.keys));

    // An empty text in the table means an empty list, not a list with one empty caption.
    EXPECT_EQ(leftUp, *c.leftUp ? QStringList{QString::fromUtf8(c.leftUp)} : QStringList()) << "no message, no box but the login";
    EXPECT_EQ(g_sOperatorCode, QString::fromUtf8(c.code));
    EXPECT_TRUE(field->text().isEmpty()) << "no key reached the window under the box";
}

MORVANE_DB_ROWS(LoginKeys, kLoginKeysCases);

// Each refused try is two showings, the login box and then its message. Three tries make six
// texts, with the messages at 1, 3 and 5.
TEST_P(LoginTest, ThreeRefusedTriesLeaveNobodyLoggedIn)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    mvtest::DialogScript script;
    answerLogin(script, QStringLiteral("0001"), QStringLiteral("PW")); // passwords keep their case
    script.answer(mv::IDOK);
    answerLogin(script, QStringLiteral("0009"), QStringLiteral("pw"));
    script.answer(mv::IDOK);
    answerLogin(script, QStringLiteral("0001"), QStringLiteral("pw ")); // and their blanks
    script.answer(mv::IDOK);
    RunOperatorLogin(0);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    EXPECT_TRUE(g_sOperatorName.isEmpty());
    const QStringList texts = script.texts();
    // Must stop the test on a wrong count, because the lines below read up to index 5.
    ASSERT_EQ(texts.size(), 6);
    // The blanks at the end belong to the message text and are compared too.
    EXPECT_EQ(texts[1], QStringLiteral("密码错误!            "));
    EXPECT_EQ(texts[3], QStringLiteral("工号错误!           "));
    EXPECT_EQ(texts[5], QStringLiteral("密码错误!            "));
    EXPECT_EQ(script.captions()[1], QStringLiteral("操作员登陆"));
    EXPECT_EQ(script.shown()[1].icon, mv::MB_ICONERROR);
}

TEST_P(LoginTest, CancelEndsTheLoginAtOnce)
{
    mvtest::DialogScript script;
    cancelLogin(script);
    RunOperatorLogin(0);
    // A cancel is not a refused try: the box does not come up a second time.
    EXPECT_EQ(script.count(), 1);
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
}

// The rows show three rules. Blanks around the stored and the typed password do not count,
// capitals do, and the built-in password is accepted as long as the stored one is empty or blank.
// Once ABC is stored, the built-in one is refused.
TEST_P(LoginTest, AdministratorPassword)
{
    const struct {
        const char *stored; // PWD
        const char *typed;
        bool accepted;
    } cases[] = {
        {"KT571", "KT571", true}, {"KT571", "kt571", false}, {"", "KT571", true},     {"  ", " KT571 ", true},
        {"ABC", "ABC", true},     {"ABC", "abc", false},     {"ABC", "KT571", false}, {"ABC", " ABC ", true},
    };
    for (const auto &c : cases) {
        // Removing the row first leaves exactly one PWD row per case, whatever the case before has
        // stored.
        main().run(QStringLiteral("delete from tbsysmsg where f_csmc='PWD'"));
        main().run(QStringLiteral("insert into tbsysmsg values('PWD',?)"), {QString::fromLatin1(c.stored)});
        g_sOperatorCode.clear();
        g_sOperatorName.clear();
        // A leftover from an earlier operator. An accepted administrator login has to clear it,
        // and with an empty start value that could not be seen.
        g_sOperatorStoreCode = QStringLiteral("old");
        mvtest::DialogScript script;
        answerLogin(script, QStringLiteral("admin"), QString::fromLatin1(c.typed));
        // A refusal brings its message and then the login box again. Cancelling there ends the
        // case without using up the other tries.
        if (!c.accepted) {
            script.answer(mv::IDOK);
            cancelLogin(script);
        }
        RunOperatorLogin(0);
        EXPECT_EQ(g_sOperatorCode, c.accepted ? QStringLiteral("ADMIN") : QString())
            << "PWD '" << c.stored << "' typed '" << c.typed << "'";
        if (c.accepted) {
            EXPECT_EQ(g_sOperatorName, QStringLiteral("管理员"));
            EXPECT_TRUE(g_sOperatorStoreCode.isEmpty());
        }
    }
}

TEST_P(LoginTest, TypedTextIsNeverPartOfTheStatement)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    mvtest::DialogScript script;
    // Joined into the statement, the quote would close the text and '1'='1' would match the
    // operator whose password is typed here. Passed as a value it is merely an unknown code, hence
    // the "wrong code" message below and not the one for a wrong password.
    answerLogin(script, QStringLiteral("x' or '1'='1"), QStringLiteral("pw"));
    script.answer(mv::IDOK);
    cancelLogin(script);
    RunOperatorLogin(0);
    EXPECT_EQ(script.texts()[1], QStringLiteral("工号错误!           "));
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
}

TEST_P(LoginTest, ACheckThatFailsRefusesTheLogin)
{
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *login = qobject_cast<TFrmLogin *>(r.dialog);
        login->edtbm->setEditText(QStringLiteral(MV_PRESET_OPERATOR));
        login->edtKl->setText(QStringLiteral(MV_PRESET_PASSWORD));
        // The operator table cannot be read while the check runs.
        const QString period = g_sCurPeriod;
        // The period is part of the operator table's name, as in tb202301_czyda, so "bad" leads to
        // a table that does not exist. The click runs the whole check before it returns, and the
        // period is put back right after it, so nothing else sees the wrong one.
        g_sCurPeriod = QStringLiteral("bad");
        login->btnOK->click();
        g_sCurPeriod = period;
        return mv::DialogReply{login->result(), {}};
    });
    script.answer(mv::IDOK);
    cancelLogin(script);
    RunOperatorLogin(0);
    // Login, message, login again: a check that could not be made refuses the try but does not end
    // the login.
    ASSERT_EQ(script.count(), 3);
    EXPECT_TRUE(script.texts()[1].startsWith(QStringLiteral("无法核对工号和口令")));
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    EXPECT_EQ(param("FIRSTRUN"), QStringLiteral("1"));
}

TEST_P(LoginTest, RightsCheckAsksForALoginEveryTimeNobodyIsLoggedIn)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    // The right is granted from the start, so the refusal below can only come from nobody being
    // logged in.
    grant(QStringLiteral("0001"), QStringLiteral("0601"));
    mvtest::DialogScript script;
    // The answers are queued before CheckRight is called, because the login boxes come up inside
    // that call.
    for (int i = 0; i < 3; ++i) {
        answerLogin(script, QStringLiteral("0001"), QStringLiteral("wrong"));
        script.answer(mv::IDOK);
    }
    EXPECT_FALSE(CheckRight(QStringLiteral("0601"))); // refused without a message of its own
    EXPECT_EQ(script.count(), 6);
    EXPECT_TRUE(g_sOperatorCode.isEmpty());

    answerLogin(script, QStringLiteral("0001"), QStringLiteral("pw"));
    EXPECT_TRUE(CheckRight(QStringLiteral("0601")));
    // The seventh showing is the login box of the second call: the failed login before it is not
    // remembered.
    EXPECT_EQ(script.count(), 7);
    EXPECT_EQ(g_sOperatorCode, QStringLiteral("0001"));
}

class PasswordTest : public LoginTest {
protected:
    // One showing of the password dialog with the three fields filled and OK pressed.
    void answerPassword(mvtest::DialogScript &script, const QString &oldPw, const QString &newPw, const QString &confirm)
    {
        // The texts are captured by value, since the callback runs when the dialog comes up, long
        // after this method has returned.
        script.answerWith([oldPw, newPw, confirm](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TFrmChangePassWord *>(r.dialog);
            EXPECT_NE(d, nullptr);
            EXPECT_EQ(r.caption, QStringLiteral("修改用户") + g_sOperatorName + QStringLiteral("的密码"));
            // Holds for every showing: a password typed in an earlier try must not be left in the
            // field.
            EXPECT_TRUE(d->edtOldpassword->text().isEmpty());
            d->edtOldpassword->setText(oldPw);
            d->edtNewPassword->setText(newPw);
            d->edtAffirmPassWord->setText(confirm);
            d->BitBtn1->click();
            return mv::DialogReply{d->result(), {}};
        });
    }
    // Reads the table itself, so the tests see what was stored and not what the dialog reports.
    QString storedPassword(const QString &code)
    {
        return text(QStringLiteral("select f_czykl from tb202301_czyda where f_czybm=?"), {code});
    }
};

TEST_P(PasswordTest, OperatorChangesTheOwnPasswordAfterUpToThreeShowings)
{
    addOperator(QStringLiteral("0001"), QStringLiteral("张三"), QStringLiteral("pw"));
    loginAs(QStringLiteral("0001"), QStringLiteral("张三"));
    mvtest::DialogScript script;
    // The old password in the wrong case is a wrong password. The next showing has the right old
    // one but two new ones that differ in case.
    answerPassword(script, QStringLiteral("PW"), QStringLiteral("new"), QStringLiteral("new"));
    script.answer(mv::IDOK);
    answerPassword(script, QStringLiteral("pw"), QStringLiteral("new"), QStringLiteral("New"));
    script.answer(mv::IDOK);
    answerPassword(script, QStringLiteral("pw"), QStringLiteral("New pw"), QStringLiteral("New pw"));
    OpenChangePassword(QStringLiteral("ignored"));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.texts()[1], QStringLiteral("旧密码输入错误，请重新输入！"));
    EXPECT_EQ(script.texts()[3], QStringLiteral("两次新密码输入不一致，请重新输入！"));
    EXPECT_EQ(script.captions()[1], QStringLiteral("提示"));
    EXPECT_EQ(storedPassword(QStringLiteral("0001")), QStringLiteral("New pw")); // as typed

    // Three wrong showings change nothing and end it.
    mvtest::DialogScript again;
    // The old password is wrong in all three showings. Six texts are three dialogs with a message
    // each, so a fourth dialog does not appear.
    for (int i = 0; i < 3; ++i) {
        answerPassword(again, QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("y"));
        again.answer(mv::IDOK);
    }
    OpenChangePassword(QString());
    EXPECT_EQ(again.count(), 6);
    EXPECT_EQ(storedPassword(QStringLiteral("0001")), QStringLiteral("New pw"));
}

TEST_P(PasswordTest, AdministratorsPasswordIsStoredInCapitals)
{
    main().run(QStringLiteral("delete from tbsysmsg where f_csmc='PWD'"));
    loginAs(QStringLiteral("ADMIN"), QStringLiteral("管理员"));
    mvtest::DialogScript script;
    // While no password is stored the old one is left empty: "KT571" opens only the login.
    answerPassword(script, QStringLiteral("KT571"), QStringLiteral("abc"), QStringLiteral("abc"));
    script.answer(mv::IDOK);
    // The new password loses its blanks and is put in capitals, so " abc " is stored as ABC.
    answerPassword(script, QString(), QStringLiteral(" abc "), QStringLiteral(" abc "));
    OpenChangePassword(QString());
    EXPECT_EQ(param("PWD"), QStringLiteral("ABC"));

    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    mvtest::DialogScript login;
    // The login does not put the typed text in capitals, so the administrator has to type ABC
    // although abc was entered as the new password.
    answerLogin(login, QStringLiteral("ADMIN"), QStringLiteral("abc"));
    login.answer(mv::IDOK);
    answerLogin(login, QStringLiteral("ADMIN"), QStringLiteral("ABC"));
    RunOperatorLogin(0);
    EXPECT_EQ(g_sOperatorCode, QStringLiteral("ADMIN"));
    EXPECT_EQ(login.count(), 3);
}

// Parameterised tests belong to the suite they are written for, so PasswordTest needs its own line
// and does not run the LoginTest cases again.
MORVANE_DB_SUITE(LoginTest);
MORVANE_DB_SUITE(PasswordTest);

} // namespace
} // namespace wintest
