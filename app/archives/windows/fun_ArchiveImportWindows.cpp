#include "fun_ArchiveImportWindows.h"

#include "MsgBox.h"
#include "frm_ImportCondition.h"

#include <QApplication>
#include <QRadioButton>

WaitCursor::WaitCursor()
{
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
    if (file.isEmpty())
        return false;
    TArchiveImportResult result;
    {
        WaitCursor wait;
        result = ImportArchiveFile(file, spec, mode);
    }
    switch (result.status) {
    case TArchiveImportResult::Done:
        return true;
    case TArchiveImportResult::FormatError:
        mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    case TArchiveImportResult::Problems:
        mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return false;
    default:
        mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, owner);
        return false;
    }
}
