/*
 * Finds, opens and seeds the accounting product's database, which is either a folder of SQLite
 * files or one server database; a dbType of 1 chooses the server and other values take the file
 * path. Settings come from the registry into an AccountSettings, and the connect functions turn
 * them into an open connection that the caller owns. The period and the list of sets are then read
 * on a connection opened by ConnectAccountSystem, because for files they live in the system file
 * and not in a set's own file. Set ids become parts of table and file names, so they pass through
 * IsValidSetId first on the connecting and table-naming paths.
 */
#include "fun_AccountConnection.h"

#include "Registry.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

namespace links {

namespace {

const QString kKey = QStringLiteral("AccountInterFace");

QString folderOf(const QString &path)
{
    QString dir = path;
    // Qt takes only the forward slash as separator on every platform, so a saved
    // "C:\Books\DataBase/" becomes "C:/Books/DataBase/".
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return dir;
}

bool openFileNoCase(mv::Connection &conn, const QString &folder, const QString &name, QString *error)
{
    // The search returns a path even when nothing matches, so the existence check below is what
    // tells a found file from a merely wanted one.
    const QString file = FindFileNoCase(folder, name);
    if (!QFileInfo::exists(file)) {
        // SQLite would make an empty file; a missing accounting file is an error.
        if (error)
            *error = QStringLiteral("找不到文件“%1”").arg(file);
        return false;
    }
    return conn.openFile(file, error);
}

// The accounting server: the server's words go to the log, the user reads what to check.
bool openAccountServer(mv::Connection &conn, const AccountSettings &s, QString *error)
{
    // The driver's message is caught apart from *error, so that it reaches the log while the
    // caller gets the fixed sentence.
    QString words;
    if (conn.openServer(AccountServerParams(s), &words))
        return true;
    qWarning().noquote() << "accounting server not connected:" << words;
    if (error)
        *error = QStringLiteral("连接不上会计软件数据库,请检查设置是否正确!");
    return false;
}

} // namespace

bool ReadAccountSettings(AccountSettings &s)
{
    // The reset comes before the first early return, so a caller who gets false holds the
    // defaults, dbType -1 included, and nothing from an earlier read.
    s = AccountSettings();
    mv::Registry reg;
    if (!reg.openKey(kKey, false))
        return false;
    const auto type = reg.readInteger(QStringLiteral("DBType"));
    if (!type)
        return false;
    s.dbType = *type;
    s.setId = reg.readString(QStringLiteral("ZTID"));
    s.path = reg.readString(QStringLiteral("Path"));
    s.accessId = reg.readInteger(QStringLiteral("AccessID")).value_or(0);
    s.server = reg.readString(QStringLiteral("ServerName"));
    s.user = reg.readString(QStringLiteral("UserName"));
    s.password = reg.readString(QStringLiteral("PassWord"));
    return true;
}

QString WriteAccountSettings(const AccountSettings &s)
{
    // The kind goes into the same batch as its values, so a saved DBType cannot disagree with the
    // fields written beside it.
    QList<mv::Registry::NamedValue> values = {{QStringLiteral("DBType"), QString(), s.dbType}};
    if (s.dbType == 1)
        values << mv::Registry::NamedValue{QStringLiteral("ServerName"), s.server}
               << mv::Registry::NamedValue{QStringLiteral("UserName"), s.user}
               << mv::Registry::NamedValue{QStringLiteral("PassWord"), s.password};
    else
        values << mv::Registry::NamedValue{QStringLiteral("Path"), s.path}
               << mv::Registry::NamedValue{QStringLiteral("AccessID"), QString(), s.accessId};
    // The set id is shared by both kinds, so changing the kind replaces it too.
    values << mv::Registry::NamedValue{QStringLiteral("ZTID"), s.setId};
    mv::Registry reg;
    if (reg.openKey(kKey, true) && reg.writeValues(values))
        return QString();
    return reg.failure();
}

bool IsValidSetId(const QString &set)
{
    // One to ten characters: "0001" passes, an empty id or "00-1" does not. The pattern is static,
    // so it is built once.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return plain.match(set).hasMatch();
}

QString AccountTable(const QString &set, const QString &suffix)
{
    // A table name cannot be bound as a query parameter and has to be joined into the SQL, hence
    // the check before joining. "0001" with "_YE" gives "ID0001_YE".
    if (!IsValidSetId(set))
        throw mv::DbError(QStringLiteral("帐套号“%1”无效").arg(set));
    return QStringLiteral("ID") + set + suffix;
}

QString FindFileNoCase(const QString &folder, const QString &wanted)
{
    const QDir dir(folderOf(folder));
    // The exact name wins and spares the listing; only then is the folder searched for a spelling
    // such as "quarnwin.mdb".
    if (dir.exists(wanted))
        return dir.filePath(wanted);
    const QStringList names = dir.entryList(QDir::Files);
    for (const QString &n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(n);
    // CreateAccountingDatabase relies on this fallback: it is the path at which a new file gets
    // made.
    return dir.filePath(wanted);
}

mv::ServerParams AccountServerParams(const AccountSettings &s)
{
    mv::ServerParams p;
    QString server = s.server.trimmed();
    p.database = QStringLiteral("QuarnZW");
    // The database is cut off before the port is looked for, so a colon after the slash is not
    // taken for a port. "db1:5433/Books" gives database "Books", then port 5433, then host "db1".
    const int slash = server.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        p.database = server.mid(slash + 1);
        server = server.left(slash);
    }
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
        p.port = server.mid(colon + 1).toInt();
        server = server.left(colon);
    }
    // With no host given, as in "/Books", the default host of ServerParams stays.
    if (!server.isEmpty())
        p.host = server;
    p.user = s.user;
    p.password = s.password;
    return p;
}

bool ConnectAccountSystem(mv::Connection &conn, const AccountSettings &s, QString *error)
{
    // Closing first means that a missing file leaves the connection closed and not still on the
    // previous database.
    conn.close();
    if (s.dbType == 1)
        return openAccountServer(conn, s, error);
    return openFileNoCase(conn, s.path, QStringLiteral("QuarnWIN.MDB"), error);
}

bool CanConnectAccountSystem(const AccountSettings &s)
{
    // Connection names are process-wide in QtSql, so a fresh UUID keeps a probe from taking over
    // the name of another connection.
    mv::Connection probe(QStringLiteral("account_probe_") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    return ConnectAccountSystem(probe, s);
}

bool ConnectAccountSet(mv::Connection &conn, const AccountSettings &s, QString *error)
{
    // The id is checked before it becomes part of a file name, and a bad one also closes the
    // connection so that no former set stays open.
    if (!IsValidSetId(s.setId)) {
        conn.close();
        if (error)
            *error = QStringLiteral("帐套号“%1”无效").arg(s.setId);
        return false;
    }
    // The server keeps all sets in one database, told apart by table name, so the system
    // connection serves here too.
    if (s.dbType == 1)
        return ConnectAccountSystem(conn, s, error);
    conn.close();
    return openFileNoCase(conn, s.path, QStringLiteral("QR") + s.setId + QStringLiteral(".MDB"), error);
}

bool ReadAccountPeriod(mv::Connection &system, const AccountSettings &s, int &year, int &month)
{
    // The server has a settings table for each set, while the files keep the period in the set's
    // row of ZTGL. The server branch throws mv::DbError for an invalid set id.
    QSqlQuery q = s.dbType == 1
                      ? system.query(QStringLiteral("select DQKJN, DQKJY from ") + AccountTable(s.setId, QStringLiteral("_XTSZ")))
                      : system.query(QStringLiteral("select DQKJN, DQKJY from ZTGL where ZTID = ?"), {QStringLiteral("ID") + s.setId});
    if (!q.next())
        return false;
    // Both values are checked before the outputs are assigned, so year and month stay untouched on
    // false. A NULL reads as 0 and is refused.
    const int y = q.value(0).toInt();
    const int m = q.value(1).toInt();
    if (y < 1 || m < 1 || m > 12)
        return false;
    year = y;
    month = m;
    return true;
}

QList<AccountSet> ListAccountSets(mv::Connection &system, int dbType)
{
    QSqlQuery q = system.query(dbType == 1 ? QStringLiteral("select ZTID,ZTMC from ZTXX") : QStringLiteral("select ZTID,ZTMC from ZTGL"));
    QList<AccountSet> sets;
    // The stored id carries the prefix "ID", so "ID0001" is listed as "0001", the form that setId
    // takes.
    while (q.next())
        sets.append({q.value(0).toString().mid(2, 4), q.value(1).toString()});
    return sets;
}

void CreateAccountingDatabase(const AccountSettings &s, const QString &setName, int year, int month)
{
    const QString set = s.setId;
    const QString money = s.dbType == 1 ? QStringLiteral("numeric(18,2)") : QStringLiteral("real");
    // Both kinds share these voucher and balance tables; only the column type for figures differs,
    // through money.
    const auto voucherTables = [&](mv::Connection &c) {
        c.run(QStringLiteral("create table ") + AccountTable(set, QStringLiteral("_PZGL_M"))
              + QStringLiteral(" (PZLX varchar(4), PZH int, PZRQ varchar(10), KJN int, KJY int, YSPZZS int, "
                               "PZZT varchar(2), ZZR varchar(20), SHR varchar(20), ZGR varchar(20), DZR varchar(20), PZBZ int)"));
        c.run(QStringLiteral("create table ") + AccountTable(set, QStringLiteral("_PZGL_D"))
              + QStringLiteral(" (PZLX varchar(4), PZH int, KJN int, KJY int, ZY varchar(100), KMDM varchar(60), "
                               "DFKM varchar(60), PZFYH int, PZFYXH int, JDBZ varchar(2), SL ")
              + money + QStringLiteral(", DJ ") + money + QStringLiteral(", JE ") + money + QStringLiteral(", WBJE ") + money
              + QStringLiteral(", HL ") + money + QStringLiteral(", JSFS varchar(10), JSH varchar(20), YWBH varchar(20))"));
        c.run(QStringLiteral("create table ") + AccountTable(set, QStringLiteral("_YE"))
              + QStringLiteral(" (KJN int, KJY int, KMDM varchar(60), KMMC varchar(100), KMFL varchar(20), KMJB int, SFMJ int)"));
    };
    mv::Connection c(QStringLiteral("links_seed"));
    QString error;
    if (s.dbType == 1) {
        if (!openAccountServer(c, s, &error))
            throw mv::DbError(error);
        // The list table may already exist from an earlier set, so a failure to create it is
        // passed over and the new set is added as a row.
        c.execIgnoringErrors(QStringLiteral("create table ZTXX (ZTID varchar(10), ZTMC varchar(60))"));
        c.run(QStringLiteral("insert into ZTXX (ZTID, ZTMC) values (?, ?)"), {QStringLiteral("ID") + set, setName});
        c.run(QStringLiteral("create table ") + AccountTable(set, QStringLiteral("_XTSZ")) + QStringLiteral(" (DQKJN int, DQKJY int)"));
        c.run(QStringLiteral("insert into ") + AccountTable(set, QStringLiteral("_XTSZ")) + QStringLiteral(" values (?, ?)"),
              {year, month});
        voucherTables(c);
        return;
    }
    // SQLite creates a missing file but not its folder.
    QDir().mkpath(folderOf(s.path));
    // Opened directly and not through openFileNoCase, which would refuse a file that does not
    // exist yet.
    if (!c.openFile(FindFileNoCase(s.path, QStringLiteral("QuarnWIN.MDB")), &error))
        throw mv::DbError(error);
    c.execIgnoringErrors(QStringLiteral("create table ZTGL (ZTID varchar(10), ZTMC varchar(60), DQKJN int, DQKJY int)"));
    c.run(QStringLiteral("insert into ZTGL (ZTID, ZTMC, DQKJN, DQKJY) values (?, ?, ?, ?)"),
          {QStringLiteral("ID") + set, setName, year, month});
    // The same connection moves from the system file to the set's file, so the voucher tables land
    // in "QR0001.MDB" for set "0001".
    c.close();
    if (!c.openFile(FindFileNoCase(s.path, QStringLiteral("QR") + set + QStringLiteral(".MDB")), &error))
        throw mv::DbError(error);
    voucherTables(c);
}

} // namespace links
