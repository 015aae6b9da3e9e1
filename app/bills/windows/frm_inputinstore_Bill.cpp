// The in-store entry window's bill: numbers, a new bill, loading a stored bill for change,
// the checks and the save, preview and print, pulling a purchase order, kits.
#include "frm_inputinstore.h"

#include "RowFlag.h"
#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_SelectIndent.h"
#include "fun_BillLineFill.h"
#include "fun_BillLoad.h"
#include "fun_BillNumber.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_InStoreConfirm.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The period is read at each call, so the name follows a change of the current period.
QString tableOf(const char *suffix)
{
    return mv::periodTable(g_sCurPeriod, QString::fromLatin1(suffix));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// New bill

void Tfrminputstore::ClearBill()
{
    // Empties the head, the grid, the totals and the lines, but leaves the bill number,
    // FLoadedBillNo and the change mode to its callers. LoadBill and SaveBill both rely on that
    // split.
    ClearCellEditor();
    FDeptCode.clear();
    FMaterialManCode.clear();
    FSupplierCode.clear();
    // The info records go along with the codes, because CommitLookups would copy a record left
    // filled back into the head.
    FDeptInfo = TBuMenInfo();
    FStoreInfo = TCangKuInfo();
    FMaterialInfo = TCailiaoInfo();
    FPositionInfo = TcangWeiInfo();
    FMaterialManInfo = TCaiLiaoYuanInfo();
    FSupplierInfo = TGYSInfo();
    edtbm->clear();
    // A store room fixed for the operator stays for the next bill.
    if (FOperatorStore.isEmpty()) {
        FStoreCode.clear();
        edtckmc->clear();
    }
    edtywy->clear();
    edtgys->clear();
    edtrklx->clear();
    FInTypeCode = 0;
    edtbz->clear();
    // Row 0 holds the column titles, so clearing starts at row 1.
    for (int r = 0 + 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, r, QString());
    for (QLabel *l : {labslhj, labjehj, labsjsum, labjshjsmallsum, labjshjbigsum})
        l->clear();
    // Clears the lines within the same FBill, on which m_rules goes on working.
    FBill->Records.Clear();
}

// Sets the number and state for a new bill, but does not empty the previous one; SaveBill calls
// ClearBill first for that.
void Tfrminputstore::StartNewBill(bool readCounter)
{
    // The number from BeginNewBill is a starting point, from which NextFreeInStoreNumber goes on
    // to the one used.
    edtdjh->setText(NextFreeInStoreNumber(MainConnection(), BeginNewBill(readCounter)));
    FBillNoLength = int(edtdjh->text().size());
    FFromPurchaseOrder = false;
    FModifyMode = false;
    FPriceDeviates = false;
    // The number can be typed again, whatever the previous bill had set.
    edtdjh->setReadOnly(false);
    FCurRow = 1;
    FCurCol = 0;
    edtbm->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Loading a stored bill

void Tfrminputstore::btnEditClick()
{
    // A stored number with letters suggests its successor where it has one.
    QString next = FLoadedBillNo;
    // A purely numeric number is raised by one and keeps its width: 0099 becomes 99 + 1 and is
    // padded to 0100. One with letters that ends in a digit, like RK09, goes to
    // IncrementBillNumber, as does a run of digits too long for 64 bits. Otherwise the loaded
    // number itself is suggested.
    if (!FLoadedBillNo.isEmpty()) {
        bool numeric = false;
        const qlonglong n = FLoadedBillNo.toLongLong(&numeric);
        if (numeric)
            next = PadLeftWithZeros(int(FLoadedBillNo.size()), QString::number(n + 1));
        else if (NumberEndsInDigit(FLoadedBillNo))
            next = IncrementBillNumber(FLoadedBillNo);
    }
    EditStoredBill(QStringLiteral("_clrk"), QStringLiteral("入库单单据号"), next, 0);
}

// Writes the cells of one line from its record. The material cell is left to the caller, since it
// may or may not show the code. The row must have a line behind it.
void Tfrminputstore::showLineInRow(int row)
{
    const TInStoreRecord *l = m_rules->LineOfRow(row);
    SetCell(icSpec, row, l->f_ggxh);
    SetCell(icUnit, row, l->f_jldw);
    SetCell(icQuantity, row, FormatDecimal(DecimalKind::Quantity, l->f_sl));
    // The rules write the price cells, because what these show depends on whether prices are
    // entered with tax.
    m_rules->ShowPriceCells(row);
    SetCell(icPosition, row, l->f_cwbm);
    SetCell(icBatch, row, l->f_pc);
    SetCell(icTaxRate, row, GeneralNumberText(l->f_clsl));
    SetCell(icTax, row, FormatDecimal(DecimalKind::Amount, l->f_sj));
}

// Reads the stored bill into a local list first, so that a number that cannot be loaded returns
// false and leaves the window's present bill untouched.
bool Tfrminputstore::LoadBill(const QString &number)
{
    TInStoreRecords lines;
    QByteArray stamp;
    if (!LoadStoredBill(MainConnection(), g_sCurPeriod, number, lines, &stamp))
        return false;
    // Must come before the lines are taken over, as it empties FBill's Records and the head codes
    // that are filled next.
    ClearBill();
    FBill->Records = lines;
    showReadLines(true);
    // The head is stored in each line, so the first line serves for the whole bill; at least one
    // line is needed here.
    const TInStoreRecord &first = *FBill->Records.GetItem(0);
    FInTypeCode = first.f_rklxbm;
    FLoadedBillNo = number;
    // The stamp goes back to SaveInStoreBill with the loaded number, so the save can compare the
    // stored bill with the state read here.
    FLoadedStamp = stamp;
    // The date is eight characters without separators: four for the year, then two for the month
    // and two for the day.
    labnian->setText(first.f_rkrq.mid(0, 4));
    labyue->setText(first.f_rkrq.mid(4, 2));
    labri->setText(first.f_rkrq.mid(6, 2));
    edtdjh->setText(number);
    edtrklx->setText(first.f_rklxmc);
    labzdr->setText(first.f_czymc);
    return true;
}

// Shared by LoadBill and PullPurchaseOrder: fills the head from the first line and the grid from
// all lines. Number, date and in-store type are left to the callers, as the two treat them
// differently.
void Tfrminputstore::showReadLines(bool withCode)
{
    // The grid needs its rows before cells are written; line i goes to row i + 1, below the
    // titles.
    FitGridToLines();
    const TInStoreRecord &first = *FBill->Records.GetItem(0);
    FStoreCode = first.f_ckbm;
    FDeptCode = first.f_bmbm;
    FSupplierCode = first.f_gysbm;
    FMaterialManCode = first.f_ywybm;
    edtbm->setText(first.f_bmmc);
    edtckmc->setText(first.f_ckmc);
    edtywy->setText(first.f_clymc);
    edtgys->setText(first.f_gysmc);
    edtbz->setText(first.f_bz);
    for (int i = 0; i < LineCount(); ++i) {
        const TInStoreRecord *l = FBill->Records.GetItem(i);
        SetCell(icMaterial, i + 1, withCode ? l->f_clbm + QLatin1Char(' ') + l->f_clmc : l->f_clmc);
        showLineInRow(i + 1);
    }
    // The totals are formed once, after the last line, instead of line by line.
    RefreshTotals(tpAllTotals);
}

// ---------------------------------------------------------------------------------------------
// Checks and the save

bool Tfrminputstore::CheckBillHead()
{
    // The checks stand in a table whose order decides which message appears, as the first failure
    // ends the loop. The conditions are worked out while the table is built, so the database
    // checks run even if the number is already empty.
    struct Test {
        bool failed;
        const char *message;
        QLineEdit *focus;
    };
    const QString number = edtdjh->text().trimmed();
    const Test tests[] = {
        {number.isEmpty(), "单据号不能为空", edtdjh},
        // The next number is formed from the digits at the end.
        {!FModifyMode && !NumberEndsInDigit(number), "单据号必须以数字结尾", edtdjh},
        {!CheckDepartmentCodeName(MainConnection(), FDeptCode, edtbm->text()), "部门编码和名称为空或不一致", edtbm},
        {!CheckStoreRoomCodeName(MainConnection(), FStoreCode, edtckmc->text()), "仓库编码和名称为空或不一致", edtckmc},
        {!CheckMaterialManCodeName(MainConnection(), FMaterialManCode, edtywy->text()), "材料员编码和名称为空或不一致", edtywy},
        {!CheckSupplierCodeName(MainConnection(), FSupplierCode, edtgys->text()), "供应商编码和名称为空或不一致", edtgys},
        {!CheckInStyleCodeName(MainConnection(), FInTypeCode, edtrklx->text()), "入库类型编码和名称为空或不一致", edtrklx},
    };
    for (const Test &t : tests) {
        if (!t.failed)
            continue;
        ShowError(QString::fromUtf8(t.message));
        t.focus->setFocus();
        return false;
    }
    return true;
}

// Tests one line and stops at its first fault, leaving the column in FCurCol. SaveBill adds the
// row and puts the cell editor there.
bool Tfrminputstore::CheckBillLine(int index)
{
    const TInStoreRecord &l = *FBill->Records.GetItem(index);
    const char *message = nullptr;
    if (l.f_clmc.isEmpty()) {
        message = "材料名称不能为空";
        FCurCol = icMaterial;
    } else if (l.f_jldw.isEmpty()) {
        message = "计量单位不能为空";
        FCurCol = icUnit;
    } else if (l.f_sl == 0 && l.f_je == 0) {
        message = "数量和金额不能同时为零或空";
        FCurCol = icQuantity;
    } else if (Cell(icPrice, index + 1).isEmpty()) {
        message = "单价不能为空";
        FCurCol = icPrice;
    } else if (const std::optional<QString> sign = InStoreSignRefusal(l, index)) {
        // The save would refuse it as well; here the caret goes to the amount to type again.
        FCurCol = icAmount;
        // This message is text made for the line, so it is shown here instead of through the
        // shared path below.
        ShowError(*sign);
        return false;
    }
    if (!message)
        return true;
    ShowError(QString::fromUtf8(message));
    return false;
}

// Runs from the cheaper checks to the write: confirmation, head, lines, filling the lines from the
// head, the duplicate test, then SaveInStoreBill. A false return leaves the bill in the window for
// correction.
bool Tfrminputstore::SaveBill(bool showSuccess)
{
    if (!ConfirmBillSave(edtdjh, FBillNoLength))
        return false;
    const QString number = edtdjh->text().trimmed();
    if (!CheckBillHead())
        return false;
    for (int i = 0; i < LineCount(); ++i) {
        if (CheckBillLine(i))
            continue;
        FCurRow = i + 1;
        // Scrolls so that the faulty line is in view: row 9 puts row 4 on top and stands sixth,
        // while rows up to 6 show the grid from its start.
        sgdinput->SetTopRow(FCurRow > 6 ? FCurRow - 5 : 1);
        PlaceCellEditor();
        return false;
    }
    // The price-difference test is made afresh at every save, over lines whose price per
    // standard unit is formed here for every line, also those loaded, pulled or added as a
    // kit that the cell editor never visited.
    FPriceDeviates = false;
    // Cleaned once here, so the same text goes into each line.
    const QString remark = CleanRemark(edtbz->text(), TRemarkQuote::FullWidth);
    for (int i = 0; i < LineCount(); ++i) {
        TInStoreRecord &l = *FBill->Records.GetItem(i);
        // The lines carry the head, so the current head values are copied into each of them. This
        // also overwrites what a loaded bill or a purchase order brought along.
        l.f_rkrq = BillDate();
        l.f_djh = number;
        l.f_bmbm = FDeptCode;
        l.f_ckbm = FStoreCode;
        l.f_rklxbm = FInTypeCode;
        l.f_ywybm = FMaterialManCode;
        l.f_gysbm = FSupplierCode;
        // The maker becomes the operator who saves, also when a bill entered by someone else is
        // changed.
        l.f_zdrbm = g_sOperatorCode;
        l.f_bz = remark;
        l.f_scbz = QStringLiteral(MV_ROW_LIVE);
        double price = 0;
        // Where no unit price can be formed, 0 is stored. The price has to be set before the
        // deviation test below, which is given this line.
        l.f_zhjj = InStoreUnitPrice(l, &price) ? price : 0;
        // One deviating line is enough for the bill; once found, the remaining lines skip the
        // database test but still get their head values and price.
        FPriceDeviates = FPriceDeviates || InStorePriceDeviates(MainConnection(), l);
    }
    // Only a new bill is tested, since a changed one would find its own number. The number must be
    // free both among the in-store bills and in the valuation.
    if (!FModifyMode
        && (BillNumberExists(MainConnection(), QStringLiteral("_clrk"), number) || ValuationNumberTaken(MainConnection(), number))) {
        ShowError(QStringLiteral("单据号重复，请重新输入单据号"));
        edtdjh->setFocus();
        return false;
    }
    const TBillEditState edit{FModifyMode, FLoadedBillNo, FLoadedStamp};
    // The last argument is true only if a line deviates and the confirmation setting is switched
    // on.
    const TServiceResult result = SaveInStoreBill(MainConnection(), FBill->Records, FFromPurchaseOrder, edit,
                                                  FPriceDeviates && g_bInConfirm);
    if (!result.ok()) {
        ShowError(result.message);
        return false;
    }
    // The window now holds what it saved: a second save of it compares with that.
    FLoadedStamp = result.stamp;
    // Without the success message the bill stays in the window, lines and all, for a caller that
    // goes on working with it.
    if (!showSuccess)
        return true;
    mv::messageBox(QStringLiteral("保存成功"), QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    // The counter has to be written before StartNewBill(true) below reads it. Changing an old bill
    // does not move the counter.
    if (!FModifyMode)
        TellNotKept(WriteNextBillNumber(bnInStore, NextFreeInStoreNumber(MainConnection(), IncrementBillNumber(number))));
    // Remembered so that btnEditClick can suggest the number after this one.
    FLoadedBillNo = number;
    // The old lines and picks must go before the new bill starts, because StartNewBill does not
    // remove them.
    ClearBill();
    StartNewBill(true);
    return true;
}

void Tfrminputstore::btnSaveClick()
{
    SaveBill(true);
}

// ---------------------------------------------------------------------------------------------
// Preview and print

TStringGrid *Tfrminputstore::BuildPrintHead()
{
    // One column of 29 rows, where the row number is what identifies a value. The grid has no
    // parent, so it passes to the caller.
    auto *g = new TStringGrid;
    g->SetColCount(1);
    g->SetRowCount(29);
    // Summed from the records at full value and formatted afterwards, instead of read back from
    // the labels on the form.
    double hsje = 0, je = 0, sj = 0;
    for (int i = 0; i < LineCount(); ++i) {
        const TInStoreRecord &l = *FBill->Records.GetItem(i);
        hsje += l.f_hsje;
        je += l.f_je;
        sj += l.f_sj;
    }
    // The supplier's details are read from its archive, for a typed, loaded or pulled bill
    // alike.
    TDataSet s(&MainConnection());
    s.open(QStringLiteral("select f_gysmc,f_gyslx,f_khh,f_zh,f_sh,f_dz,f_dh from ") + tableOf("_gysda") + QStringLiteral(" where ")
               + mv::textEquals(QStringLiteral("f_gysbm")),
           {FSupplierCode});
    // If the archive has no row for the supplier code, the details print as empty text and the
    // rest of the head stays complete.
    auto sup = [&s](const char *f) { return s.isEmpty() ? QString() : s.value(QString::fromLatin1(f)).toString(); };
    // The empty strings hold places: rows 11 to 16, 27 and 28 are blank, which keeps the totals at
    // 17 to 19 and the supplier at 20 to 25. Dropping one would shift the values after it.
    const QString rows[29] = {edtdjh->text(),
                              labnian->text(),
                              labyue->text(),
                              labri->text(),
                              edtywy->text(),
                              g_sOperatorName,
                              edtbm->text(),
                              FDeptCode,
                              edtrklx->text(),
                              FStoreCode,
                              edtckmc->text(),
                              QString(),
                              QString(),
                              QString(),
                              QString(),
                              QString(),
                              QString(),
                              QStringLiteral("价税总计：") + FormatDecimal(DecimalKind::Amount, hsje),
                              QStringLiteral("去税总计：") + FormatDecimal(DecimalKind::Amount, je),
                              QStringLiteral("税金总计：") + FormatDecimal(DecimalKind::Amount, sj),
                              FSupplierCode,
                              sup("f_gysmc"),
                              sup("f_gyslx"),
                              sup("f_khh") + sup("f_zh"),
                              sup("f_sh"),
                              sup("f_dz") + sup("f_dh"),
                              CleanRemark(edtbz->text(), TRemarkQuote::FullWidth),
                              QString(),
                              QString()};
    for (int r = 0; r < 29; ++r)
        g->SetCells(0, r, rows[r]);
    return g;
}

// One row for each line, starting at row 0 without titles, and 19 columns known by position. As
// with the head, the grid passes to the caller.
TStringGrid *Tfrminputstore::BuildPrintLines()
{
    auto *g = new TStringGrid;
    g->SetColCount(19);
    g->SetRowCount(LineCount());
    for (int i = 0; i < LineCount(); ++i) {
        const TInStoreRecord &l = *FBill->Records.GetItem(i);
        // Prices and amounts are given both with and without tax, whichever way they were entered.
        // The batch column stays in place but is blank when batches are not in use.
        const QString cols[19] = {l.f_clbm,
                                  l.f_clhh,
                                  l.f_cltm,
                                  l.f_ggxh,
                                  l.f_clcd,
                                  l.f_clmc,
                                  l.f_jldw,
                                  FormatDecimal(DecimalKind::Quantity, l.f_sl),
                                  FormatDecimal(DecimalKind::Quantity, l.f_bzsl),
                                  FormatDecimal(DecimalKind::TaxPrice, l.f_hsdj),
                                  FormatDecimal(DecimalKind::Amount, l.f_hsje),
                                  FormatDecimal(DecimalKind::Price, l.f_dj),
                                  FormatDecimal(DecimalKind::Amount, l.f_je),
                                  GeneralNumberText(l.f_clsl),
                                  FormatDecimal(DecimalKind::Amount, l.f_sj),
                                  l.f_scrq,
                                  QString::number(l.f_bzq),
                                  g_bBatch ? l.f_pc : QString(),
                                  l.f_cwbm};
        for (int c = 0; c < 19; ++c)
            g->SetCells(c, i, cols[c]);
    }
    return g;
}

// ---------------------------------------------------------------------------------------------
// Purchase orders

void Tfrminputstore::btnSelectClick()
{
    // An order is pulled only into a bill without lines, as the load works directly on FBill's
    // Records.
    if (LineCount() > 0)
        return;
    TfrmSelectIndent dialog(this);
    g_sPickBillTable = QStringLiteral("_cgddmx");
    // The window may be closed while the dialog runs its own event loop, so that is tested before
    // the window's state is touched again.
    if (mv::execDialog(&dialog) != QDialog::Accepted || IsClosed())
        return;
    if (PullPurchaseOrder(dialog.EdtDjh->text().trimmed())) {
        // SaveBill passes this mark on to SaveInStoreBill; StartNewBill takes it back.
        FFromPurchaseOrder = true;
    } else {
        mv::messageBox(QStringLiteral("此单据号不存在或已入库!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        FFromPurchaseOrder = false;
    }
}

// Takes the order's lines into the current bill, which keeps its own number and date. Materials
// are shown by name without the code.
bool Tfrminputstore::PullPurchaseOrder(const QString &orderNumber)
{
    if (!LoadPurchaseOrderLines(MainConnection(), orderNumber, FBill->Records))
        return false;
    showReadLines(false);
    // The type is left for the user to pick: its code is reset and the focus goes to its field.
    // CheckBillHead refuses the save until code and text agree.
    FInTypeCode = 0;
    edtrklx->setFocus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Kits

void Tfrminputstore::btnSetClick()
{
    // The dialog fills FKitData and FKitCount, and AddKitLines runs as its callback, so both are
    // set by the time the lines are added.
    RunKitDialog(FKitData, &FKitCount, [this] { AddKitLines(); });
}

// Appends one line for each row of the kit to those already in the bill.
void Tfrminputstore::AddKitLines()
{
    auto real = [this](const char *f) { return FKitData->value(QString::fromLatin1(f)).toDouble(); };
    for (FKitData->first(); !FKitData->eof(); FKitData->next()) {
        TInStoreRecord *l = FBill->Records.Add();
        const int row = LineCount();
        if (row >= sgdinput->RowCount())
            SetGridRows(row + 1);
        FillLineFromKitRow(*l, *FKitData);
        l->f_jhcb = real("f_jhcb");
        l->f_bzq = FKitData->value(QStringLiteral("f_bzq")).toInt();
        SetCell(icSpec, row, l->f_ggxh);
        SetCell(icMaterial, row, l->f_clmc);
        SetCell(icUnit, row, l->f_jldw);
        // The kit's quantity times the number of kits: 2.5 a kit and 4 kits give 10.
        SetCell(icQuantity, row, FormatDecimal(DecimalKind::Quantity, real("f_bzsl") * FKitCount));
        // Takes the quantity from the cell into the line through the rules, so the cell has to be
        // written first.
        m_rules->StoreCellIntoLine(row, icQuantity);
    }
    RefreshTotals(tpAllTotals);
    // The editor may stand on a cell whose content has just changed, so it is loaded again at the
    // end.
    ReloadCellEditor();
}
