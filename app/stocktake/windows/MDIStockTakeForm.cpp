/*
 * Opens the stock-taking windows and makes them reachable by name. Four openers pass a window's
 * global pointer and the right code to OpenWorkWindow, while the re-posting dialog takes another
 * route. RegisterStockTakeWindows ties the openers to text names, so it has to run before a lookup
 * by name.
 */
#include "MDIStockTakeForm.h"

#include "frm_AfreshAccount.h"
#include "frm_CheckInventory.h"
#include "frm_InventoryBillSearch.h"
#include "frm_InventoryMoveProLoss.h"
#include "frm_MaterialInventory.h"
#include "fun_WindowOpeners.h"
#include "fun_WorkWindowOpeners.h"

void OpenMaterialInventoryForm(const QString &rightCode)
{
    OpenWorkWindow(frmMaterialInventory, rightCode);
}

void OpenCheckInventoryForm(const QString &rightCode)
{
    OpenWorkWindow(frmCheckInventory, rightCode);
}

void OpenInventoryMoveProLossForm(const QString &rightCode)
{
    OpenWorkWindow(frmInventoryMoveProLoss, rightCode);
}

void OpenInventoryBillSearchForm(const QString &rightCode)
{
    OpenWorkWindow(frmInventoryBillSearch, rightCode);
}

void OpenAfreshAccountForm(const QString &rightCode)
{
    // ShowAfreshAccountForm is passed as a function and takes no right code itself.
    OpenWithRightOnly(rightCode, ShowAfreshAccountForm);
}

void RegisterStockTakeWindows()
{
    // The text is the lookup key: renaming a function does not change it.
    RegisterWindowOpener(QStringLiteral("OpenMaterialInventoryForm"), OpenMaterialInventoryForm);
    RegisterWindowOpener(QStringLiteral("OpenInventoryBillSearchForm"), OpenInventoryBillSearchForm);
    RegisterWindowOpener(QStringLiteral("OpenCheckInventoryForm"), OpenCheckInventoryForm);
    RegisterWindowOpener(QStringLiteral("OpenInventoryMoveProLossForm"), OpenInventoryMoveProLossForm);
    RegisterWindowOpener(QStringLiteral("OpenAfreshAccountForm"), OpenAfreshAccountForm);
}
