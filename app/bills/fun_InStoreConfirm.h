// Confirming an in-store bill that was saved awaiting confirmation (f_qrbz "1"): the six
// postings it held back, the materials' last prices and the confirmation stamps (f_qrbz "0",
// the server's date, the confirming operator), all in one transaction. A confirmation is
// never undone.
#pragma once

#include "cls_InStore.h"
#include "fun_ServiceResult.h"

#include <QList>
#include <QString>

namespace mv {
class Connection;
}

// What is decided before the user is asked, from the bill shown (its period and lines):
// Refused with a message for an operator without the right to confirm ("您没有审核的权限！"),
// a bill of another period, or a bill that does not await confirmation; Refused without a
// message while confirmation is switched off or no bill is shown; Done when the question
// "本操作将更新数据库..." is to be asked.
TServiceResult CheckInStoreConfirm(mv::Connection &conn, const QString &billPeriod, const TInStoreRecords &lines,
                                   const QString &operatorCode);

// Confirms the bill of the current period with the number, reading its live lines afresh:
// Refused when the bill is of another period, has no live lines or is confirmed already in
// the database, or (loadedStamp: the stamp of the bill as the window loaded it, compared when
// not empty) is no longer stored as the window shows it (StaleRecordMessage()), or, unless
// negative stock is allowed, when a line of negative quantity would leave its stock below zero
// ("…小于减少数量…，不能审核！", InStoreStockCheck), or, whatever that setting, a stock a line
// is judged at (StockLineJudged) left valued further against its quantity ("…减少后库存数量
// 将为…、金额将为…，不能审核！"; "审核后" where the line adds value alone), or when a
// line's amount is against its quantity (InStoreSignRefusal); Failed, with
// everything rolled back, when the database fails; Done with the confirmation date
// "YYYYMMDD" as message and the stamp of the confirmed bill as stamp.
TServiceResult ConfirmInStoreBill(mv::Connection &conn, const QString &billPeriod, const QString &number, const QString &operatorCode,
                                  const QByteArray &loadedStamp = QByteArray());

// The price-deviation rule: while confirmation is on and a limit is set, whether the line's
// price per standard unit (f_zhjj) is off the material's current last price (current
// period; a last price of 0 is none) by more than the limit's percentage of the line's own
// price. A bill with such a line is saved awaiting confirmation.
bool InStorePriceDeviates(mv::Connection &conn, const TInStoreRecord &line);

// Which lines the browse window marks green: the lines awaiting confirmation that the rule
// above holds for.
QList<bool> InStorePriceMarks(mv::Connection &conn, const TInStoreRecords &lines);

// The question asked before confirming.
extern const QString g_sConfirmQuestion;
