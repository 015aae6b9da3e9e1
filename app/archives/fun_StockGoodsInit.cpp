#include "fun_StockGoodsInit.h"

#include "Database.h"
#include "Registry.h"
#include "dmd_DataModule.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_PublicUnit.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

const QString g_sOpeningBillKey = QStringLiteral("BILLNUM");
const QString g_sOpeningBillValue = QStringLiteral("STOCKGOODSINIT");

namespace {

int wholeNumber(const QString &text, const char *what)
{
    const double v = OpeningNumber(text, what, true);
    if (v != std::floor(v) || std::fabs(v) > 2147483647.0)
        throw mv::DbError(QStringLiteral("%1“%2”不是整数").arg(QString::fromUtf8(what), text.trimmed()));
    return int(v);
}

} // namespace

double OpeningNumber(const QString &text, const char *what, bool emptyIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && emptyIsZero)
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw mv::DbError(QStringLiteral("%1“%2”不是数字").arg(QString::fromUtf8(what), t));
    return v;
}

// ---------------------------------------------------------------------------------------
// Totals

struct TOpeningTotals::Table {
    QString name;
    bool batch = false;
    // Stored keys by the key they compare with: store, position, material (and batch).
    QHash<QString, QList<QStringList>> rows;
    QSet<QString> loadedStores;
    QSqlQuery add;
    QSqlQuery addWithDates;
    QSqlQuery insert;
    QSqlQuery subtract;
    QSqlQuery change;   // - old + new (and, by batch, the new line's dates)
};

TOpeningTotals::TOpeningTotals(mv::Connection &conn, const QString &period) : m_conn(conn), m_period(period)
{
}

TOpeningTotals::~TOpeningTotals()
{
    delete m_byMaterial;
    delete m_byBatch;
}

TOpeningTotals::Table &TOpeningTotals::byMaterial()
{
    if (!m_byMaterial) {
        auto *t = new Table;
        m_byMaterial = t;
        t->name = mv::periodTable(m_period, QStringLiteral("_clyhj"));
        const QString key = QStringLiteral(" where f_ckbm=? and f_cwbm=? and f_clbm=?");
        t->add = m_conn.prepared(QStringLiteral("update ") + t->name + QStringLiteral(" set f_qcsl=f_qcsl+?,f_qcje=f_qcje+?") + key);
        t->subtract = m_conn.prepared(QStringLiteral("update ") + t->name + QStringLiteral(" set f_qcsl=f_qcsl-?,f_qcje=f_qcje-?") + key);
        t->change = m_conn.prepared(QStringLiteral("update ") + t->name + QStringLiteral(" set f_qcsl=f_qcsl-?+?,f_qcje=f_qcje-?+?") + key);
        t->insert = m_conn.prepared(QStringLiteral("insert into ") + t->name
                                    + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_rksl,f_rkje,f_cksl,f_ckje,f_qtsrsl,"
                                                     "f_qtsrje,f_qtzcsl,f_qtzcje,f_ycsl,f_ycje,f_yrsl,f_yrje,f_sysl,f_syje,f_shsl,f_shje) "
                                                     "values(?,?,?,?,?,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0)"));
    }
    return *m_byMaterial;
}

TOpeningTotals::Table &TOpeningTotals::byBatch()
{
    if (!m_byBatch) {
        auto *t = new Table;
        m_byBatch = t;
        t->batch = true;
        t->name = mv::periodTable(m_period, QStringLiteral("_clypc"));
        const QString key = QStringLiteral(" where f_ckbm=? and f_cwbm=? and f_clbm=? and f_pc=?");
        t->addWithDates = m_conn.prepared(QStringLiteral("update ") + t->name
                                          + QStringLiteral(" set f_qcsl=f_qcsl+?,f_qcje=f_qcje+?,f_rkrq=?,f_scrq=?,f_bzq=?") + key);
        t->subtract = m_conn.prepared(QStringLiteral("update ") + t->name + QStringLiteral(" set f_qcsl=f_qcsl-?,f_qcje=f_qcje-?") + key);
        t->change = m_conn.prepared(QStringLiteral("update ") + t->name
                                    + QStringLiteral(" set f_qcsl=f_qcsl-?+?,f_qcje=f_qcje-?+?,f_rkrq=?,f_scrq=?,f_bzq=?") + key);
        t->insert = m_conn.prepared(QStringLiteral("insert into ") + t->name
                                    + QStringLiteral("(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_pc,f_rkrq,f_scrq,f_bzq,f_rksl,f_rkje,"
                                                     "f_cksl,f_ckje,f_ycsl,f_ycje,f_yrsl,f_yrje,f_sysl,f_syje,f_shsl,f_shje) "
                                                     "values(?,?,?,?,?,?,?,?,?,0,0,0,0,0,0,0,0,0,0,0,0)"));
    }
    return *m_byBatch;
}

namespace {

// The stored rows of the store room, read once per table and store room.
void loadStore(mv::Connection &conn, QHash<QString, QList<QStringList>> &rows, QSet<QString> &loaded, const QString &table,
               bool batch, const QString &store)
{
    const QString storeKey = CodeCompareKey(store, conn.kind());
    if (loaded.contains(storeKey))
        return;
    loaded.insert(storeKey);
    QSqlQuery q = conn.query(QStringLiteral("select f_ckbm,f_cwbm,f_clbm") + (batch ? QStringLiteral(",f_pc") : QString())
                                 + QStringLiteral(" from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm")),
                             {store});
    const int n = batch ? 4 : 3;
    while (q.next()) {
        QStringList key;
        QStringList parts;
        bool complete = true;
        for (int i = 0; i < n; ++i) {
            // A null key column never compares equal, so such a row is never found.
            if (q.value(i).isNull())
                complete = false;
            key.append(q.value(i).toString());
            parts.append(CodeCompareKey(key.last(), conn.kind()));
        }
        if (complete)
            rows[parts.join(QChar(0x1f))].append(key);
    }
}

QString joinedKey(const QStringList &values, mv::DbKind kind)
{
    QStringList parts;
    for (const QString &v : values)
        parts.append(CodeCompareKey(v, kind));
    return parts.join(QChar(0x1f));
}

} // namespace

QString TOpeningTotals::keyIn(Table &t, const QString &store, const QString &position, const QString &material,
                              const QString &batch)
{
    loadStore(m_conn, t.rows, t.loadedStores, t.name, t.batch, store);
    QStringList values{store, position, material};
    if (t.batch)
        values.append(batch);
    return joinedKey(values, m_conn.kind());
}

void TOpeningTotals::postTo(Table &t, const QString &store, const QString &position, const QString &material,
                            const QString &batch, double quantity, double amount, const QString &inDate,
                            const QString &productionDate, int shelfLife)
{
    const QString key = keyIn(t, store, position, material, batch);
    auto it = t.rows.find(key);
    if (it == t.rows.end()) {
        if (t.batch) {
            m_conn.execPrepared(t.insert, {store, position, material, quantity, amount, batch, inDate, productionDate, shelfLife});
            t.rows[key].append({store, position, material, batch});
        } else {
            m_conn.execPrepared(t.insert, {store, position, material, quantity, amount});
            t.rows[key].append({store, position, material});
        }
        return;
    }
    for (const QStringList &stored : *it) {
        if (t.batch)
            m_conn.execPrepared(t.addWithDates, {quantity, amount, inDate, productionDate, shelfLife, stored[0], stored[1],
                                                 stored[2], stored[3]});
        else
            m_conn.execPrepared(t.add, {quantity, amount, stored[0], stored[1], stored[2]});
    }
}

void TOpeningTotals::reverseFrom(Table &t, const QString &store, const QString &position, const QString &material,
                                 const QString &batch, double quantity, double amount)
{
    for (const QStringList &stored : t.rows.value(keyIn(t, store, position, material, batch))) {
        QVariantList values{quantity, amount};
        for (const QString &part : stored)
            values.append(part);
        m_conn.execPrepared(t.subtract, values);
    }
}

void TOpeningTotals::Post(const QString &store, const QString &position, const QString &material, const QString &batch,
                          double quantity, double amount, const QString &inDate, const QString &productionDate, int shelfLife,
                          bool batchMode)
{
    if (batchMode)
        postTo(byBatch(), store, position, material, batch, quantity, amount, inDate, productionDate, shelfLife);
    postTo(byMaterial(), store, position, material, batch, quantity, amount, inDate, productionDate, shelfLife);
}

void TOpeningTotals::Reverse(const QString &store, const QString &position, const QString &material, const QString &batch,
                             double quantity, double amount, bool batchMode)
{
    if (batchMode)
        reverseFrom(byBatch(), store, position, material, batch, quantity, amount);
    reverseFrom(byMaterial(), store, position, material, batch, quantity, amount);
}

void TOpeningTotals::Change(const QList<TOpeningStoredLine> &oldLines, const QList<TOpeningStockLine> &lines,
                            const QList<Amounts> &amounts, bool batchMode)
{
    // Each table on its own: its rows are apart from the other's, and within a row the old
    // lines still come off before the new ones go on.
    for (Table *t : {batchMode ? &byBatch() : nullptr, &byMaterial()}) {
        if (!t)
            continue;
        QHash<QString, int> oldCount;
        QHash<QString, int> newCount;
        QStringList oldKeys;
        QStringList newKeys;
        for (const TOpeningStoredLine &o : oldLines) {
            oldKeys.append(keyIn(*t, o.store, o.position, o.material, o.batch));
            ++oldCount[oldKeys.last()];
        }
        for (const TOpeningStockLine &l : lines) {
            newKeys.append(keyIn(*t, l.store, l.position, l.material, l.batch));
            ++newCount[newKeys.last()];
        }
        QHash<QString, const TOpeningStoredLine *> paired;
        for (qsizetype i = 0; i < oldLines.size(); ++i) {
            const QString &key = oldKeys[i];
            if (oldCount.value(key) == 1 && newCount.value(key) == 1 && t->rows.contains(key)) {
                paired.insert(key, &oldLines[i]);
                continue;
            }
            const TOpeningStoredLine &o = oldLines[i];
            reverseFrom(*t, o.store, o.position, o.material, o.batch, o.quantity, o.amount);
        }
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const TOpeningStockLine &l = lines[i];
            const Amounts &a = amounts[i];
            const TOpeningStoredLine *o = paired.value(newKeys[i]);
            if (!o) {
                postTo(*t, l.store, l.position, l.material, l.batch, a.quantity, a.amount, l.inDate, l.productionDate, a.shelfLife);
                continue;
            }
            for (const QStringList &stored : t->rows.value(newKeys[i])) {
                QVariantList values{o->quantity, a.quantity, o->amount, a.amount};
                if (t->batch)
                    values << l.inDate << l.productionDate << a.shelfLife;
                for (const QString &part : stored)
                    values.append(part);
                m_conn.execPrepared(t->change, values);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------
// Bills

namespace {

void reverseAndDelete(mv::Connection &conn, TOpeningTotals &totals, const QString &table, const QList<TOpeningStoredLine> &oldLines,
                      bool batchMode)
{
    if (oldLines.isEmpty())
        return;
    for (const TOpeningStoredLine &line : oldLines)
        totals.Reverse(line.store, line.position, line.material, line.batch, line.quantity, line.amount, batchMode);
    conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_djh")),
             {oldLines.first().billNo});
}

} // namespace

int SaveOpeningStock(const QString &period, const QString &billNo, const QList<TOpeningStockLine> &lines, bool batchMode,
                     const QList<TOpeningStoredLine> *oldLines, QString *error)
{
    try {
        mv::Connection &conn = MainConnection();
        const QString table = mv::periodTable(period, QStringLiteral("_clkccsh"));
        mv::Transaction tx(conn);
        TOpeningTotals totals(conn, period);
        // A changed bill's old lines leave its rows here and the totals below, together
        // with the new lines going in.
        const bool changing = oldLines && !oldLines->isEmpty();
        if (changing)
            conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_djh")),
                     {oldLines->first().billNo});
        if (conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_djh")),
                        {billNo})
                .toInt()
            > 0)
            return osrBillExists;
        QSqlQuery insert = conn.prepared(
            QStringLiteral("Insert into ") + table
            + QStringLiteral("(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_jldw,f_pc,f_bzsl,f_sl,f_dj,f_je,f_rkrq,f_scrq,f_bzq,"
                             "f_zdrbm,f_scbz) values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
        int lineNo = 0;
        QList<TOpeningTotals::Amounts> postings;
        postings.reserve(lines.size());
        for (const TOpeningStockLine &line : lines) {
            const double quantity = OpeningNumber(line.quantity, "数量");
            const double price = OpeningNumber(line.price, "单价");
            const double amount = OpeningNumber(line.amount, "金额");
            const int shelfLife = wholeNumber(line.shelfLife, "保质期");
            conn.execPrepared(insert, {billNo, ++lineNo, line.openingDate, line.store, line.position, line.material, line.unit,
                                       line.batch, quantity, quantity, price, amount, line.inDate, line.productionDate, shelfLife,
                                       line.maker});
            postings.append({quantity, amount, shelfLife});
        }
        if (changing) {
            totals.Change(*oldLines, lines, postings, batchMode);
        } else {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const TOpeningStockLine &line = lines[i];
                totals.Post(line.store, line.position, line.material, line.batch, postings[i].quantity, postings[i].amount,
                            line.inDate, line.productionDate, postings[i].shelfLife, batchMode);
            }
        }
        tx.commit();
        return osrSaved;
    } catch (const mv::DbError &e) {
        if (error)
            *error = e.message();
        return osrDatabaseError;
    }
}

void DeleteOpeningBill(const QString &period, const QList<TOpeningStoredLine> &oldLines, bool batchMode)
{
    mv::Connection &conn = MainConnection();
    mv::Transaction tx(conn);
    TOpeningTotals totals(conn, period);
    reverseAndDelete(conn, totals, mv::periodTable(period, QStringLiteral("_clkccsh")), oldLines, batchMode);
    tx.commit();
}

QList<TOpeningStoredLine> LoadOpeningStoredLines(const QString &period, const QString &billNo)
{
    QList<TOpeningStoredLine> lines;
    QSqlQuery q = MainConnection().query(QStringLiteral("select f_djh,f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_je from ")
                                             + mv::periodTable(period, QStringLiteral("_clkccsh")) + QStringLiteral(" where ")
                                             + mv::textEquals(QStringLiteral("f_djh")) + QStringLiteral(" order by f_dnxh"),
                                         {billNo});
    while (q.next())
        lines.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble()});
    return lines;
}

// ---------------------------------------------------------------------------------------
// Bill numbers

QString HighestOpeningBillNumber(const QString &period)
{
    const QVariant v = MainConnection().scalar(QStringLiteral("select f_djh from ") + mv::periodTable(period, QStringLiteral("_clkccsh"))
                                               + QStringLiteral(" order by length(rtrim(f_djh)) desc, f_djh desc limit 1"));
    return v.isValid() ? v.toString().trimmed() : QString();
}

QString NextBillNumberAfter(const QString &number)
{
    const QString n = number.trimmed();
    bool ok = false;
    const qulonglong value = n.toULongLong(&ok);
    if (!ok || n.isEmpty())
        return QString();
    return PadWithZeros(int(n.size()), QString::number(value + 1));
}

QString ProposeOpeningBillNumber(const QString &period, mv::DbKind kind, const QString &fieldText)
{
    mv::Registry reg;
    if (!reg.openKey(g_sOpeningBillKey, true))
        return QString();
    if (!reg.valueExists(g_sOpeningBillValue)) {
        reg.writeString(g_sOpeningBillValue, fieldText);
        return QString();
    }
    QString number = reg.readString(g_sOpeningBillValue).trimmed();
    if (number.isEmpty())
        return QString();
    if (kind == mv::DbKind::Jet)
        number = HighestOpeningBillNumber(period);
    return NextBillNumberAfter(number);
}

void StoreLastOpeningBillNumber(const QString &billNo)
{
    mv::Registry reg;
    if (reg.openKey(g_sOpeningBillKey, true))
        reg.writeString(g_sOpeningBillValue, billNo);
}
