// The preview's scheme-file commands: the dialogue with the user around the core's scheme
// file (clsPrint_SchemeFile.cpp), in the order the user meets it.
#include "clsPrint.h"

#include "MsgBox.h"
#include "frmExportPrjName.h"
#include "frmPreview.h"
#include "frmSelectExportPrj.h"

#include <QComboBox>
#include <QLineEdit>

namespace lantra {

namespace {

const QString kFileFilter = QStringLiteral("Text Files(*.txt);;All Files (*.*)");

void showResult(const SchemeFileResult &result, QWidget *owner)
{
    mv::messageBox(result.message, result.caption, mv::MB_OK, result.warning ? mv::MB_ICONWARNING : mv::MB_ICONINFORMATION, owner);
}

} // namespace

// The path is asked for first and the file written last: an early return in between, after Cancel,
// an empty answer or a failed read, ends the export before WriteSchemeFile is reached.
void clsPrint::ExportSchemes()
{
    frmPreview *preview = frmPreview::current();
    const QString path = mv::askSaveFileName(preview, QStringLiteral("导出文件保存为"), QString(), kFileFilter);
    if (path.isEmpty())
        return;
    const int answer = mv::messageBox(QStringLiteral("是否仅导出当前方案?"), QStringLiteral("问题"), mv::MB_YESNOCANCEL,
                                      mv::MB_ICONQUESTION, preview);
    if (answer == mv::IDCANCEL)
        return;
    QString text;
    if (answer == mv::IDYES) {
        // Without a preview the name falls back to kOwnSettingsName, which opens the name dialogue
        // just as that entry does when it is current in the list.
        QString name = preview ? preview->cmbProject->currentText() : kOwnSettingsName;
        if (name == kOwnSettingsName) {
            frmExportPrjName dialog(preview);
            mv::execDialog(&dialog);
            // The Cancel button empties this box before it closes the dialogue, so an empty name
            // ends the export.
            name = dialog.txtExportPrjName->text();
            if (name.isEmpty())
                return;
        }
        text = CurrentSchemeText(name);
    } else {
        frmSelectExportPrj dialog(this, preview);
        mv::execDialog(&dialog);
        const QString condition = dialog.sRet;
        if (condition.isEmpty())
            return;
        // Fills text besides returning the outcome; only a failure is shown here, since after a
        // success the file is still to be written.
        const SchemeFileResult stored = StoredSchemesText(condition, text);
        if (!stored.ok()) {
            showResult(stored, preview);
            return;
        }
    }
    showResult(WriteSchemeFile(path, text), preview);
}

void clsPrint::ImportSchemes()
{
    frmPreview *preview = frmPreview::current();
    const QString path = mv::askOpenFileName(preview, QStringLiteral("打开导入文件为"), QString(), kFileFilter);
    if (path.isEmpty())
        return;
    const SchemeFileResult result = ImportSchemeFile(path);
    if (result.ok() && preview) {
        QComboBox *list = preview->cmbProject;
        // Inserting at count - 1 keeps the last entry last: with 4 entries the first new name
        // takes index 3 and the old last entry moves to 4; a second name goes between them.
        for (const QString &name : result.names)
            list->insertItem(list->count() - 1, name);
    }
    showResult(result, preview);
}

} // namespace lantra
