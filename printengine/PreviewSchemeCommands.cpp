/*
 * Carries out the preview's scheme commands by combining dialogs, the scheme store and the
 * preview's combo box. Saving runs from the name dialog through SaveScheme to StoreScheme;
 * deleting asks first and then calls RemoveScheme. In both, the combo box changes only after the
 * store has reported success, so the list follows what is stored.
 */
#include "PreviewSchemeCommands.h"

#include "MsgBox.h"
#include "clsPrint.h"
#include "frmOptions.h"
#include "frmPreview.h"
#include "frmPrjSave.h"
#include "mdlScheme.h"

#include <QComboBox>

namespace lantra {

void keySave_Click(frmPreview &preview)
{
    QStringList names;
    for (int i = 0; i < preview.cmbProject->count(); ++i)
        names << preview.cmbProject->itemText(i);
    frmPrjSave dialog(names, preview.cmbProject->currentText(), &preview);
    mv::execDialog(&dialog);
    // An empty result from the dialog means that nothing is to be saved.
    if (!dialog.m_sRet.isEmpty())
        SaveScheme(preview, dialog.m_sRet);
}

void SaveScheme(frmPreview &preview, const QString &name)
{
    clsPrint *engine = preview.PrintObject();
    if (!engine)
        return;
    const SchemeOutcome out = StoreScheme(*engine, preview.cltCol, name);
    if (!out.ok) {
        // A failed lookup gives two messages: the database error first, then the general save
        // failure.
        if (out.lookupFailed)
            mv::messageBox(QStringLiteral("数据库错误"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, &preview);
        mv::messageBox(QStringLiteral("保存时错误！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, &preview);
        return;
    }
    // An overwritten scheme leaves the list and its selection alone.
    if (out.isNew) {
        // Inserting and selecting from code loads nothing: the engine already holds these
        // settings.
        QComboBox *list = preview.cmbProject;
        // The last entry stays last: with 4 entries the new name goes in at index 3 and the old
        // last one moves to 4. qMax keeps the index at 0 for an empty list.
        const int at = qMax(0, list->count() - 1);
        list->insertItem(at, name);
        list->setCurrentIndex(at);
    }
}

void keyDelete_Click(frmPreview &preview)
{
    clsPrint *engine = preview.PrintObject();
    QComboBox *list = preview.cmbProject;
    const QString name = list->currentText();
    // The entry for the caller's own settings cannot be deleted, nor can anything without an
    // engine.
    if (!engine || name == kOwnSettingsName)
        return;
    // The second button, No, is the default, so a hasty Enter deletes nothing.
    if (mv::messageBox(QStringLiteral("确信删除方案'") + name + QStringLiteral("'吗?"), QStringLiteral("问题"),
                       mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, &preview)
        != mv::IDYES)
        return;
    const SchemeOutcome out = RemoveScheme(*engine, name);
    if (out.lookupFailed) {
        // The lookup itself failed: say so, and do not claim the scheme is gone.
        mv::messageBox(QStringLiteral("数据库错误"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, &preview);
        return;
    }
    if (out.gone) {
        mv::messageBox(QStringLiteral("该方案已被删除！"), QStringLiteral("警告"), mv::MB_OK, mv::MB_ICONWARNING, &preview);
        return;
    }
    if (!out.ok) {
        mv::messageBox(QStringLiteral("数据库错误！"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, &preview);
        return;
    }
    list->removeItem(list->currentIndex());
    // The first remaining entry is loaded and shown: a scheme, or the caller's settings.
    list->setCurrentIndex(0);
    // Selecting from code loads nothing, so the handler is called directly to bring the engine in
    // line with the list.
    preview.cmbProject_Click();
}

void keyPara_Click(frmPreview &preview)
{
    if (!preview.PrintObject())
        return;
    frmOptions dialog(&preview);
    mv::execDialog(&dialog);
}

} // namespace lantra
