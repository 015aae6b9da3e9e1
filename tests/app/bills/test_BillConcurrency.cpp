// Two desktops saving in-store bills at once on the server database: each save posts whole
// or is refused with a message and changes nothing; no amount is lost and no bill number is
// stored twice.
#include "BillTestSupport.h"

#include "fun_InStore.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <atomic>
#include <thread>

using billtest::BillDbTest;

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
    if (kind() != mv::DbKind::SqlServer)
        GTEST_SKIP() << "two desktops at once: the server database";
    constexpr int kBills = 25;
    std::atomic<int> ready{0};
    auto desktop = [&](int id, Outcome &out) {
        mv::Connection conn(QStringLiteral("desktop%1").arg(id));
        mv::ServerParams p = mv::ServerParams::fromDsn(serverDsn());
        p.database = databaseName();
        if (!conn.openServer(p, &out.error))
            return;
        TBillConnectionScope scope(conn);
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
            QString message;
            const int result = SaveInStoreBill(r, false, {}, false, &message);
            if (result == kBillSaved) {
                out.saved << number;
            } else {
                ++out.refused;
                out.messages << message;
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

} // namespace

MORVANE_DB_SUITE(BillConcurrency);
