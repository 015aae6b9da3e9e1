// What the archive windows share on top of the code-level rules: a cell editor over a
// string grid, the questions and notices of the duplicate-code and code-in-use checks, the
// folder dialog and a small text-input dialog.
#pragma once

#include "fun_ArchivesShareFunction.h"

#include <QSize>
#include <QString>

class QFontMetrics;
class QIcon;
class QToolBar;
class QToolButton;
class QLineEdit;
class TAdvStringGrid;

// Lays the edit box over the cell (column c, row r) of the grid and starts editing the
// cell's text: shown, focused, the text selected so that typing replaces it (the caret in an
// empty cell).
void ShowCellEditor(TAdvStringGrid *grid, QLineEdit *edit, int column, int row);

// True when no row of the table has the code; otherwise asks "该编码…已经存在，是否覆盖？"
// and gives true for Yes. Sets CodeOverwriteConfirmed to the result.
bool ConfirmOverwriteCode(const QString &table, const QString &column, const QString &code);

// False, with "输入信息不完整，请检查" and the focus on the edit, when its trimmed text is
// empty.
bool CheckEditFilled(QLineEdit *edit);
// Asks "是否保存输入的信息？"; true unless the answer is No.
bool ConfirmSaveInput();

// True, after showing label + code + "已经发生业务，不能删除！" (mode 0) or "…不能修改！"
// (any other mode), when a row of the table holds the code in the column.
bool CheckCodeInUse(const QString &label, const QString &table, const QString &column, const QString &code, int mode);
// The same with the change flag before the code (1 change, 0 delete).
bool CheckCodeInUse(const QString &label, const QString &table, const QString &column, int mode, const QString &code);

// The folder dialog: true and the chosen folder's path, or false and an empty path when it
// was cancelled. It opens in the current folder (in the root folder when one is given and
// the current folder lies outside it).
bool BrowseForFolder(const QString &title, const QString &rootFolder, QString &folderPath);

// A button of an archive window's tool bar: the caption under the picture, the hint, never the
// focus; the picture is the archive image of the index where there is one.
QToolButton *AddArchiveToolButton(QToolBar *bar, const QString &caption, const QString &hint, const char *name, int image);
QToolButton *AddArchiveToolButton(QToolBar *bar, const QString &caption, const QString &hint, const char *name, const QIcon &icon);

// A modal dialog with the prompt, an edit holding the value (all selected, at most 255
// characters) and the buttons "确定" and "退出". True and the edited text in value when
// confirmed; false and the value unchanged otherwise.
bool InputTextDialog(const QString &caption, const QString &prompt, QString &value);

// The average width of the 52 Latin letters in the font, and the height of that text.
QSize GetAverageCharSize(const QFontMetrics &metrics);
