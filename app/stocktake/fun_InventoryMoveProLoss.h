// The automatic adjustment of a stock-take: the differences of one count date and store
// room (rebuilt first, as the check does) become automatic profit-and-loss bills (kind 9,
// remark "由盘点损溢表转") posted to the four stock totals at the count date, or go into the
// opening stock of the period totals. Everything — rebuild, stock check, removal of earlier
// automatic lines, new lines, postings and marks — is one unit of work on the connection
// handed in.
//
// A difference is in the stock once: the run first reads the posted differences as they were
// posted, takes the rows afresh, and takes back what a posted difference no longer holds (its
// count or book changed, or it is no longer counted): a difference in the opening is taken
// out of it, and a changed row of the bill scheme makes the run take back that scheme's
// automatic lines of the scope; each such row is posted again with its new difference, by the
// scheme of the run. The bill scheme always takes back its own earlier automatic lines of the
// date, store room and material prefix and posts their rows again, so a repeated run replaces
// its bills; the opening scheme never adds what is posted and unchanged.
#pragma once

#include "fun_ServiceResult.h"

#include <QString>
#include <QStringList>

namespace mv {
class Connection;
}

enum TAdjustScheme { asProfitLossBills = 0, asOpeningStock = 1 };

struct TAdjustRequest {
    int scheme = asProfitLossBills;
    int linesPerBill = 20; // 1 or more
    QString date;          // "YYYYMMDD"
    QString store;
    QString materialPrefix; // empty: the whole store room
};

struct TAdjustResult {
    enum Status { Done, NothingToPost, Refused, Failed };
    Status status = Done;
    QString message;
    QStringList bills; // the numbers of the automatic bills written
    int postedRows = 0;
    // Done, yet the profit-and-loss counter was not kept: why (NumberNotKeptText).
    QString notKept;
};

extern const QString g_sAutoProfitLossRemark; // "由盘点损溢表转"

// The lines per bill typed: a message for the user, or empty with *lines set.
QString CheckLinesPerBillText(const QString &typed, int *lines);

// Runs the adjustment in the current period as the logged operator, one unit of work retried
// after a deadlock with another desktop. Every line it writes and every difference it posts is
// at its decimals (quantity, amount; the price at the price decimals); a difference that
// rounds to no quantity is not posted. Before anything reaches the totals the change goes
// through the stock check under the stock locks (StockRefusalLocked): the new lines, or the
// differences to the opening, replacing the earlier automatic lines the bill scheme takes
// back, and the take-back of changed differences from the opening. Unless negative stock is
// allowed no stock may be left below zero, and no stock may be left valued further against its
// quantity (StockValueSound). NothingToPost: no unposted difference row and nothing to take
// back ("盘点损溢表内无符合调整条件的记录"); Refused: the check's message, naming the material and
// its figures, ending "…，不能自动调整库存损溢！"; Failed: the database layer's reason (a full disk, a file that
// cannot be written, the server gone, another desktop's work) or the step's message. After
// anything but Done nothing is changed: the rebuilt differences, the lines, the totals and
// the counter are as before.
// The bill numbers come from this desktop's profit-and-loss counter ("indecreasebillno",
// read as the last number used) and the last one written goes back to it.
TAdjustResult RunStockTakeAdjustment(mv::Connection &conn, const TAdjustRequest &request);
