/*
 * Builds a white page for one count sheet and fills it from a list of records. The constructor
 * sets up the grid's columns and derives the page width from them; ShowSheet then clears the page,
 * sizes the rows and, when there are lines, fills header, cells and totals. The steps share
 * m_gridWidth, the width of the columns without a scroll bar: SizeRows adds the bar to it, and
 * gridWidened raises it when the grid reports a wider column. The totals are plain labels outside
 * the grid, so placeTotals has to run again after such a change.
 */
#include "fun_InventorySheetView.h"

#include "AdvGrids.h"
#include "AdvGridsFit.h"
#include "fun_BillGrid.h"
#include "fun_BillShare.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The title row is one of the 12, so 11 lines fit without scrolling. The constructor fixes the
// grid's height from the same number, which is why further rows make the grid scroll instead of
// growing the page.
constexpr int kGridRows = 12;
// A total's label is this much narrower than its column, off the column's right line.
constexpr int kTotalSlack = 2;
// The position in this list is the column number used through the rest of the code: 7, 8 and 9 are
// the quantity, price and amount that the alignment, the sums and the totals refer to by number.
// Inserting a title means moving those numbers too.
const char *const kTitles[10] = {"材料名称", "规格型号", "单位", "仓位", "批次", "生产日期", "保质期", "数量", "单价", "金额"};

QLabel *label(const QString &text, QWidget *parent, int size = 10, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPointSize(size);
    f.setBold(bold);
    l->setFont(f);
    return l;
}

} // namespace

TInventorySheetView::TInventorySheetView(const QList<int> &widths, QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    labTitle = label(QStringLiteral("材料盘点表"), this, 20, true);
    labTitle->setAlignment(Qt::AlignCenter);
    labnian = label(QString(), this);
    labyue = label(QString(), this);
    labri = label(QString(), this);
    edtlsdmc = new QLineEdit(this);
    lablsdbm = label(QString(), this);
    lablsdbm->hide();
    edtdjh = new QLineEdit(this);
    edtdjh->setMaxLength(12);
    labzdrmc = label(QString(), this);
    labzdrbm = label(QString(), this);
    labzdrbm->hide();
    edtbz = new QLineEdit(this);
    edtbz->setMaxLength(200);
    labslsum = label(QString(), this);
    labjesum = label(QString(), this);
    labslsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjesum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    chboxJz = new QCheckBox(QStringLiteral("是否已经核对"), this);
    chboxJz->setEnabled(false);
    chboxJz->hide();

    sgdinput = new TAdvStringGrid(this);
    sgdinput->SetFixedCols(0);
    sgdinput->SetFixedRows(1);
    sgdinput->SetScrollBars(TAdvCustomGrid::ssVertical);
    sgdinput->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    sgdinput->Columns()->Clear();
    for (int c = 0; c < 10; ++c) {
        TColumn *column = sgdinput->Columns()->Add();
        column->Title()->SetCaption(QString::fromUtf8(kTitles[c]));
        column->SetAlignment(c >= 7 ? Qt::AlignRight : Qt::AlignLeft);
    }
    sgdinput->SetColCount(10);
    sgdinput->SetDefaultRowHeight(20);
    for (int c = 0; c < 10; ++c)
        sgdinput->SetColWidths(c, widths.value(c));
    // Hidden columns give their width away as in the entry window: the position and the
    // batch to the material name, the production date to quantity and price, the shelf life
    // to price and amount, so a price of four decimals still fits.
    if (!g_bUsePosition)
        HideGridColumn(sgdinput, 3, 0, 0);
    if (!g_bBatch) {
        HideGridColumn(sgdinput, 4, 0, 0);
        HideGridColumn(sgdinput, 5, 7, 8);
        HideGridColumn(sgdinput, 6, 8, 9);
    }
    sgdinput->SetRowCount(kGridRows);
    // A hidden column must add neither its width nor its dividing line to the page, so the width
    // is summed over the visible columns after the hiding above.
    auto shown = [this](int c) { return sgdinput->Columns()->GetColumn(c)->Visible(); };
    int gridWidth = 0;
    for (int c = 0; c < 10; ++c)
        if (shown(c))
            gridWidth += sgdinput->ColWidths(c) + 1;
    m_gridWidth = gridWidth + 4;
    // A row takes its 20 pixels and one for the line below it: 12 * 21 + 4 gives a height of 256.
    sgdinput->setFixedSize(m_gridWidth, kGridRows * 21 + 4);

    // The page: heading, header, grid, totals and foot in the grid's width, centred.
    auto *page = new QWidget(this);
    m_page = page;
    page->setFixedWidth(m_gridWidth);
    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(label(QStringLiteral("盘点日期："), page));
    for (auto pair : {std::make_pair(labnian, "年"), std::make_pair(labyue, "月"), std::make_pair(labri, "日")}) {
        head->addWidget(pair.first);
        head->addWidget(label(QString::fromUtf8(pair.second), page));
    }
    head->addSpacing(16);
    head->addWidget(label(QStringLiteral("仓库名称"), page));
    head->addWidget(edtlsdmc);
    head->addStretch();
    head->addWidget(label(QStringLiteral("№："), page, 12, true));
    head->addWidget(edtdjh);
    edtdjh->setFixedWidth(110);
    // The totals stand under the quantity and amount columns.
    auto *totals = new QWidget(page);
    totals->setFixedHeight(22);
    QLabel *sum = label(QStringLiteral("合                    计"), totals);
    sum->setGeometry(4, 2, sgdinput->ColWidths(0), 18);
    // The two sum labels were created as children of the view; they move into the totals strip
    // because placeTotals gives their positions relative to that strip.
    labslsum->setParent(totals);
    labjesum->setParent(totals);
    placeTotals();
    // Connected after the page and both sum labels are in place, since gridWidened resizes the one
    // and repositions the others.
    sgdinput->OnFigureWidened = [this](QObject *, int, int growth) { gridWidened(growth); };
    auto *foot = new QHBoxLayout;
    foot->setContentsMargins(0, 0, 0, 0);
    foot->addWidget(label(QStringLiteral("制单人："), page));
    foot->addWidget(labzdrmc);
    foot->addSpacing(24);
    foot->addWidget(label(QStringLiteral("备      注"), page));
    foot->addWidget(edtbz, 1);
    foot->addWidget(chboxJz);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(labTitle);
    pageLayout->addLayout(head);
    pageLayout->addWidget(sgdinput);
    pageLayout->addWidget(totals);
    pageLayout->addLayout(foot);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(page, 0, Qt::AlignHCenter);
    layout->addStretch();
}

// Walks the visible columns from the left, adding a pixel for each dividing line, and sets a sum
// label where x reaches its column. With visible widths 100 and 60 before the quantity, that label
// starts at 2 + 101 + 61 = 164.
void TInventorySheetView::placeTotals()
{
    int x = 2;
    for (int c = 0; c < 10; ++c) {
        if (!sgdinput->Columns()->GetColumn(c)->Visible())
            continue;
        if (c == 7 || c == 9)
            (c == 7 ? labslsum : labjesum)->setGeometry(x, 2, sgdinput->ColWidths(c) - kTotalSlack, 18);
        x += sgdinput->ColWidths(c) + 1;
    }
}

// The growth goes onto the stored width and, separately, onto the grid's present width, because
// the present width may include the scroll bar while m_gridWidth must not. A later SizeRows thus
// keeps the widened columns.
void TInventorySheetView::gridWidened(int growth)
{
    m_gridWidth += growth;
    const int width = sgdinput->width() + growth;
    sgdinput->setFixedWidth(width);
    m_page->setFixedWidth(width);
    placeTotals();
}

// 11 lines need 12 rows and keep the plain width; 12 lines need 13 rows, so the bar's width is
// added. Going back to fewer lines takes it off again, as the width is worked out afresh from
// m_gridWidth.
void TInventorySheetView::SizeRows(int lines)
{
    const int rows = std::max(kGridRows, lines + 1);
    sgdinput->SetRowCount(rows);
    const int width = m_gridWidth + (rows > kGridRows ? g_iScrollBarWidth : 0);
    sgdinput->setFixedWidth(width);
    m_page->setFixedWidth(width);
}

// "20240315" becomes "2024", "03" and "15". An empty text leaves the three labels empty, and
// ShownDate then gives back an empty text.
void TInventorySheetView::ShowDate(const QString &date)
{
    labnian->setText(date.mid(0, 4));
    labyue->setText(date.mid(4, 2));
    labri->setText(date.mid(6, 2));
}

QString TInventorySheetView::ShownDate() const
{
    return labnian->text() + labyue->text() + labri->text();
}

void TInventorySheetView::ClearDisplay()
{
    // The cells are emptied while the grid still has its old row count, so the rows that
    // SizeRows(0) is about to drop are emptied as well.
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        for (int c = 0; c < 10; ++c)
            sgdinput->SetCells(c, r, QString());
    SizeRows(0);
    for (QLineEdit *e : {edtlsdmc, edtdjh, edtbz})
        e->clear();
    for (QLabel *l : {lablsdbm, labzdrmc, labzdrbm, labslsum, labjesum, labnian, labyue, labri})
        l->clear();
    chboxJz->setChecked(false);
}

void TInventorySheetView::ShowSheet(const TInventoryRecords &lines, bool reconciled)
{
    // Clearing comes before the check for an empty list, so a sheet without lines leaves a blank
    // page and not the previous sheet.
    ClearDisplay();
    SizeRows(lines.GetCount());
    if (lines.GetCount() == 0)
        return;
    const TInventoryRecord &first = *lines.GetItem(0);
    edtlsdmc->setText(first.f_ckmc);
    lablsdbm->setText(first.f_ckbm);
    ShowDate(first.f_pdrq);
    edtdjh->setText(first.f_djh);
    labzdrmc->setText(first.f_czymc);
    labzdrbm->setText(first.f_zdrbm);
    edtbz->setText(first.f_bz);
    chboxJz->setChecked(reconciled);
    for (int i = 0; i < lines.GetCount(); ++i) {
        const TInventoryRecord &l = *lines.GetItem(i);
        // "20240315" is shown as "2024.03.15"; a text of another length is shown as it stands.
        const QString production = l.f_scrq.size() == 8 ? l.f_scrq.mid(0, 4) + '.' + l.f_scrq.mid(4, 2) + '.' + l.f_scrq.mid(6, 2)
                                                        : l.f_scrq;
        const QString cells[10] = {l.f_clmc,
                                   l.f_ggxh,
                                   l.f_jldw.isEmpty() ? l.f_jldw1 : l.f_jldw,
                                   l.f_cwbm,
                                   l.f_pc,
                                   production,
                                   QString::number(l.f_bzq),
                                   FormatDecimal(DecimalKind::Quantity, l.f_sl),
                                   FormatDecimal(DecimalKind::Price, l.f_dj),
                                   FormatDecimal(DecimalKind::Amount, l.f_je)};
        // Record i goes into row i + 1, below the title row.
        for (int c = 0; c < 10; ++c)
            sgdinput->SetCells(c, i + 1, cells[c]);
    }
    ShowTotals();
}

// Adds up the text in the cells, so the sum follows what is displayed after formatting. An empty
// cell, or one that does not read as a number, counts as 0.
double TInventorySheetView::SumQuantityColumn() const
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        sum += sgdinput->Cells(7, r).trimmed().toDouble();
    return sum;
}

double TInventorySheetView::SumAmountColumn() const
{
    double sum = 0;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        sum += sgdinput->Cells(9, r).trimmed().toDouble();
    return sum;
}

// The labels get their texts first, because the widening below is handed the labels and works with
// the figures they hold. It gets the same slack that placeTotals takes off the column width.
void TInventorySheetView::ShowTotals()
{
    labslsum->setText(FormatDecimal(DecimalKind::Quantity, SumQuantityColumn()));
    labjesum->setText(FormatDecimal(DecimalKind::Amount, SumAmountColumn()));
    WidenColumnsToTotals(sgdinput, {{7, labslsum}, {9, labjesum}}, kTotalSlack);
}
