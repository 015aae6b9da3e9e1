// How every edit, head field and grid cell editor of the program takes what the user types
// over a value it holds, and how a figure cell or field refuses a text that is no figure.
//
// - An edit entered from the keyboard or by the program (Enter, Tab, an arrow, a window
//   moving on, a dialog opening with it in the focus) that holds a value, proposed, called
//   up, computed or typed earlier, has the whole value selected, so that typing replaces it,
//   as in a spreadsheet; the arrows, Home, End and F2 then edit in place. A click puts the caret where it was clicked, and an edit
//   the focus comes back to from its own lookup list or a message keeps its caret, so keys
//   typed ahead into it go on where they were going. The rule is one event filter of the
//   application (InstallEnteredTextCleaning installs it with the cleaning); a grid's one
//   editor, which keeps the focus from cell to cell, calls EnterEditorText as it is placed.
// - A figure typed is read by ReadTypedFigure alone; a text that is no figure is refused in
//   the cell's own words ("单价“1.2.3”不是数字，请重新输入！"), and the editor keeps the
//   focus with the text selected to be typed over.
// - A grid's one cell editor gives up its text by one rule, whichever way it leaves the cell
//   (JudgeCellText): the bill grids and the opening grids ask it before a cell takes anything.
#pragma once

#include <QString>

class QLineEdit;
class QWidget;

// The editor was placed on a value (or moved to it): the value selected, or the caret at the
// end of an empty text.
void EnterEditorText(QLineEdit *editor);
// A refused text (a figure, a quantity beyond the stock, a value the line cannot take) gets
// the focus back selected whole, as entering selects it: the next key typed replaces it
// rather than going on behind it ("15" and then "5" is "5", not "155"), and an arrow or F2
// edits it in place. Every refusal of an edit or a grid's cell returns to it this way.
void ReturnToRefusedText(QLineEdit *editor);

// Left or Right pressed in an editor whose value is selected, as the editor came to it: the
// selection gives way and the caret goes to that end of it, to edit the value in place; true
// when it did so. With nothing selected, or in an editor that takes no typing (read-only),
// the arrow goes on as the grid takes it.
bool ArrowEditsInPlace(QLineEdit *editor, int key);

// How the text of a grid's cell editor stands as the editor leaves its cell, whichever way it
// leaves (Enter, Tab, Backtab, an arrow, a click on another cell or elsewhere, a tool button
// or its key).
enum class TCellText {
    Placed,   // the text the editor was placed with: no change, nothing to take
    NoFigure, // a figure cell's text that is no figure: to be refused in the column's words,
              // the line keeping what it held
    Typed     // a change, for the column's rule to take
};
// placed: the text the editor took from its cell. A figure cell emptied and left gets that
// text back, selected (its line never took what was typed on the way), and counts as Placed.
TCellText JudgeCellText(QLineEdit *editor, const QString &placed, bool figureCell);

// "<title>“<text>”不是数字，请重新输入！"
QString NotFigureText(const QString &title, const QString &text);

// The words above in a box (caption "错误"), then the focus back on the editor with its text
// selected.
void RefuseTypedFigure(QWidget *owner, QLineEdit *editor, const QString &title);

// The rule for the edits of the application: installed once by InstallEnteredTextCleaning;
// tests that build windows without it call this.
void InstallEnteringSelects();
