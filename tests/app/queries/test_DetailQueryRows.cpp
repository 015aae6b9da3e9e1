// The detail query statements by rows, on both database kinds: three periods of in-store,
// out-store, move and profit-and-loss lines and one count date of stock-taking rows, made
// directly in the period tables.
#include "AppTestSupport.h"
#include "QueryTestSupport.h"

#include "fun_DetailQueries.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <algorithm>

using namespace query;

namespace {

class DetailQueryRowsTest : public apptest::ProgramDbTest {
protected:
    void SetUp() override
    {
        ProgramDbTest::SetUp();
        createProgramDatabase(QStringLiteral("202401"), QStringLiteral("20240101"));
        m_oldStore = g_sOperatorStore;
        g_sOperatorStore.clear();
        // One transaction makes the two further periods' tables quickly.
        mv::Transaction tx(main());
        main().run(QStringLiteral("delete from tbxtjzq"));
        const char *periods[][3] = {{"202401", "20240101", "20240131"}, {"202402", "20240201", "20240229"},
                                    {"202403", "20240301", "99999999"}};
        for (const auto &p : periods) {
            const QString period = QLatin1String(p[0]);
            if (period != QStringLiteral("202401"))
                CreatePeriodTables(period, main());
            main().run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values(?,?,?)"),
                       {period, QLatin1String(p[1]), QLatin1String(p[2])});
            addArchives(period);
        }
        // In-store lines: number, period, date, material, supplier, store, quantity, price,
        // amount, tax rate, tax, remark, deleted flag.
        addInStore("202401", "R001", "20240110", "M1", "S1", "01", 10, 2, 20, 10, 2, "含50%的", "0");
        addInStore("202401", "R002", "20240111", "M2", "S1", "0101", 5, 4, 20, 0, 0, "a_b", "0");
        addInStore("202402", "R003", "20240205", "M1", "S2", "02", 1, 3, 3, 10, 0.3, "x'y", "0");
        addInStore("202403", "R004", "20240302", "M1", "S1", "01", 10, 1, 10, 10, 1, "", "0");
        addInStore("202401", "R005", "20240112", "M1", "S1", "01", -2, 2, -4, 10, -0.4, "", "1");
        tx.commit();
    }
    void TearDown() override
    {
        g_sOperatorStore = m_oldStore;
        ProgramDbTest::TearDown();
    }

    void addArchives(const QString &period)
    {
        const QString clda = mv::periodTable(period, QStringLiteral("_clda"));
        main().run(QStringLiteral("insert into ") + clda + QStringLiteral("(f_clbm,f_clmc,f_clsl,f_jldw1,f_jb,f_mj,f_cltm) values(?,?,?,?,1,1,'')"),
                   {QStringLiteral("M1"), QStringLiteral("螺丝"), 10.0, QStringLiteral("个")});
        main().run(QStringLiteral("insert into ") + clda + QStringLiteral("(f_clbm,f_clmc,f_clsl,f_jldw1,f_jb,f_mj,f_cltm) values(?,?,?,?,1,1,'')"),
                   {QStringLiteral("M2"), QStringLiteral("机油"), 0.0, QStringLiteral("桶")});
        for (const auto &[code, name] : {std::pair{"S1", "甲供应"}, std::pair{"S2", "乙供应"}})
            main().run(QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_gysda"))
                           + QStringLiteral("(f_gysbm,f_gysmc,f_jb) values(?,?,1)"),
                       {QLatin1String(code), QString::fromUtf8(name)});
        for (const auto &[code, name] : {std::pair{"01", "主库"}, std::pair{"0101", "分库"}, std::pair{"02", "外库"}})
            main().run(QStringLiteral("insert into ") + mv::periodTable(period, QStringLiteral("_ckda"))
                           + QStringLiteral("(f_ckbm,f_ckmc) values(?,?)"),
                       {QLatin1String(code), QString::fromUtf8(name)});
    }
    void addInStore(const char *period, const char *djh, const char *date, const char *clbm, const char *gysbm,
                    const char *ckbm, double sl, double dj, double je, double clsl, double sj, const char *bz,
                    const char *scbz)
    {
        main().run(QStringLiteral("insert into ") + mv::periodTable(QLatin1String(period), QStringLiteral("_clrk"))
                       + QStringLiteral("(f_djh,f_dnxh,f_rkrq,f_clbm,f_gysbm,f_ckbm,f_cwbm,f_sl,f_bzsl,f_dj,f_je,f_clsl,f_sj,f_bz,"
                                        "f_scbz,f_bmbm,f_rklxbm) values(?,1,?,?,?,?,'',?,?,?,?,?,?,?,?,'',0)"),
                   {QLatin1String(djh), QLatin1String(date), QLatin1String(clbm), QLatin1String(gysbm), QLatin1String(ckbm),
                    sl, sl, dj, je, clsl, sj, QString::fromUtf8(bz), QLatin1String(scbz)});
    }

    static TQueryConditions range(const char *begin = "20240101", const char *end = "20240331")
    {
        TQueryConditions c;
        c.beginDate = QLatin1String(begin);
        c.endDate = QLatin1String(end);
        c.categoryCode = QStringLiteral("0");
        c.categoryCaption = QStringLiteral("正常");
        return c;
    }
    // The rows as "a|b|..." of the fields, numbers to two decimals, sorted.
    QStringList rows(const TQueryDef &def, const TQueryConditions &conds, const QStringList &fields, bool sorted = true)
    {
        const QStringList periods = ListPeriodsInDateRange(conds.beginDate, conds.endDate).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const TQueryStatement st = BuildQueryStatement(def, periods, conds, main().kind());
        TDataSet ds(&main());
        ds.open(st.sql, st.values);
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cells;
            for (const QString &f : fields) {
                const QVariant v = ds.value(f);
                bool isNum = false;
                const double d = v.toString().toDouble(&isNum);
                cells << (isNum && v.typeId() != QMetaType::QString ? QString::number(d, 'f', 2) : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        if (sorted)
            std::sort(out.begin(), out.end());
        return out;
    }

    QString m_oldStore;
};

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
        {"bz", "%", {"R001"}},        // "%" and "_" are no wildcards, "'" no quote
        {"bz", "_", {"R002"}},
        {"bz", "'", {"R003"}},
        {"bz", "50%的", {"R001"}},
        {"ckbm", "0101,02", {"R002", "R003"}},
        {"ckbm", "01|01", {"R001", "R002", "R004"}},
        {"clmc", "螺", {"R001", "R003", "R004"}},
        {"gysbm", "s2", {"R003"}},    // codes compare without regard to case
        {"ggxh", "%", {}},
    };
    for (const Case &c : cases) {
        TQueryConditions conds = range();
        conds.set(QLatin1String(c.key), QString::fromUtf8(c.value));
        EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), c.bills) << c.key << " " << c.value;
    }

    // "作废" the deleted lines, "红冲" the negative amounts whatever their flag.
    TQueryConditions conds = range();
    conds.categoryCode = QStringLiteral("2");
    EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), QStringList({"R005"}));
    conds.categoryCode = QStringLiteral("1");
    EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), QStringList({"R005"}));

    // An operator bound to store room 01 sees 01 and the rooms under it.
    g_sOperatorStore = QStringLiteral("01");
    EXPECT_EQ(rows(InStoreQueryDef(psNone), range(), {QStringLiteral("f_djh")}), QStringList({"R001", "R002", "R004"}));
    conds = range();
    conds.set(QStringLiteral("ckbm"), QStringLiteral("02"));
    EXPECT_EQ(rows(InStoreQueryDef(psNone), conds, {QStringLiteral("f_djh")}), QStringList({"R001", "R002", "R004"}));
}

TEST_P(DetailQueryRowsTest, InStoreSummariesSumAcrossPeriodsOnce)
{
    const QStringList f = {QStringLiteral("f_gysmc"), QStringLiteral("f_sl"), QStringLiteral("f_je"), QStringLiteral("f_sj")};
    EXPECT_EQ(rows(InStoreQueryDef(psSupplier), range(), f, false),
              QStringList({"乙供应|1.00|3.00|0.30", "甲供应|25.00|50.00|3.00"}));
    const QStringList p = {QStringLiteral("f_gysmc"), QStringLiteral("f_clmc"), QStringLiteral("f_sl"), QStringLiteral("f_dj"),
                           QStringLiteral("f_hsje")};
    EXPECT_EQ(rows(InStoreQueryDef(psSupplierProduct), range(), p),
              QStringList({"乙供应|螺丝|1.00|3.00|3.30", "甲供应|机油|5.00|4.00|20.00", "甲供应|螺丝|20.00|1.50|33.00"}));
    // The sort preset: by supplier name, then material name.
    EXPECT_EQ(rows(InStoreQueryDef(psSort), range(), {QStringLiteral("f_djh")}, false).size(), 4);

    // A summary with a condition on an archive its shape does not join is refused.
    TQueryConditions conds = range();
    conds.set(QStringLiteral("clmc"), QStringLiteral("螺"));
    EXPECT_THROW(rows(InStoreQueryDef(psSupplier), conds, f), mv::DbError);
}

TEST_P(DetailQueryRowsTest, OutStoreMoveAndProfitLossRows)
{
    const QString ck = mv::periodTable(QStringLiteral("202402"), QStringLiteral("_clck"));
    main().run(QStringLiteral("insert into ") + ck
                   + QStringLiteral("(f_djh,f_dnxh,f_ckrq,f_clbm,f_ckbm,f_sl,f_bzsl,f_dj,f_cb,f_scbz,f_xmbm,f_clybm,f_cklxbm,f_bmbm,f_cwbm) "
                                    "values('C001',1,'20240210','M1','01',2,2,5,10,'0','P1','Y1',1,'','')"));
    main().run(QStringLiteral("insert into ") + ck
                   + QStringLiteral("(f_djh,f_dnxh,f_ckrq,f_clbm,f_ckbm,f_sl,f_bzsl,f_dj,f_cb,f_scbz,f_xmbm,f_clybm,f_cklxbm,f_bmbm,f_cwbm) "
                                    "values('C002',1,'20240211','M2','01',1,1,3,3,'0','P10','Y2',1,'','')"));
    TQueryConditions conds = range();
    const QStringList f = {QStringLiteral("f_djh"), QStringLiteral("f_dj"), QStringLiteral("f_cb")};
    EXPECT_EQ(rows(OutStoreQueryDef(false), conds, f), QStringList({"C001|5.00|10.00", "C002|3.00|3.00"}));
    EXPECT_EQ(rows(OutStoreQueryDef(true), conds, f), QStringList({"C001|5.50|11.00", "C002|3.00|3.00"}));
    conds.set(QStringLiteral("xmbm"), QStringLiteral("P1"));
    EXPECT_EQ(rows(OutStoreQueryDef(false), conds, {QStringLiteral("f_djh")}), QStringList({"C001"}));
    conds = range();
    conds.set(QStringLiteral("ywybm"), QStringLiteral("Y1,Y2"));
    EXPECT_EQ(rows(OutStoreQueryDef(false), conds, {QStringLiteral("f_djh")}).size(), 2);

    main().run(QStringLiteral("insert into ") + mv::periodTable(QStringLiteral("202403"), QStringLiteral("_clyk"))
               + QStringLiteral("(f_djh,f_dnxh,f_ykrq,f_clbm,f_ycck,f_yrck,f_yccw,f_yrcw,f_sl,f_bzsl,f_dj,f_je,f_scbz) "
                                "values('Y001',1,'20240303','M1','01','02','','',1,1,2,2,'0')"));
    EXPECT_EQ(rows(MoveStoreQueryDef(true), range(), {QStringLiteral("f_djh"), QStringLiteral("f_ycckmc"), QStringLiteral("f_yrckmc"), QStringLiteral("f_je")}),
              QStringList({"Y001|主库|外库|2.20"}));

    const QString sy = mv::periodTable(QStringLiteral("202401"), QStringLiteral("_clsy"));
    for (const auto &[djh, type] : {std::pair{"L001", 1}, std::pair{"L002", 9}})
        main().run(QStringLiteral("insert into ") + sy
                       + QStringLiteral("(f_djh,f_dnxh,f_syrq,f_clbm,f_ckbm,f_sylx,f_sl,f_bzsl,f_dj,f_je,f_scbz,f_cwbm) values(?,1,'20240120','M1','01',?,-1,-1,2,-2,'0','')"),
                   {QLatin1String(djh), type});
    conds = range();
    EXPECT_EQ(rows(ProfitAndLossQueryDef(false), conds, {QStringLiteral("f_djh")}), QStringList({"L001", "L002"}));
    conds.typeName = QStringLiteral("盘点转损溢");
    conds.typeCode = 9;
    EXPECT_EQ(rows(ProfitAndLossQueryDef(false), conds, {QStringLiteral("f_djh")}), QStringList({"L002"}));
}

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
               + QStringLiteral("(f_pdrq,f_ckbm,f_cwbm,f_pc,f_clbm,f_zmsl,f_dj,f_zmje,f_spsl,f_spje) values('20240104','01','','','M1',10,2,20,8,16)"));

    TQueryConditions day;
    day.beginDate = day.endDate = QStringLiteral("20240104");
    EXPECT_EQ(rows(BookStockQueryDef(), day, {QStringLiteral("f_pdrq"), QStringLiteral("f_ckmc"), QStringLiteral("f_zmsl"), QStringLiteral("f_spsl")}),
              QStringList({"2024年01月04日|主库|10.00|", "2024年01月04日|外库|0.00|"}));
    g_sOperatorStore = QStringLiteral("01");
    EXPECT_EQ(rows(BookStockQueryDef(), day, {QStringLiteral("f_clbm")}), QStringList({"M1"}));
    g_sOperatorStore.clear();

    EXPECT_EQ(rows(StocktakingQueryDef(day.beginDate), day, {QStringLiteral("f_djh")}), QStringList());
    TQueryConditions keyed;
    keyed.beginDate = keyed.endDate = QStringLiteral("20240105");
    keyed.categoryCode = QStringLiteral("0");
    EXPECT_EQ(rows(StocktakingQueryDef(keyed.beginDate), keyed, {QStringLiteral("f_djh"), QStringLiteral("f_pdrq")}),
              QStringList({"P001|2024-01-04"}));
    keyed.set(QStringLiteral("bz"), QStringLiteral("亏"));
    EXPECT_EQ(rows(StocktakingQueryDef(keyed.beginDate), keyed, {QStringLiteral("f_djh")}).size(), 1);

    EXPECT_EQ(rows(StocktakingProfitLossQueryDef(day.beginDate), day, {QStringLiteral("f_sysl"), QStringLiteral("f_syje"), QStringLiteral("f_pdrq")}),
              QStringList({"-2.00|-4.00|2024年01月04日"}));
}

MORVANE_DB_SUITE(DetailQueryRowsTest);

} // namespace
