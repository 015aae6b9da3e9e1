#include "BulkStatement.h"

#include "Database.h"

#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

namespace {

sqlite3 *sqliteHandle(mv::Connection &conn)
{
    if (conn.kind() != mv::DbKind::Jet)
        return nullptr;
    const QVariant h = conn.db().driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(h.constData());
}

} // namespace

TBulkStatement::TBulkStatement(mv::Connection &conn, const QString &sql) : m_conn(conn), m_sql(sql)
{
    if (sqlite3 *db = sqliteHandle(conn)) {
        if (sqlite3_prepare16_v2(db, sql.utf16(), int(sql.size() * sizeof(QChar)), &m_stmt, nullptr) != SQLITE_OK)
            failNative();
        return;
    }
    m_query = conn.prepared(sql);
}

TBulkStatement::~TBulkStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

void TBulkStatement::failNative()
{
    sqlite3 *db = m_stmt ? sqlite3_db_handle(m_stmt) : sqliteHandle(m_conn);
    const int code = db ? sqlite3_extended_errcode(db) : SQLITE_ERROR;
    const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("数据库未连接");
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_next = 0;
    }
    // Classified as the connection classifies the driver's errors (busy, disk full, a key).
    const QSqlError error(QString(), text, QSqlError::StatementError, QString::number(code));
    throw mv::DbError(text + QStringLiteral(" [") + m_sql + QLatin1Char(']'), mv::classifyError(error, m_conn.kind()));
}

void TBulkStatement::checkBind(int result)
{
    if (result != SQLITE_OK)
        failNative();
}

// The conversions of Qt's SQLite driver: text as UTF-16, whole numbers as integers, doubles
// as doubles; a null text is bound as an empty one, as the connection binds it.
void TBulkStatement::add(const QString &value)
{
    if (!m_stmt) {
        m_values.append(value.isNull() ? QString(QLatin1String("")) : value);
        return;
    }
    // The file holds UTF-8: a text given as UTF-16 is converted by SQLite a character at a
    // time, so the common texts go in as UTF-8 already. A text with a surrogate (a character
    // beyond the first plane, or half of one) goes as UTF-16 for SQLite to convert as it
    // always has.
    const qsizetype n = value.size();
    const char16_t *from = reinterpret_cast<const char16_t *>(value.constData());
    bool ascii = true;
    for (qsizetype i = 0; i < n; ++i) {
        if (from[i] >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        m_text.resize(n);
        for (qsizetype i = 0; i < n; ++i)
            m_text[i] = char(from[i]);
        checkBind(sqlite3_bind_text(m_stmt, ++m_next, n ? m_text.constData() : "", int(n), SQLITE_TRANSIENT));
        return;
    }
    for (qsizetype i = 0; i < n; ++i) {
        if (QChar::isSurrogate(from[i])) {
            checkBind(sqlite3_bind_text16(m_stmt, ++m_next, from, int(n * sizeof(QChar)), SQLITE_TRANSIENT));
            return;
        }
    }
    const QByteArray utf8 = value.toUtf8();
    checkBind(sqlite3_bind_text(m_stmt, ++m_next, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void TBulkStatement::add(double value)
{
    if (!m_stmt) {
        m_values.append(value);
        return;
    }
    checkBind(sqlite3_bind_double(m_stmt, ++m_next, value));
}

void TBulkStatement::add(int value)
{
    if (!m_stmt) {
        m_values.append(value);
        return;
    }
    checkBind(sqlite3_bind_int(m_stmt, ++m_next, value));
}

void TBulkStatement::add(const QVariant &value)
{
    if (!m_stmt) {
        m_values.append(value);
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::QString: add(*static_cast<const QString *>(value.constData())); return;
    case QMetaType::Double: add(value.toDouble()); return;
    case QMetaType::Int:
    case QMetaType::Bool: add(value.toInt()); return;
    default: break;
    }
    if (value.isNull()) {
        checkBind(sqlite3_bind_null(m_stmt, ++m_next));
    } else if (value.metaType().id() == QMetaType::UInt || value.metaType().id() == QMetaType::LongLong) {
        checkBind(sqlite3_bind_int64(m_stmt, ++m_next, value.toLongLong()));
    } else if (value.metaType().id() == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        checkBind(sqlite3_bind_blob(m_stmt, ++m_next, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT));
    } else {
        add(value.toString());
    }
}

void TBulkStatement::exec()
{
    if (!m_stmt) {
        QVariantList values;
        values.swap(m_values);
        m_conn.execPrepared(m_query, values);
        return;
    }
    const int result = sqlite3_step(m_stmt);
    if (result != SQLITE_DONE && result != SQLITE_ROW)
        failNative();
    sqlite3_reset(m_stmt);
    m_next = 0;
}

void TBulkStatement::exec(const QVariantList &values)
{
    for (const QVariant &v : values)
        add(v);
    exec();
}
