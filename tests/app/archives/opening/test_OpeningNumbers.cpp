// The number proposed for a new opening stock bill is one no bill holds, whoever wrote the
// bills (the window, another desktop, the import): with the file database the number after
// the highest; with the server database the first after this desktop's last number that no bill
// holds. Each rule on both database kinds.
#include "OpeningTestSupport.h"

#include "ServiceHarness.h"
#include "fun_OpeningBills.h"

using openingtest::OpeningDbTest;

namespace {

struct NumberRow {
    const char *name;
    QStringList stored; // bill numbers already saved
    const char *last;   // this desktop's last number
    const char *file;   // proposed by the file database's rule
    const char *server; // by the server database's rule
};

const NumberRow kNumberRows[] = {
    // The import (or another desktop) saved the numbers after this desktop's last one.
    {"numbers_taken_after_the_last", {"00000003", "00000004", "00000005"}, "00000003", "00000006", "00000006"},
    // A gap after the last number is used; the file database goes on after the highest.
    {"a_gap_after_the_last", {"00000001", "00000002", "00000004"}, "00000001", "00000005", "00000003"},
    {"nothing_taken_after_the_last", {"00000002"}, "00000007", "00000003", "00000008"},
    {"the_width_grows", {"98", "99"}, "98", "100", "100"},
    // A number of letters is no number to go on from: the user types one.
    {"a_number_of_letters", {"A1"}, "A1", "", ""},
};

class OpeningNumbers : public OpeningDbTest {
protected:
    // A bill of one line saved under the number.
    TServiceResult saveAs(const QString &number)
    {
        return SaveOpeningStock(MainConnection(), kPeriod, number, {line(QStringLiteral("0001"), {}, QStringLiteral("002"), {}, 1, 1)},
                                false);
    }
};

TEST_P(OpeningNumbers, AProposedNumberIsOneNoBillHolds)
{
    const NumberRow &row = mvtest::currentRow(kNumberRows);
    for (const QString &number : row.stored)
        ASSERT_TRUE(saveAs(number).ok()) << number.toStdString();
    ASSERT_EQ(StoreLastOpeningBillNumber(QString::fromLatin1(row.last)), QString());
    QStringList proposals;
    for (const mv::DbKind rule : {mv::DbKind::Sqlite, mv::DbKind::Postgres}) {
        QString notKept;
        proposals << ProposeOpeningBillNumber(MainConnection(), kPeriod, rule, QString(), notKept);
        EXPECT_EQ(notKept, QString());
    }
    EXPECT_EQ(proposals, (QStringList{QString::fromLatin1(row.file), QString::fromLatin1(row.server)})) << "the file and the server rule";
    // Saved, a proposed number is taken, not refused as a number in use.
    proposals.removeDuplicates();
    proposals.removeAll(QString());
    for (const QString &number : proposals)
        EXPECT_TRUE(saveAs(number).ok()) << number.toStdString();
    expectTotalsMatchLines(false, QStringLiteral("after the saves"));
}

} // namespace

MORVANE_DB_ROWS(OpeningNumbers, kNumberRows);
