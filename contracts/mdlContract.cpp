/*
 * Holds the state the contract windows share, converts between twips and pixels, and passes window
 * calls on to whichever runner was installed last. All conversions rest on the primary screen's
 * logical resolution, read afresh on each call.
 */
#include "mdlContract.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace dorvell {

QString gsPrnPrj;
QString gsPrnHead;
QString gsPrnFoot;
QString gsPrnCol;
qint16 giFormID = 0;
std::optional<ContractCondition> gsQueryCondition;
qint64 gdPrintTaskID = 0;

namespace {

WorkWindowRunner g_templateManagement;
WorkWindowRunner g_contractsWindow;

int twipsPerPixel(bool horizontal)
{
    // Without a screen 96 dpi is assumed, which gives 1440 / 96 = 15 twips per pixel; 144 dpi
    // gives 10. A resolution of zero also falls back to 15, avoiding a division by zero.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? (horizontal ? screen->logicalDotsPerInchX() : screen->logicalDotsPerInchY()) : 96.0;
    return dpi > 0 ? int(RoundHalfEven(1440.0 / dpi)) : 15;
}

} // namespace

qint64 RoundHalfEven(double value)
{
    // So 2.5 becomes 2 and 3.5 becomes 4.
    return qint64(std::nearbyint(value)); // the default rounding mode: halves to even
}

int TwipsPerPixelX()
{
    return twipsPerPixel(true);
}

int TwipsPerPixelY()
{
    return twipsPerPixel(false);
}

int TwipsToPixels(int twips, bool horizontal)
{
    return int(RoundHalfEven(double(twips) / (horizontal ? TwipsPerPixelX() : TwipsPerPixelY())));
}

int PixelsToTwips(int pixels, bool horizontal)
{
    return pixels * (horizontal ? TwipsPerPixelX() : TwipsPerPixelY());
}

WindowStart PixelsToTwips(int x, int y, int width, int height)
{
    const float fx = float(TwipsPerPixelX());
    const float fy = float(TwipsPerPixelY());
    WindowStart start;
    start.iStartLeft = int(RoundHalfEven(double(float(x) * fx)));
    start.iStartTop = int(RoundHalfEven(double(float(y) * fy)));
    start.iStartWidth = int(RoundHalfEven(double(float(width) * fx)));
    start.iStartHeight = int(RoundHalfEven(double(float(height) * fy)));
    return start;
}

void SetTemplateManagementRunner(WorkWindowRunner runner)
{
    g_templateManagement = std::move(runner);
}

void SetContractsWindowRunner(WorkWindowRunner runner)
{
    g_contractsWindow = std::move(runner);
}

void RunTemplateManagement(const WorkWindowCall &call)
{
    // Calling an empty std::function would throw, so a window that has no runner is passed over.
    if (g_templateManagement)
        g_templateManagement(call);
}

void RunContractsWindow(const WorkWindowCall &call)
{
    if (g_contractsWindow)
        g_contractsWindow(call);
}

QString IntToHex(qint16 n)
{
    static const char digits[] = "0123456789ABCDEF";
    const QString digit = QString(QLatin1Char(digits[n & 0x0F]));
    // Division truncates toward zero, so a negative number never recurses: -20 / 16 is -1, and
    // only the digit of -20 & 15 = 12, "C", is returned. For 255 the quotient 15 recurses once and
    // gives "FF".
    const int quotient = n / 16;
    return quotient > 0 ? IntToHex(qint16(quotient)) + digit : digit;
}

QString PadHex2(const QString &text)
{
    QString t = text.trimmed();
    while (t.size() < 2)
        t.prepend(QLatin1Char('0'));
    return t;
}

} // namespace dorvell
