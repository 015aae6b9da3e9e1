// An operator deleted on one desktop while another saves that operator's first bill: one of
// the two is refused, so the records stay whole. Afterwards either the operator is stored or
// no live bill row names it. On the server the second desktop is made to wait for the first
// (the wait itself is the signal); on the file database the write lock puts them one after
// the other, which the same cases run in order.
#include "BillTestSupport.h"
#include "DesktopSupport.h"

#include "fun_BillLedger.h"
#include "fun_InStore.h"
#include "fun_OperatorAdmin.h"
#include "fun_StockGoodsInit.h"

#include <functional>
#include <memory>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

const QString kOperator = QStringLiteral("007");
const QString kInUse = QStringLiteral("无法删除已发生业务的操作员!");

class OperatorBills : public BillDbTest {
protected:
    void SetUp() override
    {
        BillDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(OperatorAdmin::AddOperator(MainConnection(), kPeriod, {kOperator, QStringLiteral("保管员"), QString(), {}, {}}).ok());
    }

    TServiceResult saveInStore(const QString &number)
    {
        TInStoreRecords in;
        for (int i = 0; i < 3; ++i) {
            TInStoreRecord l = inLine(number, "20230110", "01", "A", "001", "P1", 1 + i, 10);
            l.f_zdrbm = kOperator;
            *in.Add() = l;
        }
        return SaveInStoreBill(MainConnection(), in, false, {}, false);
    }

    // Either the operator is stored, or no live row of a bill names it.
    void expectRecordsWhole()
    {
        const bool stored = count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm=?"), {kOperator}) > 0;
        if (stored)
            return;
        for (const char *table : {"tb202301_clrk", "tb202301_clck", "tb202301_clyk", "tb202301_clsy", "tb202301_clkccsh"})
            EXPECT_EQ(
                count(QStringLiteral("select count(*) from ") + QLatin1String(table) + QStringLiteral(" where f_zdrbm=? and f_scbz='0'"),
                      {kOperator}),
                0)
                << table << " names an operator that is gone";
        EXPECT_EQ(count(QStringLiteral("select count(*) from tbzgmx where f_zdrbm=?"), {kOperator}), 0);
    }

    // The other desktop's work in one transaction on its own connection, held open until this
    // desktop (doing what mine does) waits for it on the server; on the file database it ends
    // before mine begins, as the write lock would have it.
    void otherDesktopFirst(const std::function<void(mv::Connection &)> &other, const std::function<void()> &mine)
    {
        if (kind() == mv::DbKind::Sqlite) {
            std::unique_ptr<mv::Connection> desk = openSecond(QStringLiteral("other"));
            mv::Transaction tx(*desk);
            other(*desk);
            tx.commit();
            mine();
            return;
        }
        const int self = main().scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        apptest::HoldingDesktop desk(databaseName(), self, other);
        mine();
        const QString error = desk.finish();
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    }
};

// The other desktop has begun saving the operator's bill (the operator lock taken, a row
// written) when this one deletes the operator: the delete waits, then finds the bill.
TEST_P(OperatorBills, ADeleteDuringTheFirstBillIsRefused)
{
    TServiceResult deleted;
    otherDesktopFirst(
        [](mv::Connection &conn) {
            if (!LockOperators(conn, kPeriod, {kOperator}).isEmpty())
                throw mv::DbError(QStringLiteral("the operator was not found"));
            conn.run(QStringLiteral("insert into tb202301_clrk(f_rkrq,f_bmbm,f_gysbm,f_clbm,f_ckbm,f_cwbm,f_djh,f_dnxh,f_zdrbm,f_scbz) "
                                    "values('20230110','01','S1','001','01','A','R0001',1,?,'0')"),
                     {kOperator});
        },
        [&] { deleted = OperatorAdmin::DeleteOperator(MainConnection(), kPeriod, kOperator); });
    EXPECT_EQ(deleted.status, TServiceResult::Refused);
    EXPECT_EQ(deleted.message, kInUse);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_czyda where f_czybm=?"), {kOperator}), 1);
    expectRecordsWhole();
}

// The other desktop has begun deleting the operator when this one saves the operator's first
// bill: the save waits, then finds no operator and writes nothing.
TEST_P(OperatorBills, ABillOfAnOperatorBeingDeletedIsRefused)
{
    TServiceResult deleted;
    TServiceResult saved;
    otherDesktopFirst([&](mv::Connection &conn) { deleted = OperatorAdmin::DeleteOperator(conn, kPeriod, kOperator); },
                      [&] { saved = saveInStore(QStringLiteral("R0001")); });
    EXPECT_TRUE(deleted.ok()) << deleted.message.toStdString();
    EXPECT_EQ(saved.status, TServiceResult::Refused);
    EXPECT_EQ(saved.message, OperatorGoneMessage(kOperator));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk")), 0);
    expectRecordsWhole();
    expectOnHandMatchesRecount(QStringLiteral("after the refused save"));
}

// One after the other, through the services alone: the first bill makes the operator one
// that cannot be removed; once removed, no bill of that operator goes in, opening stock
// included. Several bills of one operator go in side by side as before.
TEST_P(OperatorBills, OneAfterTheOtherTheRulesHold)
{
    ASSERT_TRUE(saveInStore(QStringLiteral("R0001")).ok());
    ASSERT_TRUE(saveInStore(QStringLiteral("R0002")).ok());
    const TServiceResult refused = OperatorAdmin::DeleteOperator(MainConnection(), kPeriod, kOperator);
    EXPECT_EQ(refused.status, TServiceResult::Refused);
    EXPECT_EQ(refused.message, kInUse);

    ASSERT_TRUE(
        OperatorAdmin::AddOperator(MainConnection(), kPeriod, {QStringLiteral("008"), QStringLiteral("新员"), QString(), {}, {}}).ok());
    ASSERT_TRUE(OperatorAdmin::DeleteOperator(MainConnection(), kPeriod, QStringLiteral("008")).ok());
    TInStoreRecords in;
    TInStoreRecord l = inLine(QStringLiteral("R0003"), "20230110", "01", "A", "001", "P1", 1, 10);
    l.f_zdrbm = QStringLiteral("008");
    *in.Add() = l;
    const TServiceResult bill = SaveInStoreBill(MainConnection(), in, false, {}, false);
    EXPECT_EQ(bill.status, TServiceResult::Refused);
    EXPECT_EQ(bill.message, OperatorGoneMessage(QStringLiteral("008")));

    TOpeningStockLine opening;
    opening.openingDate = QStringLiteral("20230105");
    opening.store = QStringLiteral("01");
    opening.position = QStringLiteral("A");
    opening.material = QStringLiteral("001");
    opening.unit = QStringLiteral("个");
    opening.quantity = QStringLiteral("1");
    opening.price = QStringLiteral("1");
    opening.amount = QStringLiteral("1");
    opening.shelfLife = QStringLiteral("0");
    opening.maker = QStringLiteral("008");
    const TServiceResult stock = SaveOpeningStock(MainConnection(), kPeriod, QStringLiteral("9"), {opening}, false, nullptr);
    EXPECT_EQ(stock.status, TServiceResult::Refused);
    EXPECT_EQ(stock.message, OperatorGoneMessage(QStringLiteral("008")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clrk where f_zdrbm='008'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tb202301_clkccsh")), 0);
}

MORVANE_DB_SUITE(OperatorBills);

} // namespace
