// The compare step of the bill save: the stored bill's rows against the rows the save would
// write, value by value to the bit; the rows written again unchanged stay, changed ones are
// brought to their new values in place where they can be, and the rest go.
#include "fun_BillSaveSteps.h"

#include "RowFlag.h"
#include "BulkStatement.h"
#include "Database.h"
#include "NativeRead.h"
#include "TextForm.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace billsave;

namespace {

bool integralType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return true;
    default: return false;
    }
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace

namespace billsave {

// Whether stored UTF-8 reads as the text. Bytes that are UTF-8 as they stand (no byte order
// mark the reading drops) are compared a character at a time without being read into a
// string; a stored replacement character could stand for a broken character on either side,
// so it and anything not UTF-8 are read first, as the stored bill's variants were.
bool sameText(QByteArrayView stored, const QString &text)
{
    // Codes are mostly ASCII: as long as the bytes are, each is its character.
    const QChar *chars = text.constData();
    qsizetype i = 0;
    for (const qsizetype n = std::min(stored.size(), text.size()); i < n; ++i) {
        const auto c = static_cast<unsigned char>(stored[i]);
        if (c >= 0x80)
            break;
        if (c != chars[i].unicode())
            return false;
    }
    if (i == stored.size())
        return i == text.size();
    if (stored.isValidUtf8() && !stored.startsWith(QByteArrayView("\xEF\xBB\xBF", 3))
        && !stored.contains(QByteArrayView("\xEF\xBF\xBD", 3)))
        return QAnyStringView::equal(QUtf8StringView(stored), QStringView(text));
    return QString::fromUtf8(stored) == text;
}

// Whether the stored value is what writing the value (as the connection binds it) stores.
// Where the column's type would convert the value, a difference is assumed: the line is
// then written again, as it always was.
namespace {

// Whether stored bytes read as the text where both are plain ASCII without a NUL, which is its
// own stored form: 1 the same, 0 not; -1 where that cannot tell (another character, or one
// side longer), and the whole comparison must.
int asciiSame(QByteArrayView stored, const QString &text)
{
    const qsizetype n = stored.size();
    if (n != text.size())
        return -1;
    const QChar *chars = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(stored[i]);
        const char16_t c = chars[i].unicode();
        if (b >= 0x80 || c >= 0x80 || c == 0)
            return -1;
        if (b != c)
            return 0;
    }
    return 1;
}

// The whole number a variant of an integral type holds.
long long integralOf(const QVariant &value, int type)
{
    switch (type) {
    case QMetaType::Int: return *static_cast<const int *>(value.constData());
    case QMetaType::LongLong: return *static_cast<const qlonglong *>(value.constData());
    default: return value.toLongLong();
    }
}

} // namespace

bool storedAs(const mv::NativeValue &stored, const QVariant &value)
{
    const int type = value.metaType().id();
    // A null text binds as an empty one, any other as its stored form (mv::bindable). Codes,
    // dates and flags are plain ASCII: a save compares thousands of them.
    if (type == QMetaType::QString) {
        if (stored.type != QMetaType::QString)
            return false;
        const QString &text = *static_cast<const QString *>(value.constData());
        if (const int same = asciiSame(stored.bytes, text); same >= 0)
            return same == 1;
        return sameText(stored.bytes, mv::isStoredForm(text) ? text : mv::storedText(text));
    }
    if (!value.isValid() || value.isNull())
        return stored.type == QMetaType::UnknownType;
    if (stored.type == QMetaType::UnknownType)
        return false;
    if (type == QMetaType::Double)
        return stored.type == QMetaType::Double && sameBits(stored.real, *static_cast<const double *>(value.constData()));
    if (integralType(type)) {
        const long long whole = integralOf(value, type);
        if (integralType(stored.type))
            return stored.integer == whole;
        if (stored.type == QMetaType::Double)
            return sameBits(stored.real, double(whole));
    }
    return false;
}

// Whether two values read are the same value of the same kind, to the bit.
bool sameNative(const mv::NativeValue &a, const mv::NativeValue &b)
{
    if (a.type != b.type)
        return false;
    switch (a.type) {
    case QMetaType::UnknownType: return true;
    case QMetaType::QString:
    case QMetaType::QByteArray: return a.bytes == b.bytes;
    case QMetaType::Double: return sameBits(a.real, b.real);
    default: return a.integer == b.integer;
    }
}

} // namespace billsave

namespace {

// Stored rows brought to the values of their new lines in place, each by its row number: on
// the file database an update of columns no index holds writes the row alone, where a delete
// and an insert write every index of the table twice over.
struct TInPlace {
    qsizetype stored; // the row in the stored bill
    qsizetype line;   // the new row
    int shape;        // its set of changed columns
};
struct TInPlaceRows {
    QList<TInPlace> rows;
    QList<QList<int>> shapes; // the written columns whose value differs, in order
    // The shape of the changed columns, the last one met first (a bill's lines mostly change alike).
    int shape(const QList<int> &changed)
    {
        for (qsizetype i = shapes.size() - 1; i >= 0; --i)
            if (shapes[i] == changed)
                return int(i);
        shapes.append(changed);
        return int(shapes.size() - 1);
    }
};

void updateInPlace(mv::Connection &conn, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                   const TStoredBill &stored, TInPlaceRows &updates)
{
    // In the order the rows stand in the file, so that each write finds its page after the
    // one before; one prepared statement of a row for each shape, bound as the insert binds
    // the same values.
    const auto place = [&](const TInPlace &u) { return stored.places[size_t(u.stored)]; };
    std::sort(updates.rows.begin(), updates.rows.end(), [&](const TInPlace &a, const TInPlace &b) { return place(a) < place(b); });
    std::vector<std::unique_ptr<TBulkStatement>> statements(size_t(updates.shapes.size()));
    for (const TInPlace &u : updates.rows) {
        const QList<int> &changed = updates.shapes[u.shape];
        std::unique_ptr<TBulkStatement> &update = statements[size_t(u.shape)];
        if (!update) {
            QStringList set;
            for (int c : changed)
                set << columns[c] + QStringLiteral("=?");
            update = std::make_unique<TBulkStatement>(conn, QStringLiteral("update ") + table + QStringLiteral(" set ")
                                                                + set.join(QLatin1Char(',')) + QStringLiteral(" where rowid=?"));
        }
        const QVariantList &row = rows[u.line];
        for (int c : changed)
            update->add(row[c]);
        update->add(QVariant(place(u)));
        update->exec();
    }
}

} // namespace

namespace {

// The columns of the rows a save writes as the stored rows hold them: where each written column
// stands in the row read (-1 where the table has none such), the columns the save does not
// write, and the written columns that name a row (its number, line and state).
struct TKeepColumns {
    QList<int> written;
    QList<int> others;
    qsizetype line = -1, number = -1, state = -1;
};

TKeepColumns keepColumns(const QStringList &columns, const TStoredBill &stored)
{
    TKeepColumns k;
    const QStringList &all = stored.columns;
    for (const QString &c : columns)
        k.written.append(int(all.indexOf(c, Qt::CaseInsensitive)));
    for (int i = 0; i < all.size(); ++i)
        if (!columns.contains(all[i], Qt::CaseInsensitive))
            k.others.append(i);
    k.line = columns.indexOf(QStringLiteral("f_dnxh"));
    k.number = columns.indexOf(QStringLiteral("f_djh"));
    k.state = columns.indexOf(QStringLiteral("f_scbz"));
    return k;
}

// Whether stored rows may be brought to their new lines in place: where the caller takes them,
// on the file database, every row's place read, and no line stored twice (it would go with the
// delete of its other row).
bool mayUpdateInPlace(mv::DbKind kind, const TStoredBill &stored, const TKeepColumns &k, bool asked)
{
    if (!asked || kind != mv::DbKind::Sqlite || stored.places.size() != size_t(stored.rows.size()))
        return false;
    QSet<qlonglong> lines;
    lines.reserve(stored.rows.size());
    for (qsizetype r = 0; r < stored.rows.size(); ++r) {
        const mv::NativeValue line = stored.rows.at(r, k.written[k.line]);
        if (!integralType(line.type))
            continue;
        if (lines.contains(line.integer))
            return false;
        lines.insert(line.integer);
    }
    return true;
}

// What becomes of a stored row whose line a new row writes: it stays where the new row would
// write it again, and goes in place where only its figures and texts change (changed receives
// those columns): its number (as stored, so the number's check and the stamp's read find it as
// before), line and state stay. Either way every column the save does not write is null, as
// after an insert. Otherwise it goes.
enum class TStoredFate { Stays, InPlace, Goes };

TStoredFate storedRowFate(const TStoredBill &stored, qsizetype r, const QVariantList &row, const TKeepColumns &k, bool mayUpdate,
                          QList<int> &changed)
{
    bool same = true;
    bool inPlace = mayUpdate;
    changed.clear();
    for (qsizetype c = 0; (same || inPlace) && c < k.written.size(); ++c) {
        if (k.written[c] < 0) {
            same = inPlace = false;
        } else if (!storedAs(stored.rows.at(r, k.written[c]), row[c])) {
            same = false;
            if (c == k.number || c == k.line || c == k.state)
                inPlace = false;
            else
                changed.append(int(c));
        }
    }
    for (qsizetype c = 0; (same || inPlace) && c < k.others.size(); ++c)
        if (!stored.rows.isNull(r, k.others[c]))
            same = inPlace = false;
    return same ? TStoredFate::Stays : inPlace ? TStoredFate::InPlace : TStoredFate::Goes;
}

// The stored rows that go, by their number as stored and line, many a statement (rows of one
// number in a row share one).
void deleteGoneRows(mv::Connection &conn, const QString &table, const TStoredBill &stored, const QList<QPair<QString, qlonglong>> &gone)
{
    for (qsizetype from = 0; from < gone.size();) {
        qsizetype n = 1;
        while (n < kRowsPerStatement && from + n < gone.size() && gone[from + n].first == gone[from].first)
            ++n;
        TBulkStatement remove(conn, QStringLiteral("delete from ") + table + QStringLiteral(" where f_djh=? and ")
                                        + (stored.everyRow ? QString() : QStringLiteral("f_scbz='" MV_ROW_LIVE "' and "))
                                        + QStringLiteral("f_dnxh in (") + QStringList(n, QStringLiteral("?")).join(QLatin1Char(','))
                                        + QLatin1Char(')'));
        remove.add(gone[from].first);
        for (qsizetype i = from; i < from + n; ++i)
            remove.add(QVariant(gone[i].second));
        remove.exec();
        from += n;
    }
}

// The stored rows sorted by what becomes of them, against the new rows by line.
struct TKeepPlan {
    QList<bool> kept;                      // by new row: stays, or brought in place
    QList<qsizetype> keptStored;           // the stored rows that stay
    QList<QPair<QString, qlonglong>> gone; // stored number and line of each row that goes
    TInPlaceRows inPlace;
    bool unnamed = false; // a row whose number or line is null or not whole
};

TKeepPlan keepPlan(const TStoredBill &stored, const QList<QVariantList> &rows, const TKeepColumns &k, bool mayUpdate)
{
    TKeepPlan plan;
    QHash<qlonglong, qsizetype> byLine;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byLine.insert(rows[i][k.line].toLongLong(), i);
    plan.kept = QList<bool>(rows.size(), false);
    QList<int> changed;
    for (qsizetype r = 0; r < stored.rows.size(); ++r) {
        const mv::NativeValue line = stored.rows.at(r, k.written[k.line]);
        // A row whose number or line number is null or not whole cannot be named on its own;
        // there are none where the bill was written by this program.
        const bool named = integralType(line.type) && !stored.rows.isNull(r, k.written[k.number]);
        const auto it = !named ? byLine.cend() : byLine.constFind(line.integer);
        const TStoredFate fate = it != byLine.cend() && !plan.kept[*it] ? storedRowFate(stored, r, rows[*it], k, mayUpdate, changed)
                                                                        : TStoredFate::Goes;
        if (fate == TStoredFate::Stays) {
            plan.kept[*it] = true;
            plan.keptStored.append(r);
        } else if (fate == TStoredFate::InPlace) {
            plan.kept[*it] = true;
            plan.inPlace.rows.append({r, *it, plan.inPlace.shape(changed)});
        } else if (!named) {
            plan.unnamed = true;
        } else {
            plan.gone.append({stored.rows.text(r, k.written[k.number]), line.integer});
        }
    }
    return plan;
}

} // namespace

struct TBillKeepPlan {
    TKeepColumns k;
    TKeepPlan plan;
    bool inPlaceAsked = false;
};

TBillKeepPlanPtr PlanKeptBillRows(mv::DbKind kind, const QStringList &columns, const QList<QVariantList> &rows, const TStoredBill &stored,
                                  bool inPlaceAsked)
{
    TBillKeepPlanPtr made(new TBillKeepPlan);
    made->k = keepColumns(columns, stored);
    made->inPlaceAsked = inPlaceAsked;
    if (made->k.line >= 0 && made->k.number >= 0)
        made->plan = keepPlan(stored, rows, made->k, mayUpdateInPlace(kind, stored, made->k, inPlaceAsked));
    return made;
}

void TBillKeepPlanDeleter::operator()(TBillKeepPlan *plan) const
{
    delete plan;
}

QList<QVariantList> KeepUnchangedBillRows(mv::Connection &conn, const QString &table, const QStringList &columns,
                                          const QList<QVariantList> &rows, const QString & /*storedNumber*/, const TStoredBill &stored,
                                          QList<qsizetype> *keptStored, QList<QVariantList> *updated, TBillKeepPlanPtr planned)
{
    if (keptStored)
        keptStored->clear();
    if (updated)
        updated->clear();
    if (!planned || planned->inPlaceAsked != (updated != nullptr))
        planned = PlanKeptBillRows(conn.kind(), columns, rows, stored, updated != nullptr);
    const TKeepColumns &k = planned->k;
    // Without the number and the line no row can be named: every row of the stored number
    // goes, found as the stored bill found them.
    if (k.line < 0 || k.number < 0) {
        DeleteStoredBillRows(conn, table, stored);
        return rows;
    }
    TKeepPlan &plan = planned->plan;
    if (plan.unnamed || plan.gone.size() == stored.rows.size()) {
        DeleteStoredBillRows(conn, table, stored);
        return rows;
    }
    deleteGoneRows(conn, table, stored, plan.gone);
    updateInPlace(conn, table, columns, rows, stored, plan.inPlace);
    if (keptStored)
        *keptStored = plan.keptStored;
    for (const TInPlace &row : plan.inPlace.rows)
        updated->append(rows[row.line]);
    QList<QVariantList> changed;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!plan.kept[i])
            changed.append(rows[i]);
    return changed;
}

bool StoredRowIs(mv::Connection &conn, const QString &sql, const QVariantList &bound, const QVariantList &values)
{
    TNativeRead q(conn, sql, bound);
    if (!q.next())
        return false;
    for (int c = 0; c < int(values.size()); ++c)
        if (!storedAs(q.native(c), values[c]))
            return false;
    return !q.next();
}
