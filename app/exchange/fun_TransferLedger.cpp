#include "fun_TransferLedger.h"

#include "Database.h"
#include "RowFlag.h"
#include "TableFile.h"
#include "fun_BillSave.h"
#include "fun_DecimalKind.h"
#include "fun_InStore.h"
#include "fun_ReceivedForm.h"
#include "fun_StockLineKinds.h"
#include "fun_StockPosting.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kInStore = QStringLiteral("clrk");
const QString kOutStore = QStringLiteral("clck");

// The columns of a table's rows that the stock, the payables and the replaced bills need.
QStringList columnsOf(const QString &suffix)
{
    QStringList columns = StockLineColumns(suffix);
    if (columns.isEmpty())
        throw mv::DbError(QStringLiteral("“%1”不是单据明细表").arg(suffix));
    QStringList more{QStringLiteral("f_djh"), QStringLiteral("f_scbz")};
    if (suffix == kInStore)
        more << QStringLiteral("f_rkrq") << QStringLiteral("f_bmbm") << QStringLiteral("f_gysbm") << QStringLiteral("f_je")
             << QStringLiteral("f_sj");
    for (const QString &c : std::as_const(more))
        if (!columns.contains(c))
            columns.append(c);
    return columns;
}

bool byStoreAndDate(const QString &suffix)
{
    return suffix == kInStore || suffix == kOutStore;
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

void TTransferLedger::remove(const QString &period, const QString &suffix)
{
    const QStringList columns = columnsOf(suffix);
    // The rows of the sending store room: a line's own, a move's on either side.
    QVariantList values;
    QString where = QStringLiteral(" where ") + TReceivedForm::ownedBy(suffix, m_store, values);
    if (byStoreAndDate(suffix)) {
        const QString date = StockLineKindsOf(suffix).constFirst().dateColumn;
        where += QStringLiteral(" and ") + date + QStringLiteral(" >= ? and ") + date + QStringLiteral(" <= ?");
        values << m_start << m_end;
    } else {
        m_wholePeriods.insert(period);
    }
    m_replaced[suffix];
    // The rows the delete removed, as it removed them: a line another desktop saved before it
    // is judged, counted and re-posted with the rest; one saved after it stays, posted.
    QSqlQuery q = m_conn.query(QStringLiteral("delete from ") + mv::periodTable(period, suffix) + where + QStringLiteral(" returning ")
                                   + columns.join(QLatin1Char(',')),
                               values);
    const int deleted = int(columns.indexOf(QStringLiteral("f_scbz")));
    while (q.next()) {
        if (q.value(deleted).toString() != QLatin1String(MV_ROW_LIVE))
            continue;
        addRow(period, suffix, true, [&](const QString &column) { return q.value(int(columns.indexOf(column))); });
    }
}

void TTransferLedger::receiving(const QString &period, const QString &suffix, const mv::TableData &rows)
{
    const int deleted = rows.columnIndex(QStringLiteral("f_scbz"));
    for (const QVariantList &row : rows.rows) {
        if (deleted >= 0 && row.value(deleted).toString() != QLatin1String(MV_ROW_LIVE))
            continue;
        addRow(period, suffix, false, [&](const QString &column) {
            const int at = rows.columnIndex(column);
            return at < 0 ? QVariant() : row.value(at);
        });
    }
}

void TTransferLedger::receivingTotals(const QString &period, const mv::TableData &rows)
{
    const int store = rows.columnIndex(QStringLiteral("f_ckbm"));
    const int material = rows.columnIndex(QStringLiteral("f_clbm"));
    const int position = rows.columnIndex(QStringLiteral("f_cwbm"));
    for (const QVariantList &row : rows.rows)
        touch(period, {row.value(store).toString(), row.value(material).toString(), row.value(position).toString()});
}

void TTransferLedger::addRow(const QString &period, const QString &suffix, bool removed, const TGet &get)
{
    const auto text = [&](const QString &column) { return get(column).toString(); };
    const auto real = [&](const QString &column) { return get(column).toDouble(); };
    if (removed) {
        m_replaced[suffix].insert(replacedKey(period, text(QStringLiteral("f_djh"))));
        if (suffix == kInStore)
            m_replacedInStore[period].insert(text(QStringLiteral("f_djh")));
    }
    // What a row the load removes did to the stock is undone; a received row does it.
    const double sign = removed ? -1 : 1;
    for (const TStockLineKind &k : StockLineKindsOf(suffix)) {
        const QString state = k.stateColumn();
        if (!k.counts(state.isEmpty() ? QVariant() : get(state)))
            continue;
        const Effect e{period,
                       text(k.storeColumn),
                       text(k.positionColumn),
                       text(QStringLiteral("f_clbm")),
                       text(QStringLiteral("f_pc")),
                       -sign * k.gives * real(k.quantityColumn),
                       -sign * k.gives * real(k.amountColumn)};
        m_effects.append(e);
        touch(period, {e.store, e.material, e.position});
        // A posted in-store line has its payable, the amount with its tax.
        if (suffix == kInStore)
            m_payables.append({period, text(QStringLiteral("f_rkrq")), text(QStringLiteral("f_bmbm")), text(QStringLiteral("f_gysbm")),
                               real(QStringLiteral("f_je")) + real(QStringLiteral("f_sj")), removed});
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
    // the change takes (its net at a stock takes value), as a bill's save judges them.
    // Its refusals end in a load's words ("…，不能加载！"), and where it mostly takes it lowers
    // the stock ("减少"): a replaced receipt is no issue.
    TStockCheck check;
    check.word = QStringLiteral("减少");
    check.byPosition = true;
    check.action = QStringLiteral("加载");
    // What is removed and what is brought at one stock is one change of it: each stock's net,
    // so that a refusal quotes the stock as it stands and what the load takes of it in all.
    TStockCheckNet net(check);
    for (const Effect &e : std::as_const(m_effects)) {
        if (g_sCurPeriod.isEmpty() || e.period > g_sCurPeriod || (e.quantity == 0 && e.amount == 0))
            continue;
        net.add(StockPositionKey(m_conn.textCase(), e.store, e.position, e.material, e.batch, g_bBatch),
                {.store = e.store,
                 .material = e.material,
                 .batch = e.batch,
                 .name = QString(),
                 .quantity = RoundTo(e.quantity, DecimalKind::Quantity),
                 .amount = RoundTo(e.amount, DecimalKind::Amount),
                 .position = e.position});
    }
    check.lines.removeIf([](const TStockCheckLine &l) { return l.quantity == 0 && l.amount == 0; });
    if (check.lines.isEmpty())
        return std::nullopt;
    return StockRefusalLocked(m_conn, check, QStringLiteral("_clck"), nullptr);
}

void TTransferLedger::post()
{
    // The payables of the in-store lines, as their saves post them and their deletes take
    // them back.
    QHash<QString, QList<const Payable *>> byPeriod;
    for (const Payable &p : std::as_const(m_payables))
        byPeriod[p.period].append(&p);
    for (auto it = byPeriod.cbegin(); it != byPeriod.cend(); ++it) {
        TStockPoster poster(m_conn, it.key());
        for (const Payable *p : *it) {
            const QString none;
            const TStockPoster::LineKey key = poster.Key({p->date, none, none, none, none, p->department, p->supplier});
            QueueInStorePayable(poster, key, p->value, p->takeBack);
        }
        poster.Flush();
    }
    // A replaced in-store bill leaves no provisional row, so its number serves again; a live
    // bill of the number in another period keeps the row, which is then that bill's.
    if (!m_replacedInStore.isEmpty()) {
        const QList<QStringList> periods = m_conn.textRows(QStringLiteral("select f_jzq from TbXtJzq"));
        for (auto it = m_replacedInStore.cbegin(); it != m_replacedInStore.cend(); ++it)
            for (const QString &number : *it) {
                bool elsewhere = false;
                for (const QStringList &other : periods)
                    elsewhere = elsewhere
                                || (other.constFirst() != it.key() && mv::isPeriodCode(other.constFirst())
                                    && mv::liveBillExists(m_conn, mv::periodTable(other.constFirst(), QStringLiteral("_clrk")), number));
                if (!elsewhere)
                    DeleteInStoreValuationRow(m_conn, number);
            }
    }
    RepostTouchedStock(m_conn, m_firstPeriod, m_touched);
}

QString TTransferLedger::replacedWords() const
{
    const auto count = [&](const QString &kind, const char *word, QStringList &into) {
        if (m_replaced.contains(kind))
            into << QString::fromUtf8(word) + QStringLiteral("%1张").arg(m_replaced.value(kind).size());
    };
    QStringList ofStore, whole;
    count(kInStore, "入库单", ofStore);
    count(kOutStore, "出库单", ofStore);
    count(QStringLiteral("clyk"), "移库单", whole);
    count(QStringLiteral("clsy"), "损溢单", whole);
    QString words;
    if (!ofStore.isEmpty())
        words = QStringLiteral("仓库%1在%2至%3的单据已替换：").arg(m_store, m_start, m_end) + ofStore.join(QStringLiteral("、"));
    if (!whole.isEmpty()) {
        QStringList periods(m_wholePeriods.cbegin(), m_wholePeriods.cend());
        periods.sort();
        words += (words.isEmpty() ? QString() : QStringLiteral("；"))
                 + QStringLiteral("仓库%1在会计期间%2的单据已替换：").arg(m_store, periods.join(QStringLiteral("、")))
                 + whole.join(QStringLiteral("、"));
    }
    return words;
}
