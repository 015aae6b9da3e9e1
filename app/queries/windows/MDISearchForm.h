// The openers of the query commands: each takes its command's right code, runs the rights
// check and opens its windows. A detail query shows its condition dialog first (edits empty,
// default dates set) and, on OK, opens a new result window whose first "条件" runs with
// that dialog's conditions; an open result window of the pair is never reused.
#pragma once

#include <QPointer>
#include <QString>

class TQueryResultWindow;

void OpenInStoreSearchForm(const QString &rightCode);
void OpenOutStoreSearchForm(const QString &rightCode);
void OpenMoveStoreSearchForm(const QString &rightCode);
void OpenProfitAndLossSearchForm(const QString &rightCode);
void OpenStocktakingDownloadSearchForm(const QString &rightCode);
void OpenStocktakingSearchForm(const QString &rightCode);
void OpenStocktakingProfitAndLossSearchForm(const QString &rightCode);
void OpenStocktakingDownloadForm(const QString &rightCode);
void OpenHalfwaySearchForm(const QString &rightCode);
void OpenTempEstimateSearchForm(const QString &rightCode);
void OpenInitHalfwaySearchForm(const QString &rightCode);
void OpenInitTempEstimateSearchForm(const QString &rightCode);
void OpenPaymentSearchForm(const QString &rightCode);
void OpenIndentBillSearchForm(const QString &rightCode);
void OpenBuyInvoiceSearchForm(const QString &rightCode);
void OpenInitPaymentSearchForm(const QString &rightCode);
void OpenInitStockSearchForm(const QString &rightCode);
// The log and the period list open once; a second command brings the open one forward.
void OpenLogSearchForm(const QString &rightCode);
void OpenCarryOverSearchForm(const QString &rightCode);

// The newest result window of the pair (empty when none is open).
QPointer<TQueryResultWindow> LastSearchWindow(const QString &openerName);

// Registers the openers above under their names.
void RegisterSearchWindows();
