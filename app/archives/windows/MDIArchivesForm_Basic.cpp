// The openers of the department, store-room, type, position, operator, material-clerk,
// opening-stock, supplier, kit and item-cost windows (the unit's other openers are in MDIArchivesForm.cpp). Every
// window closes its log row with the right code its opener was given, also where its
// caption differs from its command's.
#include "MDIArchivesForm.h"

#include "Frm_ItemCostArchives.h"
#include "frm_DepartmentArchives.h"
#include "frm_GoodsSupplierArchives.h"
#include "frm_SetMealArchives.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_MDIMain.h"
#include "frm_MaterialManArchives.h"
#include "frm_OperatorArchives.h"
#include "frm_OutStoreRoomStyleArchives.h"
#include "frm_StockGoodsInit.h"
#include "frm_StoreRoomArchives.h"
#include "frm_StoreRoomPositionArchives.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"

namespace {

template <class Form>
void openWindow(QPointer<Form> &window, const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    if (!window) {
        window = new Form(nullptr);
        window->RightCode = rightCode;
        LogFunctionEnter(rightCode);
    }
    ShowWorkWindow(window);
}

} // namespace

void OpenDepartmentArchivesForm(const QString &rightCode)
{
    openWindow(frmDepartmentArchives, rightCode);
}

void OpenStoreRoomArchivesForm(const QString &rightCode)
{
    openWindow(frmStoreRoomArchives, rightCode);
}

void OpenInStoreRoomStyleForm(const QString &rightCode)
{
    openWindow(frmInStoreRoomStyleArchives, rightCode);
}

void OpenOutStoreRoomStyleForm(const QString &rightCode)
{
    openWindow(frmOutStoreRoomStyleArchives, rightCode);
}

void OpenStoreRoomPositionForm(const QString &rightCode)
{
    openWindow(frmStoreRoomPositionArchives, rightCode);
}

void OpenOperatorArchivesForm(const QString &rightCode)
{
    openWindow(frmOperatorArchives, rightCode);
}

void OpenMaterialManArchivesForm(const QString &rightCode)
{
    openWindow(frmMaterialManArchives, rightCode);
}

void OpenStockGoodsInitForm(const QString &rightCode)
{
    openWindow(frmStockGoodsInit, rightCode);
}

void OpenGoodsSupplierArchivesForm(const QString &rightCode)
{
    openWindow(frmGoodsSupplierArchives, rightCode);
}

void OpenSetMealArchivesForm(const QString &rightCode)
{
    openWindow(frmSetMealArchives, rightCode);
}

void OpenItemCostArchivesForm(const QString &rightCode)
{
    openWindow(frmItemCostArchives, rightCode);
}

void RegisterBasicArchiveWindows()
{
    RegisterWindowOpener(QStringLiteral("OpenDepartmentArchivesForm"), OpenDepartmentArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenStoreRoomArchivesForm"), OpenStoreRoomArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenInStoreRoomStyleForm"), OpenInStoreRoomStyleForm);
    RegisterWindowOpener(QStringLiteral("OpenOutStoreRoomStyleForm"), OpenOutStoreRoomStyleForm);
    RegisterWindowOpener(QStringLiteral("OpenStoreRoomPositionForm"), OpenStoreRoomPositionForm);
    RegisterWindowOpener(QStringLiteral("OpenOperatorArchivesForm"), OpenOperatorArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenMaterialManArchivesForm"), OpenMaterialManArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenStockGoodsInitForm"), OpenStockGoodsInitForm);
    RegisterWindowOpener(QStringLiteral("OpenGoodsSupplierArchivesForm"), OpenGoodsSupplierArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenSetMealArchivesForm"), OpenSetMealArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenItemCostArchivesForm"), OpenItemCostArchivesForm);
}
