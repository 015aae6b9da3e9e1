// The common ground of the bill entry windows (in-store, out-store, move, profit and loss,
// count sheets, purchase orders).
//
// An entry window is a work window with a tool bar over a white panel `panparent` that draws
// the bill as a paper form: head edits above, the line grid `sgdinput` in the middle, totals
// and remark below. What this base gives every such window:
//
// - The line grid: row 0 titles, row r shows line r - 1 of the window's bill; 7 rows at the
//   start (SetupGrid). Every change of its row count goes through Sheet() or SetGridRows,
//   which widen the grid by the vertical scroll bar from 8 rows on and narrow it again at 7
//   (ScrollBarAllowance): the bar stands beside the last column, which keeps its width, so
//   an amount there is never cut ("53497941.91" showing "3497941.91").
// - The cell editor `edtCELLS`, the only way into the grid: PlaceCellEditor lays it over
//   (FCurCol, FCurRow) and loads the cell's text with the whole of it selected, so that
//   typing replaces it, as in a spreadsheet (EnterEditorText); the arrows, Home, End and F2
//   edit in place. Typing changes nothing in the line: the cell takes what is typed only as
//   it accepts the text, by one routine whichever way the editor leaves it (Enter, Tab,
//   Backtab, an arrow, a click on another cell or elsewhere, a tool button or its key). A
//   text the editor was placed with is no change: passing through a cell never works its
//   figures out again from what its neighbours show. A changed text runs ApplyCellEdit for
//   the current column; in a figure cell it must be a figure (below), and a figure cell
//   emptied and left gets back what it held as the editor was placed on it. Keys:
//   CellKeyAllowed filters typed characters, Enter runs MoveToNextCell, Space CellSpace
//   (and then the rule of the cell it changed), Left and Right (at the ends of a text with
//   nothing selected) step through the columns in use (ColumnLeftOf, ColumnRightOf), Up from
//   the first row goes to EditAboveGrid, Down from the last row to EditBelowGrid. A mouse
//   press on a cell places the editor there.
// - The figure cells and head fields the window names (FigureEntries) read a typed figure by
//   one rule: a text that is no figure is refused in the count sheet's words
//   ("单价“1.2.3”不是数字，请重新输入！") whichever way the user leaves it (Enter, Tab, an
//   arrow, a click, a tool button or its key), and the focus stays on it with the text
//   selected; nothing of it is taken, the line keeps what the cell held.
// - What is typed is never lost: before the editor leaves its cell and before any tool
//   button acts (and its key), the typed text is accepted as above and CommitEditedCell
//   settles it, so Ctrl+S, preview or print right after typing keep the figure.
// - Head fields (AddHeadField): the field with the focus is highlighted in the tooltip
//   colour and keeps it while a lookup list of it is open (until another field is entered); Up, Down and Enter move through
//   the head as the field's entry says; entering a field commits the lookups (CommitLookups).
// - Window keys: while a lookup list is open no window key acts; otherwise the shortcut
//   table (SetShortcuts, Ctrl+letter clicks a tool button) and Esc clicks the close button.
// - Input means (AddInputMeansButton): how a typed material is looked up, 0 code "bm", 1 name
//   "mc", 2 article number "hh", 3 barcode "tm", remembered per workstation under the
//   registry key InputMeans with the window's value name; the button steps through them.
// - Lookups finish without a wait loop: AfterLookup runs the continuation at once when the
//   lookup settled without a list, or when its list closes, and never after the window is
//   gone.
// - The close question: "当前数据未保存，是否确认退出？" (caption "询问" unless the window
//   names its own, default No) while the bill differs from what was loaded or proposed
//   (BillChanged); closing writes the exit time of the operation log.
//
// A derived window builds its head and tool buttons in its constructor, then calls
// FinishSetup; it keeps its own program-wide pointer.
#pragma once

#include "frm_WorkWindow.h"
#include "fun_BillLines.h"
#include "fun_ShortcutKeys.h"
#include "fun_ShownSnapshot.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QToolBar;
class QToolButton;
class TAdvStringGrid;
class TDataSet;
class TLink;
struct TCailiaoInfo;
struct TcangWeiInfo;

class TBillEntryWindow : public TWorkWindow {
    Q_OBJECT

public:
    ~TBillEntryWindow() override;

    // The tooltip colour of the field with the focus.
    static const QColor clInfoBk;

    QToolBar *ToolBar = nullptr;
    QWidget *panparent = nullptr;
    TAdvStringGrid *sgdinput = nullptr;
    QLineEdit *edtCELLS = nullptr;
    QLabel *labHint = nullptr;
    QToolButton *btnInput = nullptr; // the input means, when the window has one
    QToolButton *btnClose = nullptr;

    // The cell under the editor; FCurRow >= 1.
    int FCurCol = 0;
    int FCurRow = 1;
    // 0 code, 1 name, 2 article number, 3 barcode.
    quint8 FInputMeans = 0;
    std::unique_ptr<TLink> FLink;          // the window's code lookups
    std::unique_ptr<TDataSet> FLookupData; // handed to every lookup
    std::optional<QString> RightCode;      // the opener's right code, for the exit time

    // Lines of the bill.
    virtual int LineCount() const = 0;
    // The grid's cells for the line rules.
    TBillSheet &Sheet();
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString &text);

    // Lays the editor over (FCurCol, FCurRow), scrolling the grid to it, loads the cell's
    // text, focuses it and shows the cell's hint.
    void PlaceCellEditor();
    // The first visible cell of the grid, then PlaceCellEditor.
    void EnterGrid();
    // Enter leaving the last cell of a row: on the last row the grid grows by one row (the
    // editor, placed on the next row, scrolls the grid to it).
    void AddGridRow();
    // The row count, with the scroll-bar allowance.
    void SetGridRows(int rows);
    // A lookup list of the window is open.
    bool LookupOpen() const;
    // Runs done once the lookup just started has finished: at once when it settled without
    // a list, else when its list closes (not at all when the window is gone by then).
    void AfterLookup(const std::function<void()> &done);
    // Opens the store room's position list on the cell editor's text, under the cell of the
    // position column in row; the pick lands in info (follow with AfterLookup).
    void LookupPositionAt(int row, int positionCol, const QString &store, TcangWeiInfo &info);
    // Opens the material list on text under the grid's row, that wide: Chinese text is looked
    // up by name whatever the input means; the pick lands in info (follow with AfterLookup).
    void LookupMaterialAt(int row, const QString &text, int width, TCailiaoInfo &info);

    // The input means button's click: the next means, stored for the window's value name.
    void btnInputClick();
    void btnCloseClick();
    // Window keys, before any control sees them; true when the key was used.
    virtual bool FormKeyDown(QKeyEvent *event);

protected:
    // caption: the window's; inputMeansName: its value under InputMeans ("rkd", "ckd" ...),
    // empty when it has none.
    TBillEntryWindow(QWidget *parent, const QString &caption, const QString &inputMeansName);

    // --- set-up, from the derived constructor
    struct TColumnDef {
        QString title;
        int width;
        Qt::Alignment alignment;
    };
    // The rows the grid shows before it scrolls (title row included); 7 unless a window sets
    // its own before SetupGrid.
    void SetBaseGridRows(int rows) { m_baseRows = rows; }
    // Draws, on the panel while it paints, the paper form's green rules: the title's double
    // underline, a line under each head edit, the frame from the grid down to the remark edit
    // and a rule across the frame at each height given.
    void PaintPaperRules(const QWidget *title, const QList<QLineEdit *> &underlined, const QWidget *remark, const QList<int> &ruleHeights);
    // The grid's columns; the base rows, no fixed column. A column the grid widens for a
    // figure (a cell, or a total through WidenColumnsToTotals) widens the grid by as much, a
    // form of fixed size with it, and the window lays its parts out again (LayoutAroundGrid).
    void SetupGrid(const QList<TColumnDef> &columns);
    // The parts placed by the grid's width and its columns, placed again after it widened.
    virtual void LayoutAroundGrid() {}
    // The totals under their grid columns, from the grid's left edge, at top; each label a
    // little narrower than its column, off the column's right line.
    void PlaceTotals(int left, int top, const QList<QPair<int, QLabel *>> &totals);
    // After the totals changed: a total too wide for its column widens the column (and the
    // grid and the form with it), so that no total is cut at the column's edge.
    void FitTotals();
    // Width and height of the grid from its visible columns and the base rows.
    void SizeGridToColumns();
    // Hides the column and gives its width to the two taker columns.
    void HideColumn(int column, int takerA, int takerB);
    QToolButton *AddToolButton(const QString &caption, const char *name, const QString &hint, const std::function<void()> &click,
                               bool separatorAfter = false);
    QToolButton *AddInputMeansButton(bool separatorAfter = false);
    QToolButton *AddCloseButton(const QString &hint = QStringLiteral("Ctrl+X"));
    // The window's keys; the tool tip of every tool button made so far names the keys bound to
    // it (a button the table leaves out has none), so the tips say what the keys do.
    void SetShortcuts(const TShortcutTable &keys);

    // One head field: the field entered before it (its highlight is taken away when this one
    // is entered; may be null), where Up and Down go (null: nowhere; sgdinput: into the
    // grid), and what Enter does (empty: as Down). Enter of its own (a lookup, a list) runs
    // only while the field does not hold its record: passing through a field that shows
    // what the program put there (a pick, a called-up bill's, a bound store room), unchanged
    // since, looks nothing up and goes on as the pick of it would (PassHeldField).
    struct THeadField {
        QLineEdit *edit;
        QLineEdit *previous;
        QWidget *up;
        QWidget *down;
        std::function<void()> enter;
    };
    void AddHeadField(const THeadField &field);
    // The head field whose highlight the cell editor takes over when it is entered.
    void SetCellEditorPrevious(QLineEdit *edit) { m_cellPrevious = edit; }
    // Reads the stored input means and shows it.
    void ApplyInputMeans();
    // Connects what was built; the last step of the derived constructor.
    void FinishSetup();
    // The window keeps the size of its paper form (a fixed frame with a minimise button only)
    // and centres itself in the work area.
    void PlaceFormInWorkArea(const QSize &size);

    // --- what the paper forms of the bill windows share
    // The date "YYYY.MM.DD" into the year, month and day labels; before the start of the
    // period the message and false, the labels as they were.
    bool ShowBillDate(const QString &text, QLabel *year, QLabel *month, QLabel *day);
    // The calendar under the button; a picked date goes into the (hidden) date edit.
    void PickBillDate(QToolButton *button, QLineEdit *dateEdit);
    // On a server database, while this desktop's counter of the kind still gives the first
    // number, the notice that each desktop sets its own numbers; true when it was shown.
    bool StationNumberNotice(int numberKind);
    // The notice alone, for windows that keep their number elsewhere.
    void ShowStationNumberNotice();

public:
    // The program built for the file database never shows the notice; its window tests set
    // this to meet the notice as the server edition shows it.
    static inline bool s_stationNoticeOnAnyDatabase = false;

protected:
    // A key of the number edit other than a letter or a digit (the next number is formed
    // from the digits at the end).
    static bool NumberKeyRefused(QKeyEvent *event);
    // Up in the remark: the editor to the first column of the grid's last row, the grid
    // scrolled to show its last six rows.
    void EditLastGridRow();
    // The later of today and the period's start, "YYYY.MM.DD", into the date edit.
    void ProposeBillDate(QLineEdit *dateEdit);
    // The first steps of every save: no lines refused; the number trimmed and left-filled
    // with zeros to the proposed length when it starts with a digit; a longer number and the
    // bill itself confirmed. False when the save goes no further.
    bool ConfirmBillSave(QLineEdit *numberEdit, int proposedLength);
    // The kit dialog ("套件") on a new kit data set, which lives while the dialog and add run;
    // with a kit picked, add turns its contents into lines (a kit that cannot be read adds no
    // further line; those added stay).
    void RunKitDialog(std::unique_ptr<TDataSet> &kitData, double *kitCount, const std::function<void()> &add);
    // Preview or print of a bill without lines: the notice, and true.
    bool RefuseEmptyPrint(bool toPrinter);
    // The grid's rows for the lines, and every line cell emptied.
    void FitGridToLines();
    void ClearLineCells();

    // --- what each window decides
    // The rule of the current column for the editor's text, run as the cell accepts a text
    // changed from the one the editor was placed with (a figure cell's text is a figure).
    virtual void ApplyCellEdit() {}
    // The window's own judgement of a figure typed into the current cell, before the line
    // takes it; false after its message (the editor keeps the focus with the figure selected).
    virtual bool TypedFigureStands() { return true; }
    // After the cell accepted its text, when the editor leaves it other than by Enter (whose
    // MoveToNextCell settles it): what the line still takes from the cell.
    virtual void CommitEditedCell() {}
    // Before the editor is placed on a cell: a cell that a pick filled outside the editor (a
    // batch from its list) goes into its line. Never a figure: a figure cell shows what was
    // worked out from its line, and passing it changes nothing.
    virtual void SettleCells() {}
    // Called by CommitEditedCell when the typed text cannot be taken (no figure, its message
    // shown): the editor then stays on the cell with the text, and nothing moves on.
    void RefuseEditedCell() { m_editRefused = true; }
    // After a refusal of the cell's text (told already): the editor keeps the cell with its
    // text selected, so that what is typed next replaces it (ReturnToRefusedText).
    void ReturnToRefusedCell();
    // The figure entry of a grid column, titled as the column is.
    TFigureEntry GridFigure(int column, DecimalKind kind) const;
    // Whether the typed character may go into the column (Backspace is QChar(8), Enter
    // QChar(13)).
    virtual bool ColumnKeyAllowed(int col, QChar key) const;
    bool CellKeyAllowed(QChar key) const { return ColumnKeyAllowed(FCurCol, key); }
    // Enter walks the cells the user types in: the first visible column right of col that
    // takes a typed character, -1 when none is left in the row (Enter then ends the line and
    // goes to the next line's material). Keys typed ahead so land where they are meant.
    int NextTypedColumn(int col) const;
    // The editor still shows the text it was placed with: Enter on a settled cell that was
    // not changed (the material of a loaded line, "002001 圆") moves on without a lookup.
    bool CellUnchanged() const;
    virtual void MoveToNextCell() = 0;
    // Space in the editor; true when it was used (the editor is placed again).
    virtual bool CellSpace() { return false; }
    // The hint under the grid for the current cell.
    virtual void UpdateCellHint() {}
    // Left and right from a column: by default the neighbouring visible column.
    virtual int ColumnLeftOf(int col) const;
    virtual int ColumnRightOf(int col) const;
    virtual QWidget *EditAboveGrid() const = 0;
    virtual QWidget *EditBelowGrid() const = 0;
    // A key in a head field before the head's own keys; true when it was used.
    virtual bool HeadKeyPress(QLineEdit *, QKeyEvent *) { return false; }
    // Takes the picks of the head lookups into the head.
    virtual void CommitLookups() {}
    // A list of the window's own (not a lookup's) is open under a head field, which keeps
    // its highlight meanwhile.
    virtual bool HeadListOpen() const { return false; }
    // The bill differs from what was loaded or proposed: a new bill with lines, or a called-up
    // bill whose head, lines or cell being typed in no longer show what was loaded. The close
    // question is asked, and giving the bill up for another asks, only then.
    bool BillChanged() const;
    // The caption of the close question, "询问" unless set.
    void SetCloseQuestionCaption(const QString &caption) { m_closeCaption = caption; }
    // The window changed the cell under the editor (a price mode switched, kit lines added):
    // the editor takes its text as if placed on it.
    void ReloadCellEditor();
    // A bill cleared: the editor empty, as if placed on an empty cell (nothing typed to take).
    void ClearCellEditor();
    // A new or cleared bill: what the head shows now was not typed.
    void ForgetTypedHead();
    // A stored bill was called up for change: what the window shows now is stored; typing,
    // or lines changed otherwise (a row deleted, kit lines added), is a change not saved.
    void MarkBillLoaded();
    // Shown after the input means changed (column 0's title and the button).
    virtual void ShowInputMeans();

    void HighlightEdit(QLineEdit *previous, QLineEdit *entered);
    void UnhighlightEdit(QLineEdit *edit);

    bool FormCloseQuery() override;
    // Beside the lines of a new bill (the window's own question): anything typed since the
    // bill began or was called up, or the lines of a called-up bill changed.
    bool HoldsTypedData() const override;
    void FormClose() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a called-up bill showed as it came; none for a new bill.
    TShownSnapshot m_loaded;
    // The head edits' texts and the grid's.
    QStringList shownTexts() const;
    QString m_closeCaption = QStringLiteral("询问");
    class TGridSheet;
    // The focus coming to or leaving the cell editor, the grid or a head edit.
    void focusChanged(QObject *watched, QFocusEvent *event);
    // A key in the window: the shortcuts, the cell editor's keys or a head edit's; false when
    // the key is none of these widgets' (then *used is left alone).
    bool keyPressed(QObject *watched, QKeyEvent *key, bool *used);
    bool cellEditorKey(QKeyEvent *event);
    bool cellSpaceKey();
    bool cellColumnKey(int step);
    bool cellRowKey(int step);
    // The one acceptance of the editor's text, whichever way it leaves the cell: a text the
    // editor was placed with is no change; a figure cell emptied gets back what it held; a
    // text that is no figure, or a figure the window does not let stand, is refused (false,
    // the editor keeping the focus, the line what it held); any other change runs the rule.
    bool acceptEditedCell();
    // acceptEditedCell, then CommitEditedCell: the editor leaving other than by Enter; false
    // when the text was refused.
    bool takeEditedCell();
    // The figure entry the window names for the edit (the cell editor: its current column).
    std::optional<TFigureEntry> figureEntryOf(const QLineEdit *edit) const;
    // The edit holds a text that is no figure where the window takes one: the refusal is
    // shown and the focus is back on the edit; true when refused.
    bool refuseNotFigure(QLineEdit *edit);
    // The same for the head field with the focus: what a tool button or its key would take.
    bool refuseTypedFigures();
    // The focus left the cell editor or a figure field by a click: the editor's text is
    // accepted, a field's refused when it is no figure, once the focus has settled (the keys
    // that leave do it at once).
    void acceptAfterLeaving(QLineEdit *edit);
    bool headKey(const THeadField &field, QKeyEvent *event);
    bool headTab(const THeadField &field, const QKeyEvent *event);
    // Enter on a field of an entry of its own that holds its record: down, past the fields
    // the program fixed (read-only, as a store room the operator is bound to), as its pick
    // moves on; false when the field does not hold its record.
    bool PassHeldField(const THeadField &field);
    void focusTarget(QWidget *target);
    void applyAllowance(int before);
    void gridWidened(int growth);
    QList<QPair<int, QLabel *>> m_totals; // the totals under the grid, by column
    // The cell editor over (FCurCol, FCurRow) where the grid shows that cell now.
    void layCellEditor();
    int m_baseRows = kBillGridRows;

    QString m_inputMeansName;
    TShortcutTable m_shortcuts;
    QList<QAbstractButton *> m_toolButtons; // made by AddToolButton, in order
    QList<THeadField> m_head;
    QLineEdit *m_cellPrevious = nullptr;
    std::unique_ptr<TGridSheet> m_sheet;
    bool m_placing = false;
    QString m_placedText; // the text PlaceCellEditor loaded
    bool m_editRefused = false;
    // A cell's acceptance is under way: its refusal box may be up, running a loop of its own.
    bool m_cellAccepting = false;
};
