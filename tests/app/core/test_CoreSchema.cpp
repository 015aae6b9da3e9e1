// The schema of a new database on each kind: its tables, their types, keys, defaults and
// seed rows, the all-or-nothing creation, and the column upgrade of older periods.
#include "CoreTestSupport.h"

#include "DesktopSupport.h"
#include "Registry.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QSqlField>
#include <QSqlRecord>
#include <barrier>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

namespace coretest {
namespace {

class NewDatabase : public CoreDbTest {
protected:
    // Every step of making the database runs in each test.
    bool copiesProgramDatabase() const override { return false; }

    // Nullable columns of a table, lower-cased.
    QStringList nullableColumns(const QString &table)
    {
        QStringList out;
        if (kind() == mv::DbKind::Sqlite) {
            QSqlQuery q = main().query(QStringLiteral("pragma table_info(") + table + QLatin1Char(')'));
            while (q.next())
                if (q.value(3).toInt() == 0)
                    out.append(q.value(1).toString().toLower());
        } else {
            QSqlQuery q = main().query(QStringLiteral("select column_name from information_schema.columns where "
                                                      "table_name = lower(?) and is_nullable = 'YES' order by ordinal_position"),
                                       {table});
            while (q.next())
                out.append(q.value(0).toString().toLower());
        }
        return out;
    }
    // Declared type of a column ("varchar(12)", "double precision", ...), lower-cased.
    QString declaredType(const QString &table, const QString &column)
    {
        if (kind() == mv::DbKind::Sqlite) {
            QSqlQuery q = main().query(QStringLiteral("pragma table_info(") + table + QLatin1Char(')'));
            while (q.next())
                if (q.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
                    return q.value(2).toString().toLower();
            return QString();
        }
        QSqlQuery q = main().query(QStringLiteral("select data_type, character_maximum_length from information_schema.columns "
                                                  "where table_name = lower(?) and column_name = lower(?)"),
                                   {table, column});
        if (!q.next())
            return QString();
        const QString t = q.value(0).toString();
        return t == QLatin1String("character varying") ? QStringLiteral("varchar(%1)").arg(q.value(1).toInt()) : t;
    }
    bool constraintExists(const QString &table, const QString &name)
    {
        if (kind() == mv::DbKind::Sqlite)
            return text(QStringLiteral("select sql from sqlite_master where type='table' and lower(name)=lower(?)"), {table})
                .contains(QStringLiteral("constraint ") + name + QLatin1Char(' '), Qt::CaseInsensitive);
        return count(QStringLiteral("select count(*) from pg_constraint where conname = lower(?)"), {name}) == 1;
    }
    bool indexExists(const QString &name)
    {
        if (kind() == mv::DbKind::Sqlite)
            return count(QStringLiteral("select count(*) from sqlite_master where type='index' and lower(name)=lower(?)"), {name}) == 1;
        return count(QStringLiteral("select count(*) from pg_indexes where indexname = lower(?)"), {name}) == 1;
    }
};

TEST_P(NewDatabase, HoldsTheSeedRows)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    createNewDatabase(QStringLiteral("202301"));

    // The rights tree, with the trailing blank of "020103", all granted to the preset operator.
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbQx")), 105);
    EXPECT_EQ(text(QStringLiteral("select f_QxMc from TbQx where f_QxBm = '020103'")), QStringLiteral("入库明细查询 "));
    EXPECT_EQ(count(QStringLiteral("select f_Jb from TbQx where f_QxBm = '060602'")), 3);
    EXPECT_EQ(count(QStringLiteral("select f_Mj from TbQx where f_QxBm = '0303'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbCzyQx where f_CzyBm = '739'")), 105);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbCzyQx where f_QxBm not in (select f_QxBm from TbQx)")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbCzyQx where upper(f_CzyBm) = 'ADMIN'")), 0);

    // The parameters.
    const QList<QPair<QString, QString>> params = {{"XTQYRQ", "20230105"}, {"DQYWQ", "202301"},  {"SLJD", "2"},     {"YXJD", "2"},
                                                   {"HSDJJD", "2"},        {"DJJD", "4"},        {"QSSL", "0.17"},  {"CLJB", "333"},
                                                   {"KHJB", "333"},        {"GYSJB", "333"},     {"XMCBJB", "333"}, {"BMJB", "333"},
                                                   {"PWD", "KT571"},       {"SJKBBH", "8.1.20"}, {"CBHSFF", "0"},   {"PCHS", "0"},
                                                   {"FIRSTRUN", "1"},      {"DWMC", "测试单位"}, {"JJLX", "0"}};
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbSysMsg")), params.size());
    for (const auto &p : params)
        EXPECT_EQ(text(QStringLiteral("select f_Csz from TbSysMsg where f_Csmc = ?"), {p.first}), p.second) << p.first.toStdString();
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("DBConfig"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("XTQYRQ")), QStringLiteral("20230105"));

    // The first period, open.
    QSqlQuery period = main().query(QStringLiteral("select f_Jzq, f_Qsrq, f_JsRq, f_Bz from TbXtJzq"));
    ASSERT_TRUE(period.next());
    EXPECT_EQ(period.value(0).toString(), QStringLiteral("202301"));
    EXPECT_EQ(period.value(1).toString(), today);
    EXPECT_EQ(period.value(2).toString(), QStringLiteral("99999999"));
    EXPECT_EQ(period.value(3).toString(), QString());
    EXPECT_FALSE(period.next());
    period.finish();

    // The two operators; their flags wait for the first start's upgrade.
    QSqlQuery ops = main().query(
        QStringLiteral("select f_czybm, f_czymc, f_czykl, f_ckbm, f_ck, f_rk from tb202301_czyda order by f_czybm"));
    ASSERT_TRUE(ops.next());
    EXPECT_EQ(ops.value(0).toString(), QStringLiteral("739"));
    EXPECT_EQ(ops.value(1).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(ops.value(2).toString(), QStringLiteral("739"));
    EXPECT_EQ(ops.value(3).toString(), QString());
    EXPECT_TRUE(ops.isNull(4));
    EXPECT_TRUE(ops.isNull(5));
    ASSERT_TRUE(ops.next());
    EXPECT_EQ(ops.value(0).toString(), QStringLiteral("ADMIN"));
    EXPECT_EQ(ops.value(1).toString(), QStringLiteral("管理员"));
    EXPECT_EQ(ops.value(2).toString(), QString());
    EXPECT_FALSE(ops.next());
    ops.finish();

    // The standard types.
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm = 0")), QStringLiteral("购进"));
    EXPECT_EQ(text(QStringLiteral("select f_rklxmc from tb202301_rklxda where f_rklxbm = 1")), QStringLiteral("退回"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_rklxda")), 2);
    EXPECT_EQ(text(QStringLiteral("select f_cklxmc from tb202301_cklxda where f_cklxbm = 0")), QStringLiteral("领料"));
    EXPECT_EQ(text(QStringLiteral("select f_cklxmc from tb202301_cklxda where f_cklxbm = 1")), QStringLiteral("退回"));
    EXPECT_EQ(text(QStringLiteral("select f_cklxmc from tb202301_cklxda where f_cklxbm = 2")), QStringLiteral("借用"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_cklxda")), 3);

    // The printable data items of the bill kinds.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnSourceName")), 8);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnInv where InvName = SourceName")), 8);
    EXPECT_EQ(text(QStringLiteral("select InvName from tbPrnInv where InvKind = '006'")), QStringLiteral("采购订单"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnCellData")), 196);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnFormData")), 123);
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from tbPrnCellData where SourceName = '损溢单' and DataName = '损溢类型' and DataNo in (6, 19)")),
              2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbPrnFormData where SourceName = '付款单'")), 0);
    EXPECT_EQ(text(QStringLiteral("select DataName from tbPrnCellData where SourceName = '入库单' and DataNo = 28")),
              QStringLiteral("总页数"));
    EXPECT_EQ(text(QStringLiteral("select DataName from tbPrnFormData where SourceName = '盘点表' and DataNo = 18")),
              QStringLiteral("保质期"));
    EXPECT_EQ(count(QStringLiteral("select max(DataNo) from tbPrnCellData where SourceName = '付款单'")), 23);

    // Every table of the database.
    for (const char *t :
         {"tbzgmxmx",    "Tbkjkmdz",     "TbSysMsg",        "TbCzyQx",        "TbQx",         "TbXtJzq",       "tbzgmx",
          "tbztmx",      "tbQXDZ",       "tbPrnSourceName", "tbPrnInv",       "tbPrnProject", "tbPrnCellData", "tbPrnFormData",
          "tbPrnCell",   "tbPrnFormCol", "tbPrnLine",       "tbPrnLabel",     "tbStdPrnPrj",  "tbStdPrnHead",  "tbStdPrnFoot",
          "tbStdPrnCol", "tb_Contract",  "tb_Template",     "tb_ContractType"})
        EXPECT_TRUE(main().tableExists(QString::fromLatin1(t))) << t;
    int periodTables = 0;
    for (const char *s : {"_clpd",    "_clsy",    "_clrhj",   "_clyhj",   "_clrpc", "_clypc",  "_Clda",   "_Clyda", "_Czrz",  "_Clrk",
                          "_bmda",    "_cwda",    "_czyda",   "_clck",    "_clyk",  "_cklxda", "_rklxda", "_pdxz",  "_pdsy",  "_ckda",
                          "_yfrhj",   "_yfyhj",   "_gysda",   "_SKMX",    "_FKMX",  "_JHFP",   "_cgddmx", "_Ysrhj", "_Ysyhj", "_khda",
                          "_Clkccsh", "_zgclcsh", "_ztclcsh", "_yfzkcsh", "_TCda",  "_TCnr",   "_xmcbda", "_Bmyhda"})
        periodTables += main().tableExists(QStringLiteral("tb202301") + QLatin1String(s)) ? 1 : 0;
    EXPECT_EQ(periodTables, 38);

    // The parameters load as the program reads them.
    LoadSysParams(MainConnection());
    EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("202301"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("测试单位"));
    EXPECT_EQ(g_iPriceDecimals, 4);
    EXPECT_EQ(g_iQtyDecimals, 2);
    EXPECT_DOUBLE_EQ(g_dTaxRate, 0.17);
    EXPECT_EQ(g_sMaterialLevels, QStringLiteral("333"));
    EXPECT_EQ(g_sPriceType, QStringLiteral("0"));
    EXPECT_FALSE(g_bBatch);
    EXPECT_EQ(g_sToday, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(GetCurPeriodStart(MainConnection()), QDate::currentDate());
}

TEST_P(NewDatabase, TypesKeysAndDefaultsAreThoseOfTheSchema)
{
    createNewDatabase(QStringLiteral("202301"));
    EXPECT_EQ(declaredType(QStringLiteral("tb202301_clrk"), QStringLiteral("f_djh")), QStringLiteral("varchar(12)"));
    EXPECT_EQ(declaredType(QStringLiteral("TbSysMsg"), QStringLiteral("f_Csz")), QStringLiteral("varchar(255)"));
    EXPECT_EQ(declaredType(QStringLiteral("tb202301_clrk"), QStringLiteral("f_sl")),
              kind() == mv::DbKind::Sqlite ? QStringLiteral("double") : QStringLiteral("double precision"));
    EXPECT_EQ(declaredType(QStringLiteral("tb202301_clda"), QStringLiteral("f_zp")),
              kind() == mv::DbKind::Sqlite ? QStringLiteral("blob") : QStringLiteral("bytea"));
    EXPECT_EQ(declaredType(QStringLiteral("tb202301_clrk"), QStringLiteral("f_dnxh")), QStringLiteral("integer"));

    // The driver reads the columns back with their types.
    main().run(QStringLiteral("insert into tb202301_clda (f_Clbm, f_Cltm, f_jb, f_zp) values (?, ?, ?, ?)"),
               {QStringLiteral("0101"), QStringLiteral("690"), 1, QByteArray("\x00\xff\x10", 3)});
    QSqlQuery q = main().query(QStringLiteral("select f_Clsl, f_mj, f_zp, f_Clmc, f_zhjj from tb202301_clda"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).metaType().id(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(q.value(0).toDouble(), 17.0); // a tax rate nobody gave
    EXPECT_EQ(q.value(1).toInt(), 0);
    EXPECT_EQ(q.value(2).toByteArray(), QByteArray("\x00\xff\x10", 3));
    EXPECT_EQ(q.value(3).toString(), QString());
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 0.0);
    q.finish();
    EXPECT_EQ(nullableColumns(QStringLiteral("tb202301_clda")), QStringList{QStringLiteral("f_zp")});
    EXPECT_EQ(nullableColumns(QStringLiteral("tb202301_czyda")), (QStringList{QStringLiteral("f_ck"), QStringLiteral("f_rk")}));
    EXPECT_EQ(nullableColumns(QStringLiteral("tb202301_pdxz")), QStringList{QStringLiteral("f_zmdj")});
    EXPECT_TRUE(nullableColumns(QStringLiteral("tbzgmxmx")).isEmpty());

    main().run(QStringLiteral("insert into tb202301_bmda (f_bmbm, f_jb) values ('01', 1)"));
    EXPECT_EQ(count(QStringLiteral("select f_mj from tb202301_bmda")), 1);
    main().run(QStringLiteral("insert into tb202301_gysda (f_gysbm, f_Jb) values ('01', 1)"));
    EXPECT_EQ(text(QStringLiteral("select f_Snw from tb202301_gysda")), QStringLiteral("0"));
    main().run(QStringLiteral("insert into tb202301_FKMX (f_djh) values ('00000001')"));
    EXPECT_EQ(text(QStringLiteral("select f_scbz from tb202301_FKMX")), QStringLiteral("0"));
    main().run(QStringLiteral("insert into tbStdPrnPrj (F_FormID,F_PrjID,F_PrjName,F_DefPrj,F_Rows,F_SpRow,F_FixHeight,F_Forms,"
                              "F_FormDist,F_FixCols,F_PageHead,F_PageFoot,F_PreNext,F_PreNextCol,F_Zero,F_Thousand,F_FormTop,"
                              "F_FormBottom,F_FormLeft,F_FormRight,F_ColHeadFont,F_DataFont,F_Pkg) "
                              "values (1,1,'默认值',1,30,0,0,1,0,0,1,1,0,0,0,0,0,0,0,0,'','',0)"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select F_SalaryHeight from tbStdPrnPrj")).toDouble(), 2.0);
    // NOT NULL holds where no default fills in.
    EXPECT_THROW(main().run(QStringLiteral("insert into tb202301_bmda (f_bmbm) values ('02')")), mv::DbError);
    // Keys hold.
    EXPECT_THROW(main().run(QStringLiteral("insert into tb202301_bmda (f_bmbm, f_jb) values ('01', 1)")), mv::DbError);

    // Key and index names of the schema.
    EXPECT_TRUE(constraintExists(QStringLiteral("tb202301_clrk"), QStringLiteral("ptb202301_clrk")));
    EXPECT_TRUE(constraintExists(QStringLiteral("tb202301_TCda"), QStringLiteral("pktcda202301")));
    EXPECT_TRUE(constraintExists(QStringLiteral("tbzgmxmx"), QStringLiteral("ptbzgmxmx")));
    EXPECT_TRUE(constraintExists(QStringLiteral("tbPrnCell"), QStringLiteral("pkPrnCell")));
    for (const char *ix : {"ix_tb202301_clrk1", "ix_tb202301_clrk2", "ix_tb202301_clrk3", "ix_tb202301_clck4", "ix_tb202301_clyk4",
                           "Ix_tb202301_clsy1", "ix_tb202301_pdsy1", "ix_tb202301_clda", "ix_tbzgmxmx3"})
        EXPECT_TRUE(indexExists(QString::fromLatin1(ix))) << ix;

    // The contract tables number their rows themselves.
    main().run(QStringLiteral("insert into tb_ContractType (ct_ContractTypeName) values (?)"), {QStringLiteral("采购合同")});
    main().run(QStringLiteral("insert into tb_ContractType (ct_ContractTypeName) values (?)"), {QStringLiteral("加工合同")});
    EXPECT_EQ(count(QStringLiteral("select max(ct_pkid) from tb_ContractType")), 2);
    main().run(QStringLiteral("insert into tb_Template (t_ContractTypeID, t_TemplateName, t_Template) values (?, ?, ?)"),
               {2, QStringLiteral("模板"), QByteArray("{\\rtf1}")});
    EXPECT_EQ(count(QStringLiteral("select t_pkid from tb_Template")), 1);
}

TEST_P(NewDatabase, AFailingStepLeavesNothingBehind)
{
    // The contract tables come late in creation; one already there makes it fail.
    main().run(QStringLiteral("create table tb_Contract (c_pkid integer)"));
    g_sCurPeriod = QStringLiteral("202301");
    g_sStartDate = QStringLiteral("20230105");
    EXPECT_THROW(CreateDatabaseObjects(main()), mv::DbError);
    EXPECT_FALSE(main().inTransaction());
    for (const char *t : {"tbzgmxmx", "TbQx", "TbSysMsg", "tbPrnCellData", "tb202301_clpd", "tb202301_czyda"})
        EXPECT_FALSE(main().tableExists(QString::fromLatin1(t))) << t;
}

TEST_P(NewDatabase, AnInvalidPeriodIsRefusedBeforeAnythingIsCreated)
{
    g_sCurPeriod = QStringLiteral("2023'1");
    EXPECT_THROW(CreateDatabaseObjects(main()), mv::DbError);
    EXPECT_FALSE(main().tableExists(QStringLiteral("tbzgmxmx")));
    EXPECT_THROW(CreateClrkTable(QStringLiteral("202301; drop table x"), main()), mv::DbError);
    EXPECT_THROW(CreatePdsyTable(QStringLiteral("a b"), main()), mv::DbError);
}

TEST_P(NewDatabase, CreatingTablesThatExistRaisesAtOnce)
{
    CreateGlobalTables(main());
    try {
        CreateGlobalTables(main());
        ADD_FAILURE() << "the second creation went through";
    } catch (const mv::DbError &e) {
        EXPECT_TRUE(e.logText().contains(QStringLiteral("tbzgmxmx"), Qt::CaseInsensitive));
    }

    CreateClpdTable(QStringLiteral("202302"), main());
    EXPECT_THROW(CreatePeriodTables(QStringLiteral("202302"), main()), mv::DbError);
    EXPECT_FALSE(main().tableExists(QStringLiteral("tb202302_clsy")));

    // The work copy of the stock-taking differences takes an infix of its own.
    EXPECT_TRUE(CreatePdsyTable(QStringLiteral("tmp"), main()));
    EXPECT_TRUE(main().tableExists(QStringLiteral("tbtmp_pdsy")));
    EXPECT_TRUE(indexExists(QStringLiteral("ix_tbtmp_pdsy1")));
}

// The server suites take the program's database as a copy of one made once for the program
// (createProgramDatabase): the copy holds, column by column, index by index and row by row,
// what making it on the test's own database holds, and the start date made beside it.
class CopiedDatabase : public CoreDbTest {
protected:
    static QStringList image(mv::Connection &c)
    {
        QStringList out;
        const auto add = [&](const QString &sql) {
            QSqlQuery q = c.query(sql);
            while (q.next())
                out << q.value(0).toString();
        };
        add(QStringLiteral("select concat_ws('|', table_name, column_name, data_type, character_maximum_length, is_nullable, "
                           "column_default) from information_schema.columns where table_schema = 'public' "
                           "order by table_name, ordinal_position"));
        add(QStringLiteral("select indexdef from pg_indexes where schemaname = 'public' order by indexname"));
        add(QStringLiteral("select concat_ws('|', sequencename, last_value) from pg_sequences where schemaname = 'public' order by 1"));
        add(QStringLiteral("select extname from pg_extension order by 1"));
        for (const QString &table : c.tableNames())
            add(QStringLiteral("select '") + table + QStringLiteral(": ' || r::text from ") + table + QStringLiteral(" r order by 1"));
        return out;
    }

    // The database to copy made first, as an earlier test of the program would have: its
    // making wrote the start date beside it, which the copy must write again.
    void makeTemplateFirst()
    {
        g_sCurPeriod = QStringLiteral("202301");
        g_sCompanyName = QStringLiteral("测试单位");
        g_sStartDate = kStartDate;
        QString error;
        ASSERT_FALSE(programDatabaseTemplate(&error).isEmpty()) << error.toStdString();
        WriteDBConfigValue(QStringLiteral("XTQYRQ"), QString());
    }

    // The main connection's database against one made table by table, and the start date
    // written beside it.
    void expectWhatMakingHolds()
    {
        const QStringList copied = image(main());
        EXPECT_EQ(ReadDBConfigValue(QStringLiteral("XTQYRQ")), kStartDate);
        EXPECT_GT(copied.size(), 1000);

        QString error;
        const QString made = databaseName() + QStringLiteral("_made");
        ASSERT_TRUE(mvtest::serverAdminExec(QStringLiteral("create database ") + made, &error)) << error.toStdString();
        {
            mv::Connection c(QStringLiteral("made_here"));
            ASSERT_TRUE(c.openServer(serverParams(made), &error)) << error.toStdString();
            CreateDatabaseObjects(c);
            EXPECT_EQ(copied, image(c));
            c.close();
        }
        mvtest::serverAdminExec(QStringLiteral("drop database ") + made + QStringLiteral(" with (force)"), nullptr);
    }
};

TEST_P(CopiedDatabase, HoldsWhatMakingTheDatabaseHolds)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database is made in every test";
    makeTemplateFirst();
    createNewDatabase();
    expectWhatMakingHolds();
}

// A fixture that sets up with the program's database at once has its database made as the
// copy straight away: the same database, the settings of a new one and the start date beside
// it, on the test's own database.
class CopiedAtSetUp : public CopiedDatabase {
protected:
    void BeforeOpen() override
    {
        CopiedDatabase::BeforeOpen();
        if (kind() != mv::DbKind::Postgres)
            return;
        makeTemplateFirst();
        // The settings of a new database are the set-up's own to give.
        ResetGlobalSettings();
    }
    void SetUp() override { SetUpNewDatabase(); }
};

TEST_P(CopiedAtSetUp, HoldsWhatMakingTheDatabaseHoldsWithItsSettings)
{
    EXPECT_EQ(g_sCurPeriod, QStringLiteral("202301"));
    EXPECT_EQ(g_sCompanyName, QStringLiteral("测试单位"));
    EXPECT_EQ(g_sStartDate, kStartDate);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbxtjzq where f_jzq = '202301'")), 1);
    if (kind() != mv::DbKind::Postgres)
        return;
    EXPECT_EQ(text(QStringLiteral("select current_database()")), databaseName());
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbxtjzq")).toInt(), 1);
    expectWhatMakingHolds();
}

class SchemaUpgrade : public CoreDbTest {
protected:
    // Period 202212 as an older version made it: without the photo, the operator flags and
    // the confirmation columns, and without a recorded schema level.
    void makeOlderPeriod()
    {
        createNewDatabase(QStringLiteral("202301"));
        CreatePeriodTables(QStringLiteral("202212"), main());
        ForgetSchemaLevels({QStringLiteral("202212")}, main());
        for (const char *drop : {"alter table tb202212_clda drop column f_zp", "alter table tb202212_czyda drop column f_ck",
                                 "alter table tb202212_czyda drop column f_rk", "alter table tb202212_clrk drop column f_qrr",
                                 "alter table tb202212_clrk drop column f_qrrq", "alter table tb202212_clrk drop column f_qrbz"})
            main().run(QString::fromLatin1(drop));
        main().run(QStringLiteral("insert into tbxtjzq (f_jzq, f_qsrq, f_jsrq) values ('202212', '20221201', '20221231')"));
        main().run(QStringLiteral("insert into tb202212_czyda (f_czybm, f_czymc, f_czykl) values ('739', '管理员', '739')"));
        main().run(QStringLiteral("insert into tb202212_clrk (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm) "
                                  "values ('20221210', '01', '0101', '01', '00000001', 1, '01', '')"));
    }
};

TEST_P(SchemaUpgrade, AddsTheMissingColumnsAndGivesThePresetOperatorItsFlags)
{
    makeOlderPeriod();
    UpgradeSchema(main());
    for (const char *col : {"f_qrr", "f_qrrq", "f_qrbz"})
        EXPECT_TRUE(main().columnNames(QStringLiteral("tb202212_clrk")).contains(QString::fromLatin1(col), Qt::CaseInsensitive)) << col;
    EXPECT_TRUE(main().columnNames(QStringLiteral("tb202212_clda")).contains(QStringLiteral("f_zp"), Qt::CaseInsensitive));
    EXPECT_TRUE(main().columnNames(QStringLiteral("tb202212_czyda")).contains(QStringLiteral("f_rk"), Qt::CaseInsensitive));
    // The existing line keeps nulls in the new columns.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202212_clrk where f_qrr is null and f_qrrq is null and f_qrbz is null")), 1);
    for (const char *p : {"202212", "202301"}) {
        const QString table = QStringLiteral("tb%1_czyda").arg(QLatin1String(p));
        EXPECT_EQ(text(QStringLiteral("select f_rk from ") + table + QStringLiteral(" where f_czybm = '739'")), QStringLiteral("1")) << p;
        EXPECT_EQ(text(QStringLiteral("select f_ck from ") + table + QStringLiteral(" where f_czybm = '739'")), QStringLiteral("1")) << p;
    }
    EXPECT_TRUE(value(QStringLiteral("select f_rk from tb202301_czyda where f_czybm = 'ADMIN'")).isNull());

    // A later start finds everything in place and leaves a decision about the flags alone.
    main().run(QStringLiteral("update tb202212_czyda set f_rk = '0', f_ck = '' where f_czybm = '739'"));
    const int columnsBefore = int(main().columnNames(QStringLiteral("tb202212_clrk")).size());
    UpgradeSchema(main());
    EXPECT_EQ(main().columnNames(QStringLiteral("tb202212_clrk")).size(), columnsBefore);
    EXPECT_EQ(text(QStringLiteral("select f_rk from tb202212_czyda where f_czybm = '739'")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("select f_ck from tb202212_czyda where f_czybm = '739'")), QString());

    // The period in use is current in its schema, yet its preset operator, entered again
    // without either flag, gets both at the next start as always.
    main().run(QStringLiteral("update tb202301_czyda set f_rk = null, f_ck = '' where f_czybm = '739'"));
    UpgradeSchema(main());
    EXPECT_EQ(text(QStringLiteral("select f_rk from tb202301_czyda where f_czybm = '739'")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("select f_ck from tb202301_czyda where f_czybm = '739'")), QStringLiteral("1"));
}

// A start looks no further at a period whose recorded schema level is the program's: what
// made its tables made every piece. Whatever may leave a period with less takes its level
// away, and the next start finds what is missing and records the level again.
TEST_P(SchemaUpgrade, APeriodAtTheProgramsLevelIsLeftAloneAndOneWithoutItIsMended)
{
    createNewDatabase(QStringLiteral("202301"));
    const auto indexExists = [&](const QString &name) {
        return count(kind() == mv::DbKind::Sqlite
                         ? QStringLiteral("select count(*) from sqlite_master where type='index' and lower(name)=lower(?)")
                         : QStringLiteral("select count(*) from pg_indexes where indexname = lower(?)"),
                     {name})
               == 1;
    };
    const auto missing = [&] {
        QStringList out;
        if (!main().columnNames(QStringLiteral("tb202301_clrk")).contains(QStringLiteral("f_qrbz"), Qt::CaseInsensitive))
            out.append(QStringLiteral("f_qrbz"));
        if (!indexExists(QStringLiteral("ix_tb202301_clda_kclmc")))
            out.append(QStringLiteral("ix_tb202301_clda_kclmc"));
        if (!indexExists(QStringLiteral("ux_tb202301_clck_live")))
            out.append(QStringLiteral("ux_tb202301_clck_live"));
        return out;
    };
    const QStringList all = {QStringLiteral("f_qrbz"), QStringLiteral("ix_tb202301_clda_kclmc"), QStringLiteral("ux_tb202301_clck_live")};
    for (const char *drop :
         {"alter table tb202301_clrk drop column f_qrbz", "drop index ix_tb202301_clda_kclmc", "drop index ux_tb202301_clck_live"})
        main().run(QString::fromLatin1(drop));
    UpgradeSchema(main());
    EXPECT_EQ(missing(), all) << "the start trusted the level";
    ForgetSchemaLevels({QStringLiteral("202301")}, main());
    UpgradeSchema(main());
    EXPECT_EQ(missing(), QStringList());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbSchemaLevel where f_jzq = '202301' and f_jb > 0")), 1);
    // Forgetting every period's level does the same.
    main().run(QStringLiteral("drop index ix_tb202301_clda_kclmc"));
    ForgetSchemaLevels({}, main());
    UpgradeSchema(main());
    EXPECT_EQ(missing(), QStringList());
    // A level left by a period that is no longer listed goes at the next start.
    main().run(QStringLiteral("insert into TbSchemaLevel (f_jzq, f_jb) values ('202212', 1)"));
    UpgradeSchema(main());
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbSchemaLevel where f_jzq = '202212'")), 0);
}

// The plan the database chooses for a statement, as one text.
QString planOf(mv::Connection &conn, const QString &sql, const QVariantList &values)
{
    const bool file = conn.kind() == mv::DbKind::Sqlite;
    // The server explains no statement with parameters: the test's own constants go in as
    // text (they hold no quote).
    QString statement = sql;
    QVariantList bound = values;
    if (!file) {
        for (const QVariant &v : values)
            statement.replace(statement.indexOf(QLatin1Char('?')), 1, QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
        bound.clear();
    }
    QSqlQuery q = conn.query((file ? QStringLiteral("explain query plan ") : QStringLiteral("explain ")) + statement, bound);
    QStringList lines;
    while (q.next())
        lines << q.value(file ? 3 : 0).toString();
    return lines.join(QLatin1Char('\n'));
}

TEST_P(SchemaUpgrade, CodesAndNamesAreFoundThroughTheirTextKeyIndexes)
{
    makeOlderPeriod();
    // An older period has none of the key indexes; the upgrade gives them.
    main().run(QStringLiteral("drop index ix_tb202212_clda_kclbm"));
    UpgradeSchema(main());
    UpgradeSchema(main()); // and a second start finds them in place
    // The server is asked for the plan an index allows, whatever it believes of an empty table.
    if (kind() == mv::DbKind::Postgres)
        main().run(QStringLiteral("set enable_seqscan = off"));
    struct Case {
        const char *what;
        QString sql;
        QVariantList values;
        const char *index;
    };
    const QList<Case> cases = {
        {"code",
         QStringLiteral("select * from tb202212_clda where ") + mv::textEquals(QStringLiteral("f_clbm")),
         {QStringLiteral("0101")},
         "ix_tb202212_clda_kclbm"},
        {"name",
         QStringLiteral("select * from tb202212_clda where ") + mv::textEquals(QStringLiteral("f_clmc")),
         {QStringLiteral("钢材")},
         "ix_tb202212_clda_kclmc"},
        {"supplier code",
         QStringLiteral("select * from tb202301_gysda where ") + mv::textEquals(QStringLiteral("f_gysbm")),
         {QStringLiteral("01")},
         "ix_tb202301_gysda_kgysbm"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(planOf(main(), c.sql, c.values).contains(QLatin1String(c.index), Qt::CaseInsensitive))
            << c.what << ":\n"
            << planOf(main(), c.sql, c.values).toStdString();
    // A code typed so far finds the codes that start with it through the prefix index.
    const QString prefix = QStringLiteral("select * from tb202212_clda where ") + mv::textPrefixLike(QStringLiteral("f_clbm"), kind());
    const QVariantList typed{mv::likePattern(QStringLiteral("010"), mv::LikeMode::Prefix)};
    EXPECT_TRUE(planOf(main(), prefix, typed).contains(QStringLiteral("ix_tb202212_clda_kclbmp"), Qt::CaseInsensitive))
        << planOf(main(), prefix, typed).toStdString();
    if (kind() == mv::DbKind::Postgres)
        main().run(QStringLiteral("reset enable_seqscan"));
}

// Every read, check, delete and stamp of a bill finds its rows by the number compared without
// case or trailing blanks; each goes through an index on that comparison, or it would read the
// period's whole bill table, each time. A period from before the index of deleted bills gets it
// at the next start. The rows found are the ones the comparison finds.
TEST_P(SchemaUpgrade, ABillsRowsAreFoundByItsNumberThroughAnIndex)
{
    makeOlderPeriod();
    const QStringList suffixes = {QStringLiteral("_clrk"), QStringLiteral("_clck"), QStringLiteral("_clyk"), QStringLiteral("_clsy")};
    for (const QString &suffix : suffixes)
        main().run(QStringLiteral("drop index if exists ix_tb202212") + suffix + QStringLiteral("_gone"));
    UpgradeSchema(main());
    if (kind() == mv::DbKind::Postgres)
        main().run(QStringLiteral("set enable_seqscan = off"));
    for (const QString &suffix : suffixes) {
        const QString table = QStringLiteral("tb202212") + suffix;
        SCOPED_TRACE(table.toStdString());
        const QString byNumber = mv::textEquals(QStringLiteral("f_djh"));
        const QStringList statements = {
            QStringLiteral("select * from ") + table + QStringLiteral(" b where ") + mv::liveBillRows(QStringLiteral("b"))
                + QStringLiteral(" order by b.f_dnxh"),
            QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + mv::liveBillRows(),
            QStringLiteral("update ") + table + QStringLiteral(" set f_scbz='1' where ") + mv::liveBillRows(),
            QStringLiteral("delete from ") + table + QStringLiteral(" where ") + mv::liveBillRows(),
            QStringLiteral("delete from ") + table + QStringLiteral(" where ") + byNumber + QStringLiteral(" and f_scbz='1'"),
        };
        for (const QString &sql : statements) {
            const QString plan = planOf(main(), sql, {QStringLiteral("b7")});
            EXPECT_TRUE(plan.contains(QStringLiteral("_live"), Qt::CaseInsensitive)
                        || plan.contains(QStringLiteral("_gone"), Qt::CaseInsensitive))
                << sql.toStdString() << "\n"
                << plan.toStdString();
        }
    }
    if (kind() == mv::DbKind::Postgres)
        main().run(QStringLiteral("reset enable_seqscan"));
    // Through the indexes, a number spelt in other letters' case and with trailing blanks finds
    // the live rows and the deleted copy of its bill, and no other bill's.
    const QString table = QStringLiteral("tb202212_clck");
    for (const auto &[number, line, gone] : {std::tuple{"B7", 1, "0"}, std::tuple{"b7 ", 2, "0"}, std::tuple{"B7", 1, "1"},
                                             std::tuple{"B70", 1, "0"}, std::tuple{"B8", 1, "1"}})
        main().run(QStringLiteral("insert into ") + table
                       + QStringLiteral(" (f_ckrq, f_bmbm, f_clbm, f_cklxbm, f_djh, f_dnxh, f_ckbm, f_cwbm, f_dj, f_scbz) "
                                        "values ('20221210', '01', '0101', 1, ?, ?, '01', '', 1, ?)"),
                   {QString::fromLatin1(number), line, QString::fromLatin1(gone)});
    EXPECT_TRUE(mv::liveBillExists(main(), table, QStringLiteral("b7  ")));
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + mv::liveBillRows(), {QStringLiteral("B7")}), 2);
    main().run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_djh"))
                   + QStringLiteral(" and f_scbz='1'"),
               {QStringLiteral("b7")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where f_scbz='1'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table), 4);
}

// The columns of every table of the period and the indexes on them, the period's code taken
// out of the names, as the catalogue of the kind gives them (the file database's name index,
// which the period in use has, is none of the period's tables).
QStringList periodSchema(mv::Connection &conn, const QString &period)
{
    QStringList out;
    QStringList names;
    for (const QString &table : conn.tableNames())
        if (table.toLower().startsWith(QStringLiteral("tb") + period))
            names.append(table.toLower());
    for (const QString &table : names) {
        QStringList columns = conn.columnNames(table);
        for (QString &c : columns)
            c = c.toLower();
        columns.sort();
        out.append(QString(table).replace(period, QStringLiteral("P")) + QLatin1Char(':') + columns.join(QLatin1Char(',')));
    }
    QSqlQuery indexes = conn.query(
        conn.kind() == mv::DbKind::Sqlite
            ? QStringLiteral("select lower(name), lower(tbl_name) from sqlite_master where type = 'index' and lower(tbl_name) like ?")
            : QStringLiteral("select lower(indexname::text), lower(tablename::text) from pg_indexes "
                             "where schemaname = current_schema() and tablename like ?"),
        {QStringLiteral("tb") + period + QStringLiteral("%")});
    while (indexes.next())
        if (names.contains(indexes.value(1).toString()))
            out.append(QStringLiteral("index ") + indexes.value(0).toString().replace(period, QStringLiteral("P")));
    out.sort();
    return out;
}

// An older period, and one that has lost a single key index, come out of a start with the
// columns and indexes of a period made now; a start over periods already current changes
// nothing.
TEST_P(SchemaUpgrade, UpgradedPeriodsHaveTheColumnsAndIndexesOfANewPeriod)
{
    makeOlderPeriod();
    for (const char *drop :
         {"drop index ix_tb202212_clda_kclbm", "drop index ix_tb202212_gysda_kgysmcp", "drop index ix_tb202301_khda_kmcp"})
        main().run(QString::fromLatin1(drop));
    // A period made by a release before the prefix indexes has no level either.
    ForgetSchemaLevels({QStringLiteral("202301")}, main());
    const QStringList fresh = [&] {
        CreatePeriodTables(QStringLiteral("202211"), main());
        return periodSchema(main(), QStringLiteral("202211"));
    }();
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_NE(periodSchema(main(), QStringLiteral("202212")), fresh);
    UpgradeSchema(main());
    EXPECT_EQ(periodSchema(main(), QStringLiteral("202212")), fresh);
    EXPECT_EQ(periodSchema(main(), QStringLiteral("202301")), fresh);
    UpgradeSchema(main());
    EXPECT_EQ(periodSchema(main(), QStringLiteral("202212")), fresh);
}

// On the server the tables every bill save rewrites (the materials' last prices, the totals)
// keep room in their pages for the rows' new versions: a new period's are made so, and those
// of periods made before get it at one start, not at every start.
TEST_P(SchemaUpgrade, RewrittenTablesKeepRoomForUpdatesOnTheServer)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database has no such setting";
    makeOlderPeriod();
    const QStringList suffixes = {QStringLiteral("_clda"),  QStringLiteral("_clrhj"), QStringLiteral("_clyhj"),
                                  QStringLiteral("_clrpc"), QStringLiteral("_clypc"), QStringLiteral("_yfrhj"),
                                  QStringLiteral("_yfyhj"), QStringLiteral("_ysrhj"), QStringLiteral("_ysyhj")};
    // The tables among these that are filled to the brim, as every table was before.
    const auto full = [&](const QString &period) {
        QStringList out;
        for (const QString &suffix : suffixes)
            if (text(QStringLiteral("select coalesce(array_to_string(reloptions, ','), '') from pg_class where relname = ? "
                                    "and relnamespace = to_regnamespace(current_schema())"),
                     {QStringLiteral("tb") + period + suffix})
                    .isEmpty())
                out.append(suffix);
        return out;
    };
    EXPECT_EQ(full(QStringLiteral("202301")), QStringList()) << "a new period";
    // 202212 as a release before made it, without a level; 202301 at that release's level.
    for (const QString &period : {QStringLiteral("202212"), QStringLiteral("202301")})
        for (const QString &suffix : suffixes)
            main().run(QStringLiteral("alter table tb") + period + suffix + QStringLiteral(" reset (fillfactor)"));
    main().run(QStringLiteral("update TbSchemaLevel set f_jb = 1 where f_jzq = '202301'"));
    ASSERT_EQ(full(QStringLiteral("202212")), suffixes);
    UpgradeSchema(main());
    EXPECT_EQ(full(QStringLiteral("202212")), QStringList());
    EXPECT_EQ(full(QStringLiteral("202301")), QStringList());
    // Made once: a later start does not look again.
    main().run(QStringLiteral("alter table tb202301_clda reset (fillfactor)"));
    UpgradeSchema(main());
    EXPECT_EQ(full(QStringLiteral("202301")), QStringList{QStringLiteral("_clda")});
}

TEST_P(SchemaUpgrade, APeriodWithoutItsTablesRaises)
{
    createNewDatabase(QStringLiteral("202301"));
    main().run(QStringLiteral("insert into tbxtjzq (f_jzq, f_qsrq, f_jsrq) values ('202305', '20230501', '20230531')"));
    EXPECT_THROW(UpgradeSchema(main()), mv::DbError);
}

// Desktops that start together on a server database of an older release, which has no level
// table yet, each make it where it is missing: none fails because another made it meanwhile.
TEST_P(SchemaUpgrade, DesktopsStartingTogetherAllMakeTheLevelTable)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "desktops at once: the server database";
    createNewDatabase(QStringLiteral("202301"));
    main().run(QStringLiteral("drop table TbSchemaLevel"));
    constexpr int kDesktops = 8;
    QString errors[kDesktops];
    std::barrier start(kDesktops);
    std::vector<std::thread> desktops;
    for (int d = 0; d < kDesktops; ++d)
        desktops.emplace_back([&, d] {
            apptest::DesktopConnection dc(QStringLiteral("desktop%1").arg(d), databaseName(), &errors[d]);
            start.arrive_and_wait();
            if (!errors[d].isEmpty())
                return;
            try {
                UpgradeSchema(dc.conn);
            } catch (const mv::DbError &e) {
                errors[d] = e.message();
            }
        });
    for (std::thread &t : desktops)
        t.join();
    for (int d = 0; d < kDesktops; ++d)
        EXPECT_TRUE(errors[d].isEmpty()) << "desktop " << d << ": " << errors[d].toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from TbSchemaLevel where f_jzq = '202301' and f_jb > 0")), 1);
}

// A material name looked up by what it contains finds the same rows through the server's
// trigram index, or the file database's name index, as by reading the whole archive,
// whatever the typed text holds.
struct ContainsCase {
    const char *name;
    std::string_view typed; // may hold a NUL
    bool findsNothing = false;
};

// The database suites take the kind as their parameter, so the texts are named rows of a
// table inside the test: a failing row names itself and the others still run.
class NameContainsLookup : public CoreDbTest {};

using namespace std::string_view_literals;
const ContainsCase kContainsCases[] = {
    {"Plain", "钢材"},
    {"ThreeCjk", "螺纹钢"},
    {"MixedCase", "abc"},
    {"Percent", "50%"},
    {"Underscore", "a_b"},
    {"Quote", "o'ri"},
    {"DoubleQuote", "\"q\""},
    {"Backslash", "c\\d"},
    {"Digits", "00012"},
    {"TrailingBlank", "钢 "},
    {"Nothing", "不存在的名字", true},
    {"OneChar", "钢"},
    {"OtherCase", "äbc"},
    {"Wide", "ＡＢＣ"},
    {"TwoBlanks", "钢  "},
    // A NUL pasted into the name is a character that no name holds.
    {"NulAlone", "\0"sv, true},
    {"NulInside", "螺纹\0钢"sv, true},
    {"NulAfter", "钢\0"sv, true},
};

// The codes of the materials whose name contains `typed`, through the file database's name
// index where it offers itself, and by reading the archive.
QStringList nameContains(mv::Connection &conn, const QString &typed, bool indexed)
{
    const QString materials = QStringLiteral("tb202301_clda");
    const QString condition = mv::textLike(QStringLiteral("a.f_clmc")) + QStringLiteral(" and a.f_mj=1 order by a.f_clmc, a.f_clbm");
    const std::optional<TNameCandidates> index = indexed ? MaterialNameIndex(conn, materials, typed) : std::nullopt;
    QSqlQuery q = index ? conn.query(QStringLiteral("select a.f_clbm from ") + index->table + QStringLiteral(" join ") + materials
                                         + QStringLiteral(" a on a.rowid=") + index->table + QStringLiteral(".rowid where ") + index->table
                                         + QStringLiteral(" match ? and ") + condition,
                                     {index->phrase, mv::likePattern(typed, mv::LikeMode::Contains)})
                        : conn.query(QStringLiteral("select a.f_clbm from ") + materials + QStringLiteral(" a where ") + condition,
                                     {mv::likePattern(typed, mv::LikeMode::Contains)});
    QStringList codes;
    while (q.next())
        codes.append(q.value(0).toString());
    return codes;
}

// The server's trigram index of the names keeps its list of names waiting to be sorted in
// small, made so or, made before, from the next start on: a lookup reads through that list.
TEST_P(NameContainsLookup, TheServersNameIndexKeepsItsWaitingListSmall)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "the file database's name index has no such list";
    createNewDatabase(QStringLiteral("202301"));
    const QString options = QStringLiteral(
        "select coalesce(array_to_string(reloptions, ','), '') from pg_class where relname = 'ix_tb202301_clda_tclmc'");
    EXPECT_EQ(main().scalar(options).toString(), QStringLiteral("gin_pending_list_limit=64"));
    main().run(QStringLiteral("alter index ix_tb202301_clda_tclmc reset (gin_pending_list_limit)"));
    UpgradeSchema(main()); // the start
    EXPECT_EQ(main().scalar(options).toString(), QStringLiteral("gin_pending_list_limit=64"));
}

TEST_P(NameContainsLookup, FindsTheRowsOfAScanForEveryTypedText)
{
    createNewDatabase(QStringLiteral("202301"));
    const char *names[] = {"螺纹钢 HRB400", "冷轧钢材",  "ABC板",   "abc管",     "AbC线",   "含量50%的粉", "含量50的粉",  "a_b件", "axb件",
                           "o'ring 圈",     "\"q\"标记", "c\\d 杆", "c\\\\d 杆", "c/d 杆",  "材料0001234", "材料0000012", "钢",    "钢 ",
                           "圆钢  ",        "ÄBC件",     "äbc件",   "ａｂｃ件",  "ＡＢＣ件"};
    UpgradeSchema(main()); // as the program's start: the period in use gets its name index
    mv::Transaction tx(main());
    int n = 0;
    for (const char *name : names)
        main().run(QStringLiteral("insert into tb202301_clda (f_clbm, f_clmc, f_cltm, f_jb, f_mj) values (?, ?, '', 1, 1)"),
                   {QStringLiteral("9%1").arg(++n, 3, 10, QLatin1Char('0')), QString::fromUtf8(name)});
    tx.commit();
    const QString sql = QStringLiteral("select f_clbm from tb202301_clda where ") + mv::textLike(QStringLiteral("f_clmc"))
                        + QStringLiteral(" and f_mj=1 order by f_clmc, f_clbm");
    auto rows = [&](const QString &typed) {
        QStringList codes;
        QSqlQuery q = main().query(sql, {mv::likePattern(typed, mv::LikeMode::Contains)});
        while (q.next())
            codes.append(q.value(0).toString());
        return codes;
    };
    if (kind() == mv::DbKind::Postgres) {
        // The index is there, and the server takes it for a name of three characters.
        ASSERT_EQ(count(QStringLiteral("select count(*) from pg_indexes where indexname = 'ix_tb202301_clda_tclmc'")), 1);
        main().run(QStringLiteral("set enable_seqscan = off"));
        QSqlQuery plan = main().query(QStringLiteral("explain ") + QString(sql).replace(QLatin1Char('?'), QStringLiteral("'%螺纹钢%'")));
        QStringList lines;
        while (plan.next())
            lines.append(plan.value(0).toString());
        EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains(QLatin1String("ix_tb202301_clda_tclmc"))) << lines.join('\n').toStdString();
    }
    for (const ContainsCase &c : kContainsCases) {
        SCOPED_TRACE(c.name);
        const QString typed = QString::fromUtf8(c.typed.data(), qsizetype(c.typed.size()));
        const QStringList indexed = kind() == mv::DbKind::Sqlite ? nameContains(main(), typed, true) : rows(typed);
        if (kind() == mv::DbKind::Sqlite) {
            EXPECT_EQ(MaterialNameIndex(main(), QStringLiteral("tb202301_clda"), typed).has_value(),
                      typed.toUcs4().size() >= 3 && !typed.contains(QChar(0)));
        }
        if (kind() == mv::DbKind::Postgres) {
            main().run(QStringLiteral("set enable_bitmapscan = off"));
            main().run(QStringLiteral("set enable_indexscan = off"));
            main().run(QStringLiteral("set enable_seqscan = on"));
        }
        const QStringList scanned = rows(typed);
        if (kind() == mv::DbKind::Postgres) {
            main().run(QStringLiteral("reset enable_bitmapscan"));
            main().run(QStringLiteral("reset enable_indexscan"));
            main().run(QStringLiteral("set enable_seqscan = off"));
        }
        EXPECT_EQ(indexed, scanned);
        EXPECT_EQ(scanned.isEmpty(), c.findsNothing) << scanned.join(',').toStdString();
    }
    // What the scan finds, spelled out for a few texts.
    EXPECT_EQ(rows(QStringLiteral("50%")), QStringList{QStringLiteral("9006")});
    EXPECT_EQ(rows(QStringLiteral("a_b")), QStringList{QStringLiteral("9008")});
    EXPECT_EQ(rows(QStringLiteral("abc")).size(), 3);
    EXPECT_EQ(rows(QStringLiteral("螺纹钢")), QStringList{QStringLiteral("9001")});
    // The file database folds the case of ASCII letters only.
    if (kind() == mv::DbKind::Sqlite) {
        EXPECT_EQ(rows(QStringLiteral("äbc")), QStringList{QStringLiteral("9021")});
    }
    if (kind() == mv::DbKind::Postgres)
        main().run(QStringLiteral("reset enable_seqscan"));
}

// The file database's name index follows every change of the archive, stays out of the lists
// of tables the backup, restore and clearing work through, and is not trusted once the archive
// is made again without it; the next start makes it again.
TEST_P(NameContainsLookup, TheFileNameIndexFollowsTheArchive)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the server's index is kept by the server";
    createNewDatabase(QStringLiteral("202301"));
    UpgradeSchema(main());
    const QString materials = QStringLiteral("tb202301_clda");
    auto add = [&](const char *code, const char *name) {
        main().run(QStringLiteral("insert into tb202301_clda (f_clbm, f_clmc, f_cltm, f_jb, f_mj) values (?, ?, '', 1, 1)"),
                   {QString::fromLatin1(code), QString::fromUtf8(name)});
    };
    add("9001", "螺纹钢 HRB400");
    add("9002", "冷轧钢材");
    add("9003", "圆钢 HRB335");
    main().run(QStringLiteral("update tb202301_clda set f_clmc='冷轧板 HRB' where f_clbm='9002'"));
    main().run(QStringLiteral("delete from tb202301_clda where f_clbm='9001'"));
    main().run(QStringLiteral("update tb202301_clda set f_jb=2 where f_clbm='9003'"));
    const QStringList texts = {QStringLiteral("HRB"), QStringLiteral("螺纹钢"), QStringLiteral("冷轧板"), QStringLiteral("冷轧钢")};
    auto same = [&] {
        for (const QString &typed : texts)
            EXPECT_EQ(nameContains(main(), typed, true), nameContains(main(), typed, false)) << typed.toStdString();
    };
    ASSERT_TRUE(MaterialNameIndex(main(), materials, QStringLiteral("HRB")));
    EXPECT_EQ(nameContains(main(), QStringLiteral("HRB"), true), (QStringList{QStringLiteral("9002"), QStringLiteral("9003")}));
    same();
    for (const QString &table : main().tableNames())
        EXPECT_FALSE(table.contains(QLatin1String("_nm"), Qt::CaseInsensitive)) << table.toStdString();

    // The archive made again, as a restore or a change of its columns does: its triggers are
    // gone, the lookup reads the archive, and the next start mends it.
    main().run(QStringLiteral("drop table ") + materials);
    ASSERT_TRUE(CreateCldaTable(QStringLiteral("202301"), main()));
    add("9004", "方钢 Q235");
    EXPECT_FALSE(MaterialNameIndex(main(), materials, QStringLiteral("Q235")));
    UpgradeSchema(main());
    ASSERT_TRUE(MaterialNameIndex(main(), materials, QStringLiteral("Q235")));
    EXPECT_EQ(nameContains(main(), QStringLiteral("Q235"), true), QStringList{QStringLiteral("9004")});
    EXPECT_TRUE(nameContains(main(), QStringLiteral("HRB"), true).isEmpty());

    // Many rows written at once: the index is put aside and made again after them; taken
    // back with the transaction, it stands as before; a few rows beside many are kept row by row.
    {
        mv::Transaction tx(main());
        TNameIndexPause pause(main(), materials, 10);
        EXPECT_FALSE(MaterialNameIndex(main(), materials, QStringLiteral("Q235")));
        add("9006", "扁钢 Q235B");
        pause.resume();
        tx.commit();
    }
    EXPECT_EQ(nameContains(main(), QStringLiteral("Q235"), true), (QStringList{QStringLiteral("9006"), QStringLiteral("9004")}));
    {
        mv::Transaction tx(main());
        TNameIndexPause pause(main(), materials);
        main().run(QStringLiteral("delete from ") + materials);
    }
    ASSERT_TRUE(MaterialNameIndex(main(), materials, QStringLiteral("Q235")));
    EXPECT_EQ(nameContains(main(), QStringLiteral("Q235"), true), (QStringList{QStringLiteral("9006"), QStringLiteral("9004")}));
    {
        TNameIndexPause pause(main(), materials, 0);
        EXPECT_TRUE(MaterialNameIndex(main(), materials, QStringLiteral("Q235")));
    }

    DropMaterialNameIndex(QStringLiteral("202301"), main());
    add("9005", "方钢 Q345"); // the archive still takes changes
    EXPECT_EQ(count(QStringLiteral("select count(*) from sqlite_master where name like 'tb202301\\_clda\\_nm%' escape '\\'")), 0);
}

MORVANE_DB_SUITE(NameContainsLookup);

class DataModule : public CoreDbTest {};

TEST_P(DataModule, ScratchDataSetHoldsItsRowsAndTheTableListHasOurs)
{
    CreateGlobalTables(main());
    main().run(QStringLiteral("insert into TbXtJzq (f_Jzq, f_Qsrq, f_JsRq) values ('202301', '20230101', '20230131')"));
    main().run(QStringLiteral("insert into TbXtJzq (f_Jzq, f_Qsrq, f_JsRq) values ('202302', '20230201', '99999999')"));
    TDataSet &ads = DM->g_ads;
    ads.open(QStringLiteral("select f_Jzq, f_Qsrq, null as f_none from TbXtJzq where f_Jzq >= ? order by f_Jzq"),
             {QStringLiteral("202301")});
    EXPECT_TRUE(ads.active());
    EXPECT_EQ(ads.recordCount(), 2);
    EXPECT_EQ(ads.text(QStringLiteral("F_JZQ")), QStringLiteral("202301"));
    EXPECT_EQ(ads.text(QStringLiteral("f_none")), QString());
    EXPECT_FALSE(ads.value(QStringLiteral("f_none")).isValid());
    EXPECT_THROW(ads.value(QStringLiteral("f_nosuch")), mv::DbError);
    ads.next();
    EXPECT_EQ(ads.text(1), QStringLiteral("20230201"));
    ads.next();
    EXPECT_TRUE(ads.eof());
    EXPECT_EQ(ads.text(QStringLiteral("f_jzq")), QString()); // past the last row
    ads.first();
    EXPECT_EQ(ads.text(0), QStringLiteral("202301"));
    ads.close();
    EXPECT_FALSE(ads.active());
    EXPECT_THROW(ads.open(QStringLiteral("select * from nosuch")), mv::DbError);
    EXPECT_FALSE(ads.active());

    const QStringList tables = GetTableNames(main());
    EXPECT_EQ(tables.size(), 9);
    EXPECT_TRUE(tables.contains(QStringLiteral("TbXtJzq"), Qt::CaseInsensitive));
    for (const QString &t : tables)
        EXPECT_FALSE(t.startsWith(QStringLiteral("sqlite_"))) << t.toStdString();
}

MORVANE_DB_SUITE(DataModule);
MORVANE_DB_SUITE(NewDatabase);
MORVANE_DB_SUITE(CopiedDatabase);
MORVANE_DB_SUITE(CopiedAtSetUp);
MORVANE_DB_SUITE(SchemaUpgrade);

} // namespace
} // namespace coretest
