// A carry, a clearing, a backup or a restore that the database cannot take says why in the
// user's words (a file that cannot be written, a full disk, the server gone) and leaves
// every table, the period table and the current period as they were.
#include "MaintenanceTestSupport.h"
#include "fun_UnitOutcome.h"

#include "fun_CarryOver.h"
#include "fun_ClearOldData.h"
#include "fun_PeriodBackup.h"
#include "fun_PeriodRestore.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFileInfo>

using namespace mainttest;

namespace {

enum class TWrite { CarryOver, CarryBack, Clear, Backup, Restore, RestoreArchiveOnly };

struct TWriteFailure {
    const char *name;
    TWrite write;
    mv::DbFailure failure;
    // ReadOnly by the database's folder, which takes no new file (the journal), rather than by
    // the connection.
    bool folder = false;
};

// The file database cannot be made to fail a backup, which only reads, nor to run out of room
// for a clearing, which only drops.
const TWriteFailure kFileFailures[] = {
    {"carry_over_read_only", TWrite::CarryOver, mv::DbFailure::ReadOnly},
    {"carry_over_disk_full", TWrite::CarryOver, mv::DbFailure::DiskFull},
    {"carry_back_read_only", TWrite::CarryBack, mv::DbFailure::ReadOnly},
    {"carry_back_disk_full", TWrite::CarryBack, mv::DbFailure::DiskFull},
    {"clear_read_only", TWrite::Clear, mv::DbFailure::ReadOnly},
    {"restore_read_only", TWrite::Restore, mv::DbFailure::ReadOnly},
    {"restore_disk_full", TWrite::Restore, mv::DbFailure::DiskFull},
    {"restore_archive_only_read_only", TWrite::RestoreArchiveOnly, mv::DbFailure::ReadOnly},
    {"restore_archive_only_disk_full", TWrite::RestoreArchiveOnly, mv::DbFailure::DiskFull},
    {"carry_over_read_only_folder", TWrite::CarryOver, mv::DbFailure::ReadOnly, true},
    {"carry_back_read_only_folder", TWrite::CarryBack, mv::DbFailure::ReadOnly, true},
    {"clear_read_only_folder", TWrite::Clear, mv::DbFailure::ReadOnly, true},
    {"restore_read_only_folder", TWrite::Restore, mv::DbFailure::ReadOnly, true},
    {"restore_archive_only_read_only_folder", TWrite::RestoreArchiveOnly, mv::DbFailure::ReadOnly, true},
};
const TWriteFailure kServerFailures[] = {
    {"carry_over_server_gone", TWrite::CarryOver, mv::DbFailure::ConnectionLost},
    {"carry_back_server_gone", TWrite::CarryBack, mv::DbFailure::ConnectionLost},
    {"clear_server_gone", TWrite::Clear, mv::DbFailure::ConnectionLost},
    {"backup_server_gone", TWrite::Backup, mv::DbFailure::ConnectionLost},
    {"restore_server_gone", TWrite::Restore, mv::DbFailure::ConnectionLost},
    {"restore_archive_only_server_gone", TWrite::RestoreArchiveOnly, mv::DbFailure::ConnectionLost},
};

class MaintenanceFailures : public MaintenanceDbTest {
protected:
    const TWriteFailure &row() const
    {
        return kind() == mv::DbKind::Sqlite ? mvtest::currentRow(kFileFailures) : mvtest::currentRow(kServerFailures);
    }
    // Both periods' tables, the period table and the current period.
    static QMap<QString, QStringList> state(mv::Connection &conn)
    {
        QMap<QString, QStringList> all = DumpPeriod(conn, kOld);
        all.insert(DumpPeriod(conn, kNext));
        return all;
    }
};

TEST_P(MaintenanceFailures, SaysWhyAndChangesNothing)
{
    const TWriteFailure &r = row();
    SeedPeriod();
    // More rows than the pages a write finds room in: materials, and in-store lines after the
    // carry date, which a carry-back brings back.
    {
        mv::Transaction tx(main());
        for (int i = 0; i < 300; ++i) {
            const QString n = QString::number(i).rightJustified(4, QLatin1Char('0'));
            put(table(kOld, "_clda"), {{"f_clbm", "X" + n}, {"f_clmc", QStringLiteral("批量材料") + n}, {"f_jb", 1}, {"f_mj", 1}});
            put(table(kOld, "_clrk"), {{"f_djh", "B" + n},
                                       {"f_dnxh", 1},
                                       {"f_rkrq", "20240203"},
                                       {"f_ckbm", "01"},
                                       {"f_clbm", "X" + n},
                                       {"f_scbz", "0"},
                                       {"f_bz", QString(100, QLatin1Char('x'))}});
        }
        tx.commit();
    }
    const QString folder = path("backups");
    QDir().mkpath(folder);
    if (r.write == TWrite::CarryBack || r.write == TWrite::Clear) {
        ASSERT_TRUE(CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate).ok);
    }
    if (r.write == TWrite::Restore || r.write == TWrite::RestoreArchiveOnly) {
        ASSERT_EQ(BackupPeriodData(MainConnection(), folder, kOld, kOld, {}).code, 0);
        // Rows the restore has to bring back, so that it needs room.
        for (const char *suffix : {"_clda", "_clrk", "_clck", "_gysda"})
            main().run("delete from " + table(kOld, suffix));
    }
    // No free page left inside the file: a write that needs room needs a new page.
    if (kind() == mv::DbKind::Sqlite)
        main().run("vacuum");
    const QStringList tables = GetTableNames(main());
    const QString period = g_sCurPeriod;
    const QMap<QString, QStringList> before = state(main());

    if (r.folder)
        makeFolderReadOnly(main());
    else
        makeFailure(main(), r.failure);
    QString message;
    switch (r.write) {
    case TWrite::CarryOver: {
        const TCarryResult carried = CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate);
        EXPECT_FALSE(carried.ok);
        EXPECT_TRUE(carried.tableMessage.isEmpty());
        message = carried.status;
        break;
    }
    case TWrite::CarryBack: {
        const TCarryResult carried = CarryBackPeriod(MainConnection(), kNext, kOld);
        EXPECT_FALSE(carried.ok);
        EXPECT_TRUE(carried.tableMessage.isEmpty()) << "no table is at fault";
        message = carried.status;
        break;
    }
    case TWrite::Clear: message = ClearOldPeriods(MainConnection(), {kOld}, "20241231", tables).message; break;
    case TWrite::Backup: {
        const TBackupResult backup = BackupPeriodData(MainConnection(), folder, kOld, kOld, {});
        EXPECT_EQ(backup.code, 2);
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("202401.QRC")));
        message = backup.message;
        break;
    }
    case TWrite::Restore: {
        const TRestoreResult restored = RestorePeriodData(MainConnection(), folder, kOld, kOld, false, kOld);
        EXPECT_FALSE(restored.ok);
        message = restored.message;
        break;
    }
    case TWrite::RestoreArchiveOnly: {
        const TRestoreResult restored = RestoreArchiveOnly(MainConnection(), QDir(folder).filePath("202401.QRC"), kOld);
        EXPECT_FALSE(restored.ok);
        message = restored.message;
        break;
    }
    }
    // A change a lost connection cut off says so, and, run as a unit of work, that nothing was saved.
    if (r.failure == mv::DbFailure::ConnectionLost)
        EXPECT_TRUE(message == mv::failureMessage(r.failure) || message == LostConnectionNotSavedMessage()) << message.toStdString();
    else
        EXPECT_EQ(message, mv::failureMessage(r.failure));
    EXPECT_EQ(g_sCurPeriod, period);
    undoFailure(main());
    // The server ended the main session: what is stored is read on another.
    std::unique_ptr<mv::Connection> other;
    if (kind() != mv::DbKind::Sqlite)
        other = openSecond("check");
    EXPECT_EQ(state(other ? *other : main()), before);
}

MORVANE_DB_ROWS_BY_KIND(MaintenanceFailures, kFileFailures, kServerFailures);

} // namespace

namespace {

// A table that cannot go back for a reason of its own (here the previous period lost it) is
// named, and its rows are not blamed: only a key held twice is duplicate data.
class CarryBackTableFailure : public MaintenanceDbTest {};

TEST_P(CarryBackTableFailure, NamesTheTableWithoutBlamingDuplicateRows)
{
    SeedPeriod();
    ASSERT_TRUE(CarryOverPeriod(MainConnection(), kOld, kNext, kCarryDate).ok);
    main().run("drop table " + table(kOld, "_tcnr"));
    const TCarryResult carried = CarryBackPeriod(MainConnection(), kNext, kOld);
    EXPECT_FALSE(carried.ok);
    EXPECT_TRUE(carried.tableMessage.startsWith("结转表" + table(kNext, "_tcnr") + "返回上期时出错！"))
        << carried.tableMessage.toStdString();
    EXPECT_FALSE(carried.tableMessage.contains("重复数据")) << carried.tableMessage.toStdString();
}

MORVANE_DB_SUITE(CarryBackTableFailure);

} // namespace
