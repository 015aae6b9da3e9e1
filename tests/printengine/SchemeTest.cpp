// Loading stored schemes into the engine and putting the caller's settings back.
#include "PrintTestSupport.h"

using namespace lantra;

namespace {

// Loads stored print schemes into a clsPrint engine and checks which settings change, which stay,
// and what brings the caller's settings back. A test usually writes scheme rows with
// storeScheme(), builds an engine with engine(), then calls LoadScheme() with a scheme number, -1
// for the default scheme or -2 for the backed-up settings. The rows have to be in the database
// before the load, and engine() has to have made its backup before -2 can restore it. Table names
// and the page filter are shared by the objects through Library().
class SchemeTest : public printtest::PrintDbTest {
protected:
    // An engine as the start sequence leaves it before the first load: the grid's columns
    // and the backup of the caller's settings.
    std::unique_ptr<clsPrint> engine(int cols, int heads = 2, int foots = 1)
    {
        auto print = std::make_unique<clsPrint>();
        printtest::bindEngine(*print, &conn());
        print->setDataSource(printtest::numberedGrid(10, cols));
        // Only the second head gets true as its last argument, so its text may be replaced by a
        // stored one. After a load, head 1 still reads 表头1 while head 2 reads 存储2.
        for (int i = 1; i <= heads; ++i)
            print->AddHead(QStringLiteral("表头%1").arg(i), true, true, kDefaultFontSpec, 0, 0, 1, i == 2);
        for (int i = 1; i <= foots; ++i)
            print->AddFoot(QStringLiteral("表尾%1").arg(i));
        printtest::layOut(*print);
        // The backup comes last because LoadScheme(-2) returns to exactly this state. Heads or
        // columns added later would not be part of it.
        print->BackupSettings();
        return print;
    }

    void storeScheme(int prjID, const QString &name, bool isDefault, int cols, int heads, const QVariantMap &changes = {})
    {
        printtest::insertScheme(conn(), 0, prjID, name, isDefault, changes);
        for (int i = 1; i <= heads; ++i)
            printtest::insertHead(conn(), true, 0, prjID, i, QStringLiteral("存储%1").arg(i));
        printtest::insertHead(conn(), false, 0, prjID, 1, QStringLiteral("存储尾"));
        // Widths grow by ten per column and the last column goes to page 2, so a test can tell the
        // columns apart. With cols = 8, column 8 is 80 wide and on page 2.
        for (int c = 1; c <= cols; ++c)
            printtest::insertColumn(conn(), 0, prjID, c, 10 * c, c == cols ? 2 : 1);
    }
};

// The scheme exists but is not marked as default, so -1 finds nothing and the engine keeps its 30
// rows. The same scheme loads when asked for by its number.
TEST_P(SchemeTest, WithoutADefaultSchemeNothingChanges)
{
    storeScheme(1, QStringLiteral("月报"), false, 3, 2, {{"F_Rows", 12}});
    auto print = engine(3);
    EXPECT_FALSE(print->LoadScheme(-1));
    EXPECT_EQ(print->Rows(), 30);
    EXPECT_EQ(print->GetHeads()[0].sFont, kDefaultFontSpec);
    qint16 id = 1;
    EXPECT_TRUE(print->LoadScheme(id)) << "a stored number loads";
    EXPECT_EQ(print->Rows(), 12);
}

// A false result does not mean the engine is untouched. The stored settings and all eight columns
// are in place after the mismatch, and the caller needs LoadScheme(-2) to get the nine grid
// columns and its own settings back.
TEST_P(SchemeTest, SchemeOfOtherColumnsIsAppliedThenTakenBack)
{
    storeScheme(1, QStringLiteral("月报"), true, 8, 3, {{"F_Rows", 12}, {"F_FormLeft", 15.0}, {"F_PreNext", 1}});
    auto print = engine(9);
    EXPECT_FALSE(print->LoadScheme(-1)) << "eight stored columns for nine";
    EXPECT_EQ(print->Rows(), 12);
    EXPECT_TRUE(print->PreNext());
    EXPECT_EQ(print->GetColAttrs().size(), 8);
    EXPECT_EQ(print->GetColAttrs()[7].iInPage, 2);
    EXPECT_EQ(print->GetColAttrs()[7].dColWidth, 80);
    EXPECT_EQ(print->GetHeads()[0].sFont, QStringLiteral("1,0,宋体,12,0,0,0,"));
    EXPECT_EQ(print->GetHeads()[0].iAlign, 1);
    EXPECT_EQ(print->GetHeads()[0].dBottomDist, 5);
    EXPECT_EQ(print->GetHeads()[0].sContent, QStringLiteral("表头1")) << "its own text";
    EXPECT_EQ(print->GetHeads()[1].sContent, QStringLiteral("存储2")) << "a line that lets the scheme replace it";
    EXPECT_EQ(print->GetHeads().size(), 2) << "the third stored head has no line to format";
    EXPECT_EQ(print->GetFoots()[0].iAlign, 1);

    EXPECT_TRUE(print->LoadScheme(-2));
    EXPECT_EQ(print->Rows(), 30);
    EXPECT_EQ(print->FormLeft(), 20);
    EXPECT_FALSE(print->PreNext());
    EXPECT_EQ(print->GetColAttrs().size(), 9);
    EXPECT_EQ(print->GetHeads()[1].sContent, QStringLiteral("表头2"));
    EXPECT_EQ(print->GetHeads()[0].sFont, kDefaultFontSpec);
}

// Formats are matched by position. Four heads meet three stored rows, so the third takes the
// stored font and the fourth keeps the default font and a bottom distance of 1, not the stored 5.
TEST_P(SchemeTest, MoreLinesThanStoredRowsKeepTheirOwnFormat)
{
    storeScheme(1, QStringLiteral("月报"), true, 3, 3);
    auto print = engine(3, 4);
    EXPECT_TRUE(print->LoadScheme(-1));
    EXPECT_EQ(print->GetHeads()[2].sFont, QStringLiteral("1,0,宋体,12,0,0,0,"));
    EXPECT_EQ(print->GetHeads()[3].sFont, kDefaultFontSpec);
    EXPECT_EQ(print->GetHeads()[3].dBottomDist, 1);
}

TEST_P(SchemeTest, SchemeWithoutPaperTakesThePrintersInPortraitSense)
{
    storeScheme(1, QStringLiteral("月报"), true, 3, 0, {{"F_dPara1", 0.0}, {"F_dPara2", 0.0}, {"F_iPara3", 8}});
    Printer &printer = Printer::instance();
    // The printer has to be switched before the load, which takes paper 11 and orientation 2 from
    // it. Width and height still come back upright, 148 by 210, although the orientation says
    // across.
    ASSERT_TRUE(SetPrinterPage(printer.DeviceName(), 11, 0, 0, 2)); // A5 across
    auto print = engine(3);
    EXPECT_TRUE(print->LoadScheme(-1));
    EXPECT_EQ(print->PaperSize(), 11);
    EXPECT_EQ(print->Orientation(), 2);
    EXPECT_NEAR(print->PaperWidth(), 148, 0.1);
    EXPECT_NEAR(print->PaperHeight(), 210, 0.1);
}

TEST_P(SchemeTest, DatabaseErrorsAreReportedAndKeepWhatWasStored)
{
    storeScheme(1, QStringLiteral("月报"), true, 3, 2, {{"F_Rows", 12}});
    // The scheme table is left alone, so the load gets past the scheme row and fails only at the
    // heads. That is why Rows() is already 12 when the error is reported.
    conn().run(QStringLiteral("drop table tbStdPrnHead"));
    auto print = engine(3);
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_FALSE(print->LoadScheme(-1));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数据库错误！")});
    EXPECT_EQ(script.captions(), QStringList{QStringLiteral("错误")});
    EXPECT_EQ(print->Rows(), 12) << "the scheme row was read before the error";

    // A table name that is not a plain name never reaches a statement.
    print->SetTable(QStringLiteral("tbStdPrnPrj where 1=1; drop table tbStdPrnCol;--"), QStringLiteral("tbStdPrnHead"),
                    QStringLiteral("tbStdPrnFoot"), QStringLiteral("tbStdPrnCol"));
    // This load raises a message of its own, so a second answer is queued. The surviving column
    // table shows that the drop inside the name was not run.
    script.answer(mv::IDOK);
    EXPECT_FALSE(print->LoadScheme(-1));
    EXPECT_TRUE(conn().tableExists(QStringLiteral("tbStdPrnCol")));
}

// A quote in a name is plain text: it finds scheme 3, and a name shaped like a condition matches
// no row and gives -1. The name of the caller's own settings gives -2, the number LoadScheme()
// takes for the backup.
TEST_P(SchemeTest, SchemeNamesAreLookedUpAsTyped)
{
    storeScheme(3, QStringLiteral("O'Brien的表"), false, 3, 0);
    auto print = engine(3);
    EXPECT_EQ(GetSchemeIdByName(*print, QStringLiteral("O'Brien的表")), 3);
    EXPECT_EQ(GetSchemeIdByName(*print, QStringLiteral("' or '1'='1")), -1);
    EXPECT_EQ(GetSchemeIdByName(*print, kOwnSettingsName), -2);
}

TEST_P(SchemeTest, TableNamesAndFilterBelongToTheWholeLibrary)
{
    clsPrint first;
    clsPrint second;
    first.SetTable(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"));
    second.setDBColName(QStringLiteral("e"));
    // Both objects write to the same Library(): the column table was set to d through first and is
    // e after the call on second.
    EXPECT_EQ(Library().prjTable, QStringLiteral("a"));
    EXPECT_EQ(Library().colTable, QStringLiteral("e"));
    qint16 odd = 1;
    first.SetOE(odd);
    clsPrint third;
    // Constructing third leaves the shared filter at 0 even though SetOE(1) was called on first
    // just before.
    EXPECT_EQ(Library().iPageFilter, 0);

    // Defaults of a new object.
    EXPECT_EQ(third.Rows(), 30);
    EXPECT_EQ(third.Forms(), 1);
    EXPECT_EQ(third.FormTop(), 30);
    EXPECT_EQ(third.FormLeft(), 20);
    EXPECT_TRUE(third.Zero());
    EXPECT_TRUE(third.ShowPrintParaDialog());
    EXPECT_TRUE(third.GetDefPrj());
    third.AddHead();
    ASSERT_EQ(third.GetHeads().size(), 1);
    EXPECT_TRUE(third.GetHeads()[0].bVisible);
    EXPECT_EQ(third.GetHeads()[0].sFont, kDefaultFontSpec);
    EXPECT_EQ(third.GetHeads()[0].dBottomDist, 1);
    EXPECT_FALSE(third.GetHeads()[0].bReplaceContent);
    third.AddCustomPaper(9, QStringLiteral("A4"), 210, 297);
    // A paper with the positive number 9 is not kept as a custom paper, while the one numbered -1
    // is.
    EXPECT_TRUE(third.GetCustomPapers().isEmpty());
    third.AddCustomPaper(-1, QStringLiteral("票据"), 241, 140);
    EXPECT_EQ(third.GetCustomPapers().size(), 1);
    third.setPaperSize(-3);
    EXPECT_EQ(third.PaperSize(), -3);
}

// Tests written with TEST_P run only when their suite is instantiated, so a fixture without such a
// line would contribute no running tests.
MORVANE_DB_SUITE(SchemeTest);

} // namespace
