// Bill numbers: this desktop's next number of each bill kind (registry key BillId), the
// highest live number of a bill table of the current period, whether a number is taken, and
// the successor of a number. Numbers are texts of up to 12 characters and order as texts.
#pragma once

#include <QString>

#include <optional>

namespace mv {
class Connection;
}

// Bill kinds as the counters know them.
enum TBillNumberKind {
    bnInStore = 1,    // "inputbillno"
    bnOutStore = 2,   // "outputbillno"
    bnMove = 3,       // "movebillno"
    bnProfitLoss = 4, // "indecreasebillno"
    bnInventory = 5,  // "Inventorybillno"
    bnIndent = 6,     // "indentbillno"
    bnStock = 7,      // "stockbillno"
    bnGathering = 8,  // "gatheringbillno"
    bnPayment = 9     // "paymentbillno"
};

// The value name of a kind; empty for a kind out of range.
QString BillNumberValueName(int kind);
// The counter of the kind, created with "00000001" when missing. A counter that cannot be
// written (a full disk, a read-only settings file) is still proposed: the number is the one
// it would have been written with and is kept for this run (below); notKept then says why it
// was not kept (NumberNotKeptText), and stays empty otherwise.
QString ReadNextBillNumber(int kind, QString &notKept);
// Stores the number as the kind's counter. Empty when it was kept; otherwise why not, in the
// user's words (NumberNotKeptText), and the number is kept for this run instead: every
// ReadNextBillNumber of the kind in this program gives it until a later write is kept, so the
// numbers go on where they were even while the settings file refuses them.
[[nodiscard]] QString WriteNextBillNumber(int kind, const QString &number);
// The counter as it stands (this run's number where the settings file refused it), without
// creating it: nothing when this desktop never numbered a bill of the kind.
std::optional<QString> StoredNextBillNumber(int kind);
// Any counter of numbers in the settings (the value name under the key: BillId above, BILLNUM
// for the opening bills), read and written as above: a number the settings file refused is
// this run's until a later write is kept. The write gives why not (NumberNotKeptText), or
// empty when it was kept.
std::optional<QString> ReadNumberCounter(const QString &key, const QString &name);
[[nodiscard]] QString WriteNumberCounter(const QString &key, const QString &name, const QString &number);
// What a window or service says when a bill-number counter was not kept: "下一张单据号没有保存："
// and why; empty for an empty failure.
QString NumberNotKeptText(const QString &failure);

// The highest live number of the current period's table (suffix "_clrk" ...), compared as
// text; empty when there is none.
QString GetMaxBillNumber(mv::Connection &conn, const QString &tableSuffix);
// True when live rows of the current period's table carry the number.
bool BillNumberExists(mv::Connection &conn, const QString &tableSuffix, const QString &number);

// The successor: the digits at the end counted up in their width ("RK0099" -> "RK0100"), all
// nines turning over ("A999" -> "A001"), "" -> "1". Throws EConvertError for a number that ends
// in something other than a digit.
QString IncrementBillNumber(const QString &number);
// True when the number's last character is a digit, so that its successor can be formed.
bool NumberEndsInDigit(const QString &number);
// text followed by count "9".
QString AllNinesText(int count, const QString &text);
// The code left-filled with "0" to the width when it starts with a digit and is shorter.
QString PadNumericCode(const QString &code, int width);
// The text left-filled with "0" to the width; empty stays empty.
QString PadLeftWithZeros(int width, const QString &text);

// The number a new bill of the kind starts from: this desktop's counter with the server
// database, the table's highest number plus one (or "00000001") with the file database.
// notKept as ReadNextBillNumber's.
QString ProposeBillNumber(mv::Connection &conn, int kind, const QString &tableSuffix, QString &notKept);
