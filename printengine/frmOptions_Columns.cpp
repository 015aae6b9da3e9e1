// The column tab of the print-settings dialog: a grid of the printed columns with their
// widths, alignments and column-page breaks, and the in-place editor of the widths.
#include "frmOptions.h"

#include "FlexGrid.h"
#include "clsPrint.h"
#include "frmPreview.h"

#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace lantra {

namespace {

// The order here is the order of the grid's columns, of the header labels and of the texts
// FillColumnGrid takes from a ColumnRow, so a new column goes into all of them at the same place.
// colCount is the number of columns and sizes the arrays.
enum Column { colNumber = 0, colCaption, colWidth, colAlign, colHeadAlign, colPage, colCount };

const QColor kEditorColour(0xFF, 0xFF, 0xC0); // &H00C0FFFF&

} // namespace

void frmOptions::buildColumnPage(QWidget *page)
{
    fgColAttr = new QTableWidget(0, colCount, page);
    fgColAttr->setObjectName(QStringLiteral("fgColAttr"));
    fgColAttr->setHorizontalHeaderLabels({QStringLiteral("列号"), QStringLiteral("内容"), QStringLiteral("宽度(毫米)"),
                                          QStringLiteral("列对齐方式"), QStringLiteral("列标题对齐方式"), QStringLiteral("横向分页")});
    fgColAttr->verticalHeader()->hide();
    fgColAttr->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fgColAttr->setSelectionMode(QAbstractItemView::SingleSelection);
    fgColAttr->setSelectionBehavior(QAbstractItemView::SelectItems);
    fgColAttr->setTabKeyNavigation(false);
    fgColAttr->setMinimumSize(560, 300);
    const int widths[colCount] = {44, 120, 80, 100, 110, 70};
    for (int c = 0; c < colCount; ++c)
        fgColAttr->setColumnWidth(c, widths[c]);

    // The frame and the edit box are children of the viewport and not of the grid, so the
    // rectangle visualRect gives for a cell serves as their geometry without conversion.
    picFocus = new QFrame(fgColAttr->viewport());
    picFocus->setObjectName(QStringLiteral("picFocus"));
    picFocus->setAutoFillBackground(true);
    QPalette framePal = picFocus->palette();
    framePal.setColor(QPalette::Window, kEditorColour);
    picFocus->setPalette(framePal);
    picFocus->hide();
    txtEdit = new QLineEdit(fgColAttr->viewport());
    txtEdit->setObjectName(QStringLiteral("txtEdit"));
    txtEdit->setFrame(false);
    txtEdit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette editPal = txtEdit->palette();
    editPal.setColor(QPalette::Base, kEditorColour);
    txtEdit->setPalette(editPal);
    txtEdit->hide();

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(fgColAttr);

    connect(fgColAttr, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) { fgColAttr_DblClick(r, c); });
    // An edit still open when the current cell moves is stored. CommitCellEdit writes to m_editRow
    // and m_editCol, so the text lands in the cell where the edit began and not in the new current
    // one.
    connect(fgColAttr, &QTableWidget::currentCellChanged, this, [this] {
        if (isEditing())
            CommitCellEdit();
    });
}

// Rebuilds the rows from the preview's column copy and the number of fixed columns typed in
// txtFixCols. Without an engine or a preview the grid stays as it is.
void frmOptions::FillColumnGrid()
{
    if (!m_print || !m_preview)
        return;
    // An open edit is dropped, not committed, and this comes before the rows go: emptying the grid
    // can change the current cell, whose handler would then commit the old text.
    if (isEditing()) {
        txtEdit->hide();
        picFocus->hide();
    }
    const QList<ColumnRow> rows = ColumnGridRows(m_preview->cltCol, int(m_print->GetColAttrs().size()), m_print->DataSource().get(),
                                                 BoxWholeNumber(txtFixCols->text()));
    fgColAttr->setRowCount(0);
    fgColAttr->setRowCount(int(rows.size()));
    const QColor shade = palette().color(QPalette::Button);
    for (int r = 0; r < rows.size(); ++r) {
        const ColumnRow &row = rows[r];
        const QString texts[colCount] = {row.number, row.caption, row.width, row.colAlign, row.headAlign, row.page};
        for (int c = 0; c < colCount; ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            item->setTextAlignment(c == colWidth ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
            if (c <= colCaption) {
                // The two fixed columns are shaded and cannot be selected.
                item->setFlags(Qt::ItemIsEnabled);
                item->setBackground(shade);
            } else {
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            }
            fgColAttr->setItem(r, c, item);
        }
    }
    if (!rows.isEmpty())
        fgColAttr->setCurrentCell(0, colWidth);
}

// Reads the grid's texts back into the preview's cltCol. An edit still open is not included, since
// its text reaches the cell in CommitCellEdit. The namespace is written out because the member
// hides the free function of the same name.
void frmOptions::StoreColumnGrid()
{
    if (!m_preview)
        return;
    QList<ColumnRow> rows;
    auto text = [this](int r, int c) {
        const QTableWidgetItem *item = fgColAttr->item(r, c);
        return item ? item->text() : QString();
    };
    for (int r = 0; r < fgColAttr->rowCount(); ++r)
        rows.append(
            {text(r, colNumber), text(r, colCaption), text(r, colWidth), text(r, colAlign), text(r, colHeadAlign), text(r, colPage)});
    m_preview->cltCol = lantra::StoreColumnGrid(rows);
}

// isHidden asks whether the box itself was hidden, whatever its parents do, so an edit still
// counts as open while another tab covers it.
bool frmOptions::isEditing() const
{
    return txtEdit && !txtEdit->isHidden();
}

void frmOptions::PlaceCellEditor()
{
    const QRect cell = fgColAttr->visualRect(fgColAttr->model()->index(m_editRow, m_editCol));
    picFocus->setGeometry(cell);
    // 40 twips in from the left, centred in the cell's height and one pixel lower.
    const int inset = 40 / 15;
    // The inset is an integer division, 40 / 15 = 2 pixels. In a cell 30 pixels high a box of 20
    // starts (30 - 20) / 2 + 1 = 6 pixels below the cell's top.
    const int h = txtEdit->sizeHint().height();
    txtEdit->setGeometry(cell.left() + inset, cell.top() + (cell.height() - h) / 2 + 1, qMax(1, cell.width() - inset),
                         qMin(h, cell.height()));
}

// Opens the editor on the current cell if that is a width cell. An empty text means the cell's own
// text is edited; a typed one replaces it, with the cursor after it.
void frmOptions::BeginCellEdit(const QString &typed)
{
    const int r = fgColAttr->currentRow();
    if (r < 0 || fgColAttr->currentColumn() != colWidth)
        return;
    m_editRow = r;
    m_editCol = colWidth;
    const QTableWidgetItem *item = fgColAttr->item(r, colWidth);
    txtEdit->setText(typed.isEmpty() ? (item ? item->text() : QString()) : typed);
    txtEdit->setCursorPosition(int(txtEdit->text().size()));
    PlaceCellEditor();
    picFocus->show();
    txtEdit->show();
    txtEdit->raise();
    txtEdit->setFocus();
}

// The text goes into the cell as typed, with no check of the number. m_editRow and m_editCol keep
// their values afterwards, and HandleEditKey counts on that to find the neighbouring row.
void frmOptions::CommitCellEdit()
{
    if (!isEditing())
        return;
    if (QTableWidgetItem *item = fgColAttr->item(m_editRow, m_editCol))
        item->setText(txtEdit->text());
    txtEdit->hide();
    picFocus->hide();
}

// Returns true for a key the editor has used up and false for one the edit box should handle
// itself.
bool frmOptions::HandleEditKey(int key)
{
    switch (key) {
    case Qt::Key_Escape:
        // The edit is dropped.
        txtEdit->hide();
        picFocus->hide();
        fgColAttr->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CommitCellEdit();
        fgColAttr->setFocus();
        return true;
    case Qt::Key_Up:
        CommitCellEdit();
        // The commit has already hidden the editor, so the change of cell finds no open edit. On
        // the first row the edit ends and the current cell stays.
        if (m_editRow > 0)
            fgColAttr->setCurrentCell(m_editRow - 1, m_editCol);
        fgColAttr->setFocus();
        return true;
    case Qt::Key_Down:
        CommitCellEdit();
        if (m_editRow < fgColAttr->rowCount() - 1)
            fgColAttr->setCurrentCell(m_editRow + 1, m_editCol);
        fgColAttr->setFocus();
        return true;
    default: return false;
    }
}

void frmOptions::fgColAttr_KeyPress(const QString &text)
{
    const int r = fgColAttr->currentRow();
    const int c = fgColAttr->currentColumn();
    if (r < 0 || text.isEmpty())
        return;
    QTableWidgetItem *item = fgColAttr->item(r, c);
    if (!item)
        return;
    if (c == colWidth) {
        // A printable character starts a new text; space, Enter and other control keys
        // edit the cell's own text.
        const bool printable = text.at(0).unicode() > 32;
        // "5" has code 53 and opens the editor with "5"; Enter (13) and space (32) open it with
        // the old width.
        BeginCellEdit(printable ? text : QString());
    } else if (c == colAlign || c == colHeadAlign) {
        if (text == QLatin1String(" "))
            item->setText(NextAlignName(item->text()));
    } else if (c == colPage) {
        // PageBreakToggles counts columns from 1 and the grid counts rows from 0, hence r + 1.
        if (PageBreakToggles(r + 1, BoxWholeNumber(txtFixCols->text())))
            item->setText(item->text() == kPageBreakText ? QString() : kPageBreakText);
    }
}

void frmOptions::fgColAttr_DblClick(int row, int col)
{
    QTableWidgetItem *item = fgColAttr->item(row, col);
    if (!item)
        return;
    // BeginCellEdit works on the current cell, so the clicked cell has to become current first.
    fgColAttr->setCurrentCell(row, col);
    if (col == colWidth)
        BeginCellEdit(QString());
    else if (col == colAlign || col == colHeadAlign)
        item->setText(NextAlignName(item->text()));
    else if (col == colPage && PageBreakToggles(row + 1, BoxWholeNumber(txtFixCols->text())))
        item->setText(item->text() == kPageBreakText ? QString() : kPageBreakText);
}

} // namespace lantra
