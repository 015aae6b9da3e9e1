// What the saves of the four stock bills share: the edit state they are given, their
// results, the one transaction each save runs in, and bulk writing of line rows.
//
// A save answers with a TServiceResult: Done when the bill was written and posted (its
// stamp, mv::liveBillStamp of the saved rows, in stamp); Refused when a rule refused it, with
// nothing written: a stored bill no longer as its window loaded it (told before any other
// refusal, which may only follow from that change), a bill that would leave a stock below
// zero while that is not allowed, a maker no longer stored, a number in use; otherwise Failed
// with the step that failed in step: 0 the line table (taking an edited bill back, deleting
// its rows, writing the lines and what goes with them), 1 daily totals, 2 period totals, 3
// daily batch totals, 4 period batch totals, for in-store bills also 5 daily payables and 6
// period payables.
// After anything but Done the database is as it was before the save, and the message for the
// user is the result's message.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "cls_DataSet.h"
#include "NativeRead.h"
#include "fun_BillLedger.h"
#include "fun_UnitOfWork.h"

class QSqlQuery;
class TStockPoster;
namespace mv {
class Connection;
class DbError;
enum class DbKind;
} // namespace mv

// What the entry window knows of the bill it saves: whether it shows a stored bill opened
// for change, the number that bill is stored under, and the stamp of its live rows as the
// window loaded them (mv::liveBillStamp; the loader hands it out, a save hands the new one
// back). Under the bill lock the save finds the stored bill as the window loaded it or
// refuses with StaleRecordMessage(): another desktop deleted, confirmed or changed it
// meanwhile. A bill that is no longer live is refused whatever the stamp; without a stamp
// only that is checked.
struct TBillEditState {
    TBillEditState() = default;
    TBillEditState(bool editing, const QString &storedNumber, const QByteArray &stamp = QByteArray())
        : editing(editing), storedNumber(storedNumber), stamp(stamp)
    {
    }
    bool editing = false;
    QString storedNumber;
    QByteArray stamp;
    // The user was asked about the lines costed below zero (NegativeCostQuestion, each such
    // line) and answered Yes: without it a stock bill with such a line is refused.
    bool negativeCostAnswered = false;
};

// The message of a failed step: step 0 has the bill kind's own, the posting steps share theirs.
QString BillStepMessage(int step, const QString &lineTableMessage);

// Whether the number a save writes its lines under is another live bill's, read on the
// connection once the save is rolled back.
using TBillNumberProbe = std::function<bool(mv::Connection &)>;

// Runs body as one unit of work (RunUnitOfWork) on conn, begun afresh. body sets step before
// each step it starts; a database error rolls back and fails with the step reached in step and
// the step's message, its cause going to the log. A failure the database layer recognises
// (disk full, file not writable, server gone, another program holding the file) says so
// instead of the step; a transaction the server ends as a deadlock runs again a few times
// before it says that another desktop is saving the same data. Only a key refusing a row at
// the line step while numberTaken finds the number another live bill's (a desktop that wrote
// it meanwhile) says that the number is in use (TakenBillNumberMessage(number)), refused; any
// other refusal of a row (a check, a trigger) is the step's failure.
// body's poster (current period) outlives the transaction, so its prepared statements are
// released after the rollback, not inside an aborted transaction.
TServiceResult RunBillSave(mv::Connection &conn, const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body,
                           const QString &lineTableMessage, const QString &number = QString(),
                           const TBillNumberProbe &numberTaken = TBillNumberProbe());

// One line as the stock check sees it: quantity is what the line takes from the stock of its
// store room, material and batch (standard units), amount the value it takes with it; a
// negative quantity gives stock.
struct TStockCheckLine {
    QString store;
    QString material;
    QString batch;
    QString name;
    double quantity = 0;
    double amount = 0;
    QString position{}; // the store position taken from or given to
};
// The stock check of a change of stock (a bill's lines, opening stock): word the kind of
// taking ("出库", "移库", "损耗"; "减少" where lines mostly give). Unless negative stock is
// allowed, no stock may be left below zero. Whatever the negative stock setting, no stock may be
// left with more value against its quantity than it has now (StockValueSound): with value, every
// stock the change alters (every change but a new bill: in-store, its confirmation, opening
// stock); without, every stock where a line is judged (StockLineJudged), a new bill's value being
// the goods' own where its lines only give at their own value. valueEnding: what the value
// refusal of a stock a line takes from asks ("请重新输入数量"; the change's ending where empty).
template <class TLine>
TStockCheckLine GivenStockLine(const TLine &l)
{
    return {.store = l.f_ckbm,
            .material = l.f_clbm,
            .batch = l.f_pc,
            .name = l.f_clmc,
            .quantity = -l.f_bzsl,
            .amount = -l.f_je,
            .position = l.f_cwbm};
}

// With byPosition, while store positions are in use (CWGL) and negative stock is not allowed,
// the quantities are judged at each line's store position as well (the totals keep stock by
// position): a line takes no more than its position holds ("材料“name”在仓位“B1”的库存数量为…");
// the value stays the store room's.
// action: what the change is called where it is no save of a bill ("导入", "审核"): its
// refusals end "，不能<action>！" and a value refused where no line takes says "<action>后库存
// 数量将为…"; empty: a save's words ("不能开单" of a line that takes more than there is, else
// "不能保存"; "保存后").
struct TStockCheck {
    QList<TStockCheckLine> lines;
    QString word;
    bool value = false;
    QString valueEnding;
    bool byPosition = false;
    QString action{};
};
// The lines of a check netted by a key of the caller's: what a change takes back and posts
// again at one stock is one change of it, so that a refusal quotes the stock as it stands and
// what the change takes of it in all, not its halves. A line of a key met before adds its
// figures to that key's line, each sum at its decimals; a new key's line goes in as given.
class TStockCheckNet {
public:
    explicit TStockCheckNet(TStockCheck &check) : m_check(check) {}
    void add(const QString &key, const TStockCheckLine &line);

private:
    TStockCheck &m_check;
    QHash<QString, qsizetype> m_lineOf;
};
// The one rule of which stocks a new bill's lines have judged for value, every writer's: the
// stock of a line that takes quantity, of a line of value alone (no quantity, to the decimals,
// and an amount, either way: a supplier's credit, a value added to what is there), and of a
// line that gives quantity at a value against it. A line that gives quantity at a value of its
// own sign, or none, gives the goods' own value and leaves its stock unjudged.
bool StockLineJudged(const TStockCheckLine &line);

// A stored bill's live rows as a save reads them once under its lock, for its stock check,
// its take-back and its comparison with the new lines: every column of the table, in line
// order, and their stamp (mv::liveBillStamp). Made in place by the read; the rows are not
// changed after it. The stamp of a long bill is worked out on a thread of its own while the
// save goes on with the rows (Aside), or where it is first asked for (OnRequest: a save that
// schedules that work itself); stamp() and rowPart() share that work until it is done.
struct TStoredBill {
    enum class Stamping { Aside, OnRequest };
    // everyRow: every row of the number is read, marked deleted or not: a table whose rows are
    // removed, never marked (the opening bills), keyed by number and line alone. The stamp is
    // then that of "select *" of those rows, and KeepUnchangedBillRows removes any of them.
    TStoredBill(mv::Connection &conn, const QString &table, const QString &number, bool everyRow = false,
                Stamping stamping = Stamping::Aside);
    // The same rows found by a condition of the caller's (where, binding values) that finds
    // exactly those the number's comparison finds, in a form the table's key serves rather than
    // one read row by row. Removing them again (DeleteStoredBillRows) goes by it as well.
    // On the server the reads readAfter are sent on after the rows, the server running them
    // while the save works with the rows (readAhead); the file database reads the rows alone.
    TStoredBill(mv::Connection &conn, const QString &table, const QString &where, const QVariantList &values, bool everyRow,
                Stamping stamping = Stamping::Aside, const QList<TNativeRead::Statement> &readAfter = {});
    ~TStoredBill();
    TStoredBill(const TStoredBill &) = delete;
    TStoredBill &operator=(const TStoredBill &) = delete;

    // Works the stamp out on the calling thread, sharing the rows with any other thread at it
    // meanwhile (the stamp's own among them), and waits for the rows taken elsewhere.
    const QByteArray &stamp() const;
    // A row's part of the stamp (mv::RowsStamp::rowPart).
    const QByteArray &rowPart(qsizetype row) const;
    // The stamp's work on its thread, for a task that waits for it rather than compete with it
    // for a core; not valid where the stamp was worked out in the read, or is made on request
    // and was not started aside.
    std::shared_future<void> stamping() const;
    // Starts the stamp's work on a thread of its own, where the rows were read with
    // Stamping::OnRequest and are many: the caller lets it start once the work that must come
    // first has a core to itself.
    void stampAside() const;

    QStringList columns;
    TNativeRows rows;
    // On the file database each row's number in its table (rowid), read with it: a row the save
    // brings to its new line in place is written by it. Empty on the server.
    std::vector<long long> places;
    const bool everyRow;
    // The condition the rows were read by, and its values.
    const QString where;
    const QVariantList whereValues;
    // The reads sent on after the rows (see above), taken in hand beside the save; null where
    // there were none.
    std::shared_ptr<TReadAhead> readAhead;

private:
    void partRows() const;
    void stampRows() const;
    void waitForStamp() const;
    mutable std::atomic<qsizetype> m_nextRun{0};  // the next run of rows to take for their parts
    mutable std::atomic<qsizetype> m_runsDone{0}; // the runs whose parts are made
    mutable std::once_flag m_stamped;
    mutable QList<QByteArray> m_rowParts;
    mutable QByteArray m_stamp;
    mutable std::shared_future<void> m_stamping;
};

// What a save writes for its bill kind; SaveBillRows does the rest alike for every kind.
struct TBillSaveParts {
    QString suffix;                            // the line table, "_clck"
    QString lineTableMessage;                  // the message of step 0
    QStringList columns;                       // columns of a line row
    int count = 0;                             // lines
    QString number;                            // the bill's number (the first line's)
    std::function<QVariantList(int line)> row; // line i's values
    // Queues the take-back of the stored bill's live rows (ReverseReadRows). It works in memory
    // on the rows read and runs on a thread of its own beside the keep step: it touches the
    // poster and what it captures only, never the connection.
    std::function<void(TStockPoster &, const TStoredBill &stored)> reverse;
    // What the take-back writes besides the totals (optional): on the connection, once the
    // stored bill is found as the window loaded it, before its rows are kept or deleted. It
    // may read the stored rows, not the poster (the take-back may still be queueing).
    std::function<void(mv::Connection &, const TStoredBill &stored)> reverseWrites;
    // Runs after the rows are written, before the postings; the take-back may still be
    // queueing meanwhile, so it touches the connection and what it captures only.
    std::function<void(mv::Connection &)> afterRows;    // optional
    int steps = 4;                                      // posting steps run when the bill has lines
    std::function<void(TStockPoster &, int step)> post; // queues step 1..steps
    // A save that changes a stock (every stock bill): the stock check made inside the unit of
    // work, under the stock locks, on the stock on hand read there (the quantities none while
    // negative stock is allowed; the values where the check asks), and where lines take stock
    // before it as well (CheckBillStock).
    std::optional<TStockCheck> stock;
};
// With a stock check whose lines take stock, first checks the stock as it stands
// (CheckBillStock). Then in one
// transaction: takes the bill locks and, with a stock check, the stock locks of what the check
// judges of the lines and of what an edited bill took or gave, and checks the stock on what is
// on hand now (refused when a line no longer has enough, or when what the edited bill gave
// and gives no more would leave a stock below zero: "…小于减少数量…，不能保存！"; with the
// values checked, when the change would leave a stock's value further against its quantity:
// StockValueMessage; nothing written), then takes an edited bill back and deletes its live rows (refused, nothing
// written, when the stored bill is no longer as the window loaded it: see TBillEditState),
// refuses a number in use, writes the rows, runs afterRows, then each posting step with its
// number as the step while it runs. The result's stamp: the stamp of the bill as saved, for
// the window to hand back when it saves again. On conn.
TServiceResult SaveBillRows(mv::Connection &conn, const TBillSaveParts &parts, const TBillEditState &edit);

// How work on a bill's rows beside the save's own statements (hashing them, queueing their
// postings) is launched: on a thread of its own for a long bill, where it is about as much
// work as a statement; a short bill's is done where it is asked for.
std::launch AsideLaunch(qsizetype rows);

// The stock check of a bill save before its transaction (SaveBillRows runs it where lines
// take stock), so a refusal is told at once: the stock on hand of every key the check judges is read here, each store
// room once, and checked as the save checks it under the stock locks (TBillSaveParts::stock),
// only without taking them. Unless negative stock is allowed, a line's quantity must not
// exceed what is on hand plus what the edited stored bill took of the same store room,
// material and (with batch accounting) batch, less what the lines before it take there, and
// what the edited bill gave and gives no more must not leave a stock below zero; with the
// values checked, no stock may be left with more value against its quantity than it has. Done
// when the change passes, else Refused with the message, or Failed (step 0) with the line table
// message when the stored bill or the stock cannot be read; Done as well where a stored bill's
// stamp (edit.stamp) is no longer what is stored, so that the save tells that first. The check
// under the locks is the one that holds when several desktops save at once.
TServiceResult CheckBillStock(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TBillEditState &edit,
                              const QString &lineTableMessage);

// One posting step on its own (the Post... routines): queue runs on a poster of the current
// period on conn, which then writes. Always true; database errors are thrown.
bool PostBillStep(mv::Connection &conn, const std::function<void(TStockPoster &)> &queue);

// Whether number is the number of live rows of the table, unless it is the stored bill being
// changed (whose rows the save has just removed).
bool BillNumberTaken(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit);
// Refuses the save when the number is taken (BillNumberTaken).
void CheckBillNumberFree(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit);

// "单据号“number”已经被使用，请换一个单据号！"
QString TakenBillNumberMessage(const QString &number);
// Ends the save: the number is taken (TakenBillNumberMessage).
[[noreturn]] void RefuseBillNumber(const QString &number);
// Ends the save, refused with the message; nothing is written.
[[noreturn]] void RefuseBillSave(const QString &message);

// Deletes the rows the stored bill was read from, found as they were found.
void DeleteStoredBillRows(mv::Connection &conn, const QString &table, const TStoredBill &stored);

// Saving a stored bill again: of the live rows stored under storedNumber (as read into stored;
// every row of the number where stored.everyRow), those a row of rows would write again
// exactly (same line number, every written column the same value, every other column null)
// stay; the others are deleted. Returns the rows still
// to insert. Without the columns f_djh and f_dnxh, every stored row is deleted and every row
// returned. keptStored, where given, receives the places in stored.rows of the rows that stay.
// updated, where given, receives the rows written over a stored row of the same line in place
// rather than deleted and inserted: on the file database, of rows whose number as stored,
// line and f_scbz stay (a row marked deleted is never brought back to life in place), and
// whose other columns are null; each is written by its row number (TStoredBill::places). Unless a
// row is stored twice under its line or cannot be named, the rows that stay and those updated
// are not touched otherwise.
// planned: what becomes of each row, as PlanKeptBillRows worked it out for the same rows.
struct TBillKeepPlan;
struct TBillKeepPlanDeleter {
    void operator()(TBillKeepPlan *plan) const;
};
using TBillKeepPlanPtr = std::unique_ptr<TBillKeepPlan, TBillKeepPlanDeleter>;
QList<QVariantList> KeepUnchangedBillRows(mv::Connection &conn, const QString &table, const QStringList &columns,
                                          const QList<QVariantList> &rows, const QString &storedNumber, const TStoredBill &stored,
                                          QList<qsizetype> *keptStored = nullptr, QList<QVariantList> *updated = nullptr,
                                          TBillKeepPlanPtr planned = nullptr);

// Which stored rows KeepUnchangedBillRows keeps, moves in place (inPlaceAsked: where it is given
// updated) or deletes, worked out from the rows alone, without a statement: a save works it out
// on a thread of its own while its connection does other work.
TBillKeepPlanPtr PlanKeptBillRows(mv::DbKind kind, const QStringList &columns, const QList<QVariantList> &rows, const TStoredBill &stored,
                                  bool inPlaceAsked);

// Whether the statement (values bound) reads exactly one row, holding in each column what
// writing the value of that column (as the connection binds it) would store, to the bit.
bool StoredRowIs(mv::Connection &conn, const QString &sql, const QVariantList &bound, const QVariantList &values);

// Inserts rows (one value per column each) with a few statements for many rows.
void InsertBillRows(mv::Connection &conn, const QString &table, const QStringList &columns, const QList<QVariantList> &rows);

// "材料“name”的库存数量为available 小于<word>数量quantity，<ending>！" (ending "不能开单"), both
// figures at the quantity decimals; of a store position "材料“name”在仓位“position”的库存数量为…".
QString StockRefusalMessage(const QString &material, double available, double quantity, const QString &word,
                            const QString &ending = QStringLiteral("不能开单"), const QString *position = nullptr);

// Whether what is there covers what is taken: both rounded to the quantity decimals, the one
// comparison of every stock check (0.05 + 0.45 covers 0.2 + 0.3).
bool StockCovers(double available, double quantity);

// Numbers as the messages write them: up to 15 significant digits, no grouping.
QString GeneralNumberText(double value);

// A stock is sound when its value has the sign of its quantity: none where there is no
// quantity (unless a balance may remain at zero stock, YXJY), not below zero where some is on
// hand, not above zero where the stock is below zero. Quantity and amount are compared as
// rounded to their decimals.
bool StockValueSound(double quantity, double amount);
// Taking quantity and amount from a stock of onHand and onHandAmount (a negative quantity
// gives stock): the refusal when that would leave the stock unsound, naming what is on hand
// and what would be left. A stock unsound already may be taken from where that leaves no more
// value against its quantity than there was (at its own cost, or all of it); none then.
// "材料“name”的库存数量为4、金额为0.59，出库后库存数量将为3、金额将为-411522632.13，" then
// OutStoreValueEnding() and "！".
std::optional<QString> StockValueRefusal(const QString &material, double onHand, double onHandAmount, double quantity, double amount);
// What a requisition's value refusal asks: "请重新输入单价或金额" where out-store prices may be
// typed (XGCKDJ), else "请重新输入数量" (a quantity typed again is costed again from the stock
// as it stands).
QString OutStoreValueEnding();
// The words of every value refusal, each figure at its decimals (quantity, amount): "材料“name”的
// 库存数量为quantity、金额为amount，<after>库存数量将为leftQuantity、金额将为leftAmount，<ending>！".
// after names the change: "出库后", "移库后", "损耗后", "减少后" where lines take, "保存后" or
// "删除后" where the change only gives or gives back.
QString StockValueMessage(const QString &material, double quantity, double amount, const QString &after, double leftQuantity,
                          double leftAmount, const QString &ending);

// What the live rows of a stored bill of the current period took from the stock, summed by
// store room, material and, with batch accounting, batch (keys from StockCreditKey); a
// negative quantity is stock the bill gave. By line table, as the ledger's line kinds describe
// it (StockHoldingKindsOf): "_clck" took from f_ckbm, "_clyk" took from f_ycck and gave to
// f_yrck, "_clrk" gave to f_ckbm (posted rows only), "_clsy" gave its signed quantity to
// f_ckbm (every row, one of no quantity too), "_clkccsh" (opening stock) gave f_bzsl to f_ckbm
// (live rows, f_scbz "0", only). Another table is refused (mv::DbError).
struct TStockTake {
    QString store;
    QString material;
    QString batch;
    double quantity = 0;
    double amount = 0; // the value taken with it (f_cb of out-store lines, f_je of the others)
};
QHash<QString, TStockTake> StoredBillTakes(mv::Connection &conn, const QString &suffix, const QString &number, bool withBatch);
// The same of the rows read already.
QHash<QString, TStockTake> StoredBillTakes(const mv::TextCase &textCase, const QString &suffix, const TStoredBill &stored, bool withBatch);
// The key of a store room, material and (with batch accounting) batch: two compare equal
// exactly where the database finds each part equal (mv::compareKey by the database's case).
QString StockCreditKey(const mv::TextCase &textCase, const QString &store, const QString &material, const QString &batch, bool withBatch);
// The key of a store position's stock: the store room's key, then the position as the
// database compares it, after its length.
QString StockPositionKey(const mv::TextCase &textCase, const QString &store, const QString &position, const QString &material,
                         const QString &batch, bool withBatch);

// Deleting the stored bill of the current period: takes the stock locks of what the bill took
// and gave and returns the refusal when taking it back would leave a stock below zero, unless
// negative stock is allowed ("…小于删除数量…，不能删除！"), or a stock's value further against
// its quantity than it is ("…删除后库存数量将为…，不能删除！"). In the caller's transaction,
// under the bill lock.
std::optional<QString> StockRefusalOfDelete(mv::Connection &conn, const QString &suffix, const QString &number);
// The same of the stored rows read already under the bill lock, as the table of suffix holds
// them ("_clkccsh": opening stock, its live rows' f_bzsl and f_je in their store rooms).
std::optional<QString> StockRefusalOfDelete(mv::Connection &conn, const QString &suffix, const TStoredBill &stored);
// The stock check of a change of stock that is no SaveBillRows save (opening stock, a
// confirmation), in the caller's transaction under the bill lock: the stock locks of what the
// check judges, then the refusal, or none, of the lines replacing the stored rows (null: none),
// as a bill save judges them under its locks ("…小于减少数量…，不能保存！", "…保存后…，不能保存！"),
// or in the words of the check's action where it names one ("…导入后…，不能导入！").
// leftOut (one mark a stored row, else ignored): stored rows the caller has left out of the
// check together with the lines that write them again as they stand (StockLineOnlyGives).
std::optional<QString> StockRefusalLocked(mv::Connection &conn, const TStockCheck &check, const QString &suffix, const TStoredBill *stored,
                                          const std::vector<bool> *leftOut = nullptr);
// Whether a check's line of these figures only gives: it takes no quantity, lowers no value
// and is not judged on its own (StockLineJudged). Such a line that writes a stored row again as
// it stands (the same store room, position, material, batch and figures) changes nothing the
// check judges: what the row gave and what the line gives cancel, and the two may be left out
// of the check together, as a bill of thousands of lines mostly changed in a few is.
bool StockLineOnlyGives(double quantity, double amount);
