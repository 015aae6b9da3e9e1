// Small routines the bill windows share, beside those of the core (fun_PublicUnit and the
// decimal kinds): date texts, accounting periods, the operator's store room and a bill's
// maker, code and name checks, and the remembered lookup mode of each bill kind.
// Statements read the current period's tables; values are bound; codes compare as the
// database compares them.
#pragma once

#include "fun_DecimalKind.h" // RoundTo and the other routines of the decimal kinds

#include <QString>
#include <QStringView>
#include <cstddef>

namespace mv {
class Connection;
}

// --- texts and dates ("YYYYMMDD") ------------------------------------------------------------

// True when a character's code is 127 or more.
bool HasNonAsciiChar(const QString &text);
// Whole days between the dates, without sign; -1 when either is no date.
int DaysBetweenDates(const QString &date1, const QString &date2);
// The date that many days later (earlier when negative); "19000101" when the text is no date.
QString AddDaysToDateText(const QString &date, int days);
// Days of the month, 29 for February of a leap year.
int DaysInMonth(int year, int month);

// --- periods and bills -----------------------------------------------------------------------

// The material columns (alias clda) every kind of stock bill shows and prints, in the order
// the browse and print rows read them.
inline const QString kMaterialColumns = QStringLiteral("clda.f_clmc,clda.f_clhh,clda.f_cltm,clda.f_clcd,clda.f_ggxh");

// The earliest value of the date column of the period's table (deleted rows too); empty
// when the table has no row.
QString GetEarliestBillDate(mv::Connection &conn, const QString &period, const QString &dateColumn, const QString &tableSuffix);
// The start date of the period; empty when there is none.
QString GetPeriodStartDate(mv::Connection &conn, const QString &period);
// The periods that overlap the range, "p1;p2", with the current period added when the range
// reaches beyond the last period's end; empty when none.
QString GetPeriodsInDateRange(mv::Connection &conn, const QString &dateFrom, const QString &dateTo);
// True when the bill's first live row was made by the operator, read in the table's maker
// column (BillMakerTable).
bool IsBillMaker(mv::Connection &conn, const QString &operatorCode, const QString &billNumber, const QString &tableSuffix);
// The operator's store room: code; code "\" name; whether there is none.
QString GetOperatorStoreRoom(mv::Connection &conn, const QString &operatorCode, QString *storeName = nullptr);
QString GetOperatorStoreRoomText(mv::Connection &conn, const QString &operatorCode);
bool OperatorHasNoStoreRoom(mv::Connection &conn, const QString &operatorCode);

// --- code and name checks: true when the code's archive row carries exactly the name ------------

bool CheckClientCodeName(mv::Connection &conn, const QString &code, const QString &name);
bool CheckDepartmentCodeName(mv::Connection &conn, const QString &code, const QString &name);
bool CheckStoreRoomCodeName(mv::Connection &conn, const QString &code, const QString &name);
bool CheckMaterialManCodeName(mv::Connection &conn, const QString &code, const QString &name);
bool CheckSupplierCodeName(mv::Connection &conn, const QString &code, const QString &name);
bool CheckOutStyleCodeName(mv::Connection &conn, int code, const QString &name);
bool CheckInStyleCodeName(mv::Connection &conn, int code, const QString &name);

// --- lookup mode of the bill windows (registry key InputMeans) ------------------------------

// "bm" (code), "mc" (name), "hh" (article number) or "tm" (bar code) stored for the bill
// kind's value name ("rkd", "ckd", "ykd", "syd", "init", ...); "bm" when missing; empty for
// a name no window uses.
QString ReadInputMeans(const QString &kindName);
// Stores the mode. Empty when it was kept; otherwise why not, as the window says it
// ("录入方式没有保存：" and the settings file's fault); the stored mode is then as it was.
[[nodiscard]] QString WriteInputMeans(const QString &kindName, const QString &mode);
