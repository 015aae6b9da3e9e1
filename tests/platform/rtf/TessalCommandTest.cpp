// The print program's command line: formed by the library, read by the program.
#include "TessalCommand.h"

#include <gtest/gtest.h>

#include <QLocale>

TEST(TessalCommand, ArgumentsSplitTheCommandLineAtItsBlanks)
{
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    struct Case {
        QString modeSwitch;
        mv::TessalMargins margins;
        QString line;
    };
    const QList<Case> cases = {
        {QStringLiteral("/preview"), {0, 0, 0, 0},
         QStringLiteral("/dir/Tessal.exe /tmp/合同 甲.rtf /preview /L 0 /T 0 /R 0/B 0")},
        {QStringLiteral("/Preview"), {2835 / 567.0, 1077 / 567.0, 1.5, 0.1234},
         QStringLiteral("/dir/Tessal.exe /tmp/合同 甲.rtf /Preview /L 5 /T 1.8994708994709 /R 1.5/B 0.1234")},
        {QStringLiteral("/p"), {2.54, 2, 1, 3.17},
         QStringLiteral("/dir/Tessal.exe /tmp/合同 甲.rtf /p /L 2.54 /T 2 /R 1/B 3.17")},
    };
    for (const Case &c : cases) {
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
    QLocale::setDefault(before);
}

TEST(TessalCommand, TheProgramReadsEverySpellingAndRefusesWhatItCannot)
{
    // A command line split at its blanks by a shell, with the right margin's "/B" glued or not.
    const mv::TessalCommand glued = mv::parseTessalArguments(
        {QStringLiteral("a.rtf"), QStringLiteral("/PREVIEW"), QStringLiteral("/L"), QStringLiteral("1"),
         QStringLiteral("/T"), QStringLiteral("2"), QStringLiteral("/R"), QStringLiteral("3/B"), QStringLiteral("4")});
    ASSERT_TRUE(glued.ok);
    EXPECT_EQ(glued.margins.right, 3);
    EXPECT_EQ(glued.margins.bottom, 4);
    const mv::TessalCommand apart = mv::parseTessalArguments(
        {QStringLiteral("a.rtf"), QStringLiteral("/p /L 1 /T 2 /R 3 /B 4")});
    ASSERT_TRUE(apart.ok);
    EXPECT_EQ(apart.mode, mv::TessalMode::Print);
    EXPECT_EQ(apart.margins.bottom, 4);

    EXPECT_FALSE(mv::parseTessalArguments({}).ok);
    EXPECT_FALSE(mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/L 1")}).ok) << "no mode";
    EXPECT_FALSE(mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/p /L x")}).ok);
    EXPECT_FALSE(mv::parseTessalArguments({QStringLiteral("a.rtf"), QStringLiteral("/p /Q 1")}).ok);
}
