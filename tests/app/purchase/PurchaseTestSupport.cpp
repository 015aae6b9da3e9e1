/*
 * Builds the shared ground for purchasing tests: SetUp fills a fresh period database with master
 * rows, the static builders make bill lines and payments in memory, and the last helpers act on a
 * saved bill through its stamp. The builders touch no table, so a test saves their result itself,
 * and their codes have to match the rows SetUp inserted. To prove that an operation left the data
 * alone, a test takes snapshot() before and after it and gives both to expectSame(). The stamp
 * helpers read the main connection and the current period, so they need SetUp to have run.
 */
#include "PurchaseTestSupport.h"

#include "var_GlobeUnit.h"
#ifdef MORVANE_TEST_WINDOWS
#include "fun_EnteredText.h"
#endif

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace purchtest {

const QString kPeriod = QStringLiteral("202301");

void PurchaseDbTest::SetUp()
{
    SetUpProgramDatabase(kPeriod, QStringLiteral("20230101"));
    // A fatal failure or a skip in the base step only leaves that function, so it has to be
    // checked here before the inserts use the database.
    if (HasFatalFailure() || IsSkipped())
        return;
    logInAdministrator();
#ifdef MORVANE_TEST_WINDOWS
    // As the program's start does: the one rule for what an edit selects as it is entered.
    InstallEnteredTextCleaning();
#endif
    g_iQtyDecimals = 2;
    g_iPriceDecimals = 2;
    g_iAmountDecimals = 2;
    g_iTaxPriceDecimals = 2;
    // The codes overlap: '0101' starts with '01' and '1012' contains it, so exact, prefix and
    // substring matches on '01' select different stores.
    main().run(
        QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('01','原料库'),('0101','分库'),('1012','外库'),('02','成品库')"));
    main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('01','生产部',1,1),('02','供应部',1,1)"));
    main().run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('S1','甲供应商',1,1),('S2','乙供应商',1,1)"));
    // The first unit '个' and the rate 13 agree with what invoiceLine() writes into its lines;
    // change them together.
    for (const char *code : {"001", "002", "003"})
        main().run(QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_ggxh,f_cltm,f_jldw1,f_jldw2,f_dwbl2,f_clsl,f_jb,f_mj,f_zhjj) "
                                  "values(?,?,'M6','','个','箱',12,13,1,1,0)"),
                   {QString::fromLatin1(code), QStringLiteral("材料") + QString::fromLatin1(code)});
}

TInStoreRecord PurchaseDbTest::invoiceLine(const QString &number, const QString &date, const QString &department, const QString &supplier,
                                           const QString &material, double quantity, double amount)
{
    TInStoreRecord l;
    l.f_djh = number;
    l.f_rkrq = date;
    l.f_bmbm = department;
    l.f_gysbm = supplier;
    l.f_clbm = material;
    l.f_jldw = QStringLiteral("个");
    l.f_sl = quantity;
    l.f_bzsl = quantity;
    l.f_je = amount;
    // The price follows from the amount, 10 pieces for 105.5 giving 10.55; a zero quantity gets
    // price 0 instead of a division by zero.
    l.f_dj = quantity == 0 ? 0 : amount / quantity;
    l.f_clsl = 13;
    // 13 % tax rounded to two decimals: an amount of 10.55 gives 137.15, rounded to 137, so 1.37.
    l.f_sj = std::round(amount * 13) / 100;
    l.f_zdrbm = QStringLiteral("ADMIN");
    l.f_ywybm = QStringLiteral("Y1");
    return l;
}

TInStoreRecord PurchaseDbTest::orderLine(const QString &number, const QString &store, const QString &material, double quantity,
                                         double amount)
{
    // An order line is an invoice line with an empty f_rkrq, fixed to department 01 and supplier
    // S1, both inserted by SetUp.
    TInStoreRecord l = invoiceLine(number, QString(), QStringLiteral("01"), QStringLiteral("S1"), material, quantity, amount);
    l.f_ddrq = QStringLiteral("20230110");
    l.f_dhrq = QStringLiteral("20230115");
    l.f_ckbm = store;
    return l;
}

TInStoreRecords PurchaseDbTest::bill(std::initializer_list<TInStoreRecord> lines)
{
    TInStoreRecords b;
    for (const TInStoreRecord &l : lines)
        *b.Add() = l;
    return b;
}

TMoneyBill PurchaseDbTest::money(const QString &number, const QString &date, const QString &department, const QString &partner,
                                 double amount)
{
    TMoneyBill m;
    m.f_djh = number;
    m.f_djrq = date;
    m.department = department;
    m.partner = partner;
    m.amount = amount;
    m.maker = QStringLiteral("ADMIN");
    return m;
}

Snapshot PurchaseDbTest::snapshot()
{
    Snapshot s;
    for (const char *t : {"tb202301_skmx", "tb202301_fkmx", "tb202301_cgddmx", "tb202301_jhfp", "tb202301_yfyhj", "tb202301_yfrhj",
                          "tb202301_ysyhj", "tb202301_ysrhj", "tbztmx"}) {
        // A table that does not exist gets no entry at all, unlike one that is merely empty.
        if (!main().tableExists(QString::fromLatin1(t)))
            continue;
        QSqlQuery q = main().query(QStringLiteral("select * from ") + QString::fromLatin1(t));
        const QSqlRecord rec = q.record();
        // Creates the entry before any row is read, so an empty table is still compared and rows
        // added to it later show up.
        auto &rows = s[QString::fromLatin1(t)];
        while (q.next()) {
            QVariantList values;
            QStringList key;
            for (int i = 0; i < rec.count(); ++i) {
                values << q.value(i);
                key << q.value(i).toString();
            }
            // Every value but the floating ones makes the key; those compare below, to a tolerance.
            QString k;
            for (int i = 0; i < rec.count(); ++i)
                if (q.value(i).metaType().id() != QMetaType::Double)
                    k += key[i] + QLatin1Char('|');
            // The map sorts by key, so the order in which the query returns rows does not matter;
            // rows with equal keys share one entry, the last one read.
            rows.insert(k, values);
        }
    }
    return s;
}

void PurchaseDbTest::expectSame(const Snapshot &before, const Snapshot &after, const QString &when)
{
    for (auto t = before.begin(); t != before.end(); ++t) {
        const auto &b = t.value();
        // value() returns a copy, which this reference keeps alive for the loop body; a missing
        // table reads as an empty map.
        const auto &a = after.value(t.key());
        EXPECT_EQ(b.keys(), a.keys()) << when.toStdString() << " " << t.key().toStdString();
        for (auto r = b.begin(); r != b.end(); ++r) {
            const QVariantList other = a.value(r.key());
            // A row missing from the other snapshot yields an empty list. The key comparison has
            // already reported it, and indexing into it would be out of range.
            if (other.size() != r.value().size())
                continue;
            for (int i = 0; i < other.size(); ++i) {
                bool n1 = false, n2 = false;
                const double x = r.value()[i].toDouble(&n1);
                const double y = other[i].toDouble(&n2);
                if (n1 && n2)
                    EXPECT_NEAR(x, y, 1e-6) << when.toStdString() << " " << t.key().toStdString() << " " << r.key().toStdString();
                else
                    EXPECT_EQ(r.value()[i].toString(), other[i].toString()) << when.toStdString() << " " << t.key().toStdString();
            }
        }
    }
}

QByteArray stampOf(int kind, const QString &number)
{
    return PurchaseBillStamp(MainConnection(), kind, g_sCurPeriod, number);
}

TPurchaseEditState changing(int kind, const QString &number)
{
    // The stamp is read at this moment, so a state built before another save of the bill keeps the
    // earlier stamp.
    return {true, number, stampOf(kind, number)};
}

TServiceResult deleteLoaded(int kind, const QString &number)
{
    return DeletePurchaseBill(MainConnection(), kind, number, stampOf(kind, number));
}

} // namespace purchtest
