#include "CopyRows.h"

#include "Database.h"
#include "NativeHandles.h"
#include "TextForm.h"

#include <libpq-fe.h>

namespace {

// Sent to the server in pieces of about this size: large enough that the calls cost nothing,
// small enough that the buffer stays small for any number of rows.
constexpr qsizetype kSendSize = 1 << 16;

PGconn *copyHandle(mv::Connection &conn)
{
    if (conn.kind() == mv::DbKind::Sqlite || !conn.inTransaction() || !conn.isOpen())
        return nullptr;
    return mvnative::driverHandle<PGconn>(conn, {"PGconn*", "pg_conn*"});
}

// Reads the results the stream left, up to the end; returns the first that is no success
// (the caller frees it), or null. A connection gone or a stream still open leaves no more to
// read: asked again, the client library would answer the same without end.
PGresult *drainResults(PGconn *pg)
{
    PGresult *failed = nullptr;
    while (PGresult *r = PQgetResult(pg)) {
        const ExecStatusType status = PQresultStatus(r);
        if (!failed && status != PGRES_COMMAND_OK) {
            failed = r;
        } else {
            PQclear(r);
        }
        if (status == PGRES_COPY_IN || status == PGRES_COPY_BOTH || PQstatus(pg) == CONNECTION_BAD)
            break;
    }
    return failed;
}

} // namespace

bool TCopyRows::available(mv::Connection &conn)
{
    return copyHandle(conn) != nullptr;
}

TCopyRows::TCopyRows(mv::Connection &conn, const QString &table, const QStringList &columns)
    : m_conn(conn), m_pg(copyHandle(conn)),
      m_sql(QStringLiteral("copy ") + table + QLatin1Char('(') + columns.join(QLatin1Char(',')) + QStringLiteral(") from stdin"))
{
    if (!m_pg)
        throw mv::DbError(QStringLiteral("rows copied outside a transaction of the server"), mv::DbFailure::Other,
                          QStringLiteral("copy ") + table);
    m_conn.checkNotAbandoned();
    PGresult *result = PQexec(m_pg, m_sql.toUtf8().constData());
    if (PQresultStatus(result) != PGRES_COPY_IN) {
        const QSqlError error = mvnative::serverError(m_pg, result);
        PQclear(result);
        m_conn.failStatement(error, m_sql);
    }
    PQclear(result);
    m_open = true;
    m_buffer.reserve(kSendSize + 4096);
}

TCopyRows::~TCopyRows()
{
    if (!m_open)
        return;
    // Left halfway by an error: the server drops what it got and the transaction fails, as
    // it would after a failed statement.
    if (PQputCopyEnd(m_pg, "cancelled") == 1)
        PQclear(drainResults(m_pg));
}

void TCopyRows::separate()
{
    if (m_rowStarted)
        m_buffer.append('\t');
    m_rowStarted = true;
}

void TCopyRows::addNull()
{
    separate();
    m_buffer.append("\\N", 2);
}

// The stream's own characters in a value are written as its escapes; a NUL ends the text, as
// the statements' C strings end it.
void TCopyRows::addEscaped(const char *bytes, qsizetype size)
{
    const char *end = bytes + size;
    const char *run = bytes;
    for (const char *p = bytes; p < end; ++p) {
        char escape;
        switch (*p) {
        case '\\': escape = '\\'; break;
        case '\t': escape = 't'; break;
        case '\n': escape = 'n'; break;
        case '\r': escape = 'r'; break;
        case '\0': m_buffer.append(run, p - run); return;
        default: continue;
        }
        m_buffer.append(run, p - run);
        m_buffer.append('\\');
        m_buffer.append(escape);
        run = p + 1;
    }
    m_buffer.append(run, end - run);
}

void TCopyRows::add(const QString &value)
{
    // The text the connection's own statements store of it.
    if (!mv::isStoredForm(value)) {
        add(mv::storedText(value));
        return;
    }
    separate();
    const qsizetype n = value.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(value.constData());
    qsizetype i = 0;
    // Most texts are codes and numbers: those characters go straight in, the rest converted.
    for (; i < n; ++i) {
        const char16_t ch = from[i];
        if (ch >= 0x80 || ch == u'\\' || ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == 0)
            break;
        m_buffer.append(char(ch));
    }
    if (i == n)
        return;
    const QByteArray rest = QStringView(value).mid(i).toUtf8();
    addEscaped(rest.constData(), rest.size());
}

void TCopyRows::add(double value)
{
    separate();
    mvnative::appendServerDouble(m_buffer, value);
}

void TCopyRows::add(int value)
{
    separate();
    mvnative::appendServerInt(m_buffer, value);
}

void TCopyRows::add(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString: add(*static_cast<const QString *>(value.constData())); return;
    case QMetaType::Double: add(*static_cast<const double *>(value.constData())); return;
    case QMetaType::Int: add(*static_cast<const int *>(value.constData())); return;
    default: break;
    }
    QByteArray text;
    if (!mvnative::appendServerText(text, value)) {
        addNull();
        return;
    }
    separate();
    addEscaped(text.constData(), text.size());
}

void TCopyRows::endRow()
{
    m_buffer.append('\n');
    m_rowStarted = false;
    if (m_buffer.size() >= kSendSize)
        send();
}

void TCopyRows::send()
{
    if (m_buffer.isEmpty())
        return;
    if (PQputCopyData(m_pg, m_buffer.constData(), int(m_buffer.size())) != 1)
        failSend();
    m_buffer.clear();
}

void TCopyRows::failSend()
{
    m_open = false;
    // The connection broke under the stream; what the server said, if anything, is among the
    // results still to be read.
    PGresult *failed = drainResults(m_pg);
    const QSqlError error = mvnative::serverError(m_pg, failed);
    PQclear(failed);
    m_conn.failStatement(error, m_sql);
}

void TCopyRows::finish()
{
    if (m_rowStarted)
        endRow();
    send();
    if (PQputCopyEnd(m_pg, nullptr) != 1)
        failSend();
    m_open = false;
    PGresult *failed = drainResults(m_pg);
    if (!failed && PQstatus(m_pg) != CONNECTION_BAD)
        return;
    const QSqlError error = mvnative::serverError(m_pg, failed);
    PQclear(failed);
    m_conn.failStatement(error, m_sql);
}
