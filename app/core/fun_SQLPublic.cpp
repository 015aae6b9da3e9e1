#include "fun_SQLPublic.h"

#include "fun_PublicUnit.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <optional>
#include <utility>

// Opening, creating and dropping the database, and the seams to the windows.

namespace {

StartPeriodDialogRunner g_startPeriodDialog;
ServerSettingsDialogRunner g_serverSettingsDialog;
OperatorLoginRunner g_operatorLogin;
ProgramEndHandler g_programEnd;

ServerFailure g_lastServerFailure;

// Set by a try of the dialog's settings that connected; the opening then has nothing left to do.
bool g_settingsConnected = false;
// Whether the server dialog last shown showed the start period (its creating form).
bool g_dialogShowedStart = false;
// Why database settings kept on the way were not kept, until TakeDBConfigNotKept.
QStringList g_dbConfigNotKept;

// A note of the settings not kept, as the user reads it ("错误"), or nothing.
TUserMessage notKeptMessage()
{
    const QString why = TakeDBConfigNotKept();
    return why.isEmpty() ? TUserMessage{} : TUserMessage{why, QStringLiteral("错误"), TUserMessage::Error};
}

// The setting of whether the server database is still to be made, kept as it changes.
void keepDBCreate(int value)
{
    g_iDBCreate = value;
    KeepDBConfigValue(QStringLiteral("DBCreate"), QString::number(value));
}

void noteServerFailure(ServerFailure::Kind kind, const QString &reason = QString())
{
    // The client library breaks and indents its text for a terminal.
    g_lastServerFailure = {kind, reason.simplified(), QString()};
    // The user reads the failure in Chinese; the server's own words are kept for whoever
    // looks into it.
    if (kind != ServerFailure::None && kind != ServerFailure::NotTried && !reason.isEmpty())
        qWarning().noquote() << "server connection:" << g_lastServerFailure.reason;
}

void noteServerFailure(const QString &error)
{
    noteServerFailure(ClassifyServerFailure(error), error);
}

// A statement on the way to a new database failed: sorted by the server's words unless the
// step names the kind, with the database layer's Chinese words where it has them.
void noteStatementFailure(const std::exception &e, std::optional<ServerFailure::Kind> kind)
{
    const auto *db = dynamic_cast<const mv::DbError *>(&e);
    const QString said = db ? db->message() : QString::fromLocal8Bit(e.what());
    noteServerFailure(kind.value_or(ClassifyServerFailure(said)), db ? db->logText() : said);
    if (db)
        g_lastServerFailure.words = db->userMessage();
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

QString today(mv::Connection &conn)
{
    return GetCurrentDateTime(conn).toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// ---------------------------------------------------------------------------------------
// Seams

void SetStartPeriodDialogRunner(StartPeriodDialogRunner runner)
{
    g_startPeriodDialog = std::move(runner);
}
void SetServerSettingsDialogRunner(ServerSettingsDialogRunner runner)
{
    g_serverSettingsDialog = std::move(runner);
}
void SetOperatorLoginRunner(OperatorLoginRunner runner)
{
    g_operatorLogin = std::move(runner);
}
void SetProgramEndHandler(ProgramEndHandler handler)
{
    g_programEnd = std::move(handler);
}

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

void KeepDBConfigValue(const QString &name, const QString &value)
{
    const QString failure = WriteDBConfigValues({{name, value}});
    if (failure.isEmpty())
        return;
    qWarning().noquote() << "database setting" << name << "not kept:" << failure;
    const QString said = QStringLiteral("数据库设置没有保存：") + failure;
    if (!g_dbConfigNotKept.contains(said))
        g_dbConfigNotKept.append(said);
}

QString TakeDBConfigNotKept()
{
    return std::exchange(g_dbConfigNotKept, {}).join(QLatin1Char('\n'));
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

ServerFailure::Kind ClassifyServerFailure(const QString &error)
{
    // The words of the client library (libpq), of the system (the refused or unknown host) and
    // of the server, in English and as their Chinese catalogues give them, for a desktop or a
    // server that speaks Chinese. The server's SQLSTATE is named where there is one.
    struct Words {
        std::initializer_list<const char *> all; // every one must be there
        ServerFailure::Kind kind;
    };
    static const Words table[] = {
        {{"timeout expired"}, ServerFailure::NoAnswer},
        {{"超时满"}, ServerFailure::NoAnswer},
        // 28P01, 28000: the login
        {{"password authentication failed"}, ServerFailure::WrongLogin},
        {{"password 认证失败"}, ServerFailure::WrongLogin},
        {{"no password supplied"}, ServerFailure::WrongLogin},
        {{"authentication failed for user"}, ServerFailure::WrongLogin},
        {{"role \"", "does not exist"}, ServerFailure::WrongLogin},
        {{"角色 \"", "不存在"}, ServerFailure::WrongLogin},
        {{"no pg_hba.conf entry"}, ServerFailure::NotAllowed},
        {{"pg_hba.conf 记录"}, ServerFailure::NotAllowed},
        {{"认证失败"}, ServerFailure::WrongLogin},
        // 3D000
        {{"database \"", "does not exist"}, ServerFailure::MissingDatabase},
        {{"数据库 \"", "不存在"}, ServerFailure::MissingDatabase},
        // 42501
        {{"permission denied to create database"}, ServerFailure::NoRight},
        {{"创建数据库权限不够"}, ServerFailure::NoRight},
        // 57P03, 53300
        {{"the database system is starting up"}, ServerFailure::Busy},
        {{"the database system is shutting down"}, ServerFailure::Busy},
        {{"the database system is in recovery mode"}, ServerFailure::Busy},
        {{"the database system is not yet accepting connections"}, ServerFailure::Busy},
        {{"too many clients"}, ServerFailure::Busy},
        {{"too many connections"}, ServerFailure::Busy},
        {{"remaining connection slots"}, ServerFailure::Busy},
        {{"数据库系统启动中"}, ServerFailure::Busy},
        {{"数据库系统停止中"}, ServerFailure::Busy},
        {{"数据库系统在恢复模式中"}, ServerFailure::Busy},
        {{"已经有太多的客户"}, ServerFailure::Busy},
        {{"已保留的连接位置"}, ServerFailure::Busy},
        // nobody there to answer
        {{"connection refused"}, ServerFailure::Unreachable},
        {{"could not translate host name"}, ServerFailure::Unreachable},
        {{"name or service not known"}, ServerFailure::Unreachable},
        {{"temporary failure in name resolution"}, ServerFailure::Unreachable},
        {{"no route to host"}, ServerFailure::Unreachable},
        {{"network is unreachable"}, ServerFailure::Unreachable},
        {{"host is down"}, ServerFailure::Unreachable},
        {{"connection timed out"}, ServerFailure::Unreachable},
        {{"拒绝连接"}, ServerFailure::Unreachable},
        {{"无法解释主机名"}, ServerFailure::Unreachable},
        {{"未知的名称或服务"}, ServerFailure::Unreachable},
        {{"域名解析暂时失败"}, ServerFailure::Unreachable},
        {{"没有到主机的路由"}, ServerFailure::Unreachable},
        {{"网络不可达"}, ServerFailure::Unreachable},
    };
    const QString lower = error.toLower();
    for (const Words &w : table) {
        bool all = true;
        for (const char *word : w.all)
            all = all && lower.contains(QString::fromUtf8(word));
        if (all)
            return w.kind;
    }
    return ServerFailure::Refused;
}

QString ServerFailureMessage(const ServerFailure &failure)
{
    const QString server = g_sServerName.trimmed().isEmpty() ? ServerParamsForDatabase(QString()).host : g_sServerName.trimmed();
    const QString user = g_sDBUser.trimmed();
    const QString database = g_sDBName.trimmed().toLower();
    switch (failure.kind) {
    case ServerFailure::None:
    case ServerFailure::NotTried: return QString();
    case ServerFailure::NoAnswer:
        return QStringLiteral("数据库服务器“%1”在%2秒内没有应答，请检查服务器名和端口！")
            .arg(server)
            .arg(mv::ServerParams{}.connectTimeout);
    case ServerFailure::Unreachable:
        return QStringLiteral("连接不到数据库服务器“%1”：那里没有运行数据库服务器，或者网络不通。\n"
                              "请检查服务器名和端口（主机名:端口）！")
            .arg(server);
    case ServerFailure::WrongLogin:
        if (user.isEmpty())
            return QStringLiteral("数据库服务器“%1”拒绝了登录：没有填写用户名，或者口令不对！").arg(server);
        return QStringLiteral("数据库服务器“%1”拒绝了用户“%2”的登录：用户名或口令不对！").arg(server, user);
    case ServerFailure::NotAllowed:
        return QStringLiteral("数据库服务器“%1”不允许用户“%2”从这台计算机连接，请服务器管理员准许（pg_hba.conf）！").arg(server, user);
    case ServerFailure::Busy:
        return QStringLiteral("数据库服务器“%1”暂时不接受连接（正在启动或停止，或者连接已满），请稍后再试！").arg(server);
    case ServerFailure::MissingDatabase: return QStringLiteral("数据库服务器“%1”上没有数据库“%2”！").arg(server, database);
    case ServerFailure::NoRight:
        return QStringLiteral("用户“%2”无权在数据库服务器“%1”上建立数据库（需要 CREATEDB 权限），"
                              "请换用有此权限的用户，或请服务器管理员授权！")
            .arg(server, user);
    case ServerFailure::CreationFailed:
        return QStringLiteral("在数据库服务器“%1”上建立数据库“%2”失败，已建的部分已撤销。\n%3")
            .arg(server, database, failure.words.isEmpty() ? QStringLiteral("详细原因已记入日志，请重试！") : failure.words);
    case ServerFailure::Refused: break;
    }
    if (!failure.words.isEmpty())
        return QStringLiteral("无法连接数据库服务器“%1”：%2").arg(server, failure.words);
    return QStringLiteral("无法连接数据库服务器“%1”（详细原因已记入日志），请检查服务器名、用户名和口令！").arg(server);
}

bool ConnectSqlServer(mv::Connection &conn)
{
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
        noteStatementFailure(e, std::nullopt);
        return false;
    }
    noteServerFailure(ServerFailure::None);
    return true;
}

bool TestServerConnection(mv::Connection &conn)
{
    LoadDBConfig();
    conn.close();
    QString error;
    if (conn.openServer(ServerParamsForDatabase(QString()), &error))
        return true;
    noteServerFailure(error);
    keepDBCreate(1);
    return false;
}

bool ShowServerSettings(mv::Connection &conn)
{
    // The server answers but the database does not exist: the dialog offers to create it.
    // What the last connection learnt is not asked again: a server that does not answer
    // would only be waited for once more.
    bool creating = false;
    switch (LastServerFailure().kind) {
    case ServerFailure::MissingDatabase: creating = true; break;
    case ServerFailure::None:
    case ServerFailure::NotTried: creating = TestServerConnection(conn) && !ConnectSqlServer(conn); break;
    default: keepDBCreate(1); break;
    }
    g_dialogShowedStart = creating;
    g_settingsConnected = false;
    if (!g_serverSettingsDialog)
        return false;
    return g_serverSettingsDialog(creating);
}

namespace {

TServerTry tryServerSettings(mv::Connection &conn, bool startConfirmed)
{
    g_settingsConnected = false;
    const auto failed = [] {
        return TServerTry{TServerTry::Failed, {ServerFailureMessage(LastServerFailure()), QStringLiteral("错误"), TUserMessage::Error}};
    };
    if (ConnectSqlServer(conn)) {
        g_settingsConnected = true;
        return {TServerTry::Connected, {}};
    }
    if (LastServerFailure().kind != ServerFailure::MissingDatabase)
        return failed();
    // The server answered and has no such database. Every bill is dated into the start
    // period, so the database is made only from a period the user has seen and confirmed,
    // together with the company's name.
    const QString refusal = CompanyNameRefusal(g_sCompanyName);
    if (!startConfirmed || !refusal.isEmpty()) {
        const QString period = g_sCurPeriod.left(4) + QStringLiteral("年") + g_sCurPeriod.mid(4, 2) + QStringLiteral("期");
        return {TServerTry::ConfirmStart,
                {QStringLiteral("数据库服务器“%1”上还没有数据库“%2”，确认后将新建。\n"
                                "请确认启用期（现为%3）并填写单位名称，再按“确认”。")
                     .arg(g_sServerName.trimmed(), g_sDBName.trimmed().toLower(), period),
                 QStringLiteral("提示"), TUserMessage::Information}};
    }
    if (!CreateSqlServerDatabase(conn))
        return failed();
    g_settingsConnected = true;
    return {TServerTry::Connected, {}};
}

} // namespace

TServerTry TryServerSettings(mv::Connection &conn, bool startConfirmed)
{
    TServerTry attempt = tryServerSettings(conn, startConfirmed);
    // Settings not kept on the way are said with whatever the try came to.
    if (const TUserMessage notKept = notKeptMessage(); !notKept.text.isEmpty()) {
        if (attempt.message.text.isEmpty())
            attempt.message = notKept;
        else
            attempt.message.text += QStringLiteral("\n\n") + notKept.text;
    }
    return attempt;
}

bool WaitForNewDatabase(const std::function<bool()> &connect, const std::function<void(int ms)> &wait, int waitMs, int maxWaits,
                        int failLimit)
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
    // Everything or nothing: in the caller's unit of work when there is one.
    RunUnitStep(conn, [](mv::Connection &conn) {
        if (conn.kind() == mv::DbKind::Sqlite) {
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
    });
}

bool OpenDatabase(mv::Connection &conn, const TUserMessageSink &tell)
{
    if (g_iDatabaseKind == 0)
        return OpenAccessDatabase(conn, tell);
    if (g_iDatabaseKind == 1)
        return OpenSqlServerDatabase(conn, tell);
    return false;
}

QString UnreadableDatabaseFileMessage(const QString &path)
{
    return QStringLiteral("数据库文件“%1”无法读取，已原样保留，未做任何改动。\n请从备份恢复数据，或与系统管理员联系。")
        .arg(QDir::toNativeSeparators(path));
}

bool OpenAccessDatabase(mv::Connection &conn, const TUserMessageSink &tell)
{
    const QString path = AccessDatabasePath();
    if (QFileInfo::exists(path)) {
        QString error;
        if (!conn.openFile(path, &error))
            throw mv::DbError(error);
        try {
            LoadSysParams(conn);
        } catch (const std::exception &e) {
            // A damaged file, or one that lacks its tables, may still be the user's only copy
            // of the data: it is left exactly as it is, and the user is pointed to a backup,
            // never told to delete it.
            const auto *db = dynamic_cast<const mv::DbError *>(&e);
            qWarning().noquote() << "database file" << path << "cannot be read:" << (db ? db->logText() : QString::fromLocal8Bit(e.what()));
            conn.close();
            tell(notice(UnreadableDatabaseFileMessage(path)));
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
        g_sStartDate = today(conn);
        CreateDatabaseObjects(conn);
        LoadSysParams(conn);
    } catch (const std::exception &) {
        // What was kept for a database that was not made means nothing.
        TakeDBConfigNotKept();
        tell(notice(QStringLiteral("数据库建立失败,请删除数据库文件重试！")));
        RequestProgramEnd(true);
        return false;
    }
    // The database is made; a setting kept beside it that was not kept is said.
    if (const TUserMessage notKept = notKeptMessage(); !notKept.text.isEmpty())
        tell(notKept);
    return true;
}

bool OpenSqlServerDatabase(mv::Connection &conn, const TUserMessageSink &tell)
{
    LoadDBConfig();
    if (ConnectSqlServer(conn)) {
        LoadSysParams(conn);
        return true;
    }
    // Saved settings that no longer reach the server: the user learns why before the dialog
    // shows them again. A database still to be made needs no word: the dialog asks for it.
    if (LastServerFailure().kind != ServerFailure::MissingDatabase) {
        if (const QString why = ServerFailureMessage(LastServerFailure()); !why.isEmpty())
            tell(notice(why));
    }
    // The dialog stays open while its OK fails, saying why each time; it closes with OK once
    // its settings connected, and only its cancellation ends the program. A dialog that took
    // an OK without trying (one installed by a tool) has the settings tried here, and comes
    // back after the reason is told.
    for (;;) {
        if (!ShowServerSettings(conn)) {
            RequestProgramEnd(false);
            return false;
        }
        if (!g_settingsConnected) {
            const TServerTry attempt = TryServerSettings(conn, g_dialogShowedStart);
            if (attempt.outcome != TServerTry::Connected) {
                tell(attempt.message);
                continue;
            }
            if (!attempt.message.text.isEmpty())
                tell(attempt.message);
        }
        // What the dialog's own tries did not say (they said theirs) is said now.
        if (const TUserMessage notKept = notKeptMessage(); !notKept.text.isEmpty())
            tell(notKept);
        LoadSysParams(conn);
        return true;
    }
}

bool CreateSqlServerDatabase(mv::Connection &conn)
{
    QString name;
    try {
        LoadDBConfig();
        if (ConnectSqlServer(conn)) {
            // The database is there already.
            conn.close();
            return ConnectSqlServer(conn);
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
        // A login without the right to make databases is told so before anything is tried.
        if (!conn.scalar(QStringLiteral("select rolcreatedb or rolsuper from pg_roles where rolname = current_user")).toBool()) {
            noteServerFailure(ServerFailure::NoRight, QStringLiteral("role %1 may not create databases").arg(g_sDBUser));
            conn.close();
            return false;
        }
        // The server keeps its files where it keeps them; the data folder of the dialog has
        // no say on this kind.
        conn.run(QStringLiteral(" Create DataBase ") + name);
        keepDBCreate(0);
        if (!WaitForNewDatabase([&conn] { return ConnectSqlServer(conn); }, [](int ms) { QThread::msleep(ms); }))
            return false;
    } catch (const std::exception &e) {
        noteStatementFailure(e, std::nullopt);
        return false;
    }

    try {
        conn.close();
        if (!ConnectSqlServer(conn))
            throw mv::DbError(LastServerFailure().reason);
        g_sStartDate = today(conn);
        CreateDatabaseObjects(conn);
    } catch (const std::exception &e) {
        noteStatementFailure(e, ServerFailure::CreationFailed);
        // Nothing of the schema was kept; an empty database left behind would be opened next
        // time as if it were complete, so it goes too and is created again on the next try.
        conn.close();
        if (conn.openServer(ServerParamsForDatabase(QString())))
            conn.execIgnoringErrors(QStringLiteral("drop database if exists ") + name);
        conn.close();
        keepDBCreate(1);
        return false;
    }
    conn.close();
    return ConnectSqlServer(conn);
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

bool DropDatabase(mv::Connection &conn, const QString &name, const TUserMessageSink &tell)
{
    const mv::DbKind kind = conn.isOpen() ? conn.kind() : BuildDatabaseKind();
    try {
        if (kind == mv::DbKind::Postgres) {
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
