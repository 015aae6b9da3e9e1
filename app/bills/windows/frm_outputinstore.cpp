/*
 * Enters bills that issue material from a store room to a department, on top of the shared stock
 * bill window. Head lookups fill info structures, and CommitLookups turns them into the codes that
 * are saved and the names shown. Lines live in FBill->Records and are typed, or added from a kit;
 * Calc costs the kit lines and judges the value of typed prices and amounts. An empty batch cell
 * opens a list of the batches in stock. Before the save come the head check, the stock and value
 * check, and, once the head is copied into the lines, the check on negative quantities.
 */
#include "frm_outputinstore.h"

#include "RowFlag.h"
#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_BillLineFill.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_DecimalKind.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_StockBillData.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <utility>

// Set by the constructor, and emptied on close or destruction if it still points to the window
// concerned.
QPointer<Tfrmoutputinstore> frmoutputinstore;

namespace {

// The values are matched to the structure's fields by position, so their order counts. f_ckbm is
// the name the line records use for the store room.
TStockBillKind outStoreKind()
{
    return {QStringLiteral("领料单录入"), QStringLiteral("ckd"),          QStringLiteral("材料领料单"), bnOutStore, QStringLiteral("_clck"),
            QStringLiteral("f_ckbm"),     QStringLiteral("领料单单据号"), QStringLiteral("领料单"),     slOutStore};
}

} // namespace

Tfrmoutputinstore::Tfrmoutputinstore(QWidget *parent) : TStockBillWindow(parent, outStoreKind())
{
    setObjectName(QStringLiteral("frmoutputinstore"));
    frmoutputinstore = this;
    FBill = std::make_unique<ToutStoreClass>();
    // Column numbers count from 0 in the order of the list given to BuildCommon below: position is
    // its fourth entry, amount its eighth. Both must be changed together.
    Cols.position = 3;
    Cols.batch = 4;
    Cols.quantity = 5;
    Cols.price = 6;
    Cols.amount = 7;
    BuildCommon({{QStringLiteral("材料名称"), 172, Qt::AlignLeft},
                 {QStringLiteral("规格型号"), 62, Qt::AlignLeft},
                 {QStringLiteral("计量单位"), 53, Qt::AlignHCenter},
                 {QStringLiteral("仓位"), 62, Qt::AlignLeft},
                 {QStringLiteral("批次"), 59, Qt::AlignLeft},
                 {QStringLiteral("数量"), 88, Qt::AlignRight},
                 {QStringLiteral("单价"), 85, Qt::AlignRight},
                 {QStringLiteral("金额"), 116, Qt::AlignRight}});
    btnSet = AddToolButton(
        QStringLiteral("套件"), "btnSet", QString(), [this] { btnSetClick(); }, true);

    edtlybm = AddEdit("edtlybm");
    edtssxm = AddEdit("edtssxm");
    edtckmc = AddEdit("edtckmc");
    edtcly = AddEdit("edtcly");
    edtcklx = AddEdit("edtcklx");
    AddHeadRow({{QStringLiteral("领料部门"), edtlybm, 0}, {QStringLiteral("所属项目"), edtssxm, 0}});
    AddHeadRow({{QStringLiteral("仓库名称"), edtckmc, 0}, {QStringLiteral("材料员"), edtcly, 0}});
    AddHeadRow({{QStringLiteral("出库类型"), edtcklx, 200}});
    // Created empty and filled by LoadOutTypes, which needs the list to exist.
    lstcklx = AddTypeList(edtcklx, {});
    LoadOutTypes();
    // A child of panparent and not of the grid, so ShowBatchList can lay it over the cells in the
    // panel's coordinates. The event filter gives it its Enter, Escape and focus handling.
    lbxBatch = new QListWidget(panparent);
    lbxBatch->setObjectName(QStringLiteral("lbxBatch"));
    lbxBatch->hide();
    lbxBatch->installEventFilter(this);
    connect(lbxBatch, &QListWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { takeBatch(); }, this); });

    // Makes the Enter action of a head field. The edit is captured by value, so the action stays
    // valid after the constructor returns.
    auto lookup = [this](QLineEdit *e) { return [this, e] { lookupHead(e); }; };
    AddHeadField({edtdjh, nullptr, nullptr, edtlybm, nullptr});
    AddHeadField({edtlybm, edtdjh, edtdjh, edtssxm, lookup(edtlybm)});
    AddHeadField({edtssxm, edtlybm, edtlybm, edtckmc, lookup(edtssxm)});
    AddHeadField({edtckmc, edtssxm, edtssxm, edtcly, lookup(edtckmc)});
    AddHeadField({edtcly, edtckmc, edtckmc, edtcklx, lookup(edtcly)});
    // The type is settled against the list already loaded, not through a lookup, and leads on into
    // the grid.
    AddHeadField({edtcklx, edtcly, edtcly, sgdinput, [this] { SettleTypeEdit(edtcklx, FOutTypeCodes); }});
    AddHeadField({edtbz, nullptr, nullptr, nullptr, [] {}});
    SetCellEditorPrevious(edtcklx);
    FinishStockSetup();
}

Tfrmoutputinstore::~Tfrmoutputinstore()
{
    // A newer window may have taken the pointer over, and its entry must survive the end of the
    // older one.
    if (frmoutputinstore == this)
        frmoutputinstore = nullptr;
}

void Tfrmoutputinstore::FormClose()
{
    TStockBillWindow::FormClose();
    // The kit data is given up at the close, without waiting for the window to be destroyed.
    FKitData.reset();
    if (frmoutputinstore == this)
        frmoutputinstore = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Lines

TStockLineRef Tfrmoutputinstore::LineRef(int index)
{
    // The index counts from 0 and is not tested here, so it must be below CountLines().
    return StockLineRef(*FBill->Records.GetItem(index));
}

int Tfrmoutputinstore::CountLines() const
{
    return FBill ? FBill->Records.GetCount() : 0;
}

void Tfrmoutputinstore::AppendLine()
{
    FBill->Records.Add();
}

void Tfrmoutputinstore::InsertLineAt(int index)
{
    FBill->Records.Insert(index);
}

void Tfrmoutputinstore::RemoveLineAt(int index)
{
    FBill->Records.Delete(index);
}

void Tfrmoutputinstore::ClearLines()
{
    FBill->Records.Clear();
}

void Tfrmoutputinstore::SetLinePosition(int row, const QString &position)
{
    // Grid rows count from 1 and records from 0, so row 3 is record 2. A row without a record,
    // such as the empty one below the last line, is passed over.
    if (row >= 1 && row <= CountLines())
        FBill->Records.GetItem(row - 1)->f_cwbm = position;
}

void Tfrmoutputinstore::ShowLineExtras(int row)
{
    // Expects a row that has a record; unlike SetLinePosition it makes no test.
    SetCell(Cols.position, row, FBill->Records.GetItem(row - 1)->f_cwbm);
}

// ---------------------------------------------------------------------------------------------
// Head

void Tfrmoutputinstore::LoadOutTypes()
{
    // The list and FOutTypeCodes run in parallel: entry n of one belongs to entry n of the other.
    // Both are cleared and filled together, since TypePicked goes from the row to the code by that
    // number alone.
    lstcklx->clear();
    FOutTypeCodes.clear();
    // The types come from the table of the current period, as it is when the window is built.
    FLookupData->open(QStringLiteral("select f_cklxbm,f_cklxmc from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_cklxda"))
                      + QStringLiteral(" order by f_cklxbm"));
    for (FLookupData->first(); !FLookupData->eof(); FLookupData->next()) {
        lstcklx->addItem(FLookupData->value(QStringLiteral("f_cklxmc")).toString());
        FOutTypeCodes.append(FLookupData->value(QStringLiteral("f_cklxbm")).toInt());
    }
    FLookupData->close();
}

void Tfrmoutputinstore::TypePicked(QListWidget *, int row)
{
    // The row may be -1 when a list has no current entry, and then text and code stay as they are.
    if (row < 0 || row >= FOutTypeCodes.size())
        return;
    edtcklx->setText(lstcklx->item(row)->text());
    FOutTypeCode = FOutTypeCodes[row];
}

void Tfrmoutputinstore::lookupHead(QLineEdit *e)
{
    // Places the lookup directly under the edit it belongs to.
    const int x = e->x(), y = e->y() + e->height();
    TDataSet *ds = FLookupData.get();
    // Kept as typed before the lookup, because CommitLookups may replace the edit's text before
    // the test on the project below.
    const QString text = e->text().trimmed();
    if (e == edtlybm) {
        FLink->LookupDepartment(0, text, ds, panparent, x, y, 120, 120, FDeptInfo, edtlybm, edtssxm, clInfoBk);
    } else if (e == edtssxm) {
        FLink->LookupProject(0, text, ds, panparent, x, y, 120, 120, FProjectInfo, edtssxm, FOperatorStore.isEmpty() ? edtckmc : edtcly,
                             clInfoBk);
    } else if (e == edtckmc) {
        // A store room fixed for the operator is passed over without a lookup.
        if (!FOperatorStore.isEmpty()) {
            edtcly->setFocus();
            return;
        }
        FLink->LookupStoreRoom(0, text, ds, panparent, x, y, 120, 120, FStoreInfo, edtckmc, edtcly, clInfoBk);
    } else if (e == edtcly) {
        // The list is narrowed by department. A loaded bill sets FDeptCode without filling
        // FDeptInfo, so the code serves when nothing has been picked.
        FLink->LookupMaterialMan(0, text, ds, panparent, x, y, 120, 120, FMaterialManInfo, edtcly, edtcklx,
                                 FDeptInfo.f_bmbm.isEmpty() ? FDeptCode : FDeptInfo.f_bmbm, clInfoBk);
    }
    // The focus test in the project's case keeps the cursor where it is if it has already left the
    // field.
    AfterLookup([this, e, text] {
        CommitLookups();
        // The project may stay empty: with none typed and none to list, Enter goes on.
        if (e == edtssxm && text.isEmpty() && FProjectInfo.f_xmbm.isEmpty() && edtssxm->hasFocus())
            (FOperatorStore.isEmpty() ? edtckmc : edtcly)->setFocus();
    });
}

void Tfrmoutputinstore::CommitLookups()
{
    // An empty info means nothing was picked, so the code and name already there stay. All four
    // are gone through after any lookup, and repeating an earlier pick changes nothing.
    if (!FDeptInfo.f_bmbm.isEmpty()) {
        FDeptCode = FDeptInfo.f_bmbm;
        edtlybm->setText(FDeptInfo.f_bmmc);
    }
    if (!FProjectInfo.f_xmbm.isEmpty()) {
        FProjectCode = FProjectInfo.f_xmbm;
        edtssxm->setText(FProjectInfo.f_xmmc);
    }
    if (!FStoreInfo.f_ckbm.isEmpty()) {
        FStoreCode = FStoreInfo.f_ckbm;
        edtckmc->setText(FStoreInfo.f_ckmc);
    }
    if (!FMaterialManInfo.f_clybm.isEmpty()) {
        FMaterialManCode = FMaterialManInfo.f_clybm;
        edtcly->setText(FMaterialManInfo.f_clymc);
    }
}

bool Tfrmoutputinstore::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    if (e == edtcly) {
        // The material men are those of the department.
        if (FDeptCode.isEmpty()) {
            // Without a department any key in this field is refused and the cursor sent to the
            // department, since the lookup would have nothing to narrow by.
            ShowError(QStringLiteral("领料部门不能为空。"));
            edtlybm->setFocus();
            return true;
        }
        // Left and Right change the field here instead of moving the caret in the text.
        if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
            (event->key() == Qt::Key_Left ? edtckmc : edtcklx)->setFocus();
            return true;
        }
    }
    return TStockBillWindow::HeadKeyPress(e, event);
}

QWidget *Tfrmoutputinstore::EditAboveGrid() const
{
    return edtcklx;
}

QWidget *Tfrmoutputinstore::EditBelowGrid() const
{
    return edtbz;
}

QWidget *Tfrmoutputinstore::FirstHeadEdit() const
{
    return edtlybm;
}

QString Tfrmoutputinstore::StockStore() const
{
    // The bill draws on a single store room; positions belong to the lines, in f_cwbm.
    return FStoreCode;
}

QLineEdit *Tfrmoutputinstore::StockStoreEdit() const
{
    return edtckmc;
}

void Tfrmoutputinstore::TakeOperatorStore(const QString &code, const QString &name)
{
    // The code is set directly, without FStoreInfo, so CommitLookups has nothing to overwrite it
    // with.
    FStoreCode = code;
    edtckmc->setText(name);
    edtckmc->setReadOnly(true);
}

void Tfrmoutputinstore::ClearHead()
{
    // The infos must be emptied along with the codes, or the next CommitLookups would bring the
    // old picks back.
    FDeptInfo = TBuMenInfo();
    FProjectInfo = TXMInfo();
    FStoreInfo = TCangKuInfo();
    FMaterialManInfo = TCaiLiaoYuanInfo();
    FDeptCode.clear();
    FMaterialManCode.clear();
    FProjectCode.clear();
    // A store room fixed by TakeOperatorStore outlives the clearing, as its edit is read-only and
    // could not be filled again by hand.
    if (FOperatorStore.isEmpty()) {
        FStoreCode.clear();
        edtckmc->clear();
    }
    for (QLineEdit *e : {edtcly, edtcklx, edtlybm, edtssxm})
        e->clear();
    FOutTypeCode = 0;
}

// ---------------------------------------------------------------------------------------------
// Batches

void Tfrmoutputinstore::BatchEnter()
{
    // Remembered because the current row may change while the notice below is open; the cursor is
    // put back on this row afterwards.
    const int row = FCurRow;
    const TStockLineRef l = LineOfRow(row);
    // An empty cell on a line opens the batch list and leaves the cursor to it. With no batches to
    // list, Enter goes on and the batch stays empty. A filled cell is tested for expiry, provided
    // material and store are known.
    if (edtCELLS->text().trimmed().isEmpty()) {
        if (l.line && ShowBatchList())
            return;
    } else if (l.line && !l.line->f_clbm.isEmpty() && !FStoreCode.isEmpty()
               && IsBatchExpired(MainConnection(), FStoreCode, l.line->f_clbm, FBill->Records.GetItem(row - 1)->f_cwbm,
                                 edtCELLS->text().trimmed(), GetCurrentDateTime(MainConnection()).date())) {
        // Only a notice: an expired batch may still be issued.
        ShowNotice(QStringLiteral("该材料已过期,你想领用吗？"));
        // The window can be closed while the notice stands, and its editor must not be touched
        // after that.
        if (IsClosed())
            return;
    }
    FCurRow = row;
    FCurCol = ColumnAfterBatch();
    PlaceCellEditor();
}

bool Tfrmoutputinstore::ShowBatchList()
{
    // The current row must have a record; BatchEnter has tested that before calling.
    const ToutStoreRecord &l = *FBill->Records.GetItem(FCurRow - 1);
    const QStringList batches = GetStoreBatches(MainConnection(), FStoreCode, l.f_clbm, l.f_cwbm, g_bUsePosition);
    // False tells BatchEnter that no list was opened, so it moves on itself.
    if (batches.isEmpty())
        return false;
    lbxBatch->clear();
    lbxBatch->addItems(batches);
    // The list drops down under the quantity cell, leaving the batch cell in view. The cell
    // rectangle is relative to the grid's viewport, so the viewport's origin in the panel is
    // added: a cell at 400 in a viewport that starts at 10 puts the list at 410.
    const QRect cell = sgdinput->CellRect(Cols.quantity, FCurRow);
    const QPoint origin = sgdinput->viewport()->mapTo(panparent, QPoint(0, 0));
    lbxBatch->setGeometry(cell.left() + origin.x(), cell.bottom() + origin.y() + 1, sgdinput->ColWidths(Cols.quantity), 50);
    lbxBatch->show();
    lbxBatch->raise();
    // The list must have the focus for Enter and Escape to reach the event filter, and for the
    // loss of focus to close it. With the first entry current, Enter takes it straight away.
    lbxBatch->setFocus();
    lbxBatch->setCurrentRow(0);
    return true;
}

void Tfrmoutputinstore::takeBatch()
{
    QListWidgetItem *item = lbxBatch->currentItem();
    lbxBatch->hide();
    if (item) {
        // The cell must be filled before BatchEnter runs: an empty one would open the list again
        // instead of testing the batch and moving on.
        SetCell(Cols.batch, FCurRow, item->text());
        // The batch goes through the editor, whose rule stores it; then the pick goes on as
        // Enter in a filled batch cell does, so the quantity typed next lands in its cell and
        // not behind the batch.
        PlaceCellEditor();
        BatchEnter();
    } else {
        edtCELLS->setFocus();
    }
}

bool Tfrmoutputinstore::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbxBatch) {
        if (event->type() == QEvent::KeyPress) {
            // Both Enter keys, main and keypad, take the batch. Returning true keeps the key from
            // the list widget itself.
            const int k = static_cast<QKeyEvent *>(event)->key();
            if (k == Qt::Key_Return || k == Qt::Key_Enter) {
                GuardedCall([this] { takeBatch(); }, this);
                return true;
            }
            if (k == Qt::Key_Escape) {
                // Escape closes the list without a pick and goes back to the cell editor, leaving
                // the batch cell as it was.
                lbxBatch->hide();
                edtCELLS->setFocus();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // A click elsewhere closes the list too. The event is not swallowed, so the widget
            // still does its own focus handling.
            lbxBatch->hide();
        }
        return false;
    }
    return TStockBillWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Kits

void Tfrmoutputinstore::btnSetClick()
{
    // Kit lines are costed as they are added, so the store room has to be known first.
    if (FStoreCode.isEmpty()) {
        ShowNotice(QStringLiteral("仓库不能为空，请先输入仓库名称!"));
        return;
    }
    // The dialog gets the data set and the kit count to work on, and AddKitLines as the step that
    // turns them into lines.
    RunKitDialog(FKitData, &FKitCount, [this] { AddKitLines(); });
}

void Tfrmoutputinstore::AddKitLines()
{
    auto real = [this](const char *f) { return FKitData->value(QString::fromLatin1(f)).toDouble(); };
    // Calc must be ready before the first ApplyQuantity in the loop.
    PrepareCalc();
    for (FKitData->first(); !FKitData->eof(); FKitData->next()) {
        ToutStoreRecord *l = FBill->Records.Add();
        // The record has just been added, so the line count is also its grid row. Row 0 holds the
        // titles: for row 8 the grid needs 9 rows, hence row + 1 below.
        const int row = LineCount();
        if (row >= sgdinput->RowCount())
            SetGridRows(row + 1);
        // Material, units and prices go into the record before the quantity, because the costing
        // reads the line.
        FillLineFromKitRow(*l, *FKitData);
        l->f_zhjj = real("f_zhjj");
        l->f_jhcb = real("f_jhcb");
        SetCell(Cols.spec, row, l->f_ggxh);
        SetCell(Cols.material, row, l->f_clmc);
        SetCell(Cols.unit, row, l->f_jldw);
        // Kit quantity times kit count, costed as a typed quantity is.
        TStockLineCells cells;
        // With 2.5 in a kit row and 4 kits, the quantity applied is 10. It is passed as formatted
        // text, so it carries the decimals of a quantity.
        Calc.ApplyQuantity(StockLineRef(*l), cells, FormatDecimal(DecimalKind::Quantity, real("f_bzsl") * FKitCount));
        SetCellsOfRow(row, cells);
    }
    // The totals are summed once after the loop, not for each line added.
    SumQuantities();
    SumAmounts();
    // The editor may stand on a row just filled and would otherwise still show the old text.
    ReloadCellEditor();
}

// ---------------------------------------------------------------------------------------------
// Tests and the save

bool Tfrmoutputinstore::CheckHead()
{
    struct Test {
        bool failed;
        const char *message;
        QLineEdit *focus;
    };
    // All four checks run while the array is built; the loop then reports the first that failed,
    // in the order of the head fields. Code and name are tested as a pair, because a name can be
    // retyped after a pick. The project is not tested, as it may stay empty.
    const Test tests[] = {
        {!CheckDepartmentCodeName(MainConnection(), FDeptCode, edtlybm->text()), "领料部门编码和名称为空或不一致", edtlybm},
        {!CheckStoreRoomCodeName(MainConnection(), FStoreCode, edtckmc->text()), "仓库编码和名称为空或不一致", edtckmc},
        {!CheckMaterialManCodeName(MainConnection(), FMaterialManCode, edtcly->text()), "材料员编码和名称为空或不一致", edtcly},
        {!CheckOutStyleCodeName(MainConnection(), FOutTypeCode, edtcklx->text()), "出库类型编码和名称为空或不一致", edtcklx},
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

bool Tfrmoutputinstore::CheckBeforeFill()
{
    PrepareCalc();
    const QList<TStockLineRef> lines = Lines();
    // Row 0 means nothing was refused. The calculation gives a line index from 0, or a negative
    // number for none, so index 2 becomes row 3.
    int row = 0, col = Cols.quantity;
    if (const int short_ = Calc.FirstLineBeyondStock(lines); short_ >= 0) {
        ShowNotice(NegativeStockRefusal());
        row = short_ + 1;
    } else {
        // What the lines take together, and the value they take with it, from the stock as
        // it stands now: told here, with the editor on the line, before the save checks it.
        for (int i = 0; i < lines.size() && row == 0; ++i) {
            // Reached when the quantities are covered by stock. The loop ends at the first
            // refusal, since row is then no longer 0.
            if (const std::optional<QString> refusal = Calc.ValueRefusal(lines[i])) {
                ShowNotice(*refusal);
                row = i + 1;
                // The cursor goes to the figure the operator can change: the price if prices may
                // be edited, otherwise the quantity.
                col = g_bEditOutPrice ? Cols.price : Cols.quantity;
            }
        }
    }
    if (row == 0)
        return true;
    // The notice may have outlived the window. The answer is false either way, so the save does
    // not go on.
    if (IsClosed())
        return false;
    FCurRow = row;
    FCurCol = col;
    PlaceCellEditor();
    return false;
}

bool Tfrmoutputinstore::TypedFigureStands()
{
    // Judges a typed price or amount before it is accepted. True lets the figure through, and so
    // does any cell this rule does not concern: other columns, rows without a record, or prices
    // that may not be edited.
    const int row = FCurRow;
    if (!g_bEditOutPrice || (FCurCol != Cols.price && FCurCol != Cols.amount) || row < 1 || row > LineCount())
        return true;
    // Only a figure typed is judged: a cell passed through holds what the window costed, and a
    // text that is no figure is not this rule's to refuse.
    const QString text = edtCELLS->text();
    if (CellUnchanged() || !ReadTypedFigure(text))
        return true;
    // The line as the figure makes it, in its place among the bill's other lines; the bill's
    // own line is left as it is until the figure stands.
    ToutStoreRecord line = *FBill->Records.GetItem(row - 1);
    const TStockLineRef l = StockLineRef(line);
    // A copy of the row's cell texts, so the trial calculation does not show in the grid.
    TStockLineCells cells = CellsOfRow(row);
    PrepareCalc();
    QList<TStockLineRef> lines = Lines();
    lines[row - 1] = l;
    // Calc gets the bill's lines by calling BillLines. For the trial it is handed the list with
    // the changed copy in place of the original, so the bill's other lines count as they are and
    // this one counts as typed.
    const auto keep = std::exchange(Calc.BillLines, [lines] { return lines; });
    // Puts the original function back on every way out, including the early return. The guard is
    // declared after the trial line and after keep, so it runs before either is destroyed.
    const auto restore = qScopeGuard([this, &keep] { Calc.BillLines = keep; });
    if (FCurCol == Cols.price)
        Calc.ApplyPrice(l, cells, text);
    else
        Calc.ApplyAmount(l, cells, text);
    const std::optional<QString> refusal = Calc.ValueRefusal(l);
    if (!refusal)
        return true;
    ShowNotice(*refusal);
    // Brings the cursor back to the cell, where the operator can correct the figure.
    ReturnToRefusedCell();
    return false;
}

void Tfrmoutputinstore::FillHeadFields(const QString &number, const QString &remark)
{
    // The bill has no separate head record: the head is repeated on each line. The position is not
    // among these fields, as it differs from line to line and is already there.
    for (int i = 0; i < FBill->Records.GetCount(); ++i) {
        ToutStoreRecord &l = *FBill->Records.GetItem(i);
        l.f_ckrq = BillDate();
        l.f_djh = number;
        l.f_bmbm = FDeptCode;
        l.f_ckbm = FStoreCode;
        l.f_cklxbm = FOutTypeCode;
        l.f_clybm = FMaterialManCode;
        l.f_xmbm = FProjectCode;
        l.f_zdrbm = g_sOperatorCode;
        l.f_bz = remark;
        l.f_scbz = QStringLiteral(MV_ROW_LIVE);
    }
}

bool Tfrmoutputinstore::CheckAfterFill()
{
    // The question about a negative cost follows, for every kind of stock bill alike.
    for (int i = 0; i < FBill->Records.GetCount(); ++i) {
        // The operator's right is looked up only when a line has a negative standard quantity. One
        // such line without the right stops the whole bill.
        if (FBill->Records.GetItem(i)->f_bzsl < 0 && !OperatorMayIssueNegative(MainConnection(), g_sOperatorCode)) {
            ShowNotice(NegativeIssueRefusal());
            return false;
        }
    }
    return true;
}

TServiceResult Tfrmoutputinstore::SaveLines(const TBillEditState &edit)
{
    // The head reaches the save through the records alone, so FillHeadFields must have run before.
    return SaveOutStoreBill(MainConnection(), FBill->Records, edit);
}

bool Tfrmoutputinstore::LoadLines(const QString &number, QByteArray *stamp)
{
    // Loaded into a local list first, so a failed load leaves the bill on screen as it was.
    // ClearBill comes before the new head is set, so that clearing cannot wipe it.
    ToutStoreRecords lines;
    if (!LoadBillForChange(MainConnection(), number, lines, stamp))
        return false;
    ClearBill();
    FBill->Records = lines;
    // The lines share one head, so the first stands for all; a successful load must bring at least
    // one line.
    const ToutStoreRecord &first = *lines.GetItem(0);
    FDeptCode = first.f_bmbm;
    FStoreCode = first.f_ckbm;
    FMaterialManCode = first.f_clybm;
    FOutTypeCode = first.f_cklxbm;
    FProjectCode = first.f_xmbm;
    // The date is text of the form yyyymmdd: 20231207 is shown as 2023, 12 and 07.
    labnian->setText(first.f_ckrq.mid(0, 4));
    labyue->setText(first.f_ckrq.mid(4, 2));
    labri->setText(first.f_ckrq.mid(6, 2));
    edtssxm->setText(first.f_xmmc);
    edtlybm->setText(first.f_bmmc);
    edtckmc->setText(first.f_ckmc);
    edtcly->setText(first.f_clymc);
    edtbz->setText(first.f_bz);
    edtcklx->setText(first.f_cklxmc);
    labzdr->setText(first.f_czymc);
    return true;
}

QStringList Tfrmoutputinstore::PrintHead()
{
    TOutStorePrintHead h;
    h.number = edtdjh->text();
    h.year = labnian->text();
    h.month = labyue->text();
    h.day = labri->text();
    h.materialManName = edtcly->text();
    h.operatorName = g_sOperatorName;
    h.departmentName = edtlybm->text();
    h.departmentCode = FDeptInfo.f_bmbm;
    h.typeName = edtcklx->text();
    h.storeCode = FStoreCode;
    h.storeName = edtckmc->text();
    // Taken from the label, so the totals must be up to date before printing.
    h.amountTotal = labjehj->text();
    h.remark = CleanRemark(edtbz->text(), TRemarkQuote::FullWidth);
    h.projectName = edtssxm->text();
    return OutStorePrintHead(h, FBill->Records);
}

QList<QStringList> Tfrmoutputinstore::PrintLines()
{
    // The printed lines are put together with the database connection at hand, while the head is
    // built from the window and the records.
    return OutStorePrintLines(MainConnection(), FBill->Records);
}
