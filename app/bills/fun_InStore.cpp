#include "fun_InStore.h"

#include "RowFlag.h"
#include "Database.h"
#include "KeySpellings.h"
#include "cls_DataSet.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "BulkStatement.h"
#include "fun_PublicUnit.h"
#include "NativeRead.h"
#include "TextHash.h"
#include "fun_StockPosting.h"
#include "fun_TotalsDecimals.h"
#include "var_GlobeUnit.h"

#include <QHash>
#include <QSqlQuery>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace {

const QString kLineTableMessage = QStringLiteral("保存到材料入库表时出错");

// The parts of a line's keys in the totals tables (views of the line's texts).
TTotalsLine keyOf(const TInStoreRecord &l)
{
    return {l.f_rkrq, l.f_ckbm, l.f_cwbm, l.f_clbm, l.f_pc, l.f_bmbm, l.f_gysbm};
}

// The keys of the lines, taken in by the poster at the first call.
const std::vector<TStockPoster::LineKey> &lineKeys(TStockPoster &poster, const TInStoreRecords &lines)
{
    return poster.LineKeys(&lines, lines.GetCount(), [&lines](int i) { return keyOf(*lines.GetItem(i)); });
}

void queueStep(TStockPoster &poster, TTotalsTable t, const TInStoreRecords &lines)
{
    const QString rk = QStringLiteral("rk");
    const std::vector<TStockPoster::LineKey> &keys = lineKeys(poster, lines);
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        const TStockPoster::LineKey &key = keys[size_t(i)];
        if (t == ttDayPayable || t == ttPeriodPayable) {
            QueueInStorePayable(poster, key, l.f_je + l.f_sj, false, {t});
        } else if (t == ttPeriodBatch) {
            const TBatchDates dates{l.f_rkrq, l.f_scrq, l.f_bzq};
            poster.Post(t, key, rk, l.f_bzsl, l.f_je, &dates);
        } else {
            poster.Post(t, key, rk, l.f_bzsl, l.f_je);
        }
    }
}

// What the take-back of a stored line reads, in this order.
const QStringList &takeBackColumns()
{
    static const QStringList columns = QStringLiteral("f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bmbm,f_gysbm,f_bzsl,f_je,f_sj,f_qrrq,f_qrbz")
                                           .split(QLatin1Char(','));
    return columns;
}

// Queues the take-back of a stored line, unless it awaits confirmation (f_qrbz "1": it never
// reached the totals).
void queueTakeBack(TStockPoster &poster, const TStoredLine &q)
{
    if (q.text(11) == QLatin1String("1"))
        return;
    const TStockPoster::LineKey key = poster.Key({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.text(5), q.text(6)});
    const double bzsl = q.real(7);
    const double je = q.real(8);
    const double sj = q.real(9);
    static const QString rk = QStringLiteral("rk");
    for (TTotalsTable t : {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch})
        poster.Reverse(t, key, rk, bzsl, je);
    QueueInStorePayable(poster, key, je + sj, true);
}

// Whether a stored line the take-back takes back (queueTakeBack: one not awaiting
// confirmation) was posted by a confirmation (it carries its date).
bool takesBackConfirmedLines(const TStoredBill &stored)
{
    bool confirmed = false;
    static const QStringList columns{QStringLiteral("f_qrrq"), QStringLiteral("f_qrbz")};
    ReverseReadRows(stored.columns, stored.rows, columns, [&](const TStoredLine &q) {
        if (!confirmed && q.text(1) != QLatin1String("1") && !q.text(0).trimmed().isEmpty())
            confirmed = true;
    });
    return confirmed;
}

// Whether the line has a price per standard unit (InStoreUnitPrice).
bool hasUnitPrice(const TInStoreRecord &line)
{
    return line.f_sl != 0 && line.f_bzsl != 0;
}

// The columns of a provisional row and a new row's values for the lines of one bill.
QString valuationColumns()
{
    return QStringLiteral("f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz");
}

// The sums are stored at the amount's decimals, as every figure is: what the lines add up to
// in doubles (42.500000000000014) is not the bill's amount.
template <class Lines>
QVariantList valuationRow(const Lines &bill)
{
    const TInStoreRecord &first = *bill[0];
    double amount = first.f_je;
    double tax = first.f_sj;
    for (qsizetype i = 1; i < qsizetype(bill.size()); ++i) {
        amount = amount + bill[i]->f_je;
        tax = tax + bill[i]->f_sj;
    }
    return {first.f_djh,
            first.f_gysbm,
            first.f_rkrq,
            first.f_zdrbm,
            first.f_bmbm,
            RoundTo(amount, DecimalKind::Amount),
            RoundTo(tax, DecimalKind::Amount),
            first.f_bz};
}

// The provisional rows of numbers, through the table's key on the number: made once for every
// step of a save that finds them.
mv::StoredKeyColumn valuationKey(mv::Connection &conn)
{
    return mv::StoredKeyColumn(conn, QStringLiteral("tbzgmx"), QStringLiteral("f_djh"));
}

// Whether the provisional row of the stored bill is already the row its lines would write
// after it is deleted: every line of that number (as the database compares it), one stored
// row of it holding the same values to the bit. Deleting it and writing it again would then
// change nothing.
bool valuationRowStays(mv::Connection &conn, const mv::StoredKeyColumn &valuation, const QString &storedNumber,
                       const TInStoreRecords &lines)
{
    if (lines.GetCount() == 0)
        return false;
    const QString key = mv::compareKey(storedNumber, conn.textCase());
    std::vector<const TInStoreRecord *> bill;
    bill.reserve(std::size_t(lines.GetCount()));
    const QString *number = nullptr;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord *l = lines.GetItem(i);
        if ((!number || l->f_djh != *number) && mv::compareKey(l->f_djh, conn.textCase()) != key)
            return false;
        number = &l->f_djh;
        bill.push_back(l);
    }
    const mv::KeyRows rows = valuation.rows(storedNumber);
    return StoredRowIs(conn, QStringLiteral("select ") + valuationColumns() + QStringLiteral(" from tbzgmx where ") + rows.where,
                       rows.values, valuationRow(bill));
}

// The provisional row goes whatever the state of the bill: a bill saved again or deleted
// while it awaits confirmation keeps no stale row.
void deleteValuationRow(mv::Connection &conn, const mv::StoredKeyColumn &valuation, const QString &number)
{
    const mv::KeyRows rows = valuation.rows(number);
    conn.run(QStringLiteral("delete from tbzgmx where ") + rows.where, rows.values);
}

// The last prices a bill writes: each material (by its compare key) once, in the order of its
// first line with a price, with the code and the price of its last such line.
struct TLastPrices {
    struct Material {
        int last = 0; // its last line with a price
        QString code; // as that line gives it
        double price = 0;
    };
    std::vector<Material> materials;
    // The materials by their codes as the lines spell them, and by their compare keys.
    std::unordered_map<QString, qsizetype, mv::TextHash> byCode, byKey;
};

// The lines' work alone, without the database: a bill names few materials in many lines, so
// a code as given finds its material without making its key again.
TLastPrices lastPrices(const TInStoreRecords &lines, const mv::TextCase &textCase)
{
    TLastPrices prices;
    auto &materials = prices.materials;
    auto &byCode = prices.byCode;
    auto &byKey = prices.byKey;
    byCode.reserve(std::size_t(lines.GetCount()));
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord &l = *lines.GetItem(i);
        if (!hasUnitPrice(l))
            continue;
        const auto known = byCode.find(l.f_clbm);
        qsizetype m = -1;
        if (known != byCode.end()) {
            m = known->second;
        } else {
            // A code not met as spelled: its key is made once, to find or to file it.
            QString key = mv::compareKey(l.f_clbm, textCase);
            const auto it = byKey.find(key);
            if (it != byKey.end()) {
                m = it->second;
            } else {
                m = qsizetype(materials.size());
                materials.emplace_back();
                byKey.emplace(std::move(key), m);
            }
        }
        if (known == byCode.end())
            byCode.emplace(l.f_clbm, m);
        materials[m].last = i;
    }
    // A material's price is worked out once, from its last line, not for each of its lines.
    for (TLastPrices::Material &material : materials) {
        const TInStoreRecord &l = *lines.GetItem(material.last);
        material.code = l.f_clbm;
        InStoreUnitPrice(l, &material.price);
    }
    return prices;
}

void writeLastPrices(mv::Connection &conn, const TLastPrices &prices)
{
    const auto &materials = prices.materials;
    const auto &byCode = prices.byCode;
    if (materials.empty())
        return;
    auto materialOfKey = [&](const QString &code) {
        const auto it = prices.byKey.find(mv::compareKey(code, conn.textCase()));
        return it != prices.byKey.end() ? it->second : qsizetype(-1);
    };
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_clda"));
    // The stored spelling of every code with its last price: exact matches first, the rest by
    // the database's comparison. A price stored to the bit as it would be written is left as
    // it is.
    // By material: the stored spellings, each with whether every row of it holds the price.
    std::vector<QList<QPair<QString, bool>>> stored(materials.size());
    auto addStored = [&](qsizetype m, const QString &code, int type, double price) {
        const bool same = type == QMetaType::Double && std::memcmp(&price, &materials[m].price, sizeof price) == 0;
        for (auto &spelling : stored[m])
            if (spelling.first == code) {
                spelling.second = spelling.second && same;
                return;
            }
        stored[m].append({code, same});
    };
    // Straight from the database library: through Qt's variants the lookup took longer than
    // the rest of the prices' work. The server takes every code as one array, which it parses
    // in one go where a list of marks took longer to plan than to run; the file database takes
    // a list of many codes a statement, the chunks as one series.
    const bool server = conn.kind() != mv::DbKind::Sqlite;
    QList<TNativeRead::Statement> lookups;
    const qsizetype count = qsizetype(materials.size());
    if (server) {
        TServerArray codes;
        for (const TLastPrices::Material &material : materials)
            codes.add(material.code);
        lookups.append({QStringLiteral("select f_clbm,f_zhjj from ") + table + QStringLiteral(" where f_clbm=any(?::text[])"),
                        {QString::fromUtf8(codes.text())}});
    }
    constexpr qsizetype kLookupChunk = 500;
    for (qsizetype from = 0; !server && from < count; from += kLookupChunk) {
        const qsizetype n = std::min(kLookupChunk, count - from);
        TNativeRead::Statement s;
        for (qsizetype i = from; i < from + n; ++i)
            s.values.append(materials[i].code);
        s.sql = QStringLiteral("select f_clbm,f_zhjj from ") + table + QStringLiteral(" where f_clbm in (")
                + QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        lookups.append(s);
    }
    {
        TNativeRead q(conn, lookups);
        while (q.next()) {
            const QString code = q.text(0);
            const auto known = byCode.find(code);
            const qsizetype m = known != byCode.end() ? known->second : materialOfKey(code);
            if (m >= 0) {
                const mv::NativeValue price = q.native(1);
                addStored(m, code, price.type, price.real);
            }
        }
    }
    for (qsizetype m = 0; m < count; ++m) {
        if (!stored[m].isEmpty())
            continue;
        QSqlQuery q = conn.query(QStringLiteral("select f_clbm,f_zhjj from ") + table + QStringLiteral(" where ")
                                     + mv::textEquals(QStringLiteral("f_clbm")),
                                 {materials[m].code});
        while (q.next()) {
            const QVariant price = q.value(1);
            addStored(m, q.value(0).toString(), price.isNull() ? int(QMetaType::UnknownType) : price.metaType().id(), price.toDouble());
        }
    }
    QList<QPair<QString, double>> updates;
    for (qsizetype m = 0; m < count; ++m)
        for (const auto &spelling : stored[m])
            if (!spelling.second)
                updates.append({spelling.first, materials[m].price});
    // A code is matched as stored, as the lookup gave it. On the server every price goes in
    // one statement, the codes and the prices as two arrays joined to their rows.
    if (server) {
        if (updates.isEmpty())
            return;
        TServerArray codes, prices;
        for (const auto &update : updates) {
            codes.add(update.first);
            prices.add(update.second);
        }
        TBulkStatement update(conn, QStringLiteral("update ") + table
                                        + QStringLiteral(" set f_zhjj=v.p from unnest(?::text[],?::float8[]) as v(c,p) where ") + table
                                        + QStringLiteral(".f_clbm=v.c"));
        update.add(codes);
        update.add(prices);
        update.exec();
        return;
    }
    // The file database runs a list of cases faster than a join, many prices a statement in
    // small chunks, as every row of it goes through the whole list; the statement of a full
    // chunk is made once.
    constexpr qsizetype kChunk = 50;
    auto statement = [&](qsizetype n) {
        return std::make_unique<TBulkStatement>(
            conn, QStringLiteral("update ") + table + QStringLiteral(" set f_zhjj=case f_clbm")
                      + QStringList(n, QStringLiteral(" when ? then cast(? as double precision)")).join(QString())
                      + QStringLiteral(" end where f_clbm in (") + QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))
                      + QLatin1Char(')'));
    };
    std::unique_ptr<TBulkStatement> full;
    for (qsizetype from = 0; from < updates.size(); from += kChunk) {
        const qsizetype n = std::min<qsizetype>(kChunk, updates.size() - from);
        std::unique_ptr<TBulkStatement> last;
        if (n == kChunk && !full)
            full = statement(n);
        else if (n < kChunk)
            last = statement(n);
        TBulkStatement &update = n == kChunk ? *full : *last;
        for (qsizetype i = from; i < from + n; ++i) {
            update.add(updates[i].first);
            update.add(updates[i].second);
        }
        for (qsizetype i = from; i < from + n; ++i)
            update.add(updates[i].first);
        update.exec();
    }
}

} // namespace

void WriteInStoreLastPrices(mv::Connection &conn, const TInStoreRecords &lines)
{
    writeLastPrices(conn, lastPrices(lines, conn.textCase()));
}

bool InStoreUnitPrice(const TInStoreRecord &line, double *price)
{
    if (!hasUnitPrice(line))
        return false;
    *price = RoundTo(line.f_dj * line.f_sl / line.f_bzsl, DecimalKind::Price);
    return true;
}

void QueueInStorePostings(TStockPoster &poster, const TInStoreRecords &lines)
{
    for (TTotalsTable t : {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch, ttDayPayable, ttPeriodPayable})
        queueStep(poster, t, lines);
}

bool MarkIndentLinesReceived(mv::Connection &conn, const TInStoreRecords &lines)
{
    QSet<QString> done;
    QStringList orders;
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("_cgddmx"));
    for (int i = 0; i < lines.GetCount(); ++i) {
        const QString order = lines.GetItem(i)->f_ddh;
        const QString key = mv::compareKey(order, conn.textCase());
        if (order.trimmed().isEmpty() || done.contains(key))
            continue;
        done.insert(key);
        orders.append(order);
    }
    // The orders' own locks: a desktop changing one of them at the same moment would
    // otherwise write its lines back without the mark.
    if (!orders.isEmpty())
        LockBills(conn, g_sCurPeriod, QStringLiteral("_cgddmx"), orders);
    const mv::StoredKeyColumn numbers(conn, table, QStringLiteral("f_djh"));
    for (const QString &order : orders) {
        // Every line of the order, live or deleted, through the table's key.
        const mv::KeyRows rows = numbers.rows(order);
        conn.run(QStringLiteral("update ") + table + QStringLiteral(" set f_rkbz=1 where ") + rows.where, rows.values);
    }
    return true;
}

namespace {

bool valuationNumberTaken(mv::Connection &conn, const mv::StoredKeyColumn &valuation, const QString &number)
{
    const mv::KeyRows rows = valuation.rows(number);
    return conn.scalar(QStringLiteral("select count(*) from tbzgmx where ") + rows.where, rows.values).toInt() > 0;
}

void addValuationEntries(mv::Connection &conn, const mv::StoredKeyColumn &valuation, const TInStoreRecords &lines)
{
    // The lines of one bill make one row; a row that is there already takes them line by line.
    QStringList order;
    QHash<QString, QList<const TInStoreRecord *>> byBill;
    // The lines of a bill come with one number: its key is made once a run of lines.
    const QString *number = nullptr;
    QList<const TInStoreRecord *> *bill = nullptr;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInStoreRecord *l = lines.GetItem(i);
        if (!bill || l->f_djh != *number) {
            const QString key = mv::compareKey(l->f_djh, conn.textCase());
            if (!byBill.contains(key))
                order.append(key);
            // Taken again after every insertion, which may move the table's values.
            bill = &byBill[key];
            number = &l->f_djh;
        }
        bill->append(l);
    }
    for (const QString &key : order) {
        const QList<const TInStoreRecord *> &bill = byBill[key];
        const TInStoreRecord &first = *bill.first();
        const mv::KeyRows rows = valuation.rows(first.f_djh);
        const int stored = conn.scalar(QStringLiteral("select count(*) from tbzgmx where ") + rows.where, rows.values).toInt();
        if (stored == 0) {
            conn.run(QStringLiteral("insert into tbzgmx(") + valuationColumns() + QStringLiteral(") values(?,?,?,?,?,?,?,?)"),
                     valuationRow(bill));
        } else {
            // Each sum at its decimals in the statement that adds to it.
            const QString update = QStringLiteral("update tbzgmx set f_gjje=")
                                   + RoundedTotal(conn, QStringLiteral("f_gjje+?"), DecimalKind::Amount) + QStringLiteral(", f_jxsj=")
                                   + RoundedTotal(conn, QStringLiteral("f_jxsj+?"), DecimalKind::Amount) + QStringLiteral(" where ");
            for (const TInStoreRecord *l : bill) {
                const mv::KeyRows line = valuation.rows(l->f_djh);
                conn.run(update + line.where, QVariantList{l->f_je, l->f_sj} + line.values);
            }
        }
    }
}

} // namespace

bool AddValuationEntries(mv::Connection &conn, const TInStoreRecords &lines)
{
    addValuationEntries(conn, valuationKey(conn), lines);
    return true;
}

bool ReverseInStoreBill(mv::Connection &conn, const QString &period, const QString &number)
{
    TStockPoster poster(conn, period);
    ReverseBillRows(conn, poster, mv::periodTable(period, QStringLiteral("_clrk")), takeBackColumns(), number,
                    [&poster](const TStoredLine &q) { queueTakeBack(poster, q); });
    deleteValuationRow(conn, valuationKey(conn), number);
    return true;
}

std::optional<QString> InStoreSignRefusal(const TInStoreRecord &line, int index)
{
    const double quantity = RoundTo(line.f_bzsl, DecimalKind::Quantity);
    const double amount = RoundTo(line.f_je, DecimalKind::Amount);
    if ((quantity > 0 && amount >= 0) || (quantity < 0 && amount <= 0) || quantity == 0)
        return std::nullopt;
    return QStringLiteral("第") + QString::number(index + 1) + QStringLiteral("行材料“") + line.f_clmc + QStringLiteral("”的数量为")
           + GeneralNumberText(RoundTo(line.f_sl, DecimalKind::Quantity) + 0.0) + QStringLiteral("、金额为")
           + GeneralNumberText(amount + 0.0) + QStringLiteral("，金额与数量的正负不一致，请重新输入金额！");
}

std::optional<QString> InStoreSignRefusal(const TInStoreRecords &lines)
{
    for (int i = 0; i < lines.GetCount(); ++i)
        if (std::optional<QString> refusal = InStoreSignRefusal(*lines.GetItem(i), i))
            return refusal;
    return std::nullopt;
}

namespace {

// The columns of a line row, in the order inStoreRow gives its values.
const QStringList &inStoreColumns()
{
    static const QStringList columns = QStringLiteral("f_rkrq,f_bmbm,f_gysbm,f_clbm,f_rklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_jldw,f_pc,"
                                                      "f_bzsl,f_sl,f_dj,f_je,f_sj,f_clsl,f_scrq,f_bzq,f_bz,f_zdrbm,f_ywybm,f_scbz,f_qrbz")
                                           .split(QLatin1Char(','));
    return columns;
}

// Line i's row: state is its f_qrbz ("1" awaiting confirmation, else "0").
QVariantList inStoreRow(const TInStoreRecord &l, int i, const QString &state)
{
    return {l.f_rkrq,
            l.f_bmbm,
            l.f_gysbm,
            l.f_clbm,
            l.f_rklxbm,
            l.f_djh,
            i,
            l.f_ckbm,
            l.f_cwbm,
            l.f_jldw,
            l.f_pc,
            l.f_bzsl,
            l.f_sl,
            l.f_dj,
            l.f_je,
            l.f_sj,
            l.f_clsl,
            l.f_scrq,
            l.f_bzq,
            l.f_bz,
            l.f_zdrbm,
            l.f_ywybm,
            l.f_scbz.isEmpty() ? QStringLiteral(MV_ROW_LIVE) : l.f_scbz,
            state};
}

// One save of an in-store bill, described for the shared save: its rows, the take-back of the
// stored bill, and what follows the rows (the last prices, the order marks, the provisional
// row), each a step of its own over what the save learns on its way.
class TInStoreSave {
public:
    TInStoreSave(mv::Connection &conn, const TInStoreRecords &lines, bool fromOrder, const TBillEditState &edit, bool awaiting)
        : m_lines(lines), m_fromOrder(fromOrder), m_edit(edit), m_awaiting(awaiting)
    {
        // The last prices' work on the lines alone goes on beside the save's first statements
        // on a long bill.
        if (!awaiting)
            m_prices = std::async(AsideLaunch(lines.GetCount()), [&lines, textCase = conn.textCase()] {
                           return lastPrices(lines, textCase);
                       }).share();
    }

    TBillSaveParts parts()
    {
        static const TTotalsTable steps[] = {ttDay, ttPeriod, ttDayBatch, ttPeriodBatch, ttDayPayable, ttPeriodPayable};
        TBillSaveParts parts;
        parts.suffix = QStringLiteral("_clrk");
        parts.lineTableMessage = kLineTableMessage;
        parts.columns = inStoreColumns();
        parts.count = m_lines.GetCount();
        parts.number = number();
        parts.row = [this, state = m_awaiting ? QStringLiteral("1") : QStringLiteral("0")](int i) {
            return inStoreRow(*m_lines.GetItem(i), i, state);
        };
        parts.reverse = [this](TStockPoster &poster, const TStoredBill &stored) { reverse(poster, stored); };
        parts.reverseWrites = [this](mv::Connection &conn, const TStoredBill &stored) { reverseWrites(conn, stored); };
        parts.afterRows = [this](mv::Connection &conn) { afterRows(conn); };
        // A bill that awaits confirmation posts nothing until it is confirmed.
        parts.steps = m_awaiting ? 0 : 6;
        parts.post = [this](TStockPoster &poster, int step) { queueStep(poster, steps[step - 1], m_lines); };
        // A line awaiting confirmation gives nothing yet; a new bill's stocks are judged where
        // a line is (StockLineJudged), a changed bill's wherever it changes them.
        parts.stock = InStoreStockCheck(m_lines, !m_awaiting, m_edit.editing);
        return parts;
    }

private:
    QString number() const { return m_lines.GetCount() > 0 ? m_lines.GetItem(0)->f_djh : QString(); }

    // The provisional rows' key, made by the first step of an attempt that needs it.
    const mv::StoredKeyColumn &valuation(mv::Connection &conn)
    {
        if (!m_valuationColumn)
            m_valuationColumn.emplace(valuationKey(conn));
        return *m_valuationColumn;
    }

    void reverse(TStockPoster &poster, const TStoredBill &stored)
    {
        ReverseReadRows(stored.columns, stored.rows, takeBackColumns(), [&](const TStoredLine &q) { queueTakeBack(poster, q); });
        // The new lines' keys while the poster is the take-back's: on a long bill this goes on
        // beside the save's own thread, which posts with them.
        if (!m_awaiting)
            lineKeys(poster, m_lines);
    }

    // The provisional row is deleted and written again, unless it is as it would be written.
    void reverseWrites(mv::Connection &conn, const TStoredBill &stored)
    {
        // Read here, not by the take-back, which may still be queueing on a thread of its own.
        m_confirmed = takesBackConfirmedLines(stored);
        m_valuationStays = valuationRowStays(conn, valuation(conn), m_edit.storedNumber, m_lines);
        if (!m_valuationStays)
            deleteValuationRow(conn, valuation(conn), m_edit.storedNumber);
    }

    void afterRows(mv::Connection &conn)
    {
        // A confirmation is never undone: the confirmed bill is not put back to await one.
        if (m_confirmed && m_awaiting)
            RefuseBillSave(QStringLiteral("该单据已审核，审核后不能再改为未审核！"));
        // The provisional row of the number belongs to another bill unless this is the
        // stored bill being changed (whose row the reversal has just removed).
        const QString bill = number();
        if (m_lines.GetCount() > 0
            && !(m_edit.editing && mv::compareKey(m_edit.storedNumber, conn.textCase()) == mv::compareKey(bill, conn.textCase()))
            && valuationNumberTaken(conn, valuation(conn), bill))
            RefuseBillNumber(bill);
        if (!m_awaiting)
            writeLastPrices(conn, m_prices.get());
        if (m_fromOrder)
            MarkIndentLinesReceived(conn, m_lines);
        if (m_lines.GetCount() > 0 && !m_valuationStays)
            addValuationEntries(conn, valuation(conn), m_lines);
    }

    const TInStoreRecords &m_lines;
    const bool m_fromOrder;
    const TBillEditState &m_edit;
    const bool m_awaiting;
    std::shared_future<TLastPrices> m_prices;
    std::optional<mv::StoredKeyColumn> m_valuationColumn;
    bool m_valuationStays = false;
    bool m_confirmed = false; // the stored bill was confirmed
};

} // namespace

TServiceResult SaveInStoreBill(mv::Connection &conn, const TInStoreRecords &lines, bool fromOrder, const TBillEditState &edit,
                               bool awaitingConfirmation)
{
    // A line's amount against its quantity would give goods with a value taken away, or take
    // goods while adding value: stored so, it would say one thing and post another.
    if (const std::optional<QString> refusal = InStoreSignRefusal(lines))
        return TServiceResult::refused(*refusal);
    TInStoreSave save(conn, lines, fromOrder, edit, awaitingConfirmation);
    return SaveBillRows(conn, save.parts(), edit);
}

TStockCheck InStoreStockCheck(const TInStoreRecords &lines, bool reachStock, bool value)
{
    TStockCheck check{.lines = {}, .word = QStringLiteral("减少"), .value = value, .valueEnding = {}, .byPosition = true};
    for (int i = 0; reachStock && i < lines.GetCount(); ++i) {
        check.lines.append(GivenStockLine(*lines.GetItem(i)));
    }
    return check;
}

bool ValuationNumberTaken(mv::Connection &conn, const QString &number)
{
    return valuationNumberTaken(conn, valuationKey(conn), number);
}

QString NextFreeInStoreNumber(mv::Connection &conn, const QString &number)
{
    QString n = number;
    // Bounded: a run of taken numbers this long means something else is wrong.
    for (int i = 0; i < 100000 && ValuationNumberTaken(conn, n); ++i) {
        try {
            n = IncrementBillNumber(n);
        } catch (const EConvertError &) {
            return n;
        }
    }
    return n;
}

QString ProposeInStoreNumber(mv::Connection &conn, QString &notKept)
{
    return NextFreeInStoreNumber(conn, ProposeBillNumber(conn, bnInStore, QStringLiteral("_clrk"), notKept));
}

void QueueInStorePayable(TStockPoster &poster, const TStockPoster::LineKey &key, double amountWithTax, bool takeBack,
                         std::initializer_list<TTotalsTable> tables)
{
    static const QString dayPayable = QStringLiteral("f_brrkje");
    static const QString periodPayable = QStringLiteral("f_rkje");
    for (TTotalsTable t : tables) {
        const QString &column = t == ttDayPayable ? dayPayable : periodPayable;
        if (takeBack)
            poster.ReverseColumn(t, key, column, amountWithTax);
        else
            poster.PostColumn(t, key, column, amountWithTax);
    }
}

void DeleteInStoreValuationRow(mv::Connection &conn, const QString &number)
{
    deleteValuationRow(conn, valuationKey(conn), number);
}
