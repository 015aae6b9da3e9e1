// The poster: the keys of the totals tables, the postings and take-backs queued by key, and
// the flush that writes them table by table (fun_StockPostingFlush, which reads the stored
// rows through fun_StockPostingRead and writes through fun_StockPostingWrite).
#include "fun_StockPosting.h"

#include "fun_StockPostingTables.h"

#include "Database.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace posting {

// Built once, on first use, and then indexed by the enum value without a range check, so t must be
// below ttTableCount.
const TableInfo &info(TTotalsTable t)
{
    static const std::vector<TableInfo> tables = [] {
        struct Shape {
            const char *suffix;
            std::initializer_list<int> kinds;
            const char *partner; // the column of the supplier or client
            int scope;
            bool dates;
        };
        // The rows must stand in the order of TTotalsTable, since the position is the only link
        // between a table and its shape. The order of the kinds within a row is also the order in
        // which callers list a key's values.
        const Shape shapes[ttTableCount] = {
            {"_clrhj", {pkDate, pkStore, pkPosition, pkMaterial}, nullptr, 1, false},
            {"_clyhj", {pkStore, pkPosition, pkMaterial}, nullptr, 0, false},
            {"_clrpc", {pkDate, pkStore, pkPosition, pkMaterial, pkBatch}, nullptr, 1, false},
            {"_clypc", {pkStore, pkPosition, pkMaterial, pkBatch}, nullptr, 0, true},
            {"_yfrhj", {pkDate, pkDepartment, pkPartner}, "f_gysbm", 2, false},
            {"_yfyhj", {pkDepartment, pkPartner}, "f_gysbm", 1, false},
            {"_ysrhj", {pkDate, pkDepartment, pkPartner}, "f_khbm", 2, false},
            {"_ysyhj", {pkDepartment, pkPartner}, "f_khbm", 1, false},
        };
        // Indexed by part kind. The partner has no fixed name, f_gysbm for payables and f_khbm for
        // receivables, so its place is null and the shape's own column is used.
        static const char *const columns[pkKindCount] = {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc", "f_bmbm", nullptr};
        std::vector<TableInfo> out;
        for (const Shape &shape : shapes) {
            TableInfo ti{shape.suffix, {}, {}, shape.scope, shape.dates};
            for (int kind : shape.kinds) {
                // The kind goes in before the name is appended, because the present number of
                // names is the index both share.
                ti.kinds[size_t(ti.keys.size())] = kind;
                ti.keys.append(QString::fromLatin1(kind == pkPartner ? shape.partner : columns[kind]));
            }
            out.push_back(ti);
        }
        return out;
    }();
    return tables[size_t(t)];
}

} // namespace posting

// The order of the values must match the key columns in info(), because listKey() pairs them by
// position and could not notice two values swapped.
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

// As with StockKey(), the values are matched by position; the daily tables put the date first and
// the period tables leave it out.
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
    return mv::periodTable(period, TotalsTableSuffix(table));
}

QString TotalsTableSuffix(TTotalsTable table)
{
    return QString::fromLatin1(info(table).suffix);
}

namespace {

// Gives a view and not a copy, so the text behind the line has to live until the part has been
// interned.
QStringView partOf(const TTotalsLine &line, int kind)
{
    switch (kind) {
    case pkDate: return line.date;
    case pkStore: return line.store;
    case pkPosition: return line.position;
    case pkMaterial: return line.material;
    case pkBatch: return line.batch;
    case pkDepartment: return line.department;
    default: return line.partner;
    }
}

} // namespace

// Parts are placed by kind, not by position, and kinds the table does not use stay at -1. A key
// made for ttPeriod thus has store, position and material but no date, and queueLine() refuses it
// for ttDay.
TStockPoster::LineKey TStockPoster::tableKey(Names &names, const TTotalsLine &line, TTotalsTable t)
{
    const TableInfo &ti = info(t);
    TStockPoster::LineKey k;
    std::fill(std::begin(k.part), std::end(k.part), -1);
    for (qsizetype i = 0; i < ti.keys.size(); ++i)
        k.part[ti.kinds[size_t(i)]] = names.intern(ti.kinds[size_t(i)], partOf(line, ti.kinds[size_t(i)]));
    return k;
}

TStockPoster::TStockPoster(mv::Connection &conn, const QString &period) : m_conn(conn), m_names(std::make_shared<Names>()), m_period(period)
{
    m_names->textCase = conn.textCase();
}

// Shares the name store of the key parts instead of making one, so that ids taken in through them
// beforehand mean the same text here.
TStockPoster::TStockPoster(mv::Connection &conn, const QString &period, const TStockKeyParts &parts)
    : m_conn(conn), m_names(parts.m_names), m_period(period)
{
    // The parts were made with a text case given by their maker; from here on keys have to compare
    // as this connection's database does.
    m_names->compareBy(conn.textCase());
}

TStockKeyParts::TStockKeyParts(const mv::TextCase &textCase) : m_names(std::make_shared<TStockPoster::Names>())
{
    m_names->textCase = textCase;
}

TStockKeyParts::~TStockKeyParts() = default;

// The key holds ids of this object's name store, so it fits only posters built from these parts.
TStockPoster::LineKey TStockKeyParts::Key(const TTotalsLine &line, TTotalsTable t)
{
    return TStockPoster::tableKey(*m_names, line, t);
}

TStockPoster::~TStockPoster() = default;

// Creates the table's queue on first use. This alone does not put it in m_order, so a table that
// is merely created is not flushed.
TStockPoster::Table &TStockPoster::table(TTotalsTable t)
{
    if (!m_tables[t]) {
        m_tables[t] = std::make_unique<Table>();
        m_tables[t]->id = t;
        m_tables[t]->name = TotalsTableName(m_period, t);
        m_tables[t]->parts = int(info(t).keys.size());
    }
    return *m_tables[t];
}

// An id is the column's position in n.columns, which only grows here, so ids handed out stay
// valid. The few recent names are tried before the hash because the lines of a bill keep naming
// the same columns.
int TStockPoster::columnId(const QString &name)
{
    Names &n = *m_names;
    for (const Names::Recent &r : n.recentColumns)
        if (r.ids.first >= 0 && sameText(r.name, name))
            return r.ids.first;
    auto it = n.columnIds.constFind(name);
    if (it == n.columnIds.cend()) {
        n.columns.append(name);
        it = n.columnIds.insert(name, int(n.columns.size() - 1));
    }
    // Four slots are overwritten in turn; only the first id of a slot is used for single columns,
    // hence the -1.
    n.recentColumns[n.nextColumn] = {name, {*it, -1}};
    n.nextColumn = (n.nextColumn + 1) % 4;
    return *it;
}

// The columns of a pair ("rk": f_rksl and f_rkje).
std::pair<int, int> TStockPoster::pairIds(const QString &pair)
{
    Names &n = *m_names;
    for (const Names::Recent &r : n.recentPairs)
        if (r.ids.first >= 0 && sameText(r.name, pair))
            return r.ids;
    const std::pair<int, int> ids{columnId(QStringLiteral("f_") + pair + QStringLiteral("sl")),
                                  columnId(QStringLiteral("f_") + pair + QStringLiteral("je"))};
    n.recentPairs[n.nextPair] = {pair, ids};
    n.nextPair = (n.nextPair + 1) % 4;
    return ids;
}

// Files one change under its key. Changes are not summed here: each becomes an Op that points at
// its key and at a stretch of the table's shared values, in the order queued.
void TStockPoster::queue(TTotalsTable t, const int *spelled, const std::pair<int, double> *values, int count, bool create,
                         const TBatchDates *dates)
{
    const TableInfo &ti = info(t);
    Table &tab = table(t);
    // Tables are flushed in the order in which they were first queued.
    if (!m_order.contains(t))
        m_order.append(t);
    KeyIds canon;
    // Keys are told apart by their compared ids, so two spellings the database holds equal fall on
    // one key and end up on one row.
    for (int i = 0; i < tab.parts; ++i)
        canon.part[size_t(i)] = m_names->compared(ti.kinds[size_t(i)], spelled[i]);
    int index = tab.keyAfter(canon, tab.lastQueued);
    if (index < 0)
        index = tab.lastQueued = tab.keyIndex.add(canon);
    // A new key gets the next free number from the index, equal to the present size of keys; a
    // known key gets a smaller one. The two containers must therefore grow together.
    if (size_t(index) == tab.keys.size()) {
        Table::Key &added = tab.keys.emplace_back();
        added.canon = canon;
        for (int i = 0; i < tab.parts; ++i)
            added.given.part[size_t(i)] = spelled[i];
    }
    Table::Key &k = tab.keys[size_t(index)];
    // The spelling for a row still to be created comes from the first change allowed to create it.
    // An earlier take-back of the same key may have been spelled differently, and its spelling
    // stays in given.
    if (create && !k.creates) {
        for (int i = 0; i < tab.parts; ++i)
            k.creating.part[size_t(i)] = spelled[i];
        k.creates = true;
    }
    Op op;
    op.key = index;
    op.create = create;
    // Kept as an index and a count because the vector may move as it grows. With two values each,
    // successive changes start at 0, 2 and 4.
    op.first = int(tab.values.size());
    op.count = count;
    for (int i = 0; i < count; ++i)
        tab.values.emplace_back(tab.column(values[i].first, m_names->columns), values[i].second);
    // Dates are stored only for a table that has them, the period batch totals; for other tables
    // they are dropped without an error.
    if (dates && ti.dates) {
        op.dates = int(tab.dates.size());
        tab.dates.push_back(*dates);
    }
    // Read by flushRuns(): a deferring poster holds back a table that so far has nothing but
    // take-backs.
    tab.anyCreate = tab.anyCreate || create;
    tab.pending.push_back(op);
}

// Turns a key placed by kind into one placed by the table's columns. All parts are checked before
// queue() is called, so an incomplete key leaves no half-queued change.
void TStockPoster::queueLine(TTotalsTable t, const LineKey &key, const std::pair<int, double> *values, int count, bool create,
                             const TBatchDates *dates)
{
    const TableInfo &ti = info(t);
    int spelled[kMaxKeyParts];
    for (qsizetype i = 0; i < ti.keys.size(); ++i) {
        spelled[i] = key.part[ti.kinds[size_t(i)]];
        // A key taken in for another table may lack a part of this one's.
        if (spelled[i] < 0)
            throw mv::DbError(QStringLiteral("合计表“%1”的关键字不完整").arg(QString::fromLatin1(ti.suffix)));
    }
    queue(t, spelled, values, count, create, dates);
}

// Interns every kind, even those left empty, so one key serves all the tables a line reaches and
// its texts are looked up once.
TStockPoster::LineKey TStockPoster::Key(const TTotalsLine &line)
{
    LineKey k;
    for (int kind = 0; kind < pkKindCount; ++kind)
        k.part[kind] = m_names->intern(kind, partOf(line, kind));
    return k;
}

TStockPoster::LineKey TStockPoster::Key(const TTotalsLine &line, TTotalsTable t)
{
    return TStockPoster::tableKey(*m_names, line, t);
}

// The keys are kept for the next call and recognised by the address and number of the lines alone.
// The lines must not be altered between calls that pass the same address, and the reference holds
// only until other lines are passed.
const std::vector<TStockPoster::LineKey> &TStockPoster::LineKeys(const void *lines, int count,
                                                                 const std::function<TTotalsLine(int)> &lineAt)
{
    if (lines != m_keyedLines || m_lineKeys.size() != size_t(count)) {
        m_keyedLines = lines;
        m_lineKeys.clear();
        m_lineKeys.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            m_lineKeys.push_back(Key(lineAt(i)));
    }
    return m_lineKeys;
}

TStockPoster::LineKey TStockPoster::listKey(TTotalsTable t, const QStringList &key)
{
    const TableInfo &ti = info(t);
    // Values are matched to columns by position, so a list of another length would read past the
    // kinds or leave a part unset.
    if (key.size() != ti.keys.size())
        throw mv::DbError(QStringLiteral("合计表“%1”的关键字不完整").arg(QString::fromLatin1(ti.suffix)));
    LineKey k;
    std::fill(std::begin(k.part), std::end(k.part), -1);
    for (qsizetype i = 0; i < key.size(); ++i)
        k.part[ti.kinds[size_t(i)]] = m_names->intern(ti.kinds[size_t(i)], key[i]);
    return k;
}

void TStockPoster::Post(TTotalsTable t, const QStringList &key, const QString &pair, double quantity, double amount,
                        const TBatchDates *dates)
{
    Post(t, listKey(t, key), pair, quantity, amount, dates);
}

void TStockPoster::Reverse(TTotalsTable t, const QStringList &key, const QString &pair, double quantity, double amount)
{
    Reverse(t, listKey(t, key), pair, quantity, amount);
}

void TStockPoster::PostColumns(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values,
                               const TBatchDates *dates)
{
    std::vector<std::pair<int, double>> v;
    for (const auto &p : values)
        v.emplace_back(columnId(p.first), p.second);
    queueLine(t, listKey(t, key), v.data(), int(v.size()), true, dates);
}

void TStockPoster::ReverseColumns(TTotalsTable t, const QStringList &key, const QList<QPair<QString, double>> &values)
{
    // Subtracting is adding the negated value, to the bit.
    std::vector<std::pair<int, double>> v;
    for (const auto &p : values)
        v.emplace_back(columnId(p.first), -p.second);
    queueLine(t, listKey(t, key), v.data(), int(v.size()), false, nullptr);
}

// Queues both columns of the pair as one change: "rk" with 5 and 12.5 adds 5 to f_rksl and 12.5 to
// f_rkje. Postings pass create as true, so the row may be inserted where none is stored.
void TStockPoster::Post(TTotalsTable t, const LineKey &key, const QString &pair, double quantity, double amount, const TBatchDates *dates)
{
    const auto c = pairIds(pair);
    const std::pair<int, double> values[] = {{c.first, quantity}, {c.second, amount}};
    queueLine(t, key, values, 2, true, dates);
}

// The mirror of Post(), with both figures negated. It passes create as false, so a take-back by
// itself does not ask for a new row.
void TStockPoster::Reverse(TTotalsTable t, const LineKey &key, const QString &pair, double quantity, double amount)
{
    const auto c = pairIds(pair);
    const std::pair<int, double> values[] = {{c.first, -quantity}, {c.second, -amount}};
    queueLine(t, key, values, 2, false, nullptr);
}

void TStockPoster::PostColumn(TTotalsTable t, const LineKey &key, const QString &column, double value)
{
    const std::pair<int, double> values[] = {{columnId(column), value}};
    queueLine(t, key, values, 1, true, nullptr);
}

void TStockPoster::ReverseColumn(TTotalsTable t, const LineKey &key, const QString &column, double value)
{
    const std::pair<int, double> values[] = {{columnId(column), -value}};
    queueLine(t, key, values, 1, false, nullptr);
}

// Only sets memory aside and queues nothing. It reckons with a take-back and a posting for each
// line, of two values each: 3 lines make room for 6 changes and 12 values in each table.
void TStockPoster::ExpectLines(int lines)
{
    if (lines <= 0)
        return;
    for (int t = 0; t < ttTableCount; ++t) {
        Table &tab = table(TTotalsTable(t));
        tab.keyIndex.reserve(size_t(lines));
        tab.keys.reserve(size_t(lines));
        tab.pending.reserve(size_t(lines) * 2);
        tab.values.reserve(size_t(lines) * 4);
    }
}

// Splits the queued tables into runs that can each be read whole before being written. With
// takeDeferred false it only looks and leaves m_order alone; with true it empties m_order and puts
// back just the tables held over. At least one run is returned, perhaps empty, so callers may use
// front() unchecked.
std::vector<std::vector<TStockPoster::Table *>> TStockPoster::flushRuns(bool takeDeferred)
{
    // A copy, because the loop below appends held-over tables to m_order while going through it.
    const QList<TTotalsTable> order = m_order;
    if (takeDeferred)
        m_order.clear();
    // Every table's stored rows are read before the first is written, where no two are one
    // table in the database (a write would change what the other read): a table met again
    // starts the next such run.
    std::vector<std::vector<Table *>> runs(1);
    QSet<QString> names;
    for (TTotalsTable t : order) {
        Table &tab = *m_tables[t];
        // Take-backs held here wait until a posting is queued for the same table, so that the old
        // and the new lines of a bill are written together.
        if (m_deferTakeBacks && !tab.anyCreate) {
            if (takeDeferred)
                m_order.append(t);
            continue;
        }
        if (tab.pending.empty())
            continue;
        if (names.contains(tab.name.toLower())) {
            runs.emplace_back();
            names.clear();
        }
        names.insert(tab.name.toLower());
        runs.back().push_back(&tab);
    }
    return runs;
}

// Gives the reads the first run needs without taking anything from the queue.
QList<TNativeRead::Statement> TStockPoster::FirstReads()
{
    return storedReads(flushRuns(false).front(), nullptr);
}

// Answers no as soon as a read might still need the connection: when no rows were read ahead, or
// when the run has a daily table.
bool TStockPoster::FirstRowsInHand()
{
    if (!m_readAhead)
        return false;
    const std::vector<Table *> run = flushRuns(false).front();
    // A daily table's reads may first ask the connection for the widths of its key.
    for (const Table *t : run)
        if (info(t->id).kinds[0] == pkDate)
            return false;
    return m_readAhead->takenWhole(storedReads(run, nullptr));
}

// Loads the stored rows of the first run ahead of the flush and notes how many changes each table
// had at that moment. queue() only adds to pending, so an equal count later means that nothing has
// been queued since.
void TStockPoster::ReadFirstRows()
{
    m_readFirst.clear();
    const std::vector<Table *> run = flushRuns(false).front();
    loadStoredRows(run);
    for (Table *t : run)
        m_readFirst.emplace_back(t, t->pending.size());
}

// The rows read are of use only for the same tables, in the same order, with the same number of
// changes. If 6 were pending at the read and 7 are now, the seventh may concern a key whose row
// was not read.
bool TStockPoster::readFirstAsQueued(const std::vector<Table *> &run) const
{
    if (m_readFirst.size() != run.size())
        return false;
    for (size_t i = 0; i < run.size(); ++i)
        if (m_readFirst[i].first != run[i] || m_readFirst[i].second != run[i]->pending.size())
            return false;
    return true;
}

// Works out the writes of the first run ahead of Flush(), which then only has to carry them out.
// It is optional: on the file database, in a deferring poster, or where ReadFirstRows() was not
// called or more was queued after it, it leaves everything to Flush().
void TStockPoster::PrepareFlush()
{
    // Plans of an earlier call are dropped first, so that Flush() cannot write them along with the
    // new ones.
    m_prepared.clear();
    if (m_conn.kind() == mv::DbKind::Sqlite || m_deferTakeBacks)
        return;
    const std::vector<Table *> run = flushRuns(false).front();
    if (!readFirstAsQueued(run))
        return;
    for (Table *t : run) {
        auto flush = std::make_unique<TTableFlush>(*this, *t);
        flush->plan(true);
        m_prepared.push_back(std::move(flush));
    }
}

// Writes everything queued, apart from what a deferring poster holds over: first the prepared
// plans, then run by run, each run's rows loaded before its tables are written. With nothing
// queued or prepared it may be called outside a transaction.
void TStockPoster::Flush()
{
    // The totals change only with the bill that changes them, in one transaction.
    if ((!m_order.isEmpty() || !m_prepared.empty()) && !m_conn.inTransaction())
        throw mv::DbError(QStringLiteral("totals written outside a transaction"));
    // What PrepareFlush() worked out is written first; anything queued since is a flush of its
    // own after it, its rows read again.
    if (!m_prepared.empty()) {
        // Taken out of the member before the first write, so that if one throws, the plans go with
        // this call and a later Flush() does not repeat them.
        const std::vector<std::unique_ptr<TTableFlush>> prepared = std::move(m_prepared);
        m_prepared.clear();
        // The writes that follow change the rows read earlier, so those no longer count as current
        // for the runs below.
        m_readFirst.clear();
        for (const std::unique_ptr<TTableFlush> &flush : prepared)
            flush->write();
    }
    bool first = true;
    for (const std::vector<Table *> &run : flushRuns(true)) {
        // The first run's rows read already (ReadFirstRows), where nothing was queued since.
        if (!first || !readFirstAsQueued(run))
            loadStoredRows(run);
        // Only the first run can have been read beforehand; later ones must see what the runs
        // before them wrote.
        first = false;
        for (Table *tab : run)
            flushLoaded(*tab);
    }
    // The stored rows have changed by now, so the next flush must not take the earlier read for a
    // current one.
    m_readFirst.clear();
    // Rows read ahead serve the first reads of this flush alone.
    m_readAhead.reset();
}
