// Readable texts and values in the output of the query tests.
#pragma once

#include "AppTestSupport.h"

#include "dmd_DataModule.h"
#include "fun_DetailQueries.h"
#include "fun_SQLPublic.h"
#include "fun_SearchHelpers.h"
#include "var_GlobeUnit.h"

#include <QStringList>
#include <algorithm>

#include <QString>
#include <QVariant>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the global
// namespace beside QString; without it a failed comparison prints the string as a container of
// QChar.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// The type name goes first because two variants can read alike and still differ: the int 1 prints
// as int(1), the text "1" as QString(1).
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}

// Three periods (202401 to 202403) with archives and five in-store lines:
//   R001 2024-01-10 M1 S1 01 amount 20, remark "含50%的"; R002 2024-01-11 M2 S1 0101 20 "a_b";
//   R003 2024-02-05 M1 S2 02 3 "x'y"; R004 2024-03-02 M1 S1 01 10; R005 2024-01-12 deleted, -4.
class QueryFixtureTest : public apptest::ProgramDbTest {
protected:
    void SetUp() override
    {
        SetUpProgramDatabase(QStringLiteral("202401"), QStringLiteral("20240101"));
        if (IsSkipped() || HasFatalFailure())
            return;
        // The operator's store is a global that outlives the test, so it is kept here, emptied for
        // a known start, and put back in TearDown.
        m_oldStore = g_sOperatorStore;
        g_sOperatorStore.clear();
        // One transaction makes the two further periods' tables quickly.
        mv::Transaction tx(main());
        // Clears the period list so that the three rows inserted below are the only ones in it.
        main().run(QStringLiteral("delete from tbxtjzq"));
        const char *periods[][3] = {
            {"202401", "20240101", "20240131"}, {"202402", "20240201", "20240229"}, {"202403", "20240301", "99999999"}};
        for (const auto &p : periods) {
            // The tables of 202401 already exist after SetUpProgramDatabase; the other two periods
            // need theirs created before addArchives can fill them.
            const QString period = QLatin1String(p[0]);
            if (period != QStringLiteral("202401"))
                CreatePeriodTables(period, main());
            // The last period ends at 99999999, which compares above any real yyyymmdd date and so
            // leaves it open-ended.
            main().run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq) values(?,?,?)"),
                       {period, QLatin1String(p[1]), QLatin1String(p[2])});
            addArchives(period);
        }
        // In-store lines: number, period, date, material, supplier, store, quantity, price,
        // amount, tax rate, tax, remark, deleted flag.
        addInStore("202401", "R001", "20240110", "M1", "S1", "01", 10, 2, 20, 10, 2, "含50%的", "0");
        // "_" stands for any one character in a LIKE pattern: unescaped, a search for "a_b" would
        // also accept "axb". Store 0101 begins with the code of store 01, which tells a prefix
        // match from an exact one.
        addInStore("202401", "R002", "20240111", "M2", "S1", "0101", 5, 4, 20, 0, 0, "a_b", "0");
        addInStore("202402", "R003", "20240205", "M1", "S2", "02", 1, 3, 3, 10, 0.3, "x'y", "0");
        addInStore("202403", "R004", "20240302", "M1", "S1", "01", 10, 1, 10, 10, 1, "", "0");
        // Flagged deleted, with figures that show if it is counted: M1's January amount would be
        // 20 - 4 = 16 instead of 20.
        addInStore("202401", "R005", "20240112", "M1", "S1", "01", -2, 2, -4, 10, -0.4, "", "1");
        tx.commit();
    }
    void TearDown() override
    {
        g_sOperatorStore = m_oldStore;
        ProgramDbTest::TearDown();
    }

    // Each period has its own archive tables, so the same codes are inserted once per period. A
    // table name cannot be a bound parameter, hence the joined SQL text; the values that vary are
    // bound.
    void addArchives(const QString &period)
    {
        const QString clda = mv::periodTable(period, QStringLiteral("_clda"));
        main().run(QStringLiteral("insert into ") + clda
                       + QStringLiteral("(f_clbm,f_clmc,f_clsl,f_jldw1,f_jb,f_mj,f_cltm) values(?,?,?,?,1,1,'')"),
                   {QStringLiteral("M1"), QStringLiteral("螺丝"), 10.0, QStringLiteral("个")});
        // M2 has rate 0, as its line R002 does, while M1 has the 10 its lines carry.
        main().run(QStringLiteral("insert into ") + clda
                       + QStringLiteral("(f_clbm,f_clmc,f_clsl,f_jldw1,f_jb,f_mj,f_cltm) values(?,?,?,?,1,1,'')"),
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
    // Nothing is calculated here, so the caller keeps the figures consistent: R001 passes 10 x 2 =
    // 20 and 10 percent of it, 2. The quantity fills both f_sl and f_bzsl.
    void addInStore(const char *period, const char *djh, const char *date, const char *clbm, const char *gysbm, const char *ckbm, double sl,
                    double dj, double je, double clsl, double sj, const char *bz, const char *scbz)
    {
        main().run(QStringLiteral("insert into ") + mv::periodTable(QLatin1String(period), QStringLiteral("_clrk"))
                       + QStringLiteral("(f_djh,f_dnxh,f_rkrq,f_clbm,f_gysbm,f_ckbm,f_cwbm,f_sl,f_bzsl,f_dj,f_je,f_clsl,f_sj,f_bz,"
                                        "f_scbz,f_bmbm,f_rklxbm) values(?,1,?,?,?,?,'',?,?,?,?,?,?,?,?,'',0)"),
                   {QLatin1String(djh), QLatin1String(date), QLatin1String(clbm), QLatin1String(gysbm), QLatin1String(ckbm), sl, sl, dj, je,
                    clsl, sj, QString::fromUtf8(bz), QLatin1String(scbz)});
    }

    // The default range covers the dates of all five lines; range("20240201", "20240229") leaves
    // only R003's date inside.
    static query::TQueryConditions range(const char *begin = "20240101", const char *end = "20240331")
    {
        query::TQueryConditions c;
        c.beginDate = QLatin1String(begin);
        c.endDate = QLatin1String(end);
        c.categoryCode = QStringLiteral("0");
        c.categoryCaption = QStringLiteral("正常");
        return c;
    }
    // The rows as "a|b|..." of the fields, numbers to two decimals, sorted.
    QStringList rows(const query::TQueryDef &def, const query::TQueryConditions &conds, const QStringList &fields, bool sorted = true)
    {
        // SkipEmptyParts turns an empty answer into no periods rather than one period with an
        // empty name.
        const QStringList periods = ListPeriodsInDateRange(main(), conds.beginDate, conds.endDate)
                                        .split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const query::TQueryStatement st = query::BuildQueryStatement(def, periods, conds, main().kind());
        TDataSet ds(&main());
        ds.open(st.sql, st.values);
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList cells;
            for (const QString &f : fields) {
                const QVariant v = ds.value(f);
                bool isNum = false;
                const double d = v.toString().toDouble(&isNum);
                // Text that looks like a number stays as it is, so store "01" does not become
                // "1.00"; a real 0.3 becomes "0.30", whatever numeric type the driver returns.
                cells << (isNum && v.typeId() != QMetaType::QString ? QString::number(d, 'f', 2) : v.toString());
            }
            // Sorting compares these joined texts, not numbers, so "10.00" comes before "3.00".
            // Pass sorted as false to check the order the statement itself gives.
            out << cells.join(QLatin1Char('|'));
        }
        if (sorted)
            std::sort(out.begin(), out.end());
        return out;
    }

    QString m_oldStore;
};
