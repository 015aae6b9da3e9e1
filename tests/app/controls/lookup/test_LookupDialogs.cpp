// The tree and list lookup dialogs and the picking routines over them.
#include "LookupTestSupport.h"

#include "frm_ListHelpUnit.h"
#include "frm_TreeHelpUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <memory>

using namespace lookuptest;

namespace {

// Reads only direct children, column 0, in display order. A group that is not loaded yet gives a
// list holding one empty string, while a leaf gives an empty list, and the tests rely on that
// difference.
QStringList childTexts(QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    // The recursive search sees only items already in the tree. A node below a group that was
    // never opened is not found until that group has loaded, so callers expand from the top down
    // first.
    const QList<QTreeWidgetItem *> found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// Flattens the table to one string per row, cells joined by a bar. A cell without an item counts
// as empty text, so a three-column row with only its first cell filled reads "A1||".
QStringList listRows(const TfrmListHelp &dlg)
{
    QStringList rows;
    for (int r = 0; r < dlg.lv->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < dlg.lv->columnCount(); ++c)
            cells << (dlg.lv->item(r, c) ? dlg.lv->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList listTitles(const TfrmListHelp &dlg)
{
    QStringList titles;
    for (int c = 0; c < dlg.lv->columnCount(); ++c)
        titles << dlg.lv->horizontalHeaderItem(c)->text();
    return titles;
}

// An answer for a modal lookup dialog: picks the node or row through the dialog's own
// handlers, as a user's click on "选取" does.
mv::DialogReply pickTreeNode(const mv::DialogRequest &request, const QString &text)
{
    // The cast is unchecked, so this answer may only be queued for a call that opens a tree
    // dialog; pickListRow is the counterpart for list dialogs.
    auto *dlg = static_cast<TfrmTreeHelp *>(request.dialog);
    // When the text is not in the tree the current node stays as it was and the confirm still
    // runs, so a wrong text shows up as an unexpected pick in the calling test.
    if (QTreeWidgetItem *node = findNode(dlg->tnt, text))
        dlg->tnt->setCurrentItem(node);
    dlg->btnConfirmClick();
    // The result is read after the handler has run, so the reply carries whatever the dialog
    // decided itself, not a fixed Accepted.
    return {dlg->result(), QString()};
}

mv::DialogReply pickListRow(const mv::DialogRequest &request, int row)
{
    auto *dlg = static_cast<TfrmListHelp *>(request.dialog);
    // FormShow comes before the selection so that the row chosen here is the last thing set before
    // OK reads it.
    dlg->FormShow();
    dlg->lv->selectRow(row);
    dlg->btnOKClick();
    return {dlg->result(), QString()};
}

class LookupDialogs : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function. Without this
        // check the material rows would still be added after the base setup had given up.
        if (HasFatalFailure() || IsSkipped())
            return;
        addMaterialTree();
    }
};

} // namespace

TEST_P(LookupDialogs, TreeOpensOnTheFirstLevelAndLoadsAGroupOnceWhenExpanded)
{
    // The number selects what the tree shows: 0 is materials here, and further down 2 is
    // departments, 5 suppliers and 7 projects.
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, 0));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("材料帮助"));
    QTreeWidgetItem *root = dlg->tnt->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("所有材料"));
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(childTexts(root), (QStringList{QStringLiteral("001 钢材"), QStringLiteral("002 木材"), QStringLiteral("003 油料")}));
    // Groups carry an empty placeholder until they are opened; the leaf 003 carries none.
    QTreeWidgetItem *steel = root->child(0);
    EXPECT_EQ(childTexts(steel), QStringList{QString()});
    EXPECT_EQ(root->child(2)->childCount(), 0);

    steel->setExpanded(true);
    EXPECT_EQ(childTexts(steel), (QStringList{QStringLiteral("001001 圆钢"), QStringLiteral("001002 角钢")}));
    // Expanding loads one level only: 001001 has just arrived and holds its own placeholder,
    // waiting to be opened in turn.
    EXPECT_EQ(childTexts(steel->child(0)), QStringList{QString()});
    // A new row does not show again when the loaded group is opened once more.
    addMaterial(QStringLiteral("001003"), QStringLiteral("扁钢"), 2, 1);
    // The group has to be collapsed first, because expanding an item that is already open raises
    // no signal and the load-once rule would not be exercised.
    steel->setExpanded(false);
    steel->setExpanded(true);
    EXPECT_EQ(steel->childCount(), 2);
}

TEST_P(LookupDialogs, ClickingANodeLoadsItsChildrenAndAVanishedCodeShowsNone)
{
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, 0));
    // A click while nothing is selected does nothing.
    dlg->tnt->clearSelection();
    dlg->tntClick(dlg->tnt);
    QTreeWidgetItem *wood = findNode(dlg->tnt, QStringLiteral("002 木材"));
    ASSERT_NE(wood, nullptr);
    dlg->tnt->setCurrentItem(wood);
    dlg->tntClick(dlg->tnt);
    // A click fills in the children but leaves the node closed, unlike expanding it, which does
    // both.
    EXPECT_FALSE(wood->isExpanded());
    EXPECT_EQ(childTexts(wood), QStringList{QStringLiteral("002001 松木")});

    // The rows go after the first level is already on screen, so 001 is still a visible node with
    // a placeholder. Expanding it finds no rows, and the placeholder must go too, hence the count
    // of 0.
    exec(QStringLiteral("delete from ") + table("_clda") + QStringLiteral(" where f_clbm like '001%'"));
    QTreeWidgetItem *steel = findNode(dlg->tnt, QStringLiteral("001 钢材"));
    steel->setExpanded(true);
    EXPECT_EQ(steel->childCount(), 0);
}

// A node confirmed in a tree lookup, one row each: its text, or nothing for a root.
struct ConfirmedNode {
    const char *name;
    // Passed straight to CreateForKind, so each row opens its own sort of tree.
    quint8 kind;
    // Must equal the node's whole text and be visible without expanding anything, since the test
    // searches the tree just as it opens.
    const char *pick;
    const char *result;
};

// The entry for no project has no code in front of it and yet gives its text back, so the empty
// result belongs to the roots alone and not to every node without a code.
const ConfirmedNode kConfirmedNodes[] = {
    {"material_class", 0, "001 钢材", "001 钢材"},
    {"all_materials", 0, "所有材料", ""},
    {"outside_every_project", 7, "不属于任何项目", "不属于任何项目"},
    {"all_projects", 7, "所有项目", ""},
    {"all_departments", 2, "所有部门", ""},
};

// A separate fixture with the same setup, so that these tests can be run once per table row while
// the LookupDialogs tests are not repeated for each.
class ConfirmedNodes : public LookupDialogs {};

TEST_P(ConfirmedNodes, ConfirmGivesTheNodeTextAndNothingForARoot)
{
    const ConfirmedNode &c = mvtest::currentRow(kConfirmedNodes);
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, c.kind));
    QTreeWidgetItem *node = findNode(dlg->tnt, QString::fromUtf8(c.pick));
    ASSERT_NE(node, nullptr);
    dlg->tnt->setCurrentItem(node);
    dlg->btnConfirmClick();
    // A root is accepted as well, with empty text. The result code is therefore what tells a
    // picked root from a cancelled dialog.
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg->PickedText, QString::fromUtf8(c.result));
}

TEST_P(LookupDialogs, ConfirmWithNoNodeSelectedKeepsTheDialogOpen)
{
    // With no node selected the dialog stays open.
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, 5));
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("供应商帮助"));
    dlg->tnt->clearSelection();
    // A new dialog's result is 0, the same as Rejected. Setting -1, which is neither Rejected nor
    // Accepted, makes any closing of the dialog visible.
    dlg->setResult(-1);
    dlg->btnConfirmClick();
    EXPECT_EQ(dlg->result(), -1);
}

TEST_P(LookupDialogs, TreePickersReturnThePickOrTheCallersTextOnCancel)
{
    addDepartment(QStringLiteral("001"), QStringLiteral("生产部"), 1, 0);
    addDepartment(QStringLiteral("001001"), QStringLiteral("一车间"), 2, 1);
    mvtest::DialogScript script;
    // The answer is queued before the picker is called, because the picker returns only once its
    // modal dialog has been answered.
    script.answerWith([](const mv::DialogRequest &r) {
        auto *dlg = static_cast<TfrmTreeHelp *>(r.dialog);
        // The order matters: 001001 exists in the tree only after 001 has loaded, and 001001002
        // only after 001001 has.
        dlg->tntExpanding(findNode(dlg->tnt, QStringLiteral("001 钢材")));
        dlg->tntExpanding(findNode(dlg->tnt, QStringLiteral("001001 圆钢")));
        return pickTreeNode(r, QStringLiteral("001001002 圆钢Φ12"));
    });
    EXPECT_EQ(PickMaterial(QStringLiteral("旧")), QStringLiteral("001001002 圆钢Φ12"));
    script.answerWith([](const mv::DialogRequest &r) {
        auto *dlg = static_cast<TfrmTreeHelp *>(r.dialog);
        dlg->tntExpanding(findNode(dlg->tnt, QStringLiteral("001 生产部")));
        return pickTreeNode(r, QStringLiteral("001001 一车间"));
    });
    EXPECT_EQ(PickDepartment(QString()), QStringLiteral("001001 一车间"));
    script.answer(QDialog::Rejected);
    EXPECT_EQ(PickSupplier(QStringLiteral("原来的")), QStringLiteral("原来的"));
    script.answerWith([](const mv::DialogRequest &r) { return pickTreeNode(r, QStringLiteral("不属于任何项目")); });
    EXPECT_EQ(PickProject(QStringLiteral("x")), QStringLiteral("不属于任何项目"));
    // The captions come in call order and include the cancelled supplier dialog, which shows that
    // each picker opened the right kind of tree.
    EXPECT_EQ(script.captions(), (QStringList{QStringLiteral("材料帮助"), QStringLiteral("部门帮助"), QStringLiteral("供应商帮助"),
                                              QStringLiteral("项目帮助")}));
}

TEST_P(LookupDialogs, LocatingACodeWalksTheTreeDownLoadingLevels)
{
    std::unique_ptr<TfrmTreeHelp> dlg(TfrmTreeHelp::CreateForKind(nullptr, 0));
    // Only the first level is loaded at this point. The code is reached through its prefixes 001,
    // 001001 and 001001002, each level being loaded before the next is looked for.
    LocateTreeNodeByCode(dlg->tnt, QStringLiteral("001001002"));
    ASSERT_NE(dlg->tnt->currentItem(), nullptr);
    EXPECT_EQ(dlg->tnt->currentItem()->text(0), QStringLiteral("001001002 圆钢Φ12"));
    // The search does not continue from the current node: from a third-level item it gets back to
    // a first-level one.
    LocateTreeNodeByCode(dlg->tnt, QStringLiteral("002"));
    EXPECT_EQ(dlg->tnt->currentItem()->text(0), QStringLiteral("002 木材"));
    // An empty code changes nothing.
    LocateTreeNodeByCode(dlg->tnt, QString());
    EXPECT_EQ(dlg->tnt->currentItem()->text(0), QStringLiteral("002 木材"));
}

TEST_P(LookupDialogs, StoreRoomListNarrowsItsNameColumnForMoreThan18Rows)
{
    // Codes are padded to two digits, 01 to 18, which keeps their text order equal to their number
    // order.
    for (int i = 1; i <= 18; ++i)
        addStoreRoom(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("库%1").arg(i));
    {
        std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, QString(), 1));
        EXPECT_EQ(listTitles(*dlg).mid(0, 2), (QStringList{QStringLiteral("仓库编码"), QStringLiteral("仓库名称")}));
        EXPECT_EQ(dlg->lv->rowCount(), 18);
        // 18 rows is the last count with the full width. The 19th row takes 16 pixels off the name
        // column, from 129 to 113.
        EXPECT_EQ(dlg->lv->columnWidth(1), 129);
    }
    addStoreRoom(QStringLiteral("19"), QStringLiteral("库19"));
    std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, QString(), 1));
    EXPECT_EQ(dlg->lv->columnWidth(1), 113);
    dlg->FormShow();
    // Rows count from 0, so row 2 is code 03, and the picked text is the code, a space and the
    // name.
    dlg->lv->selectRow(2);
    dlg->btnOKClick();
    EXPECT_EQ(dlg->result(), int(QDialog::Accepted));
    EXPECT_EQ(dlg->PickedText, QStringLiteral("03 库3"));
}

TEST_P(LookupDialogs, OkWithoutASelectedRowWarnsAndStaysOpen)
{
    std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, QString(), 4));
    EXPECT_EQ(dlg->lv->rowCount(), 0);
    mvtest::DialogScript script;
    // The warning is a dialog of its own, so its answer has to be waiting before OK is pressed.
    script.answer(mv::IDOK);
    dlg->setResult(-1);
    dlg->btnOKClick();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请选择一个仓位")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("提示")});
    EXPECT_EQ(dlg->result(), -1);
}

TEST_P(LookupDialogs, ListPickersGiveCodeAndNameOrTheCodeAlone)
{
    addStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    addClerk(QStringLiteral("c1"), QStringLiteral("王五"), QStringLiteral("001"));
    // With the filter 01, A1 and A2 match directly, A1 of room 011 matches by prefix but is
    // already listed, and B1 of room 02 is left out. Two rows remain, so row 1 is A2.
    addPosition(QStringLiteral("01"), QStringLiteral("A1"));
    addPosition(QStringLiteral("01"), QStringLiteral("A2"));
    addPosition(QStringLiteral("011"), QStringLiteral("A1"));
    addPosition(QStringLiteral("02"), QStringLiteral("B1"));
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) { return pickListRow(r, 0); });
    EXPECT_EQ(PickStoreRoom(QString()), QStringLiteral("01 一号库"));
    script.answerWith([](const mv::DialogRequest &r) { return pickListRow(r, 0); });
    EXPECT_EQ(PickMaterialMan(QString()), QStringLiteral("c1 王五"));
    // Declared outside the answer and captured by reference: the rows must be copied while the
    // dialog is open and compared after the picker has returned.
    QStringList positions;
    script.answerWith([&positions](const mv::DialogRequest &r) {
        positions = listRows(*static_cast<TfrmListHelp *>(r.dialog));
        return pickListRow(r, 1);
    });
    // The positions of every store room whose code begins with the filter, each code once.
    EXPECT_EQ(PickStorePosition(QStringLiteral("旧"), QStringLiteral("01")), QStringLiteral("A2"));
    EXPECT_EQ(positions, (QStringList{QStringLiteral("A1||"), QStringLiteral("A2||")}));
    script.answer(QDialog::Rejected);
    EXPECT_EQ(PickStoreRoom(QStringLiteral("原来的")), QStringLiteral("原来的"));
    EXPECT_EQ(script.captions(), (QStringList{QStringLiteral("仓库帮助"), QStringLiteral("材料员帮助"), QStringLiteral("仓位帮助"),
                                              QStringLiteral("仓库帮助")}));
}

TEST_P(LookupDialogs, BillNumbersOfInStoreBillsNewestFirstWithSupplier)
{
    addSupplier(QStringLiteral("S01"), QStringLiteral("甲公司"), 1, 1);
    addSupplier(QStringLiteral("S02"), QStringLiteral("乙公司"), 1, 1);
    // Adds one line of a bill. Several lines may share a bill number, the date is stored as text
    // in year, month, day order, and a deleted mark of "1" hides the line.
    auto line = [this](const char *bill, int no, const char *date, const char *supplier, const char *deleted) {
        insertRow(table("_clrk"), {{QStringLiteral("f_djh"), QLatin1String(bill)},
                                   {QStringLiteral("f_dnxh"), no},
                                   {QStringLiteral("f_rkrq"), QLatin1String(date)},
                                   {QStringLiteral("f_gysbm"), QLatin1String(supplier)},
                                   {QStringLiteral("f_scbz"), QLatin1String(deleted)}});
    };
    line("00000001", 1, "20230105", "S01", "0");
    line("00000001", 2, "20230105", "S01", "0");
    line("00000002", 1, "20230120", "S02", "0");
    line("00000003", 1, "20230125", "S02", "1");
    // A date one digit short. It sorts as text, with 2023011 falling between 20230105 and
    // 20230120, so the bill stands second in the list, but it cannot be shown as a date and its
    // cell stays empty.
    line("00000004", 1, "2023011", "S01", "0");
    // This global names the bill table and so decides the columns and dates of kind 8. It must be
    // set before the dialog is created or PickBillNumber is called.
    g_sBillTableSuffix = QStringLiteral("_clrk");
    std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, QString(), 8));
    EXPECT_EQ(listTitles(*dlg), (QStringList{QStringLiteral("单据号"), QStringLiteral("供应商名称"), QStringLiteral("入库日期")}));
    // Bill 00000001 has two lines but one row, and the deleted 00000003 is missing. The order
    // follows the date, not the number, which would have put 00000004 first.
    EXPECT_EQ(listRows(*dlg), (QStringList{QStringLiteral("00000002|乙公司|2023-01-20"), QStringLiteral("00000004|甲公司|"),
                                           QStringLiteral("00000001|甲公司|2023-01-05")}));
    EXPECT_EQ(dlg->lv->width(), 295);
    EXPECT_EQ(dlg->btnOK->x(), 54);
    EXPECT_EQ(dlg->btnCancel->x(), 158);

    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        // Checked inside the answer because PickBillNumber creates this dialog itself, and the
        // test can reach it only while it is open.
        EXPECT_EQ(r.dialog->width(), 310);
        return pickListRow(r, 2);
    });
    EXPECT_EQ(PickBillNumber(QString()), QStringLiteral("00000001"));
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("单据号帮助")});
}

TEST_P(LookupDialogs, BillNumbersOfOrdersLeaveOutOrdersTakenIntoStock)
{
    addSupplier(QStringLiteral("S01"), QStringLiteral("甲公司"), 1, 1);
    // The two orders match in supplier and deleted mark. What keeps the second out of the list is
    // its f_rkbz of 1.
    insertRow(table("_cgddmx"), {{QStringLiteral("f_djh"), QStringLiteral("00000001")},
                                 {QStringLiteral("f_dnxh"), 1},
                                 {QStringLiteral("f_ddrq"), QStringLiteral("20230103")},
                                 {QStringLiteral("f_gysbm"), QStringLiteral("S01")},
                                 {QStringLiteral("f_scbz"), QStringLiteral("0")},
                                 {QStringLiteral("f_rkbz"), 0}});
    insertRow(table("_cgddmx"), {{QStringLiteral("f_djh"), QStringLiteral("00000002")},
                                 {QStringLiteral("f_dnxh"), 1},
                                 {QStringLiteral("f_ddrq"), QStringLiteral("20230104")},
                                 {QStringLiteral("f_gysbm"), QStringLiteral("S01")},
                                 {QStringLiteral("f_scbz"), QStringLiteral("0")},
                                 {QStringLiteral("f_rkbz"), 1}});
    g_sBillTableSuffix = QStringLiteral("_cgddmx");
    std::unique_ptr<TfrmListHelp> dlg(TfrmListHelp::CreateForKind(nullptr, QString(), 8));
    EXPECT_EQ(listTitles(*dlg).at(2), QStringLiteral("采购日期"));
    EXPECT_EQ(listRows(*dlg), QStringList{QStringLiteral("00000001|甲公司|2023-01-03")});

    // Out-store bills show their date beside the number.
    insertRow(table("_clck"), {{QStringLiteral("f_djh"), QStringLiteral("00000009")},
                               {QStringLiteral("f_dnxh"), 1},
                               {QStringLiteral("f_ckrq"), QStringLiteral("20230111")},
                               {QStringLiteral("f_scbz"), QStringLiteral("0")}});
    g_sBillTableSuffix = QStringLiteral("_clck");
    // The filter is the first seven digits of 00000009, so the bill passes as a prefix match.
    std::unique_ptr<TfrmListHelp> out(TfrmListHelp::CreateForKind(nullptr, QStringLiteral("0000000"), 8));
    EXPECT_EQ(listTitles(*out).mid(0, 2), (QStringList{QStringLiteral("单据号"), QStringLiteral("领料日期")}));
    // The table still has three columns, but the third is unused for these bills, hence the
    // trailing bar and the titles being compared for two columns only.
    EXPECT_EQ(listRows(*out), QStringList{QStringLiteral("00000009|2023-01-11|")});
    // Without a supplier column the list is 80 pixels narrower than the 295 of the in-store bills.
    EXPECT_EQ(out->lv->width(), 215);
}

// A long bill number, a supplier's name and a date show whole: the columns widen to them and
// the list and the dialog with the columns.
TEST_P(LookupDialogs, LongBillNumbersShowWhole)
{
    addSupplier(QStringLiteral("S01"), QStringLiteral("华东钢材贸易有限公司"), 1, 1);
    // The number has twelve digits against eight in the other tests, and the supplier's name has
    // ten characters, so fixed column widths would cut them off.
    insertRow(table("_clrk"), {{QStringLiteral("f_djh"), QStringLiteral("202612310017")},
                               {QStringLiteral("f_dnxh"), 1},
                               {QStringLiteral("f_rkrq"), QStringLiteral("20261231")},
                               {QStringLiteral("f_gysbm"), QStringLiteral("S01")},
                               {QStringLiteral("f_scbz"), QStringLiteral("0")}});
    g_sBillTableSuffix = QStringLiteral("_clrk");
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &r) {
        auto *dlg = static_cast<TfrmListHelp *>(r.dialog);
        // An item's text stands a focus-frame margin and a pixel in from either side.
        const int margins = 2 * (dlg->lv->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, dlg->lv) + 1);
        const QFontMetrics metrics(dlg->lv->font());
        // The bound is a minimum: a column may be wider than its text, but never so narrow that
        // the text would be shortened.
        for (int c = 0; c < 3; ++c)
            EXPECT_GE(dlg->lv->columnWidth(c), metrics.horizontalAdvance(dlg->lv->item(0, c)->text()) + margins)
                << dlg->lv->item(0, c)->text().toStdString();
        int columns = 0;
        for (int c = 0; c < 3; ++c)
            columns += dlg->lv->columnWidth(c);
        // The frame is counted twice, once for each side, since the list's width includes it.
        EXPECT_LE(columns + 2 * dlg->lv->frameWidth(), dlg->lv->width()) << "the list holds its columns";
        // right() is the last pixel inside the list, x + width - 1. Adding x asks for about the
        // same gap on the right as on the left: a list at x 7 and 295 wide needs a dialog of at
        // least 308.
        EXPECT_GE(dlg->width(), dlg->lv->geometry().right() + dlg->lv->x()) << "the dialog holds its list";
        return pickListRow(r, 0);
    });
    EXPECT_EQ(PickBillNumber(QString()), QStringLiteral("202612310017"));
}

// Parameterised tests run only when their suite is instantiated, so a new fixture needs a line
// here as well. ConfirmedNodes also takes its table, which supplies the row that currentRow reads.
MORVANE_DB_SUITE(LookupDialogs);
MORVANE_DB_ROWS(ConfirmedNodes, kConfirmedNodes);
