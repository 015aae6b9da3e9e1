/*
 * Saves one group of print tables as files packed into a dated archive, and loads such an archive
 * into a database. Export stages the table files and a list of their names in a temporary folder,
 * then packs it; import unpacks into a temporary folder, reads the list and replaces the listed
 * tables inside one RunUnitOfWork. The list file links the two: it carries the archive's base
 * name, and import finds it by that name.
 */
#include "fun_PrintSchemePackage.h"

#include "TableFile.h"
#include "fun_BackupArchive.h"
#include "fun_MaintenanceSql.h"
#include "fun_SavedTableLoader.h"
#include "fun_UnitOfWork.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

QString PrintSchemePackageName(int kind, const QDate &date)
{
    return (kind == 0 ? QStringLiteral("单据打印方案") : QStringLiteral("报表打印方案")) + date.toString(QStringLiteral("yyyy-MM-dd"));
}

TSchemePackageResult ExportPrintSchemePackage(int kind, const QString &folder, const QDate &date, mv::Connection &conn)
{
    TSchemePackageResult r;
    const QString package = PrintSchemePackageName(kind, date);
    // Must split the kinds as PrintSchemePackageName does: 0 is bills, any other value reports.
    const QString marker = kind == 0 ? QStringLiteral("TBPRN") : QStringLiteral("TBSTD");
    QTemporaryDir staging(QDir(QDir::tempPath()).filePath(QStringLiteral("scheme-XXXXXX")));
    if (!staging.isValid()) {
        r.message = TemporaryFolderNotMadeText(staging.errorString());
        return r;
    }
    QStringList listed;
    const QDir dir(staging.path());
    try {
        for (const QString &name : GetTableNames(conn)) {
            if (!name.toUpper().contains(marker))
                continue;
            QString error;
            if (!mv::saveTable(conn, name, dir.filePath(name), &error))
                throw mv::DbError(error);
            listed.append(name);
        }
    } catch (const mv::DbError &e) {
        r.message = MaintenanceFailureText(e, QStringLiteral("导出打印方案失败！"));
        return r;
    }
    // Packing comes last, so the target folder is left alone until the tables and the list have
    // been staged; if either call fails, ok is still false.
    if (!WriteListFile(dir.filePath(package + QStringLiteral(".txt")), listed, &r.message)
        || !PackFolderReplacing(staging.path(), folder.trimmed(), package, 1400, &r.message, PrintSchemeArchiveWords()))
        return r;
    r.ok = true;
    return r;
}

TSchemePackageResult ImportPrintSchemePackage(const QString &packageFile, mv::Connection &conn)
{
    static const QStringList kNeverImported = {"TBPRNSOURCENAME", "TBPRNINV", "TBPRNCELLDATA", "TBPRNFORMDATA"};
    TSchemePackageResult r;
    const QFileInfo info(packageFile.trimmed());
    QString base = info.fileName();
    // Cuts only a final .QRC, in any case. The rest must equal the name used at export, because
    // the list is looked up as base + ".txt"; a renamed package is refused below.
    if (base.endsWith(QStringLiteral(".QRC"), Qt::CaseInsensitive))
        base.chop(4);
    const QString archive = QDir(info.path()).filePath(base);
    // A fresh folder of its own: nothing left there by another run can creep in.
    QTemporaryDir unpacked(QDir(QDir::tempPath()).filePath(QStringLiteral("scheme-XXXXXX")));
    if (!unpacked.isValid()) {
        r.message = TemporaryFolderNotMadeText(unpacked.errorString());
        return r;
    }
    QStringList lines;
    if (!UnpackArchiveInto(archive, unpacked.path(), &r.message, PrintSchemeArchiveWords()))
        return r;
    if (!ReadListFile(FindFileNoCase(unpacked.path(), base + QStringLiteral(".txt")), lines)) {
        r.message = QStringLiteral("打印方案文件不正确，请检查！");
        return r;
    }
    const TServiceResult run = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            for (const QString &line : lines) {
                if (kNeverImported.contains(line.trimmed().toUpper()))
                    continue;
                // Unlike in a period restore, a listed table the database lacks is not created:
                // RestoreSavedTable throws and the import fails as a whole.
                RestoreSavedTable(line.trimmed(), FindFileNoCase(unpacked.path(), line.trimmed()), c);
            }
            return TServiceResult::done();
        },
        OwnWordsOrStep(QString()));
    r.ok = run.ok();
    r.message = run.message;
    return r;
}
