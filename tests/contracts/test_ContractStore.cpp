// The rules of contracts on both database kinds: new contracts and their header, the edit
// claim with its forced take-over, the lock, deletion and saving; two desktops follow the
// two-operator sequence step by step.
#include "ContractTestSupport.h"

#include "ContractStore.h"

using namespace dorvell;

namespace {

// Each test starts with one contract type and one template under it. Their ids are held in type
// and steel, and the tests change or read the rows directly through conn() when the store alone
// could not bring about a state.
class ContractStoreTest : public contracttest::ContractDbTest {
protected:
    void SetUp() override
    {
        ContractDbTest::SetUp();
        // A skip or fatal failure in the base SetUp just returns here, so without this test the
        // inserts below would still run on a database that may not be ready.
        if (IsSkipped() || HasFatalFailure())
            return;
        type = addType(QStringLiteral("购销"));
        steel = addTemplate(type, QStringLiteral("钢材"));
    }
    // Builds a new store for each call on the shared connection, so whatever one call leaves for
    // the next has to be in the database.
    ContractStore store() { return ContractStore(conn()); }
    QVariant column(const QString &sql, const QVariantList &values = {}) { return conn().scalar(sql, values); }
    qint64 type = 0, steel = 0;
};

} // namespace

TEST_P(ContractStoreTest, ANewContractCopiesItsTemplateInOneStep)
{
    // Empties the paper fields to show the defaults a new contract gets. The stored sizes are
    // multiplied by 567 and rounded: the margin 2.5 gives 1417.5, so 1418, and the default page
    // 12242 by 15842 matches 21.59 by 27.94.
    conn().run(QStringLiteral("update tb_Template set t_PaperOrientation = null, t_PaperWidth = null, "
                              "t_PaperHeight = null, t_LeftMargin = 2.5, t_Template = ? where t_pkid = ?"),
               {QByteArray("{\\rtf1 body}"), steel});
    // The blanks around the name must be trimmed, and its apostrophe must reach the row as plain
    // data without ending an SQL string.
    const IdResult made = store().NewContract(steel, QStringLiteral("钢材"), QStringLiteral(" O'Brien "), QStringLiteral("乙方"),
                                              QStringLiteral("20240315"));
    ASSERT_TRUE(made.ok) << made.message.toStdString();
    const ContractRecord c = store().LoadContract(made.id);
    EXPECT_EQ(c.partyA, QStringLiteral("O'Brien"));
    EXPECT_EQ(c.templateName, QStringLiteral("钢材"));
    EXPECT_EQ(c.page, (PageSettings{0, 12242, 15842, 1418, 0, 0, 0}));
    EXPECT_EQ(c.body, QByteArray("{\\rtf1 body}"));
    EXPECT_FALSE(c.locked || c.beingEdited);

    const qint64 other = addTemplate(type, QStringLiteral("木材"));
    // The field number points at the input to correct: 1 the name, 2 party A, 3 party B. The last
    // row repeats the parties and date of the contract made above, under another template and with
    // a trailing blank. It is still a duplicate, so the template does not count and the comparison
    // uses trimmed names.
    const struct {
        QString name, a, b;
        QString message;
        int field;
    } refused[] = {{QStringLiteral(" "), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("合同名称不能为空。"), 1},
                   {QStringLiteral("木材"), QStringLiteral(" "), QStringLiteral("乙"), QStringLiteral("甲方名称不能为空。"), 2},
                   {QStringLiteral("木材"), QStringLiteral("甲"), QString(), QStringLiteral("乙方名称不能为空。"), 3},
                   {QStringLiteral("木材"), QStringLiteral("O'Brien"), QStringLiteral("乙方 "), QStringLiteral("这份合同已经存在。"), 2}};
    for (const auto &r : refused) {
        const IdResult result = store().NewContract(other, r.name, r.a, r.b, QStringLiteral("20240315"));
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.message, r.message);
        EXPECT_EQ(result.field, r.field);
    }
    // With its template gone, no correction of the input can help, so the result asks for the
    // dialog to be closed. The count of 1 then shows that none of the five refusals left a row.
    conn().run(QStringLiteral("delete from tb_Template where t_pkid = ?"), {other});
    const IdResult gone = store().NewContract(other, QStringLiteral("木材"), QStringLiteral("甲"), QStringLiteral("乙"),
                                              QStringLiteral("20240101"));
    EXPECT_TRUE(gone.closeDialog);
    EXPECT_EQ(gone.message, QStringLiteral("木材\n的模板已经被删除，请刷新后再试。"));
    EXPECT_EQ(column(QStringLiteral("select count(*) from tb_Contract")).toInt(), 1);
}

TEST_P(ContractStoreTest, AFailedNewContractLeavesNoRowAndTheRetryWorks)
{
    // The trigger fires after the insert, so the failure comes when the row is already written and
    // has to be undone. PostgreSQL needs a function for the trigger body, while SQLite takes it
    // inline.
    if (kind() == mv::DbKind::Sqlite) {
        conn().run(QStringLiteral("create trigger refuse after insert on tb_Contract "
                                  "begin select raise(abort, 'refused by the test'); end"));
    } else {
        conn().run(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                                  "$$ begin raise exception 'refused by the test'; end $$"));
        conn().run(QStringLiteral("create trigger refuse after insert on tb_Contract for each row execute function refuse()"));
    }
    const IdResult failed = store().NewContract(steel, QStringLiteral("钢材"), QStringLiteral("甲"), QStringLiteral("乙"),
                                                QStringLiteral("20240101"));
    EXPECT_FALSE(failed.ok);
    EXPECT_TRUE(failed.message.startsWith(QStringLiteral("合同添加失败。"))) << failed.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("select count(*) from tb_Contract")).toInt(), 0);
    conn().run(kind() == mv::DbKind::Sqlite ? QStringLiteral("drop trigger refuse") : QStringLiteral("drop trigger refuse on tb_Contract"));
    // The retry uses the same connection. PostgreSQL refuses further statements in a failed
    // transaction until it is rolled back, so success here also shows that the failed attempt was
    // ended properly.
    EXPECT_TRUE(
        store().NewContract(steel, QStringLiteral("钢材"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101")).ok);
}

TEST_P(ContractStoreTest, TheHeaderChangesOnlyUnderTheClaimAndGivesItUp)
{
    const qint64 c = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    // A second contract with the same parties, differing only in its date, gives the later call
    // something to collide with.
    addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240202"));
    // Nobody holds the claim yet, so even unchanged values are refused, and disableOk reports that
    // trying again from this dialog is pointless.
    HeaderResult r = store().ChangeHeader(c, QStringLiteral("A"), QStringLiteral("钢材"), QStringLiteral("甲"), QStringLiteral("乙"),
                                          QStringLiteral("20240101"));
    EXPECT_EQ(r.message, QStringLiteral("合同已被其他用户编辑保存。"));
    EXPECT_TRUE(r.disableOk);
    ASSERT_TRUE(store().TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("node")).taken);
    // Moving the date to 20240202 would make this contract equal to the second one. The claim
    // stays with A and disableOk stays false, because another date or name can still succeed.
    r = store().ChangeHeader(c, QStringLiteral("A"), QStringLiteral("钢材"), QStringLiteral("甲"), QStringLiteral("乙"),
                             QStringLiteral("20240202"));
    EXPECT_EQ(r.message, QStringLiteral("这份合同已经存在。"));
    EXPECT_FALSE(r.disableOk);
    r = store().ChangeHeader(c, QStringLiteral("B"), QStringLiteral("钢材"), QStringLiteral("甲"), QStringLiteral("乙"),
                             QStringLiteral("20240101"));
    EXPECT_EQ(r.message, QStringLiteral("合同正在被A编辑,无法保存。"));
    // This succeeds for the holder: the names are trimmed, the apostrophe is kept, and the same
    // call clears both the edit flag and the operator's name.
    r = store().ChangeHeader(c, QStringLiteral("A"), QStringLiteral("钢材"), QStringLiteral("甲'"), QStringLiteral(" 乙 "),
                             QStringLiteral("20240101"));
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    const ContractRecord after = store().LoadContract(c);
    EXPECT_EQ(after.partyA, QStringLiteral("甲'"));
    EXPECT_EQ(after.partyB, QStringLiteral("乙"));
    EXPECT_FALSE(after.beingEdited);
    EXPECT_TRUE(after.editPerson.isEmpty());
}

// The two-operator sequence, each operator on a desktop of its own.
TEST_P(ContractStoreTest, TwoOperatorsFollowTheClaimStepByStep)
{
    const qint64 c = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    // The second desktop has a connection of its own, so b sees what a did only through the
    // database.
    std::unique_ptr<mv::Connection> second = openSecond(QStringLiteral("desktopB"));
    ContractStore a(conn());
    ContractStore b(*second);
    const PageSettings page;
    ASSERT_TRUE(a.TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("n")).taken);
    ClaimResult bClaim = b.TakeEditClaim(c, QStringLiteral("B"), QStringLiteral("n"));
    EXPECT_FALSE(bClaim.taken);
    EXPECT_EQ(bClaim.question, QStringLiteral("合同正在被A编辑,无法修改，请稍后再试。\n您要强行解开吗"));
    // A forced claim names the holder the operator was shown in the question, so it takes over
    // from that person and from nobody else.
    bClaim = b.TakeEditClaim(c, QStringLiteral("B"), QStringLiteral("n"), true, bClaim.holder);
    ASSERT_TRUE(bClaim.taken);

    EXPECT_EQ(a.SaveContract(c, QStringLiteral("A"), page, "{\\rtf1 A}").message,
              QStringLiteral("合同正在被B编辑,无法保存。请选择其他方式保存"));
    // Releasing is tied to the operator's name: A lost the claim to B, so this call must leave B's
    // claim in place.
    a.ReleaseEditClaim(c, QStringLiteral("A"));
    EXPECT_EQ(b.LoadContract(c).editPerson, QStringLiteral("B"));
    ASSERT_TRUE(b.SaveContract(c, QStringLiteral("B"), page, "{\\rtf1 B}").ok);
    b.ReleaseEditClaim(c, QStringLiteral("B"));
    // After B's release the contract has no holder. A's save is still refused, as it would
    // overwrite B's text, and the message now speaks of a finished edit instead of a running one.
    EXPECT_EQ(a.SaveContract(c, QStringLiteral("A"), page, "{\\rtf1 A}").message,
              QStringLiteral("合同已被其他用户编辑保存。请选择其他方式保存"));
    const ContractRecord end = a.LoadContract(c);
    EXPECT_EQ(end.body, QByteArray("{\\rtf1 B}"));
    EXPECT_FALSE(end.beingEdited);

    // A force whose holder changed meanwhile asks again, naming the new holder.
    ASSERT_TRUE(a.TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("n")).taken);
    // B expects to displace C while A is the holder, so the force fails and returns A for the next
    // question.
    const ClaimResult stale = b.TakeEditClaim(c, QStringLiteral("B"), QStringLiteral("n"), true, QStringLiteral("C"));
    EXPECT_FALSE(stale.taken);
    EXPECT_EQ(stale.holder, QStringLiteral("A"));
}

TEST_P(ContractStoreTest, LockClaimAndDeleteRefuseEachOther)
{
    const qint64 c = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    ASSERT_TRUE(store().TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("n")).taken);
    // A refused lock reports the button as neither pressed nor enabled, so the window can show the
    // state without asking again.
    LockResult lock = store().SetContractLock(c, true);
    EXPECT_EQ(lock.message, QStringLiteral("合同正在被A编辑,无法锁定，请稍后再试。"));
    EXPECT_FALSE(lock.pressed || lock.enabled);
    EXPECT_EQ(store().DeleteContract(c).message, QStringLiteral("合同正在被A编辑，无法删除。"));
    store().ReleaseEditClaim(c, QStringLiteral("A"));
    lock = store().SetContractLock(c, true);
    ASSERT_TRUE(lock.ok);
    EXPECT_TRUE(lock.pressed);
    EXPECT_EQ(store().TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("甲--乙")).message,
              QStringLiteral("合同甲--乙已被锁定,无法修改，请先解除锁定或刷新后再试。"));
    EXPECT_EQ(store().DeleteContract(c).message, QStringLiteral("合同已被锁定，请先解除锁定或刷新后再试。"));
    // The store refuses a lock under a claim and a claim under a lock, so this double state is set
    // by SQL. A is the holder here, which leaves the lock as the reason for the refusal.
    conn().run(QStringLiteral("update tb_Contract set c_BeingEdit = '1', c_EditPerson = 'A'"));
    EXPECT_EQ(store().SaveContract(c, QStringLiteral("A"), PageSettings{}, "x").message,
              QStringLiteral("合同已被其他用户锁定，请选择其他方式保存。"))
        << "the lock is tested before the claim";
    // Both the claim and the lock must be gone before the deletion below can succeed.
    conn().run(QStringLiteral("update tb_Contract set c_BeingEdit = '0', c_EditPerson = ''"));
    ASSERT_TRUE(store().SetContractLock(c, false).ok);
    EXPECT_TRUE(store().DeleteContract(c).ok);
    // From here on the row no longer exists, and deleting, locking and claiming each answer with a
    // message of their own.
    EXPECT_EQ(store().DeleteContract(c).message, QStringLiteral("合同可能已被其他用户删除，请刷新后再试。"));
    EXPECT_EQ(store().SetContractLock(c, true).message, QStringLiteral("访问出错，请刷新后再试。"));
    EXPECT_EQ(store().TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("n")).message, QStringLiteral("无法修改合同，请刷新后再试。"));
}

TEST_P(ContractStoreTest, SavingKeepsTheOrientationAndWritesTwoDecimals)
{
    const qint64 c = addContract(steel, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    ASSERT_TRUE(store().TakeEditClaim(c, QStringLiteral("A"), QStringLiteral("n")).taken);
    // The orientation 7 must come back as 7, unscaled. The sizes are divided by 567 and rounded to
    // two decimals: 12242 gives 21.5908, stored as 21.59, and 1418 gives 2.5009, stored as 2.5.
    const PageSettings page{7, 12242, 15842, 1418, 0, 0, 0};
    ASSERT_TRUE(store().SaveContract(c, QStringLiteral("A"), page, "{\\rtf1 x}").ok);
    EXPECT_EQ(column(QStringLiteral("select c_PaperOrientation from tb_Contract")).toInt(), 7);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("select c_LeftMargin from tb_Contract")).toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(column(QStringLiteral("select c_PaperWidth from tb_Contract")).toDouble(), 21.59);
}

// GoogleTest runs a TEST_P body once per parameter of an instantiated suite, and inside a body
// kind() tells which database the run is on.
MORVANE_DB_SUITE(ContractStoreTest);
