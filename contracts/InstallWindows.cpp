// The library's work windows behind the methods of clsContract.
#include "MsgBox.h"
#include "frmDorvell.h"
#include "frmTemplateManagement.h"
#include "mdlContract.h"

namespace dorvell {

// Hands over one runner per window. Each call builds a fresh local window, which lives until
// execDialog() returns, so no state carries over in it between calls.
void InstallContractWindows()
{
    SetTemplateManagementRunner([](const WorkWindowCall &call) {
        frmTemplateManagement window;
        window.start = call.start;
        window.gsOperator = call.gsOperator;
        window.gsTitle = call.gsTitle;
        window.gcnCM = call.gcnCM;
        // Runs after the call's values are copied in, so loading can already use them.
        window.FormLoad();
        mv::execDialog(&window);
    });
    SetContractsWindowRunner([](const WorkWindowCall &call) {
        frmDorvell window;
        window.start = call.start;
        window.gsOperator = call.gsOperator;
        window.gbHasPowerLock = call.gbHasPowerLock;
        window.gsTitle = call.gsTitle;
        window.gcnCM = call.gcnCM;
        window.FormLoad();
        mv::execDialog(&window);
    });
}

} // namespace dorvell
