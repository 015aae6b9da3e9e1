// The statistics searches agree with the bills, on both database kinds: after a random run of
// saves, changes and deletes of the four bill kinds over three periods, the in, out and
// stock statistics give for any range each key's opening, movements and closing as recounted
// from the opening stock and the live lines; the stock on hand query closes as they do; the
// stock warnings and the shelf-life warning see the recounted stock of the current period;
// the requisition statistics total the live out-store lines, with and without tax. No work
// table is left after a search, and condition texts match as typed.
#include "BillTestSupport.h"
#include "FixedValues.h"

#include "fun_BillBrowse.h"
#include "fun_CarryOver.h"
#include "fun_InStore.h"
#include "fun_StockGoodsInit.h"
#include "fun_StockStat.h"
#include "fun_StockWarnings.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <cmath>

using billtest::BillDbTest;
using namespace stats;

namespace {

// One recounted figure set of a key.
struct Figures {
    // Signed sum of the movements dated before the range: index 0 is the quantity, index 1 the
    // amount. It goes below zero when more went out than came in.
    double qc[2] = {0, 0};       // opening quantity, amount
    // Sums are kept as magnitudes for both directions, so 3 pieces issued add 3 to "f_cksl".
    // Whoever combines them has to take the sign from the column's prefix, as the second pass of
    // recount() does.
    QMap<QString, double> moves; // "f_rksl" ... of the range
    double closing[2] = {0, 0};
};

// A movement of one key on one day; the opening stock has the day "".
struct Movement {
    // The date is eight digits, so comparing the texts compares the days, and the empty opening
    // date sorts before any of them. The pair is the two-letter part of the statistics columns:
    // "rk" leads to f_rksl and f_rkje.
    QString date, store, position, material, batch, pair;
    double quantity, amount;
};

// Both lists are walked by the same index: entry p of kPeriodEnds is the last day of entry p of
// kPeriods.
const QStringList kPeriods = {QStringLiteral("202301"), QStringLiteral("202302"), QStringLiteral("202303")};
const QStringList kPeriodEnds = {QStringLiteral("20230131"), QStringLiteral("20230228"), QStringLiteral("20230331")};

// Fixture for a small stock whose bills are made by the application's own save functions. The
// expected figures are recounted from the opening and bill tables rather than from the drawn
// values, so a refused save needs no bookkeeping beyond the list of live numbers.
class StatSearches : public BillDbTest {
protected:
    // The fixed seed makes a failing run repeatable. Each test gets a fresh fixture object, so the
    // sequence starts again and does not depend on which tests ran before.
    QRandomGenerator rng{2718};
    // Counts on through all three periods and also past refused saves, so a bill number is never
    // given to a second new bill.
    int next = 1;
    // The live bills of the current period per kind (0 in, 1 out, 2 move, 3 profit and loss).
    QStringList live[4];

    void SetUp() override
    {
        // A fatal failure or a skip in the base only leaves the base's own SetUp, so it has to be
        // asked for here before the connection is used.
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The random issues, moves and losses are drawn without looking at the stock on hand, so a
        // key may well go below zero.
        g_bNegativeStock = true;
        // A store room set here narrows the searches to that room, and as a global it could still
        // hold a value from an earlier test.
        g_sOperatorStore.clear();
        main().run(QStringLiteral("update tbxtjzq set f_qsrq = '20230101' where f_jzq = '202301'"));
        // The requisition check works with 13 for 001 and 6 for 003 as tax rates in per cent, and
        // with 17 for 002, which is left as the base data has it. Changing a rate here means
        // changing the rate map there.
        main().run(QStringLiteral("update tb202301_clda set f_clsl = 13, f_clhh = 'H1' where f_clbm = '001'"));
        main().run(QStringLiteral("update tb202301_clda set f_clsl = 6, f_clhh = 'H2' where f_clbm = '003'"));
        // The second name contains "%" and "_" as plain characters, which the condition test needs
        // to tell literal matching from wildcards.
        main().run(QStringLiteral("insert into tb202301_xmcbda(f_xmbm,f_xmmc) values('X1','大修项目'),('X2','100%_项目')"));
        QList<TOpeningStockLine> opening;
        int n = 0;
        for (const char *m : {"001", "002", "003"}) {
            TOpeningStockLine l;
            l.lineNo = ++n;
            l.openingDate = QStringLiteral("20230101");
            l.store = QStringLiteral("01");
            l.position = QStringLiteral("A");
            l.material = QString::fromLatin1(m);
            l.batch = QStringLiteral("P1");
            l.quantity = QStringLiteral("50");
            l.price = QStringLiteral("10");
            // Deliberately not 50 x 10 = 500: a statistic that worked out the amount from quantity
            // and price would be 0.05 off and fail.
            l.amount = QStringLiteral("500.05");
            l.inDate = QStringLiteral("20230101");
            // With 90 days of shelf life this expires on 2023-03-01: 31 days of December, 31 of
            // January and 28 of February. The shelf-life tests count from that day, so date and
            // shelf life must change together with them.
            l.productionDate = QStringLiteral("20221201");
            l.shelfLife = QStringLiteral("90");
            l.maker = QStringLiteral("ADMIN");
            opening.append(l);
        }
        // Without the opening stock no figure below would hold; a fatal failure here keeps the
        // test body from running.
        ASSERT_EQ(SaveOpeningStock(MainConnection(), billtest::kPeriod, QStringLiteral("Q1"), opening, true).status, TServiceResult::Done);
    }

    QString day(int period)
    {
        // bounded(last) gives 0 to last - 1, so the day runs from 1 to the last day of the month.
        // The leading zero, as in "20230207", keeps the order of texts the same as the order of
        // days.
        const int last = kPeriodEnds[period].right(2).toInt();
        return kPeriodEnds[period].left(6) + QString::number(1 + int(rng.bounded(last))).rightJustified(2, QLatin1Char('0'));
    }
    // The list must hold at least one entry. randomRun() therefore picks from a live list only
    // after finding it not empty.
    QString pick(const QStringList &from) { return from[int(rng.bounded(int(from.size())))]; }
    // Whole cents from 0.00 to 100.00: a draw of 1234.56 is rounded to 1235 and becomes 12.35. It
    // is independent of the quantity, so unit costs vary widely and some saves are refused for the
    // value they would leave.
    double amount() { return std::round(rng.bounded(10000.0)) / 100; }
    // Whole pieces from 1 to 9, never zero; a loss gets its minus sign in saveRandom().
    double quantity() { return 1 + int(rng.bounded(9)); }

    // Builds one bill of the given kind with one to three lines that share number and date. An
    // empty edit state saves a new bill, {true, number} replaces the lines of an existing one. The
    // kind has the same numbering as live and as the kinds array in randomRun().
    TServiceResult saveRandom(int kind, int period, const TBillEditState &edit, const QString &number)
    {
        const QStringList stores = {QStringLiteral("01"), QStringLiteral("02")};
        // The empty position is a stock key of its own, so "01||001" and "01|A|001" must be kept
        // apart by the statistics.
        const QStringList positions = {QStringLiteral("A"), QString()};
        const QStringList materials = {QStringLiteral("001"), QStringLiteral("002"), QStringLiteral("003")};
        const QStringList batches = {QStringLiteral("P1"), QStringLiteral("P2")};
        const int lines = 1 + int(rng.bounded(3));
        const QString date = day(period);
        switch (kind) {
        case 0: {
            TInStoreRecords r;
            for (int i = 0; i < lines; ++i)
                *r.Add() = inLine(number, date, pick(stores), pick(positions), pick(materials), pick(batches), quantity(), amount());
            return SaveInStoreBill(MainConnection(), r, false, edit, false);
        }
        case 1: {
            ToutStoreRecords r;
            for (int i = 0; i < lines; ++i) {
                ToutStoreRecord l = outLine(number, date, pick(stores), pick(positions), pick(materials), pick(batches), quantity(),
                                            amount());
                l.f_bmbm = pick({QStringLiteral("01"), QStringLiteral("02")});
                // About a third of the lines get no cost item, which gives the requisition
                // statistics a group with an empty code beside X1 and X2.
                l.f_xmbm = pick({QString(), QStringLiteral("X1"), QStringLiteral("X2")});
                *r.Add() = l;
            }
            return SaveOutStoreBill(MainConnection(), r, edit);
        }
        case 2: {
            // Both ends are drawn separately and may name the same store room and position. The
            // recount then gets an in and an out movement on one key, which show up in the
            // movement columns but cancel in the closing.
            TmoveStoreRecords r;
            for (int i = 0; i < lines; ++i)
                *r.Add() = moveLine(number, date, pick(stores), pick(positions), pick(stores), pick(positions), pick(materials),
                                    pick(batches), quantity(), amount());
            return SaveMoveBill(MainConnection(), r, edit);
        }
        default: {
            TsyStoreRecords r;
            for (int i = 0; i < lines; ++i) {
                // One sign serves both figures, so a line is a surplus or a loss as a whole and
                // never gains quantity while losing value.
                const double sign = rng.bounded(2) ? 1 : -1;
                *r.Add() = plLine(number, date, pick(stores), pick(positions), pick(materials), pick(batches), sign * quantity(),
                                  sign * amount());
            }
            return SaveProfitLossBill(MainConnection(), r, edit);
        }
        }
    }

    // Saves, changes and deletes in each period, carrying over between them.
    void randomRun(int stepsPerPeriod)
    {
        // The order must match the kind numbers of live and saveRandom(), because one index
        // selects all three.
        const TBillKind kinds[4] = {bkInStore, bkOutStore, bkMove, bkProfitLoss};
        for (int p = 0; p < 3; ++p) {
            // Bills of a period that has been carried over are left alone from here on: changes
            // and deletes go to the current period only.
            for (QStringList &l : live)
                l.clear();
            for (int step = 0; step < stepsPerPeriod; ++step) {
                const int kind = int(rng.bounded(4));
                // With no live bill of the kind only a new one is possible. Otherwise 0 and 1 save
                // a new bill, 2 changes one and 3 deletes one, so half of the steps add bills and
                // the stock tables fill up.
                const int what = live[kind].isEmpty() ? 0 : int(rng.bounded(4));
                // A random cost may leave a stock a value against its quantity: such a save or
                // delete is refused and writes nothing.
                if (what <= 1) {
                    const QString number = QString::number(next++).rightJustified(8, QLatin1Char('0'));
                    const TServiceResult saved = saveRandom(kind, p, {}, number);
                    // A fatal assertion ends only this function, not the test. Callers have to ask
                    // HasFatalFailure() after randomRun() before they go on.
                    ASSERT_TRUE(saved.ok() || billtest::RefusedForValue(saved)) << saved.message.toStdString();
                    if (saved.ok())
                        live[kind] << number;
                } else if (what == 2) {
                    const QString number = pick(live[kind]);
                    // The bill keeps its number, so the live list is right whether the change was
                    // saved or refused.
                    const TServiceResult saved = saveRandom(kind, p, {true, number}, number);
                    ASSERT_TRUE(saved.ok() || billtest::RefusedForValue(saved)) << saved.message.toStdString();
                } else {
                    const QString number = pick(live[kind]);
                    const TServiceResult removed = DeleteBrowsedBill(MainConnection(), kinds[kind], g_sCurPeriod, number, g_sOperatorCode);
                    ASSERT_TRUE(removed.ok() || billtest::RefusedForValue(removed)) << removed.message.toStdString();
                    if (removed.ok())
                        live[kind].removeAll(number);
                }
            }
            // Only the first two periods are carried over. The run ends with 202303 as the current
            // period, and the checks after it read the tb202303 tables directly.
            if (p < 2) {
                const TCarryResult r = CarryOverPeriod(MainConnection(), kPeriods[p], kPeriods[p + 1], kPeriodEnds[p]);
                ASSERT_TRUE(r.ok) << r.error.toStdString();
                ASSERT_EQ(g_sCurPeriod, kPeriods[p + 1]);
            }
        }
    }

    // Every movement of the opening stock and the live lines of the three periods.
    QList<Movement> movements()
    {
        QList<Movement> m;
        // Only the first period's opening is read. The later periods' openings are results of the
        // carry-over, so leaving them out lets the recount check the carry-over too instead of
        // repeating its figures.
        QSqlQuery q = main().query(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_je from tb202301_clkccsh"));
        while (q.next())
            m.append({QString(), q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                      QStringLiteral("qc"), q.value(4).toDouble(), q.value(5).toDouble()});
        for (const QString &p : kPeriods) {
            // Puts the period into the table name and hands the rows to the callback one at a
            // time. The column numbers used in the callbacks follow the order of their select
            // lists, so the two must be changed together.
            auto rows = [&](const QString &sql, const std::function<void(QSqlQuery &)> &take) {
                QSqlQuery r = main().query(sql.arg(p));
                while (r.next())
                    take(r);
            };
            rows(QStringLiteral("select f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je from tb%1_clrk where f_scbz='0'"), [&](QSqlQuery &r) {
                m.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                          QStringLiteral("rk"), r.value(5).toDouble(), r.value(6).toDouble()});
            });
            // An out-store line counts with its cost f_cb, where the other kinds take f_je.
            rows(QStringLiteral("select f_ckrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_cb from tb%1_clck where f_scbz='0'"), [&](QSqlQuery &r) {
                m.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                          QStringLiteral("ck"), r.value(5).toDouble(), r.value(6).toDouble()});
            });
            rows(QStringLiteral("select f_ykrq,f_yrck,f_yrcw,f_ycck,f_yccw,f_clbm,f_pc,f_bzsl,f_je from tb%1_clyk where f_scbz='0'"),
                 [&](QSqlQuery &r) {
                     // One move line becomes two movements with the same quantity and amount: "yr"
                     // at the receiving end, columns 1 and 2, and "yc" at the giving end, columns
                     // 3 and 4. Over all keys together a move changes nothing.
                     m.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(5).toString(),
                               r.value(6).toString(), QStringLiteral("yr"), r.value(7).toDouble(), r.value(8).toDouble()});
                     m.append({r.value(0).toString(), r.value(3).toString(), r.value(4).toString(), r.value(5).toString(),
                               r.value(6).toString(), QStringLiteral("yc"), r.value(7).toDouble(), r.value(8).toDouble()});
                 });
            rows(QStringLiteral("select f_syrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je from tb%1_clsy where f_scbz='0'"), [&](QSqlQuery &r) {
                const double q = r.value(5).toDouble(), a = r.value(6).toDouble();
                // A loss is stored with minus signs but has a column pair of its own in the
                // statistics, so it is turned positive: -3 pieces at -12.50 become "sh" with 3 and
                // 12.50, while a surplus stays as it is.
                const bool surplus = IsSurplusLine(q, a);
                m.append({r.value(0).toString(), r.value(1).toString(), r.value(2).toString(), r.value(3).toString(), r.value(4).toString(),
                          surplus ? QStringLiteral("sy") : QStringLiteral("sh"), surplus ? q : -q, surplus ? a : -a});
            });
        }
        return m;
    }

    // Recounted figures by "store|position|material" (and "|batch" when byBatch) for [b, e].
    QMap<QString, Figures> recount(const QList<Movement> &all, const QString &b, const QString &e, bool byBatch)
    {
        QMap<QString, Figures> result;
        for (const Movement &m : all) {
            QString key = m.store + QLatin1Char('|') + m.position + QLatin1Char('|') + m.material;
            if (byBatch)
                key += QLatin1Char('|') + m.batch;
            // The entry is made before the date is looked at, so a key that moves only after the
            // range also appears, with zero figures. Comparisons with the searches have to allow
            // for such keys.
            Figures &f = result[key];
            const bool incoming = m.pair == QLatin1String("qc") || m.pair == QLatin1String("rk") || m.pair == QLatin1String("yr")
                                  || m.pair == QLatin1String("sy");
            const double sign = incoming ? 1 : -1;
            // The begin date belongs to the range: a movement on that very day is a movement, one
            // of the day before is part of the opening. The opening stock's empty date falls here
            // for any begin date.
            if (m.date < b) {
                f.qc[0] += sign * m.quantity;
                f.qc[1] += sign * m.amount;
            } else if (m.date <= e) {
                f.moves[QStringLiteral("f_") + m.pair + QStringLiteral("sl")] += m.quantity;
                f.moves[QStringLiteral("f_") + m.pair + QStringLiteral("je")] += m.amount;
            } else
                continue;
            f.closing[0] += sign * m.quantity;
            f.closing[1] += sign * m.amount;
        }
        // Closing includes the opening.
        for (Figures &f : result) {
            // Works the closing out as opening plus incoming less outgoing, for quantity and
            // amount alike: an opening of 50 with f_rksl 5 and f_cksl 3 closes at 52.
            double q = f.qc[0], a = f.qc[1];
            for (auto it = f.moves.begin(); it != f.moves.end(); ++it) {
                // Three prefixes are enough, since "qc" never gets into moves: its empty date puts
                // it in the opening.
                const bool in = it.key().startsWith(QLatin1String("f_rk")) || it.key().startsWith(QLatin1String("f_yr"))
                                || it.key().startsWith(QLatin1String("f_sy"));
                (it.key().endsWith(QLatin1String("sl")) ? q : a) += (in ? 1 : -1) * it.value();
            }
            f.closing[0] = q;
            f.closing[1] = a;
        }
        return result;
    }

    static QString rowKey(const TStatRows &r, int i, bool byBatch)
    {
        // Has to build the text just as recount() does, in the same order and with the same
        // separator, or no row would find its expected figures.
        QString k = r.text(i, "f_ckbm") + QLatin1Char('|') + r.text(i, "f_cwbm") + QLatin1Char('|') + r.text(i, "f_clbm");
        if (byBatch)
            k += QLatin1Char('|') + r.text(i, "f_pc");
        return k;
    }

    void expectNoWorkTable(const QString &workBase, const QString &suffix)
    {
        // With an empty base the probe would ask for a table named by the suffix alone, which is
        // missing anyway, and the check would pass without proving a thing.
        ASSERT_FALSE(workBase.isEmpty());
        EXPECT_FALSE(main().inTransaction());
        // The select is expected to fail, because the table it names should no longer exist;
        // success means that the search left it behind.
        EXPECT_FALSE(main().execIgnoringErrors(QStringLiteral("select count(*) from ") + workBase + suffix))
            << (workBase + suffix).toStdString();
    }

    TStatRows stockRange(const QString &b, const QString &e, TStockGrain grain, const TStockRangeConditions &extra = {})
    {
        // The two dates always replace those in extra, so callers fill in only the other
        // conditions.
        TStockRangeConditions c = extra;
        c.beginDate = b;
        c.endDate = e;
        return SearchStockRange(main(), c, grain, g_sCurPeriod, MakeWorkBase(g_sOperatorCode, QStringLiteral("20230101000000")));
    }
};

TEST_P(StatSearches, RandomBillRunsAgreeWithEveryStatistic)
{
    randomRun(10);
    if (HasFatalFailure())
        return;
    const QList<Movement> all = movements();

    // In, out and stock statistics and stock on hand over random ranges.
    for (int round = 0; round < 6; ++round) {
        QString b = QStringLiteral("202301") + QString::number(1 + int(rng.bounded(31))).rightJustified(2, QLatin1Char('0'));
        // The end day stops at 28 so that it exists in February as well.
        QString e = kPeriodEnds[int(rng.bounded(3))].left(6)
                    + QString::number(1 + int(rng.bounded(28))).rightJustified(2, QLatin1Char('0'));
        if (round == 0)
            b = QStringLiteral("20230201"), e = QStringLiteral("20230331"); // the opening from a later period
        // The begin is always in January, so the two can only be the wrong way round when the end
        // falls there too, as with the 25th and the 10th.
        if (b > e)
            std::swap(b, e);
        const std::string where = (b + QStringLiteral("..") + e).toStdString();
        const QMap<QString, Figures> expected = recount(all, b, e, false);
        const TStatRows jcc = stockRange(b, e, TStockGrain::Material);
        expectNoWorkTable(jcc.workBase, QStringLiteral("_kcrhj"));
        ASSERT_FALSE(jcc.rows.isEmpty()) << where;
        QSet<QString> seen;
        for (int i = 0; i < jcc.rows.size(); ++i) {
            const QString key = rowKey(jcc, i, false);
            seen.insert(key);
            // A key the recount does not know yields zero figures, so a surplus row with any
            // quantity or amount fails below.
            const Figures f = expected.value(key);
            const std::string at = where + " " + key.toStdString();
            EXPECT_NEAR(jcc.number(i, "f_qcsl"), f.qc[0], 1e-6) << at;
            EXPECT_NEAR(jcc.number(i, "f_qcje"), f.qc[1], 1e-6) << at;
            for (const QString &m : MovementColumns())
                EXPECT_NEAR(jcc.number(i, m), f.moves.value(m), 1e-6) << at << " " << m.toStdString();
            EXPECT_NEAR(jcc.number(i, "f_qmsl"), f.closing[0], 1e-6) << at;
            EXPECT_NEAR(jcc.number(i, "f_qmje"), f.closing[1], 1e-6) << at;
            const double q = f.closing[0];
            // The unit cost is the closing amount by the closing quantity, 500.05 / 50 = 10.001
            // for an untouched opening line. Below 0.0001 pieces the cost is given as 0, which
            // also avoids the division by zero.
            EXPECT_NEAR(jcc.number(i, "f_cbdj"), std::fabs(q) < 0.0001 ? 0 : f.closing[1] / q, 1e-6) << at;
        }
        // The loop above only proves the rows that were returned. This one looks for missing rows,
        // and excuses a key with neither a closing nor a movement in the range, such as one that
        // first moves after it.
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            if (std::fabs(it->closing[0]) > 1e-9 || std::fabs(it->closing[1]) > 1e-9 || !it->moves.isEmpty()) {
                EXPECT_TRUE(seen.contains(it.key())) << where << " missing " << it.key().toStdString();
            }
        }

        // The stock on hand query closes as the statistics do, by key and summed over batches.
        for (TStockGrain grain : {TStockGrain::Material, TStockGrain::Batch}) {
            TStatRows store = stockRange(b, e, grain);
            // Drops the rows without closing stock. A key that loses its rows reads as 0 below, so
            // the unfiltered statistics must close it at 0 too.
            store.filter(HasClosingStock);
            QMap<QString, double> closing[2];
            for (int i = 0; i < store.rows.size(); ++i) {
                // The key leaves out the batch even at batch grain, so P1 and P2 add up to the
                // material's figure.
                closing[0][rowKey(store, i, false)] += store.number(i, "f_qmsl");
                closing[1][rowKey(store, i, false)] += store.number(i, "f_qmje");
            }
            for (int i = 0; i < jcc.rows.size(); ++i) {
                const QString key = rowKey(jcc, i, false);
                EXPECT_NEAR(closing[0].value(key), jcc.number(i, "f_qmsl"), 1e-6) << where << " " << key.toStdString();
                EXPECT_NEAR(closing[1].value(key), jcc.number(i, "f_qmje"), 1e-6) << where << " " << key.toStdString();
            }
        }
    }

    // Stock warnings: every store room and material of the current period's totals, with
    // the recounted stock summed over positions.
    const QMap<QString, Figures> now = recount(all, QStringLiteral(MV_OPEN_END_DATE), QStringLiteral(MV_OPEN_END_DATE), false);
    QMap<QString, double> onHand;
    for (auto it = now.begin(); it != now.end(); ++it)
        onHand[it.key().section(QLatin1Char('|'), 0, 0) + QLatin1Char('|') + it.key().section(QLatin1Char('|'), 2, 2)] += it->qc[0];
    // These limits lie far outside any quantity the run can reach, so a stock is above its maximum
    // and below its minimum at once and both warnings must list it.
    main().run(QStringLiteral("update tb202303_clda set f_zgkc = -1000000, f_zdkc = 1000000"));
    for (bool maximum : {true, false}) {
        const TStatRows w = SearchStockWarning(main(), {}, g_sCurPeriod, maximum);
        EXPECT_EQ(w.rows.size(), onHand.size()) << maximum;
        for (int i = 0; i < w.rows.size(); ++i) {
            const QString key = w.text(i, "f_ckbm") + QLatin1Char('|') + w.text(i, "f_clbm");
            EXPECT_NEAR(w.number(i, "f_dqkc"), onHand.value(key), 1e-6) << key.toStdString();
            // Excess is stock less maximum, shortage is minimum less stock: with 47 on hand they
            // are 1000047 and 999953.
            EXPECT_NEAR(w.number(i, maximum ? "f_ccsl" : "f_qssl"), maximum ? onHand.value(key) + 1000000 : 1000000 - onHand.value(key),
                        1e-6);
        }
    }

    // Shelf life: every batch in stock whose batch total carries its dates, with the
    // recounted batch stock.
    const QMap<QString, Figures> batches = recount(all, QStringLiteral(MV_OPEN_END_DATE), QStringLiteral(MV_OPEN_END_DATE), true);
    TShelfLifeConditions sl;
    // Far more days than any batch here has left, so the warning period shuts none of them out.
    sl.warningDays = 100000;
    const TStatRows life = SearchShelfLife(main(), sl, g_sCurPeriod, QStringLiteral("2023-03-15"),
                                           MakeWorkBase(g_sOperatorCode, QStringLiteral("1")));
    expectNoWorkTable(life.workBase, QStringLiteral("_clypc"));
    // The expected number of rows comes from the batch totals themselves; the balance is opening
    // plus the three incoming columns less the three outgoing ones, and batches that come to zero
    // are not counted.
    const int dated = main()
                          .scalar(QStringLiteral(
                              "select count(*) from tb202303_clypc where f_rkrq <> '' and length(f_scrq) = 8 and f_bzq is not null"
                              " and abs(f_qcsl+f_rksl+f_yrsl+f_sysl-f_cksl-f_ycsl-f_shsl) > 1e-9"))
                          .toInt();
    EXPECT_EQ(life.rows.size(), dated);
    for (int i = 0; i < life.rows.size(); ++i) {
        const QString key = rowKey(life, i, true);
        EXPECT_NEAR(life.number(i, "f_dqkc"), batches.value(key).qc[0], 1e-6) << key.toStdString();
    }

    // Requisitions: each grouping's sums equal the live out-store lines', with and without tax.
    const QMap<QString, double> rate = {{"001", 13}, {"002", 17}, {"003", 6}};
    for (bool tax : {true, false})
        for (int grouping = 0; grouping < 4; ++grouping) {
            TDepartGetConditions c;
            // Starts and ends inside a period, so the date condition has to cut lines from the
            // first and the last month while February counts in full.
            c.beginDate = QStringLiteral("20230110");
            c.endDate = QStringLiteral("20230320");
            // The grouping number is read as two bits: 0 groups by neither, 1 by department, 2 by
            // cost item, 3 by both.
            c.byDepartment = grouping & 1;
            c.byProject = grouping & 2;
            QMap<QString, QPair<double, double>> expected;
            for (const QString &p : kPeriods) {
                QSqlQuery q = main().query(
                    QStringLiteral(
                        "select f_bmbm,f_clbm,f_xmbm,f_bzsl,f_cb from tb%1_clck where f_scbz='0' and f_ckrq >= ? and f_ckrq <= ?")
                        .arg(p),
                    {c.beginDate, c.endDate});
                while (q.next()) {
                    QStringList key;
                    // With neither flag the key has department, material and cost item; with one
                    // flag just that code; with both, department and cost item without the
                    // material.
                    if (c.byDepartment || !c.byProject)
                        key << q.value(0).toString();
                    if (!c.byDepartment && !c.byProject)
                        key << q.value(1).toString();
                    if (c.byProject || !c.byDepartment)
                        key << q.value(2).toString();
                    auto &e = expected[key.join(QLatin1Char('|'))];
                    e.first += q.value(3).toDouble();
                    // Tax is added line by line at the material's own rate, since a group may mix
                    // materials: a cost of 20 on 001 counts as 20 x 1.13 = 22.60.
                    e.second += q.value(4).toDouble() * (tax ? 1 + rate.value(q.value(1).toString()) / 100 : 1);
                }
            }
            const TStatRows r = SearchDepartGetStat(main(), c, g_sCurPeriod, tax);
            QMap<QString, QPair<double, double>> actual;
            for (int i = 0; i < r.rows.size(); ++i) {
                QStringList key;
                // Only the columns the search returned go into the key, so a grouping with a wrong
                // set of columns gives other keys and fails. The order of the codes must be that
                // of the expected key.
                for (const char *f : {"f_bmbm", "f_clbm", "f_xmbm"})
                    if (r.field(QLatin1String(f)) >= 0)
                        key << r.text(i, QLatin1String(f));
                auto &a = actual[key.join(QLatin1Char('|'))];
                a.first += r.number(i, "f_cksl");
                a.second += r.number(i, "f_ckcb");
            }
            // An empty expectation would let the comparisons pass without checking a figure.
            ASSERT_FALSE(expected.isEmpty());
            // Comparing the key lists catches missing and surplus groups alike; the loop after it
            // visits the expected ones only.
            EXPECT_EQ(actual.keys(), expected.keys()) << tax << " " << grouping;
            for (auto it = expected.begin(); it != expected.end(); ++it) {
                EXPECT_NEAR(actual.value(it.key()).first, it->first, 1e-6) << it.key().toStdString();
                EXPECT_NEAR(actual.value(it.key()).second, it->second, 1e-6) << it.key().toStdString();
            }
        }
}

TEST_P(StatSearches, TheOpeningComesFromTheEarliestPeriodAndARangeOutsideEveryPeriodIsEmpty)
{
    // Two steps per period are enough here: what counts is that three periods exist, one carried
    // over into the next.
    randomRun(2);
    if (HasFatalFailure())
        return;
    // On the server an updated row moves to the end of its table: without an order the
    // first period would no longer come first.
    main().run(QStringLiteral("update tbxtjzq set f_bz = 'x' where f_jzq = '202301'"));
    // Lists are compared in order, so the periods must come back oldest first, not merely as the
    // right set.
    EXPECT_EQ(PeriodsInRange(MainConnection(), QStringLiteral("20230115"), QStringLiteral("20230310")), kPeriods);
    const TStatRows rows = stockRange(QStringLiteral("20230101"), QStringLiteral("20230331"), TStockGrain::Material);
    double opening = 0;
    for (int i = 0; i < rows.rows.size(); ++i)
        opening += rows.number(i, "f_qcsl");
    // Three opening lines of 50 each. The range begins on the first day, so bills of that day are
    // movements and cannot blur the sum, whereas the opening of a later period would contain them.
    EXPECT_NEAR(opening, 150, 1e-6);

    // Before the first period nothing is touched: no rows, not the current period's.
    for (TStockGrain grain : {TStockGrain::Material, TStockGrain::Batch})
        EXPECT_TRUE(stockRange(QStringLiteral("20221201"), QStringLiteral("20221231"), grain).rows.isEmpty());
}

TEST_P(StatSearches, ConditionTextsMatchAsTypedAndPrefixesStayPrefixes)
{
    // The name is bound as a parameter because of its apostrophe. The next material's name differs
    // at that one place, so an "_" taken as a wildcard in "O_B" would find both.
    main().run(QStringLiteral("update tb202301_clda set f_clmc = ? where f_clbm = '002'"), {QStringLiteral("O'Brien%_钢")});
    main().run(QStringLiteral("update tb202301_clda set f_clmc = 'OXBrien钢' where f_clbm = '003'"));
    // The requisition search can only find materials that were issued, so 002 and 003 each get a
    // line; the second has no cost item.
    ToutStoreRecords out;
    ToutStoreRecord l = outLine(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("A"),
                                QStringLiteral("002"), QStringLiteral("P1"), 2, 20);
    l.f_xmbm = QStringLiteral("X2");
    *out.Add() = l;
    *out.Add() = outLine(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("01"), QStringLiteral("A"),
                         QStringLiteral("003"), QStringLiteral("P1"), 1, 10);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());
    // A maximum below zero puts the stocks on hand above it, so the name condition alone decides
    // what the stock warning lists.
    main().run(QStringLiteral("update tb202301_clda set f_zgkc = -1"));
    main().run(QStringLiteral("update tb202301_clypc set f_bzq = 90"));

    struct Case {
        const char *text;
        // The codes stand in ascending order, as the helper below sorts what it finds. "Brien"
        // finds nothing, because the material name must begin with the text.
        QStringList materials; // found, by code
    } cases[] = {{"O'B", {"002"}}, {"O", {"002", "003"}}, {"O_B", {}}, {"%", {}}, {"O'Brien%_", {"002"}}, {"Brien", {}}};
    for (const Case &k : cases) {
        const QString text = QString::fromUtf8(k.text);
        const std::string at = k.text;
        // Reduces a result to its distinct material codes, as the four searches differ in how many
        // rows they give for one material.
        auto codes = [](const TStatRows &r) {
            QStringList c;
            for (int i = 0; i < r.rows.size(); ++i)
                if (!c.contains(r.text(i, "f_clbm")))
                    c << r.text(i, "f_clbm");
            c.sort();
            return c;
        };
        TStockRangeConditions sc;
        sc.materialName = {true, text};
        EXPECT_EQ(codes(stockRange(QStringLiteral("20230101"), QStringLiteral("20230131"), TStockGrain::Material, sc)), k.materials) << at;
        TStockWarningConditions wc;
        wc.materialName = {true, text};
        EXPECT_EQ(codes(SearchStockWarning(main(), wc, g_sCurPeriod, true)), k.materials) << at;
        TShelfLifeConditions lc;
        lc.materialName = {true, text};
        lc.warningDays = 100000;
        // An operator code with an apostrophe goes into the name of the work table, and the search
        // must still be able to create, read and drop it.
        EXPECT_EQ(codes(SearchShelfLife(main(), lc, g_sCurPeriod, QStringLiteral("2023-01-15"),
                                        MakeWorkBase(QStringLiteral("A'B"), QStringLiteral("1")))),
                  k.materials)
            << at;
        TDepartGetConditions dc;
        dc.beginDate = QStringLiteral("20230101");
        dc.endDate = QStringLiteral("20230131");
        dc.materialName = {true, text};
        EXPECT_EQ(codes(SearchDepartGetStat(main(), dc, g_sCurPeriod, true)), k.materials) << at;
    }

    // The cost-item name matches anywhere, "%" and "_" as themselves; "不属于任何项目" finds the
    // lines without a cost item.
    struct ProjectCase {
        const char *text;
        // Only X2 was issued, so "项目" finds it alone although X1's name contains the text as well.
        // "_0" must find nothing; as a wildcard it would match the "10" of "100".
        QStringList projects;
    } projects[] = {{"%_", {"X2"}}, {"0%", {"X2"}}, {"项目", {"X2"}}, {"_0", {}}, {"不属于任何项目", {""}}};
    for (const ProjectCase &k : projects) {
        TDepartGetConditions dc;
        dc.beginDate = QStringLiteral("20230101");
        dc.endDate = QStringLiteral("20230131");
        // Grouped by cost item there is one row per code, so the found list can be compared
        // directly.
        dc.byProject = true;
        dc.projectName = {true, QString::fromUtf8(k.text)};
        const TStatRows r = SearchDepartGetStat(main(), dc, g_sCurPeriod, false);
        QStringList found;
        for (int i = 0; i < r.rows.size(); ++i)
            found << r.text(i, "f_xmbm");
        EXPECT_EQ(found, k.projects) << k.text;
    }
}

// The warning days and today's date against batches that expire on 2023-03-01, one row each.
struct ShelfLifeDay {
    const char *name;
    int days;
    const char *today;
    // Two at most: of the three opening batches, the one of 003 loses its dates in the test.
    int rows;
    // Expiry day less today, so 0 on the day itself and negative afterwards: 2023-03-05 gives -4.
    // Rows that expect no result leave it unused.
    double daysLeft;
};

// The warning includes its limit: one day before expiry a warning of 0 days is silent, since 1 >
// 0, while a warning of 1 day already reports the batch.
const ShelfLifeDay kShelfLifeDays[] = {{"expiring_today", 0, "2023-03-01", 2, 0},
                                       {"the_day_before", 0, "2023-02-28", 0, 0},
                                       {"a_day_of_warning_the_day_before", 1, "2023-02-28", 2, 1},
                                       {"four_days_past", 0, "2023-03-05", 2, -4}};

// A suite of its own, so that only its test runs once per row of kShelfLifeDays; the tests of
// StatSearches are not repeated under it.
class ShelfLifeDays : public StatSearches {};

TEST_P(ShelfLifeDays, ABatchWithoutDatesNeverDisablesTheShelfLifeWarning)
{
    const ShelfLifeDay &k = mvtest::currentRow(kShelfLifeDays);
    // The opening batches expire on 2023-03-01; one batch row has lost its in-store date and
    // its shelf life.
    main().run(QStringLiteral("update tb202301_clypc set f_rkrq = null, f_bzq = null where f_clbm = '003'"));
    TShelfLifeConditions c;
    c.warningDays = k.days;
    const TStatRows r = SearchShelfLife(main(), c, g_sCurPeriod, QString::fromLatin1(k.today),
                                        MakeWorkBase(g_sOperatorCode, QStringLiteral("2")));
    ASSERT_EQ(r.rows.size(), k.rows);
    for (int i = 0; i < r.rows.size(); ++i) {
        // The tables hold eight digits, the result shows the dates with hyphens.
        EXPECT_EQ(r.text(i, "f_dqrq"), QStringLiteral("2023-03-01"));
        EXPECT_EQ(r.text(i, "f_scrq"), QStringLiteral("2022-12-01"));
        EXPECT_NEAR(r.number(i, "f_jdqts"), k.daysLeft, 1e-9);
        EXPECT_NEAR(r.number(i, "f_dqkc"), 50, 1e-9);
    }
    expectNoWorkTable(r.workBase, QStringLiteral("_clypc"));
}

TEST_P(StatSearches, TheShelfLifeWarningTakesOpeningBatchesAndSkipsMaterialsWithoutShelfLife)
{
    // 001's batch came with the opening stock and has no in-store date; 002 is kept without
    // a shelf life; two more batches of 003 carry production dates that name no day.
    main().run(QStringLiteral("update tb202301_clypc set f_rkrq = '' where f_clbm = '001'"));
    main().run(QStringLiteral("update tb202301_clypc set f_bzq = 0 where f_clbm = '002'"));
    // "20230231" has eight digits but February has no 31st, and "2023-1-1" is also eight
    // characters long, so a check of the length alone would let both through. They have stock and
    // a shelf life, which leaves the date as the only reason to skip them.
    main().run(QStringLiteral("insert into tb202301_clypc(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje,f_rkrq,f_scrq,f_bzq) values"
                              "('01','A','003','P8',5,50,'20230101','20230231',90),('01','A','003','P9',5,50,'20230101','2023-1-1',90)"));
    struct Case {
        const char *name;
        int days;
        const char *today;
        // Compared without sorting, so 001 has to come before 003. The empty middle part of
        // "001||-4" is the in-store date the batch does not have.
        QStringList rows; // material, in-store date, days left
    } cases[] = {
        {"expired", 0, "2023-03-05", {"001||-4", "003|2023-01-01|-4"}},
        {"within the warning", 10, "2023-02-25", {"001||4", "003|2023-01-01|4"}},
        {"not yet", 3, "2023-02-25", {}},
    };
    // On 2023-02-25 the batches have 4 days left: a warning of 10 days reports them, one of 3 days
    // does not.
    for (const Case &k : cases) {
        TShelfLifeConditions c;
        c.warningDays = k.days;
        const TStatRows r = SearchShelfLife(main(), c, g_sCurPeriod, QString::fromLatin1(k.today),
                                            MakeWorkBase(g_sOperatorCode, QStringLiteral("3")));
        QStringList found;
        for (int i = 0; i < r.rows.size(); ++i)
            found << r.text(i, "f_clbm") + QLatin1Char('|') + r.text(i, "f_rkrq") + QLatin1Char('|')
                         + QString::number(r.number(i, "f_jdqts"));
        EXPECT_EQ(found, k.rows) << k.name;
        expectNoWorkTable(r.workBase, QStringLiteral("_clypc"));
    }
}

TEST_P(StatSearches, TheOperatorsStoreRoomLimitsEverySearch)
{
    main().run(QStringLiteral("update tb202301_clda set f_zgkc = -1"));
    // The opening stock lies in store room 01 alone; this bill gives 02 a stock, so a limit to
    // either room can be told from no limit.
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("00000001"), QStringLiteral("20230105"), QStringLiteral("02"), QString(), QStringLiteral("001"),
                       QStringLiteral("P1"), 5, 50);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    auto stores = [](const TStatRows &r) {
        QSet<QString> s;
        for (int i = 0; i < r.rows.size(); ++i)
            s.insert(r.text(i, "f_ckbm"));
        return s;
    };
    const QSet<QString> both = {QStringLiteral("01"), QStringLiteral("02")};
    EXPECT_EQ(stores(stockRange(QStringLiteral("20230101"), QStringLiteral("20230131"), TStockGrain::Material)), both);
    g_sOperatorStore = QStringLiteral("02");
    EXPECT_EQ(stores(stockRange(QStringLiteral("20230101"), QStringLiteral("20230131"), TStockGrain::Material)),
              QSet<QString>{QStringLiteral("02")});
    TStockWarningConditions w;
    // The same conditions are used twice: first overruled by the operator's store room, then, once
    // that is cleared, taken as they stand.
    w.store = {true, QStringLiteral("01")}; // outside the operator's: his own applies
    EXPECT_EQ(stores(SearchStockWarning(main(), w, g_sCurPeriod, true)), QSet<QString>{QStringLiteral("02")});
    g_sOperatorStore.clear();
    EXPECT_EQ(stores(SearchStockWarning(main(), w, g_sCurPeriod, true)), QSet<QString>{QStringLiteral("01")});
}

// A statistics search with its work tables under way keeps nothing of the database: another
// desktop's save meanwhile goes through at once, and the search goes on with its tables,
// which are gone when it ends.
TEST_P(StatSearches, WorkTablesKeepNoOtherDesktopsSaveWaiting)
{
    auto other = openSecond(QStringLiteral("desk2"));
    const QString workBase = MakeWorkBase(g_sOperatorCode, QStringLiteral("20230101000000"));
    {
        // The work tables live as long as this object. The inner block ends it before the check
        // that they are gone.
        TStatWorkTables work(main(), workBase);
        const QString table = work.Create(QStringLiteral("_clda"), QStringLiteral("f_clbm varchar(20) not null"));
        main().run(QStringLiteral("insert into ") + table + QStringLiteral(" select f_clbm from tb202301_clda"));
        const int materials = main().scalar(QStringLiteral("select count(*) from ") + table).toInt();
        ASSERT_GT(materials, 0);
        // Runs while the work table exists and after its source table was read. Had the first
        // connection kept a lock on that table, this update would have to wait or fail.
        const TServiceResult saved = RunUnitOfWork(
            *other,
            [](mv::Connection &c) {
                c.run(QStringLiteral("update tb202301_clda set f_clhh = 'H9' where f_clbm = '002'"));
                return TServiceResult::done(2);
            },
            QStringLiteral("保存失败"), TUnitStart::Afresh);
        EXPECT_TRUE(saved.ok()) << saved.message.toStdString();
        // The search's connection must now see the other desktop's change. SetUp gave 001 and 003
        // other values in this column, so exactly one row is added.
        main().run(QStringLiteral("insert into ") + table + QStringLiteral(" select f_clbm from tb202301_clda where f_clhh = 'H9'"));
        EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from ") + table).toInt(), materials + 1);
    }
    expectNoWorkTable(workBase, QStringLiteral("_clda"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clda where f_clhh = 'H9'")), 1);
}

} // namespace

MORVANE_DB_SUITE(StatSearches);
// Parameterised tests run only under a suite name that has been given its parameters, so the
// derived suite needs this line beside the one for StatSearches.
MORVANE_DB_ROWS(ShelfLifeDays, kShelfLifeDays);
