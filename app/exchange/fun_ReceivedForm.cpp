/*
 * Checks the tables of a received package against the receiver's own tables and rewrites their
 * values in the form the receiver keeps, or refuses the package with a text that names the first
 * value that does not fit. bringToForm drives it: it reads the accounting periods, lets checkTable
 * test and convert each table into separate rows, has lookUpSpellings find the receiver's spelling
 * of the codes, and puts the finished rows into the tables last. m_spellings links these steps,
 * holding for each kind of code a compare key and the spelling to use. The database is only read
 * here. An empty optional means accepted.
 */
#include "fun_ReceivedForm.h"

#include "Database.h"
#include "fun_DecimalKind.h"
#include "fun_StockLineKinds.h"

#include <QDate>
#include <QLocale>
#include <QMetaType>
#include <QSet>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace {

// Fifteen digits before the point are the most a figure is shown, summed and rounded with
// exactly (fun_DecimalKind).
constexpr double kFigureLimit = 1e15;

// The kind is the outer key of m_spellings, so a store room and a department with the same code do
// not share a spelling. ckBill gets no entry there.
enum TCodeKind { ckStore, ckPosition, ckMaterial, ckBatch, ckDepartment, ckSupplier, ckBill };

// The columns that hold codes, and their kind; a bill number is trimmed only.
struct TCodeColumn {
    const char *column;
    TCodeKind kind;
};
// The source and target columns of a move share the kind of the plain store and position columns,
// so one code is spelled alike in all of them.
const TCodeColumn kCodeColumns[] = {
    {"f_ckbm", ckStore},      {"f_ycck", ckStore},     {"f_yrck", ckStore},    {"f_cwbm", ckPosition},
    {"f_yccw", ckPosition},   {"f_yrcw", ckPosition},  {"f_clbm", ckMaterial}, {"f_pc", ckBatch},
    {"f_bmbm", ckDepartment}, {"f_gysbm", ckSupplier}, {"f_djh", ckBill},
};

// Gives nullptr for a column that holds no code. The pointer leads into the constant table above,
// so it may be kept.
const TCodeColumn *codeColumn(const QString &column)
{
    for (const TCodeColumn &c : kCodeColumns)
        if (column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Where the receiver keeps codes of each kind, in the order a period's spellings are taken:
// its archives, its totals, its lines. The latest period is asked first.
struct TSpellingSource {
    const char *suffix;
    const char *column;
    TCodeKind kind;
};
// The order decides: lookUpSpellings stops asking for a key once a source has answered, so an
// archive's spelling wins over one from a stock line of the same period. Moving an entry can
// change the spelling that loads use.
const TSpellingSource kSpellingSources[] = {
    {"_ckda", "f_ckbm", ckStore},     {"_cwda", "f_ckbm", ckStore},      {"_cwda", "f_cwbm", ckPosition},
    {"_clda", "f_clbm", ckMaterial},  {"_bmda", "f_bmbm", ckDepartment}, {"_gysda", "f_gysbm", ckSupplier},
    {"_clyhj", "f_ckbm", ckStore},    {"_clyhj", "f_cwbm", ckPosition},  {"_clyhj", "f_clbm", ckMaterial},
    {"_clypc", "f_pc", ckBatch},      {"_clrk", "f_ckbm", ckStore},      {"_clrk", "f_cwbm", ckPosition},
    {"_clrk", "f_clbm", ckMaterial},  {"_clrk", "f_pc", ckBatch},        {"_clrk", "f_bmbm", ckDepartment},
    {"_clrk", "f_gysbm", ckSupplier}, {"_clck", "f_ckbm", ckStore},      {"_clck", "f_cwbm", ckPosition},
    {"_clck", "f_clbm", ckMaterial},  {"_clck", "f_pc", ckBatch},        {"_clck", "f_bmbm", ckDepartment},
    {"_clyk", "f_ycck", ckStore},     {"_clyk", "f_yrck", ckStore},      {"_clyk", "f_yccw", ckPosition},
    {"_clyk", "f_yrcw", ckPosition},  {"_clyk", "f_clbm", ckMaterial},   {"_clyk", "f_pc", ckBatch},
    {"_clsy", "f_ckbm", ckStore},     {"_clsy", "f_cwbm", ckPosition},   {"_clsy", "f_clbm", ckMaterial},
    {"_clsy", "f_pc", ckBatch},
};
// Keys asked of the receiver in one statement.
constexpr int kKeysPerQuery = 200;

// The date column of a table's rows, and whether its dates must lie in the package's range.
struct TDateColumn {
    const char *suffix;
    const char *column;
    bool inRange;
};
// Dates of the tables marked false are still held to the accounting period; only the test against
// the package's range is left out.
const TDateColumn kDateColumns[] = {{"clrk", "f_rkrq", true}, {"clck", "f_ckrq", true},  {"clrhj", "f_rq", true},
                                    {"clrpc", "f_rq", true},  {"clyk", "f_ykrq", false}, {"clsy", "f_syrq", false}};

// The columns that name a row of an archive: one code (a position: within its store room).
struct TArchiveKey {
    const char *suffix;
    QStringList columns;
};
// Used to find two rows of one package that name the same archive entry. A position code may recur
// in another store room, hence the two columns of cwda. A table without an entry here gets no such
// test.
const TArchiveKey kArchiveKeys[] = {
    {"clda", {QStringLiteral("f_clbm")}},
    {"gysda", {QStringLiteral("f_gysbm")}},
    {"bmda", {QStringLiteral("f_bmbm")}},
    {"ckda", {QStringLiteral("f_ckbm")}},
    {"cwda", {QStringLiteral("f_ckbm"), QStringLiteral("f_cwbm")}},
    {"clyda", {QStringLiteral("f_clybm")}},
    {"khda", {QStringLiteral("f_bm")}},
};

const QStringList kTotalsSuffixes = {QStringLiteral("clrhj"), QStringLiteral("clrpc"), QStringLiteral("clyhj"), QStringLiteral("clypc")};

// The columns naming the store room a row of the table belongs to (a move: either side).
QStringList storeColumns(const QString &suffix)
{
    if (kTotalsSuffixes.contains(suffix))
        return {QStringLiteral("f_ckbm")};
    QStringList columns;
    // Several line kinds of one table can name the same store column; it is taken once, so that
    // ownedBy does not repeat a condition.
    for (const TStockLineKind &k : StockLineKindsOf(suffix))
        if (!columns.contains(k.storeColumn))
            columns.append(k.storeColumn);
    return columns;
}

// Takes exactly eight ASCII digits that form a calendar date, so "20230229" fails. The fixed width
// is what lets the rest of the code compare dates as text: "20240131" sorts before "20240201".
bool isRealDate(const QString &text)
{
    if (text.size() != 8)
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return QDate::fromString(text, QStringLiteral("yyyyMMdd")).isValid();
}

// Sets whole in either case, true only for an integer column, so the caller needs no default for
// it.
bool isNumberType(const QMetaType &type, bool *whole)
{
    const mv::ColumnType t = mv::columnTypeOf(type);
    *whole = t == mv::ColumnType::Integer;
    return t == mv::ColumnType::Integer || t == mv::ColumnType::Float;
}

// A received value as the words of a refusal write it: as it stands in the file, a number in
// the fewest digits that read back as it (1234567890123456, 1e+300, inf).
QString shown(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    return v.toString();
}

// The figure a received value is, as a typed figure is read; nothing where it is none.
std::optional<double> receivedFigure(const QVariant &v, bool whole)
{
    double value = 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short: value = double(v.toLongLong()); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort: value = double(v.toULongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: value = v.toDouble(); break;
    case QMetaType::QString: {
        const std::optional<double> typed = ReadTypedFigure(v.toString());
        if (!typed)
            return std::nullopt;
        value = *typed;
        break;
    }
    default: return std::nullopt;
    }
    // The limit itself is refused: 999999999999999 passes and 1000000000000000 does not. Infinity
    // and NaN, which a floating-point value can hold, stop here too.
    if (!std::isfinite(value) || std::fabs(value) >= kFigureLimit)
        return std::nullopt;
    // A whole-number column refuses 12.5 rather than rounding it, and takes values from
    // -2147483647 to 2147483647.
    if (whole && (value != std::floor(value) || std::fabs(value) > 2147483647.0))
        return std::nullopt;
    return value;
}

// A code as a typed one is kept: trimmed (its text entered already).
QString codeOf(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString().trimmed();
}

} // namespace

// The store is kept twice: as a compare key for testing rows, and as it was given for the words of
// a refusal. The dates are taken unchecked; rangeRefusal is the test for them.
TReceivedForm::TReceivedForm(mv::Connection &conn, const QString &startDate, const QString &endDate, const QString &store)
    : m_conn(conn), m_start(startDate), m_end(endDate), m_storeKey(mv::compareKey(store.trimmed(), conn.textCase())), m_store(store)
{
}

std::optional<QString> TReceivedForm::rangeRefusal(const QString &startDate, const QString &endDate)
{
    // Both dates must pass isRealDate before the text comparison means anything. A range of one
    // day, with equal ends, is accepted.
    if (isRealDate(startDate) && isRealDate(endDate) && startDate <= endDate)
        return std::nullopt;
    return QStringLiteral("数据包的日期范围“%1,%2”不是有效的日期，没有加载任何数据！").arg(startDate, endDate);
}

bool TReceivedForm::isOwnedTable(const QString &suffix)
{
    return kTotalsSuffixes.contains(suffix) || IsStockLineTable(suffix);
}

// Adds the store to values once for each column, in step with the conditions, so the caller must
// bind values in the order of its own statement. Meant for tables that isOwnedTable accepts:
// without a store column the result would be a bare "()".
QString TReceivedForm::ownedBy(const QString &suffix, const QString &store, QVariantList &values)
{
    QStringList sides;
    for (const QString &column : storeColumns(suffix)) {
        sides.append(mv::textEquals(column));
        values.append(store);
    }
    return QLatin1Char('(') + sides.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// Finds the store rooms that every row of the owned tables has in common. A move from 01 to 02
// gives {01, 02} and a receipt in 01 gives {01}, which leaves 01. The list is empty when there is
// no owned row or no common store.
QStringList TReceivedForm::owners(const QList<TReceivedTable> &tables, const mv::TextCase &textCase)
{
    // Unset means that no row was seen yet, which differs from an empty set: once the intersection
    // is empty, further rows must not fill it again.
    std::optional<QSet<QString>> common;
    QHash<QString, QString> spelled;
    for (const TReceivedTable &t : tables) {
        if (!isOwnedTable(t.suffix))
            continue;
        QList<int> at;
        for (const QString &c : storeColumns(t.suffix))
            at.append(t.data.columnIndex(c));
        for (const QVariantList &row : t.data.rows) {
            QSet<QString> mine;
            for (int i : std::as_const(at)) {
                // A store column missing from the package has index -1, for which value() gives a
                // null, so the row counts under the empty code.
                const QString code = codeOf(row.value(i));
                const QString key = mv::compareKey(code, textCase);
                mine.insert(key);
                if (!spelled.contains(key))
                    spelled.insert(key, code);
            }
            common = common ? common->intersect(mine) : mine;
        }
    }
    QStringList stores;
    if (common)
        for (const QString &key : std::as_const(*common))
            stores.append(spelled.value(key));
    // A QSet has no fixed order; sorting gives the same list for the same package.
    stores.sort();
    return stores;
}

// Works in two passes: first it settles for each column what the receiver expects, then it tests
// and converts row by row into rows. It returns at the first refusal, which leaves rows partly
// filled, so the caller must drop them then.
std::optional<QString> TReceivedForm::checkTable(TReceivedTable &t, QList<QVariantList> &rows)
{
    mv::TableData &data = t.data;
    // The receiver's own table, not the package, decides which columns are numbers.
    const QSqlRecord local = m_conn.db().record(t.table);
    // Rows are counted from 0 in the code and from 1 in the words, so index 0 is reported as row
    // 1.
    const auto refusal = [&](qsizetype row, int column, const QString &what) {
        return QStringLiteral("数据包文件%1第%2行%3列%4，没有加载任何数据！").arg(t.file).arg(row + 1).arg(data.columns[column].name, what);
    };
    // The lines are written as they come, so a figure every bill's line holds (its column has a
    // default, or is the line number) must be there.
    const bool owned = isOwnedTable(t.suffix);
    const bool lines = IsStockLineTable(t.suffix);
    // A period that is not in m_periodDates gives two empty strings. Every real date is greater
    // than an empty string, so a dated row of such a period is refused.
    const std::pair<QString, QString> period = m_periodDates.value(t.period);

    // What each received column is to the receiver.
    struct TColumnRule {
        bool figure = false, whole = false, required = false;
        const TCodeColumn *code = nullptr;
        bool date = false, inRange = false, store = false;
    };
    const QStringList stores = owned ? storeColumns(t.suffix) : QStringList();
    QList<TColumnRule> rules(data.columns.size());
    for (int i = 0; i < data.columns.size(); ++i) {
        TColumnRule &r = rules[i];
        const QString &name = data.columns[i].name;
        const int at = local.indexOf(name);
        if (at >= 0 && isNumberType(local.field(at).metaType(), &r.whole)) {
            r.figure = true;
            r.required = lines
                         && (!local.field(at).defaultValue().isNull() || name.compare(QLatin1String("f_dnxh"), Qt::CaseInsensitive) == 0);
            // The column takes the receiver's type, to match the values that the row pass converts
            // below.
            data.columns[i].type = r.whole ? mv::ColumnType::Integer : mv::ColumnType::Float;
            continue;
        }
        r.code = codeColumn(name);
        r.store = stores.contains(name.toLower());
        for (const TDateColumn &d : kDateColumns)
            if (t.suffix == QLatin1String(d.suffix) && name.compare(QLatin1String(d.column), Qt::CaseInsensitive) == 0) {
                r.date = true;
                r.inRange = d.inRange;
            }
    }
    QList<int> archiveKey;
    for (const TArchiveKey &k : kArchiveKeys)
        if (t.suffix == QLatin1String(k.suffix))
            for (const QString &c : k.columns)
                archiveKey.append(data.columnIndex(c));
    // Key columns the package lacks are dropped; when none is left, the test for duplicate rows is
    // skipped.
    archiveKey.removeAll(-1);
    QHash<QString, qsizetype> archiveRows;

    rows.reserve(data.rows.size());
    qsizetype n = 0;
    // The row is a copy, so data.rows keeps the received text, which the refusal of a duplicate
    // quotes.
    for (QVariantList row : data.rows) {
        int storeColumn = -1;
        // A table without store columns belongs to no store, so its rows pass the ownership test
        // from the start.
        bool mine = stores.isEmpty();
        for (int i = 0; i < rules.size() && i < row.size(); ++i) {
            const TColumnRule &r = rules[i];
            QVariant &v = row[i];
            if (r.figure) {
                if (v.isNull()) {
                    if (r.required)
                        return refusal(n, i, QStringLiteral("没有数字"));
                    continue;
                }
                const std::optional<double> figure = receivedFigure(v, r.whole);
                if (!figure)
                    return refusal(n, i, QStringLiteral("的“%1”不是可以接收的数字").arg(shown(v)));
                // The value gets the same type as its column: 5 received as text or as 5.0 becomes
                // the integer 5 in a whole-number column.
                v = r.whole ? QVariant(qint64(*figure)) : QVariant(*figure);
                continue;
            }
            if (r.date) {
                const QString date = v.toString();
                if (v.isNull() || !isRealDate(date))
                    return refusal(n, i, QStringLiteral("的“%1”不是日期").arg(v.isNull() ? QString() : date));
                if (r.inRange && (date < m_start || date > m_end))
                    return refusal(n, i, QStringLiteral("的日期%1不在数据包的日期范围%2至%3内").arg(date, m_start, m_end));
                // Both ends of the period belong to it. A date can lie in the package's range and
                // still fail here when the range spans more than one period.
                if (date < period.first || date > period.second)
                    return refusal(n, i,
                                   QStringLiteral("的日期%1不在会计期间%2（%3至%4）内").arg(date, t.period, period.first, period.second));
                continue;
            }
            // A null code stays null and gets no spelling; in a store column it also cannot make
            // the row the store's own.
            if (!r.code || v.isNull())
                continue;
            const QString code = codeOf(v);
            v = code;
            if (r.code->kind == ckBill)
                continue;
            const QString key = mv::compareKey(code, m_conn.textCase());
            // The package's first spelling of a code, in whichever file it comes first.
            QHash<QString, QString> &spellings = m_spellings[r.code->kind];
            if (!spellings.contains(key))
                spellings.insert(key, code);
            if (r.store) {
                // Remembers the first filled store column for the refusal, while one matching
                // column is enough to accept. For store 02 a move from 01 to 02 passes; a move
                // from 01 to 03 is refused and the words name 01.
                storeColumn = storeColumn < 0 ? i : storeColumn;
                mine = mine || key == m_storeKey;
            }
        }
        if (!mine) {
            // When the store columns of the row were all null, the first of them is reported; if
            // the package lacks that column, the report falls back to the table's first column
            // with an empty code.
            const int at = storeColumn >= 0 ? storeColumn : data.columnIndex(stores.constFirst());
            return refusal(n, at < 0 ? 0 : at,
                           QStringLiteral("的仓库%1不是加载数据的仓库%2").arg(at < 0 ? QString() : row.value(at).toString(), m_store));
        }
        if (!archiveKey.isEmpty()) {
            QString key;
            // The separator keeps joined keys apart: without it, store "1" with position "23"
            // would equal store "12" with position "3". codeOf trims again because f_clybm and
            // f_bm are not in kCodeColumns and arrive here as received.
            for (int i : std::as_const(archiveKey))
                key += mv::compareKey(codeOf(row.value(i)), m_conn.textCase()) + QChar(0x1f);
            const auto first = archiveRows.constFind(key);
            if (first != archiveRows.constEnd()) {
                // Reports the last key column, which for a position is its own code and not that
                // of its store room.
                const int at = archiveKey.constLast();
                const QVariantList earlier = data.rows.at(*first);
                return refusal(n, at,
                               QStringLiteral("的编码“%1”与第%2行的“%3”是同一编码")
                                   .arg(data.rows.at(n).value(at).toString())
                                   .arg(*first + 1)
                                   .arg(earlier.value(at).toString()));
            }
            archiveRows.insert(key, n);
        }
        rows.append(row);
        ++n;
    }
    return std::nullopt;
}

// Replaces the package's spelling of a code by the one the receiver already stores. If the compare
// key treats "a01" and "A01" alike and the receiver holds "A01", the entry for that key becomes
// "A01". A code the receiver does not know keeps the package's first spelling, so m_spellings must
// be filled from all tables beforehand.
void TReceivedForm::lookUpSpellings()
{
    QStringList periods;
    for (auto it = m_periodDates.cbegin(); it != m_periodDates.cend(); ++it)
        periods.append(it.key());
    // Descending, so that the latest period answers first and older ones are asked only for keys
    // still open.
    std::sort(periods.begin(), periods.end(), std::greater<QString>());
    for (auto kind = m_spellings.begin(); kind != m_spellings.end(); ++kind) {
        QSet<QString> open; // keys without a stored spelling found yet
        for (auto it = kind->cbegin(); it != kind->cend(); ++it)
            open.insert(it.key());
        for (const QString &period : std::as_const(periods)) {
            for (const TSpellingSource &s : kSpellingSources) {
                // Leaves only the loop over the sources; for the older periods the same test ends
                // it at once, without a query.
                if (open.isEmpty())
                    break;
                if (s.kind != kind.key())
                    continue;
                const QString table = mv::periodTable(period, QLatin1String(s.suffix));
                const QString column = QLatin1String(s.column);
                // Not every period need have every table or column, and a query naming a missing
                // one would fail.
                if (!m_conn.tableExists(table) || m_conn.db().record(table).indexOf(column) < 0)
                    continue;
                // A copy of the open keys, because open shrinks further down while answers are
                // taken.
                const QStringList keys(open.cbegin(), open.cend());
                QStringList found;
                // 450 keys make three statements, of 200, 200 and 50 keys, which bounds the number
                // of bound values in each.
                for (qsizetype from = 0; from < keys.size(); from += kKeysPerQuery) {
                    const QStringList part = keys.mid(from, kKeysPerQuery);
                    QStringList marks;
                    QVariantList values;
                    for (const QString &k : part) {
                        marks.append(QStringLiteral("?"));
                        values.append(k);
                    }
                    QSqlQuery q = m_conn.query(QStringLiteral("select distinct ") + column + QStringLiteral(" from ") + table
                                                   + QStringLiteral(" where ") + mv::textKey(column) + QStringLiteral(" in (")
                                                   + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                                               values);
                    while (q.next())
                        found.append(q.value(0).toString());
                }
                // Of several spellings one table keeps for a key, the first by the characters'
                // codes, so that every load takes the same one.
                found.sort();
                for (const QString &stored : std::as_const(found)) {
                    const QString key = mv::compareKey(stored, m_conn.textCase());
                    // remove gives true only the first time, so a second stored spelling of the
                    // same key cannot replace the one just taken. The key is already in the map,
                    // so insert only changes its value.
                    if (open.remove(key))
                        kind->insert(key, stored);
                }
            }
        }
    }
}

std::optional<QString> TReceivedForm::bringToForm(QList<TReceivedTable> &tables)
{
    // Both maps are members and would otherwise carry the codes and periods of an earlier call
    // into this one.
    m_spellings.clear();
    m_periodDates.clear();
    // The dates are trimmed because they are compared as text, where an outer blank would shift
    // the result. Rows whose code is no period code are passed over.
    for (const QStringList &p : m_conn.textRows(QStringLiteral("select f_jzq,f_qsrq,f_jsrq from TbXtJzq")))
        if (mv::isPeriodCode(p.value(0).trimmed()))
            m_periodDates.insert(p.value(0).trimmed(), {p.value(1).trimmed(), p.value(2).trimmed()});

    // Checked rows wait here until all tables have passed, so a refusal in the last table leaves
    // the rows of the earlier ones as received. Column types may have changed by then.
    QList<QList<QVariantList>> formed(tables.size());
    for (qsizetype i = 0; i < tables.size(); ++i)
        if (const std::optional<QString> refusal = checkTable(tables[i], formed[i]))
            return refusal;
    lookUpSpellings();
    for (qsizetype i = 0; i < tables.size(); ++i) {
        mv::TableData &data = tables[i].data;
        QList<const TCodeColumn *> codes(data.columns.size(), nullptr);
        for (int c = 0; c < data.columns.size(); ++c) {
            const TCodeColumn *code = codeColumn(data.columns[c].name);
            // Bill numbers are left out: checkTable has trimmed them and they have no common
            // spelling.
            codes[c] = code && code->kind != ckBill ? code : nullptr;
        }
        mv::TableRows rows;
        for (QVariantList &row : formed[i]) {
            // The key is built from the trimmed code in the same way as in checkTable, so the
            // entry is found again; the code itself is the fallback. Null codes stay null.
            for (int c = 0; c < codes.size() && c < row.size(); ++c)
                if (codes[c] && !row[c].isNull())
                    row[c] = m_spellings.value(codes[c]->kind)
                                 .value(mv::compareKey(row[c].toString(), m_conn.textCase()), row[c].toString());
            rows.append(row);
        }
        data.rows = rows;
    }
    return std::nullopt;
}
