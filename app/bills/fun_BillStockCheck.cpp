// The stock check of the bill save: what a stored bill took or gave by store room, material
// and batch, against what the lines take; before the save on the stock the window read, and
// inside it under the stock locks on the stock as it stands now.
#include "fun_BillSaveSteps.h"

#include "Database.h"
#include "NativeRead.h"
#include "fun_BillLedger.h"
#include "fun_DecimalKind.h"
#include "fun_StockQuery.h"
#include "var_GlobeUnit.h"

#include <QHash>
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

QString StockRefusalMessage(const QString &material, double available, double quantity, const QString &word, const QString &ending)
{
    return QStringLiteral("材料“") + material + QStringLiteral("”的库存数量为") + GeneralNumberText(available) + QStringLiteral(" 小于")
           + word + QStringLiteral("数量") + GeneralNumberText(quantity) + QStringLiteral("，") + ending + QStringLiteral("！");
}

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

} // namespace

std::optional<QString> StockValueRefusal(const QString &material, double onHand, double onHandAmount, double quantity, double amount)
{
    const double q = RoundTo(onHand, DecimalKind::Quantity);
    const double a = RoundTo(onHandAmount, DecimalKind::Amount);
    const double left = RoundTo(q - quantity, DecimalKind::Quantity);
    const double leftAmount = RoundTo(a - amount, DecimalKind::Amount);
    // A stock unsound already (from before this rule, or made so by a loss) may be brought
    // nearer to sound, or issued at its own cost, but never pushed further.
    if (valueAgainstQuantity(left, leftAmount) <= valueAgainstQuantity(q, a))
        return std::nullopt;
    return QStringLiteral("材料“") + material + QStringLiteral("”的库存数量为") + GeneralNumberText(q) + QStringLiteral("、金额为")
           + GeneralNumberText(a) + QStringLiteral("，出库后库存数量将为") + GeneralNumberText(left) + QStringLiteral("、金额将为")
           + GeneralNumberText(leftAmount)
           + (g_bEditOutPrice ? QStringLiteral("，请重新输入单价或金额！") : QStringLiteral("，请重新输入数量！"));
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

namespace {

// Each side of a stored row of the kind: the store room column and the sign of f_bzsl taken
// there; a line of an in-store bill awaiting confirmation has not reached the stock.
struct TTakeSide {
    const char *store;
    double sign;
};
QList<TTakeSide> takeSides(const QString &suffix)
{
    const QString kind = suffix.toLower();
    if (kind == QLatin1String("_clyk"))
        return {{"f_ycck", 1}, {"f_yrck", -1}};
    if (kind == QLatin1String("_clrk") || kind == QLatin1String("_clsy"))
        return {{"f_ckbm", -1}};
    return {{"f_ckbm", 1}};
}

// The value a stored row took with its quantity.
const char *amountColumn(const QString &suffix)
{
    return suffix.toLower() == QLatin1String("_clck") ? "f_cb" : "f_je";
}

bool awaitsConfirmation(const QString &suffix)
{
    return suffix.toLower() == QLatin1String("_clrk");
}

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
    TStoredTakes(mv::DbKind kind, bool withBatch) : keys(kind, withBatch) {}
    TStoredTakes(mv::DbKind kind, bool withBatch, const QHash<QString, TStockTake> &taken) : keys(kind, withBatch)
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

// Adds what one stored row took: text and real give f_clbm, f_pc, f_bzsl, its amount, then
// the sides' store rooms.
template <class Text, class Real>
void addTakes(QHash<QString, TStockTake> &taken, mv::DbKind kind, const QList<TTakeSide> &sides, bool withBatch, const Text &text,
              const Real &real)
{
    for (int i = 0; i < sides.size(); ++i) {
        const QString store = text(4 + i);
        TStockTake &t = taken[StockCreditKey(kind, store, text(0), text(1), withBatch)];
        if (t.material.isEmpty()) {
            t.store = store;
            t.material = text(0);
            t.batch = withBatch ? text(1) : QString();
        }
        t.quantity += sides[i].sign * real(2);
        t.amount += sides[i].sign * real(3);
    }
}

} // namespace

QHash<QString, TStockTake> StoredBillTakes(mv::Connection &conn, const QString &suffix, const QString &number, bool withBatch)
{
    const QList<TTakeSide> sides = takeSides(suffix);
    QStringList stores;
    for (const TTakeSide &side : sides)
        stores << QString::fromLatin1(side.store);
    const QString posted = awaitsConfirmation(suffix) ? QStringLiteral(" and (f_qrbz<>'1' or f_qrbz is null)") : QString();
    QHash<QString, TStockTake> taken;
    QSqlQuery q = conn.query(QStringLiteral("select f_clbm,f_pc,f_bzsl,") + QLatin1String(amountColumn(suffix)) + QLatin1Char(',')
                                 + stores.join(QLatin1Char(',')) + QStringLiteral(" from ") + mv::periodTable(g_sCurPeriod, suffix)
                                 + QStringLiteral(" where ") + mv::liveBillRows() + posted,
                             {number});
    while (q.next())
        addTakes(
            taken, conn.kind(), sides, withBatch, [&q](int i) { return q.value(i).toString(); },
            [&q](int i) { return q.value(i).toDouble(); });
    return taken;
}

namespace {

bool TStoredTakes::sameSpelling(qsizetype r, int column, const QString &text) const
{
    return rows->type(r, column) == QMetaType::QString && sameText(rows->at(r, column).bytes, text);
}

TStoredTakes storedTakes(mv::DbKind kind, const QString &suffix, const TStoredBill &stored, bool withBatch)
{
    const QList<TTakeSide> sides = takeSides(suffix);
    auto column = [&](const char *name) { return int(stored.columns.indexOf(QLatin1String(name), Qt::CaseInsensitive)); };
    TStoredTakes t(kind, withBatch);
    t.rows = &stored.rows;
    t.material = column("f_clbm");
    t.batch = column("f_pc");
    for (const TTakeSide &side : sides)
        t.stores.push_back(column(side.store));
    const int quantity = column("f_bzsl");
    const int amount = column(amountColumn(suffix));
    const int state = awaitsConfirmation(suffix) ? column("f_qrbz") : -1;
    const TNativeRows &rows = stored.rows;
    t.rowKeys.assign(std::size_t(rows.size() * sides.size()), -1);
    t.keys.reserve(rows.size() * sides.size());
    t.takes.reserve(rows.size() * sides.size());
    t.namedAt.reserve(std::size_t(rows.size() * sides.size()));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        // As the read of the stored rows compares it: f_qrbz<>'1' or f_qrbz is null.
        if (state >= 0 && !rows.isNull(r, state) && rows.text(r, state) == QLatin1String("1"))
            continue;
        for (int side = 0; side < sides.size(); ++side) {
            const int parts[3] = {t.stores[std::size_t(side)], t.material, t.batch};
            int id = -1;
            if (rows.type(r, parts[0]) == QMetaType::QString && rows.type(r, parts[1]) == QMetaType::QString
                && rows.type(r, parts[2]) == QMetaType::QString) {
                id = t.keys.of(rows.at(r, parts[0]).bytes, rows.at(r, parts[1]).bytes, rows.at(r, parts[2]).bytes,
                               [&](int part) { return rows.text(r, parts[part]); });
            } else {
                id = t.keys.of(StockCreditKey(kind, rows.text(r, parts[0]), rows.text(r, parts[1]), rows.text(r, parts[2]), withBatch));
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
            t.takes[id].quantity += sides[side].sign * rows.real(r, quantity);
            if (amount >= 0)
                t.takes[id].amount += sides[side].sign * rows.real(r, amount);
        }
    }
    return t;
}

} // namespace

QHash<QString, TStockTake> StoredBillTakes(mv::DbKind kind, const QString &suffix, const TStoredBill &stored, bool withBatch)
{
    TStoredTakes t = storedTakes(kind, suffix, stored, withBatch);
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

// What a reduction is called in its message: a change gives back less than it gave, a delete
// takes everything back.
struct TReductionWords {
    QString word;
    QString ending;
};

// What is there for the lines of a check besides what is on hand, by key: what the stored
// bill took, then what the lines give, each added in that order. The keys are the stored
// bill's, and the lines' after them.
struct TStockNet {
    TStockNet(const TStockCheck &check, TStoredTakes &stored) : keys(stored.keys), stored(&stored)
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
        for (qsizetype i = 0; i < check.lines.size(); ++i)
            if (check.lines[i].quantity < 0)
                given[std::size_t(lineKey[std::size_t(i)])] -= check.lines[i].quantity;
    }
    void grow()
    {
        const std::size_t n = std::size_t(keys.size());
        given.resize(n, 0.0);
        lastLine.resize(n, -1);
    }
    TCreditKeys &keys;
    std::vector<int> lineKey;  // each line's key
    std::vector<double> given; // by key
    // What the stored bill took at key, or null where it took nothing there.
    const TStockTake *storedAt(int key) const { return key < stored->takes.size() ? &stored->take(key) : nullptr; }
    TStoredTakes *stored;
    std::vector<qsizetype> lastLine; // the last line of the key, by key
};

// The first line whose quantity exceeds what is there for it: on hand (onHandOf, given the
// line and its key), plus what the stored bill took of the same store room, material and
// (with batch accounting) batch, plus what the lines give there, less what the lines before
// it take there: its message. A stored quantity counts only for the store room, material and
// batch it was stored under: a line changed to another material or store room gets no credit
// from it.
// With keyOnHand, then every key no line takes from where the stored bill gave more than the
// lines give: refused when what is on hand there (keyOnHand, given a spelling of the key and
// the key) would go below zero.
std::optional<QString> stockShortfall(mv::Connection &conn, const TStockCheck &check, const TStockNet &net,
                                      const std::function<double(const TStockCheckLine &, const QString &key)> &onHandOf,
                                      const std::function<double(const TStockTake &, const QString &key)> &keyOnHand = {},
                                      const TReductionWords &reduction = {})
{
    std::vector<double> taken(net.given.size(), 0.0);
    std::vector<bool> takes(net.given.size(), false);
    for (qsizetype i = 0; i < check.lines.size(); ++i) {
        const TStockCheckLine &l = check.lines[i];
        if (l.quantity <= 0)
            continue;
        const int key = net.lineKey[std::size_t(i)];
        const double available = onHandOf(l, net.keys.key(key)) + net.given[key] - taken[key];
        if (!StockCovers(available, l.quantity))
            return StockRefusalMessage(l.name, RoundTo(available, DecimalKind::Quantity), l.quantity, check.word);
        taken[key] += l.quantity;
        takes[key] = true;
    }
    if (!keyOnHand)
        return std::nullopt;
    for (int key = 0; key < net.keys.size(); ++key) {
        if (net.given[key] >= 0 || takes[key])
            continue;
        const TStockTake *storedAt = net.storedAt(key);
        TStockTake where = storedAt ? *storedAt : TStockTake{};
        const TStockCheckLine *line = net.lastLine[key] >= 0 ? &check.lines[net.lastLine[key]] : nullptr;
        if (where.material.isEmpty() && line)
            where = {line->store, line->material, line->batch, 0};
        const double onHand = keyOnHand(where, net.keys.key(key));
        const QString name = line ? line->name : QString();
        if (!StockCovers(onHand, -net.given[key]))
            return StockRefusalMessage(name.isEmpty() ? materialName(conn, where.material) : name, onHand, -net.given[key], reduction.word,
                                       reduction.ending);
    }
    return std::nullopt;
}

// What is on hand by key (StockCreditKey), from the totals: each store room read once, when
// a key of it is first asked for (a bill has one or two), not each line on its own.
class TStoreStock {
public:
    explicit TStoreStock(mv::Connection &conn) : m_conn(conn) {}
    TStockOnHand onHand(const QString &store, const QString &key)
    {
        const QString room = mv::compareKey(store, m_conn.kind());
        auto it = m_stores.find(room);
        if (it == m_stores.end())
            it = m_stores.insert(room, GetStoreStockFigures(m_conn, g_bBatch, store));
        return it->value(key);
    }

private:
    mv::Connection &m_conn;
    QHash<QString, QHash<QString, TStockOnHand>> m_stores;
};

// The lines of a check against what is on hand (stockShortfall), both what they take and what
// a changed bill no longer gives ("…小于减少数量…，不能保存！") or a deleted one gives back.
std::optional<QString> storeShortfall(mv::Connection &conn, const TStockCheck &check, const TStockNet &net, TStoreStock &stock,
                                      const TReductionWords &reduction = {QStringLiteral("减少"), QStringLiteral("不能保存")})
{
    return stockShortfall(
        conn, check, net, [&](const TStockCheckLine &l, const QString &key) { return stock.onHand(l.store, key).quantity; },
        [&](const TStockTake &t, const QString &key) { return stock.onHand(t.store, key).quantity; }, reduction);
}

// The stock a check inside the transaction reads, under the bill lock: the stock locks of the
// lines and of what the stored bill took or gave are taken first, so a second desktop taking
// from the same stock waits until this save has ended, then the stock on hand as it stands now
// (what every save before has committed). The stored bill's own posting is still in the
// totals here (its take-back waits for the new postings), so what it took counts back as in
// the check before the save, and what it gave is taken away.
class TLockedStock : public TStoreStock {
public:
    TLockedStock(mv::Connection &conn, const TStockCheck &check, TStoredTakes &stored) : TStoreStock(conn), net(check, stored)
    {
        // One spelling a key: the locks are those of the keys as the database compares them.
        // The file database takes none (its transaction holds the write lock): no spelling is
        // made for it.
        QList<TStockLockKey> keys;
        keys.reserve(conn.transactionsWriteAlone() ? 0 : net.keys.size());
        for (int key = 0; key < net.keys.size() && !conn.transactionsWriteAlone(); ++key) {
            if (const TStockTake *t = net.storedAt(key)) {
                keys.append({t->store, t->material, t->batch});
            } else {
                const TStockCheckLine &l = check.lines[net.lastLine[key]];
                keys.append({l.store, l.material, g_bBatch ? l.batch : QString()});
            }
        }
        LockStocks(conn, g_sCurPeriod, keys);
    }
    const TStockNet net;
};

// The value check under the locks: for each key the lines take from, in the order first met,
// what is on hand plus what the stored bill took there, against what all the bill's lines take
// there (StockValueRefusal), named as the last line of the key names it.
std::optional<QString> stockValueLocked(const TStockCheck &check, TLockedStock &stock)
{
    const TStockNet &net = stock.net;
    std::vector<double> quantity(net.given.size(), 0.0), amount(net.given.size(), 0.0);
    for (qsizetype i = 0; i < check.lines.size(); ++i) {
        const int key = net.lineKey[std::size_t(i)];
        quantity[std::size_t(key)] += check.lines[i].quantity;
        amount[std::size_t(key)] += check.lines[i].amount;
    }
    std::vector<bool> checked(net.given.size(), false);
    for (qsizetype i = 0; i < check.lines.size(); ++i) {
        const int key = net.lineKey[std::size_t(i)];
        if (checked[std::size_t(key)])
            continue;
        checked[std::size_t(key)] = true;
        const TStockCheckLine &last = check.lines[net.lastLine[std::size_t(key)]];
        TStockOnHand before = stock.onHand(last.store, net.keys.key(key));
        if (const TStockTake *stored = net.storedAt(key)) {
            before.quantity += stored->quantity;
            before.amount += stored->amount;
        }
        if (std::optional<QString> refusal = StockValueRefusal(last.name, before.quantity, before.amount, quantity[std::size_t(key)],
                                                               amount[std::size_t(key)]))
            return refusal;
    }
    return std::nullopt;
}

} // namespace

namespace billsave {

void checkStockLocked(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TStoredBill *bill)
{
    TStoredTakes stored = bill ? storedTakes(conn.kind(), suffix, *bill, g_bBatch) : TStoredTakes(conn.kind(), g_bBatch);
    TLockedStock stock(conn, check, stored);
    std::optional<QString> refusal;
    if (!g_bNegativeStock)
        refusal = storeShortfall(conn, check, stock.net, stock);
    if (!refusal && check.value)
        refusal = stockValueLocked(check, stock);
    if (refusal)
        throw TStockRefused(*refusal);
}

} // namespace billsave

std::optional<QString> StockRefusalOfDelete(mv::Connection &conn, const QString &suffix, const QString &number)
{
    if (g_bNegativeStock)
        return std::nullopt;
    TStoredTakes stored(conn.kind(), g_bBatch, StoredBillTakes(conn, suffix, number, g_bBatch));
    const TStockCheck none;
    TLockedStock stock(conn, none, stored);
    return storeShortfall(conn, none, stock.net, stock, {QStringLiteral("删除"), QStringLiteral("不能删除")});
}

TServiceResult CheckBillStock(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TBillEditState &edit,
                              const QString &lineTableMessage)
{
    if (g_bNegativeStock)
        return TServiceResult::done();
    try {
        const QHash<QString, TStockTake> stored = edit.editing ? StoredBillTakes(conn, suffix, edit.storedNumber, g_bBatch)
                                                               : QHash<QString, TStockTake>();
        TStoredTakes takes(conn.kind(), g_bBatch, stored);
        // The stock as it stands, read here for every key of the bill, never a figure a line
        // holds (a line called up and left as it was holds none).
        TStoreStock stock(conn);
        const std::optional<QString> refusal = storeShortfall(conn, check, TStockNet(check, takes), stock);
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
