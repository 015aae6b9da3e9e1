/*
 * Shows a data set's rows in a table view with its own columns and footer. DataChanged takes the
 * shared row store and lists its row indexes in FOrder; SortByColumn reorders FOrder, ApplyFilter
 * derives FRows from it, and Reset refreshes the model and the column layout. Row numbers given to
 * the cell methods are positions in FRows, which lead on to store rows. The model and the footer
 * strip hold no data and ask the grid for their text. A change to the columns or to FRows must end
 * in Reset, or the view works with outdated counts.
 */
#include "DBGridEh.h"

#include "dmd_DataModule.h"
#include "fun_PublicUnit.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// ---------------------------------------------------------------------------------------------
// The model: the grid's columns over the rows read from the data set.

class TDBGridEhModel : public QAbstractTableModel {
public:
    explicit TDBGridEhModel(TDBGridEh *grid) : QAbstractTableModel(grid), FGrid(grid) {}

    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : FGrid->RecordCount(); }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : FGrid->ColumnCount(); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return QVariant();
        // Both roles give the formatted text, so TLantra::PrintDBGridEh, which reads the edit
        // role, prints what the cell shows.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return FGrid->DisplayText(index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return int(FGrid->Column(index.column())->Alignment | Qt::AlignVCenter);
        return QVariant();
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal)
            return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
        TColumnEh *col = FGrid->Column(section);
        if (!col)
            return QVariant();
        if (role == Qt::DisplayRole)
            return col->Title.Caption;
        if (role == Qt::TextAlignmentRole)
            return int(col->Title.Alignment | Qt::AlignVCenter);
        return QVariant();
    }
    // Resetting is protected in QAbstractItemModel, so the grid does it through this method. The
    // view drops its selection on a reset, so sorting and filtering lose it too.
    void Reset()
    {
        beginResetModel();
        endResetModel();
    }

private:
    TDBGridEh *FGrid;
};

// The footer strip under the rows, one cell per visible column.
class TDBGridEhFooter : public QWidget {
public:
    explicit TDBGridEhFooter(TDBGridEh *grid) : QWidget(grid), FGrid(grid) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        const QHeaderView *header = FGrid->horizontalHeader();
        const int rowHeight = FGrid->FooterRowCount() > 0 ? height() / FGrid->FooterRowCount() : height();
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(0, 0, width(), 0);
        for (int c = 0; c < FGrid->ColumnCount(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            // Section positions count from the viewport's left edge, scrolling included; adding
            // the viewport's x skips the row headings. A section at 100 with the viewport at 31 is
            // drawn from 131.
            const int x = header->sectionViewportPosition(c) + FGrid->viewport()->x();
            const QRect cell(x, 0, header->sectionSize(c), rowHeight);
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(cell.adjusted(3, 0, -3, 0), int(FGrid->Column(c)->Footer.Alignment | Qt::AlignVCenter), FGrid->FooterText(c));
        }
    }

private:
    TDBGridEh *FGrid;
};

// ---------------------------------------------------------------------------------------------
// Columns

TColumnEh::TColumnEh(TDBGridEh *grid) : FGrid(grid) {}

void TColumnEh::SetWidth(int value)
{
    FWidth = value;
    if (FGrid)
        FGrid->LayoutChanged();
}

void TColumnEh::SetVisible(bool value)
{
    FVisible = value;
    if (FGrid)
        FGrid->LayoutChanged();
}

// Looked up on every call, so it stays right after moves; -1 without a grid or when the column is
// not in its list.
int TColumnEh::Index() const
{
    return FGrid ? int(FGrid->FColumns.indexOf(const_cast<TColumnEh *>(this))) : -1;
}

void TColumnEh::SetIndex(int value)
{
    if (FGrid)
        FGrid->MoveColumn(Index(), value);
}

// ---------------------------------------------------------------------------------------------
// The grid

TDBGridEh::TDBGridEh(QWidget *parent) : QTableView(parent), FModel(new TDBGridEhModel(this)), FFooter(new TDBGridEhFooter(this))
{
    // The model, the footer and the lists exist by now, which matters because setting the model
    // can lay out the view and reach PlaceFooter.
    setModel(FModel);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    // The column order lives in FColumns. Draggable sections would let the header's visual order
    // part from the indexes used here and in printing.
    horizontalHeader()->setSectionsMovable(false);
    FFooter->hide();
    // A width the user drags is the column's width.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int index, int, int size) {
        // LayoutChanged resizes sections too, and hiding one reports size 0; taken for a user's
        // drag, that would overwrite the stored width.
        if (FApplying)
            return;
        if (TColumnEh *col = Column(index))
            col->FWidth = size;
        FFooter->update();
    });
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, FFooter, [this] { FFooter->update(); });
}

TDBGridEh::~TDBGridEh()
{
    qDeleteAll(FColumns);
}

TColumnEh *TDBGridEh::Column(int index) const
{
    return index >= 0 && index < FColumns.size() ? FColumns[index] : nullptr;
}

TColumnEh *TDBGridEh::AddColumn(const QString &fieldName, const QString &caption, int width)
{
    auto *col = new TColumnEh(this);
    col->FieldName = fieldName;
    col->Title.Caption = caption;
    col->FWidth = width;
    FColumns.append(col);
    Reset();
    return col;
}

void TDBGridEh::ClearColumns()
{
    qDeleteAll(FColumns);
    FColumns.clear();
    Reset();
}

void TDBGridEh::MoveColumn(int from, int to)
{
    if (from < 0 || from >= FColumns.size() || to < 0 || to >= FColumns.size() || from == to)
        return;
    FColumns.move(from, to);
    Reset();
}

// The pointer is kept but not owned, and DataChanged uses it again later, so the data set must
// live until another one or null is set. Null empties the rows and keeps the columns.
void TDBGridEh::SetDataSet(TDataSet *dataSet)
{
    FDataSet = dataSet;
    DataChanged();
}

void TDBGridEh::DataChanged()
{
    // Cleared first, so a closed or null data set leaves no rows. FOrder is filled from the store
    // alone, so a non-empty FOrder or FRows means that FStore is set.
    FFields.clear();
    FStore.reset();
    FOrder.clear();
    if (FDataSet && FDataSet->active()) {
        FFields = FDataSet->fieldNames();
        // The grid keeps the rows the data set read as they are, by holding their store.
        FStore = FDataSet->store();
        const int count = FStore ? FStore->rowCount() : 0;
        FOrder.reserve(count);
        for (int r = 0; r < count; ++r)
            FOrder.append(r);
        FDataSet->first();
        if (FColumns.isEmpty())
            for (const QString &f : std::as_const(FFields)) {
                auto *col = new TColumnEh(this);
                col->FieldName = f;
                col->Title.Caption = f;
                FColumns.append(col);
            }
    }
    ApplyFilter();
}

// Keeps the order of FOrder: with 2, 0, 1 and a test that rejects store row 0, FRows becomes 2, 1,
// and shown row 0 is store row 2.
void TDBGridEh::ApplyFilter()
{
    if (!FFilter) {
        FRows = FOrder;
    } else {
        FRows.clear();
        for (int r : std::as_const(FOrder))
            if (FFilter(FFields, FStore->row(r)))
                FRows.append(r);
    }
    Reset();
}

void TDBGridEh::SetRowFilter(TRowFilter filter)
{
    FFilter = std::move(filter);
    ApplyFilter();
}

QVariant TDBGridEh::FieldValue(int row, const QString &fieldName) const
{
    if (row < 0 || row >= FRows.size())
        return QVariant();
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].compare(fieldName, Qt::CaseInsensitive) == 0)
            return FStore->value(FRows[row], i);
    return QVariant();
}

// Gives the field's position in the store, which moving columns does not change. On -1 CellValue
// returns an invalid value and SortByColumn does nothing.
int TDBGridEh::FieldIndex(int column) const
{
    const TColumnEh *col = Column(column);
    if (!col)
        return -1;
    for (int i = 0; i < FFields.size(); ++i)
        if (FFields[i].compare(col->FieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TDBGridEh::CellValue(int row, int column) const
{
    const int f = FieldIndex(column);
    if (f < 0 || row < 0 || row >= FRows.size())
        return QVariant();
    return FStore->value(FRows[row], f);
}

namespace {

// Counts the 0 and # signs directly after the first dot: "0.00" and "#,##0.0#" give 2, "0.0%"
// gives 1, and "0" gives 0.
int decimalsOfMask(const QString &mask)
{
    const int dot = int(mask.indexOf(QLatin1Char('.')));
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < mask.size() && (mask[i] == QLatin1Char('0') || mask[i] == QLatin1Char('#')); ++i)
        ++n;
    return n;
}

QString formatNumber(double value, const QString &mask)
{
    if (mask.isEmpty())
        return QString::number(value, 'g', 15);
    // The masks round as every other grid of the program does: one formatter for all.
    return FormatWithDecimals(value, decimalsOfMask(mask));
}

// Goes by the stored type, not the content: digits held as text sort as text, "10" before "9", and
// skip the display mask.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

} // namespace

// Sorts FOrder rather than FRows, so the order outlasts a change of filter. The sort is stable:
// rows equal in this column keep the order an earlier sort gave them.
void TDBGridEh::SortByColumn(int column, bool ascending)
{
    const int f = FieldIndex(column);
    if (f < 0)
        return;
    const TRowStore &store = *FStore;
    std::stable_sort(FOrder.begin(), FOrder.end(), [&store, f, ascending](int a, int b) {
        // Descending swaps the operands. Negating the result instead would make equal rows less
        // than each other, which std::stable_sort does not allow.
        const QVariant x = store.value(ascending ? a : b, f);
        const QVariant y = store.value(ascending ? b : a, f);
        if (isNumber(x) && isNumber(y))
            return x.toDouble() < y.toDouble();
        return x.toString() < y.toString();
    });
    ApplyFilter();
}

// The column's own rule goes ahead of the null test and the mask, and is called just for rows that
// exist. Otherwise a null or missing value reads as empty text, not as 0.
QString TDBGridEh::DisplayText(int row, int column) const
{
    const TColumnEh *col = Column(column);
    if (col && col->OnGetText && row >= 0 && row < RecordCount())
        return col->OnGetText(row);
    const QVariant v = CellValue(row, column);
    if (!v.isValid() || v.isNull())
        return QString();
    if (col && !col->DisplayFormat.isEmpty() && isNumber(v))
        return formatNumber(v.toDouble(), col->DisplayFormat);
    return v.toString();
}

void TDBGridEh::SetFooterRowCount(int value)
{
    FFooterRowCount = value < 0 ? 0 : value;
    PlaceFooter();
}

void TDBGridEh::SetSumListActive(bool value)
{
    FSumListActive = value;
    FFooter->update();
}

// Works on the shown rows, so a filter changes the sum, average and count. Nulls and non-numeric
// text add 0 but still count in the average: 4, null and 8 give 12 / 3 = 4.
QString TDBGridEh::FooterText(int column) const
{
    const TColumnEh *col = Column(column);
    if (!col)
        return QString();
    switch (col->Footer.ValueType) {
    case fvtNon: return QString();
    case fvtStaticText: return col->Footer.Value;
    case fvtCount: return QString::number(FRows.size());
    case fvtFieldValue: return FRows.isEmpty() ? QString() : DisplayText(0, column);
    case fvtSum:
    case fvtAvg: {
        double sum = 0;
        for (int r = 0; r < FRows.size(); ++r)
            sum += CellValue(r, column).toDouble();
        if (col->Footer.ValueType == fvtAvg)
            sum = FRows.isEmpty() ? 0 : sum / FRows.size();
        return formatNumber(sum, col->DisplayFormat);
    }
    }
    return QString();
}

// Hidden columns keep their entry, so the list lines up with the model's columns when
// PrintDBGridEh reads it by index.
QStringList TDBGridEh::FooterTexts() const
{
    QStringList texts;
    for (int c = 0; c < FColumns.size(); ++c)
        texts << FooterText(c);
    return texts;
}

void TDBGridEh::LayoutChanged()
{
    FApplying = true;
    for (int c = 0; c < FColumns.size(); ++c) {
        setColumnWidth(c, FColumns[c]->FWidth);
        setColumnHidden(c, !FColumns[c]->FVisible);
    }
    FApplying = false;
    FFooter->update();
}

// The model goes first: the header rebuilds its sections on the reset, and widths and hidden flags
// can be pushed once the sections match FColumns.
void TDBGridEh::Reset()
{
    FModel->Reset();
    LayoutChanged();
}

void TDBGridEh::PlaceFooter()
{
    // The footer takes the bottom margin only; the title row keeps the top margin the
    // table view gives it.
    const int height = FFooterRowCount * verticalHeader()->defaultSectionSize();
    QMargins margins = viewportMargins();
    // Changing the margins lays out the viewport again and can lead back here through resizeEvent;
    // the comparison ends that loop.
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    FFooter->setVisible(height > 0);
    const QRect vp = viewport()->geometry();
    FFooter->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), height);
    FFooter->update();
}

void TDBGridEh::updateGeometries()
{
    // The base class sets the viewport margins for the headings and drops the footer's bottom
    // margin, so PlaceFooter has to run after it.
    QTableView::updateGeometries();
    PlaceFooter();
}

void TDBGridEh::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    PlaceFooter();
}
