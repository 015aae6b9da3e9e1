/*
 * Keeps a count sheet as rows of one period table, a row per material line, live until a delete
 * marks them. LoadSheet hands the window the lines together with a stamp of the live rows;
 * SaveSheet and DeleteSheet take the bill lock, compare that stamp with what is stored now and
 * refuse when it differs, so a sheet changed elsewhere is not overwritten. Both writes work in the
 * current period alone, while loading and searching take the period as an argument. The look-ups
 * and the cost price hand over to the shared bill and stock functions. The print builders work
 * from the lines in memory and read nothing from the database.
 */
#include "fun_InventorySheet.h"

#include "RowFlag.h"
#include "Database.h"
#include "fun_BillNavigation.h"
#include "fun_BillNumber.h"
#include "fun_PublicUnit.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_OperatorAdmin.h"
#include "fun_BillPrintGrid.h"
#include "fun_StockQuery.h"
#include "fun_UnitOutcome.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"

#include <QDebug>
#include <QSqlQuery>

namespace {

// The same suffix names the table, the bill lock and the maker column look-up. These must agree,
// or a save would lock something other than the rows it replaces.
const QString kSheetSuffix = QStringLiteral("_clpd");

// The result is joined into the SQL as text, since a table name cannot be a bound value. The
// period therefore has to be a real period code; FindSheetPeriod tests its list entries for that
// before they get here.
QString sheetTable(const QString &period)
{
    return mv::periodTable(period, kSheetSuffix);
}

// Answers two cases: a save without lines, and a database error during the save.
const QString kSaveFailed = QStringLiteral("保存表时异常");
const QString kDuplicate = QStringLiteral("单据号重复，不能保存，请填入其它单据号\r\r如需修改单据请点击\"修改\"按钮进行修改");
const QString kReconciled = QStringLiteral("此单据号的盘点表已经核对，不能保存，请填入其它单据号");

QString WrongStoreMessage(const QString &number, const QString &storeCode)
{
    // Both texts go into one arg call, which fills the places in a single pass. With two chained
    // calls, a sheet number containing "%2" would be filled in by the second.
    return QStringLiteral("第 %1 号盘点表不是仓库“%2”的盘点表，没有删除！").arg(number, storeCode);
}

} // namespace

// The proposal is not looked up in the sheet table. A number already in use is found when
// SaveSheet counts its live rows under the lock.
QString ProposeSheetNumber()
{
    // Before this desktop saved its first sheet there is no number to follow: the first sheet
    // is 00000001, not the successor of the counter's starting value. Proposing writes nothing.
    const std::optional<QString> last = StoredNextBillNumber(bnInventory);
    if (!last)
        return QStringLiteral("00000001");
    // A stored 00000041 gives 00000042. Failure to count up is reported by an exception, which
    // must end here so that the entry window still gets a number to show.
    try {
        return IncrementBillNumber(*last);
    } catch (const std::exception &) {
        // A number the user typed that ends in a letter has no successor: propose a fresh one.
        return QStringLiteral("00000001");
    }
}

QString RememberSavedSheetNumber(const QString &number)
{
    // Stores the number itself, not its successor, because ProposeSheetNumber does the adding.
    // Advancing it here as well would skip a number after each new sheet.
    return WriteNextBillNumber(bnInventory, number);
}

QString FindFirstSheet(mv::Connection &conn, const QString &period, const QString &dateFrom, const QString &dateTo,
                       const QString &storeFilter)
{
    // The four look-ups differ from those of other bills in the kind passed, bkInventory; range
    // and store filter go through unchanged.
    return FindFirstBill(conn, bkInventory, period, dateFrom, dateTo, storeFilter);
}

QString FindLastSheet(mv::Connection &conn, const QString &period, const QString &dateFrom, const QString &dateTo,
                      const QString &storeFilter)
{
    return FindLastBill(conn, bkInventory, period, dateFrom, dateTo, storeFilter);
}

QString FindPriorSheet(mv::Connection &conn, const QString &period, const QString &number, const QString &dateFrom, const QString &dateTo,
                       const QString &storeFilter)
{
    return FindPriorBill(conn, bkInventory, period, number, dateFrom, dateTo, storeFilter);
}

QString FindNextSheet(mv::Connection &conn, const QString &period, const QString &number, const QString &dateFrom, const QString &dateTo,
                      const QString &storeFilter)
{
    return FindNextBill(conn, bkInventory, period, number, dateFrom, dateTo, storeFilter);
}

// The checks run in a fixed order under the bill lock: changed since loading, reconciled, number
// in use. After them the old open rows go and the new ones are written, so a refusal comes before
// the first change to the table.
TServiceResult SaveSheet(mv::Connection &conn, const TInventoryRecords &lines, const TSheetEdit &edit, bool batchAccounting)
{
    // The number is taken from the first line, so an empty list has to be turned away before it is
    // read.
    if (lines.GetCount() == 0)
        return TServiceResult::failed(kSaveFailed);
    // Lock, checks and stamp use this one number, but each row is stored with the f_djh of its own
    // line. The caller must have put the same number on all lines.
    const QString number = lines.GetItem(0)->f_djh;
    const QString table = sheetTable(g_sCurPeriod);
    TServiceResult r = RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            // Taken before the first read, so that the counts and stamp below still hold when the
            // rows are deleted and inserted.
            LockBill(conn, g_sCurPeriod, kSheetSuffix, number);
            // The condition takes one bound value, the sheet number. Rows marked deleted do not
            // match it, so a deleted sheet does not block its number from being used again.
            const QString ofNumber = QStringLiteral(" where ") + mv::liveBillRows();
            // Only the sheet that was loaded may be replaced, and only as it was loaded: read
            // under its lock, it must still be live with the same rows. Told first: another
            // desktop's work on it (a reconciliation among it) is what the user must learn.
            const bool ownNumber = edit.modify
                                   && mv::compareKey(edit.loadedNumber, conn.textCase()) == mv::compareKey(number, conn.textCase());
            if (ownNumber && mv::liveBillStamp(conn, table, number) != edit.stamp) {
                return TServiceResult::refused(StaleRecordMessage());
            }
            // Tested for the sheet's own number too, and ahead of the open rows: one reconciled
            // row is enough to refuse, even when the rest of the sheet is still open.
            if (conn.scalar(QStringLiteral("select count(*) from ") + table + ofNumber + QStringLiteral(" and f_jzbz<>0"), {number}).toInt()
                > 0) {
                return TServiceResult::refused(kReconciled);
            }
            const int open =
                conn.scalar(QStringLiteral("select count(*) from ") + table + ofNumber + QStringLiteral(" and f_jzbz=0"), {number}).toInt();
            if (open > 0) {
                // Any other number in use is refused.
                if (!ownNumber) {
                    return TServiceResult::refused(kDuplicate);
                }
                // Reached only for the sheet's own number with an unchanged stamp. The old rows
                // are removed, not marked deleted, so lines the user took out leave nothing
                // behind. When a loaded sheet is saved under a different number, the rows under
                // the loaded number stay as they are.
                conn.run(QStringLiteral("delete from ") + table + ofNumber + QStringLiteral(" and f_jzbz=0"), {number});
            }
            // Built inside the unit of work, so a repeated run starts with an empty list and does
            // not insert the lines twice.
            QList<QVariantList> rows;
            for (int i = 0; i < lines.GetCount(); ++i) {
                const TInventoryRecord &l = *lines.GetItem(i);
                const double ratio = l.UnitRatio();
                // Stored per first unit: the typed price divided by the unit's ratio, the quantity times it.
                const double price = (l.f_dwxh == 2 || l.f_dwxh == 3) && ratio != 0 ? l.f_dj / ratio : l.f_dj;
                // With a ratio of 12, a line of 3 at price 24 is stored as quantity 36 at price 2;
                // its amount f_je of 72 goes in unchanged. A ratio of 0 leaves quantity and price
                // as typed.
                const double quantity = l.f_sl * (ratio != 0 ? ratio : 1);
                // Lines are numbered afresh from 1 in list order, which is the order LoadSheet
                // reads them back in. An empty entry date takes the count date. The batch is
                // dropped as an empty text, not a null QString, because Qt binds a null string as
                // NULL.
                rows.append({l.f_pdrq, l.f_lrrq.isEmpty() ? l.f_pdrq : l.f_lrrq, l.f_ckbm, l.f_cwbm, l.f_clbm, l.f_djh, i + 1, l.f_zdrbm,
                             batchAccounting ? l.f_pc : QString(QLatin1String("")), quantity, price, l.f_je, l.f_bz,
                             QStringLiteral(MV_ROW_LIVE), 0});
            }
            // The names stand in the same order as the values appended above. A new column has to
            // be added at the same place in both lists.
            const QStringList columns = {QStringLiteral("f_pdrq"), QStringLiteral("f_lrrq"),  QStringLiteral("f_ckbm"),
                                         QStringLiteral("f_cwbm"), QStringLiteral("f_clbm"),  QStringLiteral("f_djh"),
                                         QStringLiteral("f_dnxh"), QStringLiteral("f_zdrbm"), QStringLiteral("f_pc"),
                                         QStringLiteral("f_sl"),   QStringLiteral("f_dj"),    QStringLiteral("f_je"),
                                         QStringLiteral("f_bz"),   QStringLiteral("f_scbz"),  QStringLiteral("f_jzbz")};
            // The operator the rows name stays stored until the save ends (or is found gone).
            if (const QStringList gone = LockOperators(conn, g_sCurPeriod, RowOperators(columns, rows)); !gone.isEmpty())
                return TServiceResult::refused(OperatorGoneMessage(gone.first()));
            InsertBillRows(conn, table, columns, rows);
            // What the window now holds is what is stored: its next save goes through.
            TServiceResult saved = TServiceResult::done();
            // Read inside the unit of work while the bill is still locked, so it describes the
            // rows just inserted and not a later change by another desktop.
            saved.stamp = mv::liveBillStamp(conn, table, number);
            return saved;
        },
        [](const mv::DbError &) { return kSaveFailed; }, TUnitStart::Afresh,
        [&](mv::Connection &conn, const TServiceResult &done) {
            // Before the save the number had no live sheet, or the one the window loaded.
            const bool ownNumber = edit.modify
                                   && mv::compareKey(edit.loadedNumber, conn.textCase()) == mv::compareKey(number, conn.textCase());
            // Sets what is stored now beside the stamp this save produced and the one that stood
            // before it, which tells a save that went through from one that did not. The empty
            // stamp stands for a number that had no live sheet.
            return LandedByStamp(mv::liveBillStamp(conn, table, number), done.stamp, ownNumber ? edit.stamp : QByteArray());
        });
    // Runs after the unit of work has succeeded, so a refused or failed save leaves the counter
    // alone, and so does any save of a loaded sheet. If the number cannot be kept, the sheet stays
    // saved and notKept carries the reason.
    if (r.ok() && !edit.modify)
        r.notKept = RememberSavedSheetNumber(number);
    return r;
}

// The stamp covers all live rows of the number, even when forModify or boundMaker narrows the
// lines read. With forModify, *reconciled stays false, because reconciled rows are filtered out
// before they could set it.
int LoadSheet(mv::Connection &conn, const QString &period, const QString &number, bool forModify, const QString &boundMaker,
              TInventoryRecords &lines, bool *reconciled, QByteArray *stamp)
{
    lines.Clear();
    if (reconciled)
        *reconciled = false;
    try {
        // Before the lines: a change made between the two reads makes a later save refuse
        // rather than overwrite it.
        if (stamp)
            *stamp = mv::liveBillStamp(conn, sheetTable(period), number);
        // Left joins keep a count line whose material, store room, operator or batch record is
        // gone; the joined fields then come back empty or 0. The batch is matched on store room,
        // material, batch and position together, since a looser match could return one count line
        // several times. The fields are read below by position, so a new column belongs at the end
        // of the list.
        QString sql = QStringLiteral(
                          "select a.f_pdrq,a.f_lrrq,a.f_ckbm,a.f_clbm,a.f_cwbm,a.f_djh,a.f_dnxh,a.f_zdrbm,a.f_jzbz,a.f_bz,a.f_pc,a.f_sl,"
                          "a.f_dj,a.f_je,b.f_clmc,b.f_clhh,b.f_clcd,b.f_cltm,b.f_ggxh,b.f_clsl,b.f_jldw1,b.f_jldw2,b.f_dwbl2,b.f_jldw3,"
                          "b.f_dwbl3,c.f_ckmc,d.f_czymc,e.f_scrq,e.f_bzq,b.f_zhjj from ")
                      + sheetTable(period) + QStringLiteral(" a left join ") + mv::periodTable(period, QStringLiteral("_clda"))
                      + QStringLiteral(" b on a.f_clbm=b.f_clbm left join ") + mv::periodTable(period, QStringLiteral("_ckda"))
                      + QStringLiteral(" c on a.f_ckbm=c.f_ckbm left join ") + mv::periodTable(period, QStringLiteral("_czyda"))
                      + QStringLiteral(" d on a.f_zdrbm=d.f_czybm left join ") + mv::periodTable(period, QStringLiteral("_clypc"))
                      + QStringLiteral(" e on e.f_ckbm=a.f_ckbm and e.f_clbm=a.f_clbm and e.f_pc=a.f_pc and e.f_cwbm=a.f_cwbm where ")
                      + mv::liveBillRows(QStringLiteral("a"));
        QVariantList values{number};
        if (forModify) {
            sql += QStringLiteral(" and a.f_jzbz=0");
            if (!boundMaker.isEmpty()) {
                // The maker condition adds a second placeholder after the one for the number, so
                // boundMaker has to be appended to the values in that order.
                sql += QStringLiteral(" and ")
                       + mv::textEquals(QStringLiteral("a.") + QLatin1String(BillMakerTable(kSheetSuffix).makerColumn));
                values << boundMaker;
            }
        }
        QSqlQuery q = conn.query(sql + QStringLiteral(" order by a.f_dnxh"), values);
        while (q.next()) {
            TInventoryRecord &l = *lines.Add();
            l.f_pdrq = q.value(0).toString();
            l.f_lrrq = q.value(1).toString();
            l.f_ckbm = q.value(2).toString();
            l.f_clbm = q.value(3).toString();
            l.f_cwbm = q.value(4).toString();
            l.f_djh = q.value(5).toString();
            l.f_dnxh = q.value(6).toInt();
            l.f_zdrbm = q.value(7).toString();
            // One reconciled row marks the whole sheet, and later open rows do not reset it.
            if (reconciled && q.value(8).toInt() == 1)
                *reconciled = true;
            l.f_bz = q.value(9).toString();
            l.f_pc = q.value(10).toString();
            l.f_sl = q.value(11).toDouble();
            // f_bzsl and f_bzdj start out equal to the stored quantity and price.
            l.f_bzsl = l.f_sl;
            l.f_dj = q.value(12).toDouble();
            l.f_bzdj = l.f_dj;
            l.f_je = q.value(13).toDouble();
            l.f_clmc = q.value(14).toString();
            l.f_clhh = q.value(15).toString();
            l.f_clcd = q.value(16).toString();
            l.f_cltm = q.value(17).toString();
            l.f_ggxh = q.value(18).toString();
            l.f_clsl = q.value(19).toDouble();
            l.f_jldw1 = q.value(20).toString();
            l.f_jldw2 = q.value(21).toString();
            l.f_dwbl2 = q.value(22).toDouble();
            l.f_jldw3 = q.value(23).toString();
            l.f_dwbl3 = q.value(24).toDouble();
            l.f_ckmc = q.value(25).toString();
            l.f_czymc = q.value(26).toString();
            l.f_scrq = q.value(27).toString();
            l.f_bzq = q.value(28).toInt();
            l.f_zhjj = q.value(29).toDouble();
            // Stored figures are in first units, so the line comes back in the first unit whatever
            // was typed: 3 at 24 with a ratio of 12 reloads as 36 at 2.
            l.f_dwxh = 0;
            l.f_jldw = l.f_jldw1;
        }
    } catch (const mv::DbError &e) {
        qWarning().noquote() << "count sheet load failed:" << e.logText();
        // Drops the lines read before the error, so the caller never holds half a sheet. The stamp
        // may already have been set by then, so the return value is what tells the failure.
        lines.Clear();
        return -1;
    }
    // With forModify, 0 also covers a sheet that exists but has no open row, or none made by
    // boundMaker.
    return lines.GetCount() > 0 ? 1 : 0;
}

QString SheetDeleteRefusal(mv::Connection &conn, const QString &period, const QString &number, const QString &storeCode,
                           const QByteArray &stamp)
{
    // Needs no database access, and comes first because the stamp and line checks matter only for
    // a sheet that may still change.
    if (period != g_sCurPeriod)
        return QStringLiteral("此单据已结转，不能删除！");
    const QString table = sheetTable(period);
    // Also catches a sheet deleted since it was loaded: its live rows are gone, so the stamp no
    // longer matches.
    if (mv::liveBillStamp(conn, table, number) != stamp)
        return StaleRecordMessage();
    // A store room the sheet has no line in would mark nothing and pass for a delete.
    if (conn.scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + mv::liveBillRows()
                        + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_ckbm")),
                    {number, storeCode})
            .toInt()
        == 0)
        return WrongStoreMessage(number, storeCode);
    return QString();
}

TServiceResult DeleteSheet(mv::Connection &conn, const QString &period, const QString &number, const QString &storeCode,
                           const QByteArray &stamp)
{
    // Answered before the unit of work starts, so a sheet of a closed period takes no lock. The
    // same test runs again inside SheetDeleteRefusal.
    if (period != g_sCurPeriod)
        return TServiceResult::refused(QStringLiteral("此单据已结转，不能删除！"));
    const QString table = sheetTable(period);
    return RunUnitOfWork(
        conn,
        [&](mv::Connection &conn) {
            LockBill(conn, period, kSheetSuffix, number);
            // The sheet as the window showed it, read again now that no other desktop can
            // change it.
            const QString refusal = SheetDeleteRefusal(conn, period, number, storeCode, stamp);
            if (!refusal.isEmpty())
                return TServiceResult::refused(refusal);
            // Has to come before the update. Once the live rows are marked, they could not be told
            // from those of an earlier deleted sheet with the same number, and this statement
            // would remove them as well.
            conn.run(QStringLiteral("delete from ") + table + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_djh"))
                         + QStringLiteral(" and f_scbz='" MV_ROW_DELETED "' and f_jzbz=0"),
                     {number});
            // Number and store room are bound in the order of their conditions. The test on f_jzbz
            // keeps reconciled rows from being marked.
            conn.run(QStringLiteral("update ") + table + QStringLiteral(" set f_scbz='" MV_ROW_DELETED "' where ") + mv::liveBillRows()
                         + QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and f_jzbz=0"),
                     {number, storeCode});
            return TServiceResult::done();
        },
        QStringLiteral("删单时出现错误"), TUnitStart::Afresh);
}

QString GetSheetDate(mv::Connection &conn, const QString &period, const QString &number)
{
    // Takes the date from whichever live row comes first, without an order, so it relies on all
    // lines of a sheet carrying the same count date.
    const QVariant v = conn.scalar(
        QStringLiteral("select f_pdrq from ") + sheetTable(period) + QStringLiteral(" where ") + mv::liveBillRows(), {number});
    return v.isNull() ? QString(QLatin1String("")) : v.toString();
}

QString GetFirstSheetDate(mv::Connection &conn, const QString &period, const QString &periodStart)
{
    // min over no rows gives NULL, which ends in periodStart just as an empty date does. The
    // column goes through textOrder so that the smallest text is chosen by the ordering meant for
    // this kind of database.
    const QVariant v = conn.scalar(QStringLiteral("select min(") + mv::textOrder(QStringLiteral("f_pdrq"), conn.kind())
                                   + QStringLiteral(") from ") + sheetTable(period) + QStringLiteral(" where f_scbz='" MV_ROW_LIVE "'"));
    const QString first = v.isNull() ? QString() : v.toString();
    return first.isEmpty() ? periodStart : first;
}

// Each period has its own table, so the same number can occur in several of them. The first period
// in list order whose sheet date lies in the range is returned.
QString FindSheetPeriod(mv::Connection &conn, const QString &dateFrom, const QString &dateTo, const QString &number)
{
    const QStringList periods = GetPeriodsInDateRange(conn, dateFrom, dateTo).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &p : periods) {
        // Skips entries that are not period codes before they become part of a table name.
        if (!mv::isPeriodCode(p))
            continue;
        const QString date = GetSheetDate(conn, p, number);
        // Dates are compared as texts, which matches calendar order for YYYYMMDD: 20240131 sorts
        // before 20240201. Both ends of the range are included.
        if (!date.isEmpty() && date >= dateFrom && date <= dateTo)
            return p;
    }
    return QString();
}

double GetBookUnitPrice(mv::Connection &conn, bool batchAccounting, const QString &store, const QString &batch, const QString &material)
{
    // Material and batch change places between this function and the one it calls. All are
    // QString, so the compiler would not notice a mix-up.
    return GetStockUnitCost(conn, batchAccounting, store, material, batch);
}

TBatchInfo ReadBatchInfo(mv::Connection &conn, const QString &store, const QString &position, const QString &material, const QString &batch)
{
    TBatchInfo info;
    // The values follow the conditions (store, material, batch, position), not the order of the
    // parameters. Without a matching row the result keeps an empty date and a shelf life of 0.
    QSqlQuery q = conn.query(QStringLiteral("select f_scrq,f_bzq from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clypc"))
                                 + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ")
                                 + mv::textEquals(QStringLiteral("f_clbm")) + QStringLiteral(" and ")
                                 + mv::textEquals(QStringLiteral("f_pc")) + QStringLiteral(" and ")
                                 + mv::textEquals(QStringLiteral("f_cwbm")),
                             {store, material, batch, position});
    if (q.next()) {
        info.productionDate = q.value(0).toString();
        info.shelfLife = q.value(1).toInt();
    }
    return info;
}

// Number, date, store room and remark come from the first line and the totals from all lines.
// Without lines those texts are blank and the totals are zero. Rows 10 to 16, 20 and 21 are left
// unset.
TStringGrid *BuildPrintHead(const TInventoryRecords &lines, const QString &operatorName)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(22);
    double amount = 0, tax = 0;
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInventoryRecord &l = *lines.GetItem(i);
        amount += l.f_je;
        // f_clsl is a percentage on top of the amount: 200 at 13 gives a tax of 26 and a total of
        // 226. The sums are rounded once, when formatted, so they can differ slightly from the sum
        // of the printed lines.
        tax += l.f_je * l.f_clsl / 100;
    }
    const TInventoryRecord *first = lines.GetCount() > 0 ? lines.GetItem(0) : nullptr;
    const QString date = first ? first->f_pdrq : QString();
    grid->SetCells(0, 0, first ? first->f_djh.trimmed() : QString());
    // Writes the date twice, to rows 1 to 3 and again to rows 4 to 6. For 20240315, rows 1 and 4
    // get 2024, rows 2 and 5 get 03, and rows 3 and 6 get 15.
    for (int twice = 0; twice < 2; ++twice) {
        grid->SetCells(0, 1 + 3 * twice, date.mid(0, 4));
        grid->SetCells(0, 2 + 3 * twice, date.mid(4, 2));
        grid->SetCells(0, 3 + 3 * twice, date.mid(6, 2));
    }
    grid->SetCells(0, 7, first ? first->f_ckmc.trimmed() : QString());
    grid->SetCells(0, 8, operatorName);
    grid->SetCells(0, 9, first ? CleanRemark(first->f_bz, TRemarkQuote::Kept) : QString());
    grid->SetCells(0, 17, QStringLiteral("价税总计：") + FormatDecimal(DecimalKind::Amount, amount + tax));
    grid->SetCells(0, 18, QStringLiteral("去税总计：") + FormatDecimal(DecimalKind::Amount, amount));
    grid->SetCells(0, 19, QStringLiteral("税金总计：") + FormatDecimal(DecimalKind::Amount, tax));
    return grid;
}

TStringGrid *BuildPrintLines(const TInventoryRecords &lines)
{
    auto *grid = new TStringGrid;
    grid->SetColCount(19);
    grid->SetRowCount(lines.GetCount());
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInventoryRecord &l = *lines.GetItem(i);
        // The percentage as a fraction: 13 becomes 0.13, so a price of 2 prints as 2.26 with tax.
        const double rate = l.f_clsl / 100;
        // One form of the production date whichever way the line came in.
        QString production = l.f_scrq;
        // Turns 2024.03.15 into 20240315 and leaves a date without dots as it is.
        production.remove(QLatin1Char('.'));
        // The position in this array is the grid column, so inserting a cell shifts all those
        // after it. Column 7 holds the quantity in the line's own unit and column 8 in first
        // units: 3 with a ratio of 12 prints as 3 and 36. Prices stay per unit of the line.
        const QString cells[19] = {l.f_clbm,
                                   l.f_clhh,
                                   l.f_cltm,
                                   l.f_ggxh,
                                   l.f_clcd,
                                   l.f_clmc,
                                   l.f_jldw.isEmpty() ? l.UnitName() : l.f_jldw,
                                   FormatDecimal(DecimalKind::Quantity, l.f_sl),
                                   FormatDecimal(DecimalKind::Quantity, l.f_dwxh == 0 ? l.f_sl : l.f_sl * l.UnitRatio()),
                                   FormatDecimal(DecimalKind::Price, l.f_dj * (1 + rate)),
                                   FormatDecimal(DecimalKind::Amount, l.f_je * (1 + rate)),
                                   FormatDecimal(DecimalKind::Price, l.f_dj),
                                   FormatDecimal(DecimalKind::Amount, l.f_je),
                                   FormatDecimal(DecimalKind::Amount, l.f_clsl),
                                   FormatDecimal(DecimalKind::Amount, rate * l.f_je),
                                   l.f_cwbm,
                                   l.f_pc,
                                   production,
                                   QString::number(l.f_bzq)};
        for (int c = 0; c < 19; ++c)
            grid->SetCells(c, i, cells[c]);
    }
    return grid;
}
