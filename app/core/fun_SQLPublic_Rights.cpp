/*
 * Reads and writes named settings in tbSysMsg, decides whether the current operator may run a
 * command, and records when a command is entered and left. LoadSysParams copies the settings into
 * shared globals and has to run first: CheckRight refuses while g_sDBName is empty, and the log
 * picks its table by g_sCurPeriod. The code that GetRightCodeByName finds for a caption is the
 * kind of code CheckRight and the two log functions take. The operator is shared through
 * g_sOperatorCode.
 */
#include "fun_SQLPublic.h"

#include "fun_PublicUnit.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <optional>

// System parameters, the rights check and the operation log.

// ---------------------------------------------------------------------------------------
// System parameters

QString GetSysParam(const QString &name, mv::Connection &conn)
{
    const QVariant v = conn.scalar(QStringLiteral(" Select f_CSZ From tbSysMsg where ") + mv::textEquals(QStringLiteral("f_CSMC")),
                                   {UpperCaseAscii(name)});
    // No row gives an invalid variant and so an empty text; a missing parameter and one stored
    // empty look the same to the caller.
    return v.isValid() ? v.toString() : QString(QLatin1String(""));
}

bool GetSysParam(const QString &name, QString &value, mv::Connection &conn)
{
    value = GetSysParam(name, conn);
    // The result is true for a missing parameter too, with value set to empty text.
    return true;
}

bool SetSysParam(const QString &name, const QString &value, mv::Connection &conn)
{
    // Delete and insert belong together: a failed insert must leave the old value.
    const QString key = UpperCaseAscii(name);
    RunUnitStep(conn, [&](mv::Connection &conn) {
        // Deleting first keeps one row per name, since TbSysMsg has no key that would refuse a
        // second one.
        conn.run(QStringLiteral(" delete From tbSysMsg Where ") + mv::textEquals(QStringLiteral("f_CSMC")), {key});
        // There is no column list, so the values must follow the column order of TbSysMsg: name,
        // then value.
        conn.run(QStringLiteral(" insert into tbSysMsg values(?,?)"), {key, UpperCaseAscii(value)});
    });
    return true;
}

namespace {

// Blank or missing text yields whenEmpty, but text that is no integer throws, so a damaged setting
// is not mistaken for the default. With whenEmpty 2, an empty text gives 2, " 4 " gives 4 and
// "2.5" throws.
int paramInteger(mv::Connection &conn, const QString &name, int whenEmpty)
{
    const QString v = GetSysParam(name, conn).trimmed();
    if (v.isEmpty())
        return whenEmpty;
    bool ok = false;
    const int n = v.toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("参数%1的值“%2”不是有效的整数").arg(name, v));
    return n;
}

double paramNumber(mv::Connection &conn, const QString &name, double whenEmpty)
{
    const QString v = GetSysParam(name, conn).trimmed();
    if (v.isEmpty())
        return whenEmpty;
    bool ok = false;
    const double n = v.toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("参数%1的值“%2”不是有效的数值").arg(name, v));
    return n;
}

bool paramFlag(mv::Connection &conn, const QString &name)
{
    // The text is compared as stored, without trimming; "0", empty and missing all count as off.
    return GetSysParam(name, conn) == QLatin1String("1");
}

} // namespace

void LoadSysParams(mv::Connection &conn)
{
    g_bEditOutPrice = paramFlag(conn, QStringLiteral("XGCKDJ"));
    g_sCompanyCode = GetSysParam(QStringLiteral("DWBM"), conn);
    g_sCompanyName = GetSysParam(QStringLiteral("DWMC"), conn);
    g_sStartDate = GetSysParam(QStringLiteral("XTQYRQ"), conn);
    g_sCurPeriod = GetSysParam(QStringLiteral("DQYWQ"), conn);
    g_sToday = GetCurrentDateTime(conn).toString(QStringLiteral("yyyy-MM-dd"));
    g_sMaterialLevels = GetSysParam(QStringLiteral("CLJB"), conn);
    g_sPriceType = GetSysParam(QStringLiteral("JJLX"), conn);
    g_bBatch = paramFlag(conn, QStringLiteral("PCHS"));
    // The 2 applies when the row is missing or empty. InitBaseData writes 4 for DJJD, so a freshly
    // seeded database loads 4 here.
    g_iPriceDecimals = paramInteger(conn, QStringLiteral("DJJD"), 2);
    g_iTaxPriceDecimals = paramInteger(conn, QStringLiteral("HSDJJD"), 2);
    g_iAmountDecimals = paramInteger(conn, QStringLiteral("YXJD"), 2);
    g_iQtyDecimals = paramInteger(conn, QStringLiteral("SLJD"), 2);
    g_dTaxRate = paramNumber(conn, QStringLiteral("QSSL"), 0.17);
    g_bUsePosition = paramFlag(conn, QStringLiteral("CWGL"));
    g_bInConfirm = paramFlag(conn, QStringLiteral("RKQRSX"));
    g_dPriceDiffLimit = paramNumber(conn, QStringLiteral("CJ"), 0);
    g_bZeroStockBalance = paramFlag(conn, QStringLiteral("YXJY"));
    g_bNegativeStock = paramFlag(conn, QStringLiteral("FKCXS"));
    g_bNegativePrice = paramFlag(conn, QStringLiteral("FDJCL"));
    g_bCostWithTax = paramFlag(conn, QStringLiteral("CBHS"));
    // Only parameters that could be read mark the database as open: a failed load (a
    // database that is gone) leaves the commands saying "请先建立数据库".
    g_sDBName = QStringLiteral("QuarnCL");
}

bool DatabaseIsOpen(mv::Connection &conn)
{
    return !g_sDBName.isEmpty() && conn.isOpen();
}

TUserMessage NoDatabaseMessage()
{
    return {QStringLiteral("请先建立数据库"), QStringLiteral("提示窗口"), TUserMessage::Information};
}

// ---------------------------------------------------------------------------------------
// Rights

bool CheckRight(mv::Connection &conn, const QString &rightCode, const TUserMessageSink &tell)
{
    if (!DatabaseIsOpen(conn)) {
        tell(NoDatabaseMessage());
        return false;
    }
    if (g_sOperatorCode.isEmpty()) {
        RunInstalledOperatorLogin(0);
        // The login reports its outcome through g_sOperatorCode alone; if that is still empty, the
        // check ends without a further message.
        if (g_sOperatorCode.isEmpty())
            return false;
    }
    // ADMIN passes without a look at tbCzyqx, so it needs no grant rows, and InitBaseData writes
    // none for it.
    if (UpperCaseAscii(g_sOperatorCode) == QLatin1String("ADMIN"))
        return true;
    const QVariant granted = conn.scalar(QStringLiteral("Select f_qxbm from tbCzyqx Where ") + mv::textEquals(QStringLiteral("f_Czybm"))
                                             + QStringLiteral(" and  ") + mv::textEquals(QStringLiteral("f_Qxbm")),
                                         {g_sOperatorCode, rightCode});
    // The row's existence is the grant; the value that was read does not matter.
    if (granted.isValid())
        return true;
    tell({QStringLiteral("您没有进行这项操作的权限！"), QStringLiteral("提示"), TUserMessage::Information});
    return false;
}

QString GetRightCodeByName(mv::Connection &conn, const QString &caption)
{
    // Captions compare as the menu shows them: the stored "入库明细查询 " with its trailing
    // blank answers the caption "入库明细查询".
    const QVariant v = conn.scalar(QStringLiteral(" select F_Qxbm from tbqx where ") + mv::textEquals(QStringLiteral("f_qxmc")),
                                   {caption.trimmed()});
    return v.isValid() ? v.toString().trimmed() : QString(QLatin1String(""));
}

void AddRight(const QString &code, const QString &caption, int level, int leaf, mv::Connection &conn)
{
    conn.run(QStringLiteral(" insert into tbqx(f_qxbm,f_qxmc,f_jb,f_mj)  values(?,?,?,?)"), {code, caption, level, leaf});
}

void AddOperatorRight(const QString &operatorCode, const QString &rightCode, mv::Connection &conn)
{
    conn.run(QStringLiteral(" insert into tbczyqx(f_czybm,f_qxbm)  values(?,?)"), {operatorCode, rightCode});
}

// ---------------------------------------------------------------------------------------
// Operation log

namespace {

// Year first and fixed width, so comparing as text orders by time; max(f_jrsj) in LogFunctionExit
// relies on it. The resolution is one minute.
QString logTime(mv::Connection &conn)
{
    return GetCurrentDateTime(conn).toString(QStringLiteral("yyyyMMddHHmm"));
}

} // namespace

// Adds an entry with an empty exit time, which is what marks it as open for LogFunctionExit. Both
// trim the code and take the table from g_sCurPeriod, so the period must not change between them.
void LogFunctionEnter(mv::Connection &conn, const QString &rightCode)
{
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_czrz"));
    conn.run(QStringLiteral(" insert into  ") + table + QStringLiteral("(f_czybm,f_qxbm,f_jrsj,f_tcsj,f_bz)  values(?,?,?,?,?)"),
             {g_sOperatorCode, rightCode.trimmed(), logTime(conn), QString(), QString()});
}

void LogFunctionExit(mv::Connection &conn, const QString &rightCode)
{
    const QString code = rightCode.trimmed();
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_czrz"));
    // The operator's latest entry among those still open: the open group (empty exit time)
    // sorts first.
    QSqlQuery q = conn.query(QStringLiteral(" select f_qxbm,f_tcsj,max(f_jrsj) as maxjrsj from ") + table + QStringLiteral(" where ")
                                 + mv::textEquals(QStringLiteral("f_czybm")) + QStringLiteral(" and ")
                                 + mv::textEquals(QStringLiteral("f_qxbm")) + QStringLiteral(" group by f_qxbm,f_tcsj order by f_tcsj"),
                             {g_sOperatorCode, code});
    if (!q.next())
        return;
    // With one entry 0900 to 0930 and one open since 1000, the groups are empty/1000 and
    // 0930/0900; the empty one comes first and gives 1000. Both values must be read before
    // finish() drops the row.
    const QString latest = q.value(2).toString().trimmed();
    const QString exitTime = q.value(1).toString().trimmed();
    q.finish();
    // Only an open entry gets an exit time; a closed one keeps its own, also when another
    // entry of the same minute is still open.
    if (!exitTime.isEmpty())
        return;
    // Matching on the latest entry time leaves an older open entry as it is; two open entries of
    // the same minute are closed together.
    conn.run(QStringLiteral(" update ") + table + QStringLiteral(" set f_tcsj=? where ") + mv::textEquals(QStringLiteral("f_czybm"))
                 + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_qxbm")) + QStringLiteral(" and f_jrsj=? and ")
                 + mv::textEquals(QStringLiteral("f_tcsj")),
             {logTime(conn), g_sOperatorCode, code, latest, QString()});
}
