// The bills of the opening stock window: the proposed number, the checks before a save, the
// save itself, loading a saved bill for a change, deleting it, and the spreadsheet import.
#include "frm_StockGoodsInit.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_SelectIndent.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_PublicUnit.h"
#include "fun_StockGoodsImport.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

// ---------------------------------------------------------------------------------------
// Bill numbers, save, change, delete

bool TfrmStockGoodsInit::ProposeBillNumber()
{
    // Filled by the proposal when there is something to report about keeping the number; it is
    // told before the number itself is shown.
    QString notKept;
    const QString number = ProposeOpeningBillNumber(MainConnection(), g_sCurPeriod, MainConnection().kind(), edtDjh->text(), notKept);
    TellNotKept(notKept);
    return ShowProposedNumber(number);
}

void TfrmStockGoodsInit::StoreLastBillNumber()
{
    TellNotKept(StoreLastOpeningBillNumber(BillNo));
}

// Compares each pair of rows once, stops at the first match and shows the message itself, so
// btnsaveClick only has to return.
bool TfrmStockGoodsInit::HasDuplicateLines()
{
    const bool batch = BatchMode();
    const bool positions = UsePositions();
    const mv::TextCase textCase = MainConnection().textCase();
    // Lines the save would count as one are one line here too.
    auto key = [&](int row) {
        // A position or batch the window does not use is keyed as empty text, so two rows of one
        // material that differ only in such a column are still duplicates. With positions in use,
        // the same material in A01 and A02 gives two different keys.
        return OpeningLineKey(Cell(colCode, row), positions ? Cell(colPosition, row) : QString(), batch ? Cell(colBatch, row) : QString(),
                              textCase);
    };
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        if (Cell(colCode, r).trimmed().isEmpty())
            return false;
        const QString mine = key(r);
        for (int other = r + 1; other < sgdinput->RowCount(); ++other) {
            if (key(other) == mine) {
                info(QStringLiteral("存在重复的输入，请检查！"));
                return true;
            }
        }
    }
    return false;
}

// Shows nothing itself; the caller gives the message. Rows without a material name are passed
// over, so blank rows between lines do not count as incomplete.
bool TfrmStockGoodsInit::HasIncompleteLines() const
{
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        if (!IsLine(r))
            continue;
        // CommitQuantity turns a typed 0 into an empty cell, so a line entered with quantity 0 is
        // reported here as incomplete. The unit is required only outside batch mode.
        QList<int> required{colQuantity, colPrice, colAmount};
        if (!BatchMode())
            required << colUnit;
        for (int c : required)
            if (Cell(c, r).trimmed().isEmpty())
                return true;
    }
    return false;
}

// Picks lines by the same IsLine test as HasIncompleteLines, so the rows written are the rows that
// were checked. Quantity, price and amount go out as the text of their cells, already rounded by
// the commit.
QList<TOpeningStockLine> TfrmStockGoodsInit::GridLines() const
{
    QList<TOpeningStockLine> lines;
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        if (!IsLine(r))
            continue;
        TOpeningStockLine line;
        line.openingDate = OpeningDate();
        // The store is the code picked for the whole window, not the name in its field, and is
        // repeated on each line together with the opening date and the operator.
        line.store = EntryStoreCode;
        line.position = Cell(colPosition, r);
        line.material = Cell(colCode, r);
        line.unit = Cell(colUnit, r);
        line.batch = Cell(colBatch, r);
        line.quantity = Cell(colQuantity, r);
        line.price = Cell(colPrice, r);
        line.amount = Cell(colAmount, r);
        line.inDate = DottedDateToCompact(Cell(colInDate, r));
        line.productionDate = DottedDateToCompact(Cell(colProductionDate, r));
        // An empty shelf life is written as "0"; ShowOpeningBill turns "0" back into an empty
        // cell, so the two must change together.
        line.shelfLife = Cell(colShelfLife, r).trimmed().isEmpty() ? QStringLiteral("0") : Cell(colShelfLife, r);
        line.maker = g_sOperatorCode;
        lines.append(line);
    }
    return lines;
}

bool TfrmStockGoodsInit::SaveOpeningStock()
{
    // The leading :: is needed, since the member of the same name would hide the free function.
    // For a called-up bill Loaded goes along, with its old number and the stamp of its rows, so
    // the save can tell that bill from a new one and notice that it changed meanwhile.
    const TServiceResult result = ::SaveOpeningStock(MainConnection(), g_sCurPeriod, BillNo, GridLines(), BatchMode(),
                                                     Editing ? &Loaded : nullptr);
    // A refusal is a plain notice, a database failure a warning box; both are shown here, so the
    // caller needs only the bool.
    if (result.status == TServiceResult::Refused)
        info(result.message);
    else if (result.status == TServiceResult::Failed)
        mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
    return result.ok();
}

void TfrmStockGoodsInit::btnsaveClick()
{
    // Must come first: a figure still in the editor is not in its cell yet, and the checks and
    // GridLines read only cells. A badly formed date ends the save here, after its own message.
    if (!CommitTypedCell())
        return;
    if (!CheckNumberTyped())
        return;
    // A name typed without picking it names no store room: the lines would have none.
    if (edtCkmc->text().isEmpty() || EntryStoreCode.trimmed().isEmpty()) {
        info(QStringLiteral("没有选择仓库，请选择！"));
        edtCkmc->setFocus();
        return;
    }
    if (!HasMaterialLines()) {
        info(QStringLiteral("没有选择材料，请选择！"));
        return;
    }
    if (HasDuplicateLines())
        return;
    if (HasIncompleteLines()) {
        info(QStringLiteral("有数据没有填写完整，请检查！"));
        return;
    }
    const bool saved = SaveOpeningStock();
    // Editing is read while the bill is still called up: a changed bill is no new number to
    // remember.
    if (!Editing)
        StoreLastBillNumber();
    // A save that failed or was refused keeps the called-up bill called up: saved again, it
    // still replaces that bill instead of meeting it as a number in use.
    if (!saved)
        return;
    SetCalledUp(false);
    Loaded = {};
    // The search starts from the number just used. If it finds none, the field keeps its text, and
    // BillNo is read back from the field so that both agree.
    const QString next = NextFreeOpeningBillNumber(MainConnection(), g_sCurPeriod, edtDjh->text().trimmed());
    edtDjh->setText(next.isEmpty() ? edtDjh->text() : next);
    BillNo = edtDjh->text().trimmed();
    ClearEntry();
    ForgetTyping();
}

void TfrmStockGoodsInit::btnUpdateClick()
{
    // The suffix is a global shared with other windows, so it is set only while the dialog runs
    // and put back before the answer is looked at; cancelling restores it too.
    const QString previous = g_sBillTableSuffix;
    g_sBillTableSuffix = QStringLiteral("_clkccsh");
    TfrmSelectIndent dialog(this);
    dialog.setWindowTitle(QStringLiteral("输入单据号"));
    dialog.Label1->setText(QStringLiteral("单据号"));
    const int answer = mv::execDialog(&dialog);
    g_sBillTableSuffix = previous;
    if (answer != QDialog::Accepted)
        return;
    const QString number = dialog.EdtDjh->text().trimmed();
    if (number.isEmpty()) {
        SetCalledUp(false);
        return;
    }
    // BillNo takes the number only once its rows were found; a number without rows leaves no bill
    // called up.
    if (LoadOpeningBill(number)) {
        BillNo = number;
        SetCalledUp(true);
    } else {
        SetCalledUp(false);
        Loaded = {};
    }
}

// Reads the rows before touching the grid, so an unknown number gives a message and leaves the
// typed lines standing. BillSet stays open on success, because ShowOpeningBill reads from it.
bool TfrmStockGoodsInit::LoadOpeningBill(const QString &number)
{
    const QByteArray stamp = OpenOpeningBillRows(MainConnection(), BillSet.get(), g_sCurPeriod, number);
    if (BillSet->isEmpty()) {
        BillSet->close();
        info(QStringLiteral("没有单据号") + number + QStringLiteral("的明细数据，请检查"));
        return false;
    }
    Loaded = {number, stamp};
    // Clearing comes before showing: ShowOpeningBill overwrites only as many rows as the bill has,
    // and ClearEntry would put the bound store's name over the bill's.
    ClearEntry();
    ShowOpeningBill();
    return true;
}

QString TfrmStockGoodsInit::GetMaterialSpec(const QString &code)
{
    return MaterialSizeModel(MainConnection(), g_sCurPeriod, code);
}

// Expects BillSet open with at least one row, which LoadOpeningBill has checked. Store, date,
// operator and number are taken from the first row, the lines from all of them.
void TfrmStockGoodsInit::ShowOpeningBill()
{
    TDataSet &s = *BillSet;
    s.first();
    EntryStoreName = s.text(QStringLiteral("f_ckmc"));
    EntryStoreCode = s.text(QStringLiteral("f_ckbm"));
    edtCkmc->setText(EntryStoreName);
    ShowDate(s.text(QStringLiteral("f_cshrq")));
    labZdr->setText(s.text(QStringLiteral("f_czymc")));
    edtDjh->setText(s.text(QStringLiteral("f_djh")));
    const bool batch = BatchMode();
    int row = 1;
    for (; !s.eof(); s.next(), ++row) {
        // SetCell ignores a row beyond the grid, so the grid must grow first. Row 0 is the
        // heading: the thirteenth line is row 13 and brings the count to 14, where the amount
        // column gives up 18 pixels for the scroll bar.
        if (row >= sgdinput->RowCount()) {
            sgdinput->SetRowCount(row + 1);
            if (sgdinput->RowCount() == 14)
                ChangeColWidth(colAmount, -18);
        }
        SetCell(colPosition, row, s.text(QStringLiteral("f_cwbm")));
        // The spec is looked up by material code for the current period, not read from the bill's
        // row.
        SetCell(colSpec, row, GetMaterialSpec(s.text(QStringLiteral("f_clbm"))));
        SetCell(colCode, row, s.text(QStringLiteral("f_clbm")));
        SetCell(colName, row, s.text(QStringLiteral("f_clmc")));
        SetCell(colUnit, row, s.text(QStringLiteral("f_jldw")));
        // Outside batch mode these cells stay empty, as ClearEntry left them.
        if (batch) {
            SetCell(colBatch, row, s.text(QStringLiteral("f_pc")));
            SetCell(colInDate, row, CompactDateToDotted(s.text(QStringLiteral("f_rkrq"))));
            SetCell(colProductionDate, row, CompactDateToDotted(s.text(QStringLiteral("f_scrq"))));
            const QString shelf = s.text(QStringLiteral("f_bzq"));
            SetCell(colShelfLife, row, shelf.trimmed() == QLatin1String("0") ? QString() : shelf);
        }
        SetCell(colQuantity, row, FormatDecimal(DecimalKind::Quantity, s.value(QStringLiteral("f_sl")).toDouble()));
        SetCell(colPrice, row, FormatDecimal(DecimalKind::Price, s.value(QStringLiteral("f_dj")).toDouble()));
        SetCell(colAmount, row, FormatDecimal(DecimalKind::Amount, s.value(QStringLiteral("f_je")).toDouble()));
    }
    s.first();
    RefreshTotals();
    CurCol = 0;
    CurRow = 1;
    // The editor must forget its former cell first; otherwise PlaceCellEditor could take its old
    // text for typing in progress and keep it over the loaded line.
    ForgetLaidCell();
    PlaceCellEditor();
}

void TfrmStockGoodsInit::btnDeleteBillClick()
{
    // Both lambdas read Loaded when they are called, one for the current stamp to hold against the
    // loaded one, the other for the delete, so Loaded may be emptied only afterwards. If the
    // delete does not go through, bill and lines stay as they are.
    if (DeleteCalledUpBill(
            edtDjh->text().trimmed(), Loaded.stamp, [this] { return OpeningStockStamp(MainConnection(), g_sCurPeriod, Loaded.billNo); },
            [this] { return DeleteOpeningBill(MainConnection(), g_sCurPeriod, Loaded, BatchMode()); })) {
        Loaded = {};
        ClearEntry();
    }
}

void TfrmStockGoodsInit::btn_drClick()
{
    int mode = imSkip;
    const QString file = AskImportFile(this, QStringLiteral("Excel选择"), &mode);
    if (file.isEmpty())
        return;
    // Declared outside the block so that the wait cursor is gone before a message box opens.
    TOpeningImportResult result;
    {
        WaitCursor wait;
        result = ImportOpeningStockFile(MainConnection(), file, g_sCurPeriod, BatchMode(), mode);
    }
    // Only a finished import clears the grid; after the other results the lines being entered
    // stay.
    switch (result.status) {
    case TOpeningImportResult::Done:
        // The next number after those the sheet brought, not one of them: saved, it would be
        // refused as taken.
        ShowProposedNumber(
            NextFreeOpeningBillNumber(MainConnection(), g_sCurPeriod, HighestOpeningBillNumber(MainConnection(), g_sCurPeriod)));
        ClearEntry();
        ForgetCalledUpLines();
        info(QStringLiteral("导入Excel成功！"));
        break;
    // Ends without a message and changes nothing in the window.
    case TOpeningImportResult::Empty: break;
    case TOpeningImportResult::FormatError:
        mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        break;
    case TOpeningImportResult::Problems:
        mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        break;
    default: mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this); break;
    }
}
