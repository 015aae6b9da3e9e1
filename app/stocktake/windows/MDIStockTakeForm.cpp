#include "MDIStockTakeForm.h"

#include "frm_AfreshAccount.h"
#include "frm_CheckInventory.h"
#include "frm_InventoryBillSearch.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"

namespace {

// Rights check; the window made once with its log entry, then shown (an open one comes to
// the front). The window writes its exit when it closes.
template <class Form>
void openWindow(QPointer<Form> &window, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    if (!window) {
        window = new Form(nullptr);
        LogFunctionEnter(rightCode);
    }
    ShowWorkWindow(window);
}

} // namespace

void OpenCheckInventoryForm(const QString &rightCode)
{
    openWindow(frmCheckInventory, rightCode);
}

void OpenInventoryMoveProLossForm(const QString &rightCode)
{
    openWindow(frmInventoryMoveProLoss, rightCode);
}

void OpenInventoryBillSearchForm(const QString &rightCode)
{
    openWindow(frmInventoryBillSearch, rightCode);
}

void OpenAfreshAccountForm(const QString &rightCode)
{
    if (CheckRight(rightCode))
        ShowAfreshAccountForm();
}

void RegisterStockTakeWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenCheckInventoryForm"), OpenCheckInventoryForm);
    RegisterWindowOpener(QStringLiteral("OpenInventoryMoveProLossForm"), OpenInventoryMoveProLossForm);
    RegisterWindowOpener(QStringLiteral("OpenInventoryBillSearchForm"), OpenInventoryBillSearchForm);
    RegisterWindowOpener(QStringLiteral("OpenAfreshAccountForm"), OpenAfreshAccountForm);
}
