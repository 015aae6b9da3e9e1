// Several desktops on one server database acting on the same bills at once. Each desktop has
// its own connection in its own thread. The named cases let one desktop get under way first
// (a fourth connection holds the line table against writes, and each next desktop starts
// only once the server shows the one before it waiting for a lock), so the same
// interleaving happens on every run; the seeded run lets eight desktops loose on a few
// numbers of all four kinds. Each ends with the invariants: every posted total equals the
// recount from the live lines, and no two live bills share a compared number.
#include "BillTestSupport.h"
#include "DesktopSupport.h"

#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_StockLine.h"
#include "fun_StockQuery.h"
#include "fun_StockPosting.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"
#include "WriteTurns.h"

#include <QFile>
#include <QHash>
#include <QtEndian>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <barrier>
#include <functional>
#include <latch>
#include <optional>
#include <random>
#include <thread>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

using apptest::DesktopConnection;

class DesktopsTest : public BillDbTest {
protected:
    // Runs desktop(0) to desktop(count - 1) each on its own thread, to their end.
    static void runDesktops(int count, const std::function<void(int)> &desktop)
    {
        std::vector<std::thread> threads;
        for (int d = 0; d < count; ++d)
            threads.emplace_back(desktop, d);
        for (std::thread &t : threads)
            t.join();
    }

    // The desktops whose save was refused, each refused with the words expected of it.
    static int countRefused(const TServiceResult *results, int count, const std::function<QString(int desktop)> &words)
    {
        int refused = 0;
        for (int d = 0; d < count; ++d) {
            if (results[d].ok())
                continue;
            ++refused;
            EXPECT_EQ(results[d].status, TServiceResult::Refused) << "desktop " << d;
            EXPECT_EQ(results[d].message, words(d)) << "desktop " << d;
        }
        return refused;
    }

    // Each live in-store bill's amounts in tbzgmx and the payables equal its live lines; no
    // tbzgmx row is left without a live bill; no two live bills of one kind share a compared
    // number (two live rows of one compared number and line number).
    void expectBillsMatchTheirTotals(const QString &when)
    {
        const QString key = mv::textKey(QStringLiteral("f_djh"));
        for (const char *suffix : {"_clrk", "_clck", "_clyk", "_clsy"}) {
            const QString table = QStringLiteral("tb202301") + QLatin1String(suffix);
            EXPECT_EQ(count(QStringLiteral("select count(*) from (select ") + key + QStringLiteral(" k,f_dnxh from ") + table
                            + QStringLiteral(" where f_scbz='0' group by ") + key + QStringLiteral(",f_dnxh having count(*)>1) d")),
                      0)
                << when.toStdString() << ": two live bills of one number in " << suffix;
        }
        QHash<QString, QPair<double, double>> lines; // compared number -> amount, tax
        {
            QSqlQuery q = main().query(QStringLiteral("select ") + key
                                       + QStringLiteral(",sum(f_je),sum(f_sj) from tb202301_clrk where f_scbz='0' group by ") + key);
            while (q.next())
                lines[q.value(0).toString()] = {q.value(1).toDouble(), q.value(2).toDouble()};
        }
        QHash<QString, QPair<double, double>> valued;
        {
            QSqlQuery q = main().query(QStringLiteral("select ") + key
                                       + QStringLiteral(",sum(f_gjje),sum(f_jxsj),count(*) from tbzgmx group by ") + key);
            while (q.next()) {
                valued[q.value(0).toString()] = {q.value(1).toDouble(), q.value(2).toDouble()};
                EXPECT_EQ(q.value(3).toInt(), 1) << when.toStdString() << ": tbzgmx rows of " << q.value(0).toString().toStdString();
            }
        }
        EXPECT_EQ(valued.size(), lines.size()) << when.toStdString() << ": bills with a tbzgmx row";
        for (auto it = lines.cbegin(); it != lines.cend(); ++it) {
            EXPECT_NEAR(valued.value(it.key()).first, it.value().first, 1e-6) << when.toStdString() << " " << it.key().toStdString();
            EXPECT_NEAR(valued.value(it.key()).second, it.value().second, 1e-6) << when.toStdString() << " " << it.key().toStdString();
        }
        // The payables of the posted (confirmed) lines.
        const QString posted = QStringLiteral(" from tb202301_clrk where f_scbz='0' and (f_qrbz<>'1' or f_qrbz is null)");
        const double expected = value(QStringLiteral("select coalesce(sum(f_je+f_sj),0)") + posted).toDouble();
        EXPECT_NEAR(value(QStringLiteral("select coalesce(sum(f_rkje),0) from tb202301_yfyhj")).toDouble(), expected, 1e-6)
            << when.toStdString();
        EXPECT_NEAR(value(QStringLiteral("select coalesce(sum(f_brrkje),0) from tb202301_yfrhj")).toDouble(), expected, 1e-6)
            << when.toStdString();
        expectOnHandMatchesRecount(when);
    }
};

// ---------------------------------------------------------------------------------------
// Three desktops on one stored in-store bill

enum TDesktopOp { opChange, opDelete, opConfirm, opSave };

struct TDesktopCase {
    const char *name;
    bool awaiting;                // the stored bill awaits confirmation
    QList<QList<TDesktopOp>> ops; // per desktop, in order; desktop 0 gets under way first
    QStringList numbers;          // opSave: the number each desktop saves under
    int refusals;                 // ops refused in all
    QString refusal;              // their message ("%1": the refused desktop's number)
};

const TDesktopCase kDesktopCases[] = {
    {"change_delete_delete", false, {{opChange}, {opDelete}, {opDelete}}, {}, 1, QStringLiteral("该单据不存在")},
    {"change_and_delete_delete", false, {{opChange, opDelete}, {opDelete}}, {}, 1, QStringLiteral("该单据不存在")},
    {"change_confirm_confirm",
     true,
     {{opChange}, {opConfirm}, {opConfirm}},
     {},
     1,
     QStringLiteral("审核失败，当前记录可能已审核，不能重复审核操作!")},
    {"change_change_change", false, {{opChange}, {opChange}, {opChange}}, {}, 0, QString()},
    {"save_save_save_spellings",
     false,
     {{opSave}, {opSave}, {opSave}},
     {QStringLiteral("R0001"), QStringLiteral("r0001"), QStringLiteral("R0001  ")},
     2,
     QStringLiteral("单据号“%1”已经被使用，请换一个单据号！")},
};

class DesktopCases : public DesktopsTest {};

TEST_P(DesktopCases, EveryAmountPostedAndTakenBackOnce)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "desktops at once: the server database";
    const TDesktopCase &c = mvtest::currentRow(kDesktopCases);
    const QString stored = QStringLiteral("X0001");
    auto bill = [](const QString &number, int lines, double quantity) {
        TInStoreRecords b;
        for (int line = 0; line < lines; ++line)
            *b.Add() = inLine(number, "20230110", "01", "A", QStringLiteral("00%1").arg(line + 1), "P1", quantity, 10 * quantity);
        return b;
    };
    if (c.numbers.isEmpty()) {
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), bill(stored, 2, 1), false, {}, c.awaiting).ok());
    }

    struct Outcome {
        bool done = false;
        QString message;
        QString number;
    };
    QList<QList<Outcome>> outcomes(c.ops.size());
    QList<std::function<void(mv::Connection &)>> desktops;
    for (int id = 0; id < c.ops.size(); ++id)
        desktops.append([&, id](mv::Connection &conn) {
            TConnectionScope scope(conn);
            for (TDesktopOp op : c.ops[id]) {
                Outcome o;
                o.number = op == opSave ? c.numbers[id] : stored;
                TServiceResult r;
                switch (op) {
                case opChange:
                    r = SaveInStoreBill(conn, bill(stored, id + 1, 2 + id), false, TBillEditState{true, stored}, c.awaiting);
                    break;
                case opDelete: r = DeleteBrowsedBill(conn, bkInStore, kPeriod, stored, QStringLiteral("ADMIN")); break;
                case opConfirm: r = ConfirmInStoreBill(conn, kPeriod, stored, QStringLiteral("ADMIN")); break;
                case opSave: r = SaveInStoreBill(conn, bill(o.number, id + 1, 2 + id), false, {}, false); break;
                }
                o.done = r.ok();
                o.message = r.ok() ? QString() : r.message;
                outcomes[id].append(o);
            }
        });
    // Desktop 0 gets under way first and waits in the middle of its work; the others then
    // meet what it holds.
    const QString gated = apptest::RunDesktopsBehindGate(main(), databaseName(), QStringLiteral("tb202301_clrk"), desktops);
    ASSERT_TRUE(gated.isEmpty()) << gated.toStdString();

    int refused = 0;
    for (const QList<Outcome> &list : outcomes)
        for (const Outcome &o : list) {
            if (o.done)
                continue;
            ++refused;
            EXPECT_EQ(o.message, c.refusal.contains(QLatin1String("%1")) ? c.refusal.arg(o.number) : c.refusal) << c.name;
        }
    EXPECT_EQ(refused, c.refusals) << c.name;
    expectBillsMatchTheirTotals(QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(Postgres, DesktopCases,
                         ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kDesktopCases), mv::DbKind::Postgres)),
                         ::mvtest::rowNames(kDesktopCases));

// ---------------------------------------------------------------------------------------
// Eight desktops, a seeded run over all four kinds and operations

class DesktopRun : public DesktopsTest {};

TEST_P(DesktopRun, EightDesktopsOnFewNumbersKeepEveryTotalRight)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "desktops at once: the server database";
    g_bNegativeStock = true; // no stock check refuses: every operation reaches the totals
    constexpr int kDesktops = 8;
    constexpr int kOps = 8;
    const unsigned seed = 4507;
    QString errors[kDesktops];
    std::barrier start(kDesktops);
    auto desktop = [&](int id) {
        DesktopConnection dc(QStringLiteral("desktop%1").arg(id), databaseName(), &errors[id]);
        start.arrive_and_wait();
        if (!errors[id].isEmpty())
            return;
        TConnectionScope scope(dc.conn);
        std::mt19937 rng(seed + id);
        auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
        for (int i = 0; i < kOps; ++i) {
            // Three numbers per kind, in three spellings.
            QString number = QStringLiteral("n%1").arg(pick(3));
            if (pick(2) == 0)
                number = number.toUpper();
            if (pick(4) == 0)
                number += QLatin1Char(' ');
            const int kindNo = pick(4);
            const int op = pick(kindNo == 0 ? 4 : 3); // save, change, delete, (in-store) confirm
            const TBillEditState edit = op == 1 ? TBillEditState{true, number} : TBillEditState{};
            const QString date = QStringLiteral("2023011%1").arg(pick(3));
            const int lines = 1 + pick(3);
            if (op == 2) {
                const TBillKind kinds[] = {bkInStore, bkOutStore, bkMove, bkProfitLoss};
                DeleteBrowsedBill(MainConnection(), kinds[kindNo], kPeriod, number, QStringLiteral("ADMIN"));
                continue;
            }
            if (op == 3) {
                ConfirmInStoreBill(MainConnection(), kPeriod, number, QStringLiteral("ADMIN"));
                continue;
            }
            switch (kindNo) {
            case 0: {
                TInStoreRecords b;
                for (int l = 0; l < lines; ++l)
                    *b.Add() = inLine(number, date, "01", "A", QStringLiteral("00%1").arg(1 + pick(3)), "P1", 1 + pick(5), 10 + pick(90));
                SaveInStoreBill(MainConnection(), b, false, edit, pick(3) == 0);
                break;
            }
            case 1: {
                ToutStoreRecords b;
                for (int l = 0; l < lines; ++l)
                    *b.Add() = outLine(number, date, "01", "A", QStringLiteral("00%1").arg(1 + pick(3)), "P1", 1 + pick(5), 5 + pick(50));
                SaveOutStoreBill(MainConnection(), b, edit);
                break;
            }
            case 2: {
                TmoveStoreRecords b;
                for (int l = 0; l < lines; ++l)
                    *b.Add() = moveLine(number, date, "01", "A", "02", "B", QStringLiteral("00%1").arg(1 + pick(3)), "P1", 1 + pick(5),
                                        5 + pick(50));
                SaveMoveBill(MainConnection(), b, edit);
                break;
            }
            default: {
                TsyStoreRecords b;
                for (int l = 0; l < lines; ++l) {
                    const double sign = pick(2) == 0 ? 1 : -1;
                    *b.Add() = plLine(number, date, "01", "A", QStringLiteral("00%1").arg(1 + pick(3)), "P1", sign * (1 + pick(5)),
                                      sign * (5 + pick(50)));
                }
                SaveProfitLossBill(MainConnection(), b, edit);
                break;
            }
            }
        }
    };
    runDesktops(kDesktops, desktop);
    for (const QString &e : errors)
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    expectBillsMatchTheirTotals(QStringLiteral("after eight desktops"));
}

MORVANE_DB_SUITE(DesktopRun);

// ---------------------------------------------------------------------------------------
// Eight desktops take the last stock of one material at once

// A desktop's own connection to the test's database, of either kind.
struct TAnyDesktop {
    TAnyDesktop(mv::DbKind kind, const QString &name, const QString &database, QString *error)
    {
        if (kind == mv::DbKind::Postgres) {
            server.emplace(name, database, error);
        } else {
            file.emplace(name);
            file->openFile(database, error);
        }
    }
    mv::Connection &conn() { return server ? server->conn : *file; }
    std::optional<DesktopConnection> server;
    std::optional<mv::Connection> file;
};

struct TLastStockCase {
    const char *name;
    bool move;          // move bills from 01/A to 02/B, else out-store bills from 01/A
    bool negativeStock; // the operator may enter negative out-store quantities
    int refusals;
    double left;               // stock on hand at 01 after all
    bool twoMaterials = false; // each bill also takes 1 of 002 (stock 5), every other desktop
                               // listing 002 first
};

const TLastStockCase kLastStockCases[] = {
    {"out_store", false, false, 3, 0},
    {"move", true, false, 3, 0},
    {"out_store_negative_allowed", false, true, 0, -3},
    {"move_negative_allowed", true, true, 0, -3},
    {"out_store_two_materials_in_either_order", false, false, 3, 0, true},
    {"move_two_materials_in_either_order", true, false, 3, 0, true},
};

class LastStock : public DesktopsTest {};

// Each desktop reads the stock (5) as its window does, so the window's check passes on all
// eight; then all save a bill of 1 unit at once.
TEST_P(LastStock, OnlyAsManyBillsAsTheStockCoversAreSaved)
{
    const TLastStockCase &c = mvtest::currentRow(kLastStockCases);
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R0001"), "20230105", "01", "A", "001", "P1", 5, 50);
    *in.Add() = inLine(QStringLiteral("R0001"), "20230105", "01", "A", "002", "P1", 5, 50);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    g_bNegativeStock = c.negativeStock;
    QStringList materials{QStringLiteral("001")};
    if (c.twoMaterials)
        materials << QStringLiteral("002");

    constexpr int kDesktops = 8;
    QString errors[kDesktops];
    TServiceResult results[kDesktops];
    std::barrier read(kDesktops);
    auto desktop = [&](int id) {
        TAnyDesktop dc(kind(), QStringLiteral("taker%1").arg(id), databaseName(), &errors[id]);
        QStringList mine = materials;
        if (id % 2 == 1)
            std::reverse(mine.begin(), mine.end());
        QList<double> onHand;
        if (errors[id].isEmpty()) {
            TConnectionScope scope(dc.conn());
            for (const QString &m : mine)
                onHand << GetStockQuantity(MainConnection(), g_bBatch, QStringLiteral("01"), m, QStringLiteral("P1"));
        }
        read.arrive_and_wait();
        if (!errors[id].isEmpty())
            return;
        TConnectionScope scope(dc.conn());
        const QString number = QStringLiteral("T%1").arg(id);
        if (c.move) {
            TmoveStoreRecords b;
            for (int l = 0; l < mine.size(); ++l) {
                *b.Add() = moveLine(number, "20230110", "01", "A", "02", "B", mine[l], "P1", 1, 10);
                b.GetItem(l)->f_kcsl = onHand[l];
            }
            results[id] = SaveMoveBill(MainConnection(), b, {});
        } else {
            ToutStoreRecords b;
            for (int l = 0; l < mine.size(); ++l) {
                *b.Add() = outLine(number, "20230110", "01", "A", mine[l], "P1", 1, 10);
                b.GetItem(l)->f_kcsl = onHand[l];
            }
            results[id] = SaveOutStoreBill(MainConnection(), b, {});
        }
    };
    runDesktops(kDesktops, desktop);
    for (const QString &e : errors)
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();

    // The first line of the bill is the one refused: both materials run out together.
    const int refused = countRefused(results, kDesktops, [&](int d) {
        const QString first = materials[d % 2 == 1 ? materials.size() - 1 : 0];
        return StockRefusalMessage(QStringLiteral("材料") + first, 0, 1, c.move ? QStringLiteral("移库") : QStringLiteral("出库"));
    });
    EXPECT_EQ(refused, c.refusals);
    const QString table = c.move ? QStringLiteral("tb202301_clyk") : QStringLiteral("tb202301_clck");
    EXPECT_EQ(count(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where f_scbz='0'")),
              (kDesktops - c.refusals) * materials.size());
    for (const QString &m : materials) {
        EXPECT_EQ(GetStockQuantity(MainConnection(), g_bBatch, QStringLiteral("01"), m, QStringLiteral("P1")), c.left) << m.toStdString();
        if (c.move) {
            EXPECT_EQ(GetStockQuantity(MainConnection(), g_bBatch, QStringLiteral("02"), m, QStringLiteral("P1")), kDesktops - c.refusals)
                << m.toStdString();
        }
    }
    expectOnHandMatchesRecount(QString::fromLatin1(c.name));
}

MORVANE_DB_ROWS(LastStock, kLastStockCases);

// Four desktops each cost 1 of the 4 of 002 worth 0.59 at once from the stock they read, 0.15
// each: together they would take 0.60. The save checks the value under the stock locks, so the
// one that would leave the last unit a value below zero is refused, whichever it is, and the
// stock keeps its value with its quantity; also where negative stock is allowed, which takes no
// quantity check.
struct TLastValueCase {
    const char *name;
    bool negativeStock;
};

const TLastValueCase kLastValueCases[] = {{"negative_stock_not_allowed", false}, {"negative_stock_allowed", true}};

class LastValue : public DesktopsTest {};

TEST_P(LastValue, TheDesktopThatWouldLeaveTheStockAValueAgainstItsQuantityIsRefused)
{
    g_bNegativeStock = mvtest::currentRow(kLastValueCases).negativeStock;
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R0001"), "20230105", "01", "", "002", "", 4, 0.59);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());

    constexpr int kDesktops = 4;
    QString errors[kDesktops];
    TServiceResult results[kDesktops];
    std::barrier costed(kDesktops);
    auto desktop = [&](int id) {
        TAnyDesktop dc(kind(), QStringLiteral("valuer%1").arg(id), databaseName(), &errors[id]);
        ToutStoreRecords b;
        ToutStoreRecord &l = *b.Add();
        l = outLine(QStringLiteral("V%1").arg(id), "20230110", "01", "", "002", "", 0, 0);
        if (errors[id].isEmpty()) {
            TStockLineCalc calc(slOutStore, dc.conn());
            calc.Store = QStringLiteral("01");
            TStockLineCells cells;
            calc.ApplyQuantity(StockLineRef(l), cells, QStringLiteral("1"));
        }
        costed.arrive_and_wait();
        if (!errors[id].isEmpty())
            return;
        TConnectionScope scope(dc.conn());
        results[id] = SaveOutStoreBill(MainConnection(), b, {});
    };
    runDesktops(kDesktops, desktop);
    for (const QString &e : errors)
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();

    EXPECT_EQ(countRefused(results, kDesktops,
                           [](int) {
                               return QStringLiteral(
                                   "材料“材料002”的库存数量为1、金额为0.14，出库后库存数量将为0、金额将为-0.01，请重新输入数量！");
                           }),
              1);
    EXPECT_EQ(GetStockQuantity(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), QString()), 1);
    EXPECT_DOUBLE_EQ(GetStockAmount(MainConnection(), false, QStringLiteral("01"), QStringLiteral("002"), QString()), 0.14);
    expectOnHandMatchesRecount(QStringLiteral("after four desktops"));
}

MORVANE_DB_ROWS(LastValue, kLastValueCases);

// The save's own check counts a changed bill's stored lines back, even where the window read
// a stock that is no longer there.
struct TChangeStockCase {
    const char *name;
    bool move;
    double quantity; // the changed bill's quantity; stock 5, the stored bill takes 3
    bool saved;
};

const TChangeStockCase kChangeStockCases[] = {
    {"out_store_all_that_is_left", false, 5, true},
    {"out_store_one_more", false, 6, false},
    {"move_all_that_is_left", true, 5, true},
    {"move_one_more", true, 6, false},
};

class ChangeUnderStock : public BillDbTest {};

TEST_P(ChangeUnderStock, StoredLinesCountBackInTheSavesCheck)
{
    const TChangeStockCase &c = mvtest::currentRow(kChangeStockCases);
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R0001"), "20230105", "01", "A", "001", "P1", 5, 50);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    auto save = [&](double quantity, double windowOnHand, const TBillEditState &edit) {
        if (c.move) {
            TmoveStoreRecords b;
            *b.Add() = moveLine(QStringLiteral("C0001"), "20230110", "01", "A", "02", "B", "001", "P1", quantity, 10 * quantity);
            b.GetItem(0)->f_kcsl = windowOnHand;
            return SaveMoveBill(MainConnection(), b, edit);
        }
        ToutStoreRecords b;
        *b.Add() = outLine(QStringLiteral("C0001"), "20230110", "01", "A", "001", "P1", quantity, 10 * quantity);
        b.GetItem(0)->f_kcsl = windowOnHand;
        return SaveOutStoreBill(MainConnection(), b, edit);
    };
    ASSERT_TRUE(save(3, 5, {}).ok());
    const billtest::Snapshot before = snapshot(true);
    // The window read 10 on hand (another desktop's in-store bill since deleted): only the
    // save's own check sees the 2 left.
    const TServiceResult result = save(c.quantity, 10, TBillEditState{true, QStringLiteral("C0001")});
    if (c.saved) {
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_EQ(GetStockQuantity(MainConnection(), g_bBatch, QStringLiteral("01"), QStringLiteral("001"), QStringLiteral("P1")), 0.0);
    } else {
        EXPECT_EQ(result.status, TServiceResult::Refused);
        EXPECT_EQ(result.message,
                  StockRefusalMessage(QStringLiteral("材料001"), 5, c.quantity, c.move ? QStringLiteral("移库") : QStringLiteral("出库")));
        expectSame(before, snapshot(true), 0, false, QStringLiteral("refused change"));
    }
    EXPECT_FALSE(main().inTransaction());
    expectOnHandMatchesRecount(QString::fromLatin1(c.name));
}

MORVANE_DB_ROWS(ChangeUnderStock, kChangeStockCases);

// What a stored bill took, worked out from the rows a save has read already, is what reading
// the bill's rows for it gives: every spelling of one store room, material and batch (blanks
// after, letters in either case) one stock, each side of a move its own, each stock's texts
// those of the first row naming it.
struct TStoredTakesCase {
    const char *name;
    bool move;
    bool batch;
};

const TStoredTakesCase kStoredTakesCases[] = {
    {"in_store", false, false},
    {"in_store_by_batch", false, true},
    {"move_by_batch", true, true},
};

class StoredTakes : public BillDbTest {};

TEST_P(StoredTakes, FromTheRowsReadAsFromTheDatabase)
{
    const TStoredTakesCase &c = mvtest::currentRow(kStoredTakesCases);
    g_bBatch = c.batch;
    g_bNegativeStock = true;
    const char *stores[] = {"01", "01 "};
    const char *materials[] = {"001", "001  ", "002", "003"};
    const char *batches[] = {"P1", "p1 ", "P2", ""};
    const QString number = QStringLiteral("T0001");
    TServiceResult saved;
    if (c.move) {
        TmoveStoreRecords b;
        for (int i = 0; i < 40; ++i)
            *b.Add() = moveLine(number, "20230110", stores[i % 2], "A", i % 3 ? "02" : "02  ", "B", materials[i % 4], batches[i / 4 % 4],
                                i + 1, 10 * (i + 1));
        saved = SaveMoveBill(MainConnection(), b, {});
    } else {
        TInStoreRecords b;
        for (int i = 0; i < 40; ++i)
            *b.Add() = inLine(number, "20230110", stores[i % 2], "A", materials[i % 4], batches[i / 4 % 4], i + 1, 10 * (i + 1));
        saved = SaveInStoreBill(MainConnection(), b, false, {}, false);
    }
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    const QString suffix = c.move ? QStringLiteral("_clyk") : QStringLiteral("_clrk");
    const TStoredBill stored(main(), QStringLiteral("tb202301") + suffix, number);
    const QHash<QString, TStockTake> fromRows = StoredBillTakes(main().textCase(), suffix, stored, g_bBatch);
    const QHash<QString, TStockTake> read = StoredBillTakes(main(), suffix, number, g_bBatch);
    EXPECT_EQ(fromRows.size(), (c.move ? 2 : 1) * (c.batch ? 9 : 3));
    ASSERT_EQ(fromRows.keys().size(), read.keys().size());
    for (auto it = read.cbegin(); it != read.cend(); ++it) {
        ASSERT_TRUE(fromRows.contains(it.key())) << it.key().toStdString();
        const TStockTake &t = fromRows[it.key()];
        EXPECT_EQ(t.store, it->store);
        EXPECT_EQ(t.material, it->material);
        EXPECT_EQ(t.batch, it->batch);
        EXPECT_EQ(t.quantity, it->quantity) << it.key().toStdString();
    }
}

MORVANE_DB_ROWS(StoredTakes, kStoredTakesCases);

// ---------------------------------------------------------------------------------------
// Stock that a change, a delete or a loss would take below zero

// Where the stock of 001 came from: an in-store bill, a surplus, a move into 02, or opening
// stock.
enum TStockSource { ssInStore, ssSurplus, ssMove, ssOpening };
// What then lowers it: the source bill deleted, changed to a lower quantity or to another
// material, or a loss of the stock.
// slLowerRespelled: an in-store bill lowered to two lines, the first naming its store room and
// material with trailing blanks: both lines are one stock.
enum TStockLowering { slDelete, slLower, slOtherMaterial, slLoss, slLowerRespelled };

struct TForbiddenStockCase {
    const char *name;
    TStockSource source;
    TStockLowering lowering;
    double quantity; // the lowered quantity, or the loss
    bool negativeAllowed;
    const char *refusal; // the message, or nullptr when it goes through
    double left;         // on hand at the source's store room after all
};

class ForbiddenStock : public DesktopsTest {
protected:
    static QString sourceNumber() { return QStringLiteral("S0001"); }
    static QString storeOf(TStockSource source) { return source == ssMove ? QStringLiteral("02") : QStringLiteral("01"); }
    static TBillKind kindOf(TStockSource source) { return source == ssInStore ? bkInStore : source == ssSurplus ? bkProfitLoss : bkMove; }
    // The source bill: quantity of the material into its store room.
    static TServiceResult saveSource(TStockSource source, const QString &material, double quantity, const TBillEditState &edit)
    {
        const QString number = sourceNumber();
        switch (source) {
        case ssInStore: {
            TInStoreRecords b;
            *b.Add() = inLine(number, "20230105", "01", "A", material, "", quantity, 10 * quantity);
            return SaveInStoreBill(MainConnection(), b, false, edit, false);
        }
        case ssSurplus: {
            TsyStoreRecords b;
            *b.Add() = plLine(number, "20230105", "01", "A", material, "", quantity, 10 * quantity);
            return SaveProfitLossBill(MainConnection(), b, edit);
        }
        case ssMove: {
            TmoveStoreRecords b;
            *b.Add() = moveLine(number, "20230105", "01", "A", "02", "A", material, "", quantity, 10 * quantity);
            b.GetItem(0)->f_kcsl = 10;
            return SaveMoveBill(MainConnection(), b, edit);
        }
        case ssOpening: {
            TOpeningStockLine l;
            l.openingDate = QStringLiteral("20230101");
            l.store = QStringLiteral("01");
            l.position = QStringLiteral("A");
            l.material = material;
            l.quantity = QString::number(quantity);
            l.price = QStringLiteral("10");
            l.amount = QString::number(10 * quantity);
            l.maker = QStringLiteral("ADMIN");
            // In batch mode, as the recount counts it: the batch totals hold opening stock too.
            const TOpeningLoadedBill loaded{number, OpeningStockStamp(MainConnection(), kPeriod, number)};
            return SaveOpeningStock(MainConnection(), kPeriod, number, {l}, true, edit.editing ? &loaded : nullptr);
        }
        }
        return TServiceResult::failed(QString());
    }
    // 10 of 001 in the source's store room (a move takes them from an in-store bill in 01).
    void makeStock(TStockSource source)
    {
        if (source == ssMove) {
            TInStoreRecords in;
            *in.Add() = inLine(QStringLiteral("R0001"), "20230102", "01", "A", "001", "", 10, 100);
            ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
        }
        ASSERT_TRUE(saveSource(source, QStringLiteral("001"), 10, {}).ok());
    }
    // A requisition of quantity from the store room, the stock read by its window as onHand.
    static TServiceResult issue(const QString &store, double quantity, double onHand)
    {
        ToutStoreRecords b;
        *b.Add() = outLine(QStringLiteral("O0001"), "20230110", store, "A", "001", "", quantity, 10 * quantity);
        b.GetItem(0)->f_kcsl = onHand;
        return SaveOutStoreBill(MainConnection(), b, {});
    }
    // The lowering.
    static TServiceResult lower(const TForbiddenStockCase &c)
    {
        switch (c.lowering) {
        case slDelete:
            if (c.source == ssOpening)
                return DeleteOpeningBill(MainConnection(), kPeriod,
                                         {sourceNumber(), OpeningStockStamp(MainConnection(), kPeriod, sourceNumber())}, true);
            return DeleteBrowsedBill(MainConnection(), kindOf(c.source), kPeriod, sourceNumber(), QStringLiteral("ADMIN"));
        case slLower: return saveSource(c.source, QStringLiteral("001"), c.quantity, {true, sourceNumber()});
        case slOtherMaterial: return saveSource(c.source, QStringLiteral("002"), 10, {true, sourceNumber()});
        case slLowerRespelled: {
            TInStoreRecords b;
            *b.Add() = inLine(sourceNumber(), "20230105", "01 ", "A", "001  ", "", 1, 10);
            *b.Add() = inLine(sourceNumber(), "20230105", "01", "A", "001", "", c.quantity - 1, 10 * (c.quantity - 1));
            return SaveInStoreBill(MainConnection(), b, false, {true, sourceNumber()}, false);
        }
        case slLoss: {
            TsyStoreRecords b;
            *b.Add() = plLine(QStringLiteral("L0001"), "20230111", storeOf(c.source), "A", "001", "", -c.quantity, -10 * c.quantity);
            return SaveProfitLossBill(MainConnection(), b, {});
        }
        }
        return TServiceResult::failed(QString());
    }
    double onHand(TStockSource source)
    {
        return GetStockQuantity(MainConnection(), false, storeOf(source), QStringLiteral("001"), QString());
    }
    // No stock of any key below zero.
    void expectNoStockBelowZero(const QString &when)
    {
        EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj where "
                                       "f_qcsl+f_rksl+f_yrsl+f_sysl+f_qtsrsl-f_cksl-f_ycsl-f_shsl-f_qtzcsl<-0.0001")),
                  0)
            << when.toStdString();
    }
};

// 10 came in, 7 were issued since: 3 are left for what lowers the stock.
const TForbiddenStockCase kForbiddenStockCases[] = {
    {"in_store_deleted", ssInStore, slDelete, 0, false, "材料“材料001”的库存数量为3 小于删除数量10，不能删除！", 3},
    {"in_store_lowered", ssInStore, slLower, 4, false, "材料“材料001”的库存数量为3 小于减少数量6，不能保存！", 3},
    {"in_store_lowered_to_what_was_issued", ssInStore, slLower, 7, false, nullptr, 0},
    {"in_store_lowered_in_two_spellings", ssInStore, slLowerRespelled, 4, false, "材料“材料001”的库存数量为3 小于减少数量6，不能保存！", 3},
    {"in_store_changed_to_another_material", ssInStore, slOtherMaterial, 0, false, "材料“材料001”的库存数量为3 小于减少数量10，不能保存！",
     3},
    {"loss_beyond_the_stock", ssInStore, slLoss, 4, false, "材料“材料001”的库存数量为3 小于损耗数量4，不能开单！", 3},
    {"loss_of_what_is_left", ssInStore, slLoss, 3, false, nullptr, 0},
    {"surplus_deleted", ssSurplus, slDelete, 0, false, "材料“材料001”的库存数量为3 小于删除数量10，不能删除！", 3},
    {"surplus_lowered", ssSurplus, slLower, 4, false, "材料“材料001”的库存数量为3 小于减少数量6，不能保存！", 3},
    {"move_deleted_at_its_target", ssMove, slDelete, 0, false, "材料“材料001”的库存数量为3 小于删除数量10，不能删除！", 3},
    {"move_lowered_at_its_target", ssMove, slLower, 4, false, "材料“材料001”的库存数量为3 小于减少数量6，不能保存！", 3},
    {"opening_deleted", ssOpening, slDelete, 0, false, "材料“材料001”的库存数量为3 小于删除数量10，不能删除！", 3},
    {"opening_lowered", ssOpening, slLower, 4, false, "材料“材料001”的库存数量为3 小于减少数量6，不能保存！", 3},
    {"opening_changed_to_another_material", ssOpening, slOtherMaterial, 0, false, "材料“材料001”的库存数量为3 小于减少数量10，不能保存！",
     3},
    {"in_store_deleted_negative_allowed", ssInStore, slDelete, 0, true, nullptr, -7},
    {"loss_negative_allowed", ssInStore, slLoss, 4, true, nullptr, -1},
};

TEST_P(ForbiddenStock, ALoweringThatWouldLeaveTooLittleIsRefusedWithNothingWritten)
{
    const TForbiddenStockCase &c = mvtest::currentRow(kForbiddenStockCases);
    makeStock(c.source);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(issue(storeOf(c.source), 7, 10).ok());
    g_bNegativeStock = c.negativeAllowed;
    const billtest::Snapshot before = snapshot(true);
    const TServiceResult lowered = lower(c);
    const bool done = lowered.ok();
    const QString message = lowered.message;
    if (c.refusal) {
        EXPECT_FALSE(done);
        EXPECT_EQ(message, QString::fromUtf8(c.refusal));
        expectSame(before, snapshot(true), 0, false, QString::fromLatin1(c.name));
    } else {
        EXPECT_TRUE(done) << message.toStdString();
    }
    EXPECT_EQ(onHand(c.source), c.left);
    EXPECT_FALSE(main().inTransaction());
    expectBillsMatchTheirTotals(QString::fromLatin1(c.name));
}

MORVANE_DB_ROWS(ForbiddenStock, kForbiddenStockCases);

// Two desktops at once: one issues 7 of the 10 its window read, the other lowers the stock
// the 10 came from. Whichever saves second finds what the first left: one of the two is
// refused, and no stock goes below zero (with negative stock allowed both go through, and
// left is what remains). Which one is refused depends on the order, so no message is given.
const TForbiddenStockCase kForbiddenStockRaces[] = {
    {"in_store_deleted", ssInStore, slDelete, 0, false, nullptr, 0},
    {"in_store_lowered", ssInStore, slLower, 5, false, nullptr, 0},
    {"loss", ssInStore, slLoss, 5, false, nullptr, 0},
    {"surplus_deleted", ssSurplus, slDelete, 0, false, nullptr, 0},
    {"move_deleted_at_its_target", ssMove, slDelete, 0, false, nullptr, 0},
    {"opening_deleted", ssOpening, slDelete, 0, false, nullptr, 0},
    {"opening_lowered", ssOpening, slLower, 5, false, nullptr, 0},
    {"in_store_deleted_negative_allowed", ssInStore, slDelete, 0, true, nullptr, -7},
};

class ForbiddenStockRace : public ForbiddenStock {};

TEST_P(ForbiddenStockRace, OneOfTwoDesktopsIsRefusedAndNoStockGoesBelowZero)
{
    const TForbiddenStockCase &c = mvtest::currentRow(kForbiddenStockRaces);
    makeStock(c.source);
    ASSERT_FALSE(HasFatalFailure());
    g_bNegativeStock = c.negativeAllowed;
    QString errors[2];
    bool done[2] = {};
    QString messages[2];
    std::barrier ready(2);
    auto desktop = [&](int id) {
        TAnyDesktop dc(kind(), QStringLiteral("desktop%1").arg(id), databaseName(), &errors[id]);
        double read = 0;
        if (errors[id].isEmpty()) {
            TConnectionScope scope(dc.conn());
            read = GetStockQuantity(MainConnection(), false, storeOf(c.source), QStringLiteral("001"), QString());
        }
        ready.arrive_and_wait();
        if (!errors[id].isEmpty())
            return;
        TConnectionScope scope(dc.conn());
        const TServiceResult r = id == 0 ? issue(storeOf(c.source), 7, read) : lower(c);
        done[id] = r.ok();
        messages[id] = r.message;
    };
    runDesktops(2, desktop);
    for (const QString &e : errors)
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    const int refused = int(!done[0]) + int(!done[1]);
    EXPECT_EQ(refused, c.negativeAllowed ? 0 : 1) << messages[0].toStdString() << " / " << messages[1].toStdString();
    for (int d = 0; d < 2; ++d)
        if (!done[d]) {
            EXPECT_TRUE(messages[d].startsWith(QStringLiteral("材料“材料001”的库存数量为"))) << messages[d].toStdString();
        }
    if (c.negativeAllowed) {
        EXPECT_EQ(onHand(c.source), c.left);
    } else {
        expectNoStockBelowZero(QString::fromLatin1(c.name));
    }
    expectBillsMatchTheirTotals(QString::fromLatin1(c.name));
}

MORVANE_DB_ROWS(ForbiddenStockRace, kForbiddenStockRaces);

// ---------------------------------------------------------------------------------------
// The file database: a second program writing makes a save wait, not fail

class FileDesktops : public BillDbTest {};

// Waits until the writers of the file database have taken that many tickets of their queue
// (the counter in the first eight bytes of the queue file); false when they have not within
// a minute.
bool ticketsTaken(const QString &database, quint64 tickets)
{
    QFile queue(mv::WriteTurns::queuePath(database));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (queue.isOpen() || queue.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            uchar count[8] = {};
            if (queue.seek(0) && queue.read(reinterpret_cast<char *>(count), sizeof count) == sizeof count
                && qFromLittleEndian<quint64>(count) >= tickets)
                return true;
        }
        std::this_thread::yield();
    }
    return false;
}

TEST_P(FileDesktops, SaveWaitsForAnotherProgramsWriteAndThenSucceeds)
{
    if (kind() != mv::DbKind::Sqlite)
        GTEST_SKIP() << "the file database's write lock";
    std::latch held(1);
    std::latch saving(1);
    QString error;
    std::thread other([&] {
        mv::Connection conn(QStringLiteral("otherProgram"));
        if (!conn.openFile(databaseName(), &error)) {
            held.count_down();
            return;
        }
        try {
            mv::Transaction tx(conn);
            conn.run(QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('09','另一程序')"));
            held.count_down();
            saving.wait();
            // The file stays locked until the save is seen waiting behind this program: its
            // ticket in the writers' queue beside the database (SQLite itself shows no
            // waiting connection).
            if (!ticketsTaken(databaseName(), 2))
                error = QStringLiteral("the save never queued behind the other program");
            tx.commit();
        } catch (const mv::DbError &e) {
            error = e.message();
        }
    });
    held.wait();
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    TInStoreRecords b;
    *b.Add() = inLine(QStringLiteral("W0001"), "20230110", "01", "A", "001", "P1", 2, 20);
    saving.count_down();
    const TServiceResult result = SaveInStoreBill(MainConnection(), b, false, {}, false);
    other.join();
    EXPECT_TRUE(result.ok()) << result.message.toStdString();
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_ckda where f_ckbm='09'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_djh='W0001' and f_scbz='0'")), 1);
}

MORVANE_DB_SUITE(FileDesktops);

// ---------------------------------------------------------------------------------------
// A database that cannot take the save says why

struct TFailureCase {
    const char *name;
    QString message;
};

const TFailureCase kFileFailures[] = {
    {"read_only_file", QStringLiteral("数据库文件不能写入，数据没有保存！")},
    {"disk_full", QStringLiteral("磁盘空间不足，数据没有保存！")},
    // The file can be written, its folder cannot: no journal can be made beside it.
    {"read_only_folder", QStringLiteral("数据库文件不能写入，数据没有保存！")},
};
const TFailureCase kServerFailures[] = {
    {"server_gone", QStringLiteral("与数据库服务器的连接已断开，数据没有保存。请用“我的操作 → 重新连接数据库”重新连接。")},
};

class SaveFailures : public DesktopsTest {
protected:
    const TFailureCase &failureCase() const
    {
        return kind() == mv::DbKind::Sqlite ? mvtest::currentRow(kFileFailures) : mvtest::currentRow(kServerFailures);
    }
    // The database fails from now on as the row says.
    void makeCaseFailure()
    {
        const std::string name = failureCase().name;
        if (name == "read_only_file") {
            main().run(QStringLiteral("pragma query_only=1"));
        } else if (name == "disk_full") {
            // No page beyond those the file has: the first new page the save needs is refused as
            // on a full disk.
            main().run(QStringLiteral("pragma max_page_count=%1").arg(main().scalar(QStringLiteral("pragma page_count")).toInt()));
        } else if (name == "read_only_folder") {
            makeFolderReadOnly(main());
        } else {
            QString error;
            m_lost = std::make_unique<DesktopConnection>(QStringLiteral("lost"), databaseName(), &error);
            ASSERT_TRUE(error.isEmpty()) << error.toStdString();
            m_gone.emplace(databaseName(), m_lost->pid);
            m_scope.emplace(m_lost->conn);
        }
    }
    void undoCaseFailure()
    {
        m_scope.reset();
        m_gone.reset();
        const std::string name = failureCase().name;
        if (name == "read_only_file")
            main().run(QStringLiteral("pragma query_only=0"));
        else if (name == "disk_full")
            main().run(QStringLiteral("pragma max_page_count=1073741823"));
        else if (name == "read_only_folder")
            undoFailure(main());
    }

private:
    std::unique_ptr<DesktopConnection> m_lost;
    std::optional<TConnectionScope> m_scope;
    std::optional<mvtest::ServerGone> m_gone;
};

TEST_P(SaveFailures, SaveSaysWhyAndLeavesNothingBehind)
{
    const TFailureCase &c = failureCase();
    makeCaseFailure();
    if (HasFatalFailure())
        return;
    TInStoreRecords b;
    for (int i = 0; i < 300; ++i) {
        *b.Add() = inLine(QStringLiteral("F0001"), "20230110", "01", "A", "001", "P1", 1, 10);
        b.GetItem(i)->f_bz = QString(200, QLatin1Char('x'));
    }
    const TServiceResult result = SaveInStoreBill(MainConnection(), b, false, {}, false);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.message, c.message);
    undoCaseFailure();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), 0);
}

TEST_P(SaveFailures, DeleteSaysWhyAndKeepsTheBill)
{
    const TFailureCase &c = failureCase();
    if (std::string(c.name) == "disk_full")
        GTEST_SKIP() << "a delete takes no new page";
    TInStoreRecords b;
    *b.Add() = inLine(QStringLiteral("F0001"), "20230110", "01", "A", "001", "P1", 2, 10);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), b, false, {}, false).ok());
    const int totals = count(QStringLiteral("select count(*) from tb202301_clyhj"));
    makeCaseFailure();
    if (HasFatalFailure())
        return;
    const TServiceResult result = DeleteBrowsedBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("F0001"), QStringLiteral("ADMIN"));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.message, c.message);
    undoCaseFailure();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_scbz='0'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), totals);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, SaveFailures, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kFileFailures), mv::DbKind::Sqlite)),
                         ::mvtest::rowNames(kFileFailures));
INSTANTIATE_TEST_SUITE_P(Postgres, SaveFailures,
                         ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kServerFailures), mv::DbKind::Postgres)),
                         ::mvtest::rowNames(kServerFailures));

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// The database itself refuses a second live bill of one compared number

class LiveBillIndex : public BillDbTest {
protected:
    // Writes a copy of the first row of the number under another number and deleted flag,
    // past every check of the program; false when the database refuses it, with the kind of
    // failure in *failure.
    bool copyRow(const QString &table, const QString &from, const QString &number, const QString &deleted, mv::DbFailure *failure = nullptr)
    {
        QSqlQuery q = main().query(QStringLiteral("select * from ") + table + QStringLiteral(" where f_djh=?"), {from});
        if (!q.next())
            return false;
        const QSqlRecord rec = q.record();
        QStringList columns;
        QVariantList values;
        for (int i = 0; i < rec.count(); ++i) {
            const QString name = rec.fieldName(i).toLower();
            columns << name;
            values << (name == QLatin1String("f_djh")    ? QVariant(number)
                       : name == QLatin1String("f_scbz") ? QVariant(deleted)
                                                         : q.value(i));
        }
        try {
            main().run(QStringLiteral("insert into ") + table + QLatin1Char('(') + columns.join(QLatin1Char(','))
                           + QStringLiteral(") values(") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                           + QLatin1Char(')'),
                       values);
            return true;
        } catch (const mv::DbError &e) {
            if (failure)
                *failure = e.failure();
            return false;
        }
    }
};

TEST_P(LiveBillIndex, SecondLiveBillOfOneComparedNumberIsRefusedAndOldDuplicatesDoNotStopTheStart)
{
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R0001"), "20230110", "01", "A", "001", "P1", 1, 10);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    const QString clrk = QStringLiteral("tb202301_clrk");
    // A deleted generation of another spelling is no live bill.
    EXPECT_TRUE(copyRow(clrk, QStringLiteral("R0001"), QStringLiteral("r0001"), QStringLiteral("1")));
    mv::DbFailure failure = mv::DbFailure::Other;
    EXPECT_FALSE(copyRow(clrk, QStringLiteral("R0001"), QStringLiteral("r0001 "), QStringLiteral("0"), &failure));
    EXPECT_EQ(failure, mv::DbFailure::Constraint);
    // The money bills have one row a bill.
    const QString payment = QStringLiteral("insert into tb202301_fkmx(f_djh,f_scbz) values(?,'0')");
    main().run(payment, {QStringLiteral("P1")});
    EXPECT_THROW(main().run(payment, {QStringLiteral("p1")}), mv::DbError);

    // A table holding two live bills of one compared number from before the index: the
    // upgrade goes on without the index.
    g_bNegativeStock = true;
    ToutStoreRecords out;
    *out.Add() = outLine(QStringLiteral("C1"), "20230110", "01", "A", "001", "P1", 1, 10);
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, {}).ok());
    main().run(QStringLiteral("drop index ux_tb202301_clck_live"));
    ASSERT_TRUE(copyRow(QStringLiteral("tb202301_clck"), QStringLiteral("C1"), QStringLiteral("c1"), QStringLiteral("0")));
    // As a period of a release before the index: no schema level recorded.
    ForgetSchemaLevels({kPeriod}, main());
    EXPECT_NO_THROW(UpgradeSchema(main()));
    EXPECT_FALSE(main().inTransaction());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clck where f_scbz='0'")), 2);
    EXPECT_FALSE(copyRow(clrk, QStringLiteral("R0001"), QStringLiteral("R0001  "), QStringLiteral("0")));
    // The period stays below the program's level: once the duplicate is mended, the next
    // start makes the index.
    main().run(QStringLiteral("delete from tb202301_clck where f_djh='c1'"));
    UpgradeSchema(main());
    EXPECT_FALSE(copyRow(QStringLiteral("tb202301_clck"), QStringLiteral("C1"), QStringLiteral("c1"), QStringLiteral("0")));
}

MORVANE_DB_SUITE(LiveBillIndex);

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// The totals and a bill's rows are written only inside a transaction

class LedgerOutsideTransaction : public BillDbTest {};

TEST_P(LedgerOutsideTransaction, PosterAndBillRowsRefuseToWriteOutsideATransaction)
{
    ASSERT_FALSE(main().inTransaction());
    TStockPoster poster(main(), kPeriod);
    poster.Post(ttPeriod, {QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("001")}, QStringLiteral("rk"), 1, 10);
    EXPECT_THROW(poster.Flush(), mv::DbError);
    EXPECT_THROW(InsertBillRows(main(), QStringLiteral("tb202301_clrk"), {QStringLiteral("f_djh")}, {{QStringLiteral("X1")}}), mv::DbError);
    EXPECT_THROW(LockBill(main(), kPeriod, QStringLiteral("_clrk"), QStringLiteral("X1")), mv::DbError);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 0);
    // Inside one they write.
    mv::Transaction tx(main());
    TStockPoster inside(main(), kPeriod);
    inside.Post(ttPeriod, {QStringLiteral("01"), QStringLiteral("A"), QStringLiteral("001")}, QStringLiteral("rk"), 1, 10);
    inside.Flush();
    tx.commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clyhj")), 1);
}

MORVANE_DB_SUITE(LedgerOutsideTransaction);

} // namespace
