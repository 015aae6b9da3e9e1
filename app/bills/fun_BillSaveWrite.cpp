// The write step of the bill save: the rows still to write inserted, many a statement or as
// one stream, and the saved bill's stamp made of the rows that stayed and those just written.
#include "fun_BillSaveSteps.h"

#include "BulkStatement.h"
#include "CopyRows.h"
#include "Database.h"
#include "NativeRead.h"

#include <algorithm>
#include <future>
#include <optional>

using namespace billsave;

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

namespace {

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
    saved.rows->reserve(count);
    while (saved.read->next())
        saved.rows->append(*saved.read);
    saved.read.reset();
    saved.count = saved.rows->size();
    return saved;
}

// The rows just written (inserted, or updated in place) read back beside those that stayed.
TSavedRows readSavedRows(mv::Connection &conn, const QString &table, const QString &number, const QStringList &columns,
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
    saved.rows->reserve(inserted.size());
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

} // namespace

namespace billsave {

// The rows of the bill as saved: the rows that stayed give their parts as read before, and
// only the rows just written (inserted, or updated in place) are read back. Where no row
// stayed, the whole bill is read.
TSavedRows savedRows(mv::Connection &conn, const QString &table, const QString &number, const QStringList &columns,
                     const TStoredBill *stored, const QList<qsizetype> &kept, const QList<QVariantList> &updated,
                     const QList<QVariantList> &inserted)
{
    // Every row written was inserted: the bill is the rows that stayed and those. A row
    // updated in place keeps what the update leaves, and is read back.
    if (updated.isEmpty()) {
        if (std::optional<mv::WrittenRows> written = mv::WrittenRows::plan(conn, table, columns, inserted)) {
            TSavedRows saved;
            saved.stored = stored;
            if (stored)
                saved.kept = kept;
            saved.written = std::make_shared<const mv::WrittenRows>(std::move(*written));
            saved.count = saved.kept.size() + saved.written->size();
            return saved;
        }
    }
    return readSavedRows(conn, table, number, columns, stored, kept, updated + inserted);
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
        const qsizetype written = saved.written ? saved.written->size() : saved.rows->size();
        // Every stored row stayed and none was written: the bill's stamp is the stored one.
        if (saved.stored && written == 0 && saved.kept.size() == saved.stored->rows.size())
            return saved.stored->stamp();
        for (qsizetype i : saved.kept)
            stamp.addPart(saved.stored->rowPart(i));
        for (qsizetype r = 0; r < written; ++r)
            stamp.addPart(saved.written ? saved.written->rowPart(r) : saved.rows->stampPart(r));
        return stamp.result();
    };
    return std::async(policy, std::move(stamp));
}

} // namespace billsave
