// The database routines of the program: opening, creating and dropping the database, the
// schema of global and per-period tables with their seed rows, the system parameters, the
// rights check and the operation log.
//
// Every routine works on the connection it is handed (the program's own is chosen by the
// windows and the start-up); the schema routines take it as their last argument. SQL errors throw mv::DbError. Values reach SQL only as bound
// parameters; per-period table names are built through mv::periodTable.
#pragma once

#include "Database.h"
#include "TableFile.h"
#include "cls_DataSet.h"
#include "fun_ServiceResult.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// ---------------------------------------------------------------------------------------
// Seams to the windows of the program. The windows are built elsewhere and installed at
// start-up; until then a dialog counts as cancelled and the login as not done.

// The start-period dialog TFrmSetDBAccess, shown modally: sets g_sCurPeriod and
// g_sCompanyName; true when it was closed with OK.
using StartPeriodDialogRunner = std::function<bool()>;
void SetStartPeriodDialogRunner(StartPeriodDialogRunner runner);
// The server dialog TFrmSetServer, shown modally; creating puts it into creation mode
// (caption "创建数据库", start-period panel shown). Its OK tries the typed settings
// (TryServerSettings) and the dialog stays open, saying why, until they connect; true when
// it was closed with OK.
using ServerSettingsDialogRunner = std::function<bool(bool creating)>;
void SetServerSettingsDialogRunner(ServerSettingsDialogRunner runner);
// The login (RunOperatorLogin with its argument) that the rights check runs while nobody
// is logged in.
using OperatorLoginRunner = std::function<void(int mode)>;
void SetOperatorLoginRunner(OperatorLoginRunner runner);
// Runs the installed login; nothing happens when none is installed.
void RunInstalledOperatorLogin(int mode);
// How the program ends: atOnce ends it now, otherwise the application is asked to end
// when control returns to its message loop. Tests install a recorder.
using ProgramEndHandler = std::function<void(bool atOnce)>;
void SetProgramEndHandler(ProgramEndHandler handler);
void RequestProgramEnd(bool atOnce);
// True once the program was asked to end (until ClearProgramEndRequest): the main window
// then closes without asking whether to quit.
bool ProgramEndRequested();
void ClearProgramEndRequest();

// ---------------------------------------------------------------------------------------
// Connection and creation of the database.

// The file database "database/QuarnCL.db" in the working folder.
QString AccessDatabasePath();
// Connection data of the server database from the settings (g_sServerName is "host" or
// "host:port"); an empty database name means the server's maintenance database.
mv::ServerParams ServerParamsForDatabase(const QString &database);

// Why the last connection to the server database did not come about.
struct ServerFailure {
    enum Kind {
        None,            // the last connection was made
        NotTried,        // no database is configured yet
        MissingDatabase, // the server answered: the database is not there
        NoAnswer,        // the server accepted but did not answer within the connection's wait
        Unreachable,     // no server at that address: refused, unknown host, no route
        WrongLogin,      // the server refused the user name or the password
        NotAllowed,      // the server lets this user in from nowhere like this computer
        Busy,            // the server is starting, stopping or has no connection left
        NoRight,         // the user may not create the database
        CreationFailed,  // the database was made but its tables were not
        Refused          // anything else the server or the client library said
    };
    Kind kind = None;
    QString reason; // the server's (or the client library's) own words, for the log
    QString words;  // the database layer's Chinese words for it, where it has any
};
ServerFailure LastServerFailure();
// Sorts what the client library or the server said of a failed connection. The client library
// gives no SQLSTATE for a connection that did not come about, so its words are read.
ServerFailure::Kind ClassifyServerFailure(const QString &error);
// What the user is told, in Chinese: which server, and what went wrong; the server's own
// words are in the log only. Empty for None and NotTried.
QString ServerFailureMessage(const ServerFailure &failure);

// What one try of the settings typed in the server dialog came to.
struct TServerTry {
    enum Outcome {
        Connected,    // the database is open
        ConfirmStart, // the server has no such database: the start period is to be shown
                      // and confirmed before it is made
        Failed        // nothing came of it; message says why
    };
    // Also with Connected, when a database setting was not kept on the way (KeepDBConfigValue).
    Outcome outcome = Failed;
    TUserMessage message;
};
// Tries the settings in g_sServerName, g_sDBUser, g_sDBPassword and g_sDBName: connects to the
// database; where the server answers that it has none, creates it only when the start period
// (g_sCurPeriod) and the company name were shown and confirmed (startConfirmed), and otherwise
// asks for that first. Nothing is made from a period the user has not seen.
TServerTry TryServerSettings(mv::Connection &conn, bool startConfirmed);

// Opens the database of the program's kind (g_iDatabaseKind), creating it when needed.
// True when a database is open afterwards. What the user is to read on the way (a failed
// creation, why saved server settings fail, the end of the program) goes to tell as it
// happens; the windows show it in a box. On the server the connection dialog comes back as
// often as the user wants to try; only its cancellation ends the program.
bool OpenDatabase(mv::Connection &conn, const TUserMessageSink &tell);
// The file database: a file that opens but whose parameters cannot be read (damaged, or
// without its tables) is closed again untouched, UnreadableDatabaseFileMessage() is told and
// the program ends; the cause goes to the log.
bool OpenAccessDatabase(mv::Connection &conn, const TUserMessageSink &tell);
// "数据库文件“path”无法读取，已原样保留，…": the file is not to be deleted; a backup can be
// restored.
QString UnreadableDatabaseFileMessage(const QString &path);
bool OpenSqlServerDatabase(mv::Connection &conn, const TUserMessageSink &tell);
void LoadDBConfig();
// The database settings (DBConfig) the opening and making of the database keep as they go
// ("DBCreate", "XTQYRQ"): KeepDBConfigValue writes one and, when the settings file does not
// keep it, notes why ("数据库设置没有保存：" and the file's fault) and goes on. The notes wait
// until taken: OpenDatabase tells them, TryServerSettings gives them with its message (a
// Connected try with a message has it to say).
void KeepDBConfigValue(const QString &name, const QString &value);
QString TakeDBConfigNotKept();
bool ConnectSqlServer(mv::Connection &conn);
bool TestServerConnection(mv::Connection &conn);
bool ShowServerSettings(mv::Connection &conn);
bool CreateSqlServerDatabase(mv::Connection &conn);
// Why a company name cannot be taken for a new database ("" when it can): the name heads
// the status bar and every print, so one of blanks only is refused.
QString CompanyNameRefusal(const QString &name);
// Before the file database is deleted: copies database/<name>.db to database/<name>.000
// beside it, over an older copy. True when copied, or when no database name is set (there
// is nothing to copy).
bool CopyDatabaseFileAside();
// Deletes the database; on failure tells "无法删除数据库"…",请稍候重试!" and gives false.
bool DropDatabase(mv::Connection &conn, const QString &name, const TUserMessageSink &tell);

// Creates every table of a new database with its seed rows, in the order of the
// connection's kind, inside one transaction (its own, or the caller's when one is open).
// Uses g_sCurPeriod, g_sStartDate and g_sCompanyName. A failing step rolls everything back
// and throws.
void CreateDatabaseObjects(mv::Connection &conn);

// Waits for a new server database: calls connect until it succeeds, waiting between
// failures, at most maxWaits waits. True when it succeeded after fewer than failLimit
// failures.
bool WaitForNewDatabase(const std::function<bool()> &connect, const std::function<void(int ms)> &wait, int waitMs = 300, int maxWaits = 50,
                        int failLimit = 10);

// ---------------------------------------------------------------------------------------
// Global, print and contract tables. An existing table or any other error throws.

bool CreateGlobalTables(mv::Connection &conn);
bool CreatePrintTables(mv::Connection &conn);
void CreateContractTables(mv::Connection &conn);

// The most characters a text column holds as the schema declares it (varchar(n)), where a
// save that checks lengths before it writes takes a column's width from (TextTooLong): of a
// table every period has, by its suffix ("_clkccsh"), or of a table made once, by its name
// ("tbzgmx"); names compared without regard to case. 0 where the schema has no text column of
// that name, so a check against a name misspelt refuses every text rather than none.
int PeriodTextWidth(const QString &suffix, const QString &column);
int GlobalTextWidth(const QString &table, const QString &column);

// ---------------------------------------------------------------------------------------
// Seed rows of a new database.

// The five bill-layout tables the seed archive fills, in loading order.
extern const QStringList g_slPrintSeedTables;
// The columns of one of those tables as a table file holds them (the seed tool writes them).
QList<mv::TableColumn> PrintSeedTableColumns(const QString &table);
// Parameters, first period, operators, types, then the rights tree.
bool InitBaseData(mv::Connection &conn);
// Rebuilds TbQx and grants every right to the preset operator "739", in one unit of work
// (RunUnitStep), so a failed rebuild keeps the old tree; the failure throws mv::DbError.
void InitRightsTable(mv::Connection &conn);
// The seed archive without its ".QRC": "QuarnCL" in the working folder when there is one,
// else the one beside the program.
QString PrintSeedArchive();
// Unpacks the seed archive into the folder (QuarnUnZip, folder mode); false when the
// archive library is not part of this build. The library reports its own failures.
bool UnpackPrintSeedArchive(const QString &archiveBase, const QString &targetFolder);
// Loads the bill layouts of the seed archive (PrintSeedArchive() when archiveBase is
// empty); does nothing when there is no archive.
void ImportPrintSeedTables(mv::Connection &conn, const QString &archiveBase = QString());
// Loads a table file and, when it holds rows, copies them into the table.
void ImportTableFromFile(const QString &table, const QString &file, mv::Connection &conn);
// Replaces the table's rows by the source rows, field by field in column order; does
// nothing when the source has no rows; in one unit of work (RunUnitStep), so a failed copy
// keeps the old rows.
void CopyRowsIntoTable(const QString &table, const mv::TableData &source, mv::Connection &conn);

// ---------------------------------------------------------------------------------------
// System parameters (TbSysMsg).

QString GetSysParam(const QString &name, mv::Connection &conn);
bool GetSysParam(const QString &name, QString &value, mv::Connection &conn);
// Replaces every row of the name by one, name and value upper-cased (ASCII letters only), in
// one unit of work (RunUnitStep: the caller's, or its own), so a failed write keeps the old
// value; the failure throws mv::DbError.
bool SetSysParam(const QString &name, const QString &value, mv::Connection &conn);
// Loads the parameters into the program-wide settings. A number parameter that is not a
// number throws EConvertError; the settings before it are filled already.
void LoadSysParams(mv::Connection &conn);
// True while a database is open and its parameters are loaded (g_sDBName set): the login
// and the rights check have something to work on.
bool DatabaseIsOpen(mv::Connection &conn);
// "请先建立数据库": what every command answers while no database is open.
TUserMessage NoDatabaseMessage();

// ---------------------------------------------------------------------------------------
// Rights check and operation log.

// True when the logged-in operator holds the right. Without an open database, or when the
// operator lacks the right, the refusal goes to tell; while nobody is logged in the installed
// login runs first, and a login given up refuses without a word.
bool CheckRight(mv::Connection &conn, const QString &rightCode, const TUserMessageSink &tell);
QString GetRightCodeByName(mv::Connection &conn, const QString &caption);
void LogFunctionEnter(mv::Connection &conn, const QString &rightCode);
void LogFunctionExit(mv::Connection &conn, const QString &rightCode);
void AddRight(const QString &code, const QString &caption, int level, int leaf, mv::Connection &conn);
void AddOperatorRight(const QString &operatorCode, const QString &rightCode, mv::Connection &conn);

// ---------------------------------------------------------------------------------------
// Per-period tables: "tb" + period + suffix. Each creator makes its table with key and
// indexes and gives true, or throws.

bool CreatePeriodTables(const QString &period, mv::Connection &conn);
// The indexes on the text keys of the period's archive codes and names (made when missing).
void CreateKeyIndexes(const QString &period, mv::Connection &conn);
// The full-text table on the file database naming the materials of the archive `materials`
// whose name may contain `typed`, and the match phrase for it; nothing when the index is not
// there with its triggers (another period than the one in use, or the archive was made again
// and the next start makes it again), the text has fewer than three characters, or on the
// server (its trigram index serves the lookup's own condition). It names every row a
// "contains" condition on the name can keep, and maybe more: the caller keeps its own
// condition, so the rows found are the same as without it.
struct TNameCandidates {
    QString table;
    QString phrase;
};
std::optional<TNameCandidates> MaterialNameIndex(mv::Connection &conn, const QString &materials, const QString &typed);
// The name index of the period's materials on the file database, kept in the period in use
// only: made and filled from the archive where it is not there with its triggers (the start,
// the carry to another period and back, a restore that changes the period in use). On the
// server, the trigram index of the names made before keeps its list of names waiting to be
// sorted in small from then on.
void EnsureMaterialNameIndex(const QString &period, mv::Connection &conn);
// Many rows written to a material archive in one transaction (an import, a table replaced
// whole): on the file database the name index is put aside while they are written, when they
// are many beside the rows there (`rows` of them; the table written whole without it), and
// made again from the archive by resume(), inside the same transaction. Taken back with it, the index is as it was; should resume() be missed, the
// lookups read the archive until the next start makes the index again. Does nothing for other
// tables, on the server, and where the archive has no index.
class TNameIndexPause {
public:
    TNameIndexPause(mv::Connection &conn, const QString &table, qint64 rows = -1);
    void resume();

private:
    mv::Connection &m_conn;
    QString m_table;
    bool m_paused = false;
};
// Drops the name index of the period's materials and its triggers (lists of tables do not show
// the index): for the period left, and when the period's tables go.
void DropMaterialNameIndex(const QString &period, mv::Connection &conn);
// The unique indexes that refuse a second live bill of one number as the database compares
// it ("R0001" beside "r0001") in the period's bill tables (made when missing). A table that
// holds such duplicates already keeps working without its index, and the start goes on.
void CreateLiveBillIndexes(const QString &period, mv::Connection &conn);
// Adds the columns later versions introduced to the tables of every period in TbXtJzq and
// gives the preset operator its confirmation flags; a period whose recorded schema level is
// the program's is left alone (CreatePeriodTables and the upgrade record it).
void UpgradeSchema(mv::Connection &conn);
// Takes the recorded schema level from these periods (from every period when the list is
// empty), so the next start checks their tables: for whatever makes a period's tables again
// or changes them other than through the functions here.
void ForgetSchemaLevels(const QStringList &periods, mv::Connection &conn);

bool CreateClpdTable(const QString &period, mv::Connection &conn);
bool CreateClsyTable(const QString &period, mv::Connection &conn);
bool CreateClrhjTable(const QString &period, mv::Connection &conn);
bool CreateClyhjTable(const QString &period, mv::Connection &conn);
bool CreateClrpcTable(const QString &period, mv::Connection &conn);
bool CreateClypcTable(const QString &period, mv::Connection &conn);
bool CreateCldaTable(const QString &period, mv::Connection &conn);
bool CreateClydaTable(const QString &period, mv::Connection &conn);
bool CreateCzrzTable(const QString &period, mv::Connection &conn);
bool CreateClrkTable(const QString &period, mv::Connection &conn);
bool CreateBmdaTable(const QString &period, mv::Connection &conn);
bool CreateCwdaTable(const QString &period, mv::Connection &conn);
bool CreateCzydaTable(const QString &period, mv::Connection &conn);
bool CreateClckTable(const QString &period, mv::Connection &conn);
bool CreateClykTable(const QString &period, mv::Connection &conn);
bool CreateCklxdaTable(const QString &period, mv::Connection &conn);
bool CreateRklxdaTable(const QString &period, mv::Connection &conn);
bool CreatePdxzTable(const QString &period, mv::Connection &conn);
// Takes any infix of letters, digits and "_" in place of the period ("tmp" gives tbtmp_pdsy).
bool CreatePdsyTable(const QString &period, mv::Connection &conn);
bool CreateCkdaTable(const QString &period, mv::Connection &conn);
bool CreateYfrhjTable(const QString &period, mv::Connection &conn);
bool CreateYfyhjTable(const QString &period, mv::Connection &conn);
bool CreateGysdaTable(const QString &period, mv::Connection &conn);
bool CreateSkmxTable(const QString &period, mv::Connection &conn);
bool CreateFkmxTable(const QString &period, mv::Connection &conn);
bool CreateJhfpTable(const QString &period, mv::Connection &conn);
bool CreateCgddmxTable(const QString &period, mv::Connection &conn);
bool CreateYsrhjTable(const QString &period, mv::Connection &conn);
bool CreateYsyhjTable(const QString &period, mv::Connection &conn);
bool CreateKhdaTable(const QString &period, mv::Connection &conn);
bool CreateClkccshTable(const QString &period, mv::Connection &conn);
bool CreateZgclcshTable(const QString &period, mv::Connection &conn);
bool CreateZtclcshTable(const QString &period, mv::Connection &conn);
bool CreateYfzkcshTable(const QString &period, mv::Connection &conn);
bool CreateTcdaTable(const QString &period, mv::Connection &conn);
bool CreateTcnrTable(const QString &period, mv::Connection &conn);
bool CreateXmcbdaTable(const QString &period, mv::Connection &conn);
bool CreateBmyhdaTable(const QString &period, mv::Connection &conn);

// ---------------------------------------------------------------------------------------
// Printable data items of the bill kinds: rewrites tbPrnSourceName, tbPrnInv,
// tbPrnCellData and tbPrnFormData, in one unit of work (RunUnitStep), so a failed rewrite
// keeps the old items; the failure throws mv::DbError.
bool InitPrintSourceData(mv::Connection &conn);
// The same for the bill layout design, which rewrites them before it opens: failed with the
// words of why ("单据的打印数据项没有更新：" and the reason), nothing changed.
TServiceResult ReseedPrintSources(mv::Connection &conn);
