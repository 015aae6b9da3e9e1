// The exports started from the preview's "其他" menu: the file dialog, the busy state of
// the window and its restoration on every way out, the messages, and the report-system
// task choice and password windows on the engine's connection.
#include "ExportTestSupport.h"

#include "Gbk.h"
#include "XlsxReader.h"
#include "frmPreview.h"
#include "frmRask.h"
#include "mdlRask.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>

using namespace lantra;

namespace {

// Gives each test the engine on the fixture's database connection and a scripted preview. Dialogs
// are answered from a DialogScript in the order in which they open, so every answer has to be
// queued before the call that opens its dialog.
class ExportWindowTest : public printtest::PrintDbTest {
protected:
    // The parameter folder is set after the base set-up and undone before the base tear-down, so
    // it points to the working folder only while the fixture is up.
    void SetUp() override
    {
        printtest::PrintDbTest::SetUp();
        SetRaskParameterFolder(workDir());
    }
    void TearDown() override
    {
        SetRaskParameterFolder(QString());
        printtest::PrintDbTest::TearDown();
    }

    // The tests rely on these values: 12 rows and 3 columns return in the task parameter file, and
    // the head text returns as sheet name, HTML title and task title.
    void setUpPrint(clsPrint &print)
    {
        printtest::bindEngine(print, &conn());
        print.setDataSource(printtest::numberedGrid(12, 3));
        print.AddHead(QStringLiteral("导出测试"), true, false, QStringLiteral("1,0,宋体,14,0,0,0,"), 1);
        print.AddFoot(QStringLiteral("制表人"));
    }

    // Runs the steps on the preview window, then closes it.
    void onPreview(mvtest::DialogScript &script, std::function<void(frmPreview &)> steps)
    {
        // The steps are captured by value because the handler runs later, inside StartPreview,
        // when onPreview has already returned. What the steps themselves capture by reference must
        // live until StartPreview ends.
        script.answerWith([steps](const mv::DialogRequest &request) {
            mv::DialogReply reply;
            auto *preview = qobject_cast<frmPreview *>(request.dialog);
            // A non-fatal check with an explicit return is used because gtest's ASSERT macros need
            // a function returning void.
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return reply;
            steps(*preview);
            // Without the exit click the preview would stay open and StartPreview would not come
            // back to the test.
            preview->tlbPreview_ButtonClick(QStringLiteral("keyExit"));
            reply.code = preview->result();
            return reply;
        });
    }

    // The window as an export must leave it: normal pointer, empty panel 2, progress 0.
    static void expectRestored(const frmPreview &p, const char *when, int progress = 0)
    {
        // The progress value is a parameter because a dialog that was cancelled leaves the bar at
        // its earlier value, which need not be 0.
        EXPECT_EQ(p.cursor().shape(), Qt::ArrowCursor) << when;
        EXPECT_EQ(p.panelText(2), QString()) << when;
        EXPECT_EQ(p.prgPreview->value(), progress) << when;
    }

    // A message box answered with OK after checking that the window was put back first.
    static std::function<mv::DialogReply(const mv::DialogRequest &)> message(frmPreview *&preview)
    {
        // The pointer is captured by reference and read when the message box opens, so it may
        // still be null when the handler is made. The caller's variable must outlive the handler.
        return [&preview](const mv::DialogRequest &) {
            expectRestored(*preview, "before the message");
            return mv::DialogReply{mv::IDOK, QString()};
        };
    }

    // Task 02 goes in before task 01, so a list in number order proves sorting and not insertion
    // order. The password of 02 has blanks around it and that of 01 is null. Without rows the
    // table exists but is empty.
    void createTasks(bool withRows = true)
    {
        conn().run(QStringLiteral("CREATE TABLE tbRask (RaskNo varchar(10), RaskName varchar(50), RaskPassword varchar(20))"));
        if (!withRows)
            return;
        conn().run(QStringLiteral("INSERT INTO tbRask (RaskNo, RaskName, RaskPassword) VALUES (?, ?, ?)"),
                   {QStringLiteral("02"), QStringLiteral("月报任务"), QStringLiteral(" abc ")});
        conn().run(QStringLiteral("INSERT INTO tbRask (RaskNo, RaskName, RaskPassword) VALUES (?, ?, ?)"),
                   {QStringLiteral("01"), QStringLiteral("日报任务"), QVariant()});
    }

    QString raskFile() const { return path(RaskParameterFile); }
};

// Runs five exports and one cancelled dialog in a single preview, then checks the texts of the
// dialogs and the files. The checks after StartPreview depend on the exact order of the steps.
TEST_P(ExportWindowTest, WorkbookAndHtmlFromTheMenu)
{
    clsPrint print;
    setUpPrint(print);
    mvtest::DialogScript script;
    frmPreview *window = nullptr;
    QList<int> progress;
    QStringList busyTexts;
    onPreview(script, [&](frmPreview &p) {
        window = &p;
        for (const char *key : {"keyExcel", "keyHtml"})
            EXPECT_TRUE(p.key(QLatin1String(key))->isEnabled()) << key;
        // The texts are collected only under the wait cursor, so busyTexts shows that pointer and
        // panel text were set together. The first entry is the one compared.
        QObject::connect(p.prgPreview, &QProgressBar::valueChanged, &p, [&](int v) {
            progress << v;
            if (p.cursor().shape() == Qt::WaitCursor)
                busyTexts << p.panelText(2);
        });
        // PRINTTEST_KEEP keeps a picture of the "其他" menu, to look at.
        const QString keep = qEnvironmentVariable("PRINTTEST_KEEP");
        if (!keep.isEmpty()) {
            p.mnuOther->popup(p.mapToGlobal(QPoint(0, 0)));
            p.mnuOther->grab().save(keep + QStringLiteral("/preview-other-menu.png"));
            p.mnuOther->hide();
        }
        const QString panel1 = p.panelText(1);
        // The starting value is read and not taken as 0: the first 0 in the list expected below is
        // signalled only because the bar stood at another value before.
        const int untouched = p.prgPreview->value();

        // A cancelled dialog changes nothing.
        script.answer(mv::IDCANCEL);
        // The trigger runs the whole export before it returns, dialogs included, so the next lines
        // already see the final state.
        p.key(QStringLiteral("keyExcel"))->trigger();
        expectRestored(p, "after cancelling", untouched);
        EXPECT_EQ(p.panelText(1), panel1);
        EXPECT_TRUE(progress.isEmpty());

        script.answer(mv::IDOK, path(QStringLiteral("report.xlsx"))).answerWith(message(window));
        p.key(QStringLiteral("keyExcel"))->trigger();
        // The closing 0 is the bar being put back; it follows 100 and comes before the message, as
        // the message handler checks.
        EXPECT_EQ(progress, (QList<int>{0, 1, 3, 5, 10, 15, 38, 61, 85, 88, 90, 95, 98, 100, 0}));
        EXPECT_EQ(busyTexts.value(0), QStringLiteral("正在保存 Microsoft Excel 工作表 ..."));

        // A sheet name the workbook refuses: the message, and the file already there stays.
        p.PrintObject()->GetHeads()[0].sContent = QString(40, QChar(0x8868));
        script.answer(mv::IDOK, path(QStringLiteral("report.xlsx"))).answerWith(message(window));
        p.key(QStringLiteral("keyExcel"))->trigger();
        // The title must be valid again, since the HTML title and the last workbook export depend
        // on it.
        p.PrintObject()->GetHeads()[0].sContent = QStringLiteral("导出测试");

        // The refused export has added its own values as well; without clearing,
        // busyTexts.value(0) would still be the text of the first workbook run.
        progress.clear();
        busyTexts.clear();
        script.answer(mv::IDOK, path(QStringLiteral("report.html"))).answerWith(message(window));
        p.key(QStringLiteral("keyHtml"))->trigger();
        EXPECT_EQ(busyTexts.value(0), QStringLiteral("正在保存 HTML 文件 ..."));
        EXPECT_EQ(progress.last(), 0);
        EXPECT_TRUE(progress.contains(100));

        script.answer(mv::IDOK, path(QStringLiteral("no/such/folder/x.html"))).answerWith(message(window));
        p.key(QStringLiteral("keyHtml"))->trigger();

        // A name without an extension gets the workbook's.
        script.answer(mv::IDOK, path(QStringLiteral("plain"))).answerWith(message(window));
        p.key(QStringLiteral("keyExcel"))->trigger();
    });
    ASSERT_TRUE(print.StartPreview()) << print.ErrorDescription().toStdString();
    // Nothing left over means that every scripted dialog really opened.
    EXPECT_EQ(script.pending(), 0);

    const QList<mv::DialogRequest> shown = script.shown();
    // The preview itself is number 0. Then come the cancelled save dialog (1), and pairs of save
    // dialog and message: workbook (2, 3), refused sheet name (4, 5), HTML (6, 7), missing folder
    // (8, 9) and the name without extension (10, 11).
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown[1].kind, mv::DialogKind::SaveFile);
    EXPECT_EQ(shown[1].text, QStringLiteral("Microsoft Excel 工作表(*.xlsx);;所有文件(*.*)"));
    EXPECT_EQ(shown[3].caption, QStringLiteral("信息"));
    EXPECT_EQ(shown[3].text, QStringLiteral("另存为 Microsoft Excel 工作表完成。"));
    EXPECT_EQ(shown[3].icon, mv::MB_ICONINFORMATION);
    EXPECT_EQ(shown[5].caption, QStringLiteral("警告"));
    EXPECT_EQ(shown[5].text, QStringLiteral("生成Excel文件错误！ \r\n工作表名称不能超过31个字符。"));
    EXPECT_EQ(shown[5].icon, mv::MB_ICONWARNING);
    EXPECT_EQ(shown[6].text, QStringLiteral("HTML Files(*.html *.htm);;所有文件(*.*)"));
    EXPECT_EQ(shown[7].text, QStringLiteral("另存为 HTML 文件完成。"));
    EXPECT_EQ(shown[9].caption, QStringLiteral("警告"));
    // Both paths go into one arg call, which replaces them in a single pass, so a percent sign in
    // a path cannot be taken for a place marker.
    EXPECT_EQ(shown[9].text, QStringLiteral("生成 HTML 文件错误！ 无法写入文件“%1”：文件夹“%2”不存在")
                                 .arg(path(QStringLiteral("no/such/folder/x.html")), path(QStringLiteral("no/such/folder"))));

    EXPECT_EQ(shown[11].text, QStringLiteral("另存为 Microsoft Excel 工作表完成。"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("plain.xlsx"))));
    // Two exports aimed at this path. The name of the first one shows that the refused second one
    // did not replace the file.
    mv::XlsxBook book;
    ASSERT_TRUE(book.open(path(QStringLiteral("report.xlsx"))));
    EXPECT_EQ(book.activeSheet().name(), QStringLiteral("导出测试")) << "the workbook of the first run stays";
    EXPECT_EQ(book.activeSheet().text(4, 1), QStringLiteral("1"));
    QFile html(path(QStringLiteral("report.html")));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QByteArray bytes = html.readAll();
    // The comparison is made on bytes because the page is written in GBK; the title has to be
    // converted the same way before it can match.
    EXPECT_TRUE(bytes.startsWith("<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; charset=gbk\">\r\n<TITLE>"
                                 + mv::toGbk(QStringLiteral("导出测试"))));
    EXPECT_TRUE(bytes.endsWith("</body></html>\r\n"));
}

TEST_P(ExportWindowTest, TransferChoosesATaskAndCallsTheGenerator)
{
    createTasks();
    clsPrint print;
    setUpPrint(print);
    // The task number is left empty, which is what leads to the choice window; the last test
    // passes a number and gets none.
    print.SetRaskPara(QString(), 2003, 5, QStringLiteral("甲公司"), QStringLiteral("srv"), QStringLiteral("sa"), QStringLiteral("pw"));
    mvtest::DialogScript script;
    frmPreview *window = nullptr;

    // The task choice: the second task, whose password is typed wrong first.
    auto chooseMonthly = [&](bool cancelPassword) {
        // cancelPassword is copied because the handler runs after chooseMonthly has returned, when
        // its parameter is gone. The script and window variables belong to the test and live long
        // enough for a reference.
        script.answerWith([&, cancelPassword](const mv::DialogRequest &request) {
            auto *choice = qobject_cast<frmRask *>(request.dialog);
            EXPECT_NE(choice, nullptr);
            if (!choice)
                return mv::DialogReply{};
            EXPECT_EQ(request.caption, QStringLiteral("请选择转入的任务"));
            EXPECT_EQ(choice->lstRask->count(), 2);
            EXPECT_EQ(choice->lstRask->item(0)->text(), QStringLiteral("日报任务")) << "in task number order";
            choice->lstRask->setCurrentRow(1);
            // The password window opens inside cmdOK_Click of the choice, so its handler is queued
            // from within this one, just before that click.
            script.answerWith([&, cancelPassword](const mv::DialogRequest &r) {
                auto *password = qobject_cast<frmRaskPassowrd *>(r.dialog);
                EXPECT_NE(password, nullptr);
                if (!password)
                    return mv::DialogReply{};
                EXPECT_EQ(r.caption, QStringLiteral("口令校验"));
                EXPECT_EQ(password->lblRaskName->text(), QStringLiteral("月报任务"));
                if (cancelPassword) {
                    password->cmdCancel_Click();
                } else {
                    // The wrong password brings up a message box within cmdOK_Click, so its answer
                    // must be waiting before the click.
                    script.answer(mv::IDOK); // "口令错误！"
                    password->txtPassword->setText(QStringLiteral("ABC"));
                    password->cmdOK_Click();
                    EXPECT_FALSE(password->bRet) << "another case is another password";
                    // The stored value is " abc ", so blanks differ on both sides and still match,
                    // while "ABC" above fails on case alone.
                    password->txtPassword->setText(QStringLiteral("  abc"));
                    password->cmdOK_Click();
                    EXPECT_TRUE(password->bRet) << "blanks around it do not count";
                    script.answerWith(message(window)); // the notice at the end
                }
                return mv::DialogReply{password->result(), QString()};
            });
            choice->cmdOK_Click();
            return mv::DialogReply{choice->result(), QString()};
        });
    };

    onPreview(script, [&](frmPreview &p) {
        window = &p;
        // Backing out of the choice must leave the bar where it stood, so its value is taken
        // before the first trigger.
        const int untouched = p.prgPreview->value();
        QAction *rask = p.key(QStringLiteral("keyRask"));
        EXPECT_TRUE(rask->isVisible()) << "a report-system login was given";
        EXPECT_TRUE(rask->isEnabled());

        chooseMonthly(true);
        p.key(QStringLiteral("keyRask"))->trigger();
        EXPECT_FALSE(QFile::exists(raskFile())) << "a cancelled password ends the choice";
        expectRestored(p, "after the cancelled choice", untouched);

        chooseMonthly(false);
        p.key(QStringLiteral("keyRask"))->trigger();
    });
    ASSERT_TRUE(print.StartPreview()) << print.ErrorDescription().toStdString();
    EXPECT_EQ(script.pending(), 0);
    const QStringList texts = script.texts();
    // The seven are the preview, choice and password of the cancelled round (1, 2), choice and
    // password of the second round (3, 4), the wrong-password message (5) and the final notice
    // (6).
    ASSERT_EQ(texts.size(), 7) << texts.join('|').toStdString();
    EXPECT_EQ(texts[5], QStringLiteral("口令错误！"));
    EXPECT_EQ(script.captions()[5], QStringLiteral("警告"));
    EXPECT_EQ(texts[6], QStringLiteral("另存为 Quarn RASK格式完毕。"));

    QFile par(raskFile());
    ASSERT_TRUE(par.open(QIODevice::ReadOnly));
    // Splitting at the line feed leaves the carriage return on each line, hence the \r in the
    // expected texts.
    const QList<QByteArray> lines = par.readAll().split('\n');
    // Task number 02, 12 rows, 3 columns and the title. A missing line reads as empty and fails
    // the comparison without a crash.
    EXPECT_EQ(mv::fromGbk(lines.value(0)), QStringLiteral("02   12  3   导出测试\r"));
    EXPECT_EQ(mv::fromGbk(lines.value(2)), QStringLiteral("20030501元      甲公司\r"));

    // What the generator received: the file's path and the connection text.
    QFile task(path(QStringLiteral("Rask02.task")));
    ASSERT_TRUE(task.open(QIODevice::ReadOnly)) << "the generator writes its task file";
    const QStringList taskLines = QString::fromUtf8(task.readAll()).split('\n');
    EXPECT_TRUE(taskLines.contains(QStringLiteral("参数文件=") + raskFile()));
    // No database is passed to SetRaskPara in this test, so the name at the end is the default.
    // The next test passes an empty one and expects it to stay empty.
    EXPECT_TRUE(taskLines.contains(QStringLiteral("连接=DRIVER={SQL Server};SERVER=srv;UID=sa;PWD=pw;DATABASE=QuarnZW")));
    EXPECT_TRUE(taskLines.contains(QStringLiteral("标题=导出测试")));
    EXPECT_TRUE(taskLines.contains(QStringLiteral("行=1\t1\t1-1\t1-2")));
}

// Takes the three remaining ways in one preview: no task table, an empty task table, and a task
// number given by the caller. The table is created between the clicks, so the order of the steps
// matters.
TEST_P(ExportWindowTest, TransferWithoutTasksOrWithItsOwnTask)
{
    clsPrint print;
    setUpPrint(print);
    print.SetRaskPara(QString(), 2003, 5, QStringLiteral("甲公司"), QString(), QStringLiteral("sa"), QString(), QString());
    mvtest::DialogScript script;
    frmPreview *window = nullptr;
    onPreview(script, [&](frmPreview &p) {
        window = &p;
        script.answer(mv::IDOK); // "连接报表系统错误！": no task table
        p.key(QStringLiteral("keyRask"))->trigger();
        createTasks(false);
        script.answer(mv::IDOK); // "系统中没有任何报表任务！"
        p.key(QStringLiteral("keyRask"))->trigger();
        // Neither of the two failures may leave a parameter file behind; this has to be checked
        // before the third run, which succeeds.
        EXPECT_FALSE(QFile::exists(raskFile()));

        // A task number from the caller needs no choice; empty parameters stay empty.
        p.PrintObject()->SetRaskPara(QStringLiteral("9"), 0, 0, QString(), QString(), QStringLiteral("sa"), QString(), QString());
        // Only the final notice is scripted, and the count of four dialogs below confirms that no
        // choice window came up.
        script.answerWith(message(window));
        p.key(QStringLiteral("keyRask"))->trigger();
    });
    ASSERT_TRUE(print.StartPreview()) << print.ErrorDescription().toStdString();
    const QStringList texts = script.texts();
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[1], QStringLiteral("连接报表系统错误！"));
    EXPECT_EQ(script.captions()[1], QStringLiteral("错误"));
    EXPECT_EQ(texts[2], QStringLiteral("系统中没有任何报表任务！"));
    EXPECT_EQ(texts[3], QStringLiteral("另存为 Quarn RASK格式完毕。"));
    QFile task(path(QStringLiteral("Rask9.task")));
    ASSERT_TRUE(task.open(QIODevice::ReadOnly));
    // The line feed straight after DATABASE= proves that nothing was filled in for the empty name.
    EXPECT_TRUE(QString::fromUtf8(task.readAll()).contains(QStringLiteral("连接=DRIVER={SQL Server};SERVER=;UID=sa;PWD=;DATABASE=\n")));
}

// gtest runs TEST_P tests only for a suite that is instantiated, so the suite needs this line.
MORVANE_DB_SUITE(ExportWindowTest);

} // namespace
