// The writes of a flush: the rows of keys without one created in wide rounds, runs of
// postings added to stored rows in chain updates, and stored rows written with their figures
// as they end, by their place.
#include "fun_StockPosting.h"

#include "fun_StockPostingTables.h"

#include "BulkStatement.h"
#include "CopyRows.h"
#include "Database.h"

#include <QSet>
#include <algorithm>
#include <functional>

namespace {

// Rows into a table of the server as one stream (COPY) under a savepoint: true when every row
// went in; false where the table refused a key (another desktop has created a row of it since
// it was read), with none of the rows written and the transaction as it was before. Any other
// failure, a lost connection among them, goes on to the caller as it came.
bool copyUnlessTaken(mv::Connection &conn, const QString &table, const QStringList &columns, const std::function<void(TCopyRows &)> &rows)
{
    const QString savepoint = conn.nextSavepoint("mv_create");
    conn.run(QStringLiteral("SAVEPOINT ") + savepoint);
    try {
        TCopyRows copy(conn, table, columns);
        rows(copy);
        copy.finish();
    } catch (const mv::DbError &e) {
        if (e.failure() != mv::DbFailure::Constraint)
            throw;
        conn.run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint);
        conn.run(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
        return false;
    }
    conn.run(QStringLiteral("RELEASE SAVEPOINT ") + savepoint);
    return true;
}

} // namespace

// The values of a row a round creates: its additions by the round's columns (0 where it has
// none), then, for the period batch totals, its dates (empty and 0 where it brings none).
template <class Sink>
void roundValues(const TRoundRow &r, const QList<int> &columns, bool withDates, Sink &sink)
{
    for (int c : columns) {
        double v = 0;
        for (const auto &p : *r.values)
            if (p.first == c)
                v = p.second;
        sink.add(v);
    }
    if (!withDates)
        return;
    sink.add(r.dates ? r.dates->inDate : QString());
    sink.add(r.dates ? r.dates->productionDate : QString());
    sink.add(r.dates ? r.dates->shelfLife : 0);
}

// The rows a round creates, each listed as its key's only stored row, and the columns any of
// them adds to.
std::vector<TRoundRow> TTableFlush::roundRows(TStockPoster::Table &t, const std::vector<TStockPoster::Creation> &round, QList<int> &columns)
{
    std::vector<TRoundRow> rows;
    rows.reserve(round.size());
    for (const TStockPoster::Creation &c : round) {
        for (const auto &v : c.values)
            if (!columns.contains(v.first))
                columns.append(v.first);
        const int row = t.storedBySpelling.add(c.key->creating);
        if (size_t(row) == t.stored.size())
            t.stored.push_back({c.key->creating, -1});
        t.setRow(c.key->canon, row);
        rows.push_back({c.key->creating, &c.values, c.dates, c.index});
    }
    return rows;
}

// On the server rows that would take more than one statement go as one stream, in the order
// the statements write them (a stream and its savepoint cost as many round trips as two
// statements): true when every row went in; false where another desktop has created one of the
// keys since they were read, and nothing was written.
bool TTableFlush::copyRound(TStockPoster &poster, TStockPoster::Table &t, const std::vector<const TRoundRow *> &rows,
                            const QList<int> &columns, const QStringList &columnNames)
{
    const TableInfo &ti = info(t.id);
    QStringList copied = ti.keys + columnNames;
    if (ti.dates)
        copied << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
    return copyUnlessTaken(poster.m_conn, t.name, copied, [&](TCopyRows &copy) {
        for (bool withDates : {false, true})
            for (const TRoundRow *r : rows) {
                if ((r->dates != nullptr) != withDates)
                    continue;
                for (qsizetype i = 0; i < ti.keys.size(); ++i)
                    copy.add(poster.m_names->text(ti.kinds[size_t(i)], r->key.part[size_t(i)]));
                roundValues(*r, columns, ti.dates, copy);
                copy.endRow();
            }
    });
}

// The statement that inserts n rows of a round (with or without dates), each added to where
// its key has a row meanwhile: where the transaction writes alone by adding, on the server by
// leaving it and giving back the keys inserted. Made once a shape.
TBulkStatement &TTableFlush::roundStatement(TStockPoster &poster, TStockPoster::Table &t, const QStringList &columnNames, bool withDates,
                                            qsizetype n)
{
    const TableInfo &ti = info(t.id);
    const bool alone = poster.m_conn.transactionsWriteAlone();
    QStringList insertColumns = ti.keys + columnNames;
    if (ti.dates)
        insertColumns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
    const QString shape = insertColumns.join(QLatin1Char(',')) + (withDates ? QStringLiteral("+d") : QString()) + QLatin1Char('#')
                          + QString::number(n);
    auto st = t.statements.find(shape);
    if (st != t.statements.end())
        return *st->second;
    const QString one = QLatin1Char('(') + QStringList(insertColumns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    QStringList sets;
    for (const QString &c : columnNames)
        sets << c + QStringLiteral("=")
                    + t.writtenSql(poster.m_conn, int(t.columns.indexOf(c)),
                                   t.name + QLatin1Char('.') + c + QStringLiteral("+excluded.") + c);
    if (withDates)
        for (const char *c : {"f_rkrq", "f_scrq", "f_bzq"})
            sets << QString::fromLatin1(c) + QStringLiteral("=excluded.") + QString::fromLatin1(c);
    const QString sql = QStringLiteral("insert into ") + t.name + QLatin1Char('(') + insertColumns.join(QLatin1Char(','))
                        + QStringLiteral(") values ") + QStringList(n, one).join(QLatin1Char(',')) + QStringLiteral(" on conflict (")
                        + ti.keys.join(QLatin1Char(','))
                        + (alone ? QStringLiteral(") do update set ") + sets.join(QLatin1Char(','))
                                 : QStringLiteral(") do nothing returning ") + ti.keys.join(QLatin1Char(',')));
    return *t.statements.emplace(shape, std::make_unique<TBulkStatement>(poster.m_conn, sql)).first->second;
}

// The rows of a round, those without dates first, many a statement; on the server the indexes
// of the keys another desktop has created meanwhile are added to missed.
void TTableFlush::insertRound(TStockPoster &poster, TStockPoster::Table &t, const std::vector<const TRoundRow *> &rows,
                              const QList<int> &columns, const QStringList &columnNames, QSet<size_t> &missed)
{
    const TableInfo &ti = info(t.id);
    for (bool withDates : {false, true}) {
        QList<const TRoundRow *> group;
        for (const TRoundRow *r : rows)
            if ((r->dates != nullptr) == withDates)
                group.append(r);
        for (qsizetype from = 0; from < group.size(); from += kRowsPerStatement) {
            const qsizetype n = std::min<qsizetype>(kRowsPerStatement, group.size() - from);
            TBulkStatement &statement = roundStatement(poster, t, columnNames, withDates, n);
            for (qsizetype i = from; i < from + n; ++i) {
                poster.m_names->bind(statement, group[i]->key, ti);
                roundValues(*group[i], columns, ti.dates, statement);
            }
            if (poster.m_conn.transactionsWriteAlone()) {
                statement.exec();
                continue;
            }
            const KeyIndex inserted = poster.m_names->keysOf(statement.execRows({}), ti);
            for (qsizetype i = from; i < from + n; ++i)
                if (inserted.find(group[i]->key) < 0)
                    missed.insert(group[i]->index);
        }
    }
}

// Wide rounds: each key without a row gets it with all its postings added, many keys a
// statement. Where the transaction writes alone a row is inserted or added to; on the server
// a row another desktop has created meanwhile is left to the postings' chains: the indexes
// of those keys are returned.
QSet<size_t> TStockPoster::writeRound(Table &t, const std::vector<Creation> &round)
{
    QSet<size_t> missed;
    const TableInfo &ti = info(t.id);
    QList<int> columns;
    const std::vector<TRoundRow> unsorted = TTableFlush::roundRows(t, round, columns);
    // One order of keys for every desktop, so two saves wait for each other rather than
    // lock each other out.
    std::vector<const TRoundRow *> rows;
    rows.reserve(unsorted.size());
    for (const TRoundRow &r : unsorted)
        rows.push_back(&r);
    std::sort(rows.begin(), rows.end(), [&](const TRoundRow *a, const TRoundRow *b) { return m_names->joinedLess(a->key, b->key, ti); });
    QStringList columnNames;
    for (int c : columns)
        columnNames.append(t.columns[c]);
    // Where another desktop has created one of the keys since they were read, the statements
    // write the others and leave that one to the chains.
    if (!m_conn.transactionsWriteAlone() && rows.size() > size_t(kRowsPerStatement) && TCopyRows::available(m_conn)
        && TTableFlush::copyRound(*this, t, rows, columns, columnNames))
        return missed;
    TTableFlush::insertRound(*this, t, rows, columns, columnNames, missed);
    return missed;
}

// Runs of postings to rows that are there, one update for many rows: each column becomes
// "((c + a) + b) + ...", the additions of the postings that touch it in their order, so the
// figure is the one line-by-line posting leaves, at its decimals; a column no posting touches
// stays as it is.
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
                sets << name + QLatin1Char('=') + t.writtenSql(m_conn, c.first, sum);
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
            m_names->bind(statement, c.stored, ti);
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

// Writes the rows' figures (and dates) as they end where another desktop may write meanwhile
// (the server): only where a row still holds the figures it was read with, to the bit; returns
// the rows another desktop has changed, which were not written.
TStockPoster::SettledShapes TStockPoster::settledShapes(const Table &t, std::vector<Settled> &rows) const
{
    SettledShapes shapes;
    if (rows.empty())
        return shapes;
    // In the order of their places (page, then line), the order the server finds them in
    // whichever way it joins them (see writeSettledChecked).
    std::sort(rows.begin(), rows.end(),
              [&](const Settled &a, const Settled &b) { return t.stored[size_t(a.row)].place < t.stored[size_t(b.row)].place; });
    // Rows of one shape (the columns they write, with or without dates) share a statement;
    // most rows have the shape of the row before.
    size_t current = 0;
    for (const Settled &r : rows) {
        if (shapes.rows.empty() || !r.sameShape(*shapes.rows[current].first())) {
            current = 0;
            while (current < shapes.rows.size() && !r.sameShape(*shapes.rows[current].first()))
                ++current;
            if (current == shapes.rows.size())
                shapes.rows.emplace_back();
        }
        shapes.rows[current].append(&r);
    }
    for (const QList<const Settled *> &shape : shapes.rows)
        shapes.values.push_back(checkedValues(t, shape));
    return shapes;
}

QSet<int> TStockPoster::writeShapes(Table &t, const SettledShapes &shapes)
{
    QSet<int> missed;
    for (size_t i = 0; i < shapes.rows.size(); ++i)
        missed.unite(writeSettledChecked(t, shapes.rows[i], shapes.values[i]));
    return missed;
}

// The statement that writes settled rows of the shape of first on the server (see
// writeSettledChecked): made once a shape.
TBulkStatement &TTableFlush::checkedStatement(TStockPoster &poster, TStockPoster::Table &t, const TStockPoster::Settled &first)
{
    QString name = QStringLiteral("checked:");
    for (const auto &f : first.figures)
        name += t.columns[f.first] + QLatin1Char(',');
    if (first.dated)
        name += QStringLiteral("+d");
    auto st = t.statements.find(name);
    if (st != t.statements.end())
        return *st->second;
    QStringList arrays, columns, sets, where;
    auto array = [&](const char *type, const QString &column) {
        arrays << QStringLiteral("?::") + QLatin1String(type) + QStringLiteral("[]");
        columns << column;
    };
    array("tid", QStringLiteral("p"));
    array("xid", QStringLiteral("x"));
    where << t.name + QStringLiteral(".ctid=v.p") << t.name + QStringLiteral(".xmin=v.x");
    for (size_t i = 0; i < first.figures.size(); ++i) {
        array("float8", QStringLiteral("f%1").arg(i));
        sets << t.columns[first.figures[i].first] + QStringLiteral("=v.f%1").arg(i);
    }
    if (first.dated) {
        array("text", QStringLiteral("d0"));
        array("text", QStringLiteral("d1"));
        array("integer", QStringLiteral("d2"));
        sets << QStringLiteral("f_rkrq=v.d0") << QStringLiteral("f_scrq=v.d1") << QStringLiteral("f_bzq=v.d2");
    }
    for (size_t i = 0; i < first.figures.size(); ++i) {
        array("float8", QStringLiteral("b%1").arg(i));
        where << QStringLiteral("float8send(") + t.name + QLatin1Char('.') + t.columns[first.figures[i].first]
                     + QStringLiteral(")=float8send(v.b%1)").arg(i);
    }
    // The places once more, as one list: the server fetches them all in one pass.
    where << t.name + QStringLiteral(".ctid=any(?::tid[])");
    const QString sql = QStringLiteral("update ") + t.name + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                        + QStringLiteral(" from unnest(") + arrays.join(QLatin1Char(',')) + QStringLiteral(") with ordinality as v(")
                        + columns.join(QLatin1Char(',')) + QStringLiteral(",n) where ") + where.join(QStringLiteral(" and "))
                        + QStringLiteral(" returning v.n");
    return *t.statements.emplace(name, std::make_unique<TBulkStatement>(poster.m_conn, sql)).first->second;
}

namespace {

// For one statement, every way to the rows but by their place is turned off (the server goes
// to the places given since PostgreSQL 12), and the settings as they were are put back after
// it, kept meanwhile in settings of the program's own: the transaction's later statements are
// planned as the server would plan them. The two statements around it.
const std::pair<QString, QString> &byPlaceOnly()
{
    static const char *const kWays[] = {"enable_mergejoin", "enable_indexscan", "enable_bitmapscan", "enable_seqscan"};
    static const std::pair<QString, QString> around = [] {
        QStringList read, keep, off, back;
        for (const char *w : kWays) {
            const QString way = QLatin1String(w), kept = QStringLiteral("morvane.") + way;
            read << QStringLiteral("current_setting('%1') %1").arg(way);
            keep << QStringLiteral("set_config('%1',v.%2,true)").arg(kept, way);
            off << QStringLiteral("set_config('%1','off',true)").arg(way);
            back << QStringLiteral("set_config('%1',current_setting('%2'),true)").arg(way, kept);
        }
        // The settings are read before they are set: the inner select is run first, whole.
        return std::pair{QStringLiteral("select ") + keep.join(QLatin1Char(',')) + QLatin1Char(',') + off.join(QLatin1Char(','))
                             + QStringLiteral(" from (select ") + read.join(QLatin1Char(',')) + QStringLiteral(" offset 0) v"),
                         QStringLiteral("select ") + back.join(QLatin1Char(','))};
    }();
    return around;
}

} // namespace

// The arrays of the statement below: each row's place and version, the figures it ends with,
// its dates, and the figures it was read with.
std::vector<TServerArray> TStockPoster::checkedValues(const Table &t, const QList<const Settled *> &rows)
{
    const Settled &first = *rows.first();
    std::vector<TServerArray> values(2 + first.figures.size() * 2 + (first.dated ? 3 : 0));
    for (const Settled *r : rows) {
        size_t a = 0;
        const Table::Stored &row = t.stored[size_t(r->row)];
        values[a++].addPlace(row.place);
        values[a++].addVersion(row.version);
        for (const auto &f : r->figures)
            values[a++].add(f.second);
        if (r->dated) {
            values[a++].add(r->dated->inDate);
            values[a++].add(r->dated->productionDate);
            values[a++].add(r->dated->shelfLife);
        }
        for (double b : r->before)
            values[a++].add(b);
    }
    return values;
}

// On the server one statement writes every row of the shape, each value column as an array
// (unnest) joined to the table by the row's place as the load read it: a row is written only
// while its version there is the one read (the same place and the same transaction that made
// it; another desktop's change makes a new version, and a place freed is taken again only by
// a row another transaction makes) and it holds, to the bit, the figures it was read with; the
// rows written come back by their number in the arrays. The server would join many rows by
// hashing the whole table or look each up in the key's index; gone to straight by their
// places, in one pass for many rows (the list of places) or row by row for a few, the rows are
// found as fast in a table of any size. The arrays are in the order of the places, the order
// the one pass finds them in, so every desktop writes its rows in one order whichever side the
// server hashes; where a place read has gone stale meanwhile (another desktop wrote the row),
// or a hash outgrows the server's working memory (some hundred thousand rows) and is taken in
// parts, two desktops' orders may cross, and the deadlock the server then ends is run again
// as every other.
QSet<int> TStockPoster::writeSettledChecked(Table &t, const QList<const Settled *> &rows, const std::vector<TServerArray> &values)
{
    const Settled &first = *rows.first();
    TBulkStatement &statement = TTableFlush::checkedStatement(*this, t, first);
    for (const TServerArray &v : values)
        statement.add(v);
    statement.add(values.front());
    // The three statements go to the server at once.
    const QList<QStringList> returned = rows.size() > 1 ? statement.execRowsBetween(byPlaceOnly().first, byPlaceOnly().second)
                                                        : statement.execRowsBetween(QString(), QString());
    std::vector<char> written(size_t(rows.size()), 0);
    for (const QStringList &w : returned) {
        // Numbered from 1 in the order of the arrays.
        const qsizetype n = w.value(0).toLongLong();
        if (n >= 1 && n <= rows.size())
            written[size_t(n - 1)] = 1;
    }
    QSet<int> missed;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!written[size_t(i)])
            missed.insert(rows[i]->row);
    return missed;
}

bool TStockPoster::writesInPlace() const
{
    return m_conn.transactionsWriteAlone() && m_conn.kind() == mv::DbKind::Sqlite;
}

// The file database's settled rows, each by its row number read with its figures in this
// flush: the transaction holds the file's write lock from its start, so the row read is the
// row written, and no other desktop waits on a row, so the order of the writes shows nowhere:
// they go in the order of the row numbers, each the page after the one before. One prepared
// statement of one row a shape (the columns written, with or without dates), stepped row by
// row; SQLite goes straight to the row by its number, without the key's index or a join of
// many rows' values, and each row's values are bound as the statements of many rows bound them.
void TStockPoster::writeSettledInPlace(Table &t, const std::vector<Settled> &rows)
{
    if (rows.empty())
        return;
    std::vector<std::pair<long long, const Settled *>> order;
    order.reserve(rows.size());
    for (const Settled &r : rows)
        order.emplace_back(t.stored[size_t(r.row)].place, &r);
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // The statement of each shape met, by a row of that shape.
    std::vector<std::pair<const Settled *, TBulkStatement *>> shapes;
    std::pair<const Settled *, TBulkStatement *> current{nullptr, nullptr};
    for (const auto &[place, r] : order) {
        if (!current.first || !r->sameShape(*current.first)) {
            auto it = std::find_if(shapes.begin(), shapes.end(), [&](const auto &s) { return r->sameShape(*s.first); });
            if (it == shapes.end()) {
                QStringList sets;
                for (const auto &f : r->figures)
                    sets << t.columns[f.first] + QStringLiteral("=?");
                if (r->dated)
                    sets << QStringLiteral("f_rkrq=?") << QStringLiteral("f_scrq=?") << QStringLiteral("f_bzq=cast(? as integer)");
                const QString sql = QStringLiteral("update ") + t.name + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                                    + QStringLiteral(" where rowid=?");
                auto st = t.statements.find(sql);
                if (st == t.statements.end())
                    st = t.statements.emplace(sql, std::make_unique<TBulkStatement>(m_conn, sql)).first;
                it = shapes.insert(shapes.end(), {r, st->second.get()});
            }
            current = *it;
        }
        TBulkStatement &statement = *current.second;
        for (const auto &f : r->figures)
            statement.add(f.second);
        if (r->dated) {
            statement.add(r->dated->inDate);
            statement.add(r->dated->productionDate);
            statement.add(r->dated->shelfLife);
        }
        statement.add(QVariant(place));
        statement.exec();
    }
}
