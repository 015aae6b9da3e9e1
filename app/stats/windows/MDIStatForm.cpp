/*
 * Ties the names of the statistics commands to the functions that open their windows and hands the
 * pairs to the common opener registry. Entries made with OpenStatForm check the right and then run
 * the condition routine of their window class, while the two charts open as modal windows.
 */
#include "MDIStatForm.h"

#include "frm_StockStatWindows.h"
#include "frm_StockWarningWindows.h"
#include "frm_GoodsDetailAccount.h"
#include "frm_HalfwayAndTempEstimateTickoff.h"
#include "frm_PayableDetailAccount.h"
#include "frm_PayableStat.h"
#include "frm_StatCharts.h"
#include "fun_WindowOpeners.h"
#include "fun_WorkWindowOpeners.h"

namespace {

// The name is the key under which the opener is registered, so changing it here also changes what
// a command has to ask for.
struct TStatOpener {
    const char *name;
    WindowOpener open;
};

// One row a statistics command.
const TStatOpener kStatOpeners[] = {
    {"OpenStoreSearchForm", OpenStatForm<TfrmStoreSearch>},
    {"OpenJCCStatForm", OpenStatForm<TfrmJCCStat>},
    {"OpenDepartGetStatForm", OpenStatForm<TfrmDepartGetStat>},
    {"OpenTopStockWarningForm", OpenStatForm<TfrmTopStockAmountWarningStat>},
    {"OpenBottomStockWarningForm", OpenStatForm<TfrmBottomStockAmountWarningStat>},
    {"OpenQualityAssureWarningForm", OpenStatForm<TfrmQualityAssureTimeWarningStat>},
    {"OpenGoodsDetailAccountForm", OpenGoodsDetailAccountForm},
    {"OpenPayableDetailAccountForm", OpenPayableDetailAccountForm},
    {"OpenPayableStatForm", OpenPayableStatForm},
    {"OpenTickoffForm", OpenTickoffForm},
    // The charts are commands of the stock-bill group, shown modally.
    {"OpenStockChartForm", [](const QString &rightCode) { OpenModalWindow(frmJCCStatChart, rightCode); }},
    {"OpenPayableChartForm", [](const QString &rightCode) { OpenModalWindow(frmPayAbleStatChart, rightCode); }},
};

} // namespace

void RegisterStatWindows()
{
    // The names are plain ASCII, so fromLatin1 converts them without loss.
    for (const TStatOpener &o : kStatOpeners)
        RegisterWindowOpener(QString::fromLatin1(o.name), o.open);
}
