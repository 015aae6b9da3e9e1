// The supplier, item-cost and kit windows and their openers, driven offscreen through their
// handlers and message boxes on a real database of each kind.
#include "ArchiveTestSupport.h"

#include "AdvGrids.h"
#include "Frm_ItemCostArchives.h"
#include "MDIArchivesForm.h"
#include "cls_Lantra.h"
#include "frm_GoodsSupplierArchives.h"
#include "frm_ImportCondition.h"
#include "frm_NewSetMeal.h"
#include "frm_SetMealArchives.h"
#include "KeyBurst.h"
#include "fun_EnteredText.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using archivetest::ArchiveDbTest;

namespace {

// The two archives on the coded-tree window, as the tests tell them apart.
struct Archive {
    // Used in failure messages alone, to tell which archive a shared test was running on.
    const char *name;
    const char *table;
    // The code column, and below it the name column. Both are joined into SQL text by the helpers,
    // so they must be plain column names of the table above.
    const char *code;
    const char *nameColumn;
};
// The tests tell the archives apart by address, as in `a == &kSupplier`, and not by content. A
// copy of this struct would therefore be taken for the item cost archive.
const Archive kSupplier = {"supplier", "tb202301_gysda", "f_gysbm", "f_gysmc"};
const Archive kItemCost = {"item cost", "tb202301_xmcbda", "f_xmbm", "f_xmmc"};

// Base fixture for the three windows. The tests share the global window pointers: a test, or
// open(), puts its window there, the edit helpers look there, and TearDown closes what is still
// there.
class CodedArchiveWindows : public ArchiveDbTest {
protected:
    // Sets what the windows read: the level definitions and the program's globals. It must run
    // before a window is created.
    void SetUp() override
    {
        ArchiveDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp ends just that function, so it is tested for
        // here before main() is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        // "333" means three levels of three digits each, so codes are 3, 6 or 9 long and a code's
        // level is its length divided by 3. The tests below count on this.
        SetSysParam(QStringLiteral("GYSJB"), QStringLiteral("333"), main());
        SetSysParam(QStringLiteral("XMCBJB"), QStringLiteral("333"), main());
        g_iClientWidth = 1000;
        g_iClientHeight = 620;
        // Two decimals is why a kit quantity typed as 2.5 shows as 2.50, and why 2.675 is stored
        // as 2.68.
        g_iQtyDecimals = 2;
    }
    // The order matters: the windows are closed and deleted first, then the openers are cleared,
    // and the base takes down its own part last, so that no window outlives what the base set up.
    void TearDown() override
    {
        // The three pointers have different types, and the list in a range-for needs one, hence
        // the casts to QWidget. A window the test has already closed and deleted is null here and
        // is passed over.
        for (QWidget *w : {static_cast<QWidget *>(frmGoodsSupplierArchives.data()), static_cast<QWidget *>(frmItemCostArchives.data()),
                           static_cast<QWidget *>(frmSetMealArchives.data())})
            if (w) {
                // Whatever the test left typed goes.
                mvtest::DialogScript script;
                // A test stopped by a failed ASSERT may leave unsaved typing, and the close
                // question would then find no answer. Yes lets the window go.
                script.always(mv::IDYES);
                w->close();
            }
        // No event loop runs between tests, so deletions put off with deleteLater are carried out
        // here by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ClearWindowOpeners();
        ArchiveDbTest::TearDown();
    }
    // Stores a row directly, past the window and its checks, so level and leaf flag are taken as
    // given and must fit the code. Table and column names are joined in because SQL cannot bind
    // them; the values are bound.
    void add(const Archive &a, const QString &code, const QString &name, int level, int leaf)
    {
        main().run(QStringLiteral("insert into ") + QString::fromLatin1(a.table) + QLatin1Char('(') + QString::fromLatin1(a.code)
                       + QLatin1Char(',') + QString::fromLatin1(a.nameColumn) + QStringLiteral(",f_jb,f_mj) values(?,?,?,?)"),
                   {code, name, level, leaf});
    }
    // The stored leaf flag as text: "1" for a code with nothing below it, "0" for one with
    // children.
    QString leafOf(const Archive &a, const QString &code)
    {
        return text(QStringLiteral("select f_mj from ") + QString::fromLatin1(a.table) + QStringLiteral(" where ")
                        + QString::fromLatin1(a.code) + QStringLiteral("=?"),
                    {code});
    }
    // Creates the window without its opener, so no opener needs to be registered. The global
    // pointer is set as well, because codeEdit, nameEdit and TearDown look there.
    TCodedTreeForm *open(const Archive &a)
    {
        TCodedTreeForm *f = nullptr;
        if (&a == &kSupplier)
            f = frmGoodsSupplierArchives = new TfrmGoodsSupplierArchives(nullptr);
        else
            f = frmItemCostArchives = new TfrmItemCostArchives(nullptr);
        f->show();
        return f;
    }
    // The edit's name is chosen by whether a supplier window exists, not by what `f` is. With both
    // windows alive, this would look for a supplier edit in the item cost window and return null,
    // so use it with one window at a time.
    static QLineEdit *codeEdit(TCodedTreeForm *f) { return f->findChild<QLineEdit *>(frmGoodsSupplierArchives ? "EdtGysbm" : "edtXmbm"); }
    static QLineEdit *nameEdit(TCodedTreeForm *f) { return f->findChild<QLineEdit *>(frmGoodsSupplierArchives ? "EdtGysmc" : "edtXmmc"); }
    // Gives null when the tree holds no such code, which the tests use to show that a node is
    // gone.
    static QTreeWidgetItem *node(TCodedTreeForm *f, const QString &code) { return archivetest::findTreeNode(f->RootNode(), code); }
    // The five codes both tables hold: 001 > 001001 > 001001001, and 002 > 002999.
    void seed(const Archive &a)
    {
        // The flags agree with the codes. 001001001 sits on the last level, so nothing can go
        // below it, and 002999 has used the last three-digit number under 002, so 002 can take no
        // further child.
        add(a, QStringLiteral("001"), QStringLiteral("甲"), 1, 0);
        add(a, QStringLiteral("001001"), QStringLiteral("甲一"), 2, 0);
        add(a, QStringLiteral("001001001"), QStringLiteral("甲一一"), 3, 1);
        add(a, QStringLiteral("002"), QStringLiteral("乙"), 1, 0);
        add(a, QStringLiteral("002999"), QStringLiteral("乙九"), 2, 1);
    }
};

// The same for suppliers and item costs, one row each.
struct ArchiveRow {
    const char *name;
    // A pointer rather than a copy, so that comparing with `&kSupplier` still works in the tests.
    const Archive *archive;
};
const ArchiveRow kArchiveRows[] = {{"supplier", &kSupplier}, {"item_cost", &kItemCost}};

// A type of its own so that its tests can be run over kArchiveRows, while those of
// CodedArchiveWindows choose their archive themselves.
class ArchiveWindows : public CodedArchiveWindows {};

// Walks the add buttons through codes that have a free successor and codes that have none. A case
// either proposes a code without a box or shows one message.
TEST_P(ArchiveWindows, CodeProposalsAndTheirRefusals)
{
    struct Case {
        const char *select;   // "" for the root
        bool sibling;         // "增加同级别…" instead of "增加"
        // Null when a message is expected; the two message fields are null when a proposal is.
        const char *proposal; // the code edit afterwards, or the message shown
        const char *supplierMessage;
        const char *itemCostMessage;
    };
    // With the seeded codes, the root has 001 and 002, so 003 is next. Both a child of 001 and a
    // sibling of 001001 come to 001002. The last three cases are out of levels, out of children,
    // and out of siblings after 999.
    const Case cases[] = {
        {"", false, "003", nullptr, nullptr},
        {"001", false, "001002", nullptr, nullptr},
        {"001001", true, "001002", nullptr, nullptr},
        {"001001001", false, nullptr, "已到供应商级别定义的最末级！\r\n不能增加下一级商品供应商！",
         "已到项目成本级别定义最末级！\r\n不能增加下一级项目成本！"},
        {"002", false, nullptr, "下一级供应商编码已用完！", "下一级项目成本编码已用完！"},
        {"002999", true, nullptr, "下一级商品供应商编码已用完！", "下一级项目成本编码已用完！"},
    };
    const Archive *a = mvtest::currentRow(kArchiveRows).archive;
    seed(*a);
    TCodedTreeForm *f = open(*a);
    for (const Case &c : cases) {
        const QString code = QString::fromLatin1(c.select);
        // The level is taken from the length: "001001" has 6 characters, 6 / 3 = 2. The root case
        // locates nothing and relies on the root still being selected when the window has just
        // opened, so it has to stay first.
        ASSERT_TRUE(code.isEmpty() || f->LocateCode(code, code.size() / 3)) << a->name << " " << c.select;
        mvtest::DialogScript script;
        const char *message = a == &kSupplier ? c.supplierMessage : c.itemCostMessage;
        // An answer is queued just for the cases that expect a message; the others check below
        // that the script saw no box.
        if (message)
            script.answer(mv::IDOK);
        if (c.sibling)
            f->N1Click();
        else
            f->TbnAdd->click();
        if (message) {
            // The whole list is compared, so a second box after the expected one fails the test
            // too.
            EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(message)}) << a->name << " " << c.select;
        } else {
            EXPECT_TRUE(script.empty()) << a->name << " " << c.select;
            EXPECT_EQ(codeEdit(f)->text(), QString::fromLatin1(c.proposal)) << a->name << " " << c.select;
        }
    }
    // An empty archive starts at the first code of level 1.
    main().run(QStringLiteral("delete from ") + QString::fromLatin1(a->table));
    // The rows were deleted behind the window's back, so the tree is read again and the root
    // chosen before the next proposal.
    f->TbnRefresh->click();
    f->SelectNode(f->RootNode());
    f->TbnAdd->click();
    EXPECT_EQ(codeEdit(f)->text(), QStringLiteral("001")) << a->name;
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Follows one leaf, 002999, as it gains a child and loses it again, checking the stored flag and
// the tree image after both steps, and then tries a code without a parent.
TEST_P(ArchiveWindows, TheParentsLeafFlagFollowsSavesAndDeletesInTableAndTree)
{
    const Archive *a = mvtest::currentRow(kArchiveRows).archive;
    seed(*a);
    TCodedTreeForm *f = open(*a);
    // 002999 is a leaf on level 2, so its first child is 002999001 on level 3 and saving that
    // child has to change the parent's flag.
    ASSERT_TRUE(f->LocateCode(QStringLiteral("002999"), 2));
    f->TbnAdd->click();
    ASSERT_EQ(codeEdit(f)->text(), QStringLiteral("002999001"));
    // Both kinds of quote are in the name to show that they reach the table and the tree label
    // unchanged.
    nameEdit(f)->setText(QStringLiteral("新'品 \"一\""));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->TbnSave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("是否保存输入的信息？")}) << a->name;
    }
    // The parent was seeded with flag 1; saving the child must turn it to 0 in the table, not just
    // in the tree.
    EXPECT_EQ(leafOf(*a, QStringLiteral("002999")), QStringLiteral("0")) << a->name;
    // The level is part of the condition, so a row saved with a level other than 3 would not be
    // found and the comparison would fail.
    EXPECT_EQ(text(QStringLiteral("select ") + QString::fromLatin1(a->nameColumn) + QStringLiteral(" from ") + QString::fromLatin1(a->table)
                   + QStringLiteral(" where f_jb=3 and ") + QString::fromLatin1(a->code) + QStringLiteral("='002999001'")),
              QStringLiteral("新'品 \"一\""));
    QTreeWidgetItem *parent = node(f, QStringLiteral("002999"));
    QTreeWidgetItem *child = node(f, QStringLiteral("002999001"));
    ASSERT_TRUE(parent && child) << a->name;
    // Image 2 marks a node with children and image 4 a leaf.
    EXPECT_EQ(TreeNodeImage(parent), 2);
    EXPECT_EQ(TreeNodeImage(child), 4);
    EXPECT_EQ(child->text(0), QStringLiteral("002999001 新'品 \"一\""));
    // The next code of the level is proposed at once.
    EXPECT_EQ(codeEdit(f)->text(), QStringLiteral("002999002")) << a->name;

    // Deleting the last child makes 002999 a leaf again: flag 1 and image 4.
    f->SelectNode(child);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->TbnDelete->click();
        EXPECT_EQ(script.count(), 1);
    }
    EXPECT_FALSE(node(f, QStringLiteral("002999001")));
    EXPECT_EQ(leafOf(*a, QStringLiteral("002999")), QStringLiteral("1")) << a->name;
    EXPECT_EQ(TreeNodeImage(node(f, QStringLiteral("002999"))), 4);

    // A code whose parent is not stored, and a code that fits no level.
    f->SelectNode(f->RootNode());
    // 005001 has the right length for level 2, but its parent 005 is not stored. The save question
    // is answered first, then the refusal.
    codeEdit(f)->setText(QStringLiteral("005001"));
    nameEdit(f)->setText(QStringLiteral("孤"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->TbnSave->click();
        // The start of this message depends on the archive, so only its common ending is compared.
        EXPECT_TRUE(script.texts().last().endsWith(QStringLiteral("编码的上级编码不存在！\r\n无法保存！"))) << a->name;
    }
    // SaveResult keeps how the last save ended; 3 is what a missing parent leaves there.
    EXPECT_EQ(f->SaveResult, 3);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Codes already used in business rows may not be deleted, and a supplier so used may not be given
// children either. The supplier window is tested first, then the item cost window.
TEST_P(CodedArchiveWindows, BusinessKeepsSuppliersAndItemCosts)
{
    seed(kSupplier);
    // One row naming 002999 is enough to count as business for that supplier.
    main().run(QStringLiteral("insert into tb202301_yfyhj(f_bmbm,f_gysbm,f_rkje) values('01','002999',8)"));
    TCodedTreeForm *f = open(kSupplier);
    ASSERT_TRUE(f->LocateCode(QStringLiteral("002999"), 2));
    {
        mvtest::DialogScript script;
        // One script serves both clicks and collects the texts in order. Adding is refused at once
        // with one box; deleting first asks and then refuses, hence two answers for the second
        // click.
        script.answer(mv::IDOK);
        f->TbnAdd->click();
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->TbnDelete->click();
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("此供应商已有业务发生，不能增加次级供应商！"), QStringLiteral("将删除选定的商品供应商！"),
                               QStringLiteral("此供应商已有业务发生，不能删除供应商！")}));
    }
    EXPECT_TRUE(node(f, QStringLiteral("002999")));
    // Typing a code: one that fits no level, one that is stored, a new one.
    auto *edit = frmGoodsSupplierArchives->EdtGysbm;
    // Two digits match none of the lengths 3, 6 and 9.
    edit->setText(QStringLiteral("01"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->CodeEditEnter();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("输入的商品供应商编码不符合编码级别定义！")});
    }
    edit->setText(QStringLiteral("001001"));
    // A stored code brings up its record, here the name of 001001.
    f->CodeEditEnter();
    EXPECT_EQ(frmGoodsSupplierArchives->EdtGysmc->text(), QStringLiteral("甲一"));
    edit->setText(QStringLiteral("001009"));
    f->CodeEditEnter();
    // A new code empties the name left from 001001 but stays in the edit itself, ready to be
    // filled in and saved.
    EXPECT_EQ(frmGoodsSupplierArchives->EdtGysmc->text(), QString());
    EXPECT_EQ(edit->text(), QStringLiteral("001009"));
    // No posted events are sent here, so the closed supplier window may still exist for a while.
    // The item cost part below therefore works on `f` directly and not through codeEdit or
    // nameEdit.
    f->close();

    seed(kItemCost);
    // A row of this table naming item cost 002999 in f_xmbm is what blocks its deletion.
    main().run(QStringLiteral("insert into tb202301_clck(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_dj,f_xmbm,f_scbz) "
                              "values('20230105','01','M',1,'1',0,'01','',0,'002999','1')"));
    f = open(kItemCost);
    ASSERT_TRUE(f->LocateCode(QStringLiteral("002999"), 2));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->TbnDelete->click();
        EXPECT_EQ(script.texts(),
                  (QStringList{QStringLiteral("将删除选定的项目成本！"), QStringLiteral("项目成本编码：002999已经发生业务，不能删除！")}));
        // 002 has the child 002999. This refusal comes without a question before it, so one answer
        // is enough.
        script.answer(mv::IDOK);
        f->SelectNode(node(f, QStringLiteral("002")));
        f->TbnDelete->click();
        EXPECT_EQ(script.texts().last(), QStringLiteral("此项目成本存在分类项目成本！\r\n此部门无法删除！"));
    }
    // All five seeded rows are still there after both refused deletions.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_xmcbda")), 5);
}

// Imports a sheet, then one that fails halfway, prints the result, and lastly makes a rebuild of
// the levels fail. The steps build on one another: the two suppliers of the first import are what
// the later parts count.
TEST_P(CodedArchiveWindows, SupplierImportRebuildsLevelsAndThePrintTakesTheBranch)
{
    TCodedTreeForm *f = open(kSupplier);
    const QString file = path(QStringLiteral("供应商.xlsx"));
    // Builds a sheet row of 21 columns: code, name, fifteen empty ones (3 to 17), province, type,
    // and two nines for level and leaf flag. The nines are wrong for every code used here, so a
    // value copied from the sheet would show.
    auto row = [](const QString &code, const QString &name, const QVariant &province = {}, const QVariant &type = {}) {
        QVariantList r{code, name};
        for (int c = 3; c <= 17; ++c)
            r << QVariant();
        r << province << type << 9 << 9;
        return r;
    };
    // Returns the messages the import showed; `answers` is how many of them have to be confirmed.
    auto importWith = [&](const QList<QVariantList> &rows, bool cover, int answers) {
        return archivetest::runSheetImport(f->btn_dr, file, rows, cover, answers);
    };
    const QVariantList titles{QStringLiteral("供应商编码"), QStringLiteral("名称")};
    EXPECT_EQ(importWith({titles, row(QStringLiteral("001"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("-1")),
                          row(QStringLiteral("001001"), QStringLiteral("甲'一"), QStringLiteral("0"), QStringLiteral("1"))},
                         false, 0),
              QStringList());
    // The sheet's levels and leaf flags give way to what the codes say.
    EXPECT_EQ(text(QStringLiteral("select f_jb||'/'||f_mj from tb202301_gysda where f_gysbm='001'")), QStringLiteral("1/0"));
    EXPECT_EQ(text(QStringLiteral("select f_jb||'/'||f_mj from tb202301_gysda where f_gysbm='001001'")), QStringLiteral("2/1"));
    // A fatal check, because the next line reads the first child.
    ASSERT_EQ(f->RootNode()->childCount(), 1);
    EXPECT_EQ(f->RootNode()->child(0)->childCount(), 1); // the placeholder of 001

    // Cover mode with a row the database refuses: the row is named and nothing changes.
    if (kind() == mv::DbKind::Sqlite)
        main().run(QStringLiteral(
            "create trigger mv_fail before insert on tb202301_gysda when new.f_gysbm='003' begin select raise(abort,'拒绝'); end"));
    else {
        main().run(QStringLiteral(
            "create function mv_fail() returns trigger as $$ begin if new.f_gysbm='003' then raise exception '拒绝'; end if; "
            "return new; end $$ language plpgsql"));
        main().run(QStringLiteral("create trigger mv_fail before insert on tb202301_gysda for each row execute function mv_fail()"));
    }
    // The titles are sheet row 1, 001 is row 2 and 003 is row 3, which is the row the message has
    // to name.
    const QStringList failed = importWith(
        {titles, row(QStringLiteral("001"), QStringLiteral("新甲")), row(QStringLiteral("003"), QStringLiteral("丙"))}, true, 1);
    ASSERT_EQ(failed.size(), 1);
    EXPECT_TRUE(failed[0].startsWith(QStringLiteral("导入Excel第3行时出错"))) << failed[0].toStdString();
    // Row 2 would have renamed 001 and comes before the refused row. The old name shows that the
    // import is all or nothing.
    EXPECT_EQ(text(QStringLiteral("select f_gysmc from tb202301_gysda where f_gysbm='001'")), QStringLiteral("甲"));

    // The root prints every supplier with its lists as texts.
    f->SelectNode(f->RootNode());
    {
        EXPECT_EQ(archivetest::previewLines(f->Tbnpreview).heads,
                  (QStringList{QStringLiteral("供应商档案@1"), QStringLiteral("第<当前页号>页，共<总页号>页@2")}));
        // Read after the preview, which is what fills the carrier.
        auto carrier = f->PrintBridge->Carrier();
        // One heading row and the two suppliers; row 0 holds the headings.
        ASSERT_EQ(carrier->Rows(), 3);
        EXPECT_EQ(carrier->TextMatrix(0, 2), QStringLiteral("助字符"));
        // Type -1 of the first supplier prints as nothing, and type 1 of the second as 中间商.
        // Province 1 prints as 省外.
        EXPECT_EQ(carrier->TextMatrix(1, 4), QString());
        EXPECT_EQ(carrier->TextMatrix(1, 18), QStringLiteral("省外"));
        EXPECT_EQ(carrier->TextMatrix(2, 1), QStringLiteral("甲'一"));
        EXPECT_EQ(carrier->TextMatrix(2, 4), QStringLiteral("中间商"));
    }

    // A rebuild that fails says so and changes nothing.
    SetSysParam(QStringLiteral("GYSJB"), QStringLiteral("3x3"), main());
    // 7 is a flag that no rebuild would write. Both rows still holding it at the end show that
    // nothing was changed.
    main().run(QStringLiteral("update tb202301_gysda set f_mj=7"));
    mvtest::DialogScript rebuild;
    // The number of boxes is left open here; the first is the one that is checked.
    rebuild.always(mv::IDOK);
    f->TbnRefresh->click();
    ASSERT_FALSE(rebuild.empty());
    EXPECT_EQ(rebuild.texts()[0], QStringLiteral("重新计算编码级别时出错，档案没有改变。"));
    EXPECT_EQ(rebuild.captions()[0], QStringLiteral("错误"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_gysda where f_mj=7")), 2);
}

// Checks which field a key leads to, then what two of the edits accept, and lastly that Enter in
// the last field saves.
TEST_P(CodedArchiveWindows, TheSupplierFieldsAreWalkedByKeyboard)
{
    seed(kSupplier);
    open(kSupplier);
    // open() returns the common base type; the fields are members of the supplier window, so the
    // global pointer is used.
    TfrmGoodsSupplierArchives *f = frmGoodsSupplierArchives;
    struct Step {
        QWidget *from;
        Qt::Key key;
        QWidget *to;
    };
    const Step steps[] = {
        {f->EdtGysmc, Qt::Key_Return, f->EdtGyslb}, {f->EdtGyslb, Qt::Key_Up, f->EdtGysmc}, {f->EdtZczj, Qt::Key_Down, f->EdtDz},
        {f->EdtEMail, Qt::Key_Return, f->EdtDh},    {f->EdtDh, Qt::Key_Up, f->EdtEMail},    {f->EdtDh, Qt::Key_Down, f->EdtYzbm},
        {f->EdtCz, Qt::Key_Left, f->EdtDh},         {f->EdtYzbm, Qt::Key_Up, f->EdtDh},     {f->EdtYzbm, Qt::Key_Down, f->EdtFr},
        {f->EdtFr, Qt::Key_Up, f->EdtYzbm},         {f->EdtFr, Qt::Key_Return, f->EdtLxr},  {f->EdtLxr, Qt::Key_Left, f->EdtFr},
    };
    for (const Step &s : steps) {
        // The focus is set anew for each step, so one wrong step does not shift those after it.
        s.from->setFocus();
        QTest::keyClick(s.from, s.key);
        // The window's own focusWidget is asked, which also answers when the offscreen window is
        // not the active one.
        EXPECT_EQ(f->focusWidget(), s.to) << s.from->objectName().toStdString() << " " << int(s.key);
    }
    // Postal codes take digits; names take quotes, which are stored as typed.
    f->EdtYzbm->clear();
    // The letter and the quote are dropped and the digits stay: 2a0'0 becomes 200.
    QTest::keyClicks(f->EdtYzbm, QStringLiteral("2a0'0"));
    EXPECT_EQ(f->EdtYzbm->text(), QStringLiteral("200"));
    ASSERT_TRUE(f->LocateCode(QStringLiteral("002"), 1));
    f->EdtGysmc->setText(QStringLiteral("乙方"));
    // With the cursor after the first character, the typed quote must land between the two.
    f->EdtGysmc->setCursorPosition(1);
    QTest::keyClick(f->EdtGysmc, '\'');
    EXPECT_EQ(f->EdtGysmc->text(), QStringLiteral("乙'方"));
    // Enter in the contact saves.
    mvtest::DialogScript script;
    // 002 is already stored, so the save question is followed by the one about overwriting.
    script.answer(mv::IDYES).answer(mv::IDYES);
    QTest::keyClick(f->EdtLxr, Qt::Key_Return);
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("是否保存输入的信息？"), QStringLiteral("该编码002已经存在，是否覆盖？")}));
    EXPECT_EQ(text(QStringLiteral("select f_gysmc from tb202301_gysda where f_gysbm='002'")), QStringLiteral("乙'方"));
}

// Takes one kit through its whole life in one window: made, filled by keys, saved, printed, and
// then failing to save, to be deleted and to be renamed once its tables are gone.
TEST_P(CodedArchiveWindows, KitsAreMadeFilledSavedAndDeleted)
{
    addMaterial(QStringLiteral("01"), QStringLiteral("螺丝"), 1, 1);
    addMaterial(QStringLiteral("02"), QStringLiteral("螺母"), 1, 1);
    setScheme(QStringLiteral("2"));
    TfrmSetMealArchives *f = new TfrmSetMealArchives(nullptr);
    // Set so that TearDown closes the window if an ASSERT ends the test early.
    frmSetMealArchives = f;
    f->show();
    // With the root selected nothing is typed.
    QTest::keyClicks(f->edtCells, QStringLiteral("12"));
    EXPECT_EQ(f->edtCells->text(), QString());

    // Fills in the new-kit dialog and presses its OK. `messages` is how many further boxes are
    // expected; their texts are returned.
    auto newKit = [&](const QString &code, const QString &name, int messages) {
        mvtest::DialogScript script;
        script.answerWith([&](const mv::DialogRequest &r) {
            auto *d = qobject_cast<TfrmNewSetMeal *>(r.dialog);
            EXPECT_EQ(r.caption, QStringLiteral("新增套件"));
            d->edtTcbm->setText(code);
            d->edtTcmc->setText(name);
            d->btnOKClick();
            return mv::DialogReply{d->result(), {}};
        });
        // Queued before the click because the boxes come up while the click is still being
        // handled, after the dialog in the script's order.
        for (int i = 0; i < messages; ++i)
            script.answer(mv::IDOK);
        f->tbnAdd->click();
        // The first entry is the dialog itself and is left out.
        return script.texts().mid(1);
    };
    EXPECT_EQ(newKit(QStringLiteral("1"), QStringLiteral("五金'套"), 0), QStringList());
    ASSERT_EQ(f->RootNode()->childCount(), 1);
    EXPECT_EQ(f->trvSetMeal->currentItem()->text(0), QStringLiteral("1 五金'套"));
    // A code already in use is refused with one message and the tree keeps its single kit.
    EXPECT_EQ(newKit(QStringLiteral("1"), QStringLiteral("又一"), 1), QStringList{QStringLiteral("套件编码1已存在，请检查！")});
    EXPECT_EQ(f->RootNode()->childCount(), 1);

    // A code enters a line only through the lookup; the quantity is written as typed.
    f->FCol = 0;
    f->FRow = 1;
    f->PlaceCellEditor();
    QTest::keyClicks(f->edtCells, QStringLiteral("0a"));
    // The code cell takes the digit and drops the letter.
    EXPECT_EQ(f->edtCells->text(), QStringLiteral("0"));
    QTest::keyClick(f->edtCells, Qt::Key_Return);
    ASSERT_TRUE(f->FLink->ListVisible());
    // The second Enter goes to the list and picks its current entry, material 01.
    QTest::keyClick(f->FLink->ListView.data(), Qt::Key_Return);
    // Whatever the choice has posted is run before the grid is read.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->sgdInput->Cells(0, 1), QStringLiteral("01"));
    EXPECT_EQ(f->sgdInput->Cells(1, 1), QStringLiteral("螺丝"));
    // Picking the code also fills in the name and moves the editor past it to the quantity.
    ASSERT_EQ(f->FCol, 2);
    QTest::keyClicks(f->edtCells, QStringLiteral("2.5"));
    EXPECT_EQ(f->sgdInput->Cells(2, 1), QStringLiteral("2.50"));
    // Typed over, a lone "-" is a number still being written: the cell keeps its quantity.
    f->edtCells->selectAll();
    QTest::keyClicks(f->edtCells, QStringLiteral("-"));
    EXPECT_EQ(f->sgdInput->Cells(2, 1), QStringLiteral("2.50"));
    // With the digit after it, the minus sign becomes a number, so the cell goes from 2.50 to
    // -3.00.
    QTest::keyClicks(f->edtCells, QStringLiteral("3"));
    EXPECT_EQ(f->sgdInput->Cells(2, 1), QStringLiteral("-3.00"));
    f->edtCells->setText(QStringLiteral("2.5"));
    // The text was set by the program and not typed, so CommitCell writes it to the cell,
    // restoring 2.50.
    f->CommitCell(2);
    QTest::keyClick(f->edtCells, Qt::Key_Return);
    // Enter on the last line's quantity adds a line: the heading row, the filled line and a new
    // one.
    EXPECT_EQ(f->sgdInput->RowCount(), 3);
    EXPECT_EQ(f->FRow, 2);
    // The arrows walk the cells and stop at the edges; a quantity left is kept. A cell comes
    // with its value selected: the first Right there edits it in place.
    const struct {
        int key;
        int col, row;
    } walk[] = {{Qt::Key_Up, 0, 1},    {Qt::Key_Up, 0, 1},    {Qt::Key_Right, 0, 1}, {Qt::Key_Right, 1, 1},
                {Qt::Key_Right, 2, 1}, {Qt::Key_Right, 2, 1}, {Qt::Key_Right, 2, 1}, {Qt::Key_Down, 2, 2},
                {Qt::Key_Down, 2, 2},  {Qt::Key_Left, 1, 2},  {Qt::Key_Left, 0, 2},  {Qt::Key_Left, 0, 2}};
    for (const auto &step : walk) {
        QTest::keyClick(f->edtCells, Qt::Key(step.key));
        EXPECT_EQ(QPoint(f->FCol, f->FRow), QPoint(step.col, step.row)) << "key " << step.key;
    }
    // Walking through the quantity and leaving it did not alter it.
    EXPECT_EQ(f->sgdInput->Cells(2, 1), QStringLiteral("2.50"));
    // A row without a quantity is dropped on saving.
    f->sgdInput->SetCells(0, 2, QStringLiteral("02"));
    f->FCol = 2;
    f->PlaceCellEditor();
    QTest::keyClicks(f->edtCells, QStringLiteral("."));
    // A lone point is not yet a number, so the cell stays empty while the editor holds the point.
    EXPECT_EQ(f->sgdInput->Cells(2, 2), QString());
    {
        // "." alone is no quantity: the save stops at it, and the cell is emptied by keys.
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->tbnSave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数量“.”不是数字，请重新输入！")});
    }
    // With the editor empty, the line has a code but no quantity, so the next save can go on to
    // its question.
    QTest::keyClick(f->edtCells, Qt::Key_Backspace);
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        f->tbnSave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定要保存编码为1的套件内容吗？")});
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_TCnr where f_tcbm='1'")), 1);
    EXPECT_EQ(f->sgdInput->RowCount(), 2);
    // The same material twice is refused before the question.
    f->AppendLine();
    f->sgdInput->SetCells(0, 2, QStringLiteral("01"));
    f->sgdInput->SetCells(2, 2, QStringLiteral("1"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        f->tbnSave->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("存在重复的商品编码01，请检查！")});
    }
    // Printing: the three head lines and the grid.
    {
        const QStringList heads = archivetest::previewLines(f->tbnPreview).heads;
        // The print object is read after the preview has made it.
        ASSERT_TRUE(f->FPrint);
        EXPECT_EQ(f->FPrint->Carrier()->TextMatrix(1, 0), QStringLiteral("01"));
        EXPECT_EQ(heads, (QStringList{QStringLiteral("商品套件@1"), QStringLiteral("第<当前页号>页，共<总页号>页@2"),
                                      QStringLiteral("套件编码：1   套件名称：五金'套@0")}));
    }

    // Failures: an error box, and the tables as they were.
    main().run(QStringLiteral("drop table tb202301_TCnr"));
    // 02 in place of the repeated 01 gets the save past the duplicate check, so that it fails at
    // the dropped table.
    f->sgdInput->SetCells(0, 2, QStringLiteral("02"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->tbnSave->click();
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.shown()[1].icon, mv::MB_ICONERROR);
        EXPECT_TRUE(script.texts()[1].startsWith(QStringLiteral("保存套件内容时出错，套件内容没有改变：")))
            << script.texts()[1].toStdString();
    }
    // What was typed stays in the grid.
    EXPECT_EQ(f->sgdInput->Cells(0, 2), QStringLiteral("02"));
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES).answer(mv::IDOK);
        f->btnDel->click();
        // The question and the error; a fatal check, since the second entry is read next.
        ASSERT_EQ(script.count(), 2);
        EXPECT_EQ(script.shown()[1].icon, mv::MB_ICONERROR);
        EXPECT_TRUE(script.texts()[1].startsWith(QStringLiteral("删除套件时出错，套件没有删除：")));
    }
    // The kit's own record survives although deleting its contents failed, and the tree still
    // shows it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_TCda")), 1);
    EXPECT_EQ(f->RootNode()->childCount(), 1);
    main().run(QStringLiteral("drop table tb202301_TCda"));
    {
        mvtest::DialogScript script;
        script
            .answerWith([&](const mv::DialogRequest &r) {
                // In the rename dialog the code is shown but locked; just the name can be changed.
                auto *d = qobject_cast<TfrmNewSetMeal *>(r.dialog);
                EXPECT_EQ(d->edtTcbm->text(), QStringLiteral("1"));
                EXPECT_TRUE(d->edtTcbm->isReadOnly());
                d->edtTcmc->setText(QStringLiteral("改名"));
                d->btnOKClick();
                return mv::DialogReply{d->result(), {}};
            })
            .answer(mv::IDOK);
        f->tbnModify->click();
        ASSERT_EQ(script.count(), 2);
        EXPECT_TRUE(script.texts()[1].startsWith(QStringLiteral("修改套件名称时出错，名称没有改变：")));
    }
    // The tree keeps the old name because the table could not take the new one.
    EXPECT_EQ(f->RootNode()->child(0)->text(0), QStringLiteral("1 五金'套"));
}

// A kit's quantity typed over and not confirmed with Enter is what Ctrl+S stores and Ctrl+Y
// previews.
TEST_P(CodedArchiveWindows, AKitQuantityTypedWithoutEnterIsSavedAndPreviewed)
{
    addMaterial(QStringLiteral("01"), QStringLiteral("螺丝"), 1, 1);
    main().run(QStringLiteral("insert into tb202301_TCda(f_tcbm,f_tcmc) values('1','五金')"));
    main().run(QStringLiteral("insert into tb202301_TCnr(f_tcbm,f_spbm,f_bzsl) values('1','01',2)"));
    TfrmSetMealArchives *f = new TfrmSetMealArchives(nullptr);
    frmSetMealArchives = f;
    f->show();
    // The first kit is selected when the window is shown, so its lines can be edited at once.
    ASSERT_EQ(f->SelectedKit(), QStringLiteral("1"));
    ASSERT_EQ(f->sgdInput->Cells(2, 1), QStringLiteral("2.00"));
    // From the code to the quantity by keys, typed over: the first arrow leaves the code's
    // selection, the next two pass the name.
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    EXPECT_EQ(f->FCol, 0);
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    ASSERT_EQ(f->FCol, 2);
    // The quantity typed over, no Enter, then the window key answered.
    auto typeThen = [f](const QString &quantity, Qt::Key action, int answer) {
        QTest::keyClick(f->edtCells, Qt::Key_End);
        QTest::keyClick(f->edtCells, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(f->edtCells, quantity);
        return archivetest::pressCtrl(f->edtCells, action, answer);
    };
    EXPECT_EQ(typeThen(QStringLiteral("4"), Qt::Key_S, mv::IDYES), QStringList{QStringLiteral("确定要保存编码为1的套件内容吗？")});
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_bzsl from tb202301_TCnr where f_tcbm='1'")).toDouble(), 4);
    // Brings the editor back to the quantity after the save.
    f->FCol = 2;
    f->FRow = 1;
    f->PlaceCellEditor();
    // Rejected closes the preview. The text waiting in the editor must have gone to the grid
    // before the print was built.
    typeThen(QStringLiteral("5"), Qt::Key_Y, QDialog::Rejected);
    ASSERT_TRUE(f->FPrint);
    // The preview shows 5.00 while the table still holds the 4 saved before, so it is built from
    // the grid.
    EXPECT_EQ(f->FPrint->Carrier()->TextMatrix(1, 2), QStringLiteral("5.00"));
}

namespace {

// A kit quantity typed by keys over the stored 2.00 and left with Enter, then saved with
// Ctrl+S: what is stored, and the words shown.
struct KitQuantityRow {
    const char *name;
    const char *typed; // "" passes through with Enter
    double stored;
    // When set, the stored quantity stays at the earlier 2.
    const char *refusal; // the words shown, or null
};
// 2.675 has no exact binary form and is held as slightly less, so plain rounding to two decimals
// would give 2.67; the row expects 2.68, as the typed digits say. 411522630.04 checks that a wide
// number keeps its decimals.
const KitQuantityRow kKitQuantityRows[] = {
    {"typed_over", "7", 7, nullptr},
    {"no_figure", "1.2.3", 2, "数量“1.2.3”不是数字，请重新输入！"},
    {"two_minus_signs", "1-2", 2, "数量“1-2”不是数字，请重新输入！"},
    {"widest", "411522630.04", 411522630.04, nullptr},
    {"half_beyond_the_decimals", "2.675", 2.68, nullptr},
    {"passed_through", "", 2, nullptr},
};

// A type of its own so that its test runs over kKitQuantityRows.
class KitQuantityTyping : public CodedArchiveWindows {};

} // namespace

// Opens the window as the program does, types over the stored 2.00 in a burst ending with Enter,
// then presses Ctrl+S and reads the table.
TEST_P(KitQuantityTyping, TheStoredQuantityIsWhatWasTyped)
{
    const KitQuantityRow &row = mvtest::currentRow(kKitQuantityRows);
    InstallEnteredTextCleaning(); // as the program does at its start
    RegisterArchiveWindows();
    addMaterial(QStringLiteral("01"), QStringLiteral("螺丝"), 1, 1);
    main().run(QStringLiteral("insert into tb202301_TCda(f_tcbm,f_tcmc) values('1','五金')"));
    main().run(QStringLiteral("insert into tb202301_TCnr(f_tcbm,f_spbm,f_bzsl) values('1','01',2)"));
    OpenSetMealArchivesForm(QStringLiteral("15"));
    TfrmSetMealArchives *f = frmSetMealArchives;
    ASSERT_TRUE(f);
    // The keys of a burst go to the control with the focus, as a user's do.
    QApplication::setActiveWindow(f);
    // Without an active window no control has the focus, and the burst would have nowhere to go.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    // The quantity is the one column of this window that is registered as a figure.
    ASSERT_EQ(f->FigureEntries().size(), 1);
    EXPECT_EQ(f->FigureEntries().first().column, 2);
    // The editor comes to each cell with what it holds selected.
    EXPECT_EQ(f->edtCells->selectedText(), QStringLiteral("01"));
    QTest::keyClick(f->edtCells, Qt::Key_Right); // the code edited in place
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    ASSERT_EQ(f->FCol, 2);
    EXPECT_EQ(f->edtCells->selectedText(), QStringLiteral("2.00"));
    mvtest::DialogScript script;
    // Yes serves both the save question and the refusals, so the same script fits every row.
    script.always(mv::IDYES);
    // The line feed at the end is the Enter. For the row with an empty text it is the only key.
    mvtest::TypeBurst(QString::fromUtf8(row.typed) + QLatin1Char('\n'));
    if (row.refusal) {
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(row.refusal)});
        // After a refusal the editor stays on the quantity with the typed text selected, so the
        // next key replaces it.
        EXPECT_EQ(f->FCol, 2);
        EXPECT_EQ(f->edtCells->text(), QString::fromUtf8(row.typed));
        EXPECT_EQ(f->edtCells->selectedText(), QString::fromUtf8(row.typed));
        EXPECT_TRUE(f->edtCells->hasFocus());
    }
    QTest::keyClick(f->edtCells, Qt::Key_S, Qt::ControlModifier);
    // At 411522630.04 neighbouring doubles lie about 6e-8 apart, so a tolerance of 1e-9 asks for
    // the exact value in that row.
    EXPECT_NEAR(value(QStringLiteral("select f_bzsl from tb202301_TCnr where f_tcbm='1'")).toDouble(), row.stored, 1e-9);
    if (row.refusal) {
        // Ctrl+S runs into the same refusal again. With exactly two texts, the save question was
        // never reached.
        EXPECT_EQ(script.texts(), (QStringList{QString::fromUtf8(row.refusal), QString::fromUtf8(row.refusal)}));
    }
}

// PageDown (向下) chooses the next node while a name is typed and not saved: the window's close
// question first; 否 keeps the typing and the node, 是 shows the other node.
TEST_P(ArchiveWindows, ChoosingAnotherNodeAsksBeforeTypedWorkGoes)
{
    const Archive *a = mvtest::currentRow(kArchiveRows).archive;
    seed(*a);
    InstallEnteredTextCleaning(); // as the program does at its start
    RegisterArchiveWindows();
    if (a == &kSupplier)
        OpenGoodsSupplierArchivesForm(QStringLiteral("0502"));
    else
        OpenItemCostArchivesForm(QStringLiteral("16"));
    TCodedTreeForm *f = a == &kSupplier ? static_cast<TCodedTreeForm *>(frmGoodsSupplierArchives)
                                        : static_cast<TCodedTreeForm *>(frmItemCostArchives);
    ASSERT_TRUE(f);
    QLineEdit *name = nameEdit(f);
    // From the root, PageDown goes to the first node, 001; nothing is typed yet, so no question
    // comes.
    QTest::keyClick(name, Qt::Key_PageDown);
    ASSERT_EQ(f->SelectedCode(), QStringLiteral("001"));
    ASSERT_EQ(name->text(), QStringLiteral("甲"));
    // Moves to the end so that the X is added to the name instead of replacing it.
    QTest::keyClick(name, Qt::Key_End);
    QTest::keyClicks(name, QStringLiteral("X"));
    const QString typed = name->text();
    ASSERT_EQ(typed, QStringLiteral("甲X"));
    const QString question = QStringLiteral("“%1”中的数据尚未保存，是否确认关闭？").arg(f->windowTitle());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        QTest::keyClick(name, Qt::Key_PageDown);
        EXPECT_EQ(script.texts(), QStringList{question});
        EXPECT_EQ(f->SelectedCode(), QStringLiteral("001"));
        EXPECT_EQ(name->text(), typed);
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        QTest::keyClick(name, Qt::Key_PageDown);
        EXPECT_EQ(script.texts(), QStringList{question});
        // Which node follows is left open; it just must not be 001.
        EXPECT_NE(f->SelectedCode(), QStringLiteral("001"));
        EXPECT_NE(name->text(), typed);
    }
    // Nothing typed now: the next node asks nothing.
    mvtest::DialogScript quiet;
    QTest::keyClick(name, Qt::Key_PageUp);
    // No answer was queued, and none was needed.
    EXPECT_EQ(quiet.count(), 0);
    // Yes at the question drops the typing; it does not save it.
    EXPECT_EQ(text(QStringLiteral("select ") + QString::fromLatin1(a->nameColumn) + QStringLiteral(" from ") + QString::fromLatin1(a->table)
                   + QStringLiteral(" where ") + QString::fromLatin1(a->code) + QStringLiteral("='001'")),
              QStringLiteral("甲"));
}

// The same in the kit window: a quantity typed over and not saved.
TEST_P(CodedArchiveWindows, ChoosingAnotherKitAsksBeforeTypedLinesGo)
{
    InstallEnteredTextCleaning(); // as the program does at its start
    RegisterArchiveWindows();
    addMaterial(QStringLiteral("01"), QStringLiteral("螺丝"), 1, 1);
    main().run(QStringLiteral("insert into tb202301_TCda(f_tcbm,f_tcmc) values('1','五金')"));
    // The second kit gives PageDown somewhere to go.
    main().run(QStringLiteral("insert into tb202301_TCda(f_tcbm,f_tcmc) values('2','电工')"));
    main().run(QStringLiteral("insert into tb202301_TCnr(f_tcbm,f_spbm,f_bzsl) values('1','01',2)"));
    OpenSetMealArchivesForm(QStringLiteral("15"));
    TfrmSetMealArchives *f = frmSetMealArchives;
    ASSERT_TRUE(f);
    ASSERT_EQ(f->SelectedKit(), QStringLiteral("1"));
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    QTest::keyClick(f->edtCells, Qt::Key_Right);
    ASSERT_EQ(f->FCol, 2);
    // The cell arrives with 2.00 selected, so the 9 replaces it.
    QTest::keyClicks(f->edtCells, QStringLiteral("9"));
    const QString question = QStringLiteral("“%1”中的数据尚未保存，是否确认关闭？").arg(f->windowTitle());
    {
        mvtest::DialogScript script;
        script.answer(mv::IDNO);
        QTest::keyClick(f->edtCells, Qt::Key_PageDown);
        EXPECT_EQ(script.texts(), QStringList{question});
        EXPECT_EQ(f->SelectedKit(), QStringLiteral("1"));
        // After No, both the text in the editor and the cell already written from it are kept.
        EXPECT_EQ(f->edtCells->text(), QStringLiteral("9"));
        EXPECT_EQ(f->sgdInput->Cells(2, 1), QStringLiteral("9.00"));
    }
    {
        mvtest::DialogScript script;
        script.answer(mv::IDYES);
        QTest::keyClick(f->edtCells, Qt::Key_PageDown);
        EXPECT_EQ(script.texts(), QStringList{question});
        EXPECT_EQ(f->SelectedKit(), QStringLiteral("2"));
    }
    // The 9 was dropped with the change of kit and never stored.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_bzsl from tb202301_TCnr where f_tcbm='1'")).toDouble(), 2);
}

// Closes the kit window while its lookup list is up, then runs the pending deletions and events to
// show that nothing still refers to the window.
TEST_P(CodedArchiveWindows, ClosingWhileTheLookupListIsOpenLeavesNothingBehind)
{
    addMaterial(QStringLiteral("01"), QStringLiteral("螺丝"), 1, 1);
    addMaterial(QStringLiteral("02"), QStringLiteral("螺母"), 1, 1);
    setScheme(QStringLiteral("2"));
    main().run(QStringLiteral("insert into tb202301_TCda(f_tcbm,f_tcmc) values('7','套')"));
    // A guarded pointer, which turns null once the window is deleted; that is what the end of the
    // test looks at.
    QPointer<TfrmSetMealArchives> f = new TfrmSetMealArchives(nullptr);
    frmSetMealArchives = f.data();
    f->show();
    ASSERT_EQ(f->SelectedKit(), QStringLiteral("7"));
    // Both material codes begin with 0, so Enter on the unfinished code opens the list.
    QTest::keyClicks(f->edtCells, QStringLiteral("0"));
    QTest::keyClick(f->edtCells, Qt::Key_Return);
    ASSERT_TRUE(f->LookupOpen());
    // The window's own keys wait while the list is up.
    QTest::keyClick(f->edtCells, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(f);
    {
        // The code typed is asked about first.
        mvtest::DialogScript script;
        script.always(mv::IDYES);
        f->close();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("“材料套件档案”中的数据尚未保存，是否确认关闭？")});
    }
    // The window is deleted first, then the remaining events run, so anything posted to it by the
    // list would show up here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(f);
    EXPECT_FALSE(frmSetMealArchives);
}

// Runs the three openers as the menu code does, by code, and follows the log row that opening
// writes and closing completes.
TEST_P(CodedArchiveWindows, EachOpenerOpensOnceAndClosesItsLogRow)
{
    RegisterArchiveWindows();
    const struct {
        const char *opener;
        const char *code;
        // The openers share one signature, so a table of function pointers lets one loop test them
        // all.
        void (*open)(const QString &);
    } openers[] = {{"OpenGoodsSupplierArchivesForm", "0502", OpenGoodsSupplierArchivesForm},
                   {"OpenSetMealArchivesForm", "15", OpenSetMealArchivesForm},
                   {"OpenItemCostArchivesForm", "16", OpenItemCostArchivesForm}};
    for (const auto &o : openers) {
        ASSERT_TRUE(HasWindowOpener(QString::fromLatin1(o.opener))) << o.opener;
        const QString code = QString::fromLatin1(o.code);
        o.open(code);
        // The second call finds the window open and must not write a second log row.
        o.open(code);
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czrz where f_qxbm=?"), {code}), 1) << o.opener;
    }
    // All three windows are open side by side here.
    ASSERT_TRUE(frmGoodsSupplierArchives && frmSetMealArchives && frmItemCostArchives);
    EXPECT_EQ(frmItemCostArchives->windowTitle(), QStringLiteral("项目管理档案"));
    frmGoodsSupplierArchives->close();
    frmSetMealArchives->close();
    frmItemCostArchives->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frmItemCostArchives);
    for (const auto &o : openers)
        EXPECT_FALSE(
            text(QStringLiteral("select f_tcsj from tb202301_czrz where f_qxbm=?"), {QString::fromLatin1(o.code)}).trimmed().isEmpty())
            << o.opener;
}

// The first suite has no row table. For the other two, the array named here must be the one their
// tests pass to currentRow.
MORVANE_DB_SUITE(CodedArchiveWindows);
MORVANE_DB_ROWS(ArchiveWindows, kArchiveRows);
MORVANE_DB_ROWS(KitQuantityTyping, kKitQuantityRows);

} // namespace
