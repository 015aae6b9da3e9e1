// The statement builders on text and bound values: periods to SELECTs, each clause form,
// code lists and ranges, the operator's store-room rule, the presets and their wrappers,
// the category codes, and the two-per-line condition memo.
#include "QueryTestSupport.h"

#include "fun_DetailQueries.h"
#include "fun_QueryBuilder.h"
#include "var_GlobeUnit.h"

using namespace query;

namespace {

// The statements are only built here, never run, so no database is needed. SetUp clears the global
// store room, because a value left from elsewhere would change the bound prefix in the expected
// statements; TearDown puts it back.
class QueryBuilderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_oldStore = g_sOperatorStore;
        g_sOperatorStore.clear();
    }
    void TearDown() override { g_sOperatorStore = m_oldStore; }

    static TQueryConditions range()
    {
        TQueryConditions c;
        c.beginDate = QStringLiteral("20240105");
        c.endDate = QStringLiteral("20240320");
        return c;
    }
    // The statement's conditions after the date range (of one period).
    static QString where(const TQueryStatement &st) { return st.sql.mid(st.sql.indexOf(QStringLiteral("<=?")) + 3); }
    QString m_oldStore;
};

TEST_F(QueryBuilderTest, OneSelectPerPeriodJoinedByUnionAll)
{
    const TQueryDef def = InStoreQueryDef(psNone);
    EXPECT_TRUE(BuildQueryStatement(def, {}, range(), mv::DbKind::Sqlite).sql.isEmpty());

    const TQueryStatement one = BuildQueryStatement(def, {QStringLiteral("202401")}, range(), mv::DbKind::Sqlite);
    EXPECT_FALSE(one.sql.contains(QStringLiteral("union all")));
    // The joined archive belongs to the same period as the lines, so a name is read as that
    // period's archive holds it.
    EXPECT_TRUE(one.sql.contains(QStringLiteral(" from tb202401_clrk clrk left join tb202401_clda clda on clrk.f_clbm=clda.f_clbm")));

    const TQueryStatement three = BuildQueryStatement(def, {QStringLiteral("202401"), QStringLiteral("202402"), QStringLiteral("202403")},
                                                      range(), mv::DbKind::Sqlite);
    const QStringList selects = three.sql.split(QStringLiteral(" union all "));
    ASSERT_EQ(selects.size(), 3);
    // Part i must name the tables of period i + 1: for i = 1 that is tb202402_clrk, and 202401
    // must not occur. The first part is checked against 202402 instead.
    for (int i = 0; i < 3; ++i) {
        const QString p = QStringLiteral("20240") + QString::number(i + 1);
        EXPECT_TRUE(selects[i].contains(QStringLiteral("tb") + p + QStringLiteral("_clrk clrk"))) << i;
        EXPECT_FALSE(selects[i].contains(i == 0 ? QStringLiteral("202402") : QStringLiteral("202401"))) << i;
    }
    // The store-room row always adds a clause; two dates and it, once per period.
    EXPECT_EQ(three.values, QVariantList({"20240105", "20240320", "%", "20240105", "20240320", "%", "20240105", "20240320", "%"}));

    // Table names come only from period codes.
    EXPECT_THROW(BuildQueryStatement(def, {QStringLiteral("2024'1")}, range(), mv::DbKind::Sqlite), mv::DbError);
}

// One condition as typed, with the SQL, the bound values and the memo entry it must produce. The
// fragment is compared exactly, so even its blanks count.
struct ClauseCase {
    const char *key;
    const char *value;
    const char *fragment; // expected text after the store-room clause
    QVariantList values;  // bound after the dates and the store-room prefix
    const char *memo;
};

TEST_F(QueryBuilderTest, EachClauseFormBindsWhatWasTyped)
{
    // Typed "%" and "_" are escaped before the pattern marks are added. A_1% becomes A\_1\% plus a
    // closing "%" for a match by the beginning; a note gets "%" on both sides; ggxh gets none and
    // is matched whole. In "01,02|05" the comma separates alternatives and the bar makes a range:
    // the first two characters between 02 and 05, so 0599 counts. The ckmc row adds a second
    // clause with the operator's prefix.
    const ClauseCase cases[] = {
        {"bmbm", "01", " and clrk.f_bmbm LIKE ? ESCAPE '\\'", {"01%"}, "部门编码：01"},
        {"bmmc", "生产'部", " and bmda.f_bmmc LIKE ? ESCAPE '\\'", {"生产'部%"}, "部门名称：生产'部"},
        {"djh", "A_1%", " and clrk.f_djh LIKE ? ESCAPE '\\'", {"A\\_1\\%%"}, "单据号：A_1%"},
        {"bz", "50%", " and upper(clrk.f_bz) LIKE upper(?) ESCAPE '\\'", {"%50\\%%"}, "备注：50%"},
        {"ggxh", "M_8", " and upper(clda.f_ggxh) LIKE upper(?) ESCAPE '\\'", {"M\\_8"}, "规格型号：M_8"},
        {"bmbm",
         "01,02|05",
         " and ( clrk.f_bmbm like ? or (substr(clrk.f_bmbm,1,2) between ? and ?))",
         {"01%", "02", "05"},
         "部门编码：01,02|05"},
        {"ckmc", "主库", " and ckda.f_ckmc LIKE ? ESCAPE '\\' and ckda.f_ckbm LIKE ? ESCAPE '\\'", {"主库%", "%"}, "仓库名称：主库"},
    };
    for (const ClauseCase &c : cases) {
        TQueryConditions conds = range();
        conds.set(QLatin1String(c.key), QString::fromUtf8(c.value));
        const TQueryStatement st = BuildPeriodSelect(InStoreQueryDef(psNone), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
        // The store-room row's clause, of an operator without a store room, stands aside.
        QString rest = where(st);
        // This takes out the clause on clrk.f_ckbm; the one that ckmc adds is on ckda.f_ckbm and
        // stays for the comparison.
        rest.replace(QStringLiteral(" and clrk.f_ckbm LIKE ? ESCAPE '\\'"), QString());
        QVariantList values = st.values.mid(2);
        // removeOne takes out a single "%", so the ckmc case, which binds two, keeps the one it
        // expects. The mid(2) before it has skipped the two dates.
        values.removeOne(QVariant(QStringLiteral("%")));
        EXPECT_EQ(rest.toStdString(), c.fragment) << c.key;
        EXPECT_EQ(values, c.values) << c.key;
        EXPECT_TRUE(st.memoEntries.contains(QString::fromUtf8(c.memo))) << c.key;
        // An unticked condition adds nothing.
        conds.set(QLatin1String(c.key), QString::fromUtf8(c.value), false);
        // Three values are left: the two dates and the store-room prefix.
        EXPECT_EQ(BuildPeriodSelect(InStoreQueryDef(psNone), QStringLiteral("202401"), conds, mv::DbKind::Sqlite).values.size(), 3);
    }
    // The server compares without regard to case, as the file database does.
    TQueryConditions conds = range();
    conds.set(QStringLiteral("bmbm"), QStringLiteral("ab"));
    // SQLite's LIKE ignores case for ASCII letters by default and PostgreSQL's does not, so the
    // prefix form needs upper() on both sides there.
    EXPECT_TRUE(BuildPeriodSelect(InStoreQueryDef(psNone), QStringLiteral("202401"), conds, mv::DbKind::Postgres)
                    .sql.contains(QStringLiteral(" and upper(clrk.f_bmbm) LIKE upper(?) ESCAPE '\\'")));
}

// The store-room clause has the same text in every case; the operator's room and the choice decide
// the value bound to it. A choice counts if it begins with the operator's code: 0102 lies within
// 01, while 02 does not and is replaced by 01. An empty operator code leaves the choice free.
TEST_F(QueryBuilderTest, OperatorStoreRoomRule)
{
    struct Case {
        const char *store;
        bool on;
        const char *value;
        const char *bound;
        const char *memo;
    } cases[] = {
        {"", false, "", "%", "仓库编码："},              // no store room: every store room
        {"01", false, "", "01%", "仓库编码：01"},        // bound, unticked: the operator's
        {"01", true, "0102", "0102%", "仓库编码：0102"}, // within the operator's: the chosen one
        {"01", true, "02", "01%", "仓库编码：01"},       // outside: the operator's
        {"", true, "03", "03%", "仓库编码：03"},
    };
    for (const Case &c : cases) {
        g_sOperatorStore = QString::fromUtf8(c.store);
        TQueryConditions conds = range();
        conds.set(QStringLiteral("ckbm"), QString::fromUtf8(c.value), c.on);
        const TQueryStatement st = BuildPeriodSelect(OutStoreQueryDef(false), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
        EXPECT_EQ(where(st), QStringLiteral(" and clck.f_ckbm LIKE ? ESCAPE '\\'")) << c.store << c.value;
        // The prefix follows the two dates, so its index is 2. For a list that is too short,
        // value() gives an invalid QVariant, and the comparison fails without an assert.
        EXPECT_EQ(st.values.value(2).toString(), QString::fromUtf8(c.bound)) << c.store << c.value;
        // The memo shows the room that was applied, not the one typed, and keeps its entry, with
        // nothing after the colon, when there is no restriction.
        EXPECT_EQ(st.memoEntries, QStringList({QString::fromUtf8(c.memo)}));
    }
    // The move query has no store-room clause of its own.
    g_sOperatorStore = QStringLiteral("01");
    EXPECT_EQ(where(BuildPeriodSelect(MoveStoreQueryDef(false), QStringLiteral("202401"), range(), mv::DbKind::Sqlite)), QString());
}

// psSort puts an ORDER BY after the detail statement and groups nothing. The two summaries group
// inside the SELECT of a period and again outside over t, and do so for a single period too, so
// their shape does not depend on the range.
TEST_F(QueryBuilderTest, PresetsShapeAndWrapEvenOnePeriod)
{
    const QStringList one = {QStringLiteral("202401")};
    const TQueryStatement sorted = BuildQueryStatement(InStoreQueryDef(psSort), one, range(), mv::DbKind::Sqlite);
    EXPECT_TRUE(sorted.sql.endsWith(QStringLiteral(" order by f_gysmc,f_clmc")));
    EXPECT_TRUE(
        sorted.sql.startsWith(QStringLiteral("select (case when coalesce(clrk.f_rkrq,'')='' then '' else substr(clrk.f_rkrq,1,4)||'-'||")));

    const TQueryStatement product = BuildQueryStatement(InStoreQueryDef(psSupplierProduct), one, range(), mv::DbKind::Sqlite);
    // The inner SELECT names its quantity f_sl1 and the outer one sums it as f_sl, which is where
    // the quantities of separate periods meet.
    EXPECT_TRUE(product.sql.startsWith(
        QStringLiteral("select f_rkrq,f_bmbm,f_bmmc,f_clbm,f_clmc,f_djh,f_ckbm,f_ckmc,f_cwbm,f_pc,sum(f_sl1) as f_sl,")));
    EXPECT_TRUE(product.sql.contains(QStringLiteral(" group by "
                                                    "clda.f_clmc,gysda.f_gysmc,ckda.f_ckbm,clrk.f_clbm,clrk.f_ckbm,ckda.f_ckmc,clrk.f_clsl,"
                                                    "clda.f_jldw1,clda.f_ggxh,clrk.f_gysbm,clda.f_Clcd) t group by ")));
    EXPECT_TRUE(product.sql.endsWith(QStringLiteral(" order by f_gysmc,f_clmc")));
    EXPECT_FALSE(product.sql.contains(QStringLiteral("_bmda")));

    const TQueryStatement supplier = BuildQueryStatement(InStoreQueryDef(psSupplier), one, range(), mv::DbKind::Sqlite);
    // The text runs from the gysda join straight to WHERE, so no other archive is joined, and a
    // condition on clda or bmda has no table to refer to in this shape.
    EXPECT_TRUE(supplier.sql.contains(
        QStringLiteral(" from tb202401_clrk clrk left join tb202401_gysda gysda on clrk.f_gysbm=gysda.f_gysbm where ")));
    EXPECT_TRUE(supplier.sql.contains(QStringLiteral(" group by gysda.f_gysmc,clrk.f_gysbm,f_clsl) t group by ")));
    EXPECT_TRUE(supplier.sql.endsWith(QStringLiteral(",f_hsdj order by f_gysmc")));
    EXPECT_EQ(supplier.sql.count(QStringLiteral("select ")), 2);
}

TEST_F(QueryBuilderTest, CategoriesTypesAndTaxedCost)
{
    struct Case {
        const char *code;
        const char *fragment;
        QVariantList values;
    } cases[] = {
        {"0", " and clsy.f_scbz=?", {"0"}},
        {"1", " and clsy.f_scbz=?", {"1"}},
        {"2", " and clsy.f_je < 0 ", {}},
        {"", "", {}},
    };
    // Code "2" tests the sign of the amount and binds nothing, and an empty code adds no clause.
    // The caption is the same in all four cases, so the code alone decides.
    for (const Case &c : cases) {
        TQueryConditions conds = range();
        conds.categoryCode = QString::fromUtf8(c.code);
        conds.categoryCaption = QStringLiteral("红冲");
        const TQueryStatement st = BuildPeriodSelect(ProfitAndLossQueryDef(false), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
        EXPECT_EQ(where(st), QStringLiteral(" and clsy.f_ckbm LIKE ? ESCAPE '\\'") + QString::fromUtf8(c.fragment)) << c.code;
        EXPECT_EQ(st.values.mid(3), c.values) << c.code;
    }
    // The profit-and-loss type: every type with "全部" in the memo, or the type's code (9
    // for the automatic kind).
    TQueryConditions conds = range();
    TQueryStatement st = BuildPeriodSelect(ProfitAndLossQueryDef(false), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
    EXPECT_TRUE(st.memoEntries.contains(QStringLiteral("损溢类型：全部")));
    EXPECT_FALSE(st.sql.contains(QStringLiteral("f_sylx")));
    conds.typeName = QStringLiteral("盘点转损溢");
    conds.typeCode = 9;
    st = BuildPeriodSelect(ProfitAndLossQueryDef(true), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
    EXPECT_TRUE(st.sql.contains(QStringLiteral(" and clsy.f_sylx=?")));
    EXPECT_EQ(st.values.last(), QVariant(9));
    // The flag true puts tax on the amount. f_clsl is a percentage: at 10, an amount of 2 becomes
    // 2 * 1.10 = 2.20.
    EXPECT_TRUE(st.sql.contains(QStringLiteral("clsy.f_je*(1+clda.f_clsl/100) as f_je")));
    // The in-store type only when its box is ticked.
    conds = range();
    // The code -1 goes with a name that fits no type. The clause is still added and bound, so a
    // wrong name does not widen the result to all types.
    conds.typeCode = -1;
    conds.typeName = QStringLiteral("不存在");
    conds.set(QStringLiteral("rklx"), conds.typeName);
    st = BuildPeriodSelect(InStoreQueryDef(psNone), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
    EXPECT_TRUE(st.sql.contains(QStringLiteral(" and clrk.f_rklxbm=?")));
    EXPECT_EQ(st.values.last(), QVariant(-1));
    // The project code is compared whole; the out-store cost with tax.
    conds = range();
    conds.set(QStringLiteral("xmbm"), QStringLiteral("01"));
    st = BuildPeriodSelect(OutStoreQueryDef(true), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
    // rtrim drops trailing blanks and upper evens out case, but the rest must agree in full: 01
    // does not find 0101, as a prefix match would.
    EXPECT_TRUE(st.sql.contains(QStringLiteral(" and upper(rtrim(cast(clck.f_xmbm as varchar))) = upper(rtrim(cast(? as varchar)))")));
    EXPECT_TRUE(st.sql.contains(QStringLiteral("clck.f_cb*(1+clda.f_clsl/100) as f_cb")));
    EXPECT_TRUE(st.sql.contains(QStringLiteral("clck.f_dj*(1+clda.f_clsl/100) as f_dj")));
}

TEST_F(QueryBuilderTest, StocktakingDatesAndMemoTwoToALine)
{
    TQueryConditions conds;
    conds.beginDate = conds.endDate = QStringLiteral("20240105");
    conds.set(QStringLiteral("clbm"), QStringLiteral("0101"));
    conds.set(QStringLiteral("zdrmc"), QStringLiteral("张三"));
    const TQueryStatement st = BuildPeriodSelect(StocktakingQueryDef(conds.beginDate), QStringLiteral("202401"), conds, mv::DbKind::Sqlite);
    EXPECT_TRUE(st.sql.contains(QStringLiteral(" where  clpd.f_lrrq>=? and clpd.f_lrrq<=?")));
    // The store-room entry appears without having been set, and stands between the two conditions
    // that were: its place comes from the query's own order of conditions. The date is labelled
    // 盘点日期 although the clause above tests f_lrrq.
    EXPECT_EQ(st.memoEntries, QStringList({"盘点日期：2024.01.05", "材料编码：0101", "仓库编码：", "制单人名称：张三"}));

    const QStringList lines = FormatConditionMemo(st.memoEntries);
    ASSERT_EQ(lines.size(), 2);
    // "     盘点日期：2024.01.05" is 5 + 10 + 10 = 25 wide: 50 blanks bring it to 75.
    EXPECT_EQ(lines[0], QStringLiteral("     盘点日期：2024.01.05") + QString(50, QLatin1Char(' ')) + QStringLiteral("材料编码：0101"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("     仓库编码：   ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("制单人名称：张三")));
    // An odd last entry stands alone, with its five leading blanks and no padding after it.
    EXPECT_EQ(FormatConditionMemo({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}).last(), QStringLiteral("     c"));

    // The differences are counted less book.
    const TQueryStatement diff = BuildPeriodSelect(StocktakingProfitLossQueryDef(conds.beginDate), QStringLiteral("202401"), conds,
                                                   mv::DbKind::Sqlite);
    EXPECT_TRUE(diff.sql.contains(QStringLiteral("pdsy.f_spsl-pdsy.f_zmsl as f_sysl")));
    EXPECT_TRUE(BuildPeriodSelect(BookStockQueryDef(), QStringLiteral("202401"), conds, mv::DbKind::Sqlite)
                    .sql.contains(QStringLiteral("'' as f_spsl")));
}

TEST_F(QueryBuilderTest, GoodsNotMetReadTheirTableOnceAndPaymentsMapTheirBoxes)
{
    // The in-transit table holds every period: one SELECT, named from the last period.
    const TQueryStatement st = BuildQueryStatement(HalfwayQueryDef(), {QStringLiteral("202401"), QStringLiteral("202402")}, range(),
                                                   mv::DbKind::Sqlite);
    EXPECT_FALSE(st.sql.contains(QStringLiteral("union all")));
    EXPECT_TRUE(st.sql.contains(QStringLiteral(" from tbztmx ztmx left join tb202402_gysda gysda on ztmx.f_gysbm=gysda.f_gysbm")));
    // The two dates are bound once, and this query adds no store-room prefix.
    EXPECT_EQ(st.values, QVariantList({"20240105", "20240320"}));
    // Opening goods: one SELECT per period, no store-room clause; a maker list only where
    // the opening provisional goods take one.
    TQueryConditions conds = range();
    conds.set(QStringLiteral("zdrbm"), QStringLiteral("01|02"));
    const TQueryStatement init = BuildQueryStatement(InitHalfwayQueryDef(), {QStringLiteral("202401"), QStringLiteral("202402")}, conds,
                                                     mv::DbKind::Sqlite);
    EXPECT_EQ(init.sql.count(QStringLiteral(" union all ")), 1);
    EXPECT_FALSE(init.sql.contains(QStringLiteral("f_ckbm")));
    // To the opening goods in transit the bar is ordinary text, so 01|02 becomes the single prefix
    // 01|02%. The provisional goods below read the same input as a range from 01 to 02.
    EXPECT_TRUE(init.values.contains(QVariant(QStringLiteral("01|02%"))));
    EXPECT_TRUE(BuildPeriodSelect(InitTempEstimateQueryDef(), QStringLiteral("202401"), conds, mv::DbKind::Sqlite)
                    .sql.contains(QStringLiteral("between ? and ?")));

    // Payments as the dialog opens: cash, goods, not deleted.
    TQueryConditions pay = range();
    pay.categoryCode = QStringLiteral("0");
    pay.categoryCaption = QStringLiteral("正常");
    pay.coded[QStringLiteral("fkfs")] = {0, QStringLiteral("现金")};
    pay.coded[QStringLiteral("fklx")] = {0, QStringLiteral("货款")};
    TQueryStatement p = BuildPeriodSelect(PaymentQueryDef(), QStringLiteral("202401"), pay, mv::DbKind::Sqlite);
    // Clauses and values must come in the same order, because the question marks are filled by
    // position: method 0, kind 0, then the flag as the text "0".
    EXPECT_EQ(where(p), QStringLiteral(" and fkmx.f_fkfs=? and fkmx.f_fkzl=? and fkmx.f_scbz=?"));
    EXPECT_EQ(p.values.mid(2), QVariantList({0, 0, "0"}));
    EXPECT_EQ(p.memoEntries, QStringList({"付款方式：现金", "付款类型：货款", "查询类别：正常"}));
    // "红冲" is the negative amount alone, whatever the kind.
    pay.categoryCode = QStringLiteral("2");
    pay.categoryCaption = QStringLiteral("红冲");
    pay.coded[QStringLiteral("fkfs")] = {0, QString()};
    pay.coded[QStringLiteral("fklx")] = {2, QStringLiteral("预收款")};
    p = BuildPeriodSelect(PaymentQueryDef(), QStringLiteral("202401"), pay, mv::DbKind::Sqlite);
    // In this category the payment kind 2 gives no clause, yet the memo still names it. The method
    // has an empty caption and leaves no trace in either.
    EXPECT_EQ(where(p), QStringLiteral(" and fkmx.f_fkje < 0 "));
    EXPECT_EQ(p.memoEntries, QStringList({"付款类型：预收款", "查询类别：红冲"}));
    // A method code outside 0 to 3 is shown as an empty text instead of its number.
    EXPECT_TRUE(p.sql.contains(QStringLiteral(
        "(case fkmx.f_fkfs when 0 then '现金' when 1 then '支票' when 2 then '汇票' when 3 then '其它' else '' end) as f_fkfs")));

    // A clerk list in the invoice query; the store-room row as in the in-store query.
    TQueryConditions inv = range();
    inv.set(QStringLiteral("clybm"), QStringLiteral("01,02"));
    const TQueryStatement i = BuildPeriodSelect(BuyInvoiceQueryDef(), QStringLiteral("202401"), inv, mv::DbKind::Sqlite);
    // The key clybm is matched against f_ywybm in the invoice table. Two codes without a bar give
    // two prefix tests joined by OR, in brackets so that the OR cannot undo the date and
    // store-room conditions.
    EXPECT_EQ(where(i), QStringLiteral(" and jhfp.f_ckbm LIKE ? ESCAPE '\\' and ( jhfp.f_ywybm like ? or (jhfp.f_ywybm like ?))"));
    EXPECT_TRUE(BuildPeriodSelect(IndentBillQueryDef(), QStringLiteral("202401"), inv, mv::DbKind::Sqlite)
                    .sql.contains(QStringLiteral(" where  cgddmx.f_ddrq>=? and cgddmx.f_ddrq<=?")));
    // Opening payables: "红冲" the negative amount payable; opening stock's store room first.
    inv.categoryCode = QStringLiteral("2");
    EXPECT_TRUE(BuildPeriodSelect(InitPaymentQueryDef(), QStringLiteral("202401"), inv, mv::DbKind::Sqlite)
                    .sql.endsWith(QStringLiteral(" and yfzkcsh.f_yfje < 0 ")));
    EXPECT_EQ(BuildPeriodSelect(InitStockQueryDef(), QStringLiteral("202401"), range(), mv::DbKind::Sqlite).memoEntries,
              QStringList({"仓库编码："}));
}

} // namespace
