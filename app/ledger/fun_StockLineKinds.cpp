/*
 * Describes, as data, how each bill line table moves the stock, and answers questions about it
 * from that one list. Lookups by suffix filter the list, and the column list is gathered from the
 * entries found. Whether a row counts is told in two forms, as SQL in condition() and on a fetched
 * value in counts(); the two must stay in agreement, with stateColumn() naming the column that
 * both look at.
 */
#include "fun_StockLineKinds.h"

namespace {

// Brings a suffix to the spelling the entries use: "CLRK", "clrk" and "_clrk" all become "_clrk".
QString normalSuffix(const QString &suffix)
{
    const QString lower = suffix.toLower();
    return lower.startsWith(QLatin1Char('_')) ? lower : QLatin1Char('_') + lower;
}

} // namespace

QString TStockLineKind::stateColumn() const
{
    switch (rows) {
    case Posted: return QStringLiteral("f_qrbz");
    case Loss:
    case Surplus: return QStringLiteral("f_sl");
    case Every: break;
    }
    return QString();
}

QString TStockLineKind::condition() const
{
    switch (rows) {
    // The null test is written out because in SQL null<>'1' is not true, and lines with a null
    // f_qrbz would drop out of the sum.
    case Posted: return QStringLiteral("(f_qrbz<>'1' or f_qrbz is null)");
    case Loss: return QStringLiteral("f_sl<0");
    case Surplus: return QStringLiteral("f_sl>0");
    case Every: break;
    }
    return QString();
}

// Must give the same answer as condition() would in the database. For f_sl, -3 counts as a loss, 3
// as a surplus, and 0 or null as neither; for f_qrbz only "1" is left out.
bool TStockLineKind::counts(const QVariant &state) const
{
    switch (rows) {
    case Posted: return state.isNull() || state.toString() != QLatin1String("1");
    // A null f_sl is neither above nor below zero, as the database compares it.
    case Loss: return !state.isNull() && state.toDouble() < 0;
    case Surplus: return !state.isNull() && state.toDouble() > 0;
    case Every: break;
    }
    return true;
}

// A move line appears twice, once for the side that receives and once for the side that gives.
// Signs traced: an out-store line with f_bzsl 4 changes the stock by 4 times gives -1, so -4, and
// adds 4 to f_cksl. A loss with f_bzsl -3 has gives 1, as the figure is already negative, and
// pairSign -1 turns it into 3 in f_shsl. Out-store lines take their amount from f_cb instead of
// f_je.
const QList<TStockLineKind> &StockLineKinds()
{
    using K = TStockLineKind;
    const QString bzsl = QStringLiteral("f_bzsl");
    const QString je = QStringLiteral("f_je");
    static const QList<K> list = {
        {QStringLiteral("_clrk"),
         QStringLiteral("f_rkrq"),
         QStringLiteral("f_ckbm"),
         QStringLiteral("f_cwbm"),
         bzsl,
         je,
         1,
         K::Posted,
         QStringLiteral("rk"),
         1,
         {10, 15, 20, 25}},
        {QStringLiteral("_clyk"),
         QStringLiteral("f_ykrq"),
         QStringLiteral("f_yrck"),
         QStringLiteral("f_yrcw"),
         bzsl,
         je,
         1,
         K::Every,
         QStringLiteral("yr"),
         1,
         {30, 35, 40, 45}},
        {QStringLiteral("_clyk"),
         QStringLiteral("f_ykrq"),
         QStringLiteral("f_ycck"),
         QStringLiteral("f_yccw"),
         bzsl,
         je,
         -1,
         K::Every,
         QStringLiteral("yc"),
         1,
         {50, 55, 60, 65}},
        {QStringLiteral("_clsy"),
         QStringLiteral("f_syrq"),
         QStringLiteral("f_ckbm"),
         QStringLiteral("f_cwbm"),
         bzsl,
         je,
         1,
         K::Loss,
         QStringLiteral("sh"),
         -1,
         {70, 0, 0, 75}},
        {QStringLiteral("_clsy"),
         QStringLiteral("f_syrq"),
         QStringLiteral("f_ckbm"),
         QStringLiteral("f_cwbm"),
         bzsl,
         je,
         1,
         K::Surplus,
         QStringLiteral("sy"),
         1,
         {0, 0, 0, 0}},
        {QStringLiteral("_clck"),
         QStringLiteral("f_ckrq"),
         QStringLiteral("f_ckbm"),
         QStringLiteral("f_cwbm"),
         bzsl,
         QStringLiteral("f_cb"),
         -1,
         K::Every,
         QStringLiteral("ck"),
         1,
         {80, 85, 90, 95}},
    };
    return list;
}

// Keeps the order of the full list, so "_clsy" gives the loss entry before the surplus one. An
// unknown suffix gives an empty list.
QList<TStockLineKind> StockLineKindsOf(const QString &suffix)
{
    const QString table = normalSuffix(suffix);
    QList<TStockLineKind> kinds;
    for (const TStockLineKind &k : StockLineKinds())
        if (k.suffix == table)
            kinds.append(k);
    return kinds;
}

bool IsStockLineTable(const QString &suffix)
{
    return !StockLineKindsOf(suffix).isEmpty();
}

QStringList StockLineColumns(const QString &suffix)
{
    QStringList columns;
    // Entries of one table share most columns, and an entry that counts every row has no state
    // column; repeats and empty names are dropped. For "_clyk" the second entry adds only f_ycck
    // and f_yccw.
    const auto add = [&](const QString &column) {
        if (!column.isEmpty() && !columns.contains(column))
            columns.append(column);
    };
    for (const TStockLineKind &k : StockLineKindsOf(suffix)) {
        add(k.dateColumn);
        add(QStringLiteral("f_clbm"));
        add(QStringLiteral("f_pc"));
        add(k.storeColumn);
        add(k.positionColumn);
        add(k.quantityColumn);
        add(k.amountColumn);
        add(k.stateColumn());
    }
    return columns;
}

const TStockLineKind &OpeningStockLineKind()
{
    static const TStockLineKind kind{QStringLiteral("_clkccsh"),
                                     QStringLiteral("f_cshrq"),
                                     QStringLiteral("f_ckbm"),
                                     QStringLiteral("f_cwbm"),
                                     QStringLiteral("f_bzsl"),
                                     QStringLiteral("f_je"),
                                     1,
                                     TStockLineKind::Every,
                                     QStringLiteral("qc"),
                                     1,
                                     {0, 0, 0, 0}};
    return kind;
}

// The opening table is tested on its own because StockLineKindsOf() does not know it.
QList<TStockLineKind> StockHoldingKindsOf(const QString &suffix)
{
    if (normalSuffix(suffix) == OpeningStockLineKind().suffix)
        return {OpeningStockLineKind()};
    return StockLineKindsOf(suffix);
}
