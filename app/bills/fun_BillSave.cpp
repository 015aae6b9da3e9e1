// The bill save's unit of work and its order of steps: the locks and the stored bill read
// (fun_BillSaveRead), the stock check (fun_BillStockCheck), the take-back queued
// (fun_BillSaveTakeBack), the comparison with the stored rows (fun_BillSaveCompare), the rows
// written and the saved stamp (fun_BillSaveWrite), then the postings, which the poster
// flushes (fun_StockPosting).
#include "fun_BillSave.h"

#include "fun_BillSaveSteps.h"

#include "Database.h"
#include "fun_BillShare.h"
#include "fun_StockPosting.h"
#include "fun_UnitOfWork.h"
#include "fun_UnitOutcome.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <algorithm>
#include <future>
#include <optional>

using namespace billsave;

QString BillStepMessage(int step, const QString &lineTableMessage)
{
    switch (step) {
    case 0: return lineTableMessage;
    case 1: return QStringLiteral("保存到日合计表时出错");
    case 2: return QStringLiteral("保存到月合计库表时出错");
    case 3: return QStringLiteral("保存到日批次表时出错");
    case 4: return QStringLiteral("保存到月批次表时出错");
    case 5: return QStringLiteral("保存到应付日合计表时出错");
    case 6: return QStringLiteral("保存到应付月合计表出错");
    default: return lineTableMessage;
    }
}

namespace {

// Whether a key's refusal of a row at the line step was a number in use: another live bill of
// the number is found once the save is rolled back. Any other refusal (a check, a trigger, a
// key of another table) is the step's failure. A read that fails finds nothing.
bool refusedForTakenNumber(mv::Connection &conn, const mv::DbError &e, int step, const TBillNumberProbe &numberTaken)
{
    if (e.failure() != mv::DbFailure::Constraint || step != 0 || !numberTaken)
        return false;
    try {
        return numberTaken(conn);
    } catch (const std::exception &read) {
        const auto *db = dynamic_cast<const mv::DbError *>(&read);
        qWarning().noquote() << "whether the bill number is taken not read:" << (db ? db->logText() : QString::fromLocal8Bit(read.what()));
        return false;
    }
}

// RunBillSave, with the read of whether a save whose commit got no answer is stored.
TServiceResult runBillSave(mv::Connection &conn, const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body,
                           const QString &lineTableMessage, const QString &number, const TBillNumberProbe &numberTaken,
                           const TUnitLandedProbe &landed)
{
    int step = 0;
    bool taken = false;
    // Each attempt's poster outlives its transaction, so its prepared statements are released
    // after the rollback, not inside an aborted transaction.
    std::optional<TStockPoster> poster;
    TServiceResult r = RunUnitOfWork(
        conn,
        [&](mv::Connection &c) {
            step = 0;
            poster.reset();
            poster.emplace(c, g_sCurPeriod);
            try {
                body(c, *poster, step);
            } catch (const TBillRefused &e) {
                // A stock short, a number in use, a stored bill changed meanwhile, a maker
                // removed: refused by a rule, nothing written.
                return TServiceResult::refused(e.message());
            }
            return TServiceResult::done();
        },
        [&](const mv::DbError &e) {
            qWarning().noquote() << "bill save failed at step" << step << ":" << e.logText();
            taken = refusedForTakenNumber(conn, e, step, numberTaken);
            return taken ? TakenBillNumberMessage(number) : BillStepMessage(step, lineTableMessage);
        },
        TUnitStart::Afresh, landed);
    // A number another desktop took while this save wrote is refused as one found taken
    // before it wrote.
    if (taken && r.status == TServiceResult::Failed)
        return TServiceResult::refused(r.message);
    if (r.status == TServiceResult::Failed)
        r.step = step;
    return r;
}

} // namespace

TServiceResult RunBillSave(mv::Connection &conn, const std::function<void(mv::Connection &, TStockPoster &, int &step)> &body,
                           const QString &lineTableMessage, const QString &number, const TBillNumberProbe &numberTaken)
{
    return runBillSave(conn, body, lineTableMessage, number, numberTaken, TUnitLandedProbe());
}

bool BillNumberTaken(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit)
{
    if (edit.editing && mv::compareKey(edit.storedNumber, conn.textCase()) == mv::compareKey(number, conn.textCase()))
        return false;
    return mv::liveBillExists(conn, table, number);
}

void CheckBillNumberFree(mv::Connection &conn, const QString &table, const QString &number, const TBillEditState &edit)
{
    if (BillNumberTaken(conn, table, number, edit))
        RefuseBillNumber(number);
}

QString TakenBillNumberMessage(const QString &number)
{
    return QStringLiteral("单据号“%1”已经被使用，请换一个单据号！").arg(number);
}

void RefuseBillNumber(const QString &number)
{
    RefuseBillSave(TakenBillNumberMessage(number));
}

void RefuseBillSave(const QString &message)
{
    throw TBillRefused(message);
}

void DeleteStoredBillRows(mv::Connection &conn, const QString &table, const TStoredBill &stored)
{
    conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + stored.where, stored.whereValues);
}

namespace {

// One attempt of a save, from the locks to the postings: what its steps hand on to each other.
// The stored bill comes before the work on it and the saved rows' stamp, so that however the
// attempt ends that work has ended before the rows it reads go.
struct TSaveRun {
    TSaveRun(const TBillSaveParts &parts, const TBillEditState &edit, mv::Connection &conn, TStockPoster &poster)
        : parts(parts), edit(edit), conn(conn), poster(poster), table(mv::periodTable(g_sCurPeriod, parts.suffix))
    {
    }
    const TBillSaveParts &parts;
    const TBillEditState &edit;
    mv::Connection &conn;
    TStockPoster &poster;
    const QString table;
    std::optional<TStoredBill> stored;
    TStoredWork takingBack;
    QList<QVariantList> rows; // the rows still to insert
    QList<qsizetype> kept;    // the stored rows that stay
    QList<QVariantList> updated;
    std::future<QByteArray> stamping;
};

// Both numbers' locks before anything of either bill is read; then the stored bill, read once
// under its lock, and its take-back queued (it waits for the new lines' postings of each
// table).
void lockAndReadStored(TSaveRun &run)
{
    QStringList numbers;
    if (run.edit.editing)
        numbers << run.edit.storedNumber;
    if (run.parts.count > 0)
        numbers << run.parts.number;
    LockBills(run.conn, g_sCurPeriod, run.parts.suffix, numbers);
    if (!run.edit.editing)
        return;
    run.stored.emplace(run.conn, run.table, run.edit.storedNumber, false, TStoredBill::Stamping::OnRequest);
    run.poster.DeferTakeBacks(true);
    run.poster.ExpectLines(int(std::max<qsizetype>(run.stored->rows.size(), run.parts.count)));
    run.takingBack = queueTakeBack(run.parts, run.poster, *run.stored, run.edit.stamp);
}

// The lines' rows; the operator they name stays stored until the save ends (or is found gone).
void gatherRows(TSaveRun &run)
{
    run.rows.reserve(run.parts.count);
    for (int i = 0; i < run.parts.count; ++i)
        run.rows.append(run.parts.row(i));
    if (const QStringList gone = LockOperators(run.conn, g_sCurPeriod, RowOperators(run.parts.columns, run.rows)); !gone.isEmpty())
        RefuseBillSave(OperatorGoneMessage(gone.first()));
}

// The stored bill must be as the window loaded it: still live and, where the window handed
// back its stamp, the same rows (its confirmation state among them). Refused before anything is
// written. The stamp is empty exactly when there is no row; the rows say so without waiting
// for it.
void refuseWhenStale(const TSaveRun &run)
{
    if (!run.edit.editing)
        return;
    const TStoredBill &stored = *run.stored;
    if (stored.rows.isEmpty() || (!run.edit.stamp.isEmpty() && stored.stamp() != run.edit.stamp))
        throw TBillRefused(StaleRecordMessage());
}

// The checks of the lines against what stands now (the stock on hand, the makers stored) run
// while the stored bill's stamp of a long bill is still being worked out beside them; a bill
// changed meanwhile is told as such before any of their refusals, which may only follow from
// that change (a change names its own maker and took its own stock).
void checkLines(TSaveRun &run)
{
    try {
        if (run.parts.stock)
            checkStockLocked(run.conn, *run.parts.stock, run.parts.suffix, run.stored ? &*run.stored : nullptr);
        gatherRows(run);
    } catch (const TBillRefused &) {
        refuseWhenStale(run);
        throw;
    }
}

// Then the lines stored as they would be written again stay, and the rest go.
void compareWithStored(TSaveRun &run)
{
    if (!run.edit.editing)
        return;
    refuseWhenStale(run);
    const TStoredBill &stored = *run.stored;
    if (run.parts.reverseWrites)
        run.parts.reverseWrites(run.conn, stored);
    run.rows = KeepUnchangedBillRows(run.conn, run.table, run.parts.columns, run.rows, run.edit.storedNumber, stored, &run.kept,
                                     &run.updated);
}

// The rows still to write go in. The bill's rows are as they stay from there on (what follows
// writes other tables), so the stamp the save hands back is read then and hashed beside the
// postings.
void writeRows(TSaveRun &run)
{
    if (run.parts.count > 0)
        CheckBillNumberFree(run.conn, run.table, run.parts.number, run.edit);
    InsertBillRows(run.conn, run.table, run.parts.columns, run.rows);
    if (run.parts.count > 0)
        run.stamping = stampSavedRows(savedRows(run.conn, run.table, run.parts.number, run.parts.columns,
                                                run.stored ? &*run.stored : nullptr, run.kept, run.updated, run.rows));
    if (run.parts.afterRows)
        run.parts.afterRows(run.conn);
}

// The posting steps, each flushed with its number as the step; then the take-backs of the
// tables no new line posts to. The poster is the save's again from here on: what failed in
// the queueing of the take-back fails the save here.
void postSteps(TSaveRun &run, int &step)
{
    if (run.takingBack.queued.valid())
        run.takingBack.queued.get();
    for (int s = 1; run.parts.count > 0 && s <= run.parts.steps; ++s) {
        step = s;
        run.parts.post(run.poster, s);
        run.poster.Flush();
    }
    step = 0;
    run.poster.DeferTakeBacks(false);
    run.poster.Flush();
}

} // namespace

// A save whose commit got no answer (the connection to the server broke with it on its way)
// may be stored or not: it reads whether the bill's rows are stored as it wrote them and
// answers Done when they are, else fails saying that the bill was not saved, or, when it
// cannot tell, that it does not know (CommitOutcomeUnknownMessage()).
TServiceResult SaveBillRows(mv::Connection &conn, const TBillSaveParts &parts, const TBillEditState &edit)
{
    // A bill with a line judged on its own (StockLineJudged: it takes stock, or changes a value)
    // is checked against the stock as it stands first, outside the unit of work: a shortage is
    // told without waiting for another desktop's locks. A change that only gives is judged
    // under the locks alone (the check that holds either way): a second
    // read of the stored bill and the stock would cost a long bill's change a fifth of its time.
    if (parts.stock && std::any_of(parts.stock->lines.cbegin(), parts.stock->lines.cend(), StockLineJudged))
        if (const TServiceResult checked = CheckBillStock(conn, *parts.stock, parts.suffix, edit, parts.lineTableMessage); !checked.ok())
            return checked;
    QByteArray savedStamp;
    // A save whose commit got no answer is stored when the bill's rows give the stamp the save
    // made of them, and not stored when they give the one they had before it: none for a
    // number the bill had not, the window's for the stored bill it changes (unknown without it).
    const QString probedNumber = parts.count > 0 ? parts.number : edit.storedNumber;
    const auto landed = [&](mv::Connection &c, const TServiceResult &) {
        std::optional<QByteArray> before;
        if (!edit.editing || mv::compareKey(edit.storedNumber, c.textCase()) != mv::compareKey(probedNumber, c.textCase()))
            before = QByteArray();
        else if (!edit.stamp.isEmpty())
            before = edit.stamp;
        return LandedByStamp(mv::liveBillStamp(c, mv::periodTable(g_sCurPeriod, parts.suffix), probedNumber), savedStamp, before);
    };
    TServiceResult r = runBillSave(
        conn,
        [&](mv::Connection &c, TStockPoster &poster, int &step) {
            TSaveRun run(parts, edit, c, poster);
            lockAndReadStored(run);
            checkLines(run);
            compareWithStored(run);
            writeRows(run);
            postSteps(run, step);
            savedStamp = run.stamping.valid() ? run.stamping.get() : QByteArray();
        },
        parts.lineTableMessage, parts.number,
        [&](mv::Connection &c) {
            return parts.count > 0 && BillNumberTaken(c, mv::periodTable(g_sCurPeriod, parts.suffix), parts.number, edit);
        },
        landed);
    if (r.ok())
        r.stamp = savedStamp;
    return r;
}

bool PostBillStep(mv::Connection &conn, const std::function<void(TStockPoster &)> &queue)
{
    TStockPoster poster(conn, g_sCurPeriod);
    queue(poster);
    poster.Flush();
    return true;
}
