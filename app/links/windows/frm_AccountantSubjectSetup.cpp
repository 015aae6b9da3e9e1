/*
 * Edits the map from departments, suppliers, materials, bank accounts and tax rates to subject
 * codes, one grid per tab. One line edit floats over the current cell. Enter runs a lookup and
 * moves on, and a picked subject saves the row on the pages that have a key. The current cell, the
 * key the row was stored under and the pending-lookup flag are shared by the mouse, key, button
 * and closing handlers. Editor text must go back to the grid before cells are read or the editor
 * is moved, and the key must be remembered when another row becomes current.
 */
#include "frm_AccountantSubjectSetup.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"
#include "var_GlobeUnit.h"
#include "fun_UnitOfWork.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TFrmAccountantSubjectSetup> FrmAccountantSubjectSetup;

namespace {

struct PageColumns {
    QList<QPair<const char *, int>> columns;
};

// The index is the tab number and also the kind given to the store, and the column order is the
// one rowOf reads cells by. Pages 3 and 6 are short; the others have five columns: key, name, key,
// name, subject. Reordering pages or columns here means changing the page numbers tested
// throughout the window.
const PageColumns kPages[7] = {
    {{{"部门编码", 90}, {"部门名称", 144}, {"银行账号", 177}, {"银行名称", 179}, {"科目代码", 138}}},
    {{{"部门编码", 95}, {"部门名称", 158}, {"供应商编码", 101}, {"供应商名称", 194}, {"科目代码", 158}}},
    {{{"部门编码", 89}, {"部门名称", 158}, {"材料编码", 107}, {"材料名称", 255}, {"科目代码", 117}}},
    {{{"税率(%)", 134}, {"科目代码", 119}}},
    {{{"部门编码", 100}, {"部门名称", 158}, {"材料编码", 101}, {"材料名称", 207}, {"科目代码", 158}}},
    {{{"部门编码", 103}, {"部门名称", 197}, {"材料编码", 109}, {"材料名称", 218}, {"科目代码", 110}}},
    {{{"科目代码", 122}}},
};

// The subject code (the last column) and the tax rate are short figures: they read centred,
// in the grid and in the cell editor over it.
bool CentredColumn(int page, int col, int colCount)
{
    return (page == 3 && col <= 1) || col == colCount - 1;
}

const QColor kInfoBk(255, 255, 225);
const QColor kLightBlue(153, 204, 255);

// The grid row as the store takes it.
links::SubjectMapRow rowOf(TAdvStringGrid *g, int page, int row)
{
    // The tax rate travels as the code with an empty department, so the duplicate check and the
    // store can use the same two-part key as on the other pages.
    if (page == 3)
        return {QString(), QString(), g->Cells(0, row).trimmed(), QString(), g->Cells(1, row).trimmed()};
    if (page == 6)
        return {QString(), QString(), QString(), QString(), g->Cells(0, row).trimmed()};
    return {g->Cells(0, row).trimmed(), g->Cells(1, row).trimmed(), g->Cells(2, row).trimmed(), g->Cells(3, row).trimmed(),
            g->Cells(4, row).trimmed()};
}

} // namespace

TFrmAccountantSubjectSetup::TFrmAccountantSubjectSetup(QWidget *parent) : TWorkWindow(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("会计科目设置"));
    resize(774, 418);
    // The store must exist before the loop below, which loads each page as soon as its grid is
    // built.
    m_store = std::make_unique<links::SubjectMapStore>(DM->g_conn);
    auto *outer = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    const auto button = [&](const QString &text) {
        auto *b = new QToolButton(bar);
        b->setText(text);
        bar->addWidget(b);
        return b;
    };
    btninsert = button(QStringLiteral("插行"));
    btndelete = button(QStringLiteral("删行"));
    btnpreview = button(QStringLiteral("预览"));
    btnprint = button(QStringLiteral("打印"));
    btnclose = button(QStringLiteral("退出"));
    outer->addWidget(bar);
    pclmain = new QTabWidget(this);
    for (int page = 0; page < 7; ++page) {
        auto *g = new TAdvStringGrid(pclmain);
        const auto &cols = kPages[page].columns;
        g->SetColCount(int(cols.size()));
        g->SetRowCount(2);
        g->SetFixedCols(0);
        g->SetFixedRows(1);
        g->SetDefaultRowHeight(20);
        g->SetTitle3D(false);
        // The grid's own cell editing is switched off because edtCells does that work over the
        // current cell.
        g->SetOptions((g->Options() | goVertLine | goHorzLine) & ~(goEditing | goAlwaysShowEditor));
        g->SetTitleColor(Qt::white);
        g->SetFixedColor(Qt::white);
        g->SetLineColor(QColor(0, 128, 0));
        g->Columns()->Clear();
        for (int c = 0; c < cols.size(); ++c) {
            TColumn *column = g->Columns()->Add();
            column->Title()->SetCaption(QString::fromUtf8(cols[c].first));
            column->SetAlignment(CentredColumn(page, c, int(cols.size())) ? Qt::AlignHCenter : Qt::AlignLeft);
        }
        g->SetColCount(int(cols.size()));
        for (int c = 0; c < cols.size(); ++c)
            g->SetColWidths(c, cols[c].second);
        g->OnMouseDown = [this, page, g](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
            if (button != Qt::LeftButton)
                return;
            const TGridCoord cell = g->MouseCoord(x, y);
            GuardedCall([this, page, cell] { GridMouseDown(page, cell.X, cell.Y); }, this);
        };
        Grids[page] = g;
        pclmain->addTab(g, links::SubjectPageCaption(page));
        // The grid has to be in Grids first, because the loader finds it there by page number.
        LoadSubjectMapPage(page);
    }
    // The pending-loss page is loaded but not reached.
    pclmain->setTabVisible(5, false);
    outer->addWidget(pclmain);
    Link = std::make_unique<TLink>();
    adsInput = std::make_unique<TDataSet>(&DM->g_conn);
    edtCells = new QLineEdit(this);
    edtCells->setObjectName(QStringLiteral("edtCells"));
    edtCells->setFrame(false);
    edtCells->setMaxLength(60);
    edtCells->installEventFilter(this);
    {
        QPalette p = edtCells->palette();
        p.setColor(QPalette::Base, kInfoBk);
        edtCells->setPalette(p);
    }
    // Connected only once all the tabs, grids and the editor exist: adding the first tab to an
    // empty tab widget already changes its current index, and this handler uses them all.
    connect(pclmain, &QTabWidget::currentChanged, this, [this](int page) {
        GuardedCall(
            [this, page] {
                const int left = m_page;
                // EditorToCell would write to the wrong grid here, since the tab widget already
                // shows the new page. The text therefore goes straight to the grid that was left.
                if (m_row >= 1 && m_row < Grids[left]->RowCount())
                    Grids[left]->SetCells(m_col, m_row, edtCells->text());
                LeaveRow(left, m_row);
                // Empty rows go; a single empty row stays as the page's first line.
                TAdvStringGrid *g = Grids[left];
                // Going upwards keeps the rows still to be tested at their numbers. With rows 2
                // and 4 of 4 empty, row 4 goes, 3 stays, 2 goes and 1 stays. A row count of 2
                // means the header and one line, where removal stops.
                for (int r = g->RowCount() - 1; r >= 1 && g->RowCount() > 2; --r)
                    if (RowEmpty(left, r))
                        g->RemoveRow(r);
                m_page = page;
                m_col = 0;
                // Takes row 1 and its key from the new page. The old page's key has to survive
                // until LeaveRow is through with it, so this comes after.
                RememberRowKey(1);
                PlaceCellEditor();
            },
            this);
    });
    connect(btninsert, &QToolButton::clicked, this, &TFrmAccountantSubjectSetup::btninsertClick);
    connect(btndelete, &QToolButton::clicked, this, &TFrmAccountantSubjectSetup::btndeleteClick);
    connect(btnpreview, &QToolButton::clicked, this, [this] { PrintSubjectMapPage(0); });
    connect(btnprint, &QToolButton::clicked, this, [this] { PrintSubjectMapPage(1); });
    connect(btnclose, &QToolButton::clicked, this, &QWidget::close);
    RememberRowKey(1);
    PlaceCellEditor();

    QString message;
    // A failed load of the subjects only informs the user; the window stays open and the map rows
    // already loaded remain in the grids.
    if (!m_store->LoadSubjects(DM->conn_Account, &message))
        mv::showInfo(message.isEmpty() ? QStringLiteral("由于连接会计核算服务器失败，请先进行财务系统路径设置！") : message,
                     QStringLiteral("提示"), this);
}

TFrmAccountantSubjectSetup::~TFrmAccountantSubjectSetup() = default;

int TFrmAccountantSubjectSetup::Page() const
{
    return pclmain ? pclmain->currentIndex() : 0;
}

void TFrmAccountantSubjectSetup::LoadSubjectMapPage(int kind)
{
    TAdvStringGrid *g = Grids[kind];
    const QList<links::SubjectMapRow> rows = m_store->Load(kind, g_sCurPeriod);
    // With nothing stored the grid keeps the blank line it was created with, which gives the
    // editor a cell to stand on.
    if (rows.isEmpty())
        return;
    g->SetRowCount(int(rows.size()) + 1);
    for (int i = 0; i < rows.size(); ++i) {
        const links::SubjectMapRow &r = rows[i];
        // The cells follow the column order of the page, and stored row 0 lands in grid row 1,
        // below the header.
        const QStringList cells = kind == 3   ? QStringList{r.code, r.subject}
                                  : kind == 6 ? QStringList{r.subject}
                                              : QStringList{r.dept, r.deptName, r.code, r.codeName, r.subject};
        for (int c = 0; c < cells.size(); ++c)
            g->SetCells(c, i + 1, cells[c]);
    }
}

bool TFrmAccountantSubjectSetup::RowEmpty(int page, int row) const
{
    TAdvStringGrid *g = Grids[page];
    // A row outside the data rows counts as empty, so leaving a row that no longer exists does
    // nothing.
    if (row < 1 || row >= g->RowCount())
        return true;
    for (int c = 0; c < g->ColCount(); ++c)
        if (!g->Cells(c, row).trimmed().isEmpty())
            return false;
    return true;
}

// Makes the row current and notes the key it is stored under. Call it when another row becomes
// current, not while the same row is being edited: its retyped code would replace the stored key,
// and the save could no longer name the stored row.
void TFrmAccountantSubjectSetup::RememberRowKey(int row)
{
    m_row = row;
    const links::SubjectMapRow r = rowOf(Grid(), Page(), row);
    // A row whose subject is empty was never stored under its key.
    m_key = r.subject.isEmpty() ? links::SubjectMapKey() : links::SubjectMapKey{r.dept, r.code};
}

// Saves one grid row of the visible page and returns false when the store refused it or the
// database failed. A refusal that names a column makes that cell current, but the editor is not
// moved, so the caller has to call PlaceCellEditor. True does not prove that something was stored,
// since the store may also answer with neither a message nor a save.
bool TFrmAccountantSubjectSetup::SaveSubjectMapRow(int row)
{
    const int page = Page();
    const links::SubjectMapRow r = rowOf(Grids[page], page, row);
    links::SubjectSaveResult result;
    try {
        // The remembered key goes along with the row because the grid may already show another
        // department or code than the one stored.
        result = m_store->Save(page, m_key, r);
    } catch (const mv::DbError &e) {
        mv::showError(DatabaseFailureReason(e), QStringLiteral("错误"), this);
        return false;
    }
    if (!result.message.isEmpty()) {
        mv::showInfo(result.message, result.caption, this);
        if (result.column >= 0) {
            m_row = row;
            m_col = result.column;
        }
        return false;
    }
    // From here on the new key is the stored one, so a second edit of the same row starts from it.
    if (result.saved)
        m_key = {r.dept, r.code};
    return true;
}

// Leaving a row (page change, closing): its save runs whatever it answers; a row without a
// subject then gives up the row stored under its remembered key.
void TFrmAccountantSubjectSetup::LeaveRow(int page, int row)
{
    if (RowEmpty(page, row))
        return;
    const int current = pclmain->currentIndex();
    // SaveSubjectMapRow and Page work on the visible tab, so the left page is made current for the
    // save and the former tab is restored afterwards. Signals are blocked because each switch
    // would otherwise run the page-change handler, which calls this method again.
    pclmain->blockSignals(true);
    pclmain->setCurrentIndex(page);
    SaveSubjectMapRow(row);
    const links::SubjectMapRow r = rowOf(Grids[page], page, row);
    // Page 6 has no key columns, so there is no key to remove by. On the others an emptied subject
    // with a remembered key means that the user took the mapping away.
    if (page != 6 && r.subject.isEmpty() && (!m_key.dept.isEmpty() || !m_key.code.isEmpty()))
        m_store->Remove(page, m_key);
    pclmain->setCurrentIndex(current);
    pclmain->blockSignals(false);
}

void TFrmAccountantSubjectSetup::btninsertClick()
{
    if (Page() == 6)
        return;
    edtCells->clear();
    // The new line takes the current row's number and pushes that row down by one.
    const int row = qMax(1, m_row);
    Grid()->InsertRow(row);
    for (int c = 0; c < Grid()->ColCount(); ++c)
        Grid()->SetCells(c, row, QString());
    m_col = 0;
    // The cleared row has no subject, so the remembered key becomes empty and a later save cannot
    // be taken for a change of the row that was pushed down.
    RememberRowKey(row);
    PlaceCellEditor();
}

void TFrmAccountantSubjectSetup::btndeleteClick()
{
    TAdvStringGrid *g = Grid();
    const int row = qBound(1, m_row, g->RowCount() - 1);
    // Text still in the editor counts when deciding whether the row is empty, and so whether to
    // ask first.
    EditorToCell();
    if (!RowEmpty(Page(), row)) {
        if (mv::messageBox(QStringLiteral("是否确认删除该行?"), QStringLiteral("删除记录"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                           mv::MB_ICONQUESTION, this)
            != mv::IDYES)
            return;
        const links::SubjectMapRow r = rowOf(g, Page(), row);
        m_store->Remove(Page(), {r.dept, r.code});
        // A key typed over the stored one: the stored row goes too.
        if (row == m_row && (!m_key.dept.isEmpty() || !m_key.code.isEmpty()))
            m_store->Remove(Page(), m_key);
    }
    // The last remaining line is blanked instead of removed, so the header always has a row below
    // it for the editor.
    if (g->RowCount() > 2) {
        g->RemoveRow(row);
    } else {
        for (int c = 0; c < g->ColCount(); ++c)
            g->SetCells(c, 1, QString());
    }
    m_col = 0;
    // After the bottom row is deleted the row above becomes current: with rows 1 to 5, deleting
    // row 5 leaves 4 rows and selects row 4. In other cases the row that moved up into the gap is
    // selected.
    RememberRowKey(qMin(row, g->RowCount() - 1));
    PlaceCellEditor();
}

void TFrmAccountantSubjectSetup::PrintSubjectMapPage(int flag)
{
    // What was typed and not yet confirmed with Enter is on the page that is printed.
    EditorToCell();
    TLantra lantra;
    lantra.AddHeadLine(links::SubjectPrintTitle(Page()), 1, 1);
    lantra.AddFootLine(QStringLiteral("制表：        "), 0, 2);
    lantra.PrintAdvGrid(Grid(), flag, -1);
}

void TFrmAccountantSubjectSetup::FormClose()
{
    // A list still open goes with the window; what it would have picked is not applied.
    m_lookupPending = false;
    // The typed text has to reach the grid before LeaveRow, which reads only grid cells. Otherwise
    // the last entry would be lost on closing.
    EditorToCell();
    LeaveRow(Page(), m_row);
    // The right code is found through the window title, so the title set in the constructor also
    // serves as the key for the log entry.
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
}

// ---------------------------------------------------------------------------------------
// The cell editor

void TFrmAccountantSubjectSetup::EditorToCell()
{
    // Copies the editor's text into the current cell and does nothing when that position is
    // outside the grid. Most handlers call it first, because PlaceCellEditor later overwrites the
    // editor with what the cell holds.
    TAdvStringGrid *g = Grid();
    if (edtCells && m_row >= 1 && m_row < g->RowCount() && m_col >= 0 && m_col < g->ColCount())
        g->SetCells(m_col, m_row, edtCells->text());
}

void TFrmAccountantSubjectSetup::FitCellEditor()
{
    TAdvStringGrid *g = Grid();
    if (!edtCells || m_row < 1 || m_row >= g->RowCount())
        return;
    // An empty rectangle means there is no visible cell to cover, and the editor then keeps its
    // former place.
    const QRect cell = g->CellRect(m_col, m_row);
    if (cell.isEmpty())
        return;
    // Cell rectangles are relative to the grid's viewport, while the editor is a child of the
    // window, so the position is converted. The one-pixel inset on each side turns a cell of 90 by
    // 20 into an editor of 88 by 18.
    const QPoint origin = g->viewport()->mapTo(this, QPoint(0, 0));
    // Inside the cell's grid lines, which stay visible around the editor.
    edtCells->setGeometry(cell.translated(origin).adjusted(1, 1, -1, -1));
}

// The editor is first placed while the window is still being built, before the grid has its
// place and column widths; it follows the cell once the window is laid out and whenever it is
// resized, keeping what was typed.
void TFrmAccountantSubjectSetup::showEvent(QShowEvent *event)
{
    TWorkWindow::showEvent(event);
    FitCellEditor();
    QTimer::singleShot(0, this, &TFrmAccountantSubjectSetup::FitCellEditor);
}

void TFrmAccountantSubjectSetup::resizeEvent(QResizeEvent *event)
{
    TWorkWindow::resizeEvent(event);
    QTimer::singleShot(0, this, &TFrmAccountantSubjectSetup::FitCellEditor);
}

void TFrmAccountantSubjectSetup::PlaceCellEditor()
{
    // Brings the editor to the current cell: it forces row and column into range, scrolls the row
    // into view, loads the cell's text and takes the focus. The text comes from the grid, so
    // anything typed and not yet copied there is replaced.
    TAdvStringGrid *g = Grid();
    if (m_row < 1 || m_row >= g->RowCount())
        m_row = qBound(1, m_row, g->RowCount() - 1);
    m_col = qBound(0, m_col, g->ColCount() - 1);
    g->SetCol(m_col);
    g->SetRow(m_row);
    // Scrolls only as far as needed. With 10 visible rows and row 15 wanted, the top row becomes
    // 6, so row 15 is the last one shown.
    if (m_row < g->TopRow())
        g->SetTopRow(m_row);
    else if (m_row >= g->TopRow() + g->VisibleRowCount())
        g->SetTopRow(qMax(1, m_row - g->VisibleRowCount() + 1));
    edtCells->setText(g->Cells(m_col, m_row));
    FitCellEditor();
    edtCells->setAlignment((CentredColumn(Page(), m_col, g->ColCount()) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    ApplyCellRules();
    edtCells->show();
    edtCells->raise();
    edtCells->setFocus();
    edtCells->setCursorPosition(int(edtCells->text().size()));
}

void TFrmAccountantSubjectSetup::ApplyCellRules()
{
    // The names come only from the lookups.
    const int page = Page();
    // Columns 1 and 3 hold names on the five-column pages. Page 3 has its subject in column 1,
    // which must stay editable, and page 6 has a single column.
    const bool nameColumn = page != 3 && page != 6 && (m_col == 1 || m_col == 3);
    edtCells->setReadOnly(nameColumn);
    edtCells->setMaxLength(m_col == Grid()->ColCount() - 1 ? 60 : 20);
}

QPoint TFrmAccountantSubjectSetup::ListPlace(int col, int row) const
{
    TAdvStringGrid *g = Grid();
    return g->viewport()->mapTo(const_cast<TFrmAccountantSubjectSetup *>(this), g->CellRect(col, row).bottomLeft() + QPoint(0, 1));
}

// Applies the outcome of a lookup that was just started. If no list is showing, the result is
// already settled and is applied at once; otherwise the work waits until the list closes. While it
// waits, m_lookupPending makes the key and mouse handlers ignore input, so the current cell cannot
// move away under the list.
void TFrmAccountantSubjectSetup::FinishLookup(const std::function<void()> &apply)
{
    if (!Link->ListVisible()) {
        apply();
        PlaceCellEditor();
        return;
    }
    m_lookupPending = true;
    const int page = Page();
    const int row = m_row;
    Link->WhenListClosed(this, [this, page, row, apply] {
        // FormClose clears the flag, so a list that closes along with the window changes nothing.
        if (!m_lookupPending)
            return;
        m_lookupPending = false;
        // The pick belongs to the cell it was made for; a page changed meanwhile drops it.
        if (Page() != page || row >= Grid()->RowCount())
            return;
        m_row = row;
        // Typed over, the list went back to the cell, which is being typed in again.
        if (Link && Link->ListTypedOver())
            return;
        apply();
        PlaceCellEditor();
    });
}

// Collects the keys of the other rows from the grid, not from the database, so a duplicate of a
// row typed but not yet saved is found too.
QList<links::SubjectMapKey> TFrmAccountantSubjectSetup::OtherKeys(int row) const
{
    QList<links::SubjectMapKey> keys;
    const int page = Page();
    for (int r = 1; r < Grid()->RowCount(); ++r) {
        if (r == row)
            continue;
        const links::SubjectMapRow other = rowOf(Grid(), page, r);
        keys.append({other.dept, other.code});
    }
    return keys;
}

bool TFrmAccountantSubjectSetup::CheckDuplicateRow(int row, const links::SubjectMapKey &key)
{
    const links::SubjectSaveResult refusal = links::CheckDuplicateKey(Page(), OtherKeys(row), key);
    if (refusal.message.isEmpty())
        return true;
    mv::showInfo(refusal.message, refusal.caption, this);
    // The refused entry is wiped from both the editor and the grid, and its column becomes the
    // current one. The caller places the editor there.
    edtCells->clear();
    Grid()->SetCells(refusal.column, row, QString());
    m_row = row;
    m_col = refusal.column;
    return false;
}

bool TFrmAccountantSubjectSetup::AcceptCellEntry()
{
    const int page = Page();
    TAdvStringGrid *g = Grid();
    const int row = m_row;
    const QString typed = edtCells->text().trimmed();
    const int subjectCol = g->ColCount() - 1;
    const int col0Width = g->ColWidths(0);

    // Starts the subject lookup for the current row. The subject completes a row, so a pick is
    // saved at once and a fresh row follows. When the save is refused, the row stays and the
    // editor goes to the column named by the refusal. Without a pick the cell is left as it was.
    const auto lookupSubject = [this, page, row, subjectCol, typed](const QColor &color) {
        // The result is shared because this method may return while the list is still open. The
        // lambda keeps the object alive until the pick has been written and read.
        auto result = std::make_shared<TKJKMInfo>();
        const QPoint at = edtCells->geometry().bottomLeft() + QPoint(0, 1);
        Link->LookupAccountSubject(0, typed, this, *result, at.x(), at.y(), edtCells, edtCells, color);
        FinishLookup([this, page, row, subjectCol, result] {
            if (result->KMDM.isEmpty())
                return;
            Grid()->SetCells(subjectCol, row, result->KMDM);
            edtCells->setText(result->KMDM);
            m_col = subjectCol;
            // A pick on page 6 only reaches the grid here; it is stored when the page is left or
            // the window closes.
            if (page == 6)
                return;
            if (SaveSubjectMapRow(row))
                AdvanceToNewRow();
        });
    };

    if (page == 6) {
        lookupSubject(kLightBlue);
        return true;
    }
    if (page == 3) {
        // The rate has no lookup that would fill its cell, so the typed text is written to the
        // grid directly.
        g->SetCells(m_col, row, edtCells->text());
        if (m_col == 0) {
            if (CheckDuplicateRow(row, {QString(), typed}))
                m_col = 1;
            PlaceCellEditor();
            return true;
        }
        lookupSubject(kLightBlue);
        return true;
    }
    // Enter on a name has nothing to look up and steps on: from 1 to the code in 2, or from 3 to
    // the subject in 4.
    if (m_col == 1 || m_col == 3) {
        ++m_col;
        PlaceCellEditor();
        return true;
    }
    if (m_col == 0) {
        auto result = std::make_shared<TBuMenInfo>();
        const QPoint at = ListPlace(0, row);
        Link->LookupDepartment(0, typed, adsInput.get(), this, at.x(), at.y(), 2 * col0Width, 150, *result, edtCells, edtCells, kInfoBk);
        FinishLookup([this, row, result] {
            if (result->f_bmbm.isEmpty()) {
                m_col = 0;
                return;
            }
            // The picked department is tested together with the code already in the row, since
            // only the pair has to be unique. The same department may stand on many rows with
            // different codes.
            if (!CheckDuplicateRow(row, {result->f_bmbm, Grid()->Cells(2, row).trimmed()}))
                return;
            Grid()->SetCells(0, row, result->f_bmbm);
            Grid()->SetCells(1, row, result->f_bmmc);
            m_col = 2;
        });
        return true;
    }
    if (m_col == 2) {
        const QString dept = g->Cells(0, row).trimmed();
        struct Picked {
            QString code, name;
        };
        if (page == 0) {
            auto result = std::make_shared<TBMYHInfo>();
            const QPoint at = ListPlace(3, row);
            Link->LookupDepartmentBank(0, typed, dept, adsInput.get(), this, at.x(), at.y(), 2 * col0Width, 150, *result, edtCells,
                                       edtCells, kLightBlue);
            FinishLookup([this, row, dept, result] {
                if (result->f_zh.isEmpty())
                    return; // the column stays on the account
                if (!CheckDuplicateRow(row, {dept, result->f_zh}))
                    return;
                Grid()->SetCells(2, row, result->f_zh);
                Grid()->SetCells(3, row, result->f_khh);
                m_col = 4;
            });
            return true;
        }
        const QPoint at = ListPlace(2, row);
        auto apply = [this, row, dept](const QString &code, const QString &name) {
            // No pick sends the editor back to the department, unlike the bank page above, where
            // it stays on the account.
            if (code.isEmpty()) {
                m_col = 0;
                return;
            }
            if (!CheckDuplicateRow(row, {dept, code}))
                return;
            Grid()->SetCells(2, row, code);
            Grid()->SetCells(3, row, name);
            m_col = 4;
        };
        if (page == 1) {
            auto result = std::make_shared<TGYSInfo>();
            Link->LookupSupplier(0, typed, adsInput.get(), this, at.x(), at.y(), 2 * col0Width, 150, *result, edtCells, edtCells, kInfoBk);
            FinishLookup([apply, result] { apply(result->f_gysbm, result->f_gysmc); });
        } else {
            // Pages 2, 4 and 5 all take a material code here.
            auto result = std::make_shared<TCailiaoInfo>();
            Link->LookupMaterial(0, typed, adsInput.get(), this, at.x(), at.y(), 2 * col0Width, 150, *result, edtCells, edtCells, kInfoBk);
            FinishLookup([apply, result] { apply(result->f_clbm, result->f_clmc); });
        }
        return true;
    }
    lookupSubject(kLightBlue);
    return true;
}

bool TFrmAccountantSubjectSetup::AdvanceToNewRow()
{
    TAdvStringGrid *g = Grid();
    // A row without its first key cell is not followed by a new one; the editor stays on it.
    if (g->Cells(0, m_row).trimmed().isEmpty())
        return false;
    if (m_row == g->RowCount() - 1)
        g->SetRowCount(g->RowCount() + 1);
    ++m_row;
    m_col = 0;
    // Keeps the end of a long grid in view: with 20 rows including the header, the top row becomes
    // 7 and rows 7 to 19 follow. If the current row lies outside that range, PlaceCellEditor
    // scrolls back to it.
    if (g->RowCount() > 14)
        g->SetTopRow(g->RowCount() - 13);
    RememberRowKey(m_row);
    return true;
}

void TFrmAccountantSubjectSetup::GridMouseDown(int page, int col, int row)
{
    if (page != Page() || m_lookupPending)
        return;
    EditorToCell();
    // A click on the header, outside the cells or on page 6 only gives the focus back to the
    // editor.
    if (page == 6 || col < 0 || row < 1) {
        PlaceCellEditor();
        return;
    }
    // Another row may be entered only after the current one is saved or found empty. On a refusal
    // the click is dropped and the editor goes to the cell that needs correcting.
    if (row != m_row && !RowEmpty(page, m_row) && !SaveSubjectMapRow(m_row)) {
        PlaceCellEditor();
        return;
    }
    const bool newRow = row != m_row;
    m_col = col;
    m_row = row;
    // Within the same row the remembered key stays, so a code retyped there is still matched to
    // the row as it was stored.
    if (newRow)
        RememberRowKey(row);
    PlaceCellEditor();
}

bool TFrmAccountantSubjectSetup::EditorKey(int key)
{
    // Reported as used, so the key does not reach the editor while a pick is awaited.
    if (m_lookupPending)
        return true;
    const TShortcutTable keys = EnterKeys([this] {
                                    AcceptCellEntry();
                                    return true;
                                })
                                + TShortcutTable{{Qt::Key_Left, false, nullptr, [this] { return EditorColumnKey(-1); }},
                                                 {Qt::Key_Right, false, nullptr, [this] { return EditorColumnKey(+1); }},
                                                 {Qt::Key_Up, false, nullptr, [this] { return EditorRowKey(-1); }},
                                                 {Qt::Key_Down, false, nullptr, [this] { return EditorRowKey(+1); }}};
    return RunShortcut(keys, key);
}

bool TFrmAccountantSubjectSetup::EditorColumnKey(int step)
{
    EditorToCell();
    // Across only from that end of the text and not past the grid's edge.
    const int caret = edtCells->cursorPosition();
    // With the caret inside the text the arrow is left to the line edit. In an empty cell the
    // caret is at both ends, so either arrow changes the column at once.
    if (step < 0 ? caret > 0 || m_col == 0 : caret < edtCells->text().size() || m_col >= Grid()->ColCount() - 1)
        return false;
    m_col += step;
    PlaceCellEditor();
    return true;
}

bool TFrmAccountantSubjectSetup::EditorRowKey(int step)
{
    TAdvStringGrid *g = Grid();
    const int page = Page();
    const int target = m_row + step;
    // At the first or last row the key is swallowed and nothing moves.
    if (target < 1 || target >= g->RowCount())
        return true;
    const QString typed = edtCells->text().trimmed();
    // The check runs on the key as it would read with the typed text in place, before that text is
    // copied to the grid. On page 3 the key is the rate in column 0; elsewhere it is the
    // department with the code in column 2.
    const links::SubjectMapKey shown = page == 3 ? links::SubjectMapKey{QString(), m_col == 0 ? typed : g->Cells(0, m_row).trimmed()}
                                                 : links::SubjectMapKey{g->Cells(0, m_row).trimmed(),
                                                                        m_col == 2 ? typed : g->Cells(2, m_row).trimmed()};
    if (page != 6 && !CheckDuplicateRow(m_row, shown)) {
        PlaceCellEditor();
        return true;
    }
    // Only a move: the row left is stored by Enter on its subject, a click on another row,
    // a page change or closing, never by a code changed in passing.
    EditorToCell();
    m_row = target;
    if (step > 0)
        m_col = 0;
    RememberRowKey(m_row);
    PlaceCellEditor();
    return true;
}

bool TFrmAccountantSubjectSetup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtCells && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Combinations with Ctrl or Alt, such as copy and paste, pass to the line edit untouched,
        // as do keys that EditorKey does not use.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            bool used = false;
            GuardedCall([this, key, &used] { used = EditorKey(key->key()); }, this);
            if (used)
                return true;
        }
    }
    return TWorkWindow::eventFilter(watched, event);
}
