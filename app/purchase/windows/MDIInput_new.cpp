/*
 * Opens the purchasing windows in two ways. Menu commands go through OpenWorkWindow with the
 * window pointer of their kind and a right code, while the "AtBill" openers build a new window
 * through openAtBill and hand it the bill in global variables. RegisterPurchaseWindows ties the
 * menu openers to text names.
 */
#include "MDIInput_new.h"

#include "frm_IndentInput.h"
#include "frm_IndentQuery.h"
#include "frm_MoneyBillInput.h"
#include "frm_MoneyBillQuery.h"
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
    // The constructor takes no bill as an argument, so the flag, period and number must all be set
    // before the window is created.
    flag = true;
    g_sLocatePeriod = period;
    g_sLocateBillNo = number;
    auto *form = new TForm(nullptr);
    // Lowered at once, or the next window of this kind would also open as a window on one bill.
    flag = false;
    ShowWorkWindow(form);
}

} // namespace

void OpenIndentQueryAtBill(const QString &period, const QString &number)
{
    // Each kind has a flag of its own, while the period and number variables are shared by the
    // three kinds.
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

void OpenPaymentBillInputForm(const QString &rightCode)
{
    OpenWorkWindow(frmPaymentbillinput, rightCode);
}

void OpenPaymentBillQueryForm(const QString &rightCode)
{
    OpenWorkWindow(frmPaymentbillquery, rightCode);
}

void OpenPaymentBillQueryAtBill(const QString &period, const QString &number)
{
    openAtBill<TfrmPaymentbillquery>(g_bLocatePayment, period, number);
}

void OpenGatheringBillInputForm(const QString &rightCode)
{
    OpenWorkWindow(frmgatheringbillinput, rightCode);
}

void OpenGatheringBillQueryForm(const QString &rightCode)
{
    OpenWorkWindow(frmGatheringbillquery, rightCode);
}

// The texts are the keys the openers are registered under, so renaming a function must leave its
// text alone unless the callers' text changes too. The "AtBill" openers are left out, as they take
// a period and a number instead of a right code.
void RegisterPurchaseWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenPaymentBillInputForm"), &OpenPaymentBillInputForm);
    RegisterWindowOpener(QStringLiteral("OpenPaymentBillQueryForm"), &OpenPaymentBillQueryForm);
    RegisterWindowOpener(QStringLiteral("OpenGatheringBillInputForm"), &OpenGatheringBillInputForm);
    RegisterWindowOpener(QStringLiteral("OpenGatheringBillQueryForm"), &OpenGatheringBillQueryForm);
    RegisterWindowOpener(QStringLiteral("OpenIndentInputForm"), &OpenIndentInputForm);
    RegisterWindowOpener(QStringLiteral("OpenIndentQueryForm"), &OpenIndentQueryForm);
    RegisterWindowOpener(QStringLiteral("OpenStockInvoiceInputForm"), &OpenStockInvoiceInputForm);
    RegisterWindowOpener(QStringLiteral("OpenStockInvoiceQueryForm"), &OpenStockInvoiceQueryForm);
}
