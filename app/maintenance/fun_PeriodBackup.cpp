/*
 * Writes one archive per business period into a target folder. The start and end codes are
 * expanded into a list, and for each period the matching tables are saved as files in a temporary
 * folder, a manifest is added and the folder is packed. Tables shared by all periods go into each
 * archive, with the period table cut off at the backed-up period and the current-period setting
 * rewritten to it. Lower routines throw database errors, which the top routine turns into the
 * message of its result. Periods run in order, so archives finished before a failure remain listed
 * as written.
 */
#include "fun_PeriodBackup.h"

#include "TableFile.h"
#include "fun_BackupArchive.h"
#include "fun_MaintenanceSql.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

const QString kBackupManifestHeader = QStringLiteral("Quarn数据备份");

// These are the endings of table names after "TB", the period code and an underscore. They are
// compared with upper-cased names, so a new entry must be in capitals.
const QStringList g_slBackupPeriodKinds = {"CLPD", "CLSY", "CLRHJ", "CLYHJ", "CLRPC", "CLYPC", "CLDA", "CLYDA", "CZRZ", "CLRK", "BMDA",
                                           "CKDA", "CWDA", "CZYDA", "CLCK", "CLYK", "RKLXDA", "CKLXDA", "PDXZ", "PDSY", "YFRHJ", "YFYHJ",
                                           "GYSDA", "KHDA", "SKMX", "FKMX", "JHFP", "CGDDMX", "YSRHJ", "YSYHJ", "CLKCCSH", "ZGCLCSH",
                                           "ZTCLCSH", "YFZKCSH", "TCDA", "TCNR", "XMCBDA",
                                           // The departments' bank accounts: a restore into a new database would lose them.
                                           "BMYHDA"};

namespace {

const QStringList kSharedTables = {"TBCZYQX", "TBKJKMDZ", "TBPRNCELL", "TBPRNCELLDATA", "TBPRNFORMCOL", "TBPRNFORMDATA", "TBPRNINV",
                                   "TBPRNLABEL", "TBPRNLINE", "TBPRNPROJECT", "TBPRNSOURCENAME", "TBQX", "TBQXDZ", "TBSTDPRNCOL",
                                   "TBSTDPRNFOOT", "TBSTDPRNHEAD", "TBSTDPRNPRJ", "TBSYSMSG", "TBXTJZQ", "TBZGMX", "TBZTMX", "TB_CONTRACT",
                                   "TB_CONTRACTTYPE", "TB_TEMPLATE",
                                   // The lines of the provisionally valued goods, which belong with TBZGMX.
                                   "TBZGMXMX"};

// On false, year and number keep their earlier values. "200404" gives 2004 and 4.
bool readCode(const QString &code, int &year, int &number)
{
    if (!mv::isPeriodCode(code))
        return false;
    year = code.left(4).toInt();
    number = code.mid(4, 2).toInt();
    return true;
}

// Turns a failed file operation into the exception that database calls throw, so the caller needs
// one catch for both.
void saveOrThrow(bool ok, const QString &error)
{
    if (!ok)
        throw mv::DbError(error);
}

// A table file that could not be written in the staging folder is told by the temporary
// folder and why (a full disk, ...). The fault is taken by reference: it is read only after
// the save that sets it.
void savedOrThrow(bool ok, const QString &error, const mv::FileFault &fault)
{
    if (!ok)
        throw mv::DbError(fault == mv::FileFault::None ? error : TemporaryFolderFaultText(fault));
}

} // namespace

// The comparison is case-sensitive against a list in capitals, so the caller must convert the name
// first.
bool IsSharedBackupTable(const QString &upperName)
{
    return kSharedTables.contains(upperName);
}

// The ending must match a kind as a whole. For period 200404, "tb200404_clrk" is accepted, while
// "TB200404_CLRK1" and "TB200405_CLRK" are not.
bool IsBackupPeriodTable(const QString &name, const QString &period)
{
    const QString upper = name.toUpper();
    const QString head = QStringLiteral("TB") + period + QLatin1Char('_');
    if (!upper.startsWith(head))
        return false;
    return g_slBackupPeriodKinds.contains(upper.mid(head.size()));
}

QStringList BuildBackupPeriodList(const QString &start, const QString &end, QString *message, bool *badEnd)
{
    int y1 = 0, n1 = 0, y2 = 0, n2 = 0;
    auto refuse = [&](const QString &text, bool atEnd) {
        if (message)
            *message = text;
        if (badEnd)
            *badEnd = atEnd;
        return QStringList();
    };
    // The end is checked first, so when both codes are malformed the message is about the end.
    if (!readCode(end, y2, n2))
        return refuse(QStringLiteral("输入的终止期不对，请检查！"), true);
    if (!readCode(start, y1, n1))
        return refuse(QStringLiteral("输入的起始期不对，请检查！"), false);
    if (y2 < y1 || (y1 == y2 && n2 < n1))
        return refuse(QStringLiteral("起始业务期大于终止业务期！\n请重新选择！"), false);
    QStringList list;
    // The first year starts at the start number, the last year stops at the end number, and years
    // between run from 1 to 12. From 200411 to 200502 this gives 200411, 200412, 200501 and
    // 200502.
    for (int y = y1; y <= y2; ++y) {
        const int from = y == y1 ? n1 : 1;
        const int to = y == y2 ? n2 : 12;
        for (int n = from; n <= to; ++n)
            list.append(QString::number(y) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
    }
    return list;
}

bool PeriodExists(const QString &period, mv::Connection &conn)
{
    return conn.scalar(QStringLiteral("select count(*) from tbxtjzq where f_jzq = ?"), {period}).toInt() > 0;
}

void StageBackupPeriod(mv::Connection &conn, const QString &period, const QStringList &tableNames, const QString &folder,
                       const std::function<void()> &step)
{
    if (!mv::isPeriodCode(period))
        throw mv::DbError(QStringLiteral("业务期“%1”不对").arg(period));
    const QDir dir(folder);
    QStringList manifest = {kBackupManifestHeader, g_sProgramVersion};
    QString error;
    mv::FileFault fault = mv::FileFault::None;
    for (const QString &name : tableNames) {
        const QString upper = name.toUpper();
        // Rows of later periods are left out, since their tables are not in this archive. The
        // codes are six digits, so text order is also time order.
        if (upper.contains(QLatin1String("TBXTJZQ")) && IsSharedBackupTable(upper)) {
            QSqlQuery q = conn.query(QStringLiteral("select * from ") + name + QStringLiteral(" where f_jzq <= ?"), {period});
            savedOrThrow(mv::saveTableFile(q, dir.filePath(QStringLiteral("tbxtjzq")), &error, &fault), error, fault);
            manifest.append(name);
        } else if (upper.contains(QLatin1String("TBSYSMSG")) && IsSharedBackupTable(upper)) {
            // The table is saved, read back, changed in memory and saved again over the same file.
            // The database itself keeps its own current period.
            mv::TableData data;
            QString tmp = dir.filePath(name);
            savedOrThrow(mv::saveTable(conn, name, tmp, &error, &fault), error, fault);
            saveOrThrow(mv::readTableFile(tmp, data, &error), error);
            // The saved copy names the backed-up period as current; rows are rebuilt since a
            // loaded table's rows are read-only.
            mv::TableRows rows;
            bool named = false;
            // Each row is copied so that it can be edited. Just the first row keyed DQYWQ is
            // changed, and the size test protects the access to the second column.
            for (QVariantList row : data.rows) {
                if (!named && row.size() > 1 && row[0].toString().trimmed().toUpper() == QLatin1String("DQYWQ")) {
                    row[1] = period;
                    named = true;
                }
                rows.append(row);
            }
            data.rows = rows;
            savedOrThrow(mv::saveTableFile(data, tmp, &error, &fault), error, fault);
            manifest.append(name);
        } else if ((name.contains(period) && IsBackupPeriodTable(name, period))
                   || (upper.contains(QLatin1String("TB")) && IsSharedBackupTable(upper))) {
            savedOrThrow(mv::saveTable(conn, name, dir.filePath(name), &error, &fault), error, fault);
            manifest.append(name);
        }
        // Called for skipped tables too, so the progress count ends at the number of table names.
        if (step)
            step();
    }
    // The manifest is written last, when the names of all saved tables are known. It holds the
    // header, the program version and then one table name per entry.
    saveOrThrow(WriteListFile(dir.filePath(period + QStringLiteral(".Txt")), manifest, &error), error);
}

TBackupResult BackupPeriodData(mv::Connection &conn, const QString &folder, const QString &start, const QString &end,
                               const TOverwriteQuestion &overwrite, const TBackupProgress &progress)
{
    TBackupResult r;
    const QString target = folder.trimmed();
    // An empty list means the range was refused, and the message has already been filled in.
    const QStringList periods = BuildBackupPeriodList(start, end, &r.message);
    if (periods.isEmpty())
        return r;
    const QString failed = QStringLiteral("备份数据失败！");
    QStringList tableNames;
    try {
        // The names are read once and reused for all periods of the run.
        tableNames = GetTableNames(conn);
    } catch (const mv::DbError &e) {
        r.message = MaintenanceFailureText(e, failed);
        return r;
    }
    bool counted = false;
    for (const QString &period : periods) {
        try {
            if (!PeriodExists(period, conn)) {
                r.message = QStringLiteral("期：") + period + QStringLiteral("不存在，请检查");
                return r;
            }
        } catch (const mv::DbError &e) {
            r.message = MaintenanceFailureText(e, failed);
            return r;
        }
        // The question is asked only when the archive already exists. A refusal skips this period
        // and the run goes on, while without a callback the existing archive is replaced.
        if (QFileInfo::exists(QDir(target).filePath(period + QStringLiteral(".QRC"))) && overwrite && !overwrite(period))
            continue;
        // What stops this period's archive is told with the archive's name and why.
        const QString notWritten = QStringLiteral("备份文件“%1.QRC”没有写成：").arg(period);
        // Each period gets its own folder, which is deleted with its contents when the object
        // leaves scope, on the error returns as well. Files of one period therefore never reach
        // the archive of the next.
        QTemporaryDir staging(QDir(QDir::tempPath()).filePath(period + QStringLiteral("-XXXXXX")));
        if (!staging.isValid()) {
            r.message = notWritten + TemporaryFolderFaultText(staging.errorString());
            return r;
        }
        // The count starts again for each period, so the progress runs from 1 to the number of
        // tables once per archive.
        int position = 0;
        try {
            StageBackupPeriod(conn, period, tableNames, staging.path(), [&] {
                if (progress)
                    progress(++position, int(tableNames.size()));
            });
        } catch (const mv::DbError &e) {
            // The program's own words (a file of the archive not written, and why) follow
            // the archive's name; the database's failures are said as the layer says them.
            const bool ownWords = e.sql().isEmpty() && e.failure() == mv::DbFailure::Other;
            r.message = ownWords ? notWritten + e.message() : MaintenanceFailureText(e, failed);
            return r;
        }
        QString error;
        // The target folder is first written to here, after staging has succeeded. A failure while
        // the tables are being saved thus leaves an existing archive of this period as it was.
        if (!PackFolderReplacing(staging.path(), target, period, 2000000, &error)) {
            r.message = error;
            return r;
        }
        r.written.append(period);
        counted = true;
    }
    // The code is 1 when the run ended without an error but the user declined to overwrite in all
    // periods, and 0 once at least one archive was written.
    r.code = counted ? 0 : 1;
    return r;
}
