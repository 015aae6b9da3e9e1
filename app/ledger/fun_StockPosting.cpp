#include "fun_StockPosting.h"

#include "Database.h"
#include "BulkStatement.h"
#include "NativeRead.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <list>
#include <map>
#include <vector>

namespace {

struct TableInfo {
    const char *suffix;
    QStringList keys;
    int scope;  // the key column whose rows are read at once
    bool dates; // the period batch totals keep in-store date, production date, shelf life
};

const TableInfo &info(TTotalsTable t)
{
    static const TableInfo tables[ttTableCount] = {
        {"_clrhj", {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}, 1, false},
        {"_clyhj", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm")}, 0, false},
        {"_clrpc",
         {QStringLiteral("f_rq"), QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"), QStringLiteral("f_pc")},
         1,
         false},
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

QStringList StockKey(TTotalsTable table, const QString &date, const QString &store, const QString &position, const QString &material,
                     const QString &batch)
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

// A posting or take-back waiting for the flush: its key (an entry of the table's keys), its
// additions (a run of the table's values) and the dates it brings.
struct TStockPoster::Op {
    int key = 0;
    bool create = true;
    int dates = -1; // in Table::dates
    int first = 0;  // in Table::values
    int count = 0;
};

struct TStockPoster::Table {
    TTotalsTable id;
    QString name;
    // Stored keys by the key they compare with.
    QHash<QString, QList<QStringList>> rows;
    QSet<QString> loadedScopes;
    // The keys the waiting postings touch, in the order first touched: the key as compared,
    // as first given, and as given by its first posting (which creates a missing row).
    struct Key {
        QString canon;
        QStringList given;
        QStringList creating;
        bool creates = false;
    };
    QHash<QString, int> keyIndex;
    std::vector<Key> keys;
    std::vector<Op> pending;
    std::vector<std::pair<int, double>> values; // column (in columns) and addition
    std::vector<TBatchDates> dates;
    bool anyCreate = false;
    QStringList columns;
    QString canonBuffer;
    std::map<QString, std::unique_ptr<TBulkStatement>> statements;
    QHash<QString, QString> settleSql; // the statements writing settled rows, by shape
    // Where the transaction writes alone: the figures of the stored rows as this flush found
    // them, by the stored key joined, the columns (as in columns) up to figureColumns, then
    // the dates of the batch totals.
    QHash<QString, QVariantList> figures;
    int figureColumns = 0;

    int column(const QString &name)
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i] == name)
                return i;
        columns.append(name);
        return int(columns.size() - 1);
    }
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

// The parts of the key as the database compares them (mv::compareKey), joined, into out. On
// the file database it is built in one pass: a posting makes one for every line and table.
void canonicalInto(QString &out, const QStringList &key, mv::DbKind kind)
{
    out.clear();
    if (kind != mv::DbKind::Jet) {
        for (const QString &part : key) {
            out += mv::compareKey(part, kind);
            out += QChar(0x1f);
        }
        return;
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
}

QString canonical(const QStringList &key, mv::DbKind kind)
{
    QString out;
    canonicalInto(out, key, kind);
    return out;
}

// The column names of a pair, made once: a bill posts them for every line.
const QPair<QString, QString> &pairColumns(const QString &pair)
{
    // A bill posts one pair line after line: the last one answers without a lookup.
    thread_local QString lastPair;
    thread_local QPair<QString, QString> last;
    if (!lastPair.isNull() && pair == lastPair)
        return last;
    thread_local QHash<QString, QPair<QString, QString>> names;
    auto it = names.constFind(pair);
    if (it == names.cend())
        it = names.insert(pair, {QStringLiteral("f_") + pair + QStringLiteral("sl"), QStringLiteral("f_") + pair + QStringLiteral("je")});
    lastPair = pair;
    last = *it;
    return last;
}

} // namespace

void TStockPoster::queue(TTotalsTable t, const QStringList &key, const std::pair<const QString *, double> *values, int count, bool create,
                         const TBatchDates *dates)
{
    if (key.size() != info(t).keys.size())
        throw mv::DbError(QStringLiteral("合计表“%1”的关键字不完整").arg(QString::fromLatin1(info(t).suffix)));
    Table &tab = table(t);
    if (!m_order.contains(t))
        m_order.append(t);
    canonicalInto(tab.canonBuffer, key, m_conn.kind());
    auto found = tab.keyIndex.constFind(tab.canonBuffer);
    if (found == tab.keyIndex.cend()) {
        found = tab.keyIndex.insert(tab.canonBuffer, int(tab.keys.size()));
        tab.keys.push_back({tab.canonBuffer, key, {}, false});
    }
    Table::Key &k = tab.keys[size_t(*found)];
    if (create && !k.creates) {
        k.creating = key;
        k.creates = true;
    }
    Op op;
    op.key = *found;
    op.create = create;
    op.first = int(tab.values.size());
    op.count = count;
    for (int i = 0; i < count; ++i)
        tab.values.emplace_back(tab.column(*values[i].first), values[i].second);
    if (dates && info(t).dates) {
        op.dates = int(tab.dates.size());
        tab.dates.push_back(*dates);
    }
    tab.anyCreate = tab.anyCreate || create;
    tab.pending.push_back(op);
}

void TStockPoster::Post(TTotalsTable t, const QStringList &key, const QString &pair, double quantity, double amount,
                        const TBatchDates *dates)
{
    const QPair<QString, QString> &c = pairColumns(pair);
    const std::pair<const QString *, double> values[] = {{&c.first, quantity}, {&c.second, amount}};
    queue(t, key, values, 2, true, dates);
}

void TStockPoster::Reverse(TTotalsTable t, const QStringList &key, const QString &pair, double quantity, double amount)
{
    // Subtracting is adding the negated value, to the bit.
    const QPair<QString, QString> &c = pairColumns(pair);
    const std::pair<const QString *, double> values[] = {{&c.first, -quantity}, {&c.second, -amount}};
    queue(t, key, values, 2, false, nullptr);
}

void TStockPoster::PostColumns(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values,
                               const TBatchDates *dates)
{
    std::vector<std::pair<const QString *, double>> v;
    for (const auto &p : values)
        v.emplace_back(&p.first, p.second);
    queue(t, key, v.data(), int(v.size()), true, dates);
}

void TStockPoster::ReverseColumns(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values)
{
    std::vector<std::pair<const QString *, double>> v;
    for (const auto &p : values)
        v.emplace_back(&p.first, -p.second);
    queue(t, key, v.data(), int(v.size()), false, nullptr);
}

void TStockPoster::ExpectLines(int lines)
{
    if (lines <= 0)
        return;
    for (int t = 0; t < ttTableCount; ++t) {
        Table &tab = table(TTotalsTable(t));
        tab.keyIndex.reserve(lines);
        tab.keys.reserve(size_t(lines));
        tab.pending.reserve(size_t(lines) * 2);
        tab.values.reserve(size_t(lines) * 4);
    }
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
        if (m_deferTakeBacks && !tab.anyCreate) {
            m_order.append(t);
            continue;
        }
        flushTable(tab);
    }
}

// A row a round creates: the key as given, its additions and its dates.
struct TStockPoster::Creation {
    const Table::Key *key;
    std::vector<std::pair<int, double>> values;
    const TBatchDates *dates;
    size_t index; // the key's
    int firstOp;  // the posting that creates the row, in the key's postings
};

namespace {

struct Row {
    QString order; // the key joined, for sorting
    QStringList key;
    const std::vector<std::pair<int, double>> *values;
    const TBatchDates *dates;
    size_t index;
};

} // namespace

void TStockPoster::loadStoredRows(Table &t)
{
    const TableInfo &ti = info(t.id);
    const mv::DbKind kind = m_conn.kind();
    // The figures the postings add to, read afresh at every flush with the keys: a row they
    // would leave as it is need not be written at all, and a row they change is written once
    // with its figures as they end (see flushTable).
    t.figures.clear();
    t.figureColumns = int(t.columns.size());
    QStringList columns = ti.keys + t.columns;
    if (ti.dates)
        columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
    // The stored rows of every scope value (store room, supplier) the postings touch.
    QSet<QString> readNow;
    QString previous;
    for (const Table::Key &key : t.keys) {
        // Most lines of a bill share their store room or supplier.
        if (!previous.isNull() && key.given[ti.scope] == previous)
            continue;
        previous = key.given[ti.scope];
        const QString scope = mv::compareKey(key.given[ti.scope], kind);
        const bool known = t.loadedScopes.contains(scope);
        if (readNow.contains(scope))
            continue;
        readNow.insert(scope);
        t.loadedScopes.insert(scope);
        // Straight from the database library, each figure as the connection's reads give it;
        // nothing else runs on the connection until its rows are read.
        TNativeRead q(m_conn,
                      QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + t.name
                          + QStringLiteral(" where ") + mv::textEquals(ti.keys[ti.scope]),
                      {key.given[ti.scope]});
        while (q.next()) {
            QStringList stored;
            bool complete = true;
            for (int i = 0; i < ti.keys.size(); ++i) {
                // A null key column compares equal to nothing, so such a row is never found.
                if (q.isNull(i))
                    complete = false;
                stored.append(q.text(i));
            }
            if (!complete)
                continue;
            QVariantList values;
            values.reserve(columns.size() - ti.keys.size());
            for (qsizetype i = ti.keys.size(); i < columns.size(); ++i)
                values.append(q.value(int(i)));
            t.figures.insert(stored.join(QChar(0x1f)), values);
            if (!known)
                t.rows[canonical(stored, kind)].append(stored);
        }
    }
}

// Wide rounds: each key without a row gets it with all its postings added, many keys a
// statement. Where the transaction writes alone a row is inserted or added to; on the server
// a row another desktop has created meanwhile is left to the postings' chains: the indexes
// of those keys are returned.
QSet<size_t> TStockPoster::writeRound(Table &t, const std::vector<Creation> &round)
{
    const bool alone = m_conn.transactionsWriteAlone();
    QSet<size_t> missed;
    const TableInfo &ti = info(t.id);
    QList<Row> rows;
    QList<int> columns;
    for (const Creation &c : round) {
        for (const auto &v : c.values)
            if (!columns.contains(v.first))
                columns.append(v.first);
        t.rows[c.key->canon] = {c.key->creating};
        rows.append({c.key->creating.join(QChar(0x1f)), c.key->creating, &c.values, c.dates, c.index});
    }
    // One order of keys for every desktop, so two saves wait for each other rather than
    // lock each other out.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.order < b.order; });
    QStringList columnNames;
    for (int c : columns)
        columnNames.append(t.columns[c]);
    for (bool withDates : {false, true}) {
        QList<const Row *> group;
        for (const Row &r : rows)
            if ((r.dates != nullptr) == withDates)
                group.append(&r);
        for (qsizetype from = 0; from < group.size(); from += kRowsPerStatement) {
            const qsizetype n = std::min<qsizetype>(kRowsPerStatement, group.size() - from);
            QStringList insertColumns = ti.keys + columnNames;
            if (ti.dates)
                insertColumns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
            const QString shape = insertColumns.join(QLatin1Char(',')) + (withDates ? QStringLiteral("+d") : QString()) + QLatin1Char('#')
                                  + QString::number(n);
            auto st = t.statements.find(shape);
            if (st == t.statements.end()) {
                const QString one = QLatin1Char('(') + QStringList(insertColumns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                                    + QLatin1Char(')');
                QStringList sets;
                for (const QString &c : columnNames)
                    sets << c + QStringLiteral("=") + t.name + QLatin1Char('.') + c + QStringLiteral("+excluded.") + c;
                if (withDates)
                    for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                        sets << QString::fromLatin1(c) + QStringLiteral("=excluded.") + QString::fromLatin1(c);
                const QString sql = QStringLiteral("insert into ") + t.name + QLatin1Char('(') + insertColumns.join(QLatin1Char(','))
                                    + QStringLiteral(") values ") + QStringList(n, one).join(QLatin1Char(','))
                                    + QStringLiteral(" on conflict (") + ti.keys.join(QLatin1Char(','))
                                    + (alone ? QStringLiteral(") do update set ") + sets.join(QLatin1Char(','))
                                             : QStringLiteral(") do nothing returning ") + ti.keys.join(QLatin1Char(',')));
                st = t.statements.emplace(shape, std::make_unique<TBulkStatement>(m_conn, sql)).first;
            }
            TBulkStatement &statement = *st->second;
            for (qsizetype i = from; i < from + n; ++i) {
                const Row &r = *group[i];
                for (const QString &k : r.key)
                    statement.add(k);
                for (int c : columns) {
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
            if (alone) {
                statement.exec();
                continue;
            }
            QSet<QString> inserted;
            for (const QStringList &key : statement.execRows({}))
                inserted.insert(key.join(QChar(0x1f)));
            for (qsizetype i = from; i < from + n; ++i)
                if (!inserted.contains(group[i]->order))
                    missed.insert(group[i]->index);
        }
    }
    return missed;
}

// A run of postings to a row that is there, one entry of a chain update.
struct TStockPoster::Chain {
    QString order; // the stored key joined, for sorting
    const QStringList *stored;
    const std::vector<std::pair<int, std::vector<double>>> *additions; // per column, in the order they are made
    const TBatchDates *dated;                                          // the dates of the last posting that brings them
    const QString *shape;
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
        const QString shape = *first.shape + QLatin1Char('#') + QString::number(n);
        auto st = t.statements.find(shape);
        if (st == t.statements.end()) {
            // The values' columns: the key, the additions column by column, the dates.
            QStringList one;
            for (qsizetype i = 0; i < ti.keys.size(); ++i)
                one << QStringLiteral("?");
            QStringList sets;
            int column = int(ti.keys.size());
            for (const auto &c : *first.additions) {
                const QString &name = t.columns[c.first];
                QString sum = t.name + QLatin1Char('.') + name;
                for (size_t i = 0; i < c.second.size(); ++i) {
                    one << QStringLiteral("cast(? as double precision)");
                    sum = QLatin1Char('(') + sum + QStringLiteral("+v.column") + QString::number(++column) + QLatin1Char(')');
                }
                sets << name + QLatin1Char('=') + sum;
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
            for (const auto &col : *c.additions)
                for (double v : col.second)
                    statement.add(v);
            if (c.dated) {
                statement.add(c.dated->inDate);
                statement.add(c.dated->productionDate);
                statement.add(c.dated->shelfLife);
            }
        }
        statement.exec();
    }
}

// A stored row with its figures as its postings leave them (columns in Table::columns) and
// the dates of the last posting that brings them.
struct TStockPoster::Settled {
    QString order; // the stored key joined, for sorting
    QStringList stored;
    std::vector<std::pair<int, double>> figures;
    std::vector<double> before; // the figures as read, in the same order
    const TBatchDates *dated;
    size_t key;
};

// Writes the rows' figures (and dates) as they end, many rows a statement. checked: only
// where a row still holds the figures it was read with, to the bit (another desktop may have
// written it since); returns the rows another desktop has changed, which were not written.
QSet<QString> TStockPoster::writeSettled(Table &t, std::vector<Settled> &rows, bool checked)
{
    QSet<QString> missed;
    if (rows.empty())
        return missed;
    const TableInfo &ti = info(t.id);
    std::sort(rows.begin(), rows.end(), [](const Settled &a, const Settled &b) { return a.order < b.order; });
    auto shapeOf = [&](const Settled &r) {
        QString shape = QStringLiteral("settled:");
        for (const auto &f : r.figures)
            shape += t.columns[f.first] + QLatin1Char(',');
        if (r.dated)
            shape += QStringLiteral("+d");
        return shape;
    };
    QStringList shapeOrder;
    QHash<QString, QList<const Settled *>> byShape;
    for (const Settled &r : rows) {
        const QString shape = shapeOf(r);
        if (!byShape.contains(shape))
            shapeOrder.append(shape);
        byShape[shape].append(&r);
    }
    for (const QString &shape : shapeOrder) {
        const QList<const Settled *> &group = byShape[shape];
        const Settled &first = *group.first();
        for (qsizetype from = 0; from < group.size(); from += kRowsPerStatement) {
            const qsizetype n = std::min<qsizetype>(kRowsPerStatement, group.size() - from);
            const QString name = shape + QLatin1Char('#') + QString::number(n);
            auto sql = t.settleSql.find(name);
            if (sql == t.settleSql.end()) {
                QStringList one;
                for (qsizetype i = 0; i < ti.keys.size(); ++i)
                    one << QStringLiteral("?");
                QStringList sets;
                QStringList where;
                for (qsizetype i = 0; i < ti.keys.size(); ++i)
                    where << t.name + QLatin1Char('.') + ti.keys[i] + QStringLiteral("=v.column") + QString::number(i + 1);
                int column = int(ti.keys.size());
                for (const auto &f : first.figures) {
                    one << QStringLiteral("cast(? as double precision)");
                    sets << t.columns[f.first] + QStringLiteral("=v.column") + QString::number(++column);
                }
                if (first.dated) {
                    one << QStringLiteral("?") << QStringLiteral("?") << QStringLiteral("cast(? as integer)");
                    for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
                        sets << QString::fromLatin1(c) + QStringLiteral("=v.column") + QString::number(++column);
                }
                if (checked) {
                    for (const auto &f : first.figures) {
                        one << QStringLiteral("cast(? as double precision)");
                        where << QStringLiteral("float8send(") + t.name + QLatin1Char('.') + t.columns[f.first]
                                     + QStringLiteral(")=float8send(v.column") + QString::number(++column) + QLatin1Char(')');
                    }
                }
                const QString row = QLatin1Char('(') + one.join(QLatin1Char(',')) + QLatin1Char(')');
                QString text = QStringLiteral("update ") + t.name + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                               + QStringLiteral(" from (values ") + QStringList(n, row).join(QLatin1Char(','))
                               + QStringLiteral(") as v where ") + where.join(QStringLiteral(" and "));
                if (checked) {
                    QStringList keys;
                    for (const QString &k : ti.keys)
                        keys << t.name + QLatin1Char('.') + k;
                    text += QStringLiteral(" returning ") + keys.join(QLatin1Char(','));
                }
                sql = t.settleSql.insert(name, text);
            }
            QVariantList bound;
            for (qsizetype i = from; i < from + n; ++i) {
                const Settled &r = *group[i];
                for (const QString &k : r.stored)
                    bound.append(k);
                for (const auto &f : r.figures)
                    bound.append(f.second);
                if (r.dated) {
                    bound.append(r.dated->inDate);
                    bound.append(r.dated->productionDate);
                    bound.append(r.dated->shelfLife);
                }
                if (checked)
                    for (double b : r.before)
                        bound.append(b);
            }
            auto st = t.statements.find(name);
            if (st == t.statements.end())
                st = t.statements.emplace(name, std::make_unique<TBulkStatement>(m_conn, *sql)).first;
            if (!checked) {
                st->second->exec(bound);
                continue;
            }
            QSet<QString> written;
            for (const QStringList &key : st->second->execRows(bound))
                written.insert(key.join(QChar(0x1f)));
            for (qsizetype i = from; i < from + n; ++i)
                if (!written.contains(group[i]->order))
                    missed.insert(group[i]->order);
        }
    }
    return missed;
}

// The plan of one table's postings, take-backs and postings alike, each row written once
// where it can be: the keys without a row get it from their first posting (insert or add,
// many keys a statement; take-backs before it find nothing to take from), then every row
// takes the rest of its key's postings: written with its figures as they end, or, where
// those cannot be known here, in chain updates; many rows a statement.
void TStockPoster::flushTable(Table &t)
{
    if (t.pending.empty())
        return;
    loadStoredRows(t);
    std::vector<Op> ops;
    ops.swap(t.pending);
    std::vector<Table::Key> keys;
    keys.swap(t.keys);
    std::vector<std::pair<int, double>> values;
    values.swap(t.values);
    std::vector<TBatchDates> dates;
    dates.swap(t.dates);
    t.keyIndex.clear();
    t.anyCreate = false;

    // The postings of key k are byKey[start[k]] .. byKey[start[k + 1] - 1], in their order.
    std::vector<int> start(keys.size() + 1, 0);
    for (const Op &op : ops)
        ++start[size_t(op.key) + 1];
    for (size_t k = 0; k < keys.size(); ++k)
        start[k + 1] += start[k];
    std::vector<int> byKey(ops.size());
    {
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < ops.size(); ++i)
            byKey[size_t(fill[size_t(ops[i].key)]++)] = int(i);
    }
    std::vector<int> next(keys.size());
    std::vector<QList<QStringList>> stored(keys.size());
    std::vector<Creation> creating;
    // A key without a row read above gets it inserted with every posting of its key already
    // added, in their order, as the database would add them (the same double additions). On
    // the file database the transaction has held the write lock since it began, so no other
    // desktop creates it meanwhile; on the server one may, and then its row takes this
    // save's postings from the first that creates, as chains.
    const bool alone = m_conn.transactionsWriteAlone();
    for (size_t k = 0; k < keys.size(); ++k) {
        int i = start[k];
        const int end = start[k + 1];
        next[k] = i;
        auto it = t.rows.constFind(keys[k].canon);
        if (it != t.rows.cend() && !it->isEmpty())
            continue;
        while (i < end && !ops[size_t(byKey[size_t(i)])].create)
            ++i;
        if (i < end) {
            const Op &op = ops[size_t(byKey[size_t(i)])];
            Creation c{&keys[k],
                       {values.begin() + op.first, values.begin() + op.first + op.count},
                       op.dates >= 0 ? &dates[size_t(op.dates)] : nullptr,
                       k,
                       i};
            ++i;
            for (; i < end; ++i) {
                const Op &later = ops[size_t(byKey[size_t(i)])];
                for (int v = later.first; v < later.first + later.count; ++v) {
                    const auto &add = values[size_t(v)];
                    auto col = std::find_if(c.values.begin(), c.values.end(), [&](const auto &a) { return a.first == add.first; });
                    // A column the row was created without holds 0 until then.
                    if (col == c.values.end())
                        c.values.emplace_back(add.first, 0.0 + add.second);
                    else
                        col->second = col->second + add.second;
                }
                if (later.dates >= 0)
                    c.dates = &dates[size_t(later.dates)];
            }
            creating.push_back(std::move(c));
        }
        next[k] = i;
    }
    if (!creating.empty())
        for (size_t k : writeRound(t, creating))
            for (const Creation &c : creating)
                if (c.index == k)
                    next[k] = c.firstOp;
    // A stored row takes the rest of its key's postings as the database would add them, in
    // their order (the same double additions), from the figures it holds: those are computed
    // here and the row is written once, with its figures as they end. A row whose figures (and
    // dates) the postings leave to the bit as they are is not written at all: a bill saved
    // again unchanged takes back and posts the same lines. Where another desktop may write
    // meanwhile (the server), a row left as it was read is as if this save had come just
    // before the other's; a row to write is written only while it still holds the figures it
    // was read with, and otherwise (as a row created here by its first posting, or one whose
    // figures are not plain numbers) takes the rest of its postings in chains, in the
    // database.
    auto finalFigures = [&](const QStringList &row, int from, int end, std::vector<std::pair<int, double>> &after,
                            const TBatchDates *&dated) {
        after.clear();
        dated = nullptr;
        const auto found = t.figures.constFind(row.join(QChar(0x1f)));
        if (found == t.figures.cend())
            return false;
        const QVariantList &now = *found;
        for (int j = from; j < end; ++j) {
            const Op &op = ops[size_t(byKey[size_t(j)])];
            for (int v = op.first; v < op.first + op.count; ++v) {
                const auto &add = values[size_t(v)];
                if (add.first >= t.figureColumns)
                    return false;
                auto it = std::find_if(after.begin(), after.end(), [&](const auto &a) { return a.first == add.first; });
                if (it == after.end()) {
                    const QVariant &figure = now[add.first];
                    if (figure.isNull() || figure.metaType().id() != QMetaType::Double)
                        return false;
                    it = after.emplace(after.end(), add.first, figure.toDouble());
                }
                it->second = it->second + add.second;
            }
            if (op.dates >= 0)
                dated = &dates[size_t(op.dates)];
        }
        return true;
    };
    auto leftAsIs = [&](const QStringList &row, const std::vector<std::pair<int, double>> &after, const TBatchDates *dated) {
        const QVariantList &now = *t.figures.constFind(row.join(QChar(0x1f)));
        for (const auto &[column, figure] : after) {
            const double before = now[column].toDouble();
            if (std::memcmp(&before, &figure, sizeof figure) != 0)
                return false;
        }
        if (!dated)
            return true;
        const int d = t.figureColumns;
        auto sameText = [&](int at, const QString &text) {
            return now[at].metaType().id() == QMetaType::QString && !now[at].isNull() && now[at].toString() == text;
        };
        const int shelf = now[d + 2].metaType().id();
        return sameText(d, dated->inDate) && sameText(d + 1, dated->productionDate)
               && (shelf == QMetaType::Int || shelf == QMetaType::LongLong) && !now[d + 2].isNull()
               && now[d + 2].toLongLong() == dated->shelfLife;
    };
    std::vector<std::pair<int, double>> after;
    const TBatchDates *dated = nullptr;
    std::vector<Settled> settled;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (next[k] >= start[k + 1])
            continue;
        for (const QStringList &row : t.rows.value(keys[k].canon)) {
            if (!finalFigures(row, next[k], start[k + 1], after, dated)) {
                stored[k].append(row);
                continue;
            }
            if (leftAsIs(row, after, dated))
                continue;
            Settled r{row.join(QChar(0x1f)), row, after, {}, dated, k};
            const QVariantList &now = *t.figures.constFind(r.order);
            for (const auto &f : after)
                r.before.push_back(now[f.first].toDouble());
            settled.push_back(std::move(r));
        }
    }
    const QSet<QString> missed = writeSettled(t, settled, !alone);
    for (const Settled &r : settled)
        if (missed.contains(r.order))
            stored[r.key].append(r.stored);
    for (size_t k = 0; k < keys.size(); ++k)
        if (stored[k].isEmpty())
            next[k] = start[k + 1];

    // Pass p adds the p-th piece of at most kChain postings of every key, so a row takes its
    // pieces in order.
    for (;;) {
        std::list<std::vector<std::pair<int, std::vector<double>>>> additionsOf;
        std::list<QString> shapes;
        std::list<Chain> chains;
        for (size_t k = 0; k < keys.size(); ++k) {
            const int i = next[k];
            if (i >= start[k + 1])
                continue;
            const int n = std::min(kChain, start[k + 1] - i);
            next[k] = i + n;
            auto &additions = additionsOf.emplace_back();
            const TBatchDates *dated = nullptr;
            for (int j = i; j < i + n; ++j) {
                const Op &op = ops[size_t(byKey[size_t(j)])];
                for (int v = op.first; v < op.first + op.count; ++v) {
                    const auto &add = values[size_t(v)];
                    auto it = std::find_if(additions.begin(), additions.end(), [&](const auto &a) { return a.first == add.first; });
                    if (it == additions.end())
                        additions.emplace_back(add.first, std::vector<double>{add.second});
                    else
                        it->second.push_back(add.second);
                }
                if (op.dates >= 0)
                    dated = &dates[size_t(op.dates)];
            }
            QString &shape = shapes.emplace_back(QStringLiteral("chains:"));
            for (const auto &a : additions)
                shape += t.columns[a.first] + QLatin1Char('*') + QString::number(a.second.size()) + QLatin1Char(',');
            if (dated)
                shape += QStringLiteral("+d");
            for (const QStringList &row : std::as_const(stored[k]))
                chains.push_back({row.join(QChar(0x1f)), &row, &additions, dated, &shape});
        }
        if (chains.empty())
            break;
        // One order of keys for every desktop, so two saves wait for each other rather than
        // lock each other out; rows of one shape share their statements.
        QList<const Chain *> sorted;
        for (const Chain &c : chains)
            sorted.append(&c);
        std::sort(sorted.begin(), sorted.end(), [](const Chain *a, const Chain *b) { return a->order < b->order; });
        QStringList shapeOrder;
        QHash<QString, QList<const Chain *>> byShape;
        for (const Chain *c : sorted) {
            if (!byShape.contains(*c->shape))
                shapeOrder.append(*c->shape);
            byShape[*c->shape].append(c);
        }
        for (const QString &s : shapeOrder)
            writeChains(t, byShape[s]);
    }
}
