/*
 * Checks who logs in, publishes the accepted operator in the program-wide settings and lets that
 * operator change the password. Ordinary operators are looked up in the operator table of
 * g_sCurPeriod, so the period has to be set before any of this is called; the administrator's
 * password is a system parameter instead. CheckOperatorLogin assigns the settings as its last
 * step, once all that can refuse or fail is behind it. ChangeOwnPassword takes its operator from
 * those settings and therefore belongs after an accepted login.
 */
#include "fun_OperatorLogin.h"

#include "FixedValues.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

namespace {

// The name is built anew on each call, so a change of the current period takes effect with the
// next statement.
QString operatorTable()
{
    return mv::periodTable(g_sCurPeriod, QStringLiteral("_czyda"));
}

// One test for what is typed, stored or logged in: " admin " counts as the administrator too.
bool isAdministrator(const QString &code)
{
    return UpperCaseAscii(code.trimmed()) == QLatin1String("ADMIN");
}

} // namespace

DataVersionState CompareDataVersion(mv::Connection &conn, QString *dataVersion)
{
    const QString data = GetSysParam(QStringLiteral("SJKBBH"), conn).trimmed();
    // Handed out before the text is judged, so a caller can also show a version that turns out to
    // be unreadable.
    if (dataVersion)
        *dataVersion = data;
    // Comes before the comparisons because they are meant for texts that are versions. Same is
    // then what remains when neither side is lower than the other.
    if (!IsVersionText(data))
        return DataVersionState::Unreadable;
    if (IsLowerVersion(data, g_sProgramVersion))
        return DataVersionState::Older;
    if (IsLowerVersion(g_sProgramVersion, data))
        return DataVersionState::Newer;
    return DataVersionState::Same;
}

QStringList LoginOperatorCodes(mv::Connection &conn)
{
    QStringList codes;
    // The administrator is typed, never offered.
    QSqlQuery q = conn.query(QStringLiteral(" select f_czybm from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_Czyda")));
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!isAdministrator(code))
            codes.append(code);
    }
    return codes;
}

bool ReadFirstRun(mv::Connection &conn)
{
    // Anything but exactly "1" counts as not new, a missing parameter included. The login later
    // writes the parameter alone and does not touch g_bFirstRun.
    g_bFirstRun = GetSysParam(QStringLiteral("FIRSTRUN"), conn) == QLatin1String("1");
    return g_bFirstRun;
}

LoginResult CheckOperatorLogin(const QString &typedCode, const QString &password, mv::Connection &conn)
{
    LoginResult result;
    const QString code = UpperCaseAscii(typedCode.trimmed());
    const QString wrongCode = QStringLiteral("工号错误!           ");
    const QString wrongPassword = QStringLiteral("密码错误!            ");
    const QString notChecked = QStringLiteral("无法核对工号和口令：");
    try {
        QString name;
        QString storeCode;
        if (!isAdministrator(code)) {
            // The row is found with the code as typed, compared by textEquals. The trimmed,
            // upper-cased form serves the administrator test, the store room and the settings.
            QSqlQuery q = conn.query(QStringLiteral("Select f_czybm,f_czykl,f_czymc from ") + operatorTable() + QStringLiteral(" where ")
                                         + mv::textEquals(QStringLiteral("f_czybm")),
                                     {typedCode});
            if (!q.next()) {
                result.outcome = LoginResult::UnknownCode;
                result.message = wrongCode;
                return result;
            }
            const QString stored = q.value(1).toString();
            name = q.value(2).toString();
            // Ends the open result set before the store room query and the possible first-run
            // write use the same connection.
            q.finish();
            // Passwords of ordinary operators compare exactly: case and blanks count.
            if (stored != password) {
                result.outcome = LoginResult::WrongPassword;
                result.message = wrongPassword;
                return result;
            }
            storeCode = GetOperatorStoreCode(conn, code);
        } else {
            // The administrator is checked against a parameter and needs no operator row. Both
            // sides are trimmed here, unlike an ordinary password, but case still counts.
            const QString stored = GetSysParam(QStringLiteral("PWD"), conn).trimmed();
            const QString given = password.trimmed();
            const bool accepted = stored.isEmpty() ? given == QLatin1String("KT571") : given == stored;
            if (!accepted) {
                result.outcome = LoginResult::WrongPassword;
                result.message = wrongPassword;
                return result;
            }
            name = QStringLiteral("管理员");
        }
        // The preset operator's first login ends the first-run proposal.
        if (code == QLatin1String(MV_PRESET_OPERATOR)) {
            // This write comes before the settings are assigned: if it fails, the result is
            // NotChecked and whoever was logged in before stays in the settings.
            const TServiceResult ended = RunUnitOfWork(
                conn,
                [](mv::Connection &conn) {
                    SetSysParam(QStringLiteral("FIRSTRUN"), QStringLiteral("0"), conn);
                    return TServiceResult::done();
                },
                PrefixedFailure(notChecked));
            if (!ended.ok()) {
                result.outcome = LoginResult::NotChecked;
                result.message = ended.message;
                return result;
            }
        }
        // From here on nothing asks the database. The administrator arrives with an empty store
        // room, since none was looked up.
        g_sOperatorCode = code;
        g_sOperatorName = name;
        g_sOperatorStoreCode = storeCode;
        result.outcome = LoginResult::Accepted;
    } catch (const std::exception &e) {
        // A check that could not be made logs nobody in: the try counts as refused.
        result.outcome = LoginResult::NotChecked;
        result.message = notChecked + ErrorText(e);
    }
    return result;
}

TServiceResult ChangeOwnPassword(const QString &oldPassword, const QString &newPassword, const QString &confirmation, mv::Connection &conn)
{
    const bool admin = isAdministrator(g_sOperatorCode);
    // The old password is read under the same transaction as the new one is written.
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            bool oldMatches;
            if (admin) {
                oldMatches = oldPassword.trimmed() == GetSysParam(QStringLiteral("PWD"), conn).trimmed();
            } else {
                const QVariant stored = conn.scalar(QStringLiteral(" select f_czykl from ") + operatorTable() + QStringLiteral(" where ")
                                                        + mv::textEquals(QStringLiteral("f_czybm")),
                                                    {g_sOperatorCode});
                // Without a row the value is invalid and would read as empty text, which an empty
                // old password would match; isValid rules that out.
                oldMatches = stored.isValid() && stored.toString() == oldPassword;
            }
            // The old password is judged first, so when both entries are wrong the user hears
            // about the old one.
            if (!oldMatches)
                return TServiceResult::refused(QStringLiteral("旧密码输入错误，请重新输入！"));
            if (newPassword != confirmation)
                return TServiceResult::refused(QStringLiteral("两次新密码输入不一致，请重新输入！"));
            // The administrator's password is stored trimmed because the login compares it
            // trimmed. Any other is stored as typed, blanks included, because it is compared
            // exactly.
            if (admin)
                SetSysParam(QStringLiteral("PWD"), newPassword.trimmed(), conn);
            else
                conn.run(QStringLiteral("update ") + operatorTable() + QStringLiteral(" set f_czykl=? where ")
                             + mv::textEquals(QStringLiteral("f_czybm")),
                         {newPassword, g_sOperatorCode});
            return TServiceResult::done();
        },
        PrefixedFailure(QStringLiteral("密码没有修改：")));
}
