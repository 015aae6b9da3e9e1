/*
 * Answers small questions for the bill windows: sums on dates kept as yyyyMMdd text, which
 * accounting periods a range touches, whether a code and a name belong together, who made a bill,
 * an operator's store room, and the input mode kept in the registry. Database helpers run on the
 * caller's connection, and most of them read the tables of the period in g_sCurPeriod, which
 * therefore has to be set first. Bad or missing input mostly comes back as a special value (-1, 0,
 * empty text, false), so callers have to test for it.
 */
#include "fun_BillShare.h"

#include "Database.h"
#include "fun_BillSave.h"
#include "fun_OperatorAdmin.h"
#include "Registry.h"
#include "cls_DataSet.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

// Works on UTF-16 units: both halves of a surrogate pair are above 127, so characters beyond the
// basic plane count too, as does the control character 127 itself. Empty text gives false.
bool HasNonAsciiChar(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() >= 127)
            return true;
    return false;
}

namespace {

// Only the first eight characters are read, so "20240315 10:20" gives 15 March 2024. Shorter text,
// or a day the calendar lacks such as "20240230", gives an invalid date, which callers test with
// isValid().
QDate dateOf(const QString &text)
{
    if (text.size() < 8)
        return QDate();
    bool okY = false, okM = false, okD = false;
    const QDate d(text.left(4).toInt(&okY), text.mid(4, 2).toInt(&okM), text.mid(6, 2).toInt(&okD));
    return okY && okM && okD ? d : QDate();
}

// A column name cannot be bound as a parameter, so it is tested before it is joined into a
// statement. "f_rq" passes; "a.f_rq" and "1f" do not.
bool isPlainColumn(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// The period is read at each call, so a change of g_sCurPeriod moves every later look-up to the
// other period's tables.
QString tableOf(const QString &suffix)
{
    return mv::periodTable(g_sCurPeriod, suffix);
}

// The archive row of the code carries exactly the name.
bool codeHasName(mv::Connection &conn, const QString &suffix, const QString &codeColumn, const QString &nameColumn, const QVariant &code,
                 const QString &name)
{
    // Only the code is bound; the suffix and column names are literals from the checks below. The
    // name is compared here rather than in SQL, so case and trailing spaces count whatever the
    // database's collation. A code without a row gives false.
    QSqlQuery q = conn.query(QStringLiteral("select ") + nameColumn + QStringLiteral(" from ") + tableOf(suffix) + QStringLiteral(" where ")
                                 + mv::textEquals(codeColumn),
                             {code});
    return q.next() && q.value(0).toString() == name;
}

const QStringList &inputMeansNames()
{
    static const QStringList names = {QStringLiteral("rkd"),
                                      QStringLiteral("ckd"),
                                      QStringLiteral("ykd"),
                                      QStringLiteral("syd"),
                                      QStringLiteral("Inventory"),
                                      QStringLiteral("spdhd"),
                                      QStringLiteral("jhfp"),
                                      QStringLiteral("init"),
                                      QStringLiteral("khdhd"),
                                      QStringLiteral("thd"),
                                      QStringLiteral("xsfp"),
                                      QStringLiteral("cbtz"),
                                      QStringLiteral("PriceAdjustment")};
    return names;
}

} // namespace

// The order of the dates does not matter: "20240301" and "20240228" give 2. Since the result is
// otherwise never negative, -1 can only mean an unreadable date, while 0 is the same day.
int DaysBetweenDates(const QString &date1, const QString &date2)
{
    const QDate a = dateOf(date1);
    const QDate b = dateOf(date2);
    if (!a.isValid() || !b.isValid())
        return -1;
    return int(qAbs(a.daysTo(b)));
}

// Negative days go back. The fallback is itself a readable date, so a caller who must notice bad
// input has to test it beforehand.
QString AddDaysToDateText(const QString &date, int days)
{
    const QDate d = dateOf(date);
    if (!d.isValid())
        return QStringLiteral("19000101");
    return d.addDays(days).toString(QStringLiteral("yyyyMMdd"));
}

int DaysInMonth(int year, int month)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // Century years are leap years only when divisible by 400: February has 28 days in 1900 and 29
    // in 2000.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

QString GetEarliestBillDate(mv::Connection &conn, const QString &period, const QString &dateColumn, const QString &tableSuffix)
{
    if (!isPlainColumn(dateColumn))
        throw mv::DbError(QStringLiteral("列名“%1”无效").arg(dateColumn));
    const QVariant v = conn.scalar(QStringLiteral("select min(") + mv::textOrder(dateColumn, conn.kind())
                                   + QStringLiteral(") as mindate from ") + mv::periodTable(period, tableSuffix));
    // The minimum over a table without rows is null, handed back as empty text.
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

QString GetPeriodStartDate(mv::Connection &conn, const QString &period)
{
    const QVariant v = conn.scalar(QStringLiteral(" Select f_qsrq from tbxtjzq where f_jzq = ?"), {period});
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

QString GetPeriodsInDateRange(mv::Connection &conn, const QString &dateFrom, const QString &dateTo)
{
    const QString qs = mv::textOrder(QStringLiteral("f_qsrq"), conn.kind());
    const QString js = mv::textOrder(QStringLiteral("f_jsrq"), conn.kind());
    // A period counts if it starts in the range, ends in it, or encloses it. For 20240110 to
    // 20240120, a period running from 20240101 to 20240131 is found by the third test alone. The
    // six values must follow the order of the question marks.
    QSqlQuery q = conn.query(QStringLiteral(" Select f_jzq from tbxtjzq where (") + qs + QStringLiteral(">=? and ") + qs
                                 + QStringLiteral("<=?) or (") + js + QStringLiteral(">=? and ") + js + QStringLiteral("<=?) or (") + qs
                                 + QStringLiteral("<=? and ") + js + QStringLiteral(">=?) order by f_jzq"),
                             {dateFrom, dateTo, dateFrom, dateTo, dateFrom, dateTo});
    QString result;
    while (q.next())
        result += q.value(0).toString().trimmed() + QLatin1Char(';');
    if (result.isEmpty())
        return result;
    const QString last = conn.scalar(QStringLiteral("select max(") + js + QStringLiteral(") from tbxtjzq")).toString();
    // Year-first text sorts as dates do. With the last period ending 20240229 and dateTo 20240305,
    // the range runs past the table and the current period is added. A range that met no period
    // has already returned empty.
    if (last < dateTo)
        result += g_sCurPeriod + QLatin1Char(';');
    result.chop(1);
    return result;
}

bool IsBillMaker(mv::Connection &conn, const QString &operatorCode, const QString &billNumber, const QString &tableSuffix)
{
    const TBillMakerTable &t = BillMakerTable(tableSuffix);
    // The first live row alone decides, hence the order by line where the table has lines. Both
    // codes go through compareKey, so they match under the connection's own case rule. No live row
    // gives false.
    QSqlQuery q = conn.query(QStringLiteral("select ") + QLatin1String(t.makerColumn) + QStringLiteral(" from ") + tableOf(tableSuffix)
                                 + QStringLiteral(" where ") + mv::liveBillRows()
                                 + (t.lines ? QStringLiteral(" order by f_dnxh") : QString()),
                             {billNumber});
    return q.next() && mv::compareKey(q.value(0).toString(), conn.textCase()) == mv::compareKey(operatorCode, conn.textCase());
}

QString GetOperatorStoreRoom(mv::Connection &conn, const QString &operatorCode, QString *storeName)
{
    QSqlQuery q = conn.query(QStringLiteral("select czyda.f_ckbm,ckda.f_ckmc from ") + tableOf(QStringLiteral("_czyda"))
                                 + QStringLiteral(" as czyda,") + tableOf(QStringLiteral("_ckda")) + QStringLiteral(" as ckda where ")
                                 + mv::textEquals(QStringLiteral("czyda.f_czybm")) + QStringLiteral(" and ")
                                 + mv::textKey(QStringLiteral("czyda.f_ckbm")) + QStringLiteral("=")
                                 + mv::textKey(QStringLiteral("ckda.f_ckbm")),
                             {operatorCode});
    // The join needs both rows: an operator whose store room is missing from the store table
    // counts as having none. storeName is then left untouched.
    if (!q.next())
        return QString(QLatin1String(""));
    if (storeName)
        *storeName = q.value(1).toString();
    return q.value(0).toString();
}

QString GetOperatorStoreRoomText(mv::Connection &conn, const QString &operatorCode)
{
    QString name;
    const QString code = GetOperatorStoreRoom(conn, operatorCode, &name);
    return code.isEmpty() ? code : code + QLatin1Char('\\') + name;
}

bool OperatorHasNoStoreRoom(mv::Connection &conn, const QString &operatorCode)
{
    return GetOperatorStoreCode(conn, operatorCode).isEmpty();
}

bool CheckClientCodeName(mv::Connection &conn, const QString &code, const QString &name)
{
    return codeHasName(conn, QStringLiteral("_khda"), QStringLiteral("f_bm"), QStringLiteral("f_mc"), code, name);
}

bool CheckDepartmentCodeName(mv::Connection &conn, const QString &code, const QString &name)
{
    return codeHasName(conn, QStringLiteral("_bmda"), QStringLiteral("f_bmbm"), QStringLiteral("f_bmmc"), code, name);
}

bool CheckStoreRoomCodeName(mv::Connection &conn, const QString &code, const QString &name)
{
    return codeHasName(conn, QStringLiteral("_ckda"), QStringLiteral("f_ckbm"), QStringLiteral("f_ckmc"), code, name);
}

bool CheckMaterialManCodeName(mv::Connection &conn, const QString &code, const QString &name)
{
    return codeHasName(conn, QStringLiteral("_clyda"), QStringLiteral("f_clybm"), QStringLiteral("f_clymc"), code, name);
}

bool CheckSupplierCodeName(mv::Connection &conn, const QString &code, const QString &name)
{
    return codeHasName(conn, QStringLiteral("_gysda"), QStringLiteral("f_gysbm"), QStringLiteral("f_gysmc"), code, name);
}

bool CheckOutStyleCodeName(mv::Connection &conn, int code, const QString &name)
{
    // The code is compared as text, so 7 is bound as "7" without leading zeros.
    return codeHasName(conn, QStringLiteral("_cklxda"), QStringLiteral("f_cklxbm"), QStringLiteral("f_cklxmc"), QString::number(code),
                       name);
}

bool CheckInStyleCodeName(mv::Connection &conn, int code, const QString &name)
{
    return codeHasName(conn, QStringLiteral("_rklxda"), QStringLiteral("f_rklxbm"), QStringLiteral("f_rklxmc"), QString::number(code),
                       name);
}

QString ReadInputMeans(const QString &kindName)
{
    // An unlisted kind gives empty text, while a listed one without a stored value gives "bm". The
    // list's spelling, not the caller's, is used to read.
    QString name;
    for (const QString &n : inputMeansNames())
        if (n.compare(kindName, Qt::CaseInsensitive) == 0)
            name = n;
    if (name.isEmpty())
        return QString(QLatin1String(""));
    mv::Registry reg;
    if (!reg.openKey(QStringLiteral("InputMeans"), true) || !reg.valueExists(name))
        return QStringLiteral("bm");
    return reg.readString(name);
}

// Empty text means success; otherwise the message carries the registry's reason. The write is
// tried only once the key is open.
QString WriteInputMeans(const QString &kindName, const QString &mode)
{
    mv::Registry reg;
    if (reg.openKey(QStringLiteral("InputMeans"), true) && reg.writeString(kindName, mode))
        return QString();
    return QStringLiteral("录入方式没有保存：") + reg.failure();
}
