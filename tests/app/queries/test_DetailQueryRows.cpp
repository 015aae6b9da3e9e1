// The detail query statements by rows, on both database kinds: three periods of in-store,
// out-store, move and profit-and-loss lines and one count date of stock-taking rows, made
// directly in the period tables.
#include "QueryTestSupport.h"

#include "fun_DetailQueries.h"
#include "fun_SQLPublic.h"
#include "fun_SearchHelpers.h"
#include "var_GlobeUnit.h"

#include <algorithm>
#include <tuple>

using namespace query;

namespace {

using DetailQueryRowsTest = QueryFixtureTest;

// Narrows one in-store listing over January to March by date, by one condition at a time, by
// category and by the operator's store room. A row is compared as text, its fields joined by "|"
// in the order asked for.
TEST_P(DetailQueryRowsTest, InStoreDetailOverThreePeriodsWithConditionsAsTyped)
{
    const QStringList f = {QStringLiteral("f_djh"), QStringLiteral("f_rkrq"), QStringLiteral("f_je")};
    EXPECT_EQ(rows(InStoreQueryDef(psNone), range(), f),
              QStringList({"R001|2024-01-10|20.00", "R002|2024-01-11|20.00", "R003|2024-02-05|3.00", "R004|2024-03-02|10.00"}));
    EXPECT_EQ(rows(InStoreQueryDef(psNone), range("20240201", "20240210"), f), QStringList({"R003|2024-02-05|3.00"}));

    struct Case {
        const char *key;
        const char *value;
        QStringList bills;
    } cases[] = {
        {"bz", "%", {"R001"}}, // "%" and "_" are no wildcards, "'" no quote
        {"bz", "_", {"R002"}},
        {"bz", "'", {"R003"}},
        {"bz", "50%的", {"R001"}},
        {"ckbm", "0101,02", {"R002", "R003"}},
        {"ckbm", "01|01", {"R001", "R002", "R004"}},
        {"clmc", "螺", {"R001", "R003", "R004"}},
        {"gysbm", "s2", {"R003"}}, // codes compare without regard to case
        {"ggxh", "%", {}},
    };
    // Each case starts from a fresh range(), so no condition carries over. With ckbm, "0101,02" is
    // a list of code beginnings and "01|01" a range over the first two characters, so R002 in 0101
    // still counts as 01. The ggxh value is matched whole: a lone "%" finds nothing there, while
    // the same text in bz is looked for anywhere in the note and finds R001.
    for (const Case &c : cases) {
        TQueryConditions conds = range();
        conds.set(QLatin1String(c.key), QString::fromUtf8(c.value));
        EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), c.bills) << c.key << " " << c.value;
    }

    // "作废" the deleted lines, "红冲" the negative amounts whatever their flag.
    TQueryConditions conds = range();
    // R005 is missing from the lists above although its line exists. It carries both a negative
    // amount and the deleted mark, so code "2" and code "1" both find it.
    conds.categoryCode = QStringLiteral("2");
    EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), QStringList({"R005"}));
    conds.categoryCode = QStringLiteral("1");
    EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), QStringList({"R005"}));

    // An operator bound to store room 01 sees 01 and the rooms under it.
    g_sOperatorStore = QStringLiteral("01");
    EXPECT_EQ(rows(InStoreQueryDef(psNone), range(), {QStringLiteral("f_djh")}), QStringList({"R001", "R002", "R004"}));
    conds = range();
    // Room 02 lies outside the operator's 01, so the request is replaced, not combined: R003 in 02
    // stays hidden, and the operator's own rooms are listed instead of an empty result.
    conds.set(QStringLiteral("ckbm"), QStringLiteral("02"));
    EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), QStringList({"R001", "R002", "R004"}));
}

TEST_P(DetailQueryRowsTest, InStoreSummariesSumAcrossPeriodsOnce)
{
    const QStringList f = {QStringLiteral("f_gysmc"), QStringLiteral("f_sl"), QStringLiteral("f_je"), QStringLiteral("f_sj")};
    // 甲供应 is R001, R002 and R004: 20.00 + 20.00 + 10.00 = 50.00, from January and March, yet one
    // row. 乙供应 is R003 alone with 3.00.
    EXPECT_EQ(rows(InStoreQueryDef(psSupplier), range(), f, false), QStringList({"乙供应|1.00|3.00|0.30", "甲供应|25.00|50.00|3.00"}));
    const QStringList p = {QStringLiteral("f_gysmc"), QStringLiteral("f_clmc"), QStringLiteral("f_sl"), QStringLiteral("f_dj"),
                           QStringLiteral("f_hsje")};
    // By product, 甲供应 splits into oil from R002 (5 at 4.00 = 20.00) and screws from R001 and R004
    // (30.00 for 20 pieces, so 1.50 each). f_hsje includes tax: 30.00 + 3.00 = 33.00 for the
    // screws, and none for the oil.
    EXPECT_EQ(rows(InStoreQueryDef(psSupplierProduct), range(), p),
              QStringList({"乙供应|螺丝|1.00|3.00|3.30", "甲供应|机油|5.00|4.00|20.00", "甲供应|螺丝|20.00|1.50|33.00"}));
    // The sort preset: by supplier name, then material name.
    EXPECT_EQ(rows(InStoreQueryDef(psSort), range(), {QStringLiteral("f_djh")}, false).size(), 4);

    // A summary with a condition on an archive its shape does not join is refused.
    TQueryConditions conds = range();
    conds.set(QStringLiteral("clmc"), QStringLiteral("螺"));
    // The supplier shape joins gysda but not clda, so the material-name clause refers to an alias
    // that is not in the FROM part, and the database rejects the statement.
    EXPECT_THROW(rows(InStoreQueryDef(psSupplier), conds, f), mv::DbError);
}

TEST_P(DetailQueryRowsTest, OutStoreMoveAndProfitLossRows)
{
    const QString ck = mv::periodTable(QStringLiteral("202402"), QStringLiteral("_clck"));
    main().run(QStringLiteral("insert into ") + ck
               + QStringLiteral("(f_djh,f_dnxh,f_ckrq,f_clbm,f_ckbm,f_sl,f_bzsl,f_dj,f_cb,f_scbz,f_xmbm,f_clybm,f_cklxbm,f_bmbm,f_cwbm) "
                                "values('C001',1,'20240210','M1','01',2,2,5,10,'0','P1','Y1',1,'','')"));
    // P10 begins with P1, so a project condition matched by its beginning would also list C002.
    // The query for P1 further down must give C001 alone.
    main().run(QStringLiteral("insert into ") + ck
               + QStringLiteral("(f_djh,f_dnxh,f_ckrq,f_clbm,f_ckbm,f_sl,f_bzsl,f_dj,f_cb,f_scbz,f_xmbm,f_clybm,f_cklxbm,f_bmbm,f_cwbm) "
                                "values('C002',1,'20240211','M2','01',1,1,3,3,'0','P10','Y2',1,'','')"));
    TQueryConditions conds = range();
    const QStringList f = {QStringLiteral("f_djh"), QStringLiteral("f_dj"), QStringLiteral("f_cb")};
    EXPECT_EQ(rows(OutStoreQueryDef(false), conds, f), QStringList({"C001|5.00|10.00", "C002|3.00|3.00"}));
    // With tax, price and cost are multiplied by 1 + rate/100: M1 at 10 percent turns 5.00 into
    // 5.50 and 10.00 into 11.00. C002 is unchanged, so M2 adds no tax.
    EXPECT_EQ(rows(OutStoreQueryDef(true), conds, f), QStringList({"C001|5.50|11.00", "C002|3.00|3.00"}));
    // The project is named from the period's project archive and matched whole.
    main().run(QStringLiteral("insert into tb202402_xmcbda(f_xmbm,f_xmmc) values('P1','一号工程')"));
    conds.set(QStringLiteral("xmbm"), QStringLiteral("P1"));
    EXPECT_EQ(rows(OutStoreQueryDef(false), conds, {QStringLiteral("f_djh"), QStringLiteral("f_xmmc")}), QStringList({"C001|一号工程"}));
    conds = range();
    conds.set(QStringLiteral("ywybm"), QStringLiteral("Y1,Y2"));
    EXPECT_EQ(rows(OutStoreQueryDef(false), conds, {QStringLiteral("f_djh")}).size(), 2);

    main().run(QStringLiteral("insert into ") + mv::periodTable(QStringLiteral("202403"), QStringLiteral("_clyk"))
               + QStringLiteral("(f_djh,f_dnxh,f_ykrq,f_clbm,f_ycck,f_yrck,f_yccw,f_yrcw,f_sl,f_bzsl,f_dj,f_je,f_scbz) "
                                "values('Y001',1,'20240303','M1','01','02','','',1,1,2,2,'0')"));
    // The two store-room codes are looked up separately, 01 as 主库 and 02 as 外库. The flag true asks
    // for the taxed amount: 2 at M1's 10 percent becomes 2.20.
    EXPECT_EQ(rows(MoveStoreQueryDef(true), range(),
                   {QStringLiteral("f_djh"), QStringLiteral("f_ycckmc"), QStringLiteral("f_yrckmc"), QStringLiteral("f_je")}),
              QStringList({"Y001|主库|外库|2.20"}));

    const QString sy = mv::periodTable(QStringLiteral("202401"), QStringLiteral("_clsy"));
    for (const auto &[djh, type] : {std::pair{"L001", 1}, std::pair{"L002", 9}})
        main().run(QStringLiteral("insert into ") + sy
                       + QStringLiteral("(f_djh,f_dnxh,f_syrq,f_clbm,f_ckbm,f_sylx,f_sl,f_bzsl,f_dj,f_je,f_scbz,f_cwbm) "
                                        "values(?,1,'20240120','M1','01',?,-1,-1,2,-2,'0','')"),
                   {QLatin1String(djh), type});
    conds = range();
    EXPECT_EQ(rows(ProfitAndLossQueryDef(false), conds, {QStringLiteral("f_djh")}), QStringList({"L001", "L002"}));
    conds.typeName = QStringLiteral("盘点转损溢");
    conds.typeCode = 9;
    EXPECT_EQ(rows(ProfitAndLossQueryDef(false), conds, {QStringLiteral("f_djh")}), QStringList({"L002"}));
}

// Follows one count through its tables: book quantities in _pdxz, the keyed-in sheet in _clpd and
// the differences in _pdsy. The book list and the differences go by the count date, the sheets by
// the date they were keyed in, so the test needs two sets of dates.
TEST_P(DetailQueryRowsTest, StocktakingRowsOfOneCountDate)
{
    const QString p = QStringLiteral("202401");
    main().run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_pdxz"))
               + QStringLiteral("(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmdj,f_zmje) values('20240104','01','','M1','',10,2,20)"));
    main().run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_pdxz"))
               + QStringLiteral("(f_pdrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_zmsl,f_zmdj,f_zmje) values('20240104','02','','M2','',0,0,0)"));
    // A sheet keyed in on the 5th for the count of the 4th.
    main().run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_clpd"))
               + QStringLiteral("(f_lrrq,f_pdrq,f_djh,f_dnxh,f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_dj,f_je,f_bz,f_scbz) "
                                "values('20240105','20240104','P001',1,'01','','M1','',8,2,16,'盘亏','0')"));
    main().run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_pdsy"))
               + QStringLiteral(
                   "(f_pdrq,f_ckbm,f_cwbm,f_pc,f_clbm,f_zmsl,f_dj,f_zmje,f_spsl,f_spje) values('20240104','01','','','M1',10,2,20,8,16)"));

    TQueryConditions day;
    day.beginDate = day.endDate = QStringLiteral("20240104");
    // The counted quantity f_spsl is blank, not zero, because this statement selects an empty text
    // for it. The row with a book quantity of 0 is listed too.
    EXPECT_EQ(rows(BookStockQueryDef(), day,
                   {QStringLiteral("f_pdrq"), QStringLiteral("f_ckmc"), QStringLiteral("f_zmsl"), QStringLiteral("f_spsl")}),
              QStringList({"2024年01月04日|主库|10.00|", "2024年01月04日|外库|0.00|"}));
    g_sOperatorStore = QStringLiteral("01");
    EXPECT_EQ(rows(BookStockQueryDef(), day, {QStringLiteral("f_clbm")}), QStringList({"M1"}));
    g_sOperatorStore.clear();

    // P001 was keyed in on the 5th, so asking for the 4th finds nothing, even though its f_pdrq is
    // the 4th.
    EXPECT_EQ(rows(StocktakingQueryDef(day.beginDate), day, {QStringLiteral("f_djh")}), QStringList());
    TQueryConditions keyed;
    keyed.beginDate = keyed.endDate = QStringLiteral("20240105");
    keyed.categoryCode = QStringLiteral("0");
    EXPECT_EQ(rows(StocktakingQueryDef(keyed.beginDate), keyed, {QStringLiteral("f_djh"), QStringLiteral("f_pdrq")}),
              QStringList({"P001|2024-01-04"}));
    keyed.set(QStringLiteral("bz"), QStringLiteral("亏"));
    EXPECT_EQ(rows(StocktakingQueryDef(keyed.beginDate), keyed, {QStringLiteral("f_djh")}).size(), 1);

    // Counted less book: 8 - 10 = -2 and 16 - 20 = -4, so a shortage is negative.
    EXPECT_EQ(rows(StocktakingProfitLossQueryDef(day.beginDate), day,
                   {QStringLiteral("f_sysl"), QStringLiteral("f_syje"), QStringLiteral("f_pdrq")}),
              QStringList({"-2.00|-4.00|2024年01月04日"}));
}

// Goods in transit sit in one table for all periods, while payments, purchase orders, opening
// stock and opening payables are inserted into the tables of their period.
TEST_P(DetailQueryRowsTest, PurchaseSideAndOpeningRows)
{
    // Goods in transit of two periods: each row once over a range of three periods.
    for (const auto &[djh, date] : {std::pair{"F001", "20240115"}, std::pair{"F002", "20240305"}})
        main().run(
            QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values(?,'S1',?,'','',100,13,'')"),
            {QLatin1String(djh), QLatin1String(date)});
    const QStringList goods = {QStringLiteral("f_djh"), QStringLiteral("f_gysmc"), QStringLiteral("f_gjje")};
    // UNION ALL keeps duplicates, so reading tbztmx once per period would give F001 and F002 three
    // times each.
    EXPECT_EQ(rows(HalfwayQueryDef(), range(), goods), QStringList({"F001|甲供应|100.00", "F002|甲供应|100.00"}));
    EXPECT_EQ(rows(HalfwayQueryDef(), range("20240301", "20240331"), goods), QStringList({"F002|甲供应|100.00"}));

    // Payments: "红冲" lists the negative amounts, not a deleted flag "2".
    const QString fk = mv::periodTable(QStringLiteral("202402"), QStringLiteral("_fkmx"));
    for (const auto &[djh, method, amount] : {std::tuple{"P001", 0, 50.0}, std::tuple{"P002", 1, 20.0}, std::tuple{"P003", 0, -5.0}})
        main().run(QStringLiteral("insert into ") + fk
                       + QStringLiteral("(f_djh,f_djrq,f_gysbm,f_fkfs,f_fkje,f_fkzl,f_scbz) values(?,'20240210','S2',?,?,0,'0')"),
                   {QLatin1String(djh), method, amount});
    query::TQueryConditions pay = range();
    pay.coded[QStringLiteral("fkfs")] = {0, QStringLiteral("现金")};
    pay.coded[QStringLiteral("fklx")] = {0, QStringLiteral("货款")};
    // P002 has method 1 and drops out. P003 stays although its amount is negative: its deleted
    // flag is "0", and nothing in these conditions tests the sign.
    EXPECT_EQ(rows(PaymentQueryDef(), pay, {QStringLiteral("f_djh"), QStringLiteral("f_fkfs"), QStringLiteral("f_fkzl")}),
              QStringList({"P001|现金|货款", "P003|现金|货款"}));
    pay.categoryCode = QStringLiteral("2");
    EXPECT_EQ(rows(PaymentQueryDef(), pay, {QStringLiteral("f_djh")}), QStringList({"P003"}));

    // Purchase-order lines by their order date; opening stock and payables by their date.
    main().run(QStringLiteral("insert into ") + mv::periodTable(QStringLiteral("202401"), QStringLiteral("_cgddmx"))
               + QStringLiteral("(f_djh,f_dnxh,f_gysbm,f_ddrq,f_dhrq,f_ckbm,f_bmbm,f_clbm,f_rklxbm,f_cwbm,f_sl,f_dj,f_je,f_bz,f_scbz) "
                                "values('D001',1,'S1','20240120','20240201','01','','M1','','',5,2,10,'急''件','0')"));
    query::TQueryConditions order = range();
    order.set(QStringLiteral("bz"), QStringLiteral("'"));
    // The doubled quote in the insert stores 急'件, and a single typed quote has to find it, which
    // works because the value is bound and not pasted into the SQL. The order date of 20 January
    // puts D001 in the range; f_dhrq is merely shown.
    EXPECT_EQ(rows(IndentBillQueryDef(), order, {QStringLiteral("f_djh"), QStringLiteral("f_dhrq"), QStringLiteral("f_clmc")}),
              QStringList({"D001|2024-02-01|螺丝"}));
    main().run(
        QStringLiteral("insert into ") + mv::periodTable(QStringLiteral("202401"), QStringLiteral("_clkccsh"))
        + QStringLiteral(
            "(f_djh,f_dnxh,f_cshrq,f_ckbm,f_cwbm,f_clbm,f_sl,f_bzsl,f_dj,f_je) values('K001',1,'20240101','0101','','M2',3,3,4,12)"));
    g_sOperatorStore = QStringLiteral("01");
    // K001 lies in 0101, which begins with 01, so an operator of room 01 sees it under that room's
    // own name 分库, while one of room 02 sees nothing.
    EXPECT_EQ(rows(InitStockQueryDef(), range(), {QStringLiteral("f_djh"), QStringLiteral("f_cshrq"), QStringLiteral("f_ckmc")}),
              QStringList({"K001|2024.01.01|分库"}));
    g_sOperatorStore = QStringLiteral("02");
    EXPECT_EQ(rows(InitStockQueryDef(), range(), {QStringLiteral("f_djh")}), QStringList());
    g_sOperatorStore.clear();
    main().run(QStringLiteral("insert into ") + mv::periodTable(QStringLiteral("202401"), QStringLiteral("_yfzkcsh"))
               + QStringLiteral("(f_djh,f_dnxh,f_cshrq,f_bmbm,f_gysbm,f_yfje,f_scbz) values('Y001',1,'20240101','','S2',-8,'0')"));
    query::TQueryConditions red = range();
    red.categoryCode = QStringLiteral("2");
    EXPECT_EQ(rows(InitPaymentQueryDef(), red, {QStringLiteral("f_djh"), QStringLiteral("f_gysmc")}), QStringList({"Y001|乙供应"}));
}

MORVANE_DB_SUITE(DetailQueryRowsTest);

} // namespace
