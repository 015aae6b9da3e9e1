/*
 * Gives the bill browse commands their openers, all built on one template. An opener hands
 * openBrowse the program-wide pointer of its window, and that pointer decides between making a
 * window and showing the one already open.
 */
#include "fun_BillBrowseOpeners.h"

#include "frm_BillBrowseKinds.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"

namespace {

template <class TWindow>
void openBrowse(QPointer<TWindow> &window, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    // The QPointer turns null once its window is deleted, so the next command builds a new one.
    // The log entry belongs to the creation, not to later calls that bring the window forward.
    if (!window) {
        window = new TWindow(nullptr);
        LogFunctionEnter(rightCode);
    }
    ShowWorkWindow(window);
}

} // namespace

void OpenInStoreBillSearchForm(const QString &rightCode)
{
    openBrowse(frminstorebillsearch, rightCode);
}

void OpenOutStoreBillSearchForm(const QString &rightCode)
{
    openBrowse(frmoutputbillsearch, rightCode);
}

void OpenMoveBillSearchForm(const QString &rightCode)
{
    openBrowse(frmmovebillsearch, rightCode);
}

void OpenProfitLossBillSearchForm(const QString &rightCode)
{
    openBrowse(frmindecreasesearch, rightCode);
}

void RegisterBillBrowseWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenInStoreBillSearchForm"), OpenInStoreBillSearchForm);
    RegisterWindowOpener(QStringLiteral("OpenOutStoreBillSearchForm"), OpenOutStoreBillSearchForm);
    RegisterWindowOpener(QStringLiteral("OpenMoveBillSearchForm"), OpenMoveBillSearchForm);
    RegisterWindowOpener(QStringLiteral("OpenProfitLossBillSearchForm"), OpenProfitLossBillSearchForm);
}
