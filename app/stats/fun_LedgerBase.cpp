/*
 * Supplies the steps a string-grid ledger is put together from: finding the periods and their
 * start dates, adding rows, carrying the balance and taking a drill-down key apart. A grid needs
 * its titles before the first row, because they set the row width. The running balance depends on
 * the order in which lines are handed to it. The query helpers bind the values they are given.
 */
#include "fun_LedgerBase.h"

#include <QHash>
#include <QSqlQuery>
#include <cmath>

namespace stats {

QStringList &TLedgerGrid::AddRow(const QString &key)
{
    // One allocation for the row: every cell shares the one empty (not null) text until it
    // is written.
    static const QString empty = QString(QLatin1String(""));
    cells.emplaceBack(titles.size(), empty);
    keys.append(key);
    // The reference points into cells, so finish with it before adding another row, which may move
    // the list's storage.
    return cells.last();
}

QStringList ListLedgerPeriods(mv::Connection &conn, const QString &first, const QString &last)
{
    QStringList periods;
    QSqlQuery q = conn.query(QStringLiteral("select f_jzq from tbxtjzq where f_jzq >= ? and f_jzq <= ? order by f_jzq"), {first, last});
    while (q.next())
        periods.append(q.value(0).toString().trimmed());
    return periods;
}

QString LedgerPeriodStartDate(mv::Connection &conn, const QString &period)
{
    return LedgerPeriodStartDates(conn, {period}).constFirst();
}

QStringList LedgerPeriodStartDates(mv::Connection &conn, const QStringList &periods)
{
    // An empty list would give "in ()", which is not valid SQL everywhere.
    if (periods.isEmpty())
        return {};
    QStringList marks;
    QVariantList values;
    for (const QString &p : periods) {
        marks.append(QStringLiteral("?"));
        values.append(p);
    }
    QHash<QString, QString> starts;
    QSqlQuery q = conn.query(
        QStringLiteral("select f_jzq, f_qsrq from tbxtjzq where f_jzq in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
    while (q.next()) {
        const QString period = q.value(0).toString();
        if (!starts.contains(period))
            starts.insert(period, q.value(1).toString().trimmed());
    }
    QStringList out;
    // Answers follow the order and length of the input, with an empty text for an unknown period;
    // the single-period call relies on this when it takes the first element.
    for (const QString &p : periods)
        out.append(starts.value(p));
    return out;
}

void TRunningBalance::Take(int kind, double openQuantity, double openAmount, double inQ, double inA, double outQ, double outA)
{
    inQuantity += inQ;
    inAmount += inA;
    outQuantity += outQ;
    outAmount += outA;
    // Only the balance restarts; the turnover totals run on over all periods. From a balance of
    // 70, an opening of 100 gives 100, and a following outflow of 30 gives 70 again.
    if (kind == 0)
        quantity = amount = 0;
    quantity += openQuantity;
    amount += openAmount;
    quantity = quantity + inQ - outQ;
    amount = amount + inA - outA;
}

TLedgerBillKey SplitLedgerKey(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('.'));
    TLedgerBillKey k;
    if (parts.size() >= 3) {
        k.period = parts[0];
        k.number = parts[1];
        // Everything after the second dot is caption: "200501.7.a.b" gives the caption "a.b".
        k.caption = parts.mid(2).join(QLatin1Char('.'));
    }
    return k;
}

QStringList SearchArchiveCodes(mv::Connection &conn, const QString &period, const QString &suffix, const QString &codeColumn,
                               const QList<QPair<QString, QString>> &criteria)
{
    const TStatSql sql(conn.kind());
    QVariantList values;
    QString where;
    for (const auto &c : criteria)
        if (!c.second.isEmpty())
            where += sql.ContainsLike(c.first, c.second, values);
    // Without a typed text no query is run, so the whole archive is not returned.
    if (where.isEmpty())
        return {};
    QSqlQuery q = conn.query(QStringLiteral("select ") + codeColumn + QStringLiteral(" from ") + mv::periodTable(period, suffix)
                                 + QStringLiteral(" where 1=1") + where + QStringLiteral(" order by ") + codeColumn,
                             values);
    QStringList codes;
    while (q.next())
        codes.append(q.value(0).toString());
    return codes;
}

QString GeneralNumberText(double value)
{
    if (value == 0)
        return QStringLiteral("0");
    QString t = QString::number(value, 'g', 15);
    // Exponent form is rewritten with enough decimals for 15 significant digits: 0.00001234 has
    // exponent -5, so 19 decimals are written and the zeros at the end then cut.
    if (t.contains(QLatin1Char('e')))
        t = QString::number(value, 'f', std::max(0, 14 - int(std::floor(std::log10(std::fabs(value))))));
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    return t;
}

} // namespace stats
