// Every figure of every totals table at its decimals, on both kinds: after saves, changes,
// re-saves and deletes of each stock bill kind with fractional figures (whose sums in doubles
// are not: 0.1 + 0.2 + 0.7 is 0.9999999999999999), after a row left with a residue by an older
// release is posted to, and after the re-posting and the rebuild of the period's totals, which
// sum in the database. Each stored double must equal its own rounding, to the bit.
#include "BillTestSupport.h"

#include "fun_DecimalKind.h"
#include "fun_InStore.h"
#include "fun_PeriodTotals.h"
#include "fun_TotalsRepost.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <functional>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

class TotalsDecimals : public BillDbTest {
protected:
    // Every figure of the eight totals tables that is not at its decimals (a quantity, "…sl",
    // at the quantity's, every other figure at the amount's): "table column key: value".
    QStringList offTheirDecimals()
    {
        const QStringList keys = {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc", "f_bmbm", "f_gysbm", "f_khbm", "f_rkrq", "f_scrq", "f_bzq"};
        QStringList off;
        for (const char *suffix : {"_clrhj", "_clyhj", "_clrpc", "_clypc", "_yfrhj", "_yfyhj", "_ysrhj", "_ysyhj"}) {
            QSqlQuery q = main().query(QStringLiteral("select * from ") + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
            while (q.next()) {
                const QSqlRecord row = q.record();
                for (int c = 0; c < row.count(); ++c) {
                    const QString column = row.fieldName(c).toLower();
                    if (keys.contains(column) || row.isNull(c))
                        continue;
                    const double stored = row.value(c).toDouble();
                    const double rounded = RoundTo(stored,
                                                   column.endsWith(QLatin1String("sl")) ? DecimalKind::Quantity : DecimalKind::Amount);
                    if (std::memcmp(&stored, &rounded, sizeof stored) != 0)
                        off << QStringLiteral("%1 %2 %3/%4: %5")
                                   .arg(QString::fromLatin1(suffix), column, row.value(QStringLiteral("f_ckbm")).toString(),
                                        row.value(QStringLiteral("f_clbm")).toString(), QString::number(stored, 'g', 17));
                }
            }
        }
        return off;
    }
};

TEST_P(TotalsDecimals, EveryFigureOfEveryTotalsRowIsAtItsDecimals)
{
    g_bNegativeStock = true; // the figures, not the stock they leave
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230105", "01", "A", "001", "", 0.1, 0.01);
    *in.Add() = inLine("R1", "20230105", "01", "A", "001", "", 0.2, 0.03);
    *in.Add() = inLine("R1", "20230105", "01", "A", "001", "", 0.7, 0.11);
    *in.Add() = inLine("R1", "20230106", "01", "A", "002", "", 16, 2001.01);
    ToutStoreRecords out;
    *out.Add() = outLine("C1", "20230107", "01", "A", "002", "", 10, 1250.63);
    *out.Add() = outLine("C1", "20230107", "01", "A", "002", "", 4, 500.25);
    *out.Add() = outLine("C1", "20230107", "01", "A", "001", "", 0.3, 0.05);
    TmoveStoreRecords moves;
    *moves.Add() = moveLine("Y1", "20230108", "01", "A", "02", "", "001", "", 0.1, 0.02);
    *moves.Add() = moveLine("Y1", "20230108", "01", "A", "02", "", "001", "", 0.2, 0.03);
    TsyStoreRecords losses;
    *losses.Add() = plLine("S1", "20230109", "02", "", "001", "", -0.1, -0.01);
    *losses.Add() = plLine("S1", "20230109", "01", "A", "001", "", 0.3, 0.07);
    const TBillEditState stored{true, "R1"};

    const std::vector<std::pair<const char *, std::function<TServiceResult()>>> steps = {
        {"in-store saved", [&] { return SaveInStoreBill(MainConnection(), in, false, {}, false); }},
        {"out-store saved", [&] { return SaveOutStoreBill(MainConnection(), out, {}); }},
        {"move saved", [&] { return SaveMoveBill(MainConnection(), moves, {}); }},
        {"loss and gain saved", [&] { return SaveProfitLossBill(MainConnection(), losses, {}); }},
        {"in-store saved again unchanged", [&] { return SaveInStoreBill(MainConnection(), in, false, stored, false); }},
        {"out-store deleted",
         [&] {
             deleteBill(QStringLiteral("_clck"), QStringLiteral("C1"));
             return TServiceResult::done();
         }},
        {"in-store changed",
         [&] {
             in.GetItem(1)->f_sl = in.GetItem(1)->f_bzsl = 0.12;
             in.GetItem(3)->f_sl = in.GetItem(3)->f_bzsl = 8;
             return SaveInStoreBill(MainConnection(), in, false, stored, false);
         }},
        {"a residue an older release left, posted to",
         [&] {
             main().run(QStringLiteral("update tb202301_clyhj set f_yrsl=f_yrsl+1.11e-16,f_yrje=f_yrje+1.39e-17 where f_ckbm='02'"));
             return SaveMoveBill(MainConnection(), moves, {true, "Y1"});
         }},
        {"period re-posted",
         [&] {
             RepostStockTotals(main(), kPeriod, rkAll);
             return TServiceResult::done();
         }},
        {"period totals rebuilt from the days",
         [&] {
             RebuildMonthlyTotals(kPeriod, main());
             return TServiceResult::done();
         }},
    };
    for (const auto &[step, run] : steps) {
        SCOPED_TRACE(step);
        const TServiceResult result = run();
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(offTheirDecimals(), QStringList());
        expectOnHandMatchesRecount(QString::fromLatin1(step));
    }
    // The sums the lines add up to, as the decimals read them.
    EXPECT_EQ(pairOf("_clyhj", "rk", {"f_ckbm", "f_cwbm", "f_clbm"}, {"01", "A", "001"}), "0.92/0.15");
    EXPECT_EQ(pairOf("_clyhj", "yr", {"f_ckbm", "f_cwbm", "f_clbm"}, {"02", "", "001"}), "0.3/0.05");
}

} // namespace

MORVANE_DB_SUITE(TotalsDecimals);
