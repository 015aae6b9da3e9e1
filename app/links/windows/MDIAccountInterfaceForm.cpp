/*
 * Shows the windows of the accounting link through one template that tests the right, builds the
 * window when its pointer is null, and brings it up. The pointers are QPointers, which turn null
 * once a window is destroyed, so the next command builds a new one. Registration hands the same
 * three functions over by name.
 */
#include "MDIAccountInterfaceForm.h"

#include "frm_AccountantSubjectSetup.h"
#include "frm_ConvertToVoucher.h"
#include "frm_FinancingPathSetup.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_WindowOpeners.h"
#include "dmd_DataModule.h"

namespace {

// The voucher window writes its own log row; the other two are logged here, once per window.
template <class Form>
void openWindow(QPointer<Form> &window, const QString &rightCode, bool log)
{
    // The right is asked for again even when the window is already open.
    if (!CheckRight(rightCode))
        return;
    if (!window) {
        window = new Form(nullptr);
        if (log)
            LogFunctionEnter(MainConnection(), rightCode);
    }
    ShowWorkWindow(window);
}

} // namespace

void OpenConvertToVoucherForm(const QString &rightCode)
{
    openWindow(frmConvertToVoucher, rightCode, false);
}

void OpenAccountantSubjectSetupForm(const QString &rightCode)
{
    openWindow(FrmAccountantSubjectSetup, rightCode, true);
}

void OpenFinancingPathSetupForm(const QString &rightCode)
{
    openWindow(FrmFinancingPathSetup, rightCode, true);
}

void RegisterAccountInterfaceWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenConvertToVoucherForm"), &OpenConvertToVoucherForm);
    RegisterWindowOpener(QStringLiteral("OpenAccountantSubjectSetupForm"), &OpenAccountantSubjectSetupForm);
    RegisterWindowOpener(QStringLiteral("OpenFinancingPathSetupForm"), &OpenFinancingPathSetupForm);
}
