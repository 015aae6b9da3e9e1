// The in-store entry window's bill: numbers, a new bill, loading a stored bill for change,
// the checks and the save, preview and print, pulling a purchase order, kits.
#include "frm_inputinstore.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_EditBill.h"
#include "frm_SelectIndent.h"
#include "fun_BillLineFill.h"
#include "fun_BillNumber.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

void showError(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, owner);
}

// defaultNo where the answer Yes gives up what was typed.
bool ask(QWidget *owner, const QString &text, bool defaultNo = true)
{
    return mv::messageBox(text, QStringLiteral("询问"), mv::MB_YESNO | (defaultNo ? mv::MB_DEFBUTTON2 : mv::MB_DEFBUTTON1),
                          mv::MB_ICONQUESTION, owner)
           == mv::IDYES;
}

QString tableOf(const char *suffix)
{
    return mv::periodTable(g_sCurPeriod, QString::fromLatin1(suffix));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// New bill

void Tfrminputstore::ClearBill()
{
    {
        const QSignalBlocker block(edtCELLS);
        edtCELLS->clear();
    }
    FDeptCode.clear();
    FMaterialManCode.clear();
    FSupplierCode.clear();
    FDeptInfo = TBuMenInfo();
    FStoreInfo = TCangKuInfo();
    FMaterialInfo = TCailiaoInfo();
    FPositionInfo = TcangWeiInfo();
    FMaterialManInfo = TCaiLiaoYuanInfo();
    FSupplierInfo = TGYSInfo();
    edtbm->clear();
    if (FOperatorStore.isEmpty()) {
        FStoreCode.clear();
        edtckmc->clear();
    }
    edtywy->clear();
    edtgys->clear();
    edtrklx->clear();
    FInTypeCode = 0;
    edtbz->clear();
    for (int r = 0 + 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, r, QString());
    for (QLabel *l : {labslhj, labjehj, labsjsum, labjshjsmallsum, labjshjbigsum})
        l->clear();
    FBill->Records.Clear();
}

void Tfrminputstore::StartNewBill(bool readCounter)
{
    FAppendLine = true;
    SetGridRows(kBillGridRows);
    sgdinput->SetTopRow(1);
    QString number;
    if (FModifyMode || readCounter) {
        number = ReadNextBillNumber(bnInStore);
    } else {
        number = IncrementBillNumber(edtdjh->text().trimmed());
        WriteNextBillNumber(bnInStore, number);
    }
    edtdjh->setText(NextFreeInStoreNumber(number));
    FBillNoLength = int(edtdjh->text().size());
    FFromPurchaseOrder = false;
    FModifyMode = false;
    FPriceDeviates = false;
    edtdjh->setReadOnly(false);
    FCurRow = 1;
    FCurCol = 0;
    edtbm->setFocus();
}

void Tfrminputstore::btnNewClick()
{
    if (LineCount() == 0)
        return;
    if (!ask(this, QStringLiteral("是否放弃当前录入的单据，生成新单?")))
        return;
    ClearBill();
    StartNewBill(true);
}

// ---------------------------------------------------------------------------------------------
// Loading a stored bill

void Tfrminputstore::btnEditClick()
{
    if (LineCount() > 0 && !ask(this, QStringLiteral("当前数据未保存,是否放弃?")))
        return;
    TfrmEditBill dialog(this);
    g_sPickBillTable = QStringLiteral("_clrk");
    if (!FLoadedBillNo.isEmpty()) {
        bool numeric = false;
        const qlonglong n = FLoadedBillNo.toLongLong(&numeric);
        // A stored number with letters suggests its successor where it has one.
        QString next = FLoadedBillNo;
        if (numeric)
            next = PadLeftWithZeros(int(FLoadedBillNo.size()), QString::number(n + 1));
        else if (NumberEndsInDigit(FLoadedBillNo))
            next = IncrementBillNumber(FLoadedBillNo);
        dialog.edtdjh->setText(next);
    }
    dialog.setWindowTitle(QStringLiteral("入库单单据号"));
    if (mv::execDialog(&dialog) != QDialog::Accepted || IsClosed())
        return;
    const QString n = dialog.edtdjh->text().trimmed();
    if (!IsBillMaker(g_sOperatorCode, n, QStringLiteral("_clrk"))) {
        showError(this, QStringLiteral("此单据不存在或您没权限修改!"));
        return;
    }
    if (!LoadBill(n)) {
        showError(this, QStringLiteral("此单据不存在!"));
        return;
    }
    FCurRow = 1;
    FCurCol = 0;
    PlaceCellEditor();
    FModifyMode = true;
    edtdjh->setReadOnly(true);
}

void Tfrminputstore::showLineInRow(int row)
{
    const TInStoreRecord *l = m_rules->LineOfRow(row);
    SetCell(icSpec, row, l->f_ggxh);
    SetCell(icUnit, row, l->f_jldw);
    SetCell(icQuantity, row, FormatByDecimals(0, l->f_sl));
    m_rules->ShowPriceCells(row);
    SetCell(icPosition, row, l->f_cwbm);
    SetCell(icBatch, row, l->f_pc);
    SetCell(icTaxRate, row, GeneralNumberText(l->f_clsl));
    SetCell(icTax, row, FormatByDecimals(2, l->f_sj));
}

bool Tfrminputstore::LoadBill(const QString &number)
{
    const QString sql =
        QStringLiteral("Select clrk.*,f_bmmc,ckda.f_ckmc,f_clymc,f_rklxmc,f_clmc,f_clhh,f_cltm,f_clcd,f_ggxh,f_gysmc,f_gyslx,f_khh,f_zh,"
                       "f_jldw1,f_jldw2,f_jldw3,f_dwbl2,f_dwbl3,f_jhcb,f_czymc,f_sh,f_dz,gysda.f_dh from ((((((")
        + tableOf("_clrk") + QStringLiteral(" clrk left join ") + tableOf("_clda") + QStringLiteral(" clda on clrk.f_clbm=clda.f_clbm) left join ")
        + tableOf("_ckda") + QStringLiteral(" ckda on clrk.f_ckbm=ckda.f_ckbm) left join ") + tableOf("_bmda")
        + QStringLiteral(" bmda on clrk.f_bmbm=bmda.f_bmbm) left join ") + tableOf("_clyda")
        + QStringLiteral(" clyda on clrk.f_ywybm=clyda.f_clybm) left join ") + tableOf("_rklxda")
        + QStringLiteral(" rklxda on clrk.f_rklxbm=rklxda.f_rklxbm) left join ") + tableOf("_gysda")
        + QStringLiteral(" gysda on clrk.f_gysbm=gysda.f_gysbm) left join ") + tableOf("_czyda")
        + QStringLiteral(" czyda on clrk.f_zdrbm=czyda.f_czybm where ") + mv::liveBillRows(QStringLiteral("clrk"))
        + QStringLiteral(" order by clrk.f_dnxh");
    TDataSet ds(&MainConnection());
    ds.open(sql, {number});
    if (ds.isEmpty())
        return false;
    ClearBill();
    auto text = [&ds](const char *f) { return ds.value(QString::fromLatin1(f)).toString(); };
    for (ds.first(); !ds.eof(); ds.next()) {
        TInStoreRecord *l = FBill->Records.Add();
        l->f_sj = ds.value(QStringLiteral("f_sj")).toDouble();
        readLineFields(ds, l);
        l->f_rkrq = text("f_rkrq");
        l->f_rklxbm = ds.value(QStringLiteral("f_rklxbm")).toInt();
        l->f_rklxmc = text("f_rklxmc");
        l->f_djh = text("f_djh");
        l->f_pc = text("f_pc");
        l->f_scrq = text("f_scrq");
        l->f_bzq = ds.value(QStringLiteral("f_bzq")).toInt();
        l->f_zdrbm = text("f_zdrbm");
        l->f_czymc = text("f_czymc");
        l->f_qrbz = text("f_qrbz");
    }
    showReadLines(true);
    const TInStoreRecord &first = *FBill->Records.GetItem(0);
    FInTypeCode = first.f_rklxbm;
    FLoadedBillNo = number;
    labnian->setText(first.f_rkrq.mid(0, 4));
    labyue->setText(first.f_rkrq.mid(4, 2));
    labri->setText(first.f_rkrq.mid(6, 2));
    edtdjh->setText(number);
    edtrklx->setText(first.f_rklxmc);
    labzdr->setText(first.f_czymc);
    return true;
}

void Tfrminputstore::readLineFields(const TDataSet &ds, TInStoreRecord *l)
{
    auto text = [&ds](const char *f) { return ds.value(QString::fromLatin1(f)).toString(); };
    auto real = [&ds](const char *f) { return ds.value(QString::fromLatin1(f)).toDouble(); };
    l->f_bmbm = text("f_bmbm");
    l->f_bmmc = text("f_bmmc");
    l->f_ckbm = text("f_ckbm");
    l->f_ckmc = text("f_ckmc");
    l->f_ywybm = text("f_ywybm");
    l->f_clymc = text("f_clymc");
    l->f_gysbm = text("f_gysbm");
    l->f_gysmc = text("f_gysmc");
    l->f_gyslx = text("f_gyslx");
    l->f_khh = text("f_khh");
    l->f_zh = text("f_zh");
    l->f_sh = text("f_sh");
    l->f_dz = text("f_dz");
    l->f_dh = text("f_dh");
    l->f_clbm = text("f_clbm");
    l->f_clmc = text("f_clmc");
    l->f_clhh = text("f_clhh");
    l->f_cltm = text("f_cltm");
    l->f_clcd = text("f_clcd");
    l->f_ggxh = text("f_ggxh");
    l->f_clsl = real("f_clsl");
    l->f_jldw = text("f_jldw");
    // The material's units and ratios come along, also for a purchase order's line, so a
    // changed quantity or unit keeps the standard quantity right.
    l->f_jldw1 = text("f_jldw1");
    l->f_jldw2 = text("f_jldw2");
    l->f_jldw3 = text("f_jldw3");
    l->f_dwbl2 = real("f_dwbl2");
    l->f_dwbl3 = real("f_dwbl3");
    l->f_jhcb = real("f_jhcb");
    l->f_dwxh = UnitIndexOf(*l, l->f_jldw);
    l->f_bzsl = real("f_bzsl");
    l->f_sl = real("f_sl");
    l->f_dj = real("f_dj");
    l->f_je = real("f_je");
    l->f_hsje = RoundByKind(2, l->f_je + l->f_sj);
    l->f_hsdj = l->f_sl != 0 ? RoundByKind(12, l->f_hsje / l->f_sl) : l->f_dj;
    l->f_cwbm = text("f_cwbm");
    l->f_bz = text("f_bz");
}

void Tfrminputstore::showReadLines(bool withCode)
{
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
    RefreshTotals(tpAllTotals);
}

// ---------------------------------------------------------------------------------------------
// Checks and the save

bool Tfrminputstore::CheckBillHead()
{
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
        {!CheckDepartmentCodeName(FDeptCode, edtbm->text()), "部门编码和名称为空或不一致", edtbm},
        {!CheckStoreRoomCodeName(FStoreCode, edtckmc->text()), "仓库编码和名称为空或不一致", edtckmc},
        {!CheckMaterialManCodeName(FMaterialManCode, edtywy->text()), "材料员编码和名称为空或不一致", edtywy},
        {!CheckSupplierCodeName(FSupplierCode, edtgys->text()), "供应商编码和名称为空或不一致", edtgys},
        {!CheckInStyleCodeName(FInTypeCode, edtrklx->text()), "入库类型编码和名称为空或不一致", edtrklx},
    };
    for (const Test &t : tests) {
        if (!t.failed)
            continue;
        showError(this, QString::fromUtf8(t.message));
        t.focus->setFocus();
        return false;
    }
    return true;
}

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
    }
    if (!message)
        return true;
    showError(this, QString::fromUtf8(message));
    return false;
}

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
        sgdinput->SetTopRow(FCurRow > 6 ? FCurRow - 5 : 1);
        PlaceCellEditor();
        return false;
    }
    // The price-difference test is made afresh at every save, over lines whose price per
    // standard unit is formed here for every line, also those loaded, pulled or added as a
    // kit that the cell editor never visited.
    FPriceDeviates = false;
    const QString remark = CleanRemark(edtbz->text(), TRemarkQuote::FullWidth);
    for (int i = 0; i < LineCount(); ++i) {
        TInStoreRecord &l = *FBill->Records.GetItem(i);
        l.f_rkrq = BillDate();
        l.f_djh = number;
        l.f_bmbm = FDeptCode;
        l.f_ckbm = FStoreCode;
        l.f_rklxbm = FInTypeCode;
        l.f_ywybm = FMaterialManCode;
        l.f_gysbm = FSupplierCode;
        l.f_zdrbm = g_sOperatorCode;
        l.f_bz = remark;
        l.f_scbz = QStringLiteral("0");
        double price = 0;
        l.f_zhjj = InStoreUnitPrice(l, &price) ? price : 0;
        if (!FPriceDeviates && g_bInConfirm && g_dPriceDiffLimit != 0) {
            const double last = MainConnection()
                                    .scalar(QStringLiteral("select f_zhjj from ") + tableOf("_clda") + QStringLiteral(" where ")
                                                + mv::textEquals(QStringLiteral("f_clbm")),
                                            {l.f_clbm})
                                    .toDouble();
            if (last != 0 && std::abs(last - l.f_zhjj) > g_dPriceDiffLimit * l.f_zhjj / 100)
                FPriceDeviates = true;
        }
    }
    if (!FModifyMode && (BillNumberExists(QStringLiteral("_clrk"), number) || ValuationNumberTaken(number))) {
        showError(this, QStringLiteral("单据号重复，请重新输入单据号"));
        edtdjh->setFocus();
        return false;
    }
    QString message;
    const TBillEditState edit{FModifyMode, FLoadedBillNo};
    const int result = SaveInStoreBill(FBill->Records, FFromPurchaseOrder, edit, FPriceDeviates && g_bInConfirm, &message);
    if (result != kBillSaved) {
        showError(this, message);
        return false;
    }
    if (!showSuccess)
        return true;
    mv::messageBox(QStringLiteral("保存成功"), QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    if (!FModifyMode)
        WriteNextBillNumber(bnInStore, NextFreeInStoreNumber(IncrementBillNumber(number)));
    FLoadedBillNo = number;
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
    auto *g = new TStringGrid;
    g->SetColCount(1);
    g->SetRowCount(29);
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
    auto sup = [&s](const char *f) { return s.isEmpty() ? QString() : s.value(QString::fromLatin1(f)).toString(); };
    const QString rows[29] = {edtdjh->text(), labnian->text(), labyue->text(), labri->text(), edtywy->text(), g_sOperatorName,
                              edtbm->text(), FDeptCode, edtrklx->text(), FStoreCode, edtckmc->text(), QString(), QString(), QString(),
                              QString(), QString(), QString(), QStringLiteral("价税总计：") + FormatByDecimals(2, hsje),
                              QStringLiteral("去税总计：") + FormatByDecimals(2, je), QStringLiteral("税金总计：") + FormatByDecimals(2, sj),
                              FSupplierCode, sup("f_gysmc"), sup("f_gyslx"), sup("f_khh") + sup("f_zh"), sup("f_sh"),
                              sup("f_dz") + sup("f_dh"), CleanRemark(edtbz->text(), TRemarkQuote::FullWidth), QString(), QString()};
    for (int r = 0; r < 29; ++r)
        g->SetCells(0, r, rows[r]);
    return g;
}

TStringGrid *Tfrminputstore::BuildPrintLines()
{
    auto *g = new TStringGrid;
    g->SetColCount(19);
    g->SetRowCount(LineCount());
    for (int i = 0; i < LineCount(); ++i) {
        const TInStoreRecord &l = *FBill->Records.GetItem(i);
        const QString cols[19] = {l.f_clbm, l.f_clhh, l.f_cltm, l.f_ggxh, l.f_clcd, l.f_clmc, l.f_jldw,
                                  FormatByDecimals(0, l.f_sl), FormatByDecimals(0, l.f_bzsl), FormatByDecimals(12, l.f_hsdj),
                                  FormatByDecimals(2, l.f_hsje), FormatByDecimals(1, l.f_dj), FormatByDecimals(2, l.f_je),
                                  GeneralNumberText(l.f_clsl), FormatByDecimals(2, l.f_sj), l.f_scrq, QString::number(l.f_bzq),
                                  g_bBatch ? l.f_pc : QString(), l.f_cwbm};
        for (int c = 0; c < 19; ++c)
            g->SetCells(c, i, cols[c]);
    }
    return g;
}

void Tfrminputstore::printBill(bool toPrinter)
{
    if (RefuseEmptyPrint(toPrinter) || !SaveBill(false))
        return;
    PrintBill(toPrinter, BuildPrintHead(), BuildPrintLines(), QStringLiteral("入库单"));
    if (IsClosed())
        return;
    ClearBill();
    StartNewBill(false);
}

void Tfrminputstore::btnPreviewClick()
{
    printBill(false);
}

void Tfrminputstore::btnPrintClick()
{
    printBill(true);
}

// ---------------------------------------------------------------------------------------------
// Purchase orders

void Tfrminputstore::btnSelectClick()
{
    if (LineCount() > 0)
        return;
    TfrmSelectIndent dialog(this);
    g_sPickBillTable = QStringLiteral("_cgddmx");
    if (mv::execDialog(&dialog) != QDialog::Accepted || IsClosed())
        return;
    if (PullPurchaseOrder(dialog.EdtDjh->text().trimmed())) {
        FFromPurchaseOrder = true;
    } else {
        mv::messageBox(QStringLiteral("此单据号不存在或已入库!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        FFromPurchaseOrder = false;
    }
}

bool Tfrminputstore::PullPurchaseOrder(const QString &orderNumber)
{
    const QString sql =
        QStringLiteral("Select cgddmx.*,f_gysmc,gysda.f_gyslx,gysda.f_khh,gysda.f_zh,gysda.f_sh,gysda.f_dz,gysda.f_dh,f_ckmc,f_bmmc,"
                       "f_clymc,f_clmc,f_clhh,f_cltm,f_clcd,f_ggxh,f_jldw1,f_jldw2,f_jldw3,f_dwbl2,f_dwbl3,f_jhcb from ((((")
        + tableOf("_cgddmx") + QStringLiteral(" cgddmx left join ") + tableOf("_gysda")
        + QStringLiteral(" gysda on cgddmx.f_gysbm=gysda.f_gysbm) left join ") + tableOf("_ckda")
        + QStringLiteral(" ckda on cgddmx.f_ckbm=ckda.f_ckbm) left join ") + tableOf("_bmda")
        + QStringLiteral(" bmda on cgddmx.f_bmbm=bmda.f_bmbm) left join ") + tableOf("_clyda")
        + QStringLiteral(" clyda on cgddmx.f_ywybm=clyda.f_clybm) left join ") + tableOf("_clda")
        + QStringLiteral(" clda on cgddmx.f_clbm=clda.f_clbm where ") + mv::liveBillRows(QStringLiteral("cgddmx"))
        + QStringLiteral(" and cgddmx.f_rkbz=0 order by cgddmx.f_dnxh");
    TDataSet ds(&MainConnection());
    ds.open(sql, {orderNumber});
    if (ds.isEmpty())
        return false;
    for (ds.first(); !ds.eof(); ds.next()) {
        TInStoreRecord *l = FBill->Records.Add();
        // An order keeps no tax: it follows from the amount and the rate.
        l->f_sj = RoundByKind(2, ds.value(QStringLiteral("f_je")).toDouble() * ds.value(QStringLiteral("f_clsl")).toDouble() / 100);
        readLineFields(ds, l);
        l->f_ddh = ds.value(QStringLiteral("f_djh")).toString();
    }
    showReadLines(false);
    FInTypeCode = 0;
    edtrklx->setFocus();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Kits

void Tfrminputstore::btnSetClick()
{
    RunKitDialog(FKitData, &FKitCount, [this] { AddKitLines(); });
}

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
        SetCell(icQuantity, row, FormatByDecimals(0, real("f_bzsl") * FKitCount));
        m_rules->StoreCellIntoLine(row, icQuantity);
    }
    RefreshTotals(tpAllTotals);
    const QSignalBlocker block(edtCELLS);
    edtCELLS->setText(Cell(FCurCol, FCurRow));
}
