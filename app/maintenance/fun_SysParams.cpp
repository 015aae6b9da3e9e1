/*
 * Moves the system parameters between the database and plain records, and applies the rules of the
 * code-level schemes. LoadSysMsgValues turns the stored texts into typed values, SysMsgWrites
 * turns them back into an ordered list of texts, and SaveSysMsgValues checks them, writes that
 * list in one unit of work and reloads the settings in use. The two conversions must stay in step,
 * or a save would change values nobody edited. For level schemes, MakeLevelScheme builds the
 * record from its digits, setLevel edits it through applyRules, CheckLevelScheme tests the total
 * and text gives the digits back.
 */
#include "fun_SysParams.h"

#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UnitOfWork.h"

#include <QSqlQuery>

namespace {

// Blanks around the number are accepted, but anything else that is not a whole number, an empty
// text or "2.5" included, throws with the parameter's name and its text as stored.
int wholeNumber(const QString &name, const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("参数%1的值“%2”不是有效的整数").arg(name, text));
    return n;
}

// Characters from..from+length-1 (counted from 1), converted when not empty.
void piece(const QString &name, const QString &value, int from, int length, int &target)
{
    // A start beyond the end of the text gives an empty part, and the target then keeps its value.
    // From "200503", position 5 with length 2 gives "03" and so 3; from "2005" the same call
    // leaves the target alone.
    const QString part = value.mid(from - 1, length);
    if (!part.isEmpty())
        target = wholeNumber(name, part);
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TSysMsgValues LoadSysMsgValues(mv::Connection &conn)
{
    auto p = [&conn](const char *name) { return GetSysParam(QString::fromLatin1(name), conn); };
    TSysMsgValues v;
    v.DWMC = p("DWMC");
    v.DWBM = p("DWBM");
    v.ZH = p("ZH");
    v.KHH = p("KHH");
    v.SH = p("SH");
    v.DZ = p("DZ");
    v.DH = p("DH");
    v.CZ = p("CZ");
    v.WZ = p("WZ");
    v.DZXX = p("DZXX");
    const QString period = p("DQYWQ");
    if (!period.isEmpty()) {
        piece(QStringLiteral("DQYWQ"), period, 1, 4, v.periodYear);
        piece(QStringLiteral("DQYWQ"), period, 5, 2, v.periodNo);
    }
    const QString start = p("XTQYRQ");
    if (!start.isEmpty()) {
        piece(QStringLiteral("XTQYRQ"), start, 1, 4, v.startYear);
        piece(QStringLiteral("XTQYRQ"), start, 5, 2, v.startMonth);
        piece(QStringLiteral("XTQYRQ"), start, 7, 2, v.startDay);
    }
    v.SJKBBH = p("SJKBBH");
    v.GYSJB = p("GYSJB");
    v.XMCBJB = p("XMCBJB");
    v.CLJB = p("CLJB");
    v.BMJB = p("BMJB");
    v.KHJB = p("KHJB");
    // "0.17" shows 17: the third and fourth characters are the percent.
    piece(QStringLiteral("QSSL"), p("QSSL"), 3, 2, v.QSSL);
    // An empty parameter leaves the default of the record, such as 2 for SLJD or -1 for CBHSFF.
    const auto number = [&](const char *name, int &target) {
        const QString text = p(name);
        if (!text.isEmpty())
            target = wholeNumber(QString::fromLatin1(name), text);
    };
    number("SLJD", v.SLJD);
    number("DJJD", v.DJJD);
    number("HSDJJD", v.HSDJJD);
    number("YXJD", v.YXJD);
    number("CBHSFF", v.CBHSFF);
    number("JJLX", v.JJLX);
    // Only the exact text "1" counts as yes; an empty or different value is no.
    const auto flag = [&](const char *name) { return p(name) == QLatin1String("1"); };
    v.PCHS = flag("PCHS");
    v.CWGL = flag("CWGL");
    v.SaveBeforePrint = flag("g_bSaveBeforePrint");
    v.XGCKDJ = flag("XGCKDJ");
    v.RKQRSX = flag("RKQRSX");
    v.YXJY = flag("YXJY");
    v.FKCXS = flag("FKCXS");
    const QString negativePrice = p("FDJCL");
    // Unlike the other flags, this one is yes when nothing is stored, matching its default in the
    // record: empty and "1" give true, "0" gives false.
    v.FDJCL = negativePrice.isEmpty() || negativePrice == QLatin1String("1");
    v.CBHS = flag("CBHS");
    v.CJ = p("CJ");
    return v;
}

// The period DQYWQ and the start date XTQYRQ are left out, since the editor only shows them. QSSL
// is written with two fixed decimals because loading takes its third and fourth characters: 5
// becomes "0.05" and is read back as 5.
QList<QPair<QString, QString>> SysMsgWrites(const TSysMsgValues &v)
{
    using P = QPair<QString, QString>;
    return {
        P(QStringLiteral("XGCKDJ"), yesNo(v.XGCKDJ)),
        P(QStringLiteral("DWMC"), v.DWMC),
        P(QStringLiteral("DWBM"), v.DWBM),
        P(QStringLiteral("ZH"), v.ZH),
        P(QStringLiteral("KHH"), v.KHH),
        P(QStringLiteral("SH"), v.SH),
        P(QStringLiteral("DZ"), v.DZ),
        P(QStringLiteral("DH"), v.DH),
        P(QStringLiteral("CZ"), v.CZ),
        P(QStringLiteral("WZ"), v.WZ),
        P(QStringLiteral("DZXX"), v.DZXX),
        P(QStringLiteral("SJKBBH"), v.SJKBBH),
        P(QStringLiteral("KHJB"), v.KHJB),
        P(QStringLiteral("CLJB"), v.CLJB),
        P(QStringLiteral("GYSJB"), v.GYSJB),
        P(QStringLiteral("XMCBJB"), v.XMCBJB),
        P(QStringLiteral("BMJB"), v.BMJB),
        P(QStringLiteral("QSSL"), QString::number(v.QSSL / 100.0, 'f', 2)),
        P(QStringLiteral("SLJD"), QString::number(v.SLJD)),
        P(QStringLiteral("DJJD"), QString::number(v.DJJD)),
        P(QStringLiteral("HSDJJD"), QString::number(v.HSDJJD)),
        P(QStringLiteral("YXJD"), QString::number(v.YXJD)),
        P(QStringLiteral("CBHSFF"), QString::number(v.CBHSFF)),
        P(QStringLiteral("JJLX"), QString::number(v.JJLX)),
        P(QStringLiteral("g_bSaveBeforePrint"), yesNo(v.SaveBeforePrint)),
        P(QStringLiteral("PCHS"), yesNo(v.PCHS)),
        P(QStringLiteral("CWGL"), yesNo(v.CWGL)),
        P(QStringLiteral("RKQRSX"), yesNo(v.RKQRSX)),
        P(QStringLiteral("CJ"), v.CJ),
        P(QStringLiteral("YXJY"), yesNo(v.YXJY)),
        P(QStringLiteral("FKCXS"), yesNo(v.FKCXS)),
        P(QStringLiteral("FDJCL"), yesNo(v.FDJCL)),
        P(QStringLiteral("CBHS"), yesNo(v.CBHS)),
    };
}

QString CheckPriceDifference(const QString &cj)
{
    const QString text = cj.trimmed();
    if (text.isEmpty())
        return QString();
    bool ok = false;
    // The conversion follows the C locale whatever the system's settings, so "0.5" passes and
    // "0,5" is refused.
    text.toDouble(&ok);
    return ok ? QString() : QStringLiteral("差价超出允许值“%1”不是有效的数字，请重新输入！").arg(cj);
}

// The two result fields are to be read separately: written can be true while message is not empty,
// when the values went in but reloading the settings failed.
TSysMsgSaveResult SaveSysMsgValues(mv::Connection &conn, const TSysMsgValues &values)
{
    TSysMsgSaveResult result;
    result.message = CheckPriceDifference(values.CJ);
    if (!result.message.isEmpty())
        return result;
    const QString failed = QStringLiteral("写入时出错!");
    // One unit of work for every parameter: a write that fails, or a program ended half way,
    // leaves each parameter at its old value, never old and new values side by side.
    const TServiceResult write = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            for (const auto &[name, value] : SysMsgWrites(values))
                SetSysParam(name, value, c);
            return TServiceResult::done();
        },
        failed);
    result.written = write.ok();
    // A full disk or the server gone is said as it is.
    result.message = write.message;
    // The reload is tried after a failed write too. Only database errors are caught here; other
    // exceptions reach the caller.
    try {
        LoadSysParams(conn);
    } catch (const mv::DbError &e) {
        // The settings in use stay as they were; why is said unless the save said it.
        if (result.message.isEmpty())
            result.message = DatabaseFailureMessage(e, failed);
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Code levels

int TLevelScheme::sum() const
{
    int total = 0;
    for (int digits : levels)
        total += digits;
    return total;
}

void TLevelScheme::setLevel(int level, int digits)
{
    if (level < 1 || level > kMaxLevels)
        return;
    // The digits are held to 0 to 9 because text() gives each level a single character. The total
    // is not limited here; CheckLevelScheme does that.
    levels[size_t(level - 1)] = qBound(0, digits, 9);
    applyRules();
}

void TLevelScheme::applyRules()
{
    // Levels counted from 1: level j decides whether level j + 1 may be filled.
    for (int j = locked + 1; j <= kMaxLevels - 1; ++j) {
        // Level j has index j - 1, so enabled[j] belongs to level j + 1. With nothing locked, the
        // levels 3, 3, 0, 3 become 3, 3, 0, 0: level 3 stays open for input, while levels 4 to 7
        // are cleared and closed. The loop starts after the locked levels, which therefore keep
        // their digits and stay closed.
        if (levels[size_t(j - 1)] != 0) {
            enabled[size_t(j)] = true;
        } else {
            for (int k = j + 1; k <= kMaxLevels; ++k) {
                levels[size_t(k - 1)] = 0;
                enabled[size_t(k - 1)] = false;
            }
        }
    }
}

QString TLevelScheme::text() const
{
    QString s;
    // The levels 3, 3, 3, 0, 0, 0, 0 give "333".
    for (int digits : levels)
        if (digits != 0)
            s += QString::number(digits);
    return s;
}

int HighestUsedLevel(mv::Connection &conn, const QString &period, const QString &tableSuffix)
{
    const QVariant v = conn.scalar(QStringLiteral(" select Max(f_jb) as maxjb from ") + mv::periodTable(period, tableSuffix));
    // Max over a table without rows still returns one row, holding null, which stands for no level
    // in use.
    return v.isNull() ? 0 : v.toInt();
}

TLevelScheme MakeLevelScheme(const QString &scheme, int locked, int maximum)
{
    // Checked before the digits are stored, since a longer text would run past the end of the
    // level array.
    if (scheme.size() > kMaxLevels)
        throw EConvertError(QStringLiteral("级别设置“%1”超过七级").arg(scheme));
    TLevelScheme s;
    s.maximum = maximum;
    s.locked = qBound(0, locked, kMaxLevels);
    for (int i = 0; i < kMaxLevels; ++i)
        s.enabled[size_t(i)] = i >= s.locked;
    for (int i = 0; i < scheme.size(); ++i) {
        const QChar c = scheme[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            throw EConvertError(QStringLiteral("级别设置“%1”不是有效的整数").arg(scheme));
        s.levels[size_t(i)] = c.digitValue();
    }
    // Opens the next free level and closes those behind it. For "333" with one level locked, level
    // 1 is closed, levels 2 to 4 are open and 5 to 7 are closed.
    s.applyRules();
    return s;
}

QString CheckLevelScheme(const TLevelScheme &scheme)
{
    // A total equal to the maximum is allowed: with a maximum of 20, 9 + 9 + 2 passes and 9 + 9 +
    // 3 is refused.
    if (scheme.sum() > scheme.maximum)
        return QStringLiteral("级别之和大于") + QString::number(scheme.maximum);
    return QString();
}
