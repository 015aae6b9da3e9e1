// Draws the ledger grid (two-level titles, row colours, an editor open on a typed amount)
// into a PNG, the picture the grid is expected to look like:
//   xvfb-run -a grid_snapshot grid_expected.png
#include "GridTestSupport.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                 : QStringLiteral("grid_expected.png");
    gridtest::GridWindow w(QSize(800, 240));
    QFont font(QStringLiteral("WenQuanYi Zen Hei"));
    font.setPixelSize(12);
    w.grid->setFont(font);
    w.grid->SetTitleFont(font);
    gridtest::setupLedgerGrid(w.grid);
    // Without a window manager the window may never count as active; the picture is the same.
    w.showActive();
    // An amount being typed on the second line.
    w.grid->SetRow(2);
    w.grid->SetCol(4);
    w.grid->InplaceEditor()->setStyleSheet(QStringLiteral("background: #FFFFE1;"));
    gridtest::press(Qt::Key_F2);
    gridtest::type(QStringLiteral("5"));
    QTest::qWait(50);
    const QImage img = w.window->grab().toImage();
    return img.save(out) ? 0 : 1;
}
