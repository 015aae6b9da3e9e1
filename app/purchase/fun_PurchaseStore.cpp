/*
 * Finds, numbers, retires and checks purchase bills, which are stored as rows in one table per
 * kind and period. PurchaseKindInfo turns a kind into its table suffix, columns and counter, and
 * the browse searches and the highest-number query share one SQL builder, findPurchaseBill. A
 * number is proposed from a station counter or from the stored rows, and is moved on after a save.
 * Proposing from the rows, retiring and the edit check work on the current period in g_sCurPeriod,
 * while the browse searches, the existence test and the stamp take the period from the caller.
 */
#include "fun_PurchaseStore.h"

#include "RowFlag.h"
#include "Database.h"
#include "KeySpellings.h"
#include "fun_BillNumber.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_OperatorAdmin.h"
#include "fun_PublicUnit.h"
#include "fun_PurchasePosting.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

namespace {

const QString kFirstTableNumber = QStringLiteral("000000000001");

QString emptyText()
{
    return QString(QLatin1String(""));
}

// The extreme number (max or min), beyond the given one when there is one.
QString findPurchaseBill(mv::Connection &conn, int kind, const QString &period, bool highest, const QString *beyond,
                         const QString *dateFrom, const QString *dateTo, const QString &filter)
{
    const TPurchaseKindInfo &k = PurchaseKindInfo(kind);
    const QString number = mv::textOrder(QStringLiteral("f_djh"), conn.kind());
    // For the order before a given one this builds: max of the number from the period's _cgddmx
    // table, where the row is live, f_ckbm starts with the filter, f_ddrq lies in the range and
    // the number is below the given one.
    QString sql = QStringLiteral("select ") + (highest ? QStringLiteral("max(") : QStringLiteral("min(")) + number
                  + QStringLiteral(") from ") + mv::periodTable(period, k.suffix) + QStringLiteral(" where f_scbz='" MV_ROW_LIVE "' and ")
                  + mv::textLike(k.filterColumn);
    // Values are bound by position, so they must be appended in the order in which the conditions
    // are written.
    QVariantList values{mv::likePattern(filter, mv::LikeMode::Prefix)};
    if (dateFrom && dateTo) {
        const QString date = mv::textOrder(k.dateColumn, conn.kind());
        sql += QStringLiteral(" and ") + date + QStringLiteral("<=? and ") + date + QStringLiteral(">=?");
        // The upper bound is written first in the SQL, so dateTo goes before dateFrom.
        values << *dateTo << *dateFrom;
    }
    if (beyond) {
        // The comparison is strict, so the given bill is not found again. With 003, 005 and 009
        // stored and 005 given, max under "<" yields 003 and min over ">" yields 009.
        sql += QStringLiteral(" and ") + number + (highest ? QStringLiteral("<?") : QStringLiteral(">?"));
        values.append(*beyond);
    }
    // max and min give one row even when no bill matches, and its value is null; callers get that
    // as an empty text.
    const QVariant v = conn.scalar(sql, values);
    return v.isNull() ? emptyText() : v.toString();
}

} // namespace

const TPurchaseKindInfo &PurchaseKindInfo(int kind)
{
    // Indexed by TPurchaseBillKind, so the rows must stay in the order of the enum's values 0 to
    // 3.
    static const TPurchaseKindInfo kinds[] = {
        {QStringLiteral("_skmx"), QStringLiteral("f_djrq"), QStringLiteral("f_skbm"), bnGathering},
        {QStringLiteral("_fkmx"), QStringLiteral("f_djrq"), QStringLiteral("f_fkbm"), bnPayment},
        {QStringLiteral("_cgddmx"), QStringLiteral("f_ddrq"), QStringLiteral("f_ckbm"), bnIndent},
        {QStringLiteral("_jhfp"), QStringLiteral("f_djrq"), QStringLiteral("f_ckbm"), 0},
    };
    // Guards the array index below: an unknown kind throws before a table name is made from it.
    if (kind < pkGathering || kind > pkInvoice)
        throw mv::DbError(QStringLiteral("没有这种单据：%1").arg(kind));
    return kinds[kind];
}

QString FindFirstPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                              const QString &filter)
{
    return findPurchaseBill(conn, kind, period, false, nullptr, &dateFrom, &dateTo, filter);
}

QString FindLastPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &dateFrom, const QString &dateTo,
                             const QString &filter)
{
    return findPurchaseBill(conn, kind, period, true, nullptr, &dateFrom, &dateTo, filter);
}

QString FindPriorPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &number, const QString &dateFrom,
                              const QString &dateTo, const QString &filter)
{
    return findPurchaseBill(conn, kind, period, true, &number, &dateFrom, &dateTo, filter);
}

QString FindNextPurchaseBill(mv::Connection &conn, int kind, const QString &period, const QString &number, const QString &dateFrom,
                             const QString &dateTo, const QString &filter)
{
    return findPurchaseBill(conn, kind, period, false, &number, &dateFrom, &dateTo, filter);
}

bool PurchaseBillNumberExists(mv::Connection &conn, int kind, const QString &period, const QString &number)
{
    return mv::liveBillExists(conn, mv::periodTable(period, PurchaseKindInfo(kind).suffix), number);
}

QByteArray PurchaseBillStamp(mv::Connection &conn, int kind, const QString &period, const QString &number)
{
    QByteArray stamp = mv::liveBillStamp(conn, mv::periodTable(period, PurchaseKindInfo(kind).suffix), number);
    // An invoice's row of goods in transit is part of what the window loaded: once a tick-off
    // has taken it, a change saved over the invoice would bring it back to be ticked off again.
    if (kind == pkInvoice && !stamp.isEmpty()) {
        const mv::KeyRows rows = InTransitRows(conn, number);
        stamp += mv::rowsStamp(conn, QStringLiteral("select * from tbztmx where ") + rows.where, rows.values);
    }
    return stamp;
}

QString GetMaxPurchaseBillNumber(mv::Connection &conn, int kind, const QString &filter)
{
    // No date range is passed, so the whole current period is searched.
    return findPurchaseBill(conn, kind, g_sCurPeriod, true, nullptr, nullptr, nullptr, filter);
}

QString ProposePurchaseBillNumber(mv::Connection &conn, int kind, mv::DbKind databaseKind, QString &notKept)
{
    // Cleared at once because the paths that do not read the counter never touch it.
    notKept.clear();
    const TPurchaseKindInfo &k = PurchaseKindInfo(kind);
    if (kind == pkInvoice)
        return emptyText();
    if (kind == pkGathering || databaseKind != mv::DbKind::Sqlite)
        return ReadNextBillNumber(k.counter, notKept);
    // Text order puts "99" above "100", so the widest numbers come first; among them the
    // highest that has a successor.
    const QString number = mv::textOrder(QStringLiteral("f_djh"), conn.kind());
    // The sort keys are the second and third selected columns, width and then number. With 99, 100
    // and 0005 stored, 0005 comes first as the widest and 0006 is proposed. A bill has several
    // rows, hence the distinct.
    QSqlQuery q = conn.query(QStringLiteral("select distinct f_djh, length(f_djh), ") + number + QStringLiteral(" from ")
                             + mv::periodTable(g_sCurPeriod, k.suffix)
                             + QStringLiteral(" where f_scbz='" MV_ROW_LIVE "' order by 2 desc, 3 desc"));
    while (q.next()) {
        const QString highest = q.value(0).toString().trimmed();
        try {
            const QString next = IncrementBillNumber(highest);
            // A run of nines grows by a digit ("99" -> "100") rather than turning over to a
            // number that is likely taken already.
            qsizetype cut = highest.size();
            // cut ends up as the count of characters before the trailing nines.
            while (cut > 0 && highest[cut - 1] == QLatin1Char('9'))
                --cut;
            // The plain successor serves when there are no trailing nines or a digit stands before
            // them to take the carry, as in "A099". Otherwise a 1 is put in: "A99" has cut 1 and
            // gives "A" + "1" + "00", that is "A100".
            if (cut == highest.size() || (cut > 0 && highest[cut - 1].isDigit()))
                return next;
            return highest.left(cut) + QLatin1Char('1') + QString(highest.size() - cut, QLatin1Char('0'));
        } catch (const EConvertError &) {
            continue;
        }
    }
    // Reached on an empty table and also when no stored number has a successor.
    return kFirstTableNumber;
}

QString ProposePurchaseBillNumber(mv::Connection &conn, int kind, QString &notKept)
{
    return ProposePurchaseBillNumber(conn, kind, mv::DbKind(g_iDatabaseKind), notKept);
}

QString AdvancePurchaseBillNumber(int kind, const QString &savedNumber, bool changedStored, QString &notKept)
{
    notKept.clear();
    const TPurchaseKindInfo &k = PurchaseKindInfo(kind);
    QString next;
    try {
        next = IncrementBillNumber(savedNumber.trimmed());
    } catch (const EConvertError &) {
        // The number goes back as it was given, untrimmed, and the counter is not written.
        return savedNumber;
    }
    // Changing an old bill must not pull the counter back: with the counter at 000000000051, a
    // change to bill 000000000012 would otherwise write 000000000013.
    if (k.counter != 0 && !changedStored)
        notKept = WriteNextBillNumber(k.counter, next);
    return next;
}

void RetirePurchaseBill(mv::Connection &conn, int kind, const QString &number)
{
    const QString table = mv::periodTable(g_sCurPeriod, PurchaseKindInfo(kind).suffix);
    const mv::KeyRows gone = mv::billGenerationRows(number, QStringLiteral(MV_ROW_DELETED));
    // The old deleted rows must go before the live ones take the same flag, or two versions of the
    // bill would merge into one deleted generation. If the update below fails, only the caller's
    // rollback brings these rows back.
    conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + gone.where, gone.values);
    // Every row left of the number, through the table's key.
    const mv::KeyRows rows = mv::storedKeyRows(conn, table, QStringLiteral("f_djh"), number);
    conn.run(QStringLiteral("update ") + table + QStringLiteral(" set f_scbz='" MV_ROW_DELETED "' where ") + rows.where, rows.values);
}

int CheckPurchaseBillEditable(mv::Connection &conn, int kind, const QString &number, const QString &operatorCode)
{
    const TPurchaseKindInfo &k = PurchaseKindInfo(kind);
    const QString table = mv::periodTable(g_sCurPeriod, k.suffix);
    // Tested first, so that a missing bill gives -1 and is not taken for one made by somebody
    // else.
    if (!mv::liveBillExists(conn, table, number))
        return -1;
    // One live row of the number with this operator in the maker column is enough; the number is
    // bound before the operator code, as the conditions stand.
    if (conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + mv::liveBillRows()
                        + QStringLiteral(" and ") + mv::textEquals(QLatin1String(BillMakerTable(k.suffix).makerColumn)),
                    {number, operatorCode})
            .toInt()
        > 0)
        return 1;
    return OperatorHasNoStoreRoom(conn, operatorCode) ? 1 : -2;
}
