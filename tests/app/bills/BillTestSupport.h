// What the stock bill tests share: a program database of each kind for the period 202301
// with store rooms, materials, departments and suppliers; line builders for the four bill
// kinds; snapshots of the tables a save touches; and the recount of stock on hand from the
// opening stock and the live, posted lines.
#pragma once

#include "AppTestSupport.h"
#include "fun_ServiceResult.h"
#include "cls_InStore.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QMdiSubWindow;
class QWidget;
class TFrmQuarnTovka;
class TWorkWindow;

namespace billtest {

// A bill entry window in its frame of the work area: a minimise button and no maximise
// button, a frame that cannot be resized, and every control it shows inside the window.
void expectPaperFormFrame(const QMdiSubWindow *frame, const QWidget *form);

// The main window shown over the open database, its start-up done, its commands ready.
TFrmQuarnTovka *openMainWindow();
// The work window that a command of the main window's menu (by its caption) or, where it has
// none, its opener opens, made the active window of the work area; null when none opened.
TWorkWindow *openFromMainWindow(TFrmQuarnTovka *mainWindow, const QString &caption, const QString &opener);
// Every window left open in the main window goes without its questions, then the main window.
void closeMainWindow(TFrmQuarnTovka *mainWindow);

extern const QString kPeriod; // "202301"

// Whether a change was refused for what it would leave of a stock's value against its
// quantity ("…库存数量将为…、金额将为…"): a random run's costs may make such a change, which
// writes nothing.
bool RefusedForValue(const TServiceResult &result);

// One table's rows by their key columns.
using TableRows = QMap<QString, QVariantList>;
// Every table a save or reversal may touch, by name.
using Snapshot = QMap<QString, TableRows>;

class BillDbTest : public apptest::ProgramDbTest {
public:
    static TInStoreRecord inLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                 const QString &material, const QString &batch, double quantity, double amount,
                                 const QString &department = QStringLiteral("01"), const QString &supplier = QStringLiteral("S1"));
    static ToutStoreRecord outLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                   const QString &material, const QString &batch, double quantity, double cost);
    static TmoveStoreRecord moveLine(const QString &number, const QString &date, const QString &fromStore, const QString &fromPosition,
                                     const QString &toStore, const QString &toPosition, const QString &material, const QString &batch,
                                     double quantity, double amount);
    // Signed: a loss has negative quantity and amount.
    static TsyStoreRecord plLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                 const QString &material, const QString &batch, double quantity, double amount);

protected:
    void SetUp() override;

    // The totals, payables, provisional rows and last prices (and with lineTables the four
    // line tables).
    Snapshot snapshot(bool lineTables);
    // Equal but for numbers within tolerance and, when allowed, rows that are new and all zero.
    void expectSame(const Snapshot &before, const Snapshot &after, double tolerance, bool allowNewZeroRows, const QString &when);
    // Each key's on-hand quantity and amount in the day, period and batch tables equals the
    // recount from the opening stock and the live, posted lines.
    void expectOnHandMatchesRecount(const QString &when);

    // What the bill windows read beside the database: the program's database name, a work
    // area of 1000 x 620, prices without tax, negative stock allowed, the period from 1 January,
    // material man Y1 of department 01 and the one in-store type 1 "采购入库".
    void prepareBillWindows();

    // The browse windows' delete (by the logged-in maker): reverse, drop the earlier deleted
    // copy, mark the live rows.
    void deleteBill(const QString &suffix, const QString &number);

    // quantity of 002 worth amount received into store room 01 on 2 January (bill R1); a stock
    // worth an amount against its quantity as 1 issued at that value ahead of any stock (bill
    // L0) and quantity + 1 received at none.
    void stockOf(double quantity, double amount);

    // One pair of a totals row as "quantity/amount" ("" when the row is missing).
    QString pairOf(const QString &suffix, const QString &pair, const QStringList &keyColumns, const QVariantList &key);
};

} // namespace billtest
