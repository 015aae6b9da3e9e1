// What the tests of the opening payables, goods in transit and provisionally valued goods
// share: a database of each kind with departments and suppliers in the period 202301, rows
// that other writers left in the payables and the two lists, and the check that every
// opening payable and list row is what it was before plus the live opening lines.
#pragma once

#include "ArchiveTestSupport.h"
#include "fun_OpeningBills.h"

#include <QMap>
#include <QString>

namespace openingtest {

class OpeningBillDbTest : public archivetest::ArchiveDbTest {
protected:
    void SetUp() override;

    // Rows the purchase invoices, the in-store bills and the payables postings wrote: the
    // amounts every check adds the opening lines to.
    void addOtherWriters();
    // Remembers the opening payables and the list rows as they stand now.
    void takeBaseline();
    // Every (department, supplier)'s f_qcswje, and every tbztmx and tbzgmx row's amount and
    // tax, is its baseline plus the live opening lines of its key.
    void expectBaselinePlusLiveLines(const QString &when);
    // Everything the opening windows write, as text, to compare before and after.
    QString snapshot();

    static TOpeningBillLine dues(int lineNo, const QString &supplier, const QString &amount, const QString &remark = QString());
    static TOpeningBillLine goods(int lineNo, const QString &document, const QString &supplier, const QString &amount, const QString &tax,
                                  const QString &remark = QString());
    static TOpeningBillHead head(const QString &billNo, const QString &department = QStringLiteral("001"));

private:
    QMap<QString, double> m_payables;
    QMap<QString, QPair<double, double>> m_lists;
};

} // namespace openingtest
