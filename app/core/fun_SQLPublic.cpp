#include "fun_SQLPublic.h"

#include "Gbk.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <memory>
#include <optional>

// Opening, creating and dropping the database, and the seams to the windows and the
// feedback library.

namespace {

StartPeriodDialogRunner g_startPeriodDialog;
ServerSettingsDialogRunner g_serverSettingsDialog;
OperatorLoginRunner g_operatorLogin;
ProgramEndHandler g_programEnd;

std::unique_ptr<QLibrary> g_feedbackLibrary;
ServerFailure g_lastServerFailure;

void noteServerFailure(ServerFailure::Kind kind, const QString &reason = QString())
{
    // The client library breaks and indents its text for a terminal.
    g_lastServerFailure = {kind, reason.simplified()};
}

// Sorts the client library's text: a timeout and a missing database are told apart from
// the rest, whose words the user is shown as they are.
void noteServerFailure(const QString &error)
{
    const QString lower = error.toLower();
    if (lower.contains(QLatin1String("timeout expired")))
        noteServerFailure(ServerFailure::NoAnswer, error);
    else if (lower.contains(QLatin1String("database")) && lower.contains(QLatin1String("does not exist")))
        noteServerFailure(ServerFailure::MissingDatabase, error);
    else
        noteServerFailure(ServerFailure::Refused, error);
}

bool isPlainName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// A server database name is spliced into create and drop statements, so it must be a plain
// name. The server folds unquoted names to lower case, and so do we when connecting.
QString serverDatabaseName(const QString &name)
{
    if (!isPlainName(name))
        throw mv::DbError(QStringLiteral("数据库名“%1”无效").arg(name));
    return name.toLower();
}

int configInteger(const QString &name)
{
    const QString v = ReadDBConfigValue(name).trimmed();
    bool ok = false;
    const int n = v.toInt(&ok);
    return (v.isEmpty() || !ok) ? 1 : n;
}

// What the opening says along the way comes under the program's title, without an icon.
TUserMessage notice(const QString &text)
{
    return {text, g_sApplicationTitle, TUserMessage::None};
}

QString today()
{
    return GetCurrentDateTime().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Seams

void SetStartPeriodDialogRunner(StartPeriodDialogRunner runner) { g_startPeriodDialog = std::move(runner); }
void SetServerSettingsDialogRunner(ServerSettingsDialogRunner runner) { g_serverSettingsDialog = std::move(runner); }
void SetOperatorLoginRunner(OperatorLoginRunner runner) { g_operatorLogin = std::move(runner); }
void SetProgramEndHandler(ProgramEndHandler handler) { g_programEnd = std::move(handler); }

void RunInstalledOperatorLogin(int mode)
{
    if (g_operatorLogin)
        g_operatorLogin(mode);
}

namespace {
bool g_programEndRequested = false;
}

bool ProgramEndRequested()
{
    return g_programEndRequested;
}

void ClearProgramEndRequest()
{
    g_programEndRequested = false;
}

void RequestProgramEnd(bool atOnce)
{
    g_programEndRequested = true;
    if (g_programEnd) {
        g_programEnd(atOnce);
        return;
    }
    if (atOnce)
        std::exit(1);
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------
// Feedback library

bool LoadFeedbackLibrary(const QString &name)
{
    UnloadFeedbackLibrary();
    QStringList candidates;
    if (QCoreApplication::instance())
        candidates.append(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    candidates.append(name);
    for (const QString &candidate : candidates) {
        auto lib = std::make_unique<QLibrary>(candidate);
        if (lib->load()) {
            g_feedbackLibrary = std::move(lib);
            return true;
        }
    }
    return false;
}

void UnloadFeedbackLibrary()
{
    if (g_feedbackLibrary)
        g_feedbackLibrary->unload();
    g_feedbackLibrary.reset();
}

void ShowFeedbackForm(const QString &text, int mode, void *owner)
{
    if (!g_feedbackLibrary || !g_feedbackLibrary->isLoaded())
        return;
    using ShowFormFn = void (*)(void *owner, const char *text, int mode);
    auto showForm = reinterpret_cast<ShowFormFn>(g_feedbackLibrary->resolve("ShowForm"));
    if (!showForm)
        return;
    const QByteArray gbk = mv::toGbk(text);
    showForm(owner, gbk.constData(), mode);
}

// ---------------------------------------------------------------------------------------
// Connection

QString AccessDatabasePath()
{
    return QDir::current().filePath(QStringLiteral("database/QuarnCL.db"));
}

mv::ServerParams ServerParamsForDatabase(const QString &database)
{
    mv::ServerParams p;
    QString host = g_sServerName.trimmed();
    static const QRegularExpression withPort(QStringLiteral("^(.*)[:,](\\d+)$"));
    const QRegularExpressionMatch m = withPort.match(host);
    if (m.hasMatch()) {
        host = m.captured(1);
        p.port = m.captured(2).toInt();
    }
    if (!host.isEmpty())
        p.host = host;
    p.user = g_sDBUser;
    p.password = g_sDBPassword;
    p.database = database.isEmpty() ? QString() : serverDatabaseName(database);
    return p;
}

void LoadDBConfig()
{
    g_iDBType = configInteger(QStringLiteral("DBType"));
    g_iDBCreate = configInteger(QStringLiteral("DBCreate"));
    g_sServerName = ReadDBConfigValue(QStringLiteral("DBServerName"));
    g_sDBName = ReadDBConfigValue(QStringLiteral("DBName"));
    g_sDBUser = ReadDBConfigValue(QStringLiteral("UserName"));
    g_sDBPassword = ReadDBConfigValue(QStringLiteral("UserPassWord"));
    g_sStartDate = ReadDBConfigValue(QStringLiteral("DBDateStart"));
}

ServerFailure LastServerFailure()
{
    return g_lastServerFailure;
}

QString ServerFailureMessage(const ServerFailure &failure)
{
    const QString server = g_sServerName.trimmed().isEmpty() ? ServerParamsForDatabase(QString()).host
                                                             : g_sServerName.trimmed();
    switch (failure.kind) {
    case ServerFailure::None:
    case ServerFailure::NotTried:
        return QString();
    case ServerFailure::NoAnswer:
        return QStringLiteral("数据库服务器“%1”在%2秒内没有应答，请检查服务器名和端口！")
            .arg(server)
            .arg(mv::ServerParams{}.connectTimeout);
    case ServerFailure::MissingDatabase:
    case ServerFailure::Refused:
        break;
    }
    return QStringLiteral("无法连接数据库服务器“%1”：\n%2").arg(server, failure.reason);
}

bool ConnectSqlServer()
{
    mv::Connection &conn = MainConnection();
    conn.close();
    if (g_sDBName.trimmed().isEmpty()) {
        noteServerFailure(ServerFailure::NotTried);
        return false;
    }
    try {
        QString error;
        if (!conn.openServer(ServerParamsForDatabase(g_sDBName.trimmed()), &error)) {
            noteServerFailure(error);
            return false;
        }
    } catch (const std::exception &e) {
        noteServerFailure(ServerFailure::Refused, ErrorText(e));
        return false;
    }
    noteServerFailure(ServerFailure::None);
    return true;
}

bool TestServerConnection()
{
    LoadDBConfig();
    mv::Connection &conn = MainConnection();
    conn.close();
    QString error;
    if (conn.openServer(ServerParamsForDatabase(QString()), &error))
        return true;
    noteServerFailure(error);
    g_iDBCreate = 1;
    WriteDBConfigValue(QStringLiteral("DBCreate"), QStringLiteral("1"));
    return false;
}

bool ShowServerSettings()
{
    // The server answers but the database does not exist: the dialog offers to create it.
    // What the last connection learnt is not asked again: a server that does not answer
    // would only be waited for once more.
    bool creating = false;
    switch (LastServerFailure().kind) {
    case ServerFailure::MissingDatabase:
        creating = true;
        break;
    case ServerFailure::NoAnswer:
    case ServerFailure::Refused:
        g_iDBCreate = 1;
        WriteDBConfigValue(QStringLiteral("DBCreate"), QStringLiteral("1"));
        break;
    case ServerFailure::None:
    case ServerFailure::NotTried:
        creating = TestServerConnection() && !ConnectSqlServer();
        break;
    }
    if (!g_serverSettingsDialog)
        return false;
    return g_serverSettingsDialog(creating);
}

bool WaitForNewDatabase(const std::function<bool()> &connect, const std::function<void(int ms)> &wait,
                        int waitMs, int maxWaits, int failLimit)
{
    int failures = 0;
    for (;;) {
        if (connect())
            return failures < failLimit;
        ++failures;
        if (failures > maxWaits)
            return false;
        wait(waitMs);
    }
}

void CreateDatabaseObjects(mv::Connection &conn)
{
    mv::Transaction tx(conn);   // joins the caller's transaction when there is one
    if (conn.kind() == mv::DbKind::Jet) {
        CreateGlobalTables(conn);
        CreatePrintTables(conn);
        CreatePeriodTables(g_sCurPeriod, conn);
        InitPrintSourceData(conn);
        InitBaseData(conn);
        CreateContractTables(conn);
        ImportPrintSeedTables(conn);
    } else {
        CreateGlobalTables(conn);
        CreatePeriodTables(g_sCurPeriod, conn);
        CreatePrintTables(conn);
        InitBaseData(conn);
        InitPrintSourceData(conn);
        CreateContractTables(conn);
        ImportPrintSeedTables(conn);
    }
    tx.commit();
}

bool OpenDatabase(const TUserMessageSink &tell)
{
    if (g_iDatabaseKind == 0)
        return OpenAccessDatabase(tell);
    if (g_iDatabaseKind == 1)
        return OpenSqlServerDatabase(tell);
    return false;
}

bool OpenAccessDatabase(const TUserMessageSink &tell)
{
    mv::Connection &conn = MainConnection();
    const QString path = AccessDatabasePath();
    if (QFileInfo::exists(path)) {
        QString error;
        if (!conn.openFile(path, &error))
            throw mv::DbError(error);
        try {
            LoadSysParams();
        } catch (const std::exception &) {
            tell(notice(QStringLiteral("数据库初始化失败,请删除数据库文件重试！")));
            RequestProgramEnd(true);
            return false;
        }
        return true;
    }

    if (!g_startPeriodDialog || !g_startPeriodDialog()) {
        RequestProgramEnd(false);
        return false;
    }
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QString error;
        if (!conn.openFile(path, &error))
            throw mv::DbError(error);
        g_sStartDate = today();
        CreateDatabaseObjects(conn);
        LoadSysParams();
    } catch (const std::exception &) {
        tell(notice(QStringLiteral("数据库建立失败,请删除数据库文件重试！")));
        RequestProgramEnd(true);
        return false;
    }
    return true;
}

bool OpenSqlServerDatabase(const TUserMessageSink &tell)
{
    LoadDBConfig();
    int attempts = 0;
    bool connect = true;
    for (;;) {
        if (connect && ConnectSqlServer()) {
            LoadSysParams();
            return true;
        }
        if (attempts >= 3) {
            tell({QStringLiteral("您提供的数据服务器连接信息错误，程序被终止！"), QStringLiteral("致命错误"),
                  TUserMessage::Error});
            RequestProgramEnd(false);
            return false;
        }
        // Saved settings that no longer reach the server: the user learns why before the
        // dialog shows them again. A database still to be created needs no word.
        const ServerFailure failure = LastServerFailure();
        if (attempts == 0 && (failure.kind == ServerFailure::NoAnswer || failure.kind == ServerFailure::Refused))
            tell(notice(ServerFailureMessage(failure)));
        if (!ShowServerSettings()) {
            RequestProgramEnd(false);
            return false;
        }
        ++attempts;
        connect = CreateSqlServerDatabase();
        if (!connect && LastServerFailure().kind == ServerFailure::MissingDatabase
            && !CompanyNameRefusal(g_sCompanyName).isEmpty()) {
            // The server answered and the database is still to be made: the dialog comes
            // back in its creating form, which asks for the company's name.
            continue;
        }
        if (!connect) {
            // The creation has just tried these very settings; trying them again at once
            // would only wait for the same server again.
            QString text = QStringLiteral("数据库建立失败,请检查参数是否正确！");
            if (const QString why = ServerFailureMessage(LastServerFailure()); !why.isEmpty())
                text += QLatin1Char('\n') + why;
            tell(notice(text));
            continue;
        }
        QThread::msleep(1500);
    }
}

bool CreateSqlServerDatabase()
{
    mv::Connection &conn = MainConnection();
    QString name;
    try {
        LoadDBConfig();
        if (ConnectSqlServer()) {
            // The database is there already.
            conn.close();
            return ConnectSqlServer();
        }
        // Only a server that answered "no such database" can be asked to create it; one
        // that refused or did not answer would refuse (or keep silent) again.
        if (LastServerFailure().kind != ServerFailure::MissingDatabase)
            return false;
        // A new database takes the company's name; without one the dialog has to ask for it
        // first (the failure stays "no such database", so it comes back to create it).
        if (!CompanyNameRefusal(g_sCompanyName).isEmpty())
            return false;
        name = serverDatabaseName(g_sDBName.trimmed());
        conn.close();
        QString error;
        if (!conn.openServer(ServerParamsForDatabase(QString()), &error)) {
            noteServerFailure(error);
            return false;
        }
        // The server keeps its files where it keeps them; the data folder of the dialog has
        // no say on this kind.
        conn.run(QStringLiteral(" Create DataBase ") + name);
        g_iDBCreate = 0;
        WriteDBConfigValue(QStringLiteral("DBCreate"), QStringLiteral("0"));
        if (!WaitForNewDatabase(&ConnectSqlServer, [](int ms) { QThread::msleep(ms); }))
            return false;
    } catch (const std::exception &e) {
        noteServerFailure(ServerFailure::Refused, ErrorText(e));
        return false;
    }

    try {
        conn.close();
        if (!ConnectSqlServer())
            throw mv::DbError(LastServerFailure().reason);
        g_sStartDate = today();
        CreateDatabaseObjects(conn);
    } catch (const std::exception &e) {
        noteServerFailure(ServerFailure::Refused, ErrorText(e));
        // Nothing of the schema was kept; an empty database left behind would be opened next
        // time as if it were complete, so it goes too and is created again on the next try.
        conn.close();
        if (conn.openServer(ServerParamsForDatabase(QString())))
            conn.execIgnoringErrors(QStringLiteral("drop database if exists ") + name);
        conn.close();
        g_iDBCreate = 1;
        WriteDBConfigValue(QStringLiteral("DBCreate"), QStringLiteral("1"));
        return false;
    }
    conn.close();
    return ConnectSqlServer();
}

bool CopyDatabaseFileAside()
{
    if (g_sDBName.isEmpty())
        return true;
    const QDir folder(QDir::current().filePath(QStringLiteral("database")));
    const QString file = folder.filePath(g_sDBName + QStringLiteral(".db"));
    const QString copy = folder.filePath(g_sDBName + QStringLiteral(".000"));
    QFile::remove(copy);
    return QFile::copy(file, copy);
}

QString CompanyNameRefusal(const QString &name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("请输入单位名称！");
    return QString();
}

bool DropDatabase(const QString &name, const TUserMessageSink &tell)
{
    mv::Connection &conn = MainConnection();
    const mv::DbKind kind = conn.isOpen() ? conn.kind() : BuildDatabaseKind();
    try {
        if (kind == mv::DbKind::SqlServer) {
            const QString dbName = serverDatabaseName(name.trimmed());
            conn.close();
            QString error;
            if (!conn.openServer(ServerParamsForDatabase(QString()), &error))
                throw mv::DbError(error);
            // Other desktops still connected to the database would keep it from going.
            conn.run(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where ")
                         + mv::textEquals(QStringLiteral("datname")) + QStringLiteral(" and pid <> pg_backend_pid()"),
                     {dbName});
            conn.run(QStringLiteral("Drop Database ") + dbName);
            conn.close();
            return true;
        }
        conn.close();
        // The file that was opened is the one in the working folder.
        const QString file = QDir::current().filePath(QStringLiteral("database/") + g_sDBName + QStringLiteral(".db"));
        if (g_sDBName.isEmpty() || !QFile::remove(file))
            throw mv::DbError(QStringLiteral("无法删除文件“%1”").arg(file));
        // The database's own files beside it, and the writers' queue (mv::WriteTurns).
        for (const char *extra : {"-journal", "-wal", "-shm", "-queue"})
            QFile::remove(file + QLatin1String(extra));
        return true;
    } catch (const std::exception &) {
        tell({QStringLiteral("无法删除数据库\"") + name + QStringLiteral("\",请稍候重试!"), QStringLiteral("信息 "),
              TUserMessage::Information});
        return false;
    }
}
