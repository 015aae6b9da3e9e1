// Exchange packages: the rows of chosen tables over a date range, saved as one table file
// per table and period with an index "ddd.txt", packed into "SendDataFile.QRC"; unpacked at
// the other side and loaded there in one transaction.
//
// A head office sends its archives down (materials, suppliers, clients, departments, store
// rooms, positions, material clerks, kits); a branch sends its in-store and out-store lines,
// moves, purchase-order and profit-and-loss lines and stock totals up. The stock totals are
// merged key by key, the in-store and out-store lines of the sending store over the range
// replaced, and its moves and profit-and-loss lines of the periods; every archive is replaced
// whole. A load replaces only what its sender owns: a line, move, profit-and-loss line or
// totals row of another store room refuses the package.
//
// The routines take their folders as arguments and run on the calling thread on one
// connection (the main one unless another is handed over); they show nothing and return a
// result with the lines for the exchange log. Only table names built here from a period
// code of the receiver's own period table and one of the exchanged suffixes ever reach SQL;
// every received value is bound.
#pragma once

#include "TableFile.h"
#include "cls_DataSet.h"
#include "fun_ReceivedForm.h"

#include <QString>
#include <QStringList>
#include <functional>

struct TransferResult {
    bool ok = false;
    QStringList log; // lines for the exchange log (a bill-number clash, skipped files)
    QString error;   // why it failed, when there is more to say than the log holds
    // After a load that brought in-store or out-store lines: how many bills of which store room
    // and dates it replaced (TTransferLedger::replacedWords), for the words after the load.
    QString replaced;
};

// The name of the package file, without and with its extension.
extern const QString kTransferPackageBase; // "SendDataFile"
extern const QString kTransferPackageFile; // "SendDataFile.QRC"
extern const QString kTransferIndexFile;   // "ddd.txt"

// How often the character occurs in the text; 0 for an empty text.
int CountCharOccurrences(const QString &text, const QString &oneChar);

// The periods of TbXtJzq whose range overlaps the date range, each followed by ";".
QString GetTransferPeriods(const QString &startDate, const QString &endDate, mv::Connection &conn);

// True for the suffixes a package may carry (the 15 tables of the exchange lists), without
// regard to case.
bool IsTransferTableSuffix(const QString &suffix);

// Builds sendFolder/SendDataFile.QRC from the tables of the list (suffixes, each followed
// by ";") for the periods of the range; an empty list packs every row of TbSysMsg as
// "tbsysmsg". Whatever happens, the tables folder is left without table files; files
// placed there for the package (Setup.Cfg, a probe) travel with it. ownStore, at a branch,
// names its store room: the lines, moves, profit-and-loss lines and stock totals it sends are
// that store room's alone (a move: from or to it), which is all the receiver takes of it.
TransferResult BuildTransferPackage(const QString &startDate, const QString &endDate, const QString &tableList, const QString &tablesFolder,
                                    const QString &sendFolder, mv::Connection &conn, const QString &ownStore = QString());

// The two special savers of a build: the stock totals (with their batch companions) and the
// live in-store and out-store lines of the range, of ownStore alone where one is named. The
// names of the files written are added to written. False with a message on any error.
bool SaveTotalsForTransfer(const QString &period, const QString &startDate, const QString &endDate, const QString &suffix,
                           const QString &tablesFolder, mv::Connection &conn, QStringList *written, QString *error,
                           const QString &ownStore = QString());
bool SaveBillsForTransfer(const QString &period, const QString &startDate, const QString &endDate, const QString &suffix,
                          const QString &tablesFolder, mv::Connection &conn, QStringList *written, QString *error,
                          const QString &ownStore = QString());

// The last step of a build: the index, the archive, the emptied tables folder. Table files
// that this build did not write are removed first, so they never travel.
bool PackTransferFolder(const QString &startDate, const QString &endDate, const QString &tablesFolder, const QString &sendFolder,
                        const QStringList &written, QString *error);

// Unpacks packageFolder/SendDataFile.QRC into the target folder, emptied (or made) first.
// A missing or damaged package leaves the target folder empty (the archive library shows
// its own message), so nothing of it can be loaded.
TransferResult UnpackTransferPackage(const QString &packageFolder, const QString &targetFolder);

// The store rooms that own every line, move, profit-and-loss line and stock totals row of an
// unpacked package (a move: either side), as the package spells them: the store room a package
// made by hand comes from. Empty where it holds none of them, no store room owns them all, or
// the package cannot be read.
QStringList TransferPackageOwners(const QString &folder, mv::Connection &conn);

// Loads an unpacked package as one unit of work (run again after a conflict with another
// desktop): all of it or nothing. A package is outside input: its index and each table file it
// names are read once, whole (a file it does not name is never read); one whose range is no two
// dates, whose index names a table twice (in any case) or a file it lacks, or whose rows break
// the rules of typed input or belong to another store room than storeCode (TReceivedForm) is
// refused, naming what, before anything changes; its codes are stored in the spelling this
// database keeps them in. The lines it replaces and brings go through the ledger
// (TTransferLedger): it deletes the lines replaced, handed back by the delete, the stock check
// of what the load leaves comes next (a refusal says why in error, nothing written), then the
// rows are written, and the payables, the provisional rows of the replaced in-store bills and
// the stock totals of every key touched follow, which then equal a re-post. storeCode names the
// sending store: the branch's code at the head office, the own unit code at a branch. A failure
// says why in error: a file that cannot be read, the database layer's words for a failure it
// recognises (a full disk, a file that cannot be written, the server gone), a bill already
// there as this database compares numbers ("入库单号R1已存在，请检查！", said in the log as well),
// else "加载数据包时出错，没有加载任何数据！".
TransferResult LoadTransferPackage(const QString &storeCode, const QString &folder, mv::Connection &conn);
// Why a load failed, for a log that holds r.log already: empty where that says it.
QString TransferErrorForLog(const TransferResult &r);
// Tests only: a routine called as a load reaches each step ("delete": before the lines it
// replaces are deleted; "check": before the stock check), inside its transaction; none to stop.
void SetTransferLoadStepHook(std::function<void(const QString &step)> hook);

// The loaders of the received tables of one period, brought to form, once the ledger has
// deleted what they replace. Database errors throw mv::DbError. MergeTotalsTable hands the
// received stock totals or batch rows to the ledger (MergeReceivedTotals), which alone writes
// the totals tables. The line loaders (in-store, out-store; moves and profit-and-loss lines)
// insert the received lines; they give false (with the log line) where a received line's bill
// and line number, compared as the database compares them, belong to a line there or to an
// earlier line of the package.
void MergeTotalsTable(const TReceivedTable &table, mv::Connection &conn);
bool LoadInStoreBillsFromPackage(const TReceivedTable &table, QStringList &log, mv::Connection &conn);
bool LoadOutStoreBillsFromPackage(const TReceivedTable &table, QStringList &log, mv::Connection &conn);
bool LoadReceivedLines(const TReceivedTable &table, QStringList &log, mv::Connection &conn);

// Replaces every row of the table by the received ones when the file holds rows; an empty
// file leaves the table as it is. tableName is an index name as above.
void ImportTransferTable(const QString &tableName, const QString &filePath, mv::Connection &conn);
// Deletes every row of the table, then inserts the received rows: the table's columns in
// their order, as many as the received file has, each from the received column of the same
// name; a NULL becomes an empty text in a text column, 0 in a number column and stays NULL
// otherwise. A received file without one of those columns throws. A totals table of the
// ledger (stock, batch, payable or receivable, daily or of the period) or a line table is
// refused with mv::DbError, nothing changed: only the ledger writes those.
void ReplaceTableRows(const QString &tableName, const mv::TableData &rows, mv::Connection &conn);
