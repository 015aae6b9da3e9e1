// Where the query windows reach windows of other parts of the program.
//
// Drill-down opens the browse window of a bill kind on one bill; those browse windows and
// the routine that picks one by the bill kind's caption belong to the bill and purchasing
// parts, which install it here. The book-stock drawing window of stock-taking is reached
// the same way from its query command. Until installed, nothing opens.
#pragma once

#include <QString>
#include <functional>

// caption: the browse window's kind ("入库单查询"); periods: the period codes that hold
// the bill's date, joined by ";"; billNo: the bill number.
using TBillQueryOpener = std::function<void(const QString &caption, const QString &periods, const QString &billNo)>;
void SetBillQueryOpener(TBillQueryOpener opener);
void OpenBillFromQuery(const QString &caption, const QString &periods, const QString &billNo);

// Shows the book-stock drawing window modally with its date set to today ("yyyy.mm.dd").
// Installing it also registers the command "OpenStocktakingDownloadForm"; removing it
// (an empty function) takes the command away again.
using TStocktakingDownloadRunner = std::function<void(const QString &today)>;
void SetStocktakingDownloadRunner(TStocktakingDownloadRunner runner);
bool HasStocktakingDownloadRunner();
void RunStocktakingDownload(const QString &today);
