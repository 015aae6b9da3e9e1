// The openers of the department, store-room, type, position, operator, material-clerk and
// opening windows (stock, payables, goods in transit, provisionally valued goods); the
// unit's other openers are in MDIArchivesForm.cpp. Every window closes its log row with the right code its opener was given, also where its
// caption differs from its command's.
#include "MDIArchivesForm.h"

#include "frm_DepartmentArchives.h"
#include "frm_DuesInit.h"
#include "frm_InTransitGoodsInit.h"
#include "frm_InStoreRoomStyleArchives.h"
#include "frm_MDIMain.h"
#include "frm_MaterialManArchives.h"
#include "frm_OperatorArchives.h"
#include "frm_OutStoreRoomStyleArchives.h"
#include "frm_StockGoodsInit.h"
#include "frm_StoreRoomArchives.h"
#include "frm_StoreRoomPositionArchives.h"
#include "frm_ValuationGoodsInit.h"
#include "fun_SQLPublic.h"
#include "fun_WindowOpeners.h"
#include "fun_WorkWindowOpeners.h"

// The rights check, the creation and the log entry that OpenMaterialArchivesForm spells out are
// left to OpenWorkWindow here. The variable passed decides which window is opened and remembered.
void OpenDepartmentArchivesForm(const QString &rightCode)
{
    OpenWorkWindow(frmDepartmentArchives, rightCode);
}

void OpenStoreRoomArchivesForm(const QString &rightCode)
{
    OpenWorkWindow(frmStoreRoomArchives, rightCode);
}

// In-store types and out-store types have separate windows and variables; swapping the two would
// open the wrong list under this right code.
void OpenInStoreRoomStyleForm(const QString &rightCode)
{
    OpenWorkWindow(frmInStoreRoomStyleArchives, rightCode);
}

void OpenOutStoreRoomStyleForm(const QString &rightCode)
{
    OpenWorkWindow(frmOutStoreRoomStyleArchives, rightCode);
}

// Positions have their own window and right code, apart from those of the store rooms.
void OpenStoreRoomPositionForm(const QString &rightCode)
{
    OpenWorkWindow(frmStoreRoomPositionArchives, rightCode);
}

void OpenOperatorArchivesForm(const QString &rightCode)
{
    OpenWorkWindow(frmOperatorArchives, rightCode);
}

void OpenMaterialManArchivesForm(const QString &rightCode)
{
    OpenWorkWindow(frmMaterialManArchives, rightCode);
}

// The four opening windows from here on follow the same path as the archives, each with its own
// variable, so they can be open side by side.
void OpenStockGoodsInitForm(const QString &rightCode)
{
    OpenWorkWindow(frmStockGoodsInit, rightCode);
}

void OpenDuesInitForm(const QString &rightCode)
{
    OpenWorkWindow(frmDuesInit, rightCode);
}

void OpenInTransitGoodsInitForm(const QString &rightCode)
{
    OpenWorkWindow(frmInTransitGoodsInit, rightCode);
}

// The right code is passed on unchanged, because the log row is later closed with it.
void OpenValuationGoodsInitForm(const QString &rightCode)
{
    OpenWorkWindow(frmValuationGoodsInit, rightCode);
}

// Called by RegisterArchiveWindows, which adds the two material openers itself. An opener added to
// this file also needs a line here, or it cannot be reached by name.
void RegisterBasicArchiveWindows()
{
    // Each name repeats its function's name exactly; the text is not checked by the compiler, so a
    // misspelt one would only show when the command is used.
    RegisterWindowOpener(QStringLiteral("OpenDepartmentArchivesForm"), OpenDepartmentArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenStoreRoomArchivesForm"), OpenStoreRoomArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenInStoreRoomStyleForm"), OpenInStoreRoomStyleForm);
    RegisterWindowOpener(QStringLiteral("OpenOutStoreRoomStyleForm"), OpenOutStoreRoomStyleForm);
    RegisterWindowOpener(QStringLiteral("OpenStoreRoomPositionForm"), OpenStoreRoomPositionForm);
    RegisterWindowOpener(QStringLiteral("OpenOperatorArchivesForm"), OpenOperatorArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenMaterialManArchivesForm"), OpenMaterialManArchivesForm);
    RegisterWindowOpener(QStringLiteral("OpenStockGoodsInitForm"), OpenStockGoodsInitForm);
    RegisterWindowOpener(QStringLiteral("OpenDuesInitForm"), OpenDuesInitForm);
    RegisterWindowOpener(QStringLiteral("OpenInTransitGoodsInitForm"), OpenInTransitGoodsInitForm);
    RegisterWindowOpener(QStringLiteral("OpenValuationGoodsInitForm"), OpenValuationGoodsInitForm);
}
