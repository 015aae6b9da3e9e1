// The column chooser: the list it shows, moving entries, applying to the grid, and a layout
// saved with it that the next grid of the same key opens with.
#include "TestHarness.h"

#include "DBGridEh.h"
#include "Registry.h"
#include "frm_chooseUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>
#include <memory>

namespace {

const QString kOrder = QStringLiteral("Software\\Quarn\\Morvane\\Columns\\Test\\ColIndex");
const QString kVisible = QStringLiteral("Software\\Quarn\\Morvane\\Columns\\Test\\ColVisible");

class ColumnChooserTest : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        m_oldPosition = g_bUsePosition;
        g_bUsePosition = false;
    }
    void TearDown() override
    {
        g_bUsePosition = m_oldPosition;
        WorkspaceTest::TearDown();
    }
    static std::unique_ptr<TDBGridEh> makeGrid()
    {
        auto grid = std::make_unique<TDBGridEh>();
        for (const char *c : {"单据号", "材料编码", "仓位编码", "数量", "金额"})
            grid->AddColumn(QString(), QString::fromUtf8(c));
        return grid;
    }
    static QStringList entries(const TfrmChoose &dlg)
    {
        QStringList out;
        for (int i = 0; i < dlg.Lv->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *it = dlg.Lv->topLevelItem(i);
            out << it->text(0) + QLatin1Char('/') + it->text(1) + (it->checkState(0) == Qt::Checked ? "+" : "-");
        }
        return out;
    }
    static QStringList captions(const TDBGridEh &grid)
    {
        QStringList out;
        for (int i = 0; i < grid.ColumnCount(); ++i)
            out << grid.Column(i)->Title.Caption + (grid.Column(i)->Visible() ? "+" : "-");
        return out;
    }
    static void select(TfrmChoose &dlg, int row)
    {
        dlg.Lv->setCurrentItem(dlg.Lv->topLevelItem(row));
        dlg.Lv->topLevelItem(row)->setSelected(true);
    }
    bool m_oldPosition = false;
};

TEST_F(ColumnChooserTest, PositionColumnLeftOutAndNumbersCloseAfterAMove)
{
    auto grid = makeGrid();
    grid->Column(3)->SetVisible(false);
    TfrmChoose dlg(grid.get(), kOrder, kVisible);
    EXPECT_EQ(entries(dlg), QStringList({"单据号/1+", "材料编码/2+", "数量/4-", "金额/5+"}));

    // Up on the first and down on the last do nothing; nothing selected moves nothing.
    EXPECT_FALSE(dlg.MoveChooserItem(0));
    select(dlg, 0);
    EXPECT_FALSE(dlg.MoveChooserItem(0));
    select(dlg, 3);
    EXPECT_FALSE(dlg.MoveChooserItem(1));

    // A moved entry keeps caption and check mark; every number follows its place.
    select(dlg, 2);
    EXPECT_TRUE(dlg.MoveChooserItem(0));
    EXPECT_EQ(entries(dlg), QStringList({"单据号/1+", "数量/2-", "材料编码/3+", "金额/4+"}));
    EXPECT_EQ(dlg.Lv->currentItem()->text(0), QStringLiteral("数量"));

    g_bUsePosition = true;
    dlg.FormShow();
    EXPECT_EQ(dlg.Lv->topLevelItemCount(), 5);
}

TEST_F(ColumnChooserTest, ApplyMovesAndHidesAndUnlistedColumnGoesLast)
{
    auto grid = makeGrid();
    TfrmChoose dlg(grid.get(), kOrder, kVisible);
    select(dlg, 3); // 金额 to the top
    for (int i = 0; i < 3; ++i)
        dlg.btnUpClick();
    for (int i = 0; i < dlg.Lv->topLevelItemCount(); ++i)
        dlg.Lv->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    dlg.BtnApplyClick();
    // Every listed column hidden; the left-out position column keeps its visibility, last.
    EXPECT_EQ(captions(*grid), QStringList({"金额-", "单据号-", "材料编码-", "数量-", "仓位编码+"}));
    // Applying writes nothing.
    mv::Registry reg;
    EXPECT_FALSE(reg.openKey(ProgramRegistryKey(kOrder), false));
}

TEST_F(ColumnChooserTest, SavedLayoutRoundTripsIntoTheNextGrid)
{
    auto grid = makeGrid();
    {
        TfrmChoose dlg(grid.get(), kOrder, kVisible);
        select(dlg, 2); // 数量 down to the end, then 材料编码 hidden
        dlg.btnDownClick();
        dlg.Lv->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dlg.BtnSaveClick();
    }
    const QStringList saved = captions(*grid);
    EXPECT_EQ(saved, QStringList({"单据号+", "材料编码-", "金额+", "数量+", "仓位编码+"}));

    // Values for every column, the left-out one included.
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(ProgramRegistryKey(kOrder), false));
    EXPECT_EQ(reg.readInteger(QStringLiteral("仓位编码")), std::optional<int>(4));
    EXPECT_EQ(reg.readInteger(QStringLiteral("金额")), std::optional<int>(2));

    auto next = makeGrid();
    g_bUsePosition = true;
    LoadGridLayout(next.get(), QStringLiteral("Software\\Quarn\\Morvane\\Columns\\Test\\colwidths"), kOrder, kVisible);
    EXPECT_EQ(captions(*next), saved);
}

TEST_F(ColumnChooserTest, FailedSaveSaysSoAndKeepsTheGridAsApplied)
{
    auto grid = makeGrid();
    // A registry "file" that is a folder cannot be written.
    qputenv("MORVANE_REGISTRY", workDir().toUtf8());
    TfrmChoose dlg(grid.get(), kOrder, kVisible);
    dlg.Lv->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    dlg.BtnSaveClick();
    // The system's own words, and on a line of their own why the settings file took nothing.
    ASSERT_EQ(script.count(), 1);
    EXPECT_TRUE(script.texts().first().startsWith(QStringLiteral("保存显示顺序出错！\n无法写入文件“%1”：").arg(workDir())))
        << script.texts().first().toStdString();
    EXPECT_EQ(script.captions(), QStringList({"错误"}));
    EXPECT_FALSE(grid->Column(0)->Visible());
}

// An order saved with the chooser comes back as it was saved, whatever the moves were: the
// loading must not walk the columns by position while it moves them.
struct SavedOrderCase {
    const char *name;
    QStringList order;
};

class SavedOrder : public ColumnChooserTest, public ::testing::WithParamInterface<SavedOrderCase> {};

TEST_P(SavedOrder, ComesBackInTheOrderSaved)
{
    g_bUsePosition = true;
    const QStringList order = GetParam().order;
    auto grid = makeGrid();
    {
        TfrmChoose dlg(grid.get(), kOrder, kVisible);
        for (int target = 0; target < order.size(); ++target) {
            int at = target;
            while (dlg.Lv->topLevelItem(at)->text(0) != order[target])
                ++at;
            select(dlg, at);
            for (; at > target; --at)
                dlg.btnUpClick();
        }
        dlg.BtnSaveClick();
    }
    QStringList expected;
    for (const QString &c : order)
        expected << c + "+";
    ASSERT_EQ(captions(*grid), expected);

    auto next = makeGrid();
    LoadGridLayout(next.get(), QStringLiteral("Software\\Quarn\\Morvane\\Columns\\Test\\colwidths"), kOrder, kVisible);
    EXPECT_EQ(captions(*next), expected);
}

INSTANTIATE_TEST_SUITE_P(Orders, SavedOrder,
                         ::testing::Values(SavedOrderCase{"Reversed", {"金额", "数量", "仓位编码", "材料编码", "单据号"}},
                                           SavedOrderCase{"LastToFront", {"金额", "单据号", "材料编码", "仓位编码", "数量"}},
                                           SavedOrderCase{"FirstToBack", {"材料编码", "仓位编码", "数量", "金额", "单据号"}},
                                           SavedOrderCase{"PairsSwapped", {"材料编码", "单据号", "数量", "仓位编码", "金额"}}),
                         [](const ::testing::TestParamInfo<SavedOrderCase> &info) { return std::string(info.param.name); });

// With more columns than the list shows at once, the order numbers stay in view beside the
// vertical scroll bar.
TEST_F(ColumnChooserTest, OrderNumbersStayInViewBesideTheScrollBar)
{
    auto grid = std::make_unique<TDBGridEh>();
    for (int i = 1; i <= 40; ++i)
        grid->AddColumn(QString(), QStringLiteral("材料规格型号%1").arg(i));
    TfrmChoose dlg(grid.get(), kOrder, kVisible);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dlg));
    ASSERT_TRUE(dlg.Lv->verticalScrollBar()->isVisible());
    const QHeaderView *header = dlg.Lv->header();
    EXPECT_LE(header->sectionViewportPosition(1) + header->sectionSize(1), dlg.Lv->viewport()->width());
    EXPECT_GE(header->sectionSize(1), dlg.Lv->fontMetrics().horizontalAdvance(QStringLiteral("顺序")));
    EXPECT_FALSE(dlg.Lv->horizontalScrollBar()->isVisible());
}

} // namespace
