// Printing and previewing bills with the seed layouts, on both database kinds.
#include "TestHarness.h"
#include "Golden.h"

#include "Sorrel.h"
#include "SorrelDialogs.h"
#include "SorrelFixture.h"
#include "SorrelLayout.h"
#include "SorrelRender.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSqlQuery>
#include <vector>

using namespace sorreltest;

namespace {

// Prints a bill into m_pdf and checks where its words landed. The expected places are not written
// out as numbers: layout() reads them from the same database the print used, and cellRect and
// lineRect turn an item number into a box on the paper.
class SorrelPrint : public SorrelDbTest {
protected:
    // Prints through the library as the bill bridge does, answering the print window.
    void print(const QString &head, QString lines, const QString &title = QStringLiteral("入库单"))
    {
        // The script has to exist before Print() is called, as it answers the windows opened
        // during that call.
        mvtest::DialogScript script;
        script.answerWith([](const mv::DialogRequest &r) {
            // These are EXPECTs because an ASSERT cannot stand in a function that returns a value;
            // the window is answered even when a check fails.
            EXPECT_EQ(r.kind, mv::DialogKind::Modal);
            EXPECT_EQ(r.caption, QStringLiteral("票据打印"));
            EXPECT_NE(qobject_cast<sorrel::SorrelPrintDialog *>(r.dialog), nullptr);
            return mv::DialogReply{QDialog::Accepted, {}};
        });
        TclsSorrel s;
        s.SetConnection(&conn());
        s.SetHeadText(head);
        s.SetLineText(lines);
        s.SetTitle(title);
        s.Print();
        // Just the print window: the PDF file is already named by the environment variable, so no
        // message follows.
        EXPECT_EQ(script.count(), 1);
    }

    sorrel::BillLayout layout(const QString &kind = QStringLiteral("001"))
    {
        // Read anew on each call, so it shows changes a test has made to the tables. A missing
        // layout is recorded as a failure and an empty one returned, as an ASSERT cannot be used
        // here.
        auto L = sorrel::loadCurrentLayout(conn(), kind);
        EXPECT_TRUE(L.has_value());
        return L.value_or(sorrel::BillLayout());
    }

    QRectF cellRect(const sorrel::BillLayout &L, int dataNo)
    {
        // dataNo is the value's position in the head list, such as 0 for the bill number.
        for (const sorrel::LayoutCell &c : L.cells)
            if (c.dataNo == dataNo)
                return c.rect;
        ADD_FAILURE() << "no cell for item " << dataNo;
        return QRectF();
    }

    // The box of line row r (from 0 on its page) in the column of line item dataNo.
    QRectF lineRect(const sorrel::BillLayout &L, int dataNo, int row)
    {
        for (int i = 0; i < L.columns.size(); ++i)
            if (L.columns[i].dataNo == dataNo)
                return QRectF(L.columns[i].left, L.tableRect.top() + (row + 1) * L.rowHeight(), L.columnWidth(i), L.rowHeight());
        ADD_FAILURE() << "no column for item " << dataNo;
        return QRectF();
    }

    // The word is printed on the page inside the rectangle (and perhaps elsewhere too).
    void expectSomeAt(const QList<PdfWord> &words, const QString &text, const QRectF &rect, int page)
    {
        // Counts only the hits inside the rectangle, so the same text may stand elsewhere on the
        // page. Short figures such as page numbers need this.
        int hits = 0;
        for (const PdfWord &w : findWords(words, text))
            hits += w.page == page && inside(w, rect);
        EXPECT_EQ(hits, 1) << text.toStdString() << " on page " << page;
    }

    // The word is printed once on the page, inside the rectangle.
    void expectAt(const QList<PdfWord> &words, const QString &text, const QRectF &rect, int page = 0)
    {
        QList<PdfWord> found;
        for (const PdfWord &w : findWords(words, text))
            if (w.page == page)
                found.append(w);
        // An ASSERT here leaves only this helper, not the test; it keeps found[0] from being read
        // when nothing was found. Two hits fail as well, so the text has to be unique on its page.
        ASSERT_EQ(found.size(), 1) << text.toStdString() << " on page " << page;
        EXPECT_TRUE(inside(found[0], rect)) << text.toStdString() << " at " << found[0].box.x() << "," << found[0].box.y() << " "
                                            << found[0].box.width() << "x" << found[0].box.height() << " not inside " << rect.x() << ","
                                            << rect.y() << " " << rect.width() << "x" << rect.height();
    }
};

TEST_P(SorrelPrint, APdfNobodyNamedBeforehandIsToldWhereItWent)
{
    // SetUp has named a file already; without the variable the path comes from the print window.
    qunsetenv("MORVANE_SORREL_PDF");
    const QString file = path(QStringLiteral("chosen.pdf"));
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *d = qobject_cast<sorrel::SorrelPrintDialog *>(r.dialog);
        EXPECT_NE(d, nullptr);
        // The EXPECT above does not stop the lambda, so a null dialog is turned away here before
        // it is used.
        if (!d)
            return mv::DialogReply{QDialog::Rejected, {}};
        // Where no printer is set up the PDF is chosen already; the user names the file.
        auto *printer = d->findChild<QComboBox *>(QStringLiteral("printer"));
        // The last entry of the printer list is the PDF file, also where real printers come before
        // it.
        printer->setCurrentIndex(printer->count() - 1);
        d->findChild<QLineEdit *>(QStringLiteral("pdfPath"))->setText(file);
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    // Answers the second window, the message that names the file.
    script.answer(mv::IDOK);
    TclsSorrel s;
    s.SetConnection(&conn());
    s.SetHeadText(headText(inStoreHead()));
    QString lines = gridText(19, inStoreLines(2));
    s.SetLineText(lines);
    s.SetTitle(QStringLiteral("入库单"));
    s.Print();
    EXPECT_TRUE(QFile::exists(file));
    // An ASSERT, since the next line reads the second text.
    ASSERT_EQ(script.count(), 2);
    EXPECT_EQ(script.texts()[1], QStringLiteral("票据已打印到文件：\n") + QDir::toNativeSeparators(file));
}

// What an in-store bill of nine lines draws on its two pages with the seed layout, pinned:
// every text, line and frame in its place.
TEST_P(SorrelPrint, AnInStoreBillDrawsItsPagesAsTheirGoldenFilesShow)
{
    // The job is put together by hand and drawn directly, with no window and no PDF in between.
    // The texts still pass through BillGrid::parse, so both the grid format and the drawing are
    // covered.
    const std::optional<sorrel::BillKind> kind = sorrel::findKind(conn(), QStringLiteral("入库单"));
    ASSERT_TRUE(kind.has_value());
    sorrel::BillJob job;
    job.title = QStringLiteral("入库单");
    job.kind = *kind;
    job.layout = layout(kind->invKind);
    job.head = sorrel::BillGrid::parse(headText(inStoreHead()));
    job.lines = sorrel::BillGrid::parse(gridText(19, inStoreLines(9)));
    // Eight lines fit a page, so the ninth opens the second.
    ASSERT_EQ(job.pageCount(), 2);
    // Pages count from 0 while the golden files count from 1, so page 0 is compared with
    // instore_page1.txt. sameDrawnItem lets texts shift slightly but holds lines and frames to the
    // exact figures.
    for (int page = 0; page < job.pageCount(); ++page)
        EXPECT_TRUE(
            mvtest::matchesGolden(QStringLiteral("bill_print/instore_page%1.txt").arg(page + 1), drawnPage(job, page), sameDrawnItem));
}

TEST_P(SorrelPrint, InStoreBillPutsHeadValuesAndLinesWhereTheLayoutSays)
{
    print(headText(inStoreHead()), gridText(19, inStoreLines(3)));
    ASSERT_TRUE(QFile::exists(m_pdf));
    EXPECT_EQ(pdfPageCount(m_pdf), 1);
    const QSizeF page = pdfPageSizeMm(m_pdf);
    // The sheet is 241 x 140 mm; half a millimetre allows for the rounding of points.
    EXPECT_NEAR(page.width(), 241, 0.5);
    EXPECT_NEAR(page.height(), 140, 0.5);

    const sorrel::BillLayout L = layout();
    const QList<PdfWord> words = pdfWords(m_pdf);
    // The item numbers are positions in inStoreHead(), so each expected text here has to be the
    // value at that position.
    expectAt(words, QStringLiteral("RK20240315"), cellRect(L, 0));
    expectAt(words, QStringLiteral("原料一库"), cellRect(L, 10));
    expectAt(words, QStringLiteral("华北钢材有限公司"), cellRect(L, 21));
    expectAt(words, QStringLiteral("价税总计：1170.00"), cellRect(L, 17));
    expectAt(words, QStringLiteral("税金总计：170.00"), cellRect(L, 19));
    expectAt(words, QStringLiteral("急用材料"), cellRect(L, 26));
    expectAt(words, QStringLiteral("李制单"), cellRect(L, 5));
    for (int row = 0; row < 3; ++row) {
        // Repeats the numbering of inStoreLines(): row 0 is "001", and its item 12 is "1000.50".
        const QString n = QString::number(row + 1).rightJustified(3, QLatin1Char('0'));
        expectAt(words, QStringLiteral("0101") + n, lineRect(L, 0, row));
        expectAt(words, QStringLiteral("圆钢") + n, lineRect(L, 5, row));
        expectAt(words, QStringLiteral("%1.50").arg(1000 + row), lineRect(L, 12, row));
        expectAt(words, QStringLiteral("PC") + n, lineRect(L, 17, row));
    }
    // Column heads are the item names; the page number and count are filled in.
    expectAt(words, QStringLiteral("材料编码"), QRectF(L.tableRect.topLeft(), QSizeF(L.columnWidth(0), L.rowHeight())));
    // The layout's own label is printed, not the title passed to print(), which is the shorter
    // "入库单" that selects the kind.
    expectAt(words, QStringLiteral("材料入库单"), L.labels.first().rect);
    // Nothing the layout does not show is printed.
    EXPECT_FALSE(pdfText(m_pdf).contains(QStringLiteral("HH001")));
}

TEST_P(SorrelPrint, LongBillsRunOverPagesWithTheHeadOnEveryPage)
{
    // Eight lines a page: twenty lines take three pages.
    print(headText(inStoreHead()), gridText(19, inStoreLines(20)));
    // Twenty lines split into 8, 8 and 4. The page indexes below rely on there being three pages.
    ASSERT_EQ(pdfPageCount(m_pdf), 3);
    const sorrel::BillLayout L = layout();
    const QList<PdfWord> words = pdfWords(m_pdf);
    for (int page = 0; page < 3; ++page) {
        expectAt(words, QStringLiteral("RK20240315"), cellRect(L, 0), page);
        // Items 27 and 28 were handed over empty and are filled with the page number and the page
        // count. Single digits can turn up elsewhere on the page, hence expectSomeAt.
        expectSomeAt(words, QString::number(page + 1), cellRect(L, 27), page);
        expectSomeAt(words, QStringLiteral("3"), cellRect(L, 28), page);
    }
    expectAt(words, QStringLiteral("0101009"), lineRect(L, 0, 0), 1);
    expectAt(words, QStringLiteral("0101016"), lineRect(L, 0, 7), 1);
    expectAt(words, QStringLiteral("0101020"), lineRect(L, 0, 3), 2);
    EXPECT_TRUE(findWords(words, QStringLiteral("0101021")).isEmpty());
}

// A 12-digit amount wider than its column at the layout's font prints whole inside its box,
// on its line, in a smaller font: never broken over two lines, never cut at the box's edge.
TEST_P(SorrelPrint, AFigureWiderThanItsColumnPrintsWholeInItsBox)
{
    const QString amount = QStringLiteral("1234567890.12");
    QList<QStringList> lines = inStoreLines(2);
    // Only the first line gets the long amount, so the second shows whether its neighbour is
    // disturbed.
    lines[0][12] = amount;
    print(headText(inStoreHead()), gridText(19, lines));
    const sorrel::BillLayout L = layout();
    const QList<PdfWord> found = findWords(pdfWords(m_pdf), amount);
    // findWords compares whole words, so a figure broken over two lines would not be found at all.
    ASSERT_EQ(found.size(), 1) << "the figure prints as one piece";
    // The tolerance is 0.3 mm in place of the usual 1 mm, because the box's edge is the very thing
    // under test.
    EXPECT_TRUE(inside(found[0], lineRect(L, 12, 0), 0.3)) << found[0].box.left() << ".." << found[0].box.right();
    // The next line keeps its own figure in its own box.
    const QList<PdfWord> next = findWords(pdfWords(m_pdf), QStringLiteral("1001.50"));
    ASSERT_EQ(next.size(), 1);
    EXPECT_TRUE(inside(next[0], lineRect(L, 12, 1)));
}

TEST_P(SorrelPrint, PrintedPageShowsInk)
{
    print(headText(inStoreHead()), gridText(19, inStoreLines(2)));
    const QImage image = pdfPageImage(m_pdf, 0, 100);
    ASSERT_FALSE(image.isNull());
    // Ink where the bill number goes, none in the empty right margin.
    const double px = 100 / 25.4;
    const QRectF cell = cellRect(layout(), 0);
    // Takes a rectangle in millimetres and counts the pixels darker than mid-grey. The rectangle
    // has to lie on the sheet, as pixel() needs coordinates within the image.
    auto darkPixels = [&](const QRectF &mm) {
        int dark = 0;
        for (int y = int(mm.top() * px); y < int(mm.bottom() * px); ++y)
            for (int x = int(mm.left() * px); x < int(mm.right() * px); ++x)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    };
    EXPECT_GT(darkPixels(cell), 20);
    // The strip runs from 233 to 240 mm, just inside the 241 mm sheet. It has to be entirely free
    // of dark pixels, whereas the number's cell needs more than 20.
    EXPECT_EQ(darkPixels(QRectF(233, 20, 7, 100)), 0);
}

// Grid texts as a damaged or odd caller hands them over, one row each: what they hold prints.
struct DamagedTexts {
    const char *name;
    QString head;
    QString lines;
    // Looked for anywhere in the page's text, not at a place; absent lists what must not turn up.
    QStringList present;
    QStringList absent;
};

const std::vector<DamagedTexts> &damagedTexts()
{
    // Built once on the first call and kept for the whole run, so references to its rows stay
    // valid.
    static const std::vector<DamagedTexts> cases = [] {
        const QStringList head = inStoreHead();
        QList<QStringList> lines = inStoreLines(2);
        // gridText does not escape the comma, so the text holds 39 cells where 19 columns and two
        // rows announce 38.
        lines[0][5] = QStringLiteral("圆钢,特级"); // a comma inside a cell
        // mid(5) drops the true counts, "19,1," or "19,2,", and a false pair is put in front of
        // the same cells. When 500 rows are announced the single one held must still print; when
        // one is announced the second must stay away. The huge counts are the largest int and
        // numbers beyond its range. The cut-off head ends without its closing comma, and its last
        // cell still has to print.
        return std::vector<DamagedTexts>{
            {"comma_inside_a_line_cell", headText(head), gridText(19, lines), {QStringLiteral("0101001"), QStringLiteral("特级")}, {}},
            {"more_rows_announced_than_held",
             headText(head),
             QStringLiteral("19,500,") + gridText(19, inStoreLines(1)).mid(5),
             {QStringLiteral("0101001")},
             {}},
            {"fewer_rows_announced_than_held",
             headText(head),
             QStringLiteral("19,1,") + gridText(19, inStoreLines(2)).mid(5),
             {QStringLiteral("0101001")},
             {QStringLiteral("0101002")}},
            {"counts_that_are_no_numbers",
             headText(head),
             QStringLiteral("abc,def,0101001,x,"),
             {QStringLiteral("RK20240315")},
             {QStringLiteral("0101001")}},
            {"huge_counts",
             QStringLiteral("1,2147483647,RK1,"),
             QStringLiteral("99999999999,99999999999,0101001,"),
             {QStringLiteral("RK1"), QStringLiteral("0101001")},
             {}},
            {"cut_off_head",
             QStringLiteral("1,29,RK1,2024"),
             gridText(19, inStoreLines(1)),
             {QStringLiteral("RK1"), QStringLiteral("2024"), QStringLiteral("0101001")},
             {}},
            {"empty_texts", QString(), QString(), {QStringLiteral("材料入库单")}, {}},
        };
    }();
    return cases;
}

class SorrelDamagedTexts : public SorrelPrint {};

TEST_P(SorrelDamagedTexts, DamagedTextsPrintWhatTheyHold)
{
    // Picks the row that belongs to the running test's parameter; it must be given the same list
    // the suite is instantiated with below.
    const DamagedTexts &c = mvtest::currentRow(damagedTexts());
    print(c.head, c.lines);
    ASSERT_TRUE(QFile::exists(m_pdf));
    // One page even where 500 rows or more are announced: the page count has to follow the rows
    // held, not the number claimed.
    EXPECT_EQ(pdfPageCount(m_pdf), 1);
    const QString text = pdfText(m_pdf);
    for (const QString &p : c.present)
        EXPECT_TRUE(text.contains(p)) << p.toStdString();
    for (const QString &a : c.absent)
        EXPECT_FALSE(text.contains(a)) << a.toStdString();
}

TEST_P(SorrelPrint, PreviewShowsThePagesAndPrintsNothing)
{
    // Filled in while the window is open and checked after Preview() has returned.
    int pages = 0;
    bool inked = false;
    mvtest::DialogScript script;
    script.answerWith([&](const mv::DialogRequest &r) {
        auto *preview = qobject_cast<sorrel::SorrelPreviewDialog *>(r.dialog);
        EXPECT_NE(preview, nullptr);
        if (!preview)
            return mv::DialogReply{QDialog::Rejected, {}};
        pages = preview->pageCount();
        // A number past the end has to stop at the last page, which is pages - 1 as pages count
        // from 0.
        preview->showPage(99);
        EXPECT_EQ(preview->currentPage(), pages - 1);
        const QImage image = preview->pageImage(preview->currentPage());
        // Looks at every second pixel both ways and stops at the first dark one. The page on view
        // is the last, with the ninth line on it.
        for (int y = 0; y < image.height() && !inked; y += 2)
            for (int x = 0; x < image.width() && !inked; x += 2)
                inked = qGray(image.pixel(x, y)) < 100;
        return mv::DialogReply{QDialog::Accepted, {}};
    });
    TclsSorrel s;
    s.SetConnection(&conn());
    s.SetHeadText(headText(inStoreHead()));
    QString lines = gridText(19, inStoreLines(9));
    s.SetLineText(lines);
    s.SetTitle(QStringLiteral("入库单"));
    s.Preview();
    EXPECT_EQ(script.count(), 1);
    EXPECT_EQ(pages, 2);
    EXPECT_TRUE(inked);
    // The variable still names a file, so its absence shows that previewing does not write it.
    EXPECT_FALSE(QFile::exists(m_pdf));
}

// The same for each kind of the catalogue, one row a kind.
class SorrelPrintByKind : public SorrelPrint {};

TEST_P(SorrelPrintByKind, EveryBillKindPrintsWithItsSeedLayout)
{
    // Looked up by code, not by name; without the kind there are no item lists to build the bill
    // from.
    const std::optional<sorrel::BillKind> kind = catalogueKind(conn(), mvtest::currentRow(kBillKindRows));
    ASSERT_TRUE(kind.has_value());
    const sorrel::BillKind &k = *kind;
    QStringList head;
    // Each value carries its own item number, so the layout alone tells what to expect: the cell
    // for item 3 must show "H3". Words are compared whole, so "H1" is not mistaken for "H10".
    for (int i = 0; i < k.headItems.size(); ++i)
        head.append(QStringLiteral("H%1").arg(i));
    QList<QStringList> lines;
    if (!k.lineItems.isEmpty()) {
        QStringList row;
        for (int j = 0; j < k.lineItems.size(); ++j)
            row.append(QStringLiteral("L%1").arg(j));
        lines.append(row);
    }
    // With no file left over, the words read below can only come from this print.
    QFile::remove(m_pdf);
    // The payment bill hands over a line grid of one empty cell.
    print(headText(head), k.lineItems.isEmpty() ? QStringLiteral("1,1,,") : gridText(k.lineItems.size(), lines), k.invName);
    const sorrel::BillLayout L = layout(k.invKind);
    const QList<PdfWord> words = pdfWords(m_pdf);
    for (const sorrel::LayoutCell &c : L.cells) {
        // The page number and page count are filled in by the print, so their "H" texts do not
        // appear.
        const QString item = k.headItem(c.dataNo);
        if (item == QStringLiteral("页号") || item == QStringLiteral("总页数"))
            continue;
        expectAt(words, QStringLiteral("H%1").arg(c.dataNo), c.rect);
    }
    // The bill has one line, so all its values stand in row 0.
    for (const sorrel::LayoutColumn &c : L.columns)
        expectAt(words, QStringLiteral("L%1").arg(c.dataNo), lineRect(L, c.dataNo, 0));
}

TEST_P(SorrelPrint, PrePrintedFormsPrintOnlyTheMarkedItems)
{
    // Has to happen before printing, as the print reads the layout from the database.
    conn().run(QStringLiteral("update tbPrnProject set InvPkg = 1 where InvKind = '001'"));
    print(headText(inStoreHead()), gridText(19, inStoreLines(1)));
    const QString text = pdfText(m_pdf);
    // The bill's own values still appear, while the label, the column head and the heading, which
    // such a form already carries, have to be missing.
    EXPECT_TRUE(text.contains(QStringLiteral("RK20240315")));
    EXPECT_TRUE(text.contains(QStringLiteral("0101001")));
    EXPECT_FALSE(text.contains(QStringLiteral("单据号：")));
    EXPECT_FALSE(text.contains(QStringLiteral("材料编码")));
    EXPECT_FALSE(text.contains(QStringLiteral("材料入库单")));
}

TEST_P(SorrelPrint, CancelledPrintWindowPrintsNothing)
{
    mvtest::DialogScript script;
    script.answer(QDialog::Rejected);
    TclsSorrel s;
    s.SetConnection(&conn());
    s.SetHeadText(headText(inStoreHead()));
    QString lines = gridText(19, inStoreLines(1));
    s.SetLineText(lines);
    s.SetTitle(QStringLiteral("入库单"));
    // Cancelling is not a failure: no exception is raised, and no file is written although one is
    // named.
    EXPECT_NO_THROW(s.Print());
    EXPECT_FALSE(QFile::exists(m_pdf));
}

TEST_P(SorrelPrint, FailuresRaiseAndTellTheUser)
{
    QString lines = gridText(19, inStoreLines(1));
    {
        // A bill kind without a layout, such as the receipt.
        mvtest::DialogScript script;
        // One answer each for Print() and Preview(): both show a message before they throw.
        script.answer(mv::IDOK).answer(mv::IDOK);
        TclsSorrel s;
        s.SetConnection(&conn());
        s.SetHeadText(headText(inStoreHead()));
        s.SetLineText(lines);
        s.SetTitle(QStringLiteral("收款单"));
        EXPECT_THROW(s.Print(), sorrel::SorrelError);
        EXPECT_THROW(s.Preview(), sorrel::SorrelError);
        ASSERT_EQ(script.count(), 2);
        // The message repeats the title the caller set, so the user sees which bill has no layout.
        EXPECT_EQ(script.texts()[0], QStringLiteral("没有“收款单”的打印格式，请先在“打印单据设计”中设计。"));
    }
    {
        // A kind whose projects were all removed.
        conn().run(QStringLiteral("delete from tbPrnProject where InvKind = '001'"));
        mvtest::DialogScript script;
        script.answer(mv::IDOK);
        TclsSorrel s;
        s.SetConnection(&conn());
        s.SetLineText(lines);
        s.SetTitle(QStringLiteral("入库单"));
        EXPECT_THROW(s.Print(), sorrel::SorrelError);
        // The message alone: the failure comes before a print window is opened.
        EXPECT_EQ(script.count(), 1);
    }
    {
        // No connection: nothing to read the layouts from.
        TclsSorrel s;
        s.SetLineText(lines);
        s.SetTitle(QStringLiteral("领料单"));
        EXPECT_THROW(s.Print(), sorrel::SorrelError);
        // The designer needs the connection as well, so it fails in the same way.
        EXPECT_THROW(s.Design(), sorrel::SorrelError);
    }
    {
        // A PDF file that cannot be written.
        qputenv("MORVANE_SORREL_PDF", "/proc/no-such-folder/bill.pdf");
        mvtest::DialogScript script;
        // The print window is accepted first, as the file is only opened afterwards; the second
        // answer is for the failure message.
        script.answer(QDialog::Accepted).answer(mv::IDOK);
        TclsSorrel s;
        s.SetConnection(&conn());
        s.SetLineText(lines);
        s.SetTitle(QStringLiteral("领料单"));
        EXPECT_THROW(s.Print(), sorrel::SorrelError);
        ASSERT_EQ(script.count(), 2);
        // Only the beginning is compared; the rest of the message is left open.
        EXPECT_TRUE(script.texts()[1].startsWith(QStringLiteral("打印失败"))) << script.texts()[1].toStdString();
    }
}

MORVANE_DB_SUITE(SorrelPrint);
// The two suites with rows derive from SorrelPrint under names of their own, so that only their
// tests are repeated for each row.
MORVANE_DB_ROWS(SorrelDamagedTexts, damagedTexts());
MORVANE_DB_ROWS(SorrelPrintByKind, kBillKindRows);

} // namespace
