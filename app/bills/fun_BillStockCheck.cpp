// The one stock check of every change of stock (the bill saves, changes and deletes, opening
// stock, the confirmation of an in-store bill): what a stored bill took or gave by store room,
// material and batch, against what the lines take, quantity and value. Before a bill save's
// transaction on the stock as this check reads it then, and inside the change's transaction
// under the stock locks on the stock as it stands there. Every refusal's words are made here.
#include "fun_BillSaveSteps.h"

#include "Database.h"
#include "NativeRead.h"
#include "RowFlag.h"
#include "fun_BillLedger.h"
#include "fun_DecimalKind.h"
#include "fun_StockLineKinds.h"
#include "fun_StockQuery.h"
#include "TextCase.h"
#include "var_GlobeUnit.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace billsave;

QString GeneralNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

bool StockCovers(double available, double quantity)
{
    return RoundTo(available, DecimalKind::Quantity) >= RoundTo(quantity, DecimalKind::Quantity);
}

namespace {

// A figure of a refusal as its kind's decimals give it: what a sum of lines carries beyond them
// (0.00999999999999998) is not the user's figure, and a figure rounded to nothing is 0, not -0.
QString figureText(double value, DecimalKind kind)
{
    return GeneralNumberText(RoundTo(value, kind) + 0.0);
}

} // namespace

QString StockRefusalMessage(const QString &material, double available, double quantity, const QString &word, const QString &ending,
                            const QString *position)
{
    const QString where = position ? QStringLiteral("在仓位“") + *position + QStringLiteral("”") : QString();
    return QStringLiteral("材料“") + material + QStringLiteral("”") + where + QStringLiteral("的库存数量为")
           + figureText(available, DecimalKind::Quantity) + QStringLiteral(" 小于") + word + QStringLiteral("数量")
           + figureText(quantity, DecimalKind::Quantity) + QStringLiteral("，") + ending + QStringLiteral("！");
}

void TStockCheckNet::add(const QString &key, const TStockCheckLine &line)
{
    const auto found = m_lineOf.constFind(key);
    if (found == m_lineOf.constEnd()) {
        m_lineOf.insert(key, m_check.lines.size());
        m_check.lines.append(line);
        return;
    }
    TStockCheckLine &l = m_check.lines[*found];
    l.quantity = RoundTo(l.quantity + line.quantity, DecimalKind::Quantity);
    l.amount = RoundTo(l.amount + line.amount, DecimalKind::Amount);
}

bool StockLineJudged(const TStockCheckLine &line)
{
    const double q = RoundTo(line.quantity, DecimalKind::Quantity);
    const double a = RoundTo(line.amount, DecimalKind::Amount);
    // A check's line takes what is positive: one that gives quantity (below zero) is the goods'
    // own unless it takes value with it.
    if (q < 0)
        return a > 0;
    return q > 0 || a != 0;
}

namespace {

// Whether a line lowers its stock, quantity or value: its value refused in the words of the
// check's kind ("减少后", "出库后"), as the stock its lines find.
bool lowersStock(const TStockCheckLine &line)
{
    return line.quantity > 0 || (RoundTo(line.quantity, DecimalKind::Quantity) == 0 && RoundTo(line.amount, DecimalKind::Amount) > 0);
}

} // namespace

bool StockValueSound(double quantity, double amount)
{
    const double q = RoundTo(quantity, DecimalKind::Quantity);
    const double a = RoundTo(amount, DecimalKind::Amount);
    if (q == 0)
        return a == 0 || g_bZeroStockBalance;
    return q > 0 ? a >= 0 : a <= 0;
}

namespace {

// How far a stock is from sound: the value that stands against its quantity; 0 when sound.
double valueAgainstQuantity(double quantity, double amount)
{
    return StockValueSound(quantity, amount) ? 0 : std::fabs(RoundTo(amount, DecimalKind::Amount));
}

// Whether a stock left at leftQuantity and leftAmount has more value against its quantity
// than at quantity and amount. A stock unsound already (from before this rule, or made so by
// a loss) may be brought nearer to sound, or taken from at its own cost, but never pushed
// further.
bool furtherFromSound(double leftQuantity, double leftAmount, double quantity, double amount)
{
    return valueAgainstQuantity(leftQuantity, leftAmount) > valueAgainstQuantity(quantity, amount);
}

} // namespace

QString StockValueMessage(const QString &material, double quantity, double amount, const QString &after, double leftQuantity,
                          double leftAmount, const QString &ending)
{
    return QStringLiteral("材料“") + material + QStringLiteral("”的库存数量为") + figureText(quantity, DecimalKind::Quantity)
           + QStringLiteral("、金额为") + figureText(amount, DecimalKind::Amount) + QStringLiteral("，") + after
           + QStringLiteral("库存数量将为") + figureText(leftQuantity, DecimalKind::Quantity) + QStringLiteral("、金额将为")
           + figureText(leftAmount, DecimalKind::Amount) + QStringLiteral("，") + ending + QStringLiteral("！");
}

QString OutStoreValueEnding()
{
    return g_bEditOutPrice ? QStringLiteral("请重新输入单价或金额") : QStringLiteral("请重新输入数量");
}

std::optional<QString> StockValueRefusal(const QString &material, double onHand, double onHandAmount, double quantity, double amount)
{
    const double q = RoundTo(onHand, DecimalKind::Quantity);
    const double a = RoundTo(onHandAmount, DecimalKind::Amount);
    const double left = RoundTo(q - quantity, DecimalKind::Quantity);
    const double leftAmount = RoundTo(a - amount, DecimalKind::Amount);
    if (!furtherFromSound(left, leftAmount, q, a))
        return std::nullopt;
    return StockValueMessage(material, q, a, QStringLiteral("出库后"), left, leftAmount, OutStoreValueEnding());
}

namespace {

unsigned codeUnit(QByteArrayView text, qsizetype i)
{
    return static_cast<unsigned char>(text[i]);
}

unsigned codeUnit(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

// A key's parts one after another, each after its length (two units, the high half first): no
// part's characters can be read as the end of one part and the start of the next, whatever they
// are (U+001F among them, which an import or a package may bring).
void appendLength(QChar *&out, qsizetype length)
{
    *out++ = QChar(char16_t(quint32(length) >> 16));
    *out++ = QChar(char16_t(quint32(length) & 0xffff));
}

// The key of spellings (UTF-8 bytes or a string) as StockCreditKey gives it, made in one
// piece where they are ASCII (codes mostly are): trailing blanks dropped, each character as
// the database's upper() makes it, where that is one unit. False for anything else.
template <class Text>
bool asciiCreditKey(const mv::TextCase &textCase, Text store, Text material, Text batch, bool withBatch, QString &key)
{
    // Written in place at its longest, then cut to what was written.
    key.resize(store.size() + material.size() + (withBatch ? batch.size() : 0) + 6);
    QChar *out = key.data();
    const Text parts[3] = {store, material, withBatch ? batch : Text()};
    for (const Text &part : parts) {
        qsizetype end = part.size();
        while (end > 0 && codeUnit(part, end - 1) == ' ')
            --end;
        appendLength(out, end);
        for (qsizetype i = 0; i < end; ++i) {
            const unsigned c = codeUnit(part, i);
            // A NUL is not stored (mv::storedText): such a text takes the long way.
            const char16_t upper = c >= 0x80 || c == 0 ? 0 : textCase.upperOfAscii(char16_t(c));
            if (!upper)
                return false;
            *out++ = QChar(upper);
        }
    }
    key.truncate(out - key.constData());
    return true;
}

} // namespace

QString StockCreditKey(const mv::TextCase &textCase, const QString &store, const QString &material, const QString &batch, bool withBatch)
{
    if (QString key; asciiCreditKey<QStringView>(textCase, store, material, batch, withBatch, key))
        return key;
    const QString parts[3] = {mv::compareKey(store, textCase), mv::compareKey(material, textCase),
                              withBatch ? mv::compareKey(batch, textCase) : QString()};
    QString key(parts[0].size() + parts[1].size() + parts[2].size() + 6, Qt::Uninitialized);
    QChar *out = key.data();
    for (const QString &part : parts) {
        appendLength(out, part.size());
        out = std::copy(part.cbegin(), part.cend(), out);
    }
    return key;
}

QString StockPositionKey(const mv::TextCase &textCase, const QString &store, const QString &position, const QString &material,
                         const QString &batch, bool withBatch)
{
    const QString p = mv::compareKey(position, textCase);
    QString key = StockCreditKey(textCase, store, material, batch, withBatch);
    QChar length[2];
    QChar *out = length;
    appendLength(out, p.size());
    return key.append(length, 2).append(p);
}

namespace {

// Each side of a stored row of a line table: the columns of the store room and position its
// figures reached, the figures, and the sign they were taken there with (+1 where the row took
// from the side's stock, -1 where it gave).
struct TTakeSide {
    QString store, position, quantity, amount;
    double sign;
    bool operator==(const TTakeSide &) const = default;
};
// How the stored rows of a line table reached the stock, as the ledger's entries of the table
// say (StockHoldingKindsOf): their sides, and which rows did (counted: a line of an in-store
// bill awaiting confirmation has not).
struct TTakeShape {
    QList<TTakeSide> sides;
    TStockLineKind counted;
    // The rows that count, as a condition to add to a read of the live rows; empty for all.
    QString where() const
    {
        const QString condition = counted.condition();
        return condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition;
    }
    // What a read of the rows selects, after f_clbm and f_pc: each side's store room, position,
    // quantity and amount.
    QStringList sideColumns() const
    {
        QStringList columns;
        for (const TTakeSide &side : sides)
            columns << side.store << side.position << side.quantity << side.amount;
        return columns;
    }
};
TTakeShape takeShape(const QString &suffix)
{
    const QList<TStockLineKind> kinds = StockHoldingKindsOf(suffix);
    if (kinds.isEmpty())
        throw mv::DbError(QStringLiteral("“%1”不是单据明细表").arg(suffix));
    TTakeShape shape;
    shape.counted = kinds.constFirst();
    for (const TStockLineKind &k : kinds) {
        const TTakeSide side{k.storeColumn, k.positionColumn, k.quantityColumn, k.amountColumn, -double(k.gives)};
        if (!shape.sides.contains(side))
            shape.sides.append(side);
    }
    // A profit-and-loss bill's two entries, its losses and its surpluses, part its rows by the
    // sign of f_sl, and a row of no quantity is in neither. The check counts every row all the
    // same: the bill's save posts a row of value alone (a surplus or a loss by the sign of its
    // amount, QueueProfitLossPosting) and its change or delete takes it back, so what the row
    // gave is in the stock the check reads.
    if (shape.counted.rows == TStockLineKind::Loss || shape.counted.rows == TStockLineKind::Surplus)
        shape.counted.rows = TStockLineKind::Every;
    // The side that takes first: the stored rows' keys are numbered as met, and of several
    // refusals the first key's is told; a move's is that of the store room it takes from.
    std::stable_sort(shape.sides.begin(), shape.sides.end(), [](const TTakeSide &a, const TTakeSide &b) { return a.sign > b.sign; });
    return shape;
}

// Which rows of a stored bill read already reached the stock: those its table's shape counts
// and, where the read holds every row of the number (the opening stock's, whose deleted rows
// stay beside its live ones), the live ones, as a read of the live rows finds them.
class TCountedRows {
public:
    TCountedRows(const TTakeShape &shape, const TStoredBill &stored)
        : m_kind(shape.counted), m_rows(stored.rows), m_state(column(stored, shape.counted.stateColumn())),
          m_live(stored.everyRow ? column(stored, QStringLiteral("f_scbz")) : -1)
    {
    }
    static int column(const TStoredBill &stored, const QString &name)
    {
        return name.isEmpty() ? -1 : int(stored.columns.indexOf(name, Qt::CaseInsensitive));
    }
    bool operator()(qsizetype r) const
    {
        if (m_live >= 0 && (m_rows.isNull(r, m_live) || m_rows.text(r, m_live) != QLatin1String(MV_ROW_LIVE)))
            return false;
        return m_state < 0 || m_kind.counts(m_rows.isNull(r, m_state) ? QVariant() : QVariant(m_rows.text(r, m_state)));
    }

private:
    const TStockLineKind &m_kind;
    const TNativeRows &m_rows;
    int m_state, m_live;
};

// The keys of store room, material and batch a check meets (StockCreditKey), numbered as
// met. A bill names a few thousand keys over thousands of lines: each spelling's key is
// worked out once, and the check adds up by number.
class TCreditKeys {
public:
    TCreditKeys(const mv::TextCase &textCase, bool withBatch) : m_case(textCase), m_withBatch(withBatch) {}
    int of(const QString &key)
    {
        // One look-up: a key not met yet is added at 0 and then given its number (plus one).
        int &id = m_ids[key];
        if (id == 0) {
            m_keys.push_back(key);
            id = int(m_keys.size());
        }
        return id - 1;
    }
    int of(const QString &store, const QString &material, const QString &batch)
    {
        m_spelling.resize(0);
        m_spelling.append('w');
        for (const QString *part : {&store, &material, &batch})
            spell(QByteArrayView(reinterpret_cast<const char *>(part->utf16()), part->size() * qsizetype(sizeof(QChar))));
        return spelt([&] { return StockCreditKey(m_case, store, material, batch, m_withBatch); });
    }
    // The same of stored texts (UTF-8) that stay where they are while the keys are used (the
    // rows read); text gives them as strings for a spelling not met yet. A spelling met before
    // is found by its bytes where they lie, without a copy.
    template <class Text>
    int of(QByteArrayView store, QByteArrayView material, QByteArrayView batch, const Text &text)
    {
        const TBytesSpelling spelling{{store, material, batch}, qHashMulti(0, store, material, batch), -1};
        if (m_bytesSlots.size() < 2 * (m_bytesSpellings.size() + 1))
            growBytesSlots(2 * (m_bytesSpellings.size() + 1));
        const std::size_t mask = m_bytesSlots.size() - 1;
        std::size_t slot = spelling.hash & mask;
        for (; m_bytesSlots[slot] >= 0; slot = (slot + 1) & mask) {
            const TBytesSpelling &met = m_bytesSpellings[std::size_t(m_bytesSlots[slot])];
            if (met.hash == spelling.hash && met.parts[0] == store && met.parts[1] == material && met.parts[2] == batch)
                return met.id;
        }
        QString key;
        if (!asciiCreditKey<QByteArrayView>(m_case, store, material, batch, m_withBatch, key))
            key = StockCreditKey(m_case, text(0), text(1), text(2), m_withBatch);
        m_bytesSlots[slot] = int(m_bytesSpellings.size());
        m_bytesSpellings.push_back(spelling);
        return m_bytesSpellings.back().id = of(key);
    }
    const QString &key(int id) const { return m_keys[id]; }
    int size() const { return int(m_keys.size()); }
    bool withBatch() const { return m_withBatch; }
    // Room for that many more spellings of stored bytes, so the tables are not grown step by step.
    void reserve(qsizetype spellings)
    {
        m_ids.reserve(m_ids.size() + spellings);
        m_keys.reserve(m_keys.size() + std::size_t(spellings));
        m_bytesSpellings.reserve(m_bytesSpellings.size() + std::size_t(spellings));
        growBytesSlots(2 * m_bytesSpellings.capacity());
    }

private:
    // A spelling of stored bytes met, and its key.
    struct TBytesSpelling {
        QByteArrayView parts[3];
        std::size_t hash;
        int id;
    };
    // At least that many slots (a power of two), each spelling in its own.
    void growBytesSlots(std::size_t atLeast)
    {
        std::size_t n = 16;
        while (n < atLeast)
            n *= 2;
        if (n <= m_bytesSlots.size())
            return;
        m_bytesSlots.assign(n, -1);
        for (std::size_t i = 0; i < m_bytesSpellings.size(); ++i) {
            std::size_t slot = m_bytesSpellings[i].hash & (n - 1);
            while (m_bytesSlots[slot] >= 0)
                slot = (slot + 1) & (n - 1);
            m_bytesSlots[slot] = int(i);
        }
    }
    void spell(QByteArrayView part)
    {
        const qsizetype size = part.size();
        m_spelling.append(reinterpret_cast<const char *>(&size), sizeof size);
        m_spelling.append(part);
    }
    template <class Key>
    int spelt(const Key &key)
    {
        const auto it = m_spelt.constFind(m_spelling);
        if (it != m_spelt.cend())
            return *it;
        const int id = of(key());
        m_spelt.insert(m_spelling, id);
        return id;
    }
    mv::TextCase m_case;
    bool m_withBatch;
    QHash<QString, int> m_ids; // a key's number plus one
    std::vector<QString> m_keys;
    QByteArray m_spelling; // of the spelling looked up
    QHash<QByteArray, int> m_spelt;
    std::vector<TBytesSpelling> m_bytesSpellings;
    std::vector<int> m_bytesSlots; // open addressing over m_bytesSpellings, -1 where free
};

// What a stored bill took (or gave) by key, numbered by its keys, each key's sum added in the
// order of the rows. Read from the stored rows it also knows the key each row took under on
// each side, so a line that names what its stored row named finds its key at once.
struct TStoredTakes {
    TStoredTakes(const mv::TextCase &textCase, bool withBatch) : keys(textCase, withBatch) {}
    TStoredTakes(const mv::TextCase &textCase, bool withBatch, const QHash<QString, TStockTake> &taken) : keys(textCase, withBatch)
    {
        for (auto it = taken.cbegin(); it != taken.cend(); ++it) {
            keys.of(it.key());
            takes.append(*it);
        }
    }
    // The key row r took under on a side where the line names the same store room, material
    // and (with batch accounting) batch; -1 where there is none.
    int keyOfRow(qsizetype r, const TStockCheckLine &line) const
    {
        if (!rows || r >= rows->size())
            return -1;
        for (int side = 0; side < int(stores.size()); ++side) {
            const int id = rowKeys[std::size_t(r * qsizetype(stores.size()) + side)];
            if (id >= 0 && sameSpelling(r, stores[side], line.store) && sameSpelling(r, material, line.material)
                && (!keys.withBatch() || sameSpelling(r, batch, line.batch)))
                return id;
        }
        return -1;
    }
    bool sameSpelling(qsizetype r, int column, const QString &text) const;
    // What key id took, its texts (store room, material, batch) made on the first ask: a check
    // mostly needs none of them.
    const TStockTake &take(int id)
    {
        TStockTake &t = takes[id];
        if (std::size_t(id) < namedAt.size() && namedAt[std::size_t(id)].row >= 0) {
            const TNamedAt at = std::exchange(namedAt[std::size_t(id)], {});
            t.store = rows->text(at.row, stores[std::size_t(at.side)]);
            t.material = rows->text(at.row, material);
            t.batch = keys.withBatch() ? rows->text(at.row, batch) : QString();
        }
        return t;
    }

    TCreditKeys keys;
    QList<TStockTake> takes; // by key, the texts of those the rows gave made by take()
    const TNativeRows *rows = nullptr;
    std::vector<int> stores; // the columns of the sides' store rooms
    int material = -1, batch = -1;
    std::vector<int> rowKeys; // by row and side
    // The row and side that gives a key's texts: the first whose material is not empty, else
    // the last.
    struct TNamedAt {
        qsizetype row = -1;
        int side = 0;
        bool named = false;
    };
    std::vector<TNamedAt> namedAt; // by key
};

// Adds what one stored row took: text and real give f_clbm, f_pc, then the sides' columns
// (TTakeShape::sideColumns).
template <class Text, class Real>
void addTakes(QHash<QString, TStockTake> &taken, const mv::TextCase &textCase, const QList<TTakeSide> &sides, bool withBatch,
              const Text &text, const Real &real)
{
    for (int i = 0; i < sides.size(); ++i) {
        const QString store = text(2 + 4 * i);
        TStockTake &t = taken[StockCreditKey(textCase, store, text(0), text(1), withBatch)];
        if (t.material.isEmpty()) {
            t.store = store;
            t.material = text(0);
            t.batch = withBatch ? text(1) : QString();
        }
        t.quantity += sides[i].sign * real(4 + 4 * i);
        t.amount += sides[i].sign * real(5 + 4 * i);
    }
}

// The live rows of the number that reached the stock, f_clbm, f_pc and the sides' columns.
QSqlQuery readTakingRows(mv::Connection &conn, const TTakeShape &shape, const QString &suffix, const QString &number)
{
    return conn.query(QStringLiteral("select f_clbm,f_pc,") + shape.sideColumns().join(QLatin1Char(',')) + QStringLiteral(" from ")
                          + mv::periodTable(g_sCurPeriod, suffix) + QStringLiteral(" where ") + mv::liveBillRows() + shape.where(),
                      {number});
}

} // namespace

QHash<QString, TStockTake> StoredBillTakes(mv::Connection &conn, const QString &suffix, const QString &number, bool withBatch)
{
    const TTakeShape shape = takeShape(suffix);
    QHash<QString, TStockTake> taken;
    QSqlQuery q = readTakingRows(conn, shape, suffix, number);
    while (q.next())
        addTakes(
            taken, conn.textCase(), shape.sides, withBatch, [&q](int i) { return q.value(i).toString(); },
            [&q](int i) { return q.value(i).toDouble(); });
    return taken;
}

namespace {

bool TStoredTakes::sameSpelling(qsizetype r, int column, const QString &text) const
{
    return rows->type(r, column) == QMetaType::QString && sameText(rows->at(r, column).bytes, text);
}

// leftOut: rows of the stored bill the check leaves out (StockRefusalLocked), or null.
TStoredTakes storedTakes(const mv::TextCase &textCase, const QString &suffix, const TStoredBill &stored, bool withBatch,
                         const std::vector<bool> *leftOut = nullptr)
{
    const TTakeShape shape = takeShape(suffix);
    const QList<TTakeSide> &sides = shape.sides;
    auto column = [&](const QString &name) { return TCountedRows::column(stored, name); };
    TStoredTakes t(textCase, withBatch);
    t.rows = &stored.rows;
    t.material = column(QStringLiteral("f_clbm"));
    t.batch = column(QStringLiteral("f_pc"));
    std::vector<int> quantity, amount;
    for (const TTakeSide &side : sides) {
        t.stores.push_back(column(side.store));
        quantity.push_back(column(side.quantity));
        amount.push_back(column(side.amount));
    }
    const TCountedRows counted(shape, stored);
    const TNativeRows &rows = stored.rows;
    t.rowKeys.assign(std::size_t(rows.size() * sides.size()), -1);
    t.keys.reserve(rows.size() * sides.size());
    t.takes.reserve(rows.size() * sides.size());
    t.namedAt.reserve(std::size_t(rows.size() * sides.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if (leftOut && (*leftOut)[std::size_t(r)])
            continue;
        if (!counted(r))
            continue;
        for (int side = 0; side < sides.size(); ++side) {
            const int parts[3] = {t.stores[std::size_t(side)], t.material, t.batch};
            int id = -1;
            if (rows.type(r, parts[0]) == QMetaType::QString && rows.type(r, parts[1]) == QMetaType::QString
                && rows.type(r, parts[2]) == QMetaType::QString) {
                id = t.keys.of(rows.at(r, parts[0]).bytes, rows.at(r, parts[1]).bytes, rows.at(r, parts[2]).bytes,
                               [&](int part) { return rows.text(r, parts[part]); });
            } else {
                id = t.keys.of(StockCreditKey(textCase, rows.text(r, parts[0]), rows.text(r, parts[1]), rows.text(r, parts[2]), withBatch));
            }
            t.rowKeys[std::size_t(r * sides.size() + side)] = id;
            if (id == t.takes.size()) {
                t.takes.append(TStockTake{});
                t.namedAt.emplace_back();
            }
            TStoredTakes::TNamedAt &at = t.namedAt[std::size_t(id)];
            if (!at.named)
                at = {r, side,
                      rows.type(r, parts[1]) == QMetaType::QString ? rows.at(r, parts[1]).bytes.size() > 0
                                                                   : !rows.text(r, parts[1]).isEmpty()};
            t.takes[id].quantity += sides[side].sign * rows.real(r, quantity[std::size_t(side)]);
            if (amount[std::size_t(side)] >= 0)
                t.takes[id].amount += sides[side].sign * rows.real(r, amount[std::size_t(side)]);
        }
    }
    return t;
}

} // namespace

QHash<QString, TStockTake> StoredBillTakes(const mv::TextCase &textCase, const QString &suffix, const TStoredBill &stored, bool withBatch)
{
    TStoredTakes t = storedTakes(textCase, suffix, stored, withBatch);
    QHash<QString, TStockTake> taken;
    taken.reserve(t.takes.size());
    for (int id = 0; id < t.takes.size(); ++id)
        taken.insert(t.keys.key(id), t.take(id));
    return taken;
}

namespace {

// The name a message gives a material no line of the bill names.
QString materialName(mv::Connection &conn, const QString &code)
{
    const QString name = conn.scalar(QStringLiteral("select f_clmc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clda"))
                                         + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_clbm")),
                                     {code})
                             .toString();
    return name.isEmpty() ? code : name;
}

// What a change is called in its refusals: a save gives back less than it gave ("减少", "保存后",
// "不能保存"; a line taking more than there is "不能开单"), another change by its action
// (TStockCheck::action: "导入后", "不能导入"), a delete takes everything back ("删除", "删除后",
// "不能删除").
struct TChangeWords {
    QString reduction;  // the quantity refused: "…小于<reduction>数量…"
    QString after;      // the value refused where no line takes: "…，<after>库存数量将为…"
    QString ending;     // every refusal's but a line's quantity
    QString lineEnding; // a line taking more than there is: "…小于<word>数量…，<lineEnding>！"
};
TChangeWords saveWords(const TStockCheck &check)
{
    if (!check.action.isEmpty()) {
        const QString ending = QStringLiteral("不能") + check.action;
        return {QStringLiteral("减少"), check.action + QStringLiteral("后"), ending, ending};
    }
    return {QStringLiteral("减少"), QStringLiteral("保存后"), QStringLiteral("不能保存"), QStringLiteral("不能开单")};
}
TChangeWords deleteWords()
{
    return {QStringLiteral("删除"), QStringLiteral("删除后"), QStringLiteral("不能删除"), QStringLiteral("不能删除")};
}

// What is there for the lines of a check besides what is on hand, by key: what the stored
// bill took, then what the lines give, each added in that order; and what the lines take
// there together, quantity and value. The keys are the stored bill's, and the lines' after
// them.
struct TStockNet {
    TStockNet(const TStockCheck &check, TStoredTakes &stored) : keys(stored.keys), stored(&stored), check(&check)
    {
        grow();
        for (int id = 0; id < stored.takes.size(); ++id)
            given[std::size_t(id)] += stored.takes[id].quantity;
        lineKey.reserve(std::size_t(check.lines.size()));
        for (qsizetype i = 0; i < check.lines.size(); ++i) {
            const TStockCheckLine &l = check.lines[i];
            // A line mostly names what the stored row in its place named.
            int id = stored.keyOfRow(i, l);
            if (id < 0)
                id = keys.of(l.store, l.material, l.batch);
            lineKey.push_back(id);
            grow();
            lastLine[std::size_t(id)] = i;
        }
        for (qsizetype i = 0; i < check.lines.size(); ++i) {
            const TStockCheckLine &l = check.lines[i];
            const std::size_t key = std::size_t(lineKey[std::size_t(i)]);
            if (l.quantity < 0)
                given[key] -= l.quantity;
            linesQuantity[key] += l.quantity;
            linesAmount[key] += l.amount;
            taking[key] = taking[key] || l.quantity > 0;
            lowering[key] = lowering[key] || lowersStock(l);
            // A line judged on its own has its stock judged whole for value, never for quantity
            // where it takes none, whatever the other lines of its stock give.
            judgedLine[key] = judgedLine[key] || StockLineJudged(l);
        }
    }
    void grow()
    {
        const std::size_t n = std::size_t(keys.size());
        given.resize(n, 0.0);
        lastLine.resize(n, -1);
        linesQuantity.resize(n, 0.0);
        linesAmount.resize(n, 0.0);
        taking.resize(n, false);
        lowering.resize(n, false);
        judgedLine.resize(n, false);
    }
    // What the stored bill took at key, or null where it took nothing there.
    const TStockTake *storedAt(int key) const { return key < stored->takes.size() ? &stored->take(key) : nullptr; }
    // The store room, material and batch of a key: as the stored bill named them, else as its
    // last line does.
    TStockTake where(int key) const
    {
        const TStockTake *s = storedAt(key);
        TStockTake w = s ? *s : TStockTake{};
        const TStockCheckLine *line = lastLine[std::size_t(key)] >= 0 ? &check->lines[lastLine[std::size_t(key)]] : nullptr;
        if (w.material.isEmpty() && line)
            w = {line->store, line->material, g_bBatch ? line->batch : QString(), 0, 0};
        return w;
    }
    // The material's name in a message: as the key's last line names it, else as stored.
    QString name(mv::Connection &conn, int key) const
    {
        const qsizetype last = lastLine[std::size_t(key)];
        if (last >= 0 && !check->lines[last].name.isEmpty())
            return check->lines[last].name;
        return materialName(conn, where(key).material);
    }
    // What the change takes of the key's stock, net of what the stored bill took there: none
    // (to the decimals) leaves the stock as it is.
    bool changes(int key) const
    {
        const TStockTake *s = storedAt(key);
        return RoundTo(linesQuantity[std::size_t(key)] - (s ? s->quantity : 0), DecimalKind::Quantity) != 0
               || RoundTo(linesAmount[std::size_t(key)] - (s ? s->amount : 0), DecimalKind::Amount) != 0;
    }
    // Where the change gives back less than the stored bill gave and no line takes: what is on
    // hand must cover it.
    bool reduces(int key) const { return given[std::size_t(key)] < 0 && !taking[std::size_t(key)]; }
    // Whether the change's values are judged at key: every key the change alters where the
    // check asks for values, else those where a line is judged (StockLineJudged).
    bool judgesValue(int key) const { return (check->value || judgedLine[std::size_t(key)]) && changes(key); }

    TCreditKeys &keys;
    TStoredTakes *stored;
    const TStockCheck *check;
    std::vector<int> lineKey;                       // each line's key
    std::vector<double> given;                      // by key
    std::vector<qsizetype> lastLine;                // the last line of the key, by key
    std::vector<double> linesQuantity, linesAmount; // what the lines take together, by key
    std::vector<bool> taking;                       // whether a line takes quantity there, by key
    std::vector<bool> lowering;                     // whether a line takes quantity or value there, by key
    std::vector<bool> judgedLine;                   // whether a line there is judged on its own, by key
};

// With store positions in use the totals keep stock by position, and a line takes from its
// own: what a position holds is judged as a store room's quantity is (the value stays the
// store room's). A position's stock by its key (StockPositionKey), what a stored bill took there,
// and what the lines take and give.
struct TPositionTake {
    QString store, position, material, batch;
    double quantity = 0;
};
using TPositionTakes = QHash<QString, TPositionTake>;

// Adds what one stored row took at the positions of its sides: text and real give f_clbm,
// f_pc, then the sides' columns (TTakeShape::sideColumns).
template <class Text, class Real>
void addPositionTakes(TPositionTakes &taken, const mv::TextCase &textCase, const QList<TTakeSide> &sides, bool withBatch, const Text &text,
                      const Real &real)
{
    for (int i = 0; i < sides.size(); ++i) {
        const QString store = text(2 + 4 * i);
        const QString position = text(3 + 4 * i);
        TPositionTake &t = taken[StockPositionKey(textCase, store, position, text(0), text(1), withBatch)];
        if (t.material.isEmpty())
            t = {store, position, text(0), withBatch ? text(1) : QString(), t.quantity};
        t.quantity += sides[i].sign * real(4 + 4 * i);
    }
}

// What the stored bill of the number took by position, read from its live rows.
TPositionTakes positionTakesOf(mv::Connection &conn, const QString &suffix, const QString &number)
{
    const TTakeShape shape = takeShape(suffix);
    TPositionTakes taken;
    QSqlQuery q = readTakingRows(conn, shape, suffix, number);
    while (q.next())
        addPositionTakes(
            taken, conn.textCase(), shape.sides, g_bBatch, [&q](int i) { return q.value(i).toString(); },
            [&q](int i) { return q.value(i).toDouble(); });
    return taken;
}

// The same of the rows read already under the bill lock.
TPositionTakes positionTakesOf(const mv::TextCase &textCase, const QString &suffix, const TStoredBill &stored,
                               const std::vector<bool> *leftOut = nullptr)
{
    const TTakeShape shape = takeShape(suffix);
    std::vector<int> columns;
    for (const QString &name : QStringList{QStringLiteral("f_clbm"), QStringLiteral("f_pc")} + shape.sideColumns())
        columns.push_back(TCountedRows::column(stored, name));
    const TCountedRows counted(shape, stored);
    TPositionTakes taken;
    const TNativeRows &rows = stored.rows;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        if ((leftOut && (*leftOut)[std::size_t(r)]) || !counted(r))
            continue;
        addPositionTakes(
            taken, textCase, shape.sides, g_bBatch,
            [&](int i) { return columns[std::size_t(i)] >= 0 ? rows.text(r, columns[std::size_t(i)]) : QString(); },
            [&](int i) { return rows.real(r, columns[std::size_t(i)]); });
    }
    return taken;
}

// The stored bill's takes by position, read only where the check judges positions.
using TPositionTakesOf = std::function<TPositionTakes()>;

// What is there for the lines at each position besides what the position holds: what the
// stored bill took there, and what the lines give; the keys in the order met.
struct TPositionNet {
    TPositionNet(const mv::TextCase &textCase, const TStockCheck &check, const TPositionTakes &stored)
    {
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            meet(it.key(), *it);
            given[it.key()] += it->quantity;
        }
        for (const TStockCheckLine &l : check.lines) {
            const QString key = StockPositionKey(textCase, l.store, l.position, l.material, l.batch, g_bBatch);
            meet(key, {l.store, l.position, l.material, g_bBatch ? l.batch : QString(), 0});
            lineKey.push_back(key);
            if (l.quantity < 0)
                given[key] -= l.quantity;
            if (l.quantity > 0)
                taking.insert(key);
        }
    }
    void meet(const QString &key, const TPositionTake &texts)
    {
        if (!where.contains(key)) {
            where.insert(key, texts);
            order.append(key);
        }
    }
    // Where the change gives back less than the stored bill gave and no line takes.
    bool reduces(const QString &key) const { return given.value(key) < 0 && !taking.contains(key); }
    // Whether a position is judged: a line takes there, or the change gives back less.
    bool judged(const QString &key) const { return taking.contains(key) || reduces(key); }

    TPositionTakes where;
    QHash<QString, double> given;
    QSet<QString> taking;
    QStringList order;
    std::vector<QString> lineKey;
};

// The quantity check at the positions, as stockShortfall makes it at the store rooms.
std::optional<QString> positionShortfall(mv::Connection &conn, const TStockCheck &check, const TPositionNet &net, const TChangeWords &words)
{
    QHash<QString, double> held;
    const auto onHand = [&](const QString &key) {
        const auto it = held.constFind(key);
        if (it != held.cend())
            return *it;
        const TPositionTake &w = net.where[key];
        return *held.insert(key, GetPositionStockQuantity(conn, g_bBatch, w.store, w.position, w.material, w.batch));
    };
    QHash<QString, double> taken;
    for (qsizetype i = 0; i < check.lines.size(); ++i) {
        const TStockCheckLine &l = check.lines[i];
        if (l.quantity <= 0)
            continue;
        const QString &key = net.lineKey[std::size_t(i)];
        const double available = onHand(key) + net.given.value(key) - taken.value(key);
        if (!StockCovers(available, l.quantity))
            return StockRefusalMessage(l.name.isEmpty() ? materialName(conn, l.material) : l.name, available, l.quantity, check.word,
                                       words.lineEnding, &l.position);
        taken[key] += l.quantity;
    }
    for (const QString &key : net.order) {
        if (!net.reduces(key))
            continue;
        const TPositionTake &w = net.where[key];
        const double need = -net.given.value(key);
        if (!StockCovers(onHand(key), need))
            return StockRefusalMessage(materialName(conn, w.material), onHand(key), need, words.reduction, words.ending, &w.position);
    }
    return std::nullopt;
}

// The first line whose quantity exceeds what is there for it: on hand (onHandOf, given the
// line and its key), plus what the stored bill took of the same store room, material and
// (with batch accounting) batch, plus what the lines give there, less what the lines before
// it take there: its message. A stored quantity counts only for the store room, material and
// batch it was stored under: a line changed to another material or store room gets no credit
// from it.
// Then every key no line takes from where the stored bill gave more than the lines give:
// refused when what is on hand there (keyOnHand, given the key's store room and the key) would
// go below zero, in the change's words.
std::optional<QString> stockShortfall(mv::Connection &conn, const TStockCheck &check, const TStockNet &net,
                                      const std::function<double(const TStockCheckLine &, const QString &key)> &onHandOf,
                                      const std::function<double(const TStockTake &, const QString &key)> &keyOnHand,
                                      const TChangeWords &words)
{
    std::vector<double> taken(net.given.size(), 0.0);
    for (qsizetype i = 0; i < check.lines.size(); ++i) {
        const TStockCheckLine &l = check.lines[i];
        if (l.quantity <= 0)
            continue;
        const int key = net.lineKey[std::size_t(i)];
        const double available = onHandOf(l, net.keys.key(key)) + net.given[key] - taken[key];
        if (!StockCovers(available, l.quantity))
            return StockRefusalMessage(l.name.isEmpty() ? materialName(conn, l.material) : l.name, available, l.quantity, check.word,
                                       words.lineEnding);
        taken[key] += l.quantity;
    }
    for (int key = 0; key < net.keys.size(); ++key) {
        if (!net.reduces(key))
            continue;
        const double onHand = keyOnHand(net.where(key), net.keys.key(key));
        if (!StockCovers(onHand, -net.given[key]))
            return StockRefusalMessage(net.name(conn, key), onHand, -net.given[key], words.reduction, words.ending);
    }
    return std::nullopt;
}

// What is on hand by key (StockCreditKey), from the totals: each store room read once, when
// a key of it is first asked for (a bill has one or two), not each line on its own. Where the
// keys to be asked for were named first (expect) and they are few materials of a store room,
// only those are read (a key of another material is then none): a change of one line of a
// long bill reads one material, not the thousands a store room holds.
class TStoreStock {
public:
    explicit TStoreStock(mv::Connection &conn) : m_conn(conn) {}
    // A key of the store room and material will be asked for.
    void expect(const QString &store, const QString &material)
    {
        TExpected &e = m_expected[mv::compareKey(store, m_conn.textCase())];
        if (!e.whole && !e.keys.contains(mv::compareKey(material, m_conn.textCase()))) {
            e.keys.insert(mv::compareKey(material, m_conn.textCase()));
            e.materials << material;
            e.whole = e.materials.size() > kFewMaterials;
        }
    }
    TStockOnHand onHand(const QString &store, const QString &key)
    {
        const QString room = mv::compareKey(store, m_conn.textCase());
        auto it = m_stores.find(room);
        if (it == m_stores.end()) {
            const auto expected = m_expected.constFind(room);
            const bool few = expected != m_expected.cend() && !expected->whole;
            it = m_stores.insert(room, GetStoreStockFigures(m_conn, g_bBatch, store, few ? &expected->materials : nullptr));
        }
        return it->value(key);
    }

private:
    // Past so many materials a store room is read whole.
    static constexpr qsizetype kFewMaterials = 64;
    struct TExpected {
        QSet<QString> keys;
        QStringList materials;
        bool whole = false;
    };
    mv::Connection &m_conn;
    QHash<QString, TExpected> m_expected;
    QHash<QString, QHash<QString, TStockOnHand>> m_stores;
};

// The value check: every key the change alters (in the order the lines first meet them, then
// the stored bill's), its stock left (on hand, plus what the stored bill took there, less what
// the lines take) against the stock as it stands. Where a line takes, the message names the
// stock as the lines find it (on hand plus what the stored bill took), as the quantity's
// does, in the words of the check's kind; elsewhere the stock as it stands, in the change's
// words.
std::optional<QString> valueShortfall(mv::Connection &conn, const TStockCheck &check, const TStockNet &net, TStoreStock &stock,
                                      const TChangeWords &words)
{
    std::vector<int> order;
    order.reserve(std::size_t(net.keys.size()));
    std::vector<bool> met(std::size_t(net.keys.size()), false);
    const auto meet = [&](int key) {
        if (!met[std::size_t(key)]) {
            met[std::size_t(key)] = true;
            order.push_back(key);
        }
    };
    for (int key : net.lineKey)
        meet(key);
    for (int key = 0; key < net.keys.size(); ++key)
        meet(key);
    for (int key : order) {
        if (!net.judgesValue(key))
            continue;
        const TStockOnHand now = stock.onHand(net.where(key).store, net.keys.key(key));
        const TStockTake *stored = net.storedAt(key);
        const TStockOnHand found{now.quantity + (stored ? stored->quantity : 0), now.amount + (stored ? stored->amount : 0)};
        const double leftQuantity = RoundTo(found.quantity - net.linesQuantity[std::size_t(key)], DecimalKind::Quantity);
        const double leftAmount = RoundTo(found.amount - net.linesAmount[std::size_t(key)], DecimalKind::Amount);
        if (!furtherFromSound(leftQuantity, leftAmount, now.quantity, now.amount))
            continue;
        if (net.lowering[std::size_t(key)])
            return StockValueMessage(net.name(conn, key), found.quantity, found.amount, check.word + QStringLiteral("后"), leftQuantity,
                                     leftAmount, check.valueEnding.isEmpty() ? words.ending : check.valueEnding);
        return StockValueMessage(net.name(conn, key), now.quantity, now.amount, words.after, leftQuantity, leftAmount, words.ending);
    }
    return std::nullopt;
}

// Whether any line of the check is judged on its own, whatever the check asks.
bool anyJudgedLine(const TStockCheck &check)
{
    return std::any_of(check.lines.cbegin(), check.lines.cend(), StockLineJudged);
}

// Whether a check has anything to judge before its keys are made: a line judged, a stored
// bill that took or gave, or values to judge.
bool mayRefuse(const TStockCheck &check, const TStoredTakes &stored, bool quantities)
{
    if (check.value || anyJudgedLine(check))
        return !check.lines.isEmpty() || !stored.takes.isEmpty();
    return quantities && !stored.takes.isEmpty();
}

// The check of a change against the stock: the quantities unless negative stock is allowed,
// then the values where the check asks. Only the keys it judges are read (and, with lock,
// locked first): those a line takes from or the change gives back less at (quantities), and
// those whose quantity or value the change alters (values). With lock, in the change's
// transaction under the bill lock: the stock locks are taken before the stock is read, so a
// second desktop changing the same stock waits until this change has ended, and the stock on
// hand is as it stands now (what every change before has committed). The stored bill's own
// posting is still in the totals here (its take-back waits for the new postings), so what it
// took counts back, and what it gave is taken away.
std::optional<QString> stockRefusal(mv::Connection &conn, const TStockCheck &check, TStoredTakes &stored, bool lock,
                                    const TChangeWords &words, const TPositionTakesOf &storedPositions)
{
    const bool quantities = !g_bNegativeStock;
    if (!mayRefuse(check, stored, quantities))
        return std::nullopt;
    const TStockNet net(check, stored);
    std::vector<bool> judged(std::size_t(net.keys.size()), false);
    bool any = false;
    for (int key = 0; key < net.keys.size(); ++key) {
        judged[std::size_t(key)] = (quantities && (net.taking[std::size_t(key)] || net.reduces(key))) || net.judgesValue(key);
        any = any || judged[std::size_t(key)];
    }
    // With positions in use, the quantities at each position as well, under the locks of
    // their store rooms' stock.
    std::optional<TPositionNet> positions;
    if (quantities && g_bUsePosition && check.byPosition) {
        positions.emplace(conn.textCase(), check, storedPositions ? storedPositions() : TPositionTakes());
        any = any
              || std::any_of(positions->order.cbegin(), positions->order.cend(), [&](const QString &k) { return positions->judged(k); });
    }
    if (!any)
        return std::nullopt;
    // One spelling a key: the locks are those of the keys as the database compares them. The
    // file database takes none (its transaction holds the write lock).
    const bool locks = lock && !conn.transactionsWriteAlone();
    QList<TStockLockKey> lockKeys;
    TStoreStock stock(conn);
    for (int key = 0; key < net.keys.size(); ++key)
        if (judged[std::size_t(key)]) {
            const TStockTake w = net.where(key);
            if (locks)
                lockKeys.append({w.store, w.material, w.batch});
            stock.expect(w.store, w.material);
        }
    if (positions && locks)
        for (const QString &key : positions->order)
            if (positions->judged(key)) {
                const TPositionTake &w = positions->where[key];
                lockKeys.append({w.store, w.material, w.batch});
            }
    if (locks)
        LockStocks(conn, g_sCurPeriod, lockKeys);
    if (quantities) {
        std::optional<QString> refusal = stockShortfall(
            conn, check, net, [&](const TStockCheckLine &l, const QString &key) { return stock.onHand(l.store, key).quantity; },
            [&](const TStockTake &t, const QString &key) { return stock.onHand(t.store, key).quantity; }, words);
        if (refusal)
            return refusal;
        if (positions)
            if (std::optional<QString> refusal = positionShortfall(conn, check, *positions, words))
                return refusal;
    }
    return valueShortfall(conn, check, net, stock, words);
}

TStoredTakes takesOf(mv::Connection &conn, const QString &suffix, const TStoredBill *stored, const std::vector<bool> *leftOut = nullptr)
{
    return stored ? storedTakes(conn.textCase(), suffix, *stored, g_bBatch, leftOut) : TStoredTakes(conn.textCase(), g_bBatch);
}

// A delete judges what taking the whole bill back leaves, the value too, and with positions
// in use what each position is left.
TStockCheck deleteCheck()
{
    TStockCheck none;
    none.value = true;
    none.byPosition = true;
    return none;
}

} // namespace

namespace billsave {

void checkStockLocked(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TStoredBill *bill)
{
    if (std::optional<QString> refusal = StockRefusalLocked(conn, check, suffix, bill))
        throw TStockRefused(*refusal);
}

} // namespace billsave

std::optional<QString> StockRefusalLocked(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TStoredBill *stored,
                                          const std::vector<bool> *leftOut)
{
    if (leftOut && stored && leftOut->size() != std::size_t(stored->rows.size()))
        leftOut = nullptr;
    TStoredTakes takes = takesOf(conn, suffix, stored, leftOut);
    return stockRefusal(conn, check, takes, true, saveWords(check),
                        [&] { return stored ? positionTakesOf(conn.textCase(), suffix, *stored, leftOut) : TPositionTakes(); });
}

bool StockLineOnlyGives(double quantity, double amount)
{
    TStockCheckLine line;
    line.quantity = quantity;
    line.amount = amount;
    return !lowersStock(line) && !StockLineJudged(line);
}

std::optional<QString> StockRefusalOfDelete(mv::Connection &conn, const QString &suffix, const QString &number)
{
    TStoredTakes stored(conn.textCase(), g_bBatch, StoredBillTakes(conn, suffix, number, g_bBatch));
    return stockRefusal(conn, deleteCheck(), stored, true, deleteWords(), [&] { return positionTakesOf(conn, suffix, number); });
}

std::optional<QString> StockRefusalOfDelete(mv::Connection &conn, const QString &suffix, const TStoredBill &stored)
{
    TStoredTakes takes = takesOf(conn, suffix, &stored);
    return stockRefusal(conn, deleteCheck(), takes, true, deleteWords(), [&] { return positionTakesOf(conn.textCase(), suffix, stored); });
}

TServiceResult CheckBillStock(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TBillEditState &edit,
                              const QString &lineTableMessage)
{
    if (g_bNegativeStock && !check.value && !anyJudgedLine(check))
        return TServiceResult::done();
    try {
        const QHash<QString, TStockTake> stored = edit.editing ? StoredBillTakes(conn, suffix, edit.storedNumber, g_bBatch)
                                                               : QHash<QString, TStockTake>();
        TStoredTakes takes(conn.textCase(), g_bBatch, stored);
        // The stock as it stands, read here for every key the check judges, never a figure a
        // line holds (a line called up and left as it was holds none).
        const std::optional<QString> refusal = stockRefusal(conn, check, takes, false, saveWords(check), [&] {
            return edit.editing ? positionTakesOf(conn, suffix, edit.storedNumber) : TPositionTakes();
        });
        if (!refusal)
            return TServiceResult::done();
        // A stored bill another desktop changed since the window loaded it is told so before
        // any other refusal: the save finds that out under the bill's lock.
        if (edit.editing && !edit.stamp.isEmpty()
            && mv::liveBillStamp(conn, mv::periodTable(g_sCurPeriod, suffix), edit.storedNumber) != edit.stamp)
            return TServiceResult::done();
        return TServiceResult::refused(*refusal);
    } catch (const mv::DbError &) {
        return TServiceResult::failed(lineTableMessage);
    }
}
