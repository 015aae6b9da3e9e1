// The common window of the opening bills of payables, goods in transit and provisionally
// valued goods, on the opening-entry base: a tool bar (插行, 保存, 删行, 预览, 打印, 修改, 删单,
// 退出), a head with the opening date, the department and the bill number, a line grid that
// is never edited in place but through one editor laid over the current cell, modify mode (a
// called-up bill is changed or deleted), printing and closing. A derived window gives its
// columns, its line checks, what its lines are and its totals; the bills themselves are
// fun_OpeningBills.
//
// Modify mode and the called-up bill stay until a save succeeds, so a save that failed and is
// tried again still replaces the called-up bill instead of adding its lines a second time. A
// change or delete hands back the stamp of the bill as it was called up: when another desktop
// changed or deleted it meanwhile, it is refused and the window keeps what it holds.
#pragma once

#include "frm_OpeningEntryWindow.h"
#include "fun_OpeningBills.h"

#include <QByteArray>
#include <QList>
#include <QString>

class TfrmOpeningBill : public TOpeningEntryWindow {
    Q_OBJECT
public:
    // What a grid column holds and how the editor treats it.
    enum class TCellKind {
        SupplierCode, // picked in the supplier lookup by code; the editor is read-only
        SupplierName, // the typed text searches suppliers by name; the pick fills the cell
        ShownOnly,    // filled by a lookup, the editor is read-only
        Document,     // digits only
        Date,         // "YYYY.MM.DD"
        Amount,       // digits, "-" and "."
        Tax,          // the same, taking the amount's sign
        Remark,       // any text but "'"
        Hidden        // the supplier code behind a name column
    };
    struct TColumnDef {
        const char *caption;
        int width; // the last shown column takes what is left
        Qt::Alignment align;
        TCellKind kind;
        int maxLength; // the editor's limit in the column; 0 keeps the last one
    };

    TfrmOpeningBill(TOpeningBillKind kind, const QString &caption, QList<TColumnDef> columns, QWidget *parent);
    ~TfrmOpeningBill() override;

    QWidget *pnlInput;
    QLineEdit *edtBmmc;

    // Window state.
    const TOpeningBillKind Kind;
    QString DeptCode;
    QString DeptName;
    QString LoadedBillNo;   // the called-up bill, in modify mode
    QByteArray LoadedStamp; // the stamp of its rows as it was called up
    TBuMenInfo DeptResult;
    TGYSInfo SupplierResult;

    // The figure cells among the columns: the amounts and the taxes, under their captions.
    static QList<TFigureEntry> FigureColumns(const QList<TColumnDef> &columns);
    QList<TFigureEntry> FigureEntries() const override;

    int ColCount() const { return int(m_columns.size()); }
    TCellKind KindOf(int col) const { return m_columns[col].kind; }
    // The first column of the kind, or -1.
    int ColumnOf(TCellKind kind) const;
    void SetCell(int col, int row, const QString &text);
    // Rows 1 and below whose first column holds text (a supplier code or a document number).
    bool IsLine(int row) const override;

    // Handlers.
    void FormShow() override;
    bool FormCloseQuery() override;
    bool sgdinputKeyDown(int key) override;
    void sgdinputMouseDown(int col, int row, Qt::MouseButton button = Qt::LeftButton) override;
    bool edtCELLSKeyPress(QChar key) override;
    void edtCELLSChange() override;
    void edtBmmcKeyDown(int key);
    void btninsertClick() override;
    void btndeleteClick() override;
    void btnsaveClick() override;
    void btnUpdateClick() override;
    void btnDeleteBillClick() override;
    void btnpreviwClick() override { PrintBillGrid(0); }
    void btnprintClick() override { PrintBillGrid(1); }

    // Operations.
    void PlaceCellEditor() override;
    void UpdateEditorRules();
    bool CommitCell(int column);
    void GotoNextRow();
    void ClearBill();
    double SumColumn(int column) const;
    bool ProposeBillNumber() override;
    void StoreBillNumber();
    // 0 saved, 1 incomplete line, 2 database error, 3 number exists, 4 the called-up bill
    // changed meanwhile.
    bool SaveBill();
    // Shows the bill and takes the stamp of its rows into *stamp.
    bool LoadBill(const QString &number, QByteArray *stamp = nullptr);
    void ShowLoadedBill(const QList<TOpeningBillRow> &rows);
    void PrintBillGrid(int printFlag);

    // What the derived windows give.
    // The lines of the grid as the save writes them.
    virtual QList<TOpeningBillLine> GridLines() const = 0;
    // The checks after the head's; false (the notice shown) stops the save.
    virtual bool CheckLines() = 0;
    // One stored line into a grid row.
    virtual void ShowRow(int row, const TOpeningBillRow &line) = 0;
    // The totals under the grid.
    virtual void RefreshTotals() = 0;
    // The first foot line of the print.
    virtual QString TotalsFootLine() const = 0;
    // The notice for a badly formed date.
    virtual QString BadDateText() const { return QString(); }

protected:
    void NameFieldKeyDown(int key) override { edtBmmcKeyDown(key); }
    // The first row that repeats a trimmed, non-empty text of the column, named in
    // caption + text + "存在重复的输入，请删除一个！"; false when none does.
    bool CheckDuplicates(int column, const QString &caption);
    void SetTotal(QLabel *label, double value);

private:
    // The keys of the cell editor: Enter commits and moves on, the arrows commit and move a
    // column (step -1 or +1) or a row; false when the key is the editor's own.
    bool EnterKey();
    bool ColumnKey(int step);
    bool RowKey(int step);
    // A supplier column, which its lookup fills.
    bool LookupFills(int col) const;
    // A column that its lookup fills or that only shows: nothing to commit when leaving it.
    bool NothingToCommit(int col) const;
    // What leaving the cell by an arrow keeps: the remark written, else the cell committed.
    void LeaveCell(int col);
    void AppendRow();
    int NextColumn(int col) const;
    int PreviousColumn(int col) const;
    void WriteRemark();
    bool CommitTypedCell() override;

    QList<TColumnDef> m_columns;
};
