// clsContract: the contract library's one public class. The main program creates one for
// each menu command, calls one method and releases it when the call returns. Each method
// shows its window modally over the caller's rectangle (screen pixels), on the caller's
// open connection, and returns when the window has closed.
//
// Rectangles are 32-bit: a work area wider or taller than the 16-bit twips of the first
// version of this interface (2184 pixels at 15 twips a pixel) opens its windows where it is.
#pragma once

#include "DorvellGlobal.h"

#include <QString>
#include <QtGlobal>
#include <memory>

namespace mv {
class Connection;
}

namespace dorvell {

// The identity under which the main program binds the class.
inline constexpr const char *kContractClassId = "{22F6FE96-DE08-4CC3-BEC5-33BA3CF3DE40}";
inline constexpr const char *kContractProgId = "Dorvell.clsContract";

class DORVELL_EXPORT clsContract {
public:
    clsContract();
    virtual ~clsContract();
    clsContract(const clsContract &) = delete;
    clsContract &operator=(const clsContract &) = delete;

    // Contract types and templates.
    virtual void ShowTemplateManagement(mv::Connection &cnContractDBConnection, const QString &sTitle, const QString &sOperator, int iX1,
                                        int iY1, int iWidth, int iHeight);
    // Contracts; bHasPowerLock offers locking and unlocking.
    virtual void ShowDorvell(mv::Connection &cnContractDBConnection, const QString &sTitle, const QString &sOperator, bool bHasPowerLock,
                             int iX1, int iY1, int iWidth, int iHeight);
    // The contract query: the condition dialog, then the result window when a condition
    // came back. The four table names and the form number are those of the result list's
    // print schemes.
    virtual void ShowQuery(mv::Connection &cnContractDBConnection, const QString &sTitle, const QString &sOperator, int iX1, int iY1,
                           int iWidth, int iHeight, const QString &sPrnPrj, const QString &sPrnHead, const QString &sPrnFoot,
                           const QString &sPrnCol, qint16 iFormID);
};

// The library's factory: a new instance for one call.
DORVELL_EXPORT std::unique_ptr<clsContract> CreateContractObject();

} // namespace dorvell
