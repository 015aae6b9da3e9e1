// Printing through StartPrint into a PDF: the whole grid without the dialog, page ranges
// and copies through the dialog, cancelling, the paper question and a stored scheme.
#include "PrintTestSupport.h"

#include "frmPrn.h"
#include "frmPrnWait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace lantra;
using printtest::runPrintWait;

namespace {

// Gives the tests one known report, so that page counts and printed values can be worked out by
// hand from the number of rows and from Rows.
class PrintPdfTest : public printtest::PrintDbTest {
protected:
    // A stock list of 75 rows under two title rows; columns 2 to 4 share their upper title.
    std::shared_ptr<FlexGrid> stockGrid(int rows = 75)
    {
        // Values follow from the row number: row 7 is 0007, 材料7, 70, 2.50, 175, and row 75 ends in
        // 1875. The last title cell and the remarks stay empty.
        QList<QStringList> cells = {{"编码", "名称", "入库", "入库", "入库", "备注"}, {"", "", "数量", "单价", "金额", ""}};
        for (int r = 1; r <= rows; ++r)
            cells.append({QStringLiteral("%1").arg(r, 4, 10, QChar('0')), QStringLiteral("材料%1").arg(r), QString::number(r * 10),
                          QStringLiteral("2.50"), QString::number(r * 25), ""});
        return printtest::makeGrid(cells, 2, {900, 2000, 1000, 1000, 1200, 1500});
    }

    // The settings shared by most tests here. A test that needs others changes them after this
    // call, since each setter used here would overwrite an earlier value.
    void setUpPrint(clsPrint &print, std::shared_ptr<FlexGrid> grid)
    {
        printtest::bindEngine(print, &conn());
        print.setDataSource(grid);
        print.setHeadDataSource(grid);
        print.setSpRow(false);
        print.setMr(false);
        // Thirty rows to a page: the standard 75 rows make 30 + 30 + 15, three pages, and 50 rows
        // make two.
        print.setRows(30);
        print.AddHead(QStringLiteral("材料进出存统计"), true, false, QStringLiteral("1, 0, 宋体, 14, 0, 0, 255"), 1, 0, 14);
        // The two marks in angle brackets are filled in for each page, so page 1 of 3 reads 第1／3页;
        // the tests look for that text to tell which page they have.
        print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"), true, false, QStringLiteral("0, 0, 宋体, 9, 0, 0, 255"), 2, 0, 2);
        print.AddFoot(QStringLiteral("制表：        "), true, false, QStringLiteral("1, 0, 宋体, 10, 0, 0, 255"), 2, 0, 6);
        // Each call joins title cells, given as first row, first column, last row, last column.
        // Columns 0, 1 and 5 join downwards over both title rows, and 0, 2, 0, 4 joins the three
        // 入库 cells of the upper row into one.
        print.AddMeger(0, 0, 1, 0);
        print.AddMeger(0, 1, 1, 1);
        print.AddMeger(0, 2, 0, 4);
        print.AddMeger(0, 5, 1, 5);
    }
};

TEST_P(PrintPdfTest, WholeGridPrintsWithoutTheDialog)
{
    clsPrint print;
    setUpPrint(print, stockGrid());
    print.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    script.answerWith(runPrintWait);
    ASSERT_TRUE(print.StartPrint()) << print.ErrorDescription().toStdString();
    EXPECT_EQ(script.count(), 1) << "only the progress window shows";
    // setUpPrint had set Mr to false, so reading true here shows that StartPrint itself changed it
    // when the scheme tables held no default.
    EXPECT_TRUE(print.Mr()) << "no default scheme: the caller's settings";
    EXPECT_FALSE(print.GetCancelPrint());

    ASSERT_EQ(printtest::pdfPages(pdfPath()), 3);
    const QString page1 = printtest::pdfText(pdfPath(), 1, 1);
    const QString page3 = printtest::pdfText(pdfPath(), 3, 3);
    EXPECT_TRUE(page1.contains(QStringLiteral("材料进出存统计")));
    EXPECT_TRUE(page1.contains(QStringLiteral("第1／3页")));
    EXPECT_TRUE(page1.contains(QStringLiteral("制表：")));
    // The grid holds 入库 in three cells; printing them unjoined would give a count of three.
    EXPECT_EQ(page1.count(QStringLiteral("入库")), 1) << "the joined upper title once";
    EXPECT_TRUE(page1.contains(QStringLiteral("单价")));
    EXPECT_TRUE(page1.contains(QStringLiteral("材料30")));
    // Row 31 opens page 2, so this pair of checks fixes the page break exactly after row 30.
    EXPECT_FALSE(page1.contains(QStringLiteral("材料31")));
    EXPECT_TRUE(page3.contains(QStringLiteral("第3／3页")));
    EXPECT_TRUE(page3.contains(QStringLiteral("材料75")));
    // 75 * 25, printed without a thousands separator; the test with a stored scheme expects 1,875
    // for the same cell.
    EXPECT_TRUE(page3.contains(QStringLiteral("1875")));
}

TEST_P(PrintPdfTest, StoredDefaultSchemeIsApplied)
{
    // Stored as the default scheme of form 0, so StartPrint picks it up without the dialog. Twenty
    // rows to a page turn the 75 rows into 20 + 20 + 20 + 15, four pages instead of three.
    printtest::insertScheme(conn(), 0, 1, QStringLiteral("月报"), true, {{"F_Rows", 20}, {"F_Thousand", 1}, {"F_SpRow", 0}});
    // The stored heading has a text of its own, to show that the scheme supplies the font while
    // the caller's text from AddHead stays.
    printtest::insertHead(conn(), true, 0, 1, 1, QStringLiteral("不替换"), QStringLiteral("1,0,黑体,16,0,0,0,"), 1, 16);
    // One stored column for each of the grid's six, numbered from 1. A scheme with another number
    // of columns is refused, as SchemeChosenInTheDialogRecountsThePages shows.
    for (int c = 1; c <= 6; ++c)
        printtest::insertColumn(conn(), 0, 1, c, c == 2 ? 60 : 20);
    clsPrint print;
    setUpPrint(print, stockGrid());
    print.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    script.answerWith(runPrintWait);
    ASSERT_TRUE(print.StartPrint());
    // The counterpart of WholeGridPrintsWithoutTheDialog: with a default scheme found, Mr stays
    // false.
    EXPECT_FALSE(print.Mr());
    EXPECT_EQ(print.Rows(), 20);
    EXPECT_EQ(print.GetHeads()[0].sFont, QStringLiteral("1,0,黑体,16,0,0,0,"));
    EXPECT_EQ(print.GetHeads()[0].sContent, QStringLiteral("材料进出存统计")) << "its text is the caller's";
    ASSERT_EQ(printtest::pdfPages(pdfPath()), 4);
    const QString text = printtest::pdfText(pdfPath(), 4, 4);
    EXPECT_TRUE(text.contains(QStringLiteral("第4／4页")));
    EXPECT_TRUE(text.contains(QStringLiteral("1,875"))) << "thousands separators from the scheme";
}

TEST_P(PrintPdfTest, DialogChecksTheEntriesAndPrintsRangeAndCopies)
{
    clsPrint print;
    setUpPrint(print, stockGrid());
    mvtest::DialogScript script;
    // Stands in for the user while the print dialog is open. Each click on cmdOK with a bad entry
    // opens a message box from inside this function, and that box takes the next answer of the
    // script.
    script.answerWith([](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrn *>(request.dialog);
        EXPECT_NE(dialog, nullptr);
        mv::DialogReply reply;
        // EXPECT_NE lets the function run on, so a wrong window has to be left here before the
        // pointer is used.
        if (!dialog)
            return reply;
        EXPECT_EQ(request.caption, QStringLiteral("打印"));
        EXPECT_EQ(dialog->TotalPages, 3);
        EXPECT_EQ(dialog->txtToPage->text(), QStringLiteral("3"));
        EXPECT_EQ(dialog->cmbProject->currentText(), kOwnSettingsName);
        // Three refused entries in turn: 3 to 2 is backwards, 101 copies is one past the limit of
        // 100, and 二 is no number. The dialog stays open after each, so the next entry is typed
        // into the same boxes.
        dialog->txtFromPage->setText(QStringLiteral("3"));
        dialog->txtToPage->setText(QStringLiteral("2"));
        dialog->cmdOK->click();
        dialog->txtFromPage->setText(QStringLiteral("2"));
        dialog->txtToPage->setText(QStringLiteral("3"));
        dialog->txtCopies->setText(QStringLiteral("101"));
        dialog->cmdOK->click();
        dialog->txtCopies->setText(QStringLiteral("二"));
        dialog->cmdOK->click();
        dialog->txtCopies->setText(QStringLiteral("2"));
        dialog->cmdOK->click();
        EXPECT_TRUE(dialog->Ok);
        // The script's reply becomes the outcome of the dialog, so it has to carry the result that
        // the last click set.
        reply.code = dialog->result();
        return reply;
    });
    // Answers are used in the order in which windows open: the dialog above, its three message
    // boxes, then the progress window. That makes five texts, with the messages at indexes 1 to 3.
    script.answer(mv::IDOK).answer(mv::IDOK).answer(mv::IDOK).answerWith(runPrintWait);
    ASSERT_TRUE(print.StartPrint());
    const QStringList texts = script.texts();
    ASSERT_EQ(texts.size(), 5);
    EXPECT_EQ(texts[1], QStringLiteral("终止页号必须在1~3之间,且大于等于起始页号!"));
    EXPECT_EQ(texts[2], QStringLiteral("份数必须在1~100之间!"));
    EXPECT_EQ(texts[3], QStringLiteral("份数必须在1~100之间!"));
    EXPECT_EQ(script.captions()[1], QStringLiteral("信息"));
    ASSERT_EQ(printtest::pdfPages(pdfPath()), 4) << "pages 2 and 3, twice";
    // The copies print one after the other as 2, 3, 2, 3, so the third page of the PDF is the
    // second copy's page 2. Printing each page twice in a row would put page 3 there.
    EXPECT_TRUE(printtest::pdfText(pdfPath(), 3, 3).contains(QStringLiteral("第2／3页")));
}

TEST_P(PrintPdfTest, SchemeChosenInTheDialogRecountsThePages)
{
    // Neither scheme is the default, so the dialog opens on the caller's own settings. The first
    // fits the grid's six columns and gives 20 rows to a page; the second has five columns and
    // cannot be used.
    printtest::insertScheme(conn(), 0, 1, QStringLiteral("二十行"), false, {{"F_Rows", 20}});
    printtest::insertScheme(conn(), 0, 2, QStringLiteral("五列"), false);
    for (int c = 1; c <= 6; ++c)
        printtest::insertColumn(conn(), 0, 1, c, 20);
    for (int c = 1; c <= 5; ++c)
        printtest::insertColumn(conn(), 0, 2, c, 20);
    clsPrint print;
    setUpPrint(print, stockGrid());
    mvtest::DialogScript script;
    // The script is captured by reference because the function queues a further answer while it is
    // itself being run.
    script.answerWith([&script](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrn *>(request.dialog);
        EXPECT_EQ(dialog->cmbProject->currentText(), kOwnSettingsName);
        // Moved off 1 on purpose, so that the check below can tell whether choosing a scheme sets
        // the range back to the whole report.
        dialog->txtFromPage->setText(QStringLiteral("2"));
        dialog->cmbProject->setCurrentIndex(0);
        // Setting the index from code does not count as a choice by the user in Qt, so the handler
        // is called by hand.
        dialog->cmbProject_Click();
        EXPECT_EQ(dialog->TotalPages, 4);
        EXPECT_EQ(dialog->txtFromPage->text(), QStringLiteral("1"));
        EXPECT_EQ(dialog->txtToPage->text(), QStringLiteral("4"));
        // Queued before the second choice, because the refusal opens its message box inside
        // cmbProject_Click.
        script.answer(mv::IDOK);
        dialog->cmbProject->setCurrentIndex(1);
        dialog->cmbProject_Click();
        // A refused scheme does not leave the first one in force: the box goes back to the
        // caller's own settings and the count from 4 to 3 pages.
        EXPECT_EQ(dialog->cmbProject->currentText(), kOwnSettingsName);
        EXPECT_EQ(dialog->TotalPages, 3);
        dialog->cmdCancel->click();
        mv::DialogReply reply;
        reply.code = dialog->result();
        return reply;
    });
    // Cancelling the dialog is no failure: StartPrint still returns true, and the missing PDF is
    // what shows that nothing was printed.
    ASSERT_TRUE(print.StartPrint());
    EXPECT_EQ(script.texts().value(1), QStringLiteral("该方案不存在或列数同当前打印内容列数不相同!"));
    EXPECT_FALSE(QFile::exists(pdfPath())) << "cancelled";
}

TEST_P(PrintPdfTest, CancelInTheSecondCopyPrintsNoThird)
{
    clsPrint print;
    // Fifty rows make two pages, so three copies would be six pages if nothing stopped them.
    setUpPrint(print, stockGrid(50));
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrn *>(request.dialog);
        dialog->txtCopies->setText(QStringLiteral("3"));
        dialog->cmdOK->click();
        mv::DialogReply reply;
        reply.code = dialog->result();
        return reply;
    });
    // Counts the announcements of page 1, which come once in each copy, and so the copies begun.
    int firstPages = 0;
    script.answerWith([&](const mv::DialogRequest &request) {
        auto *wait = qobject_cast<frmPrnWait *>(request.dialog);
        // Connected before runPageLoop, which starts the printing; later the first announcement
        // could be missed. The click comes while page 1 of the second copy is being announced,
        // before that page is printed, so the PDF ends with the two pages of the first copy.
        QObject::connect(wait, &frmPrnWait::waitTextChanged, wait, [&, wait](const QString &text) {
            if (text == QStringLiteral("正在打印第1页...") && ++firstPages == 2)
                wait->cmdCancel->click();
        });
        EXPECT_TRUE(printtest::runPageLoop(wait));
        mv::DialogReply reply;
        reply.code = wait->result();
        return reply;
    });
    ASSERT_TRUE(print.StartPrint());
    EXPECT_EQ(firstPages, 2);
    EXPECT_EQ(printtest::pdfPages(pdfPath()), 2) << "the first copy only";
    // The cancel does not stay behind as a flag once StartPrint has returned.
    EXPECT_FALSE(print.GetCancelPrint());
}

// The progress window prints a page per turn of its own loop: a close of the window (its
// close box, Escape) given between two pages cancels the print there, and the window closes
// once the page in hand is done.
TEST_P(PrintPdfTest, ClosingTheProgressWindowCancelsBetweenPages)
{
    clsPrint print;
    setUpPrint(print, stockGrid(50));
    print.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    bool returnedAtOnce = false;
    script.answerWith([&](const mv::DialogRequest &request) {
        auto *wait = qobject_cast<frmPrnWait *>(request.dialog);
        // The close is put off by a zero timer, so it arrives on the next turn of the event loop,
        // after the handler for page 1 has returned. Calling reject() directly would cancel during
        // page 1 and not between two pages.
        QObject::connect(wait, &frmPrnWait::waitTextChanged, wait, [wait](const QString &text) {
            if (text == QStringLiteral("正在打印第1页..."))
                QTimer::singleShot(0, wait, [wait] { wait->reject(); });
        });
        // Tells whether the window finished inside the first PageLoop call. No event loop runs
        // between that call and the next line, so a false here means that pages were still to
        // come.
        bool closed = false;
        QObject::connect(wait, &QDialog::finished, wait, [&closed] { closed = true; });
        wait->PageLoop();
        returnedAtOnce = !closed;
        // Calls PageLoop on the same window again and then runs events until it closes. The single
        // page expected below also shows that the repeated call does not print page 1 twice.
        EXPECT_TRUE(printtest::runPageLoop(wait));
        mv::DialogReply reply;
        reply.code = wait->result();
        EXPECT_EQ(reply.code, int(QDialog::Rejected));
        return reply;
    });
    ASSERT_TRUE(print.StartPrint());
    EXPECT_TRUE(returnedAtOnce) << "the pages follow from the window's loop";
    EXPECT_EQ(printtest::pdfPages(pdfPath()), 1) << "page 1 was in hand, page 2 never began";
    EXPECT_FALSE(print.GetCancelPrint());
}

TEST_P(PrintPdfTest, UnsupportedPaperAsksBeforePrinting)
{
    // No comes first for a reason: both rounds write to the same PDF path, and a file left by the
    // Yes round would break the check that none exists. Each round has its own clsPrint, since one
    // object prints once.
    for (int answer : {int(mv::IDNO), int(mv::IDYES)}) {
        clsPrint print;
        setUpPrint(print, stockGrid(10));
        print.setShowPrintParaDialog(false);
        // The settings that bring up the question. With No the width must still read 4000
        // afterwards; with Yes both values are replaced.
        print.setPaperSize(256);
        print.setPaperWidth(4000);
        mvtest::DialogScript script;
        script.answer(answer);
        // The progress window opens only after Yes, so only then is an answer queued for it.
        if (answer == mv::IDYES)
            script.answerWith(runPrintWait);
        // True for both answers: declining the default paper ends the print without counting as an
        // error.
        ASSERT_TRUE(print.StartPrint());
        EXPECT_EQ(script.texts().value(0), QStringLiteral("纸张设置超出当前打印机所支持的范围，是否改为缺省值？"));
        EXPECT_EQ(script.captions().value(0), QStringLiteral("问题"));
        if (answer == mv::IDNO) {
            EXPECT_FALSE(QFile::exists(pdfPath())) << "nothing printed";
            EXPECT_EQ(print.PaperWidth(), 4000) << "the paper stays as it was";
        } else {
            EXPECT_EQ(print.PaperSize(), 9);
            EXPECT_NEAR(print.PaperWidth(), 210, 0.1);
            EXPECT_EQ(printtest::pdfPages(pdfPath()), 1);
        }
    }
}

TEST_P(PrintPdfTest, ReportOfNoPagesRefusesEveryPrint)
{
    clsPrint print;
    // Two title rows and no data give a page count of 0, so the allowed range reads 1~0 and no
    // number can satisfy it.
    setUpPrint(print, stockGrid(0));
    mvtest::DialogScript script;
    script.answerWith([](const mv::DialogRequest &request) {
        auto *dialog = qobject_cast<frmPrn *>(request.dialog);
        EXPECT_EQ(dialog->TotalPages, 0);
        // The refused OK leaves the dialog open, so cancelling is the way out. The message box it
        // opens takes the IDOK queued below, which is in place before StartPrint runs.
        dialog->cmdOK->click();
        dialog->cmdCancel->click();
        mv::DialogReply reply;
        reply.code = dialog->result();
        return reply;
    });
    script.answer(mv::IDOK);
    ASSERT_TRUE(print.StartPrint());
    EXPECT_EQ(script.texts().value(1), QStringLiteral("起始页号必须在1~0之间!"));
    EXPECT_FALSE(QFile::exists(pdfPath()));
}

TEST_P(PrintPdfTest, StartFailuresComeBackToTheCaller)
{
    // One wrong setting and the error number it must give; what labels the failure output.
    struct Case {
        const char *what;
        std::function<void(clsPrint &)> set;
        int error;
    };
    const QList<Case> cases = {
        {"no grid", [](clsPrint &p) { p.setDataSource(nullptr); }, 91},
        {"columns of no width",
         [](clsPrint &p) {
             // Both columns are 0 wide, so the total width is 0 as well, and the error is expected
             // to be that of a division by zero.
             auto g = std::make_shared<FlexGrid>();
             g->setCols(2);
             g->setColWidth(0, 0);
             g->setColWidth(1, 0);
             p.setDataSource(g);
         },
         errDivisionByZero},
        {"every column fixed", [](clsPrint &p) { p.setFixCols(6); }, errDivisionByZero},
        {"no rows per table", [](clsPrint &p) { p.setRows(0); }, errDivisionByZero},
    };
    // No script answers dialogs in this loop, so the errors are expected before any window opens.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clsPrint print;
        setUpPrint(print, stockGrid(5));
        print.setMr(true);
        // Applied after setUpPrint and setMr, so that the one bad value replaces the good one.
        c.set(print);
        EXPECT_FALSE(print.StartPrint());
        EXPECT_EQ(print.ErrorNumber(), c.error);
        EXPECT_FALSE(print.ErrorDescription().isEmpty());
    }
    // The same settings without a bad value print, which shows that the failures above come from
    // the changes. The second call on this object must then be refused.
    clsPrint once;
    setUpPrint(once, stockGrid(5));
    once.setMr(true);
    once.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    script.answerWith(runPrintWait);
    ASSERT_TRUE(once.StartPrint());
    EXPECT_FALSE(once.StartPrint()) << "an object prints once";
}

// Sixteen columns on a portrait page: squeezed onto one page width, codes and names broke
// over two lines ("00100" above "1"). They print whole, the columns that do not fit going on
// to further column pages.
TEST_P(PrintPdfTest, ColumnsTooWideForThePageGoOnToFurtherPagesAndPrintWhole)
{
    QStringList head;
    for (int c = 0; c < 16; ++c)
        head << QStringLiteral("列%1").arg(c + 1);
    QList<QStringList> cells{head};
    for (int r = 1; r <= 5; ++r) {
        // Codes stand in the even columns and names in the odd ones. Column 2 of row 5 is 00102005
        // and column 3 is 钢材名称3号5, so each cell has its own text and a missing one can be named.
        QStringList row;
        for (int c = 0; c < 16; ++c)
            row << (c % 2 == 0 ? QStringLiteral("001%1%2").arg(c, 2, 10, QChar('0')).arg(r, 3, 10, QChar('0'))
                               : QStringLiteral("钢材名称%1号%2").arg(c).arg(r));
        cells.append(row);
    }
    // Widths as a screen grid gives them.
    auto grid = printtest::makeGrid(cells, 1, QList<int>(16, 80));
    clsPrint print;
    printtest::bindEngine(print, &conn());
    print.setDataSource(grid);
    print.setHeadDataSource(grid);
    print.setMr(true);
    print.setRows(30);
    print.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    script.answerWith(runPrintWait);
    ASSERT_TRUE(print.StartPrint()) << print.ErrorDescription().toStdString();
    ASSERT_GT(print.GetColPageCount(), 1);
    const int pages = printtest::pdfPages(pdfPath());
    // Five rows fit well within the 30 to a page, so the column pages alone make up the page
    // count.
    EXPECT_EQ(pages, print.GetColPageCount());
    // The pages are joined before searching, since the test does not fix which column lands on
    // which page. A value broken over two lines would still not be found.
    QString text;
    for (int p = 1; p <= pages; ++p)
        text += printtest::pdfText(pdfPath(), p, p);
    for (int r = 1; r <= 5; ++r)
        for (int c = 0; c < 16; ++c)
            EXPECT_TRUE(text.contains(cells[r][c])) << cells[r][c].toStdString() << " is not printed whole";
    // Every column page is filled, and no column is narrower than its widest value needs.
    for (const clsColAttr &a : print.GetColAttrs())
        EXPECT_GT(a.dColWidth, 15.0);
}

// A statistics grid too wide for a portrait page: its store and material columns repeat on
// every column page, the pages are numbered as they print and as many as the print counts,
// and the figures of the last page keep the width of the others.
TEST_P(PrintPdfTest, WideGridRepeatsItsIdentifyingColumnsOnEveryPage)
{
    // Four identifying columns and seven kinds with a quantity and an amount each: 18 columns in
    // all.
    QStringList head{"仓库编码", "仓库名称", "材料编码", "材料名称"};
    for (const char *kind : {"期初", "入库", "出库", "移入", "移出", "其他", "结存"})
        head << QString::fromUtf8(kind) + QStringLiteral("数量") << QString::fromUtf8(kind) + QStringLiteral("金额");
    QList<QStringList> cells{head};
    for (int r = 1; r <= 3; ++r) {
        QStringList row{"01", "原料库", QStringLiteral("00%1").arg(r), QStringLiteral("钢板%1号").arg(r)};
        // The same figure in each of the 14 number columns, so that none has a reason to come out
        // wider than another.
        for (int c = 4; c < head.size(); ++c)
            row << QStringLiteral("3050.00");
        cells.append(row);
    }
    // 18 columns of 1200 twips are 21600 twips, which at 1440 to the inch is 15 inches, far more
    // than a portrait page holds.
    auto grid = printtest::makeGrid(cells, 1, QList<int>(head.size(), 1200));
    // Texts to the left and figures to the right, as in a statistics grid.
    for (int c = 0; c < head.size(); ++c)
        grid->setColAlignment(c, c < 4 ? flexAlignLeftBottom : flexAlignRightBottom);
    clsPrint print;
    printtest::bindEngine(print, &conn());
    print.setDataSource(grid);
    print.setHeadDataSource(grid);
    print.setMr(true);
    print.setSpRow(false);
    print.setRows(30);
    print.AddHead(QStringLiteral("材料进出存统计"), true, false, QStringLiteral("1, 0, 宋体, 14, 0, 0, 255"), 1, 0, 14);
    print.AddHead(QStringLiteral("第<当前页号>／<总页号>页"), true, false, QStringLiteral("0, 0, 宋体, 9, 0, 0, 255"), 2, 0, 2);
    print.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    script.answerWith(runPrintWait);
    ASSERT_TRUE(print.StartPrint()) << print.ErrorDescription().toStdString();

    const int pages = print.GetColPageCount();
    ASSERT_GE(pages, 2);
    ASSERT_EQ(printtest::pdfPages(pdfPath()), pages);
    // The test never sets FixCols; StartPrint has to arrive at the four identifying columns by
    // itself.
    EXPECT_EQ(print.FixCols(), 4);
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const QString text = printtest::pdfText(pdfPath(), p, p);
        // Two titles and two values from the repeated columns; 钢板3号 is in the last row, so the
        // repeat reaches to the end of the table.
        for (const char *identity : {"仓库名称", "材料名称", "原料库", "钢板3号"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(identity))) << identity;
        EXPECT_TRUE(text.contains(QStringLiteral("第%1／%2页").arg(p).arg(pages))) << text.toStdString();
    }
    const ColAttrList &attrs = print.GetColAttrs();
    // Column 4 is the first with figures and serves as the measure for those after it. A last page
    // stretched to fill its width would show up here.
    for (int c = 5; c < attrs.size(); ++c)
        EXPECT_NEAR(attrs[c].dColWidth, attrs[4].dColWidth, 0.01) << head[c].toStdString();
}

namespace {

// The words of a page of the PDF with their boxes in points (pdftotext -bbox).
struct PdfWord {
    QString text;
    double xMin, xMax;
};
// Reads page 1 only. If pdftotext cannot be run the output is empty and so is the list, which the
// caller then sees as a word not found.
QList<PdfWord> pdfWords(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), path, QStringLiteral("-")});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    // Captures xMin, xMax and the text, in that order, while the vertical positions are matched
    // but not kept. The text is therefore group 3, though it comes first in PdfWord.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"[0-9.]+\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    QList<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.append({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

} // namespace

// A figure wider than the column a saved width gives it prints whole on its line, in a font
// made small enough, between its neighbours: neither broken over two lines nor cut.
TEST_P(PrintPdfTest, AFigureWiderThanItsColumnPrintsWholeOnItsLine)
{
    const QString amount = QStringLiteral("1234567890.12");
    clsPrint print;
    printtest::bindEngine(print, &conn());
    // The amount's column is 600 twips (30 points), the figure needs about twice that.
    auto grid = printtest::makeGrid({{"编码", "金额", "备注"}, {"0001", amount, "X"}}, 1, {900, 600, 4000});
    print.setDataSource(grid);
    print.setHeadDataSource(grid);
    print.setSpRow(false);
    print.setMr(false);
    print.setRows(30);
    print.setShowPrintParaDialog(false);
    mvtest::DialogScript script;
    script.answerWith(runPrintWait);
    ASSERT_TRUE(print.StartPrint()) << print.ErrorDescription().toStdString();

    const QList<PdfWord> words = pdfWords(pdfPath());
    // Returns a pointer into words, which stays good because the list is constant. A figure broken
    // into pieces matches no whole word and gives null.
    auto find = [&words](const QString &text) -> const PdfWord * {
        for (const PdfWord &w : words)
            if (w.text == text)
                return &w;
        return nullptr;
    };
    const PdfWord *figure = find(amount), *before = find(QStringLiteral("0001")), *after = find(QStringLiteral("X"));
    // The neighbours are checked first, so that a null figure means the figure itself was broken
    // and not that the page is empty.
    ASSERT_NE(before, nullptr);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(figure, nullptr) << "the figure printed as one piece";
    // Words are compared edge against edge in points: the figure has to begin right of where 0001
    // ends and to end left of where X begins.
    EXPECT_GT(figure->xMin, before->xMax) << "not over the column before";
    EXPECT_LT(figure->xMax, after->xMin) << "not over the column after";
}

// GoogleTest runs a TEST_P only in an instantiated suite. This line covers the fixture as a whole,
// so a new test in it needs no line of its own.
MORVANE_DB_SUITE(PrintPdfTest);

} // namespace
