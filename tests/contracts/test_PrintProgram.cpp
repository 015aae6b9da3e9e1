// The print program as the contract query starts it, through a stand-in that records its
// arguments: exactly the preview command line, the document as one argument under a safe
// name in the library's own temporary folder, a second preview ending the first, closing
// the window ending the last; the document removed only once its program is done.
#include "ContractTestSupport.h"

#include "clsContract.h"
#include "frmContractQuery.h"
#include "mdlContract.h"
#include "mdlPrintProgram.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTableWidget>

using namespace dorvell;

namespace {

// Opens the contract query on two stored contracts and follows the external print program it
// starts, then tests printing and file naming directly. SetUp stores the contracts;
// withResultWindow answers the condition dialog and passes the open result window to the test's
// handler, which selects lines and asks for previews. The recorded command lines show what the
// program received, and gdPrintTaskID holds the process of the current preview. Some results are
// checked inside the handler, while the window is open, and others after it has closed, since
// closing ends the preview.
class PrintProgramTest : public contracttest::ContractDbTest {
protected:
    void SetUp() override
    {
        ContractDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before anything is stored.
        if (IsSkipped() || HasFatalFailure())
            return;
        const qint64 type = addType(QStringLiteral("购销"));
        // The four numbers arrive in the order /L, /T, /R, /B. The first has more than four
        // decimals and the second is missing, to show how both are written.
        steel = addContract(addTemplate(type, QStringLiteral("钢材 合同")), QStringLiteral("甲"), QStringLiteral("乙"),
                            QStringLiteral("20230105"), {1.23456, std::nullopt, 2.5, 0.1}, QByteArray("{\\rtf1 steel}"));
        // The slash and the colon in this title cannot stay in a file name.
        wood = addContract(addTemplate(type, QStringLiteral("木材/合同:2023")), QStringLiteral("甲"), QStringLiteral("乙"),
                           QStringLiteral("20230106"), {2, 2, 2, 2}, QByteArray("{\\rtf1 wood body}"));
    }

    // ShowQuery with every contract listed; the handler gets the result window.
    void withResultWindow(mvtest::DialogScript &script, const std::function<void(frmContractQuery &)> &handler)
    {
        // The condition dialog: "确定" with no box checked.
        script.answerWith([](const mv::DialogRequest &) {
            // The real dialog is not operated; the handler sets the shared condition itself, and
            // an empty one lists both contracts.
            gsQueryCondition = ContractCondition();
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        // Answers are used in the order they are queued, so this one meets the second dialog, the
        // result window. The handler runs while that window is open.
        script.answerWith([handler](const mv::DialogRequest &request) {
            auto *form = qobject_cast<frmContractQuery *>(request.dialog);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
            // must return a reply.
            EXPECT_NE(form, nullptr);
            if (form)
                handler(*form);
            // Returning the reply ends the dialog, so whatever the handler wants to see with the
            // window open must be done before this.
            return mv::DialogReply{QDialog::Rejected, {}};
        });
        CreateContractObject()->ShowQuery(conn(), QStringLiteral("测试单位"), QStringLiteral("张三"), 0, 0, 900, 600,
                                          QStringLiteral("tbStdPrnPrj"), QStringLiteral("tbStdPrnHead"), QStringLiteral("tbStdPrnFoot"),
                                          QStringLiteral("tbStdPrnCol"), -7906);
    }

    qint64 steel = 0, wood = 0;
};

} // namespace

TEST_P(PrintProgramTest, PreviewGetsTheCommandLineAndASecondEndsTheFirst)
{
    contracttest::StandIn standIn(path(QStringLiteral("bin")));
    mvtest::DialogScript script;
    // Declared outside the handler because the process and the file are checked again after the
    // window has closed.
    qint64 first = 0, second = 0;
    QString firstFile, secondFile;
    withResultWindow(script, [&](frmContractQuery &form) {
        ASSERT_EQ(form.Rows().size(), 2);
        form.flgResult->setCurrentCell(1, 3); // 钢材 合同 sorts after 木材/合同:2023
        ASSERT_EQ(form.Rows()[1].id, steel);
        form.Toolbar1ButtonClick(QStringLiteral("KeyContractPreview"));
        // The program starts as a separate process, so its record has to be awaited before it is
        // read.
        ASSERT_TRUE(standIn.waitForStarts(1));
        // Kept now, since the second preview overwrites gdPrintTaskID.
        first = gdPrintTaskID;
        EXPECT_NE(first, 0);
        const QStringList start = standIn.starts().at(0);
        firstFile = start.value(0);
        // 1.23456 is written as 1.2346 and the missing value as 0. The third value and the switch
        // /B form one argument, "2.5/B". The recorder adds the size itself: 13 is the byte count
        // of the steel document.
        EXPECT_EQ(start.mid(1), (QStringList{QStringLiteral("/Preview"), QStringLiteral("/L"), QStringLiteral("1.2346"),
                                             QStringLiteral("/T"), QStringLiteral("0"), QStringLiteral("/R"), QStringLiteral("2.5/B"),
                                             QStringLiteral("0.1"), QStringLiteral("size=13")}));
        EXPECT_EQ(QFileInfo(firstFile).fileName(), QStringLiteral("钢材 合同")) << "the name stays the title";
        EXPECT_EQ(QFileInfo(firstFile).absolutePath(), PrintFileFolder());
        EXPECT_TRUE(QFileInfo(PrintFileFolder()).fileName().startsWith(QStringLiteral("Dorvell-")));
        EXPECT_EQ(QFile(PrintFileFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << "a folder of this user's own";
        EXPECT_TRUE(QFile::exists(firstFile)) << "kept while its program runs";

        // The other line: its program replaces the first.
        form.flgResult->setCurrentCell(0, 1);
        // Asks for the preview by calling the form's method instead of through the toolbar key;
        // the result is the same kind of start.
        form.ShowSelectedContract();
        ASSERT_TRUE(standIn.waitForStarts(2));
        second = gdPrintTaskID;
        EXPECT_NE(second, first);
        // Waits for the old process to end, then expects its document to be gone while the window
        // is still open.
        EXPECT_TRUE(contracttest::waitUntilEnded(first));
        EXPECT_FALSE(QFile::exists(firstFile));
        const QStringList next = standIn.starts().at(1);
        secondFile = next.value(0);
        EXPECT_EQ(QFileInfo(secondFile).fileName(), QStringLiteral("木材_合同_2023"));
        // Takes the eight arguments after the file name. Whole numbers are written without
        // decimals.
        EXPECT_EQ(next.mid(1, 8), (QStringList{QStringLiteral("/Preview"), QStringLiteral("/L"), QStringLiteral("2"), QStringLiteral("/T"),
                                               QStringLiteral("2"), QStringLiteral("/R"), QStringLiteral("2/B"), QStringLiteral("2")}));
        // Index 9 follows the file and those eight arguments; the wood document has 17 bytes.
        EXPECT_EQ(next.value(9), QStringLiteral("size=17"));
        // Still running here, so the end awaited below must come from closing the window.
        EXPECT_TRUE(IsPrintProgramRunning(second));
    });
    // The window went: its program ended, its document removed.
    EXPECT_EQ(gdPrintTaskID, 0);
    EXPECT_TRUE(contracttest::waitUntilEnded(second));
    EXPECT_FALSE(QFile::exists(secondFile));
    // The two are the condition dialog and the result window; a message box would make it three.
    EXPECT_EQ(script.count(), 2) << "no message";
}

TEST_P(PrintProgramTest, MissingProgramIsSaidAndNothingStarts)
{
    // Points the library at a folder that holds no print program, so the start must fail before
    // any process exists.
    SetPrintProgramFolder(path(QStringLiteral("nothing-here")));
    mvtest::DialogScript script;
    withResultWindow(script, [&](frmContractQuery &form) {
        // Queued inside the handler, as the third answer, for the message box that the next call
        // brings up.
        script.answer(mv::IDOK);
        form.ShowSelectedContract();
    });
    // An ASSERT, because index 2 is read below.
    ASSERT_EQ(script.count(), 3);
    EXPECT_EQ(script.texts()[2], QStringLiteral("打印组件Tessal.exe文件无法访问，\n请确认此文件与Dorvell.dll在同一目录。"));
    EXPECT_EQ(script.captions()[2], QStringLiteral("提示"));
    EXPECT_EQ(script.shown()[2].icon, mv::MB_ICONWARNING);
    EXPECT_EQ(gdPrintTaskID, 0);
}

TEST_P(PrintProgramTest, PrintedDocumentStaysUntilItsProgramIsDone)
{
    contracttest::StandIn standIn(path(QStringLiteral("bin")));
    // The child process inherits this variable, which keeps it running long enough to be observed.
    qputenv("TESSAL_STAY", "1");
    // Starts a print without any window. In the title the outer spaces and the final dot go and
    // the colon becomes an underscore.
    const PrintProgramStart start = StartPrintProgram(QStringLiteral("  打印:测试.  "), QByteArray("{\\rtf1 x}"), kPrintSwitch,
                                                      {0, 0, 0, 0});
    // Unset before the assertion, so that a failed start cannot leave the variable behind for
    // later tests.
    qunsetenv("TESSAL_STAY");
    ASSERT_TRUE(start.ok);
    EXPECT_EQ(gdPrintTaskID, 0) << "a print is not a preview";
    EXPECT_EQ(QFileInfo(start.file).fileName(), QStringLiteral("打印_测试"));
    EXPECT_EQ(start.arguments.mid(1), (QStringList{QStringLiteral("/p"), QStringLiteral("/L"), QStringLiteral("0"), QStringLiteral("/T"),
                                                   QStringLiteral("0"), QStringLiteral("/R"), QStringLiteral("0/B"), QStringLiteral("0")}));
    // Called while the program may still be reading its document: files of running programs have
    // to survive this.
    ReleasePrintFiles();
    EXPECT_TRUE(QFile::exists(start.file)) << "its program still runs";
    ASSERT_TRUE(standIn.waitForStarts(1));
    EXPECT_EQ(standIn.starts().at(0).last(), QStringLiteral("size=9"));
    ASSERT_TRUE(contracttest::waitUntilEnded(start.pid));
    // The same call now removes the file, because the process has ended. The end of the process
    // alone is not relied on for that.
    ReleasePrintFiles();
    EXPECT_FALSE(QFile::exists(start.file));
}

TEST(PrintProgramNames, DisplayNamesBecomeSafeFileNames)
{
    // Separators, wildcards, quotes and control characters become underscores, while spaces and
    // dots are dropped at the ends: "../../etc/passwd" loses its first two dots and keeps the
    // inner ones. A name with nothing left gets a fixed word, and 150 characters are cut to 100.
    const QList<std::pair<QString, QString>> names = {
        {QStringLiteral("钢材 合同"), QStringLiteral("钢材 合同")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        {QStringLiteral(" . "), QStringLiteral("文档")},
        {QString(), QStringLiteral("文档")},
        {QStringLiteral("行\n一\t二"), QStringLiteral("行_一_二")},
        {QString(150, QChar(0x5408)), QString(100, QChar(0x5408))},
    };
    for (const auto &[display, file] : names)
        EXPECT_EQ(SafeFileName(display), file) << display.toStdString();
}

// GoogleTest runs TEST_P cases once a suite is instantiated with parameters. PrintProgramNames is
// a plain TEST and does not depend on this.
MORVANE_DB_SUITE(PrintProgramTest);
