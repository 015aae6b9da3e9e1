/*
 * Holds one replaceable function for each of two windows outside the queries and calls it on
 * request; while none is installed, the request does nothing.
 */
#include "fun_QuerySeams.h"

#include "MDISearchForm.h"
#include "fun_WindowOpeners.h"

namespace {

// A function-local static is built at its first use, so an opener can be installed even while
// other static objects are being set up.
TBillQueryOpener &billQueryOpener()
{
    static TBillQueryOpener opener;
    return opener;
}

TStocktakingDownloadRunner &downloadRunner()
{
    static TStocktakingDownloadRunner runner;
    return runner;
}

} // namespace

void SetBillQueryOpener(TBillQueryOpener opener)
{
    billQueryOpener() = std::move(opener);
}

void OpenBillFromQuery(const QString &caption, const QString &periods, const QString &billNo)
{
    // Calling an empty std::function would throw, hence the test.
    if (billQueryOpener())
        billQueryOpener()(caption, periods, billNo);
}

void SetStocktakingDownloadRunner(TStocktakingDownloadRunner runner)
{
    downloadRunner() = std::move(runner);
    // The command is there exactly while a window stands behind it, whichever part
    // registers first.
    if (downloadRunner())
        RegisterWindowOpener(QStringLiteral("OpenStocktakingDownloadForm"), OpenStocktakingDownloadForm);
    else
        UnregisterWindowOpener(QStringLiteral("OpenStocktakingDownloadForm"));
}

bool HasStocktakingDownloadRunner()
{
    return bool(downloadRunner());
}

void RunStocktakingDownload(const QString &today)
{
    if (downloadRunner())
        downloadRunner()(today);
}
