// Printing a range of bills in one run ("连打"), as every bill browse window does: the range
// is asked in TfrmSelectdjh over the window's bill table, then each live bill of the current
// period in the range is printed in turn. The user answers the print window of the first
// bill; from then on the window's one-second timer presses "确定" of the print window
// "票据打印" of the bill-print library, so the later bills print without waiting. Bills
// printed to PDF files go to one file each, without a word per bill; the run says once, at
// its end, which files they went to.
#pragma once

#include <QString>
#include <functional>

class QTimer;
class QWidget;

// Presses the "确定" button of the visible top-level window titled "票据打印"; false when
// there is none (the tick then does nothing).
bool PressBillPrintConfirm();

// The run: sets g_sPickBillTable to the table suffix, asks the range (nothing happens when
// it is cancelled), and calls printOne for each live number of the range in text order;
// printOne loads and prints the bill and says whether it did. The timer (a 1000 ms timer of
// the window whose tick calls PressBillPrintConfirm) is switched on after the first bill
// printed and off when the run ends, also when an error ends it (the error goes on to the
// caller).
void RunBillBatchPrint(QWidget *owner, QTimer *timer, const QString &tableSuffix,
                       const std::function<bool(const QString &number)> &printOne);
