#include "ServiceHarness.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>
#include <atomic>
#include <cctype>

namespace mvtest {

namespace {

// The session on the server's maintenance database that the main thread's tests make and drop
// their databases through, kept for the whole program: a new session costs the server tens of
// milliseconds, and every server test makes and drops a database. A session the server ended
// is opened again by the connection itself before its next statement.
std::unique_ptr<mv::Connection> g_admin;

// The template databases made by serverTemplate(), by their key.
QHash<QString, QString> g_templates;

} // namespace

// ctest's SKIP_RETURN_CODE for the test executables (tests/CMakeLists.txt).
constexpr int kAllSkipped = 77;

void prepareTestEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("MORVANE_REGISTRY"))
        qputenv("MORVANE_REGISTRY", (QDir::tempPath() + QStringLiteral("/mvtest-unset.reg")).toLocal8Bit());
}

int runAllTests()
{
    const int rc = RUN_ALL_TESTS();
    for (const QString &name : std::as_const(g_templates))
        serverAdminExec(QStringLiteral("drop database if exists ") + name, nullptr);
    g_templates.clear();
    g_admin.reset(); // before the application object, which its driver needs
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    if (rc == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkipped;
    return rc;
}

void WorkspaceTest::SetUp()
{
    m_dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/mvtest-XXXXXX"));
    ASSERT_TRUE(m_dir->isValid());
    m_oldCwd = QDir::currentPath();
    QDir::setCurrent(m_dir->path());
    m_oldRegistry = qgetenv("MORVANE_REGISTRY");
    qputenv("MORVANE_REGISTRY", registryPath().toLocal8Bit());
    // The program unpacks and leaves files in the temporary folder (the seed layouts of a new
    // database among them): each test gets one of its own, so tests running side by side
    // never read each other's files.
    m_oldTmp = qgetenv("TMPDIR");
    m_hadTmp = qEnvironmentVariableIsSet("TMPDIR");
    QDir().mkpath(path(QStringLiteral("tmp")));
    qputenv("TMPDIR", path(QStringLiteral("tmp")).toLocal8Bit());
}

void WorkspaceTest::TearDown()
{
    if (!m_dir)
        return;
    QDir::setCurrent(m_oldCwd);
    if (m_hadTmp)
        qputenv("TMPDIR", m_oldTmp);
    else
        qunsetenv("TMPDIR");
    if (m_oldRegistry.isEmpty())
        qunsetenv("MORVANE_REGISTRY");
    else
        qputenv("MORVANE_REGISTRY", m_oldRegistry);
    m_dir.reset();
}

QString WorkspaceTest::workDir() const
{
    return m_dir ? m_dir->path() : QString();
}

QString WorkspaceTest::registryPath() const
{
    return path(QStringLiteral("registry.reg"));
}

QString WorkspaceTest::path(const QString &relative) const
{
    return workDir() + '/' + relative;
}

QString DatabaseTest::serverDsn()
{
    return QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
}

mv::ServerParams DatabaseTest::serverParams(const QString &database)
{
    mv::ServerParams p = mv::ServerParams::fromDsn(serverDsn());
    p.database = database;
    return p;
}

namespace {

std::atomic<int> g_counter{0};

QString uniqueName(const char *prefix)
{
    return QStringLiteral("%1_%2_%3").arg(QLatin1String(prefix)).arg(QCoreApplication::applicationPid()).arg(++g_counter);
}

} // namespace

QString valueImage(const QVariant &value)
{
    return QString::number(value.toDouble(), 'g', 17) + value.toString() + QLatin1Char('/') + QString::fromLatin1(value.metaType().name());
}

QStringList billRowsImage(mv::Connection &conn, const QString &table, const QString &number)
{
    QStringList out;
    QSqlQuery q = conn.query(QStringLiteral("select * from ") + table + QStringLiteral(" where f_djh=? order by f_dnxh"), {number});
    while (q.next()) {
        QStringList cells;
        for (int c = 0; c < q.record().count(); ++c)
            if (q.record().fieldName(c).compare(QStringLiteral("f_djh"), Qt::CaseInsensitive) != 0)
                cells << valueImage(q.value(c));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

namespace {

// Runs `use` on the session on the server's maintenance database; false with the message when
// it could not be opened or `use` raised a database error.
template <class Use>
bool onServerAdmin(QString *error, Use &&use)
{
    const QCoreApplication *app = QCoreApplication::instance();
    const bool kept = app && QThread::currentThread() == app->thread();
    std::unique_ptr<mv::Connection> own;
    mv::Connection *admin = kept ? g_admin.get() : nullptr;
    if (!admin) {
        auto opened = std::make_unique<mv::Connection>(uniqueName("mvadmin"));
        if (!opened->openServer(DatabaseTest::serverParams(QStringLiteral("postgres")), error))
            return false;
        admin = opened.get();
        (kept ? g_admin : own) = std::move(opened);
    }
    try {
        use(*admin);
    } catch (const mv::DbError &e) {
        if (error)
            *error = e.logText();
        return false;
    }
    return true;
}

} // namespace

// Creating and dropping test databases goes through the server's maintenance database.
bool serverAdminExec(const QString &sql, QString *error)
{
    return onServerAdmin(error, [&](mv::Connection &admin) { admin.run(sql); });
}

QVariant serverAdminValue(const QString &sql, QString *error)
{
    QVariant value;
    onServerAdmin(error, [&](mv::Connection &admin) { value = admin.scalar(sql); });
    return value;
}

ServerGone::ServerGone(const QString &database, int pid) : m_database(database)
{
    QString error;
    if (!serverAdminExec(QStringLiteral("alter database ") + database + QStringLiteral(" with allow_connections false"), &error)
        || !serverAdminExec(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid), &error))
        ADD_FAILURE() << "the server did not go: " << error.toStdString();
}

ServerGone::~ServerGone()
{
    QString error;
    if (!serverAdminExec(QStringLiteral("alter database ") + m_database + QStringLiteral(" with allow_connections true"), &error))
        ADD_FAILURE() << "the server did not come back: " << error.toStdString();
}

void DatabaseTest::SetUp()
{
    setUpDatabase(true);
}

void DatabaseTest::setUpDatabase(bool makeServerDatabase)
{
    WorkspaceTest::SetUp();
    if (HasFatalFailure())
        return;
    m_conn = std::make_unique<mv::Connection>(uniqueName("mvtest"));
    QString error;
    if (kind() == mv::DbKind::Sqlite) {
        QDir().mkpath(path(QStringLiteral("database")));
        m_dbName = path(QStringLiteral("database/QuarnCL.db"));
        ASSERT_TRUE(m_conn->openFile(m_dbName, &error)) << error.toStdString();
        return;
    }
    if (serverDsn().isEmpty()) {
        // The test command always starts a server: there a missing one is a failure, never
        // a quiet skip.
        if (!qEnvironmentVariableIsEmpty("MORVANE_PG_REQUIRED"))
            FAIL() << "MORVANE_PG_REQUIRED is set but MORVANE_PG_DSN names no server";
        GTEST_SKIP() << "MORVANE_PG_DSN is not set: no PostgreSQL server for this run";
    }
    m_dbName = uniqueName("mvtest").toLower();
    if (makeServerDatabase) {
        ASSERT_TRUE(createServerDatabase(QString(), &error)) << error.toStdString();
    }
    // The session is opened when the test first asks for it: the program's suites work
    // through the data module's own, and a session costs the server tens of milliseconds.
}

bool DatabaseTest::createServerDatabase(const QString &templateName, QString *error)
{
    // Copied file by file: the server's default way writes every page of the template to its
    // log as well, which costs it nearly twice as much, and every test makes a database.
    const QString from = templateName.isEmpty() ? QString() : QStringLiteral(" template ") + templateName;
    return serverAdminExec(QStringLiteral("create database ") + m_dbName + from + QStringLiteral(" strategy file_copy"), error);
}

mv::Connection &DatabaseTest::conn()
{
    if (kind() == mv::DbKind::Postgres && !m_conn->isOpen() && !m_serverOpened) {
        m_serverOpened = true;
        QString error;
        if (!m_conn->openServer(serverParams(m_dbName), &error))
            ADD_FAILURE() << "the test's connection did not open: " << error.toStdString();
    }
    return *m_conn;
}

void DatabaseTest::TearDown()
{
    m_gone.reset();
    m_folder.reset();
    if (m_conn)
        m_conn->close();
    m_conn.reset();
    if (GetParam() == mv::DbKind::Postgres && !m_dbName.isEmpty()) {
        QString error;
        // Other connections a test left open are closed by force.
        if (!serverAdminExec(QStringLiteral("drop database if exists ") + m_dbName + QStringLiteral(" with (force)"), &error))
            ADD_FAILURE() << "could not drop " << m_dbName.toStdString() << ": " << error.toStdString();
    }
    WorkspaceTest::TearDown();
}

bool DatabaseTest::copyServerTemplate(const QString &templateName, QString *error)
{
    if (kind() != mv::DbKind::Postgres)
        return false;
    const bool ownOpen = m_conn->isOpen();
    if (ownOpen)
        m_conn->close();
    // Dropped with whatever session is still on it: the caller closed its own.
    const bool copied = serverAdminExec(QStringLiteral("drop database if exists ") + m_dbName + QStringLiteral(" with (force)"), error)
                        && createServerDatabase(templateName, error);
    QString openError;
    if (ownOpen && !m_conn->openServer(serverParams(m_dbName), &openError))
        ADD_FAILURE() << "the test's connection did not open again: " << openError.toStdString();
    return copied;
}

QString serverTemplate(const QString &key, const std::function<void(mv::Connection &)> &make, QString *error)
{
    if (const auto found = g_templates.constFind(key); found != g_templates.cend())
        return *found;
    const QString name = uniqueName("mvtpl").toLower();
    if (!serverAdminExec(QStringLiteral("create database ") + name + QStringLiteral(" strategy file_copy"), error))
        return QString();
    bool made = false;
    {
        mv::Connection c(uniqueName("mvtplmake"));
        if (c.openServer(DatabaseTest::serverParams(name), error)) {
            try {
                make(c);
                made = true;
            } catch (const mv::DbError &e) {
                if (error)
                    *error = e.logText();
            }
            // No session may be on a database the server copies.
            c.close();
        }
    }
    if (!made) {
        serverAdminExec(QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)"), nullptr);
        return QString();
    }
    g_templates.insert(key, name);
    return name;
}

std::unique_ptr<mv::Connection> DatabaseTest::openSecond(const QString &name)
{
    auto c = std::make_unique<mv::Connection>(name + '_' + uniqueName("second"));
    QString error;
    bool ok;
    if (kind() == mv::DbKind::Sqlite) {
        ok = c->openFile(m_dbName, &error);
    } else {
        ok = c->openServer(serverParams(m_dbName), &error);
    }
    if (!ok)
        ADD_FAILURE() << "second connection: " << error.toStdString();
    return c;
}

void DatabaseTest::makeFailure(mv::Connection &victim, mv::DbFailure failure)
{
    switch (failure) {
    case mv::DbFailure::ReadOnly: victim.run(QStringLiteral("pragma query_only=1")); return;
    case mv::DbFailure::DiskFull:
        victim.run(QStringLiteral("pragma max_page_count=%1").arg(victim.scalar(QStringLiteral("pragma page_count")).toInt()));
        return;
    case mv::DbFailure::ConnectionLost: {
        // Waits until the session is gone, so the next statement meets a closed connection,
        // and keeps the database closed to a new one until undoFailure().
        m_gone = std::make_unique<ServerGone>(m_dbName, victim.scalar(QStringLiteral("select pg_backend_pid()")).toInt());
        return;
    }
    default: ADD_FAILURE() << "no way to make this failure";
    }
}

void DatabaseTest::makeFailure(mv::Connection &victim, const TFailureRow &row)
{
    if (row.folder)
        makeFolderReadOnly(victim);
    else
        makeFailure(victim, row.failure);
}

void DatabaseTest::makeFolderReadOnly(mv::Connection &victim)
{
    m_folder = std::make_unique<ReadOnlyFolder>(QFileInfo(victim.db().databaseName()).path());
    if (!m_folder->failure().isEmpty())
        ADD_FAILURE() << "the folder still takes files: " << m_folder->failure().toStdString();
}

void DatabaseTest::undoFailure(mv::Connection &victim)
{
    m_folder.reset();
    if (kind() != mv::DbKind::Sqlite) {
        m_gone.reset();
        return;
    }
    victim.run(QStringLiteral("pragma query_only=0"));
    victim.run(QStringLiteral("pragma max_page_count=1073741823"));
}

const TFailureRow &DatabaseTest::failureRow() const
{
    return kind() == mv::DbKind::Sqlite ? currentRow(kFileFailureRows) : currentRow(kServerFailureRows);
}

std::string kindName(const ::testing::TestParamInfo<mv::DbKind> &info)
{
    return info.param == mv::DbKind::Sqlite ? "Sqlite" : "Postgres";
}

std::string rowIdentifier(std::string_view name)
{
    std::string id(name);
    for (char &c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return id;
}

} // namespace mvtest
