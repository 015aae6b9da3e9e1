// The openers of the purchasing windows: each takes the right code of its command, runs the
// rights check, creates its window once (logging the entry) and shows it; an open window
// comes to the front. RegisterPurchaseWindows puts them on the core's opener registry.
#pragma once

#include <QString>

void OpenIndentInputForm(const QString &rightCode);
void OpenIndentQueryForm(const QString &rightCode);
// The order browse for one order of a period, from a query row: no rights check, no log row,
// a new window each time with only 预览, 打印 and 退出.
void OpenIndentQueryAtBill(const QString &period, const QString &number);

void OpenStockInvoiceInputForm(const QString &rightCode);
void OpenStockInvoiceQueryForm(const QString &rightCode);
void OpenStockInvoiceQueryAtBill(const QString &period, const QString &number);

// Payments and receipts; receipts have no right code of their own in the rights table and
// are opened from no menu item.
void OpenPaymentBillInputForm(const QString &rightCode);
void OpenPaymentBillQueryForm(const QString &rightCode);
void OpenPaymentBillQueryAtBill(const QString &period, const QString &number);
void OpenGatheringBillInputForm(const QString &rightCode);
void OpenGatheringBillQueryForm(const QString &rightCode);

void RegisterPurchaseWindows();
