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

// A green rule of the opening windows' forms, and a label in their font.
QFrame *OpeningGreenLine(QWidget *parent, bool vertical);
QLabel *OpeningLabel(const QString &text, QWidget *parent, int pixelSize = 12, bool bold = false);
// The date picker of an opening window's head: shows the date of the three labels in the
// hidden edit, lets the user pick one under the button, and takes it into the labels unless
// it lies before the start of the current period (then the notice, and the labels stay).
void PickOpeningDate(QWidget *owner, QToolButton *button, QLineEdit *hiddenEdit, QLabel *year, QLabel *month, QLabel *day);

// The head of an opening window: the title with its rule, the date labels with the picker
// button and its hidden edit, the number field after "NO：", and a row with the name field of
// the store room or department under its caption, ruled off from the grid below.
struct TOpeningHead {
    QLabel *title;
    QFrame *titleRule;
    QLabel *year;
    QLabel *month;
    QLabel *day;
    QToolButton *dateButton;
    QLineEdit *hiddenDate;
    QLabel *numberCaption;
    QLineEdit *number;
    QLabel *nameCaption;
    QLineEdit *nameField;
    QFrame *nameRule;
    QList<QLabel *> fixedTexts;   // "日期：", "年", "月", "日"
};
TOpeningHead BuildOpeningHead(QWidget *panel, const QString &title, const QString &nameCaption, const char *nameCaptionObject,
                              const char *nameFieldObject);
// Lays the head across lineWidth pixels from left; returns where the grid's frame begins.
int LayOutOpeningHead(const TOpeningHead &head, int left, int lineWidth);

// The frame around the grid and the totals row under it, with "合计" and the maker below.
struct TOpeningFrame {
    QFrame *top;
    QFrame *aboveTotals;
    QFrame *bottom;
    QFrame *left;
    QFrame *right;
    QLabel *sumCaption;
    QLabel *makerCaption;
    QLabel *maker;
};
TOpeningFrame BuildOpeningFrame(QWidget *panel);
// Puts the grid into the frame from top down to the panel's height less the totals and maker
// rows; returns the top of the totals row.
int LayOutOpeningFrame(const TOpeningFrame &frame, QWidget *grid, int left, int lineWidth, int top, int panelHeight);

// The number a grid cell holds or an editor was given; nothing when the text is none.
std::optional<double> OpeningCellNumber(const QString &text);

// The shortcuts of every opening window's tool bar: Esc and Ctrl+X close, Ctrl with D, I, P,
// S, U or V click 删行, 插行, 打印, 保存, 修改 or 预览; nothing while a lookup list is open.
// True when the key clicked a button.
bool RunOpeningShortcut(const QKeyEvent *event, bool listOpen, QToolButton *close, QToolButton *deleteRow, QToolButton *insertRow,
                        QToolButton *print, QToolButton *save, QToolButton *update, QToolButton *preview);

// A tool button of an opening window's tool bar: caption under the program's picture for it,
// the hint, never the focus.
QToolButton *AddOpeningToolButton(QToolBar *bar, const QString &caption, const char *name, const QString &hint = QString());
// The look every opening window's line grid shares: a title row and twelve line rows of 20
// pixels, no fixed column, green lines on white, the vertical scroll bar.
void StyleOpeningGrid(TAdvStringGrid *grid);

// How an opening window routes the events of its head and grid: the number field takes digits
// and sends Enter on to the name field (store room or department), whose Enter runs its
// lookup; the window's shortcuts come first; Enter and the arrows in the grid or its editor
// walk the cells, other characters pass the editor's key filter; the head fields and the
// editor show the tooltip colour while they have the focus, and the editor hides when the
// focus leaves for good (a message box or an open list takes it only for a while).
struct TOpeningEventRoute {
    QWidget *owner;
    QLineEdit *number;
    QLineEdit *nameField;
    QLineEdit *editor;
    QWidget *grid;
    std::function<bool()> listOpen;
    std::function<bool(QKeyEvent *)> formKeyDown;
    std::function<bool(int)> gridKeyDown;
    std::function<bool(QChar)> editorKeyPress;
    std::function<void(int)> nameFieldEnter;
    std::function<void()> placeEditor;
    std::function<void()> editorLeaving;   // before the editor hides; may be empty
};
// True when the route dealt with the event, with the filter's answer in *eaten.
bool RouteOpeningEvent(const TOpeningEventRoute &route, QObject *watched, QEvent *event, bool *eaten);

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

    QList<TColumnDef> m_columns;
    QList<QPair<QLabel *, int>> m_totals;
    TOpeningHead m_head;
    TOpeningFrame m_frame;
    bool m_activated = false;
    bool m_committing = false;
    bool m_lookupPending = false;
    TOpeningEventRoute m_route;
};
