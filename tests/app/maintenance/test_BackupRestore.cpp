// Period backup and restore, the saved table loader and the print-scheme packages: what an
// archive holds comes back row for row, what it does not hold is left alone, and every
// failure leaves the database as it was.
#include "MaintenanceTestSupport.h"
#include "SmallDisk.h"

#include "Gbk.h"
#include "TableFile.h"
#include "fun_BackupArchive.h"
#include "fun_PeriodBackup.h"
#include "fun_PeriodRestore.h"
#include "fun_PrintSchemePackage.h"
#include "fun_SQLPublic.h"
#include "fun_SavedTableLoader.h"

#include <QDir>
#include <QFile>
#include <QSqlField>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <csignal>
#include <optional>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace mainttest;

namespace {

using TDump = QMap<QString, QStringList>;

const QString kThird = QStringLiteral("202403");

// A table's rows with each null shown as what the loader puts in its place: an empty text in
// a text column, 0 in a number column.
QStringList DumpFilled(mv::Connection &conn, const QString &table)
{
    const QSqlRecord live = conn.db().record(table);
    QSqlQuery q = conn.query("select * from " + table);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < live.count(); ++i) {
            QVariant v = q.value(i);
            const int type = live.field(i).metaType().id();
            const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
            if (v.isNull() && type == QMetaType::QString)
                v = QString("");
            else if (v.isNull() && number)
                v = 0;
            const bool real = v.metaType().id() == QMetaType::Double || (type == QMetaType::Double && !v.isNull());
            cells.append(live.fieldName(i).toLower() + '='
                         + (v.isNull() ? "<null>"
                            : real     ? QString::number(v.toDouble(), 'f', 2)
                                       : v.toString().trimmed()));
        }
        cells.sort();
        rows.append(cells.join('|'));
    }
    rows.sort();
    return rows;
}

// Every table of the database, by lower-cased name; the row naming the current period is
// left out (it is checked on its own). filled: nulls as the loader fills them.
TDump DumpAll(mv::Connection &conn, bool filled = false)
{
    TDump dump;
    for (const QString &t : GetTableNames(conn)) {
        QStringList rows = filled ? DumpFilled(conn, t) : DumpTable(conn, t);
        rows.removeIf([](const QString &r) { return r.contains(QStringLiteral("=DQYWQ")); });
        dump.insert(t.toLower(), rows);
    }
    return dump;
}

class BackupRestoreTest : public MaintenanceDbTest {
protected:
    void SetUp() override
    {
        MaintenanceDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        SeedPeriod();
        mv::Connection &c = main();
        mv::Transaction tx(c);
        ASSERT_TRUE(CreatePeriodTables(kNext, c));
        c.run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')", {kNext, "20240201", "20240229"});
        put(table(kNext, "_clda"), {{"f_clbm", QString("N01")}, {"f_clmc", QStringLiteral("二月材料")}, {"f_jb", 1}, {"f_mj", 1}});
        put(table(kNext, "_gysda"), {{"f_gysbm", QString("G2")}, {"f_gysmc", QStringLiteral("二月供应商")}, {"f_jb", 1}});
        put(table(kNext, "_tcnr"), {{"f_tcbm", QString("T9")}, {"f_spbm", QString("N01")}, {"f_bzsl", 5}});
        // Contracts with their own keys and blobs, a foreign table and a work table no backup holds.
        c.run("insert into tb_ContractType(ct_pkid, ct_ContractTypeName) values(4, '购货')");
        const QByteArray blob("{\\rtf1 it's\0x}", 14);
        for (int id : {5, 9})
            c.run("insert into tb_Contract(c_pkid,c_TemplateID,c_J,c_Y,c_Date,c_Locked,c_BeingEdit,c_Detail) "
                  "values(?,1,'甲','乙','20240105','0','0',?)",
                  {id, blob + QByteArray::number(id)});
        c.run("create table tbRask (RaskNo varchar(10), RaskName varchar(20))");
        c.run("insert into tbRask values('R1', '报表任务')");
        c.run("create table tb202401_work (x varchar(10))");
        c.run("insert into tb202401_work values('w')");
        put("tbStdPrnPrj", {{"f_prjname", QStringLiteral("方案一")}, {"f_formid", 3}});
        put("tbStdPrnCol", {{"f_formid", 3}, {"f_col", 2}});
        tx.commit();
        m_folder = path(QStringLiteral("back.up"));
        QDir().mkpath(m_folder);
    }

    TBackupResult backup(const QString &start, const QString &end)
    {
        return BackupPeriodData(MainConnection(), m_folder, start, end, [](const QString &) { return true; });
    }

    // Empties every table, puts a row into tables that were empty where it can, drops a
    // table of the second period, and adds a row to the foreign table.
    void mess()
    {
        mv::Connection &c = main();
        for (const QString &t : GetTableNames(c))
            c.run("delete from " + t);
        c.run("insert into tbRask values('R2', '另一任务')");
        c.run("insert into tb_Contract(c_TemplateID,c_J,c_Y,c_Date,c_Locked,c_BeingEdit) values(2,'x','y','20240301','0','0')");
        c.execIgnoringErrors("drop table " + table(kNext, "_gysda"));
        // A table empty in the archive: its member empties it again.
        if (!m_emptyHeld.isEmpty())
            put(m_emptyHeld, {});
    }

    QString m_folder;
    QString m_emptyHeld; // a period table the archive holds without rows
};

TEST_P(BackupRestoreTest, BackupHoldsThePeriodsKindsTheSharedTablesAndTheCutPeriodTable)
{
    const TBackupResult r = backup(kOld, kNext);
    ASSERT_EQ(r.code, 0) << r.message.toStdString();
    EXPECT_EQ(r.written, QStringList({kOld, kNext}));
    QTemporaryDir out;
    ASSERT_TRUE(UnpackArchiveInto(QDir(m_folder).filePath(kOld), out.path(), nullptr));
    QStringList manifest;
    ASSERT_TRUE(ReadListFile(FindFileNoCase(out.path(), kOld + ".txt"), manifest));
    QFile raw(FindFileNoCase(out.path(), kOld + ".txt"));
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_TRUE(raw.readAll().startsWith(mv::toGbk(QStringLiteral("Quarn数据备份")) + "\r\n8.1.20\r\n"));
    QStringList lower;
    for (const QString &l : manifest)
        lower.append(l.toLower());
    for (const char *held : {"tb202401_clda", "tb202401_clrk", "tb202401_tcnr", "tbsysmsg", "tbxtjzq", "tb_contract", "tbstdprnprj",
                             "tb202401_bmyhda", "tbzgmxmx"})
        EXPECT_TRUE(lower.contains(QString::fromLatin1(held))) << held;
    for (const char *left : {"tb202401_work", "tbrask", "tb202402_clda"})
        EXPECT_FALSE(lower.contains(QString::fromLatin1(left))) << left;
    int expected = 2;
    for (const QString &t : GetTableNames(main()))
        expected += IsBackupPeriodTable(t, kOld) || IsSharedBackupTable(t.toUpper());
    EXPECT_EQ(manifest.size(), expected);
    EXPECT_EQ(expected, 2 + 38 + 25);

    // The second period's copy names it current and cuts the period table there; the live
    // parameter stays.
    QTemporaryDir next;
    ASSERT_TRUE(UnpackArchiveInto(QDir(m_folder).filePath(kNext), next.path(), nullptr));
    mv::TableData sys, periods, cut;
    ASSERT_TRUE(mv::readTableFile(FindFileNoCase(next.path(), "tbsysmsg"), sys));
    bool named = false;
    for (const QVariantList &row : sys.rows)
        named |= row[0].toString().toUpper() == "DQYWQ" && row[1].toString() == kNext;
    EXPECT_TRUE(named);
    EXPECT_EQ(GetSysParam("DQYWQ", MainConnection()), kOld);
    ASSERT_TRUE(mv::readTableFile(FindFileNoCase(out.path(), "tbxtjzq"), cut));
    EXPECT_EQ(cut.rows.size(), 1) << "the January archive holds no later period";
}

TEST_P(BackupRestoreTest, PeriodListsAndRefusals)
{
    EXPECT_EQ(BuildBackupPeriodList("202411", "202502", nullptr), QStringList({"202411", "202412", "202501", "202502"}));
    EXPECT_EQ(BuildBackupPeriodList("202403", "202403", nullptr), QStringList({"202403"}));
    const struct {
        const char *start, *end, *message;
    } refused[] = {
        {"202405", "202403", "起始业务期大于终止业务期！\n请重新选择！"},
        {"202501", "202412", "起始业务期大于终止业务期！\n请重新选择！"},
        {"202401", "20241", "输入的终止期不对，请检查！"},
        {"2024", "202401", "输入的起始期不对，请检查！"},
    };
    for (const auto &c : refused) {
        QString message;
        EXPECT_TRUE(BuildBackupPeriodList(c.start, c.end, &message).isEmpty()) << c.start;
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    }
    // A period missing from the range stops the run after the archives before it.
    const TBackupResult r = backup(kNext, kThird);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.message, QStringLiteral("期：202403不存在，请检查"));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_folder).filePath("202402.QRC")));
    // Declining every overwrite keeps the archive and backs up nothing.
    const QByteArray old = [&] {
        QFile f(QDir(m_folder).filePath("202402.QRC"));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QStringList asked;
    const TBackupResult declined = BackupPeriodData(MainConnection(), m_folder, kNext, kNext, [&](const QString &p) {
        asked << p;
        return false;
    });
    EXPECT_EQ(declined.code, 1);
    EXPECT_EQ(asked, QStringList({kNext}));
}

TEST_P(BackupRestoreTest, AFailedPackIsNoSuccessAndKeepsTheOldArchive)
{
    ASSERT_EQ(backup(kOld, kOld).code, 0);
    const QString archive = QDir(m_folder).filePath("202401.QRC");
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    // The archive library refuses a missing source; nothing is moved into place.
    QString error;
    EXPECT_FALSE(PackFolderReplacing(path("no-such-folder"), m_folder, kOld, 2000000, &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    f.close();
    EXPECT_EQ(QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"202401.QRC"}))
        << "no half-written archive or work folder is left";
    // A backup into a folder that is not there is no success.
    const TBackupResult r = BackupPeriodData(MainConnection(), path("missing"), kOld, kOld, [](const QString &) { return true; });
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.written.isEmpty());
    EXPECT_FALSE(r.message.isEmpty());
}

struct RestoreCase {
    const char *name;
    const char *start;
    const char *end;
    bool environment;
    const char *newCurrent; // "" when the current period stays
};

const RestoreCase kRestoreCases[] = {
    {"the_current_period", "202401", "202401", false, "202401"},
    {"another_period", "202402", "202402", false, ""},
    {"another_period_with_the_shared_tables", "202402", "202402", true, "202402"},
    {"a_range", "202401", "202402", true, "202402"},
};

class RestoreCases : public BackupRestoreTest {};

TEST_P(RestoreCases, RestoreGivesBackEveryTableTheArchiveHoldsAndLeavesTheRest)
{
    const RestoreCase &c = mvtest::currentRow(kRestoreCases);
    const TDump before = DumpAll(main(), true);
    ASSERT_EQ(backup(kOld, kNext).code, 0);
    ASSERT_FALSE(before.value("tb_contract").isEmpty());
    for (auto it = before.begin(); it != before.end() && m_emptyHeld.isEmpty(); ++it) {
        if (it.value().isEmpty() && IsBackupPeriodTable(it.key(), kNext))
            m_emptyHeld = it.key();
    }
    ASSERT_FALSE(m_emptyHeld.isEmpty());
    mess();
    const TDump messed = DumpAll(main(), true);
    const TRestoreResult r = RestorePeriodData(MainConnection(), m_folder, c.start, c.end, c.environment, kOld);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(r.newCurrentPeriod, QString::fromLatin1(c.newCurrent));
    const QStringList periods = BuildBackupPeriodList(c.start, c.end, nullptr);
    const bool shared = c.environment || QString::fromLatin1(c.start) == kOld;
    const TDump after = DumpAll(main(), true);
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString t = it.key();
        bool held = false;
        for (const QString &p : periods)
            held |= IsBackupPeriodTable(t, p);
        held |= shared && IsSharedBackupTable(t.toUpper());
        if (held && t == "tbxtjzq" && QString::fromLatin1(c.end) == kOld) {
            QStringList cut = it.value();
            cut.removeIf([](const QString &row) { return row.contains("202402"); });
            EXPECT_EQ(after.value(t), cut) << "cut at the period";
        } else {
            EXPECT_EQ(after.value(t), held ? it.value() : messed.value(t)) << t.toStdString();
        }
    }
    if (!shared)
        return;
    EXPECT_EQ(GetSysParam("DQYWQ", main()), periods.last());
    // Restored contracts keep their keys, and the next one is numbered past them.
    main().run("insert into tb_Contract(c_TemplateID,c_J,c_Y,c_Date,c_Locked,c_BeingEdit) values(3,'a','b','20240401','0','0')");
    EXPECT_GT(value("select max(c_pkid) from tb_Contract").toInt(), 9);
    EXPECT_EQ(count("select count(distinct c_pkid) from tb_Contract"), 3);
}

// The departments' bank accounts and the lines of the provisionally valued goods travel
// with the period: a restore into a database that lost them (the period's table dropped)
// brings them back. An archive written before they were backed up restores all the same and
// leaves them as they are.
TEST_P(BackupRestoreTest, BankAccountsAndProvisionalLinesComeBackAndOlderArchivesStillRestore)
{
    mv::Connection &c = main();
    const QString banks = table(kOld, "_Bmyhda");
    put(banks, {{"f_bmbm", QString("D1")}, {"f_khh", QStringLiteral("工商银行")}, {"f_zh", QString("6222001")}});
    put("tbzgmxmx", {{"f_djh", QString("00000003")},
                     {"f_rkrq", QString("20240110")},
                     {"f_dnxh", 1},
                     {"f_clbm", QString("M001")},
                     {"f_scbz", QString("0")}});
    const QStringList savedBanks = DumpTable(c, banks), savedLines = DumpTable(c, "tbzgmxmx");
    ASSERT_EQ(backup(kOld, kOld).code, 0);
    // The same period once more, staged without the two tables as an older release did.
    const QString older = path("older");
    QDir().mkpath(older);
    {
        QStringList names = GetTableNames(c);
        names.removeIf(
            [](const QString &n) { return n.compare("tbzgmxmx", Qt::CaseInsensitive) == 0 || n.endsWith("_bmyhda", Qt::CaseInsensitive); });
        QTemporaryDir stage;
        StageBackupPeriod(MainConnection(), kOld, names, stage.path());
        ASSERT_TRUE(PackFolderReplacing(stage.path(), older, kOld, 2000000, nullptr));
    }

    c.run("drop table " + banks);
    c.run("delete from tbzgmxmx");
    TRestoreResult r = RestorePeriodData(MainConnection(), m_folder, kOld, kOld, false, kOld);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(DumpTable(c, banks), savedBanks);
    EXPECT_EQ(DumpTable(c, "tbzgmxmx"), savedLines);

    put(banks, {{"f_bmbm", QString("D2")}, {"f_khh", QStringLiteral("农业银行")}, {"f_zh", QString("6228")}});
    c.run("update tbzgmxmx set f_clbm='M002'");
    c.run("delete from " + table(kOld, "_clda"));
    const QStringList laterBanks = DumpTable(c, banks), laterLines = DumpTable(c, "tbzgmxmx");
    r = RestorePeriodData(MainConnection(), older, kOld, kOld, false, kOld);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_GT(count("select count(*) from " + table(kOld, "_clda")), 0) << "the older archive restored the period";
    EXPECT_EQ(DumpTable(c, banks), laterBanks);
    EXPECT_EQ(DumpTable(c, "tbzgmxmx"), laterLines);
}

// A period's tables made again by a restore have no key indexes; the recorded schema level
// must not keep the next start from giving them.
TEST_P(BackupRestoreTest, APeriodMadeAgainByARestoreGetsItsIndexesAtTheNextStart)
{
    mv::Connection &c = main();
    UpgradeSchema(c);
    ASSERT_EQ(backup(kOld, kOld).code, 0);
    const QString materials = table(kOld, "_clda");
    const QStringList saved = DumpTable(c, materials);
    c.run("drop table " + materials);
    const TRestoreResult r = RestorePeriodData(MainConnection(), m_folder, kOld, kOld, false, kOld);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(DumpTable(c, materials), saved);
    UpgradeSchema(c);
    for (const char *index : {"ix_tb202401_clda_kclbm", "ix_tb202401_clda_kclbmp", "ix_tb202401_clda_kclmc"})
        EXPECT_TRUE(c.kind() == mv::DbKind::Sqlite
                        ? count("select count(*) from sqlite_master where type='index' and lower(name)=?", {QString::fromLatin1(index)})
                              == 1
                        : count("select count(*) from pg_indexes where indexname=?", {QString::fromLatin1(index)}) == 1)
            << index;
}

TEST_P(BackupRestoreTest, ArchiveOnlyRestoreChangesOnlyMasterDataKitsAndLevelParameters)
{
    ASSERT_EQ(backup(kOld, kOld).code, 0);
    const TDump january = DumpAll(main(), true);
    const QString cljb = GetSysParam("CLJB", main());
    ASSERT_FALSE(cljb.isEmpty());
    ASSERT_TRUE(SetSysParam("CLJB", "99", MainConnection()));
    ASSERT_TRUE(SetSysParam("DWMC", "改名", MainConnection()));
    const TDump before = DumpAll(main(), true);
    EXPECT_EQ(RestoreArchiveOnly(MainConnection(), QDir(m_folder).filePath("202401"), kNext).message,
              QStringLiteral("请正确选择备份数据！"));
    const TRestoreResult r = RestoreArchiveOnly(MainConnection(), QDir(m_folder).filePath("202401.QRC"), kNext);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(r.newCurrentPeriod.isEmpty());
    const TDump after = DumpAll(main(), true);
    for (auto it = before.begin(); it != before.end(); ++it) {
        const QString t = it.key();
        const QString prefix = "tb" + kNext + "_";
        const bool master = t.startsWith(prefix) && (t.contains("da") || t.endsWith("_tcnr"));
        if (master) {
            EXPECT_EQ(after.value(t), january.value("tb" + kOld + t.mid(8))) << t.toStdString();
        } else if (t != "tbsysmsg") {
            EXPECT_EQ(after.value(t), it.value()) << t.toStdString();
        }
    }
    EXPECT_EQ(GetSysParam("CLJB", main()), cljb) << "the level parameter comes from the archive";
    EXPECT_EQ(GetSysParam("DWMC", main()), QStringLiteral("改名")) << "other parameters stay";
}

TEST_P(BackupRestoreTest, AFailedRestoreLeavesTheDatabaseExactlyAsItWas)
{
    ASSERT_EQ(backup(kOld, kNext).code, 0);
    // An archive of the third period whose manifest has another header.
    {
        mv::Connection &c = main();
        mv::Transaction tx(c);
        ASSERT_TRUE(CreatePeriodTables(kThird, c));
        c.run("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')", {kThird, "20240301", "20240331"});
        tx.commit();
        QTemporaryDir stage;
        StageBackupPeriod(MainConnection(), kThird, GetTableNames(c), stage.path());
        QStringList manifest;
        ASSERT_TRUE(ReadListFile(QDir(stage.path()).filePath(kThird + ".Txt"), manifest));
        manifest[0] = "Other";
        ASSERT_TRUE(WriteListFile(QDir(stage.path()).filePath(kThird + ".Txt"), manifest, nullptr));
        ASSERT_TRUE(PackFolderReplacing(stage.path(), m_folder, kThird, 2000000, nullptr));
    }
    mess();
    main().run("insert into tb202401_work values('after')");
    const TDump before = DumpAll(main());
    const QString dq = GetSysParam("DQYWQ", main());

    struct Fault {
        const char *name;
        std::function<TRestoreResult()> run;
        const char *message;
    };
    int at = 0;
    auto failAt = [&](int k) {
        return [&at, k](const QString &) {
            if (++at == k)
                throw mv::DbError("forced");
        };
    };
    const QString folder = m_folder;
    // The first and the third archive, without the second.
    const QString gap = path("gap");
    QDir().mkpath(gap);
    for (const QString &p : {kOld, kThird})
        ASSERT_TRUE(QFile::copy(QDir(folder).filePath(p + ".QRC"), QDir(gap).filePath(p + ".QRC")));
    std::vector<Fault> faults = {
        {"a bad manifest after a good period", [&] { return RestorePeriodData(MainConnection(), folder, kNext, kThird, true, kOld); },
         "备份数据不正确，请检查！"},
        {"a range without the second archive", [&] { return RestorePeriodData(MainConnection(), gap, kOld, kThird, true, kOld); },
         "没有业务期202402的备份数据，无法恢复！"},
        {"an empty folder", [&] { return RestorePeriodData(MainConnection(), "", kOld, kOld, false, kOld); },
         "没有业务期202401的备份数据，无法恢复！"},
    };
    for (int k : {1, 3, 30, 62})
        faults.push_back({"a failure at a member",
                          [&, k] {
                              at = 0;
                              return RestorePeriodData(MainConnection(), folder, kOld, kOld, false, kOld, failAt(k));
                          },
                          "forced"});
    faults.push_back({"a failure in the range's second period",
                      [&] {
                          at = 0;
                          return RestorePeriodData(MainConnection(), folder, kOld, kNext, true, kOld, failAt(70));
                      },
                      "forced"});
    faults.push_back({"an archive-only failure",
                      [&] {
                          at = 0;
                          return RestoreArchiveOnly(MainConnection(), QDir(folder).filePath("202401.QRC"), kNext, failAt(30));
                      },
                      "forced"});
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        const TRestoreResult r = f.run();
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, QString::fromUtf8(f.message));
        EXPECT_EQ(DumpAll(main()), before);
        EXPECT_EQ(GetSysParam("DQYWQ", main()), dq);
    }
}

TEST_P(BackupRestoreTest, LoaderMatchesColumnsByNameFillsNullsAndChecksColumns)
{
    mv::Connection &c = main();
    c.run(QStringLiteral("create table tbLoad (a varchar(10), b integer, f %1, d varchar(8), e varchar(5) default 'x')")
              .arg(kind() == mv::DbKind::Sqlite ? "double" : "double precision"));
    c.run("insert into tbLoad(a,b,f,d) values('old', 1, 1, 'old')");
    mv::TableData saved;
    saved.columns = {
        {"F", mv::ColumnType::Float}, {"d", mv::ColumnType::Text}, {"B", mv::ColumnType::Integer}, {"a", mv::ColumnType::Text}};
    saved.rows = {{2.5, QVariant(), 7, "甲'"}, {QVariant(), "20240101", QVariant(), QVariant()}};
    {
        mv::Transaction tx(c);
        RestoreTableRows("TBLOAD", saved, c);
        tx.commit();
    }
    EXPECT_EQ(DumpTable(c, "tbLoad"), QStringList({"a=|b=0|d=20240101|e=x|0.00", "a=甲'|b=7|d=|e=x|2.50"}));
    // A live column among the saved ones' count without a saved column of its name, and a
    // file wider than the table, are refused.
    mv::TableData missing = saved;
    missing.columns[2].name = "zz";
    EXPECT_THROW(RestoreTableRows("tbLoad", missing, c), mv::DbError);
    mv::TableData wide = saved;
    for (const char *n : {"e", "g"})
        wide.columns.append({n, mv::ColumnType::Text});
    EXPECT_THROW(RestoreTableRows("tbLoad", wide, c), mv::DbError);
    EXPECT_THROW(RestoreTableRows("tbLoad;drop", saved, c), mv::DbError);
    // A file without rows empties the table.
    mv::TableData none = saved;
    none.rows.clear();
    RestoreTableRows("tbLoad", none, c);
    EXPECT_EQ(count("select count(*) from tbLoad"), 0);
}

TEST_P(BackupRestoreTest, PrintSchemesTravelInPackagesAndAFaultyPackageChangesNothing)
{
    mv::Connection &c = main();
    const QDate day(2024, 3, 5);
    put("tbPrnCell", {});
    put("tbPrnLine", {});
    ASSERT_TRUE(ExportPrintSchemePackage(0, m_folder, day, c).ok);
    ASSERT_TRUE(ExportPrintSchemePackage(1, m_folder, day, c).ok);
    for (const char *name : {"单据打印方案2024-03-05.QRC", "报表打印方案2024-03-05.QRC"})
        EXPECT_TRUE(QFileInfo::exists(QDir(m_folder).filePath(QString::fromUtf8(name)))) << name;
    const TDump before = DumpAll(c, true);
    ASSERT_FALSE(before.value("tbprncell").isEmpty());
    for (const QString &t : GetTableNames(c)) {
        if (t.toUpper().contains("TBPRN") || t.toUpper().contains("TBSTD"))
            c.run("delete from " + t);
    }
    put("tbStdPrnCol", {{"f_formid", 8}, {"f_col", 9}});
    put("tbPrnInv", {{"invkind", QString("X")}, {"invname", QStringLiteral("本库的")}});
    const TDump messed = DumpAll(c, true);
    for (const char *name : {"单据打印方案2024-03-05.QRC", "报表打印方案2024-03-05.QRC"}) {
        const TSchemePackageResult r = ImportPrintSchemePackage(QDir(m_folder).filePath(QString::fromUtf8(name)), c);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
    }
    static const QStringList kept = {"tbprnsourcename", "tbprninv", "tbprncelldata", "tbprnformdata"};
    const TDump after = DumpAll(c, true);
    for (auto it = before.begin(); it != before.end(); ++it) {
        const bool scheme = it.key().contains("tbprn") || it.key().contains("tbstd");
        EXPECT_EQ(after.value(it.key()), scheme && !kept.contains(it.key()) ? it.value() : messed.value(it.key()))
            << it.key().toStdString();
    }

    // A package whose table lacks a column of the live table fails whole.
    QTemporaryDir stage;
    const QString base = QStringLiteral("报表打印方案2024-03-05");
    ASSERT_TRUE(UnpackArchiveInto(QDir(m_folder).filePath(base), stage.path(), nullptr));
    mv::TableData col;
    const QString member = FindFileNoCase(stage.path(), "tbstdprncol");
    ASSERT_TRUE(mv::readTableFile(member, col));
    col.columns.removeFirst();
    mv::TableRows cut;
    for (QVariantList row : col.rows) {
        row.removeFirst();
        cut.append(row);
    }
    col.rows = cut;
    ASSERT_TRUE(mv::saveTableFile(col, member));
    ASSERT_TRUE(PackFolderReplacing(stage.path(), m_folder, base, 1400, nullptr));
    const TDump good = DumpAll(c);
    c.run("delete from tbStdPrnPrj");
    const TDump changed = DumpAll(c);
    EXPECT_FALSE(ImportPrintSchemePackage(QDir(m_folder).filePath(base + ".QRC"), c).ok);
    EXPECT_EQ(DumpAll(c), changed);
    EXPECT_NE(good, changed);
}

// ---------------------------------------------------------------------------------------
// A disk that is full or cannot be written, under the folder a backup writes to or under the
// temporary folder: the user reads which folder and why, in Chinese; the system's words go
// to the log only.

struct DiskCase {
    const char *name;
    bool restore;    // a restore of a good archive, else a backup
    bool temporary;  // the temporary folder's disk, else the backup folder's
    bool readOnly;   // read-only, else full
    const char *why; // after the folder in the message
    // The backup folder lies under the temporary folder's path, on a disk of its own.
    bool underTemporary = false;
};

const DiskCase kDiskCases[] = {
    {"backup_folder_full", false, false, false, "磁盘空间不足"},
    {"backup_folder_read_only", false, false, true, "不能写入（没有写入权限或磁盘只读）"},
    {"backup_temporary_folder_full", false, true, false, "磁盘空间不足"},
    {"backup_folder_under_the_temporary_folder_full", false, false, false, "磁盘空间不足", true},
    {"restore_temporary_folder_full", true, true, false, "磁盘空间不足"},
    {"restore_temporary_folder_read_only", true, true, true, "不能写入（没有写入权限或磁盘只读）"},
};

class DiskCases : public BackupRestoreTest {};

TEST_P(DiskCases, ABackupOrRestoreOnAFullOrReadOnlyDiskSaysWhichFolderAndWhy)
{
    const DiskCase &c = mvtest::currentRow(kDiskCases);
    if (c.restore) {
        ASSERT_EQ(backup(kOld, kOld).code, 0);
    }
    const QString archive = QDir(m_folder).filePath(kOld + ".QRC");
    const QByteArray archiveBytes = [&] {
        QFile f(archive);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const TDump before = DumpAll(main());
    // The backup folder itself is the small disk, or the temporary folder is moved onto one.
    const QString smallTemp = path("small-tmp");
    const QString disk = c.temporary ? smallTemp : m_folder;
    mvtest::SmallDisk small(disk, c.readOnly);
    if (!small.skipReason.isEmpty())
        GTEST_SKIP() << small.skipReason.toStdString();
    const QByteArray oldTemp = qgetenv("TMPDIR");
    if (c.temporary)
        qputenv("TMPDIR", QFile::encodeName(smallTemp));
    if (c.underTemporary)
        qputenv("TMPDIR", QFile::encodeName(QFileInfo(m_folder).absolutePath()));
    const QString folderWords = c.temporary ? QStringLiteral("临时文件夹“%1”").arg(smallTemp) : QStringLiteral("文件夹“%1”").arg(m_folder);

    QString message;
    if (c.restore) {
        const TRestoreResult r = RestorePeriodData(MainConnection(), m_folder, kOld, kOld, false, kOld);
        EXPECT_FALSE(r.ok);
        message = r.message;
        const QString expected = c.readOnly ? QStringLiteral("无法建立临时文件夹：") + folderWords + QString::fromUtf8(c.why)
                                            : QStringLiteral("无法解开备份文件“%1”：").arg(QDir(m_folder).filePath(kOld + ".QRC"))
                                                  + folderWords + QString::fromUtf8(c.why);
        EXPECT_EQ(message, expected);
    } else {
        const TBackupResult r = backup(kOld, kOld);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.written.isEmpty());
        message = r.message;
        EXPECT_EQ(message, QStringLiteral("备份文件“202401.QRC”没有写成：") + folderWords + QString::fromUtf8(c.why));
    }
    qputenv("TMPDIR", oldTemp);
    EXPECT_EQ(DumpAll(main()), before);
    QFile f(archive);
    EXPECT_EQ(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), archiveBytes) << "an archive stays as it was";
}

// The print-scheme export into a folder that is full, read-only or not there: the message calls
// the package what it is, a print-scheme file, and names the folder and why.
enum class ExportFolder { Full, ReadOnly, Missing };

struct SchemeExportCase {
    const char *name;
    ExportFolder folder;
    const char *why; // after the folder in the message
};

const SchemeExportCase kSchemeExportCases[] = {
    {"export_folder_full", ExportFolder::Full, "磁盘空间不足"},
    {"export_folder_read_only", ExportFolder::ReadOnly, "不能写入（没有写入权限或磁盘只读）"},
    {"export_folder_missing", ExportFolder::Missing, ""},
};

class SchemeExportCases : public BackupRestoreTest {};

TEST_P(SchemeExportCases, APrintSchemeExportThatCannotBeWrittenNamesTheFileAsAPrintSchemeFile)
{
    const SchemeExportCase &c = mvtest::currentRow(kSchemeExportCases);
    const QString folder = c.folder == ExportFolder::Missing ? path("no-such-folder") : m_folder;
    std::optional<mvtest::SmallDisk> disk;
    if (c.folder != ExportFolder::Missing) {
        disk.emplace(folder, c.folder == ExportFolder::ReadOnly);
        if (!disk->skipReason.isEmpty())
            GTEST_SKIP() << disk->skipReason.toStdString();
    }
    const TSchemePackageResult r = ExportPrintSchemePackage(1, folder, QDate(2024, 3, 5), main());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message,
              c.folder == ExportFolder::Missing
                  ? QStringLiteral("导出数据路径“%1”不存在").arg(folder)
                  : QStringLiteral("打印方案文件“报表打印方案2024-03-05.QRC”没有写成：文件夹“%1”").arg(folder) + QString::fromUtf8(c.why));
    EXPECT_FALSE(r.message.contains(QStringLiteral("备份")));
}

MORVANE_DB_SUITE(BackupRestoreTest);
MORVANE_DB_ROWS(RestoreCases, kRestoreCases);
MORVANE_DB_ROWS(DiskCases, kDiskCases);
MORVANE_DB_ROWS(SchemeExportCases, kSchemeExportCases);

// ---------------------------------------------------------------------------------------
// A backup killed halfway leaves its private folder among the user's files; the next backup
// and the next start remove it, and nothing that is not such a folder, nor one still at work.

class PackFolders : public mvtest::WorkspaceTest {
protected:
    // The folder of a pack whose program was killed as it wrote the archive.
    QString killedPack(const QString &folder)
    {
        const QStringList before = packFolders(folder);
        const pid_t child = fork();
        if (child == 0) {
            TPackFolder pack(folder);
            QFile half(QDir(pack.path()).filePath("202401.QRC"));
            if (pack.isValid() && half.open(QIODevice::WriteOnly))
                half.write("half an archive");
            half.close();
            ::raise(SIGKILL);
            ::_exit(1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status));
        QStringList made = packFolders(folder);
        for (const QString &b : before)
            made.removeAll(b);
        EXPECT_EQ(made.size(), 1);
        return made.value(0);
    }
    static QStringList packFolders(const QString &folder)
    {
        return QDir(folder).entryList({".pack-*"}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    static void makeFile(const QString &file)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    static void makeOld(const QString &path)
    {
        const struct timespec times[2] = {{::time(nullptr) - 7200, 0}, {::time(nullptr) - 7200, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
};

TEST_F(PackFolders, TheNextBackupRemovesWhatAKilledOneLeftAndNothingElse)
{
    const QString folder = path("backups");
    const QString elsewhere = path("elsewhere");
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(elsewhere));
    makeFile(elsewhere + "/kept");
    const QString killed = killedPack(folder);
    ASSERT_FALSE(killed.isEmpty());
    // Another program's backup still at work.
    TPackFolder working(folder);
    ASSERT_TRUE(working.isValid());
    // Not ours, or not stale: a user's folders and files that look alike, a link, a folder
    // without an owner that was just made (a pack between making it and owning it).
    for (const char *name : {"pack-abc123", ".pack-abc1234", ".pack-ab", ".packXabcdef", ".pack-young1"})
        ASSERT_TRUE(QDir(folder).mkdir(name));
    makeFile(folder + "/.pack-young1/data");
    makeFile(folder + "/.pack-file01");
    ASSERT_TRUE(QFile::link(elsewhere, folder + "/.pack-link01"));
    // Without an owner and untouched for two hours: left by an older release.
    ASSERT_TRUE(QDir(folder).mkdir(".pack-older1"));
    makeFile(folder + "/.pack-older1/202312.QRC");
    makeOld(folder + "/.pack-older1");
    const QStringList expected = {".pack-ab",     ".pack-abc1234", ".pack-file01",
                                  ".pack-link01", ".pack-young1",  QFileInfo(working.path()).fileName(),
                                  ".packXabcdef", "202401.QRC",    "pack-abc123"};

    QTemporaryDir source;
    makeFile(source.path() + "/202401.Txt");
    QString error;
    ASSERT_TRUE(PackFolderReplacing(source.path(), folder, "202401", 2000000, &error)) << error.toStdString();
    QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList sorted = expected;
    sorted.sort();
    left.sort();
    EXPECT_EQ(left, sorted);
    EXPECT_TRUE(QFileInfo::exists(elsewhere + "/kept"));
    EXPECT_TRUE(QFileInfo::exists(folder + "/.pack-young1/data"));
}

TEST_F(PackFolders, TheStartRemovesWhatKilledBackupsAndExportsLeft)
{
    const QString backups = path("backups");
    const QString schemes = path("schemes");
    ASSERT_TRUE(QDir().mkpath(backups) && QDir().mkpath(schemes));
    ASSERT_EQ(WriteBackupFolder("PATH", backups), QString());
    ASSERT_EQ(WriteBackupFolder("PRINTSCHEME", schemes), QString());
    const QString killedBackup = killedPack(backups);
    const QString killedExport = killedPack(schemes);
    ASSERT_FALSE(killedBackup.isEmpty() || killedExport.isEmpty());
    TPackFolder working(schemes);
    RemoveStaleBackupLeftovers();
    EXPECT_EQ(packFolders(backups), QStringList());
    EXPECT_EQ(packFolders(schemes), QStringList({QFileInfo(working.path()).fileName()}));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The server lost under a backup or a restore: the user reads that the connection is gone,
// never that a table does not exist.

struct LostCase {
    const char *name;
    bool restore; // a restore of a good archive, else a backup
    int at;       // the step (table written, or manifest line) after which the server goes; 0: halfway
    // The driver has read the server's farewell (a read of its own straight through it) and
    // says the connection is not open, before the backup or restore asks anything again.
    bool noticed;
};

const LostCase kLostCases[] = {
    {"backup_after_the_first_table", false, 1, false},
    {"backup_halfway_noticed_by_the_driver", false, 0, true},
    {"backup_after_the_first_table_noticed_by_the_driver", false, 1, true},
    {"restore_at_the_first_table", true, 3, false},
    {"restore_halfway_noticed_by_the_driver", true, 0, true},
};

class LostServer : public BackupRestoreTest {};

TEST_P(LostServer, ABackupOrRestoreThatLosesTheServerSaysSo)
{
    const LostCase &c = mvtest::currentRow(kLostCases);
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "a lost server: the server database";
    // The tables a backup writes; about as many lines has the archive's manifest.
    int tables = 0;
    if (c.restore) {
        ASSERT_EQ(BackupPeriodData(
                      MainConnection(), m_folder, kOld, kOld, [](const QString &) { return true; }, [&](int, int total) { tables = total; })
                      .code,
                  0);
    }
    const int pid = MainConnection().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
    std::optional<mvtest::ServerGone> gone;
    auto loseServer = [&] {
        gone.emplace(databaseName(), pid);
        if (c.noticed) {
            QSqlQuery(MainConnection().db()).exec(QStringLiteral("select 1"));
            EXPECT_FALSE(MainConnection().db().isOpen());
        }
    };
    QString message;
    if (c.restore) {
        int line = 0;
        const TRestoreResult r = RestorePeriodData(MainConnection(), m_folder, kOld, kOld, true, kOld, [&](const QString &) {
            if (!gone && ++line == (c.at ? c.at : tables / 2))
                loseServer();
        });
        EXPECT_FALSE(r.ok);
        message = r.message;
    } else {
        const TBackupResult r = BackupPeriodData(
            MainConnection(), m_folder, kOld, kOld, [](const QString &) { return true; },
            [&](int position, int total) {
                if (!gone && position == (c.at ? c.at : total / 2))
                    loseServer();
            });
        EXPECT_NE(r.code, 0);
        EXPECT_TRUE(r.written.isEmpty());
        message = r.message;
    }
    EXPECT_TRUE(gone.has_value());
    gone.reset();
    EXPECT_TRUE(message.contains(QStringLiteral("连接已断开"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("不存在"))) << message.toStdString();
}

MORVANE_DB_ROWS(LostServer, kLostCases);
