// The department and supplier records: save, load, delete, the next code of a level, the
// parents' leaf flags and one level of the tree, on both database kinds.
#include "ArchiveTestSupport.h"

#include "cls_DepartmentArchives.h"
#include "cls_GoodsSupplierArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_SQLPublic.h"
#include "fun_ArchiveViews.h"
#include "fun_DepartmentBankService.h"
#include "fun_DepartmentService.h"
#include "res_ArchiveImages.h"

#include <QTreeWidget>

using archivetest::ArchiveDbTest;

namespace {

// Test fixture whose records come from dept() and supplier(), while rows are planted and read back
// with plain SQL through main(), so a mistake in a record class cannot hide behind that same
// class. The SQL names the tables of one period, tb202301_, so it has to match kPeriod.
class TreeRecords : public ArchiveDbTest {
protected:
    void SetUp() override
    {
        ArchiveDbTest::SetUp();
        // A fatal failure or a skip inside the base SetUp returns from that function only; without
        // this check the parameters would be written to a database that may not be there.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Each digit is the width of one code level. With "222" a department code grows as 01,
        // 0101, 010101, and suppliers get two such levels. The expected next codes and the
        // rejected codes below depend on these widths.
        SetSysParam(QStringLiteral("BMJB"), QStringLiteral("222"), main());
        SetSysParam(QStringLiteral("GYSJB"), QStringLiteral("22"), main());
    }
    // Inserts the row directly, bypassing SaveRecord, so a test can plant a code of the wrong
    // length or a leaf flag that contradicts the children. A leaf of 1 means no children, 0 means
    // it has some.
    void department(const QString &code, const QString &name, int level, int leaf)
    {
        main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_fzr,f_jb,f_mj) values(?,?,'',?,?)"),
                   {code, name, level, leaf});
    }
    std::unique_ptr<TDepartment> dept() { return std::make_unique<TDepartment>(&CreatePOSDM()->POSelect, kPeriod); }
    std::unique_ptr<TGoodsSupplier> supplier() { return std::make_unique<TGoodsSupplier>(&CreatePOSDM()->POSelect, kPeriod); }
    // Describes the direct children only, as text@image with a trailing + when the child has
    // children of its own. "02 乙@2+" is thus a node with image 2 that can be expanded; a
    // placeholder is enough to earn the +.
    static QStringList children(QTreeWidgetItem *node)
    {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0) + QLatin1Char('@') + QString::number(TreeNodeImage(node->child(i)))
                         + (node->child(i)->childCount() ? QStringLiteral("+") : QString());
        return texts;
    }
};

// SaveRecord returns 1 when it inserted and 2 when it updated. The same object is saved again
// under the same code, so the second call must find the row of the first.
TEST_P(TreeRecords, DepartmentSaveInsertsALeafAndUpdatesOnlyNameAndPerson)
{
    auto d = dept();
    d->f_bmbm = QStringLiteral("01");
    d->f_bmmc = QStringLiteral("生产部");
    d->f_fzr = QStringLiteral("张三");
    d->f_jb = QStringLiteral("1");
    EXPECT_EQ(d->SaveRecord(), 1);
    // Sets the flag away from the leaf value behind the record's back, so the 0 expected below
    // proves that the update left the column alone.
    main().run(QStringLiteral("update tb202301_bmda set f_mj=0"));
    d->f_bmmc = QStringLiteral("制造部");
    d->f_fzr = QStringLiteral("李四");
    d->f_jb = QStringLiteral("3");
    EXPECT_EQ(d->SaveRecord(), 2);
    // A null in any of the four columns would make the whole concatenation null, so this also
    // checks that each is filled. The level is still 1 although 3 was in the record at the second
    // save.
    EXPECT_EQ(text(QStringLiteral("select f_bmmc||'/'||f_fzr||'/'||f_jb||'/'||f_mj from tb202301_bmda")),
              QStringLiteral("制造部/李四/1/0"));

    auto loaded = dept();
    loaded->f_bmbm = QStringLiteral("01");
    ASSERT_EQ(loaded->LoadRecord(), 1);
    // The closing "10" is level 1 followed by leaf flag 0.
    EXPECT_EQ(loaded->f_bmmc + loaded->f_fzr + loaded->f_jb + loaded->f_mj, QStringLiteral("制造部李四10"));
    loaded->f_bmbm = QStringLiteral("09");
    EXPECT_EQ(loaded->LoadRecord(), 0);
    // A value with a quote is stored as typed.
    d->f_bmmc = QStringLiteral("O'Neil部");
    EXPECT_EQ(d->SaveRecord(), 2);
    EXPECT_EQ(text(QStringLiteral("select f_bmmc from tb202301_bmda")), QStringLiteral("O'Neil部"));
    EXPECT_TRUE(d->DeleteRecord());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmda")), 0);
}

TEST_P(TreeRecords, NextCodeOfALevelAndTheUsedUpLevel)
{
    department(QStringLiteral("01"), QStringLiteral("甲"), 1, 0);
    const struct {
        const char *parent;
        int level;
        const char *existing; // a code added before asking, empty for none
        // The rows added by one case stay for the next, so the order matters. After 0107 the next
        // code is 0108, which shows that the gap from 0101 is not filled; after 0199 two digits
        // are used up and the result is empty. Parent 02 has no row of its own and still yields
        // 0201.
        const char *next;
    } cases[] = {{"", 1, "", "02"}, {"01", 2, "", "0101"}, {"01", 2, "0107", "0108"}, {"01", 2, "0199", ""}, {"02", 2, "", "0201"}};
    for (const auto &c : cases) {
        if (*c.existing)
            department(QString::fromLatin1(c.existing), QStringLiteral("乙"), c.level, 1);
        auto d = dept();
        d->f_jb = QString::number(c.level);
        EXPECT_EQ(d->GetNextCode(QString::fromLatin1(c.parent), 2), QString::fromLatin1(c.next)) << c.parent << " " << c.existing;
    }
}

// No child row exists in either call, so the flag follows the argument and not a count: true, for
// a parent with children, stores 0, and false stores 1.
TEST_P(TreeRecords, ParentLeafFlagFollowsItsChildren)
{
    department(QStringLiteral("01"), QStringLiteral("甲"), 1, 1);
    auto d = dept();
    d->UpdateParentLeafFlag(QStringLiteral("01"), true);
    EXPECT_EQ(text(QStringLiteral("select f_mj from tb202301_bmda")), QStringLiteral("0"));
    d->UpdateParentLeafFlag(QStringLiteral("01"), false);
    EXPECT_EQ(text(QStringLiteral("select f_mj from tb202301_bmda")), QStringLiteral("1"));
}

// A level as the archive windows show it under a node.
void showLevel(TTreeDocuments &record, QTreeWidget *tree, QTreeWidgetItem *node, int level)
{
    // The record's shape carries what differs between departments and suppliers: the label for the
    // code and whether the node is emptied before it is filled.
    ShowTreeLevel(tree, node, record.ReadLevel(level, TreeNodeCode(node)), record.shape().codeLabel, record.shape().clearOnFill);
}

TEST_P(TreeRecords, DepartmentLevelFillsWithPlaceholdersAndReportsABadCodeOnce)
{
    department(QStringLiteral("01"), QStringLiteral("甲"), 1, 1);
    department(QStringLiteral("02"), QStringLiteral("乙"), 1, 1);
    department(QStringLiteral("0201"), QStringLiteral("乙一"), 2, 1);
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("所有部门")});
    showLevel(*dept(), &tree, root, 1);
    // The probe of the next level tells branches, whatever the stored leaf flag says.
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("01 甲@4"), QStringLiteral("02 乙@2+")}));
    EXPECT_TRUE(root->isExpanded());
    // Three characters do not fit the two of level 1, so this row must be reported and left out.
    // 04 sorts after it and shows that the fill carries on past a bad row.
    department(QStringLiteral("031"), QStringLiteral("丙"), 1, 1);
    department(QStringLiteral("04"), QStringLiteral("丁"), 1, 1);
    // The script has to exist before the level is shown, because the message about 031 waits for
    // an answer.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    showLevel(*dept(), &tree, root, 1);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("部门编码：031不符合编码级别定义，请检查！")});
    // Three nodes and not five: the second fill replaced the nodes of the first.
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("01 甲@4"), QStringLiteral("02 乙@2+"), QStringLiteral("04 丁@4")}));
}

TEST_P(TreeRecords, SupplierSaveChangesEveryDescriptiveFieldButNotTheLevel)
{
    auto s = supplier();
    // Pointers to the fields let one loop fill and check them all. The order must match that of
    // the read array below, since both are compared by index.
    QString *const fields[] = {&s->f_gysmc, &s->f_zjf, &s->f_gyslb, &s->f_Zczj, &s->f_zxcl,  &s->f_yzbm,
                               &s->f_dz,    &s->f_dh,  &s->f_cz,    &s->f_http, &s->f_email, &s->f_khh,
                               &s->f_zh,    &s->f_sh,  &s->f_fr,    &s->f_lxr,  &s->f_snw,   &s->f_gyslx};
    s->f_gysbm = QStringLiteral("01");
    s->f_jb = QStringLiteral("1");
    // Every field gets its own value, v0 to v17, so two columns swapped in the SQL would show up.
    for (int i = 0; i < 18; ++i)
        *fields[i] = QStringLiteral("v%1").arg(i);
    EXPECT_EQ(s->SaveRecord(), 1);
    main().run(QStringLiteral("update tb202301_gysda set f_mj=0"));
    for (int i = 0; i < 18; ++i)
        *fields[i] = QStringLiteral("w%1").arg(i);
    s->f_jb = QStringLiteral("2");
    EXPECT_EQ(s->SaveRecord(), 2);
    auto loaded = supplier();
    loaded->f_gysbm = QStringLiteral("01");
    ASSERT_EQ(loaded->LoadRecord(), 1);
    QString *const read[] = {&loaded->f_gysmc, &loaded->f_zjf, &loaded->f_gyslb, &loaded->f_Zczj, &loaded->f_zxcl,  &loaded->f_yzbm,
                             &loaded->f_dz,    &loaded->f_dh,  &loaded->f_cz,    &loaded->f_http, &loaded->f_email, &loaded->f_khh,
                             &loaded->f_zh,    &loaded->f_sh,  &loaded->f_fr,    &loaded->f_lxr,  &loaded->f_snw,   &loaded->f_gyslx};
    for (int i = 0; i < 18; ++i)
        EXPECT_EQ(*read[i], QStringLiteral("w%1").arg(i)) << i;
    // Level 1 and flag 0: the update ignored the 2 in f_jb and kept the flag set by the SQL above.
    EXPECT_EQ(loaded->f_jb + loaded->f_mj, QStringLiteral("10"));
    EXPECT_TRUE(loaded->DeleteRecord());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_gysda")), 0);
}

TEST_P(TreeRecords, SupplierLevelStandsInAscendingOrderAndTrustsItsLeafFlag)
{
    // Inserted out of order, so the ascending order expected below must come from reading the
    // level. Only 02 gets flag 0.
    for (const char *code : {"03", "01", "02"})
        main().run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values(?,?,1,?)"),
                   {QString::fromLatin1(code), QStringLiteral("商") + QString::fromLatin1(code),
                    QString::fromLatin1(code) == QLatin1String("02") ? 0 : 1});
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("所有供应商")});
    showLevel(*supplier(), &tree, root, 1);
    // 02 has no children but its flag says it has: it shows as expandable.
    EXPECT_EQ(children(root), (QStringList{QStringLiteral("01 商01@4"), QStringLiteral("02 商02@2+"), QStringLiteral("03 商03@4")}));
    // Expanding it loads an empty level under the placeholder the caller removed.
    QTreeWidgetItem *branch = root->child(1);
    // takeChild detaches the item and hands over its ownership, so it has to be deleted here.
    delete branch->takeChild(0);
    showLevel(*supplier(), &tree, branch, 2);
    EXPECT_EQ(branch->childCount(), 0);
    auto s = supplier();
    s->f_jb = QStringLiteral("2");
    EXPECT_EQ(s->GetNextCode(QStringLiteral("02"), 2), QStringLiteral("0201"));
}

TEST_P(TreeRecords, DepartmentServiceDecidesByQueriesAndWritesTheParentFlagWithTheRow)
{
    department(QStringLiteral("01"), QStringLiteral("甲"), 1, 1);
    const QString flagOf01 = QStringLiteral("select f_mj from tb202301_bmda where f_bmbm='01'");
    // A parent whose flag cannot be written keeps the new row out as well.
    if (kind() == mv::DbKind::Sqlite) {
        // The trigger fails every update of the table but lets inserts through, so only the write
        // of the parent's flag breaks. Raise(abort) undoes just that statement and leaves the
        // transaction open, so undoing the insert is up to the service.
        main().run(QStringLiteral("create trigger refuse before update on tb202301_bmda begin select raise(abort, 'refused'); end"));
    } else {
        // PostgreSQL triggers call a function, which must be created first. Its body is a quoted
        // string, hence the doubled quotes inside.
        main().run(
            QStringLiteral("create function refuse_update() returns trigger language plpgsql as 'begin raise exception ''refused''; end'"));
        main().run(QStringLiteral("create trigger refuse before update on tb202301_bmda for each row execute function refuse_update()"));
    }
    TServiceResult r = DepartmentService::Save(MainConnection(), kPeriod, {QStringLiteral("0101"), QStringLiteral("子"), QString()});
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_EQ(r.message, QStringLiteral("保存部门信息的过程中，出现异常错误。"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_bmda")), 1);
    // A transaction left open by the failed save would swallow the statements that follow.
    EXPECT_FALSE(main().inTransaction());
    // PostgreSQL needs the table name to drop a trigger, while SQLite does not accept it. With the
    // trigger still in place the next save would fail too.
    main().run(QStringLiteral("drop trigger refuse") + (kind() == mv::DbKind::Sqlite ? QString() : QStringLiteral(" on tb202301_bmda")));

    r = DepartmentService::Save(MainConnection(), kPeriod, {QStringLiteral("0101"), QStringLiteral("子"), QString()});
    EXPECT_EQ(r.saved, 1);
    EXPECT_EQ(text(flagOf01), QStringLiteral("0"));
    // 030101 has a valid length, but its parent 0301 has no row; 0 is shorter than the first
    // level.
    const struct {
        const char *code;
        const char *refusal;
    } refused[] = {{"030101", "输入部门编码的上级编码不存在！\r\n无法保存！"}, {"0", "输入的部门编码不符合编码级别定义！"}};
    for (const auto &c : refused) {
        r = DepartmentService::Save(MainConnection(), kPeriod, {QString::fromLatin1(c.code), QStringLiteral("新"), QString()});
        EXPECT_EQ(r.status, TServiceResult::Refused) << c.code;
        EXPECT_EQ(r.message, QString::fromUtf8(c.refusal)) << c.code;
    }

    EXPECT_EQ(DepartmentService::DeleteRefusal(MainConnection(), kPeriod, QStringLiteral("01")),
              QStringLiteral("此部门存在分类部门！\r\n此部门无法删除！"));
    // Delete makes the same check itself, so a caller that skips DeleteRefusal is still turned
    // down.
    EXPECT_EQ(DepartmentService::Delete(MainConnection(), kPeriod, QStringLiteral("01")).status, TServiceResult::Refused);
    EXPECT_TRUE(DepartmentService::Delete(MainConnection(), kPeriod, QStringLiteral("0101")).ok());
    // Its last child gone, the parent is a leaf again.
    EXPECT_EQ(text(flagOf01), QStringLiteral("1"));
    EXPECT_TRUE(DepartmentService::DeleteRefusal(MainConnection(), kPeriod, QStringLiteral("01")).isEmpty());
}

TEST_P(TreeRecords, BankAccountsAreWrittenBackAsOneListAndRemovedOneByOne)
{
    using namespace DepartmentBankService;
    const QList<TBankAccount> typed = {{QStringLiteral("工行"), QStringLiteral("9"), QStringLiteral("1"), QStringLiteral("北京")},
                                       {QStringLiteral("农行"), QString(), QString(), QString()}, // no account: not stored
                                       {QStringLiteral("工行"), QStringLiteral("1"), QString(), QString()}};
    ASSERT_TRUE(SaveAccounts(MainConnection(), kPeriod, QStringLiteral("01"), typed).ok());
    // A second department's account, there to show at the end that deleting from 01 leaves 02
    // untouched.
    ASSERT_TRUE(
        SaveAccounts(MainConnection(), kPeriod, QStringLiteral("02"), {{QStringLiteral("建行"), QStringLiteral("5"), QString(), QString()}})
            .ok());
    QList<TBankAccount> stored = Accounts(MainConnection(), kPeriod, QStringLiteral("01"));
    // Must be an ASSERT, as the indexing below would run past a shorter list.
    ASSERT_EQ(stored.size(), 2);
    // Number 1 was typed last but comes back first, so the list is not in typing order; the 北京
    // address belongs to number 9, now at index 1.
    EXPECT_EQ(stored[0].account, QStringLiteral("1"));
    EXPECT_EQ(stored[1].address, QStringLiteral("北京"));
    // The same bank and number twice is a duplicate; the entry itself is not.
    EXPECT_TRUE(IsDuplicate(stored, 1, QStringLiteral("工行"), QStringLiteral("1")));
    // Index 0 is 工行 with number 1 itself, so it is passed over; asked for index 1, the same pair
    // is found at 0.
    EXPECT_FALSE(IsDuplicate(stored, 0, QStringLiteral("工行"), QStringLiteral("1")));
    ASSERT_TRUE(DeleteAccount(MainConnection(), kPeriod, QStringLiteral("01"), QStringLiteral("工行"), QStringLiteral("9")).ok());
    EXPECT_EQ(Accounts(MainConnection(), kPeriod, QStringLiteral("01")).size(), 1);
    EXPECT_EQ(Accounts(MainConnection(), kPeriod, QStringLiteral("02")).size(), 1);
}

// TEST_P only defines the tests; they run once the suite is instantiated with its database kinds.
MORVANE_DB_SUITE(TreeRecords);

} // namespace
