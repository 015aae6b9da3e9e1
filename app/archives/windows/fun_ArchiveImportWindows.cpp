/*
 * Runs spreadsheet imports from the user's choices to the closing message. Both runners first ask
 * for the mode and the file through AskImportFile, import under a wait cursor, and return true
 * when the import is done. RunArchiveImport works from a finished specification.
 * RunCodedArchiveImport opens the workbook itself, because its specification depends on the code
 * level lengths, which it reads after the titles have been accepted.
 */
#include "fun_ArchiveImportWindows.h"

#include "MsgBox.h"
#include "XlsxReader.h"
#include "fun_ArchivesShareFunction.h"
#include "frm_ImportCondition.h"
#include "dmd_DataModule.h"

#include <QApplication>
#include <QRadioButton>

WaitCursor::WaitCursor()
{
    // Qt stacks override cursors, so each one set must be restored once; tying the pair to an
    // object's lifetime covers early returns as well.
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QApplication::restoreOverrideCursor();
}

QString ImportFileFilter()
{
    // The reader takes .xlsx workbooks only; offering .xls would only lead to a refusal.
    return QStringLiteral("Excel File(*.xlsx)");
}

QString AskImportFile(QWidget *owner, const QString &fileDialogTitle, int *mode)
{
    // Skip is the fallback: cancelling the options dialog does not stop the import, it goes on to
    // the file dialog in this mode.
    int chosen = imSkip;
    {
        TfrmImportCondition options(owner);
        if (mv::execDialog(&options) == QDialog::Accepted && options.rbCover->isChecked())
            chosen = imCover;
    }
    if (mode)
        *mode = chosen;
    return mv::askOpenFileName(owner, fileDialogTitle, QString(), ImportFileFilter());
}

bool RunArchiveImport(QWidget *owner, const QString &fileDialogTitle, const TArchiveImportSpec &spec)
{
    int mode = imSkip;
    const QString file = AskImportFile(owner, fileDialogTitle, &mode);
    // An empty name means the file dialog was cancelled, which ends the import without a message.
    if (file.isEmpty())
        return false;
    TArchiveImportResult result;
    {
        // The inner block restores the normal cursor before a result message waits for the user.
        WaitCursor wait;
        result = ImportArchiveFile(MainConnection(), file, spec, mode);
    }
    switch (result.status) {
    case TArchiveImportResult::Done: return true;
    case TArchiveImportResult::FormatError:
        mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    case TArchiveImportResult::Problems:
        mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    default: mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, owner); return false;
    }
}

bool RunCodedArchiveImport(QWidget *owner, const QString &schemeParam, const QString &schemeMissing,
                           const std::function<TArchiveImportSpec(const QList<int> &levelLengths)> &specFor)
{
    int mode = imSkip;
    const QString file = AskImportFile(owner, QStringLiteral("xlsx选择"), &mode);
    if (file.isEmpty())
        return false;
    mv::XlsxBook book;
    QString message;
    {
        WaitCursor wait;
        if (!OpenImportWorkbook(file, book, &message)) {
            mv::messageBox(message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, owner);
            return false;
        }
    }
    const mv::XlsxSheet &sheet = book.activeSheet();
    // Only the titles are needed here, so specFor is called without lengths and must be able to
    // take an empty list.
    if (!SheetTitlesMatch(sheet, specFor({}).titles)) {
        mv::messageBox(QStringLiteral("Excel数据格式错误！"), QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    }
    // Row 1 holds the titles, so a last row below 2 means no data; that counts as success and the
    // code scheme is not read.
    if (SheetLastRow(sheet) < 2)
        return true;
    bool valid = false;
    const QString scheme = ReadCodeLevelScheme(MainConnection(), schemeParam);
    const QList<int> lengths = CodeLevelLengths(scheme, &valid);
    // Checked before anything is written, since the specification for the rows is built from these
    // lengths.
    if (scheme.isEmpty() || !valid) {
        mv::messageBox(schemeMissing, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    }
    TArchiveImportResult result;
    {
        WaitCursor wait;
        result = ImportArchiveSheet(MainConnection(), sheet, specFor(lengths), mode);
    }
    if (result.status == TArchiveImportResult::Problems) {
        mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    }
    if (result.status != TArchiveImportResult::Done) {
        mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, owner);
        return false;
    }
    return true;
}
