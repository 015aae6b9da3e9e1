// What the purchasing tests share: a program database for the period 202301 with departments,
// store rooms, suppliers, clients, clerks and materials; builders of orders, invoices,
// receipts and payments; and snapshots of the tables a purchase-side save touches.
#pragma once

#include "AppTestSupport.h"
#include "cls_InStore.h"
#include "fun_PurchaseBills.h"

#include <QMap>
#include <QString>
#include <QVariantList>

namespace purchtest {

extern const QString kPeriod; // "202301"

// Every row of every table a purchase-side save may touch, by table and key.
using Snapshot = QMap<QString, QMap<QString, QVariantList>>;

class PurchaseDbTest : public apptest::ProgramDbTest {
protected:
    void SetUp() override;

    // One line of an invoice (date "YYYYMMDD", tax at 13 %) or an order.
    static TInStoreRecord invoiceLine(const QString &number, const QString &date, const QString &department, const QString &supplier,
                                      const QString &material, double quantity, double amount);
    static TInStoreRecord orderLine(const QString &number, const QString &store, const QString &material, double quantity, double amount);
    static TInStoreRecords bill(std::initializer_list<TInStoreRecord> lines);
    static TMoneyBill money(const QString &number, const QString &date, const QString &department, const QString &partner, double amount);

    // The bill tables, the payables and receivables, and tbztmx.
    Snapshot snapshot();
    // Equal, numbers to 1e-6.
    void expectSame(const Snapshot &before, const Snapshot &after, const QString &when);
};

// What a window that loaded the live bill of the number (current period) hands back: its stamp,
// a change of it, and its deletion.
QByteArray stampOf(int kind, const QString &number);
TPurchaseEditState changing(int kind, const QString &number);
TServiceResult deleteLoaded(int kind, const QString &number);

#ifdef MORVANE_TEST_WINDOWS
// The save's question "数据是否正确，保存否?", then for Ctrl+W or Ctrl+P the bill-print
// library's preview or print dialog and nothing else (PurchaseWindowSupport.cpp).
void expectSavedThenPrinted(const mvtest::DialogScript &script, Qt::Key action);

// The purchasing database with what the entry windows read beside it: the program's database
// name, a work area of 1000 x 620, prices without tax, the administrator's name, material men
// Y1 (department 01) and Y2 (02), clients K1 and K2, department 01's bank account, and the
// windows' openers. The windows a test left open go without their questions.
class PurchaseWindowTest : public PurchaseDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The window takes the keyboard, as the window system hands it a new window.
    static void activate(QWidget *w);
};
#endif

} // namespace purchtest
