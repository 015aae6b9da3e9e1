/*
 * Opens stored bills of the current period for change and arranges printed bills as text grids,
 * for out-store, move and profit-and-loss bills alike. The three loading overloads differ only in
 * record type and calculation kind and share one template, which loads the lines and then derives
 * their tax figures. The head functions combine the common boxes, the boxes of their own kind and
 * the totals, and pass them on to the row builders; the line functions hand their records straight
 * over.
 */
#include "fun_StockBillData.h"

#include "fun_BillPrintData.h"

#include "var_GlobeUnit.h"

namespace {

// The member pointer lets one loop total a TBillLine field over each record type. The sum is not
// rounded here, and no lines give 0.
template <class TRecords>
double sumOf(const TRecords &lines, double TBillLine::*field)
{
    double sum = 0;
    for (int i = 0; i < lines.GetCount(); ++i)
        sum += lines.GetItem(i)->*field;
    return sum;
}

// The boxes of a printed head, and its totals: with tax and tax from the lines' own, without
// tax as the total label shows it.
TBillHeadTexts headTexts(const TBillPrintHead &h)
{
    TBillHeadTexts t;
    t.number = h.number;
    t.year = h.year;
    t.month = h.month;
    t.day = h.day;
    t.remark = h.remark;
    return t;
}

// The order is amount with tax, label text, tax; the middle one is passed on as text, not
// recomputed from the lines.
template <class TRecords>
QStringList totals(const TBillPrintHead &h, const TRecords &lines)
{
    return PrintTotals(sumOf(lines, &TBillLine::f_hsje), h.amountTotal, sumOf(lines, &TBillLine::f_sj));
}

template <class TRecords>
bool loadForChange(mv::Connection &conn, TStockLineCalcKind kind, const QString &number, TRecords &lines, QByteArray *stamp)
{
    // Loading and deriving work on locals, so the caller's lines and stamp change only once both
    // have succeeded.
    TRecords loaded;
    QByteArray loadedStamp;
    if (!LoadStoredBill(conn, g_sCurPeriod, number, loaded, stamp ? &loadedStamp : nullptr))
        return false;
    // StockLineRef points into the loaded record, so the derived figures land there: amount 100 at
    // rate 13 gives tax 13 and 113 with tax.
    for (int i = 0; i < loaded.GetCount(); ++i)
        DeriveStockLineTax(kind, StockLineRef(*loaded.GetItem(i)));
    lines = loaded;
    if (stamp)
        *stamp = loadedStamp;
    return true;
}

} // namespace

bool LoadBillForChange(mv::Connection &conn, const QString &number, ToutStoreRecords &lines, QByteArray *stamp)
{
    return loadForChange(conn, slOutStore, number, lines, stamp);
}
bool LoadBillForChange(mv::Connection &conn, const QString &number, TmoveStoreRecords &lines, QByteArray *stamp)
{
    return loadForChange(conn, slMove, number, lines, stamp);
}
// Only tax and amount with tax become magnitudes; quantity and amount keep their stored sign. At
// rate 13, quantity -2 and amount -100 give 113 with tax and a price with tax of 56.5.
bool LoadBillForChange(mv::Connection &conn, const QString &number, TsyStoreRecords &lines, QByteArray *stamp)
{
    return loadForChange(conn, slProfitLoss, number, lines, stamp);
}

QStringList OutStorePrintHead(const TOutStorePrintHead &h, const ToutStoreRecords &lines)
{
    TBillHeadTexts t = headTexts(h);
    t.clerk = h.materialManName;
    t.department = h.departmentName;
    t.type = h.typeName;
    t.store = h.storeName;
    t.project = h.projectName;
    // The braced values go by position, so the empty string must keep its place.
    return OutStorePrintRows(t, {h.operatorName, QString(), h.departmentCode, h.storeCode, totals(h, lines)});
}

QList<QStringList> OutStorePrintLines(mv::Connection &conn, const ToutStoreRecords &lines)
{
    return OutStorePrintRowsOf(conn, lines);
}

QStringList MovePrintHead(const TMovePrintHead &h, const TmoveStoreRecords &lines)
{
    TBillHeadTexts t = headTexts(h);
    t.targetStore = h.targetStore;
    t.sourceStore = h.sourceStore;
    t.targetPosition = h.targetPosition;
    t.sourcePosition = h.sourcePosition;
    return MovePrintRows(t, {h.operatorName, h.operatorCode, QString(), QString(), totals(h, lines)});
}

QList<QStringList> MovePrintLines(const TmoveStoreRecords &lines)
{
    return MovePrintRowsOf(lines);
}

QStringList ProfitLossPrintHead(const TProfitLossPrintHead &h, const TsyStoreRecords &lines)
{
    TBillHeadTexts t = headTexts(h);
    t.store = h.storeName;
    t.type = h.typeName;
    return ProfitLossPrintRows(t, {h.operatorName, QString(), QString(), QString(), totals(h, lines)});
}

QList<QStringList> ProfitLossPrintLines(const TsyStoreRecords &lines)
{
    // A loss prints negative.
    return ProfitLossPrintRowsOf(lines, -1);
}
