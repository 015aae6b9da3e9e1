// Bill numbers: this desktop's next number of each bill kind (registry key BillId), the
// highest live number of a bill table of the current period, whether a number is taken, and
// the successor of a number. Numbers are texts of up to 12 characters and order as texts.
#pragma once

#include <QString>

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
// The counter of the kind, created with "00000001" when missing; fallback (what the caller
// had) when the key cannot be opened.
QString ReadNextBillNumber(int kind, const QString &fallback = QString());
void WriteNextBillNumber(int kind, const QString &number);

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
QString ProposeBillNumber(mv::Connection &conn, int kind, const QString &tableSuffix);
