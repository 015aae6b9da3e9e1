// The stock totals of some keys brought back to what their bill lines give, in a period and
// every period after it: for a change of stored lines that is no bill's own save (a received
// package replacing a store room's lines), whose postings are not known line by line.
#pragma once

#include <QList>
#include <QString>

namespace mv {
class Connection;
}

// A key of the stock as the totals keep it, less the date and the batch; a null code is
// given as an empty text.
struct TTouchedStock {
    QString store;
    QString material;
    QString position;
};

// Re-posts the four stock totals of the keys (RepostStockKeys) in the period fromPeriod and in
// each later period of TbXtJzq, in their order: a period's opening is the closing of the one
// before, so each later period's opening follows. The other-income and other-expense pairs of
// the keys' period totals become the sums of their daily rows first, which the next period's
// opening is worked out from. Keys given twice count once. In the caller's
// transaction (or one of its own); throws mv::DbError at the first failing statement.
void RepostTouchedStock(mv::Connection &conn, const QString &fromPeriod, const QList<TTouchedStock> &keys);
