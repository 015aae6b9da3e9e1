// The read step of the bill save: the stored bill's rows read once under the bill lock, every
// column in line order, and their stamp, worked out beside the save on a long bill.
#include "fun_BillSaveSteps.h"

#include "Database.h"
#include "NativeRead.h"

#include <algorithm>
#include <future>

using billsave::sameNative;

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
                         Stamping stamping, const QList<TNativeRead::Statement> &readAfter)
    : everyRow(everyRow), where(where), whereValues(values)
{
    // Every column of the table in its order, so that the rows read here also give the stamp.
    columns = conn.columnNames(table);
    const bool lines = columns.contains(QStringLiteral("f_dnxh"), Qt::CaseInsensitive);
    // The file database's row number after the columns: the transaction holds the file's
    // write lock from its start, so a row is still where it was read when the save writes it.
    const bool file = conn.kind() == mv::DbKind::Sqlite;
    const int width = int(columns.size());
    const auto read = [&](const QString &order) {
        // Straight from the database library, each value kept as the library gave it.
        QList<TNativeRead::Statement> statements{{QStringLiteral("select ") + columns.join(QLatin1Char(','))
                                                      + (file ? QStringLiteral(",rowid") : QString()) + QStringLiteral(" from ") + table
                                                      + QStringLiteral(" where ") + where + order,
                                                  values}};
        if (!file)
            statements += readAfter;
        auto q = std::make_unique<TNativeRead>(conn, statements);
        rows = TNativeRows(width);
        places.clear();
        while (q->nextInStatement()) {
            rows.append(*q);
            if (file)
                places.push_back(q->integer(width));
        }
        if (statements.size() > 1)
            readAhead = std::make_shared<TReadAhead>(conn, std::move(q));
    };
    // In line order. Every row of a number on the file database comes in the order of the
    // table's key (number, line) as it stands, where ordering by the line alone sorts the rows
    // once more; that is line order unless the rows hold the number spelt more than one way
    // (rows an import wrote), which are then read again by their line. The server sends a
    // bill's rows as they lie, mostly in line order already, and they are put in it here:
    // its sort of a long bill took longer than finding the rows.
    const qsizetype numberAt = columns.indexOf(QStringLiteral("f_djh"), Qt::CaseInsensitive);
    const qsizetype lineAt = columns.indexOf(QStringLiteral("f_dnxh"), Qt::CaseInsensitive);
    const bool byKey = file && lines && everyRow && numberAt >= 0;
    read(!lines ? QString() : byKey ? QStringLiteral(" order by f_djh,f_dnxh") : file ? QStringLiteral(" order by f_dnxh") : QString());
    if (lines && !file && !rows.sortByWholeNumber(int(lineAt))) {
        readAhead.reset();
        read(QStringLiteral(" order by f_dnxh"));
    }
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
        stampAside();
}

void TStoredBill::stampAside() const
{
    if (!m_stamping.valid() && AsideLaunch(rows.size()) == std::launch::async)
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
