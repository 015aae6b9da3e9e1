// What the stock-taking suites share: the bill fixture of period 202301, a count line
// builder, the rows of a table as sorted texts, and a maintenance hook that fails the n-th
// statement of a run.
#pragma once

#include "BillTestSupport.h"
#include "cls_Inventory.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace stocktest {

class StockTakeTest : public billtest::BillDbTest {
protected:
    void SetUp() override;
    void TearDown() override;
#ifdef MORVANE_TEST_WINDOWS
    // The openers of the bill and stock-taking windows, with an open database for the rights
    // check (StockTakeWindowSupport.cpp, in the window suites only).
    static void registerWindows();
#endif

    // One count line of a sheet (first unit, price per first unit).
    static TInventoryRecord countLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                      const QString &material, const QString &batch, double quantity, double price);
    // The named columns of the rows as "a|b|c", numbers to 4 decimals, sorted.
    QStringList rows(const QString &table, const QString &columns, const QString &where = QString(), const QVariantList &values = {});
    // Every value of the four totals tables of the period: key -> figures at full precision.
    QMap<QString, QList<double>> totals(const QString &period);
};

// Makes the statement numbered failAt (from 1) of maintenance runs throw while it lives;
// counts every statement.
class FailingStep {
public:
    explicit FailingStep(int failAt);
    ~FailingStep();
    int seen() const { return *m_seen; }

private:
    std::shared_ptr<int> m_seen;
};

} // namespace stocktest
