/*
 * Keeps the settings an exchange starts from and fetches them from three places: the store-room
 * table of the current period, Comm.ini through TIniFile, and the registry key COMM. The exchange
 * values are plain globals without a lock. The store list is filled by LoadStoreList from rows
 * that ReadStoreRooms has already read in full. Database and file routines take their connection
 * or path from the caller, while the registry routines report failure by throwing ERegistryError.
 * DeleteFolderTree asks IsProtectedFolder before it removes anything.
 */
#include "cls_Com.h"

#include "IniFile.h"
#include "Registry.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ExchangeStartDate;
QString ExchangeEndDate;
QString PeerStoreCode;
QString PeerAddress;
QString PeerPhone;
QString ArchiveTableList;
QString BusinessTableList;

namespace {

// Empty means that no folder was set and the default of ExchangeProgramFolder applies.
QString g_programFolder;

const QString kCommKey = QStringLiteral("COMM");

} // namespace

// The pointer leads into the list's own storage: adding another record may move the items and
// Clear destroys them, so use it at once and do not keep it.
TLsdRecord *TLsdRecords::AddLsdRecord()
{
    m_items.append(TLsdRecord());
    return &m_items.last();
}

TLsdRecord *TLsdRecords::GetLsdRecord(int index)
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

const TLsdRecord *TLsdRecords::GetLsdRecord(int index) const
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

namespace {

// Reads by position, so the order here must match kStoreColumns; a column added in one place has
// to be added in the other. Done keeps its 0.
TLsdRecord recordOf(const QSqlQuery &q)
{
    TLsdRecord r;
    r.Ckbm = q.value(0).toString();
    r.Ckmc = q.value(1).toString();
    r.Fzr = q.value(2).toString();
    r.Dh = q.value(3).toString();
    r.Ip = q.value(4).toString();
    return r;
}

const QString kStoreColumns = QStringLiteral("select f_ckbm,f_ckmc,f_fzr,f_dh,f_ip from ");

} // namespace

QList<TLsdRecord> ReadStoreRooms(const QString &ownCode, mv::Connection &conn)
{
    // The own code is matched anywhere in a code, not as a whole: own code "01" leaves out "01"
    // and also "0102" and "201".
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("ckda"));
    QSqlQuery q = ownCode.isEmpty() ? conn.query(kStoreColumns + table + QStringLiteral(" order by f_ckbm"))
                                    : conn.query(kStoreColumns + table + QStringLiteral(" where not (")
                                                     + mv::textLike(QStringLiteral("f_ckbm")) + QStringLiteral(") order by f_ckbm"),
                                                 {mv::likePattern(ownCode, mv::LikeMode::Contains)});
    QList<TLsdRecord> out;
    while (q.next())
        out.append(recordOf(q));
    return out;
}

bool ReadStoreRoom(const QString &code, TLsdRecord &record, mv::Connection &conn)
{
    const QString table = mv::periodTable(g_sCurPeriod, QStringLiteral("ckda"));
    QSqlQuery q = conn.query(kStoreColumns + table + QStringLiteral(" where f_ckbm = ?"), {code});
    // The record is written only after a row was found, so the caller's values survive a false.
    if (!q.next())
        return false;
    record = recordOf(q);
    return true;
}

void LoadStoreList(const QString &ownCode, TLsdRecords &list, mv::Connection &conn)
{
    // The rows are read before the list is cleared; that is how an empty result leaves the old
    // list alone. A successful load replaces the records, so earlier Done marks and record
    // pointers are gone.
    const QList<TLsdRecord> rows = ReadStoreRooms(ownCode, conn);
    if (rows.isEmpty())
        return;
    list.Clear();
    for (const TLsdRecord &r : rows)
        *list.AddLsdRecord() = r;
}

const QList<CommTableChoice> &CommTableChoices()
{
    static const QList<CommTableChoice> choices = {
        {0, "clda", "全部材料档案", false}, {0, "gysda", "供应商档案", false},  {0, "khda", "客户档案", false},
        {0, "bmda", "部门档案", false},     {0, "ckda", "仓库档案", false},     {0, "cwda", "仓位档案", false},
        {0, "clyda", "材料员档案", false},  {0, "tcda", "套餐档案", false},     {1, "clrk", "材料入库明细", true},
        {1, "clck", "材料出库明细", true},  {1, "clyk", "材料移库明细", false}, {1, "cgddmx", "采购定单明细", false},
        {1, "clsy", "材料损溢明细", false}, {1, "clrhj", "材料日合计", true},   {1, "clyhj", "材料期初", true},
    };
    return choices;
}

QString CommSectionName(const CommTableChoice &choice)
{
    return QStringLiteral("chbox_") + QString::fromLatin1(choice.suffix);
}

QString ExchangeProgramFolder()
{
    if (!g_programFolder.isEmpty())
        return g_programFolder;
    // applicationDirPath needs an application object; without one the current directory stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

void SetExchangeProgramFolder(const QString &folder)
{
    g_programFolder = folder;
}

QString CommIniPath()
{
    return QDir(ExchangeProgramFolder()).filePath(QStringLiteral("Comm.ini"));
}

// The list follows the order of CommTableChoices, not that of the file, and takes each name from
// the section's TableName. With clda and ckda checked, kind 0 gives "clda;ckda;".
QString ReadCommTableChoice(const QString &path, int kind)
{
    const TIniFile ini(path);
    QString list;
    for (const CommTableChoice &c : CommTableChoices()) {
        if (c.kind != kind)
            continue;
        const QString section = CommSectionName(c);
        // HB is read by the old program and not acted on; it only matters to the writer.
        const QString name = ini.readString(section, QStringLiteral("TableName"));
        if (ini.readBool(section, QStringLiteral("Checked"), false))
            list += name + QLatin1Char(';');
    }
    return list;
}

bool ReadCommChecked(const QString &path, const QString &section)
{
    return TIniFile(path).readBool(section, QStringLiteral("Checked"), false);
}

bool WriteCommChecks(const QString &path, const QList<QPair<QString, bool>> &checks, QString *error)
{
    TIniFile ini(path);
    for (const auto &check : checks) {
        const QString &section = check.first;
        // A section that matches none of the known tables keeps false and is written with HB 0.
        bool merged = false;
        for (const CommTableChoice &c : CommTableChoices())
            if (CommSectionName(c).compare(section, Qt::CaseInsensitive) == 0)
                merged = c.merged;
        ini.writeInteger(section, QStringLiteral("HB"), merged ? 1 : 0);
        // Cuts off the six characters of the prefix: "chbox_clda" becomes "clda". The section
        // names passed in must therefore begin with it.
        ini.writeString(section, QStringLiteral("TableName"), section.mid(int(QStringLiteral("chbox_").size())));
        ini.writeBool(section, QStringLiteral("Checked"), check.second);
    }
    return ini.save(error);
}

namespace {

// Why the value was not kept, in the user's words: which value, and the settings file's fault.
QString commNotKept(const QString &name, const mv::Registry &reg)
{
    const QString what = name.compare(QStringLiteral("IP"), Qt::CaseInsensitive) == 0    ? QStringLiteral("总部IP地址")
                         : name.compare(QStringLiteral("TEL"), Qt::CaseInsensitive) == 0 ? QStringLiteral("总部电话")
                                                                                         : QStringLiteral("通讯设置“%1”").arg(name);
    return what + QStringLiteral("没有保存：") + reg.failure();
}

} // namespace

QString ReadCommSetting(const QString &name)
{
    mv::Registry reg;
    if (!reg.openKey(kCommKey, true))
        throw ERegistryError(commNotKept(name, reg));
    // Reading can write: a missing value is first created empty, so even a read throws when the
    // settings cannot be stored.
    if (!reg.valueExists(name) && !reg.writeString(name, QString()))
        throw ERegistryError(commNotKept(name, reg));
    return reg.readString(name).trimmed();
}

// The result is true whenever the function returns; a failure arrives as the exception, so callers
// have to catch it rather than test the result.
bool WriteCommSetting(const QString &name, const QString &value)
{
    mv::Registry reg;
    if (!reg.openKey(kCommKey, true) || !reg.writeString(name, value))
        throw ERegistryError(commNotKept(name, reg));
    return true;
}

int DeleteFolderTree(const QString &folder)
{
    // A folder named with a trailing separator is not found, as the platform's existence
    // test does not find it; above all the temporary folder is never cleared.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return 0;
    const QFileInfo info(folder);
    if (!info.isDir())
        return 0;
    // The 1 says that the folder was there, not that it is gone: a protected folder is left
    // standing and gives 1 as well.
    if (!IsProtectedFolder(folder))
        QDir(folder).removeRecursively();
    return 1;
}

bool IsProtectedFolder(const QString &folder)
{
    // Canonical paths resolve links and "..", so another spelling of the temporary folder is still
    // recognised. A path that does not exist gives an empty string and counts as protected.
    // Folders inside the temporary folder are not covered.
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() || canonical == QFileInfo(QDir::tempPath()).canonicalFilePath() || canonical == QDir::rootPath();
}
