#include "fun_StockPosting.h"

#include "Database.h"
#include "BulkStatement.h"
#include "CopyRows.h"
#include "KeySpellings.h"
#include "NativeRead.h"
#include "TextHash.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <vector>

namespace {

// What a part of a key is: the parts of one kind are taken in by one pool, whatever table
// they key, so a line's parts are looked up once for all its tables.
enum TPartKind { pkDate = 0, pkStore, pkPosition, pkMaterial, pkBatch, pkDepartment, pkPartner, pkKindCount };

constexpr int kMaxKeyParts = 5;

struct TableInfo {
    const char *suffix;
    QStringList keys;
    std::array<int, kMaxKeyParts> kinds; // of the key's parts, in the order of keys
    int scope;                           // the key column whose rows are read at once
    bool dates;                          // the period batch totals keep in-store date, production date, shelf life
};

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
        static const char *const columns[pkKindCount] = {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc", "f_bmbm", nullptr};
        std::vector<TableInfo> out;
        for (const Shape &shape : shapes) {
            TableInfo ti{shape.suffix, {}, {}, shape.scope, shape.dates};
            for (int kind : shape.kinds) {
                ti.kinds[size_t(ti.keys.size())] = kind;
                ti.keys.append(QString::fromLatin1(kind == pkPartner ? shape.partner : columns[kind]));
            }
            out.push_back(ti);
        }
        return out;
    }();
    return tables[size_t(t)];
}

// Rows per statement: enough to make a statement's overhead small, few enough for any
// server's limit on bound values.
constexpr int kRowsPerStatement = 100;
// A row takes at most kChain additions a statement.
constexpr int kChain = 40;

// A key as the numbers its parts were taken in as (spelled: each spelling its own number;
// compared: one number for the spellings the database compares equal). Parts past the
// table's key stay 0.
struct KeyIds {
    std::array<int, kMaxKeyParts> part{};
    friend bool operator==(const KeyIds &a, const KeyIds &b)
    {
        return a.part[0] == b.part[0] && a.part[1] == b.part[1] && a.part[2] == b.part[2] && a.part[3] == b.part[3]
               && a.part[4] == b.part[4];
    }
};

// Whether two texts have the same characters; the texts of keys are short, and a call to Qt's
// comparison costs more than comparing them here.
inline bool sameText(QStringView a, QStringView b)
{
    const qsizetype n = a.size();
    if (n != b.size())
        return false;
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    if (x == y)
        return true;
    for (qsizetype i = 0; i < n; ++i)
        if (x[i] != y[i])
            return false;
    return true;
}

size_t qHash(const KeyIds &k, size_t seed = 0) noexcept
{
    quint64 h = quint64(seed) ^ 0x9e3779b97f4a7c15ull;
    for (int p : k.part) {
        h = (h ^ quint64(quint32(p))) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return size_t(h);
}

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

namespace {

// The hash of a text: a bill queues tens of thousands of postings.
size_t hashOf(QStringView text)
{
    return mv::textHash(text);
}

size_t hashOf(const KeyIds &k)
{
    return qHash(k);
}

bool same(const QString &a, QStringView b)
{
    return sameText(a, b);
}

bool same(const KeyIds &a, const KeyIds &b)
{
    return a == b;
}

QString stored(QStringView text)
{
    return text.toString();
}

const KeyIds &stored(const KeyIds &k)
{
    return k;
}

// Values (texts, keys) by number in the order added, found by their hash.
template <typename Value, typename View>
class Numbered {
public:
    // The number of the value; -1 where it was never added.
    int find(View v) const { return at(v, hashOf(v)); }
    // The number of the value, added where it is new (the next number).
    int add(View v)
    {
        const size_t h = hashOf(v);
        const int id = at(v, h);
        if (id >= 0)
            return id;
        if ((m_values.size() + 1) * 2 > m_slots.size())
            grow(m_values.size() + 1);
        m_values.push_back(stored(v));
        m_hashes.push_back(h);
        place(int(m_values.size() - 1));
        return int(m_values.size() - 1);
    }
    const Value &value(int id) const { return m_values[size_t(id)]; }
    int size() const { return int(m_values.size()); }
    void reserve(size_t n)
    {
        m_values.reserve(n);
        m_hashes.reserve(n);
        if (n * 2 > m_slots.size())
            grow(n);
    }
    void clear()
    {
        m_values.clear();
        m_hashes.clear();
        std::fill(m_slots.begin(), m_slots.end(), -1);
    }

private:
    int at(View v, size_t h) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const int id = m_slots[i];
            if (id < 0)
                return -1;
            if (m_hashes[size_t(id)] == h && same(m_values[size_t(id)], v))
                return id;
        }
    }
    void place(int id)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = m_hashes[size_t(id)] & mask;
        while (m_slots[i] >= 0)
            i = (i + 1) & mask;
        m_slots[i] = id;
    }
    void grow(size_t n)
    {
        size_t size = std::max<size_t>(64, m_slots.size());
        while (size < n * 2)
            size *= 2;
        m_slots.assign(size, -1);
        for (int id = 0; id < int(m_values.size()); ++id)
            place(id);
    }
    std::vector<Value> m_values;
    std::vector<size_t> m_hashes;
    std::vector<int> m_slots; // a power of two, -1 for a free one
};

using TextIds = Numbered<QString, QStringView>;
using KeyIndex = Numbered<KeyIds, const KeyIds &>;

} // namespace

// The key parts and column names the poster has taken in, each a small number: a bill posts
// thousands of lines that share most of their parts (date, store room, supplier), and keys
// then compare, hash and sort as a few numbers rather than as texts.
struct TStockPoster::Names {
    struct Pool {
        TextIds spellings;
        std::vector<int> compared; // the number of the key it compares as, by spelling
        TextIds comparedKeys;      // by mv::compareKey
        int lastId = -1;           // the part taken in last
    };
    Pool pools[pkKindCount];
    QHash<QString, int> columnIds;
    QStringList columns;
    // The columns and pairs named last: a bill names one or two line after line (the in-store
    // take-back alternates the day and period payable columns, a move its two pairs).
    struct Recent {
        QString name;
        std::pair<int, int> ids{-1, -1};
    };
    Recent recentColumns[4];
    Recent recentPairs[4];
    int nextColumn = 0;
    int nextPair = 0;
    mv::DbKind kind;

    int intern(int kind, QStringView part)
    {
        Pool &p = pools[kind];
        // Lines of a bill come with the same date, store room, supplier one after another.
        if (p.lastId >= 0) {
            if (sameText(p.spellings.value(p.lastId), part))
                return p.lastId;
        }
        const int id = p.spellings.add(part);
        // The comparison of the database (trailing blanks ignored, letters without case).
        if (size_t(id) == p.compared.size())
            p.compared.push_back(p.comparedKeys.add(mv::compareKey(part.toString(), this->kind)));
        p.lastId = id;
        return id;
    }
    // The number of a key part read from a stored row, taken in where it is new; -1 where it
    // compares equal to no part taken in: no key the postings touch has it then, and it is
    // not taken in.
    int internStored(int kind, QStringView part)
    {
        Pool &p = pools[kind];
        if (p.lastId >= 0 && sameText(p.spellings.value(p.lastId), part))
            return p.lastId;
        const int id = p.spellings.find(part);
        if (id < 0)
            return p.comparedKeys.find(mv::compareKey(part.toString(), this->kind)) < 0 ? -1 : intern(kind, part);
        p.lastId = id;
        return id;
    }
    // The number of a spelling taken in before; -1 for one never seen.
    int find(int kind, const QString &part) const { return pools[kind].spellings.find(part); }
    const QString &text(int kind, int id) const { return pools[kind].spellings.value(id); }
    int compared(int kind, int id) const { return pools[kind].compared[size_t(id)]; }

    KeyIds comparedKey(const KeyIds &spelled, const TableInfo &ti) const
    {
        KeyIds k;
        for (qsizetype i = 0; i < ti.keys.size(); ++i)
            k.part[size_t(i)] = compared(ti.kinds[size_t(i)], spelled.part[size_t(i)]);
        return k;
    }
    // Whether spelled key a comes before b as their parts joined with 0x1f compare as texts:
    // the order every desktop writes its rows in.
    bool joinedLess(const KeyIds &a, const KeyIds &b, const TableInfo &ti) const
    {
        const int n = int(ti.keys.size());
        int from = 0;
        while (from < n && a.part[size_t(from)] == b.part[size_t(from)])
            ++from;
        if (from == n)
            return false;
        // Most often the first part that differs decides: at its first character that differs,
        // or where one ends (then 0x1f, or the end of the last part, meets the other's next
        // character).
        {
            const QString &x = text(ti.kinds[size_t(from)], a.part[size_t(from)]);
            const QString &y = text(ti.kinds[size_t(from)], b.part[size_t(from)]);
            const qsizetype common = std::min(x.size(), y.size());
            const char16_t *p = QStringView(x).utf16();
            const char16_t *q = QStringView(y).utf16();
            for (qsizetype i = 0; i < common; ++i)
                if (p[i] != q[i])
                    return p[i] < q[i];
            const int after = from + 1 < n ? 0x1f : -1;
            if (x.size() < y.size() && q[common] != after)
                return after < int(q[common]);
            if (y.size() < x.size() && p[common] != after)
                return int(p[common]) < after;
        }
        // From the first part that differs, character by character, 0x1f between parts and
        // -1 at the end (a text before every longer one it begins).
        auto next = [&](int &part, qsizetype &at, const KeyIds &k) {
            const QString &text = this->text(ti.kinds[size_t(part)], k.part[size_t(part)]);
            if (at < text.size())
                return int(text[at++].unicode());
            if (part + 1 < n) {
                ++part;
                at = 0;
                return 0x1f;
            }
            return -1;
        };
        int partA = from, partB = from;
        qsizetype atA = 0, atB = 0;
        for (;;) {
            const int ca = next(partA, atA, a);
            const int cb = next(partB, atB, b);
            if (ca != cb)
                return ca < cb;
            if (ca < 0)
                return false;
        }
    }
    void bind(TBulkStatement &statement, const KeyIds &spelled, const TableInfo &ti) const
    {
        for (qsizetype i = 0; i < ti.keys.size(); ++i)
            statement.add(text(ti.kinds[size_t(i)], spelled.part[size_t(i)]));
    }
    // The keys a statement gives back ("returning" the key columns), as spelled numbers.
    KeyIndex keysOf(const QList<QStringList> &rows, const TableInfo &ti) const
    {
        KeyIndex out;
        for (const QStringList &row : rows) {
            KeyIds k;
            bool known = row.size() == ti.keys.size();
            for (qsizetype i = 0; known && i < row.size(); ++i) {
                k.part[size_t(i)] = find(ti.kinds[size_t(i)], row[i]);
                known = k.part[size_t(i)] >= 0;
            }
            // A key never taken in is none of the keys written.
            if (known)
                out.add(k);
        }
        return out;
    }
};

// A posting or take-back waiting for the flush: its key (an entry of the table's keys), its
// additions (a run of the table's values) and the dates it brings.
struct TStockPoster::Op {
    int key = 0;
    bool create = true;
    int dates = -1; // in Table::dates
    int first = 0;  // in Table::values
    int count = 0;
};

namespace {

// The dates of a stored period batch row as read: each with whether it is of the kind a
// posting writes (a text, a whole number), which alone can equal what a posting brings.
struct StoredDates {
    QString inDate;
    QString productionDate;
    long long shelfLife = 0;
    bool inText = false;
    bool productionText = false;
    bool shelfWhole = false;
};

// One read of the stored rows of a table: the condition and its values.
struct ScopeRead {
    QString where;
    QVariantList values;
};

} // namespace

struct TStockPoster::Table {
    TTotalsTable id;
    QString name;
    int parts = 0;
    // The stored rows met so far, by their spelling; the keys they compare as name them.
    struct Stored {
        KeyIds spelled;
        int slot = -1; // of its figures as this flush read them; -1: not read
        int next = -1; // the next stored row of the key it compares as
        bool listed = false;
        // Its place in the table as this flush read it (TNativeRead::place): on the file
        // database its row number, on the server its page and line.
        long long place = 0;
        // On the server the transaction that made the row's version as this flush read it:
        // with the place, that version and no other (a place is taken again only by a row
        // another transaction makes).
        long long version = 0;
    };
    std::vector<Stored> stored;
    KeyIndex storedBySpelling; // numbered as stored
    // The stored rows of each key as compared, first and last, as a list through Stored::next.
    KeyIndex comparedRows;
    std::vector<std::pair<int, int>> rowsOf;
    // The characters the server's columns of the date and the scope part hold; -1: not known;
    // -2: not asked yet.
    int widths[2] = {-2, -2};
    std::vector<ScopeRead> scopeReads(const Names &names, mv::Connection &conn);
    // The keys the waiting postings touch, in the order first touched: the key as compared,
    // as first given, and as given by its first posting (which creates a missing row).
    struct Key {
        KeyIds canon;
        KeyIds given;
        KeyIds creating;
        bool creates = false;
    };
    KeyIndex keyIndex; // by the key as compared, numbered as keys
    std::vector<Key> keys;
    std::vector<Op> pending;
    std::vector<std::pair<int, double>> values; // column (in columns) and addition
    std::vector<TBatchDates> dates;
    bool anyCreate = false;
    QStringList columns;
    std::vector<int> columnOf; // the table's column of a poster's column number; -1: none yet
    std::map<QString, std::unique_ptr<TBulkStatement>> statements;
    // Where the transaction writes alone: the figures of the stored rows as this flush found
    // them, figureColumns a slot (the columns as in columns); whether each is a plain number,
    // which alone a posting's figure can be worked out from; the dates of the batch totals.
    std::vector<double> figures;
    std::vector<char> plain;
    std::vector<StoredDates> storedDates;
    int figureColumns = 0;

    // The first stored row of the key as compared; -1 for none.
    int firstRow(const KeyIds &canon) const
    {
        const int c = comparedRows.find(canon);
        return c < 0 ? -1 : rowsOf[size_t(c)].first;
    }
    void appendRow(const KeyIds &canon, int row)
    {
        Stored &s = stored[size_t(row)];
        if (s.listed)
            return;
        const int c = comparedRows.add(canon);
        if (size_t(c) == rowsOf.size())
            rowsOf.emplace_back(-1, -1);
        auto &[first, last] = rowsOf[size_t(c)];
        s.next = -1;
        s.listed = true;
        if (last < 0)
            first = row;
        else
            stored[size_t(last)].next = row;
        last = row;
    }
    // The key's only stored row from now on (a key without one gets the row it creates).
    void setRow(const KeyIds &canon, int row)
    {
        const int c = comparedRows.add(canon);
        if (size_t(c) == rowsOf.size())
            rowsOf.emplace_back(-1, -1);
        for (int r = rowsOf[size_t(c)].first; r >= 0; r = stored[size_t(r)].next)
            stored[size_t(r)].listed = false;
        rowsOf[size_t(c)] = {-1, -1};
        stored[size_t(row)].listed = false;
        appendRow(canon, row);
    }

    int column(int id, const QStringList &names)
    {
        if (size_t(id) < columnOf.size() && columnOf[size_t(id)] >= 0)
            return columnOf[size_t(id)];
        if (size_t(id) >= columnOf.size())
            columnOf.resize(size_t(id) + 1, -1);
        columns.append(names[id]);
        return columnOf[size_t(id)] = int(columns.size() - 1);
    }
};

TStockPoster::TStockPoster(mv::Connection &conn, const QString &period) : m_conn(conn), m_names(std::make_unique<Names>()), m_period(period)
{
    m_names->kind = conn.kind();
}

TStockPoster::~TStockPoster() = default;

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

void TStockPoster::queue(TTotalsTable t, const int *spelled, const std::pair<int, double> *values, int count, bool create,
                         const TBatchDates *dates)
{
    const TableInfo &ti = info(t);
    Table &tab = table(t);
    if (!m_order.contains(t))
        m_order.append(t);
    KeyIds canon;
    for (int i = 0; i < tab.parts; ++i)
        canon.part[size_t(i)] = m_names->compared(ti.kinds[size_t(i)], spelled[i]);
    const int index = tab.keyIndex.add(canon);
    if (size_t(index) == tab.keys.size()) {
        Table::Key &added = tab.keys.emplace_back();
        added.canon = canon;
        for (int i = 0; i < tab.parts; ++i)
            added.given.part[size_t(i)] = spelled[i];
    }
    Table::Key &k = tab.keys[size_t(index)];
    if (create && !k.creates) {
        for (int i = 0; i < tab.parts; ++i)
            k.creating.part[size_t(i)] = spelled[i];
        k.creates = true;
    }
    Op op;
    op.key = index;
    op.create = create;
    op.first = int(tab.values.size());
    op.count = count;
    for (int i = 0; i < count; ++i)
        tab.values.emplace_back(tab.column(values[i].first, m_names->columns), values[i].second);
    if (dates && ti.dates) {
        op.dates = int(tab.dates.size());
        tab.dates.push_back(*dates);
    }
    tab.anyCreate = tab.anyCreate || create;
    tab.pending.push_back(op);
}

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

namespace {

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

TStockPoster::LineKey TStockPoster::Key(const TTotalsLine &line)
{
    LineKey k;
    for (int kind = 0; kind < pkKindCount; ++kind)
        k.part[kind] = m_names->intern(kind, partOf(line, kind));
    return k;
}

TStockPoster::LineKey TStockPoster::Key(const TTotalsLine &line, TTotalsTable t)
{
    const TableInfo &ti = info(t);
    LineKey k;
    std::fill(std::begin(k.part), std::end(k.part), -1);
    for (qsizetype i = 0; i < ti.keys.size(); ++i)
        k.part[ti.kinds[size_t(i)]] = m_names->intern(ti.kinds[size_t(i)], partOf(line, ti.kinds[size_t(i)]));
    return k;
}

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

void TStockPoster::Post(TTotalsTable t, const LineKey &key, const QString &pair, double quantity, double amount, const TBatchDates *dates)
{
    const auto c = pairIds(pair);
    const std::pair<int, double> values[] = {{c.first, quantity}, {c.second, amount}};
    queueLine(t, key, values, 2, true, dates);
}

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
    KeyIds key;
    const std::vector<std::pair<int, double>> *values;
    const TBatchDates *dates;
    size_t index;
};

} // namespace

namespace {

// A key column of the row a read stands on, as text; false for a null. A code is mostly
// plain ASCII: it is widened into buffer without a QString made; anything else is read as
// the connection reads a text, into other.
bool storedPart(const TNativeRead &q, int column, char16_t (&buffer)[64], QString &other, QStringView &text)
{
    const mv::NativeValue v = q.native(column);
    if (v.type == QMetaType::UnknownType)
        return false;
    if (v.type == QMetaType::QString && v.bytes.size() <= qsizetype(std::size(buffer))) {
        const char *bytes = v.bytes.data();
        const qsizetype n = v.bytes.size();
        qsizetype i = 0;
        for (; i < n && uchar(bytes[i]) < 0x80; ++i)
            buffer[i] = char16_t(bytes[i]);
        if (i == n) {
            text = QStringView(buffer, n);
            return true;
        }
    }
    other = v.type == QMetaType::QString ? QString::fromUtf8(v.bytes) : q.text(column);
    text = other;
    return true;
}

// A stored date as text, a row's the same as the row's before it in most tables: the text
// made for that one is shared.
struct DateReader {
    QByteArray bytes;
    QString text;
    bool read(const mv::NativeValue &v, QString &out)
    {
        if (v.type != QMetaType::QString)
            return false;
        if (v.bytes != bytes || text.isNull()) {
            bytes = v.bytes.toByteArray();
            text = QString::fromUtf8(v.bytes);
        }
        out = text;
        return true;
    }
};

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
            const bool server = conn.kind() != mv::DbKind::Jet;
            if (server && widths[0] == -2) {
                const QList<int> w = conn.textColumnWidths(name, {ti.keys[0], ti.keys[ti.scope]});
                widths[0] = w[0];
                widths[1] = w[1];
            }
            // The date, and the store room where it follows the date in the key, each where its
            // spellings can be ranged or listed (through the table's key or date index).
            QList<mv::KeyPart> parts{{ti.keys[0], mv::compareKey(names.text(pkDate, given.second), conn.kind()), widths[0]}};
            if (mv::keyPartListable(parts[0], conn.kind())) {
                const mv::KeyPart room{ti.keys[1], mv::compareKey(names.text(scopeKind, given.first), conn.kind()), widths[1]};
                if (ti.scope == 1 && mv::keyPartListable(room, conn.kind())) {
                    parts << room;
                    scopeHeld = true;
                }
                const mv::KeyRows rows = mv::listedKeyRows(parts, conn.kind());
                read.where = rows.where;
                read.values = rows.values;
                unit = unitOf(date, scope);
            }
        }
        if (!scopeHeld) {
            // On the file database most rows are spelled as the value is, and the exact
            // comparison before the database's own spares it working that one out for them.
            const QString &column = ti.keys[ti.scope];
            const QString value = names.text(scopeKind, given.first);
            if (unit != whole)
                read.where += QStringLiteral(" and ");
            if (conn.kind() == mv::DbKind::Jet) {
                read.where += QLatin1Char('(') + column + QStringLiteral("=? or ") + mv::textEquals(column) + QLatin1Char(')');
                read.values << value << value;
            } else {
                read.where += mv::textEquals(column);
                read.values << value;
            }
        }
        readNow.insert(unit);
        reads.push_back(std::move(read));
    }
    return reads;
}

void TStockPoster::loadStoredRows(Table &t)
{
    const TableInfo &ti = info(t.id);
    const int parts = t.parts;
    // The figures the postings add to, read afresh at every flush with the keys: a row they
    // would leave as it is need not be written at all, and a row they change is written once
    // with its figures as they end (see flushTable).
    t.figures.clear();
    t.plain.clear();
    t.storedDates.clear();
    for (Table::Stored &s : t.stored)
        s.slot = -1;
    t.figureColumns = int(t.columns.size());
    const int figureColumns = t.figureColumns;
    QStringList columns = ti.keys + t.columns;
    if (ti.dates)
        columns << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
    // The rows a flush works out are written by their place (see writeSettledInPlace and
    // writeSettledChecked).
    columns << mv::rowPlace(t.name, m_conn.kind());
    const bool server = m_conn.kind() != mv::DbKind::Jet;
    if (server)
        columns << t.name + QStringLiteral(".xmin");
    char16_t buffer[64];
    QString other;
    DateReader inDates, productionDates;
    // The stored rows of every scope value (store room, supplier; on a daily table, of a date)
    // the postings touch.
    int filled = 0;
    for (const ScopeRead &scope : t.scopeReads(*m_names, m_conn)) {
        // Straight from the database library, each value as the library holds it; nothing
        // else runs on the connection until its rows are read.
        TNativeRead q(m_conn,
                      QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + t.name
                          + QStringLiteral(" where ") + scope.where,
                      scope.values);
        while (q.next()) {
            // Only the rows of keys the postings touch: a store room holds many materials a
            // bill does not name. A part that compares equal to no part taken in is of none
            // of those keys, and is not taken in either.
            KeyIds spelled;
            KeyIds canon;
            bool wanted = true;
            for (int i = 0; i < parts && wanted; ++i) {
                const int kind = ti.kinds[size_t(i)];
                QStringView text;
                // A null key column compares equal to nothing, so such a row is never found.
                const int id = storedPart(q, i, buffer, other, text) ? m_names->internStored(kind, text) : -1;
                wanted = id >= 0;
                if (wanted) {
                    spelled.part[size_t(i)] = id;
                    canon.part[size_t(i)] = m_names->compared(kind, id);
                }
            }
            if (!wanted || t.keyIndex.find(canon) < 0)
                continue;
            const int row = t.storedBySpelling.add(spelled);
            if (size_t(row) == t.stored.size())
                t.stored.push_back({spelled, -1});
            t.stored[size_t(row)].slot = filled++;
            for (int c = 0; c < figureColumns; ++c) {
                // A figure that is no plain number is never worked out here (see flushTable).
                const mv::NativeValue figure = q.native(parts + c);
                const bool plain = figure.type == QMetaType::Double;
                t.figures.push_back(plain ? figure.real : 0);
                t.plain.push_back(plain);
            }
            if (ti.dates) {
                const int d = parts + figureColumns;
                StoredDates sd;
                sd.inText = inDates.read(q.native(d), sd.inDate);
                sd.productionText = productionDates.read(q.native(d + 1), sd.productionDate);
                const mv::NativeValue shelf = q.native(d + 2);
                sd.shelfWhole = shelf.type == QMetaType::Int || shelf.type == QMetaType::LongLong;
                sd.shelfLife = sd.shelfWhole ? shelf.integer : 0;
                t.storedDates.push_back(std::move(sd));
            }
            t.stored[size_t(row)].place = q.place(int(columns.size()) - (server ? 2 : 1));
            if (server)
                t.stored[size_t(row)].version = q.integer(int(columns.size()) - 1);
            // Listed once, at the first flush that reads it.
            t.appendRow(canon, row);
        }
    }
}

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

// Wide rounds: each key without a row gets it with all its postings added, many keys a
// statement. Where the transaction writes alone a row is inserted or added to; on the server
// a row another desktop has created meanwhile is left to the postings' chains: the indexes
// of those keys are returned.
QSet<size_t> TStockPoster::writeRound(Table &t, const std::vector<Creation> &round)
{
    const bool alone = m_conn.transactionsWriteAlone();
    QSet<size_t> missed;
    const TableInfo &ti = info(t.id);
    std::vector<Row> unsorted;
    unsorted.reserve(round.size());
    QList<int> columns;
    for (const Creation &c : round) {
        for (const auto &v : c.values)
            if (!columns.contains(v.first))
                columns.append(v.first);
        const int row = t.storedBySpelling.add(c.key->creating);
        if (size_t(row) == t.stored.size())
            t.stored.push_back({c.key->creating, -1});
        t.setRow(c.key->canon, row);
        unsorted.push_back({c.key->creating, &c.values, c.dates, c.index});
    }
    // One order of keys for every desktop, so two saves wait for each other rather than
    // lock each other out.
    std::vector<const Row *> rows;
    rows.reserve(unsorted.size());
    for (const Row &r : unsorted)
        rows.push_back(&r);
    std::sort(rows.begin(), rows.end(), [&](const Row *a, const Row *b) { return m_names->joinedLess(a->key, b->key, ti); });
    QStringList columnNames;
    for (int c : columns)
        columnNames.append(t.columns[c]);
    // On the server rows that would take more than one statement go as one stream, in the
    // order the statements below write them (a stream and its savepoint cost as many round
    // trips as two statements); where another desktop has created one of the keys since they
    // were read, the statements below write the others and leave that one to the chains.
    if (!alone && rows.size() > size_t(kRowsPerStatement) && TCopyRows::available(m_conn)) {
        QStringList copied = ti.keys + columnNames;
        if (ti.dates)
            copied << QStringLiteral("f_rkrq") << QStringLiteral("f_scrq") << QStringLiteral("f_bzq");
        const bool copiedAll = copyUnlessTaken(m_conn, t.name, copied, [&](TCopyRows &copy) {
            for (bool withDates : {false, true})
                for (const Row *r : rows) {
                    if ((r->dates != nullptr) != withDates)
                        continue;
                    for (qsizetype i = 0; i < ti.keys.size(); ++i)
                        copy.add(m_names->text(ti.kinds[size_t(i)], r->key.part[size_t(i)]));
                    for (int c : columns) {
                        double v = 0;
                        for (const auto &p : *r->values)
                            if (p.first == c)
                                v = p.second;
                        copy.add(v);
                    }
                    if (ti.dates) {
                        copy.add(r->dates ? r->dates->inDate : QString());
                        copy.add(r->dates ? r->dates->productionDate : QString());
                        copy.add(r->dates ? r->dates->shelfLife : 0);
                    }
                    copy.endRow();
                }
        });
        if (copiedAll)
            return missed;
    }
    for (bool withDates : {false, true}) {
        QList<const Row *> group;
        for (const Row *r : rows)
            if ((r->dates != nullptr) == withDates)
                group.append(r);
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
                m_names->bind(statement, r.key, ti);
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
            const KeyIndex inserted = m_names->keysOf(statement.execRows({}), ti);
            for (qsizetype i = from; i < from + n; ++i)
                if (inserted.find(group[i]->key) < 0)
                    missed.insert(group[i]->index);
        }
    }
    return missed;
}

// A run of postings to a row that is there, one entry of a chain update.
struct TStockPoster::Chain {
    KeyIds stored;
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

// A stored row with its figures as its postings leave them (columns in Table::columns) and
// the dates of the last posting that brings them.
struct TStockPoster::Settled {
    int row; // in Table::stored
    std::vector<std::pair<int, double>> figures;
    std::vector<double> before; // the figures as read, in the same order
    const TBatchDates *dated;
    size_t key;
    // Whether the other row writes the same columns, with or without dates: one statement
    // serves both.
    bool sameShape(const Settled &other) const
    {
        if ((dated != nullptr) != (other.dated != nullptr) || figures.size() != other.figures.size())
            return false;
        for (size_t i = 0; i < figures.size(); ++i)
            if (figures[i].first != other.figures[i].first)
                return false;
        return true;
    }
};

// Writes the rows' figures (and dates) as they end where another desktop may write meanwhile
// (the server): only where a row still holds the figures it was read with, to the bit; returns
// the rows another desktop has changed, which were not written.
QSet<int> TStockPoster::writeSettled(Table &t, std::vector<Settled> &rows)
{
    QSet<int> missed;
    if (rows.empty())
        return missed;
    const TableInfo &ti = info(t.id);
    std::sort(rows.begin(), rows.end(), [&](const Settled &a, const Settled &b) {
        return m_names->joinedLess(t.stored[size_t(a.row)].spelled, t.stored[size_t(b.row)].spelled, ti);
    });
    // Rows of one shape (the columns they write, with or without dates) share a statement;
    // most rows have the shape of the row before.
    std::vector<QList<const Settled *>> shapes;
    size_t current = 0;
    for (const Settled &r : rows) {
        if (shapes.empty() || !r.sameShape(*shapes[current].first())) {
            current = 0;
            while (current < shapes.size() && !r.sameShape(*shapes[current].first()))
                ++current;
            if (current == shapes.size())
                shapes.emplace_back();
        }
        shapes[current].append(&r);
    }
    for (const QList<const Settled *> &shape : shapes)
        missed.unite(writeSettledChecked(t, shape));
    return missed;
}

// On the server one statement writes every row of the shape, each value column as an array
// (unnest) joined to the table by the row's place as the load read it: a row is written only
// while its version there is the one read (the same place and the same transaction that made
// it; another desktop's change makes a new version, and a place freed is taken again only by
// a row another transaction makes) and it holds, to the bit, the figures it was read with; the
// rows written come back by their number in the arrays. The server would join many rows by
// hashing the whole table, once for every statement and in no order of keys, or look each up
// in the key's index; gone to straight by its place, each row is found in the order of the
// arrays, the one order of keys every desktop writes in, and as fast in a table of any size.
QSet<int> TStockPoster::writeSettledChecked(Table &t, const QList<const Settled *> &rows)
{
    QSet<int> missed;
    const Settled &first = *rows.first();
    QString name = QStringLiteral("checked:");
    for (const auto &f : first.figures)
        name += t.columns[f.first] + QLatin1Char(',');
    if (first.dated)
        name += QStringLiteral("+d");
    auto st = t.statements.find(name);
    if (st == t.statements.end()) {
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
        const QString sql = QStringLiteral("update ") + t.name + QStringLiteral(" set ") + sets.join(QLatin1Char(','))
                            + QStringLiteral(" from unnest(") + arrays.join(QLatin1Char(',')) + QStringLiteral(") with ordinality as v(")
                            + columns.join(QLatin1Char(',')) + QStringLiteral(",n) where ") + where.join(QStringLiteral(" and "))
                            + QStringLiteral(" returning v.n");
        st = t.statements.emplace(name, std::make_unique<TBulkStatement>(m_conn, sql)).first;
    }
    const size_t figures = first.figures.size();
    std::vector<TServerArray> values(2 + figures * 2 + (first.dated ? 3 : 0));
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
    TBulkStatement &statement = *st->second;
    for (const TServerArray &v : values)
        statement.add(v);
    // For this statement only, every way to the rows but by their place is turned off (the
    // server goes to a place given row by row since PostgreSQL 12), and the settings as they
    // were are put back after it, kept meanwhile in settings of the program's own: the
    // transaction's later statements are planned as the server would plan them. The three
    // statements go to the server at once.
    static const char *const kWays[] = {"enable_hashjoin", "enable_mergejoin", "enable_indexscan", "enable_bitmapscan", "enable_seqscan"};
    static const std::pair<QString, QString> kAround = [] {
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
    const bool several = rows.size() > 1;
    const QList<QStringList> returned = several ? statement.execRowsBetween(kAround.first, kAround.second)
                                                : statement.execRowsBetween(QString(), QString());
    std::vector<char> written(size_t(rows.size()), 0);
    for (const QStringList &w : returned) {
        // Numbered from 1 in the order of the arrays.
        const qsizetype n = w.value(0).toLongLong();
        if (n >= 1 && n <= rows.size())
            written[size_t(n - 1)] = 1;
    }
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!written[size_t(i)])
            missed.insert(rows[i]->row);
    return missed;
}

bool TStockPoster::writesInPlace() const
{
    return m_conn.transactionsWriteAlone() && m_conn.kind() == mv::DbKind::Jet;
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
    const TableInfo &ti = info(t.id);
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
    // The first stored row of each key, as found by the key.
    std::vector<int> found(keys.size(), -1);
    std::vector<std::vector<int>> stored(keys.size());
    std::vector<Creation> creating;
    // A key without a row read above gets it inserted with every posting of its key already
    // added, in their order, as the database would add them (the same double additions). On
    // the file database the transaction has held the write lock since it began, so no other
    // desktop creates it meanwhile; on the server one may, and then its row takes this
    // save's postings from the first that creates, as chains.
    for (size_t k = 0; k < keys.size(); ++k) {
        int i = start[k];
        const int end = start[k + 1];
        next[k] = i;
        found[k] = t.firstRow(keys[k].canon);
        if (found[k] >= 0)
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
                if (c.index == k) {
                    next[k] = c.firstOp;
                    found[k] = t.firstRow(keys[k].canon);
                }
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
    const int figureColumns = t.figureColumns;
    auto finalFigures = [&](int row, int from, int end, std::vector<std::pair<int, double>> &after, const TBatchDates *&dated) {
        after.clear();
        dated = nullptr;
        const int slot = t.stored[size_t(row)].slot;
        if (slot < 0)
            return false;
        const size_t base = size_t(slot) * size_t(figureColumns);
        for (int j = from; j < end; ++j) {
            const Op &op = ops[size_t(byKey[size_t(j)])];
            for (int v = op.first; v < op.first + op.count; ++v) {
                const auto &add = values[size_t(v)];
                if (add.first >= figureColumns)
                    return false;
                auto it = std::find_if(after.begin(), after.end(), [&](const auto &a) { return a.first == add.first; });
                if (it == after.end()) {
                    if (!t.plain[base + size_t(add.first)])
                        return false;
                    it = after.emplace(after.end(), add.first, t.figures[base + size_t(add.first)]);
                }
                it->second = it->second + add.second;
            }
            if (op.dates >= 0)
                dated = &dates[size_t(op.dates)];
        }
        return true;
    };
    // Whether the row holds the dates as the postings leave them, as values of their kind.
    auto datesAsIs = [&](int row, const TBatchDates *dated) {
        if (!dated)
            return true;
        const StoredDates &now = t.storedDates[size_t(t.stored[size_t(row)].slot)];
        return now.inText && now.inDate == dated->inDate && now.productionText && now.productionDate == dated->productionDate
               && now.shelfWhole && now.shelfLife == dated->shelfLife;
    };
    auto leftAsIs = [&](int row, const std::vector<std::pair<int, double>> &after, const TBatchDates *dated) {
        const int slot = t.stored[size_t(row)].slot;
        const size_t base = size_t(slot) * size_t(figureColumns);
        for (const auto &[column, figure] : after) {
            const double before = t.figures[base + size_t(column)];
            if (std::memcmp(&before, &figure, sizeof figure) != 0)
                return false;
        }
        return datesAsIs(row, dated);
    };
    std::vector<std::pair<int, double>> after;
    const TBatchDates *dated = nullptr;
    std::vector<Settled> settled;
    for (size_t k = 0; k < keys.size(); ++k) {
        if (next[k] >= start[k + 1])
            continue;
        for (int row = found[k]; row >= 0; row = t.stored[size_t(row)].next) {
            if (!finalFigures(row, next[k], start[k + 1], after, dated)) {
                stored[k].push_back(row);
                continue;
            }
            if (leftAsIs(row, after, dated))
                continue;
            const size_t base = size_t(t.stored[size_t(row)].slot) * size_t(figureColumns);
            // Dates the row holds already are not written again: a changed opening bill
            // brings the same dates with other figures.
            Settled r{row, after, {}, datesAsIs(row, dated) ? nullptr : dated, k};
            for (const auto &f : after)
                r.before.push_back(t.figures[base + size_t(f.first)]);
            settled.push_back(std::move(r));
        }
    }
    QSet<int> missed;
    if (writesInPlace())
        writeSettledInPlace(t, settled);
    else
        missed = writeSettled(t, settled);
    for (const Settled &r : settled)
        if (missed.contains(r.row))
            stored[r.key].push_back(r.row);
    for (size_t k = 0; k < keys.size(); ++k)
        if (stored[k].empty())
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
            for (int row : stored[k]) {
                const KeyIds &spelled = t.stored[size_t(row)].spelled;
                chains.push_back({spelled, &additions, dated, &shape});
            }
        }
        if (chains.empty())
            break;
        // One order of keys for every desktop, so two saves wait for each other rather than
        // lock each other out; rows of one shape share their statements.
        QList<const Chain *> sorted;
        for (const Chain &c : chains)
            sorted.append(&c);
        std::sort(sorted.begin(), sorted.end(),
                  [&](const Chain *a, const Chain *b) { return m_names->joinedLess(a->stored, b->stored, ti); });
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
