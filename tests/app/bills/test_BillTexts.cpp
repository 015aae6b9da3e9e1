// A bill whose remark holds a text pasted from elsewhere (a byte order mark, a NUL, control
// characters, half of a character) is saved, loaded with its stamp and saved again unchanged
// on both kinds: the save finds the bill as the window loaded it, however the text reads.
#include "BillTestSupport.h"
#include "HostileTexts.h"

#include "fun_BillLoad.h"
#include "fun_InStore.h"

using billtest::BillDbTest;
using billtest::kPeriod;
using mvtest::kHostileTexts;

namespace {

const QString kNumber = QStringLiteral("B0001");

class BillTexts : public BillDbTest {
protected:
    static TServiceResult save(const QString &remark, const TBillEditState &edit)
    {
        TInStoreRecords lines;
        for (const char *material : {"001", "002"}) {
            TInStoreRecord *line = lines.Add();
            *line = inLine(kNumber, "20230110", "01", "A", QLatin1String(material), "", 3, 30);
            line->f_bz = remark;
        }
        return SaveInStoreBill(MainConnection(), lines, false, edit, false);
    }

    // The remark and the stamp of the bill as a window loads it.
    static QString load(QByteArray &stamp)
    {
        TInStoreRecords lines;
        if (!LoadStoredBill(MainConnection(), kPeriod, kNumber, lines, &stamp) || lines.GetCount() == 0)
            return QStringLiteral("<no bill>");
        return lines.GetItem(0)->f_bz;
    }
};

TEST_P(BillTexts, ABillLoadedIsSavedAgainUnchanged)
{
    const mvtest::THostileText &row = mvtest::currentRow(kHostileTexts);
    const TServiceResult first = save(row.text, {});
    ASSERT_TRUE(first.ok()) << first.message.toStdString();
    QByteArray loaded;
    const QString remark = load(loaded);
    EXPECT_EQ(first.stamp.toHex(), loaded.toHex()) << "the stamp the save hands back is the one the loader gives";

    // The window saves what it loaded, unchanged, with the stamp it loaded.
    const TServiceResult again = save(remark, {true, kNumber, loaded});
    ASSERT_TRUE(again.ok()) << again.message.toStdString();
    QByteArray reloaded;
    EXPECT_EQ(load(reloaded), remark);
    EXPECT_EQ(again.stamp.toHex(), reloaded.toHex());

    // And once more with the stamp that save handed back.
    const TServiceResult third = save(remark, {true, kNumber, again.stamp});
    EXPECT_TRUE(third.ok()) << third.message.toStdString();
    expectOnHandMatchesRecount(QString::fromLatin1(row.name));
}

} // namespace

MORVANE_DB_ROWS(BillTexts, kHostileTexts);
