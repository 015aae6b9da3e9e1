/*
 * Runs the contract library's windows as blocking calls. Each opener passes a lambda naming one
 * library method to a shared helper, which creates the contract object, refreshes the connection
 * and rectangle globals, and hands all three to the lambda. A factory held in this unit can
 * replace the source of the object.
 */
#include "MDIContractForm.h"

#include "dmd_DataModule.h"
#include "frm_MDIMain.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "frmTemplateManagement.h"
#include "fun_WindowOpeners.h"
#include "var_GlobeUnit.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>

// Null until the first PrepareContractCall, which sets the pointer and the rectangle again before
// each library call.
mv::Connection *ContractCallConnection = nullptr;
QRect ContractCallRect;

namespace {

ContractFactory g_factory;

std::unique_ptr<dorvell::clsContract> NewContractObject()
{
    return g_factory ? g_factory() : dorvell::CreateContractObject();
}

// The three openers differ only in the method they call.
void OpenContractWindow(const QString &rightCode, const std::function<void(dorvell::clsContract &, mv::Connection &, const QRect &)> &call)
{
    if (!CheckRight(rightCode))
        return;
    LogFunctionEnter(MainConnection(), rightCode);
    {
        // The object goes when the call returns, and on the way out of an error too.
        const std::unique_ptr<dorvell::clsContract> contract = NewContractObject();
        // Measured right before the call, so the library gets the work area as it is now, even if
        // the main window was moved since the last command.
        PrepareContractCall();
        call(*contract, *ContractCallConnection, ContractCallRect);
    }
    // The inner block has ended by now, so the contract object is already destroyed when the exit
    // is logged.
    LogFunctionExit(MainConnection(), rightCode);
}

} // namespace

void SetContractFactory(ContractFactory factory)
{
    g_factory = std::move(factory);
}

void PrepareContractCall()
{
    ContractCallConnection = &MainConnection();
    if (FrmQuarnTovka && FrmQuarnTovka->mdiArea) {
        QMdiArea *area = FrmQuarnTovka->mdiArea;
        // The area's own corner (0, 0) is turned into screen coordinates: an area whose corner
        // sits at screen position (100, 110) gives a rectangle starting there.
        ContractCallRect = QRect(area->mapToGlobal(QPoint(0, 0)), area->size());
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without any screen the rectangle is null, with zero width and height.
    ContractCallRect = screen ? screen->availableGeometry() : QRect();
}

void OpenTemplateManagement(const QString &rightCode)
{
    OpenContractWindow(rightCode, [](dorvell::clsContract &c, mv::Connection &conn, const QRect &r) {
        c.ShowTemplateManagement(conn, g_sCompanyName, g_sOperatorName, r.left(), r.top(), r.width(), r.height());
    });
}

void OpenContractsWindow(const QString &rightCode)
{
    OpenContractWindow(rightCode, [](dorvell::clsContract &c, mv::Connection &conn, const QRect &r) {
        c.ShowDorvell(conn, g_sCompanyName, g_sOperatorName, true, r.left(), r.top(), r.width(), r.height());
    });
}

void OpenContractQuery(const QString &rightCode)
{
    OpenContractWindow(rightCode, [](dorvell::clsContract &c, mv::Connection &conn, const QRect &r) {
        c.ShowQuery(conn, g_sCompanyName, g_sOperatorName, r.left(), r.top(), r.width(), r.height(), QStringLiteral("tbStdPrnPrj"),
                    QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"), QStringLiteral("tbStdPrnCol"), kContractQueryFormID);
    });
}

void RegisterContractWindows()
{
    dorvell::InstallContractWindows();
    RegisterWindowOpener(QStringLiteral("OpenContractQuery"), &OpenContractQuery);
    RegisterWindowOpener(QStringLiteral("OpenTemplateManagement"), &OpenTemplateManagement);
    RegisterWindowOpener(QStringLiteral("OpenContractsWindow"), &OpenContractsWindow);
}
