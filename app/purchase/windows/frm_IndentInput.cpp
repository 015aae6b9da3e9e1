/*
 * Runs the entry window for purchase orders: the head fields, the grid of lines, the totals, and
 * saving, changing and printing. Lookups put codes beside the names shown in the head, and
 * checkHead compares the two before a save. ConfirmSaveIndentBill then copies date, due date and
 * store room into every line of FLines and stores them, after which ClearIndentBill moves on to
 * the next number. A stored order comes back through LoadIndentBill, and kit lines are added to
 * FLines by addKitLines. An operator bound to a store room has it fixed in FOperatorStore, which
 * many of the methods test first.
 */
#include "frm_IndentInput.h"

#include "RowFlag.h"
#include "AdvGrids.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_InputIndentBillNo.h"
#include "frm_SelectSetPrice.h"
#include "fun_BillLines.h"
#include "fun_BillShare.h"
#include "fun_PublicUnit.h"
#include "fun_PurchaseBills.h"
#include "fun_PurchaseLoad.h"
#include "fun_PurchasePrint.h"
#include "fun_PurchaseStore.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// The window that the menu command opens or brings forward. As a QPointer it turns null by itself
// when the window is destroyed.
QPointer<TfrmIndentInput> frmIndentInput;

TfrmIndentInput::TfrmIndentInput(QWidget *parent)
    : TPurchaseEntryWindow(parent, QStringLiteral("采购订单录入"), QStringLiteral("spdhd"), QStringLiteral("材料采购订单"))
{
    setObjectName(QStringLiteral("frmIndentInput"));
    btninsert = AddToolButton(QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"), [this] { btninsertClick(); });
    btnSave = AddToolButton(QStringLiteral("保存"), "btnSave", QStringLiteral("Ctrl+S"), [this] { btnSaveClick(); });
    btnDelete = AddToolButton(QStringLiteral("删行"), "btnDelete", QStringLiteral("Ctrl+D"), [this] { btnDeleteClick(); });
    btnmod = AddToolButton(QStringLiteral("修改"), "btnmod", QStringLiteral("Ctrl+E"), [this] { btnmodClick(); });
    btnset = AddToolButton(
        QStringLiteral("套件"), "btnset", QString(), [this] { btnsetClick(); }, true);
    btnPreview = AddToolButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), [this] { btnPreviewClick(); });
    btnPrint = AddToolButton(
        QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), [this] { btnPrintClick(); }, true);
    AddInputMeansButton(true);
    AddCloseButton();
    SetShortcuts({{Qt::Key_S, true, btnSave},
                  {Qt::Key_I, true, btninsert},
                  {Qt::Key_D, true, btnDelete},
                  {Qt::Key_E, true, btnmod},
                  {Qt::Key_W, true, btnPreview},
                  {Qt::Key_P, true, btnPrint},
                  {Qt::Key_X, true, btnClose}});
    SetupGrid({{QStringLiteral("材料名称"), 198, Qt::AlignLeft},
               {QStringLiteral("规格型号"), 72, Qt::AlignLeft},
               {QStringLiteral("计量单位"), 57, Qt::AlignHCenter},
               {QStringLiteral("数量"), 100, Qt::AlignRight},
               {QStringLiteral("单价"), 96, Qt::AlignRight},
               {QStringLiteral("金额"), 118, Qt::AlignRight}});
    SizeGridToColumns();
    BuildCommonHead();
    edtckmc = HeadEdit("edtckmc", 150);
    edtgys = HeadEdit("edtgys", 330);
    m_supplierEdit = edtgys;
    // Four digits keep the due date a real eight-digit date; a longer run of digits made a
    // six-digit year or, past the range of an int, silently became no period at all.
    edtdhzq = HeadEdit("edtdhzq", 80, 4);
    // HeadKeyPress keeps characters other than digits out of this field instead.
    edtdhzq->setValidator(nullptr);
    labslsum = new QLabel(panparent);
    labjesum = new QLabel(panparent);
    labslsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjesum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The head fields form a chain from department through store room, clerk and supplier to the
    // delivery period, and from there into the grid.
    AddHeadField({edtdjh, nullptr, nullptr, edtbm, nullptr});
    // FOperatorStore is still empty here and is filled further down; the lambda reads it only when
    // the lookup runs. For a bound operator the store room field is skipped and the clerk field
    // comes next.
    AddHeadField({edtbm, edtdjh, edtdjh, edtckmc,
                  [this] { LookupDepartment(FOperatorStore.isEmpty() ? static_cast<QWidget *>(edtckmc) : edtywy); }});
    AddHeadField({edtckmc, edtbm, edtbm, edtywy, [this] {
                      // A bound operator has no store room to choose, so the lookup is left out
                      // and the focus just moves on.
                      if (!FOperatorStore.isEmpty()) {
                          edtywy->setFocus();
                          return;
                      }
                      // The choice lands in FStoreInfo; CommitLookups then carries it to the field
                      // and to FStoreCode.
                      FLink->LookupStoreRoom(0, edtckmc->text().trimmed(), FLookupData.get(), panparent, edtckmc->x(),
                                             edtckmc->y() + edtckmc->height(), edtckmc->width(), 150, FStoreInfo, edtckmc, edtywy,
                                             clInfoBk);
                      AfterLookup([this] { CommitLookups(); });
                  }});
    AddHeadField({edtywy, edtckmc, edtckmc, edtgys, [this] { LookupClerk(edtgys); }});
    AddHeadField({edtgys, edtywy, edtywy, edtdhzq, [this] { LookupSupplier(edtdhzq); }});
    AddHeadField({edtdhzq, edtgys, edtgys, sgdinput, nullptr});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
    SetCellEditorPrevious(edtdhzq);
    ApplyInputMeans();

    ResetDate();
    QString notKept;
    edtdjh->setText(ProposePurchaseBillNumber(MainConnection(), pkIndent, notKept));
    TellNotKept(notKept);
    // Code and name come in one text parted by a backslash: "01\Main" gives the code "01" and the
    // name "Main". The name is everything after the first backslash, so it may contain more of
    // them.
    const QString bound = GetOperatorStoreRoomText(MainConnection(), g_sOperatorCode);
    FOperatorStore = bound.section(QLatin1Char('\\'), 0, 0);
    if (!FOperatorStore.isEmpty()) {
        // Code, name and read-only state are set together, so the head check finds a matching pair
        // that the operator cannot type over.
        FStoreCode = FOperatorStore;
        edtckmc->setText(bound.section(QLatin1Char('\\'), 1));
        edtckmc->setReadOnly(true);
    }
    FinishSetup();
    RefreshTotals();
    layoutPanel();
    FitToForm(720);
}

TfrmIndentInput::~TfrmIndentInput()
{
    // Compared with this because the pointer may already belong to a newer window, which must not
    // be lost when an older one is destroyed.
    if (frmIndentInput == this)
        frmIndentInput = nullptr;
}

void TfrmIndentInput::layoutPanel()
{
    const int left = 20;
    const int right = left + sgdinput->width();
    // The captions stand as fixed labels of the paper form; only their places are set here.
    const QList<QLabel *> fixed = Captions({"年", "月", "日", "№：", "部   门：", "仓库名称", "材 料 员", "供 应 商", "到货周期(天)",
                                            "合                       计", "备         注", "制单人："});
    Label1->move(left + (right - left - Label1->width()) / 2, 6);
    const int row1 = 40, row2 = 66, row3 = 92, h = 20;
    PlaceDateAndNumber(fixed, left + 250, row1, right);
    fixed[4]->move(left, row2 + 3);
    edtbm->move(left + fixed[4]->width() + 4, row2);
    fixed[5]->move(edtbm->x() + edtbm->width() + 16, row2 + 3);
    edtckmc->move(fixed[5]->x() + fixed[5]->width() + 4, row2);
    fixed[6]->move(edtckmc->x() + edtckmc->width() + 16, row2 + 3);
    // The clerk field takes what is left of the row but never less than 80. If its caption ends 50
    // short of the right edge, 46 would remain and 80 is used.
    edtywy->setGeometry(fixed[6]->x() + fixed[6]->width() + 4, row2, qMax(80, right - fixed[6]->x() - fixed[6]->width() - 4), h);
    fixed[7]->move(left, row3 + 3);
    edtgys->move(left + fixed[7]->width() + 4, row3);
    // Placed from the right edge backwards, field first, since the caption's place depends on the
    // field's.
    edtdhzq->move(right - edtdhzq->width(), row3);
    fixed[8]->move(edtdhzq->x() - fixed[8]->width() - 4, row3 + 3);
    // From here down each row hangs on the one above. The grid starts at 92 + 20 + 8 = 120; with a
    // grid 200 high the totals stand at 324, the remark at 350 and the foot at 378.
    const int gridTop = row3 + h + 8;
    sgdinput->move(left, gridTop);
    const int totals = gridTop + sgdinput->height() + 4;
    fixed[9]->move(left + 4, totals + 3);
    PlaceTotals(left, totals, {{pcQuantity, labslsum}, {pcAmount, labjesum}});
    const int remark = totals + 26;
    fixed[10]->move(left + 4, remark + 3);
    edtbz->setGeometry(left + fixed[10]->width() + 12, remark, right - left - fixed[10]->width() - 12, h);
    const int foot = remark + 28;
    fixed[11]->move(right - 200, foot);
    labzdr->setGeometry(right - 140, foot, 140, 16);
    labHint->setGeometry(left, foot, 420, 16);
}

void TfrmIndentInput::resizeEvent(QResizeEvent *event)
{
    // The base class handles the event first; the places are then worked out from the sizes it
    // leaves.
    TPurchaseEntryWindow::resizeEvent(event);
    layoutPanel();
}

void TfrmIndentInput::FormActivate()
{
    // Only the first activation sets the focus, so returning from another window leaves the
    // operator in the field he was working in.
    if (m_activated)
        return;
    m_activated = true;
    // On the server the proposed number is the desktop's counter: its first number is the cue
    // to set a range of the desktop's own.
    if (StationNumberNotice(PurchaseKindInfo(pkIndent).counter)) {
        edtdjh->setFocus();
        return;
    }
    edtbm->setFocus();
}

void TfrmIndentInput::FormClose()
{
    TPurchaseEntryWindow::FormClose();
    FKitData.reset();
    // Cleared at closing and not left to the destructor, so a menu command given in between does
    // not find the closed window.
    if (frmIndentInput == this)
        frmIndentInput = nullptr;
}

void TfrmIndentInput::RefreshTotals()
{
    double quantity = 0, amount = 0;
    // Row 0 holds the column titles. The sums come from the cell texts, not from FLines, so they
    // match what is shown; an empty or unreadable cell counts as 0, and "10", "" and "2.5" make
    // 12.5.
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        quantity += Cell(pcQuantity, r).trimmed().toDouble();
        amount += Cell(pcAmount, r).trimmed().toDouble();
    }
    labslsum->setText(FormatDecimal(TDecimalKind::Quantity, quantity));
    labjesum->setText(FormatDecimal(TDecimalKind::Amount, amount));
    FitTotals();
}

void TfrmIndentInput::UpdateCellHint()
{
    QString hint;
    if (FCurCol == pcUnit)
        hint = QStringLiteral("提示：按空格键选择计量单位！");
    else if (FCurRow >= 1 && FCurRow <= LineCount())
        hint = QStringLiteral("计划成本 = ") + PlainNumber(FLines.GetItem(FCurRow - 1)->f_jhcb);
    labHint->setText(hint);
    // Shown only while the cell editor has the focus, so the hint goes away when the operator is
    // in the head.
    labHint->setVisible(!hint.isEmpty() && edtCELLS->hasFocus());
}

bool TfrmIndentInput::checkHead()
{
    // All the empty fields are refused first, in order, before the database is asked about any
    // code. The delivery period and the remark may stay empty.
    if (edtdjh->text().trimmed().isEmpty())
        return RefuseHead(edtdjh, "单据号不能为空", true);
    if (edtbm->text().trimmed().isEmpty())
        return RefuseHead(edtbm, "进货部门不能为空！", true);
    if (edtckmc->text().trimmed().isEmpty())
        return RefuseHead(edtckmc, "仓库名称不能为空！", true);
    if (edtywy->text().trimmed().isEmpty())
        return RefuseHead(edtywy, "材料员不能为空！", true);
    if (edtgys->text().trimmed().isEmpty())
        return RefuseHead(edtgys, "供应商不能为空！", true);
    // The code was stored by a lookup or a load, but the name can be typed over afterwards; the
    // pair is compared so that a bill is not saved under a code that differs from the name shown.
    if (!CheckDepartmentCodeName(MainConnection(), FDeptCode, edtbm->text()))
        return RefuseHead(edtbm, "部门编码和部门名称不一致，请重新录入", false);
    if (!CheckStoreRoomCodeName(MainConnection(), FStoreCode, edtckmc->text()))
        return RefuseHead(edtckmc, "仓库编码和仓库名称不一致，请重新录入", false);
    if (!CheckMaterialManCodeName(MainConnection(), FClerkCode, edtywy->text()))
        return RefuseHead(edtywy, "业务员编码和业务员名称不一致，请重新录入", false);
    if (!CheckSupplierCodeName(MainConnection(), FSupplierCode, edtgys->text()))
        return RefuseHead(edtgys, "供应商编码和供应商名称不一致，请重新录入", false);
    return true;
}

bool TfrmIndentInput::ConfirmSaveIndentBill()
{
    if (!ReadyToSave([this] { return checkHead(); }))
        return false;
    // An empty field reads as 0, which makes the due date equal to the order date; 10 puts it ten
    // days later.
    const int days = edtdhzq->text().trimmed().toInt();
    const QString date = BillDate();
    // The stored order has no separate head, so these values are repeated in every line.
    for (int i = 0; i < LineCount(); ++i) {
        TInStoreRecord &l = *FLines.GetItem(i);
        l.f_ddrq = date;
        l.f_dhrq = AddDaysToDateText(date, days);
        // The operator's own store room takes precedence over whatever code the window holds.
        l.f_ckbm = FOperatorStore.isEmpty() ? FStoreCode : FOperatorStore;
    }
    // When the save does not succeed the window keeps its contents and its number, so the operator
    // can correct and try again.
    if (!ShowSaveResult(SaveIndentBill(MainConnection(), FLines, EditState())))
        return false;
    if (!FKeep)
        ClearIndentBill();
    return true;
}

void TfrmIndentInput::ClearIndentBill()
{
    // Read before anything is cleared, because it decides further down whether the station counter
    // is moved.
    const bool editing = FEditMode;
    // A store room chosen for the last bill would otherwise be put back into the field by the next
    // CommitLookups.
    FStoreInfo = TCangKuInfo();
    // A bound operator's store room holds for every bill, so its name and code survive the
    // clearing.
    if (FOperatorStore.isEmpty()) {
        edtckmc->clear();
        FStoreCode.clear();
    }
    ClearCommon({edtbm, edtywy, edtgys, edtdhzq, edtbz});
    QString notKept;
    // Takes the number still standing in the field, so edtdjh must not join the fields cleared
    // above.
    edtdjh->setText(AdvancePurchaseBillNumber(pkIndent, edtdjh->text(), editing, notKept));
    TellNotKept(notKept);
    edtbm->setFocus();
}

void TfrmIndentInput::btnmodClick()
{
    QString number;
    if (!AskBillToChange(pkIndent, QStringLiteral("采购订单"), QStringLiteral("采购单号："), QStringLiteral("_cgddmx"), &number))
        return;
    // The window is cleared before the load, so nothing from the earlier entry stays in the head
    // if no lines are found.
    ClearIndentBill();
    LoadIndentBill(number);
}

void TfrmIndentInput::LoadIndentBill(const QString &number)
{
    // Loaded into locals, so FLines is replaced only once the load has succeeded.
    TInStoreRecords lines;
    QByteArray stamp;
    if (!LoadIndentLines(MainConnection(), g_sCurPeriod, number, QString(), QString(), QString(), &lines, &stamp)) {
        ShowNothingLoaded();
        return;
    }
    FLines = lines;
    // The head is read from the first line, as every line repeats it; a successful load must
    // therefore bring at least one line.
    const TInStoreRecord &first = *FLines.GetItem(0);
    edtdjrq->setText(FormatYMDText(first.f_ddrq, QStringLiteral(".")));
    FDeptCode = first.f_bmbm;
    edtbm->setText(first.f_bmmc);
    // For a bound operator the field keeps showing his own store room, not the one stored in the
    // bill.
    if (FOperatorStore.isEmpty()) {
        FStoreCode = first.f_ckbm;
        edtckmc->setText(first.f_ckmc);
    }
    FClerkCode = first.f_ywybm;
    edtywy->setText(first.f_clymc);
    TakeSupplierOf(first);
    edtgys->setText(first.f_gysmc);
    edtbz->setText(first.f_bz);
    // The reverse of the sum made at saving: a due date 15 days after the order shows "15", and
    // the same day shows an empty field, which is saved as 0 days again.
    const int days = DaysBetweenDates(first.f_dhrq, first.f_ddrq);
    edtdhzq->setText(days > 0 ? QString::number(days) : QString());
    // The stamp must come from the same load as the lines, since it stands for the version of the
    // bill that is now on the screen.
    ShowLoadedBill(number, stamp, first.f_czymc, OrderRowTexts);
}

void TfrmIndentInput::btnsetClick()
{
    // Tests the codes and not the names, so a name typed without a lookup does not count as filled
    // in.
    if (FDeptCode.isEmpty() || FStoreCode.isEmpty() || FClerkCode.isEmpty() || FSupplierCode.isEmpty()) {
        mv::messageBox(QStringLiteral("请将部门，仓库，材料员及供应商信息录入完整，否则不能进行套件录入！"), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    // The data set is filled through AskKit and read by addKitLines, so it must live until both
    // are done; it is let go at the end.
    FKitData = std::make_unique<TDataSet>(&MainConnection());
    double kits = 0;
    if (AskKit(this, FKitData.get(), &kits))
        addKitLines(kits);
    FKitData.reset();
}

void TfrmIndentInput::addKitLines(double kits)
{
    TDataSet &kit = *FKitData;
    if (!kit.active())
        return;
    // Counts the added lines to find the first row to draw: with 3 lines typed and 2 from the kit,
    // 5 - 2 + 1 = 4.
    int kitLines = 0;
    for (kit.first(); !kit.eof(); kit.next()) {
        ++kitLines;
        TInStoreRecord *l = FLines.Add();
        l->f_clbm = kit.text(QStringLiteral("f_clbm"));
        l->f_clmc = kit.text(QStringLiteral("f_clmc"));
        l->f_ggxh = kit.text(QStringLiteral("f_ggxh"));
        l->f_clsl = kit.value(QStringLiteral("f_clsl")).toDouble();
        l->f_clhh = kit.text(QStringLiteral("f_clhh"));
        l->f_clcd = kit.text(QStringLiteral("f_clcd"));
        l->f_cltm = kit.text(QStringLiteral("f_cltm"));
        l->f_jldw1 = kit.text(QStringLiteral("f_jldw1"));
        l->f_jldw2 = kit.text(QStringLiteral("f_jldw2"));
        l->f_jldw3 = kit.text(QStringLiteral("f_jldw3"));
        l->f_dwbl2 = kit.value(QStringLiteral("f_dwbl2")).toDouble();
        l->f_dwbl3 = kit.value(QStringLiteral("f_dwbl3")).toDouble();
        // The quantity for one kit times the number of kits, rounded to the decimals for
        // quantities: 2.5 for 4 kits gives 10.
        l->f_bzsl = RoundTo(kit.value(QStringLiteral("f_bzsl")).toDouble() * kits, TDecimalKind::Quantity);
        // Both quantities are equal because the line starts in its first unit, set just below
        // through f_dwxh and f_jldw; changing one of these means changing the others.
        l->f_sl = l->f_bzsl;
        l->f_dwxh = 1;
        l->f_jldw = l->f_jldw1;
        l->f_scbz = QStringLiteral(MV_ROW_LIVE);
    }
    // The lines typed before keep what their cells show; the kit's come after them.
    ShowLines(OrderRowTexts, LineCount() - kitLines + 1);
    // Scrolls to the last six rows: with 20 rows the top one is 14, and rows 14 to 19 are in view.
    if (LineCount() > 6)
        sgdinput->SetTopRow(sgdinput->RowCount() - 6);
    // The cell editor goes to the last line added, in the name column.
    FCurRow = LineCount();
    FCurCol = pcName;
    PlaceCellEditor();
}

void TfrmIndentInput::printOrder(bool toPrinter)
{
    // Saving, printing and clearing are handed over as three separate steps, because the print
    // data is read from the window after the save and clearing must come last.
    PrintAfterSave(
        toPrinter, [this] { return ConfirmSaveIndentBill(); },
        [this, toPrinter] {
            // Filled by position, so the order must follow the members of TIndentPrintHead.
            const TIndentPrintHead head{edtdjh->text(),
                                        labnian->text(),
                                        labyue->text(),
                                        labri->text(),
                                        g_sOperatorCode,
                                        labzdr->text(),
                                        edtbm->text(),
                                        edtywy->text(),
                                        edtckmc->text(),
                                        edtbz->text(),
                                        edtdhzq->text(),
                                        labjesum->text(),
                                        PrintSupplierOf(FSupplierInfo)};
            PrintBill(toPrinter, BuildIndentHeadGrid(head, FLines), BuildIndentLineGrid(FLines), QStringLiteral("采购订单"));
        },
        [this] { ClearIndentBill(); });
}

bool TfrmIndentInput::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    if (e == edtdhzq) {
        // Whole days only.
        const QString typed = event->text();
        // Gives true for a printable character that is not a digit, such as "-", and false for
        // "7". Keys without printable text, such as the arrows, also give false and keep working.
        return !typed.isEmpty() && typed[0].isPrint() && !typed[0].isDigit();
    }
    return TPurchaseEntryWindow::HeadKeyPress(e, event);
}

void TfrmIndentInput::CommitLookups()
{
    TPurchaseEntryWindow::CommitLookups();
    // An empty code means nothing was chosen, so the field and FStoreCode stay as they are. The
    // second test keeps a bound operator's store room from being replaced.
    if (!FStoreInfo.f_ckbm.isEmpty() && FOperatorStore.isEmpty()) {
        edtckmc->setText(FStoreInfo.f_ckmc);
        FStoreCode = FStoreInfo.f_ckbm;
    }
}
