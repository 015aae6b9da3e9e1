// Saving and deleting purchase-side bills, each in one transaction: a changed bill's stored
// version is retired (its older deleted generation dropped, its live rows marked deleted) and
// what it had posted taken back, then the new version is written and posted. A new bill whose
// number is live already is refused before anything is written.
//
// A change or a deletion hands back the stamp its window's loader gave (PurchaseBillStamp).
// Under the bill's lock the stored bill must still be live and carry that stamp; when another
// desktop has deleted or changed it meanwhile (or ticked off an invoice), the change is refused
// with StaleRecordMessage() and nothing is written, whatever else the caller passes.
#pragma once

#include "cls_InStore.h"
#include "fun_BillSave.h"
#include "fun_PurchaseStore.h"

#include <QByteArray>
#include <QString>

// A save's stored bill: whether it changes one, the number the window loaded, and the stamp
// the loader handed out with it (after a save of its own, the stamp the save gave back).
using TPurchaseEditState = TBillEditState;

// A receipt or payment: one row. For a receipt "own" is the receiving department's bank and
// account and the partner the client; for a payment "own" is the company's bank and account
// and the partner the supplier.
struct TMoneyBill {
    QString f_djh;
    QString f_djrq; // "YYYYMMDD"
    QString department;
    QString clerk;
    QString ownBank;
    QString ownAccount;
    QString partner;
    QString partnerBank;
    QString partnerAccount;
    QString maker;
    int method = 0; // 0 "现金", 1 "支票", 2 "汇票", 3 "其他"
    double amount = 0;
    int kind = 0;   // 0 "货款", 1 "欠款", 2 "预收款"
    QString remark; // as stored (CleanRemark, TRemarkQuote::Typographic)
};

// kind pkGathering or pkPayment. Refused "已经有此单据" for a new bill on a live number.
TServiceResult SaveMoneyBill(mv::Connection &conn, int kind, const TMoneyBill &bill, const TPurchaseEditState &edit);

// A purchase order: the lines as the window stamped them (number, dates, codes, maker,
// remark). A changed order keeps the taken flag each stored line had, so an order an in-store
// bill has taken is never offered again. Refused "材料采购订单内存在相同单据号" for a new order on
// a live number; "保存材料采购订单时错误" when the database fails.
TServiceResult SaveIndentBill(mv::Connection &conn, const TInStoreRecords &lines, const TPurchaseEditState &edit);

// A purchase invoice: the lines as the window stamped them (f_rkrq the invoice date, f_sj the
// tax). A changed invoice's stored version is read back and its in-transit row and payables
// taken back; the new version is added to both. Refused "进货发票内存在相同单据号" for a new
// invoice on a live number; a step that refuses, or the database, gives "保存进货发票时错误"
// with the step's message.
TServiceResult SaveStockInvoice(mv::Connection &conn, const TInStoreRecords &lines, const TPurchaseEditState &edit);

// Why the bill may not be deleted, in this order: StaleRecordMessage() when it is no longer
// live or no longer as the browse window's loader gave it (stamp), "你无权对该单据删除" when
// maker is given and the bill is another operator's; empty when the delete may go on.
QString PurchaseDeleteRefusal(mv::Connection &conn, int kind, const QString &number, const QByteArray &stamp,
                              const QString &maker = QString());
// Soft deletion of the live bill of the number in the current period, taking back what it
// posted; stamp is what the browse window's loader gave. Refused, read under the bill's lock,
// with PurchaseDeleteRefusal(); failed with the refusing step's message, or "删除失败！" (or
// the words of the database failure's kind).
TServiceResult DeletePurchaseBill(mv::Connection &conn, int kind, const QString &number, const QByteArray &stamp,
                                  const QString &maker = QString());

// The stored invoice lines of the number and generation ("0" live, "1" deleted) in the
// period's table, in line order, as the postings need them (no archive names).
TInStoreRecords ReadStoredInvoice(mv::Connection &conn, const QString &period, const QString &number, const QString &generation);
