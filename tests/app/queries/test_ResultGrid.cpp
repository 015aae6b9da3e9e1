// The rows a detail query shows, as its data set keeps them and its grid shows them, on both
// database kinds: every value of every column as the driver gave it (type and all), the grid
// holding the data set's rows rather than a copy, and numbers shown as every grid shows them.
#include "QueryTestSupport.h"

#include "DBGridEh.h"
#include "fun_DetailQueries.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"

#include <QSqlQuery>
#include <QSqlRecord>

using namespace query;

namespace {

using ResultGridTest = QueryFixtureTest;

// The values of the statement read straight from the driver, nulls as no value.
QList<QVariantList> driverRows(mv::Connection &conn, const TQueryStatement &st)
{
    QList<QVariantList> rows;
    QSqlQuery q = conn.query(st.sql, st.values);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row.append(q.isNull(i) ? QVariant() : q.value(i));
        rows.append(row);
    }
    return rows;
}

TEST_P(ResultGridTest, TheInStoreDetailKeepsEveryValueAsTheDriverGaveIt)
{
    TQueryConditions conds;
    conds.beginDate = QStringLiteral("20240101");
    conds.endDate = QStringLiteral("20240331");
    for (int preset : {int(psNone), int(psSupplier), int(psSupplierProduct)}) {
        SCOPED_TRACE(preset);
        const QStringList periods = ListPeriodsInDateRange(main(), conds.beginDate, conds.endDate)
                                        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const TQueryStatement st = BuildQueryStatement(InStoreQueryDef(preset), periods, conds, main().kind());
        const QList<QVariantList> expected = driverRows(main(), st);
        TDataSet data(&main());
        data.open(st.sql, st.values);
        ASSERT_FALSE(expected.isEmpty());
        ASSERT_EQ(data.recordCount(), expected.size());
        const QList<QVariantList> kept = data.rows();
        for (int r = 0; r < expected.size(); ++r) {
            ASSERT_EQ(kept[r].size(), expected[r].size());
            for (int c = 0; c < expected[r].size(); ++c) {
                EXPECT_EQ(kept[r][c].typeId(), expected[r][c].typeId()) << r << "," << c;
                EXPECT_EQ(kept[r][c], expected[r][c]) << r << "," << c;
            }
        }
        // The grid shows the data set's rows: a data set opened anew leaves the grid with the
        // rows it showed until it is told.
        TDBGridEh grid;
        grid.SetDataSet(&data);
        grid.DataChanged();
        ASSERT_EQ(grid.RecordCount(), expected.size());
        const QVariant first = grid.FieldValue(0, data.fieldNames().first());
        data.open(QStringLiteral("select 1 as f_x"));
        EXPECT_EQ(grid.FieldValue(0, QStringLiteral("f_x")), QVariant());
        EXPECT_EQ(grid.RecordCount(), expected.size());
        EXPECT_EQ(grid.CellValue(0, 0), first);
    }
}

// Every grid's numbers: the mask's decimals, rounded as the program rounds, no "-0.00".
TEST_P(ResultGridTest, MaskedNumbersAndSumsShowAsEveryOtherGridShowsThem)
{
    TDataSet data(&main());
    data.assign({QStringLiteral("f_je"), QStringLiteral("f_bz")},
                {{-0.004, QStringLiteral("a")}, {1.005, QStringLiteral("b")}, {2.675, QVariant()}, {qint64(3), QStringLiteral("c")}});
    TDBGridEh grid;
    TColumnEh *amount = grid.AddColumn(QStringLiteral("f_je"), QStringLiteral("金额"));
    grid.AddColumn(QStringLiteral("f_bz"), QStringLiteral("备注"));
    amount->DisplayFormat = QStringLiteral("0.00");
    amount->Footer.ValueType = fvtSum;
    grid.SetDataSet(&data);
    grid.DataChanged();
    const QStringList shown = {grid.DisplayText(0, 0), grid.DisplayText(1, 0), grid.DisplayText(2, 0), grid.DisplayText(3, 0)};
    EXPECT_EQ(shown,
              QStringList({QStringLiteral("0.00"), FormatWithDecimals(1.005, 2), FormatWithDecimals(2.675, 2), QStringLiteral("3.00")}));
    EXPECT_EQ(grid.FooterText(0), FormatWithDecimals(-0.004 + 1.005 + 2.675 + 3, 2));
    EXPECT_EQ(grid.DisplayText(2, 1), QString());
    // Sorting orders the rows held; the data set is not touched.
    grid.SortByColumn(0, false);
    EXPECT_EQ(grid.FieldValue(0, QStringLiteral("f_bz")).toString(), QStringLiteral("c"));
    EXPECT_EQ(grid.FieldValue(3, QStringLiteral("f_bz")).toString(), QStringLiteral("a"));
    grid.SetRowFilter([](const QStringList &fields, const QVariantList &row) {
        return row.value(int(fields.indexOf(QStringLiteral("f_je")))).toDouble() > 1.5;
    });
    EXPECT_EQ(grid.RecordCount(), 2);
    EXPECT_EQ(data.rows().first().first(), QVariant(-0.004));
}

} // namespace

MORVANE_DB_SUITE(ResultGridTest);
