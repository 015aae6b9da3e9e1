// Test main of the window suites: the program's widget application (offscreen) with its
// guard where events are delivered, no dialog that could block a run, and the archive code
// showing its messages through the same seam.
#include "TestHarness.h"

#include "GuardedApplication.h"
#include "PubUi.h"

int main(int argc, char **argv)
{
    mvtest::prepareTestEnvironment();
    mv::GuardedApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    mv::setDialogAnswerer(&mvtest::failOnDialog);
    quarnpub::UseArchiveWindows();
    const int rc = mvtest::runAllTests();
    mv::setDialogAnswerer({});
    return rc;
}
