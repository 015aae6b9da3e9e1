// Test main of the window suites: an offscreen widget application, no dialog that could
// block a run, and the archive code showing its messages through the same seam.
#include "TestHarness.h"

#include "PubUi.h"

#include <QApplication>

int main(int argc, char **argv)
{
    mvtest::prepareTestEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    mv::setDialogAnswerer(&mvtest::failOnDialog);
    quarnpub::UseArchiveWindows();
    const int rc = mvtest::runAllTests();
    mv::setDialogAnswerer({});
    return rc;
}
