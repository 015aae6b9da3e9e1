#include "fun_BillSave.h"

#include "Database.h"
#include "dmd_DataModule.h"
#include "BulkStatement.h"
#include "CopyRows.h"
#include "NativeRead.h"
#include "TextForm.h"
#include "fun_BillShare.h"
#include "fun_StockPosting.h"
#include "fun_StockQuery.h"
#include "fun_UnitOfWork.h"
#include "fun_UnitOutcome.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A save refused for a reason the user can mend (a number in use).
class TBillRefused : public mv::DbError {
public:
    using mv::DbError::DbError;
};

// A save refused because a line takes more than is on hand.
class TStockRefused : public TBillRefused {
public:
    using TBillRefused::TBillRefused;
};

constexpr int kRowsPerStatement = 100;

} // namespace

QString BillStepMessage(int step, const QString &lineTableMessage)
{
    switch (step) {
    case 0: return lineTableMessage;
    case 1: return QStringLiteral("保存到日合计表时出错");
    case 2: return QStringLiteral("保存到月合计库表时出错");
    case 3: return QStringLiteral("保存到日批次表时出错");
    case 4: return QStringLiteral("保存到月批次表时出错");
    case 5: return QStringLiteral("保存到应付日合计表时出错");
    case 6: return QStringLiteral("保存到应付月合计表出错");
    default: return lineTableMessage;
    }
}

namespace {

// RunBillSave, with the read of whether a save whose commit got no answer is stored.
TServiceResult runBillSave(mv::Connection &conn, const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body,
                           const QString &lineTableMessage, const QString &number, const TUnitLandedProbe &landed)
{
    int step = 0;
    // Each attempt's poster outlives its transaction, so its prepared statements are released
    // after the rollback, not inside an aborted transaction.
    std::optional<TStockPoster> poster;
    TServiceResult r = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            step = 0;
            poster.reset();
            poster.emplace(c, g_sCurPeriod);
            try {
                body(c, *poster, step);
            } catch (const TStockRefused &e) {
                return TServiceResult::refused(e.message());
            } catch (const TBillRefused &e) {
                // A number in use or a stored bill changed meanwhile: the user meets it as a
                // failure of the line table step, not as the stock's notice.
                return TServiceResult::failed(e.message());
            }
            return TServiceResult::done();
        },
        [&](const mv::DbError &e) {
            qWarning().noquote() << "bill save failed at step" << step << ":" << e.logText();
            return e.failure() == mv::DbFailure::Constraint && step == 0 && !number.isEmpty()
                       ? QStringLiteral("单据号“%1”已经被使用，请换一个单据号！").arg(number)
                       : BillStepMessage(step, lineTableMessage);
        },
        TUnitStart::Afresh, landed);
    if (r.status == TServiceResult::Failed)
        r.step = step;
    return r;
}

} // namespace

TServiceResult RunBillSave(mv::Connection &conn, const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body,
                           const QString &lineTableMessage, const QString &number)
{
    return runBillSave(conn, body, lineTableMessage, number, TUnitLandedProbe());
}

void CheckBillNumberFree(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit)
{
    if (edit.editing && mv::compareKey(edit.storedNumber, conn.kind()) == mv::compareKey(number, conn.kind()))
        return;
    if (mv::liveBillExists(conn, table, number))
        RefuseBillNumber(number);
}

void RefuseBillNumber(const QString &number)
{
    RefuseBillSave(QStringLiteral("单据号“%1”已经被使用，请换一个单据号！").arg(number));
}

void RefuseBillSave(const QString &message)
{
    throw TBillRefused(message);
}

void DeleteStoredBillRows(mv::Connection &conn, const QString &table, const TStoredBill &stored)
{
    conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + stored.where, stored.whereValues);
}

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
bool storedAs(const mv::NativeValue &stored, const QVariant &value)
{
    const int type = value.metaType().id();
    // A null text binds as an empty one, any other as its stored form (mv::bindable).
    if (type == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        return stored.type == QMetaType::QString && sameText(stored.bytes, mv::isStoredForm(text) ? text : mv::storedText(text));
    }
    if (!value.isValid() || value.isNull())
        return stored.type == QMetaType::UnknownType;
    if (stored.type == QMetaType::UnknownType)
        return false;
    if (type == QMetaType::Double)
        return stored.type == QMetaType::Double && sameBits(stored.real, value.toDouble());
    if (integralType(type)) {
        if (integralType(stored.type))
            return stored.integer == value.toLongLong();
        if (stored.type == QMetaType::Double)
            return sameBits(stored.real, double(value.toLongLong()));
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

} // namespace

std::launch AsideLaunch(qsizetype rows)
{
    constexpr qsizetype kRowsAside = 256;
    return rows < kRowsAside ? std::launch::deferred : std::launch::async;
}

TStoredBill::TStoredBill(mv::Connection &conn, const QString &table, const QString &number, bool everyRow, Stamping stamping)
    : TStoredBill(conn, table, everyRow ? mv::textEquals(QStringLiteral("f_djh")) : mv::liveBillRows(), {number}, everyRow, stamping)
{
}

TStoredBill::TStoredBill(mv::Connection &conn, const QString &table, const QString &where, const QVariantList &values, bool everyRow,
                         Stamping stamping)
    : everyRow(everyRow), where(where), whereValues(values)
{
    // Every column of the table in its order, so that the rows read here also give the stamp.
    columns = conn.columnNames(table);
    const bool lines = columns.contains(QStringLiteral("f_dnxh"), Qt::CaseInsensitive);
    // The file database's row number after the columns: the transaction holds the file's
    // write lock from its start, so a row is still where it was read when the save writes it.
    const bool file = conn.kind() == mv::DbKind::Jet;
    const int width = int(columns.size());
    const auto read = [&](const QString &order) {
        // Straight from the database library, each value kept as the library gave it.
        TNativeRead q(conn,
                      QStringLiteral("select ") + columns.join(QLatin1Char(',')) + (file ? QStringLiteral(",rowid") : QString())
                          + QStringLiteral(" from ") + table + QStringLiteral(" where ") + where + order,
                      values);
        rows = TNativeRows(width);
        places.clear();
        while (q.next()) {
            rows.append(q);
            if (file)
                places.push_back(q.integer(width));
        }
    };
    // In line order. Every row of a number on the file database comes in the order of the
    // table's key (number, line) as it stands, where ordering by the line alone sorts the rows
    // once more; that is line order unless the rows hold the number spelt more than one way
    // (rows an import wrote), which are then read again by their line.
    const qsizetype numberAt = columns.indexOf(QStringLiteral("f_djh"), Qt::CaseInsensitive);
    const bool byKey = file && lines && everyRow && numberAt >= 0;
    read(!lines ? QString() : byKey ? QStringLiteral(" order by f_djh,f_dnxh") : QStringLiteral(" order by f_dnxh"));
    if (byKey) {
        for (qsizetype r = 1; r < rows.size(); ++r) {
            if (!sameNative(rows.at(r, int(numberAt)), rows.at(0, int(numberAt)))) {
                read(QStringLiteral(" order by f_dnxh"));
                break;
            }
        }
    }
    m_rowParts.resize(rows.size());
    // Hashing every value of a long bill takes about as long as reading it: it goes on beside
    // the stock check and the take-back, which only read the rows.
    if (stamping == Stamping::OnRequest)
        return;
    if (AsideLaunch(rows.size()) == std::launch::deferred)
        stampRows();
    else
        m_stamping = std::async(std::launch::async, [this] { stampRows(); }).share();
}

TStoredBill::~TStoredBill()
{
    if (m_stamping.valid())
        m_stamping.wait();
}

namespace {
// Rows a thread takes for their parts of the stamp at a time.
constexpr qsizetype kStampRun = 128;
} // namespace

void TStoredBill::partRows() const
{
    const qsizetype runs = (rows.size() + kStampRun - 1) / kStampRun;
    for (qsizetype run = m_nextRun.fetch_add(1); run < runs; run = m_nextRun.fetch_add(1)) {
        for (qsizetype r = run * kStampRun, end = std::min(rows.size(), r + kStampRun); r < end; ++r)
            m_rowParts[r] = rows.stampPart(r);
        if (m_runsDone.fetch_add(1, std::memory_order_acq_rel) + 1 == runs)
            m_runsDone.notify_all();
    }
}

void TStoredBill::stampRows() const
{
    // The rows' parts on every thread that asks for them meanwhile, a run of rows each at a
    // time; the stamp of them all once, on whichever thread comes first once they are done.
    partRows();
    const qsizetype runs = (rows.size() + kStampRun - 1) / kStampRun;
    for (qsizetype done = m_runsDone.load(std::memory_order_acquire); done < runs; done = m_runsDone.load(std::memory_order_acquire))
        m_runsDone.wait(done, std::memory_order_acquire);
    std::call_once(m_stamped, [this] {
        mv::RowsStamp stamp;
        for (const QByteArray &part : m_rowParts)
            stamp.addPart(part);
        m_stamp = stamp.result();
    });
}

void TStoredBill::waitForStamp() const
{
    // A thread waiting for the stamp works on it beside the stamp's own thread rather than
    // leave its core idle.
    stampRows();
    if (m_stamping.valid())
        m_stamping.get();
}

std::shared_future<void> TStoredBill::stamping() const
{
    return m_stamping;
}

const QByteArray &TStoredBill::stamp() const
{
    waitForStamp();
    return m_stamp;
}

const QByteArray &TStoredBill::rowPart(qsizetype row) const
{
    waitForStamp();
    return m_rowParts[row];
}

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

QList<QVariantList> KeepUnchangedBillRows(mv::Connection &conn, const QString &table, const QStringList &columns,
                                          const QList<QVariantList> &rows, const QString & /*storedNumber*/, const TStoredBill &stored,
                                          QList<qsizetype> *keptStored, QList<QVariantList> *updated)
{
    if (keptStored)
        keptStored->clear();
    if (updated)
        updated->clear();
    const qsizetype lineColumn = columns.indexOf(QStringLiteral("f_dnxh"));
    const qsizetype numberColumn = columns.indexOf(QStringLiteral("f_djh"));
    // Every row of the stored number, found as the stored bill found them.
    const auto deleteStored = [&] { DeleteStoredBillRows(conn, table, stored); };
    if (lineColumn < 0 || numberColumn < 0) {
        deleteStored();
        return rows;
    }
    // A column the save does not write must hold what an insert leaves in it; only null is
    // known to be that.
    const QStringList &all = stored.columns;
    QList<int> written; // where each written column stands in the row read
    for (const QString &c : columns)
        written.append(int(all.indexOf(c, Qt::CaseInsensitive)));
    QList<int> others;
    for (int i = 0; i < all.size(); ++i)
        if (!columns.contains(all[i], Qt::CaseInsensitive))
            others.append(i);
    QHash<qlonglong, qsizetype> byLine;
    for (qsizetype i = 0; i < rows.size(); ++i)
        byLine.insert(rows[i][lineColumn].toLongLong(), i);
    QList<bool> kept(rows.size(), false);  // or brought in place
    QList<QPair<QString, qlonglong>> gone; // stored number and line of each row that goes
    // Where the caller takes them, rows brought in place on the file database, each written by
    // the row number it was read with.
    TInPlaceRows inPlace;
    bool mayUpdate = updated && conn.kind() == mv::DbKind::Jet && stored.places.size() == size_t(stored.rows.size());
    if (mayUpdate) {
        // A line stored twice would go with the delete of its other row.
        QSet<qlonglong> lines;
        lines.reserve(stored.rows.size());
        for (qsizetype r = 0; mayUpdate && r < stored.rows.size(); ++r) {
            const mv::NativeValue line = stored.rows.at(r, written[lineColumn]);
            if (!integralType(line.type))
                continue;
            mayUpdate = !lines.contains(line.integer);
            lines.insert(line.integer);
        }
    }
    const qsizetype stateColumn = columns.indexOf(QStringLiteral("f_scbz"));
    const qsizetype storedRows = stored.rows.size();
    // A row whose number or line number is null or not whole cannot be named on its own;
    // there are none where the bill was written by this program.
    bool unnamed = false;
    QList<int> changedColumns;
    for (qsizetype r = 0; r < storedRows; ++r) {
        const mv::NativeValue line = stored.rows.at(r, written[lineColumn]);
        const bool named = integralType(line.type) && !stored.rows.isNull(r, written[numberColumn]);
        const auto it = !named ? byLine.cend() : byLine.constFind(line.integer);
        // A stored row stays where the new line would write it again, and goes in place where
        // only its figures and texts change: its number (as stored, so the number's check and
        // the stamp's read find it as before), line and state stay. Either way every column
        // the save does not write is null, as after an insert.
        bool same = it != byLine.cend() && !kept[*it];
        bool inPlaceRow = same && mayUpdate;
        changedColumns.clear();
        for (qsizetype c = 0; (same || inPlaceRow) && c < columns.size(); ++c) {
            if (written[c] < 0) {
                same = inPlaceRow = false;
            } else if (!storedAs(stored.rows.at(r, written[c]), rows[*it][c])) {
                same = false;
                if (c == numberColumn || c == lineColumn || c == stateColumn)
                    inPlaceRow = false;
                else
                    changedColumns.append(int(c));
            }
        }
        for (qsizetype c = 0; (same || inPlaceRow) && c < others.size(); ++c)
            if (!stored.rows.isNull(r, others[c]))
                same = inPlaceRow = false;
        if (same) {
            kept[*it] = true;
            if (keptStored)
                keptStored->append(r);
        } else if (inPlaceRow) {
            kept[*it] = true;
            inPlace.rows.append({r, *it, inPlace.shape(changedColumns)});
        } else if (!named)
            unnamed = true;
        else
            gone.append({stored.rows.text(r, written[numberColumn]), line.integer});
    }
    if (unnamed || gone.size() == storedRows) {
        if (keptStored)
            keptStored->clear();
        deleteStored();
        return rows;
    }
    // The rows that go, many a statement (rows of one number in a row share one).
    for (qsizetype from = 0; from < gone.size();) {
        qsizetype n = 1;
        while (n < kRowsPerStatement && from + n < gone.size() && gone[from + n].first == gone[from].first)
            ++n;
        TBulkStatement remove(conn, QStringLiteral("delete from ") + table + QStringLiteral(" where f_djh=? and ")
                                        + (stored.everyRow ? QString() : QStringLiteral("f_scbz='0' and ")) + QStringLiteral("f_dnxh in (")
                                        + QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'));
        remove.add(gone[from].first);
        for (qsizetype i = from; i < from + n; ++i)
            remove.add(QVariant(gone[i].second));
        remove.exec();
        from += n;
    }
    updateInPlace(conn, table, columns, rows, stored, inPlace);
    for (const TInPlace &row : inPlace.rows)
        updated->append(rows[row.line]);
    QList<QVariantList> changed;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (!kept[i])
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

void InsertBillRows(mv::Connection &conn, const QString &table, const QStringList &columns, const QList<QVariantList> &rows)
{
    // A bill's rows go in with its postings or not at all.
    if (!conn.inTransaction())
        throw mv::DbError(QStringLiteral("bill rows written outside a transaction [") + table + QLatin1Char(']'));
    if (rows.isEmpty())
        return;
    // The server takes many rows fastest as one stream; the file database's own statements
    // are as fast as its writing.
    if (TCopyRows::available(conn)) {
        TCopyRows copy(conn, table, columns);
        for (const QVariantList &row : rows) {
            for (const QVariant &v : row)
                copy.add(v);
            copy.endRow();
        }
        copy.finish();
        return;
    }
    const QString one = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString head = QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                         + QStringLiteral(") values ");
    std::optional<TBulkStatement> full;
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerStatement) {
        const qsizetype n = std::min<qsizetype>(kRowsPerStatement, rows.size() - from);
        std::optional<TBulkStatement> last;
        if (n == kRowsPerStatement && !full)
            full.emplace(conn, head + QStringList(n, one).join(QLatin1Char(',')));
        else if (n < kRowsPerStatement)
            last.emplace(conn, head + QStringList(n, one).join(QLatin1Char(',')));
        TBulkStatement &statement = n == kRowsPerStatement ? *full : *last;
        for (qsizetype i = from; i < from + n; ++i)
            for (const QVariant &v : rows[i])
                statement.add(v);
        statement.exec();
    }
}

QString GeneralNumberText(double value)
{
    return QString::number(value, 'g', 15);
}

QString StockRefusalMessage(const QString &material, double available, double quantity, const QString &word, const QString &ending)
{
    return QStringLiteral("材料“") + material + QStringLiteral("”的库存数量为") + GeneralNumberText(available) + QStringLiteral(" 小于")
           + word + QStringLiteral("数量") + GeneralNumberText(quantity) + QStringLiteral("，") + ending + QStringLiteral("！");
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

// The key of spellings (UTF-8 bytes or a string) as StockCreditKey gives it, made in one
// piece where they are ASCII (codes mostly are): trailing blanks dropped, letters in upper
// case, which both kinds agree on for ASCII. False for anything else.
template <class Text>
bool asciiCreditKey(Text store, Text material, Text batch, bool withBatch, QString &key)
{
    // Written in place at its longest, then cut to what was written.
    key.resize(store.size() + material.size() + (withBatch ? batch.size() : 0) + 2);
    QChar *out = key.data();
    const Text parts[3] = {store, material, withBatch ? batch : Text()};
    for (int p = 0; p < 3; ++p) {
        if (p > 0)
            *out++ = QChar(0x1f);
        qsizetype end = parts[p].size();
        while (end > 0 && codeUnit(parts[p], end - 1) == ' ')
            --end;
        for (qsizetype i = 0; i < end; ++i) {
            const unsigned c = codeUnit(parts[p], i);
            if (c >= 0x80)
                return false;
            *out++ = QChar(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
        }
    }
    key.truncate(out - key.constData());
    return true;
}

} // namespace

QString StockCreditKey(mv::DbKind kind, const QString &store, const QString &material, const QString &batch, bool withBatch)
{
    if (QString key; asciiCreditKey<QStringView>(store, material, batch, withBatch, key))
        return key;
    return mv::compareKey(store, kind) + QChar(0x1f) + mv::compareKey(material, kind) + QChar(0x1f)
           + (withBatch ? mv::compareKey(batch, kind) : QString());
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

bool awaitsConfirmation(const QString &suffix)
{
    return suffix.toLower() == QLatin1String("_clrk");
}

// The keys of store room, material and batch a check meets (StockCreditKey), numbered as
// met. A bill names a few thousand keys over thousands of lines: each spelling's key is
// worked out once, and the check adds up by number.
class TCreditKeys {
public:
    TCreditKeys(mv::DbKind kind, bool withBatch) : m_kind(kind), m_withBatch(withBatch) {}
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
        return spelt([&] { return StockCreditKey(m_kind, store, material, batch, m_withBatch); });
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
        if (!asciiCreditKey<QByteArrayView>(store, material, batch, m_withBatch, key))
            key = StockCreditKey(m_kind, text(0), text(1), text(2), m_withBatch);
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
    mv::DbKind m_kind;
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

// Adds what one stored row took: text and real give f_clbm, f_pc, f_bzsl, then the sides'
// store rooms.
template <class Text, class Real>
void addTakes(QHash<QString, TStockTake> &taken, mv::DbKind kind, const QList<TTakeSide> &sides, bool withBatch, const Text &text,
              const Real &real)
{
    for (int i = 0; i < sides.size(); ++i) {
        const QString store = text(3 + i);
        TStockTake &t = taken[StockCreditKey(kind, store, text(0), text(1), withBatch)];
        if (t.material.isEmpty()) {
            t.store = store;
            t.material = text(0);
            t.batch = withBatch ? text(1) : QString();
        }
        t.quantity += sides[i].sign * real(2);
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
    QSqlQuery q = conn.query(QStringLiteral("select f_clbm,f_pc,f_bzsl,") + stores.join(QLatin1Char(',')) + QStringLiteral(" from ")
                                 + mv::periodTable(g_sCurPeriod, suffix) + QStringLiteral(" where ") + mv::liveBillRows() + posted,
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
        if (available < l.quantity)
            return StockRefusalMessage(l.name, available, l.quantity, check.word);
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
        if (RoundTo(onHand + net.given[key], DecimalKind::Quantity) < 0)
            return StockRefusalMessage(name.isEmpty() ? materialName(conn, where.material) : name, onHand, -net.given[key], reduction.word,
                                       reduction.ending);
    }
    return std::nullopt;
}

// The check inside the transaction, under the bill lock: the stock locks of the lines and of
// what the stored bill took or gave first, so a second desktop taking from the same stock
// waits until this save has ended, then the stock on hand as it stands now (what every save
// before has committed). The stored bill's own posting is still in the totals here (its
// take-back waits for the new postings), so what it took counts back as in the window's
// check, and what it gave is taken away.
std::optional<QString> stockShortfallLocked(mv::Connection &conn, const TStockCheck &check, TStoredTakes &stored,
                                            const TReductionWords &reduction)
{
    const TStockNet net(check, stored);
    // One spelling a key: the locks are those of the keys as the database compares them. The
    // file database takes none (its transaction holds the write lock): no spelling is made for it.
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
    // The stock lookup reads on the save's connection: each store room once (a bill has one or
    // two), not each line on its own.
    QHash<QString, QHash<QString, double>> stores;
    auto onHand = [&](const QString &store, const QString &key) {
        const QString room = mv::compareKey(store, conn.kind());
        auto it = stores.find(room);
        if (it == stores.end())
            it = stores.insert(room, GetStoreStockQuantities(conn, g_bBatch, store));
        return it->value(key, 0.0);
    };
    return stockShortfall(
        conn, check, net, [&](const TStockCheckLine &l, const QString &key) { return onHand(l.store, key); },
        [&](const TStockTake &t, const QString &key) { return onHand(t.store, key); }, reduction);
}

void checkStockLocked(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TStoredBill *bill)
{
    TStoredTakes stored = bill ? storedTakes(conn.kind(), suffix, *bill, g_bBatch) : TStoredTakes(conn.kind(), g_bBatch);
    const std::optional<QString> refusal = stockShortfallLocked(conn, check, stored, {QStringLiteral("减少"), QStringLiteral("不能保存")});
    if (refusal)
        throw TStockRefused(*refusal);
}

} // namespace

std::optional<QString> StockRefusalOfDelete(mv::Connection &conn, const QString &suffix, const QString &number)
{
    if (g_bNegativeStock)
        return std::nullopt;
    TStoredTakes stored(conn.kind(), g_bBatch, StoredBillTakes(conn, suffix, number, g_bBatch));
    return stockShortfallLocked(conn, TStockCheck{}, stored, {QStringLiteral("删除"), QStringLiteral("不能删除")});
}

namespace {

// The rows of a saved bill its stamp (mv::liveBillStamp) is made of: the stored rows that
// stayed (their parts as the stored bill's stamp has them) and rows read back straight from
// the database library: kept in rows, or (every live row of the bill) still in the read.
struct TSavedRows {
    const TStoredBill *stored = nullptr;
    QList<qsizetype> kept;
    std::shared_ptr<TNativeRows> rows;
    std::shared_ptr<TNativeRead> read;
    int width = 0;       // the read's columns
    qsizetype count = 0; // the rows read, or about as many
};

// Every live row of the bill: every column of the table, in its order (columns); about
// count of them. Rows the server has handed over whole are left in the read: the stamp is
// made of them there, beside the save's next statements, without keeping them first.
TSavedRows readLiveRows(mv::Connection &conn, const QString &table, const QStringList &columns, const QString &number, qsizetype count)
{
    TSavedRows saved;
    saved.width = int(columns.size());
    saved.count = count;
    saved.read = std::make_shared<TNativeRead>(conn,
                                               QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table
                                                   + QStringLiteral(" where ") + mv::liveBillRows(),
                                               QVariantList{number});
    if (saved.read->rowsInHand())
        return saved;
    saved.rows = std::make_shared<TNativeRows>(int(columns.size()));
    while (saved.read->next())
        saved.rows->append(*saved.read);
    saved.read.reset();
    saved.count = saved.rows->size();
    return saved;
}

// The rows of the bill as saved: the rows that stayed give their parts as read before, and
// only the rows just written (inserted, or updated in place) are read back. Where no row
// stayed, the whole bill is read.
TSavedRows savedRows(mv::Connection &conn, const QString &table, const QString &number, const QStringList &columns,
                     const TStoredBill *stored, const QList<qsizetype> &kept, const QList<QVariantList> &inserted)
{
    const qsizetype lineColumn = columns.indexOf(QStringLiteral("f_dnxh"));
    // The table's columns as the stored bill was read with them, in this transaction.
    const QStringList tableColumns = stored ? stored->columns : conn.columnNames(table);
    if (!stored || kept.isEmpty() || lineColumn < 0)
        return readLiveRows(conn, table, tableColumns, number, kept.size() + inserted.size());
    // The stayed rows' parts are taken when the stamp is made: the stored bill's stamp may
    // still be under way.
    TSavedRows saved;
    saved.stored = stored;
    saved.kept = kept;
    saved.rows = std::make_shared<TNativeRows>(int(stored->columns.size()));
    const QString head = QStringLiteral("select ") + stored->columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table
                         + QStringLiteral(" where ") + mv::liveBillRows() + QStringLiteral(" and f_dnxh in (");
    for (qsizetype from = 0; from < inserted.size(); from += kRowsPerStatement) {
        const qsizetype n = std::min<qsizetype>(kRowsPerStatement, inserted.size() - from);
        QVariantList bound{number};
        for (qsizetype i = from; i < from + n; ++i)
            bound.append(mv::bindable(inserted[i][lineColumn]));
        TNativeRead q(conn, head + QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'), bound);
        while (q.next())
            saved.rows->append(q);
    }
    // An inserted line number that a staying row (or another inserted row) shares reads more
    // rows than were inserted; the whole bill then gives the stamp.
    if (saved.rows->size() != inserted.size())
        return readLiveRows(conn, table, tableColumns, number, kept.size() + inserted.size());
    saved.count = saved.rows->size();
    return saved;
}

// The stamp of the saved rows. Hashing every value of a long bill takes about as long as
// reading it, so it is worked out on a thread of its own while the save posts.
std::future<QByteArray> stampSavedRows(TSavedRows saved)
{
    const std::launch policy = AsideLaunch(saved.count);
    auto stamp = [saved = std::move(saved)] {
        mv::RowsStamp stamp;
        if (saved.read) {
            while (saved.read->next())
                stamp.addPart(saved.read->stampPart(saved.width));
            return stamp.result();
        }
        // Every stored row stayed and none was written: the bill's stamp is the stored one.
        if (saved.stored && saved.rows->isEmpty() && saved.kept.size() == saved.stored->rows.size())
            return saved.stored->stamp();
        for (qsizetype i : saved.kept)
            stamp.addPart(saved.stored->rowPart(i));
        for (qsizetype r = 0; r < saved.rows->size(); ++r)
            stamp.addPart(saved.rows->stampPart(r));
        return stamp.result();
    };
    return std::async(policy, std::move(stamp));
}

// The work on the stored bill beside the save's own thread: the take-back queued on the
// poster, and the stored rows' stamp (made on request, TStoredBill::Stamping::OnRequest).
struct TStoredWork {
    std::future<void> queued; // the take-back queued; get() passes on its failure
    std::future<void> ended;  // everything on the thread; waits for it when it goes
};

// On a long bill the take-back and the stamp are each about as much work as the stock check
// or the keep step, and go on one thread of their own beside them and the writes that follow
// (a third busy thread would only make the save's own thread wait for a core after each
// statement). Where the window handed back a stamp, the stale check waits for the stored
// one: it is made first, and a bill found changed has nothing queued. Otherwise the take-back
// comes first, as the postings wait for it, and the stamp after it, wanted only when the save
// hands back its own. A short bill's take-back is queued where the save asks for it. Until
// queued is got nothing else may touch the poster.
TStoredWork queueTakeBack(const TBillSaveParts &parts, TStockPoster &poster, const TStoredBill &stored, const QByteArray &windowStamp)
{
    TStoredWork work;
    if (AsideLaunch(stored.rows.size()) == std::launch::deferred) {
        work.queued = std::async(std::launch::deferred, [&parts, &poster, &stored] { parts.reverse(poster, stored); });
        return work;
    }
    auto queued = std::make_shared<std::promise<void>>();
    work.queued = queued->get_future();
    work.ended = std::async(std::launch::async, [&parts, &poster, &stored, windowStamp, queued] {
        try {
            if (!windowStamp.isEmpty() && stored.stamp() != windowStamp) {
                queued->set_value(); // refused by the stale check; nothing to queue
                return;
            }
            parts.reverse(poster, stored);
        } catch (...) {
            queued->set_exception(std::current_exception());
            return;
        }
        queued->set_value();
        stored.stamp();
    });
    return work;
}

} // namespace

// A save whose commit got no answer (the connection to the server broke with it on its way)
// may be stored or not: it reads whether the bill's rows are stored as it wrote them and
// answers Done when they are, else fails saying that the bill was not saved, or, when it
// cannot tell, that it does not know (CommitOutcomeUnknownMessage()).
TServiceResult SaveBillRows(const TBillSaveParts &parts, const TBillEditState &edit)
{
    QByteArray savedStamp;
    // A save whose commit got no answer is stored when the bill's rows give the stamp the save
    // made of them, and not stored when they give the one they had before it: none for a
    // number the bill had not, the window's for the stored bill it changes (unknown without it).
    const QString probedNumber = parts.count > 0 ? parts.number : edit.storedNumber;
    const auto landed = [&](mv::Connection &conn, const TServiceResult &) {
        std::optional<QByteArray> before;
        if (!edit.editing || mv::compareKey(edit.storedNumber, conn.kind()) != mv::compareKey(probedNumber, conn.kind()))
            before = QByteArray();
        else if (!edit.stamp.isEmpty())
            before = edit.stamp;
        return LandedByStamp(mv::liveBillStamp(conn, mv::periodTable(g_sCurPeriod, parts.suffix), probedNumber), savedStamp, before);
    };
    TServiceResult r = runBillSave(
        MainConnection(),
        [&](mv::Connection &conn, TStockPoster &poster, int &step) {
            const QString table = mv::periodTable(g_sCurPeriod, parts.suffix);
            // Both numbers' locks before anything of either bill is read.
            QStringList numbers;
            if (edit.editing)
                numbers << edit.storedNumber;
            if (parts.count > 0)
                numbers << parts.number;
            LockBills(conn, g_sCurPeriod, parts.suffix, numbers);
            // The stored bill is read once, under its lock.
            std::optional<TStoredBill> stored;
            if (edit.editing)
                stored.emplace(conn, table, edit.storedNumber, false, TStoredBill::Stamping::OnRequest);
            // Declared after the stored bill, so that however the body ends the work on it has
            // ended before the rows it reads go.
            TStoredWork takingBack;
            if (edit.editing) {
                // The take-back waits for the new lines' postings of each table.
                poster.DeferTakeBacks(true);
                poster.ExpectLines(int(std::max<qsizetype>(stored->rows.size(), parts.count)));
                takingBack = queueTakeBack(parts, poster, *stored, edit.stamp);
            }
            if (parts.stock && !g_bNegativeStock)
                checkStockLocked(conn, *parts.stock, parts.suffix, stored ? &*stored : nullptr);
            QList<QVariantList> rows;
            QList<qsizetype> kept;
            QList<QVariantList> updated;
            rows.reserve(parts.count);
            for (int i = 0; i < parts.count; ++i)
                rows.append(parts.row(i));
            // The operator the rows name stays stored until the save ends (or is found gone).
            if (const QStringList gone = LockOperators(conn, g_sCurPeriod, RowOperators(parts.columns, rows)); !gone.isEmpty())
                RefuseBillSave(OperatorGoneMessage(gone.first()));
            if (edit.editing) {
                // The stored bill must be as the window loaded it: still live and, where the
                // window handed back its stamp, the same rows (its confirmation state among
                // them). Refused before anything is written. The stamp is empty exactly when
                // there is no row; the rows say so without waiting for it.
                if (stored->rows.isEmpty() || (!edit.stamp.isEmpty() && stored->stamp() != edit.stamp))
                    throw TBillRefused(StaleRecordMessage());
                if (parts.reverseWrites)
                    parts.reverseWrites(conn, *stored);
                // Lines stored as they would be written again stay; the rest go.
                rows = KeepUnchangedBillRows(conn, table, parts.columns, rows, edit.storedNumber, *stored, &kept, &updated);
            }
            if (parts.count > 0)
                CheckBillNumberFree(conn, table, parts.number, edit);
            InsertBillRows(conn, table, parts.columns, rows);
            // The bill's rows are as they stay from here on (what follows writes other
            // tables), so the stamp the save hands back is read now and hashed beside the
            // postings.
            std::future<QByteArray> stamping;
            if (parts.count > 0)
                stamping = stampSavedRows(
                    savedRows(conn, table, parts.number, parts.columns, stored ? &*stored : nullptr, kept, updated + rows));
            if (parts.afterRows)
                parts.afterRows(conn);
            // The poster is the save's again from here on; what failed in the queueing fails
            // the save here.
            if (takingBack.queued.valid())
                takingBack.queued.get();
            for (int s = 1; parts.count > 0 && s <= parts.steps; ++s) {
                step = s;
                parts.post(poster, s);
                poster.Flush();
            }
            // The take-backs of tables no new line posts to.
            step = 0;
            poster.DeferTakeBacks(false);
            poster.Flush();
            savedStamp = stamping.valid() ? stamping.get() : QByteArray();
        },
        parts.lineTableMessage, parts.number, landed);
    if (r.ok())
        r.stamp = savedStamp;
    return r;
}

TServiceResult CheckBillStock(const TStockCheck &check, const QString &suffix, const TBillEditState &edit, const QString &lineTableMessage)
{
    if (g_bNegativeStock)
        return TServiceResult::done();
    try {
        mv::Connection &conn = MainConnection();
        const QHash<QString, TStockTake> stored = edit.editing ? StoredBillTakes(conn, suffix, edit.storedNumber, g_bBatch)
                                                               : QHash<QString, TStockTake>();
        TStoredTakes takes(conn.kind(), g_bBatch, stored);
        const std::optional<QString> refusal = stockShortfall(conn, check, TStockNet(check, takes),
                                                              [](const TStockCheckLine &l, const QString &) { return l.onHand; });
        return refusal ? TServiceResult::refused(*refusal) : TServiceResult::done();
    } catch (const mv::DbError &) {
        return TServiceResult::failed(lineTableMessage);
    }
}

bool PostBillStep(mv::Connection &conn, const std::function<void(TStockPoster &)> &queue)
{
    TStockPoster poster(conn, g_sCurPeriod);
    queue(poster);
    poster.Flush();
    return true;
}

bool PostBillStep(const std::function<void(TStockPoster &)> &queue)
{
    return PostBillStep(MainConnection(), queue);
}
