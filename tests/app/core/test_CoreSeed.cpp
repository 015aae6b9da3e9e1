// The bill layouts a new database takes from the seed archive, and the rebuild of the
// rights tree.
#include "CoreTestSupport.h"

#include "TableFile.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFile>

#ifdef MORVANE_HAVE_QUARNPUB
#include "ZipArchive.h"
#endif

namespace coretest {
namespace {

class PrintSeed : public CoreDbTest {
protected:
    // Every step of making the database runs in each test.
    bool copiesProgramDatabase() const override { return false; }

    // An archive "<name>.QRC" in the working folder holding the five layout tables, with
    // the given rows for those named.
    QString makeArchive(const QString &name, const QMap<QString, QList<QVariantList>> &rows)
    {
#ifdef MORVANE_HAVE_QUARNPUB
        const QString folder = path(name + QStringLiteral("_src"));
        QDir().mkpath(folder);
        for (const QString &table : g_slPrintSeedTables) {
            mv::TableData data;
            data.columns = PrintSeedTableColumns(table);
            data.rows = rows.value(table);
            QString error;
            EXPECT_TRUE(mv::saveTableFile(data, folder + QLatin1Char('/') + table, &error)) << error.toStdString();
        }
        EXPECT_EQ(quarnpub::PackArchive(folder, path(name), 2000000, QString(), 1), 0);
        return path(name);
#else
        Q_UNUSED(name);
        Q_UNUSED(rows);
        return QString();
#endif
    }
    // A new database whose layout tables are then emptied, so a test sees only the rows
    // it imports itself.
    void createDatabaseWithoutLayouts()
    {
        createNewDatabase();
        for (const QString &table : g_slPrintSeedTables)
            main().run(QStringLiteral("delete from ") + table);
    }
    void skipWithoutArchiveLibrary()
    {
#ifndef MORVANE_HAVE_QUARNPUB
        GTEST_SKIP() << "the archive library is not part of this build";
#endif
    }
};

const QVariantList kCell = {QStringLiteral("001"), 1, 0, 0, 10.5, 20.0, 60.25, 28.0, 1, 0, QStringLiteral("0, 0, 宋体, 9, 0, 0, 0")};
const QVariantList kProject = {QStringLiteral("001"), 1, 1, QStringLiteral("入库单标准格式"), 210.0, 140.0, 9, 1, 0.0, 0.0, 0};

TEST_P(PrintSeed, TheTablesHoldExactlyTheArchivesRows)
{
    skipWithoutArchiveLibrary();
    createDatabaseWithoutLayouts();
    // Rows that were there before give way to the archive's; a table the archive holds no
    // rows for keeps what it has.
    main().run(QStringLiteral("insert into tbPrnCell values ('002', 9, 9, 9, 0, 0, 0, 0, 0, 0, '')"));
    main().run(QStringLiteral("insert into tbPrnLine values ('002', 9, 9, 0, 0, 0, 0, 1, 0, 0)"));
    const QString archive = makeArchive(QStringLiteral("seed"),
                                        {{QStringLiteral("tbPrnCell"), {kCell}}, {QStringLiteral("tbPrnProject"), {kProject}}});
    ImportPrintSeedTables(main(), archive);

    QSqlQuery q = main().query(QStringLiteral("select * from tbPrnCell"));
    ASSERT_TRUE(q.next());
    for (int i = 0; i < kCell.size(); ++i)
        EXPECT_EQ(q.value(i).toString(), kCell[i].toString()) << i;
    EXPECT_FALSE(q.next());
    q.finish();
    EXPECT_EQ(text(QStringLiteral("select PrjName from tbPrnProject")), QStringLiteral("入库单标准格式"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select InvWidth from tbPrnProject")).toDouble(), 210.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnLine")), 1);
    // The unpacked files stay in the temporary folder; nothing else there is touched.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("tmp/tbPrnCell"))));
}

TEST_P(PrintSeed, NoArchiveLeavesTheTablesAsTheyAre)
{
    createDatabaseWithoutLayouts();
    main().run(QStringLiteral("insert into tbPrnCell values ('002', 9, 9, 9, 0, 0, 0, 0, 0, 0, '')"));
    ImportPrintSeedTables(main(), path(QStringLiteral("nothing")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnCell")), 1);
}

TEST_P(PrintSeed, StaleFilesOfAnEarlierRunAreNotLoaded)
{
    skipWithoutArchiveLibrary();
    createDatabaseWithoutLayouts();
    // A damaged archive unpacks nothing; what an earlier run left in the temporary folder
    // must not be taken for its contents.
    mv::TableData stale;
    stale.columns = PrintSeedTableColumns(QStringLiteral("tbPrnCell"));
    stale.rows = {kCell};
    ASSERT_TRUE(mv::saveTableFile(stale, path(QStringLiteral("tmp/tbPrnCell"))));
    QFile bad(path(QStringLiteral("broken.QRC")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("xx");
    bad.close();
    EXPECT_THROW(ImportPrintSeedTables(main(), path(QStringLiteral("broken"))), mv::DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnCell")), 0);
}

TEST_P(PrintSeed, TheBuildsOwnArchiveSeedsANewDatabase)
{
    skipWithoutArchiveLibrary();
    // Creation finds the archive beside the program when the working folder has none.
    ASSERT_FALSE(QFile::exists(QStringLiteral("QuarnCL.QRC")));
    ASSERT_TRUE(QFile::exists(PrintSeedArchive() + QStringLiteral(".QRC"))) << PrintSeedArchive().toStdString();
    createNewDatabase();
    for (const QString &table : g_slPrintSeedTables)
        EXPECT_TRUE(QFile::exists(path(QStringLiteral("tmp/")) + table)) << table.toStdString();
    // The ready-made layouts: one current project for each of the eight bill kinds.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnProject where CurPrj = 1")), 8);
    EXPECT_GT(count(QStringLiteral("select count(*) from tbPrnCell")), 0);
}

TEST_P(PrintSeed, RowsAreCopiedFieldByFieldInColumnOrder)
{
    createDatabaseWithoutLayouts();
    mv::TableData data;
    // Names need not match: the fields go to the columns in order, as many as there are.
    data.columns = {{QStringLiteral("a"), mv::ColumnType::Text},
                    {QStringLiteral("b"), mv::ColumnType::Integer},
                    {QStringLiteral("c"), mv::ColumnType::Integer}};
    data.rows = {{QStringLiteral("001"), 2, 1}, {QStringLiteral("001"), 3, 0}};
    main().run(QStringLiteral("delete from tbPrnInv"));
    mv::TableData kinds;
    kinds.columns = data.columns;
    kinds.rows = {{QStringLiteral("001"), QStringLiteral("入库单"), QStringLiteral("入库单")}};
    CopyRowsIntoTable(QStringLiteral("tbPrnInv"), kinds, main());
    EXPECT_EQ(text(QStringLiteral("select InvName from tbPrnInv where InvKind = '001'")), QStringLiteral("入库单"));

    const QString file = path(QStringLiteral("rows"));
    ASSERT_TRUE(mv::saveTableFile(data, file));
    EXPECT_THROW(ImportTableFromFile(QStringLiteral("tbPrnProject"), path(QStringLiteral("missing")), main()), mv::DbError);
    // tbPrnProject needs more than three fields: the copy fails whole.
    EXPECT_THROW(ImportTableFromFile(QStringLiteral("tbPrnProject"), file, main()), mv::DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnProject")), 0);
    EXPECT_THROW(CopyRowsIntoTable(QStringLiteral("tbPrnInv; drop table TbQx"), kinds, main()), mv::DbError);
}

class RightsTree : public CoreDbTest {};

TEST_P(RightsTree, RebuildKeepsOtherOperatorsRights)
{
    createNewDatabase();
    main().run(QStringLiteral("insert into TbCzyQx values ('739', '99')"));
    main().run(QStringLiteral("insert into TbCzyQx values ('0001', '0201')"));
    main().run(QStringLiteral("insert into TbCzyQx values ('0001', '99')"));
    main().run(QStringLiteral("update TbQx set f_QxMc = 'x' where f_QxBm = '02'"));
    InitRightsTable(main());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbQx")), 105);
    EXPECT_EQ(text(QStringLiteral("select f_QxMc from TbQx where f_QxBm = '02'")), QStringLiteral("材料管理"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbCzyQx where f_CzyBm = '739'")), 105);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbCzyQx where f_CzyBm = '739' and f_QxBm = '99'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbCzyQx where f_CzyBm = '0001'")), 2);
}

TEST_P(RightsTree, AFailedRebuildKeepsTheOldTree)
{
    createNewDatabase();
    // A grant the table refuses makes the rebuild fail after the tree was rewritten.
    main().run(QStringLiteral("drop table TbCzyQx"));
    main().run(QStringLiteral("create table TbCzyQx (f_CzyBm varchar(8) not null, f_QxBm varchar(12) not null check (f_QxBm <> '1602'))"));
    main().run(QStringLiteral("update TbQx set f_QxMc = 'x' where f_QxBm = '02'"));
    EXPECT_THROW(InitRightsTable(main()), mv::DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbQx")), 105);
    EXPECT_EQ(text(QStringLiteral("select f_QxMc from TbQx where f_QxBm = '02'")), QStringLiteral("x"));
    EXPECT_FALSE(main().inTransaction());
}

MORVANE_DB_SUITE(PrintSeed);
MORVANE_DB_SUITE(RightsTree);

} // namespace
} // namespace coretest
