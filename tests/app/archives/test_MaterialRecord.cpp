// The material record on a real database of each kind: save, load, delete, the next code
// of a level, the parent's leaf flag, the photo and one level of the tree.
#include "ArchiveTestSupport.h"

#include "Cls_MaterialArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_MaterialPhoto.h"
#include "fun_ArchiveViews.h"
#include "res_ArchiveImages.h"

#include <QTreeWidget>

using archivetest::ArchiveDbTest;

namespace {

// Calls the save, load, delete, next-code and tree-level methods of TMaterial directly, without an
// archive window, and checks the results with the table helpers of ArchiveDbTest. A test saves
// through one record object and loads through a new one, so a value that comes back right must
// have gone through the table. SaveRecord is judged by its result: 1 for a new row, 2 for an
// overwritten one and 0 for a save that failed.
class MaterialRecord : public ArchiveDbTest {
protected:
    std::unique_ptr<TMaterial> record() { return std::make_unique<TMaterial>(&CreatePOSDM()->POSelect, kPeriod); }
    // A record filled as the material window fills it for a save.
    std::unique_ptr<TMaterial> filled(const QString &code, const QString &name)
    {
        auto m = record();
        m->f_clbm = code;
        m->f_clmc = name;
        m->f_clhh = QStringLiteral("H-1");
        m->f_clsl = QStringLiteral("17");
        m->f_jldw1 = QStringLiteral("个");
        m->f_dwbl2 = QStringLiteral("0");
        m->f_dwbl3 = QStringLiteral("0");
        // Three characters of code make one level: "001" gives 1 and "001001" gives 2. The
        // division drops a remainder, so "001 " with its trailing space still gives 1.
        m->f_jb = QString::number(code.size() / 3);
        m->f_zhjj = QStringLiteral("2.50");
        m->f_jhcb = QStringLiteral("0");
        m->f_zgkc = QStringLiteral("100");
        m->f_zdkc = QStringLiteral("0");
        m->f_cllb = QStringLiteral("2");
        m->f_bzq = QStringLiteral("30");
        return m;
    }
};

TEST_P(MaterialRecord, NewMaterialIsALeafAndAnUpdateKeepsLevelAndLeaf)
{
    EXPECT_EQ(filled(QStringLiteral("001"), QStringLiteral("钢材"))->SaveRecord(), 1);
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/1"));
    EXPECT_TRUE(value(QStringLiteral("select f_zp from ") + kTable).isNull());

    // A new row gets leaf flag 1, so 0 is put in by hand. Only then can the update show that it
    // leaves the flag alone.
    main().run(QStringLiteral("update ") + kTable + QStringLiteral(" set f_mj=0"));
    // The trailing space must not make a second row, and the level 3 set below is wrong for this
    // code. The save has to find row 001, return 2 and keep level 1.
    auto m = filled(QStringLiteral("001 "), QStringLiteral("钢材（改）"));
    m->f_jb = QStringLiteral("3");
    m->f_clsl = QStringLiteral("13");
    EXPECT_EQ(m->SaveRecord(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable), 1);
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/0"));

    auto loaded = record();
    loaded->f_clbm = QStringLiteral("001");
    ASSERT_EQ(loaded->LoadRecord(), 1);
    EXPECT_EQ(loaded->f_clmc, QStringLiteral("钢材（改）"));
    EXPECT_EQ(loaded->f_clsl, QStringLiteral("13"));
    // Saved as "2.50": the value comes back as a number, without the trailing zero.
    EXPECT_EQ(loaded->f_zhjj, QStringLiteral("2.5"));
    EXPECT_EQ(loaded->f_cllb, QStringLiteral("2"));
    EXPECT_EQ(loaded->f_bzq, QStringLiteral("30"));
    EXPECT_EQ(loaded->f_jldw1, QStringLiteral("个"));
    EXPECT_TRUE(loaded->Photo.isEmpty());

    auto missing = record();
    missing->f_clbm = QStringLiteral("999");
    EXPECT_EQ(missing->LoadRecord(), 0);
}

TEST_P(MaterialRecord, QuotesAndWildcardsAreStoredAsTyped)
{
    // The quote would end an SQL literal if the name were pasted into the statement, and % and _
    // are wildcards of LIKE. The name must come back character for character.
    auto m = filled(QStringLiteral("002"), QStringLiteral("O'Brien 50%_x"));
    EXPECT_EQ(m->SaveRecord(), 1);
    EXPECT_EQ(text(QStringLiteral("select f_clmc from ") + kTable + QStringLiteral(" where f_clbm='002'")),
              QStringLiteral("O'Brien 50%_x"));
}

TEST_P(MaterialRecord, NumbersThatAreNoNumbersFailTheSaveAndStoreNothing)
{
    auto m = filled(QStringLiteral("003"), QStringLiteral("螺栓"));
    // Two decimal points make no number. The save must return 0 and leave no row, not store the
    // part that can be read.
    m->f_clsl = QStringLiteral("1.2.3");
    EXPECT_EQ(m->SaveRecord(), 0);
    auto w = filled(QStringLiteral("003"), QStringLiteral("螺栓"));
    // 1.5 is a number, but f_bzq takes whole numbers, so the save fails just the same.
    w->f_bzq = QStringLiteral("1.5");
    EXPECT_EQ(w->SaveRecord(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable), 0);
}

TEST_P(MaterialRecord, PhotoRoundTripsAndAPhotoThatFailsTakesTheRowBack)
{
    // Unequal sides would show up a swap of width and height. The colour can be compared exactly
    // below, because this bitmap stores it without loss.
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(200, 30, 40));
    auto m = filled(QStringLiteral("004"), QStringLiteral("有照片"));
    m->Photo = BitmapFileBytes(picture);
    EXPECT_EQ(m->SaveRecord(), 1);
    auto loaded = record();
    loaded->f_clbm = QStringLiteral("004");
    ASSERT_EQ(loaded->LoadRecord(), 1);
    const QImage back = ImageFromPhotoBytes(loaded->Photo);
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), QSize(8, 6));
    EXPECT_EQ(back.pixel(3, 3), qRgb(200, 30, 40));

    // Saving again with an empty buffer takes the photo away.
    EXPECT_EQ(filled(QStringLiteral("004"), QStringLiteral("有照片"))->SaveRecord(), 2);
    EXPECT_TRUE(value(QStringLiteral("select f_zp from ") + kTable + QStringLiteral(" where f_clbm='004'")).isNull());

    // Only the photo bytes are wrong here. The save must fail as a whole, or a material would stay
    // behind without the photo it was saved with.
    auto bad = filled(QStringLiteral("005"), QStringLiteral("坏照片"));
    bad->Photo = QByteArray("not a bitmap");
    EXPECT_EQ(bad->SaveRecord(), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + kTable + QStringLiteral(" where f_clbm='005'")), 0);
}

TEST_P(MaterialRecord, NextCodeOfALevel)
{
    // The level comes from f_jb, the parent is the prefix of the new code and 3 is the width of
    // the part added to it.
    auto next = [this](const QString &parent, int level) {
        auto m = record();
        m->f_jb = QString::number(level);
        return m->GetNextCode(parent, 3);
    };
    EXPECT_EQ(next(QString(), 1), QStringLiteral("001"));
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 0);
    EXPECT_EQ(next(QString(), 1), QStringLiteral("002"));
    EXPECT_EQ(next(QStringLiteral("001"), 2), QStringLiteral("001001"));
    // 001001 to 001008 are free, but the proposal follows the highest code: 009 + 1 gives 010,
    // padded to three digits.
    addMaterial(QStringLiteral("001009"), QStringLiteral("九"), 2, 1);
    EXPECT_EQ(next(QStringLiteral("001"), 2), QStringLiteral("001010"));
    // 999 + 1 no longer fits three digits, so the answer is an empty string. The free codes below
    // 999 are not offered instead.
    addMaterial(QStringLiteral("001999"), QStringLiteral("满"), 2, 1);
    EXPECT_EQ(next(QStringLiteral("001"), 2), QString());
    // A typed "%" in the parent is a plain character, not a wildcard.
    EXPECT_EQ(next(QStringLiteral("0%"), 2), QStringLiteral("0%001"));
    // The part "abc" is no number to count on from, so no code is proposed.
    addMaterial(QStringLiteral("002abc"), QStringLiteral("坏"), 2, 1);
    EXPECT_EQ(next(QStringLiteral("002"), 2), QString());
}

TEST_P(MaterialRecord, ParentLeafFlagAndDelete)
{
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 1);
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 1);
    auto m = record();
    m->UpdateParentLeafFlag(QStringLiteral("001"), true);
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/0"));
    m->UpdateParentLeafFlag(QString(), true); // the root has no row
    auto d = record();
    d->f_clbm = QStringLiteral("001001");
    EXPECT_TRUE(d->DeleteRecord());
    // The flag follows the argument: true means there are children and stores 0, false stores 1.
    // The child is deleted first, so that the flag agrees with the rows.
    m->UpdateParentLeafFlag(QStringLiteral("001"), false);
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001")), QStringLiteral("1/1"));
    EXPECT_EQ(levelAndLeaf(QStringLiteral("001001")), QString());
}

TEST_P(MaterialRecord, TreeLevelInAscendingOrderWithPlaceholders)
{
    // Added out of order, so that the ascending order checked below cannot simply be the order of
    // insertion.
    addMaterial(QStringLiteral("002"), QStringLiteral("油料"), 1, 1);
    addMaterial(QStringLiteral("001"), QStringLiteral("钢材"), 1, 0);
    addMaterial(QStringLiteral("001002"), QStringLiteral("方钢"), 2, 1);
    addMaterial(QStringLiteral("001001"), QStringLiteral("圆钢"), 2, 1);
    addMaterial(QStringLiteral("002001"), QStringLiteral("柴油"), 2, 1);
    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("所有材料")});
    ShowTreeLevel(&tree, root, record()->ReadTreeLevel(1, QString()), QStringLiteral("材料编码："), false);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("001 钢材"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("002 油料"));
    EXPECT_EQ(TreeNodeImage(root->child(0)), 2);
    EXPECT_EQ(TreeNodeSelectedImage(root->child(0)), 3);
    // A branch gets one child without text, which makes it expandable before its real children are
    // read. The leaf flag decides this, not the rows: 002 has the child 002001 but is flagged as a
    // leaf, so it gets no placeholder.
    ASSERT_EQ(root->child(0)->childCount(), 1);
    EXPECT_EQ(root->child(0)->child(0)->text(0), QString());
    EXPECT_EQ(TreeNodeImage(root->child(0)->child(0)), 5);
    EXPECT_EQ(TreeNodeImage(root->child(1)), 4);
    EXPECT_EQ(root->child(1)->childCount(), 0);

    QTreeWidgetItem *steel = root->child(0);
    // The placeholder goes before the real children are added. takeChild gives up ownership of the
    // item, so it has to be deleted here.
    delete steel->takeChild(0);
    ShowTreeLevel(&tree, steel, record()->ReadTreeLevel(2, QStringLiteral("001")), QStringLiteral("材料编码："), false);
    ASSERT_EQ(steel->childCount(), 2);
    EXPECT_EQ(steel->child(0)->text(0), QStringLiteral("001001 圆钢"));
    EXPECT_EQ(steel->child(1)->text(0), QStringLiteral("001002 方钢"));
}

TEST_P(MaterialRecord, ACodeOfTheWrongLengthIsReportedOnceAndTheRestStaysReachable)
{
    addMaterial(QStringLiteral("001"), QStringLiteral("甲"), 1, 1);
    // Codes of level 1 have three characters, so these two do not fit. 0021 sorts first and is the
    // one reported; both stay out of the rows, and 003 behind them must still be read.
    addMaterial(QStringLiteral("0021"), QStringLiteral("坏"), 1, 1);
    addMaterial(QStringLiteral("0022"), QStringLiteral("也坏"), 1, 1);
    addMaterial(QStringLiteral("003"), QStringLiteral("丙"), 1, 1);
    const TTreeLevel level = record()->ReadTreeLevel(1, QString());
    EXPECT_EQ(level.misfitCode, QStringLiteral("0021"));
    ASSERT_EQ(level.rows.size(), 2);
    EXPECT_EQ(level.rows[1].code, QStringLiteral("003"));

    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("所有材料")});
    // The script has to be ready before the tree is filled, since the message comes up during that
    // call. One answer is enough: two codes are wrong, but only the first is named.
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    ShowTreeLevel(&tree, root, level, QStringLiteral("材料编码："), false);
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("材料编码：0021不符合编码级别定义，请检查！")});
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("001 甲"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("003 丙"));
    // A fill that stopped at the message with painting switched off would leave a dead tree, so
    // painting must be on afterwards.
    EXPECT_TRUE(tree.updatesEnabled());
}

MORVANE_DB_SUITE(MaterialRecord);

} // namespace
