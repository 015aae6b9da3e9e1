// The common window of the opening bills of payables, goods in transit and provisionally
// valued goods: a tool bar (插行, 保存, 删行, 预览, 打印, 修改, 删单, 退出), a head with the
// opening date, the department and the bill number, a line grid that is never edited in
// place but through one editor laid over the current cell, numbering under BILLNUM, modify
// mode (a called-up bill is changed or deleted), printing and closing. A derived window
// gives its columns, its line checks, what its lines are and its totals; the bills
// themselves are fun_OpeningBills.
//
// Modify mode and the called-up bill stay until a save succeeds, so a save that failed and is
// tried again still replaces the called-up bill instead of adding its lines a second time.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_OpeningWindows.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_OpeningBills.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TAdvStringGrid;
class TLantra;

class TfrmOpeningBill : public TWorkWindow {
    Q_OBJECT
public:
    // What a grid column holds and how the editor treats it.
    enum class TCellKind {
        SupplierCode,   // picked in the supplier lookup by code; the editor is read-only
        SupplierName,   // the typed text searches suppliers by name; the pick fills the cell
        ShownOnly,      // filled by a lookup, the editor is read-only
        Document,       // digits only
        Date,           // "YYYY.MM.DD"
        Amount,         // digits, "-" and "."
        Tax,            // the same, taking the amount's sign
        Remark,         // any text but "'"
        Hidden          // the supplier code behind a name column
    };
    struct TColumnDef {
        const char *caption;
        int width;                 // the last shown column takes what is left
        Qt::Alignment align;
        TCellKind kind;
        int maxLength;             // the editor's limit in the column; 0 keeps the last one
    };

    TfrmOpeningBill(TOpeningBillKind kind, const QString &caption, QList<TColumnDef> columns, QWidget *parent);
    ~TfrmOpeningBill() override;

    // Controls.
    QToolBar *ToolBar;
    QToolButton *btninsert;
    QToolButton *btnsave;
    QToolButton *btndelete;
    QToolButton *btnpreviw;
    QToolButton *btnprint;
    QToolButton *btnUpdate;
    QToolButton *btnDeleteBill;
    QToolButton *btnclose;
    QWidget *pnlInput;
    QLabel *labTitle;
    QLabel *labnian;
    QLabel *labyue;
    QLabel *labri;
    QToolButton *btnGjrq;
    QLineEdit *edtdate;
    QLineEdit *edtBmmc;
    QLineEdit *edtDjh;
    QLabel *labZdr;
    TAdvStringGrid *sgdinput;
    QLineEdit *edtCELLS;

    // Window state.
    const TOpeningBillKind Kind;
    int CurCol = 0;
    int CurRow = 1;
    QString DeptCode;
    QString DeptName;
    QString BillNo;                 // the number field, trimmed
    bool Editing = false;           // modify mode
    QString LoadedBillNo;           // the called-up bill, in modify mode
    TBuMenInfo DeptResult;
    TGYSInfo SupplierResult;
    std::unique_ptr<TLink> Link;
    std::unique_ptr<TLantra> Printer;
    std::unique_ptr<TDataSet> ScratchSet;
    std::optional<QString> RightCode;   // the opener's right code, for the exit time

    int ColCount() const { return int(m_columns.size()); }
    TCellKind KindOf(int col) const { return m_columns[col].kind; }
    // The first column of the kind, or -1.
    int ColumnOf(TCellKind kind) const;
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);
    // Rows 1 and below whose first column holds text (a supplier code or a document number).
    bool IsLine(int row) const;
    bool HasLines() const;

    // Handlers.
    void FormShow() override;
    void FormActivate() override;
    bool FormKeyDown(QKeyEvent *event);
    bool FormCloseQuery() override;
    void FormClose() override;
    bool sgdinputKeyDown(int key);
    void sgdinputMouseDown(int col, int row, Qt::MouseButton button = Qt::LeftButton);
    bool edtCELLSKeyPress(QChar key);
    void edtCELLSChange();
    void edtBmmcKeyDown(int key);
    void edtDjhChange();
    void btnGjrqClick();
    void btninsertClick();
    void btndeleteClick();
    void btnsaveClick();
    void btnUpdateClick();
    void btnDeleteBillClick();
    void btnpreviwClick() { PrintBillGrid(0); }
    void btnprintClick() { PrintBillGrid(1); }

    // Operations.
    void PlaceCellEditor();
    void UpdateEditorRules();
    bool CommitCell(int column);
    void GotoNextRow();
    void ClearBill();
    double SumColumn(int column) const;
    bool ProposeBillNumber();
    void StoreBillNumber();
    // 0 saved, 1 incomplete line, 2 database error, 3 number exists.
    int SaveBill();
    bool LoadBill(const QString &number);
    void ShowLoadedBill(const QList<TOpeningBillRow> &rows);
    void PrintBillGrid(int printFlag);
    QString OpeningDate() const;
    // "YYYY.MM.DD" to "YYYYMMDD" and back; empty stays empty.
    static QString DateToCompact(const QString &text);
    static QString CompactToDotted(const QString &text);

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
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The first row that repeats a trimmed, non-empty text of the column, named in
    // caption + text + "存在重复的输入，请删除一个！"; false when none does.
    bool CheckDuplicates(int column, const QString &caption);
    // A label under the grid column, right-aligned, for a total.
    QLabel *AddTotalLabel(const char *name, int column);
    void SetTotal(QLabel *label, double value);
    void info(const QString &text);

private:
    void buildControls(const QString &caption);
    void buildGrid();
    void LayoutPanel();
    // Applies the lookup's pick now when it settled at once, or when its list closes, and
    // then goes on to the next column as Enter does.
    void FinishLookup(int row, const std::function<void()> &apply, bool moveOn);
    void AppendRow();
    void UpdateLastColumnWidth();
    int NextColumn(int col) const;
    int PreviousColumn(int col) const;
    void WriteRemark();
    // What the editor holds, taken into its cell before a save or a print; false when it
    // holds a badly formed date (its message shown).
    bool CommitTypedCell();

    QList<TColumnDef> m_columns;
    QList<QPair<QLabel *, int>> m_totals;
    TOpeningHead m_head;
    TOpeningFrame m_frame;
    bool m_activated = false;
    bool m_committing = false;
    bool m_lookupPending = false;
    TOpeningEventRoute m_route;
};
