// What the opening-entry windows (the opening stock, and the opening bills of payables,
// goods in transit and provisionally valued goods) are built on: the tool bar with its
// shortcuts, the white panel with the head (date, number, the store room or department), the
// line grid in its frame with the totals under their columns and the maker, the one editor
// laid over the current cell, the routing of the head's and grid's events, the proposed
// number, the lookups that settle when their list closes, the delete of a called-up bill,
// printing and closing. A derived window gives its columns, what its cells take, its keys
// and its bills.
//
// The editor gives up its text by the bill grids' one rule (JudgeCellText), whichever way it
// leaves its cell: Enter, Tab, Backtab, an arrow, a click on another cell or elsewhere, a tool
// button or its key. A text it was laid with is no change; a figure cell emptied and left gets
// back what it held; a text that is no figure is refused in the column's words, the cursor
// staying in the cell and the line keeping its value; anything else the cell takes by the
// window's rule (CommitTypedCell and the moves of the keys). Tab and Backtab then go on as in
// any edit.
//
// Closing asks about unsaved work only while the window's bill differs from what was called
// up, or, for a new bill, once it has lines (EntryChanged, by the bill windows' one judgement,
// TShownSnapshot).
#pragma once

#include "frm_WorkWindow.h"
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_OpeningWindows.h"
#include "fun_ServiceResult.h"
#include "fun_ShownSnapshot.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TAdvStringGrid;
class TLantra;

// The colour of the hint under a lookup's list.
inline const QColor kOpeningInfoBk(255, 255, 225);

class TOpeningEntryWindow : public TWorkWindow {
    Q_OBJECT
public:
    ~TOpeningEntryWindow() override;

    // Controls every opening window has.
    QToolBar *ToolBar = nullptr;
    QToolButton *btninsert = nullptr;
    QToolButton *btnsave = nullptr;
    QToolButton *btndelete = nullptr;
    QToolButton *btnpreviw = nullptr;
    QToolButton *btnprint = nullptr;
    QToolButton *btnUpdate = nullptr;
    QToolButton *btnDeleteBill = nullptr;
    QToolButton *btnclose = nullptr;
    QLabel *labTitle = nullptr;
    QLabel *labnian = nullptr;
    QLabel *labyue = nullptr;
    QLabel *labri = nullptr;
    QToolButton *btnGjrq = nullptr;
    QLineEdit *edtdate = nullptr;
    QLineEdit *edtDjh = nullptr;
    QLabel *labZdr = nullptr;
    TAdvStringGrid *sgdinput = nullptr;
    QLineEdit *edtCELLS = nullptr;

    // Window state.
    int CurCol = 0;
    int CurRow = 1;
    QString BillNo;       // the number field, trimmed
    bool Editing = false; // a called-up bill is changed or deleted
    std::unique_ptr<TLink> Link;
    std::unique_ptr<TLantra> Printer;
    std::unique_ptr<TDataSet> ScratchSet;
    std::optional<QString> RightCode; // the opener's right code, for the exit time

    QString Cell(int col, int row) const;
    // Whether a grid row holds a line, and whether any does.
    virtual bool IsLine(int row) const = 0;
    bool HasLines() const;
    // A head of a new bill typed into before any line (the lines, and a called-up bill, have
    // the window's own question).
    bool HoldsTypedData() const override { return !m_loaded.Taken() && !HasLines() && Typed(); }
    // The bill differs from what was called up (its head, date, lines, or a text being typed
    // in the editor), or a new bill has lines.
    bool EntryChanged() const;
    // The date of the head, "YYYYMMDD".
    QString OpeningDate() const;
    // "YYYY.MM.DD" to "YYYYMMDD" and back; empty (or blank) stays empty.
    static QString DateToCompact(const QString &text);
    static QString CompactToDotted(const QString &text);

    // Handlers every opening window has.
    void FormActivate() override;
    void FormClose() override;
    bool FormKeyDown(QKeyEvent *event);
    void edtDjhChange();
    void btnGjrqClick();

    // What the derived windows give.
    virtual bool ProposeBillNumber() = 0;
    virtual void PlaceCellEditor() = 0;
    virtual bool sgdinputKeyDown(int key) = 0;
    virtual void sgdinputMouseDown(int col, int row, Qt::MouseButton button = Qt::LeftButton) = 0;
    virtual bool edtCELLSKeyPress(QChar key) = 0;
    virtual void edtCELLSChange() = 0;
    virtual void btninsertClick() = 0;
    virtual void btnsaveClick() = 0;
    virtual void btndeleteClick() = 0;
    virtual void btnpreviwClick() = 0;
    virtual void btnprintClick() = 0;
    virtual void btnUpdateClick() = 0;
    virtual void btnDeleteBillClick() = 0;

protected:
    // The shape of the tool bar: 插行, 保存, 删行, a rule, [extra], 预览, 打印, [a rule], 修改
    // (object name given), 删单 (off), [extra], [a rule], 退出.
    struct TToolBarShape {
        const char *updateName;
        bool ruleBeforeUpdate;
        bool ruleBeforeClose;
        std::function<void()> addBeforePreview;   // may be empty
        std::function<void()> addAfterDeleteBill; // may be empty
    };
    struct TGridColumn {
        const char *caption;
        int width; // the last shown column takes what is left
        Qt::Alignment align;
        bool hidden;
    };
    struct TTotalLabel {
        const char *name;
        int column;
        QLabel **label;
    };
    // The panel, its head and frame, the grid and the editor.
    struct TEntryShape {
        const char *panelName;
        QString headTitle;
        QString nameCaption;
        const char *nameCaptionObject;
        const char *nameFieldObject;
        QList<TGridColumn> columns;
        QList<TTotalLabel> totals; // created with the frame
        int editorMaxLength;       // 0: no limit set
    };

    explicit TOpeningEntryWindow(QWidget *parent);
    void BuildEntry(const TToolBarShape &bar, const TEntryShape &entry);
    QToolButton *AddToolButton(const QString &caption, const char *name, const QString &hint = QString());
    // The click runs guarded against exceptions.
    void ConnectGuarded(QToolButton *button, const std::function<void()> &handler);

    // The work area's place and size; 960 by 600 where there is none.
    void FitToWorkArea();
    // Shows the date "YYYYMMDD" in the head.
    void ShowDate(const QString &date);
    // The head, the frame, the last shown column taking what is left of the grid's width and
    // the totals under their columns.
    void LayoutPanel();
    // From 14 rows on the scroll bar shows and the last shown column makes room for it.
    void UpdateLastColumnWidth();
    // A label under the grid column, right-aligned, for a total.
    QLabel *AddTotalLabel(const char *name, int column);
    void ClearTotals();
    // After the totals changed: a total too wide for its column widens the column (the last
    // shown column gives the width up), so that no total is cut at the column's edge.
    void FitTotals();
    // The editor moved over its cell again after the grid's columns or the window changed,
    // keeping what it holds.
    void FollowCellEditor();

    // The head's name field (store room or department) and its Enter.
    QLineEdit *NameField() const { return m_head.nameField; }
    QWidget *Panel() const { return m_panel; }
    virtual void NameFieldKeyDown(int key) = 0;
    // What the editor holds that only Enter would take (a date, a remark, a figure), taken
    // into its cell. It runs before a tool button acts (and its key), on Tab and Backtab, and
    // whenever the focus leaves the editor for good, so every way of leaving keeps a typed
    // value as Enter does. False when the editor holds a badly formed date (its message shown,
    // the cell unchanged) or a figure cell's text that is no figure (RefusesEditedCell).
    virtual bool CommitTypedCell() = 0;

    // The figure cell of the column as the window stands now (FigureEntries), or none.
    std::optional<TFigureEntry> FigureEntryAt(int column) const;
    // Every way of leaving a cell asks this first: the editor's text judged by the one rule
    // (JudgeCellText; a figure cell emptied gets back what it held). True when the editor lies
    // on a figure cell and holds a text that is no figure: the cell then says so in its title's
    // words, and the cursor stays in it with the text selected to be typed over; nothing of the
    // text is taken.
    bool RefusesEditedCell();
    // RefusesEditedCell, then CommitTypedCell: what a tool button, its key, Tab or Backtab do
    // before they act; false when the cell refused its text.
    bool TakeEditedCell();

    // Lays the editor over the current cell (LayOpeningEditor) and remembers the cell and the
    // text it took from it.
    void LayCellEditor(QWidget *panel);
    // Whether the editor, still on the cell it was laid on, holds something else than it took
    // from it: only what the user typed changes the figures beside it.
    bool CellTyped() const;
    int LaidColumn() const { return m_editorCol; }
    int LaidRow() const { return m_editorRow; }
    const QString &LaidText() const { return m_laidText; }
    // The next laying of the editor takes its cell afresh, even the cell it stands on.
    void ForgetLaidCell() { m_editorCol = -1; }

    // Shows the number, or asks for one when there is none to propose (AskForNumber).
    bool ShowProposedNumber(const QString &number);
    // No number to propose: the empty number field asks for one in place ("请输入单据号！")
    // and takes the focus. A message box there would take the keys the user types as the
    // window opens (the number and its Enter), and the rest would land in the wrong fields.
    void AskForNumber();
    // False (the notice shown, the focus in the number field) when no number is typed.
    bool CheckNumberTyped();
    // Asks whether the bill of that number goes and deletes it; true when it went (modify
    // mode then ends and the editor is emptied). A bill that another desktop changed or
    // deleted since it was called up (its stored stamp is no longer loadedStamp) is told so
    // before any question, and nothing is asked. A delete refused or failed shows its message
    // and leaves the window as it is.
    bool DeleteCalledUpBill(const QString &number, const QByteArray &loadedStamp, const std::function<QByteArray()> &storedStamp,
                            const std::function<TServiceResult()> &remove);
    // A stored bill is called up now, shown as stored (modify mode; 删单 on), or none is any
    // more (a new bill; 删单 off).
    void SetCalledUp(bool calledUp);
    // A called-up bill's lines went without a save (an import cleared the grid): nothing shown
    // is the called-up bill's any more.
    void ForgetCalledUpLines() { m_loaded.Drop(); }
    // Closing asks the question while EntryChanged.
    bool MayCloseWith(const QString &question);
    // Prints or previews the grid under the window's head lines and above its foot lines.
    void PrintEntry(const QString &title, const QString &nameLine, const QString &totalsLine, int printFlag);

    // Where a lookup's list drops: under the cell.
    QPoint ListPositionUnder(int column, int row) const;
    // Applies a lookup's pick now when it settled at once; else when its list closes, in the
    // row it was made for, and then the editor goes to the column columnAfter gives.
    void FinishLookup(int row, const std::function<void()> &apply, const std::function<int()> &columnAfter);
    // Applies the head's lookup now when it settled at once, or when its list closes.
    void ApplyWhenPicked(const std::function<void()> &apply);
    // Empties a row, or the grid down to its title row and twelve line rows.
    void ClearRow(int row);
    void ClearGrid();
    // Fills the grid up to its title row and twelve line rows again after a row went.
    void RefillRows();

    void info(const QString &text);
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    bool m_committing = false;
    bool m_lookupPending = false; // a lookup list of the grid is open
    TOpeningHead m_head;
    TOpeningFrame m_frame;

private:
    QWidget *m_panel = nullptr;
    QList<QPair<QLabel *, int>> m_totals;
    TOpeningEventRoute m_route;
    bool m_activated = false;
    // The cell the editor was last laid on, and the text it took from it.
    int m_editorCol = -1;
    int m_editorRow = -1;
    QString m_laidText;
    // The cell's refusal of what the editor holds was told, and nothing was pressed since but
    // the grid.
    bool m_refusalTold = false;
    // What a called-up bill showed as it came; none for a new bill.
    TShownSnapshot m_loaded;
    // The head's edits, the date, and the grid's cells row by row down to the last row that
    // holds any (an empty row added at the end is no change).
    QStringList shownTexts() const;
};

// Marks a commit as running while it lives: a lookup or message of the commit may start
// another one, which then does nothing.
class TCommitting {
public:
    explicit TCommitting(bool &flag) : m_flag(flag) { m_flag = true; }
    ~TCommitting() { m_flag = false; }
    TCommitting(const TCommitting &) = delete;
    TCommitting &operator=(const TCommitting &) = delete;

private:
    bool &m_flag;
};
