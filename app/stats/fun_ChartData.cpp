/*
 * Turns the daily sums of a year or a month into the text a chart is drawn from, and keeps in the
 * registry which series are chosen. A series is known by its place in the name and column lists,
 * and that index links the stored choice, the statement and the file. BuildChartData copies the
 * year's period tables into one work table, filters it, groups it by day or month and hands the
 * rows to ChartFileText, which fills gaps with 0. When there is nothing to draw, it returns a
 * refusal and no text.
 */
#include "fun_ChartData.h"

#include "FileFault.h"
#include "Gbk.h"
#include "Registry.h"
#include "fun_LedgerBase.h"
#include "var_GlobeUnit.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>

namespace stats {

// The order is a contract: place i here and in ChartSeriesColumns is the same series, so index 2
// of the stock chart is both 出库数量 and f_cksl. The names also serve as registry value names, so a
// renamed series loses its stored choice.
const QStringList &ChartSeriesNames(TChartKind kind)
{
    static const QStringList stock = {
        QStringLiteral("入库数量"),     QStringLiteral("入库金额"),     QStringLiteral("出库数量"),     QStringLiteral("出库金额"),
        QStringLiteral("损溢数量"),     QStringLiteral("损溢金额"),     QStringLiteral("损耗数量"),     QStringLiteral("损耗金额"),
        QStringLiteral("移入数量"),     QStringLiteral("移入金额"),     QStringLiteral("移出数量"),     QStringLiteral("移出金额"),
        QStringLiteral("其它支出数量"), QStringLiteral("其它支出金额"), QStringLiteral("其它收入数量"), QStringLiteral("其它收入金额")};
    static const QStringList payable = {QStringLiteral("本日入库金额"), QStringLiteral("本日付款"), QStringLiteral("本日发票金额")};
    return kind == TChartKind::Stock ? stock : payable;
}

const QStringList &ChartSeriesColumns(TChartKind kind)
{
    static const QStringList stock = {
        QStringLiteral("f_rksl"),   QStringLiteral("f_rkje"),   QStringLiteral("f_cksl"),   QStringLiteral("f_ckje"),
        QStringLiteral("f_sysl"),   QStringLiteral("f_syje"),   QStringLiteral("f_shsl"),   QStringLiteral("f_shje"),
        QStringLiteral("f_yrsl"),   QStringLiteral("f_yrje"),   QStringLiteral("f_ycsl"),   QStringLiteral("f_ycje"),
        QStringLiteral("f_qtzcsl"), QStringLiteral("f_qtzcje"), QStringLiteral("f_qtsrsl"), QStringLiteral("f_qtsrje")};
    static const QStringList payable = {QStringLiteral("f_brrkje"), QStringLiteral("f_brfk"), QStringLiteral("f_brfpje")};
    return kind == TChartKind::Stock ? stock : payable;
}

namespace {

QString chartKey(TChartKind kind)
{
    return kind == TChartKind::Stock ? QStringLiteral("JCCChart") : QStringLiteral("PayChart");
}

} // namespace

// Gives the indexes whose stored value is 1, in ascending order. A name without a value counts as
// not chosen and is written as 0, so with nothing stored yet the stock chart returns an empty list
// and writes 16 zeros. A failed write leaves the list usable and shows only in notKept.
QList<int> ReadChosenSeries(TChartKind kind, QString &notKept)
{
    notKept.clear();
    mv::Registry reg;
    QList<int> chosen;
    QList<mv::Registry::NamedValue> missing;
    const bool stored = reg.openKey(chartKey(kind), false);
    const QStringList &names = ChartSeriesNames(kind);
    for (int i = 0; i < names.size(); ++i) {
        const std::optional<int> v = stored ? reg.readInteger(names[i]) : std::nullopt;
        if (!v)
            missing.append({names[i], QString(), 0});
        else if (*v == 1)
            chosen.append(i);
    }
    if (!missing.isEmpty() && !(reg.openKey(chartKey(kind), true) && reg.writeValues(missing)))
        notKept = reg.failure();
    return chosen;
}

QString WriteChosenSeries(TChartKind kind, const QList<bool> &chosen)
{
    QList<mv::Registry::NamedValue> values;
    const QStringList &names = ChartSeriesNames(kind);
    // A list shorter than the names leaves the remaining series as they were stored.
    for (int i = 0; i < names.size() && i < chosen.size(); ++i)
        values.append({names[i], QString(), chosen[i] ? 1 : 0});
    mv::Registry reg;
    if (reg.openKey(chartKey(kind), true) && reg.writeValues(values))
        return QString();
    return reg.failure();
}

// Writes the point count, the series count, the labels, the names and then one line per series and
// point, so two series over a year give 4 + 2 * 12 = 28 lines. The points have to come in
// ascending order, one for each two-digit key.
QByteArray ChartFileText(TChartKind kind, const TChartConditions &c, const QList<QPair<QString, QList<double>>> &points)
{
    const int n = c.month > 0 ? QDate(c.year, c.month, 1).daysInMonth() : 12;
    const QString unit = c.month > 0 ? QStringLiteral("日") : QStringLiteral("月");
    QStringList lines = {QString::number(n), QString::number(c.series.size())};
    QString labels;
    for (int p = 1; p <= n; ++p)
        labels += QString::number(p).rightJustified(2, QLatin1Char('0')) + unit + QLatin1Char('|');
    lines.append(labels);
    QString names = QString::number(c.series.size()) + QLatin1Char('|');
    for (int s : c.series)
        names += ChartSeriesNames(kind)[s] + QLatin1Char('|');
    lines.append(names);
    for (int s = 0; s < c.series.size(); ++s) {
        // The walk starts anew for each series and advances only on a match. With points 03 and
        // 05, p = 1 and 2 write 0, 3 takes the first row, 4 writes 0 and 5 takes the second. A key
        // that matched no p would hold up the rows behind it.
        int row = 0;
        for (int p = 1; p <= n; ++p) {
            QString value = QStringLiteral("0");
            if (row < points.size() && points[row].first == QString::number(p).rightJustified(2, QLatin1Char('0'))) {
                // s is the place within c.series and not the series index: the sums were selected
                // in that order, and the file numbers them likewise from 1.
                value = GeneralNumberText(points[row].second.value(s));
                ++row;
            }
            lines.append(QString::number(p) + QLatin1Char('|') + QString::number(s + 1) + QLatin1Char('|') + value);
        }
    }
    return mv::toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

TChartData BuildChartData(mv::Connection &conn, TChartKind kind, const TChartConditions &c, const QString &currentPeriod,
                          const QString &workBase)
{
    TChartData result;
    const QString year = QString::number(c.year).rightJustified(4, QLatin1Char('0'));
    const QString month = QString::number(c.month).rightJustified(2, QLatin1Char('0'));
    QStringList periods;
    {
        QSqlQuery q = conn.query(QStringLiteral("select f_jzq from tbxtjzq where substr(f_jzq,1,4) = ? order by f_jzq"), {year});
        while (q.next())
            periods.append(q.value(0).toString().trimmed());
    }
    if (periods.isEmpty()) {
        result.refusal = QStringLiteral("你选择所在的年内没有任何期的数据！");
        return result;
    }
    const bool stock = kind == TChartKind::Stock;
    const QStringList &columns = ChartSeriesColumns(kind);
    const QString keys = stock ? QStringLiteral("f_rq,f_ckbm,f_cwbm,f_clbm") : QStringLiteral("f_rq,f_bmbm,f_gysbm");
    QString definition = stock ? QStringLiteral("f_rq varchar(8) not null, f_ckbm varchar(12) not null, f_cwbm varchar(12) not null, "
                                                "f_clbm varchar(20) not null")
                               : QStringLiteral("f_rq varchar(8) not null, f_bmbm varchar(20) not null, f_gysbm varchar(20) not null");
    QStringList sums;
    // The columns of the kind are all copied, chosen or not. The work table allows no nulls, so
    // null amounts become 0 and null keys an empty text on the way in.
    for (const QString &col : columns) {
        definition += QStringLiteral(", ") + col + QStringLiteral(" float not null default 0");
        sums.append(QStringLiteral("coalesce(") + col + QStringLiteral(",0)"));
    }
    TStatWorkTables work(conn, workBase);
    const QString table = work.Create(QStringLiteral("Table"), definition);
    QStringList keyValues;
    for (const QString &k : keys.split(QLatin1Char(',')))
        keyValues.append(QStringLiteral("coalesce(") + k + QStringLiteral(",'')"));
    // A period is picked by the year in its code, but its rows are tested by their own date, so a
    // row dated in another year is left out. The values are bound in the order of the question
    // marks: year, then month.
    for (const QString &p : periods) {
        QVariantList v = {year};
        QString s = QStringLiteral("insert into ") + table + QLatin1String(" (") + keys + QLatin1Char(',') + columns.join(QLatin1Char(','))
                    + QStringLiteral(") select ") + keyValues.join(QLatin1Char(',')) + QLatin1Char(',') + sums.join(QLatin1Char(','))
                    + QStringLiteral(" from ") + mv::periodTable(p, stock ? QStringLiteral("clrhj") : QStringLiteral("yfrhj"))
                    + QStringLiteral(" where substr(f_rq,1,4) = ?");
        if (c.month > 0) {
            s += QStringLiteral(" and substr(f_rq,5,2) = ?");
            v.append(month);
        }
        conn.run(s, v);
    }

    const TStatSql sql(conn.kind());
    const QString alias = stock ? QStringLiteral("rhj") : QStringLiteral("yfrhj");
    // From the date 20240315 a month's chart takes 15 as its point and a year's chart takes 03,
    // the two-digit keys ChartFileText compares with.
    const QString point = c.month > 0 ? QStringLiteral("substr(%1.f_rq,7,2)").arg(alias) : QStringLiteral("substr(%1.f_rq,5,2)").arg(alias);
    QStringList terms;
    // At least one series has to be chosen, or the select list would end in a comma.
    for (int s : c.series)
        terms.append(TStatSql::NullSum(alias + QLatin1Char('.') + columns[s]));
    QVariantList values;
    QString s = QStringLiteral("select ") + point + QStringLiteral(" as x, ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" from ")
                + table + QLatin1Char(' ') + alias;
    if (stock) {
        // The left joins keep rows whose store or material code has no entry in the current
        // period's tables, so their sums are not lost by the join. Text and bound values grow
        // together in the filter calls below, so both have to stay in the same order.
        s += QStringLiteral(" left join %1 ckda on ckda.f_ckbm = rhj.f_ckbm left join %2 clda on clda.f_clbm = rhj.f_clbm where 1=1")
                 .arg(mv::periodTable(currentPeriod, QStringLiteral("ckda")), mv::periodTable(currentPeriod, QStringLiteral("clda")));
        s += StoreRoomFilter(sql, QStringLiteral("rhj.f_ckbm"), c.store, values);
        s += StoreNameFilter(sql, QStringLiteral("ckda.f_ckmc"), QStringLiteral("ckda.f_ckbm"), c.storeName, values);
        if (c.position.inForce())
            s += sql.PrefixLike(QStringLiteral("rhj.f_cwbm"), c.position.text, values);
        if (c.material.inForce())
            s += sql.PrefixLike(QStringLiteral("rhj.f_clbm"), c.material.text, values);
        if (c.materialName.inForce())
            s += sql.PrefixLike(QStringLiteral("clda.f_clmc"), c.materialName.text, values);
    } else {
        s += QStringLiteral(" where 1=1");
        if (c.supplier.inForce())
            s += sql.PrefixLike(QStringLiteral("yfrhj.f_gysbm"), c.supplier.text, values);
        if (c.department.inForce())
            s += sql.PrefixLike(QStringLiteral("yfrhj.f_bmbm"), c.department.text, values);
    }
    // Ordered by the point key, so the walk over the points meets every row.
    s += QStringLiteral(" group by ") + point + QStringLiteral(" order by ") + point;
    const TStatRows rows = ReadRows(conn, {s, values});
    if (rows.rows.isEmpty()) {
        // Only this refusal sets emptyFile; the one for a year without periods does not.
        result.refusal = QStringLiteral("没有任何数据,不能图象输出！");
        result.emptyFile = true;
        return result;
    }
    QList<QPair<QString, QList<double>>> points;
    for (const QVariantList &r : rows.rows) {
        QList<double> sums;
        // Column 0 is the point key, so the sums start at 1.
        for (int i = 1; i < r.size(); ++i)
            sums.append(r[i].toDouble());
        points.append({r[0].toString(), sums});
    }
    result.fileText = ChartFileText(kind, c, points);
    return result;
}

// The name is fixed, so both chart kinds share one file and a newly written chart replaces the one
// before.
QString GetChartDataFileName()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("cyc.txt"));
}

QString WriteChartDataFile(const QByteArray &text)
{
    // The last chart's data is replaced only by a whole new file: one that cannot be written
    // leaves it as it was, so no chart is ever drawn from an empty or cut file, and the run
    // says why.
    return mv::saveWholeFile(GetChartDataFileName(), text);
}

} // namespace stats
