// The supplier, item-cost and kit services without windows, on both database kinds: the
// refusals that payables and out-store lines make, saves that keep quotes and levels, the
// supplier import in one transaction, the print's work tables, and kits written all or
// nothing.
#include "fun_UnitOutcome.h"
#include "ArchiveTestSupport.h"

#include "Cls_ItemCostArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "cls_StoreRoomArchives.h"
#include "fun_DepartmentBankService.h"
#include "fun_FlatArchiveService.h"
#include "fun_ItemCostService.h"
#include "fun_MaterialService.h"
#include "fun_OperatorAdmin.h"
#include "fun_KitService.h"
#include "fun_SQLPublic.h"
#include "fun_SupplierService.h"
#include "var_GlobeUnit.h"

using archivetest::ArchiveDbTest;

namespace {

// Adds supplier and item-cost rows, payables and a forced insert failure to the archive database.
// The helpers write with plain SQL, so a test can create states that the services would refuse or
// correct.
class CodedArchiveServices : public ArchiveDbTest {
protected:
    void SetUp() override
    {
        ArchiveDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Two characters per level for suppliers and item costs: 01 is level 1, 0101 level 2 and
        // 010101 level 3.
        SetSysParam(QStringLiteral("GYSJB"), QStringLiteral("222"), main());
        SetSysParam(QStringLiteral("XMCBJB"), QStringLiteral("222"), main());
    }
    void supplier(const QString &code, const QString &name, int level, int leaf, const QString &snw = QStringLiteral("0"),
                  const QString &type = QStringLiteral("0"))
    {
        // The bound values follow the column list, which puts level and leaf last, unlike the
        // parameters of this helper.
        main().run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_snw,f_gyslx,f_jb,f_mj) values(?,?,?,?,?,?)"),
                   {code, name, snw, type, level, leaf});
    }
    void itemCost(const QString &code, const QString &name, int level, int leaf)
    {
        main().run(QStringLiteral("insert into tb202301_xmcbda(f_xmbm,f_xmmc,f_bz,f_jb,f_mj) values(?,?,'',?,?)"),
                   {code, name, level, leaf});
    }
    void payable(const QString &dept, const QString &code, const QString &column, double amount)
    {
        // The amount column is part of the statement text, so one helper can fill any single
        // column of a department's row.
        main().run(QStringLiteral("insert into tb202301_yfyhj(f_bmbm,f_gysbm,") + column + QStringLiteral(") values(?,?,?)"),
                   {dept, code, amount});
    }
    QString row(const QString &table, const QString &columns, const QString &key, const QString &code)
    {
        // Returns a single text; callers that want several columns join them with || in the
        // columns argument.
        return text(QStringLiteral("select ") + columns + QStringLiteral(" from ") + table + QStringLiteral(" where ") + key
                        + QStringLiteral("=?"),
                    {code});
    }
    // A statement of the kind's own dialect that makes inserting the code into the table fail.
    void failInsertOf(const QString &table, const QString &column, const QString &code)
    {
        // SQLite can raise the error inside the trigger itself, while PostgreSQL needs a trigger
        // function first. Both let other codes through, so an import fails at a chosen row and not
        // at its start.
        if (kind() == mv::DbKind::Sqlite) {
            main().run(QStringLiteral("create trigger mv_fail before insert on ") + table + QStringLiteral(" when new.") + column
                       + QStringLiteral("='") + code + QStringLiteral("' begin select raise(abort,'写入被拒绝'); end"));
            return;
        }
        main().run(QStringLiteral("create function mv_fail() returns trigger as $$ begin if new.") + column + QStringLiteral("='") + code
                   + QStringLiteral("' then raise exception '写入被拒绝'; end if; return new; end $$ language plpgsql"));
        main().run(QStringLiteral("create trigger mv_fail before insert on ") + table
                   + QStringLiteral(" for each row execute function mv_fail()"));
    }
    int workTables()
    {
        // Counts tables by the prefix temp, each kind through its own catalogue, so a test can see
        // work tables appear and go.
        return kind() == mv::DbKind::Sqlite
                   ? count(QStringLiteral("select count(*) from sqlite_master where type='table' and name like 'temp%'"))
                   : count(QStringLiteral("select count(*) from information_schema.tables where table_name like 'temp%'"));
    }
};

// Sets the same supplier up with different payables and expects the three questions to agree:
// whether it has payables, whether it may take a child and whether it can be deleted.
TEST_P(CodedArchiveServices, PayablesThatRoundToZeroDoNotCount)
{
    // With two decimals 0.004 rounds to 0.00 and does not count, while 0.01 does.
    g_iAmountDecimals = 2;
    struct Case {
        const char *what;
        QList<std::pair<QString, double>> amounts; // column, amount (one department row each)
        bool business;
    };
    // The last case nets to zero, 100 in store against 100 invoiced, yet still counts as business:
    // amounts must not be offset against each other.
    const Case cases[] = {
        {"nothing", {}, false},
        {"a rounding remainder", {{QStringLiteral("f_rkje"), 0.004}, {QStringLiteral("f_fkje"), -0.004}}, false},
        {"an opening amount", {{QStringLiteral("f_qcswje"), 12.5}}, true},
        {"a payment only", {{QStringLiteral("f_fkje"), 0.01}}, true},
        {"in-store balanced by invoices in two departments", {{QStringLiteral("f_rkje"), 100}, {QStringLiteral("f_jhfpje"), 100}}, true},
    };
    int n = 0;
    for (const Case &c : cases) {
        // Gives 91 to 95, a fresh code for each case, so a supplier that could not be deleted does
        // not disturb the next case.
        const QString code = QStringLiteral("9%1").arg(++n);
        supplier(code, QStringLiteral("甲"), 1, 1);
        int dept = 0;
        // Each amount goes to a department of its own, D1, D2 and so on, so the answer has to
        // cover all departments of the supplier.
        for (const auto &[column, amount] : c.amounts)
            payable(QStringLiteral("D%1").arg(++dept), code, column, amount);
        EXPECT_EQ(SupplierService::HasPayables(MainConnection(), kPeriod, code), c.business) << c.what;
        EXPECT_EQ(SupplierService::AddChildRefusal(MainConnection(), kPeriod, code).isEmpty(), !c.business) << c.what;
        const TServiceResult r = SupplierService::Delete(MainConnection(), kPeriod, code);
        EXPECT_EQ(r.ok(), !c.business) << c.what;
        if (c.business) {
            EXPECT_EQ(r.message, QStringLiteral("此供应商已有业务发生，不能删除供应商！"));
        }
    }
    // A supplier with sub-suppliers takes more of them whatever its payables.
    supplier(QStringLiteral("01"), QStringLiteral("总"), 1, 0);
    supplier(QStringLiteral("0101"), QStringLiteral("分"), 2, 1);
    payable(QStringLiteral("D1"), QStringLiteral("01"), QStringLiteral("f_rkje"), 5);
    EXPECT_EQ(SupplierService::AddChildRefusal(MainConnection(), kPeriod, QStringLiteral("01")), QString());
    // The supplier has payables as well as a child; the message shows that the child is the reason
    // given.
    EXPECT_EQ(SupplierService::Delete(MainConnection(), kPeriod, QStringLiteral("01")).message,
              QStringLiteral("此商品供应商存在分类供应商！\r\n此供应商无法删除！"));
}

TEST_P(CodedArchiveServices, SavesKeepQuotesAndLevelsAndTheParentsLeafFlag)
{
    // Starts as a leaf, so that the change of its flag by the child's save can be seen below.
    supplier(QStringLiteral("01"), QStringLiteral("总"), 1, 1);
    TGoodsSupplierInfo info;
    info.f_gysbm = QStringLiteral("0102");
    info.f_gysmc = QStringLiteral("O'Brien, \"东方\"");
    info.f_dz = QStringLiteral("路'1号");
    info.f_snw = QStringLiteral("1");
    info.f_gyslx = QStringLiteral("-1");
    TServiceResult r = SupplierService::Save(MainConnection(), kPeriod, info);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    // An insert reports 1 here; the update of an item cost further down reports 2.
    EXPECT_EQ(r.saved, 1);
    // Level 2 and leaf 1 were not set in info; the save worked them out from the code 0102.
    EXPECT_EQ(row(QStringLiteral("tb202301_gysda"), QStringLiteral("f_gysmc||'|'||f_dz||'|'||f_jb||'/'||f_mj"), QStringLiteral("f_gysbm"),
                  QStringLiteral("0102")),
              QStringLiteral("O'Brien, \"东方\"|路'1号|2/1"));
    // The parent was a leaf until the save gave it a child, so its flag must have gone from 1 to
    // 0.
    EXPECT_EQ(row(QStringLiteral("tb202301_gysda"), QStringLiteral("f_mj"), QStringLiteral("f_gysbm"), QStringLiteral("01")),
              QStringLiteral("0"));

    // 011 has three characters and fits none of the lengths 2, 4 and 6. 020101 fits the third
    // level, but its parent 0201 does not exist.
    const struct {
        const char *code;
        const char *message;
    } refused[] = {{"011", "输入的供应商编码不符合编码级别定义！"}, {"020101", "输入供应商编码的上级编码不存在！\r\n无法保存！"}};
    for (const auto &c : refused) {
        info.f_gysbm = QString::fromLatin1(c.code);
        r = SupplierService::Save(MainConnection(), kPeriod, info);
        EXPECT_EQ(r.status, TServiceResult::Refused) << c.code;
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
    }

    // Item costs: an update changes name and remark only.
    itemCost(QStringLiteral("01"), QStringLiteral("工程"), 1, 0);
    itemCost(QStringLiteral("0101"), QStringLiteral("一期"), 2, 1);
    // Level 7 and leaf 5 are impossible on purpose: had the save recomputed them, they would come
    // back as 2 and 1.
    main().run(QStringLiteral("update tb202301_xmcbda set f_jb=7,f_mj=5 where f_xmbm='0101'"));
    TItemCostInfo item;
    item.f_xmbm = QStringLiteral("0101");
    item.f_xmmc = QStringLiteral("一期'改");
    item.f_bz = QStringLiteral("备注,\"引号\"");
    r = ItemCostService::Save(MainConnection(), kPeriod, item);
    EXPECT_EQ(r.saved, 2);
    EXPECT_EQ(row(QStringLiteral("tb202301_xmcbda"), QStringLiteral("f_xmmc||'|'||f_bz||'|'||f_jb||'/'||f_mj"), QStringLiteral("f_xmbm"),
                  QStringLiteral("0101")),
              QStringLiteral("一期'改|备注,\"引号\"|7/5"));
    // Reads the row back through the record class, so the quotes are checked on a second path
    // besides the plain select.
    TItemCost loaded(&CreatePOSDM()->POSelect, kPeriod);
    loaded.f_xmbm = QStringLiteral("0101");
    ASSERT_EQ(loaded.LoadRecord(), 1);
    EXPECT_EQ(loaded.f_bz, QStringLiteral("备注,\"引号\""));
}

// An item cost is held by any line that names it, and a parent is held by its children; the one
// with neither can go.
TEST_P(CodedArchiveServices, AnItemCostOnAnyOutStoreLineOfThePeriodStays)
{
    itemCost(QStringLiteral("01"), QStringLiteral("工程"), 1, 0);
    itemCost(QStringLiteral("0101"), QStringLiteral("一期"), 2, 1);
    itemCost(QStringLiteral("0102"), QStringLiteral("二期"), 2, 1);
    // The line of a deleted bill still carries the item cost.
    main().run(QStringLiteral("insert into tb202301_clck(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_dj,f_xmbm,f_scbz) "
                              "values('20230105','01','M',1,'1',0,'01','',0,'0101','1')"));
    TServiceResult r = ItemCostService::Delete(MainConnection(), kPeriod, QStringLiteral("0101"));
    EXPECT_EQ(r.message, QStringLiteral("项目成本编码：0101已经发生业务，不能删除！"));
    // 01 has no line of its own, so this refusal comes from its children.
    EXPECT_EQ(ItemCostService::DeleteRefusal(MainConnection(), kPeriod, QStringLiteral("01")),
              QStringLiteral("此项目成本存在分类项目成本！\r\n此部门无法删除！"));
    r = ItemCostService::Delete(MainConnection(), kPeriod, QStringLiteral("0102"));
    ASSERT_TRUE(r.ok());
    // Three were inserted and just 0102 went; the two refused ones are still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_xmcbda")), 2);
    // Levels and leaf flags come back from the codes.
    main().run(QStringLiteral("update tb202301_xmcbda set f_jb=9,f_mj=9"));
    ASSERT_TRUE(ItemCostService::RebuildLevels(MainConnection(), kPeriod));
    // 01 stays a non-leaf after the rebuild because 0101 is still below it, although 0102 has been
    // deleted.
    EXPECT_EQ(row(QStringLiteral("tb202301_xmcbda"), QStringLiteral("f_jb||'/'||f_mj"), QStringLiteral("f_xmbm"), QStringLiteral("01")),
              QStringLiteral("1/0"));
    EXPECT_EQ(row(QStringLiteral("tb202301_xmcbda"), QStringLiteral("f_jb||'/'||f_mj"), QStringLiteral("f_xmbm"), QStringLiteral("0101")),
              QStringLiteral("2/1"));
}

TEST_P(CodedArchiveServices, ThePrintJoinsItsListsAndLeavesNoWorkTable)
{
    // The three rows differ in the province flag and the type, so the print must turn each stored
    // value into its text: flag 1 gives 省外, type 2 gives 进口 and type 0 gives 厂商, while type -1
    // stays blank.
    supplier(QStringLiteral("01"), QStringLiteral("甲"), 1, 0, QStringLiteral("1"), QStringLiteral("-1"));
    supplier(QStringLiteral("0101"), QStringLiteral("乙"), 2, 1, QStringLiteral("0"), QStringLiteral("2"));
    supplier(QStringLiteral("02"), QStringLiteral("丙"), 1, 1);
    auto printed = [&](const QString &operatorCode, const QString &branch, QString *reason) {
        QStringList rows;
        const bool ok = SupplierService::PrintBranch(
            MainConnection(), kPeriod, operatorCode, branch,
            [&](TDataSet &q) {
                // Checked inside the callback, the one moment when the work tables must exist; the
                // counts of 0 further down show that they are gone again.
                EXPECT_EQ(workTables(), 2);
                // Columns count from 0: code, type text and province text. Column 18 is the last
                // of the 19 that PrintCaptions names.
                for (q.first(); !q.eof(); q.next())
                    rows << q.text(0) + QLatin1Char('|') + q.text(4) + QLatin1Char('|') + q.text(18);
            },
            reason);
        // A marker row keeps a failed print apart from one that succeeded with no rows.
        return ok ? rows : QStringList{QStringLiteral("failed")};
    };
    QString reason;
    EXPECT_EQ(printed(QStringLiteral("ADMIN"), QString(), &reason),
              (QStringList{QStringLiteral("01||省外"), QStringLiteral("0101|进口|省内"), QStringLiteral("02|厂商|省内")}));
    // Branch 01 prints 01 and 0101 but not 02, hence two rows.
    EXPECT_EQ(printed(QStringLiteral("001"), QStringLiteral("01"), &reason).size(), 2);
    EXPECT_EQ(workTables(), 0);
    // An operator code that could not be part of a table name prints nothing.
    EXPECT_EQ(printed(QStringLiteral("a'; drop"), QString(), &reason), QStringList{QStringLiteral("failed")});
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(workTables(), 0);
    EXPECT_EQ(SupplierService::PrintCaptions().size(), 19);
}

TEST_P(CodedArchiveServices, SupplierImportChecksAllThenWritesInOneTransaction)
{
    const QList<int> lengths{2, 4, 6};
    const TArchiveImportSpec spec = SupplierService::ImportSpec(kPeriod, lengths);
    ASSERT_EQ(spec.titles.size(), 21);
    EXPECT_EQ(spec.titles[2], QStringLiteral("助记符"));
    EXPECT_EQ(spec.titles[13], QStringLiteral("账号"));
    const QString file = path(QStringLiteral("供应商.xlsx"));
    // Builds the 21 cells of a sheet row: code and name, 17 empty ones for columns 3 to 19, the
    // level in column 20 and an empty last one.
    auto sheetRow = [](const QString &code, const QString &name, const QVariant &level = {}) {
        QVariantList r{code, name};
        for (int c = 3; c <= 19; ++c)
            r << QVariant();
        r << level << QVariant();
        return r;
    };
    // The first caption is the real one; the imports below succeed with "x" in the other twenty.
    QVariantList titles{QStringLiteral("供应商编码")};
    for (int c = 2; c <= 21; ++c)
        titles << QStringLiteral("x");

    // 25 codes that fit no level: 21 lines and "……" twice, nothing written.
    QList<QVariantList> bad{titles};
    // Makes the codes 100 to 124, whose three characters match none of the lengths 2, 4 and 6.
    for (int i = 0; i < 25; ++i)
        bad << sheetRow(QStringLiteral("1%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("甲"));
    archivetest::writeWorkbook(file, bad);
    TArchiveImportResult r = ImportArchiveFile(MainConnection(), file, spec, imSkip);
    ASSERT_EQ(r.status, TArchiveImportResult::Problems);
    QStringList lines = r.message.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // 21 problems are listed and the rest are cut off; the two lines of dots make 23.
    EXPECT_EQ(lines.size(), 23);
    EXPECT_EQ(lines.mid(21), (QStringList{QStringLiteral("……"), QStringLiteral("……")}));
    // The captions take row 1 of the sheet, so the first data row is reported as row 2.
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("第2行供应商编码:100不符合编码级别定义")));
    // A level that is no whole number is a problem of its row, not a failed statement.
    archivetest::writeWorkbook(file, {titles, sheetRow(QStringLiteral("01"), QStringLiteral("甲"), QStringLiteral("一"))});
    r = ImportArchiveFile(MainConnection(), file, spec, imSkip);
    ASSERT_EQ(r.status, TArchiveImportResult::Problems);
    EXPECT_TRUE(r.message.contains(QStringLiteral("第2行级别“一”不是数字")));

    // Skip, then cover.
    supplier(QStringLiteral("01"), QStringLiteral("旧"), 1, 1);
    archivetest::writeWorkbook(
        file, {titles, sheetRow(QStringLiteral("01"), QStringLiteral("新'一")), sheetRow(QStringLiteral("0101"), QStringLiteral("子"), 2)});
    r = ImportArchiveFile(MainConnection(), file, spec, imSkip);
    EXPECT_EQ(r.status, TArchiveImportResult::Done);
    // 01 is already in the table and is skipped; 0101 is new and gets written by this same run.
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(row(QStringLiteral("tb202301_gysda"), QStringLiteral("f_gysmc"), QStringLiteral("f_gysbm"), QStringLiteral("01")),
              QStringLiteral("旧"));
    r = ImportArchiveFile(MainConnection(), file, spec, imCover);
    // Now both codes exist, 0101 from the run before, so covering replaces two.
    EXPECT_EQ(r.replaced, 2);
    EXPECT_EQ(row(QStringLiteral("tb202301_gysda"), QStringLiteral("f_gysmc"), QStringLiteral("f_gysbm"), QStringLiteral("01")),
              QStringLiteral("新'一"));

    // A row the database refuses: nothing of the import stays, the covered supplier included,
    // and the message names the row.
    failInsertOf(QStringLiteral("tb202301_gysda"), QStringLiteral("f_gysbm"), QStringLiteral("03"));
    // The rows for 01 and 02 come before the refused 03, so work has already been done when the
    // error strikes and has to be rolled back.
    archivetest::writeWorkbook(file, {titles, sheetRow(QStringLiteral("01"), QStringLiteral("再新")),
                                      sheetRow(QStringLiteral("02"), QStringLiteral("乙")),
                                      sheetRow(QStringLiteral("03"), QStringLiteral("丙"))});
    r = ImportArchiveFile(MainConnection(), file, spec, imCover);
    ASSERT_EQ(r.status, TArchiveImportResult::Failed);
    // Captions in row 1, then 01, 02 and 03: the refused code is in row 4.
    EXPECT_EQ(r.badRow, 4);
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("导入Excel第4行时出错"))) << r.message.toStdString();
    // Still the name from the earlier cover run and not 再新, so the replacement was undone too.
    EXPECT_EQ(row(QStringLiteral("tb202301_gysda"), QStringLiteral("f_gysmc"), QStringLiteral("f_gysbm"), QStringLiteral("01")),
              QStringLiteral("新'一"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_gysda where f_gysbm='02'")), 0);
}

// Follows a kit from its creation through rename and content to a failing delete, with refusals
// checked on the way. The materials come first because the content takes their names from the
// material archive.
TEST_P(CodedArchiveServices, KitsAreWrittenAllOrNothing)
{
    addMaterial(QStringLiteral("01"), QStringLiteral("螺丝"), 1, 1);
    addMaterial(QStringLiteral("02"), QStringLiteral("螺母"), 1, 1);
    ASSERT_TRUE(KitService::Create(MainConnection(), kPeriod, QStringLiteral("1"), QStringLiteral("五金'套")).ok());
    EXPECT_EQ(KitService::Create(MainConnection(), kPeriod, QStringLiteral("1"), QStringLiteral("x")).message,
              QStringLiteral("套件编码1已存在，请检查！"));
    // A kit code with a letter in it is refused, as a rule and not as a database error.
    EXPECT_EQ(KitService::Create(MainConnection(), kPeriod, QStringLiteral("12a"), QStringLiteral("x")).status, TServiceResult::Refused);
    ASSERT_TRUE(KitService::Rename(MainConnection(), kPeriod, QStringLiteral("1"), QStringLiteral("五金\"套\"")).ok());
    EXPECT_EQ(KitService::Kits(MainConnection(), kPeriod).value(0).name, QStringLiteral("五金\"套\""));

    // Empty codes are no duplicates; a line without a quantity is left out.
    const QList<TKitLine> lines{{QStringLiteral("01"), {}, QStringLiteral("2")},
                                {{}, {}, {}},
                                {{}, {}, QStringLiteral("3")},
                                {QStringLiteral("02"), {}, QString()}};
    // Two of the lines have no code, and they must not be taken for two lines with the same code.
    EXPECT_EQ(KitService::DuplicateCode(MainConnection(), lines), QString());
    ASSERT_TRUE(KitService::SaveContent(MainConnection(), kPeriod, QStringLiteral("1"), lines).ok());
    const QList<TKitLine> stored = KitService::Content(MainConnection(), kPeriod, QStringLiteral("1"));
    // Of the four lines the first alone has both a code and a quantity, so it alone is stored.
    ASSERT_EQ(stored.size(), 1);
    // The line was saved without a name; it is looked up by the code when the content is read.
    EXPECT_EQ(stored[0].name, QStringLiteral("螺丝"));
    EXPECT_EQ(KitService::SaveContent(MainConnection(), kPeriod, QStringLiteral("1"),
                                      {{QStringLiteral("01"), {}, QStringLiteral("1")}, {QStringLiteral("01"), {}, QStringLiteral("2")}})
                  .message,
              QStringLiteral("存在重复的商品编码01，请检查！"));
    double v = 0;
    // Texts that occur while a number is being typed; none of them is a quantity yet.
    for (const char *typing : {".", "-", "", "1e"})
        EXPECT_FALSE(KitService::ParseQuantity(QString::fromLatin1(typing), &v)) << typing;

    // A failure halfway keeps everything: the content's table is gone, so the kit stays too.
    main().run(QStringLiteral("drop table tb202301_TCnr"));
    TServiceResult r = KitService::Delete(MainConnection(), kPeriod, QStringLiteral("1"));
    EXPECT_EQ(r.status, TServiceResult::Failed);
    // The driver's words about the missing table go to the log, not to the user.
    EXPECT_EQ(r.message, QStringLiteral("删除套件时出错，套件没有删除：数据库执行出错（详细原因已记入日志）！"));
    // The kit's own row must survive although the delete fails on the content table, so the two
    // are one unit of work.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_TCda")), 1);
    // Saving content needs the dropped table as well and must report the failure instead of
    // passing.
    EXPECT_EQ(KitService::SaveContent(MainConnection(), kPeriod, QStringLiteral("1"), lines).status, TServiceResult::Failed);
}

MORVANE_DB_SUITE(CodedArchiveServices);

// An archive import the database cannot take says why in the user's words and keeps nothing.
class ArchiveImportFailures : public CodedArchiveServices {};

// Prepares the data and the workbook while the database still works, brings on the failure,
// imports, and then looks at what is left once the failure is undone.
TEST_P(ArchiveImportFailures, SaysWhyAndImportsNothing)
{
    const mvtest::TFailureRow &r = failureRow();
    // The one row that exists before the import, and the one that must be counted at the end.
    supplier(QStringLiteral("01"), QStringLiteral("旧"), 1, 1);
    QVariantList titles{QStringLiteral("供应商编码")};
    for (int c = 2; c <= 21; ++c)
        titles << QStringLiteral("x");
    QList<QVariantList> rows{titles};
    // More rows than the table's page has room for.
    for (int i = 10; i < 90; ++i)
        rows << QVariantList{QString::number(i), QStringLiteral("供应商%1").arg(i) + QString(30, QLatin1Char('z'))};
    const QString file = path(QStringLiteral("供应商.xlsx"));
    archivetest::writeWorkbook(file, rows);
    // Vacuum drops the free pages from the file. Otherwise the new rows could fit into them and a
    // full disk would not be noticed.
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral("vacuum"));
    // From here on writes fail, so all fixtures have to be in place before this line.
    makeFailure(main(), r);
    const TArchiveImportResult result = ImportArchiveFile(MainConnection(), file, SupplierService::ImportSpec(kPeriod, {2, 4, 6}), imCover);
    EXPECT_EQ(result.status, TArchiveImportResult::Failed);
    // A unit of work that lost its connection says that nothing was saved.
    const QString words = r.failure == mv::DbFailure::ConnectionLost ? LostConnectionNotSavedMessage() : mv::failureMessage(r.failure);
    EXPECT_TRUE(result.message.contains(words)) << result.message.toStdString();
    // The reason may stand anywhere in the message, but its end must tell the user that nothing
    // was imported.
    EXPECT_TRUE(result.message.endsWith(QStringLiteral("导入已取消，没有导入任何数据！")));
    // Comes before the count, which needs a database that works again.
    undoFailure(main());
    // On a server the result is read through a second connection, since the failure may have been
    // the loss of the main one. A file database is read through the main connection.
    std::unique_ptr<mv::Connection> other;
    if (kind() != mv::DbKind::Sqlite)
        other = openSecond(QStringLiteral("check"));
    EXPECT_EQ((other ? *other : main()).scalar(QStringLiteral("select count(*) from tb202301_gysda")).toInt(), 1);
}

MORVANE_DB_ROWS_BY_KIND(ArchiveImportFailures, mvtest::kFileFailureRows, mvtest::kServerFailureRows);

// A kit write the database cannot take says what was not done, then the failure in the
// user's words, and keeps nothing.
class KitWriteFailures : public CodedArchiveServices {};
// A kit's rows fit in the pages the file has, so a full disk does not show here.
const mvtest::TFailureRow kKitFileFailures[] = {{"read_only", mv::DbFailure::ReadOnly},
                                                {"read_only_folder", mv::DbFailure::ReadOnly, true}};

// Tries create, rename and delete under the same failure. Each message must open with what was not
// done in that step and close with the same reason.
TEST_P(KitWriteFailures, SayWhatWasNotDoneAndWhy)
{
    const mvtest::TFailureRow &r = failureRow();
    // Created before the failure, so that rename and delete have an existing kit to work on.
    ASSERT_TRUE(KitService::Create(MainConnection(), kPeriod, QStringLiteral("1"), QStringLiteral("五金")).ok());
    makeFailure(main(), r);
    const QString why = mv::failureMessage(r.failure);
    EXPECT_EQ(KitService::Create(MainConnection(), kPeriod, QStringLiteral("2"), QStringLiteral("x")).message,
              QStringLiteral("保存套件时出错，套件没有保存：") + why);
    EXPECT_EQ(KitService::Rename(MainConnection(), kPeriod, QStringLiteral("1"), QStringLiteral("y")).message,
              QStringLiteral("修改套件名称时出错，名称没有改变：") + why);
    EXPECT_EQ(KitService::Delete(MainConnection(), kPeriod, QStringLiteral("1")).message,
              QStringLiteral("删除套件时出错，套件没有删除：") + why);
    undoFailure(main());
    std::unique_ptr<mv::Connection> other;
    if (kind() != mv::DbKind::Sqlite)
        other = openSecond(QStringLiteral("check"));
    // The old name shows that the rename left no trace; the count of 1 below rules out both the
    // new kit and the delete.
    EXPECT_EQ((other ? *other : main()).scalar(QStringLiteral("select f_tcmc from tb202301_TCda")).toString(), QStringLiteral("五金"));
    EXPECT_EQ((other ? *other : main()).scalar(QStringLiteral("select count(*) from tb202301_TCda")).toInt(), 1);
}

MORVANE_DB_ROWS_BY_KIND(KitWriteFailures, kKitFileFailures, mvtest::kServerFailureRows);

} // namespace

namespace {

// The archive writes of the supplier, material, store-room and bank windows and the operator
// rights on a file database that cannot be written: each says so in the words of the failure,
// and keeps nothing.
class ArchiveWriteFailures : public CodedArchiveServices {};
const mvtest::TFailureRow kArchiveFileFailures[] = {{"read_only", mv::DbFailure::ReadOnly},
                                                    {"read_only_folder", mv::DbFailure::ReadOnly, true}};

// Stores one record for each archive, makes the file unwritable and then tries a write through
// each service. Valid input is used throughout, so a refusal by a rule cannot stand in for the
// database failure.
TEST_P(ArchiveWriteFailures, SayWhyInTheWordsOfTheFailure)
{
    // Takes the row from this table by the running test's parameter; the instantiation below
    // supplies one parameter for each row.
    const mvtest::TFailureRow &r = mvtest::currentRow(kArchiveFileFailures);
    SetSysParam(QStringLiteral("CLJB"), QStringLiteral("222"), main());
    supplier(QStringLiteral("01"), QStringLiteral("总"), 1, 1);
    auto material = [](const QString &code, const QString &name) {
        TMaterialInfo m;
        m.f_clbm = code;
        m.f_clmc = name;
        // Number fields are texts here, and each is given a zero so that the material has no blank
        // number.
        for (QString *number : {&m.f_clsl, &m.f_dwbl2, &m.f_dwbl3, &m.f_zhjj, &m.f_jhcb, &m.f_zgkc, &m.f_zdkc, &m.f_cllb, &m.f_bzq})
            *number = QStringLiteral("0");
        return m;
    };
    ASSERT_TRUE(MaterialService::Save(MainConnection(), kPeriod, material(QStringLiteral("01"), QStringLiteral("钢材")), {}).ok());
    {
        // The block ends the record object before the failure begins; it works on the shared data
        // module's dataset.
        TStoreRoom store(&CreatePOSDM()->POSelect, kPeriod);
        store.f_ckbm = QStringLiteral("01");
        store.f_ckmc = QStringLiteral("一号库");
        ASSERT_EQ(store.SaveRecord(), 1);
    }
    ASSERT_TRUE(DepartmentBankService::SaveAccounts(MainConnection(), kPeriod, QStringLiteral("01"),
                                                    {{QStringLiteral("工行"), QStringLiteral("9"), {}, {}}})
                    .ok());
    // Counts the rows of the four archives and of the operator rights, so one comparison covers
    // them all.
    auto state = [this] {
        QStringList all;
        for (const char *table : {"tb202301_gysda", "tb202301_clda", "tb202301_ckda", "tb202301_bmyhda"})
            all << QString::number(count(QStringLiteral("select count(*) from ") + QLatin1String(table)));
        all << QString::number(count(QStringLiteral("select count(*) from tbczyqx")));
        return all;
    };
    const QStringList before = state();
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral("vacuum"));

    makeFailure(main(), r);
    const QString why = mv::failureMessage(r.failure);
    TGoodsSupplierInfo supplierInfo;
    // A proper child of the existing 01, so that no code rule stops the save first.
    supplierInfo.f_gysbm = QStringLiteral("0101");
    supplierInfo.f_gysmc = QStringLiteral("分");
    supplierInfo.f_snw = QStringLiteral("0");
    supplierInfo.f_gyslx = QStringLiteral("0");
    // The message is the bare reason, without the sentence about what was not done that the kit
    // services put before it.
    EXPECT_EQ(SupplierService::Save(MainConnection(), kPeriod, supplierInfo).message, why);
    EXPECT_EQ(SupplierService::Delete(MainConnection(), kPeriod, QStringLiteral("01")).message, why);
    EXPECT_EQ(MaterialService::Save(MainConnection(), kPeriod, material(QStringLiteral("02"), QStringLiteral("木材")), {}).message, why);
    EXPECT_EQ(MaterialService::Delete(MainConnection(), kPeriod, QStringLiteral("01")).message, why);
    EXPECT_EQ(StoreRoomService::Delete(MainConnection(), kPeriod, QStringLiteral("01")).message, why);
    EXPECT_EQ(
        DepartmentBankService::DeleteAccount(MainConnection(), kPeriod, QStringLiteral("01"), QStringLiteral("工行"), QStringLiteral("9"))
            .message,
        why);
    EXPECT_EQ(OperatorAdmin::SaveRights(MainConnection(), QStringLiteral("ADMIN"), {QStringLiteral("数据备份")}).message, why);
    // The database is made usable again before the counts are compared with those taken earlier.
    undoFailure(main());
    EXPECT_EQ(state(), before);
}

// The parameter is the database kind, so SQLite is repeated once for each failure row; the row
// names keep the repeated values apart in test output.
INSTANTIATE_TEST_SUITE_P(Sqlite, ArchiveWriteFailures,
                         ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kArchiveFileFailures), mv::DbKind::Sqlite)),
                         ::mvtest::rowNames(kArchiveFileFailures));

// A material's rules are read under its save's own transaction: while another program holds
// the file's write lock, the save waits for its turn before it looks at the parent's
// business, and says the database is busy rather than answering from a look taken outside.
class MaterialSaveRules : public CodedArchiveServices {};

// Saves the same refused child twice. The first time the rule answers; the second time the file is
// locked, and the answer must be that the database is busy. Had the rule been checked before the
// transaction, the refusal would come back again.
TEST_P(MaterialSaveRules, TheBusinessCheckRunsInsideTheSave)
{
    SetSysParam(QStringLiteral("CLJB"), QStringLiteral("222"), main());
    TMaterialInfo m;
    m.f_clbm = QStringLiteral("01");
    m.f_clmc = QStringLiteral("钢材");
    for (QString *number : {&m.f_clsl, &m.f_dwbl2, &m.f_dwbl3, &m.f_zhjj, &m.f_jhcb, &m.f_zgkc, &m.f_zdkc, &m.f_cllb, &m.f_bzq})
        *number = QStringLiteral("0");
    // The parent is saved before it has any movements, so that the child below meets the business
    // rule and not a missing parent.
    ASSERT_TRUE(MaterialService::Save(MainConnection(), kPeriod, m, {}).ok());
    // The parent has stock movements: a code under it is refused.
    main().run(QStringLiteral("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_rksl,f_rkje) values('01','','01',1,10)"));
    m.f_clbm = QStringLiteral("0101");
    m.f_clmc = QStringLiteral("圆钢");
    EXPECT_EQ(MaterialService::Save(MainConnection(), kPeriod, m, {}).message, QStringLiteral("此材料已有业务发生，不能增加次级材料！"));

    // A second connection to the same file plays the other program.
    std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("holder"));
    mv::Transaction held(*other);
    // Changes no value, but as a write it makes the transaction hold SQLite's write lock. held is
    // declared after other, so it ends before its connection does.
    other->run(QStringLiteral("update tb202301_clda set f_clmc=f_clmc"));
    // Keeps the wait for the lock short; the lock is not released during the save, so waiting
    // longer would gain nothing.
    main().setWriteWait(std::chrono::milliseconds(100));
    const TServiceResult r = MaterialService::Save(MainConnection(), kPeriod, m, {});
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_EQ(r.message, mv::failureMessage(mv::DbFailure::Busy)) << r.message.toStdString();
}

// SQLite alone, because the test relies on one write lock for the whole file, while PostgreSQL
// locks by row.
INSTANTIATE_TEST_SUITE_P(Sqlite, MaterialSaveRules, ::testing::Values(mv::DbKind::Sqlite));

} // namespace
