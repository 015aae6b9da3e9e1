// Test main of the service suites: Qt Core's application object only, so no window, no
// message box and no widget can be made, and nothing could block on one. The suites of the
// code that draws without windows (the print engine's core) get Qt Gui's application object
// instead (MORVANE_TEST_GUI), which fonts and pictures need, and still no widget.
#include "ServiceHarness.h"

#ifdef MORVANE_TEST_GUI
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv)
{
    mvtest::prepareTestEnvironment();
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return mvtest::runAllTests();
}
