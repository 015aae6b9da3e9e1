/*
 * Puts saved tables back into the live database from unpacked archives, either whole periods or
 * only the master data. A whole-period run checks the range, then in one RunUnitOfWork unpacks
 * each archive in turn, walks its manifest, creates what the database lacks and replaces the rows.
 * The archive-only path unpacks first, then opens its unit of work and writes into the current
 * period's tables, whichever period was saved. The helpers report trouble by throwing mv::DbError,
 * and the public restore functions turn that into a message in their result.
 */
#include "fun_PeriodRestore.h"

#include "TableFile.h"
#include "fun_BackupArchive.h"
#include "fun_PeriodBackup.h"
#include "fun_SQLPublic.h"
#include "fun_SavedTableLoader.h"
#include "fun_CarryOver.h"
#include "fun_UnitOfWork.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using TCreator = bool (*)(const QString &, mv::Connection &);

// Pairs a text looked for in a table name with the function that creates that table for a period.
// RecreateTableBySuffix upper-cases the text before comparing, so its case here does not matter.
struct TCreatorEntry {
    const char *text;
    TCreator create;
};

// RecreateTableBySuffix runs every entry whose text occurs anywhere in the name, so a new text
// must not be part of another kind's name: a text "da" would also fire for TB202403_CLDA and run a
// second creator.
const TCreatorEntry kCreators[] = {
    {"xmcbda", CreateXmcbdaTable},   {"tcnr", CreateTcnrTable},       {"tcda", CreateTcdaTable},       {"clpd", CreateClpdTable},
    {"clsy", CreateClsyTable},       {"clrhj", CreateClrhjTable},     {"clyhj", CreateClyhjTable},     {"clrpc", CreateClrpcTable},
    {"clypc", CreateClypcTable},     {"clda", CreateCldaTable},       {"ckda", CreateCkdaTable},       {"Clyda", CreateClydaTable},
    {"Czrz", CreateCzrzTable},       {"clrk", CreateClrkTable},       {"bmda", CreateBmdaTable},       {"cwda", CreateCwdaTable},
    {"czyda", CreateCzydaTable},     {"clck", CreateClckTable},       {"clyk", CreateClykTable},       {"rklx", CreateRklxdaTable},
    {"cklx", CreateCklxdaTable},     {"pdxz", CreatePdxzTable},       {"pdsy", CreatePdsyTable},       {"gysda", CreateGysdaTable},
    {"yfyhj", CreateYfyhjTable},     {"yfrhj", CreateYfrhjTable},     {"khda", CreateKhdaTable},       {"skmx", CreateSkmxTable},
    {"fkmx", CreateFkmxTable},       {"jhfp", CreateJhfpTable},       {"cgddmx", CreateCgddmxTable},   {"ysrhj", CreateYsrhjTable},
    {"ysyhj", CreateYsyhjTable},     {"clkccsh", CreateClkccshTable}, {"ztclcsh", CreateZtclcshTable}, {"yfzkcsh", CreateYfzkcshTable},
    {"zgclcsh", CreateZgclcshTable}, {"bmyhda", CreateBmyhdaTable}};

// An unpacked archive in a folder of its own, removed with everything in it at the end.
struct TUnpacked {
    // QTemporaryDir deletes the folder when this object goes out of scope, so the object must
    // outlive every read of a member file.
    QTemporaryDir dir;
    QStringList manifest;
    explicit TUnpacked(const QString &pattern) : dir(QDir(QDir::tempPath()).filePath(pattern)) {}
    // Path of the file saved for a manifest line, found without regard to case; restorePeriod
    // takes an empty result as a table the archive does not hold.
    QString member(const QString &line) const { return FindFileNoCase(dir.path(), line.trimmed()); }
};

// Unpacks archiveBase.QRC and reads the manifest "<period>.txt"; a wrong first line
// refuses the archive. Throws mv::DbError with the message to show.
void unpack(TUnpacked &u, const QString &archiveBase, const QString &period)
{
    QString error;
    if (!u.dir.isValid())
        throw mv::DbError(TemporaryFolderNotMadeText(u.dir.errorString()));
    if (!UnpackArchiveInto(archiveBase, u.dir.path(), &error))
        throw mv::DbError(error);
    // The tests run in this order because first() needs a list that is not empty. Entry 0 is done
    // with after this check, which is why both loops over the manifest start at 1.
    if (!ReadListFile(FindFileNoCase(u.dir.path(), period + QStringLiteral(".txt")), u.manifest) || u.manifest.isEmpty()
        || u.manifest.first() != kBackupManifestHeader)
        throw mv::DbError(QStringLiteral("备份数据不正确，请检查！"));
}

// A manifest line is spliced into SQL only as a plain table name.
QString checkedLine(const QString &line)
{
    const QString name = line.trimmed();
    if (!IsPlainTableName(name))
        throw mv::DbError(QStringLiteral("备份数据不正确，请检查！"));
    return name;
}

// A shared table the database lacks is made from the saved columns.
void createFromSaved(const QString &table, const QString &memberFile, mv::Connection &conn)
{
    // Only the column list is used here; restorePeriod calls RestoreSavedTable afterwards, which
    // reads the file again for the rows. The new table gets bare columns, without keys or indexes.
    mv::TableData data;
    QString error;
    if (!mv::readTableFile(memberFile, data, &error))
        throw mv::DbError(error);
    QStringList columns;
    for (const mv::TableColumn &c : data.columns) {
        // Column names come from the file and are joined into the statement as text, so they must
        // pass the same test as table names.
        if (!IsPlainTableName(c.name))
            throw mv::DbError(QStringLiteral("备份数据不正确，请检查！"));
        QString type;
        switch (c.type) {
        case mv::ColumnType::Integer:
        case mv::ColumnType::Bool: type = QStringLiteral("integer"); break;
        case mv::ColumnType::Float: type = mv::floatTypeName(conn.kind()); break;
        case mv::ColumnType::Blob: type = mv::blobTypeName(conn.kind()); break;
        default: type = QStringLiteral("varchar(255)"); break;
        }
        columns.append(c.name + QLatin1Char(' ') + type);
    }
    conn.run(QStringLiteral("create table ") + table + QStringLiteral(" (") + columns.join(QLatin1Char(',')) + QLatin1Char(')'));
}

// The folder as the user typed it, without a trailing separator.
QString restoreFolder(const QString &folder)
{
    // Removes one separator at most: "D:/bak/" becomes "D:/bak". Blank input stays empty, which
    // the callers refuse.
    QString base = folder.trimmed();
    if (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    return base;
}

QString missingArchive(const QString &period)
{
    return QStringLiteral("没有业务期") + period + QStringLiteral("的备份数据，无法恢复！");
}

void restorePeriod(const QString &folder, const QString &period, bool current, bool environment, const TRestoreStep &step,
                   mv::Connection &conn)
{
    const QString archive = QDir(folder).filePath(period);
    // RestorePeriodData does not go through RestoreArchives, so the archive is looked for again
    // here. The test for an empty folder is needed because QDir takes an empty path as the working
    // directory.
    if (folder.isEmpty() || !QFileInfo::exists(archive + QStringLiteral(".QRC")))
        throw mv::DbError(missingArchive(period));
    TUnpacked u(period + QStringLiteral("-XXXXXX"));
    unpack(u, archive, period);
    for (int i = 1; i < u.manifest.size(); ++i) {
        const QString line = u.manifest[i];
        // Called for skipped lines too, the version line included, so a full pass makes one call
        // per manifest line after the header, size() - 1 in all.
        if (step)
            step(line);
        if (i == 1)
            continue; // the version line
        // For a period 202403 that is not the current one, TB202403_CLDA counts as ofPeriod and is
        // taken. TBSYSMSG has no underscore, and a name starting with TB_ has no period before it,
        // so both count as shared and need environment. For the current period every line with TB
        // in it is taken.
        const QString upper = line.toUpper();
        const bool ofPeriod = line.contains(period);
        const bool shared = (!line.contains(QLatin1Char('_')) && upper.contains(QLatin1String("TB")))
                            || upper.contains(QLatin1String("TB_"));
        const bool wanted = current ? upper.contains(QLatin1String("TB")) : (ofPeriod || (environment && shared));
        if (!wanted)
            continue;
        const QString table = checkedLine(line);
        const QString member = u.member(line);
        if (member.isEmpty())
            throw mv::DbError(QStringLiteral("备份数据中没有表“%1”").arg(table));
        // checkedLine has already refused names that are not plain, so an empty answer here means
        // the table is missing. A known period kind is made by its creator; anything else has only
        // the saved columns to go by.
        if (LiveTableName(table, conn).isEmpty()) {
            if (ofPeriod && IsBackupPeriodTable(table, period))
                RecreateTableBySuffix(table.toUpper(), period, conn);
            else
                createFromSaved(table, member, conn);
        }
        RestoreSavedTable(table, member, conn);
    }
}

// The archive-only restore's work on an unpacked archive: the level parameters, the kit
// contents and the master-data kinds the current period has.
void mergeArchiveOnly(const TUnpacked &u, const QString &currentPeriod, const QStringList &kinds, const TRestoreStep &step,
                      mv::Connection &conn)
{
    // The manifest line only picks the rule and the member file; the target name is built from
    // currentPeriod. With an archive of 202401 and 202403 as the current period, TB202401_CLDA is
    // loaded into the Clda table of 202403.
    for (int i = 1; i < u.manifest.size(); ++i) {
        const QString line = u.manifest[i];
        if (step)
            step(line);
        const QString upper = line.toUpper();
        if (upper.contains(QLatin1String("TBSYSMSG")))
            MergeSysMsgFromBackup(u.member(line), conn);
        if (upper.contains(QLatin1String("TCNR")))
            RestoreSavedTable(mv::periodTable(currentPeriod, QStringLiteral("Tcnr")), u.member(line), conn);
        if (upper.contains(QLatin1String("DA")) && line.contains(QLatin1Char('_'))) {
            // Looks for a live kind inside the saved name; if several fit, the last one in the
            // list wins. With the kinds Clda and Bmda, TB202401_BMDA gives Bmda.
            QString kind;
            for (const QString &k : kinds) {
                if (upper.contains(k.toUpper()))
                    kind = k;
            }
            // A kind the current period lacks touches nothing.
            if (!kind.isEmpty())
                RestoreSavedTable(mv::periodTable(currentPeriod, kind), u.member(line), conn);
        }
    }
}

} // namespace

bool RecreateTableBySuffix(const QString &upperName, const QString &period, mv::Connection &conn)
{
    bool made = false;
    for (const TCreatorEntry &c : kCreators) {
        if (upperName.contains(QString::fromLatin1(c.text).toUpper())) {
            c.create(period, conn);
            made = true;
        }
    }
    return made;
}

void MergeSysMsgFromBackup(const QString &memberFile, mv::Connection &conn)
{
    mv::TableData data;
    QString error;
    if (!mv::readTableFile(memberFile, data, &error))
        throw mv::DbError(error);
    for (const QVariantList &row : data.rows) {
        // Column 0 is the parameter's name and column 1 its value, taken by position. Shorter rows
        // are skipped, so row[1] can be read below.
        if (row.size() < 2 || !row[0].toString().toUpper().contains(QLatin1String("JB")))
            continue;
        conn.run(QStringLiteral("update tbsysmsg set f_csz = ? where f_csmc = ?"), {row[1].toString(), row[0].toString()});
    }
}

QStringList RestoreArchives(const QString &folder, const QString &start, const QString &end, QString *message)
{
    // A refused range gives an empty list, so the loop does not run and the message from
    // BuildBackupPeriodList stands.
    const QStringList periods = BuildBackupPeriodList(start, end, message);
    const QString base = restoreFolder(folder);
    QStringList archives;
    for (const QString &period : periods) {
        const QString archive = QDir(base).filePath(period + QStringLiteral(".QRC"));
        if (base.isEmpty() || !QFileInfo::exists(archive)) {
            if (message)
                *message = missingArchive(period);
            return {};
        }
        archives.append(archive);
    }
    return archives;
}

QString RestoreQuestion(const QStringList &archives)
{
    if (archives.isEmpty())
        return QString();
    // Takes the code from the file name: "202403.QRC" gives "202403". This fits the names
    // RestoreArchives builds, whose order also makes first() and last() the ends of the range.
    const auto periodOf = [](const QString &archive) { return QFileInfo(archive).fileName().left(6); };
    const QString first = PeriodText(periodOf(archives.first()));
    if (archives.size() == 1)
        return QStringLiteral("恢复将用备份“%1”替换%2的数据，现有的数据不能再找回。\r是否继续？")
            .arg(QDir::toNativeSeparators(archives.first()), first);
    // All values go into one arg() call, which fills the places in a single pass; chained calls
    // would also replace a "%2" inside the folder name.
    return QStringLiteral("恢复将用“%1”中的备份替换%2至%3的数据，现有的数据不能再找回。\r是否继续？")
        .arg(QDir::toNativeSeparators(QFileInfo(archives.first()).path()), first, PeriodText(periodOf(archives.last())));
}

bool ArchiveOnlySource(const QString &archiveFile, QString *archiveBase, QString *period, QString *message)
{
    const QFileInfo info(archiveFile.trimmed());
    const QString fileName = info.fileName();
    // Six characters are needed before the first dot. For "bak202403.QRC" dot is 9, the base keeps
    // "bak202403" and the period is mid(3, 6), "202403". A name without a dot gives -1 and fails
    // the same test.
    const int dot = int(fileName.indexOf(QLatin1Char('.')));
    if (!fileName.toUpper().contains(QLatin1String(".QRC")) || dot < 6) {
        if (message)
            *message = QStringLiteral("请正确选择备份数据！");
        return false;
    }
    // Path and period from the file's own name, so a folder with a "." in it works.
    if (archiveBase)
        *archiveBase = QDir(info.path()).filePath(fileName.left(dot));
    if (period)
        *period = fileName.mid(dot - 6, 6);
    return true;
}

QString ArchiveOnlyQuestion(const QString &archiveFile, const QString &currentPeriod)
{
    return QStringLiteral("恢复将用备份“%1”中的档案信息替换%2的档案信息，现有的档案信息不能再找回。\r是否继续？")
        .arg(QDir::toNativeSeparators(archiveFile.trimmed()), PeriodText(currentPeriod));
}

TRestoreResult RestorePeriodData(mv::Connection &conn, const QString &folder, const QString &start, const QString &end, bool environment,
                                 const QString &currentPeriod, const TRestoreStep &step)
{
    TRestoreResult r;
    const QString base = restoreFolder(folder);
    const QStringList periods = BuildBackupPeriodList(start, end, &r.message);
    if (periods.isEmpty())
        return r;
    QString newCurrent;
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            newCurrent.clear();
            for (const QString &period : periods) {
                const bool current = period == currentPeriod;
                restorePeriod(base, period, current, environment, step, c);
                // Periods run upwards, so the last one that qualifies wins. Restoring 202401 to
                // 202403 with 202402 current yields 202402; with environment set it yields 202403,
                // whose shared tables were also written last.
                if (current || environment)
                    newCurrent = period;
            }
            // A table the restore makes again has none of the key indexes, and the restored
            // rows may be older than the program: the next start checks these periods again.
            ForgetSchemaLevels(periods, c);
            // The name index goes with the period in use, and a table made again left it behind.
            if (!newCurrent.isEmpty()) {
                if (newCurrent != currentPeriod)
                    DropMaterialNameIndex(currentPeriod, c);
                EnsureMaterialNameIndex(newCurrent, c);
            }
            return TServiceResult::done();
        },
        OwnWordsOrStep(QString()));
    if (!run.ok()) {
        r.message = run.message;
        return r;
    }
    // Set only after the unit of work succeeded, so a failed run names no new current period.
    r.newCurrentPeriod = newCurrent;
    r.ok = true;
    return r;
}

TRestoreResult RestoreArchiveOnly(mv::Connection &conn, const QString &archiveFile, const QString &currentPeriod, const TRestoreStep &step)
{
    TRestoreResult r;
    QString archive;
    QString period;
    if (!ArchiveOnlySource(archiveFile, &archive, &period, &r.message))
        return r;
    // currentPeriod becomes part of the table names written below, so anything but a period code
    // is refused before the archive is unpacked.
    if (!mv::isPeriodCode(currentPeriod)) {
        r.message = QStringLiteral("业务期“%1”不对").arg(currentPeriod);
        return r;
    }
    // Declared outside the lambda so that the files last until the work is finished. Unpacking
    // happens before the unit of work, which is why its errors need a catch of their own.
    TUnpacked u(currentPeriod + QStringLiteral("-XXXXXX"));
    try {
        unpack(u, archive, period);
    } catch (const mv::DbError &e) {
        r.message = DatabaseFailureReason(e);
        return r;
    }
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            // The master-data kinds of the current period: "tb" + period + "_" + kind.
            QStringList kinds;
            // Live names look like tb202403_Clda: "tb", six digits and the underscore take 9
            // characters, so mid(9, 30) gives "Clda".
            for (const QString &name : GetTableNames(c)) {
                if (name.contains(currentPeriod) && name.contains(QLatin1Char('_')) && name.toUpper().contains(QLatin1String("DA")))
                    kinds.append(name.mid(9, 30));
            }
            mergeArchiveOnly(u, currentPeriod, kinds, step, c);
            return TServiceResult::done();
        },
        OwnWordsOrStep(QString()));
    r.ok = run.ok();
    r.message = run.message;
    return r;
}
