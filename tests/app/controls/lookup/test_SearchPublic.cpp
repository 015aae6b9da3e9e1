// The query helpers: periods and dates, conditions from code lists, captions, leaf and type
// lookups, and the saved layouts and footers of the data grids.
#include "LookupTestSupport.h"

#include "AdvGrids.h"
#include "DBGridEh.h"
#include "Registry.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QFontMetrics>
#include <QRegularExpression>

using namespace lookuptest;

namespace {

class SearchPublic : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function. Without this
        // check the inserts below would run with no database ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Three adjoining months with no gap between them; the period tests count on 202301 being
        // the first and 202303 the last.
        addPeriod(QStringLiteral("202301"), QStringLiteral("20230101"), QStringLiteral("20230131"));
        addPeriod(QStringLiteral("202302"), QStringLiteral("20230201"), QStringLiteral("20230228"));
        addPeriod(QStringLiteral("202303"), QStringLiteral("20230301"), QStringLiteral("20230331"));
    }
    // The condition is pasted straight after "where 1=1", so it has to begin with " and ", and it
    // may name the table as a. The values are bound to the question marks in order, and sorting by
    // code makes the result comparable as a list.
    QStringList codesWhere(const QString &condition, const QVariantList &values)
    {
        TDataSet ds(&main());
        ds.open(QStringLiteral("select f_clbm from ") + table("_clda") + QStringLiteral(" a where 1=1") + condition
                    + QStringLiteral(" order by f_clbm"),
                values);
        QStringList codes;
        for (ds.first(); !ds.eof(); ds.next())
            codes << ds.text(0);
        return codes;
    }
    // Takes a code list as the user types it, builds the condition from it and runs that, so a
    // test can check the rows selected and not just the SQL text.
    QStringList codesWhere(const QString &list)
    {
        QVariantList values;
        const QString condition = BuildCodeCondition(list, QStringLiteral("a"), QStringLiteral("f_clbm"), values, kind());
        return codesWhere(condition, values);
    }
};

} // namespace

TEST_P(SearchPublic, PeriodsOverlappingADateRange)
{
    EXPECT_EQ(ListPeriodsInDateRange(MainConnection(), QStringLiteral("20230105"), QStringLiteral("20230120")), QStringLiteral("202301"));
    // A period counts as soon as it shares a day with the range: 15 January to 10 March touches
    // all three, though only February lies wholly inside.
    EXPECT_EQ(ListPeriodsInDateRange(MainConnection(), QStringLiteral("20230115"), QStringLiteral("20230310")),
              QStringLiteral("202301;202302;202303"));
    // Both ends are inclusive. The range shares just the last day of 202301 and the first day of
    // 202302, and both periods are listed.
    EXPECT_EQ(ListPeriodsInDateRangeToo(MainConnection(), QStringLiteral("20230131"), QStringLiteral("20230201")),
              QStringLiteral("202301;202302"));
    EXPECT_EQ(ListPeriodsInDateRange(MainConnection(), QStringLiteral("20240101"), QStringLiteral("20240131")), QString());

    // The old entry shows that the list is replaced and not added to. The upper end 202309 is no
    // stored period; it only limits the comparison, so the list stops at 202303.
    QStringList list{QStringLiteral("stale")};
    ListPeriodsBetween(MainConnection(), list, QStringLiteral("202302"), QStringLiteral("202309"));
    EXPECT_EQ(list, (QStringList{QStringLiteral("202302"), QStringLiteral("202303")}));
    EXPECT_EQ(ReadPeriodStartDate(MainConnection(), QStringLiteral("202302")), QStringLiteral("20230201"));
    EXPECT_EQ(ReadPeriodStartDate(MainConnection(), QStringLiteral("209912")), QString());
    // This one returns the date with dots for display, while ReadPeriodStartDate above returns the
    // stored eight digits.
    EXPECT_EQ(GetFirstPeriodStartDate(), QStringLiteral("2023.01.01"));
    EXPECT_TRUE(IsPeriodRangeKnown(MainConnection(), QStringLiteral("202301"), QStringLiteral("202303")));
    // Each end has to be covered by the stored periods: 202212 lies before the first one, and
    // 202304 in the next check lies after the last.
    EXPECT_FALSE(IsPeriodRangeKnown(MainConnection(), QStringLiteral("202212"), QStringLiteral("202302")));
    EXPECT_FALSE(IsPeriodRangeKnown(MainConnection(), QStringLiteral("202302"), QStringLiteral("202304")));
    // An empty table is an ordinary case: no period is known and the first date is empty, without
    // a message. Only a failed read, tested below, speaks to the user.
    exec(QStringLiteral("delete from TbXtJzq"));
    EXPECT_FALSE(IsPeriodRangeKnown(MainConnection(), QStringLiteral("202301"), QStringLiteral("202301")));
    EXPECT_EQ(GetFirstPeriodStartDate(), QString());
    // A table that cannot be read gives no date, and the user is told why.
    exec(QStringLiteral("drop table TbXtJzq"));
    mvtest::DialogScript script;
    script.answer(mv::IDOK);
    EXPECT_EQ(GetFirstPeriodStartDate(), QString());
    ASSERT_EQ(script.count(), 1);
    EXPECT_EQ(script.captions()[0], QStringLiteral("错误"));
    // Only the fixed beginning of the message is compared; what follows the colon is left open.
    EXPECT_TRUE(script.texts()[0].startsWith(QStringLiteral("读取最早会计期间的起始日期出错："))) << script.texts()[0].toStdString();
}

TEST_P(SearchPublic, CodeConditionsOfTheExamplesSelectTheRightRows)
{
    addMaterialTree();
    addMaterial(QStringLiteral("004"), QStringLiteral("四"), 1, 1);
    addMaterial(QStringLiteral("005001"), QStringLiteral("五一"), 2, 1);
    addMaterial(QStringLiteral("006"), QStringLiteral("六"), 1, 1);
    addMaterial(QStringLiteral("0_7"), QStringLiteral("带下划线"), 1, 1);
    // In a code list a comma separates alternatives and a bar joins the two ends of a range. "01"
    // becomes the prefix search 01%, while "003|005" compares the first three characters, the
    // length of its ends, with both of them.
    QVariantList values;
    const QString condition = BuildCodeCondition(QStringLiteral("01,003|005"), QStringLiteral("a"), QStringLiteral("f_clbm"), values,
                                                 kind());
    // SQLite has no left() function, so the same cut is written with substr there.
    const QString head = kind() == mv::DbKind::Sqlite ? QStringLiteral("substr(a.f_clbm,1,3)") : QStringLiteral("left(a.f_clbm,3)");
    EXPECT_EQ(condition, QStringLiteral(" and ( a.f_clbm like ? or (") + head + QStringLiteral(" between ? and ?))"));
    // The values stand in the order of the question marks in the text: the prefix first, then the
    // two ends of the range.
    EXPECT_EQ(values, (QVariantList{QStringLiteral("01%"), QStringLiteral("003"), QStringLiteral("005")}));
    values.clear();
    // An empty list gives empty brackets and no values. The text is only compared here, not run.
    EXPECT_EQ(BuildCodeCondition(QString(), QStringLiteral("a"), QStringLiteral("f_clbm"), values, kind()), QStringLiteral(" and ( )"));
    EXPECT_TRUE(values.isEmpty());
    // This variant names the column without an alias and puts brackets around the prefix search as
    // well. The parts keep the order of the list, so here the range comes first.
    EXPECT_EQ(BuildCodeConditionNoAlias(QStringLiteral("001|002,006"), QStringLiteral("f_clbm"), values, kind()),
              (kind() == mv::DbKind::Sqlite ? QStringLiteral(" and ( (substr(f_clbm,1,3) between ? and ?) or (f_clbm like ?))")
                                            : QStringLiteral(" and ( (left(f_clbm,3) between ? and ?) or (f_clbm like ?))")));
    EXPECT_EQ(values, (QVariantList{QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("006%")}));

    // 005001 belongs to the range because its first three characters are 005. Compared as a whole
    // text it would sort after 005 and be lost.
    EXPECT_EQ(codesWhere(QStringLiteral("003|005")), (QStringList{QStringLiteral("003"), QStringLiteral("004"), QStringLiteral("005001")}));
    // A single code selects itself and everything below it: 001002 brings 001002001, and 002
    // brings 002001. The list's own order does not show because the rows are sorted.
    EXPECT_EQ(codesWhere(QStringLiteral("002,001002")),
              (QStringList{QStringLiteral("001002"), QStringLiteral("001002001"), QStringLiteral("002"), QStringLiteral("002001")}));
    // A typed "_" is a character of the code, and a quote cannot end the text early.
    EXPECT_EQ(codesWhere(QStringLiteral("0_")), QStringList{QStringLiteral("0_7")});
    EXPECT_TRUE(codesWhere(QStringLiteral("0' or '1'='1")).isEmpty());
}

TEST_P(SearchPublic, CaptionsLeavesAndTypes)
{
    addMaterialTree();
    addStoreRoom(QStringLiteral("01"), QStringLiteral("一号库"));
    addSupplier(QStringLiteral("001"), QStringLiteral("供应商组"), 1, 0);
    addSupplier(QStringLiteral("001001"), QStringLiteral("甲公司"), 2, 1);
    // The last argument chooses what the code refers to: 0 goods, 3 suppliers, 4 store rooms. An
    // empty code gives the caption for all of that kind.
    EXPECT_EQ(GetCodeFilterCaption(MainConnection(), QString(), 0), QStringLiteral("所有商品"));
    EXPECT_EQ(GetCodeFilterCaption(MainConnection(), QString(), 3), QStringLiteral("所有供应商"));
    EXPECT_EQ(GetCodeFilterCaption(MainConnection(), QString(), 4), QStringLiteral("所有仓库"));
    EXPECT_EQ(GetCodeFilterCaption(MainConnection(), QStringLiteral("001"), 0), QStringLiteral("001 钢材"));
    // The code need not be complete: "0" finds store room 01, and the caption shows the full code
    // from the table.
    EXPECT_EQ(GetCodeFilterCaption(MainConnection(), QStringLiteral("0"), 4), QStringLiteral("01 一号库"));
    // With no match, code and name are both empty and just the space between them is left.
    EXPECT_EQ(GetCodeFilterCaption(MainConnection(), QStringLiteral("9"), 0), QStringLiteral(" "));

    EXPECT_TRUE(IsLeafMaterial(MainConnection(), QStringLiteral("001001001")));
    EXPECT_FALSE(IsLeafMaterial(MainConnection(), QStringLiteral("001")));
    // 0010 is the beginning of existing codes but no code itself, so a leaf has to match exactly.
    // Groups and an empty code are no leaves either.
    EXPECT_FALSE(IsLeafMaterial(MainConnection(), QStringLiteral("0010")));
    EXPECT_FALSE(IsLeafMaterial(MainConnection(), QString()));
    EXPECT_TRUE(IsLeafSupplier(MainConnection(), QStringLiteral("001001")));
    EXPECT_FALSE(IsLeafSupplier(MainConnection(), QStringLiteral("001")));
    EXPECT_FALSE(IsLeafSupplier(MainConnection(), QString()));

    EXPECT_EQ(GetInTypeNames(MainConnection()), QString());
    // Type 2 is inserted before type 1, so the expected "A;B;" shows that the names follow the
    // codes and not the order of insertion. Each name is followed by a semicolon, the last one
    // too.
    insertRow(table("_rklxda"), {{QStringLiteral("f_rklxbm"), 2}, {QStringLiteral("f_rklxmc"), QStringLiteral("B")}});
    insertRow(table("_rklxda"), {{QStringLiteral("f_rklxbm"), 1}, {QStringLiteral("f_rklxmc"), QStringLiteral("A")}});
    insertRow(table("_cklxda"), {{QStringLiteral("f_cklxbm"), 7}, {QStringLiteral("f_cklxmc"), QStringLiteral("领用")}});
    EXPECT_EQ(GetInTypeNames(MainConnection()), QStringLiteral("A;B;"));
    EXPECT_EQ(GetInTypeCode(MainConnection(), QStringLiteral("B")), 2);
    // Letter case and trailing blanks make no difference in the search for a name.
    EXPECT_EQ(GetInTypeCode(MainConnection(), QStringLiteral("b ")), 2);
    EXPECT_EQ(GetInTypeCode(MainConnection(), QStringLiteral("C")), -1);
    EXPECT_EQ(GetOutTypeNames(MainConnection()), QStringLiteral("领用;"));
    EXPECT_EQ(GetOutTypeCode(MainConnection(), QStringLiteral("领用")), 7);
    // A exists, but only among the in types. The two kinds have tables of their own, and -1 means
    // not found.
    EXPECT_EQ(GetOutTypeCode(MainConnection(), QStringLiteral("A")), -1);

    // The operator's code becomes part of the temporary table's name. The digits after it change
    // from call to call, so only their number is checked, and today's date below is likewise
    // checked by shape alone.
    g_sOperatorCode = QStringLiteral("007");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^temp007\\d{14}$")).match(MakeTempTableName(MainConnection())).hasMatch());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2}$")).match(GetTodayText(MainConnection())).hasMatch());
}

MORVANE_DB_SUITE(SearchPublic);

// ---------------------------------------------------------------------------------------------
// Routines without a database.

TEST(SearchPublicPlain, NormalizeDateText)
{
    // An empty result means refused. The month needs two digits and must exist, and 29 February
    // passes in 2004 but not in 2003, which was no leap year. Eight plain digits pass unchanged,
    // whatever separator is given.
    const struct {
        const char *text;
        const char *separator;
        const char *result;
    } cases[] = {
        {"2003.10.01", ".", "20031001"}, {"2003.1.01", ".", ""},          {"2003.13.01", ".", ""},       {"2003.02.29", ".", ""},
        {"2004.02.29", ".", "20040229"}, {"2003-10-01", "-", "20031001"}, {"20031001", ".", "20031001"}, {"", ".", ""},
        {"2003.1a.01", ".", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NormalizeDateText(QLatin1String(c.text), QLatin1String(c.separator)), QLatin1String(c.result)) << c.text;
}

TEST(SearchPublicPlain, PaddingAndStoreRoomFilters)
{
    // The first text is measured but not returned: the result is only the blanks that fill its
    // line up to 75 places, then the second text. "abc" takes 3 places and leaves 72.
    EXPECT_EQ(PadConditionText(QStringLiteral("abc"), QStringLiteral("X")), QString(72, QLatin1Char(' ')) + QLatin1Char('X'));
    // A Chinese character takes two places, so these two characters take 4 and leave 71.
    EXPECT_EQ(PadConditionText(QStringLiteral("仓库"), QStringLiteral("X")), QString(71, QLatin1Char(' ')) + QLatin1Char('X'));
    // A first text wider than the line leaves no room for blanks, and the count must not go below
    // zero.
    EXPECT_EQ(PadConditionText(QString(80, QLatin1Char('a')), QStringLiteral("X")), QStringLiteral("X"));

    // No filter is needed when a room is ticked and its code begins with the operator's store:
    // 0101 lies under 01, 02 does not. With nothing ticked the filter is used. An operator without
    // a store may see every room, so the first row is allowed although the filter is on.
    const struct {
        const char *operatorStore;
        bool ticked;
        const char *code;
        bool useFilter;
        bool allowed;
    } cases[] = {
        {"", false, "01", true, true},     {"", true, "01", false, true},   {"01", false, "01", true, false},
        {"01", true, "0101", false, true}, {"01", true, "02", true, false},
    };
    for (const auto &c : cases) {
        g_sOperatorStoreCode = QLatin1String(c.operatorStore);
        EXPECT_EQ(UseOperatorStoreFilter(c.ticked, QLatin1String(c.code)), c.useFilter) << c.operatorStore << c.code;
        EXPECT_EQ(IsStoreRoomAllowed(c.ticked, QLatin1String(c.code)), c.allowed) << c.operatorStore << c.code;
    }
    // The loop changed a global setting, which must not reach later tests.
    ResetGlobalSettings();
    EXPECT_TRUE(GetWaitAnimationPath().endsWith(QStringLiteral("/avi/quarn.avi")));
}

TEST(SearchPublicPlain, CheckCodeRangesRefusesReversedAndUnevenRanges)
{
    // The function returns true when it refuses. A range fails when its ends are reversed or
    // differ in length, and one bad range spoils the whole list, as in "01,002|001". Single codes
    // and an empty list pass.
    const struct {
        const char *list;
        bool refused;
    } cases[] = {
        {"005|001", true}, {"01|005", true}, {"001|005", false}, {"01", false}, {"01,002|001", true}, {"", false},
    };
    for (const auto &c : cases) {
        mvtest::DialogScript script;
        // An answer is prepared only where a message is expected; an accepted list has to pass
        // without one.
        if (c.refused)
            script.answer(mv::IDOK);
        EXPECT_EQ(CheckCodeRanges(QLatin1String(c.list)), c.refused) << c.list;
        if (c.refused) {
            EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请正确输入编码并将范围规定在同一级,如（001|005）")});
            EXPECT_EQ(script.shown().first().icon, int(mv::MB_ICONINFORMATION));
        }
    }
}

TEST(SearchPublicPlain, ClearAdvGridLeavesTitleAndOneEmptyRow)
{
    TAdvStringGrid grid;
    grid.SetColCount(3);
    grid.SetRowCount(6);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 3; ++c)
            grid.SetCells(c, r, QStringLiteral("x"));
    // The title row stays as a row, but its texts are cleared too. Two rows are left, the title
    // and one empty line.
    ClearAdvGrid(&grid);
    EXPECT_EQ(grid.RowCount(), 2);
    for (int c = 0; c < 3; ++c) {
        EXPECT_TRUE(grid.Cells(c, 0).isEmpty());
        EXPECT_TRUE(grid.Cells(c, 1).isEmpty());
    }
    // Growing the grid again must not bring back the texts of the rows that were cut off.
    grid.SetRowCount(6);
    EXPECT_TRUE(grid.Cells(1, 5).isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Saved layouts and footers of the data grid.

namespace {

// Each test gets a small database file and a grid of four columns over it. The tests write saved
// settings to the registry, load them and look at the columns.
class GridLayout : public mvtest::WorkspaceTest {
protected:
    void SetUp() override
    {
        mvtest::WorkspaceTest::SetUp();
        conn = std::make_unique<mv::Connection>(QStringLiteral("grid_layout_test"));
        ASSERT_TRUE(conn->openFile(path(QStringLiteral("grid.db"))));
        conn->run(QStringLiteral("create table t (code varchar(10), name varchar(40), pos varchar(10), qty float)"));
        conn->run(QStringLiteral("insert into t values ('01', '螺丝', 'A1', 2.5)"));
        conn->run(QStringLiteral("insert into t values ('02', '很长的材料名称', 'A2', 4)"));
        ds = std::make_unique<TDataSet>(conn.get());
        ds->open(QStringLiteral("select code, name, pos, qty from t order by code"));
        grid = std::make_unique<TDBGridEh>();
        grid->AddColumn(QStringLiteral("code"), QStringLiteral("编码"), 60);
        grid->AddColumn(QStringLiteral("name"), QStringLiteral("名称"), 100);
        grid->AddColumn(QStringLiteral("pos"), QStringLiteral("仓位编码"), 70);
        grid->AddColumn(QStringLiteral("qty"), QStringLiteral("数量"), 50);
        grid->SetDataSet(ds.get());
        // With positions in use the column 仓位编码 is shown. A test that wants it hidden has to
        // change this before loading, and TearDown resets it.
        g_bUsePosition = true;
    }
    void TearDown() override
    {
        // The grid refers to the data set and the data set to the connection, so they go in the
        // reverse order of their creation, and all of them before the workspace that holds the
        // database file.
        grid.reset();
        ds.reset();
        conn.reset();
        ResetGlobalSettings();
        mvtest::WorkspaceTest::TearDown();
    }
    // Reads the captions from left to right as the columns now stand, so a moved column shows up
    // as a changed order.
    QStringList captions() const
    {
        QStringList c;
        for (int i = 0; i < grid->ColumnCount(); ++i)
            c << grid->Column(i)->Title.Caption;
        return c;
    }
    // Writes one number per column, named by the column's caption. The key is given relative to
    // the program's own root, while load() spells out the full path; both must lead to the same
    // place.
    void save(const QString &key, const QList<QPair<QString, int>> &values)
    {
        mv::Registry reg;
        ASSERT_TRUE(reg.openKey(QStringLiteral("Columns\\Test\\") + key, true));
        for (const auto &v : values)
            ASSERT_TRUE(reg.writeInteger(v.first, v.second));
    }
    void load()
    {
        const QString base = QStringLiteral("Software\\Quarn\\Morvane\\Columns\\Test\\");
        LoadGridLayout(grid.get(), base + QStringLiteral("ColWidths"), base + QStringLiteral("ColIndex"),
                       base + QStringLiteral("ColVisible"));
    }

    std::unique_ptr<mv::Connection> conn;
    std::unique_ptr<TDataSet> ds;
    std::unique_ptr<TDBGridEh> grid;
};

} // namespace

TEST_F(GridLayout, NoSavedKeysLeaveTheGridAsDesigned)
{
    // Nothing has been saved, so all three keys are missing, and order, widths and visibility must
    // stay as SetUp made them.
    load();
    EXPECT_EQ(captions(),
              (QStringList{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("仓位编码"), QStringLiteral("数量")}));
    EXPECT_EQ(grid->Column(1)->Width(), 100);
    EXPECT_TRUE(grid->Column(2)->Visible());
}

TEST_F(GridLayout, SavedWidthsPositionsAndVisibilityAreApplied)
{
    grid->Column(1)->SetWidth(140);
    // The key is written in lower case here and read as ColWidths in load(): registry key names do
    // not distinguish case.
    ASSERT_TRUE(SaveGridColumnWidths(grid.get(), QStringLiteral("Software\\Quarn\\Morvane\\Columns\\Test\\colwidths")));
    // A different width after saving, so that the 140 found later can only come from the registry.
    grid->Column(1)->SetWidth(10);
    save(QStringLiteral("ColIndex"),
         {{QStringLiteral("编码"), 3}, {QStringLiteral("名称"), 0}, {QStringLiteral("仓位编码"), 1}, {QStringLiteral("数量"), 2}});
    save(QStringLiteral("ColVisible"),
         {{QStringLiteral("编码"), 1}, {QStringLiteral("名称"), 1}, {QStringLiteral("仓位编码"), 1}, {QStringLiteral("数量"), 0}});
    // Has to be set before loading, because the loading decides by it whether the position column
    // may appear.
    g_bUsePosition = false;
    load();
    EXPECT_EQ(grid->Column(FindGridColumnByCaption(QStringLiteral("名称"), grid.get()))->Width(), 140);
    EXPECT_EQ(grid->Column(FindGridColumnByCaption(QStringLiteral("编码"), grid.get()))->Width(), 60);
    // Each step moves the column now at position i, so the order follows the moves.
    const QStringList order = captions();
    // 编码 at position 0 goes to 3, which moves the other three one place to the left. Positions 1,
    // 2 and 3 then hold 仓位编码, 数量 and 编码, whose saved places are already 1, 2 and 3, so nothing
    // else moves.
    EXPECT_EQ(order, (QStringList{QStringLiteral("名称"), QStringLiteral("仓位编码"), QStringLiteral("数量"), QStringLiteral("编码")}));
    EXPECT_FALSE(grid->Column(FindGridColumnByCaption(QStringLiteral("数量"), grid.get()))->Visible());
    // Positions are not in use: their column stays hidden whatever was saved.
    EXPECT_FALSE(grid->Column(FindGridColumnByCaption(QStringLiteral("仓位编码"), grid.get()))->Visible());
    EXPECT_TRUE(grid->Column(FindGridColumnByCaption(QStringLiteral("名称"), grid.get()))->Visible());
    // The grid as a table view shows the columns in their new order.
    EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), order.first());
    // The view hides by column number, so after the moves the number has to be looked up again by
    // caption.
    EXPECT_TRUE(grid->isColumnHidden(FindGridColumnByCaption(QStringLiteral("数量"), grid.get())));
}

TEST_F(GridLayout, AColumnNewSinceTheSaveStopsTheLoadingThere)
{
    // The saved widths lack 仓位编码. Widths are applied from left to right up to that column: 33 and
    // 44 are taken, the third column keeps 70, and the fourth keeps 50 although 55 was saved for
    // it.
    save(QStringLiteral("ColWidths"), {{QStringLiteral("编码"), 33}, {QStringLiteral("名称"), 44}, {QStringLiteral("数量"), 55}});
    // This key is complete, yet it must have no effect, since the missing width ends the whole
    // loading. Applied, it would put 数量 in front.
    save(QStringLiteral("ColIndex"),
         {{QStringLiteral("编码"), 3}, {QStringLiteral("名称"), 2}, {QStringLiteral("仓位编码"), 1}, {QStringLiteral("数量"), 0}});
    load();
    EXPECT_EQ(grid->Column(0)->Width(), 33);
    EXPECT_EQ(grid->Column(1)->Width(), 44);
    EXPECT_EQ(grid->Column(2)->Width(), 70);
    EXPECT_EQ(grid->Column(3)->Width(), 50);
    EXPECT_EQ(captions().first(), QStringLiteral("编码"));
}

TEST_F(GridLayout, FindingWideningAndAutoSizingColumns)
{
    EXPECT_EQ(FindGridColumnByCaption(QStringLiteral("名称"), grid.get()), 1);
    // A caption that is not found gives 0, the same as a hit on the first column, so the result
    // alone cannot tell the two apart.
    EXPECT_EQ(FindGridColumnByCaption(QStringLiteral("没有"), grid.get()), 0);
    grid->AddColumn(QStringLiteral("qty"), QStringLiteral("名称"), 20);
    // With two columns of the same caption the last one wins: 4, not 1.
    EXPECT_EQ(FindGridColumnByCaption(QStringLiteral("名称"), grid.get()), 4);

    grid->Column(3)->SetWidth(40);
    WidenColumnToCaption(grid.get(), 3); // "数量": 4 x 6.8 + 13.6 = 40.8 > 40
    EXPECT_EQ(grid->Column(3)->Width(), 52);
    // A second call changes nothing, because 52 is already more than the 40.8 the caption needs.
    WidenColumnToCaption(grid.get(), 3);
    EXPECT_EQ(grid->Column(3)->Width(), 52);

    AutoSizeGridColumns(grid.get());
    const int a = QFontMetrics(grid->font()).horizontalAdvance(QLatin1Char('A'));
    // The width counts places, two for each Chinese character: seven characters make 14 times the
    // width of an A, plus 8. The longest text in the column decides, be it a value or the title.
    EXPECT_EQ(grid->Column(1)->Width(), a * 14 + 8); // 很长的材料名称
    EXPECT_EQ(grid->Column(0)->Width(), a * 4 + 8);  // the title 编码 is wider than 01
    // Measuring the values must leave the data set on its first record.
    EXPECT_EQ(ds->recNo(), 0);
}

TEST_F(GridLayout, FooterSumsOnlyAndTheTotalCaptionInFront)
{
    // The first column is summed and so has no room for the total caption. The second holds an old
    // static text, which has to give way to the new one.
    grid->Column(0)->Footer.ValueType = fvtSum;
    grid->Column(1)->Footer.ValueType = fvtStaticText;
    grid->Column(1)->Footer.Value = QStringLiteral("旧文字");
    grid->Column(3)->Footer.ValueType = fvtSum;
    grid->Column(3)->DisplayFormat = QStringLiteral("0.00");
    PrepareGridFooter(grid.get());
    EXPECT_EQ(captions(),
              (QStringList{QStringLiteral("名称"), QStringLiteral("编码"), QStringLiteral("仓位编码"), QStringLiteral("数量")}));
    // Column 0 is now 名称, the first column without a sum, moved to the front to carry the caption.
    EXPECT_EQ(grid->Column(0)->Footer.ValueType, fvtStaticText);
    EXPECT_EQ(grid->Column(0)->Footer.Alignment, Qt::AlignHCenter);
    // The texts follow the new order. The codes 01 and 02 are text but add up to 3, the quantities
    // 2.5 and 4 give 6.50 through the column's display format, and a column without a footer stays
    // empty.
    EXPECT_EQ(grid->FooterTexts(), (QStringList{QStringLiteral("合计"), QStringLiteral("3"), QString(), QStringLiteral("6.50")}));
}
