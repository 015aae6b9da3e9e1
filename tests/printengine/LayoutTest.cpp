// Column fitting, column pages, the row list with carry-forward entries, row pages and the
// tables of a page.
#include "PrintTestSupport.h"

using namespace lantra;

namespace {

class LayoutTest : public printtest::PrintTest {
protected:
    // An engine over a grid whose column 0 holds the given entries under one title row.
    std::unique_ptr<clsPrint> engineFor(const QStringList &entries, qint16 rows, qint16 forms = 1)
    {
        QList<QStringList> grid = {{QStringLiteral("标题"), QStringLiteral("值")}};
        // The second column repeats the entry with 值 behind it. An empty entry leaves both cells
        // empty, so the whole grid row is blank.
        for (const QString &e : entries)
            grid.append({e, e.isEmpty() ? QString() : e + QStringLiteral("值")});
        // The row list is not built here. The tests first set carry-forward or blank-row handling
        // and then call BuildRowList, whose result depends on these settings.
        auto print = std::make_unique<clsPrint>();
        print->setDataSource(printtest::makeGrid(grid));
        print->setRows(rows);
        print->setForms(forms);
        return print;
    }
};

// Pairs each width with its column page, where -1 marks a fixed column. Both lists need the same
// length, since the widths set the number of rounds.
ColAttrList columns(const QList<double> &widths, const QList<int> &pages)
{
    ColAttrList list;
    for (int i = 0; i < widths.size(); ++i)
        list.append(clsColAttr{widths[i], 9, 4, qint16(pages[i])});
    return list;
}

TEST_F(LayoutTest, FitColumnsToWidthKeepsProportionsAndFillsTheFullestColumnPage)
{
    struct Case {
        const char *what;
        QList<double> widths;
        QList<int> pages;
        qint16 fixCols;
        double width;
        QList<double> expected;
    };
    // 11906 twips are the 210 mm of A4. Less 40 mm, 170 mm are left for the columns.
    const double a4 = 11906 / kTwipsPerMm - 40;
    // In the first case the columns add up to 6000 twips or 105.83 mm, so the factor is 170 /
    // 105.83 = 1.606 and 17.64 mm become 28.34. In the last one two columns carry page 1, which
    // makes it the fullest with 20, so the factor is 90 / 20 = 4.5.
    const QList<Case> cases = {
        {"four columns on A4",
         {1000 / kTwipsPerMm, 2000 / kTwipsPerMm, 1000 / kTwipsPerMm, 2000 / kTwipsPerMm},
         {1, 1, 1, 1},
         0,
         a4,
         {28.34, 56.68, 28.34, 56.68}},
        // One factor for every column: the fuller page (10 + 30) fills the width, the other
        // keeps its proportions instead of stretching its one column over the page.
        {"a fixed column on two column pages", {10, 20, 30}, {-1, 1, 2}, 1, 100, {25, 50, 75}},
        {"pages 1, 2, 1: the third page has no column of its own", {10, 10, 10}, {1, 2, 1}, 0, 90, {45, 45, 45}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        clsPrint print;
        print.SetColAttrs(columns(c.widths, c.pages));
        print.setFixCols(c.fixCols);
        // The number of column pages is counted from the attributes and stored before the fit, in
        // the good and the bad cases alike.
        print.SetColPageCount(print.CountColPages(print.GetColAttrs()));
        print.FitColumnsToWidth(c.width);
        ASSERT_EQ(print.GetColAttrs().size(), c.expected.size());
        // The expected widths are given to two decimals, hence the tolerance of half a hundredth.
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(print.GetColAttrs()[i].dColWidth, c.expected[i], 0.005) << "column " << i;
    }

    struct Bad {
        const char *what;
        QList<double> widths;
        QList<int> pages;
        qint16 fixCols;
        int error;
    };
    // With zero widths, or with nothing but fixed columns, there is no page width to divide by. A
    // count of fixed columns below zero or above the number of columns is a subscript error
    // instead.
    const QList<Bad> bad = {
        {"all widths zero", {0, 0}, {1, 1}, 0, errDivisionByZero},
        {"every column fixed", {10, 10}, {-1, -1}, 2, errDivisionByZero},
        {"more fixed columns than the grid has", {10, 10}, {-1, -1}, 3, errSubscript},
        {"a negative count of fixed columns", {10, 10}, {1, 1}, -1, errSubscript},
    };
    for (const Bad &c : bad) {
        SCOPED_TRACE(c.what);
        clsPrint print;
        print.SetColAttrs(columns(c.widths, c.pages));
        print.setFixCols(c.fixCols);
        print.SetColPageCount(print.CountColPages(print.GetColAttrs()));
        // The error is caught by hand because its number matters, which EXPECT_THROW would not
        // check.
        try {
            print.FitColumnsToWidth(100);
            ADD_FAILURE() << "no error";
        } catch (const EngineError &e) {
            EXPECT_EQ(e.number(), c.error);
        }
    }
}

TEST_F(LayoutTest, ColumnPagesCountTheChangesAlongTheList)
{
    // A page is counted at each change of number, not for each distinct number: 1, 2, 1 gives 3,
    // and 2, 2, 3 gives 2 although the highest number is 3. Fixed columns add nothing.
    const QList<QPair<QList<int>, int>> cases = {{{-1, 1, 2}, 2}, {{1, 2, 1}, 3}, {{-1, -1, 1, 1}, 1},
                                                 {{-1, -1}, 0},   {{}, 0},        {{2, 2, 3}, 2}};
    clsPrint print;
    for (const auto &c : cases) {
        QList<double> widths(c.first.size(), 10.0);
        EXPECT_EQ(print.CountColPages(columns(widths, c.first)), c.second);
    }
}

TEST_F(LayoutTest, RowListCarriesForwardAndCountsRowPages)
{
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("r%1").arg(i);
    const QString to = QStringLiteral("转_下_页");
    const QString from = QStringLiteral("承_上_页");

    auto print = engineFor(twelve, 5);
    print->setPreNext(true);
    print->BuildRowList();
    // With five rows to a table the carry-forward lines take up rows themselves. The first table
    // holds r1 to r4 and one such line, the middle ones three rows between two, and the last one a
    // line with r11 and r12.
    const QStringList expected = {
        QStringLiteral("标题"), "r1", "r2", "r3", "r4", to, from, "r5", "r6", "r7", to, from, "r8", "r9", "r10", to, from, "r11", "r12"};
    EXPECT_EQ(print->RowList(), expected);
    EXPECT_EQ(print->CountRowPages(), 4);
    // The number of tables on a page is applied when counting, so the list need not be built
    // again: four tables at two a page are two pages.
    print->setForms(2);
    EXPECT_EQ(print->CountRowPages(), 2);

    auto five = engineFor({"a", "b", "c", "d", "e"}, 5);
    five->setPreNext(true);
    five->BuildRowList();
    EXPECT_EQ(five->RowList().size(), 6) << "the fifth row fills the table: no carry-forward";

    auto blanks = engineFor({"A", "B", "", "C"}, 10);
    blanks->setSpaceRowIsNewPage(true);
    blanks->BuildRowList();
    EXPECT_EQ(blanks->CountRowPages(), 2) << "the blank row ends the first table";

    auto titlesOnly = engineFor({}, 30);
    titlesOnly->BuildRowList();
    EXPECT_EQ(titlesOnly->CountRowPages(), 0);

    auto noRows = engineFor({"a"}, 0);
    noRows->BuildRowList();
    // A table of zero rows is refused by the page count. Building the list before it has to
    // succeed, as it stands outside the check.
    EXPECT_THROW(noRows->CountRowPages(), EngineError);
}

TEST_F(LayoutTest, TablesOfAPageFollowTheRowSlots)
{
    // first and last are positions in the row list, counted from 1 with the title at 1; gFirst and
    // gLast are grid rows, counted from 0 with the title at 0. The first data row is therefore
    // position 2 and grid row 1.
    struct Table {
        int first, last, gFirst, gLast, cur, total;
    };
    struct Case {
        const char *what;
        QStringList entries;
        qint16 rows, forms;
        bool spaceRowIsNewPage;
        int tablesOnPage1;
        QList<Table> tables; // cur/total checked only with blank-row groups
    };
    // In the first case the blank entry is position 5 and grid row 4. It ends the first table and
    // belongs to none, so the second starts at 6 and 5. Printed as a row in the third case, it
    // opens the second table. In the last case B to E form a group of two tables, numbered 1 and 2
    // of 2.
    const QList<Case> cases = {
        {"blank row starts the next table", {"A", "B", "C", "", "D", "E"}, 3, 2, true, 2, {{2, 4, 1, 3, 1, 1}, {6, 7, 5, 6, 1, 1}}},
        {"the same list, three tables a page", {"A", "B", "C", "", "D", "E"}, 3, 3, true, 2, {}},
        {"blank row printed as a row", {"A", "B", "C", "", "D", "E"}, 3, 2, false, 2, {{2, 4, 1, 3, 0, 0}, {5, 7, 4, 6, 0, 0}}},
        {"groups of one and two tables",
         {"A", "", "B", "C", "D", "E"},
         3,
         3,
         true,
         3,
         {{2, 2, 1, 1, 1, 1}, {4, 6, 3, 5, 1, 2}, {7, 7, 6, 6, 2, 2}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto print = engineFor(c.entries, c.rows, c.forms);
        print->setSpaceRowIsNewPage(c.spaceRowIsNewPage);
        print->BuildRowList();
        EXPECT_EQ(print->CountPageTables(1), c.tablesOnPage1);
        for (int t = 0; t < c.tables.size(); ++t) {
            const Table &want = c.tables[t];
            qint16 gFirst = 0, gLast = 0;
            const qint16 first = print->GetPageFirstRow(1, qint16(t + 1), gFirst);
            // Needs the first position and the first grid row that GetPageFirstRow has just
            // delivered, so the two calls belong together in this order.
            const qint16 last = print->GetTableLastRow(first, gFirst, gLast);
            EXPECT_EQ(first, want.first) << "table " << t + 1;
            EXPECT_EQ(last, want.last) << "table " << t + 1;
            EXPECT_EQ(gFirst, want.gFirst) << "table " << t + 1;
            EXPECT_EQ(gLast, want.gLast) << "table " << t + 1;
            if (c.spaceRowIsNewPage) {
                qint16 cur = 0, total = 0;
                print->GetGroupPageNumbers(first, cur, total);
                EXPECT_EQ(cur, want.cur) << "table " << t + 1;
                EXPECT_EQ(total, want.total) << "table " << t + 1;
            }
        }
    }

    // Carry-forward entries stand for no grid row.
    auto carried = engineFor({"r1", "r2", "r3", "r4", "r5", "r6", "r7"}, 4);
    carried->setPreNext(true);
    carried->BuildRowList();
    // The title, three rows with a line to the next page, two rows between two such lines, and a
    // line with the last two rows: 1 + 4 + 4 + 3 = 12. Page 2 covers positions 6 to 9, both ends
    // being carry-forward lines, but grid rows 4 to 5.
    ASSERT_EQ(carried->RowList().size(), 12);
    qint16 gFirst = 0, gLast = 0;
    const qint16 first = carried->GetPageFirstRow(2, 1, gFirst);
    EXPECT_EQ(first, 6);
    EXPECT_EQ(gFirst, 4);
    EXPECT_EQ(carried->GetTableLastRow(first, gFirst, gLast), 9);
    EXPECT_EQ(gLast, 5);

    QStringList hundred;
    for (int i = 0; i < 100; ++i)
        hundred << QString::number(i);
    auto plain = engineFor(hundred, 30);
    plain->BuildRowList();
    // Two pages of 30 rows come before page 3, so it starts with grid row 61, one position further
    // in the list because of the title.
    EXPECT_EQ(plain->GetPageFirstRow(3, 1, gFirst), 62);
    EXPECT_EQ(gFirst, 61);
}

} // namespace
