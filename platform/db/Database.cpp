#include "Database.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSysInfo>
#include <QUuid>

namespace mv {

DbKind buildDatabaseKind()
{
#ifdef MORVANE_SERVER_DATABASE
    return DbKind::SqlServer;
#else
    return DbKind::Jet;
#endif
}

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
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) p.host = value;
        else if (key == QLatin1String("port")) p.port = value.toInt();
        else if (key == QLatin1String("user")) p.user = value;
        else if (key == QLatin1String("password")) p.password = value;
        else if (key == QLatin1String("dbname")) p.database = value;
    }
    return p;
}

DbError::DbError(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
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
    m_kind = DbKind::Jet;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    // Several desktops may share one file: wait for a lock rather than fail at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) {
        m_lastError = db.lastError().text();
        if (error)
            *error = m_lastError;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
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
    m_kind = DbKind::SqlServer;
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
        m_lastError = db.lastError().text();
        if (error)
            *error = m_lastError;
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return false;
    }
    // Messages of the server stay quiet; errors still arrive.
    QSqlQuery(db).exec(QStringLiteral("set client_min_messages = warning"));
    return true;
}

void Connection::close()
{
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_txDepth > 0)
                db.rollback();
            db.close();
        }
    }
    m_txDepth = 0;
    QSqlDatabase::removeDatabase(m_name);
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && db().isOpen();
}

QVariant bindable(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QString && value.toString().isNull())
        return QVariant(QString(QLatin1String("")));
    return value;
}

QSqlQuery Connection::prepare(const QString &sql, const QVariantList &values, bool *ok)
{
    // Not forward-only: the server driver would then stream rows one at a time, and a
    // second query on the connection would cut off the first one's rows. Callers keep
    // several queries open at once, so each query gets its rows whole.
    QSqlQuery q(db());
    *ok = false;
    // The server prepares only queries and data changes; a statement without values
    // (tables, indexes, databases) runs directly.
    if (values.isEmpty()) {
        if (!q.exec(sql)) {
            m_lastError = q.lastError().text() + QStringLiteral(" [") + sql + ']';
            return q;
        }
        *ok = true;
        return q;
    }
    if (!q.prepare(sql)) {
        m_lastError = q.lastError().text() + QStringLiteral(" [") + sql + ']';
        return q;
    }
    for (const QVariant &v : values)
        q.addBindValue(bindable(v));
    if (!q.exec()) {
        m_lastError = q.lastError().text() + QStringLiteral(" [") + sql + ']';
        return q;
    }
    *ok = true;
    return q;
}

bool Connection::exec(const QString &sql, const QVariantList &values)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("数据库未连接");
        return false;
    }
    bool ok = false;
    prepare(sql, values, &ok);
    return ok;
}

void Connection::run(const QString &sql, const QVariantList &values)
{
    if (!exec(sql, values))
        throw DbError(m_lastError);
}

bool Connection::execIgnoringErrors(const QString &sql, const QVariantList &values)
{
    if (!inTransaction())
        return exec(sql, values);
    // On the server a failed statement spoils the whole transaction; a savepoint keeps the
    // failure to this statement. The file database gets the same treatment for one behaviour.
    const QString sp = QStringLiteral("mv_ignore_%1").arg(++m_savepoint);
    if (!exec(QStringLiteral("SAVEPOINT ") + sp))
        return false;
    bool ok = exec(sql, values);
    QString err = m_lastError;
    if (ok)
        exec(QStringLiteral("RELEASE SAVEPOINT ") + sp);
    else {
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + sp);
        exec(QStringLiteral("RELEASE SAVEPOINT ") + sp);
        m_lastError = err;
    }
    return ok;
}

QSqlQuery Connection::prepared(const QString &sql)
{
    QSqlQuery q(db());
    q.setForwardOnly(true);
    if (!isOpen() || !q.prepare(sql)) {
        m_lastError = (isOpen() ? q.lastError().text() : QStringLiteral("数据库未连接"))
                      + QStringLiteral(" [") + sql + ']';
        throw DbError(m_lastError);
    }
    return q;
}

void Connection::execPrepared(QSqlQuery &query, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, bindable(values[i]));
    if (!query.exec()) {
        m_lastError = query.lastError().text() + QStringLiteral(" [") + query.lastQuery() + ']';
        throw DbError(m_lastError);
    }
}

QSqlQuery Connection::query(const QString &sql, const QVariantList &values)
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("数据库未连接");
        throw DbError(m_lastError);
    }
    bool ok = false;
    QSqlQuery q = prepare(sql, values, &ok);
    if (!ok)
        throw DbError(m_lastError);
    return q;
}

QVariant Connection::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = query(sql, values);
    if (q.next())
        return q.value(0);
    return QVariant();
}

bool Connection::beginTransaction()
{
    if (!isOpen()) {
        m_lastError = QStringLiteral("数据库未连接");
        return false;
    }
    if (m_txDepth > 0) {
        m_lastError = QStringLiteral("事务已经开始");
        return false;
    }
    if (!db().transaction()) {
        m_lastError = db().lastError().text();
        return false;
    }
    m_txDepth = 1;
    return true;
}

bool Connection::commit()
{
    if (m_txDepth == 0)
        return false;
    if (!db().commit()) {
        m_lastError = db().lastError().text();
        // A commit that failed leaves nothing half done: take everything back.
        db().rollback();
        m_txDepth = 0;
        return false;
    }
    m_txDepth = 0;
    return true;
}

bool Connection::rollback()
{
    if (m_txDepth == 0)
        return false;
    m_txDepth = 0;
    if (!db().rollback()) {
        m_lastError = db().lastError().text();
        return false;
    }
    return true;
}

namespace {

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

bool Connection::tableExists(const QString &table) const
{
    if (!isOpen())
        return false;
    QSqlQuery q(db());
    if (m_kind == DbKind::Jet)
        q.prepare(QStringLiteral("select 1 from sqlite_master where type = 'table' and lower(name) = lower(?)"));
    else
        q.prepare(QStringLiteral("select 1 from information_schema.tables where table_schema = current_schema() "
                                 "and table_name = lower(?)"));
    q.addBindValue(table);
    return q.exec() && q.next();
}

QStringList Connection::columnNames(const QString &table) const
{
    QStringList names;
    if (!isOpen() || !isPlainName(table))
        return names;
    QSqlQuery q(db());
    if (m_kind == DbKind::Jet) {
        // The name was checked above; pragma takes no bound values.
        if (q.exec(QStringLiteral("pragma table_info(\"%1\")").arg(table)))
            while (q.next())
                names.append(q.value(1).toString());
    } else {
        q.prepare(QStringLiteral("select column_name from information_schema.columns where table_schema = "
                                 "current_schema() and table_name = lower(?) order by ordinal_position"));
        q.addBindValue(table);
        if (q.exec())
            while (q.next())
                names.append(q.value(0).toString());
    }
    return names;
}

Transaction::Transaction(Connection &conn) : m_conn(conn)
{
    if (!m_conn.beginTransaction())
        throw DbError(m_conn.lastError());
}

Transaction::~Transaction()
{
    if (!m_done)
        m_conn.rollback();
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (!m_conn.commit())
        throw DbError(m_conn.lastError());
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    m_conn.rollback();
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
    return QStringLiteral("upper(") + column + QStringLiteral(") LIKE upper(") + placeholder
           + QStringLiteral(") ESCAPE '\\'");
}

QString compareKey(const QString &text, DbKind kind)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    QString key = text.left(end);
    if (kind == DbKind::SqlServer)
        return key.toUpper();
    for (QChar &c : key)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return key;
}

QString textOrder(const QString &expression, DbKind kind)
{
    // The file database compares texts by their bytes already; the server follows its
    // locale unless told otherwise.
    if (kind == DbKind::SqlServer)
        return QStringLiteral("(") + expression + QStringLiteral(") collate \"C\"");
    return expression;
}

QString textPrefixLike(const QString &column, DbKind kind)
{
    if (kind == DbKind::Jet)
        return column + QStringLiteral(" LIKE ? ESCAPE '\\'");
    return textLike(column);
}

QString likePattern(const QString &typed, LikeMode mode)
{
    QString escaped;
    escaped.reserve(typed.size() + 2);
    for (QChar c : typed) {
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    switch (mode) {
    case LikeMode::Prefix: return escaped + '%';
    case LikeMode::Contains: return '%' + escaped + '%';
    case LikeMode::Exact: return escaped;
    }
    return escaped;
}

} // namespace mv
