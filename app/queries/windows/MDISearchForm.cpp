/*
 * Opens the query windows by command and registers the openers by name. The detail queries go
 * through openPair, which asks for conditions first and creates a new result window only when the
 * dialog is accepted; the log and the period carry-over go through openOnce, which shows an
 * existing window again. Both check the operator's right before creating anything and note the
 * window in lastWindows under the opener's name, where LastSearchWindow finds it.
 */
#include "MDISearchForm.h"

#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "frm_QueryPairs.h"
#include "frm_logsearch.h"
#include "fun_QuerySeams.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_SearchPublic.h"
#include "fun_WindowOpeners.h"

#include <QDate>
#include <QHash>
#include <QLineEdit>
#include <memory>

namespace {

QHash<QString, QPointer<TQueryResultWindow>> &lastWindows()
{
    // The hash does not own the windows: a QPointer turns null when its window is destroyed, so a
    // stale entry reads as no window.
    static QHash<QString, QPointer<TQueryResultWindow>> windows;
    return windows;
}

// The steps every detail query command takes.
template <class Condition, class Result>
void openPair(const QString &openerName, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    // Until it is handed over, the dialog belongs to this function: a cancelled dialog is
    // destroyed on return, with no result window made and the noted window unchanged.
    auto dlg = std::make_unique<Condition>(nullptr);
    const TConditionSpec &spec = dlg->Spec();
    // The edits start empty; the store-room code keeps the operator's store room.
    for (const TConditionField &f : spec.fields)
        if (f.key != spec.storeKey)
            dlg->Edit(f.key)->clear();
    const QString today = dlg->TodayText();
    // A query for a single date fills only the begin edit. The others run from the date that
    // ProposedBeginDate derives from today up to today.
    if (spec.singleDate) {
        dlg->edtBeginDate->setText(today);
    } else {
        dlg->edtBeginDate->setText(ProposedBeginDate(today));
        dlg->edtEndDate->setText(today);
    }
    if (mv::execDialog(dlg.get()) != QDialog::Accepted)
        return;
    // The first "条件" reads this dialog as accepted, however it was answered.
    dlg->setResult(QDialog::Accepted);
    auto *window = new Result(nullptr);
    // Each accepted call makes another window. The entry then points to the newest one; an earlier
    // window is not closed here, only no longer found by LastSearchWindow.
    lastWindows()[openerName] = window;
    // The preset must be read before the next line, as moving dlg leaves it null.
    window->ApplyPreset(dlg->Preset());
    window->TakeFirstDialog(std::move(dlg));
    ShowWorkWindow(window);
    // The search starts last, when the window already has its preset and its dialog and has been
    // passed to ShowWorkWindow.
    window->btnsearchClick();
}

} // namespace

void OpenInStoreSearchForm(const QString &rightCode)
{
    // The text is the key in lastWindows and matches the name in RegisterSearchWindows, so a
    // renamed opener needs both changed, along with whatever asks LastSearchWindow for it.
    openPair<Tfrmclinstoresearchcondition, Tfrmclinstoresearch>(QStringLiteral("OpenInStoreSearchForm"), rightCode);
}

void OpenOutStoreSearchForm(const QString &rightCode)
{
    openPair<Tfrmoutstoresearchcondition, Tfrmoutstoresearch>(QStringLiteral("OpenOutStoreSearchForm"), rightCode);
}

void OpenMoveStoreSearchForm(const QString &rightCode)
{
    openPair<Tfrmmovestoresearchcondition, Tfrmmovestoresearch>(QStringLiteral("OpenMoveStoreSearchForm"), rightCode);
}

void OpenProfitAndLossSearchForm(const QString &rightCode)
{
    openPair<TfrmProfitAndLossSearchCondition, TfrmProfitAndLossSearch>(QStringLiteral("OpenProfitAndLossSearchForm"), rightCode);
}

void OpenStocktakingDownloadSearchForm(const QString &rightCode)
{
    openPair<Tfrmstocktakingdownloadsearchcondition, Tfrmstocktakingdownloadsearch>(QStringLiteral("OpenStocktakingDownloadSearchForm"),
                                                                                    rightCode);
}

void OpenStocktakingSearchForm(const QString &rightCode)
{
    openPair<Tfrmstocktakingsearchcondition, Tfrmstocktakingsearch>(QStringLiteral("OpenStocktakingSearchForm"), rightCode);
}

void OpenStocktakingProfitAndLossSearchForm(const QString &rightCode)
{
    openPair<Tfrmstocktakingprofitandlosssearchcondition, Tfrmstocktakingprofitandlosssearch>(
        QStringLiteral("OpenStocktakingProfitAndLossSearchForm"), rightCode);
}

// #Name turns the function's name into the key text, so for these openers function and key cannot
// drift apart. The macro is undefined again after its last use.
#define MV_PAIR_OPENER(Name, Condition, Result)                                                                                            \
    void Name(const QString &rightCode)                                                                                                    \
    {                                                                                                                                      \
        openPair<Condition, Result>(QStringLiteral(#Name), rightCode);                                                                     \
    }

MV_PAIR_OPENER(OpenHalfwaySearchForm, Tfrmhalfwaysearchcondition, Tfrmhalfwaysearch)
MV_PAIR_OPENER(OpenTempEstimateSearchForm, Tfrmtempestimatesearchcondition, Tfrmtempestimatesearch)
MV_PAIR_OPENER(OpenInitHalfwaySearchForm, TfrmInitHalfwaySearchCondition, TfrmInitHalfwaySearch)
MV_PAIR_OPENER(OpenInitTempEstimateSearchForm, TfrmInitTempestimateSearchCondition, TfrmInitTempestimateSearch)
MV_PAIR_OPENER(OpenPaymentSearchForm, Tfrmpaymentsearchcondition, Tfrmpaymentsearch)
MV_PAIR_OPENER(OpenIndentBillSearchForm, Tfrmindentbillsearchcondition, Tfrmindentbillsearch)
MV_PAIR_OPENER(OpenBuyInvoiceSearchForm, Tfrminvoicesearchcondition, Tfrmbuyinvoicesearch)
MV_PAIR_OPENER(OpenInitPaymentSearchForm, TfrmInitPaymentSearchCondition, TfrmInitPaymentSearch)
MV_PAIR_OPENER(OpenInitStockSearchForm, TfrmInitStockSearchCondition, TfrmInitStockSearch)

#undef MV_PAIR_OPENER

namespace {

template <class Form>
void openOnce(const QString &openerName, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    // The reference is to the hash entry itself, which is created as null on first use, so the
    // assignment below also records the window. Once that window has been destroyed the entry is
    // null again and the next call builds a new one.
    QPointer<TQueryResultWindow> &window = lastWindows()[openerName];
    if (!window)
        window = new Form(nullptr); // logs its entry
    ShowWorkWindow(window);
}

} // namespace

void OpenLogSearchForm(const QString &rightCode)
{
    openOnce<Tfrmlogsearch>(QStringLiteral("OpenLogSearchForm"), rightCode);
}

void OpenCarryOverSearchForm(const QString &rightCode)
{
    openOnce<Tfrmcarryoversearch>(QStringLiteral("OpenCarryOverSearchForm"), rightCode);
}

void OpenStocktakingDownloadForm(const QString &rightCode)
{
    // This command notes no window in lastWindows; after the right is checked it passes today's
    // date, read over the main connection, to the download.
    if (!CheckRight(rightCode))
        return;
    RunStocktakingDownload(GetTodayText(MainConnection()));
}

QPointer<TQueryResultWindow> LastSearchWindow(const QString &openerName)
{
    // value() gives a null pointer for a name not yet opened and, unlike operator[], adds no entry
    // to the hash.
    return lastWindows().value(openerName);
}

void RegisterSearchWindows()
{
    // Only names and functions are stored here; no window is created, and the right is checked
    // each time an opener runs. A new search window needs its own row in this table to be opened
    // by name.
    for (const auto &[name, opener] : std::initializer_list<std::pair<const char *, WindowOpener>>{
             {"OpenInStoreSearchForm", OpenInStoreSearchForm},
             {"OpenOutStoreSearchForm", OpenOutStoreSearchForm},
             {"OpenMoveStoreSearchForm", OpenMoveStoreSearchForm},
             {"OpenProfitAndLossSearchForm", OpenProfitAndLossSearchForm},
             {"OpenStocktakingDownloadSearchForm", OpenStocktakingDownloadSearchForm},
             {"OpenStocktakingSearchForm", OpenStocktakingSearchForm},
             {"OpenStocktakingProfitAndLossSearchForm", OpenStocktakingProfitAndLossSearchForm},
             {"OpenHalfwaySearchForm", OpenHalfwaySearchForm},
             {"OpenTempEstimateSearchForm", OpenTempEstimateSearchForm},
             {"OpenInitHalfwaySearchForm", OpenInitHalfwaySearchForm},
             {"OpenInitTempEstimateSearchForm", OpenInitTempEstimateSearchForm},
             {"OpenPaymentSearchForm", OpenPaymentSearchForm},
             {"OpenIndentBillSearchForm", OpenIndentBillSearchForm},
             {"OpenBuyInvoiceSearchForm", OpenBuyInvoiceSearchForm},
             {"OpenInitPaymentSearchForm", OpenInitPaymentSearchForm},
             {"OpenInitStockSearchForm", OpenInitStockSearchForm},
             {"OpenLogSearchForm", OpenLogSearchForm},
             {"OpenCarryOverSearchForm", OpenCarryOverSearchForm}})
        RegisterWindowOpener(QLatin1String(name), opener);
    // The book-stock drawing command comes with its window (SetStocktakingDownloadRunner).
}
