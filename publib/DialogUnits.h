// The library's dialogs are laid out in dialog units of their font ("宋体", 9 points), so
// they keep their proportions whatever font the system substitutes.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

class QWidget;

namespace quarnpub {

QFont dialogFont();

class DialogUnits {
public:
    explicit DialogUnits(const QFont &font);
    int x(int units) const { return (units * m_baseX + 2) / 4; }
    int y(int units) const { return (units * m_baseY + 4) / 8; }
    QRect rect(int left, int top, int width, int height) const { return QRect(x(left), y(top), x(width), y(height)); }
    QSize size(int width, int height) const { return QSize(x(width), y(height)); }

private:
    int m_baseX = 6;
    int m_baseY = 12;
};

// Places a window without owner in the middle of its screen.
void centreOnScreen(QWidget *window);

} // namespace quarnpub
