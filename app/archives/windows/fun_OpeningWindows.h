// What every opening window (stock, payables, goods in transit, provisionally valued goods)
// is built from: its labels and rules, the head with date, number and store room or
// department, the frame of the grid with the totals row, the tool buttons and their
// shortcuts, the grid's look, the routing of the head's and grid's events, the date picker
// and the reading of a cell's number.
#pragma once

#include "fun_BillLines.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QObject;
class QToolBar;
class QToolButton;
class QWidget;
class TAdvStringGrid;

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
    QList<QLabel *> fixedTexts; // "日期：", "年", "月", "日"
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
// focus leaves for good (a message box or an open list takes it only for a while) unless what
// it holds may not leave its cell. Left and Right on an editor whose whole value is selected
// (as it is when the editor comes to a cell) only put the caret at the end or the start of the
// value, so that it is edited in place; the next press walks on. Tab and Backtab in the editor
// first have the cell take its text, as every way of leaving it does; a text the cell refuses
// keeps the editor where it is, else the key goes on as in any edit.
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
    // Before the editor hides; false keeps it where it is (the cell refused what it holds).
    // May be empty.
    std::function<bool()> editorLeaving;
    // Tab or Backtab in the editor: the cell takes its text; false keeps the editor where it
    // is. May be empty.
    std::function<bool()> takeCell;
};
// True when the route dealt with the event, with the filter's answer in *eaten.
bool RouteOpeningEvent(const TOpeningEventRoute &route, QObject *watched, QEvent *event, bool *eaten);

// The white panel under an opening window's tool bar that holds the head and the grid.
QWidget *NewOpeningPanel(QWidget *window, const char *name);
// Lays the editor over the cell (inside its grid lines) with the cell's text and alignment,
// makes it the grid's current cell and gives the editor the focus with the text selected
// (EnterEditorText), so that typing replaces it.
void LayOpeningEditor(TAdvStringGrid *grid, QLineEdit *editor, QWidget *panel, int col, int row);
// Moves the editor over the cell again (its column widened or the window changed size) and
// leaves its text, caret and selection as the user has them.
void MoveOpeningEditor(TAdvStringGrid *grid, QLineEdit *editor, QWidget *panel, int col, int row);
