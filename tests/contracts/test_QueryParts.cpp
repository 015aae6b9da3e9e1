// The contract query's parts that need no database: the condition from the dialog's boxes,
// the column fitting, the list's texts, the rectangle in twips and the hexadecimal routines.
#include "ContractCondition.h"
#include "clsContract.h"
#include "Database.h"
#include "frmQuerySet.h"
#include "fun_QueryList.h"
#include "mdlContract.h"
#include "TestHarness.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QLineEdit>

using namespace dorvell;

// The dialog's boxes as one row each: the clause they give, its bound values, or the date
// box that stops them.
struct ConditionCase {
    // Passed on as the row's test name, for which GoogleTest accepts letters, digits and
    // underscores and wants no duplicates.
    const char *name;
    // Three pairs of a check mark and a text, for the name and the two parties, then one check
    // mark shared by two date texts.
    ConditionInput input;
    // Starts with " and " when not empty, so it can be appended to an existing condition.
    QString sql;
    // One value for each placeholder in the clause, in the same order.
    QVariantList values;
    // 0 when the boxes are fine, 1 or 2 for the date box that could not be read.
    int badField;
};

// The table is a static inside a function, built on the first call, so the suite's registration
// below does not depend on the order in which globals are initialised.
const QList<ConditionCase> &conditionCases()
{
    static const QList<ConditionCase> cases = [] {
        // The expected clause uses the library's own textLike, so these rows test columns, order
        // and values rather than the wording of the LIKE.
        const QString nameLike = QStringLiteral(" and ") + mv::textLike(QStringLiteral("t_TemplateName"));
        const QString aLike = QStringLiteral(" and ") + mv::textLike(QStringLiteral("c_J"));
        const QString bLike = QStringLiteral(" and ") + mv::textLike(QStringLiteral("c_Y"));
        // Typed wildcards are escaped and one is added at the end: "100%_公司" is bound as
        // "100\%\_公司%". Dates are bound as eight digits, so "2023-2-1" becomes "20230201". An
        // unreadable date gives no condition at all, even when the other one is valid.
        return QList<ConditionCase>{
            {"nothing_checked_gives_every_contract", {}, QString(), {}, 0},
            {"texts_typed_but_unchecked_are_ignored",
             {false, QStringLiteral("购"), false, QStringLiteral("甲"), false, QStringLiteral("乙"), false, QStringLiteral("x"),
              QStringLiteral("y")},
             QString(),
             {},
             0},
            {"checked_but_blank_adds_nothing", {true, QStringLiteral("   "), true, QString(), false, {}, true, {}, {}}, QString(), {}, 0},
            {"name_and_parties_match_a_trimmed_prefix_with_literal_wildcards",
             {true, QStringLiteral(" 购销 "), true, QStringLiteral("100%_公司"), true, QStringLiteral("O'Brien"), false, {}, {}},
             nameLike + aLike + bLike,
             {QStringLiteral("购销%"), QStringLiteral("100\\%\\_公司%"), QStringLiteral("O'Brien%")},
             0},
            {"both_dates_follow_each_other",
             {false, {}, false, {}, false, {}, true, QStringLiteral("2023年01月05日"), QStringLiteral("2023-2-1")},
             QStringLiteral(" and c_Date >= ? and c_Date <= ?"),
             {QStringLiteral("20230105"), QStringLiteral("20230201")},
             0},
            {"only_the_second_date",
             {false, {}, false, {}, false, {}, true, {}, QStringLiteral("20231231")},
             QStringLiteral(" and c_Date <= ?"),
             {QStringLiteral("20231231")},
             0},
            {"an_unreadable_first_date", {false, {}, false, {}, false, {}, true, QStringLiteral("明天"), {}}, {}, {}, 1},
            {"an_unreadable_second_date_stops_a_valid_first",
             {false, {}, false, {}, false, {}, true, QStringLiteral("2023.1.5"), QStringLiteral("2023-02-30")},
             {},
             {},
             2},
        };
    }();
    return cases;
}

class QueryConditionRows : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(QueryConditionRows, BoxesBecomeClausesWithBoundValues)
{
    const ConditionCase &c = GetParam();
    const ConditionCheck check = MakeCondition(c.input);
    EXPECT_EQ(check.badField, c.badField);
    // A rejected input has no clause or values to compare, so the row ends here.
    if (c.badField) {
        EXPECT_FALSE(check.condition.has_value());
        EXPECT_EQ(check.message, QStringLiteral("时间输入格式不正确。"));
        return;
    }
    // Must be an ASSERT, since the optional is dereferenced next.
    ASSERT_TRUE(check.condition.has_value());
    EXPECT_EQ(check.condition->sql(), c.sql);
    EXPECT_EQ(check.condition->values(), c.values);
}

INSTANTIATE_TEST_SUITE_P(Rows, QueryConditionRows, ::testing::ValuesIn(conditionCases()), mvtest::RowName());

TEST(QueryCondition, DatesReadInTheUsualForms)
{
    // Month and day may have one digit or two, and outer spaces are ignored. 2024 is a leap year,
    // so its 29 February is valid.
    const QList<std::pair<QString, QDate>> good = {
        {QStringLiteral("2023年01月05日"), QDate(2023, 1, 5)}, {QStringLiteral("2023年1月5日"), QDate(2023, 1, 5)},
        {QStringLiteral("2023-12-31"), QDate(2023, 12, 31)},   {QStringLiteral("2024/2/29"), QDate(2024, 2, 29)},
        {QStringLiteral("2023.07.08"), QDate(2023, 7, 8)},     {QStringLiteral(" 20230105 "), QDate(2023, 1, 5)}};
    for (const auto &[text, date] : good)
        EXPECT_EQ(ReadConditionDate(text), date) << text.toStdString();
    // The date has to exist and the whole text has to match: 2023 has no 29 February, and
    // characters left over after a date make it unreadable.
    for (const QString &text : {QStringLiteral(""), QStringLiteral("2023-13-01"), QStringLiteral("2023-02-29"), QStringLiteral("2023年"),
                                QStringLiteral("05/01/2023x"), QStringLiteral("2023-1-5'--")})
        EXPECT_FALSE(ReadConditionDate(text).has_value()) << text.toStdString();
}

TEST(QueryList, ColumnsFitTheirTextsAndShareTheSpareWidth)
{
    // Title row and two lines, text widths in twips.
    const QList<QList<int>> texts = {{400, 400, 800, 400, 400, 800}, {100, 600, 1000, 2000, 300, 1300}, {200, 500, 900, 100, 1800, 1200}};
    // Third column as an example: the widest of 800, 1000 and 900 is 1000, and the margin makes it
    // 1120.
    const QList<int> fitted = {520, 720, 1120, 2120, 1920, 1420}; // widest + 120
    const int sum = 7820;
    EXPECT_EQ(FitColumnWidths(texts, 6, sum + 300), fitted) << "no wider than columns + 300: as fitted";
    // A list narrower than its columns does not shrink them.
    EXPECT_EQ(FitColumnWidths(texts, 6, 1000), fitted);
    // 1002 twips spare: a quarter (250.5, rounded to even 250) to each party, a half (501)
    // to the template name.
    QList<int> wide = fitted;
    // Index 2 is the template name, 3 and 4 are the parties; the other columns keep their fitted
    // width.
    wide[2] += 501;
    wide[3] += 250;
    wide[4] += 250;
    // 501 + 250 + 250 gives out 1001 of the 1002 spare twips; the rounding leaves one unused.
    EXPECT_EQ(FitColumnWidths(texts, 6, sum + 300 + 1002), wide);
    EXPECT_EQ(FitColumnWidths({}, 6, 100), QList<int>(6, 1)) << "an empty list: one twip a column";
}

TEST(QueryList, LineTextsAndTitles)
{
    EXPECT_EQ(QueryListTitles(), (QStringList{QStringLiteral("序号"), QStringLiteral("类别"), QStringLiteral("合同名称"),
                                              QStringLiteral("甲方"), QStringLiteral("乙方"), QStringLiteral("订立时间")}));
    // The leading 7 is the record's id. It does not appear in the cells, whose first one is the
    // line number passed in, here 3.
    ContractListRow row{
        7, QStringLiteral("购销"), QStringLiteral("钢材"), QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("20230105")};
    EXPECT_EQ(QueryListCells(3, row), (QStringList{QStringLiteral("3"), QStringLiteral("购销"), QStringLiteral("钢材"),
                                                   QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("2023年01月05日")}));
    // The date is cut by position without being checked, so a bare year leaves month and day empty
    // between their signs.
    EXPECT_EQ(SigningDateText(QStringLiteral("2023")), QStringLiteral("2023年月日"));
}

TEST(ContractModule, RectanglesInTwipsAreThirtyTwoBit)
{
    // The figures below assume 15 twips to the pixel, which is 96 dots per inch; at another
    // scaling the test stops here.
    ASSERT_EQ(TwipsPerPixelX(), 15);
    ASSERT_EQ(TwipsPerPixelY(), 15);
    // 2184 * 15 = 32760 is the last multiple that fits 16 bits, whose limit is 32767. 2185 * 15 =
    // 32775 is already past it.
    const WindowStart edge = PixelsToTwips(2184, -2184, 0, 2185);
    EXPECT_EQ(edge.iStartLeft, 32760);
    EXPECT_EQ(edge.iStartTop, -32760);
    EXPECT_EQ(edge.iStartWidth, 0);
    EXPECT_EQ(edge.iStartHeight, 32775) << "beyond 2184 pixels: no overflow, no wrap";
    const WindowStart wide = PixelsToTwips(5120, 1440, 3840, 2160);
    EXPECT_EQ(wide.iStartLeft, 76800);
    EXPECT_EQ(wide.iStartWidth, 57600);
    // Halves go to the even neighbour, so 2.5 goes down and 3.5 goes up.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
}

TEST(ContractModule, HexDigitsOfControlWords)
{
    // Positive numbers come without leading zeros. The negative ones give one digit, the last of
    // their 16-bit form: -1 is FFFF and gives F, -16 is FFF0 and gives 0.
    const QList<std::pair<qint16, QString>> hex = {{0, QStringLiteral("0")},  {16, QStringLiteral("10")},       {255, QStringLiteral("FF")},
                                                   {3, QStringLiteral("3")},  {0x7FFF, QStringLiteral("7FFF")}, {-1, QStringLiteral("F")},
                                                   {-16, QStringLiteral("0")}};
    for (const auto &[n, text] : hex)
        EXPECT_EQ(IntToHex(n), text) << n;
    // PadHex2 fills up to two digits, which is the form an area's control word needs. Outer spaces
    // are removed first, and a longer text passes uncut.
    EXPECT_EQ(PadHex2(IntToHex(3)), QStringLiteral("03"));
    EXPECT_EQ(PadHex2(QStringLiteral("A")), QStringLiteral("0A"));
    EXPECT_EQ(PadHex2(QString()), QStringLiteral("00"));
    EXPECT_EQ(PadHex2(QStringLiteral(" 1F ")), QStringLiteral("1F"));
    EXPECT_EQ(PadHex2(QStringLiteral("ABC")), QStringLiteral("ABC"));
}

TEST(QueryConditionDialog, CalendarFillsTheDateBoxItWasOpenedFor)
{
    frmQuerySet dialog;
    // Set before FormLoad, which centres the dialog in this rectangle. It is in twips: 15000 by
    // 9000 is 1000 by 600 pixels.
    dialog.start = {0, 0, 15000, 9000};
    dialog.FormLoad();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("合同查询条件设定"));
    EXPECT_EQ(dialog.pos(), QPoint((1000 - dialog.width()) / 2, (600 - dialog.height()) / 2)) << "centred";
    // A child widget counts as visible only when its window is shown, so without this the later
    // checks for an open calendar would fail.
    dialog.show();
    EXPECT_FALSE(dialog.mvDate->isVisible());
    // The button records which box the calendar belongs to; the click on a date then fills that
    // box, leaves the other empty and hides the calendar.
    dialog.cmdD2Click();
    EXPECT_TRUE(dialog.mvDate->isVisible());
    EXPECT_EQ(dialog.CalendarTarget(), 2);
    dialog.mvDateClick(QDate(2023, 1, 5));
    EXPECT_EQ(dialog.txtDate2->text(), QStringLiteral("2023年01月05日"));
    EXPECT_TRUE(dialog.txtDate1->text().isEmpty());
    EXPECT_FALSE(dialog.mvDate->isVisible());
    // The first click opens the calendar for the first box, the second closes it without a date.
    dialog.cmdD1Click();
    dialog.cmdD1Click();
    EXPECT_FALSE(dialog.mvDate->isVisible()) << "the button toggles it";
    EXPECT_TRUE(ReadConditionDate(dialog.txtDate2->text()).has_value()) << "what the calendar writes reads back";
}

TEST(ContractModule, WorkWindowsGetTheirStartValuesFromEachCall)
{
    QList<WorkWindowCall> templates, contracts;
    // The runner stands in place of the real window and keeps what it was given. It refers to a
    // local list, so it has to be removed again before this test ends.
    SetTemplateManagementRunner([&templates](const WorkWindowCall &call) { templates.append(call); });
    SetContractsWindowRunner([&contracts](const WorkWindowCall &call) { contracts.append(call); });
    // Does not need to be opened: the test compares its address and runs no query on it.
    mv::Connection conn(QStringLiteral("unopened"));
    const auto library = CreateContractObject();
    library->ShowTemplateManagement(conn, QStringLiteral("甲公司"), QStringLiteral("张三"), 10, 20, 0, 400);
    // Differs from the first call in its texts and its rectangle, so a value carried over from
    // that call would show. 3000 pixels become 45000 twips, -5 become -75.
    library->ShowTemplateManagement(conn, QStringLiteral("乙公司"), QStringLiteral("李四"), 3000, -5, 2500, 0);
    library->ShowDorvell(conn, QStringLiteral("甲公司"), QStringLiteral("张三"), true, 1, 2, 3, 4);
    // Empty runners take the recording ones out. Beyond protecting the local lists, this sets up
    // the last call, which must leave the count at one.
    SetTemplateManagementRunner({});
    SetContractsWindowRunner({});
    ASSERT_EQ(templates.size(), 2);
    EXPECT_EQ(templates[0].gsTitle, QStringLiteral("甲公司"));
    EXPECT_EQ(templates[0].start.iStartWidth, 0) << "a zero width is handed on";
    EXPECT_EQ(templates[0].start.iStartHeight, 6000);
    EXPECT_EQ(templates[1].gsTitle, QStringLiteral("乙公司")) << "every call sets the fields again";
    EXPECT_EQ(templates[1].gsOperator, QStringLiteral("李四"));
    EXPECT_EQ(templates[1].start.iStartLeft, 45000);
    EXPECT_EQ(templates[1].start.iStartTop, -75);
    // The call passes on the caller's own connection, not a copy.
    EXPECT_EQ(templates[1].gcnCM, &conn);
    ASSERT_EQ(contracts.size(), 1);
    EXPECT_TRUE(contracts[0].gbHasPowerLock);
    EXPECT_EQ(contracts[0].start.iStartHeight, 60);
    // Without its window installed a method shows nothing.
    library->ShowDorvell(conn, QString(), QString(), false, 0, 0, 0, 0);
    EXPECT_EQ(contracts.size(), 1);
}
