// Who made a bill, read where each bill table keeps its maker: a bill deleted by another
// operator is refused with the rights words and a change of it is not offered, while its maker
// deletes and changes it, for every bill table a delete or a change checks the maker of, on
// both database kinds. Every table of the maker list names a column its table has.
#include "BillTestSupport.h"
#include "PurchaseTestSupport.h"

#include "fun_BillBrowse.h"
#include "fun_BillNavigation.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_OperatorAdmin.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchaseStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

using billtest::BillDbTest;
using purchtest::PurchaseDbTest;

namespace {

const QString kMaker = QStringLiteral("OP1");
const QString kOther = QStringLiteral("OP2");
const QString kNumber = QStringLiteral("00000007");

class BillMakers : public PurchaseDbTest {
public:
    using PurchaseDbTest::bill;
    using PurchaseDbTest::invoiceLine;
    using PurchaseDbTest::orderLine;

protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        g_bNegativeStock = true;
        // Both bound to a store room: an operator bound to none may change any bill.
        for (const QString &code : {kMaker, kOther})
            ASSERT_TRUE(OperatorAdmin::AddOperator(MainConnection(), purchtest::kPeriod, {code, code, QStringLiteral("01"), {}, {}}).ok());
    }

    bool live(const char *suffix)
    {
        return mv::liveBillExists(main(), mv::periodTable(purchtest::kPeriod, QString::fromLatin1(suffix)), kNumber);
    }
};

// A bill kind whose delete or change asks who made the bill.
struct MakerCase {
    const char *name;
    const char *suffix;
    std::function<TServiceResult(const QString &maker)> save;
    std::function<TServiceResult(const QString &deleter)> remove;
    std::function<bool(const QString &changer)> mayChange;
};

template <class TRecord>
TRecord madeBy(TRecord line)
{
    line.f_zdrbm = kMaker;
    return line;
}

template <class TRecords, class TRecord>
TRecords billOf(const TRecord &line)
{
    TRecords lines;
    *lines.Add() = madeBy(line);
    return lines;
}

// A stock bill: deleted from its browse window, changed from its entry window once the
// operator is found to be its maker.
MakerCase stockCase(const char *name, const char *suffix, TBillKind kind, std::function<TServiceResult()> save)
{
    return {name, suffix, [save](const QString &) { return save(); },
            [kind](const QString &deleter) { return DeleteBrowsedBill(MainConnection(), kind, g_sCurPeriod, kNumber, deleter); },
            [suffix](const QString &changer) { return IsBillMaker(MainConnection(), changer, kNumber, QString::fromLatin1(suffix)); }};
}

// A purchase-side bill: deleted from its browse window (by its maker only), changed from its
// entry window when CheckPurchaseBillEditable lets it.
MakerCase purchaseCase(const char *name, const char *suffix, int kind, std::function<TServiceResult(const QString &maker)> save)
{
    return {name, suffix, std::move(save),
            [kind](const QString &deleter) {
                return DeletePurchaseBill(MainConnection(), kind, kNumber, purchtest::stampOf(kind, kNumber), deleter);
            },
            [kind](const QString &changer) { return CheckPurchaseBillEditable(MainConnection(), kind, kNumber, changer) == 1; }};
}

TMoneyBill moneyBill(const QString &maker)
{
    TMoneyBill m;
    m.f_djh = kNumber;
    m.f_djrq = QStringLiteral("20230105");
    m.department = QStringLiteral("01");
    m.partner = QStringLiteral("S1");
    m.amount = 100;
    m.maker = maker;
    return m;
}

const std::vector<MakerCase> &makerCases()
{
    static const std::vector<MakerCase> cases = {
        stockCase("in_store", "_clrk", bkInStore,
                  [] {
                      return SaveInStoreBill(MainConnection(),
                                             billOf<TInStoreRecords>(BillDbTest::inLine(kNumber, "20230105", "01", "", "001", "", 5, 50)),
                                             false, {}, false);
                  }),
        stockCase("out_store", "_clck", bkOutStore,
                  [] {
                      return SaveOutStoreBill(
                          MainConnection(), billOf<ToutStoreRecords>(BillDbTest::outLine(kNumber, "20230106", "01", "", "001", "", 2, 20)),
                          {});
                  }),
        stockCase("move", "_clyk", bkMove,
                  [] {
                      return SaveMoveBill(
                          MainConnection(),
                          billOf<TmoveStoreRecords>(BillDbTest::moveLine(kNumber, "20230107", "01", "", "02", "", "001", "", 1, 10)), {});
                  }),
        stockCase("profit_and_loss", "_clsy", bkProfitLoss,
                  [] {
                      return SaveProfitLossBill(
                          MainConnection(), billOf<TsyStoreRecords>(BillDbTest::plLine(kNumber, "20230108", "01", "", "001", "", 1, 10)),
                          {});
                  }),
        purchaseCase("receipt", "_skmx", pkGathering,
                     [](const QString &maker) { return SaveMoneyBill(MainConnection(), pkGathering, moneyBill(maker), {}); }),
        purchaseCase("payment", "_fkmx", pkPayment,
                     [](const QString &maker) { return SaveMoneyBill(MainConnection(), pkPayment, moneyBill(maker), {}); }),
        purchaseCase("purchase_order", "_cgddmx", pkIndent,
                     [](const QString &) {
                         return SaveIndentBill(MainConnection(),
                                               BillMakers::bill({madeBy(BillMakers::orderLine(kNumber, "01", "001", 3, 30))}), {});
                     }),
        purchaseCase("purchase_invoice", "_jhfp", pkInvoice,
                     [](const QString &) {
                         return SaveStockInvoice(
                             MainConnection(),
                             BillMakers::bill({madeBy(BillMakers::invoiceLine(kNumber, "20230109", "01", "S1", "001", 3, 30))}), {});
                     }),
    };
    return cases;
}

class BillMakerChecks : public BillMakers {};

TEST_P(BillMakerChecks, AnotherOperatorIsRefusedTheBillAndItsMakerIsNot)
{
    const MakerCase &c = mvtest::currentRow(makerCases());
    ASSERT_TRUE(c.save(kMaker).ok());

    EXPECT_FALSE(c.mayChange(kOther));
    const TServiceResult refused = c.remove(kOther);
    EXPECT_EQ(refused.status, TServiceResult::Refused) << refused.message.toStdString();
    EXPECT_EQ(refused.message, QStringLiteral("你无权对该单据删除"));
    EXPECT_TRUE(live(c.suffix));

    EXPECT_TRUE(c.mayChange(kMaker));
    const TServiceResult deleted = c.remove(kMaker);
    EXPECT_EQ(deleted.status, TServiceResult::Done) << deleted.message.toStdString();
    EXPECT_FALSE(live(c.suffix));
}

// Every table of the maker list, as a row of its own.
struct MakerTableRow {
    std::string name;
    const TBillMakerTable *table;
};

const std::vector<MakerTableRow> &makerTableRows()
{
    static const std::vector<MakerTableRow> rows = [] {
        std::vector<MakerTableRow> r;
        for (const TBillMakerTable &t : BillMakerTables())
            r.push_back({t.table, &t});
        return r;
    }();
    return rows;
}

class BillMakerColumns : public BillMakers {};

TEST_P(BillMakerColumns, TheTableHasItsMakerColumn)
{
    const TBillMakerTable &t = *mvtest::currentRow(makerTableRows()).table;
    const QString name = t.table[0] == '_' ? mv::periodTable(purchtest::kPeriod, QString::fromLatin1(t.table))
                                           : QString::fromLatin1(t.table);
    const QString lineOrder = t.lines ? QStringLiteral(" order by f_dnxh") : QString();
    EXPECT_NO_THROW(main().query(QStringLiteral("select ") + QLatin1String(t.makerColumn) + QStringLiteral(" from ") + name + lineOrder));
    EXPECT_EQ(&BillMakerTable(QString::fromLatin1(t.table).toUpper()), &t);
}

MORVANE_DB_ROWS(BillMakerChecks, makerCases());
MORVANE_DB_ROWS(BillMakerColumns, makerTableRows());

} // namespace
