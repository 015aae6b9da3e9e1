// Draws the ledger grid (two-level titles, row colours, an editor open on a typed amount)
// into a PNG, the picture test_AdvGrids compares the grid with:
//   grid_snapshot tests/app/controls/grid_expected.png
#include "GridTestSupport.h"

#include <QApplication>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("grid_expected.png");
    return gridtest::ledgerSnapshot().save(out) ? 0 : 1;
}
