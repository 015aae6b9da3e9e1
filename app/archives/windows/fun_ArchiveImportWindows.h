// The spreadsheet imports as the archive windows run them: the options dialog, the file
// dialog and the messages of the result.
#pragma once

#include "fun_ArchiveSheetImport.h"

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// A wait cursor for as long as it lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The open-file dialogs' filter of the imports: the workbooks the reader takes.
QString ImportFileFilter();

// The import as the archive windows run it: the options dialog "导入选项" (Cancel imports in
// skip mode), an open-file dialog with the title, then the import with a wait cursor and
// its messages ("Excel数据格式错误！" captioned "提示窗口", the problem list captioned "信息").
// False when nothing was imported (no file chosen, or a refusal); the caller refreshes its
// list otherwise.
bool RunArchiveImport(QWidget *owner, const QString &fileDialogTitle, const TArchiveImportSpec &spec);
// The first two steps alone: the mode chosen, and the file (empty when none was chosen).
QString AskImportFile(QWidget *owner, const QString &fileDialogTitle, int *mode);

// The import of a tree-coded archive (departments, suppliers): the options and file
// dialogs, the workbook opened and its titles checked (spec made with no levels), then,
// when the sheet holds data rows, the level scheme read (schemeMissing shown when there is
// none) and the rows checked and written by the spec made for its levels, with the
// messages of the result. True when the caller rebuilds its levels and reloads its tree.
bool RunCodedArchiveImport(QWidget *owner, const QString &schemeParam, const QString &schemeMissing,
                           const std::function<TArchiveImportSpec(const QList<int> &levelLengths)> &specFor);
