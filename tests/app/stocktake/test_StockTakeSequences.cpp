// Sequences of stock-taking as a store keeper walks them, on both database kinds: the book
// drawn and drawn again, a count sheet saved and changed up and down, a material taken off it,
// the check, the adjustment in either scheme and run again, issues after the count. After every
// step the totals are what a re-posting gives from the stored rows, to the bit; after every
// adjustment that goes through, each stock of the store room at the count date is what was
// counted there, at its decimals; an adjustment that would leave a stock below zero is refused
// in its own words and changes nothing.
#include "StockTakeTestSupport.h"

#include "Database.h"
#include "fun_AfreshAccount.h"
#include "fun_CheckInventory.h"
#include "fun_DecimalKind.h"
#include "fun_InStore.h"
#include "fun_InventoryMoveProLoss.h"
#include "fun_InventorySheet.h"
#include "fun_StockSnapshot.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>

using namespace stocktest;

namespace {

const QString kDate = QStringLiteral("20230120");
const QString kStore = QStringLiteral("01");
const QString kSheet = QStringLiteral("00000001");

struct Sequence {
    const char *name;
    // Steps separated by ";": "in M Q A" (a receipt before the count date), "out M Q C" (an
    // issue after it), "book", "count M Q A" (the sheet's line of M set), "drop M" (taken off
    // the sheet), "check", "adj0" / "adj1" (either scheme; "adj1!" refused).
    const char *steps;
    bool batch = false; // batch accounting: the book and the differences by batch
    // A refused adjustment's words, where the row pins them: what it takes back and posts again
    // at one stock quoted as one change of the stock as it stands.
    const char *refusal = nullptr;
};

const Sequence kSequences[] = {
    // The count lowered after the opening took it and an issue took the rest: refused.
    {"opening_lowered_after_an_issue",
     "in 002 1 0.15; book; count 002 0.5 0.08; check; adj1; out 002 0.5 0.08; count 002 0.1 0.02; check; adj1!", false,
     "材料“材料002”的库存数量为0 小于减少数量0.4，不能自动调整库存损溢！"},
    {"opening_raised", "in 001 1 1; book; count 001 0 0; check; adj1; count 001 2 2; check; adj1"},
    {"opening_lowered", "in 001 3 0.9; book; count 001 2.5 0.75; check; adj1; count 001 0.7 0.21; check; adj1; adj1"},
    {"bills_then_opening_after_a_change", "in 001 3 0.9; book; count 001 2.5 0.75; check; adj0; count 001 2.8 0.84; check; adj1"},
    {"opening_then_bills_after_a_change", "in 001 3 0.9; book; count 001 2.5 0.75; check; adj1; count 001 2.8 0.84; check; adj0"},
    // A material counted, adjusted, taken off the sheet and counted again.
    {"row_vanishing_bills_then_opening", "count 001 0.1 0.2; count 003 0.6 0.6; check; adj0; drop 003; check; count 003 0.03 0.1; check; "
                                         "adj1"},
    {"row_vanishing_bills_twice", "count 001 0.1 0.2; count 003 0.6 0.6; check; adj0; drop 003; check; count 003 0.03 0.1; check; adj0"},
    {"row_vanishing_from_the_opening", "count 001 0.1 0.2; count 003 0.6 0.6; check; adj1; drop 003; check; adj1"},
    {"row_vanishing_adjusted_at_once", "count 001 0.1 0.2; count 003 0.6 0.6; check; adj1; drop 003; adj0"},
    // The book drawn again after each adjustment: the count date's own adjustment stays out of it.
    {"book_again_between_runs", "in 001 2 2; in 002 0.3 0.41; book; count 001 1.5 1.2; count 002 0.1 0.14; check; adj0; book; check; "
                                "adj0; book; adj1; count 001 1.7 1.36; book; check; adj1; book; adj0"},
    {"reruns_of_both_schemes", "in 001 2 2; in 002 0.3 0.41; book; count 001 1.5 1.2; check; adj0; adj0; adj1; adj0; count 002 0.2 0.3; "
                               "adj1; adj1; adj0"},
    // The count changed up and down, the scheme changing between runs.
    {"count_up_and_down", "in 001 1 0.15; in 002 0.3 0.41; book; count 001 0.5 0.08; check; adj0; count 001 1.2 0.18; check; adj1; "
                          "count 001 0.4 0.06; adj0; count 002 0.35 0.47; drop 001; check; adj1"},
    {"book_again_between_runs_with_batches",
     "in 001 2 2; in 002 0.3 0.41; book; count 001 1.5 1.2; count 002 0.1 0.14; check; adj0; book; check; adj0; book; adj1; "
     "count 001 1.7 1.36; book; check; adj1; book; adj0",
     true},
    {"row_vanishing_with_batches", "count 001 0.1 0.2; count 003 0.6 0.6; check; adj0; drop 003; check; count 003 0.03 0.1; check; adj1",
     true},
    {"opening_lowered_after_an_issue_with_batches",
     "in 002 1 0.15; book; count 002 0.5 0.08; check; adj1; out 002 0.5 0.08; count 002 0.1 0.02; check; adj1!", true},
};

class StockTakeSequences : public StockTakeTest {
protected:
    void SetUp() override
    {
        StockTakeTest::SetUp();
        g_bNegativeStock = false;
    }

    void receive(const QString &material, double quantity, double amount)
    {
        TInStoreRecords r;
        *r.Add() = inLine("R" + QString::number(++m_bills), "20230105", kStore, "", material, "", quantity, amount);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    }
    void issue(const QString &material, double quantity, double cost)
    {
        ToutStoreRecords r;
        *r.Add() = outLine("C" + QString::number(++m_bills), "20230125", kStore, "", material, "", quantity, cost);
        const TServiceResult saved = SaveOutStoreBill(MainConnection(), r, {});
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    }

    // The count sheet saved with its lines as they now are; deleted when none is left.
    void saveSheet()
    {
        const bool stored = count("select count(*) from tb202301_clpd where f_djh=? and f_scbz='0'", {kSheet}) > 0;
        const QByteArray stamp = stored ? mv::liveBillStamp(main(), "tb202301_clpd", kSheet) : QByteArray();
        if (m_counted.isEmpty()) {
            ASSERT_TRUE(DeleteSheet(MainConnection(), "202301", kSheet, kStore, stamp).ok());
            return;
        }
        TInventoryRecords lines;
        for (auto it = m_counted.cbegin(); it != m_counted.cend(); ++it) {
            TInventoryRecord *l = lines.Add();
            *l = countLine(kSheet, kDate, kStore, "", it.key(), "", it->first, it->first == 0 ? 0 : it->second / it->first);
            l->f_je = it->second;
        }
        const TServiceResult saved = SaveSheet(MainConnection(), lines, {stored, stored ? kSheet : QString(), stamp}, g_bBatch);
        ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    }

    void adjust(int scheme, bool refused)
    {
        const auto before = totals("202301");
        const QStringList lines = rows("tb202301_clsy", "*"), differences = rows("tb202301_pdsy", "*");
        const TAdjustResult r = RunStockTakeAdjustment(MainConnection(), {scheme, 20, kDate, kStore, ""});
        if (refused) {
            EXPECT_EQ(r.status, TAdjustResult::Refused) << r.message.toStdString();
            EXPECT_TRUE(r.message.endsWith("，不能自动调整库存损溢！")) << r.message.toStdString();
            if (m_refusal) {
                EXPECT_EQ(r.message, QString::fromUtf8(m_refusal));
            }
            EXPECT_EQ(totals("202301"), before) << "refused: nothing written";
            EXPECT_EQ(rows("tb202301_clsy", "*"), lines);
            EXPECT_EQ(rows("tb202301_pdsy", "*"), differences);
            return;
        }
        ASSERT_TRUE(r.status == TAdjustResult::Done || r.status == TAdjustResult::NothingToPost) << r.message.toStdString();
        expectStockIsTheCount();
    }

    // Each stock of the store room at the count date (the opening and the days up to it) is
    // what the live count lines of the date hold there, 0 where nothing is counted.
    void expectStockIsTheCount()
    {
        QMap<QString, QPair<double, double>> stock, counted;
        QSqlQuery o = main().query("select f_cwbm,f_clbm,f_qcsl,f_qcje from tb202301_clyhj where f_ckbm=?", {kStore});
        while (o.next())
            stock[o.value(0).toString() + "|" + o.value(1).toString()] = {o.value(2).toDouble(), o.value(3).toDouble()};
        QSqlQuery d = main().query(
            "select f_cwbm,f_clbm,f_rksl+f_yrsl+f_sysl+f_qtsrsl-f_cksl-f_ycsl-f_shsl-f_qtzcsl,"
            "f_rkje+f_yrje+f_syje+f_qtsrje-f_ckje-f_ycje-f_shje-f_qtzcje from tb202301_clrhj where f_ckbm=? and f_rq<=?",
            {kStore, kDate});
        while (d.next()) {
            auto &s = stock[d.value(0).toString() + "|" + d.value(1).toString()];
            s.first += d.value(2).toDouble();
            s.second += d.value(3).toDouble();
        }
        QSqlQuery c = main().query(
            "select f_cwbm,f_clbm,sum(f_sl),sum(f_je) from tb202301_clpd where f_pdrq=? and f_ckbm=? and f_scbz='0' group by f_cwbm,f_clbm",
            {kDate, kStore});
        while (c.next())
            counted[c.value(0).toString() + "|" + c.value(1).toString()] = {c.value(2).toDouble(), c.value(3).toDouble()};
        for (auto it = stock.cbegin(); it != stock.cend(); ++it) {
            const QPair<double, double> want = counted.value(it.key());
            EXPECT_EQ(RoundTo(it->first, DecimalKind::Quantity), RoundTo(want.first, DecimalKind::Quantity)) << it.key().toStdString();
            EXPECT_EQ(RoundTo(it->second, DecimalKind::Amount), RoundTo(want.second, DecimalKind::Amount)) << it.key().toStdString();
        }
    }

    // The totals as they stand equal, to the bit, what a re-posting of the period gives.
    void expectRepostChangesNothing(const QString &after)
    {
        const auto before = totals("202301");
        ASSERT_TRUE(RebuildPeriodTotals(MainConnection(), "202301", rkAll).ok());
        const auto reposted = totals("202301");
        ASSERT_EQ(before.keys(), reposted.keys()) << after.toStdString();
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(*it, reposted[it.key()]) << after.toStdString() << ": " << it.key().toStdString();
    }

    void run(const QString &step)
    {
        const QStringList w = step.split(' ', Qt::SkipEmptyParts);
        const QString &what = w[0];
        if (what == "in")
            receive(w[1], w[2].toDouble(), w[3].toDouble());
        else if (what == "out")
            issue(w[1], w[2].toDouble(), w[3].toDouble());
        else if (what == "book")
            ASSERT_TRUE(TakeBookSnapshot(MainConnection(), {kDate, kStore, "", g_sOperatorCode, g_bBatch}).ok());
        else if (what == "count" || what == "drop") {
            if (what == "count")
                m_counted[w[1]] = {w[2].toDouble(), w[3].toDouble()};
            else
                m_counted.remove(w[1]);
            saveSheet();
        } else if (what == "check")
            ASSERT_TRUE(RebuildDifferences(MainConnection(), true, kDate, "", kStore).ok());
        else
            adjust(what.startsWith("adj1") ? asOpeningStock : asProfitLossBills, what.endsWith('!'));
    }

    int m_bills = 0;
    const char *m_refusal = nullptr;
    QMap<QString, QPair<double, double>> m_counted; // material -> quantity, amount
};

TEST_P(StockTakeSequences, TotalsAreTheRepostAndEachStockTheCount)
{
    const Sequence &c = mvtest::currentRow(kSequences);
    g_bBatch = c.batch;
    m_refusal = c.refusal;
    for (const QString &step : QString(c.steps).split(';')) {
        SCOPED_TRACE(step.trimmed().toStdString());
        run(step.trimmed());
        if (HasFatalFailure())
            return;
        expectRepostChangesNothing(step.trimmed());
    }
}

MORVANE_DB_ROWS(StockTakeSequences, kSequences);

} // namespace
