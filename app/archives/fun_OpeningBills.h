// Opening bills of payables, goods in transit and provisionally valued goods: the rows of
// one period table ("_yfzkcsh", "_ztclcsh", "_zgclcsh") that share a bill number, each with
// the opening date, the department and the maker of its bill.
//
// Saving a payables bill adds every line's amount to the opening payable f_qcswje of the
// period payables ("_yfyhj") of its (department, supplier). Saving a bill of goods in transit
// or of provisionally valued goods carries every line into the program-wide list of its kind
// ("tbztmx" by invoice number, "tbzgmx" by in-store bill number): a new row, or the amount and
// tax added to the row of that number, whose supplier, date, maker, department and remark the
// line then replaces. Changing a saved bill first takes its stored lines back out (the list
// rows stay, also at zero), deleting it does the same and removes its rows. Each save and
// delete is one transaction on the main connection, so after any sequence of them the
// opening payables and the list rows are what they were plus the live opening lines.
//
// What is taken back is read from the stored rows of the bill inside the transaction, under
// the bill's lock. A change or delete of a called-up bill hands back the stamp its window
// loaded; when another desktop changed or deleted the bill meanwhile, nothing is written and
// the window keeps what it holds. A deadlock with another desktop is retried, and a failure
// says what went wrong in the database layer's words (a full disk, a file that cannot be
// written, the server gone).
#pragma once

#include "fun_ServiceResult.h"
#include "KeySpellings.h"
#include "NativeRead.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TDataSet;
struct TStoredBill;

namespace mv {
class Connection;
enum class DbKind;
} // namespace mv

enum class TOpeningBillKind {
    Dues,      // "_yfzkcsh": lines of supplier, amount payable and remark
    InTransit, // "_ztclcsh": invoice number and date, supplier, amount, tax, remark; "tbztmx"
    Valuation  // "_zgclcsh": in-store bill number and date, the same; "tbzgmx"
};

// The period table's suffix, the registry value of the last number, and the list of a kind
// (empty for payables).
QString OpeningBillTableSuffix(TOpeningBillKind kind);
QString OpeningBillNumberValue(TOpeningBillKind kind);
QString OpeningBillListTable(TOpeningBillKind kind);

// The head of a bill as every line repeats it.
struct TOpeningBillHead {
    QString billNo;      // f_djh
    QString openingDate; // f_cshrq, "YYYYMMDD"
    QString department;  // f_bmbm
    QString maker;       // f_zdrbm
};

// A line as the window gathers it. Amount and tax are the cells' texts.
struct TOpeningBillLine {
    int lineNo = 0;       // f_dnxh
    QString document;     // invoice number f_jhfph or in-store bill number f_rkdh
    QString documentDate; // f_fprq or f_rkdrq, "YYYYMMDD"
    QString supplier;     // f_gysbm
    QString amount;       // f_yfje or f_je
    QString tax;          // f_jxsj (not for payables)
    QString remark;       // f_bz
};

// A stored line with the names a window shows.
struct TOpeningBillRow {
    QString billNo;
    int lineNo = 0;
    QString openingDate;
    QString department;
    QString departmentName; // f_bmmc
    QString document;
    QString documentDate;
    QString supplier;
    QString supplierName; // f_gysmc
    double amount = 0;
    double tax = 0;
    QString remark;
    QString maker;
    QString makerName; // f_czymc
};

// A stored opening bill (of any kind, opening stock too) as a window called it up for a
// change or a delete: its number and the stamp of its rows then.
struct TOpeningLoadedBill {
    QString billNo;
    QByteArray stamp;
};

// The rows of one bill number in an opening table (a period table's full name), the number
// compared as mv::textEquals compares it (case aside, trailing blanks ignored): where is the
// condition on column f_djh (of alias, when given) with its values to bind. Written so that
// the table's key (number, line) finds the rows, rather than every row of the table being
// read to compare its number; a number that no short list of spellings covers is compared
// row by row, as before.
using TOpeningNumberRows = mv::KeyRows;
TOpeningNumberRows OpeningNumberRows(mv::Connection &conn, const QString &table, const QString &number, const QString &alias = QString());
// The same for many numbers of one table (its number column f_djh), what the column allows
// read once: the opening tables, and the lists of goods in transit and provisionally valued
// goods, whose key is the number as well.
class TOpeningNumberForm : public mv::StoredKeyColumn {
public:
    TOpeningNumberForm(mv::Connection &conn, const QString &table) : mv::StoredKeyColumn(conn, table, QStringLiteral("f_djh")) {}
};

// Where the column stands in the stored rows; a column not read is a failure (mv::DbError).
qsizetype StoredColumnAt(const TStoredBill &stored, const QString &column);

// The stamp of every row stored under the number in the table (a period table's full name):
// opening rows are removed, never marked deleted, so all of them count. Empty without rows.
QByteArray OpeningRowsStamp(mv::Connection &conn, const QString &table, const QString &billNo);
// The stamp of the bill's rows on the main connection.
QByteArray OpeningBillStamp(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const QString &billNo);

// What a save's write step wrote of its bill, for the stamp the save hands back: the rows it
// wrote (inserted, or brought to their new line in place), of the columns named, each value as
// bound; and the places in the stored rows read (TStoredBill::rows) of those it left as they
// were. The bill as stored is then those rows and no other.
struct TOpeningWritten {
    QStringList columns;
    QList<QVariantList> rows;
    QList<qsizetype> kept;
};

// The frame of every opening save (opening stock too) in the period table of the suffix, one
// unit of work on the main connection, retried after a deadlock: the locks of the new number
// and of the called-up one, whose rows are then read once (every row of its number, every
// column: TStoredBill with everyRow). begin(conn, stored) starts the attempt with those rows
// (null for a new bill); it may read them and gather what to write, but writes nothing. Then
// takeBack(conn, stored) takes the called-up bill back out and removes its rows (those the
// new lines would write again may stay). The operators who made the lines (makers) must be
// stored, and stay so until the save ends (LockOperators; else refused with
// OperatorGoneMessage()). The new number must be free (else refused with
// "单据号…已存在，请检查！"), write(conn) writes the lines and says which (TOpeningWritten),
// and post(conn, startStamps) writes the rest (totals, lists), the bill's rows staying as they
// are. The rows read must be as they were loaded: the stamp is worked out beside all that and
// checked after it, and before any other refusal is told (else refused with
// StaleRecordMessage(), what was written undone with the transaction, also where a step
// failed). The stamps of a long bill (the called-up bill's, the saved bill's) are worked out on
// threads of their own from where post calls startStamps() (once its own work beside the
// connection is done, so that they do not take its cores), or after post.
// Failed with "数据写库错误" unless the database names the reason. Only a save that is done
// changes anything; its result holds the stamp of the bill as stored then (OpeningRowsStamp),
// which a later change of it hands back as its loaded stamp: made of the rows as written and
// those kept, beside post, where the database stores each value as bound (mv::WrittenRows),
// else read back. settle, where given, ends each attempt however it ends (done, refused or
// failed), while the rows read are still there: whatever the attempt left working on them
// beside the connection waits there. readAfterBill: reads the server is sent on after the
// called-up bill's rows (TStoredBill::readAhead), for begin to hand on. stockCheck, where
// given, judges the stock under the locks once the attempt has begun, before the take-back
// (the stored rows, or null for a new bill): its refusal is the save's (a stale bill told
// first), nothing written.
using TOpeningStockCheck = std::function<std::optional<QString>(mv::Connection &, const TStoredBill *stored)>;
using TOpeningStep = std::function<void(mv::Connection &)>;
using TOpeningBegin = std::function<void(mv::Connection &, const TStoredBill *)>;
using TOpeningTakeBack = std::function<void(mv::Connection &, const TStoredBill &)>;
using TOpeningWrite = std::function<TOpeningWritten(mv::Connection &)>;
using TOpeningPost = std::function<void(mv::Connection &, const std::function<void()> &startStamps)>;
TServiceResult RunOpeningSave(mv::Connection &conn, const QString &period, const QString &suffix, const QString &billNo,
                              const TOpeningLoadedBill *loaded, const QStringList &makers, const TOpeningBegin &begin,
                              const TOpeningTakeBack &takeBack, const TOpeningWrite &write, const TOpeningPost &post,
                              const std::function<void()> &settle = {}, const QList<TNativeRead::Statement> &readAfterBill = {},
                              const TOpeningStockCheck &stockCheck = {});
// The frame of every opening delete: under the bill's lock, refused with StaleRecordMessage()
// when the called-up bill is no longer as it was loaded, or with stockCheck's refusal where
// given (the stored rows), else begin then takeBack with the rows read; failed with
// "删单出现问题！" unless the database names the reason.
TServiceResult RunOpeningDelete(mv::Connection &conn, const QString &period, const QString &suffix, const TOpeningLoadedBill &loaded,
                                const TOpeningStep &begin, const TOpeningTakeBack &takeBack, const TOpeningStockCheck &stockCheck = {});

// Saves the lines as the bill of the head. With loaded (a called-up bill being changed) the
// stored lines of that bill are first taken back out and its rows deleted. A line without
// amount (or, for goods, without tax) fails with "请将数据填写完整"; a text of more characters
// as stored than where it is written holds (TextTooLong; a goods line's number and remark in
// the list of its kind too) is refused, each named (TTooLongTexts: "以下内容太长，不能保存："
// and "第1行进货发票号的内容超过12个字符"); a bill number that is
// stored already, or a called-up bill whose rows are no longer those it was loaded with, is
// refused (RunOpeningSave); any other failure (an amount that is no number, the database)
// fails with the message for the user. None of these changes anything.
TServiceResult SaveOpeningBill(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const TOpeningBillHead &head,
                               const QList<TOpeningBillLine> &lines, const TOpeningLoadedBill *loaded = nullptr);
// Takes the stored lines of the called-up bill back out and deletes its rows. Refused with
// StaleRecordMessage() when its rows are no longer those it was loaded with; failed with the
// message for the user ("删单出现问题！" unless the database names the reason). Either way
// nothing is changed.
TServiceResult DeleteOpeningBill(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const TOpeningLoadedBill &loaded);
// The stored lines of the bill in line order, with the department, supplier and maker names
// (empty where the archive has no row); an empty list when the bill has none. stamp takes the
// stamp of the rows, read before them: a change made between the two reads makes a later
// save refuse rather than overwrite it.
QList<TOpeningBillRow> LoadOpeningBill(mv::Connection &conn, TOpeningBillKind kind, const QString &period, const QString &billNo,
                                       QByteArray *stamp = nullptr);

// The tax as stored: the typed tax with the amount's sign ("0" with an amount of 0). Both
// are texts of numbers; a tax that is no number gives nothing (false).
bool SignedOpeningTax(double amount, const QString &typedTax, double *tax);
// True for a real date written "YYYY.MM.DD".
bool IsRealDottedDate(const QString &text);

// Numbering of every opening window (opening stock as well): the registry value under
// BILLNUM holds the last new number saved at this desktop.
// The highest number of the table (a period table's full name), the longest counting as the
// highest so that "100" comes after "99"; empty when the table has none.
QString HighestOpeningNumberOf(mv::Connection &conn, const QString &table);
// The first number after `after` (NextBillNumberAfter) that no bill of the table holds, the
// same width; empty when `after` is no whole number.
QString NextFreeOpeningNumber(mv::Connection &conn, const QString &table, const QString &after);
// The number to propose, or empty when the user has to type one. A missing value is
// created holding fieldText; with the file database the number after the table's highest,
// with the server database the first one after this desktop's value that no bill holds
// (NextFreeOpeningNumber). notKept says why a value it created was not kept
// (NumberNotKeptText; the proposal is the same), and is empty otherwise.
QString ProposeOpeningNumber(mv::Connection &conn, const QString &valueName, const QString &table, mv::DbKind kind,
                             const QString &fieldText, QString &notKept);
// Keeps the number as the last one saved. Empty when it was kept; otherwise why not
// (NumberNotKeptText).
[[nodiscard]] QString StoreOpeningNumber(const QString &valueName, const QString &billNo);
