// What the stock-taking window suites add to the shared fixture: the openers of the windows.
#include "StockTakeTestSupport.h"

#include "MDIBillsForm.h"
#include "MDIStockTakeForm.h"
#include "var_GlobeUnit.h"

namespace stocktest {

void StockTakeTest::registerWindows()
{
    RegisterBillWindows();
    RegisterStockTakeWindows();
    g_sDBName = QStringLiteral("QuarnCL"); // the rights check sees an open database
}

} // namespace stocktest
