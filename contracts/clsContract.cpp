/*
 * Turns a menu command into modal windows and returns once they have closed. The two management
 * calls pack rectangle, title, operator and connection into a WorkWindowCall and hand it to a Run
 * function; the query runs two dialogs in a row. Those dialogs meet through globals: the first
 * leaves its answer in gsQueryCondition, and the result window reads that and, when it prints, the
 * scheme names and form number stored here.
 */
#include "clsContract.h"

#include "MsgBox.h"
#include "frmContractQuery.h"
#include "frmQuerySet.h"
#include "mdlContract.h"

namespace dorvell {

clsContract::clsContract() = default;
clsContract::~clsContract() = default;

void clsContract::ShowTemplateManagement(mv::Connection &cnContractDBConnection, const QString &sTitle, const QString &sOperator, int iX1,
                                         int iY1, int iWidth, int iHeight)
{
    WorkWindowCall call;
    call.start = PixelsToTwips(iX1, iY1, iWidth, iHeight);
    call.gsOperator = sOperator;
    call.gsTitle = sTitle;
    call.gcnCM = &cnContractDBConnection;
    RunTemplateManagement(call);
}

void clsContract::ShowDorvell(mv::Connection &cnContractDBConnection, const QString &sTitle, const QString &sOperator, bool bHasPowerLock,
                              int iX1, int iY1, int iWidth, int iHeight)
{
    WorkWindowCall call;
    call.start = PixelsToTwips(iX1, iY1, iWidth, iHeight);
    call.gsOperator = sOperator;
    call.gbHasPowerLock = bHasPowerLock;
    call.gsTitle = sTitle;
    call.gcnCM = &cnContractDBConnection;
    RunContractsWindow(call);
}

void clsContract::ShowQuery(mv::Connection &cnContractDBConnection, const QString &sTitle, const QString &sOperator, int iX1, int iY1,
                            int iWidth, int iHeight, const QString &sPrnPrj, const QString &sPrnHead, const QString &sPrnFoot,
                            const QString &sPrnCol, qint16 iFormID)
{
    gsPrnPrj = sPrnPrj;
    gsPrnHead = sPrnHead;
    gsPrnFoot = sPrnFoot;
    gsPrnCol = sPrnCol;
    giFormID = iFormID;
    // Without this, a condition left from an earlier query would survive a cancelled dialog and
    // open the result window.
    gsQueryCondition.reset();

    const WindowStart start = PixelsToTwips(iX1, iY1, iWidth, iHeight);
    {
        // The inner block destroys the condition dialog before the result window is built.
        frmQuerySet condition;
        condition.start = start;
        condition.FormLoad();
        mv::execDialog(&condition);
    }
    if (!gsQueryCondition)
        return;

    frmContractQuery result;
    result.start = start;
    result.gsOperator = sOperator;
    result.gsTitle = sTitle;
    result.gcnCM = &cnContractDBConnection;
    result.FormLoad();
    mv::execDialog(&result);
}

std::unique_ptr<clsContract> CreateContractObject()
{
    return std::make_unique<clsContract>();
}

} // namespace dorvell
