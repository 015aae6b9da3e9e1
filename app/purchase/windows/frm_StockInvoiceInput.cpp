/*
 * Fills an invoice from typed entries, an in-store bill or a stored invoice, then saves and prints
 * it. Both loads read into a local list first and only then replace FLines, showing the head from
 * the first line. A save passes the base's ReadyToSave with checkHead before FLines goes to the
 * store together with the edit state. Preview and print run that same save with the clearing held
 * back through FKeep, because the printout reads the fields on screen. Totals are worked out from
 * the grid's cells, not from FLines.
 */
#include "frm_StockInvoiceInput.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "frm_InputIndentBillNo.h"
#include "frm_SelectIndent.h"
#include "fun_BillLines.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchaseLoad.h"
#include "fun_PurchasePrint.h"
#include "fun_PurchaseStore.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

QPointer<TfrmStockInvoiceInput> frmStockInvoiceInput;

TfrmStockInvoiceInput::TfrmStockInvoiceInput(QWidget *parent)
    : TPurchaseEntryWindow(parent, QStringLiteral("进货发票录入"), QStringLiteral("jhfp"), QStringLiteral("材料进货发票"))
{
    setObjectName(QStringLiteral("frmStockInvoiceInput"));
    btnSelBill = AddToolButton(QStringLiteral("选单"), "btnSelBill", QString(), [this] { btnSelBillClick(); });
    btnNew = AddToolButton(
        QStringLiteral("新单"), "btnNew", QString(), [this] { btnNewClick(); }, true);
    btninsert = AddToolButton(QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"), [this] { btninsertClick(); });
    btnSave = AddToolButton(QStringLiteral("保存"), "btnSave", QStringLiteral("Ctrl+S"), [this] { btnSaveClick(); });
    btnDelete = AddToolButton(QStringLiteral("删行"), "btnDelete", QStringLiteral("Ctrl+D"), [this] { btnDeleteClick(); });
    ToolButton5 = AddToolButton(
        QStringLiteral("修改"), "ToolButton5", QStringLiteral("Ctrl+E"), [this] { ToolButton5Click(); }, true);
    ToolButton1 = AddToolButton(QStringLiteral("无税"), "ToolButton1", QString(), [this] { ToolButton1Click(); });
    ToolButton2 = AddToolButton(
        QStringLiteral("含税"), "ToolButton2", QString(), [this] { ToolButton2Click(); }, true);
    btnPreview = AddToolButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), [this] { btnPreviewClick(); });
    btnPrint = AddToolButton(
        QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), [this] { btnPrintClick(); }, true);
    AddInputMeansButton(true);
    AddCloseButton();
    SetShortcuts({{Qt::Key_D, true, btnDelete},
                  {Qt::Key_E, true, ToolButton5},
                  {Qt::Key_I, true, btninsert},
                  {Qt::Key_P, true, btnPrint},
                  {Qt::Key_S, true, btnSave},
                  {Qt::Key_W, true, btnPreview},
                  {Qt::Key_X, true, btnClose}});
    // A column's place in this list is its number elsewhere: quantity is 3, price 4 and amount 5,
    // as in TPurchaseEntryColumn, with the rate and tax after them at 6 and 7. Reordering the list
    // without the enum would put texts and totals under the wrong headings.
    SetupGrid({{QStringLiteral("材料名称"), 167, Qt::AlignLeft},
               {QStringLiteral("规格型号"), 70, Qt::AlignLeft},
               {QStringLiteral("计量单位"), 50, Qt::AlignHCenter},
               {QStringLiteral("数量"), 92, Qt::AlignRight},
               {QStringLiteral("无税单价"), 96, Qt::AlignRight},
               {QStringLiteral("无税金额"), 95, Qt::AlignRight},
               {QStringLiteral("税率(%)"), 47, Qt::AlignRight},
               {QStringLiteral("税金"), 81, Qt::AlignRight}});
    SizeGridToColumns();
    BuildCommonHead();
    edtgysmc = HeadEdit("edtgysmc", 220, 0, false);
    // The base class knows the supplier edit through this pointer, which stays null until it is
    // set here.
    m_supplierEdit = edtgysmc;
    edtswdjh = HeadEdit("edtswdjh", 220, 0, true);
    edtgyskhh = HeadEdit("edtgyskhh", 300, 0, true);
    edtgysdz = HeadEdit("edtgysdz", 300, 0, true);
    labslsum = new QLabel(panparent);
    labjesum = new QLabel(panparent);
    labsjsum = new QLabel(panparent);
    labjshjsmallsum = new QLabel(panparent);
    labjshjbigsum = new QLabel(panparent);
    for (QLabel *l : {labslsum, labjesum, labsjsum, labjshjsmallsum})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The department and material man lookups pass the field that gets the focus after a pick. The
    // supplier lookup passes none, because its callback enters the grid instead.
    AddHeadField({edtdjh, nullptr, nullptr, edtbm, nullptr});
    AddHeadField({edtbm, edtdjh, edtdjh, edtywy, [this] { LookupDepartment(edtywy); }});
    AddHeadField({edtywy, edtbm, edtbm, edtgysmc, [this] { LookupClerk(edtgysmc); }});
    AddHeadField({edtgysmc, edtywy, edtywy, sgdinput, [this] { LookupSupplier(nullptr, [this] { EnterGrid(); }); }});
    AddHeadField({edtgyskhh, edtgysmc, edtgysmc, sgdinput, nullptr});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
    SetCellEditorPrevious(edtgysmc);
    ApplyInputMeans();

    // Any setting that reads as a non-zero whole number gives price mode 1, so "2" counts the same
    // as "1". Blank text, "0" and text that is no number give mode 0, since toInt returns 0 for
    // them.
    FCalc = TPurchaseLineCalc(g_sPriceType.trimmed().toInt() != 0 ? 1 : 0, g_bNegativePrice);
    // FCalc already holds this mode, so the call counts as no change: the grid is set to show the
    // mode, but no lines or totals are redone.
    ApplyInvoicePriceType(FCalc.priceMode());
    ResetDate();
    edtdjh->clear();
    FinishSetup();
    RefreshTotals();
    // layoutPanel needs every label and edit to exist, and it puts the maker label in place, from
    // which FitToForm takes the height. Hence this order at the end of the constructor.
    layoutPanel();
    FitToForm(760);
}

// The global pointer is emptied only if it still names this window; a newer window may have taken
// it over between FormClose and the deletion of this one.
TfrmStockInvoiceInput::~TfrmStockInvoiceInput()
{
    if (frmStockInvoiceInput == this)
        frmStockInvoiceInput = nullptr;
}

// Places the paper form from top to bottom, each row's position derived from the one above: row4
// is 118, so row5 is 144 and the grid starts at 144 + 20 + 8 = 172. It can run on each resize
// because Captions makes its labels just once. The captions are addressed by their index in the
// list, so one inserted in the middle shifts all later numbers; append new ones at the end.
void TfrmStockInvoiceInput::layoutPanel()
{
    const int left = 20;
    const int right = left + sgdinput->width();
    const QList<QLabel *> fixed = Captions({"年", "月", "日", "№：", "部    门", "材 料 员", "供 应 商", "名      称", "税务登记号",
                                            "开户行帐号", "地址及电话", "合                计", "税价合计(大写)", "￥：", "备         注",
                                            "制单人：", "日    期："});
    Label1->move(left + (right - left - Label1->width()) / 2, 6);
    const int row1 = 40, row2 = 66, row3 = 92, row4 = 118, h = 20;
    fixed[16]->move(left + 220, row1 + 3);
    const int x = fixed[16]->x() + fixed[16]->width() + 4;
    PlaceDateAndNumber(fixed, x, row1, right);
    fixed[4]->move(left, row2 + 3);
    edtbm->move(left + 80, row2);
    fixed[5]->move(left + 250, row2 + 3);
    edtywy->move(left + 320, row2);
    fixed[6]->move(left, row3 + 3);
    fixed[7]->move(left, row4 + 3);
    edtgysmc->move(left + 80, row4);
    fixed[8]->move(right - 300 - fixed[8]->width() - 4, row3 + 3);
    edtswdjh->setGeometry(right - 300, row3, 300, h);
    fixed[9]->move(right - 300 - fixed[9]->width() - 4, row4 + 3);
    edtgyskhh->setGeometry(right - 300, row4, 300, h);
    const int row5 = row4 + 26;
    fixed[10]->move(right - 300 - fixed[10]->width() - 4, row5 + 3);
    edtgysdz->setGeometry(right - 300, row5, 300, h);
    const int gridTop = row5 + h + 8;
    sgdinput->move(left, gridTop);
    const int totals = gridTop + sgdinput->height() + 4;
    fixed[11]->move(left + 4, totals + 3);
    PlaceTotals(left, totals, {{pcQuantity, labslsum}, {pcAmount, labjesum}, {ivcTax, labsjsum}});
    const int words = totals + 24;
    fixed[12]->move(left + 4, words + 3);
    labjshjbigsum->setGeometry(left + fixed[12]->width() + 12, words, 400, h);
    labjshjsmallsum->setGeometry(right - 150, words, 146, h);
    fixed[13]->move(right - 180, words + 3);
    const int remark = words + 26;
    fixed[14]->move(left + 4, remark + 3);
    edtbz->setGeometry(left + fixed[14]->width() + 12, remark, right - left - fixed[14]->width() - 12, h);
    const int foot = remark + 28;
    fixed[15]->move(right - 200, foot);
    labzdr->setGeometry(right - 140, foot, 140, 16);
    labHint->setGeometry(left, foot, 420, 16);
}

void TfrmStockInvoiceInput::resizeEvent(QResizeEvent *event)
{
    TPurchaseEntryWindow::resizeEvent(event);
    layoutPanel();
}

// Only the first activation puts the focus on the number. Later ones leave it alone, so a user who
// comes back from another window is not pulled out of the cell being edited.
void TfrmStockInvoiceInput::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    edtdjh->setFocus();
}

void TfrmStockInvoiceInput::FormClose()
{
    TPurchaseEntryWindow::FormClose();
    if (frmStockInvoiceInput == this)
        frmStockInvoiceInput = nullptr;
}

// Once a supplier is picked, its tax number, address and bank fields follow from the pick. With no
// supplier code they keep their texts, as there is nothing to fill them from.
void TfrmStockInvoiceInput::CommitLookups()
{
    TPurchaseEntryWindow::CommitLookups();
    if (!FSupplierInfo.f_gysbm.isEmpty()) {
        edtswdjh->setText(FSupplierInfo.f_Sh);
        edtgysdz->setText(FSupplierInfo.f_Dz + QStringLiteral("，") + FSupplierInfo.f_Dh);
        edtgyskhh->setText(FSupplierInfo.f_Khh + QStringLiteral("，") + FSupplierInfo.f_zh);
    }
}

// The hint shows only while the cell editor has the focus in the unit column, the one place where
// it applies.
void TfrmStockInvoiceInput::UpdateCellHint()
{
    labHint->setText(QStringLiteral("提示：按空格键选择计量单位！"));
    labHint->setVisible(FCurCol == pcUnit && edtCELLS->hasFocus());
}

// Row 0 holds the headings, so the sums start at row 1. The price mode goes along because the same
// price and amount cells mean figures with or without tax depending on it.
void TfrmStockInvoiceInput::RefreshTotals()
{
    QList<TLineCells> rows;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        rows.append(CellsOf(r));
    ShowInvoiceTotals(InvoiceTotalsOf(rows, FCalc.priceMode()), labslsum, labjesum, labsjsum, labjshjsmallsum, labjshjbigsum);
    FitTotals();
}

void TfrmStockInvoiceInput::ApplyInvoicePriceType(int mode)
{
    // The comparison must come before setPriceMode, which would otherwise make the two modes equal
    // and leave the lines already entered in the old mode's figures.
    const bool changed = mode != FCalc.priceMode();
    FCalc.setPriceMode(mode);
    ShowInvoicePriceMode(sgdinput, FCalc, FLines, changed && LineCount() > 0,
                         [this](int col, int row, const QString &text) { SetCell(col, row, text); });
    if (changed && LineCount() > 0) {
        // The editor takes the cell's new text without working the line out again.
        ReloadCellEditor();
        RefreshTotals();
    }
}

// ---------------------------------------------------------------------------------------------
// Filling, loading, clearing

void TfrmStockInvoiceInput::showHead(const TInStoreRecord &first)
{
    // The codes are kept beside the names shown, because checkHead later tests each pair against
    // the database; setting a name without its code would make the save refuse the bill.
    FDeptCode = first.f_bmbm;
    edtbm->setText(first.f_bmmc);
    FClerkCode = first.f_ywybm;
    edtywy->setText(first.f_clymc);
    TakeSupplierOf(first);
    edtgysmc->setText(first.f_gysmc);
    edtswdjh->setText(first.f_sh);
    edtgysdz->setText(first.f_dz + QStringLiteral("，") + first.f_dh);
    edtgyskhh->setText(first.f_khh + QStringLiteral("，") + first.f_zh);
    edtbz->setText(first.f_bz);
}

void TfrmStockInvoiceInput::showLines()
{
    ShowLines(rowTexts());
}

// The returned function holds this window and reads FCalc when it is called, so rows appear in the
// price mode then in force. It must not be kept longer than the window lives.
std::function<QStringList(const TInStoreRecord &)> TfrmStockInvoiceInput::rowTexts() const
{
    // The rate as stored, also on a called-up invoice: a whole percent shown there would be
    // read back as the line's rate by the next figure typed.
    return [this](const TInStoreRecord &line) { return InvoiceRowTexts(line, FCalc, false); };
}

// Returns false with the window unchanged when the bill cannot be read. The in-store number is not
// copied to the invoice number and no edit mode is set, so the result is a new invoice whose
// number the user still has to enter. Success must mean at least one line, since the head is taken
// from item 0.
bool TfrmStockInvoiceInput::LoadInStoreBillIntoInvoice(const QString &number)
{
    TInStoreRecords lines;
    if (!LoadInStoreBillForInvoice(MainConnection(), number, &lines))
        return false;
    FLines = lines;
    showHead(*FLines.GetItem(0));
    showLines();
    return true;
}

void TfrmStockInvoiceInput::btnSelBillClick()
{
    // An in-store bill is called up only into an invoice without lines, as loading replaces FLines
    // as a whole.
    if (LineCount() > 0)
        return;
    // The suffix is a global that tells which kind of bill is being asked for, so it is set before
    // the dialog is created.
    g_sBillTableSuffix = QStringLiteral("_clrk");
    TfrmSelectIndent dialog(this);
    dialog.setWindowTitle(QStringLiteral("选择入库单单号"));
    dialog.Label1->setText(QStringLiteral("入库单单号"));
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    if (!LoadInStoreBillIntoInvoice(dialog.EdtDjh->text().trimmed()))
        mv::messageBox(QStringLiteral("此单据号不存在!"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TfrmStockInvoiceInput::ToolButton5Click()
{
    QString number;
    if (!AskBillToChange(pkInvoice, QStringLiteral("进货发票"), QStringLiteral("发票号："), QStringLiteral("_jhfp"), &number))
        return;
    // Clearing waits until the user has named a bill, so giving up leaves the current one in
    // place. It must also precede the load, because it resets the date and ends the edit mode that
    // loading sets up. If the load then fails, the window stays empty.
    ClearStockInvoice();
    LoadStockInvoice(number);
}

void TfrmStockInvoiceInput::LoadStockInvoice(const QString &number)
{
    TInStoreRecords lines;
    QByteArray stamp;
    if (!LoadInvoiceLines(MainConnection(), g_sCurPeriod, number, QString(), QString(), QString(), &lines, &stamp)) {
        ShowNothingLoaded();
        return;
    }
    FLines = lines;
    const TInStoreRecord &first = *FLines.GetItem(0);
    // The stored date is cut by position as eight digits without separators: "20240315" gives
    // 2024, 03 and 15.
    labnian->setText(first.f_rkrq.mid(0, 4));
    labyue->setText(first.f_rkrq.mid(4, 2));
    labri->setText(first.f_rkrq.mid(6, 2));
    showHead(first);
    ShowLoadedBill(number, stamp, first.f_czymc, rowTexts());
}

// Without lines nothing happens, even if head fields are filled in. Otherwise BillChanged is
// tested first, so the question appears only for a changed bill, with No as the default button;
// any answer but Yes keeps the bill.
void TfrmStockInvoiceInput::btnNewClick()
{
    // An invoice called up and left as it came is given up unasked.
    if (LineCount() == 0
        || (BillChanged()
            && mv::messageBox(QStringLiteral("是否放弃当前录入的单据，生成新单?"), QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                              mv::MB_ICONQUESTION, this)
                   != mv::IDYES))
        return;
    ClearStockInvoice();
}

void TfrmStockInvoiceInput::ClearStockInvoice()
{
    ClearCommon({edtbm, edtywy, edtgysmc, edtgyskhh, edtgysdz, edtswdjh, edtbz, edtdjh});
    // A loaded invoice shows its own maker, so the label has to go back to the current operator
    // for the next bill.
    labzdr->setText(g_sOperatorName);
    edtdjh->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Saving and printing

bool TfrmStockInvoiceInput::checkHead()
{
    // The first failing check ends the test with the focus on its field. Empty fields are tested
    // before the code and name pairs, which need the database. The pairs catch a name that was
    // typed over after a pick, leaving the old code behind it.
    if (edtdjh->text().trimmed().isEmpty())
        return RefuseHead(edtdjh, "单据号不能为空", true);
    if (edtbm->text().trimmed().isEmpty())
        return RefuseHead(edtbm, "进货部门不能为空！", true);
    if (edtywy->text().trimmed().isEmpty())
        return RefuseHead(edtywy, "材料员不能为空！", true);
    if (edtgysmc->text().trimmed().isEmpty())
        return RefuseHead(edtgysmc, "供应商不能为空！", true);
    if (!CheckDepartmentCodeName(MainConnection(), FDeptCode, edtbm->text()))
        return RefuseHead(edtbm, "部门编码和部门名称不一致，请重新录入", false);
    if (!CheckMaterialManCodeName(MainConnection(), FClerkCode, edtywy->text()))
        return RefuseHead(edtywy, "业务员编码和业务员名称不一致，请重新录入", false);
    if (!CheckSupplierCodeName(MainConnection(), FSupplierCode, edtgysmc->text()))
        return RefuseHead(edtgysmc, "供应商编码和供应商名称不一致，请重新录入", false);
    return true;
}

bool TfrmStockInvoiceInput::ConfirmAndSaveStockInvoice()
{
    if (!ReadyToSave([this] { return checkHead(); }))
        return false;
    const QString date = BillDate();
    // Every line carries the bill's date, and LoadStockInvoice reads it back from the first line
    // alone.
    for (int i = 0; i < LineCount(); ++i)
        FLines.GetItem(i)->f_rkrq = date;
    // A refused or failed save returns here before any clearing, so the user can correct the
    // entries and save again.
    if (!ShowSaveResult(SaveStockInvoice(MainConnection(), FLines, EditState())))
        return false;
    // With FKeep set, the fields must survive this save for the printout; PrintAfterSave gets its
    // own clearing step for afterwards.
    if (!FKeep)
        ClearStockInvoice();
    return true;
}

void TfrmStockInvoiceInput::printInvoice(bool toPrinter)
{
    // The second step runs after the save and reads head and totals as displayed, so the printout
    // matches the screen. The supplier comes from the pick rather than the edits, which is why
    // TakeSupplierOf must have run for a loaded bill. Clearing comes last, as it would empty both
    // the fields and FLines.
    PrintAfterSave(
        toPrinter, [this] { return ConfirmAndSaveStockInvoice(); },
        [this, toPrinter] {
            TInvoicePrintHead head;
            head.number = edtdjh->text();
            head.year = labnian->text();
            head.month = labyue->text();
            head.day = labri->text();
            head.supplier = PrintSupplierOf(FSupplierInfo);
            head.clerk = edtywy->text();
            head.department = edtbm->text();
            head.makerName = labzdr->text();
            head.total = labjshjsmallsum->text();
            head.tax = labsjsum->text();
            head.remark = edtbz->text();
            PrintBill(toPrinter, BuildInvoiceHeadGrid(head, FLines), BuildInvoiceLineGrid(FLines), QStringLiteral("进货发票"));
        },
        [this] { ClearStockInvoice(); });
}
