// The data grid of the query, statistics and browse windows.
//
// TDBGridEh shows the rows of a data set in columns that carry their own title caption,
// width, visibility, position and summary footer. Columns are addressed by position; the
// grid's model columns follow that order, so whatever reads the grid as a QTableView (the
// grid-print bridge) sees the columns as the user does. The rows are read from the data set
// when it is assigned and again on DataChanged(); the data set is left on its first record.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTableView>
#include <QVariant>

#include <functional>
#include <memory>

class TDataSet;
class TRowStore;
class TDBGridEh;
class TDBGridEhModel;
class TDBGridEhFooter;

// What a column's footer shows.
enum TFooterValueType { fvtNon, fvtSum, fvtAvg, fvtCount, fvtFieldValue, fvtStaticText };

struct TColumnFooterEh {
    TFooterValueType ValueType = fvtNon;
    QString Value; // the static text
    Qt::Alignment Alignment = Qt::AlignLeft;
};

struct TColumnTitleEh {
    QString Caption;
    Qt::Alignment Alignment = Qt::AlignLeft;
};

class TColumnEh {
public:
    explicit TColumnEh(TDBGridEh *grid);

    QString FieldName;
    TColumnTitleEh Title;
    TColumnFooterEh Footer;
    Qt::Alignment Alignment = Qt::AlignLeft;
    // Numbers show with this mask ("0.00": two decimals); empty shows the value as it is.
    QString DisplayFormat;
    // When set, the text a cell of the column shows (and prints), given the shown row: a
    // window's own display rule. Footer sums still add the stored values.
    std::function<QString(int row)> OnGetText;

    int Width() const { return FWidth; }
    void SetWidth(int value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    // Position among the grid's columns; setting it moves the column there.
    int Index() const;
    void SetIndex(int value);
    TDBGridEh *Grid() const { return FGrid; }

private:
    friend class TDBGridEh;
    TDBGridEh *FGrid;
    int FWidth = 64;
    bool FVisible = true;
};

class TDBGridEh : public QTableView {
public:
    explicit TDBGridEh(QWidget *parent = nullptr);
    ~TDBGridEh() override;

    // The data set whose rows the grid shows. Without columns of its own the grid makes one
    // per field, titled by the field name.
    void SetDataSet(TDataSet *dataSet);
    TDataSet *DataSet() const { return FDataSet; }
    // Reads the rows again (after the data set was opened anew).
    void DataChanged();
    int RecordCount() const { return int(FRows.size()); }
    // The value of a field in a shown row; invalid when there is no such row or field.
    QVariant FieldValue(int row, const QString &fieldName) const;

    // Orders the rows already read by the column's field (numbers as numbers), without
    // reading the data set again; the order holds until the next DataChanged().
    void SortByColumn(int column, bool ascending);
    // Shows only the read rows the test accepts, without reading again; an empty test shows
    // them all. The test stays in force across DataChanged().
    using TRowFilter = std::function<bool(const QStringList &fields, const QVariantList &row)>;
    void SetRowFilter(TRowFilter filter);

    // --- columns, in display order
    int ColumnCount() const { return int(FColumns.size()); }
    TColumnEh *Column(int index) const; // nullptr when out of range
    TColumnEh *AddColumn(const QString &fieldName, const QString &caption, int width = 64);
    void ClearColumns();
    void MoveColumn(int from, int to); // false indexes are ignored
    // Pushes the columns' widths and visibility to the view (after changing many at once).
    void LayoutChanged();

    // --- cells and footers
    // The text a cell shows: the field's value, numbers by the column's display format.
    QString DisplayText(int row, int column) const;
    QVariant CellValue(int row, int column) const;
    int FooterRowCount() const { return FFooterRowCount; }
    void SetFooterRowCount(int value);
    bool SumListActive() const { return FSumListActive; }
    void SetSumListActive(bool value);
    // What the footer of a column shows: its static text, or the sum, average or count over
    // the rows; empty for none.
    QString FooterText(int column) const;
    QStringList FooterTexts() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    friend class TColumnEh;
    friend class TDBGridEhModel;
    void Reset();
    void ApplyFilter();
    void PlaceFooter();
    int FieldIndex(int column) const;

    TDataSet *FDataSet = nullptr;
    QStringList FFields;
    // The rows read, as the data set read them (shared with it, never copied); the grid's
    // order of them, and the rows shown: those the filter accepts, in that order.
    std::shared_ptr<const TRowStore> FStore;
    QList<int> FOrder;
    QList<int> FRows;
    TRowFilter FFilter;
    QList<TColumnEh *> FColumns;
    TDBGridEhModel *FModel;
    TDBGridEhFooter *FFooter;
    int FFooterRowCount = 0;
    bool FSumListActive = false;
    bool FApplying = false;
};
