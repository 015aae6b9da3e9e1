// Three desktops on one stored purchase-side bill on the server database: one changes it
// while the two others delete it, all three having loaded it before, or three save one number
// in three spellings. Desktop 0 gets under way first and the others meet what it holds, the
// same way on every run: the deletes find the bill changed since they loaded it and are
// refused. After the run the bills left are deleted one by one: every payable, receivable and
// in-transit figure must then be back at zero, so nothing was posted or taken back twice.
#include "DesktopSupport.h"
#include "PurchaseTestSupport.h"

#include "fun_BillLedger.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>

using purchtest::PurchaseDbTest;

namespace {

struct TPurchaseDesktopCase {
    const char *name;
    int kind;           // TPurchaseBillKind
    bool saveSpellings; // three new saves of one number; else change, delete, delete
    int refusals;
    QString refusal; // the refused ones' message
};

const TPurchaseDesktopCase kCases[] = {
    {"invoice_change_delete_delete", pkInvoice, false, 2, StaleRecordMessage()},
    {"payment_change_delete_delete", pkPayment, false, 2, StaleRecordMessage()},
    {"receipt_change_delete_delete", pkGathering, false, 2, StaleRecordMessage()},
    {"order_save_save_save_spellings", pkIndent, true, 2, QStringLiteral("材料采购订单内存在相同单据号")},
    {"invoice_save_save_save_spellings", pkInvoice, true, 2, QStringLiteral("进货发票内存在相同单据号")},
};

class PurchaseDesktops : public PurchaseDbTest {
protected:
    TServiceResult save(int kind, const QString &number, int id, const TPurchaseEditState &edit)
    {
        const double amount = 100.0 * (id + 1);
        if (kind == pkInvoice)
            return SaveStockInvoice(MainConnection(), bill({invoiceLine(number, "20230110", "01", "S1", "001", id + 1, amount)}), edit);
        if (kind == pkIndent)
            return SaveIndentBill(MainConnection(), bill({orderLine(number, "01", "001", id + 1, amount)}), edit);
        return SaveMoneyBill(MainConnection(), kind, money(number, "20230110", "01", kind == pkPayment ? "S1" : "K1", amount), edit);
    }
    // Every figure of the payables, receivables and goods in transit.
    void expectAllFiguresZero(const QString &when)
    {
        for (const char *t : {"tb202301_yfyhj", "tb202301_yfrhj", "tb202301_ysyhj", "tb202301_ysrhj", "tbztmx"}) {
            QSqlQuery q = main().query(QStringLiteral("select * from ") + QLatin1String(t));
            const QSqlRecord rec = q.record();
            while (q.next()) {
                for (int i = 0; i < rec.count(); ++i) {
                    if (q.value(i).metaType().id() == QMetaType::Double) {
                        EXPECT_NEAR(q.value(i).toDouble(), 0, 1e-6)
                            << when.toStdString() << " " << t << "." << rec.fieldName(i).toStdString();
                    }
                }
            }
        }
    }
};

TEST_P(PurchaseDesktops, EveryAmountPostedAndTakenBackOnce)
{
    if (kind() != mv::DbKind::Postgres)
        GTEST_SKIP() << "desktops at once: the server database";
    const TPurchaseDesktopCase &c = mvtest::currentRow(kCases);
    const QString stored = QStringLiteral("B0001");
    const QStringList spellings{QStringLiteral("B0001"), QStringLiteral("b0001"), QStringLiteral("B0001 ")};
    TPurchaseEditState loaded;
    if (!c.saveSpellings) {
        // Stored with other figures than desktop 0 saves, so that its change is a change.
        ASSERT_TRUE(save(c.kind, stored, 3, {}).ok());
        loaded = purchtest::changing(c.kind, stored);
    }
    QList<TServiceResult> results(3);
    QList<std::function<void(mv::Connection &)>> desktops;
    for (int id = 0; id < 3; ++id)
        desktops.append([&, id](mv::Connection &conn) {
            TConnectionScope scope(conn);
            if (c.saveSpellings)
                results[id] = save(c.kind, spellings[id], id, {});
            else if (id == 0)
                results[id] = save(c.kind, stored, id, loaded);
            else
                results[id] = DeletePurchaseBill(conn, c.kind, stored, loaded.stamp);
        });
    const QString gated = apptest::RunDesktopsBehindGate(main(), databaseName(),
                                                         mv::periodTable(g_sCurPeriod, PurchaseKindInfo(c.kind).suffix), desktops);
    ASSERT_TRUE(gated.isEmpty()) << gated.toStdString();
    int refused = 0;
    for (const TServiceResult &r : results) {
        if (r.ok())
            continue;
        ++refused;
        EXPECT_EQ(r.stepMessage.isEmpty() ? r.message : r.stepMessage, c.refusal) << c.name;
    }
    EXPECT_EQ(refused, c.refusals) << c.name;
    // One live bill at most, whatever the spelling.
    EXPECT_LE(count(QStringLiteral("select count(distinct f_djh) from ") + mv::periodTable(g_sCurPeriod, PurchaseKindInfo(c.kind).suffix)
                    + QStringLiteral(" where f_scbz='0'")),
              1);
    for (const QString &number : spellings) {
        if (PurchaseBillNumberExists(MainConnection(), c.kind, g_sCurPeriod, number)) {
            EXPECT_TRUE(purchtest::deleteLoaded(c.kind, number).ok());
        }
    }
    expectAllFiguresZero(QString::fromLatin1(c.name));
}

INSTANTIATE_TEST_SUITE_P(Postgres, PurchaseDesktops, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kCases), mv::DbKind::Postgres)),
                         ::mvtest::rowNames(kCases));

} // namespace
