// The bill grid texts, font texts, the seed files and the layout tables.
#include "TestHarness.h"

#include "SorrelBillText.h"
#include "SorrelFixture.h"
#include "SorrelLayout.h"
#include "SorrelSeed.h"
#include "TableFile.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>

using namespace sorreltest;
using sorrel::BillGrid;

namespace {

// Each text gives the column count, the row count and then the cells row by row, with a comma
// after each. So "1,3,x,,z," is one column of three rows whose middle cell is empty, and that is
// not damage. When too few cells follow, the row count is rounded up from what is there: four
// cells in three columns make 2 rows, not the 5 announced.
TEST(SorrelBillGrid, ReadsTheTextAsItStands)
{
    // The cases are filled by position, so a member added or moved here shifts the values of each
    // row of the table.
    struct Case {
        const char *text;
        int cols;
        int rows;
        bool damaged;
        // An empty list means that only the counts, the damage flag and the cells outside the grid
        // are checked for that text.
        QList<QList<const char *>> cells; // expected rows
    } cases[] = {
        {"2,1,A,B,", 2, 1, false, {{"A", "B"}}},
        {"1,3,x,,z,", 1, 3, false, {{"x"}, {""}, {"z"}}},
        {"19,0,", 19, 0, false, {}},
        {"0,0,", 0, 0, false, {}},
        // A comma inside a cell shifts the cells after it; the surplus is ignored.
        {"2,2,A,B,C,D,E,", 2, 2, true, {{"A", "B"}, {"C", "D"}}},
        // Fewer cells than announced: the rows held, the rest empty.
        {"3,5,a,b,c,d,", 3, 2, true, {{"a", "b", "c"}, {"d", "", ""}}},
        // No numbers, negative or missing counts: nothing is read.
        {"x,2,A,B,", 0, 0, true, {}},
        {"2,-1,A,B,", 0, 0, true, {}},
        {"7", 0, 0, true, {}},
        {"", 0, 0, false, {}},
        // Huge counts read only what is there.
        {"2,99999999999,A,B,C,", 2, 2, true, {{"A", "B"}, {"C", ""}}},
        {"99999999999,1,A,", 1000000, 1, true, {{"A"}}},
        // A text that lost its last comma keeps its last cell.
        {"2,1,A,B", 2, 1, false, {{"A", "B"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const BillGrid g = BillGrid::parse(QString::fromUtf8(c.text));
        // These are the counts the grid settled on, not the ones in the text: a column count of
        // 99999999999 is cut to 1000000, while 19 columns with no rows stay 19.
        EXPECT_EQ(g.columnCount(), c.cols);
        EXPECT_EQ(g.rowCount(), c.rows);
        EXPECT_EQ(g.damaged(), c.damaged);
        // The loops follow the expected cells, not the grid, and cell() takes the column first and
        // the row second.
        for (int r = 0; r < c.cells.size(); ++r)
            for (int k = 0; k < c.cells[r].size(); ++k)
                EXPECT_EQ(g.cell(k, r), QString::fromUtf8(c.cells[r][k])) << r << "," << k;
        // Outside the grid every cell is empty.
        EXPECT_EQ(g.cell(c.cols, 0), QString());
        // Indexes start at 0, so the row count itself is the first row past the end.
        EXPECT_EQ(g.cell(0, c.rows), QString());
        EXPECT_EQ(g.cell(-1, -1), QString());
    }
}

// The fields stand in a fixed order. In this text 1 is bold, 0 is not italic, then come the name
// and the size 14, the sixth field 1 is underline and the last one is the colour.
TEST(SorrelFontSpec, ReadsAndWritesTheProgramsFontText)
{
    const sorrel::FontSpec f = sorrel::FontSpec::parse(QStringLiteral("1, 0, 黑体, 14, 0, 1, 255"));
    EXPECT_TRUE(f.bold);
    EXPECT_FALSE(f.italic);
    EXPECT_EQ(f.name, QStringLiteral("黑体"));
    EXPECT_EQ(f.size, 14);
    EXPECT_TRUE(f.underline);
    // The red part sits in the lowest byte of the colour number, so 255 is pure red and not blue.
    EXPECT_EQ(f.qcolor(), QColor(255, 0, 0));
    // Spaces after the commas are accepted on reading but not written, and a comma closes the
    // text. The round trip below therefore compares with the written form, not with the text first
    // read.
    EXPECT_EQ(f.toString(), QStringLiteral("1,0,黑体,14,0,1,255,"));
    EXPECT_EQ(sorrel::FontSpec::parse(f.toString()).toString(), f.toString());
    // Garbage keeps the defaults instead of a zero-sized font.
    const sorrel::FontSpec g = sorrel::FontSpec::parse(QStringLiteral("x,,,0,,"));
    // A size of 0 counts as unusable and gives 10, an empty name gives the default face, and "x"
    // does not count as a set flag.
    EXPECT_EQ(g.size, 10);
    EXPECT_EQ(g.name, QStringLiteral("宋体"));
    EXPECT_FALSE(g.bold);
}

TEST(SorrelSeed, SeedFilesReadWithTheirTablesTypes)
{
    for (const QString &table : sorrel::seedTableNames()) {
        SCOPED_TRACE(table.toStdString());
        mv::TableData data;
        QString error;
        // This has to be an ASSERT: the checks after it index into the columns, which a failed
        // read need not have filled.
        ASSERT_TRUE(sorrel::ReadSeedTsv(QDir(seedDir()).filePath(table + QStringLiteral(".tsv")), data, &error)) << error.toStdString();
        EXPECT_FALSE(data.rows.isEmpty());
        EXPECT_EQ(data.columns[0].name, QStringLiteral("InvKind"));
        EXPECT_EQ(data.columns[0].type, mv::ColumnType::Text);
        EXPECT_EQ(data.columns[1].type, mv::ColumnType::Integer);
        // Values are found by column position, so a row that is shorter than the column list would
        // be read past its end.
        for (const QVariantList &row : data.rows)
            ASSERT_EQ(row.size(), data.columns.size());
    }
    mv::TableData cells;
    ASSERT_TRUE(sorrel::ReadSeedTsv(QDir(seedDir()).filePath(QStringLiteral("tbPrnCell.tsv")), cells));
    EXPECT_EQ(cells.columns[4].name, QStringLiteral("CellLTX"));
    EXPECT_EQ(cells.columns[4].type, mv::ColumnType::Float);
    // The column type alone does not show that the values were converted; a number left as text
    // would pass the check above and fail here.
    EXPECT_EQ(cells.rows[0][4].typeId(), QMetaType::Double);
}

// The tests on this fixture take no parameter, so they stay apart from SorrelSeedFileRows, whose
// tests each need one.
class SorrelSeedFiles : public mvtest::WorkspaceTest {};

// Seed files, good and damaged, one row each: a damaged one is refused with the line at fault.
struct SeedFileCase {
    const char *name;
    // The name matters as much as the content, since the table is known by it: tbOther.tsv is
    // refused even though its header is a valid one for tbPrnLine.
    QString file;
    QString text;
    const char *message; // part of the error; empty for a good file
};

const QString kLineHeader = QStringLiteral("InvKind\tPrjNo\tPrnLineNo\tBeginX\tBeginY\tEndX\tEndY\tLineWidth\tLineColor\tLinePkg\n");

const SeedFileCase kSeedFileCases[] = {
    {"good", QStringLiteral("tbPrnLine.tsv"), kLineHeader + QStringLiteral("001\t1\t0\t1.5\t2\t3\t4\t2\t0\t0\r\n\n"), ""},
    {"unknown_table", QStringLiteral("tbOther.tsv"), kLineHeader, "不是打印格式表"},
    {"columns_out_of_order", QStringLiteral("tbPrnLine.tsv"),
     QStringLiteral("PrjNo\tInvKind\tPrnLineNo\tBeginX\tBeginY\tEndX\tEndY\tLineWidth\tLineColor\tLinePkg\n"), "第1行"},
    {"missing_field", QStringLiteral("tbPrnLine.tsv"), kLineHeader + QStringLiteral("001\t1\t0\t1\t2\t3\t4\t2\t0\n"), "第2行"},
    {"not_a_number", QStringLiteral("tbPrnLine.tsv"),
     kLineHeader + QStringLiteral("001\t1\t0\t1\t2\t3\t4\t2\t0\t0\n001\t1\t1\tx\t2\t3\t4\t2\t0\t0\n"), "第3行"},
    {"text_too_long", QStringLiteral("tbPrnLine.tsv"), kLineHeader + QStringLiteral("0011\t1\t0\t1\t2\t3\t4\t2\t0\t0\n"), "InvKind"},
    {"empty_file", QStringLiteral("tbPrnLine.tsv"), QString(), "空"},
};

class SorrelSeedFileRows : public mvtest::WorkspaceTest, public ::testing::WithParamInterface<SeedFileCase> {};

TEST_P(SorrelSeedFileRows, DamagedSeedFilesAreRefusedWithTheLine)
{
    const SeedFileCase &c = GetParam();
    QFile f(path(c.file));
    // Truncate makes sure the file holds nothing but the text of this case.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.text.toUtf8());
    // The file must be closed before it is read back, as written data may still sit in the buffer
    // of the QFile.
    f.close();
    mv::TableData data;
    QString error;
    const bool ok = sorrel::ReadSeedTsv(path(c.file), data, &error);
    if (*c.message == 0) {
        EXPECT_TRUE(ok) << error.toStdString();
        ASSERT_EQ(data.rows.size(), 1);
        // Column 3 is BeginX, the one value in the good record with a fraction.
        EXPECT_EQ(data.rows[0][3].toDouble(), 1.5);
    } else {
        EXPECT_FALSE(ok);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        EXPECT_TRUE(data.rows.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SorrelSeedFileRows, ::testing::ValuesIn(kSeedFileCases), mvtest::RowName());

// Each seed file is read twice, once straight from its text and once through the table file made
// from it, and both must agree in column names, types and values.
TEST_F(SorrelSeedFiles, SeedBecomesTableFilesNamedAfterTheirTables)
{
    QString error;
    ASSERT_TRUE(sorrel::WriteSeedTableFiles(seedDir(), workDir(), &error)) << error.toStdString();
    for (const QString &table : sorrel::seedTableNames()) {
        mv::TableData fromTsv, fromFile;
        ASSERT_TRUE(sorrel::ReadSeedTsv(QDir(seedDir()).filePath(table + QStringLiteral(".tsv")), fromTsv));
        // The table file carries the bare table name, without an extension.
        ASSERT_TRUE(mv::readTableFile(path(table), fromFile, &error)) << error.toStdString();
        ASSERT_EQ(fromFile.columns.size(), fromTsv.columns.size());
        for (int i = 0; i < fromTsv.columns.size(); ++i) {
            EXPECT_EQ(fromFile.columns[i].name, fromTsv.columns[i].name);
            EXPECT_EQ(fromFile.columns[i].type, fromTsv.columns[i].type);
        }
        EXPECT_EQ(fromFile.rows, fromTsv.rows);
    }
    // A missing seed file stops the conversion.
    EXPECT_FALSE(sorrel::WriteSeedTableFiles(workDir(), workDir(), &error));
}

// ---------------------------------------------------------------------------------------
// Layout tables

class SorrelLayouts : public SorrelDbTest {};

// The same for each kind of the catalogue, one row a kind.
class SorrelLayoutsByKind : public SorrelLayouts {};

// The test runs once for each row of kBillKindRows and looks its kind up in the catalogue of the
// database, so a row without a matching kind fails at the first ASSERT.
TEST_P(SorrelLayoutsByKind, EveryBillKindHasASensibleSeedLayout)
{
    const std::optional<sorrel::BillKind> kind = catalogueKind(conn(), mvtest::currentRow(kBillKindRows));
    ASSERT_TRUE(kind.has_value());
    const sorrel::BillKind &k = *kind;
    const auto projects = sorrel::loadProjects(conn(), k.invKind);
    ASSERT_EQ(projects.size(), 1);
    EXPECT_TRUE(projects[0].current);
    const auto L = sorrel::loadCurrentLayout(conn(), k.invKind);
    ASSERT_TRUE(L.has_value());
    // Cell, label and table rectangles are measured from the top left corner of the paper, in the
    // unit paperSize gives.
    const QRectF paper(QPointF(0, 0), sorrel::paperSize(*L));
    QSet<int> heads;
    QList<QRectF> boxes;
    for (const sorrel::LayoutCell &c : L->cells) {
        EXPECT_FALSE(k.headItem(c.dataNo).isEmpty()) << c.dataNo;
        EXPECT_TRUE(paper.contains(c.rect));
        // The item numbers are gathered here so that the required head items can be looked for
        // once all cells are seen.
        heads.insert(c.dataNo);
        boxes.append(c.rect);
    }
    for (const sorrel::LayoutLabel &l : L->labels) {
        EXPECT_TRUE(paper.contains(l.rect)) << l.text.toStdString();
        boxes.append(l.rect);
    }
    // Nothing sits on anything else.
    for (int i = 0; i < boxes.size(); ++i)
        for (int j = i + 1; j < boxes.size(); ++j)
            EXPECT_FALSE(boxes[i].intersected(boxes[j]).width() > 0.01 && boxes[i].intersected(boxes[j]).height() > 0.01)
                << i << " and " << j;
    // The bill number, its date and the page items are on every bill.
    for (const QString &item : {QStringLiteral("单据号"), QStringLiteral("页号"), QStringLiteral("总页数")})
        EXPECT_TRUE(heads.contains(k.headItems.indexOf(item))) << item.toStdString();
    // These three are checked by their number in the head items, not by name, so reordering the
    // items of a kind can break this.
    EXPECT_TRUE(heads.contains(1) && heads.contains(2) && heads.contains(3));
    // A kind without line items must not have a table, and the checks below make no sense for it.
    if (k.lineItems.isEmpty()) {
        EXPECT_FALSE(L->hasTable());
        return;
    }
    ASSERT_TRUE(L->hasTable());
    EXPECT_TRUE(paper.contains(L->tableRect));
    EXPECT_GE(L->tableRows, 5);
    QSet<int> used;
    for (int i = 0; i < L->columns.size(); ++i) {
        const sorrel::LayoutColumn &c = L->columns[i];
        EXPECT_FALSE(k.lineItem(c.dataNo).isEmpty());
        // An item may fill one column only; the set holds the items of the columns already passed.
        EXPECT_FALSE(used.contains(c.dataNo));
        used.insert(c.dataNo);
        EXPECT_GE(L->columnWidth(i), 10);
        for (const QRectF &b : boxes)
            EXPECT_FALSE(b.intersects(L->tableRect));
    }
    // Every line shows what it is and how much.
    EXPECT_TRUE(used.contains(0));
    // Items 0 and 7 are positions in the line items, so they must keep their places in each kind
    // that has a table.
    EXPECT_TRUE(used.contains(7));
}

TEST_P(SorrelLayouts, TheCatalogueHoldsEightBillKinds)
{
    // The number comes from kBillKindRows. A kind added to the catalogue alone fails here, which
    // matters because the tests by kind would pass over it.
    EXPECT_EQ(sorrel::loadKinds(conn()).size(), std::size(kBillKindRows));
}

TEST_P(SorrelLayouts, SavedProjectReadsBackAndOneProjectStaysCurrent)
{
    auto L = sorrel::loadCurrentLayout(conn(), QStringLiteral("002"));
    ASSERT_TRUE(L.has_value());
    sorrel::BillLayout copy = *L;
    // The seed holds one project for this kind, so the next free number is 2.
    copy.prjNo = sorrel::nextProjectNo(conn(), QStringLiteral("002"));
    EXPECT_EQ(copy.prjNo, 2);
    copy.prjName = QStringLiteral("窄纸");
    copy.paperSize = sorrel::PaperA5;
    copy.orientation = sorrel::Landscape;
    copy.top = -1.5;
    copy.cells[0].rect.translate(3.5, 1);
    copy.cells[0].font = QStringLiteral("1,0,黑体,12,0,0,0,");
    copy.labels.removeLast();
    copy.lines.append({QPointF(1, 2), QPointF(3, 4), 7, 0x0000FF, true});
    copy.setColumnWidths({30, 40, 25, 10});
    // The widths are set for the first four columns and the rest are then cut off, so the layout
    // read back has exactly these four.
    copy.columns = copy.columns.mid(0, 4);
    copy.tableRows = 6;
    // Saving a project marked as current must also take the mark from the one that had it.
    copy.current = true;
    sorrel::saveLayout(conn(), copy);

    const auto back = sorrel::loadLayout(conn(), QStringLiteral("002"), copy.prjNo);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->prjName, copy.prjName);
    EXPECT_EQ(back->paperSize, sorrel::PaperA5);
    EXPECT_EQ(back->orientation, sorrel::Landscape);
    EXPECT_DOUBLE_EQ(back->top, -1.5);
    EXPECT_EQ(back->cells.size(), copy.cells.size());
    EXPECT_EQ(back->cells[0].rect, copy.cells[0].rect);
    EXPECT_EQ(back->cells[0].font, copy.cells[0].font);
    EXPECT_EQ(back->labels.size(), copy.labels.size());
    EXPECT_EQ(back->lines.last().width, 7);
    EXPECT_EQ(back->lines.last().color, 0x0000FFu);
    EXPECT_TRUE(back->lines.last().pkg);
    EXPECT_EQ(back->columns.size(), 4);
    EXPECT_EQ(back->columnWidths(), (QList<double>{30, 40, 25, 10}));
    EXPECT_EQ(back->tableRows, 6);

    // The new current project took the mark from the seed one.
    auto projects = sorrel::loadProjects(conn(), QStringLiteral("002"));
    ASSERT_EQ(projects.size(), 2);
    EXPECT_FALSE(projects[0].current);
    EXPECT_TRUE(projects[1].current);
    EXPECT_EQ(sorrel::loadCurrentLayout(conn(), QStringLiteral("002"))->prjNo, 2);

    // Removing the current project hands the mark back; the rows of the project go.
    sorrel::deleteProject(conn(), QStringLiteral("002"), 2);
    projects = sorrel::loadProjects(conn(), QStringLiteral("002"));
    ASSERT_EQ(projects.size(), 1);
    // Nobody marks project 1 here; deleteProject has to do so itself, or the kind would be left
    // without a current layout.
    EXPECT_TRUE(projects[0].current);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbPrnCell where InvKind = '002' and PrjNo = 2")).toInt(), 0);
    // Other kinds are untouched.
    EXPECT_GT(conn().scalar(QStringLiteral("select count(*) from tbPrnCell where InvKind = '001'")).toInt(), 10);
}

TEST_P(SorrelLayouts, FailedSaveLeavesTheStoredProjectAsItWas)
{
    auto L = sorrel::loadCurrentLayout(conn(), QStringLiteral("001"));
    ASSERT_TRUE(L.has_value());
    const int cells = int(L->cells.size());
    sorrel::BillLayout broken = *L;
    // With one cell fewer than stored, a save that went through in part would show in the count
    // below.
    broken.cells.removeLast();
    // Drop a table the save writes to, after the project's rows were deleted.
    conn().run(QStringLiteral("drop table tbPrnLabel"));
    EXPECT_THROW(sorrel::saveLayout(conn(), broken), mv::DbError);
    // A transaction left open would also swallow whatever is run on this connection afterwards.
    EXPECT_FALSE(conn().inTransaction());
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbPrnCell where InvKind = '001'")).toInt(), cells);
    EXPECT_EQ(conn().scalar(QStringLiteral("select count(*) from tbPrnProject where InvKind = '001'")).toInt(), 1);
}

MORVANE_DB_SUITE(SorrelLayouts);
// The rows are bound to the derived fixture, so the tests of SorrelLayouts itself are not repeated
// for each kind.
MORVANE_DB_ROWS(SorrelLayoutsByKind, kBillKindRows);

} // namespace
