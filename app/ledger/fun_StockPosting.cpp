#include "fun_StockPosting.h"

#include "Database.h"
#include "fun_BulkStatement.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <list>
#include <map>
#include <optional>

namespace {

struct TableInfo {
    const char *suffix;
    QStringList keys;
    int scope;           // the key column whose rows are read at once
    bool dates;          // the period batch totals keep in-store date, production date, shelf life
};

const TableInfo &info(TTotalsTable t)
{
    static const TableInfo tables[ttTableCount] = {
        {"_clrhj", {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}, 1, false},
        {"_clyhj", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}, 0, false},
        {"_clrpc",
         {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")},
         1, false},
        {"_clypc", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")}, 0, true},
        {"_yfrhj", {QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")}, 2, false},
        {"_yfyhj", {QStringLiteral("f_bmbm"), QStringLiteral("f_gysbm")}, 1, false},
        {"_ysrhj", {QStringLiteral("f_rq"), QStringLiteral("f_bmbm"), QStringLiteral("f_khbm")}, 2, false},
        {"_ysyhj", {QStringLiteral("f_bmbm"), QStringLiteral("f_khbm")}, 1, false},
    };
    return tables[t];
}

// Rows per statement: enough to make a statement's overhead small, few enough for any
// server's limit on bound values.
constexpr int kRowsPerStatement = 100;
// A row takes at most kChain additions a statement.
constexpr int kChain = 40;

} // namespace

QStringList StockKey(TTotalsTable table, const QString &date, const QString &store, const QString &position,
                     const QString &material, const QString &batch)
{
    switch (table) {
    case ttDay: return {date, store, position, material};
    case ttPeriod: return {store, position, material};
    case ttDayBatch: return {date, store, position, material, batch};
    case ttPeriodBatch: return {store, position, material, batch};
    default: throw mv::DbError(QStringLiteral("不是库存合计表"));
    }
}

QStringList PartnerKey(TTotalsTable table, const QString &date, const QString &department, const QString &partner)
{
    switch (table) {
    case ttDayPayable:
    case ttDayReceivable: return {date, department, partner};
    case ttPeriodPayable:
    case ttPeriodReceivable: return {department, partner};
    default: throw mv::DbError(QStringLiteral("不是应付应收合计表"));
    }
}

QString TotalsTableName(const QString &period, TTotalsTable table)
{
    return mv::periodTable(period, QString::fromLatin1(info(table).suffix));
}

struct TStockPoster::Op {
    QStringList key;
    QString canon;
    QList<QPair<QString, double>> values;
    bool create = true;
    std::optional<TBatchDates> dates;
};

struct TStockPoster::Table {
    TTotalsTable id;
    QString name;
    // Stored keys by the key they compare with.
    QHash<QString, QList<QStringList>> rows;
    QSet<QString> loadedScopes;
    QList<Op> pending;
    std::map<QString, std::unique_ptr<TBulkStatement>> statements;
};

TStockPoster::TStockPoster(mv::Connection &conn, const QString &period) : m_conn(conn), m_period(period) {}

TStockPoster::~TStockPoster() = default;

TStockPoster::Table &TStockPoster::table(TTotalsTable t)
{
    if (!m_tables[t]) {
        m_tables[t] = std::make_unique<Table>();
        m_tables[t]->id = t;
        m_tables[t]->name = TotalsTableName(m_period, t);
    }
    return *m_tables[t];
}

namespace {

// The parts of the key as the database compares them (mv::compareKey), joined. On the file
// database it is built in one pass: a posting makes one for every line and table.
QString canonical(const QStringList &key, mv::DbKind kind)
{
    QString out;
    if (kind != mv::DbKind::Jet) {
        for (const QString &part : key) {
            out += mv::compareKey(part, kind);
            out += QChar(0x1f);
        }
        return out;
    }
    qsizetype size = 0;
    for (const QString &part : key)
        size += part.size() + 1;
    out.resize(size);
    QChar *to = out.data();
    for (const QString &part : key) {
        qsizetype end = part.size();
        while (end > 0 && part[end - 1] == QLatin1Char(' '))
            --end;
        const QChar *from = part.constData();
        for (qsizetype i = 0; i < end; ++i) {
            const char16_t c = from[i].unicode();
            *to++ = QChar(c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c);
        }
        *to++ = QChar(0x1f);
    }
    out.truncate(to - out.constData());
    return out;
}

QList<QPair<QString, double>> pairValues(const QString &pair, double quantity, double amount)
{
    // The column names of a pair, made once: a bill posts them for every line.
    thread_local QHash<QString, QPair<QString, QString>> names;
    auto it = names.constFind(pair);
    if (it == names.cend())
        it = names.insert(pair, {QStringLiteral("f_") + pair + QStringLiteral("sl"), QStringLiteral("f_") + pair + QStringLiteral("je")});
    return {{it->first, quantity}, {it->second, amount}};
}

QList<QPair<QString, double>> negated(QList<QPair<QString, double>> values)
{
    for (auto &v : values)
        v.second = -v.second;
    return values;
}

} // namespace

void TStockPoster::queue(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values, bool create,
                         const TBatchDates *dates)
{
    if (key.size() != info(t).keys.size())
        throw mv::DbError(QStringLiteral("合计表“%1”的关键字不完整").arg(QString::fromLatin1(info(t).suffix)));
    Table &tab = table(t);
    if (!m_order.contains(t))
        m_order.append(t);
    Op op;
    op.key = key;
    op.canon = canonical(key, m_conn.kind());
    op.values = values;
    op.create = create;
    if (dates && info(t).dates)
        op.dates = *dates;
    tab.pending.append(std::move(op));
}

void TStockPoster::Post(TTotalsTable t, const QStringList &key, const QString &pair, double quantity, double amount,
                        const TBatchDates *dates)
{
    queue(t, key, pairValues(pair, quantity, amount), true, dates);
}

void TStockPoster::Reverse(TTotalsTable t, const QStringList &key, const QString &pair, double quantity, double amount)
{
    // Subtracting is adding the negated value, to the bit.
    queue(t, key, negated(pairValues(pair, quantity, amount)), false, nullptr);
}

void TStockPoster::PostColumns(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values,
                               const TBatchDates *dates)
{
    queue(t, key, values, true, dates);
}

void TStockPoster::ReverseColumns(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values)
{
    queue(t, key, negated(values), false, nullptr);
}

void TStockPoster::Flush()
{
    // The totals change only with the bill that changes them, in one transaction.
    if (!m_order.isEmpty() && !m_conn.inTransaction())
        throw mv::DbError(QStringLiteral("totals written outside a transaction"));
    const QList<TTotalsTable> order = m_order;
    m_order.clear();
    for (TTotalsTable t : order) {
        Table &tab = *m_tables[t];
        if (m_deferTakeBacks && std::none_of(tab.pending.begin(), tab.pending.end(), [](const Op &op) { return op.create; })) {
            m_order.append(t);
            continue;
        }
        flushTable(tab);
    }
}

namespace {

struct Row {
    QString order;           // the key joined, for sorting
    QStringList key;
    const QList<QPair<QString, double>> *values;
    const TBatchDates *dates;
};

} // namespace

void TStockPoster::loadStoredRows(Table &t, const QList<Op> &ops)
{
    const TableInfo &ti = info(t.id);
    const mv::DbKind kind = m_conn.kind();
    // The stored rows of every scope value (store room, supplier) the postings touch.
    QString previous;
    for (const Op &op : ops) {
        // Most lines of a bill share their store room or supplier.
        if (!previous.isNull() && op.key[ti.scope] == previous)
            continue;
        previous = op.key[ti.scope];
        const QString scope = mv::compareKey(op.key[ti.scope], kind);
        if (t.loadedScopes.contains(scope))
            continue;
        t.loadedScopes.insert(scope);
        // Read forward only: nothing else runs on the connection until its rows are read.
        QSqlQuery q = m_conn.prepared(QStringLiteral("select ") + ti.keys.join(QLatin1Char(',')) + QStringLiteral(" from ") + t.name
                                      + QStringLiteral(" where ") + mv::textEquals(ti.keys[ti.scope]));
        m_conn.execPrepared(q, {op.key[ti.scope]});
        while (q.next()) {
            QStringList key;
            bool complete = true;
            for (int i = 0; i < ti.keys.size(); ++i) {
                // A null key column compares equal to nothing, so such a row is never found.
                if (q.value(i).isNull())
                    complete = false;
                key.append(q.value(i).toString());
            }
            if (complete)
                t.rows[canonical(key, kind)].append(key);
        }
    }
}

// Wide rounds: round r holds the r-th posting of every key that has one, so each key sees
// its postings in order and a round touches a row at most once; many keys make few
// statements.
void TStockPoster::writeRound(Table &t, const QList<const Op *> &round)
{
    const TableInfo &ti = info(t.id);
    QList<Row> rows;
    QStringList columns;
    for (const Op *op : round) {
        for (const auto &v : op->values)
            if (!columns.contains(v.first))
                columns.append(v.first);
        auto it = t.rows.find(op->canon);
        if (it == t.rows.end() || it->isEmpty()) {
            if (!op->create)
                continue;
            t.rows[op->canon] = {op->key};
            rows.append({op->key.join(QChar(0x1f)), op->key, &op->values, op->dates ? &*op->dates : nullptr});
            continue;
        }
        for (const QStringList &stored : *it)
            rows.append({stored.join(QChar(0x1f)), stored, &op->values, op->dates ? &*op->dates : nullptr});
    }
    // One order of keys for every desktop, so two saves wait for each other rather than
    // lock each other out.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.order < b.order; });
    for (bool withDates : {false, true}) {
        QList<const Row *> group;
        for (const Row &r : rows)
            if ((r.dates != nullptr) == withDates)
                group.append(&r);
        for (qsizetype from = 0; from < group.size(); from += kRowsPerStatement) {
            const qsizetype n = std::min<qsizetype>(kRowsPerStatement, group.size() - from);
            QStringList insertColumns = ti.keys + columns;
            if (ti.dates)
                insertColumns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
            const QString shape = insertColumns.join(QLatin1Char(',')) + (withDates ? QStringLiteral("+d") : QString())
                                  + QLatin1Char('#') + QString::number(n);
            auto st = t.statements.find(shape);
            if (st == t.statements.end()) {
                const QString one = QLatin1Char('(') + QStringList(insertColumns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                    + QLatin1Char(')');
                QStringList sets;
                for (const QString &c : columns)
                    sets << c + QStringLiteral("=") + t.name + QLatin1Char('.') + c + QStringLiteral("+excluded.") + c;
                if (withDates)
                    for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                        sets << QString::fromLatin1(c) + QStringLiteral("=excluded.") + QString::fromLatin1(c);
                const QString sql = QStringLiteral("insert into ") + t.name + QLatin1Char('(') + insertColumns.join(QLatin1Char(','))
                                    + QStringLiteral(") values ") + QStringList(n, one).join(QLatin1Char(','))
                                    + QStringLiteral(" on conflict (") + ti.keys.join(QLatin1Char(','))
                                    + QStringLiteral(") do update set ") + sets.join(QLatin1Char(','));
                st = t.statements.emplace(shape, std::make_unique<TBulkStatement>(m_conn, sql)).first;
            }
            TBulkStatement &statement = *st->second;
            for (qsizetype i = from; i < from + n; ++i) {
                const Row &r = *group[i];
                for (const QString &k : r.key)
                    statement.add(k);
                for (const QString &c : columns) {
                    double v = 0;
                    for (const auto &p : *r.values)
                        if (p.first == c)
                            v = p.second;
                    statement.add(v);
                }
                if (ti.dates) {
                    if (r.dates) {
                        statement.add(r.dates->inDate);
                        statement.add(r.dates->productionDate);
                        statement.add(r.dates->shelfLife);
                    } else {
                        statement.add(QString());
                        statement.add(QString());
                        statement.add(0);
                    }
                }
            }
            statement.exec();
        }
    }
}

// A run of postings to a row that is there, one entry of a chain update.
struct TStockPoster::Chain {
    QString order;                   // the stored key joined, for sorting
    const QStringList *stored;
    QList<const Op *> run;
    QList<QPair<QString, QList<double>>> additions;  // per column, in the order they are made
    const Op *dated = nullptr;       // the last posting that brings dates
    QString shape;
};

// Runs of postings to rows that are there, one update for many rows: each column becomes
// "((c + a) + b) + ...", the additions of the postings that touch it in their order, so the
// figure is the one line-by-line posting leaves; a column no posting touches stays as it is.
void TStockPoster::writeChains(Table &t, const QList<const Chain *> &chains)
{
    if (chains.isEmpty())
        return;
    const TableInfo &ti = info(t.id);
    const Chain &first = *chains.first();
    for (qsizetype from = 0; from < chains.size(); from += kRowsPerStatement) {
        const qsizetype n = std::min<qsizetype>(kRowsPerStatement, chains.size() - from);
        const QString shape = first.shape + QLatin1Char('#') + QString::number(n);
        auto st = t.statements.find(shape);
        if (st == t.statements.end()) {
            // The values' columns: the key, the additions column by column, the dates.
            QStringList one;
            for (qsizetype i = 0; i < ti.keys.size(); ++i)
                one << QStringLiteral("?");
            QStringList sets;
            int column = int(ti.keys.size());
            for (const auto &c : first.additions) {
                QString sum = t.name + QLatin1Char('.') + c.first;
                for (qsizetype i = 0; i < c.second.size(); ++i) {
                    one << QStringLiteral("cast(? as double precision)");
                    sum = QLatin1Char('(') + sum + QStringLiteral("+v.column") + QString::number(++column) + QLatin1Char(')');
                }
                sets << c.first + QLatin1Char('=') + sum;
            }
            if (first.dated) {
                one << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("cast(? as integer)");
                for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                    sets << QString::fromLatin1(c) + QStringLiteral("=v.column") + QString::number(++column);
            }
            QStringList where;
            for (qsizetype i = 0; i < ti.keys.size(); ++i)
                where << t.name + QLatin1Char('.') + ti.keys[i] + QStringLiteral("=v.column") + QString::number(i + 1);
            const QString row = QLatin1Char('(') + one.join(QLatin1Char(',')) + QLatin1Char(')');
            const QString sql = QStringLiteral("update ") + t.name + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                                + QStringLiteral(" from (values ") + QStringList(n, row).join(QLatin1Char(','))
                                + QStringLiteral(") as v where ") + where.join(QStringLiteral(" and "));
            st = t.statements.emplace(shape, std::make_unique<TBulkStatement>(m_conn, sql)).first;
        }
        TBulkStatement &statement = *st->second;
        for (qsizetype i = from; i < from + n; ++i) {
            const Chain &c = *chains[i];
            for (const QString &k : *c.stored)
                statement.add(k);
            for (const auto &col : c.additions)
                for (double v : col.second)
                    statement.add(v);
            if (c.dated) {
                statement.add(c.dated->dates->inDate);
                statement.add(c.dated->dates->productionDate);
                statement.add(c.dated->dates->shelfLife);
            }
        }
        statement.exec();
    }
}

// The plan of one table's postings, take-backs and postings alike, each row written once
// where it can be: the keys without a row get it from their first posting (insert or add,
// many keys a statement; take-backs before it find nothing to take from), then every row
// takes the rest of its key's postings in one chain update, many rows a statement.
void TStockPoster::flushTable(Table &t)
{
    QList<Op> ops;
    ops.swap(t.pending);
    if (ops.isEmpty())
        return;
    loadStoredRows(t, ops);

    QStringList keys;
    QHash<QString, QList<const Op *>> byKey;
    for (const Op &op : ops) {
        QList<const Op *> &list = byKey[op.canon];
        if (list.isEmpty())
            keys.append(op.canon);
        list.append(&op);
    }
    QHash<QString, qsizetype> next;
    QList<const Op *> creating;
    // On the file database the transaction has held the write lock since it began, so a key
    // without a row read above has none until this writes it: the row is inserted with every
    // posting of its key already added, in their order, as the database would add them (the
    // same double additions). On the server another desktop may create the row meanwhile;
    // there the row is created by its first posting and takes the rest as a chain.
    const bool fold = m_conn.kind() == mv::DbKind::Jet;
    std::list<Op> folded;
    for (const QString &k : keys) {
        if (!t.rows.value(k).isEmpty())
            continue;
        const QList<const Op *> &list = byKey[k];
        qsizetype i = 0;
        while (i < list.size() && !list[i]->create)
            ++i;
        if (i < list.size() && fold && i + 1 < list.size()) {
            Op &row = folded.emplace_back(*list[i]);
            for (qsizetype j = i + 1; j < list.size(); ++j) {
                for (const auto &v : list[j]->values) {
                    auto it = std::find_if(row.values.begin(), row.values.end(), [&](const auto &c) { return c.first == v.first; });
                    // A column the row was created without holds 0 until then.
                    if (it == row.values.end())
                        row.values.append({v.first, 0.0 + v.second});
                    else
                        it->second = it->second + v.second;
                }
                if (list[j]->dates)
                    row.dates = list[j]->dates;
            }
            creating.append(&row);
            i = list.size();
        } else if (i < list.size()) {
            creating.append(list[i++]);
        }
        next[k] = i;
    }
    if (!creating.isEmpty())
        writeRound(t, creating);

    // Pass p adds the p-th piece of at most kChain postings of every key, so a row takes its
    // pieces in order.
    for (;;) {
        std::list<Chain> chains;
        for (const QString &k : keys) {
            const QList<const Op *> &list = byKey[k];
            const qsizetype i = next.value(k);
            if (i >= list.size())
                continue;
            const qsizetype n = std::min<qsizetype>(kChain, list.size() - i);
            next[k] = i + n;
            const QList<const Op *> run = list.mid(i, n);
            QList<QPair<QString, QList<double>>> additions;
            const Op *dated = nullptr;
            for (const Op *op : run) {
                for (const auto &v : op->values) {
                    auto it = std::find_if(additions.begin(), additions.end(), [&](const auto &a) { return a.first == v.first; });
                    if (it == additions.end())
                        additions.append({v.first, {v.second}});
                    else
                        it->second.append(v.second);
                }
                if (op->dates)
                    dated = op;
            }
            QString shape = QStringLiteral("chains:");
            for (const auto &a : additions)
                shape += a.first + QLatin1Char('*') + QString::number(a.second.size()) + QLatin1Char(',');
            if (dated)
                shape += QStringLiteral("+d");
            for (const QStringList &stored : std::as_const(t.rows[k]))
                chains.push_back({stored.join(QChar(0x1f)), &stored, run, additions, dated, shape});
        }
        if (chains.empty())
            break;
        // One order of keys for every desktop, so two saves wait for each other rather than
        // lock each other out; rows of one shape share their statements.
        QList<const Chain *> sorted;
        for (const Chain &c : chains)
            sorted.append(&c);
        std::sort(sorted.begin(), sorted.end(), [](const Chain *a, const Chain *b) { return a->order < b->order; });
        QStringList shapes;
        QHash<QString, QList<const Chain *>> byShape;
        for (const Chain *c : sorted) {
            if (!byShape.contains(c->shape))
                shapes.append(c->shape);
            byShape[c->shape].append(c);
        }
        for (const QString &s : shapes)
            writeChains(t, byShape[s]);
    }
}
