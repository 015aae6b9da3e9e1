// 删单 of a called-up opening bill that another desktop changed or deleted since it was called
// up: the change is told first and alone, with no question before it, and nothing is deleted.
// The bill is called up by keys (Ctrl+U and its number typed); 删单 has no key of its own and
// is clicked.
#include "OpeningEntryKeys.h"

#include "Database.h"
#include "frm_OpeningEntryWindow.h"
#include "fun_BillLedger.h"
#include "fun_StockGoodsInit.h"

#include <QTest>
#include <QToolButton>

using namespace openingtest;

namespace {

struct MeanwhileRow {
    const char *name;
    Window window;
    bool deleted; // else changed
};
const MeanwhileRow kMeanwhileRows[] = {
    {"stock_changed", Window::Stock, false},          {"stock_deleted", Window::Stock, true},
    {"payables_changed", Window::Payables, false},    {"payables_deleted", Window::Payables, true},
    {"in_transit_changed", Window::InTransit, false}, {"valued_changed", Window::Valued, false},
};

class OpeningDeleteMeanwhile : public OpeningEntryTest {};

TEST_P(OpeningDeleteMeanwhile, TheChangeIsToldBeforeAnyQuestion)
{
    const MeanwhileRow &row = mvtest::currentRow(kMeanwhileRows);
    storeLine(row.window);
    TOpeningEntryWindow *f = open(row.window);
    ASSERT_TRUE(f);
    EXPECT_EQ(callUp(), QStringList());
    ASSERT_TRUE(f->Editing);
    {
        // The other desktop, on a connection of its own.
        std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
        const QString table = QStringLiteral("tb202301")
                              + (isStock(row.window) ? QStringLiteral("_clkccsh") : OpeningBillTableSuffix(billKindOf(row.window)));
        if (row.deleted)
            other->run(QStringLiteral("delete from ") + table);
        else
            other->run(QStringLiteral("update ") + table
                       + (isStock(row.window) ? QStringLiteral(" set f_sl=4") : QStringLiteral(" set f_bz='另一台'")));
    }
    const int rows = storedRows(row.window);
    mvtest::DialogScript script;
    script.always(mv::IDYES);
    QTest::mouseClick(f->btnDeleteBill, Qt::LeftButton);
    EXPECT_EQ(script.texts(), QStringList{StaleRecordMessage()});
    EXPECT_EQ(storedRows(row.window), rows) << "nothing deleted";
    EXPECT_TRUE(f->Editing) << "the bill stays called up";
}

MORVANE_DB_ROWS(OpeningDeleteMeanwhile, kMeanwhileRows);

} // namespace
