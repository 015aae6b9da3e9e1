// Opening stock bills: the rows of the period table "_clkccsh" that share one bill number,
// the opening stock of one store room. Saving a bill writes its lines and adds each line's
// standard quantity and amount to the opening pair (f_qcsl, f_qcje) of the period totals by
// store room, position and material ("_clyhj") and by batch as well ("_clypc"), with batch
// accounting or without, as every stock bill posts and as re-posting rebuilds them.
// Changing a saved bill first takes its old lines back out of the totals; deleting it does
// the same and removes its rows. Each save, change and delete is one unit of work on the
// main connection (retried after a deadlock with another desktop), so after any sequence of
// them the opening pairs are the sums of the live opening lines.
//
// Codes compare as the database compares them (without regard to case, trailing blanks
// ignored). Numbers arrive as the texts the window's cells or the sheet's cells hold; a text
// that is no number is a failure of the save, which then writes nothing. Every line is stored
// at its decimals (OpeningFigure), so the totals do not depend on how lines were grouped
// into saves.
#pragma once

#include "fun_OpeningBills.h"
#include "RowFlag.h"
#include "fun_DecimalKind.h"
#include "fun_ServiceResult.h"
#include "fun_StockPosting.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

class TDataSet;
struct TStockCheck;
struct TStockCheckLine;

namespace mv {
class Connection;
class TextCase;
enum class DbKind;
} // namespace mv

// One line of an opening stock bill.
struct TOpeningStockLine {
    QString billNo;      // f_djh
    int lineNo = 0;      // f_dnxh
    QString openingDate; // f_cshrq, "YYYYMMDD"
    QString store;       // f_ckbm
    QString position;    // f_cwbm
    QString material;    // f_clbm
    QString unit;        // f_jldw
    QString batch;       // f_pc
    QString quantity;    // f_sl, and f_bzsl unless standardQuantity is set
    QString standardQuantity;
    QString price;                                 // f_dj
    QString amount;                                // f_je
    QString inDate;                                // f_rkrq
    QString productionDate;                        // f_scrq
    QString shelfLife;                             // f_bzq, 0 when empty
    QString maker;                                 // f_zdrbm
    QString deleted = QStringLiteral(MV_ROW_LIVE); // f_scbz
};

// A stored line as a change or delete takes it back out of the totals.
struct TOpeningStoredLine {
    QString billNo;
    QString store;
    QString position;
    QString material;
    QString batch;
    double quantity = 0;
    double amount = 0;
};

// Whether an opening row of that deleted flag (f_scbz) is opening stock: "0", as re-posting
// counts it. The window writes every line so; a sheet row may carry another flag, and such a
// row is stored but neither posted to the totals nor taken back out of them.
bool IsLiveOpeningRow(const QString &deleted);

// The text as a number for the statements; throws mv::DbError when it is none. An empty text
// is 0 where emptyIsZero, else a failure as well.
double OpeningNumber(const QString &text, const char *what, bool emptyIsZero = false);
// The same at the decimals of its kind (RoundTo): what a line stores and posts.
double OpeningFigure(const QString &text, const char *what, DecimalKind kind, bool emptyIsZero = false);

// Posts opening quantities and amounts to the period totals inside the caller's
// transaction, through the posting mechanism every stock bill uses (the opening pair qc);
// nothing is written until Flush().
class TOpeningTotals {
public:
    TOpeningTotals(mv::Connection &conn, const QString &period);
    // Totals whose poster finds the parts taken in already (TStockKeyParts), with the keys
    // lineKey() gave.
    TOpeningTotals(mv::Connection &conn, const QString &period, const TStockKeyParts &parts);
    ~TOpeningTotals();
    TOpeningTotals(const TOpeningTotals &) = delete;
    TOpeningTotals &operator=(const TOpeningTotals &) = delete;

    // Adds the pair to the batch totals and to the totals by material, batch accounting or not
    // (the batch is the line's); in batch mode the batch row also takes the dates and shelf
    // life. A missing total row is created with 0 in every other pair.
    void Post(QStringView store, QStringView position, QStringView material, QStringView batch, double quantity, double amount,
              const QString &inDate, const QString &productionDate, int shelfLife, bool batchMode);
    // The same, the line's key taken in already: lineKey() of the parts the totals were made with.
    void Post(const TStockPoster::LineKey &key, double quantity, double amount, const QString &inDate, const QString &productionDate,
              int shelfLife, bool batchMode);
    // The key of a line, its parts taken in by parts: one key serves both tables, the batch
    // key holding every part of the material's.
    static TStockPoster::LineKey lineKey(TStockKeyParts &parts, QStringView store, QStringView position, QStringView material,
                                         QStringView batch);
    // Takes the pair back out of the same rows; a total row that is not there stays so.
    void Reverse(QStringView store, QStringView position, QStringView material, QStringView batch, double quantity, double amount);
    // Room for the postings and take-backs of that many lines, made at once.
    void ExpectLines(int lines);
    // Writes what was posted and taken back, once for a whole bill or import, with the figures
    // that writing line by line gives.
    void Flush();
    // The reads of stored totals rows that the flush of a save of these lines makes first,
    // worked out from the lines' store rooms before anything is posted: where the save takes
    // back a stored bill of the same store rooms first, the same reads.
    static QList<TNativeRead::Statement> FirstReadsFor(mv::Connection &conn, const QString &period, const QList<TOpeningStockLine> &lines,
                                                       bool batchMode);
    // Rows read ahead that the flush takes where its first reads are those (TStockPoster::ReadAhead).
    void ReadAhead(std::shared_ptr<TReadAhead> ahead);
    // The stored rows the flush reads, read now (TStockPoster::ReadFirstRows), and whether they
    // are all read ahead and in hand (TStockPoster::FirstRowsInHand).
    void ReadStoredRows();
    bool StoredRowsInHand();
    // What the flush writes of them, worked out now without the connection
    // (TStockPoster::PrepareFlush).
    void PrepareFlush();

private:
    TStockPoster::LineKey lineKey(QStringView store, QStringView position, QStringView material, QStringView batch);
    std::unique_ptr<TStockPoster> m_poster;
    const QString m_pair;
};

// Saves the lines as the bill billNo (line numbers 1, 2, ... in the order given; the
// bill number, line number and deleted flag of the lines are not read). When loaded is
// given (a called-up bill being changed), its stored rows are first taken out of the totals
// (the live ones: IsLiveOpeningRow) and deleted (a row the new line of its number would write
// again exactly stays), read once under the bill's lock; they must still be the rows it was
// loaded with (the stamp), else refused with StaleRecordMessage(). A text of more characters
// as stored than its column holds is refused before anything is written, each named
// (TTooLongTexts: "以下内容太长，不能保存：" and "第2行批次的内容超过20个字符"). Under the stock
// locks the change of stock is checked (StockRefusalLocked; the current period's only): unless
// negative stock is allowed, what the stored rows gave and the lines give no more must not leave
// a stock below zero ("…小于减少数量…，不能保存！"), and a change of a stored bill must not leave
// a stock's value further against its quantity than it is ("…保存后…，不能保存！"); refused
// else. A new bill is judged for value where a line is judged (StockLineJudged: a negative
// quantity, value alone, value against its quantity): every line of that store room, material
// and batch, "…减少后…，不能保存！" ("…保存后…" where the line adds value alone); lines that
// only give quantity at their own value are the goods' own and not judged. A bill number that is stored already is refused; any failure fails with the message for
// the user (the database
// layer's words for a full disk, a file that cannot be written or the server gone, else
// "数据写库错误"). Only a save that is done changes anything; it hands back the stamp of the
// bill as stored (OpeningStockStamp), for its next change to hand back in loaded. Figures are
// stored at their decimals (OpeningFigure); batchMode: the batch totals take the lines' dates.
TServiceResult SaveOpeningStock(mv::Connection &conn, const QString &period, const QString &billNo, const QList<TOpeningStockLine> &lines,
                                bool batchMode, const TOpeningLoadedBill *loaded = nullptr);
// Takes the called-up bill's live rows out of the totals and deletes every row: refused with
// StaleRecordMessage() when they are no longer those it was loaded with, or when taking them
// back would leave a stock below zero (unless negative stock is allowed: "…小于删除数量…，
// 不能删除！") or its value further against its quantity ("…删除后…，不能删除！",
// StockRefusalOfDelete; the current period's only); failed with the
// message for the user ("删单出现问题！" unless the database names the reason); either way
// nothing is changed. batchMode changes nothing here: both totals take the rows back.
TServiceResult DeleteOpeningBill(mv::Connection &conn, const QString &period, const TOpeningLoadedBill &loaded, bool batchMode);
// The stamp of the bill's stored rows (empty without rows).
QByteArray OpeningStockStamp(mv::Connection &conn, const QString &period, const QString &billNo);

// The stock check of opening stock, the window's save and the import alike: each line gives
// its figures to its stock (OpeningStockCheckLine: a line below zero takes), "…小于减少数量…".
// value: every stock the lines alter is judged (a change of stored lines); else the stocks
// where a line is judged (StockLineJudged), the one rule of every new bill. action: what the
// refusals say cannot be done where it is no save ("导入"; TStockCheck::action).
TStockCheck OpeningStockCheck(QList<TStockCheckLine> lines, bool value, const QString &action = QString());
// The check's line of opening figures (standard quantity and amount) at a store room, position,
// material and batch.
TStockCheckLine OpeningStockCheckLine(const QString &store, const QString &position, const QString &material, const QString &batch,
                                      double quantity, double amount);

// The key of a list of codes: each as the database compares it (mv::compareKey by the
// connection's case: case aside, trailing blanks ignored), each after its length, so that no
// two lists make one key whatever their characters.
QString CodePartsKey(const mv::TextCase &textCase, const QStringList &parts);
// The key under which two lines of one bill are the same line: the material, and the
// position and batch where the entry tells lines apart by them (empty otherwise)
// (CodePartsKey).
QString OpeningLineKey(const QString &material, const QString &position, const QString &batch, const mv::TextCase &textCase);

// The highest opening bill number of the period, the longest number counting as the
// highest so that "100" comes after "99"; empty when the table has none.
QString HighestOpeningBillNumber(mv::Connection &conn, const QString &period);
// The number after a bill number: the number plus one, left-filled with "0" to the same
// width ("00000099" gives "00000100", "99" gives "100"); empty for a text that is no whole
// number.
QString NextBillNumberAfter(const QString &number);

// The first opening stock bill number after `after` that no bill of the period holds
// (NextFreeOpeningNumber): the number proposed after a save and after an import.
QString NextFreeOpeningBillNumber(mv::Connection &conn, const QString &period, const QString &after);

// The registry key and value of the last opening stock bill number saved on this desktop.
extern const QString g_sOpeningBillKey;   // "BILLNUM"
extern const QString g_sOpeningBillValue; // "STOCKGOODSINIT"
// The number to propose for a new opening stock bill, or empty when the user has to type
// one. The registry value is created (holding fieldText) when it is missing; with the file
// database the table's highest number counts, with the server database this desktop's
// registry value. notKept says why a value it created was not kept (ProposeOpeningNumber).
QString ProposeOpeningBillNumber(mv::Connection &conn, const QString &period, mv::DbKind kind, const QString &fieldText, QString &notKept);
// Writes the number as this desktop's last opening stock bill number: empty when it was kept,
// else why not (StoreOpeningNumber).
[[nodiscard]] QString StoreLastOpeningBillNumber(const QString &billNo);

// What the opening stock window reads besides the bills' own rows.
// The store room the operator is bound to: code and name; both empty when none.
struct TStoreRoomRef {
    QString code;
    QString name;
};
TStoreRoomRef OperatorStoreRoom(mv::Connection &conn, const QString &period, const QString &operatorCode);
// The size and model (规格) of the material; empty when it has no row.
QString MaterialSizeModel(mv::Connection &conn, const QString &period, const QString &code);
// Opens the set on the lines of the opening bill in line order, with the names of their
// store room, material and maker: f_ckmc, f_clmc, f_czymc and the bill's own columns. Gives
// the stamp of the bill's rows, read before them, for a change or delete to hand back.
QByteArray OpenOpeningBillRows(mv::Connection &conn, TDataSet *set, const QString &period, const QString &billNo);
