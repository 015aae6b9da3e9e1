/*
 * Measures a dialog font to get the pixel sizes behind dialog units, and centres windows on their
 * screen.
 */
#include "DialogUnits.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace quarnpub {

QFont dialogFont()
{
    QFont font(QStringLiteral("宋体"), 9);
    font.setFamilies(
        {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
    return font;
}

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetrics fm(font);
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Dividing by 26 gives twice the average letter width, which is then halved with rounding: 338
    // pixels give 13, then 14 / 2 = 7.
    const int avg = (fm.horizontalAdvance(letters) / 26 + 1) / 2;
    if (avg > 0)
        m_baseX = avg;
    if (fm.height() > 0)
        m_baseY = fm.height();
}

void centreOnScreen(QWidget *window)
{
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame includes the title bar, so the whole window is centred.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace quarnpub
