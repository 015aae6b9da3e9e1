#include "fun_StockQuery.h"

#include "RowFlag.h"
#include "Database.h"
#include "KeySpellings.h"
#include "NativeRead.h"
#include "fun_BillSave.h"
#include "cls_DataSet.h"
#include "fun_BillShare.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QStringList>
#include <cmath>

namespace {

struct OnHand {
    double quantity = 0;
    double amount = 0;
};

// The pairs that make up stock on hand: added pairs count up, the others down. For one key the
// database adds up each column over the rows and then the columns into the quantity and the
// amount, in the order written here (each column's sum, a missing one as 0). For a store room
// it adds up each row's columns alone (rowColumns) and the rows of a key are added here: a
// room's grouped sums cost the server several times its rows' read. Where a key has one row the
// figures are the same doubles either way; where it has several (positions, spellings) only the
// order of the additions differs, below the decimals the figures are rounded to.
struct OnHandSums {
    explicit OnHandSums(bool withBatch)
    {
        QStringList in{QStringLiteral("qc"), QStringLiteral("rk"), QStringLiteral("yr"), QStringLiteral("sy")};
        QStringList out{QStringLiteral("ck"), QStringLiteral("yc"), QStringLiteral("sh")};
        if (!withBatch) {
            in << QStringLiteral("qtsr");
            out << QStringLiteral("qtzc");
        }
        QStringList figures, rowFigures;
        for (const char *figure : {"sl", "je"}) {
            QString sum = QStringLiteral("0"), row = QStringLiteral("0");
            for (const QString &p : in) {
                sum += QStringLiteral("+coalesce(sum(f_") + p + QLatin1String(figure) + QStringLiteral("),0)");
                row += QStringLiteral("+coalesce(f_") + p + QLatin1String(figure) + QStringLiteral(",0)");
            }
            for (const QString &p : out) {
                sum += QStringLiteral("-coalesce(sum(f_") + p + QLatin1String(figure) + QStringLiteral("),0)");
                row += QStringLiteral("-coalesce(f_") + p + QLatin1String(figure) + QStringLiteral(",0)");
            }
            figures << sum;
            rowFigures << row;
        }
        columns = figures.join(QLatin1Char(','));
        rowColumns = rowFigures.join(QLatin1Char(','));
        table = mv::periodTable(g_sCurPeriod, withBatch ? QStringLiteral("_clypc") : QStringLiteral("_clyhj"));
    }
    // The figures that begin at column col of the row (number(i): column i as a number, null
    // as 0).
    template <class Number>
    static OnHand read(const Number &number, int col)
    {
        return {number(col), number(col + 1)};
    }
    static OnHand read(const QSqlQuery &q, int col)
    {
        return read([&q](int i) { return q.value(i).toDouble(); }, col);
    }
    QString columns;    // a key's two sums
    QString rowColumns; // a row's two figures
    QString table;
};

// Sums of the pairs of the key; with position, of that position's rows alone.
OnHand onHand(mv::Connection &conn, bool withBatch, const QString &store, const QString &material, const QString &batch,
              const QString *position = nullptr)
{
    const OnHandSums sums(withBatch);
    QString sql = QStringLiteral("select ") + sums.columns + QStringLiteral(" from ") + sums.table + QStringLiteral(" where ")
                  + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_clbm"));
    QVariantList values{store, material};
    if (position) {
        sql += QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_cwbm"));
        values.append(*position);
    }
    if (withBatch) {
        sql += QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_pc"));
        values.append(batch);
    }
    QSqlQuery q = conn.query(sql, values);
    if (!q.next())
        return {};
    return sums.read(q, 0);
}

// First row's two sums as numbers (null as 0).
OnHand sums(mv::Connection &conn, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = conn.query(sql, values);
    OnHand h;
    if (q.next()) {
        h.quantity = q.value(0).toDouble();
        h.amount = q.value(1).toDouble();
    }
    return h;
}

} // namespace

double GetStockQuantity(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &materialCode, const QString &batch)
{
    return RoundTo(onHand(conn, withBatch, storeCode, materialCode, batch).quantity, DecimalKind::Quantity);
}

double GetPositionStockQuantity(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &position,
                                const QString &materialCode, const QString &batch)
{
    return RoundTo(onHand(conn, withBatch, storeCode, materialCode, batch, &position).quantity, DecimalKind::Quantity);
}

QHash<QString, double> GetStoreStockQuantities(mv::Connection &conn, bool withBatch, const QString &storeCode)
{
    const QHash<QString, TStockOnHand> figures = GetStoreStockFigures(conn, withBatch, storeCode);
    QHash<QString, double> quantities;
    quantities.reserve(figures.size());
    for (auto it = figures.cbegin(); it != figures.cend(); ++it)
        quantities.insert(it.key(), it->quantity);
    return quantities;
}

QHash<QString, TStockOnHand> GetStoreStockFigures(mv::Connection &conn, bool withBatch, const QString &storeCode)
{
    return GetStoreStockFigures(conn, withBatch, storeCode, nullptr);
}

QHash<QString, TStockOnHand> GetStoreStockFigures(mv::Connection &conn, bool withBatch, const QString &storeCode,
                                                  const QStringList *materials)
{
    if (materials && materials->isEmpty())
        return {};
    const OnHandSums sums(withBatch);
    const QString keys = withBatch ? QStringLiteral("f_ckbm,f_clbm,f_pc") : QStringLiteral("f_ckbm,f_clbm");
    // Straight from the database library: a store room holds thousands of materials. The
    // store room's rows are found through the table's key, which begins with the room's code,
    // not by comparing the code of every room's rows.
    // A few materials are found by their spellings too, where they can be listed: the room's
    // thousands of rows are then compared only where the material is one of them.
    const QStringList keyColumns{QStringLiteral("f_ckbm"), QStringLiteral("f_clbm")};
    const QList<int> widths = conn.textColumnWidths(sums.table, keyColumns);
    const mv::KeyRows room = mv::textKeyRows(keyColumns[0], storeCode, conn.textCase(), widths[0]);
    QString where = room.where;
    QVariantList values = room.values;
    if (materials) {
        const mv::KeyRows among = mv::textKeyAmongRows(keyColumns[1], *materials, conn.textCase(), widths[1]);
        where = QLatin1Char('(') + where + QStringLiteral(") and ") + among.where;
        values += among.values;
    }
    TNativeRead q(conn,
                  QStringLiteral("select ") + keys + QLatin1Char(',') + sums.rowColumns + QStringLiteral(" from ") + sums.table
                      + QStringLiteral(" where ") + where,
                  values);
    // A key's rows (its positions, and spellings the database compares as one: case, trailing
    // blanks) add up, as in one lookup.
    QHash<QString, OnHand> raw;
    const int first = withBatch ? 3 : 2;
    while (q.next()) {
        const OnHand h = sums.read([&q](int i) { return q.real(i); }, first);
        OnHand &sum = raw[StockCreditKey(conn.textCase(), q.text(0), q.text(1), withBatch ? q.text(2) : QString(), withBatch)];
        sum.quantity += h.quantity;
        sum.amount += h.amount;
    }
    QHash<QString, TStockOnHand> figures;
    figures.reserve(raw.size());
    for (auto it = raw.cbegin(); it != raw.cend(); ++it)
        figures.insert(it.key(), {RoundTo(it->quantity, DecimalKind::Quantity), RoundTo(it->amount, DecimalKind::Amount)});
    return figures;
}

double GetStockAmount(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &materialCode, const QString &batch)
{
    return RoundTo(onHand(conn, withBatch, storeCode, materialCode, batch).amount, DecimalKind::Amount);
}

double GetStockUnitCost(mv::Connection &conn, bool withBatch, const QString &storeCode, const QString &materialCode, const QString &batch)
{
    const OnHand h = onHand(conn, withBatch, storeCode, materialCode, batch);
    const double quantity = RoundTo(h.quantity, DecimalKind::Quantity);
    if (quantity == 0)
        return 0;
    return RoundTo(RoundTo(h.amount, DecimalKind::Amount) / quantity, DecimalKind::Price);
}

double GetUnitCostAsOfDate(mv::Connection &conn, bool withBatch, const QString &date, const QString &billNumber, const QString &storeCode,
                           const QString &materialCode, const QString &batch)
{
    auto table = [](const char *suffix) { return mv::periodTable(g_sCurPeriod, QString::fromLatin1(suffix)); };
    const QString batchTerm = withBatch ? QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_pc")) : QString();
    auto keyValues = [&](QVariantList values) {
        if (withBatch)
            values.append(batch);
        return values;
    };
    const QString material = mv::textEquals(QStringLiteral("f_clbm"));
    auto dateTerm = [&](const char *column, const char *op) {
        return QStringLiteral(" and ") + mv::textOrder(QString::fromLatin1(column), conn.kind()) + QString::fromLatin1(op)
               + QStringLiteral("?");
    };
    const QString notBill = QStringLiteral(" and not ") + mv::textEquals(QStringLiteral("f_djh"));

    const OnHand opening = sums(conn,
                                QStringLiteral("select sum(f_qcsl),sum(f_qcje) from ") + table(withBatch ? "_clypc" : "_clyhj")
                                    + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ")
                                    + material + batchTerm,
                                keyValues({storeCode, materialCode}));
    const OnHand in = sums(conn,
                           QStringLiteral("select sum(f_bzsl),sum(f_je) from ") + table("_clrk") + QStringLiteral(" where ")
                               + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and f_scbz='" MV_ROW_LIVE "' and ") + material
                               + batchTerm + dateTerm("f_rkrq", "<=") + notBill,
                           keyValues({storeCode, materialCode}) + QVariantList{date, billNumber});
    const OnHand out = sums(conn,
                            QStringLiteral("select sum(f_bzsl),sum(f_cb) from ") + table("_clck") + QStringLiteral(" where ")
                                + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and f_scbz='" MV_ROW_LIVE "' and ") + material
                                + batchTerm + dateTerm("f_ckrq", "<") + (withBatch ? notBill : QString()),
                            keyValues({storeCode, materialCode}) + QVariantList{date}
                                + (withBatch ? QVariantList{billNumber} : QVariantList{}));
    const OnHand profitLoss = sums(conn,
                                   QStringLiteral("select sum(f_bzsl),sum(f_je) from ") + table("_clsy") + QStringLiteral(" where ")
                                       + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and f_scbz='" MV_ROW_LIVE "' and ")
                                       + material + batchTerm + dateTerm("f_syrq", "<"),
                                   keyValues({storeCode, materialCode}) + QVariantList{date});
    const OnHand movedIn = sums(conn,
                                QStringLiteral("select sum(f_bzsl),sum(f_je) from ") + table("_clyk") + QStringLiteral(" where ")
                                    + mv::textEquals(QStringLiteral("f_yrck")) + QStringLiteral(" and f_scbz='" MV_ROW_LIVE "' and ")
                                    + material + batchTerm + dateTerm("f_ykrq", "<"),
                                keyValues({storeCode, materialCode}) + QVariantList{date});
    const OnHand movedOut = sums(conn,
                                 QStringLiteral("select sum(f_bzsl),sum(f_je) from ") + table("_clyk") + QStringLiteral(" where ")
                                     + mv::textEquals(QStringLiteral("f_ycck")) + QStringLiteral(" and f_scbz='" MV_ROW_LIVE "' and ")
                                     + material + batchTerm + dateTerm("f_ykrq", "<"),
                                 keyValues({storeCode, materialCode}) + QVariantList{date});
    const double quantity = opening.quantity + in.quantity - out.quantity + profitLoss.quantity + movedIn.quantity - movedOut.quantity;
    const double amount = opening.amount + in.amount - out.amount + profitLoss.amount + movedIn.amount - movedOut.amount;
    if (quantity == 0)
        return 0;
    const double cost = RoundTo(amount / quantity, DecimalKind::Price);
    return withBatch ? std::fabs(cost) : cost;
}
