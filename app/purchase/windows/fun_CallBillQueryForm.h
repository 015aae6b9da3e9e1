// Opening the bill behind a query row: CallBillQueryForm takes the caption of the bill's
// kind, the period that holds it and its number, and opens a new browse window of that kind
// on that bill, beside any other open one, with only 预览, 打印 and 退出 on its tool bar. No
// rights check and no operation-log row: the window is a view of one bill. A caption of no
// known kind opens nothing.
//
// The count-sheet browse lives with the stock-taking windows, which register their opener
// here (SetInventoryBillSearchAtBill); until they do, a count-sheet caption opens nothing.
#pragma once

#include "MDIInput_new.h"

#include <QString>
#include <functional>

class QToolBar;

void CallBillQueryForm(const QString &caption, const QString &period, const QString &billNumber);

// The openers of the purchase-side kinds are those of MDIInput_new.h.
void OpenInStoreBillSearchAtBill(const QString &period, const QString &number);
void OpenOutStoreBillSearchAtBill(const QString &period, const QString &number);
void OpenMoveBillSearchAtBill(const QString &period, const QString &number);
void OpenProfitLossBillSearchAtBill(const QString &period, const QString &number);
void OpenInventoryBillSearchAtBill(const QString &period, const QString &number);

// The opener of the count-sheet browse on one sheet (it returns the window's tool bar, or
// null when it opened none); an empty function takes it away.
using TBillAtOpener = std::function<QToolBar *(const QString &period, const QString &number)>;
void SetInventoryBillSearchAtBill(TBillAtOpener opener);

// Leaves on the tool bar only the buttons 预览, 打印 and 退出, side by side; every other
// button is hidden and disabled, so its key does nothing either. Returns 1.
int ShowPrintButtonsOnly(QToolBar *toolBar);
