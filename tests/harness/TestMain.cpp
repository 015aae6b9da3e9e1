// Test main: an offscreen widget application, and no dialog that could block a run.
#include "TestHarness.h"

#include <QApplication>
#include <QDir>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each test sets its own registry file; this one catches anything read before that.
    if (qEnvironmentVariableIsEmpty("MORVANE_REGISTRY"))
        qputenv("MORVANE_REGISTRY", (QDir::tempPath() + QStringLiteral("/mvtest-unset.reg")).toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    mv::setDialogAnswerer(&mvtest::failOnDialog);
    int rc = RUN_ALL_TESTS();
    mv::setDialogAnswerer({});
    return rc;
}
