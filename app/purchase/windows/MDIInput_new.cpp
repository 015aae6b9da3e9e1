#include "MDIInput_new.h"

#include "frm_IndentInput.h"
#include "frm_IndentQuery.h"
#include "frm_StockInvoiceInput.h"
#include "frm_StockInvoiceQuery.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "fun_WorkWindowOpeners.h"
#include "var_GlobeUnit.h"

void OpenIndentInputForm(const QString &rightCode)
{
    OpenWorkWindow(frmIndentInput, rightCode);
}

void OpenIndentQueryForm(const QString &rightCode)
{
    OpenWorkWindow(frmIndentQuery, rightCode);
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

void OpenStockInvoiceInputForm(const QString &rightCode)
{
    OpenWorkWindow(frmStockInvoiceInput, rightCode);
}

void OpenStockInvoiceQueryForm(const QString &rightCode)
{
    OpenWorkWindow(frmStockInvoicequery, rightCode);
}

void OpenStockInvoiceQueryAtBill(const QString &period, const QString &number)
{
    openAtBill<TfrmStockInvoicequery>(g_bLocateInvoice, period, number);
}

void RegisterPurchaseWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenIndentInputForm"), &OpenIndentInputForm);
    RegisterWindowOpener(QStringLiteral("OpenIndentQueryForm"), &OpenIndentQueryForm);
    RegisterWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"), &OpenStockInvoiceInputForm);
    RegisterWindowOpener(QStringLiteral("OpenStockInvoiceQueryForm"), &OpenStockInvoiceQueryForm);
}
