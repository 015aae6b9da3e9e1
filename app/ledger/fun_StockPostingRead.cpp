// The read of a flush: the stored rows of the keys the waiting postings touch, each scope value
// (store room, supplier; on a daily table, of a date) read once, with their figures, dates and
// places, straight from the database library.
#include "fun_StockPosting.h"

#include "fun_StockPostingTables.h"

#include "Database.h"
#include "KeySpellings.h"
#include "NativeRead.h"

#include <QSet>
#include <iterator>

namespace {

// A key column of the row a read stands on, as text; false for a null. A code is mostly
// plain ASCII: it is widened into buffer without a QString made; anything else is read as
// the connection reads a text, into other.
bool storedPart(const TNativeRead &q, int column, char16_t (&buffer)[64], QString &other, QStringView &text)
{
    const mv::NativeValue v = q.native(column);
    if (v.type == QMetaType::UnknownType)
        return false;
    if (mv::asciiView(v, buffer, qsizetype(std::size(buffer)), text))
        return true;
    other = v.type == QMetaType::QString ? QString::fromUtf8(v.bytes) : q.text(column);
    text = other;
    return true;
}

} // namespace

// The reads of the stored rows the waiting keys touch, each scope value (store room,
// supplier) read once. Every save reads them, and a daily table holds the rows of every day
// of the period so far: there only the rows of the keys' dates (and store rooms) are read,
// through the table's indexes, where that finds exactly what the comparison of codes finds
// (mv::listedKeyRows), and else every row of the scope value as on a period table.
std::vector<ScopeRead> TStockPoster::Table::scopeReads(const Names &names, mv::Connection &conn)
{
    const TableInfo &ti = info(id);
    const int scopeKind = ti.kinds[size_t(ti.scope)];
    const bool daily = ti.kinds[0] == pkDate && ti.scope != 0;
    // The scope's number alone, or with its date's (the date's number is 0 or more).
    auto unitOf = [](int date, int scope) { return (qint64(date + 1) << 32) | qint64(quint32(scope)); };
    std::vector<ScopeRead> reads;
    QSet<qint64> readNow;
    std::pair<int, int> previous{-1, -1};
    for (const Key &key : keys) {
        // Most lines of a bill share their date and store room or supplier.
        const std::pair<int, int> given{key.given.part[size_t(ti.scope)], daily ? key.given.part[0] : -1};
        if (given == previous)
            continue;
        previous = given;
        const int scope = names.compared(scopeKind, given.first);
        const qint64 whole = unitOf(-1, scope);
        if (readNow.contains(whole))
            continue;
        ScopeRead read;
        qint64 unit = whole;
        bool scopeHeld = false; // the condition compares the scope part already
        if (daily) {
            const int date = names.compared(pkDate, given.second);
            if (readNow.contains(unitOf(date, scope)))
                continue;
            const bool server = conn.kind() != mv::DbKind::Sqlite;
            if (server && widths[0] == -2) {
                const QList<int> w = conn.textColumnWidths(name, {ti.keys[0], ti.keys[ti.scope]});
                widths[0] = w[0];
                widths[1] = w[1];
            }
            // The date, and the store room where it follows the date in the key, each where its
            // spellings can be ranged or listed (through the table's key or date index).
            const mv::TextCase &textCase = names.textCase;
            QList<mv::KeyPart> parts{{ti.keys[0], mv::compareKey(names.text(pkDate, given.second), textCase), widths[0]}};
            if (mv::keyPartListable(parts[0], textCase)) {
                const mv::KeyPart room{ti.keys[1], mv::compareKey(names.text(scopeKind, given.first), textCase), widths[1]};
                if (ti.scope == 1 && mv::keyPartListable(room, textCase)) {
                    parts << room;
                    scopeHeld = true;
                }
                const mv::KeyRows rows = mv::listedKeyRows(parts, textCase);
                read.where = rows.where;
                read.values = rows.values;
                unit = unitOf(date, scope);
            }
        }
        if (!scopeHeld) {
            // Most rows are spelled as the value is, and the exact comparison before the
            // database's own spares it working that one out for them.
            const QString &column = ti.keys[ti.scope];
            const QString value = names.text(scopeKind, given.first);
            if (unit != whole)
                read.where += QStringLiteral(" and ");
            read.where += QLatin1Char('(') + column + QStringLiteral("=? or ") + mv::textEquals(column) + QLatin1Char(')');
            read.values << value << value;
        }
        readNow.insert(unit);
        reads.push_back(std::move(read));
    }
    return reads;
}

// The columns a flush reads of a stored row: its key, the figures the postings add to, the
// period batch totals' dates, its place and, on the server, the version of the row.
QStringList TTableFlush::storedColumns(const TStockPoster::Table &t, mv::DbKind kind)
{
    const TableInfo &ti = info(t.id);
    QStringList columns = ti.keys + t.columns;
    if (ti.dates)
        columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
    // The rows a flush works out are written by their place (see writeSettledInPlace and
    // writeSettledChecked).
    columns << mv::rowPlace(t.name, kind);
    if (kind != mv::DbKind::Sqlite)
        columns << t.name + QStringLiteral(".xmin");
    return columns;
}

// The key of the stored row the read stands on, as spelled and as compared, where it is one of
// the keys the postings touch: a store room holds many materials a bill does not name. A part
// that compares equal to no part taken in is of none of those keys, and is not taken in either.
bool TTableFlush::wantedKey(TStockPoster::Names &names, const TStockPoster::Table &t, const TNativeRead &q, TStoredRowReader &reader,
                            KeyIds &spelled, KeyIds &canon)
{
    const TableInfo &ti = info(t.id);
    for (int i = 0; i < t.parts; ++i) {
        const int kind = ti.kinds[size_t(i)];
        QStringView text;
        // A null key column compares equal to nothing, so such a row is never found.
        const int id = storedPart(q, i, reader.buffer, reader.other, text) ? names.internStored(kind, text) : -1;
        if (id < 0)
            return false;
        spelled.part[size_t(i)] = id;
        canon.part[size_t(i)] = names.compared(kind, id);
    }
    return t.keyAfter(canon, reader.lastKey) >= 0;
}

// The figures and dates of the stored row the read stands on, in the row's slot.
void TTableFlush::readFigures(TStockPoster::Table &t, const TNativeRead &q, TStoredRowReader &reader)
{
    const int parts = t.parts;
    for (int c = 0; c < t.figureColumns; ++c) {
        // A figure that is no plain number is never worked out here (see settleStoredRows).
        const mv::NativeValue figure = q.native(parts + c);
        const bool plain = figure.type == QMetaType::Double;
        t.figures.push_back(plain ? figure.real : 0);
        t.plain.push_back(plain);
    }
    if (!info(t.id).dates)
        return;
    const int d = parts + t.figureColumns;
    StoredDates sd;
    sd.inText = reader.inDates.read(q.native(d), sd.inDate);
    sd.productionText = reader.productionDates.read(q.native(d + 1), sd.productionDate);
    const mv::NativeValue shelf = q.native(d + 2);
    sd.shelfWhole = shelf.type == QMetaType::Int || shelf.type == QMetaType::LongLong;
    sd.shelfLife = sd.shelfWhole ? shelf.integer : 0;
    t.storedDates.push_back(std::move(sd));
}

// The stored row the read stands on, where its key is one the postings touch: its figures in
// the next slot, its place and version, listed under its key at the first flush that reads it.
void TTableFlush::readStoredRow(TStockPoster::Names &names, TStockPoster::Table &t, const TNativeRead &q, int width, bool server,
                                TStoredRowReader &reader)
{
    KeyIds spelled;
    KeyIds canon;
    if (!wantedKey(names, t, q, reader, spelled, canon))
        return;
    const int row = t.storedBySpelling.add(spelled);
    if (size_t(row) == t.stored.size())
        t.stored.push_back({spelled, -1});
    t.stored[size_t(row)].slot = reader.filled++;
    readFigures(t, q, reader);
    t.stored[size_t(row)].place = q.place(width - (server ? 2 : 1));
    if (server)
        t.stored[size_t(row)].version = q.integer(width - 1);
    t.appendRow(canon, row);
}

// The reads of the tables' stored rows, each scope value of a table's waiting keys read once.
QList<TNativeRead::Statement> TStockPoster::storedReads(const std::vector<Table *> &tables, std::vector<size_t> *tableOf)
{
    QList<TNativeRead::Statement> statements;
    for (size_t i = 0; i < tables.size(); ++i) {
        Table *t = tables[i];
        const QString select = QStringLiteral("select ") + TTableFlush::storedColumns(*t, m_conn.kind()).join(QLatin1Char(','))
                               + QStringLiteral(" from ") + t->name + QStringLiteral(" where ");
        for (const ScopeRead &scope : t->scopeReads(*m_names, m_conn)) {
            statements.append({select + scope.where, scope.values});
            if (tableOf)
                tableOf->push_back(i);
        }
    }
    return statements;
}

// The figures the postings add to, read afresh at every flush with the keys: a row they would
// leave as it is need not be written at all, and a row they change is written once with its
// figures as they end (see TTableFlush::settleStoredRows). The tables' reads go as one series:
// the server runs each while the rows of the one before are taken in; where the save sent
// them already (ReadAhead), their rows are in hand.
void TStockPoster::loadStoredRows(const std::vector<Table *> &tables)
{
    struct Load {
        Table *t;
        int width;
        TStoredRowReader reader;
    };
    std::vector<Load> loads;
    loads.reserve(tables.size());
    const bool server = m_conn.kind() != mv::DbKind::Sqlite;
    for (Table *t : tables) {
        t->figures.clear();
        t->plain.clear();
        t->storedDates.clear();
        for (Table::Stored &s : t->stored)
            s.slot = -1;
        t->figureColumns = int(t->columns.size());
        // Mostly a stored row for each key the postings touch: room for them at once, not
        // grown (and copied into fresh memory) as they come. What a poster keeps from one
        // flush to the next grows by at least half again, so many small flushes stay linear.
        const size_t expected = t->keys.size();
        t->figures.reserve(expected * size_t(t->figureColumns));
        t->plain.reserve(expected * size_t(t->figureColumns));
        if (info(t->id).dates)
            t->storedDates.reserve(expected);
        posting::reserveMore(t->stored, expected);
        posting::reserveMore(t->rowsOf, expected);
        t->storedBySpelling.reserve(size_t(t->storedBySpelling.size()) + expected);
        t->comparedRows.reserve(size_t(t->comparedRows.size()) + expected);
        loads.push_back({t, int(TTableFlush::storedColumns(*t, m_conn.kind()).size()), {}});
    }
    std::vector<size_t> loadOf; // by statement
    const QList<TNativeRead::Statement> statements = storedReads(tables, &loadOf);
    std::unique_ptr<TNativeRead> q;
    if (m_readAhead) {
        q = m_readAhead->take(statements);
        m_readAhead.reset();
    }
    if (statements.isEmpty())
        return;
    // Straight from the database library, each value as the library holds it; nothing else
    // runs on the connection until every row is read.
    if (!q)
        q = std::make_unique<TNativeRead>(m_conn, statements);
    while (q->next()) {
        Load &l = loads[loadOf[size_t(q->statement())]];
        TTableFlush::readStoredRow(*m_names, *l.t, *q, l.width, server, l.reader);
    }
}
