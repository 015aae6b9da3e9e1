// Closing the current accounting period and opening the next one (the carry-over), and
// returning to the previous period (the carry-back).
//
// Both are services: the window gathers the carry date and the answers, calls one of them
// and shows the outcome. Each runs in one transaction on the connection, the rebuild of the
// period totals and the opening carry included, so a failure at any step leaves every table,
// the period table TbXtJzq and the current period DQYWQ as they were. Table names are built
// only from period codes of TbXtJzq and the next period made from the current one by the
// next-period rule.
#pragma once

#include "Database.h"
#include "cls_DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>

// How the window shows a period: "2004年第04期".
QString PeriodText(const QString &period);
// The next period by the rule: the reference date's year with number "01" when that year is
// later than the period's, else the period's year with the number plus one (two digits, so
// "13" after "12"). referenceDate is "YYYYMMDD".
QString NextPeriodCode(const QString &period, const QString &referenceDate);
// True when the period's number is above 12.
bool PeriodNumberTooHigh(const QString &period);
// The refusal of the start when the shown next period is the shown current one plus one and
// that passes number 12.
bool ShownPeriodsPassTwelve(const QString &shownCurrent, const QString &shownNext);
// The day after the date ("YYYYMMDD"), or an empty text when the date is none.
QString NextDayText(const QString &date);
// A real calendar date, not before the current period's start and not after today (texts
// compared as "YYYYMMDD"). False as well when the period is not in TbXtJzq.
bool ValidateCarryDate(const QString &date, const QString &currentPeriod, const QString &today, mv::Connection &conn);
// The carry date the window proposes ("YYYYMMDD"): the last day of the period's month
// (period number taken as the month) once that day has passed, so a period carried a few
// days late still closes on its own last day; today while the period's month runs, when
// the period is unknown, or when that day would carry into a period number above 12 (a
// year-end carry is dated in the new year).
QString ProposedCarryDate(const QString &currentPeriod, const QString &today, mv::Connection &conn);

// The host names of the other desktops connected to the same server database, one entry a
// connection, in the server's order; this computer's own connections do not count. Always
// empty for the file database.
QStringList OtherDesktopHosts(mv::Connection &conn);
// The question that lists them.
QString OtherDesktopsQuestion(const QStringList &hosts);

// Reports a step of a run: the position of the progress bar (0 to 100) and, when not empty,
// the status text.
using TCarryProgress = std::function<void(int position, const QString &status)>;

struct TCarryResult {
    bool ok = false;
    QString period; // the period that is current afterwards
    // "成功结转到…期"; after a failure the database layer's words for what it recognises
    // ("磁盘空间不足…", "与数据库服务器的连接已断开…", …), else "结转失败,请稍侯重试!"
    QString status;
    QString tableMessage; // carry-back: the table that could not go back, shown first
    QString error;        // the database's own text of a failure, for the log
};

extern const QString g_sCarryFailed;

// The forward carry from the current period into the next one at the carry date.
// Creates the next period's tables (dropping a set an earlier carry-back left), copies the
// archives and the period totals, moves every row dated after the carry date, closes the
// current period and opens the next one in TbXtJzq, makes it the current period (DQYWQ),
// rebuilds the totals of both periods and carries the closing balances into the new
// openings; all in one transaction. On success g_sCurPeriod is the next period.
TCarryResult CarryOverPeriod(mv::Connection &conn, const QString &currentPeriod, const QString &nextPeriod, const QString &carryDate,
                             const TCarryProgress &progress = {});

// The period before the current one in TbXtJzq; empty when the current one is the first.
QString PreviousPeriod(const QString &currentPeriod, mv::Connection &conn);
// The question asked before a carry-back.
QString CarryBackQuestion(const QString &previousPeriod);
// The carry-back into the previous period: the current period's bills, log, daily totals
// and opening entries appended, its archives replacing the previous ones (the item-cost
// archive excepted), period-total keys the previous period lacks added, the previous period
// open again and current, and its totals rebuilt; all in one transaction. The current
// period's tables stay as they are. On success g_sCurPeriod is the previous period.
TCarryResult CarryBackPeriod(mv::Connection &conn, const QString &currentPeriod, const QString &previousPeriod,
                             const TCarryProgress &progress = {});
