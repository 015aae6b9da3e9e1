// The preview window driven offscreen: pages and keys, zoom, the scheme list and printing
// from the preview with the odd/even filter.
#include "PrintTestSupport.h"

#include "PagePicture.h"
#include "Printer.h"
#include "frmPreview.h"
#include "frmPrint.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QGroupBox>

using namespace lantra;

namespace {

// Database fixture for previews that run without a user. Each test queues its answers in a
// DialogScript before StartPreview; they are used in the order the dialogs appear, including
// dialogs opened from inside the preview while its own answer is still running.
class PreviewTest : public printtest::PrintDbTest {
protected:
    // Gives the engine numbered rows and two head lines. At 30 rows a page, 75 rows make 3 pages
    // and 150 make 5. The second head line prints the page number and the total, which the PDF
    // checks look for.
    void setUpPrint(clsPrint &print, int rows, int cols = 4)
    {
        printtest::bindEngine(print, &conn());
        print.setDataSource(printtest::numberedGrid(rows, cols));
        print.setSpRow(false);
        print.AddHead(QStringLiteral("预览测试"), true, false, QStringLiteral("1,0,宋体,14,0,0,0,"), 1, 0, 14);
        print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"), true, false, kDefaultFontSpec, 2, 0, 2);
    }

    // Runs the check on the preview window and closes it.
    static std::function<mv::DialogReply(const mv::DialogRequest &)> onPreview(std::function<void(frmPreview &)> check)
    {
        // The check is copied into the answer because it runs later, when StartPreview opens the
        // window. The answer returns a value, so ASSERT macros cannot be used directly in it,
        // hence the null test with an early return.
        return [check](const mv::DialogRequest &request) {
            mv::DialogReply reply;
            auto *preview = qobject_cast<frmPreview *>(request.dialog);
            EXPECT_NE(preview, nullptr) << "expected the preview, got " << request.caption.toStdString();
            if (!preview)
                return reply;
            EXPECT_EQ(request.caption, QStringLiteral("打印预览"));
            check(*preview);
            preview->tlbPreview_ButtonClick(QStringLiteral("keyExit"));
            reply.code = preview->result();
            return reply;
        };
    }

    static int darkPixels(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++n;
        return n;
    }

    static QStringList entries(const QComboBox *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->itemText(i);
        return out;
    }

    // Saves a picture only when PRINTTEST_KEEP names a folder. The folder has to exist, as
    // QImage::save does not create it, and a failed save does not fail the test.
    void keep(const QImage &image, const QString &name) const
    {
        const QString folder = qEnvironmentVariable("PRINTTEST_KEEP");
        if (!folder.isEmpty())
            image.save(folder + '/' + name);
    }

    // Without the schemes the pages show all the same, under the caller's settings, and the box
    // names what is missing, never a printer fault.
    static void expectPagesWithoutSchemes(clsPrint &print, const QString &missing)
    {
        print.setMr(true);
        mvtest::DialogScript script;
        // The message box comes before the preview, so its answer is queued first and its text is
        // found at index 0.
        script.answer(mv::IDOK);
        script.answerWith(onPreview([](frmPreview &p) {
            EXPECT_EQ(entries(p.cmbProject), QStringList{kOwnSettingsName});
            EXPECT_GT(darkPixels(p.picPage->image()), 1000) << "page 1 is drawn all the same";
        }));
        ASSERT_TRUE(print.StartPreview());
        const QString said = script.texts().value(0);
        EXPECT_TRUE(said.startsWith(QStringLiteral("打印方案不能使用："))) << said.toStdString();
        EXPECT_TRUE(said.contains(missing)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("打印机"))) << said.toStdString();
        EXPECT_EQ(script.captions().value(0), QStringLiteral("提示"));
    }
};

TEST_P(PreviewTest, ShowsThePagesAndStepsThroughThem)
{
    clsPrint print;
    setUpPrint(print, 75);
    mvtest::DialogScript script;
    script.answerWith(onPreview([this](frmPreview &p) {
        EXPECT_EQ(p.panelText(1), QStringLiteral("当前页为第1/3页"));
        EXPECT_EQ(entries(p.cmbProject), QStringList{kOwnSettingsName});
        EXPECT_FALSE(p.key(QStringLiteral("keyRask"))->isVisible()) << "no report-system login";
        EXPECT_FALSE(p.key(QStringLiteral("keyStop"))->isVisible());
        EXPECT_TRUE(p.key(QStringLiteral("keyPrint"))->isEnabled());
        EXPECT_FALSE(p.isFullSize());
        // At 96 dpi one pixel is 15 twips, so a page 210 mm wide gives a picture about 794 pixels
        // wide.
        EXPECT_EQ(p.picBigPage->image().width(), qRound(p.PrintObject()->PaperWidth() * kTwipsPerMm / 15));
        const QImage first = p.picPage->image();
        EXPECT_GT(darkPixels(first), 2000) << "page 1 is drawn into the fitted picture";
        EXPECT_GT(darkPixels(p.picBigPage->image()), 2000) << "and into the full-size one";
        keep(p.picBigPage->image(), QStringLiteral("preview-page1.png"));
        keep(p.grab().toImage(), QStringLiteral("preview-window.png"));

        struct Step {
            const char *key;
            int page;
        };
        // Each step starts from the page the one before it left. Next on page 3 and previous on
        // page 1 stay where they are.
        for (const Step &s : {Step{"keyNext", 2}, Step{"keyLast", 3}, Step{"keyNext", 3}, Step{"keyPrevious", 2}, Step{"keyFirst", 1},
                              Step{"keyPrevious", 1}}) {
            p.tlbPreview_ButtonClick(QLatin1String(s.key));
            EXPECT_EQ(p.currentPage(), s.page) << s.key;
            EXPECT_EQ(p.panelText(1), QStringLiteral("当前页为第%1/3页").arg(s.page)) << s.key;
        }
        p.tlbPreview_ButtonClick(QStringLiteral("keyNext"));
        EXPECT_NE(p.picPage->image(), first) << "page 2 looks different";

        // The first full-size view stands at the corner; later ones centre the pressed point.
        p.tlbPreview_ButtonClick(QStringLiteral("keyZoom"));
        EXPECT_TRUE(p.isFullSize());
        EXPECT_EQ(p.picBigPage->pos(), QPoint(2, 2));
        EXPECT_FALSE(p.vsPage->isHidden()) << "the page is higher than the window";
        p.picBigPage_Click();
        EXPECT_FALSE(p.isFullSize());
        // The press is given in twips and must come before the click, which uses that point to
        // place the full-size view. The middle of the page then lies in the middle of picBkg: for
        // a view 600 wide and a page 794 wide, x is 300 - 397 = -97.
        p.picPage_MouseDown(p.picPage->widthTwips() / 2, p.picPage->heightTwips() / 2);
        p.picPage_Click();
        const int centreX = p.picBkg->width() / 2 - p.picBigPage->width() / 2;
        EXPECT_NEAR(p.picBigPage->pos().x(), centreX, 1);
        EXPECT_EQ(p.currentPage(), 2) << "the view changes, the page stays";
    }));
    ASSERT_TRUE(print.StartPreview()) << print.ErrorDescription().toStdString();
    EXPECT_EQ(script.count(), 1);
}

// The filter chosen in frmPrint stays in Library().iPageFilter after the print, and the page keys
// follow it from then on: with 2, the even pages, first goes to 2, last to 4 of 5, and next and
// previous stop at those two. Until a key is pressed the window still stands on page 1.
TEST_P(PreviewTest, PrintsOddOrEvenPagesAndStepsByTwoAfterwards)
{
    clsPrint print;
    setUpPrint(print, 150);
    mvtest::DialogScript script;
    script.answerWith(onPreview([](frmPreview &p) {
        EXPECT_EQ(p.totalPages(), 5);
        p.tlbPreview_ButtonClick(QStringLiteral("keyPrint"));
        // A failed ASSERT leaves just this check, so onPreview still presses the exit key and
        // closes the window.
        ASSERT_TRUE(printtest::waitForPrint(p));
        EXPECT_TRUE(p.key(QStringLiteral("keyPrint"))->isVisible());
        EXPECT_FALSE(p.key(QStringLiteral("keyStop"))->isVisible());
        EXPECT_EQ(p.panelText(1), QStringLiteral("当前页为第1/5页"));
        EXPECT_EQ(Library().iPageFilter, 2);
        struct Step {
            const char *key;
            int page;
        };
        for (const Step &s :
             {Step{"keyFirst", 2}, Step{"keyLast", 4}, Step{"keyNext", 4}, Step{"keyPrevious", 2}, Step{"keyPrevious", 2}}) {
            p.tlbPreview_ButtonClick(QLatin1String(s.key));
            EXPECT_EQ(p.currentPage(), s.page) << s.key;
        }
    }));
    script.answerWith([](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrint *>(request.dialog);
        mv::DialogReply reply;
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return reply;
        EXPECT_EQ(dialog->txtToPage->text(), QStringLiteral("5"));
        EXPECT_TRUE(dialog->fraJO->isHidden());
        dialog->ChkJO->setChecked(true);
        EXPECT_FALSE(dialog->fraJO->isHidden());
        // Index 1 picks the even pages; checking this radio button has to clear the one for the
        // odd pages.
        dialog->OptionJO[1]->setChecked(true);
        EXPECT_FALSE(dialog->OptionJO[0]->isChecked());
        dialog->cmdOK->click();
        reply.code = dialog->result();
        return reply;
    });
    ASSERT_TRUE(print.StartPreview());
    ASSERT_EQ(printtest::pdfPages(pdfPath()), 2);
    // The filter leaves pages out but does not renumber them: the PDF holds pages 2 and 4, and
    // both still count 5 in all.
    EXPECT_TRUE(printtest::pdfText(pdfPath(), 1, 1).contains(QStringLiteral("第2／5页")));
    EXPECT_TRUE(printtest::pdfText(pdfPath(), 2, 2).contains(QStringLiteral("第4／5页")));
}

// The print key starts the pages and hands the window back to its own loop: the stop key is
// shown and acts between two pages, a close waits for the print to end, and nothing of the
// window runs inside a page.
TEST_P(PreviewTest, PrintsFromItsOwnLoopAndStopsBetweenPages)
{
    clsPrint print;
    setUpPrint(print, 150);
    mvtest::DialogScript script;
    int stoppedAfter = 0;
    // onPreview is not used here, because the window must close through the reject made during the
    // print and not through the exit key.
    script.answerWith([&](const mv::DialogRequest &request) {
        mv::DialogReply reply;
        auto *p = qobject_cast<frmPreview *>(request.dialog);
        EXPECT_NE(p, nullptr);
        if (!p)
            return reply;
        EXPECT_EQ(p->totalPages(), 5);
        p->tlbPreview_ButtonClick(QStringLiteral("keyPrint"));
        EXPECT_TRUE(p->isPrinting()) << "the pages follow from the window's loop";
        EXPECT_TRUE(p->key(QStringLiteral("keyStop"))->isVisible());
        EXPECT_FALSE(p->key(QStringLiteral("keyPrint"))->isVisible());
        int closed = 0;
        QObject::connect(p, &QDialog::finished, p, [&closed] { ++closed; });
        // Between two pages the loop runs what was posted: here, the stop after page 2.
        QTimer poll;
        // With an interval of 0 the timer fires whenever the loop has no other events waiting.
        // Once the panel names page 2 it notes the pages put out so far, then asks for the stop
        // and the close together. It stops itself so that neither is asked for again.
        QObject::connect(&poll, &QTimer::timeout, p, [&] {
            if (p->isPrinting() && p->panelText(1) == QStringLiteral("正在打印第2页...")) {
                stoppedAfter = Printer::instance().pagesOutput();
                p->tlbPreview_ButtonClick(QStringLiteral("keyStop"));
                p->reject();
                EXPECT_EQ(closed, 0) << "the close waits for the print to end";
                poll.stop();
            }
        });
        poll.start(0);
        // The wait lets the window's loop run, which both the remaining pages and the timer depend
        // on, so poll has to live until it returns.
        EXPECT_TRUE(printtest::waitForPrint(*p));
        EXPECT_TRUE(p->key(QStringLiteral("keyPrint"))->isVisible());
        EXPECT_FALSE(p->key(QStringLiteral("keyStop"))->isVisible());
        EXPECT_EQ(p->panelText(1), QStringLiteral("当前页为第1/5页"));
        EXPECT_EQ(closed, 1) << "the close asked for during the print followed it";
        // The cancel request is cleared once the print has ended, so it cannot stop the next one.
        EXPECT_FALSE(print.GetCancelPrint());
        reply.code = p->result();
        return reply;
    });
    script.answerWith([](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrint *>(request.dialog);
        mv::DialogReply reply;
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            dialog->cmdOK->click();
            reply.code = dialog->result();
        }
        return reply;
    });
    ASSERT_TRUE(print.StartPreview());
    EXPECT_EQ(stoppedAfter, 2);
    EXPECT_EQ(printtest::pdfPages(pdfPath()), 2) << "the stop came between page 2 and page 3";
}

TEST_P(PreviewTest, SchemeListLoadsSchemesAndFallsBackToOwnSettings)
{
    // Scheme 1 is the default and has four columns like the print, so the list opens on it, and at
    // 20 rows a page 75 rows take 4 pages. Scheme 2 has only three columns and cannot serve this
    // print.
    printtest::insertScheme(conn(), 0, 1, QStringLiteral("月报"), true, {{"F_Rows", 20}});
    printtest::insertScheme(conn(), 0, 2, QStringLiteral("旧表"), false);
    for (int c = 1; c <= 4; ++c)
        printtest::insertColumn(conn(), 0, 1, c, 30);
    for (int c = 1; c <= 3; ++c)
        printtest::insertColumn(conn(), 0, 2, c, 30);
    clsPrint print;
    setUpPrint(print, 75);
    mvtest::DialogScript script;
    script.answerWith(onPreview([](frmPreview &p) {
        EXPECT_EQ(entries(p.cmbProject), (QStringList{QStringLiteral("月报"), QStringLiteral("旧表"), kOwnSettingsName}));
        EXPECT_EQ(p.cmbProject->currentText(), QStringLiteral("月报"));
        EXPECT_EQ(p.panelText(1), QStringLiteral("当前页为第1/4页"));

        // Choosing scheme 2 brings up a message and puts the box, the 30 rows and the four columns
        // back to the caller's own settings; none of the scheme's three columns may remain.
        p.cmbProject->setCurrentIndex(1);
        p.cmbProject_Click();
        EXPECT_EQ(p.cmbProject->currentText(), kOwnSettingsName);
        EXPECT_EQ(p.PrintObject()->Rows(), 30);
        EXPECT_EQ(p.panelText(1), QStringLiteral("当前页为第1/3页"));
        EXPECT_EQ(p.PrintObject()->GetColAttrs().size(), 4);

        p.tlbPreview_ButtonClick(QStringLiteral("keyNext"));
        p.cmbProject->setCurrentIndex(0);
        p.cmbProject_Click();
        EXPECT_EQ(p.PrintObject()->Rows(), 20);
        // The preview stood on page 2; a newly loaded scheme divides the rows differently, so it
        // starts again at page 1.
        EXPECT_EQ(p.currentPage(), 1);
        EXPECT_EQ(p.panelText(1), QStringLiteral("当前页为第1/4页"));
        // The fit starts from the preview's copy: the stored widths, shared evenly.
        const auto &cols = p.PrintObject()->GetColAttrs();
        EXPECT_NEAR(cols[0].dColWidth, cols[3].dColWidth, 1e-9);
        EXPECT_EQ(p.cltCol[0].dColWidth, 30);
    }));
    // Answers the message about scheme 2. That box opens while the preview is up, which makes it
    // the second dialog, so its text is at index 1 below.
    script.answer(mv::IDOK);
    ASSERT_TRUE(print.StartPreview());
    EXPECT_EQ(script.texts().value(1), QStringLiteral("该方案不存在或列数同当前打印内容列数不相同!"));
    EXPECT_EQ(script.captions().value(1), QStringLiteral("错误"));
}

// The default scheme has three columns and the print four, so it is passed over, and no answer is
// queued for a message. The 75 rows then make 3 pages at the caller's 30 rows, not 4 at the
// scheme's 20.
TEST_P(PreviewTest, ListOpensOnOwnSettingsWhenTheDefaultDoesNotFit)
{
    printtest::insertScheme(conn(), 0, 1, QStringLiteral("三列"), true, {{"F_Rows", 20}});
    for (int c = 1; c <= 3; ++c)
        printtest::insertColumn(conn(), 0, 1, c, 30);
    clsPrint print;
    setUpPrint(print, 75);
    mvtest::DialogScript script;
    script.answerWith(onPreview([](frmPreview &p) {
        EXPECT_EQ(p.cmbProject->currentText(), kOwnSettingsName);
        EXPECT_EQ(p.totalPages(), 3);
    }));
    ASSERT_TRUE(print.StartPreview());
    EXPECT_TRUE(print.Mr()) << "the caller's settings after a scheme that does not fit";
    EXPECT_EQ(print.Rows(), 30);

    // Two default schemes: the list opens on the later one; Mr opens it on "默认值".
    printtest::insertScheme(conn(), 0, 2, QStringLiteral("甲"), true);
    // Scheme 1 keeps its default mark too; this one has the highest number and was inserted last.
    printtest::insertScheme(conn(), 0, 3, QStringLiteral("乙"), true);
    clsPrint second;
    setUpPrint(second, 10, 3);
    clsPrint third;
    setUpPrint(third, 10, 3);
    // With Mr set by the caller, default schemes are not used even though the list has them. The
    // engine sets the same property itself when the default does not fit, as checked above.
    third.setMr(true);
    script.answerWith(onPreview([](frmPreview &p) { EXPECT_EQ(p.cmbProject->currentText(), QStringLiteral("乙")); }));
    ASSERT_TRUE(second.StartPreview());
    script.answerWith(onPreview([](frmPreview &p) { EXPECT_EQ(p.cmbProject->currentText(), kOwnSettingsName); }));
    ASSERT_TRUE(third.StartPreview());
}

TEST_P(PreviewTest, PagesShowWithoutAConnectionForTheSchemes)
{
    clsPrint print;
    setUpPrint(print, 20);
    // This must follow setUpPrint, where bindEngine hands the engine the connection.
    print.setAdoDBConnect(nullptr); // the program's database is gone
    expectPagesWithoutSchemes(print, QStringLiteral("没有连接数据库"));
}

TEST_P(PreviewTest, PagesShowWithoutTheSchemeTables)
{
    // The connection stays in place here, so the message has to name the table that cannot be read
    // and not a missing connection.
    conn().run(QStringLiteral("drop table tbStdPrnPrj"));
    clsPrint print;
    setUpPrint(print, 20);
    expectPagesWithoutSchemes(print, QStringLiteral("打印方案表不能读取"));
}

// The cases above are written with TEST_P, which run only for the parameters of an instantiation,
// so the suite needs this line.
MORVANE_DB_SUITE(PreviewTest);

} // namespace
