// Draws the code lookup's list dropped under a grid cell, and the tree lookup dialog, into
// two PNGs, the pictures they are expected to look like:
//   xvfb-run -a lookup_snapshot dropdown.png treehelp.png [listhelp.png calendar.png]
#include "AdvGrids.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "frm_InputCalendar.h"
#include "frm_ListHelpUnit.h"
#include "frm_TreeHelpUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes through the global DM, so it may be called only once the data module exists and the
// tables of period 202301 are created.
void addMaterial(const QString &code, const QString &name, int level, int leaf, const QString &spec = QString())
{
    DM->g_conn.run(QStringLiteral("insert into tb202301_clda (f_clbm,f_clmc,f_ggxh,f_cltm,f_jb,f_mj) values (?,?,?,?,?,?)"),
                   {code, name, spec, QString(), level, leaf});
}

} // namespace

// Fills a throwaway database, drives the real widgets with key clicks and grabs them. It returns 1
// when the database cannot be opened, a window is not exposed or the first picture cannot be
// saved, and 2 when the tree's picture cannot be saved. The last two pictures are drawn only when
// both of their names are given, as a third name alone leaves argc at 4.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString dropDownFile = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("dropdown.png");
    const QString treeFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("treehelp.png");

    // Declared before the data module and so destroyed after it: the database is closed by the
    // time the folder is removed.
    QTemporaryDir dir;
    TDM dm;
    if (!dm.g_conn.openFile(dir.filePath(QStringLiteral("QuarnCL.db"))))
        return 1;
    // Must be the period that addMaterial spells out in its table name, since the lookup and the
    // tree find their tables through this global.
    g_sCurPeriod = QStringLiteral("202301");
    CreateGlobalTables(dm.g_conn);
    CreatePeriodTables(g_sCurPeriod, dm.g_conn);
    // Stored before the TLink below is constructed, because the lookup reads the code schemes at
    // that moment.
    SetSysParam(QStringLiteral("CLJB"), QStringLiteral("333"), dm.g_conn);
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 0);
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 0);
    addMaterial(QStringLiteral("001001001"), QStringLiteral("圆钢"), 3, 1, QStringLiteral("Φ10"));
    addMaterial(QStringLiteral("001001002"), QStringLiteral("圆钢"), 3, 1, QStringLiteral("Φ12"));
    addMaterial(QStringLiteral("001001003"), QStringLiteral("螺纹钢 HRB400"), 3, 1, QStringLiteral("Φ16×12m"));
    addMaterial(QStringLiteral("001002"), QStringLiteral("角钢"), 2, 0);
    addMaterial(QStringLiteral("001002001"), QStringLiteral("等边角钢"), 3, 1, QStringLiteral("50×5"));
    addMaterial(QStringLiteral("002"), QStringLiteral("木材"), 1, 0);
    addMaterial(QStringLiteral("002001"), QStringLiteral("松木"), 2, 1);
    addMaterial(QStringLiteral("003"), QStringLiteral("油料"), 1, 1);

    // An in-store entry window: a line grid, the material cell of the second line being typed.
    QWidget window;
    window.setWindowTitle(QStringLiteral("材料入库单"));
    window.resize(720, 360);
    auto *grid = new TAdvStringGrid(&window);
    grid->setGeometry(10, 40, 700, 300);
    grid->SetFixedCols(0);
    grid->SetDefaultRowHeight(20);
    grid->SetTitleColor(Qt::white);
    grid->SetTitle3D(false);
    grid->SetLineColor(QColor(0, 128, 0));
    grid->Columns()->Clear();
    const QStringList captions = {QStringLiteral("材料编码"), QStringLiteral("材料名称"), QStringLiteral("规格型号"),
                                  QStringLiteral("单位"),     QStringLiteral("数量"),     QStringLiteral("单价"),
                                  QStringLiteral("金额")};
    for (const QString &c : captions)
        grid->Columns()->Add()->Title()->SetCaption(c);
    grid->SetColCount(int(captions.size()));
    grid->SetRowCount(10);
    const int widths[] = {90, 120, 90, 50, 80, 80, 90};
    for (int i = 0; i < grid->ColCount(); ++i)
        grid->SetColWidths(i, widths[i]);
    // The in-place editor is needed below: it receives the typed keys, supplies the text to look
    // up and takes the focus back from the list.
    grid->SetOptions(grid->Options() | goEditing | goAlwaysShowEditor);
    const QStringList first = {QStringLiteral("002001"), QStringLiteral("松木"), QString(),
                               QStringLiteral("立方米"), QStringLiteral("3.00"), QStringLiteral("850.00"),
                               QStringLiteral("2550.00")};
    for (int c = 0; c < first.size(); ++c)
        grid->SetCells(c, 1, first[c]);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    grid->setFocus();
    grid->SetRow(2);
    grid->SetCol(1);
    grid->SetCol(0);
    // Three keys spell 001. The first goes to the grid, the other two to the in-place editor,
    // whose text the lookup then reads.
    QTest::keyClick(grid, Qt::Key_0);
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_0);
    QTest::keyClick(grid->InplaceEditor(), Qt::Key_1);
    QTest::qWait(50);

    TLink link;
    TDataSet ds(&dm.g_conn);
    TCailiaoInfo info;
    const int row = grid->Row();
    // Finds the lower left corner of the typed cell in window coordinates. Column 0 adds no
    // widths, so left stays at the grid's 10; row 2 gives a top of (2 + 1) * 20 + 40 = 100, right
    // below the row, as the title row counts as row 0.
    int left = grid->x();
    for (int c = 0; c < grid->Col(); ++c)
        left += grid->ColWidths(c);
    const int top = (row + 1) * grid->DefaultRowHeight() + grid->y();
    // Mode 0 searches by code. A width of 0 leaves the list to size itself by its columns, while
    // its height is fixed at 160.
    link.LookupMaterial(0, grid->InplaceEditor()->text(), &ds, &window, left, top, 0, 160, info, grid->InplaceEditor(),
                        grid->InplaceEditor(), QColor(0x99, 0xCC, 0xFF));
    // 001 is a group, so it is listed and not settled although it is the only row. After both keys
    // the picture shows the three materials under 001001.
    QTest::keyClick(link.ListView, Qt::Key_Return); // 001 钢材 -> its groups
    QTest::keyClick(link.ListView, Qt::Key_Return); // 001001 圆钢 -> its materials
    QTest::qWait(50);
    if (!window.grab().toImage().save(dropDownFile))
        return 1;

    // Created without a parent, so the unique_ptr is its sole owner.
    std::unique_ptr<TfrmTreeHelp> tree(TfrmTreeHelp::CreateForKind(nullptr, 0));
    // Nodes are found by their shown text, code and name with a blank between. If the node is
    // missing, the tree is drawn as it opened; otherwise the second material of the first group,
    // 001001002, becomes the current one.
    QList<QTreeWidgetItem *> found = tree->tnt->findItems(QStringLiteral("001 钢材"), Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty()) {
        found.first()->setExpanded(true);
        QTreeWidgetItem *round = found.first()->child(0);
        round->setExpanded(true);
        tree->tnt->setCurrentItem(round->child(1));
    }
    tree->show();
    if (!QTest::qWaitForWindowExposed(tree.get()))
        return 1;
    QTest::qWait(50);
    if (!tree->grab().toImage().save(treeFile))
        return 2;

    // With a third and a fourth name: the store-room list dialog and the date picker too.
    if (argc > 4) {
        // The code is padded to two digits, 1 giving 01, so that the text order of the codes is
        // also their number order.
        for (int i = 1; i <= 20; ++i)
            dm.g_conn.run(QStringLiteral("insert into tb202301_ckda (f_ckbm,f_ckmc) values (?,?)"),
                          {QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("第%1号库房").arg(i)});
        std::unique_ptr<TfrmListHelp> list(TfrmListHelp::CreateForKind(nullptr, QString(), 1));
        list->setWindowTitle(QStringLiteral("仓库帮助"));
        list->show();
        if (!QTest::qWaitForWindowExposed(list.get()))
            return 1;
        QTest::qWait(50);
        list->grab().toImage().save(QString::fromLocal8Bit(argv[3]));
        // Declared before the calendar, which is given its address, so the edit outlives the
        // dialog.
        QLineEdit edit;
        edit.setText(QStringLiteral("2003.01.31"));
        std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(nullptr, true, &edit));
        calendar->show();
        if (!QTest::qWaitForWindowExposed(calendar.get()))
            return 1;
        QTest::qWait(50);
        calendar->grab().toImage().save(QString::fromLocal8Bit(argv[4]));
    }
    return 0;
}
