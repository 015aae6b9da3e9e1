// The opening stock window with positions on, typed ahead at a millisecond a key
// (mvtest::TypeAhead) across its lookup lists: a key typed into an open list goes on the cell
// the list came from, and so do the keys typed after it, as in the bill windows; a list picked
// from moves on as ever. Judged from the stored line, on both database kinds.
#include "OpeningEntryKeys.h"

#include "ArchiveTestSupport.h"
#include "KeyBurst.h"

#include "frm_StockGoodsInit.h"

#include <QApplication>
#include <QLineEdit>

using namespace openingtest;

namespace {

struct TypedOverRow {
    const char *name;
    const char *keys;     // from the store room field
    const char *material; // stored
    const char *position;
    double quantity; // 0: nothing saved; the position cell still holds what was typed over
};
const TypedOverRow kTypedOverRows[] = {
    // Enter on the empty position lists 15 and 16; "15" typed over the list is looked up.
    {"position_typed_over", "0002\n002\n\n15\n3\n2\n", "002", "15", 3},
    {"position_picked", "0002\n002\n\n{Down}\n3\n2\n", "002", "15", 3},
    {"position_picked_second", "0002\n002\n\n{Down}{Down}\n3\n2\n", "002", "16", 3},
    // "0" lists the materials of the first level; "02" typed over the list makes "002".
    {"material_typed_over", "0002\n0\n02\n16\n3\n2\n", "002", "16", 3},
    // A text that is no figure, typed over the position's list, is the position's.
    {"text_typed_over_stays_in_the_position", "0002\n002\n\n1.2.3", "", "1.2.3", 0},
};

class OpeningListTypedOver : public OpeningEntryTest {
protected:
    void SetUp() override
    {
        OpeningEntryTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        main().run(QStringLiteral("insert into tb202301_cwda(f_ckbm,f_cwbm,f_bz) values('0002','15',''),('0002','16','')"));
        g_bUsePosition = true;
    }
    void TearDown() override
    {
        g_bUsePosition = false;
        OpeningEntryTest::TearDown();
    }
};

TEST_P(OpeningListTypedOver, EveryKeyReachesTheCellItWasTypedFor)
{
    const TypedOverRow &row = mvtest::currentRow(kTypedOverRows);
    auto *f = static_cast<TfrmStockGoodsInit *>(open(Window::Stock));
    ASSERT_TRUE(f);
    EXPECT_EQ(mvtest::TypeAhead(QString::fromUtf8(row.keys)), QStringList()) << "no box left up";
    if (row.quantity == 0) {
        EXPECT_EQ(f->CurCol, TfrmStockGoodsInit::colPosition);
        EXPECT_EQ(f->edtCELLS->text(), QString::fromUtf8(row.position));
        EXPECT_TRUE(f->edtCELLS->hasFocus());
        EXPECT_FALSE(f->Link->ListVisible());
        return;
    }
    EXPECT_EQ(f->CurRow, 2) << "the line was typed";
    EXPECT_EQ(archivetest::pressCtrl(QApplication::focusWidget(), Qt::Key_S, mv::IDOK), QStringList());
    ASSERT_EQ(storedRows(Window::Stock), 1);
    const QString from = QStringLiteral(" from tb202301_clkccsh");
    EXPECT_EQ(value(QStringLiteral("select f_clbm") + from).toString(), QString::fromUtf8(row.material));
    EXPECT_EQ(value(QStringLiteral("select f_cwbm") + from).toString(), QString::fromUtf8(row.position));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_sl") + from).toDouble(), row.quantity);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select f_dj") + from).toDouble(), 2);
}

} // namespace

MORVANE_DB_ROWS(OpeningListTypedOver, kTypedOverRows);
