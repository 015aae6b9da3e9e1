// What the out-store, move and profit-and-loss entry windows share on top of the paper-bill
// part (TPaperBillWindow: title, date and number, totals, remark and maker, type lists, new
// bill, change, preview and print): the kind's head rows, lines costed from stock by
// TStockLineCalc beside the bill's other lines (so that every kind's lines that together take
// a whole stock take its whole value), the material and position lookups of the grid, the
// stock hint, the row commands, the credit of a bill opened for change, the tests and the
// save. Each window adds its head, its lines' record type, its tests and what its save and
// print take.
#pragma once

#include "frm_PaperBillWindow.h"
#include "fun_BillSave.h"
#include "fun_StockLine.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class QListWidget;
class TStringGrid;

// How a kind of stock bill is named, numbered and stored.
struct TStockBillKind {
    QString caption;        // window caption, "领料单录入"
    QString inputMeansName; // "ckd"
    QString paperTitle;     // "材料领料单"
    int numberKind;         // bill number counter (fun_BillNumber)
    QString suffix;         // line table, "_clck"
    QString storeColumn;    // the store room column the stock leaves, for the change credit
    QString editCaption;    // caption of the number dialog of 修改
    QString printTitle;     // "领料单"
    TStockLineCalcKind lineKind;
};

// Column indexes; -1 for a column the kind has not.
struct TStockColumns {
    int material = 0, spec = 1, unit = 2, position = -1, batch = -1, direction = -1, quantity = -1, price = -1, amount = -1;
};

class TStockBillWindow : public TPaperBillWindow {
public:
    ~TStockBillWindow() override;

    const TStockBillKind Kind;
    TStockColumns Cols;

    QToolButton *btnInsert = nullptr;
    TStockLineCalc Calc;

    // --- the bill's life
    void btnEditClick();
    void btnSaveClick() { SaveBill(true); }
    void btnInsertClick();
    void btnDeleteClick();
    // The save with its questions and tests; clearAfter: a new bill follows.
    bool SaveBill(bool clearAfter) override;
    void ClearBill() override;
    void StartNewBill(bool readCounter) override;
    bool LoadBill(const QString &number) override;
    TStringGrid *BuildPrintHead() override;
    TStringGrid *BuildPrintLines() override;
    void SumQuantities();
    void SumAmounts();

    // The line of a grid row (r shows line r - 1); line null past the last line.
    TStockLineRef LineOfRow(int row);
    // Every line of the bill, in order: what the calculator costs a line beside.
    QList<TStockLineRef> Lines();
    // The quantity, price and amount cells of a row.
    TStockLineCells CellsOfRow(int row) const;
    void SetCellsOfRow(int row, const TStockLineCells &cells);

    int LineCount() const override;

protected:
    TStockBillWindow(QWidget *parent, const TStockBillKind &kind);

    // --- set-up, from the derived constructor
    // One row of the head: pairs of a caption and its edit, the edit's width (0: to the end).
    struct THeadItem {
        QString caption;
        QLineEdit *edit;
        int width;
    };
    void AddHeadRow(const QList<THeadItem> &items);
    // Tool bar, the common head parts and the grid; then the kind's head, then FinishStockSetup.
    void BuildCommon(const QList<TColumnDef> &columns);
    void FinishStockSetup();

    // --- what each kind decides
    virtual TStockLineRef LineRef(int index) = 0;
    virtual void AppendLine() = 0;
    virtual void InsertLineAt(int index) = 0;
    virtual void RemoveLineAt(int index) = 0;
    virtual void ClearLines() = 0;
    // The head of a new bill is emptied (the store room bound to the operator stays).
    virtual void ClearHead() = 0;
    // The store room the lines' stock is in (a move's source), and its edit.
    virtual QString StockStore() const = 0;
    // The store position every line takes from, where the bill names one (a move's source);
    // none where each line names its own.
    virtual std::optional<QString> StockPosition() const { return std::nullopt; }
    virtual QLineEdit *StockStoreEdit() const = 0;
    // The head tests after the number's; false after showing the message.
    virtual bool CheckHead() = 0;
    // The line tests, in order; false after the message, with the editor on the cell.
    bool CheckBillLine(int index);
    // Before the head fields are written into the lines (out-store: the stock of all lines).
    virtual bool CheckBeforeFill() { return true; }
    // Writes the head into every line.
    virtual void FillHeadFields(const QString &number, const QString &remark) = 0;
    // After the lines were filled (out-store: the negative right).
    virtual bool CheckAfterFill() { return true; }
    // Each line costed below zero (CostedBelowZero) asks NegativeCostQuestion; false unless
    // every one is answered Yes. The save hands the answer on (negativeCostAnswered).
    bool AskNegativeCost(TBillEditState &edit);
    // The kind's save of the lines; the stamp of the bill as saved in the result's stamp.
    virtual TServiceResult SaveLines(const TBillEditState &edit) = 0;
    // Loads the stored bill's lines and shows its head; false when it has no live row. The
    // stamp of the rows loaded in *stamp.
    virtual bool LoadLines(const QString &number, QByteArray *stamp) = 0;
    virtual QStringList PrintHead() = 0;
    virtual QList<QStringList> PrintLines() = 0;
    // A material picked on the row (after the line's material fields were filled).
    virtual void MaterialPicked(int row);
    // Enter in the batch cell.
    virtual void BatchEnter();
    // A position picked in the grid for the row's line.
    virtual void SetLinePosition(int row, const QString &position);
    // The cells a kind adds to a shown line (position, direction).
    virtual void ShowLineExtras(int) {}
    // The sign the row's quantity and amount cells carry into the totals: a grid that shows
    // magnitudes of signed lines totals the signed values.
    virtual double TotalSign(int) const { return 1; }
    // The message of a refused stock check, caption "提示".
    void ShowNotice(const QString &text);
    // The calculator takes the head as it stands: the store room the stock is in, the bill's
    // date and number.
    void PrepareCalc();

    // The column after the unit when Enter moves on.
    int ColumnAfterUnit() const;
    // Where the cursor goes after a material is picked: the first cell after the unit that
    // takes typed keys.
    int FirstTypedColumnAfterUnit() const;
    int ColumnAfterPosition() const;
    int ColumnAfterBatch() const;

    // From the base.
    void ApplyCellEdit() override;
    // A batch typed, or picked from a list, goes into its line as the editor leaves it or
    // is placed again, and the line is costed again from that batch.
    void CommitEditedCell() override;
    void SettleCells() override { settleBatches(); }
    bool ColumnKeyAllowed(int col, QChar key) const override;
    // The quantity, and the price and the amount where the settings let them be typed.
    QList<TFigureEntry> FigureEntries() const override;
    // Enter after a price starts the next line, as in the other entry windows: the amount
    // follows from it. A line without a price goes on to its amount.
    void MoveToNextCell() override;
    bool CellSpace() override;
    void UpdateCellHint() override;
    int ColumnLeftOf(int col) const override;
    int ColumnRightOf(int col) const override;
    int NumberKind() const override { return Kind.numberKind; }
    QString PrintTitle() const override { return Kind.printTitle; }

    // The line count the kind's collection holds (for LineCount, which is const).
    virtual int CountLines() const = 0;
    // Writes a line into its grid row.
    void ShowLineInRow(int row);
    QString MaterialCellText(const QString &code, const QString &name) const;
    void NextRow();
    void layoutPanel() override;
    void PaintForm() override;

private:
    // The rule of the column for a text of the row's cell: the line and the cells beside it.
    void applyRule(int row, int col, const QString &text);
    // Every line takes the batch its cell shows; a line whose batch changed (typed, or picked
    // from a list) is costed again from that batch's stock.
    void settleBatches();
    // Enter or a double click on a name of a type list.
    void lookupPosition(int row);
    void pickedMaterial(int row);
    bool columnUsed(int col) const;

    struct THeadRow {
        QList<THeadItem> items;
        QList<QLabel *> labels;
    };
    QList<THeadRow> m_headRows;
    // The row whose quantity was typed while the stock could not be read (the connection
    // lost); 0 when none. Its Enter reads the stock again before it is checked.
    int m_stockUnreadRow = 0;
    // What the quantity's hint shows on hand, read as the editor came to the cell.
    double m_hintOnHand = 0;
};

// Shows the lines of a stored bill as TStringGrid print data.
TStringGrid *PrintGridOf(const QList<QStringList> &rows, int columns);
TStringGrid *PrintHeadGridOf(const QStringList &rows);
