// The steps of the bill save, each in its own file, and what they share: the refusals that end
// a save, the comparison of stored values with the values a save writes, the stock check under
// the locks, the take-back queued beside the save, and the saved rows' stamp. Private to the
// bills library: nothing outside app/bills includes it.
#pragma once

#include "fun_BillSave.h"
#include "WrittenRows.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <future>
#include <memory>

namespace billsave {

// A save refused for a reason the user can mend (a number in use).
class TBillRefused : public mv::DbError {
public:
    using mv::DbError::DbError;
};

// A save refused because a line takes more than is on hand.
class TStockRefused : public TBillRefused {
public:
    using TBillRefused::TBillRefused;
};

// Rows a statement writes or reads by their line at most.
constexpr int kRowsPerStatement = 100;

// Compare: whether a stored value (UTF-8 text, a number, null) is what writing the value would
// store, to the bit; whether two values read are the same; whether stored UTF-8 reads as text.
bool storedAs(const mv::NativeValue &stored, const QVariant &value);
bool sameNative(const mv::NativeValue &a, const mv::NativeValue &b);
bool sameText(QByteArrayView stored, const QString &text);

// The stock check inside the transaction: the stock locks, then the stock on hand as it stands
// now against the lines and what the stored bill (where there is one) took; throws
// TStockRefused with the message when a line no longer has enough.
void checkStockLocked(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TStoredBill *bill);

// The work on the stored bill beside the save's own thread: the take-back queued on the
// poster, and the stored rows' stamp (made on request, TStoredBill::Stamping::OnRequest).
struct TStoredWork {
    std::future<void> queued; // the take-back queued; get() passes on its failure
    std::future<void> ended;  // everything on the thread; waits for it when it goes
};
// Queues the take-back of the stored bill on the poster (see fun_BillSaveTakeBack.cpp); until
// queued is got nothing else may touch the poster.
TStoredWork queueTakeBack(const TBillSaveParts &parts, TStockPoster &poster, const TStoredBill &stored, const QByteArray &windowStamp);

// The rows of a saved bill its stamp (mv::liveBillStamp) is made of: the stored rows that
// stayed (their parts as the stored bill's stamp has them) and the rows just written, as the
// values bound give them (written) or read back straight from the database library: kept in
// rows, or (every live row of the bill) still in the read.
struct TSavedRows {
    const TStoredBill *stored = nullptr;
    QList<qsizetype> kept;
    std::shared_ptr<const mv::WrittenRows> written;
    std::shared_ptr<TNativeRows> rows;
    std::shared_ptr<TNativeRead> read;
    int width = 0;       // the read's columns
    qsizetype count = 0; // the rows read, or about as many
};
// The rows of the bill as saved: the rows that stayed give their parts as read before, and
// only the rows just written are read back, unless the values inserted give them as a read
// would (mv::WrittenRows). Where no row stayed, the whole bill is read.
TSavedRows savedRows(mv::Connection &conn, const QString &table, const QString &number, const QStringList &columns,
                     const TStoredBill *stored, const QList<qsizetype> &kept, const QList<QVariantList> &updated,
                     const QList<QVariantList> &inserted);
// The stamp of the saved rows, worked out on a thread of its own for a long bill while the
// save posts.
std::future<QByteArray> stampSavedRows(TSavedRows saved);

} // namespace billsave
