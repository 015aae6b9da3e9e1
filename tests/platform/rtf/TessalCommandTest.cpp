// The print program's command line: formed by the library, read by the program.
#include "TessalCommand.h"
#include "TestHarness.h"

#include <gtest/gtest.h>

#include <QLocale>

// A mode and margins, one row each: the library's command line and the program's reading of it.
struct CommandCase {
    const char *name;
    QString modeSwitch;
    mv::TessalMargins margins;
    QString line;
};

const QList<CommandCase> &commandCases()
{
    static const QList<CommandCase> cases = {
        {"preview_without_margins",
         QStringLiteral("/preview"),
         {0, 0, 0, 0},
         QStringLiteral("/dir/Tessal.exe /tmp/合同 甲.rtf /preview /L 0 /T 0 /R 0/B 0")},
        {"preview_with_fractional_margins",
         QStringLiteral("/Preview"),
         {2835 / 567.0, 1077 / 567.0, 1.5, 0.1234},
         QStringLiteral("/dir/Tessal.exe /tmp/合同 甲.rtf /Preview /L 5 /T 1.8994708994709 /R 1.5/B 0.1234")},
        {"print", QStringLiteral("/p"), {2.54, 2, 1, 3.17}, QStringLiteral("/dir/Tessal.exe /tmp/合同 甲.rtf /p /L 2.54 /T 2 /R 1/B 3.17")},
    };
    return cases;
}

// The numbers are written and read in the C locale whatever the desktop's is; the test's own
// default goes back afterwards even when a row fails.
class TessalCommandRows : public ::testing::TestWithParam<CommandCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(m_before); }

private:
    const QLocale m_before;
};

TEST_P(TessalCommandRows, ArgumentsSplitTheCommandLineAtItsBlanks)
{
    const CommandCase &c = GetParam();
    const QStringList args = mv::tessalArguments(QStringLiteral("/tmp/合同 甲.rtf"), c.modeSwitch, c.margins);
    EXPECT_EQ(args.first(), QStringLiteral("/tmp/合同 甲.rtf")) << "the document is one argument";
    EXPECT_EQ(mv::tessalCommandText(QStringLiteral("/dir"), args), c.line);
    const mv::TessalCommand read = mv::parseTessalArguments(args);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.document, args.first());
    EXPECT_EQ(read.mode, c.modeSwitch == QStringLiteral("/p") ? mv::TessalMode::Print : mv::TessalMode::Preview);
    EXPECT_NEAR(read.margins.left, c.margins.left, 1e-12);
    EXPECT_NEAR(read.margins.top, c.margins.top, 1e-12);
    EXPECT_NEAR(read.margins.right, c.margins.right, 1e-12);
    EXPECT_NEAR(read.margins.bottom, c.margins.bottom, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Rows, TessalCommandRows, ::testing::ValuesIn(commandCases()), mvtest::RowName());

TEST(TessalCommand, TheProgramReadsEverySpellingAndRefusesWhatItCannot)
{
    // A command line split at its blanks by a shell, with the right margin's "/B" glued or not.
    const mv::TessalCommand glued = mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/PREVIEW"), QStringLiteral("/L"),
                                                              QStringLiteral("1"), QStringLiteral("/T"), QStringLiteral("2"),
                                                              QStringLiteral("/R"), QStringLiteral("3/B"), QStringLiteral("4")});
    ASSERT_TRUE(glued.ok);
    EXPECT_EQ(glued.margins.right, 3);
    EXPECT_EQ(glued.margins.bottom, 4);
    const mv::TessalCommand apart = mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/p /L 1 /T 2 /R 3 /B 4")});
    ASSERT_TRUE(apart.ok);
    EXPECT_EQ(apart.mode, mv::TessalMode::Print);
    EXPECT_EQ(apart.margins.bottom, 4);

    EXPECT_FALSE(mv::parseTessalArguments({}).ok);
    EXPECT_FALSE(mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/L 1")}).ok) << "no mode";
    EXPECT_FALSE(mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/p /L x")}).ok);
    EXPECT_FALSE(mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/p /Q 1")}).ok);
}
