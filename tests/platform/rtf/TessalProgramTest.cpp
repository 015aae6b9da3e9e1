// The print program itself: a contract printed to PDF where no printer is set up, on the
// margins of its command line and nothing more; a file that is not RTF ends it with an error.
#include "Rtf.h"
#include "TessalCommand.h"
#include "TestHarness.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Runs the print program as a separate process and judges it by its exit code and the PDF it
// leaves in the test's workspace. Environment variables name that PDF and select Qt's offscreen
// platform, so no display is needed. One test measures where the first word lands on the page, and
// the other expects exit code 1 and no PDF.
class TessalProgram : public mvtest::WorkspaceTest {
protected:
    int run(const QStringList &arguments)
    {
        QProcess tessal;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("MORVANE_TESSAL_PDF"), path(QStringLiteral("out.pdf")));
        env.insert(QStringLiteral("MORVANE_TESSAL_QUIET"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        tessal.setProcessEnvironment(env);
        tessal.start(QStringLiteral(TESSAL_PROGRAM), arguments);
        // A program that does not start or hangs for a minute fails here. It is an EXPECT because
        // gtest's ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(tessal.waitForFinished(60000));
        return tessal.exitCode();
    }
};

} // namespace

TEST_F(TessalProgram, PrintsOnTheMarginsOfItsCommandLine)
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("甲方：北京材料公司"));
    const QString document = path(QStringLiteral("钢材 合同"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(mv::documentToRtf(&doc));
    // Closing flushes the file, so the other process finds the whole document.
    file.close();

    ASSERT_EQ(run(mv::tessalArguments(document, QStringLiteral("/p"), {3, 2, 1.5, 2})), 0);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path(QStringLiteral("out.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString box = QString::fromUtf8(text.readAllStandardOutput());
    const QRegularExpressionMatch word =
        QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>")).match(box);
    ASSERT_TRUE(word.hasMatch()) << box.toStdString();
    EXPECT_EQ(word.captured(3), QStringLiteral("甲方：北京材料公司"));
    // pdftotext reports points, 72 to the inch, measured from the top left of the page. The 3 cm
    // left margin is therefore expected at about 85.0 and the 2 cm top margin at about 56.7.
    const double pointsPerCm = 72 / 2.54;
    EXPECT_NEAR(word.captured(1).toDouble(), 3 * pointsPerCm, 1.0) << "left margin 3 cm, nothing added";
    EXPECT_NEAR(word.captured(2).toDouble(), 2 * pointsPerCm, 2.0) << "top margin 2 cm";
    EXPECT_FALSE(box.contains(QStringLiteral(">1</word>"))) << "no page number of its own";
}

TEST_F(TessalProgram, RefusesWhatItCannotPrint)
{
    const QString document = path(QStringLiteral("not-rtf.doc"));
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\xD0\xCF\x11\xE0 binary");
    file.close();
    EXPECT_EQ(run(mv::tessalArguments(document, QStringLiteral("/p"), {})), 1);
    EXPECT_EQ(run(mv::tessalArguments(path(QStringLiteral("missing")), QStringLiteral("/preview"), {})), 1);
    EXPECT_EQ(run({document, QStringLiteral("/L 1")}), 1) << "no mode";
    // Checked after the three refused runs, so none of them may have left a PDF.
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("out.pdf"))));
}
