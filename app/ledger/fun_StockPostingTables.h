// What the files of the poster share: the shapes of the totals tables, the numbered key parts
// and column names, and the poster's tables of waiting postings and stored rows. Private to
// the ledger library: nothing outside app/ledger includes it.
#pragma once

#include "fun_StockPosting.h"
#include "fun_TotalsDecimals.h"

#include "BulkStatement.h"
#include "Database.h"
#include "NativeRead.h"
#include "TextForm.h"
#include "TextHash.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <list>
#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace posting {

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

// The shape of a totals table.
const TableInfo &info(TTotalsTable t);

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

inline size_t qHash(const KeyIds &k, size_t seed = 0) noexcept
{
    quint64 h = quint64(seed) ^ 0x9e3779b97f4a7c15ull;
    for (int p : k.part) {
        h = (h ^ quint64(quint32(p))) * 0x100000001b3ull;
        h ^= h >> 29;
    }
    return size_t(h);
}
// The hash of a text: a bill queues tens of thousands of postings.
inline size_t hashOf(QStringView text)
{
    return mv::textHash(text);
}

inline size_t hashOf(const KeyIds &k)
{
    return qHash(k);
}

inline bool same(const QString &a, QStringView b)
{
    return sameText(a, b);
}

inline bool same(const KeyIds &a, const KeyIds &b)
{
    return a == b;
}

inline QString stored(QStringView text)
{
    return text.toString();
}

inline const KeyIds &stored(const KeyIds &k)
{
    return k;
}

// Room in v for more values than it holds: at least half again what it has room for, so that
// room asked for again and again, a little more each time, is still made in few steps.
template <typename Vector>
void reserveMore(Vector &v, size_t more)
{
    const size_t needed = v.size() + more;
    if (needed > v.capacity())
        v.reserve(std::max(needed, v.capacity() + v.capacity() / 2));
}

// Values (texts, keys) by number in the order added, found by their hash. A slot holds the
// number with its hash: a stored row's parts are looked up among thousands of keys in no
// order the table's memory follows, and each look into another array costs a read from
// memory; only a slot whose hash matches has its value compared.
template <typename Value, typename View>
class Numbered {
public:
    // The number of the value; -1 where it was never added.
    int find(View v) const { return at(v, hashOf(v)); }
    // The number of the value, added where it is new (the next number).
    int add(View v)
    {
        return addMade(v, [&] { return stored(v); });
    }
    // The same, where the value to keep is at hand already (a text shared, not copied).
    int add(View v, const Value &value)
    {
        return addMade(v, [&] { return value; });
    }
    const Value &value(int id) const { return m_values[size_t(id)]; }
    int size() const { return int(m_values.size()); }
    // Room for n values in all.
    void reserve(size_t n)
    {
        reserveMore(m_values, n > m_values.size() ? n - m_values.size() : 0);
        if (n * 2 > m_slots.size())
            grow(n);
    }
    void clear()
    {
        m_values.clear();
        std::fill(m_slots.begin(), m_slots.end(), Slot{});
    }

private:
    template <typename Make>
    int addMade(View v, const Make &make)
    {
        const size_t h = hashOf(v);
        const int id = at(v, h);
        if (id >= 0)
            return id;
        if ((m_values.size() + 1) * 2 > m_slots.size())
            grow(m_values.size() + 1);
        m_values.push_back(make());
        place({quint32(h), int(m_values.size() - 1)});
        return int(m_values.size() - 1);
    }
    struct Slot {
        quint32 hash = 0; // the value's hash, its low bits
        int id = -1;      // -1 for a free slot
    };
    int at(View v, size_t h) const
    {
        if (m_slots.empty())
            return -1;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const Slot &slot = m_slots[i];
            if (slot.id < 0)
                return -1;
            if (slot.hash == quint32(h) && same(m_values[size_t(slot.id)], v))
                return slot.id;
        }
    }
    // The slot's place: where its hash falls, or the first free one after it. Only the low
    // bits of a hash pick the place, and the slots never outnumber 2^32.
    void place(Slot slot)
    {
        const size_t mask = m_slots.size() - 1;
        size_t i = slot.hash & mask;
        while (m_slots[i].id >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
    void grow(size_t n)
    {
        size_t size = std::max<size_t>(64, m_slots.size());
        while (size < n * 2)
            size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        for (const Slot &slot : old)
            if (slot.id >= 0)
                place(slot);
    }
    std::vector<Value> m_values;
    std::vector<Slot> m_slots; // a power of two
};

using TextIds = Numbered<QString, QStringView>;
using KeyIndex = Numbered<KeyIds, const KeyIds &>;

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

// What the read of stored rows keeps from row to row: a buffer for a key part in ASCII, the
// text of one that is not, the dates' texts and the next slot of figures.
struct TStoredRowReader {
    char16_t buffer[64];
    QString other;
    DateReader inDates, productionDates;
    int filled = 0;
    int lastKey = -1; // the waiting key the row before had
};

// A row a round creates, as its statement writes it.
struct TRoundRow {
    KeyIds key;
    const std::vector<std::pair<int, double>> *values;
    const TBatchDates *dates;
    size_t index;
};

} // namespace posting

using namespace posting;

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
    // How the database the keys go to puts texts in upper case (mv::compareKey).
    mv::TextCase textCase = mv::TextCase::ofFile();

    // The part's number where it is the one taken in last or the one after it: lines of a bill
    // come with the same date, store room, supplier one after another, and a bill's lines and
    // the totals rows they first made come in the same order of materials, which were taken in
    // in that order. -1 for any other; a part found so is the last from then on.
    static int followingId(Pool &p, QStringView part)
    {
        if (p.lastId < 0)
            return -1;
        if (sameText(p.spellings.value(p.lastId), part))
            return p.lastId;
        if (p.lastId + 1 < p.spellings.size() && sameText(p.spellings.value(p.lastId + 1), part))
            return ++p.lastId;
        return -1;
    }
    int intern(int kind, QStringView part)
    {
        Pool &p = pools[kind];
        if (const int id = followingId(p, part); id >= 0)
            return id;
        // A part is taken in as the database stores it (mv::storedText): the row it makes, and
        // the stored row it must find again, hold that form, not the text as given. Only a
        // text in the stored form can be one taken in before, so the part found last is
        // looked at first as it stands.
        if (!mv::isStoredForm(part)) {
            const QString stored = mv::storedText(part.toString());
            return intern(kind, stored);
        }
        const int id = p.spellings.add(part);
        if (size_t(id) == p.compared.size())
            p.compared.push_back(comparedId(p, id));
        p.lastId = id;
        return id;
    }
    // The number of the key spelling id compares as: the comparison of the database (trailing
    // blanks ignored, each character as its upper() makes it). Most codes are their own
    // compared form (digits, capitals), which then shares the text.
    int comparedId(Pool &p, int id)
    {
        const QString &spelling = p.spellings.value(id);
        const bool own = (spelling.isEmpty() || spelling.back() != u' ') && textCase.keeps(spelling);
        const QString compared = own ? spelling : mv::compareKey(spelling, textCase);
        return p.comparedKeys.add(compared, compared);
    }
    // The parts taken in compared as another database compares them: a poster takes in parts
    // taken in for another connection (TStockKeyParts) by its own connection's case.
    void compareBy(const mv::TextCase &other)
    {
        if (other == textCase)
            return;
        textCase = other;
        for (Pool &p : pools) {
            p.comparedKeys.clear();
            p.compared.clear();
            for (int id = 0; id < p.spellings.size(); ++id)
                p.compared.push_back(comparedId(p, id));
        }
    }
    // The number of a key part read from a stored row, taken in where it is new; -1 where it
    // compares equal to no part taken in: no key the postings touch has it then, and it is
    // not taken in.
    int internStored(int kind, QStringView part)
    {
        Pool &p = pools[kind];
        if (const int id = followingId(p, part); id >= 0)
            return id;
        const int id = p.spellings.find(part);
        if (id < 0)
            return p.comparedKeys.find(mv::compareKey(part.toString(), textCase)) < 0 ? -1 : intern(kind, part);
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
    // The number of the key as compared, found first as the one after the key found last:
    // lines and stored rows mostly come in the order their keys were first met. -1 where it
    // has none; last is then left as it was.
    int keyAfter(const KeyIds &canon, int &last) const
    {
        for (int guess : {last + 1, last})
            if (guess >= 0 && size_t(guess) < keys.size() && keys[size_t(guess)].canon == canon)
                return last = guess;
        const int found = keyIndex.find(canon);
        if (found >= 0)
            last = found;
        return found;
    }
    int lastQueued = -1; // the key queue() met last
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

    // The decimals of each column (its place in columns), as the flush under way writes them.
    std::vector<int> places;
    void placeColumns()
    {
        places.clear();
        for (const QString &c : std::as_const(columns))
            places.push_back(DecimalsOf(TotalsColumnKind(c)));
    }
    // A figure of the column as it is written: at the column's decimals.
    double written(int column, double figure) const { return RoundToPlaces(figure, places[size_t(column)]); }
    // An expression (a sum in the database) as a figure of the column is written.
    QString writtenSql(mv::Connection &conn, int column, const QString &expression) const
    {
        return RoundedTotal(conn, expression, TotalsColumnKind(columns[column]));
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

// A row a round creates: the key as given, its additions and its dates.
struct TStockPoster::Creation {
    const Table::Key *key;
    std::vector<std::pair<int, double>> values;
    const TBatchDates *dates;
    size_t index; // the key's
    int firstOp;  // the posting that creates the row, in the key's postings
};

// A run of postings to a row that is there, one entry of a chain update.
struct TStockPoster::Chain {
    KeyIds stored;
    const std::vector<std::pair<int, std::vector<double>>> *additions; // per column, in the order they are made
    const TBatchDates *dated;                                          // the dates of the last posting that brings them
    const QString *shape;
};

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

struct TStockPoster::SettledShapes {
    std::vector<QList<const Settled *>> rows;      // each shape's rows, in the order they are written
    std::vector<std::vector<TServerArray>> values; // each shape's statement values
};

// The flush of one table (flushLoaded): the waiting postings by key, then what becomes of each
// key's row, step by step; and the steps of the read and the writes it makes, each short. A
// friend of the poster.
struct TTableFlush {
    TTableFlush(TStockPoster &poster, TStockPoster::Table &t);

    // What becomes of each key's row, worked out from the rows read without the connection:
    // the rows to create and the stored rows to write with their figures as they end (and, for
    // the server's checked writes, the statements' values). Then those writes, and the chains.
    void plan(bool checkedWrites);
    void write();

    // The read (fun_StockPostingRead).
    static QStringList storedColumns(const TStockPoster::Table &t, mv::DbKind kind);
    static bool wantedKey(TStockPoster::Names &names, const TStockPoster::Table &t, const TNativeRead &q, TStoredRowReader &reader,
                          KeyIds &spelled, KeyIds &canon);
    static void readFigures(TStockPoster::Table &t, const TNativeRead &q, TStoredRowReader &reader);
    static void readStoredRow(TStockPoster::Names &names, TStockPoster::Table &t, const TNativeRead &q, int width, bool server,
                              TStoredRowReader &reader);
    // The writes (fun_StockPostingWrite).
    static std::vector<TRoundRow> roundRows(TStockPoster::Table &t, const std::vector<TStockPoster::Creation> &round, QList<int> &columns);
    static bool copyRound(TStockPoster &poster, TStockPoster::Table &t, const std::vector<const TRoundRow *> &rows,
                          const QList<int> &columns, const QStringList &columnNames);
    static TBulkStatement &roundStatement(TStockPoster &poster, TStockPoster::Table &t, const QStringList &columnNames, bool withDates,
                                          qsizetype n);
    static void insertRound(TStockPoster &poster, TStockPoster::Table &t, const std::vector<const TRoundRow *> &rows,
                            const QList<int> &columns, const QStringList &columnNames, QSet<size_t> &missed);
    static TBulkStatement &checkedStatement(TStockPoster &poster, TStockPoster::Table &t, const TStockPoster::Settled &first);

private:
    const TStockPoster::Op &op(int i) const { return ops[size_t(byKey[size_t(i)])]; }
    bool creation(size_t k, int &i, TStockPoster::Creation &c) const;
    bool finalFigures(int row, int from, int end, std::vector<std::pair<int, double>> &after, const TBatchDates *&dated) const;
    bool datesAsIs(int row, const TBatchDates *dated) const;
    bool leftAsIs(int row, const std::vector<std::pair<int, double>> &after, const TBatchDates *dated) const;
    void writeChains(const std::list<TStockPoster::Chain> &chains);
    // The stored rows of key k from its next posting on: written with their figures as they
    // end (into settled), or in chains.
    void settleKey(size_t k, std::vector<TStockPoster::Settled> &settled);
    bool chainPass();

    TStockPoster &poster;
    TStockPoster::Table &t;
    std::vector<TStockPoster::Op> ops;
    std::vector<TStockPoster::Table::Key> keys;
    std::vector<std::pair<int, double>> values;
    std::vector<TBatchDates> dates;
    std::vector<int> start; // the postings of key k are byKey[start[k]] .. byKey[start[k + 1] - 1]
    std::vector<int> byKey;
    std::vector<int> next;                 // each key's first posting still to write
    std::vector<int> found;                // each key's first stored row, as found by the key
    std::vector<std::vector<int>> chained; // each key's stored rows that take the rest in chains
    std::vector<TStockPoster::Creation> creating;
    std::vector<TStockPoster::Settled> settled;
    TStockPoster::SettledShapes shapes;          // worked out by plan() for the checked writes
    std::vector<std::pair<int, double>> scratch; // a row's figures as they end, one key after another
};
