// What the saves of the four stock bills share: the edit state they are given, their
// results, the one transaction each save runs in, and bulk writing of line rows.
//
// A save returns -1 when the bill was written and posted, -2 when the stock check refused it
// (out-store and move bills), and otherwise the step that failed: 0 the line table (taking
// an edited bill back, deleting its rows, writing the lines and what goes with them), 1 daily
// totals, 2 period totals, 3 daily batch totals, 4 period batch totals, for in-store bills
// also 5 daily payables and 6 period payables. After anything but -1 the database is as it
// was before the save, and the message for the user is in *message.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <optional>

#include "dmd_DataModule.h"
#include "fun_BillLedger.h"
#include "fun_UnitOfWork.h"

class QSqlQuery;
class TStockPoster;
namespace mv {
class Connection;
class DbError;
enum class DbKind;
}

constexpr int kBillSaved = -1;
constexpr int kBillStockRefused = -2;

// What the entry window knows of the bill it saves: whether it shows a stored bill opened
// for change, and the number that bill is stored under.
struct TBillEditState {
    bool editing = false;
    QString storedNumber;
};

// The message of a failed step: step 0 has the bill kind's own, the posting steps share theirs.
QString BillStepMessage(int step, const QString &lineTableMessage);

// Runs body as one unit of work (RunUnitOfWork) on MainConnection(), begun afresh. body sets step before each step it starts; a database error rolls back and
// returns the step reached, with the step's message (or, when the bill number is taken, a
// message saying so) in *message. A failure the database layer recognises (disk full, file
// not writable, server gone, another program holding the file) says so instead of the step;
// a transaction the server ends as a deadlock runs again a few times before it says that
// another desktop is saving the same data. A key refusing a row of the bill (number given)
// says the number is taken.
// body's poster (current period) outlives the transaction, so its prepared statements are
// released after the rollback, not inside an aborted transaction.
int RunBillSave(const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body, const QString &lineTableMessage,
                QString *message, const QString &number = QString());


// One line as the stock check sees it.
struct TStockCheckLine {
    QString store;
    QString material;
    QString batch;
    QString name;
    double onHand = 0;
    double quantity = 0;
};
// The stock check of a bill's lines: storeColumn is the stored rows' store room column
// ("f_ckbm", "f_ycck" for the source of a move), word the kind of taking ("出库", "移库").
struct TStockCheck {
    QList<TStockCheckLine> lines;
    QString storeColumn;
    QString word;
};

// What a save writes for its bill kind; SaveBillRows does the rest alike for every kind.
struct TBillSaveParts {
    QString suffix;                  // the line table, "_clck"
    QString lineTableMessage;        // the message of step 0
    QStringList columns;             // columns of a line row
    int count = 0;                   // lines
    QString number;                  // the bill's number (the first line's)
    std::function<QVariantList(int line)> row;                                    // line i's values
    std::function<void(mv::Connection &, TStockPoster &, const QString &number)> reverse;
    std::function<void(mv::Connection &)> afterRows;                              // optional
    int steps = 4;                   // posting steps run when the bill has lines
    std::function<void(TStockPoster &, int step)> post;                           // queues step 1..steps
    // Out-store and move bills: the stock check made again inside the transaction, on the stock
    // on hand read there (none while negative stock is allowed).
    std::optional<TStockCheck> stock;
};
// In one transaction: takes the bill locks and, with a stock check, the stock locks of the
// lines and checks the stock again on what is on hand now (-2 with the message when a line no
// longer has enough; nothing written), then takes an edited bill back and deletes its live
// rows, refuses a number in use, writes the rows, runs afterRows, then each posting step with
// its number as the result while it runs.
int SaveBillRows(const TBillSaveParts &parts, const TBillEditState &edit, QString *message);

// The stock check of out-store and move bills as the entry window has read the stock (each
// line's onHand; none while negative stock is allowed), before the save's transaction, so a
// shortage the window already shows is told at once: a line's quantity must not exceed what
// is on hand plus what the edited stored bill holds of the same store room, material and
// (with batch accounting) batch. -1 when every line passes, else -2 with the message, or 0
// with the line table message when the stored bill cannot be read. The save checks again
// under the stock locks (TBillSaveParts::stock), which is the check that holds when several
// desktops save at once.
int CheckBillStock(const TStockCheck &check, const QString &suffix, const TBillEditState &edit, const QString &lineTableMessage,
                   QString *message);

// One posting step on its own (the Post... routines): queue runs on a poster of the current
// period, which then writes. Always true; database errors are thrown.
bool PostBillStep(const std::function<void(TStockPoster &)> &queue);

// Refuses the save when number is the number of live rows of the table, unless it is the
// stored bill being changed (whose rows the save has just removed).
void CheckBillNumberFree(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit);

// Ends the save: the number is taken ("单据号“number”已经被使用，请换一个单据号！").
[[noreturn]] void RefuseBillNumber(const QString &number);

// Deletes the live rows of the number.
void DeleteLiveBillRows(mv::Connection &conn, const QString &table, const QString &number);

// Saving a stored bill again: of the live rows stored under storedNumber, those a row of rows
// would write again exactly (same line number, every written column the same value, every
// other column null) stay; the others are deleted. Returns the rows still to insert. Without
// the columns f_djh and f_dnxh, every stored row is deleted and every row returned.
QList<QVariantList> KeepUnchangedBillRows(mv::Connection &conn, const QString &table, const QStringList &columns,
                                          const QList<QVariantList> &rows, const QString &storedNumber);

// Inserts rows (one value per column each) with a few statements for many rows.
void InsertBillRows(mv::Connection &conn, const QString &table, const QStringList &columns, const QList<QVariantList> &rows);

// "材料“name”的库存数量为available 小于<word>数量quantity，不能开单！"
QString StockRefusalMessage(const QString &material, double available, double quantity, const QString &word);

// Numbers as the messages write them: up to 15 significant digits, no grouping.
QString GeneralNumberText(double value);

// The standard quantities a stored bill holds, summed by store room, material and, with
// batch accounting, batch (storeColumn names the store room column: "f_ckbm", or "f_ycck"
// for the source of a move). Keys from StockCreditKey.
QHash<QString, double> StoredBillQuantities(mv::Connection &conn, const QString &table, const QString &storeColumn,
                                            const QString &number, bool withBatch);
QString StockCreditKey(mv::DbKind kind, const QString &store, const QString &material, const QString &batch, bool withBatch);
