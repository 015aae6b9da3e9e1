// Build tool: makes the seed archive QuarnCL.QRC of a new database's bill layouts.
//
//   mkseed <seed folder> <staging folder> <archive path without .QRC>
//
// Writes the five layout tables (tbPrnCell, tbPrnFormCol, tbPrnLabel, tbPrnLine,
// tbPrnProject) as table files into the staging folder, each with the columns of its table
// in table order: the rows of the seed folder's file of that name when there is one (as
// readable text "<table>.tsv", or a table file "<table>"), no rows otherwise. Then packs the staging folder with the archive library, as database
// creation unpacks it.
#include "Gbk.h"
#include "ZipArchive.h"
#include "TableFile.h"
#include "fun_SQLPublic.h"
#ifdef MKSEED_READS_TSV
#include "SorrelSeed.h"
#endif

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "mkseed: %s\n", message.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: mkseed <seed folder> <staging folder> <archive without .QRC>"));
    const QDir seed(args[1]);
    QDir stage(args[2]);
    const QString archive = args[3];

    if (stage.exists() && !stage.removeRecursively())
        return fail(QStringLiteral("cannot clear %1").arg(stage.path()));
    if (!QDir().mkpath(stage.path()))
        return fail(QStringLiteral("cannot create %1").arg(stage.path()));

    for (const QString &table : g_slPrintSeedTables) {
        const QList<mv::TableColumn> columns = PrintSeedTableColumns(table);
        mv::TableData data;
        QString error;
        QString source = seed.filePath(table);
        bool found = false;
#ifdef MKSEED_READS_TSV
        if (QFileInfo::exists(source + QStringLiteral(".tsv"))) {
            source += QStringLiteral(".tsv");
            if (!sorrel::ReadSeedTsv(source, data, &error))
                return fail(error);
            found = true;
        }
#endif
        if (!found && QFileInfo::exists(source)) {
            if (!mv::readTableFile(source, data, &error))
                return fail(error);
            found = true;
        }
        if (found) {
            if (data.columns.size() != columns.size())
                return fail(QStringLiteral("%1 has %2 columns, the table %3").arg(source).arg(data.columns.size()).arg(columns.size()));
        }
        data.columns = columns;
        if (!mv::saveTableFile(data, stage.filePath(table), &error))
            return fail(error);
    }

    QFile::remove(archive + QStringLiteral(".QRC"));
    QDir().mkpath(QFileInfo(archive).absolutePath());
    const int rc = quarnpub::PackArchive(QDir::cleanPath(stage.absolutePath()), archive, 2000000, QString(), 1);
    if (rc != 0 || !QFileInfo::exists(archive + QStringLiteral(".QRC")))
        return fail(QStringLiteral("packing failed (%1)").arg(rc));
    return 0;
}
