// What the opening stock tests share: a database of each kind with two store rooms and a
// few materials in the period 202301, and the check that the opening pairs of the period
// totals are the sums of the live opening lines.
#pragma once

#include "ArchiveTestSupport.h"
#include "fun_StockGoodsInit.h"

#include <QList>
#include <QString>

namespace openingtest {

class OpeningDbTest : public archivetest::ArchiveDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    void setBatchMode(bool batch);
    // A line of store room, position, material, batch, quantity and amount (price = amount /
    // quantity); the unit is "个".
    static TOpeningStockLine line(const QString &store, const QString &position, const QString &material, const QString &batch,
                                  double quantity, double amount);
    // Every total row's opening pair (by material and by batch, in either mode) equals the sum
    // of the live lines' standard quantities and amounts of its key, and every key with lines
    // has a total row; in plain mode no batch total takes a line's production date or shelf life.
    void expectTotalsMatchLines(bool batch, const QString &when);
    // The opening pair of one total row as "quantity/amount"; "" when the row is missing.
    QString pair(const QString &store, const QString &position, const QString &material);
    QString batchPair(const QString &store, const QString &position, const QString &material, const QString &batch);
    // Empties the opening table and both totals.
    void clearOpening();
};

} // namespace openingtest
