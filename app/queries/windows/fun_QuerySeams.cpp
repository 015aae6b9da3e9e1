#include "fun_QuerySeams.h"

namespace {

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
    if (billQueryOpener())
        billQueryOpener()(caption, periods, billNo);
}

void SetStocktakingDownloadRunner(TStocktakingDownloadRunner runner)
{
    downloadRunner() = std::move(runner);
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
