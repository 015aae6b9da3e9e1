/*
 * Defines the shared settings with their start values and holds two routines that write many of
 * them at once. InitGlobalSettings sets the database kind, the work area and the formats;
 * ResetGlobalSettings puts the connection, company, operator and drill-down values back to what
 * their definitions give. The start values stand in both places, so a change to one here must be
 * repeated in ResetGlobalSettings.
 */
#include "var_GlobeUnit.h"

const QString g_sRegRoot = QStringLiteral("\\Software\\Quarn\\Morvane\\");
const QString g_sProgramVersion = QStringLiteral("8.1.20");
const int g_iDatabaseKind = int(mv::buildDatabaseKind());
const QString g_sApplicationTitle = QStringLiteral("Quarn原材料管理软件");

int g_iDBType = 0;
QString g_sServerName;
QString g_sDBName;
QString g_sDBUser;
QString g_sDBPassword;
QString g_sDataFolder;
int g_iDBCreate = 0;

QString g_sCurPeriod;
QString g_sStartDate;
QString g_sToday;
QString g_sCompanyName;
QString g_sCompanyCode;
QString g_sMaterialLevels;
QString g_sPriceType;
int g_iQtyDecimals = 0;
int g_iPriceDecimals = 0;
int g_iTaxPriceDecimals = 0;
int g_iAmountDecimals = 0;
double g_dTaxRate = 0;
double g_dPriceDiffLimit = 0;
bool g_bBatch = false;
bool g_bUsePosition = false;
bool g_bEditOutPrice = false;
bool g_bInConfirm = false;
bool g_bZeroStockBalance = false;
bool g_bNegativeStock = false;
// The one switch that starts true, so ResetGlobalSettings sets it apart from the others.
bool g_bNegativePrice = true;
bool g_bCostWithTax = false;
bool g_bFirstRun = false;

QString g_sOperatorCode;
QString g_sOperatorName;
QString g_sOperatorStoreCode;
// A reference, not a copy: a write under either name shows under both, and ResetGlobalSettings
// needs to clear only one.
QString &g_sOperatorStore = g_sOperatorStoreCode;

int g_iClientHeight = 0;
int g_iClientWidth = 0;
int g_iScrollBarWidth = 0;

QString g_sBillTableSuffix;
bool g_bHeadOffice = false;

bool g_bLocateInStore = false;
bool g_bLocateOutStore = false;
bool g_bLocateMove = false;
bool g_bLocateProfitLoss = false;
bool g_bLocateStockTaking = false;
bool g_bLocateInvoice = false;
bool g_bLocateOrder = false;
bool g_bLocatePayment = false;
QString g_sLocatePeriod;
QString g_sLocateBillNo;

QChar DateSeparator = QLatin1Char('-');
QChar TimeSeparator = QLatin1Char(':');
QString ShortDateFormat = QStringLiteral("yyyy-MM-dd");
// The single quotes mark 年, 月 and 日 as literal text; capital MM is the month, small mm would be
// the minutes.
QString LongDateFormat = QStringLiteral("yyyy'年'MM'月'dd'日'");
QString ShortTimeFormat = QStringLiteral("HH:mm:ss");
QString LongTimeFormat = QStringLiteral("HH:mm:ss");

mv::DbKind BuildDatabaseKind()
{
    // Only 1 selects the server database; another value falls to the file database.
    return g_iDatabaseKind == 1 ? mv::DbKind::Postgres : mv::DbKind::Sqlite;
}

void InitGlobalSettings(int mainClientWidth, int mainClientHeight, int coolBarHeight, int statusBarHeight, int scrollBarWidth)
{
    g_iDBType = g_iDatabaseKind;
    // With a client height of 768, a cool bar of 40 and a status bar of 20, 704 is left.
    g_iClientHeight = mainClientHeight - coolBarHeight - statusBarHeight - 4;
    g_iClientWidth = mainClientWidth - 4;
    g_iScrollBarWidth = scrollBarWidth;
    DateSeparator = QLatin1Char('-');
    TimeSeparator = QLatin1Char(':');
    ShortDateFormat = QStringLiteral("yyyy-MM-dd");
    LongDateFormat = QStringLiteral("yyyy'年'MM'月'dd'日'");
    ShortTimeFormat = QStringLiteral("HH:mm:ss");
    LongTimeFormat = QStringLiteral("HH:mm:ss");
}

void ResetGlobalSettings()
{
    // Back to 0 rather than to g_iDatabaseKind, so a server build has to run InitGlobalSettings or
    // load its configuration again before this names its kind.
    g_iDBType = 0;
    g_sServerName.clear();
    g_sDBName.clear();
    g_sDBUser.clear();
    g_sDBPassword.clear();
    g_sDataFolder.clear();
    g_iDBCreate = 0;
    g_sCurPeriod.clear();
    g_sStartDate.clear();
    g_sToday.clear();
    g_sCompanyName.clear();
    g_sCompanyCode.clear();
    g_sMaterialLevels.clear();
    g_sPriceType.clear();
    g_iQtyDecimals = g_iPriceDecimals = g_iTaxPriceDecimals = g_iAmountDecimals = 0;
    g_dTaxRate = 0;
    g_dPriceDiffLimit = 0;
    g_bBatch = g_bUsePosition = g_bEditOutPrice = g_bInConfirm = false;
    g_bZeroStockBalance = g_bNegativeStock = g_bCostWithTax = g_bFirstRun = false;
    g_bNegativePrice = true;
    g_sOperatorCode.clear();
    g_sOperatorName.clear();
    g_sOperatorStoreCode.clear();
    g_iClientHeight = g_iClientWidth = g_iScrollBarWidth = 0;
    g_sBillTableSuffix.clear();
    g_bHeadOffice = false;
    g_bLocateInStore = g_bLocateOutStore = g_bLocateMove = g_bLocateProfitLoss = false;
    g_bLocateStockTaking = g_bLocateInvoice = g_bLocateOrder = g_bLocatePayment = false;
    g_sLocatePeriod.clear();
    g_sLocateBillNo.clear();
}
