#include "MDIInput_new.h"

#include "frm_IndentQuery.h"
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

void OpenIndentQueryAtBill(const QString &period, const QString &number)
{
    g_bLocateOrder = true;
    g_sLocatePeriod = period;
    g_sLocateBillNo = number;
    frmIndentQuery = new TfrmIndentQuery(nullptr);
    ShowWorkWindow(frmIndentQuery);
}

void RegisterPurchaseWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenIndentQueryForm"), &OpenIndentQueryForm);
}
