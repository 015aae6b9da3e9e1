// Program-wide settings of Morvane.
//
// Plain values that every part of the program reads directly; the routines named beside
// each one write it. Only the user-interface thread writes them, and nothing guards them: the
// threads a long bill save starts beside its statements may read them while the save, and so
// that thread, waits for them.
#pragma once

#include "Database.h"

#include <QString>

// The program's registry root under HKEY_LOCAL_MACHINE.
extern const QString g_sRegRoot;
// The program version; a new database records it as its data version (SJKBBH).
extern const QString g_sProgramVersion;
// The database kind this program was built for: 0 the file database, 1 the server database.
extern const int g_iDatabaseKind;
// When true, out-store, move and profit-and-loss lines take the unit cost as of the bill's
// date instead of the current one.
constexpr bool g_bCostAsOfBillDate = false;
// The application's title; the caption of plain notices.
extern const QString g_sApplicationTitle;

// The database kind in force (LoadDBConfig reads it from DBConfig "DBType").
extern int g_iDBType;
// Server data source ("host" or "host:port"), database, login and password. g_sDBName
// also marks an open database: while it is empty the rights check refuses everything.
extern QString g_sServerName;
extern QString g_sDBName;
extern QString g_sDBUser;
extern QString g_sDBPassword;
// Folder of the data file of a new server database.
extern QString g_sDataFolder;
// 1 while the server database has still to be created.
extern int g_iDBCreate;

// Current period "YYYYMM": the infix of every per-period table name.
extern QString g_sCurPeriod;
// Start date of the system, "YYYYMMDD".
extern QString g_sStartDate;
// Today as "yyyy-mm-dd", set whenever the parameters are loaded.
extern QString g_sToday;
extern QString g_sCompanyName;
extern QString g_sCompanyCode;
// Material code-level scheme (one digit per level: the segment length).
extern QString g_sMaterialLevels;
// Purchase price type: "0" without tax, "1" with tax.
extern QString g_sPriceType;
extern int g_iQtyDecimals;
extern int g_iPriceDecimals;
extern int g_iTaxPriceDecimals;
extern int g_iAmountDecimals;
extern double g_dTaxRate;
extern double g_dPriceDiffLimit;
extern bool g_bBatch;
extern bool g_bUsePosition;
extern bool g_bEditOutPrice;
extern bool g_bInConfirm;
extern bool g_bZeroStockBalance;
extern bool g_bNegativeStock;
extern bool g_bNegativePrice;
extern bool g_bCostWithTax;
extern bool g_bFirstRun;

// The logged-in operator; an empty code and name mean nobody is logged in.
extern QString g_sOperatorCode;
extern QString g_sOperatorName;
extern QString g_sOperatorStoreCode;
// The same store-room code under the name some windows know it by.
extern QString &g_sOperatorStore;

// Size of the MDI work area in which work windows centre themselves, and the width of a
// vertical scroll bar.
extern int g_iClientHeight;
extern int g_iClientWidth;
extern int g_iScrollBarWidth;

// Suffix of the per-period bill table whose numbers the bill-number list shows.
extern QString g_sBillTableSuffix;
// Role of the exchange window being opened: head office or branch store room.
extern bool g_bHeadOffice;

// Drill-down from a query result to one bill in its browse window.
extern bool g_bLocateInStore;
extern bool g_bLocateOutStore;
extern bool g_bLocateMove;
extern bool g_bLocateProfitLoss;
extern bool g_bLocateStockTaking;
extern bool g_bLocateInvoice;
extern bool g_bLocateOrder;
extern bool g_bLocatePayment;
extern QString g_sLocatePeriod;
extern QString g_sLocateBillNo;

// Date and time formats of the whole program (Qt format strings), fixed by
// InitGlobalSettings: "yyyy-MM-dd", "yyyy'年'MM'月'dd'日'", "HH:mm:ss".
extern QChar DateSeparator;
extern QChar TimeSeparator;
extern QString ShortDateFormat;
extern QString LongDateFormat;
extern QString ShortTimeFormat;
extern QString LongTimeFormat;

// The database kind of g_iDatabaseKind as the database layer names it.
mv::DbKind BuildDatabaseKind();

// Start-up settings, run once when the main window is created: the database kind in force,
// the work area (client height less cool bar, status bar and 4; client width less 4), the
// scroll-bar width (the window's style knows it; 16 without one, as in a tool or a benchmark)
// and the date and time formats.
void InitGlobalSettings(int mainClientWidth, int mainClientHeight, int coolBarHeight, int statusBarHeight, int scrollBarWidth = 16);

// Puts every setting back to its start value (tests, and a program that starts over).
void ResetGlobalSettings();
