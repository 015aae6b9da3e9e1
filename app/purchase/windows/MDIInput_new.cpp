#include "MDIInput_new.h"

#include "frm_IndentQuery.h"
#include "frm_StockInvoiceQuery.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

namespace {

// Creates the window once under its right code and shows it.
template <class TForm>
void openOnce(QPointer<TForm> &form, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    if (!form) {
        form = new TForm(nullptr);
        form->RightCode = rightCode;
        LogFunctionEnter(rightCode);
    }
    ShowWorkWindow(form);
}

} // namespace

void OpenIndentQueryForm(const QString &rightCode)
{
    openOnce(frmIndentQuery, rightCode);
}

namespace {

// A new window on one bill, beside any other of its kind: it reads the flag as it is made,
// and is not the menu's window, so a later menu command opens an ordinary browse.
template <class TForm>
void openAtBill(bool &flag, const QString &period, const QString &number)
{
    flag = true;
    g_sLocatePeriod = period;
    g_sLocateBillNo = number;
    auto *form = new TForm(nullptr);
    flag = false;
    ShowWorkWindow(form);
}

} // namespace

void OpenIndentQueryAtBill(const QString &period, const QString &number)
{
    openAtBill<TfrmIndentQuery>(g_bLocateOrder, period, number);
}

void OpenStockInvoiceQueryForm(const QString &rightCode)
{
    openOnce(frmStockInvoicequery, rightCode);
}

void OpenStockInvoiceQueryAtBill(const QString &period, const QString &number)
{
    openAtBill<TfrmStockInvoicequery>(g_bLocateInvoice, period, number);
}

void RegisterPurchaseWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenIndentQueryForm"), &OpenIndentQueryForm);
    RegisterWindowOpener(QStringLiteral("OpenStockInvoiceQueryForm"), &OpenStockInvoiceQueryForm);
}
