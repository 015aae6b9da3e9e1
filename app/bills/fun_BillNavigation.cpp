/*
 * Finds the bill to step to by asking the database for one extreme number, so no list of bills is
 * loaded and no position is kept between calls. The four Find functions differ only in the
 * direction and the optional starting number they hand to findBill, which builds the select from
 * the kind's table, date column and store room column. A kind therefore has to be described
 * consistently in all three of those helpers.
 */
#include "fun_BillNavigation.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillSave.h"
#include "cls_DataSet.h"

namespace {

QString storeColumn(TBillKind kind)
{
    return kind == bkMove ? QStringLiteral("f_ycck") : QStringLiteral("f_ckbm");
}

// One statement for all four operations: the extreme number (max or min) beyond the given
// one (none: of all).
QString findBill(mv::Connection &conn, TBillKind kind, const QString &period, bool highest, const QString *beyond, const QString &dateFrom,
                 const QString &dateTo, const QString &storeFilter)
{
    // The same ordered form of f_djh serves the max or min and the comparison below; if they
    // ordered differently, a step could skip bills or return to one already passed.
    const QString number = mv::textOrder(QStringLiteral("f_djh"), conn.kind());
    const QString date = mv::textOrder(BillDateColumn(kind), conn.kind());
    QString sql = QStringLiteral("select ") + (highest ? QStringLiteral("max(") : QStringLiteral("min(")) + number
                  + QStringLiteral(") from ") + mv::periodTable(period, BillTableSuffix(kind))
                  + QStringLiteral(" where f_scbz='" MV_ROW_LIVE "' and ") + date + QStringLiteral("<=? and ") + date
                  + QStringLiteral(">=? and ") + mv::textLike(storeColumn(kind));
    const mv::LikeMode match = kind == bkInventory ? mv::LikeMode::Prefix : mv::LikeMode::Contains;
    // Values bind by position: the upper date comes first because the "<=" condition does, and the
    // starting number, when there is one, is appended last.
    QVariantList values{dateTo, dateFrom, mv::likePattern(storeFilter, match)};
    if (beyond) {
        // With live bills 00000003, 00000005 and 00000008, the prior of 00000008 is the max below
        // it, 00000005; the next of 00000003 is the min above it, also 00000005.
        sql += QStringLiteral(" and ") + number + (highest ? QStringLiteral("<?") : QStringLiteral(">?"));
        values.append(*beyond);
    }
    // An aggregate over no rows still yields one row holding null, which becomes the empty text.
    const QVariant v = conn.scalar(sql, values);
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

} // namespace

// Profit and loss is served by the default branch, so a kind added to the enum without its own
// case would read that table.
QString BillTableSuffix(TBillKind kind)
{
    switch (kind) {
    case bkInStore: return QStringLiteral("_clrk");
    case bkOutStore: return QStringLiteral("_clck");
    case bkMove: return QStringLiteral("_clyk");
    case bkInventory: return QStringLiteral("_clpd");
    default: return QStringLiteral("_clsy");
    }
}

QString BillDateColumn(TBillKind kind)
{
    switch (kind) {
    case bkInStore: return QStringLiteral("f_rkrq");
    case bkOutStore: return QStringLiteral("f_ckrq");
    case bkMove: return QStringLiteral("f_ykrq");
    case bkInventory: return QStringLiteral("f_pdrq");
    default: return QStringLiteral("f_syrq");
    }
}

QString FindFirstBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                      const QString &storeFilter)
{
    return findBill(conn, kind, period, false, nullptr, dateFrom, dateTo, storeFilter);
}

QString FindLastBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                     const QString &storeFilter)
{
    return findBill(conn, kind, period, true, nullptr, dateFrom, dateTo, storeFilter);
}

QString FindPriorBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number, const QString &dateFrom,
                      const QString &dateTo, const QString &storeFilter)
{
    return findBill(conn, kind, period, true, &number, dateFrom, dateTo, storeFilter);
}

QString FindNextBill(mv::Connection &conn, TBillKind kind, const QString &period, const QString &number, const QString &dateFrom,
                     const QString &dateTo, const QString &storeFilter)
{
    return findBill(conn, kind, period, false, &number, dateFrom, dateTo, storeFilter);
}
