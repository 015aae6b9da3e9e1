// The contract library's module state, shared by all its windows and kept between calls,
// and the small routines every window uses.
#pragma once

#include "ContractCondition.h"
#include "DorvellGlobal.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace mv {
class Connection;
}

namespace dorvell {

// Print-scheme tables and form number of the query list, as the last ShowQuery gave them.
DORVELL_EXPORT extern QString gsPrnPrj;
DORVELL_EXPORT extern QString gsPrnHead;
DORVELL_EXPORT extern QString gsPrnFoot;
DORVELL_EXPORT extern QString gsPrnCol;
DORVELL_EXPORT extern qint16 giFormID;
// The query condition: empty while none came back from the condition dialog.
DORVELL_EXPORT extern std::optional<ContractCondition> gsQueryCondition;
// The process id of the print program started by the last preview; 0 when none.
DORVELL_EXPORT extern qint64 gdPrintTaskID;

// A window's start rectangle, in twips, and what its opener hands it.
struct WindowStart {
    int iStartLeft = 0;
    int iStartTop = 0;
    int iStartWidth = 0;
    int iStartHeight = 0;
};

struct WorkWindowCall {
    WindowStart start;
    mv::Connection *gcnCM = nullptr;
    QString gsTitle;
    QString gsOperator;
    bool gbHasPowerLock = false;
};

// Screen pixels to twips, each value on its own: times the screen's twips per pixel
// (horizontal for left and width, vertical for top and height), halves to even.
DORVELL_EXPORT WindowStart PixelsToTwips(int x, int y, int width, int height);
DORVELL_EXPORT int TwipsPerPixelX();
DORVELL_EXPORT int TwipsPerPixelY();
// A window's twips as screen pixels and back (horizontal unless told otherwise).
DORVELL_EXPORT int TwipsToPixels(int twips, bool horizontal = true);
DORVELL_EXPORT int PixelsToTwips(int pixels, bool horizontal = true);
// Round to the nearest whole number, halves to the even one.
DORVELL_EXPORT qint64 RoundHalfEven(double value);

// The template window and the contracts window are installed by the parts that build them;
// until then their methods show nothing.
using WorkWindowRunner = std::function<void(const WorkWindowCall &call)>;
DORVELL_EXPORT void SetTemplateManagementRunner(WorkWindowRunner runner);
DORVELL_EXPORT void SetContractsWindowRunner(WorkWindowRunner runner);
DORVELL_EXPORT void RunTemplateManagement(const WorkWindowCall &call);
DORVELL_EXPORT void RunContractsWindow(const WorkWindowCall &call);

// The hexadecimal digits of a 16-bit number, upper case, without leading zeros ("0" for 0,
// "FF" for 255); a negative number gives the digit of its lowest four bits.
DORVELL_EXPORT QString IntToHex(qint16 n);
// The trimmed text with "0" put in front up to two characters.
DORVELL_EXPORT QString PadHex2(const QString &text);

} // namespace dorvell
