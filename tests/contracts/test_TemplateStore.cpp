// The rules of contract types and templates on both database kinds: names, duplicates,
// deletion refusals, the template lock and saving, with two desktops on one database.
#include "ContractTestSupport.h"

#include "ContractStore.h"

using namespace dorvell;

namespace {

// Each call of store() builds a new ContractStore on the test's connection, so a result can't come
// from something an earlier store object remembered. column() reads the tables directly, which
// checks what was written rather than what the store reports.
class TemplateStoreTest : public contracttest::ContractDbTest {
protected:
    ContractStore store() { return ContractStore(conn()); }
    QVariant column(const QString &sql, const QVariantList &values = {}) { return conn().scalar(sql, values); }
};

} // namespace

TEST_P(TemplateStoreTest, TypesAreAddedRenamedAndDeletedUnderTheirRules)
{
    const IdResult added = store().AddType(QStringLiteral("  购销  "));
    ASSERT_TRUE(added.ok) << added.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("select ct_ContractTypeName from tb_ContractType where ct_pkid = ?"), {added.id}),
              QStringLiteral("购销"));
    // Both refusals depend on trimming: three spaces become an empty name, and "购销 " becomes the
    // name added above.
    const struct {
        QString name;
        QString message;
    } refused[] = {{QStringLiteral("   "), QStringLiteral("类别名称没有输入。")},
                   {QStringLiteral("购销 "), QStringLiteral("类别名称已经存在,请重新命名。")}};
    for (const auto &c : refused) {
        const IdResult r = store().AddType(c.name);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
    }
    // The apostrophe would end a quoted SQL string early, so the name has to reach the database as
    // a value and come back as typed.
    const IdResult quoted = store().AddType(QStringLiteral("O'Neil 租赁"));
    ASSERT_TRUE(quoted.ok) << quoted.message.toStdString();
    EXPECT_EQ(column(QStringLiteral("select ct_ContractTypeName from tb_ContractType where ct_pkid = ?"), {quoted.id}),
              QStringLiteral("O'Neil 租赁"));

    // The duplicate check has to leave out the row being renamed, or saving a type under an
    // unchanged name would be refused.
    EXPECT_TRUE(store().RenameType(added.id, QStringLiteral("购销")).ok) << "its own name";
    // This differs from "O'Neil 租赁" in letter case alone and still clashes, so both database kinds
    // have to compare names without regard to case.
    const StoreResult clash = store().RenameType(added.id, QStringLiteral("o'neil 租赁"));
    EXPECT_EQ(clash.message, QStringLiteral("类别名称已经存在,请重新命名。"));
    EXPECT_TRUE(store().RenameType(added.id, QStringLiteral("买卖")).ok);

    // This template is what makes the type undeletable below; the other type has none and can go,
    // which leaves a count of 1.
    store().AddTemplate(added.id, QStringLiteral("买卖"), QStringLiteral("钢材"));
    const StoreResult busy = store().DeleteType(added.id, QStringLiteral("买卖"));
    EXPECT_FALSE(busy.ok);
    EXPECT_EQ(busy.message, QStringLiteral("模板库里还有买卖的模板，不能删除分类。"));
    EXPECT_TRUE(store().DeleteType(quoted.id, QStringLiteral("O'Neil 租赁")).ok);
    EXPECT_EQ(column(QStringLiteral("select count(*) from tb_ContractType")).toInt(), 1);
}

TEST_P(TemplateStoreTest, TemplatesStartWithTheDefaultPageAndKeepTheirNamesUnique)
{
    const qint64 sales = addType(QStringLiteral("购销"));
    const qint64 rent = addType(QStringLiteral("租赁"));
    const IdResult t = store().AddTemplate(sales, QStringLiteral("购销"), QStringLiteral(" 钢材'A' "));
    ASSERT_TRUE(t.ok) << t.message.toStdString();
    const TemplateRecord r = store().LoadTemplate(t.id);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.name, QStringLiteral("钢材'A'"));
    // The default page is upright, 12242 by 15842 twips, with zero margins. At 567 twips to the
    // centimetre that is 21.59 by 27.94 cm.
    EXPECT_EQ(r.page, (PageSettings{0, 12242, 15842, 0, 0, 0, 0}));
    EXPECT_TRUE(r.body.isEmpty());
    EXPECT_TRUE(r.lockedPerson.isEmpty());

    // Both the type and the case of the last letter differ from the first template, and the name
    // is still taken.
    const IdResult again = store().AddTemplate(rent, QStringLiteral("租赁"), QStringLiteral("钢材'a'"));
    EXPECT_EQ(again.message, QStringLiteral("模板名称重复，请重新命名。")) << "unique among all types";
    EXPECT_EQ(store().AddTemplate(rent, QStringLiteral("租赁"), QStringLiteral(" ")).message, QStringLiteral("模板名称不能为空。"));
    // The type is removed behind the store's back, as another desktop could do it. The name "房屋"
    // is new, so the missing type is the sole ground for refusing, and closeDialog tells the
    // caller that trying again in the same dialog is pointless.
    conn().run(QStringLiteral("delete from tb_ContractType where ct_pkid = ?"), {rent});
    const IdResult gone = store().AddTemplate(rent, QStringLiteral("租赁"), QStringLiteral("房屋"));
    EXPECT_TRUE(gone.closeDialog);
    EXPECT_EQ(gone.message, QStringLiteral("租赁\n类已经被删除，请刷新后再试。"));

    addContract(t.id, QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20240101"));
    EXPECT_EQ(store().DeleteTemplate(t.id, QStringLiteral("钢材'A'")).message, QStringLiteral("合同库里还有钢材'A'的合同，不能删除模板。"));
    // The third argument changes the last word of the refusal from 模板 to 合同; the rule itself stays
    // the same.
    EXPECT_EQ(store().DeleteTemplate(t.id, QStringLiteral("钢材'A'"), true).message,
              QStringLiteral("合同库里还有钢材'A'的合同，不能删除合同。"));
    const qint64 empty = addTemplate(sales, QStringLiteral("空"));
    EXPECT_TRUE(store().DeleteTemplate(empty, QStringLiteral("空")).ok);
    EXPECT_FALSE(store().LoadTemplate(empty).found);

    // What is left after the deletions is one type, its one template and the contract that
    // protected it.
    const ContractTreeResult tree = store().LoadTree(true);
    ASSERT_EQ(tree.types.size(), 1);
    ASSERT_EQ(tree.types[0].templates.size(), 1);
    ASSERT_EQ(tree.types[0].templates[0].contracts.size(), 1);
    // The eight digits are cut into year, month and day, and the month keeps its leading zero:
    // 20040315 gives 03月.
    EXPECT_EQ(ContractNodeText(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("20040315")),
              QStringLiteral("A--B--2004年03月15日"));
}

TEST_P(TemplateStoreTest, SavedPageAndBodyComeBackUnchanged)
{
    const qint64 t = addTemplate(addType(QStringLiteral("购销")), QStringLiteral("钢材"));
    // Saving needs the lock under the same operator name, so it is taken first.
    ASSERT_TRUE(store().TakeTemplateLock(t, QStringLiteral("张三")).ok);
    const PageSettings landscape{1, CmToTwips(27.94), CmToTwips(21.59), CmToTwips(2.5), 567, 0, 1134};
    const QByteArray body("{\\rtf1 \\u38050?? body}");
    ASSERT_TRUE(store().SaveTemplate(t, QStringLiteral("张三"), landscape, body).ok);
    // The second save changes no value in the row. That must not be mistaken for a lost lock or a
    // deleted template.
    ASSERT_TRUE(store().SaveTemplate(t, QStringLiteral("张三"), landscape, body).ok) << "twice in a row";
    const TemplateRecord r = store().LoadTemplate(t);
    EXPECT_EQ(r.page, landscape);
    EXPECT_EQ(r.body, body);
    // The column holds centimetres while the record holds twips. 2.5 cm would be 1417.5 twips, so
    // dividing a whole number of twips would not give exactly 2.5 without rounding.
    EXPECT_DOUBLE_EQ(column(QStringLiteral("select t_LeftMargin from tb_Template")).toDouble(), 2.5);
}

// Two desktops: A opens a template, B forces the lock, A's save is refused, A closes, B
// saves and closes; the lock ends free.
TEST_P(TemplateStoreTest, AForcedTakeOverOutlivesTheFirstEditorsClosing)
{
    const qint64 t = addTemplate(addType(QStringLiteral("购销")), QStringLiteral("钢材"));
    std::unique_ptr<mv::Connection> second = openSecond(QStringLiteral("desktopB"));
    // The two stores share nothing but the database, so whatever one learns of the other's lock
    // has come from the template's row.
    ContractStore a(conn());
    ContractStore b(*second);
    ASSERT_TRUE(a.TakeTemplateLock(t, QStringLiteral("A")).ok);
    EXPECT_EQ(b.LoadTemplate(t).lockedPerson, QStringLiteral("A")) << "B is asked whether to force it";
    // Taking the lock replaces the present holder without asking. The question to the user belongs
    // to the window, which reads lockedPerson first.
    ASSERT_TRUE(b.TakeTemplateLock(t, QStringLiteral("B")).ok);

    const StoreResult refused = a.SaveTemplate(t, QStringLiteral("A"), PageSettings{}, QByteArray("{\\rtf1 A}"));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, QStringLiteral("您所编辑的模板已被其他用户解除锁定，请选择其他方式保存。"));
    // Releasing a lock that A no longer holds still counts as success, but it clears the lock only
    // where the name matches.
    ASSERT_TRUE(a.ReleaseTemplateLock(t, QStringLiteral("A")).ok);
    EXPECT_EQ(b.LoadTemplate(t).lockedPerson, QStringLiteral("B")) << "A's closing leaves B's lock";

    ASSERT_TRUE(b.SaveTemplate(t, QStringLiteral("B"), PageSettings{}, QByteArray("{\\rtf1 B}")).ok);
    ASSERT_TRUE(b.ReleaseTemplateLock(t, QStringLiteral("B")).ok);
    const TemplateRecord end = a.LoadTemplate(t);
    EXPECT_TRUE(end.lockedPerson.isEmpty());
    EXPECT_EQ(end.body, QByteArray("{\\rtf1 B}"));

    conn().run(QStringLiteral("delete from tb_Template"));
    // With the row gone, the save reports the deletion and not a lost lock, although B had
    // released the lock before.
    EXPECT_EQ(b.SaveTemplate(t, QStringLiteral("B"), PageSettings{}, QByteArray("x")).message,
              QStringLiteral("您所编辑的模板已被其他用户删除。请选择其他方式保存。"));
    EXPECT_EQ(b.TakeTemplateLock(t, QStringLiteral("B")).message, QStringLiteral("访问错误。模板可能已被其他用户删除。请刷新后再试。"));
}

MORVANE_DB_SUITE(TemplateStoreTest);
