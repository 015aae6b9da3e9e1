#include "frm_StockBillWindow.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_BillNumber.h"
#include "fun_BillSave.h"
#include "fun_BillLineFill.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "fun_SorrelUnit.h"
#include "fun_StockBillData.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

#include <exception>
#include <utility>

TStringGrid *PrintGridOf(const QList<QStringList> &rows, int columns)
{
    auto *g = new TStringGrid;
    g->SetColCount(columns);
    g->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size() && c < columns; ++c)
            g->SetCells(c, r, rows[r][c]);
    return g;
}

TStringGrid *PrintHeadGridOf(const QStringList &rows)
{
    auto *g = new TStringGrid;
    g->SetColCount(1);
    g->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        g->SetCells(0, r, rows[r]);
    return g;
}

TStockBillWindow::TStockBillWindow(QWidget *parent, const TStockBillKind &kind)
    : TPaperBillWindow(parent, kind.caption, kind.inputMeansName), Kind(kind), Calc(kind.lineKind, MainConnection())
{
    // Every kind costs a line beside the bill's other lines: lines that together take a whole
    // stock take its whole value, whichever is typed last.
    Calc.BillLines = [this] { return Lines(); };
}

TStockBillWindow::~TStockBillWindow() = default;

// ---------------------------------------------------------------------------------------------
// Set-up

void TStockBillWindow::AddHeadRow(const QList<THeadItem> &items)
{
    THeadRow row;
    row.items = items;
    for (const THeadItem &i : items)
        row.labels << AddLabel(i.caption);
    m_headRows << row;
}

void TStockBillWindow::BuildCommon(const QList<TColumnDef> &columns)
{
    btnNew = AddToolButton(QStringLiteral("新单"), "btnNew", QStringLiteral("Ctrl+N"), [this] { btnNewClick(); });
    btnInsert = AddToolButton(QStringLiteral("插行"), "btnInsert", QStringLiteral("Ctrl+I"), [this] { btnInsertClick(); });
    btnSave = AddToolButton(QStringLiteral("保存"), "btnSave", QStringLiteral("Ctrl+S"), [this] { btnSaveClick(); });
    btnDelete = AddToolButton(QStringLiteral("删行"), "btnDelete", QStringLiteral("Ctrl+D"), [this] { btnDeleteClick(); });
    btnEdit = AddToolButton(
        QStringLiteral("修改"), "btnEdit", QStringLiteral("Ctrl+E"), [this] { btnEditClick(); }, true);
    btnPreview = AddToolButton(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), [this] { btnPreviewClick(); });
    btnPrint = AddToolButton(
        QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), [this] { btnPrintClick(); }, true);
    AddInputMeansButton(true);

    AddPaperTitle(Kind.paperTitle);
    AddDateAndNumber();
    AddBillDateEdit();
    AddTotalsRow();
    AddRemarkAndMaker();

    SetupGrid(columns);
    if (!g_bBatch && Cols.batch >= 0)
        HideColumn(Cols.batch, Cols.material, Cols.spec);
    if (!g_bUsePosition && Cols.position >= 0)
        HideColumn(Cols.position, Cols.material, Cols.spec);
    SizeGridToColumns();
}

void TStockBillWindow::FinishStockSetup()
{
    AddCloseButton();
    SetShortcuts({{Qt::Key_D, true, btnDelete},
                  {Qt::Key_E, true, btnEdit},
                  {Qt::Key_I, true, btnInsert},
                  {Qt::Key_M, true, btnInput},
                  {Qt::Key_N, true, btnNew},
                  {Qt::Key_P, true, btnPrint},
                  {Qt::Key_S, true, btnSave},
                  {Qt::Key_W, true, btnPreview},
                  {Qt::Key_X, true, btnClose}});
    labzdr->setText(g_sOperatorName);
    ProposeBillDate(edtdjrq);
    SetBillDate(edtdjrq->text());
    FAppendLine = true;
    QString notKept;
    edtdjh->setText(ProposeBillNumber(MainConnection(), Kind.numberKind, Kind.suffix, notKept));
    TellNotKept(notKept);
    FBillNoLength = int(edtdjh->text().size());
    FinishSetup();
    panparent->installEventFilter(this);
    layoutPanel();
    PlaceFormInWorkArea(QSize(qMax(740, sgdinput->width() + 40), 420 + 26 * int(m_headRows.size())));
}

void TStockBillWindow::layoutPanel()
{
    if (!Label1)
        return;
    const int left = 20, h = 20;
    const int right = left + sgdinput->width();
    LayoutTitle(left);
    const int dateRow = 40;
    LayoutDateRow(left, dateRow, right);
    int y = dateRow + 26;
    const int half = (right - left) / 2;
    for (const THeadRow &row : m_headRows) {
        int cx = left;
        for (int i = 0; i < row.items.size(); ++i) {
            const THeadItem &item = row.items[i];
            if (!item.edit->isVisibleTo(panparent) && item.edit->isHidden()) {
                row.labels[i]->hide();
                continue;
            }
            cx = i == 0 ? left : qMax(cx + 16, left + half);
            row.labels[i]->move(cx, y + 3);
            const int ex = cx + row.labels[i]->width() + 4;
            const bool last = i == row.items.size() - 1 || row.items[i + 1].edit->isHidden();
            const int w = item.width > 0 ? item.width : (last ? right - ex : left + half - 16 - ex);
            item.edit->setGeometry(ex, y, w, h);
            cx = ex + w;
        }
        y += 26;
    }
    LayoutTypeLists();
    sgdinput->move(left, y + 4);
    const int totals = LayoutTotalsRow(left, {{Cols.quantity, labslhj}, {Cols.amount, labjehj}});
    LayoutRemarkAndFoot(left, right, totals + 24, 32);
}

void TStockBillWindow::PaintForm()
{
    QList<QLineEdit *> underlined{edtdjh};
    for (const THeadRow &row : m_headRows)
        for (const THeadItem &i : row.items)
            if (!i.edit->isHidden())
                underlined << i.edit;
    PaintPaperRules(Label1, underlined, edtbz, {labslhj->y() - 2, edtbz->y() - 2});
}

// ---------------------------------------------------------------------------------------------
// Messages

void TStockBillWindow::ShowNotice(const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

// ---------------------------------------------------------------------------------------------
// Lines and cells

int TStockBillWindow::LineCount() const
{
    return CountLines();
}

TStockLineRef TStockBillWindow::LineOfRow(int row)
{
    return row >= 1 && row <= LineCount() ? LineRef(row - 1) : TStockLineRef{};
}

QList<TStockLineRef> TStockBillWindow::Lines()
{
    QList<TStockLineRef> lines;
    for (int i = 0; i < LineCount(); ++i)
        lines << LineRef(i);
    return lines;
}

void TStockBillWindow::PrepareCalc()
{
    Calc.Store = StockStore();
    Calc.Position = StockPosition();
    Calc.BillDate = BillDate();
    Calc.BillNumber = edtdjh->text().trimmed();
}

TStockLineCells TStockBillWindow::CellsOfRow(int row) const
{
    return {Cell(Cols.quantity, row), Cell(Cols.price, row), Cell(Cols.amount, row)};
}

void TStockBillWindow::SetCellsOfRow(int row, const TStockLineCells &cells)
{
    SetCell(Cols.quantity, row, cells.quantity);
    SetCell(Cols.price, row, cells.price);
    SetCell(Cols.amount, row, cells.amount);
}

QString TStockBillWindow::MaterialCellText(const QString &code, const QString &name) const
{
    // A requisition shows the code before the name, as its paper form does; the move and the
    // profit-and-loss form have only the name in that column.
    return Kind.lineKind == slOutStore ? code + QLatin1Char(' ') + name : name;
}

void TStockBillWindow::ShowLineInRow(int row)
{
    const TStockLineRef l = LineOfRow(row);
    if (!l.line)
        return;
    SetCell(Cols.material, row, MaterialCellText(l.line->f_clbm, l.line->f_clmc));
    SetCell(Cols.spec, row, l.line->f_ggxh);
    SetCell(Cols.unit, row, l.line->f_jldw);
    if (Cols.batch >= 0)
        SetCell(Cols.batch, row, l.line->f_pc);
    SetCellsOfRow(row, StockLineCells(Kind.lineKind, l));
    ShowLineExtras(row);
}

void TStockBillWindow::SumQuantities()
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        sum += TotalSign(r) * CellNumber(Cell(Cols.quantity, r)).value_or(0);
    labslhj->setText(FormatDecimal(DecimalKind::Quantity, sum));
    FitTotals();
}

void TStockBillWindow::SumAmounts()
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        sum += TotalSign(r) * CellNumber(Cell(Cols.amount, r)).value_or(0);
    labjehj->setText(FormatDecimal(DecimalKind::Amount, sum));
    FitTotals();
}

void TStockBillWindow::ApplyCellEdit()
{
    applyRule(FCurRow, FCurCol, edtCELLS->text());
}

void TStockBillWindow::CommitEditedCell()
{
    settleBatches();
}

void TStockBillWindow::settleBatches()
{
    if (Cols.batch < 0)
        return;
    for (int row = 1; row <= LineCount(); ++row) {
        const TStockLineRef l = LineOfRow(row);
        const QString batch = Cell(Cols.batch, row).trimmed();
        if (!l.line || l.line->f_pc == batch)
            continue;
        l.line->f_pc = batch;
        // The batch's own stock costs the line.
        if (!l.line->f_clbm.isEmpty())
            applyRule(row, Cols.quantity, Cell(Cols.quantity, row));
    }
}

QList<TFigureEntry> TStockBillWindow::FigureEntries() const
{
    QList<TFigureEntry> entries;
    for (const auto &[col, kind] : {std::pair{Cols.quantity, DecimalKind::Quantity}, std::pair{Cols.price, DecimalKind::Price},
                                    std::pair{Cols.amount, DecimalKind::Amount}})
        if (columnUsed(col) && ColumnKeyAllowed(col, QLatin1Char('0')))
            entries << GridFigure(col, kind);
    return entries;
}

void TStockBillWindow::applyRule(int row, int col, const QString &text)
{
    const TStockLineRef l = LineOfRow(row);
    if (col == Cols.batch) {
        // The line takes it as the editor leaves the cell (settleBatches).
        SetCell(col, row, text.trimmed());
        return;
    }
    if (!l.line || (col != Cols.unit && col != Cols.quantity && col != Cols.price && col != Cols.amount))
        return;
    PrepareCalc();
    TStockLineCells cells = CellsOfRow(row);
    if (col == Cols.unit) {
        Calc.ApplyUnit(l, cells);
    } else if (col == Cols.quantity) {
        try {
            Calc.ApplyQuantity(l, cells, text);
            m_stockUnreadRow = 0;
        } catch (const mv::DbError &) {
            // The stock lookup failed (the server gone): the typed quantity stays in its cell,
            // and the error is said at once by the caller. What is on hand is not known, so
            // Enter reads it again rather than judging the line by a stock never read.
            SetCell(col, row, text);
            m_stockUnreadRow = row;
            throw;
        }
    } else if (col == Cols.price)
        Calc.ApplyPrice(l, cells, text);
    else
        Calc.ApplyAmount(l, cells, text);
    SetCellsOfRow(row, cells);
    SumQuantities();
    SumAmounts();
}

bool TStockBillWindow::ColumnKeyAllowed(int col, QChar key) const
{
    const bool control = key == QChar(8) || key == QChar(13);
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    const bool outStore = Kind.lineKind == slOutStore;
    if (col == Cols.unit || col == Cols.direction)
        return false;
    // Only a requisition takes a minus: a move's or a profit-and-loss quantity has no sign
    // of its own.
    if (col == Cols.quantity)
        return control || digit || key == QLatin1Char('.') || (outStore && key == QLatin1Char('-'));
    if (col == Cols.price)
        return outStore && g_bEditOutPrice && (control || digit || key == QLatin1Char('.'));
    if (col == Cols.amount)
        return outStore && g_bEditOutPrice && (control || digit || key == QLatin1Char('.') || key == QLatin1Char('-'));
    return true;
}

bool TStockBillWindow::CellSpace()
{
    const TStockLineRef l = LineOfRow(FCurRow);
    if (FCurCol == Cols.unit) {
        if (l.line && NextLineUnit(*l.line))
            SetCell(Cols.unit, FCurRow, l.line->f_jldw);
        return true;
    }
    if (FCurCol == Cols.direction && Cols.direction >= 0) {
        if (l.line && l.direction) {
            PrepareCalc();
            const int row = FCurRow;
            TStockLineCells cells = CellsOfRow(row);
            // The direction and the signs are the line's at once; a stock that cannot be read
            // to cost it again is said once the row shows them.
            std::exception_ptr unread;
            try {
                Calc.ToggleDirection(l, cells);
            } catch (const mv::DbError &) {
                unread = std::current_exception();
            }
            SetCell(Cols.direction, row, *l.direction);
            SetCellsOfRow(row, cells);
            // The direction is the sign the row totals with.
            SumQuantities();
            SumAmounts();
            if (unread)
                std::rethrow_exception(unread);
        }
        return true;
    }
    return false;
}

void TStockBillWindow::UpdateCellHint()
{
    const TStockLineRef l = LineOfRow(FCurRow);
    QString hint;
    if (FCurCol == Cols.unit) {
        hint = QStringLiteral("提示：请按空格选择计量单位！");
    } else if (FCurCol == Cols.direction) {
        hint = QStringLiteral("提示：请按空格选择计损溢方式！");
    } else if (FCurCol == Cols.quantity && l.line) {
        // The hint is worked out apart from the line, which keeps what it was entered with
        // until the cell takes a figure: the stock read as the editor is placed on the cell,
        // and the standard quantity of the figure being typed.
        if (!edtCELLS->isModified()) {
            m_hintOnHand = *l.onHand;
            try {
                Calc.Store = StockStore();
                Calc.Position = StockPosition();
                // With positions in use, what the line's position holds.
                m_hintOnHand = Calc.OnHandQuantity(l);
            } catch (const mv::DbError &) {
                // Only a hint: the stock is read again, and a failure said, when a quantity is typed.
            }
        }
        TBillLine typed = *l.line;
        if (const std::optional<double> figure = edtCELLS->isModified() ? CellNumber(edtCELLS->text()) : std::nullopt)
            typed.f_bzsl = *figure * UnitRatio(typed);
        double onHand = m_hintOnHand;
        hint = Calc.StockHint({&typed, nullptr, &onHand, l.direction, nullptr, l.position})
                   .replace(QLatin1Char('\r'), QLatin1Char('\n')); // two lines on the label
    }
    if (!l.line && FCurCol != Cols.unit && FCurCol != Cols.direction)
        hint.clear();
    labHint->setText(hint);
    labHint->setVisible(!hint.isEmpty() && edtCELLS->hasFocus());
}

bool TStockBillWindow::columnUsed(int col) const
{
    return col >= 0 && sgdinput->Columns()->GetColumn(col)->Visible();
}

int TStockBillWindow::ColumnAfterBatch() const
{
    return Cols.direction >= 0 ? Cols.direction : Cols.quantity;
}

int TStockBillWindow::ColumnAfterPosition() const
{
    return columnUsed(Cols.batch) ? Cols.batch : ColumnAfterBatch();
}

int TStockBillWindow::ColumnAfterUnit() const
{
    return columnUsed(Cols.position) ? Cols.position : ColumnAfterPosition();
}

int TStockBillWindow::ColumnLeftOf(int col) const
{
    return col == Cols.unit ? Cols.material : TBillEntryWindow::ColumnLeftOf(col);
}

int TStockBillWindow::ColumnRightOf(int col) const
{
    return col == Cols.material ? Cols.unit : TBillEntryWindow::ColumnRightOf(col);
}

void TStockBillWindow::NextRow()
{
    const int row = FCurRow;
    AddGridRow();
    FCurRow = row + 1;
    FCurCol = Cols.material;
    PlaceCellEditor();
}

void TStockBillWindow::MoveToNextCell()
{
    const int row = FCurRow;
    const int col = FCurCol;
    if (col == Cols.material) {
        if (row > LineCount() + 1)
            return;
        if (LineOfRow(row).line && CellUnchanged()) {
            FCurCol = FirstTypedColumnAfterUnit();
            PlaceCellEditor();
            return;
        }
        LookupMaterialAt(row, edtCELLS->text().trimmed(), 183, FMaterialInfo);
        AfterLookup([this, row] { pickedMaterial(row); });
        return;
    }
    if (col == Cols.position) {
        if (LineOfRow(row).line && CellUnchanged()) {
            FCurCol = ColumnAfterPosition();
            PlaceCellEditor();
            return;
        }
        lookupPosition(row);
        return;
    }
    if (col == Cols.batch) {
        BatchEnter();
        return;
    }
    if (col == Cols.spec || col == Cols.direction) {
        FCurCol = col == Cols.spec ? Cols.unit : Cols.quantity;
    } else if (col == Cols.unit) {
        FCurCol = ColumnAfterUnit();
    } else if (col == Cols.quantity && Kind.lineKind != slProfitLoss) {
        // A lookup that fails again says so (the caller shows it) and the line stays as typed.
        if (m_stockUnreadRow == row)
            ApplyCellEdit();
        const TStockLineRef l = LineOfRow(row);
        if (l.line && !Calc.EnterCheckPasses(l)) {
            ShowNotice(Calc.EnterRefusal());
            // The quantity stays as typed, to be typed over.
            ReturnToRefusedCell();
            return;
        }
        // The price and the amount are costed from stock and take typing only where the
        // settings let them: past the last cell the user types in, Enter ends the line.
        if (FCurCol = NextTypedColumn(col); FCurCol < 0) {
            FCurCol = col;
            NextRow();
            return;
        }
    } else if (col == Cols.price) {
        // The amount follows a price; only a line without one goes on to type its amount.
        if (FCurCol = NextTypedColumn(col); FCurCol < 0 || !Cell(col, row).trimmed().isEmpty()) {
            FCurCol = col;
            NextRow();
            return;
        }
    } else {
        // The amount, and a profit-and-loss quantity, end the line.
        NextRow();
        return;
    }
    PlaceCellEditor();
}

void TStockBillWindow::BatchEnter()
{
    FCurCol = ColumnAfterBatch();
    PlaceCellEditor();
}

void TStockBillWindow::pickedMaterial(int row)
{
    // Nothing picked: the editor stays where it is with what was typed (a key typed into the
    // list went there), and a click elsewhere keeps its focus.
    if (FMaterialInfo.f_clmc.isEmpty())
        return;
    FCurRow = row;
    if (LineCount() > 0)
        FAppendLine = LineCount() < row;
    if (FAppendLine || LineCount() == 0)
        AppendLine();
    const TStockLineRef l = LineOfRow(row);
    std::exception_ptr unread;
    if (l.line) {
        const TCailiaoInfo &m = FMaterialInfo;
        FillLineFromMaterialInfo(*l.line, m);
        // The last price, the cost when nothing is on hand.
        l.line->f_zhjj = m.f_zhjj;
        SetCell(Cols.spec, row, m.f_GgXh);
        SetCell(Cols.material, row, MaterialCellText(m.f_clbm, m.f_clmc));
        SetCell(Cols.unit, row, m.f_jldw1);
        MaterialPicked(row);
        // Another material is costed from its own stock: the line's quantity (or none yet)
        // as the cell shows it. A stock that cannot be read is said once the editor stands
        // where the pick leads.
        if (Cols.batch >= 0)
            l.line->f_pc = Cell(Cols.batch, row).trimmed();
        try {
            applyRule(row, Cols.quantity, Cell(Cols.quantity, row));
        } catch (const mv::DbError &) {
            unread = std::current_exception();
        }
    }
    FCurCol = FirstTypedColumnAfterUnit();
    PlaceCellEditor();
    if (unread)
        std::rethrow_exception(unread);
}

int TStockBillWindow::FirstTypedColumnAfterUnit() const
{
    // The unit and the direction are chosen with Space: a figure typed right after the
    // material belongs to the next cell that takes typing, where Enter from the unit leads.
    int col = ColumnAfterUnit();
    if (col == Cols.direction && Cols.direction >= 0)
        col = Cols.quantity;
    return col;
}

void TStockBillWindow::MaterialPicked(int) {}

void TStockBillWindow::lookupPosition(int row)
{
    const QString store = StockStore();
    if (store.isEmpty()) {
        if (QLineEdit *e = StockStoreEdit())
            e->setFocus();
        return;
    }
    LookupPositionAt(row, Cols.position, store, FPositionInfo);
    AfterLookup([this, row] {
        if (!FPositionInfo.f_cwbm.isEmpty()) {
            SetCell(Cols.position, row, FPositionInfo.f_cwbm);
            SetLinePosition(row, FPositionInfo.f_cwbm);
        }
        FCurRow = row;
        FCurCol = ColumnAfterPosition();
        PlaceCellEditor();
    });
}

void TStockBillWindow::SetLinePosition(int, const QString &) {}

// ---------------------------------------------------------------------------------------------
// Rows

void TStockBillWindow::btnInsertClick()
{
    if (FCurRow < 1)
        return;
    const int lines = LineCount();
    Sheet().InsertRow(FCurRow);
    if (FCurRow <= lines)
        InsertLineAt(FCurRow - 1);
    if (lines < 6)
        Sheet().RemoveRow(Sheet().RowCount() - 1);
    PlaceCellEditor();
}

void TStockBillWindow::btnDeleteClick()
{
    if (FCurRow < 1 || FCurRow >= sgdinput->RowCount())
        return;
    const int lines = LineCount();
    Sheet().RemoveRow(FCurRow);
    if (FCurRow <= lines)
        RemoveLineAt(FCurRow - 1);
    if (lines <= 6)
        Sheet().SetRowCount(Sheet().RowCount() + 1);
    if (FCurRow > 1)
        --FCurRow;
    PlaceCellEditor();
    SumQuantities();
    SumAmounts();
}

// ---------------------------------------------------------------------------------------------
// Head keys and lists

// ---------------------------------------------------------------------------------------------
// New bill, change

void TStockBillWindow::ClearBill()
{
    ClearCellEditor();
    FMaterialInfo = TCailiaoInfo();
    FPositionInfo = TcangWeiInfo();
    ClearHead();
    edtbz->clear();
    ClearLineCells();
    labslhj->clear();
    labjehj->clear();
    ClearLines();
    m_stockUnreadRow = 0;
}

void TStockBillWindow::StartNewBill(bool readCounter)
{
    const QString number = BeginNewBill(readCounter);
    edtdjh->setText(number);
    FBillNoLength = int(number.size());
    edtdjh->setReadOnly(false);
    FModifyMode = false;
    Calc.StoredCredit.clear();
    FCurRow = 1;
    FCurCol = Cols.material;
    if (QWidget *first = FirstHeadEdit())
        first->setFocus();
}

void TStockBillWindow::btnEditClick()
{
    QString suggested;
    if (!FLoadedBillNo.isEmpty()) {
        bool numeric = false;
        const qlonglong n = FLoadedBillNo.toLongLong(&numeric);
        if (numeric)
            suggested = PadLeftWithZeros(int(FLoadedBillNo.size()), QString::number(n + 1));
    }
    EditStoredBill(Kind.suffix, Kind.editCaption, suggested, Cols.material);
}

bool TStockBillWindow::LoadBill(const QString &number)
{
    QByteArray stamp;
    if (!LoadLines(number, &stamp))
        return false;
    FitGridToLines();
    for (int r = 1; r <= LineCount(); ++r)
        ShowLineInRow(r);
    FLoadedBillNo = number;
    FLoadedStamp = stamp;
    edtdjh->setText(number);
    // What the stored bill took is credited back to the stock it was taken from, and only there.
    Calc.CreditStoredBill(MainConnection(), Kind.suffix, number);
    SumQuantities();
    SumAmounts();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Tests and the save

bool TStockBillWindow::CheckBillLine(int index)
{
    const int row = index + 1;
    const TStockLineRef l = LineRef(index);
    const bool quantityTested = Kind.lineKind != slOutStore;
    struct Test {
        bool failed;
        const char *message;
        int column;
    };
    const Test tests[] = {
        {l.line->f_clmc.isEmpty(), "材料名称不能为空", Cols.material},
        {l.line->f_jldw.isEmpty(), "计量单位不能为空", Cols.unit},
        {Cols.direction >= 0 && Cell(Cols.direction, row).trimmed().isEmpty(), "方式不能为空", Cols.direction},
        {quantityTested && (Cell(Cols.quantity, row).trimmed().isEmpty() || l.line->f_sl == 0), "数量不能为零或空", Cols.quantity},
        {Cell(Cols.price, row).trimmed().isEmpty(), "单价不能为空", Cols.price},
        {Cell(Cols.amount, row).trimmed().isEmpty(), "金额不能为空", Cols.amount},
    };
    for (const Test &t : tests) {
        if (!t.failed)
            continue;
        ShowError(QString::fromUtf8(t.message));
        if (IsClosed())
            return false;
        FCurRow = row;
        FCurCol = t.column;
        sgdinput->SetTopRow(row > 6 ? row - 5 : 1);
        PlaceCellEditor();
        return false;
    }
    return true;
}

bool TStockBillWindow::SaveBill(bool clearAfter)
{
    settleBatches();
    if (!ConfirmBillSave(edtdjh, FBillNoLength))
        return false;
    const QString number = edtdjh->text().trimmed();
    if (number.isEmpty() || (!FModifyMode && !NumberEndsInDigit(number))) {
        // The next number is formed from the digits at the end.
        ShowError(number.isEmpty() ? QStringLiteral("单据号不能为空") : QStringLiteral("单据号必须以数字结尾"));
        edtdjh->setFocus();
        return false;
    }
    if (!CheckHead())
        return false;
    for (int i = 0; i < LineCount(); ++i)
        if (!CheckBillLine(i))
            return false;
    if (!CheckBeforeFill())
        return false;
    FillHeadFields(number, CleanRemark(edtbz->text(), TRemarkQuote::FullWidth));
    TBillEditState edit{FModifyMode, FLoadedBillNo, FLoadedStamp};
    if (!CheckAfterFill() || !AskNegativeCost(edit))
        return false;
    if (!FModifyMode && BillNumberExists(MainConnection(), Kind.suffix, number)) {
        ShowError(QStringLiteral("单据号重复，请重新输入单据号"));
        edtdjh->setFocus();
        return false;
    }
    const TServiceResult result = SaveLines(edit);
    if (result.status == TServiceResult::Refused) {
        ShowNotice(result.message);
        return false;
    }
    if (!result.ok()) {
        ShowError(result.message);
        return false;
    }
    // The window now holds what it saved: a second save of it compares with that.
    FLoadedStamp = result.stamp;
    if (clearAfter) {
        ClearBill();
        StartNewBill(false);
    }
    return true;
}

bool TStockBillWindow::AskNegativeCost(TBillEditState &edit)
{
    for (int i = 0; i < LineCount(); ++i) {
        const TStockLineRef l = LineRef(i);
        if (CostedBelowZero(Kind.lineKind, l)
            && mv::messageBox(NegativeCostQuestion(l.line->f_clmc), QStringLiteral("提示"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                              mv::MB_ICONQUESTION, this)
                   != mv::IDYES)
            return false;
    }
    edit.negativeCostAnswered = true;
    return true;
}

TStringGrid *TStockBillWindow::BuildPrintHead()
{
    return PrintHeadGridOf(PrintHead());
}

TStringGrid *TStockBillWindow::BuildPrintLines()
{
    const QList<QStringList> lines = PrintLines();
    return PrintGridOf(lines, lines.isEmpty() ? 0 : int(lines.first().size()));
}
