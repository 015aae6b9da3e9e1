// Test main: an offscreen widget application, and no dialog that could block a run.
#include "TestHarness.h"

#include <QApplication>
#include <QDir>

// ctest's SKIP_RETURN_CODE for the test executables (tests/CMakeLists.txt).
constexpr int kAllSkipped = 77;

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
    // A run in which every test was skipped (the PostgreSQL suites without a server) tells
    // ctest so, instead of passing on nothing.
    const ::testing::UnitTest &unit = *::testing::UnitTest::GetInstance();
    if (rc == 0 && unit.test_to_run_count() > 0 && unit.skipped_test_count() == unit.test_to_run_count())
        return kAllSkipped;
    return rc;
}
