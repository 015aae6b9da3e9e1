/*
 * Carries what the purchase entry forms share on top of TBillEntryWindow: head fields, lookups,
 * line editing, the checks before saving and the save messages. A line exists twice, as a record
 * in FLines and as cells in sgdinput, grid row r belonging to record r - 1, so both have to change
 * together. Typed figures go through ApplyCellEdit to FCalc and come back as cells. Picked codes
 * are kept by CommitLookups until ReadyToSave copies them into every record. FEditMode,
 * FEditNumber and FEditStamp tell a loaded bill from a new one; ShowLoadedBill sets them,
 * ClearCommon resets them.
 */
#include "frm_PurchaseEntry.h"

#include "RowFlag.h"
#include "AdvGrids.h"
#include "MsgBox.h"
#include "frm_InputCalendar.h"
#include "frm_InputIndentBillNo.h"
#include "fun_BillLines.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>

namespace {

// Titles of the name column, indexed by FInputMeans % 4: a value of 6 takes index 2, the article
// number.
const char *const kTitles[4] = {"材料名称(编码)", "材料名称", "材料名称(货号)", "材料名称(条码)"};

} // namespace

TPurchaseEntryWindow::TPurchaseEntryWindow(QWidget *parent, const QString &caption, const QString &inputMeansName, const QString &heading)
    : TBillEntryWindow(parent, caption, inputMeansName)
{
    SetKeepsWorkAreaSize(false);
    Label1 = new QLabel(heading, panparent);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = Label1->font();
    title.setPixelSize(20);
    title.setBold(true);
    Label1->setFont(title);
    Label1->adjustSize();
}

QLineEdit *TPurchaseEntryWindow::HeadEdit(const char *name, int width, int maxLength, bool readOnly)
{
    auto *e = new QLineEdit(panparent);
    e->setObjectName(QString::fromLatin1(name));
    e->resize(width, 20);
    // Zero or less leaves the edit at Qt's own length limit.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    e->setReadOnly(readOnly);
    return e;
}

// The labels are made on the first call only; later calls find them by their object name and
// ignore texts. Callers use them by position, so the order of texts matters, as in
// PlaceDateAndNumber.
QList<QLabel *> TPurchaseEntryWindow::Captions(const QList<const char *> &texts)
{
    QList<QLabel *> fixed = panparent->findChildren<QLabel *>(QStringLiteral("caption"), Qt::FindDirectChildrenOnly);
    if (fixed.isEmpty()) {
        for (const char *c : texts) {
            auto *l = new QLabel(QString::fromUtf8(c), panparent);
            l->setObjectName(QStringLiteral("caption"));
            l->adjustSize();
            // A child made after its parent became visible stays hidden until it is shown.
            l->show();
            fixed.append(l);
        }
    }
    return fixed;
}

// Has to run before ResetDate, the lookups, ClearCommon and FitToForm, which use these fields
// without checking them.
void TPurchaseEntryWindow::BuildCommonHead()
{
    labnian = new QLabel(panparent);
    labyue = new QLabel(panparent);
    labri = new QLabel(panparent);
    // The date edit is never seen. It carries the date as text, and each change of that text goes
    // through SetBillDate into the three visible labels.
    edtdjrq = new QLineEdit(panparent);
    edtdjrq->hide();
    connect(edtdjrq, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { SetBillDate(edtdjrq->text()); }, this); });
    btnDjrq = new QToolButton(panparent);
    btnDjrq->setText(QStringLiteral("…"));
    btnDjrq->setFocusPolicy(Qt::NoFocus);
    connect(btnDjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnDjrqClick(); }, this); });
    edtdjh = HeadEdit("edtdjh", 120, 12);
    edtbm = HeadEdit("edtbm", 150);
    edtywy = HeadEdit("edtywy", 150);
    edtbz = HeadEdit("edtbz", 400, 200);
    labzdr = new QLabel(g_sOperatorName, panparent);
}

// Proposes today, but never a day before the period starts, so SetBillDate accepts the result.
void TPurchaseEntryWindow::ResetDate()
{
    const QString start = GetPeriodStartDate(MainConnection(), g_sCurPeriod);
    QString today = GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
    if (today < start)
        today = start;
    edtdjrq->setText(FormatYMDText(today, QStringLiteral(".")));
    // Called directly as well, because setText with an unchanged text sends no textChanged and the
    // labels would not be refreshed.
    SetBillDate(edtdjrq->text());
}

// Takes characters 0 to 3, 5 to 6 and 8 to 9 of a ten-character date and skips the separators at 4
// and 7. Year, month and day in fixed width make the text comparison a date comparison. A date
// before the period leaves the labels, and with them the bill's date, as they were.
void TPurchaseEntryWindow::SetBillDate(const QString &text)
{
    const QString ymd = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    if (ymd < GetPeriodStartDate(MainConnection(), g_sCurPeriod)) {
        mv::messageBox(QStringLiteral("您选择的日期早于当前业务期的起始日期，请重新选择日期！"), QStringLiteral("提示"), mv::MB_OK,
                       mv::MB_ICONINFORMATION, this);
        return;
    }
    labnian->setText(ymd.mid(0, 4));
    labyue->setText(ymd.mid(4, 2));
    labri->setText(ymd.mid(6, 2));
    for (QLabel *l : {labnian, labyue, labri})
        l->adjustSize();
}

// Reads the labels rather than edtdjrq, since the labels only ever take a date that SetBillDate
// accepted.
QString TPurchaseEntryWindow::BillDate() const
{
    return labnian->text() + labyue->text() + labri->text();
}

// The calendar works on edtdjrq, so a date written there passes the period check in SetBillDate
// like any other.
void TPurchaseEntryWindow::btnDjrqClick()
{
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, true, edtdjrq));
    calendar->move(btnDjrq->mapToGlobal(QPoint(0, btnDjrq->height() + 20)));
    mv::execDialog(calendar.get());
}

void TPurchaseEntryWindow::ShowInputMeans()
{
    TBillEntryWindow::ShowInputMeans();
    sgdinput->Columns()->GetColumn(pcName)->Title()->SetCaption(QString::fromUtf8(kTitles[FInputMeans % 4]));
}

// ---------------------------------------------------------------------------------------------
// Head lookups

void TPurchaseEntryWindow::LookupDepartment(QWidget *next)
{
    FLink->LookupDepartment(0, edtbm->text().trimmed(), FLookupData.get(), panparent, edtbm->x(), edtbm->y() + edtbm->height(),
                            edtbm->width(), 150, FDeptInfo, edtbm, next, clInfoBk);
    // The commit waits for AfterLookup, because the lookup may still have its list open when the
    // call returns.
    AfterLookup([this] { CommitLookups(); });
}

// FDeptCode goes along with the lookup, which is why HeadKeyPress turns keys in this edit away
// while the department is empty.
void TPurchaseEntryWindow::LookupClerk(QWidget *next)
{
    FLink->LookupMaterialMan(0, edtywy->text().trimmed(), FLookupData.get(), panparent, edtywy->x(), edtywy->y() + edtywy->height(),
                             edtywy->width(), 150, FClerkInfo, edtywy, next, FDeptCode, clInfoBk);
    AfterLookup([this] { CommitLookups(); });
}

void TPurchaseEntryWindow::LookupSupplier(QWidget *next, const std::function<void()> &picked)
{
    QLineEdit *e = m_supplierEdit;
    if (!e)
        return;
    const QString text = e->text().trimmed();
    // Mode 1 is for text with a non-ASCII character, mode 0 for an empty or plain ASCII text:
    // "A01" gives 0, a Chinese name gives 1.
    const quint8 mode = !text.isEmpty() && HasNonAsciiChar(text) ? 1 : 0;
    // A lookup left without a pick keeps the supplier picked before.
    const TGYSInfo before = FSupplierInfo;
    // Emptied first, so that an empty code after the lookup can only mean that nothing was picked.
    FSupplierInfo = TGYSInfo();
    FLink->LookupSupplier(mode, text, FLookupData.get(), panparent, e->x(), e->y() + e->height(), e->width(), 150, FSupplierInfo, e, next,
                          clInfoBk);
    AfterLookup([this, picked, before] {
        if (FSupplierInfo.f_gysbm.isEmpty()) {
            FSupplierInfo = before;
            CommitLookups();
            return;
        }
        CommitLookups();
        if (picked)
            picked();
    });
}

// Serves all three lookups: a record with an empty code counts as not picked and leaves its edit
// and code alone. Every call writes all picked names again, so text typed over a picked
// department's name gives way to that name when any of the lookups ends.
void TPurchaseEntryWindow::CommitLookups()
{
    if (!FDeptInfo.f_bmbm.isEmpty()) {
        edtbm->setText(FDeptInfo.f_bmmc);
        FDeptCode = FDeptInfo.f_bmbm;
    }
    if (!FClerkInfo.f_clybm.isEmpty()) {
        edtywy->setText(FClerkInfo.f_clymc);
        FClerkCode = FClerkInfo.f_clybm;
    }
    if (!FSupplierInfo.f_gysbm.isEmpty()) {
        if (m_supplierEdit)
            m_supplierEdit->setText(FSupplierInfo.f_gysmc);
        FSupplierCode = FSupplierInfo.f_gysbm;
    }
}

// True means the key has been dealt with here. A clerk needs a department first, and Up in the
// remark goes back into the grid.
bool TPurchaseEntryWindow::HeadKeyPress(QLineEdit *e, QKeyEvent *event)
{
    if (e == edtywy && edtbm->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("部门不能为空。"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        edtbm->setFocus();
        return true;
    }
    if (e == edtbz && event->key() == Qt::Key_Up) {
        FCurCol = pcName;
        // Puts the last six rows in view: with 12 rows the top row becomes 6, and rows 6 to 11
        // show.
        if (LineCount() > 6)
            sgdinput->SetTopRow(sgdinput->RowCount() - 6);
        FCurRow = sgdinput->RowCount() - 1;
        PlaceCellEditor();
        return true;
    }
    return false;
}

// An unchanged bill is given up without asking. No is the default button, so a hasty Enter keeps
// the entry.
bool TPurchaseEntryWindow::MayAbandon()
{
    return !BillChanged()
           || mv::messageBox(QStringLiteral("是否放弃当前录入的单据？"), QStringLiteral("提示"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                             mv::MB_ICONQUESTION, this)
                  == mv::IDYES;
}

// Asks in order whether the current entry may go, which bill is wanted, and whether this operator
// may change it. The number counts only when the result is true. Nothing of the current entry is
// cleared here.
bool TPurchaseEntryWindow::AskBillToChange(TPurchaseBillKind kind, const QString &caption, const QString &label, const QString &tableSuffix,
                                           QString *number)
{
    if (!MayAbandon())
        return false;
    if (!AskStoredBillNumber(this, caption, label, tableSuffix, number))
        return false;
    QString refusal;
    // Only -1 (not in the current period) and -2 (another maker) refuse; any other result lets the
    // change go on.
    switch (CheckPurchaseBillEditable(MainConnection(), kind, *number, g_sOperatorCode)) {
    case -1: refusal = QStringLiteral("当前期中没有该") + caption + QStringLiteral("！"); break;
    case -2: refusal = QStringLiteral("该单据的制单人与当前登陆人不一致，不能修改！"); break;
    default: return true;
    }
    mv::messageBox(refusal, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    return false;
}

void TPurchaseEntryWindow::ShowNothingLoaded()
{
    mv::messageBox(QStringLiteral("当前查询业务期内没有符合条件的记录！"), QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TPurchaseEntryWindow::TakeSupplierOf(const TInStoreRecord &first)
{
    FSupplierCode = first.f_gysbm;
    // Starting from an empty record keeps nothing of the supplier before. The fields filled below
    // are the ones PrintSupplierOf reads.
    FSupplierInfo = TGYSInfo();
    FSupplierInfo.f_gysbm = first.f_gysbm;
    FSupplierInfo.f_gysmc = first.f_gysmc;
    FSupplierInfo.f_gyslb = first.f_gyslx;
    FSupplierInfo.f_Khh = first.f_khh;
    FSupplierInfo.f_zh = first.f_zh;
    FSupplierInfo.f_Sh = first.f_sh;
    FSupplierInfo.f_Dz = first.f_dz;
    FSupplierInfo.f_Dh = first.f_dh;
}

// FLines must already hold the bill's lines, as ShowLines reads them from there. The number is
// locked because the bill is saved again under the number it was loaded with.
void TPurchaseEntryWindow::ShowLoadedBill(const QString &number, const QByteArray &stamp, const QString &maker,
                                          const std::function<QStringList(const TInStoreRecord &)> &rowTexts)
{
    edtdjh->setText(number);
    edtdjh->setReadOnly(true);
    labzdr->setText(maker);
    // In edit mode before the lines are shown: an invoice shows a stored line's prices as stored.
    FEditMode = true;
    FEditNumber = number;
    FEditStamp = stamp;
    ShowLines(rowTexts);
    FCurRow = 1;
    FCurCol = pcName;
    PlaceCellEditor();
    // Comes after all the filling, so that the complete loaded bill is what gets marked.
    MarkBillLoaded();
}

// fromRow counts grid rows from 1, and rows above it keep their cells: with 5 lines and fromRow 4,
// records 3 and 4 are written to rows 4 and 5. rowTexts gives its texts in column order; a shorter
// list leaves the remaining columns as they are.
void TPurchaseEntryWindow::ShowLines(const std::function<QStringList(const TInStoreRecord &)> &rowTexts, int fromRow)
{
    SetGridRows(GridRowsForLines(LineCount()));
    for (int row = fromRow; row <= LineCount(); ++row) {
        const QStringList texts = rowTexts(*FLines.GetItem(row - 1));
        for (int c = 0; c < texts.size(); ++c)
            SetCell(c, row, texts[c]);
    }
    RefreshTotals();
}

// The result is false in every case, so a head check can show the message, move the focus and
// refuse in one return statement.
bool TPurchaseEntryWindow::RefuseHead(QLineEdit *edit, const char *text, bool error)
{
    mv::messageBox(QString::fromUtf8(text), error ? QStringLiteral("错误") : QStringLiteral("提示"), mv::MB_OK,
                   error ? mv::MB_ICONERROR : mv::MB_ICONINFORMATION, this);
    edit->setFocus();
    return false;
}

// Needs four captions: the first three follow year, month and day, the fourth stands before the
// number. x moves on behind each piece, so the labels are fitted to their text first. The number
// is set from the right: right 700 and width 120 give x 580, and a caption of 40 then starts at
// 536.
void TPurchaseEntryWindow::PlaceDateAndNumber(const QList<QLabel *> &captions, int x, int top, int right)
{
    for (int i = 0; i < 3; ++i) {
        QLabel *value = i == 0 ? labnian : i == 1 ? labyue : labri;
        value->adjustSize();
        value->move(x, top + 3);
        x += value->width() + 2;
        captions[i]->move(x, top + 3);
        x += captions[i]->width() + 4;
    }
    btnDjrq->setGeometry(x, top, 20, 20);
    edtdjh->move(right - edtdjh->width(), top);
    captions[3]->move(edtdjh->x() - captions[3]->width() - 4, top + 3);
}

// ---------------------------------------------------------------------------------------------
// Lines

bool TPurchaseEntryWindow::hasTax() const
{
    // The invoice grid reaches to the tax column, the order grid ends before it. Anything that
    // touches ivcRate or ivcTax has to ask this first.
    return sgdinput->ColCount() > ivcTax;
}

// On an order, rate and tax stay empty texts.
TLineCells TPurchaseEntryWindow::CellsOf(int row) const
{
    TLineCells c;
    c.quantity = Cell(pcQuantity, row);
    c.price = Cell(pcPrice, row);
    c.amount = Cell(pcAmount, row);
    if (hasTax()) {
        c.rate = Cell(ivcRate, row);
        c.tax = Cell(ivcTax, row);
    }
    return c;
}

void TPurchaseEntryWindow::SetCells(int row, const TLineCells &cells)
{
    // The grid shows the worked-out values, the cell under the editor too: the editor keeps
    // what is being typed and takes the cell's text when it comes back to it.
    const auto put = [this, row](int col, const QString &text) {
        if (Cell(col, row) != text)
            SetCell(col, row, text);
    };
    put(pcQuantity, cells.quantity);
    put(pcPrice, cells.price);
    put(pcAmount, cells.amount);
    if (hasTax()) {
        put(ivcRate, cells.rate);
        put(ivcTax, cells.tax);
    }
}

QList<TFigureEntry> TPurchaseEntryWindow::FigureEntries() const
{
    QList<TFigureEntry> entries;
    const auto column = [this, &entries](int col, DecimalKind kind) {
        entries.append({sgdinput->Columns()->GetColumn(col)->Title()->Caption(), kind, col, nullptr});
    };
    column(pcQuantity, DecimalKind::Quantity);
    // In a price mode other than 0 the column holds prices with tax, which have their own kind of
    // decimals.
    column(pcPrice, FCalc.priceMode() != 0 ? DecimalKind::TaxPrice : DecimalKind::Price);
    column(pcAmount, DecimalKind::Amount);
    if (hasTax()) {
        column(ivcRate, DecimalKind::None);
        column(ivcTax, DecimalKind::Amount);
    }
    return entries;
}

void TPurchaseEntryWindow::ApplyCellEdit()
{
    // The cell took a figure changed from the one it held (the base's acceptance).
    if (FCurRow < 1 || FCurRow > LineCount() || FCurCol < pcQuantity)
        return;
    const QString text = edtCELLS->text();
    TLineCells cells = CellsOf(FCurRow);
    TInStoreRecord &line = *FLines.GetItem(FCurRow - 1);
    // Read before the set is changed below, so the calculation sees how the line stood before this
    // edit.
    const bool amountGiven = m_amountGiven.contains(&line);
    const bool done = hasTax() ? FCalc.Recalc(FCurCol, text, line, cells, amountGiven)
                               : FCalc.RecalcOrder(FCurCol, text, line, cells, amountGiven);
    // Remembers the lines whose amount was typed rather than worked out. A typed amount sets the
    // mark, a typed price takes it away, and a typed quantity leaves it. The marks are record
    // addresses, so they must be removed whenever a record is deleted.
    if (FCurCol == pcAmount)
        m_amountGiven.insert(&line);
    else if (FCurCol == pcPrice)
        m_amountGiven.remove(&line);
    SetCells(FCurRow, cells);
    if (done)
        RefreshTotals();
}

// 8 is Backspace and 13 is Enter. Quantity, amount and tax take a minus sign, price and rate do
// not. The unit takes no typing at all, since CellSpace changes it.
bool TPurchaseEntryWindow::ColumnKeyAllowed(int col, QChar key) const
{
    const bool control = key == QChar(8) || key == QChar(13);
    const bool digit = key >= QLatin1Char('0') && key <= QLatin1Char('9');
    switch (col) {
    case pcUnit: return false;
    case pcQuantity:
    case pcAmount:
    case ivcTax: return control || digit || key == QLatin1Char('-') || key == QLatin1Char('.');
    // No letters in a price or a rate either: such a cell would only be passed over.
    case pcPrice:
    case ivcRate: return control || digit || key == QLatin1Char('.');
    default: return true;
    }
}

// Space moves the line on to its next unit. The index, the unit text in the record and the cell
// are changed together, so that they keep naming the same unit. False lets the key go on as an
// ordinary one.
bool TPurchaseEntryWindow::CellSpace()
{
    if (FCurCol != pcUnit || FCurRow < 1 || FCurRow > LineCount())
        return false;
    TInStoreRecord &l = *FLines.GetItem(FCurRow - 1);
    l.f_dwxh = NextUnitIndex(l.f_dwxh, l.f_jldw2, l.f_jldw3);
    l.f_jldw = UnitOfIndex(l, l.f_dwxh);
    SetCell(pcUnit, FCurRow, l.f_jldw);
    return true;
}

// Together with ColumnRightOf this passes over the specification between name and unit, which
// comes with the material and is not typed.
int TPurchaseEntryWindow::ColumnLeftOf(int col) const
{
    return col == pcUnit ? pcName : TBillEntryWindow::ColumnLeftOf(col);
}

int TPurchaseEntryWindow::ColumnRightOf(int col) const
{
    return col == pcName ? pcUnit : TBillEntryWindow::ColumnRightOf(col);
}

// Goes to the next row only when name, quantity, price and amount of the current one are filled;
// unit, rate and tax are not asked for. On false, row and column stay as the caller set them.
bool TPurchaseEntryWindow::advanceRow()
{
    for (int col : {int(pcName), int(pcQuantity), int(pcPrice), int(pcAmount)})
        if (Cell(col, FCurRow).trimmed().isEmpty())
            return false;
    AddGridRow();
    ++FCurRow;
    FCurCol = pcName;
    return true;
}

void TPurchaseEntryWindow::MoveToNextCell()
{
    const int row = FCurRow;
    switch (FCurCol) {
    case pcName: {
        // Only an existing line or the first free row can take a material, because
        // FillLineFromMaterial appends a single record. With 3 lines, rows 1 to 4 go on and row 5
        // is ignored; otherwise rows and records would no longer match.
        if (row > LineCount() + 1)
            return;
        // Walking over a filled, untouched name must not open the lookup again.
        if (row <= LineCount() && CellUnchanged()) {
            FCurCol = NextTypedColumn(pcUnit);
            break;
        }
        FMaterialInfo = TCailiaoInfo();
        LookupMaterialAt(row, edtCELLS->text(), 200, FMaterialInfo);
        // The row is captured because FCurRow may have changed by the time a pick is made. This
        // case returns without placing the editor; pickedMaterial does that after a pick.
        AfterLookup([this, row] { pickedMaterial(row); });
        return;
    }
    case pcSpec:
    case pcUnit:
        SetCell(FCurCol, row, edtCELLS->text().trimmed());
        ++FCurCol;
        break;
    case pcQuantity: FCurCol = pcPrice; break;
    case pcPrice:
        // The amount is where the editor stops if the row is incomplete. With all four cells
        // filled, advanceRow replaces it with the name of the next row.
        FCurCol = pcAmount;
        advanceRow();
        break;
    default: advanceRow(); break;
    }
    PlaceCellEditor();
}

void TPurchaseEntryWindow::pickedMaterial(int row)
{
    // Nothing picked: the editor stays where it is with what was typed (a key typed into the
    // list went there), and a click elsewhere keeps its focus.
    if (FMaterialInfo.f_clbm.isEmpty())
        return;
    FCurRow = row;
    FillLineFromMaterial(row);
    // The unit is chosen with Space: what is typed right after the material is the quantity.
    FCurCol = NextTypedColumn(pcUnit);
    PlaceCellEditor();
}

// Appends a record for a row behind the last line, otherwise reuses the one there. Only the
// material's own fields and the unit are written, so figures already in a reused record stay.
void TPurchaseEntryWindow::FillLineFromMaterial(int row)
{
    TInStoreRecord *l = row > LineCount() ? FLines.Add() : FLines.GetItem(row - 1);
    const TCailiaoInfo &m = FMaterialInfo;
    l->f_clbm = m.f_clbm;
    l->f_clmc = m.f_clmc;
    l->f_clhh = m.f_clhh;
    l->f_cltm = m.f_cltm;
    l->f_clcd = m.f_clcd;
    l->f_ggxh = m.f_GgXh;
    l->f_clsl = m.f_clsl;
    l->f_jhcb = m.f_jhcb;
    l->f_jldw1 = m.f_jldw1;
    l->f_jldw2 = m.f_Jldw2;
    l->f_jldw3 = m.f_Jldw3;
    l->f_dwbl2 = m.f_dwbl2;
    l->f_dwbl3 = m.f_dwbl3;
    // A new material starts with its first unit, so index and unit text are set as a pair, as
    // CellSpace keeps them.
    l->f_dwxh = 1;
    l->f_jldw = m.f_jldw1;
    SetCell(pcName, row, m.f_clmc);
    SetCell(pcSpec, row, m.f_GgXh);
    SetCell(pcUnit, row, m.f_jldw1);
    if (hasTax())
        SetCell(ivcRate, row, PlainNumber(m.f_clsl));
}

void TPurchaseEntryWindow::btninsertClick()
{
    if (LineCount() == 0) {
        mv::messageBox(QStringLiteral("你还没有输入数据，无法插行"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return;
    }
    // Keeps the row within the lines or directly after them: with 3 lines, a cursor on row 9
    // inserts at row 4. Grid and FLines then get the new row at the same place, the record index
    // being one lower.
    const int row = qBound(1, FCurRow, LineCount() + 1);
    Sheet().InsertRow(row);
    FLines.Insert(row - 1);
    // The inserted row made the grid longer; a short bill goes back to the standard number of
    // rows.
    if (LineCount() <= 6)
        SetGridRows(kBillGridRows);
    FCurRow = row;
    FCurCol = pcName;
    PlaceCellEditor();
}

void TPurchaseEntryWindow::btnDeleteClick()
{
    if (FCurRow < 1)
        return;
    if (FCurRow <= LineCount()) {
        // The mark goes before the record does: a later record could get the same address and
        // would count as having a typed amount.
        m_amountGiven.remove(FLines.GetItem(FCurRow - 1));
        FLines.Delete(FCurRow - 1);
    }
    // A row behind the last line has no record and is only taken out of the grid, which is then
    // filled up to its standard size.
    Sheet().RemoveRow(FCurRow);
    if (sgdinput->RowCount() < kBillGridRows)
        SetGridRows(kBillGridRows);
    if (FCurRow > 1)
        --FCurRow;
    RefreshTotals();
    PlaceCellEditor();
}

// Empties marks, records and cells together and puts the editor on the first name cell. The title
// row stays.
void TPurchaseEntryWindow::ClearLines()
{
    m_amountGiven.clear();
    FLines.Clear();
    SetGridRows(kBillGridRows);
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < sgdinput->ColCount(); ++c)
            SetCell(c, r, QString());
    ClearCellEditor();
    FCurRow = 1;
    FCurCol = pcName;
    RefreshTotals();
}

// Stops at the first line at fault, shows the message and puts the editor on the cell concerned;
// lines before it have already had their worked-out figures written back. A negative column means
// the line is in order.
bool TPurchaseEntryWindow::CheckLines()
{
    for (int row = 1; row <= LineCount(); ++row) {
        TLineCells cells = CellsOf(row);
        QString message;
        int col = FCalc.CheckAndFill(Cell(pcName, row), Cell(pcUnit, row), *FLines.GetItem(row - 1), cells, &message);
        // An order line with a quantity and no price would be ordered for nothing.
        if (col < 0 && !hasTax() && FLines.GetItem(row - 1)->f_dj == 0) {
            col = pcPrice;
            message = QStringLiteral("单价不能为0");
        }
        if (col >= 0) {
            mv::messageBox(message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
            // Brings the row into view: rows up to 6 show from the top, row 9 sets the top row to
            // 4 and so stands last of the six visible.
            sgdinput->SetTopRow(row < 7 ? 1 : row - 5);
            FCurRow = row;
            FCurCol = col;
            PlaceCellEditor();
            return false;
        }
        // Keeps the editor silent while the figures are written, so that they are not taken for
        // something typed.
        const QSignalBlocker block(edtCELLS);
        for (int c : {int(pcPrice), int(pcAmount)})
            SetCell(c, row, c == pcPrice ? cells.price : cells.amount);
        if (hasTax())
            SetCell(ivcTax, row, cells.tax);
    }
    return true;
}

// Asks first, then checks for lines, the head and each line in turn. checkHead has to tell the
// user itself why it refuses, as RefuseHead does. The records get their head data only when
// everything has passed.
bool TPurchaseEntryWindow::ReadyToSave(const std::function<bool()> &checkHead)
{
    if (mv::messageBox(QStringLiteral("数据是否正确，保存否?"), QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return false;
    if (LineCount() == 0) {
        mv::messageBox(QStringLiteral("没有数据，无法保存"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, this);
        return false;
    }
    if (!checkHead())
        return false;
    if (!CheckLines())
        return false;
    const QString remark = CleanRemark(edtbz->text(), TRemarkQuote::Typographic);
    for (int i = 0; i < LineCount(); ++i) {
        TInStoreRecord &l = *FLines.GetItem(i);
        // Every line record carries the whole head, so number, department, clerk, supplier, maker
        // and remark are repeated in each.
        l.f_djh = edtdjh->text();
        l.f_bmbm = FDeptCode;
        l.f_ywybm = FClerkCode;
        l.f_gysbm = FSupplierCode;
        l.f_zdrbm = g_sOperatorCode;
        l.f_bz = remark;
        l.f_scbz = QStringLiteral(MV_ROW_LIVE);
    }
    return true;
}

TPurchaseEditState TPurchaseEntryWindow::EditState() const
{
    return {FEditMode, FEditNumber, FEditStamp};
}

// A successful save leaves a new stamp, which has to replace the old one, or the next save from
// this form would go out with the stamp of the earlier state. A refusal gets one notice; a failure
// shows the message of the failed step first, if there is one, and then the error.
bool TPurchaseEntryWindow::ShowSaveResult(const TServiceResult &r)
{
    if (r.ok()) {
        FEditStamp = r.stamp;
        return true;
    }
    if (r.status == TServiceResult::Refused) {
        mv::messageBox(r.message, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return false;
    }
    if (!r.stepMessage.isEmpty())
        mv::messageBox(r.stepMessage, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
    mv::messageBox(r.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
    return false;
}

// Printing always goes through a save, and a save that fails ends it with the entry kept.
void TPurchaseEntryWindow::PrintAfterSave(bool toPrinter, const std::function<bool()> &save, const std::function<void()> &print,
                                          const std::function<void()> &clear)
{
    if (LineCount() == 0) {
        mv::messageBox(toPrinter ? QStringLiteral("没有数据，无法打印！") : QStringLiteral("没有数据，无法预览！"), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    FKeep = true;
    // Switches FKeep off on every way out, by return or by exception, and only after clear has
    // run.
    struct KeepOff {
        bool &keep;
        ~KeepOff() { keep = false; }
    } off{FKeep};
    if (!save())
        return;
    print();
    // The window may have been closed while the print was on screen; then there is no form left to
    // empty.
    if (!IsClosed())
        clear();
}

// Call it after the head and foot are placed, since the height is taken from the maker label:
// bottom edge at 416 and a tool bar of 30 give 486. A grid of 700 asks for a width of 740 unless
// minimumWidth is larger.
void TPurchaseEntryWindow::FitToForm(int minimumWidth)
{
    const int height = labzdr->y() + labzdr->height() + ToolBar->sizeHint().height() + 40;
    // A frame of the paper form's size, with no maximise button: as the stock bills.
    PlaceFormInWorkArea(QSize(qMax(minimumWidth, sgdinput->width() + 40), height));
}

void TPurchaseEntryWindow::ClearCommon(const QList<QLineEdit *> &edits)
{
    ForgetTypedHead();
    // The picked records go together with their codes: a record left over would be written back
    // into its edit by the next CommitLookups.
    FDeptInfo = TBuMenInfo();
    FClerkInfo = TCaiLiaoYuanInfo();
    FSupplierInfo = TGYSInfo();
    FMaterialInfo = TCailiaoInfo();
    FDeptCode.clear();
    FClerkCode.clear();
    FSupplierCode.clear();
    for (QLineEdit *e : edits)
        e->clear();
    ClearLines();
    // Undoes the lock set by ShowLoadedBill, so that a new bill can be given its number.
    edtdjh->setReadOnly(false);
    ResetDate();
    FEditMode = false;
    FEditNumber.clear();
    FEditStamp.clear();
}

// The values are matched by position, so their order has to follow the fields of TPrintSupplier;
// two texts swapped would still compile.
TPrintSupplier PrintSupplierOf(const TGYSInfo &s)
{
    return {s.f_gysbm, s.f_gysmc, s.f_gyslb, s.f_Khh, s.f_zh, s.f_Sh, s.f_Dz, s.f_Dh};
}
