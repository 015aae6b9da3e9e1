#include "Database.h"
#include "RowFlag.h"
#include "CommitOutcome.h"
#include "NativeHandles.h"
#include "NativeRead.h"
#include "PlainName.h"
#include "TextForm.h"
#include "WriteTurns.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QUuid>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>
#include <cstring>
#include <array>
#include <charconv>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <poll.h>
#include <thread>

namespace mv {

ServerParams ServerParams::fromDsn(const QString &dsn)
{
    ServerParams p;
    const QStringList parts = dsn.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        int eq = part.indexOf('=');
        if (eq < 0)
            continue;
        QString key = part.left(eq).toLower();
        QString value = part.mid(eq + 1);
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            p.host = value;
        else if (key == QLatin1String("port"))
            p.port = value.toInt();
        else if (key == QLatin1String("user"))
            p.user = value;
        else if (key == QLatin1String("password"))
            p.password = value;
        else if (key == QLatin1String("dbname"))
            p.database = value;
    }
    return p;
}

DbError::DbError(const QString &message, DbFailure failure, const QString &sql)
    : std::runtime_error(message.toStdString()), m_message(message), m_sql(sql), m_failure(failure)
{
}

QString DbError::logText() const
{
    return m_sql.isEmpty() ? m_message : m_message + QStringLiteral(" [") + m_sql + QLatin1Char(']');
}

QString DbError::userMessage() const
{
    return failureMessage(m_failure);
}

QString failureMessage(DbFailure failure)
{
    switch (failure) {
    case DbFailure::Busy: return QStringLiteral("数据库正被其他程序使用，请稍后再试！");
    case DbFailure::DiskFull: return QStringLiteral("磁盘空间不足，数据没有保存！");
    case DbFailure::ReadOnly: return QStringLiteral("数据库文件不能写入，数据没有保存！");
    // Said of reads as well as of changes: what became of a change only its unit of work knows.
    case DbFailure::ConnectionLost: return QStringLiteral("与数据库服务器的连接已断开。请用“我的操作 → 重新连接数据库”重新连接。");
    case DbFailure::Conflict: return QStringLiteral("其他用户正在保存相同的数据，请稍后再试！");
    case DbFailure::Other:
    case DbFailure::Constraint: break;
    }
    return QString();
}

QString plainFailureText(const std::exception &error)
{
    const auto *db = dynamic_cast<const DbError *>(&error);
    if (db && !db->userMessage().isEmpty())
        return db->userMessage();
    qWarning().noquote() << "action failed:" << (db ? db->logText() : QString::fromLocal8Bit(error.what()));
    return QStringLiteral("操作没有完成，详细原因已记入日志。");
}

DbFailure classifyError(const QSqlError &error, DbKind kind)
{
    if (!error.isValid())
        return DbFailure::Other;
    // A statement on a connection that is not open, in this layer's own words (failNotOpen()).
    if (error.text().contains(QStringLiteral("数据库未连接")))
        return DbFailure::ConnectionLost;
    const QString code = error.nativeErrorCode();
    if (kind == DbKind::Sqlite) {
        bool ok = false;
        // The primary result code is the low byte of an extended one.
        const int result = code.toInt(&ok) & 0xff;
        if (ok) {
            switch (result) {
            case 5: // SQLITE_BUSY
            case 6: // SQLITE_LOCKED
                return DbFailure::Busy;
            case 13: return DbFailure::DiskFull; // SQLITE_FULL
            case 8:                              // SQLITE_READONLY
            case 23:                             // SQLITE_AUTH
                return DbFailure::ReadOnly;
            case 14: // SQLITE_CANTOPEN
                // At a statement the database is open already: what cannot be opened is the
                // journal beside it, which a folder that cannot be written refuses (where the
                // system does not say so as SQLITE_READONLY_DIRECTORY). At the open itself it
                // is the database file that is missing or out of reach, and says so. (The
                // driver marks both as connection errors; only its words tell them apart.)
                return error.driverText().contains(QLatin1String("opening database"), Qt::CaseInsensitive) ? DbFailure::Other
                                                                                                           : DbFailure::ReadOnly;
            case 10: // SQLITE_IOERR: a disk that cannot take the write
                // The journal of a write that cannot be removed again (SQLITE_IOERR_DELETE):
                // the folder stopped taking changes while the transaction ran.
                if (code.toInt() == (10 | (10 << 8)))
                    return DbFailure::ReadOnly;
                return error.text().contains(QLatin1String("full"), Qt::CaseInsensitive) ? DbFailure::DiskFull : DbFailure::Other;
            case 19: return DbFailure::Constraint; // SQLITE_CONSTRAINT
            default: break;
            }
        }
        const QString text = error.text();
        if (text.contains(QLatin1String("database is locked")))
            return DbFailure::Busy;
        if (text.contains(QLatin1String("disk is full")))
            return DbFailure::DiskFull;
        if (text.contains(QLatin1String("readonly database")))
            return DbFailure::ReadOnly;
        return DbFailure::Other;
    }
    if (code == QLatin1String("40P01") || code == QLatin1String("40001"))
        return DbFailure::Conflict;
    if (code.startsWith(QLatin1String("23")))
        return DbFailure::Constraint;
    if (code == QLatin1String("53100"))
        return DbFailure::DiskFull;
    if (code == QLatin1String("25006"))
        return DbFailure::ReadOnly;
    // Connection exceptions, and the server shutting down or ending this session.
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return DbFailure::ConnectionLost;
    // A connection error of the driver (no session, or a driver that lost its connection).
    if (error.type() == QSqlError::ConnectionError)
        return DbFailure::ConnectionLost;
    // A connection that broke mid-statement carries no SQLSTATE, only the client library's words;
    // a connection that is not open, Qt's. Words in another language are not
    // known here: the connection itself tells a gone session (Connection::fail).
    if (code.isEmpty()) {
        const QString text = error.text();
        for (const char *words : {"server closed the connection", "no connection to the server", "connection to server",
                                  "could not send data", "could not receive data", "terminating connection", "connection not open",
                                  "SSL connection has been closed", "Connection refused", "Driver not loaded", "database not open"})
            if (text.contains(QLatin1String(words), Qt::CaseInsensitive))
                return DbFailure::ConnectionLost;
    }
    return DbFailure::Other;
}

void retryOnConflict(const std::function<void()> &attempt, int attempts)
{
    for (int i = 1;; ++i) {
        try {
            attempt();
            return;
        } catch (const DbError &e) {
            if (e.failure() != DbFailure::Conflict || i >= attempts)
                throw;
            // The server chose this transaction as the victim: the other desktop goes on, and
            // a short pause that grows keeps two victims from meeting again at once.
            std::this_thread::sleep_for(std::chrono::milliseconds(5 * i + QRandomGenerator::global()->bounded(10)));
        }
    }
}

Connection::Connection(const QString &name) : m_name(name) {}

Connection::~Connection()
{
    close();
}

QSqlDatabase Connection::db() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Connection::openFile(const QString &path, QString *error)
{
    close();
    m_kind = DbKind::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    // Several desktops may share one file: wait for a lock rather than fail at once. Writers
    // of this program wait for their turn first (WriteTurns); this wait serves the rest (a
    // reader during a commit, a program outside the queue).
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        // The library's words ("unable to open database file") are for the log.
        qWarning().noquote() << "database file" << path << "not opened:" << db.lastError().text();
        if (error)
            *error = QStringLiteral("无法打开数据库文件“%1”（详细原因已记入日志）").arg(QDir::toNativeSeparators(path));
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    m_textCase = TextCase::ofFile();
    m_turns = std::make_unique<WriteTurns>(path);
    // A long bill's save makes more pages dirty than the page cache holds (2 MB): SQLite then
    // writes some to the file before the commit, which first syncs the journal and takes the
    // file's exclusive lock, so that other desktops cannot read meanwhile. Up to 4,096 dirty
    // pages (16 MB) wait for the commit instead; what reads keep cached stays as it was.
    QSqlQuery(db).exec(QStringLiteral("pragma cache_spill=4096"));
    return true;
}

QString connectionApplicationName()
{
    // The server keeps 63 bytes of the name; letters, digits, "-", "." and "_" are all a
    // host name holds, so the name needs no quoting in the connection options.
    QString name;
    for (QChar c : QSysInfo::machineHostName())
        if (c.isLetterOrNumber() && c.unicode() < 128)
            name += c;
        else if (c == '-' || c == '.' || c == '_')
            name += c;
    return name.left(63);
}

bool Connection::openServer(const ServerParams &params, QString *error)
{
    close();
    m_kind = DbKind::Postgres;
    m_server = std::make_unique<ServerParams>(params);
    if (openServerDatabase(error))
        return true;
    m_server.reset();
    return false;
}

bool Connection::openServerDatabase(QString *error)
{
    const ServerParams &params = *m_server;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    db.setHostName(params.host);
    db.setPort(params.port);
    db.setUserName(params.user);
    db.setPassword(params.password);
    db.setDatabaseName(params.database.isEmpty() ? QStringLiteral("postgres") : params.database);
    // The server lists each connection under its application name: the desktop's host name,
    // so that a desktop can tell the other desktops working in the same database.
    const QString appName = connectionApplicationName();
    db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(2, params.connectTimeout))
                         + (appName.isEmpty() ? QString() : QStringLiteral(";application_name=") + appName));
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    // Messages of the server stay quiet; errors still arrive.
    QSqlQuery(db).exec(QStringLiteral("set client_min_messages = warning"));
    // Codes compare by the database's own upper(): a connection that cannot tell what it is
    // would make keys the database does not make.
    std::optional<TextCase> textCase = TextCase::ofServer(db, error);
    if (!textCase) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    m_textCase = *textCase;
    return true;
}

bool Connection::serverSessionGone() const
{
    const QSqlDatabase d = db();
    if (!d.isOpen())
        return true;
    const QVariant handle = d.driver()->handle();
    // Qt names the type after the client library's struct.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return false;
    PGconn *pg = *static_cast<PGconn *const *>(handle.constData());
    if (!pg || PQstatus(pg) == CONNECTION_BAD)
        return true;
    // A server that ends a session sends its farewell and closes the connection; the client
    // library learns it only by reading. Whatever came while nothing was asked is read now
    // (a notice is kept for later as the library keeps it), without waiting for anything.
    for (int reads = 0; reads < 4 && PQstatus(pg) != CONNECTION_BAD; ++reads) {
        pollfd socket{PQsocket(pg), POLLIN, 0};
        if (socket.fd < 0 || ::poll(&socket, 1, 0) <= 0)
            break;
        PQconsumeInput(pg);
    }
    return PQstatus(pg) == CONNECTION_BAD;
}

bool Connection::reopenServer(QString *error)
{
    // The new session lacks the old one's prepared statements.
    dropKeptStatements();
    // A fresh connection under the same name: queries of the old session that callers still
    // hold lose their connection instead of speaking to the new session.
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase old = QSqlDatabase::database(m_name, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_lost = !openServerDatabase(error);
    return !m_lost;
}

QSqlDatabase Connection::statementDb(bool unitStart)
{
    settleReadAhead();
    if (m_abandoned)
        throw DbError(QStringLiteral("the server ended the transaction"), DbFailure::Conflict);
    if (m_txDepth == 0 && m_server && (m_lost || serverSessionGone())) {
        // A server that cannot be reached makes every try wait up to the connection timeout:
        // the reads of one action (a window being filled) ask once, a unit of work always.
        const auto now = std::chrono::steady_clock::now();
        if (m_lost && !unitStart && now - m_reopenFailed < std::chrono::seconds(3))
            throw DbError(QStringLiteral("no connection to the server"), DbFailure::ConnectionLost);
        // Nothing of this statement has been sent: the session is opened again, once.
        QString error;
        if (!reopenServer(&error)) {
            m_reopenFailed = now;
            qWarning().noquote() << "server connection not opened again:" << error;
            throw DbError(error.isEmpty() ? QStringLiteral("no connection to the server") : error, DbFailure::ConnectionLost);
        }
    }
    QSqlDatabase d = db();
    if (!d.isOpen())
        failNotOpen();
    return d;
}

namespace {

// A number function of the program's own on the file database (Connection::defineNumberFunction).
struct NumberFunction {
    double (*function)(double value, int whole);
};

void callNumberFunction(sqlite3_context *context, int count, sqlite3_value **args)
{
    if (count != 2 || sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *f = static_cast<const NumberFunction *>(sqlite3_user_data(context));
    sqlite3_result_double(context, f->function(sqlite3_value_double(args[0]), sqlite3_value_int(args[1])));
}

} // namespace

void Connection::defineNumberFunction(const char *name, double (*function)(double value, int whole))
{
    if (m_kind != DbKind::Sqlite)
        return;
    const QByteArray key = QByteArray(name) + ':' + QByteArray::number(reinterpret_cast<quintptr>(function));
    if (std::find(m_numberFunctions.begin(), m_numberFunctions.end(), key) != m_numberFunctions.end())
        return;
    sqlite3 *handle = mvnative::driverHandle<sqlite3>(*this, {"sqlite3*"});
    if (!handle)
        failNotOpen();
    // Defined once a session: defining it again would put aside every statement prepared there.
    if (sqlite3_create_function_v2(handle, name, 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, new NumberFunction{function}, &callNumberFunction,
                                   nullptr, nullptr, [](void *f) { delete static_cast<NumberFunction *>(f); })
        != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(handle)), DbFailure::Other, QString::fromLatin1(name));
    m_numberFunctions.push_back(key);
}

void Connection::close()
{
    settleReadAhead();
    // Finalized while the file is still open: the file database does not close under them.
    dropKeptStatements();
    m_server.reset();
    m_lost = false;
    m_abandoned = false;
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen()) {
                if (m_txDepth > 0)
                    db.rollback();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_txDepth = 0;
    m_numberFunctions.clear();
    // The file is let go before the next writer's turn comes.
    m_turns.reset();
}

bool Connection::isOpen() const
{
    return m_lost || (QSqlDatabase::contains(m_name) && db().isOpen());
}

void keepFreedMemory()
{
#if defined(__GLIBC__)
    constexpr int kKept = 32 * 1024 * 1024;
    mallopt(M_MMAP_THRESHOLD, kKept);
    mallopt(M_TRIM_THRESHOLD, kKept);
#endif
}

QVariant bindable(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString) {
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            return QVariant(QString(QLatin1String("")));
        // What the bulk statements store of the same text (storedText()).
        if (!isStoredForm(text))
            return QVariant(storedText(text));
    }
    return value;
}

QSqlQuery Connection::prepare(const QString &sql, const QVariantList &values)
{
    // Not forward-only: the server driver would then stream rows one at a time, and a
    // second query on the connection would cut off the first one's rows. Callers keep
    // several queries open at once, so each query gets its rows whole.
    QSqlQuery q(statementDb());
    // The server prepares only queries and data changes; a statement without values
    // (tables, indexes, databases) runs directly.
    if (values.isEmpty()) {
        if (!q.exec(sql))
            fail(q.lastError(), sql);
        return q;
    }
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    if (!q.exec())
        fail(q.lastError(), sql);
    return q;
}

namespace {

// The driver's words without the statement: the server quotes the statement's line after
// its message ("LINE 1: select ..."), which stays with the statement for the log.
QString errorWords(const QSqlError &error)
{
    static const QRegularExpression quotedLine(QStringLiteral("\\n\\s*LINE \\d+:"));
    QString database = error.databaseText();
    const qsizetype line = database.indexOf(quotedLine);
    if (line < 0)
        return error.text();
    database.truncate(line);
    const QString driver = error.driverText();
    return driver.isEmpty() ? database : database + QLatin1Char(' ') + driver;
}

} // namespace

void Connection::fail(const QSqlError &error, const QString &sql)
{
    DbFailure failure = classifyError(error, m_kind);
    // Whatever the driver said, and in whatever language: a statement whose connection is
    // closed, or whose server session is gone, failed for the lost connection.
    if (failure == DbFailure::Other && (m_server ? serverSessionGone() : !db().isOpen()))
        failure = DbFailure::ConnectionLost;
    if (failure == DbFailure::ConnectionLost && m_server)
        m_lost = true;
    if (failure == DbFailure::Conflict && m_txDepth > 0 && !m_abandoned) {
        // The server has ended the transaction's work. It is rolled back at once, before the
        // statements the callers still hold are released as the error unwinds them: released
        // inside the ended transaction, the server would refuse to free them. The transaction
        // stays open to the guards, and every statement in it fails as it would have.
        db().rollback();
        m_abandoned = true;
    }
    const QString words = errorWords(error);
    throw DbError(words.isEmpty() && failure == DbFailure::ConnectionLost ? QStringLiteral("connection not open") : words, failure, sql);
}

void Connection::failNotOpen() const
{
    throw DbError(QStringLiteral("数据库未连接"), DbFailure::ConnectionLost);
}

void Connection::run(const QString &sql, const QVariantList &values)
{
    prepare(sql, values);
}

bool Connection::execIgnoringErrors(const QString &sql, const QVariantList &values, QString *error)
{
    // On the server a failed statement spoils the whole transaction; a savepoint keeps the
    // failure to this statement. The file database gets the same treatment for one behaviour.
    const QString sp = inTransaction() ? nextSavepoint("mv_ignore") : QString();
    try {
        if (!sp.isEmpty())
            run(QStringLiteral("SAVEPOINT ") + sp);
        try {
            run(sql, values);
        } catch (const DbError &) {
            if (!sp.isEmpty()) {
                run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
                run(QStringLiteral("RELEASE SAVEPOINT ") + sp);
            }
            throw;
        }
        if (!sp.isEmpty())
            run(QStringLiteral("RELEASE SAVEPOINT ") + sp);
        return true;
    } catch (const DbError &e) {
        if (error)
            *error = e.logText();
        return false;
    }
}

QSqlQuery Connection::prepared(const QString &sql)
{
    QSqlQuery q(statementDb());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(q.lastError(), sql);
    return q;
}

void Connection::settleReadAhead() const
{
    if (m_readAhead.valid()) {
        m_readAhead.wait();
        m_readAhead = {};
    }
}

void Connection::checkNotAbandoned() const
{
    settleReadAhead();
    if (m_abandoned)
        throw DbError(QStringLiteral("the server ended the transaction"), DbFailure::Conflict);
}

void Connection::failStatement(const QSqlError &error, const QString &sql)
{
    fail(error, sql);
}

void Connection::execPrepared(QSqlQuery &query, const QVariantList &values)
{
    checkNotAbandoned();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, bindable(values[i]));
    if (!query.exec())
        fail(query.lastError(), query.lastQuery());
}

QSqlQuery Connection::query(const QString &sql, const QVariantList &values)
{
    return prepare(sql, values);
}

QList<QStringList> Connection::textRows(const QString &sql, const QVariantList &values)
{
    QList<QStringList> rows;
    if (inTransaction()) {
        TNativeRead q(*this, sql, values);
        while (q.next()) {
            QStringList &row = rows.emplace_back();
            for (int c = 0; c < q.columns(); ++c)
                row.append(q.text(c));
        }
        return rows;
    }
    QSqlQuery q = query(sql, values);
    while (q.next()) {
        QStringList &row = rows.emplace_back();
        for (int c = 0; c < q.record().count(); ++c)
            row.append(q.value(c).toString());
    }
    return rows;
}

QSqlQuery Connection::longRead(const QString &sql, const QVariantList &values)
{
    if (m_kind != DbKind::Sqlite)
        return query(sql, values);
    QSqlQuery q = prepared(sql);
    execPrepared(q, values);
    return q;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = query(sql, values);
    if (q.next())
        return q.value(0);
    return QVariant();
}

void Connection::beginTransaction()
{
    if (m_txDepth > 0)
        throw DbError(QStringLiteral("事务已经开始"));
    QSqlDatabase d = statementDb(true);
    if (m_kind == DbKind::Sqlite) {
        // The writers that asked before go first; a writer that waited its whole turn in
        // vain finds the file as busy as the database's own wait would.
        if (m_turns && !m_turns->take(m_writeWait))
            throw DbError(QStringLiteral("database is locked (the writers ahead did not end in time)"), DbFailure::Busy);
        // A deferred transaction that reads first and then writes is refused at once when
        // another connection writes (the busy timeout does not apply to that upgrade):
        // take the write lock at the start, where the timeout waits for it.
        QSqlQuery q(d);
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            endTurn();
            fail(q.lastError(), QStringLiteral("BEGIN IMMEDIATE"));
        }
    } else if (!d.transaction()) {
        QSqlError error = d.lastError();
        // The session was found gone only now. BEGIN does nothing, so it is sent again after
        // the session is opened again, once.
        QString reopenError;
        if (classifyError(error, m_kind) == DbFailure::ConnectionLost && m_server) {
            d = QSqlDatabase(); // the old connection goes with nothing holding it
            if (!reopenServer(&reopenError)) {
                m_reopenFailed = std::chrono::steady_clock::now();
                throw DbError(reopenError, DbFailure::ConnectionLost, QStringLiteral("BEGIN"));
            }
            d = db();
            if (d.transaction()) {
                m_txDepth = 1;
                return;
            }
            error = d.lastError();
        }
        fail(error, QStringLiteral("BEGIN"));
    }
    m_txDepth = 1;
}

void Connection::endTurn()
{
    if (m_turns)
        m_turns->release();
}

void Connection::commit()
{
    // Nothing to commit means the transaction was taken back under the caller (a unit of
    // work begun afresh inside it): its work is gone, which must not pass for a commit.
    if (m_txDepth == 0)
        throw DbError(QStringLiteral("事务已经结束，没有提交"));
    settleReadAhead();
    m_txDepth = 0;
    if (m_abandoned) {
        m_abandoned = false;
        throw DbError(QStringLiteral("the server ended the transaction"), DbFailure::Conflict, QStringLiteral("COMMIT"));
    }
    // A session the server ended already never gets the COMMIT: nothing was kept, for sure.
    if (m_server && serverSessionGone()) {
        db().rollback();
        endTurn();
        m_lost = true;
        throw DbError(QStringLiteral("the server ended the session before the commit"), DbFailure::ConnectionLost,
                      QStringLiteral("COMMIT"));
    }
    if (!db().commit()) {
        const QSqlError error = db().lastError();
        // A commit that failed leaves nothing half done: take everything back.
        db().rollback();
        endTurn();
        // The connection broke with the COMMIT on its way: whether the server got it and
        // committed, only reading the data again can tell.
        if (m_server && (classifyError(error, m_kind) == DbFailure::ConnectionLost || serverSessionGone())) {
            m_lost = true;
            const QString words = errorWords(error);
            throw CommitOutcomeUnknown(words.isEmpty() ? QStringLiteral("connection lost at commit") : words, DbFailure::ConnectionLost,
                                       QStringLiteral("COMMIT"));
        }
        fail(error, QStringLiteral("COMMIT"));
    }
    endTurn();
}

CommitOutcomeUnknown::~CommitOutcomeUnknown() = default;

void Connection::rollback()
{
    settleReadAhead();
    if (m_txDepth == 0)
        return;
    m_txDepth = 0;
    if (m_abandoned)
        m_abandoned = false; // rolled back when the server ended it
    else
        db().rollback();
    endTurn();
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

bool Connection::catalogueAsked() const
{
    // A server connection that was opened and not closed is asked even when its driver says it
    // is not open: the session is gone, and the question fails as lost (or opens it again)
    // instead of answering "no such table" for every table.
    return m_server || isOpen();
}

bool Connection::tableExists(const QString &table)
{
    // Views count as tables: the server's catalogue lists both, tableNames() lists both, and
    // whatever reads rows from a name reads them from a view just the same. One question to
    // the catalogue: the upgrade asks for hundreds of period tables in a row.
    if (!catalogueAsked() || !isPlainName(table))
        return false;
    QSqlQuery q(statementDb());
    const QString sql = m_kind == DbKind::Sqlite ? QStringLiteral("select 1 from sqlite_master where type in ('table', 'view') "
                                                                  "and upper(name) = upper(?)")
                                                 : QStringLiteral("select 1 from information_schema.tables where table_schema = "
                                                                  "current_schema() and upper(table_name) = upper(?)");
    q.prepare(sql);
    q.addBindValue(table);
    // A catalogue that cannot be read is a failure, never a missing table: the caller would
    // go on to make the table again or skip its rows.
    if (!q.exec())
        fail(q.lastError(), sql);
    return q.next();
}

QStringList Connection::columnNames(const QString &table)
{
    QStringList names;
    if (!catalogueAsked() || !isPlainName(table))
        return names;
    // A catalogue that cannot be read is a failure, as for tableExists(): no columns would
    // say that the table is not there.
    QSqlQuery q(statementDb());
    if (m_kind == DbKind::Sqlite) {
        // The name was checked above; pragma takes no bound values.
        const QString sql = QStringLiteral("pragma table_info(\"%1\")").arg(table);
        if (!q.exec(sql))
            fail(q.lastError(), sql);
        while (q.next())
            names.append(q.value(1).toString());
    } else {
        // The catalogue itself: the information schema's view of it took milliseconds a
        // question in a database of many periods, and saves ask for a bill table's columns.
        // The same relations as that view lists: tables, views, foreign and partitioned tables.
        const QString sql = QStringLiteral("select a.attname from pg_attribute a join pg_class c on c.oid = a.attrelid "
                                           "where c.relnamespace = to_regnamespace(current_schema()) and c.relname = lower(?) "
                                           "and c.relkind in ('r','v','f','p') and a.attnum > 0 and not a.attisdropped order by a.attnum");
        if (inTransaction()) {
            for (const QStringList &row : textRows(sql, {table}))
                names.append(row.constFirst());
            return names;
        }
        q.prepare(sql);
        q.addBindValue(table);
        if (!q.exec())
            fail(q.lastError(), sql);
        while (q.next())
            names.append(q.value(0).toString());
    }
    return names;
}

QList<int> Connection::textColumnWidths(const QString &table, const QStringList &columns)
{
    QList<int> widths(columns.size(), -1);
    if (m_kind == DbKind::Sqlite || columns.isEmpty())
        return widths;
    QStringList lower;
    for (const QString &c : columns)
        lower << c.toLower();
    const QString sql = QStringLiteral("select a.attname, a.atttypmod - 4 from pg_attribute a where a.attrelid = to_regclass(?)"
                                       " and a.attname in (")
                        + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                        + QStringLiteral(") and a.atttypmod > 4"
                                         " and a.atttypid in (cast('varchar' as regtype), cast('bpchar' as regtype))");
    const QVariantList values = QVariantList{table} + QVariantList(lower.cbegin(), lower.cend());
    for (const QStringList &row : textRows(sql, values))
        for (qsizetype i = 0; i < lower.size(); ++i)
            if (lower[i] == row[0])
                widths[i] = row[1].toInt();
    return widths;
}

QStringList Connection::tableNames()
{
    QStringList names;
    if (!catalogueAsked())
        return names;
    if (m_kind == DbKind::Sqlite) {
        // A virtual table (the full-text index of names) and the tables keeping its data are
        // the database's own business, like its sqlite_ tables: the callers list tables to
        // copy, save, restore, empty or drop them row by row, which would corrupt the index.
        QSqlQuery q = query(QStringLiteral("select name, upper(substr(sql, 1, 21)) = 'CREATE VIRTUAL TABLE ' "
                                           "from sqlite_master where type in ('table', 'view') "
                                           "and name not like 'sqlite\\_%' escape '\\' order by lower(name)"));
        QStringList virtualPrefixes;
        while (q.next()) {
            names.append(q.value(0).toString());
            if (q.value(1).toBool())
                virtualPrefixes.append(names.last().toLower());
        }
        if (virtualPrefixes.isEmpty())
            return names;
        names.removeIf([&virtualPrefixes](const QString &name) {
            const QString lower = name.toLower();
            for (const QString &v : virtualPrefixes)
                if (lower == v || (lower.startsWith(v) && lower.at(v.size()) == QLatin1Char('_')))
                    return true;
            return false;
        });
        return names;
    }
    QSqlQuery q = query(QStringLiteral("select table_name from information_schema.tables where table_schema = "
                                       "current_schema() order by lower(table_name)"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

QMap<QString, QStringList> Connection::primaryKeys(const QStringList &tables)
{
    QMap<QString, QStringList> keys;
    if (tables.isEmpty())
        return keys;
    if (m_kind == DbKind::Sqlite) {
        for (const QString &t : tables) {
            QSqlQuery q = query(QStringLiteral("select name from pragma_table_info(?) where pk>0 order by pk"), {t});
            while (q.next())
                keys[t.toLower()].append(q.value(0).toString());
        }
        return keys;
    }
    // One catalogue query for them all: the server's catalogue is slow to ask table by table.
    QVariantList names;
    for (const QString &t : tables)
        names.append(t.toLower());
    const QString list = QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(','));
    QSqlQuery q = query(QStringLiteral("select c.relname, a.attname from pg_index i join pg_class c on c.oid=i.indrelid "
                                       "join pg_namespace n on n.oid=c.relnamespace "
                                       "join unnest(cast(i.indkey as int2[])) with ordinality as k(attnum, position) on true "
                                       "join pg_attribute a on a.attrelid=c.oid and a.attnum=k.attnum "
                                       "where i.indisprimary and n.nspname=current_schema() and c.relname in (")
                            + list + QStringLiteral(") order by c.relname, k.position"),
                        names);
    while (q.next())
        keys[q.value(0).toString().toLower()].append(q.value(1).toString());
    return keys;
}

QStringList Connection::otherSessionNames()
{
    QStringList names;
    if (m_kind == DbKind::Sqlite)
        return names;
    QSqlQuery q = query(QStringLiteral("select application_name from pg_stat_activity where datname = current_database() "
                                       "and pid <> pg_backend_pid() and backend_type = 'client backend' order by backend_start, pid"));
    while (q.next())
        names.append(q.value(0).toString());
    return names;
}

void Connection::moveIdentitiesPastRows(const QString &table)
{
    if (m_kind != DbKind::Postgres)
        return;
    QSqlQuery q = query(QStringLiteral("select column_name from information_schema.columns "
                                       "where table_schema = current_schema() and table_name = ? "
                                       "and is_identity = 'YES'"),
                        {table});
    QStringList columns;
    while (q.next())
        columns.append(q.value(0).toString());
    for (const QString &column : columns)
        run(QStringLiteral("select setval(pg_get_serial_sequence(?, ?), coalesce(max(") + column + QStringLiteral("), 0) + 1, false) from ")
                + table,
            {table, column});
}

void Connection::lockKeys(QList<qint64> keys)
{
    if (m_kind != DbKind::Postgres || keys.isEmpty())
        return;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // All the keys (a bill's materials) in one round trip: the ordered subquery is not merged
    // into the outer one, so the locks are taken in its order.
    QStringList list;
    for (qint64 key : keys)
        list << QString::number(key);
    const QString sql = QStringLiteral(
        "select count(pg_advisory_xact_lock(k)) from (select unnest(cast(? as bigint[])) as k order by 1) s");
    const QVariantList values{QLatin1Char('{') + list.join(QLatin1Char(',')) + QLatin1Char('}')};
    // Locks held to the transaction's end: inside one (as always), in one round trip.
    textRows(sql, values);
}

void Connection::updateStatistics(const QString &table)
{
    if (m_kind == DbKind::Postgres)
        run(QStringLiteral("analyze ") + table);
}

QString Connection::serverNowText()
{
    if (m_kind != DbKind::Postgres)
        return QString();
    return scalar(QStringLiteral(" Select to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS') As Sdate ")).toString();
}

void Connection::dropTempTable(const QString &name)
{
    run(QStringLiteral("drop table if exists ") + tempTable(name, m_kind));
}

QString Connection::nextSavepoint(const char *prefix)
{
    return QString::fromLatin1(prefix) + QLatin1Char('_') + QString::number(++m_savepoint);
}

Transaction::Transaction(Connection &conn) : m_conn(conn)
{
    if (m_conn.inTransaction()) {
        m_savepoint = m_conn.nextSavepoint("mv_tx");
        m_conn.run(QStringLiteral("SAVEPOINT ") + m_savepoint);
        return;
    }
    m_conn.beginTransaction();
}

Transaction::Transaction(Connection &conn, Afresh) : m_conn(conn)
{
    if (m_conn.inTransaction())
        m_conn.rollback();
    m_conn.beginTransaction();
}

Transaction Transaction::afresh(Connection &conn)
{
    return Transaction(conn, Afresh{});
}

Transaction::~Transaction()
{
    if (!m_done)
        rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (joined()) {
        m_conn.run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        return;
    }
    m_conn.commit();
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    if (!joined()) {
        m_conn.rollback();
        return;
    }
    // The outer transaction may be gone already (a failed commit, a lost connection).
    if (m_conn.inTransaction()) {
        try {
            m_conn.run(QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            m_conn.run(QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
        } catch (const DbError &) {
            // Called from a destructor while an error unwinds: the outer transaction's own
            // rollback takes the work back in any case.
        }
    }
}

bool isPeriodCode(const QString &period)
{
    if (period.size() != 6)
        return false;
    for (QChar c : period)
        if (c < '0' || c > '9')
            return false;
    return true;
}

QString periodTable(const QString &period, const QString &suffix)
{
    if (!isPeriodCode(period))
        throw DbError(QStringLiteral("会计期间“%1”不是六位数字").arg(period));
    QString s = suffix.startsWith('_') ? suffix.mid(1) : suffix;
    if (!isPlainName(s))
        throw DbError(QStringLiteral("表名后缀“%1”无效").arg(suffix));
    return QStringLiteral("tb") + period + '_' + s;
}

QString textKey(const QString &expression)
{
    // upper() and rtrim() mean the same on both kinds; one expression serves both. The
    // cast lets a code kept in a numeric column compare the same way (the server has no
    // rtrim() of a number) and gives a bound value a type on the server.
    return QStringLiteral("upper(rtrim(cast(") + expression + QStringLiteral(" as varchar)))");
}

QString textEquals(const QString &column, const QString &placeholder)
{
    return textKey(column) + QStringLiteral(" = ") + textKey(placeholder);
}

QString textLike(const QString &column, const QString &placeholder)
{
    return QStringLiteral("upper(") + column + QStringLiteral(") LIKE upper(") + placeholder + QStringLiteral(") ESCAPE '\\'");
}

QString compareKey(const QString &given, const TextCase &textCase)
{
    // A text is compared as it is stored: a value bound is stored (and compared) in its
    // stored form, so two texts of one stored form are one key.
    const QString text = storedText(given);
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    return textCase.upper(QStringView(text).left(end));
}

QString textOrder(const QString &expression, DbKind kind)
{
    // The file database compares texts by their bytes already; the server follows its
    // locale unless told otherwise.
    if (kind == DbKind::Postgres)
        return QStringLiteral("(") + expression + QStringLiteral(") collate \"C\"");
    return expression;
}

QString textPrefixLike(const QString &column, DbKind kind)
{
    if (kind == DbKind::Sqlite)
        return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
    return textLike(column);
}

QString textHead(const QString &expression, int length, DbKind kind)
{
    if (kind == DbKind::Sqlite)
        return QStringLiteral("substr(") + expression + QStringLiteral(",1,") + QString::number(length) + QLatin1Char(')');
    return QStringLiteral("left(") + expression + QLatin1Char(',') + QString::number(length) + QLatin1Char(')');
}

QString dayOfText(const QString &column, DbKind kind)
{
    if (kind == DbKind::Sqlite)
        return QStringLiteral("julianday(substr(%1,1,4)||'-'||substr(%1,5,2)||'-'||substr(%1,7,2))").arg(column);
    return QStringLiteral("to_date(%1,'YYYYMMDD')").arg(column);
}

QString boundDay(DbKind kind)
{
    return kind == DbKind::Sqlite ? QStringLiteral("julianday(?)") : QStringLiteral("cast(? as date)");
}

QString dayText(const QString &dayValue, const QString &days, DbKind kind)
{
    if (kind == DbKind::Sqlite)
        return QStringLiteral("date(%1 + %2)").arg(dayValue, days);
    return QStringLiteral("to_char(%1 + %2,'YYYY-MM-DD')").arg(dayValue, days);
}

QString daysBetween(const QString &laterDay, const QString &earlierDay, DbKind kind)
{
    if (kind == DbKind::Sqlite)
        return QStringLiteral("cast(round(%1 - %2) as integer)").arg(laterDay, earlierDay);
    return QStringLiteral("(%1 - %2)").arg(laterDay, earlierDay);
}

QString floatValue(const QString &expression, DbKind kind)
{
    return kind == DbKind::Sqlite ? expression : QStringLiteral("cast(") + expression + QStringLiteral(" as float)");
}

QString rowPlace(const QString &alias, DbKind kind)
{
    if (alias.isEmpty())
        return kind == DbKind::Sqlite ? QStringLiteral("0") : QStringLiteral("cast(null as tid)");
    return alias + (kind == DbKind::Sqlite ? QStringLiteral(".rowid") : QStringLiteral(".ctid"));
}

QString prefixIndexKey(const QString &column, DbKind kind)
{
    return kind == DbKind::Postgres ? QStringLiteral("upper(") + column + QStringLiteral(") text_pattern_ops")
                                    : column + QStringLiteral(" collate nocase");
}

QString floatTypeName(DbKind kind)
{
    return kind == DbKind::Postgres ? QStringLiteral("double precision") : QStringLiteral("double");
}

QString blobTypeName(DbKind kind)
{
    return kind == DbKind::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob");
}

QString tempTable(const QString &name, DbKind kind)
{
    return (kind == DbKind::Sqlite ? QStringLiteral("temp.") : QStringLiteral("pg_temp.")) + name;
}

QString liveBillRows(const QString &alias)
{
    const QString prefix = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return textEquals(prefix + QStringLiteral("f_djh")) + QStringLiteral(" and ") + prefix + QStringLiteral("f_scbz='" MV_ROW_LIVE "'");
}

bool liveBillExists(Connection &conn, const QString &table, const QString &number)
{
    return conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + liveBillRows(), {number}).toInt() > 0;
}

void RowsStamp::add(const QSqlQuery &q)
{
    QVariantList values;
    const int columns = q.record().count();
    values.reserve(columns);
    for (int i = 0; i < columns; ++i)
        values.append(q.value(i));
    add(values);
}

void RowsStamp::add(const QVariantList &values)
{
    m_rows.append(rowPart(values));
}

namespace {

// A row's bytes as they are stamped, gathered before they are hashed in one piece.
using StampRow = QVarLengthArray<char, 1024>;

// A value's part of its row's stamp, appended to the row's bytes: the length of what
// follows "|", then the type's number, ":" and the value as text; "1|n" for a null.
void appendStampValue(StampRow &row, int type, QByteArrayView body)
{
    char head[48];
    char *typeAt = head + 24;
    char *typeEnd = std::to_chars(typeAt, head + sizeof head - 1, type).ptr;
    *typeEnd++ = ':';
    const long long size = static_cast<long long>(typeEnd - typeAt) + body.size();
    char *sizeEnd = std::to_chars(head, typeAt, size).ptr;
    *sizeEnd++ = '|';
    row.append(head, sizeEnd - head);
    row.append(typeAt, typeEnd - typeAt);
    row.append(body.data(), body.size());
}

void appendStampNull(StampRow &row)
{
    row.append("1|n", 3);
}

void appendStampInteger(StampRow &row, int type, long long value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    appendStampValue(row, type, QByteArrayView(digits, end - digits));
}

// The text a variant holding the bytes gives: the bytes themselves unless reading them as
// UTF-8 changes them (bytes that are no UTF-8, or a byte order mark the reading drops).
void appendStampBytes(StampRow &row, int type, QByteArrayView bytes)
{
    if (bytes.isValidUtf8() && !bytes.startsWith(QByteArrayView("\xEF\xBB\xBF", 3)))
        appendStampValue(row, type, bytes);
    else
        appendStampValue(row, type, QString::fromUtf8(bytes).toUtf8());
}

// A text in the one form both readings of it give (stampText(), stampBytes()).
void appendStampText(StampRow &row, int type, QStringView text)
{
    if (plainStampText(text))
        appendStampValue(row, type, text.toUtf8());
    else
        appendStampValue(row, type, stampText(text));
}

void appendStampText(StampRow &row, int type, QByteArrayView bytes)
{
    if (plainStampBytes(bytes))
        appendStampValue(row, type, bytes);
    else
        appendStampValue(row, type, stampBytes(bytes));
}

// A double as a variant's text spells it (the shortest digits that read back as the same
// double, in the shorter of the plain and the exponent form, the plain one when both are as
// long; a zero of either sign as "0"), without the detour through a string. Values that are
// not finite take the variant's own way.
void appendStampDouble(StampRow &row, double value)
{
    if (!std::isfinite(value)) {
        appendStampValue(row, QMetaType::Double, QVariant(value).toString().toUtf8());
        return;
    }
    if (value == 0) {
        appendStampValue(row, QMetaType::Double, QByteArrayView("0", 1));
        return;
    }
    char sci[40];
    const char *p = sci;
    const char *end = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[24];
    int n = 0;
    for (; p < end && *p != 'e'; ++p)
        if (*p != '.')
            digits[n++] = *p;
    ++p; // 'e'
    const bool negativeExponent = *p++ == '-';
    int exponent = 0;
    std::from_chars(p, end, exponent);
    if (negativeExponent)
        exponent = -exponent;
    const int point = exponent + 1; // digits before the decimal point
    const int plainLength = point <= 0 ? 2 - point + n : point < n ? n + 1 : point;
    const int exponentDigits = std::abs(exponent) >= 100 ? 3 : 2;
    const int exponentLength = n + (n > 1 ? 1 : 0) + 2 + exponentDigits;
    char text[400];
    char *o = text;
    if (negative)
        *o++ = '-';
    if (plainLength <= exponentLength) {
        if (point <= 0) {
            *o++ = '0';
            *o++ = '.';
            o = std::fill_n(o, -point, '0');
            o = std::copy_n(digits, n, o);
        } else if (point < n) {
            o = std::copy_n(digits, point, o);
            *o++ = '.';
            o = std::copy_n(digits + point, n - point, o);
        } else {
            o = std::copy_n(digits, n, o);
            o = std::fill_n(o, point - n, '0');
        }
    } else {
        *o++ = digits[0];
        if (n > 1) {
            *o++ = '.';
            o = std::copy_n(digits + 1, n - 1, o);
        }
        *o++ = 'e';
        *o++ = exponent < 0 ? '-' : '+';
        if (std::abs(exponent) < 10)
            *o++ = '0';
        o = std::to_chars(o, text + sizeof text, std::abs(exponent)).ptr;
    }
    appendStampValue(row, QMetaType::Double, QByteArrayView(text, o - text));
}

QByteArray stampRowHash(const StampRow &row)
{
    return QCryptographicHash::hash(QByteArrayView(row.constData(), row.size()), QCryptographicHash::Sha1);
}

} // namespace

bool asciiView(const NativeValue &value, char16_t *buffer, qsizetype size, QStringView &view)
{
    if (value.type != QMetaType::QString || value.bytes.size() > size)
        return false;
    const char *bytes = value.bytes.data();
    const qsizetype n = value.bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (uchar(bytes[i]) >= 0x80)
            return false;
        buffer[i] = char16_t(bytes[i]);
    }
    view = QStringView(buffer, n);
    return true;
}

QVariant variantOf(const NativeValue &value)
{
    switch (value.type) {
    case QMetaType::UnknownType: return QVariant();
    case QMetaType::Bool: return QVariant(value.integer != 0);
    case QMetaType::Int: return QVariant(int(value.integer));
    case QMetaType::LongLong: return QVariant(qlonglong(value.integer));
    case QMetaType::Double: return QVariant(value.real);
    case QMetaType::QByteArray: return QVariant(value.bytes.toByteArray());
    default: return QVariant(storedBytesText(value.bytes));
    }
}

QByteArray RowsStamp::rowPart(const QVariantList &values)
{
    // Each value with its type, so that a null, an empty text and a zero stay apart. A bill
    // stamps every row it reads, so whole numbers and texts are written without the detour
    // through a variant's text, and the row is hashed in one piece.
    StampRow row;
    for (const QVariant &v : values) {
        if (v.isNull()) {
            appendStampNull(row);
            continue;
        }
        const int type = v.metaType().id();
        if (type == QMetaType::Int || type == QMetaType::LongLong)
            appendStampInteger(row, type, v.toLongLong());
        else if (type == QMetaType::QString)
            appendStampText(row, type, QStringView(*static_cast<const QString *>(v.constData())));
        else if (type == QMetaType::Double)
            appendStampDouble(row, v.toDouble());
        else
            appendStampValue(row, type, v.toString().toUtf8());
    }
    return stampRowHash(row);
}

QByteArray RowsStamp::rowPart(const NativeValue *values, qsizetype count)
{
    StampRow row;
    for (const NativeValue *v = values; v != values + count; ++v) {
        switch (v->type) {
        case QMetaType::UnknownType: appendStampNull(row); break;
        case QMetaType::Int:
        case QMetaType::LongLong: appendStampInteger(row, v->type, v->integer); break;
        case QMetaType::Bool: appendStampValue(row, v->type, v->integer ? QByteArrayView("true", 4) : QByteArrayView("false", 5)); break;
        case QMetaType::Double: appendStampDouble(row, v->real); break;
        case QMetaType::QString: appendStampText(row, v->type, v->bytes); break;
        case QMetaType::QByteArray: appendStampBytes(row, v->type, v->bytes); break;
        default: appendStampValue(row, v->type, variantOf(*v).toString().toUtf8()); break;
        }
    }
    return stampRowHash(row);
}

QByteArray RowsStamp::result() const
{
    if (m_rows.isEmpty())
        return {};
    // A row's part is a digest of fixed length: thousands of them sort as plain blocks of
    // bytes, in the order texts of bytes sort, and are hashed in one piece.
    constexpr qsizetype kPart = 20;
    if (std::all_of(m_rows.cbegin(), m_rows.cend(), [](const QByteArray &r) { return r.size() == kPart; })) {
        std::vector<std::array<unsigned char, kPart>> parts(std::size_t(m_rows.size()));
        for (qsizetype i = 0; i < m_rows.size(); ++i)
            std::memcpy(parts[std::size_t(i)].data(), m_rows[i].constData(), std::size_t(m_rows[i].size()));
        std::sort(parts.begin(), parts.end());
        return QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char *>(parts.data()), m_rows.size() * kPart),
                                        QCryptographicHash::Sha1);
    }
    QList<QByteArray> rows = m_rows;
    std::sort(rows.begin(), rows.end());
    QCryptographicHash all(QCryptographicHash::Sha1);
    for (const QByteArray &r : rows)
        all.addData(r);
    return all.result();
}

QByteArray rowsStamp(Connection &conn, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = conn.query(sql, values);
    RowsStamp stamp;
    while (q.next())
        stamp.add(q);
    return stamp.result();
}

QByteArray nativeRowsStamp(Connection &conn, const QString &sql, const QVariantList &values)
{
    TNativeRead read(conn, sql, values);
    RowsStamp stamp;
    while (read.next())
        stamp.addPart(read.stampPart(read.columns()));
    return stamp.result();
}

QByteArray liveBillStamp(Connection &conn, const QString &table, const QString &number)
{
    // Read straight from the database library, as a save reads the rows it stamps: the stamp
    // a window loads and the one the save compares it with come from the same reading.
    const QString sql = QStringLiteral("select * from ") + table + QStringLiteral(" where ") + liveBillRows();
    try {
        return nativeRowsStamp(conn, sql, {number});
    } catch (const DbError &e) {
        if (e.failure() != DbFailure::ConnectionLost || conn.inTransaction())
            throw;
    }
    // The connection's own statements open a lost session again (outside a transaction);
    // the read straight from the library does not.
    conn.scalar(QStringLiteral("select 1"));
    return nativeRowsStamp(conn, sql, {number});
}

QString likePattern(const QString &typed, LikeMode mode)
{
    QString escaped;
    escaped.reserve(typed.size() + 2);
    for (QChar c : typed) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        // A NUL (pasted with a name) would end the pattern early on the file database, which
        // then finds every row, and the server refuses a text that holds one. No stored text
        // holds a NUL, so it stands as a noncharacter that no text holds either: it matches
        // nothing on both kinds.
        escaped += c.isNull() ? QChar(0xFFFF) : c;
    }
    switch (mode) {
    case LikeMode::Prefix: return escaped + '%';
    case LikeMode::Contains: return '%' + escaped + '%';
    case LikeMode::Exact: return escaped;
    }
    return escaped;
}

} // namespace mv
