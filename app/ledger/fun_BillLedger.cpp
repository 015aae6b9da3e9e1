/*
 * Guards bills, stocks and operators against changes from other desktops, and feeds the stored
 * lines of a bill to a callback so that their posting can be reversed. Bills and stocks are locked
 * by 64-bit keys hashed from period, kind and codes; operators are locked as rows of their table.
 * The lock functions need an open transaction on the connection and throw without one. The two
 * reversing functions differ in their source: one queries the bill's rows, the other walks rows
 * already read.
 */
#include "fun_BillLedger.h"

#include "Database.h"
#include "NativeRead.h"
#include "fun_StockPosting.h"

#include <QSet>
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// FNV-1a over the UTF-8 of the parts joined by U+001F: the same key on every desktop and
// release. Parts of ASCII alone are their own UTF-8, taken a character at a time (a bill of
// thousands of materials locks as many keys); any other part goes through its UTF-8.
qint64 lockKey(std::initializer_list<QStringView> parts)
{
    quint64 h = 14695981039346656037ULL;
    const auto add = [&h](unsigned char c) {
        h ^= c;
        h *= 1099511628211ULL;
    };
    bool first = true;
    for (QStringView part : parts) {
        // The separator goes before every part but the first. Without it the parts "1", "23" and
        // "12", "3" would give the same key.
        if (!std::exchange(first, false))
            add(0x1f);
        // Both branches feed the same bytes for ASCII text, so the short way cannot change a key.
        // Desktops must agree on the keys, or they would lock past each other.
        if (std::all_of(part.begin(), part.end(), [](QChar c) { return c.unicode() < 0x80; })) {
            for (QChar c : part)
                add(static_cast<unsigned char>(c.unicode()));
        } else {
            for (char c : part.toUtf8())
                add(static_cast<unsigned char>(c));
        }
    }
    return static_cast<qint64>(h);
}

// Called before any key is worked out; what names the kind of lock in the error text.
void requireTransaction(mv::Connection &conn, const char *what)
{
    if (!conn.inTransaction())
        throw mv::DbError(QLatin1String(what) + QStringLiteral(" lock outside a transaction"));
}

} // namespace

QString StaleRecordMessage()
{
    return QStringLiteral("单据已被其他用户删除或修改，请重新调出单据！");
}

// Only the number goes through compareKey, so spellings it treats as equal share one lock. Period
// and suffix are hashed as given: callers must spell them alike, as another letter case would give
// another key.
qint64 BillLockKey(const mv::TextCase &textCase, const QString &period, const QString &suffix, const QString &number)
{
    return lockKey({period, suffix, mv::compareKey(number, textCase)});
}

qint64 StockLockKey(const mv::TextCase &textCase, const QString &period, const QString &store, const QString &material,
                    const QString &batch)
{
    // A suffix no bill table has keeps these apart from the bill locks.
    return lockKey({period, QStringLiteral("stock"), mv::compareKey(store, textCase), mv::compareKey(material, textCase),
                    mv::compareKey(batch, textCase)});
}

// All keys go to the connection in a single call, in the order of the list and with any duplicates
// still in it.
void LockStocks(mv::Connection &conn, const QString &period, const QList<TStockLockKey> &stocks)
{
    requireTransaction(conn, "stock");
    // The file database's transaction holds its write lock already: no key to work out.
    if (conn.transactionsWriteAlone())
        return;
    const mv::TextCase textCase = conn.textCase();
    QList<qint64> keys;
    for (const TStockLockKey &s : stocks)
        keys.append(StockLockKey(textCase, period, s.store, s.material, s.batch));
    conn.lockKeys(keys);
}

void LockBills(mv::Connection &conn, const QString &period, const QString &suffix, const QStringList &numbers)
{
    requireTransaction(conn, "bill");
    const mv::TextCase textCase = conn.textCase();
    QList<qint64> keys;
    for (const QString &number : numbers)
        keys.append(BillLockKey(textCase, period, suffix, number));
    conn.lockKeys(keys);
}

void LockBill(mv::Connection &conn, const QString &period, const QString &suffix, const QString &number)
{
    LockBills(conn, period, suffix, {number});
}

// Returns the codes that have no row in the period's operator table, in the caller's spelling and
// order; an empty list means all were found. Codes are compared through compareKey throughout, so
// the database's spelling may differ from the caller's.
QStringList LockOperators(mv::Connection &conn, const QString &period, const QStringList &codes)
{
    requireTransaction(conn, "operator");
    QStringList wanted;
    QStringList marks;
    QVariantList values;
    QSet<QString> keys;
    for (const QString &code : codes) {
        const QString key = mv::compareKey(code, conn.textCase());
        // Empty codes and repeats are left out: {"01", "", "01"} asks for one code with one
        // placeholder. Marks and values grow together, so their counts match.
        if (key.isEmpty() || keys.contains(key))
            continue;
        keys.insert(key);
        wanted.append(code);
        marks.append(mv::textKey(QStringLiteral("?")));
        values.append(code);
    }
    // Without this an empty list would produce "in ()", which is not valid SQL.
    if (wanted.isEmpty())
        return {};
    // The file database's transaction holds the write lock: the row is only looked for there.
    const bool server = !conn.transactionsWriteAlone();
    // On the server, "for key share" keeps the rows found from being deleted, or their keys
    // changed, by others until the transaction ends.
    const QString sql = QStringLiteral("select f_czybm from ") + mv::periodTable(period, QStringLiteral("_czyda"))
                        + QStringLiteral(" where ") + mv::textKey(QStringLiteral("f_czybm")) + QStringLiteral(" in (")
                        + marks.join(QLatin1Char(',')) + QLatin1Char(')') + (server ? QStringLiteral(" for key share") : QString());
    QSet<QString> found;
    for (const QStringList &row : conn.textRows(sql, values))
        found.insert(mv::compareKey(row.constFirst(), conn.textCase()));
    QStringList missing;
    for (const QString &code : wanted)
        if (!found.contains(mv::compareKey(code, conn.textCase())))
            missing.append(code);
    return missing;
}

// Collects the distinct codes of one column in order of first appearance. An unknown column gives
// an empty list, and a row too short for the column counts as an empty code, which LockOperators
// skips.
QStringList RowOperators(const QStringList &columns, const QList<QVariantList> &rows, const QString &column)
{
    qsizetype at = 0;
    while (at < columns.size() && columns[at].compare(column, Qt::CaseInsensitive) != 0)
        ++at;
    if (at == columns.size())
        return {};
    QStringList codes;
    for (const QVariantList &row : rows) {
        const QString code = row.value(at).toString();
        if (!codes.contains(code))
            codes.append(code);
    }
    return codes;
}

QString OperatorGoneMessage(const QString &code)
{
    return QStringLiteral("制单人（操作员%1）已被删除，单据没有保存！").arg(code.trimmed());
}

namespace {

// Shows the read's current row, so one object serves the whole loop. It holds only a reference:
// the read must outlive it, and a callback must take what it needs before the next row comes.
class TNativeLine : public TStoredLine {
public:
    explicit TNativeLine(const TNativeRead &read) : m_read(read) {}
    QString text(int column) const override { return m_read.text(column); }
    double real(int column) const override { return m_read.real(column); }

private:
    const TNativeRead &m_read;
};

// Translates the caller's column numbers into the table's through m_at. With m_at = {2, 0}, column
// 0 reads the table's third column. Rows and m_at are references and must outlive the object.
class TReadLine : public TStoredLine {
public:
    TReadLine(const TNativeRows &rows, const QList<int> &at) : m_rows(rows), m_at(at) {}
    void setRow(qsizetype row) { m_row = row; }
    QString text(int column) const override { return m_rows.text(m_row, m_at[column]); }
    double real(int column) const override { return m_rows.real(m_row, m_at[column]); }

private:
    const TNativeRows &m_rows;
    const QList<int> &m_at;
    qsizetype m_row = 0;
};

} // namespace

// Returns false when the bill has no live rows. Table and column names go into the SQL as they
// are, while the number is bound as a value.
bool ReverseBillRows(mv::Connection &conn, TStockPoster &poster, const QString &table, const QStringList &columns, const QString &number,
                     const std::function<void(const TStoredLine &row)> &queue)
{
    // Read as the rows come: queue only queues, nothing else runs on the connection meanwhile.
    TNativeRead q(conn,
                  QStringLiteral("select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" from ") + table + QStringLiteral(" where ")
                      + mv::liveBillRows() + QStringLiteral(" order by f_dnxh"),
                  {number});
    const TNativeLine line(q);
    bool any = false;
    while (q.next()) {
        any = true;
        queue(line);
    }
    // Comes after the loop because the read must be finished before the poster uses the same
    // connection.
    poster.Flush();
    return any;
}

// Does not flush a poster, unlike ReverseBillRows: whatever queue collects is left to the caller.
// The columns are looked up before the first row, so a missing one throws before anything is
// queued.
bool ReverseReadRows(const QStringList &tableColumns, const TNativeRows &rows, const QStringList &columns,
                     const std::function<void(const TStoredLine &row)> &queue)
{
    QList<int> at;
    for (const QString &c : columns) {
        const qsizetype i = tableColumns.indexOf(c, Qt::CaseInsensitive);
        if (i < 0)
            throw mv::DbError(QStringLiteral("no column ") + c);
        at.append(int(i));
    }
    TReadLine line(rows, at);
    for (qsizetype row = 0; row < rows.size(); ++row) {
        line.setRow(row);
        queue(line);
    }
    return !rows.isEmpty();
}
