// Two desktops saving in-store bills at once on the server database: each save posts whole
// or is refused with a message and changes nothing; no amount is lost and no bill number is
// stored twice.
#include "BillTestSupport.h"

#include "fun_DecimalKind.h"
#include "fun_BillBrowse.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "var_GlobeUnit.h"

#include "fun_StockPosting.h"

#include <QSqlQuery>
#include <atomic>
#include <cstring>
#include <optional>
#include <thread>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

class BillConcurrency : public BillDbTest {};

struct Outcome {
    QStringList saved;
    int refused = 0;
    QStringList messages;
    QString error;
};

TEST_P(BillConcurrency, TwoDesktopsSavingAtOnceLoseNothingAndNeverShareANumber)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "two desktops at once: the server database";
    constexpr int kBills = 25;
    std::atomic<int> ready{0};
    auto desktop = [&](int id, Outcome &out) {
        mv::Connection conn(QStringLiteral("desktop%1").arg(id));
        const mv::ServerParams p = serverParams(databaseName());
        if (!conn.openServer(p, &out.error))
            return;
        TConnectionScope scope(conn);
        ++ready;
        while (ready < 2)
            std::this_thread::yield();
        for (int i = 0; i < kBills; ++i) {
            // Every other bill both desktops propose the same number, as two desktops reading
            // one counter do; all bills post to the same keys (new ones on each bill's date).
            const QString number = i % 2 == 0 ? QStringLiteral("T%1").arg(i, 4, 10, QLatin1Char('0'))
                                              : QStringLiteral("D%1-%2").arg(id).arg(i, 4, 10, QLatin1Char('0'));
            const QString date = QStringLiteral("202301%1").arg(i % 28 + 1, 2, 10, QLatin1Char('0'));
            TInStoreRecords r;
            for (int line = 0; line < id + 1; ++line)
                *r.Add() = inLine(number, date, "01", "A", QStringLiteral("00%1").arg(line + 1), "P1", 1 + id, 10.25 * (id + 1));
            const TServiceResult result = SaveInStoreBill(MainConnection(), r, false, {}, false);
            if (result.ok()) {
                out.saved << number;
            } else {
                ++out.refused;
                out.messages << result.message;
            }
        }
    };
    Outcome a, b;
    std::thread ta(desktop, 0, std::ref(a));
    std::thread tb(desktop, 1, std::ref(b));
    ta.join();
    tb.join();
    ASSERT_TRUE(a.error.isEmpty()) << a.error.toStdString();
    ASSERT_TRUE(b.error.isEmpty()) << b.error.toStdString();
    EXPECT_EQ(a.saved.size() + a.refused, kBills);
    EXPECT_EQ(b.saved.size() + b.refused, kBills);
    for (const QString &m : a.messages + b.messages)
        EXPECT_FALSE(m.isEmpty());
    // Every number is stored once, whole: desktop 0's bills have one line, desktop 1's two.
    QSqlQuery q = main().query(QStringLiteral("select f_djh,count(*) from tb202301_clrk where f_scbz='0' group by f_djh"));
    int numbers = 0;
    while (q.next()) {
        ++numbers;
        const QString number = q.value(0).toString();
        const int lines = q.value(1).toInt();
        EXPECT_TRUE((lines == 1 && a.saved.contains(number) && !b.saved.contains(number))
                    || (lines == 2 && b.saved.contains(number) && !a.saved.contains(number)))
            << number.toStdString() << " " << lines;
    }
    EXPECT_EQ(numbers, a.saved.size() + b.saved.size());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbzgmx")), numbers);
    expectOnHandMatchesRecount(QStringLiteral("after both desktops"));
    // The payables hold every saved amount.
    const double expected = value(QStringLiteral("select sum(f_je+f_sj) from tb202301_clrk where f_scbz='0'")).toDouble();
    EXPECT_NEAR(value(QStringLiteral("select sum(f_rkje) from tb202301_yfyhj")).toDouble(), expected, 1e-6);
    EXPECT_NEAR(value(QStringLiteral("select sum(f_brrkje) from tb202301_yfrhj")).toDouble(), expected, 1e-6);
}

// Two desktops acting on the same stored bill at the same moment (each one of change, delete
// or confirm): the second waits for the first and then sees its result, so every amount is
// posted and taken back exactly once.
TEST_P(BillConcurrency, TwoDesktopsOnOneStoredBillPostEachAmountOnce)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "two desktops at once: the server database";
    enum Action { Change, Delete, Confirm };
    struct Case {
        const char *name;
        Action a, b;
        bool awaiting;
    };
    const Case cases[] = {
        {"change/change", Change, Change, false},    {"change/delete", Change, Delete, false},  {"delete/delete", Delete, Delete, false},
        {"confirm/confirm", Confirm, Confirm, true}, {"confirm/change", Confirm, Change, true},
    };
    constexpr int kRounds = 6;
    int round = 0;
    for (const Case &c : cases) {
        for (int r = 0; r < kRounds; ++r, ++round) {
            const QString number = QStringLiteral("R%1").arg(round, 4, 10, QLatin1Char('0'));
            auto bill = [&](int lines, double quantity) {
                TInStoreRecords b;
                for (int line = 0; line < lines; ++line)
                    *b.Add() = inLine(number, "20230110", "01", "A", QStringLiteral("00%1").arg(line + 1), "P1", quantity, 10 * quantity);
                return b;
            };
            ASSERT_TRUE(SaveInStoreBill(MainConnection(), bill(1, 1), false, {}, c.awaiting).ok());
            std::atomic<int> ready{0};
            QString errors[2];
            auto desktop = [&](int id, Action action) {
                mv::Connection conn(QStringLiteral("desktop%1").arg(id));
                const mv::ServerParams p = serverParams(databaseName());
                if (!conn.openServer(p, &errors[id]))
                    return;
                TConnectionScope scope(conn);
                ++ready;
                while (ready < 2)
                    std::this_thread::yield();
                switch (action) {
                case Change:
                    SaveInStoreBill(MainConnection(), bill(id + 1, 2 + id), false, TBillEditState{true, number}, c.awaiting);
                    break;
                case Delete: DeleteBrowsedBill(MainConnection(), bkInStore, kPeriod, number, QStringLiteral("ADMIN")); break;
                case Confirm: ConfirmInStoreBill(MainConnection(), kPeriod, number, QStringLiteral("ADMIN")); break;
                }
            };
            std::thread ta(desktop, 0, c.a);
            std::thread tb(desktop, 1, c.b);
            ta.join();
            tb.join();
            ASSERT_TRUE(errors[0].isEmpty() && errors[1].isEmpty()) << errors[0].toStdString() << errors[1].toStdString();
            // One desktop's lines at most are live: never both, never the first bill beside them.
            const int live = count(QStringLiteral("select count(*) from tb202301_clrk where f_djh=? and f_scbz='0'"), {number});
            EXPECT_LE(live, 2) << c.name << " " << number.toStdString();
            expectOnHandMatchesRecount(QStringLiteral("%1 %2").arg(QLatin1String(c.name), number));
            if (HasFailure())
                return;
        }
    }
}

// A totals row another desktop writes while a save runs (its transaction still open when the
// save comes to the row): the save waits for it and adds its postings, in their order, to what
// the other desktop left, whether the other created the row meanwhile or changed it after the
// save read it.
TEST_P(BillConcurrency, ARowAnotherDesktopWritesMeanwhileTakesThePostingsOnWhatItLeft)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "two desktops at once: the server database";
    const QString table = mv::periodTable(kPeriod, QStringLiteral("_clyhj"));
    for (const bool existing : {false, true}) {
        const QString material = existing ? QStringLiteral("201") : QStringLiteral("202");
        const QString number = existing ? QStringLiteral("W0001") : QStringLiteral("W0002");
        double quantity = 0, amount = 0;
        if (existing) {
            TInStoreRecords first;
            *first.Add() = inLine(QStringLiteral("W0000"), "20230110", "01", "A", material, "P1", 0.3, 0.07);
            ASSERT_TRUE(SaveInStoreBill(MainConnection(), first, false, {}, false).ok());
            quantity = 0.3;
            amount = 0.07;
        }
        // The other desktop posts to the row and keeps its transaction open.
        mv::Connection other(QStringLiteral("other%1").arg(int(existing)));
        const mv::ServerParams p = serverParams(databaseName());
        QString error;
        ASSERT_TRUE(other.openServer(p, &error)) << error.toStdString();
        std::optional<mv::Transaction> open(std::in_place, other);
        {
            TStockPoster poster(other, kPeriod);
            poster.Post(ttPeriod, StockKey(ttPeriod, {}, QStringLiteral("01"), QStringLiteral("A"), material, {}), QStringLiteral("rk"),
                        0.1, 0.11);
            poster.Flush();
        }
        quantity = quantity + 0.1;
        amount = amount + 0.11;
        const double lineQuantities[] = {0.2, 0.7}, lineAmounts[] = {0.013, 0.29};
        TInStoreRecords bill;
        for (int i = 0; i < 2; ++i) {
            *bill.Add() = inLine(number, "20230110", "01", "A", material, "P1", lineQuantities[i], lineAmounts[i]);
            quantity = quantity + lineQuantities[i];
            amount = amount + lineAmounts[i];
        }
        TServiceResult result = TServiceResult::failed(QStringLiteral("not run"));
        QString saveError;
        std::atomic<bool> ended{false};
        std::thread desktop([&] {
            mv::Connection conn(QStringLiteral("saver%1").arg(int(existing)));
            if (conn.openServer(p, &saveError)) {
                TConnectionScope scope(conn);
                result = SaveInStoreBill(MainConnection(), bill, false, {}, false);
            }
            ended = true;
        });
        // The save has come to the row when its session waits for the other's lock.
        while (!ended
               && main().scalar(QStringLiteral("select count(*) from pg_stat_activity where datname=? and wait_event_type='Lock'"),
                                {databaseName()})
                          .toInt()
                      == 0)
            std::this_thread::yield();
        EXPECT_FALSE(ended) << "the save did not wait for the other desktop";
        open->commit();
        open.reset();
        desktop.join();
        ASSERT_TRUE(saveError.isEmpty()) << saveError.toStdString();
        ASSERT_TRUE(result.ok()) << result.message.toStdString();
        QSqlQuery q = main().query(QStringLiteral("select f_rksl, f_rkje from ") + table + QStringLiteral(" where f_clbm=?"), {material});
        ASSERT_TRUE(q.next());
        const double storedQuantity = q.value(0).toDouble(), storedAmount = q.value(1).toDouble();
        // The postings added in their order, the figure written at its decimals (a line's 0.013 beyond them).
        quantity = RoundTo(quantity, DecimalKind::Quantity);
        amount = RoundTo(amount, DecimalKind::Amount);
        EXPECT_EQ(std::memcmp(&storedQuantity, &quantity, sizeof quantity), 0) << existing << " " << storedQuantity << " " << quantity;
        EXPECT_EQ(std::memcmp(&storedAmount, &amount, sizeof amount), 0) << existing << " " << storedAmount << " " << amount;
        EXPECT_FALSE(q.next());
    }
}

} // namespace

MORVANE_DB_SUITE(BillConcurrency);
