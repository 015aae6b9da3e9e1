#include "fun_TransferLedger.h"

#include "Database.h"
#include "KeySpellings.h"
#include "RowFlag.h"
#include "TableFile.h"
#include "fun_BillSave.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// The columns of a table's rows that the stock, the payables and the replaced bills need.
QStringList columnsOf(const QString &suffix)
{
    if (suffix == QLatin1String("clrk"))
        return QStringLiteral("f_djh,f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bmbm,f_gysbm,f_bzsl,f_je,f_sj,f_qrbz").split(QLatin1Char(','));
    if (suffix == QLatin1String("clck"))
        return QStringLiteral("f_djh,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_cb").split(QLatin1Char(','));
    if (suffix == QLatin1String("clyk"))
        return QStringLiteral("f_ycck,f_yccw,f_yrck,f_yrcw,f_clbm,f_pc,f_bzsl,f_je").split(QLatin1Char(','));
    if (suffix == QLatin1String("clsy"))
        return QStringLiteral("f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je,f_sl").split(QLatin1Char(','));
    throw mv::DbError(QStringLiteral("“%1”不是单据明细表").arg(suffix));
}

bool byStoreAndDate(const QString &suffix)
{
    return suffix == QLatin1String("clrk") || suffix == QLatin1String("clck");
}

QString replacedKey(const QString &period, const QString &number)
{
    return period + QChar(0x1f) + number;
}

} // namespace

TTransferLedger::TTransferLedger(mv::Connection &conn, const QString &storeCode, const QString &startDate, const QString &endDate)
    : m_conn(conn), m_store(storeCode), m_start(startDate), m_end(endDate)
{
}

void TTransferLedger::removing(const QString &period, const QString &suffix)
{
    const QStringList columns = columnsOf(suffix);
    QString where = QStringLiteral(" where f_scbz='" MV_ROW_LIVE "'");
    QVariantList values;
    if (byStoreAndDate(suffix)) {
        const QString date = suffix == QLatin1String("clrk") ? QStringLiteral("f_rkrq") : QStringLiteral("f_ckrq");
        where += QStringLiteral(" and f_ckbm = ? and ") + date + QStringLiteral(" >= ? and ") + date + QStringLiteral(" <= ?");
        values = {m_store, m_start, m_end};
        m_replaced[suffix];
    }
    QSqlQuery q = m_conn.query(QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                   + mv::periodTable(period, suffix) + where,
                               values);
    while (q.next())
        addRow(period, suffix, true, [&](const QString &column) { return q.value(int(columns.indexOf(column))); });
}

void TTransferLedger::receiving(const QString &period, const QString &suffix, mv::TableFileReader &rows)
{
    if (byStoreAndDate(suffix))
        m_replaced[suffix];
    const int deleted = rows.columnIndex(QStringLiteral("f_scbz"));
    QVariantList row;
    if (!rows.rewind())
        throw mv::DbError(rows.error());
    while (rows.next(row)) {
        if (deleted >= 0 && row.value(deleted).toString() != QLatin1String(MV_ROW_LIVE))
            continue;
        addRow(period, suffix, false, [&](const QString &column) {
            const int at = rows.columnIndex(column);
            return at < 0 ? QVariant() : row.value(at);
        });
    }
    if (!rows.error().isEmpty())
        throw mv::DbError(rows.error());
}

void TTransferLedger::receivingTotals(const QString &period, mv::TableFileReader &rows)
{
    const int store = rows.columnIndex(QStringLiteral("f_ckbm"));
    const int material = rows.columnIndex(QStringLiteral("f_clbm"));
    const int position = rows.columnIndex(QStringLiteral("f_cwbm"));
    QVariantList row;
    if (!rows.rewind())
        throw mv::DbError(rows.error());
    while (rows.next(row))
        touch(period, {row.value(store).toString(), row.value(material).toString(), row.value(position).toString()});
    if (!rows.error().isEmpty())
        throw mv::DbError(rows.error());
}

void TTransferLedger::addRow(const QString &period, const QString &suffix, bool removed, const TGet &get)
{
    const auto text = [&](const char *column) { return get(QLatin1String(column)).toString(); };
    const auto real = [&](const char *column) { return get(QLatin1String(column)).toDouble(); };
    // What a row the load removes did to the stock is undone; a received row does it.
    const double sign = removed ? -1 : 1;
    const auto effect = [&](const char *store, const char *position, double quantity, double amount) {
        const Effect e{period, text(store), text(position), text("f_clbm"), text("f_pc"), sign * quantity, sign * amount};
        m_effects.append(e);
        touch(period, {e.store, e.material, e.position});
    };
    if (suffix == QLatin1String("clrk")) {
        if (removed) {
            m_replaced[suffix].insert(replacedKey(period, text("f_djh")));
            m_replacedInStore[period].insert(text("f_djh"));
        }
        // A line awaiting confirmation never reached the totals or the payables.
        if (text("f_qrbz") == QLatin1String("1"))
            return;
        effect("f_ckbm", "f_cwbm", -real("f_bzsl"), -real("f_je"));
        m_payables.append({period, text("f_rkrq"), text("f_bmbm"), text("f_gysbm"), real("f_je") + real("f_sj"), removed});
    } else if (suffix == QLatin1String("clck")) {
        if (removed)
            m_replaced[suffix].insert(replacedKey(period, text("f_djh")));
        effect("f_ckbm", "f_cwbm", real("f_bzsl"), real("f_cb"));
    } else if (suffix == QLatin1String("clyk")) {
        effect("f_ycck", "f_yccw", real("f_bzsl"), real("f_je"));
        effect("f_yrck", "f_yrcw", -real("f_bzsl"), -real("f_je"));
    } else if (real("f_sl") != 0) {
        // A profit-and-loss line gives its signed quantity (a loss is stored below zero).
        effect("f_ckbm", "f_cwbm", -real("f_bzsl"), -real("f_je"));
    }
}

void TTransferLedger::touch(const QString &period, const TTouchedStock &key)
{
    m_touched.append(key);
    if (m_firstPeriod.isEmpty() || period < m_firstPeriod)
        m_firstPeriod = period;
}

std::optional<QString> TTransferLedger::stockRefusal()
{
    // The stock of the current period, which an earlier period's lines reach through its
    // opening as well; a later period's (none in use) is not judged. Values are judged where
    // the change takes (an out-store line received, an in-store line removed), as a bill's
    // save judges them; a received receipt's value is the goods' own.
    // Its refusals end in a load's words ("…，不能加载！").
    TStockCheck check;
    check.word = QStringLiteral("出库");
    check.byPosition = true;
    check.action = QStringLiteral("加载");
    for (const Effect &e : std::as_const(m_effects))
        if (!g_sCurPeriod.isEmpty() && e.period <= g_sCurPeriod && (e.quantity != 0 || e.amount != 0))
            check.lines.append({.store = e.store,
                                .material = e.material,
                                .batch = e.batch,
                                .name = QString(),
                                .quantity = e.quantity,
                                .amount = e.amount,
                                .position = e.position});
    if (check.lines.isEmpty())
        return std::nullopt;
    return StockRefusalLocked(m_conn, check, QStringLiteral("_clck"), nullptr);
}

void TTransferLedger::post()
{
    // The payables of the in-store lines, as their saves post them and their deletes take
    // them back (the amount with its tax).
    QHash<QString, QList<const Payable *>> byPeriod;
    for (const Payable &p : std::as_const(m_payables))
        byPeriod[p.period].append(&p);
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it) {
        TStockPoster poster(m_conn, it.key());
        for (const Payable *p : *it) {
            const QStringList day = PartnerKey(ttDayPayable, p->date, p->department, p->supplier);
            const QStringList month = PartnerKey(ttPeriodPayable, p->date, p->department, p->supplier);
            if (p->takeBack) {
                poster.ReverseColumns(ttDayPayable, day, {{QStringLiteral("f_brrkje"), p->value}});
                poster.ReverseColumns(ttPeriodPayable, month, {{QStringLiteral("f_rkje"), p->value}});
            } else {
                poster.PostColumns(ttDayPayable, day, {{QStringLiteral("f_brrkje"), p->value}});
                poster.PostColumns(ttPeriodPayable, month, {{QStringLiteral("f_rkje"), p->value}});
            }
        }
        poster.Flush();
    }
    // A replaced in-store bill leaves no provisional row, so its number serves again; a live
    // bill of the number in another period keeps the row, which is then that bill's.
    if (!m_replacedInStore.isEmpty()) {
        const QList<QStringList> periods = m_conn.textRows(QStringLiteral("select f_jzq from TbXtJzq"));
        const mv::StoredKeyColumn valuation(m_conn, QStringLiteral("tbzgmx"), QStringLiteral("f_djh"));
        for (auto it = m_replacedInStore.cbegin(); it != m_replacedInStore.cend(); ++it)
            for (const QString &number : *it) {
                bool elsewhere = false;
                for (const QStringList &other : periods)
                    elsewhere = elsewhere
                                || (other.constFirst() != it.key() && mv::isPeriodCode(other.constFirst())
                                    && mv::liveBillExists(m_conn, mv::periodTable(other.constFirst(), QStringLiteral("_clrk")), number));
                if (elsewhere)
                    continue;
                const mv::KeyRows rows = valuation.rows(number);
                m_conn.run(QStringLiteral("delete from tbzgmx where ") + rows.where, rows.values);
            }
    }
    RepostTouchedStock(m_conn, m_firstPeriod, m_touched);
}

QString TTransferLedger::replacedWords() const
{
    if (m_replaced.isEmpty())
        return QString();
    QStringList kinds;
    if (m_replaced.contains(QStringLiteral("clrk")))
        kinds << QStringLiteral("入库单%1张").arg(m_replaced.value(QStringLiteral("clrk")).size());
    if (m_replaced.contains(QStringLiteral("clck")))
        kinds << QStringLiteral("出库单%1张").arg(m_replaced.value(QStringLiteral("clck")).size());
    return QStringLiteral("仓库%1在%2至%3的单据已替换：").arg(m_store, m_start, m_end) + kinds.join(QStringLiteral("、"));
}
