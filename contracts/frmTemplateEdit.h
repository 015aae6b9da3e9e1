// frmTemplateEdit: one operator edits one template under the template lock: its rich text
// with fonts, sizes, colours, styles and raised or lowered characters, its entry areas and
// its page settings; it saves, imports, exports, copies in another template's text,
// previews and prints. Closing asks to save changes and frees the lock where it is still
// this operator's.
#pragma once

#include "DorvellGlobal.h"
#include "PageSettings.h"
#include "mdlContract.h"

#include <QDialog>

class QAction;
class QTextEdit;
class QToolBar;

namespace dorvell {

class PageArea;
class RichTextBars;

class DORVELL_EXPORT frmTemplateEdit : public QDialog {
    Q_OBJECT
public:
    explicit frmTemplateEdit(QWidget *parent = nullptr);
    ~frmTemplateEdit() override;

    QString sTemplateName;
    qint64 iTemplateID = 0;
    WindowStart start;
    QString gsOperator;
    mv::Connection *gcnCM = nullptr;

    PageSettings page;
    bool modified = false;
    bool ready = false;

    QToolBar *tlbMenu1, *tlbMenuFont, *tlbMenuStyle, *tlbMenuControl;
    RichTextBars *bars;
    QTextEdit *rtbEdit;
    PageArea *PICBack;

    QAction *Button(const QString &key) const;
    void FormLoad();
    void LoadTemplate();
    // The command of a button or menu item by its key.
    void ButtonClick(const QString &key);
    // 保存: the entry-area check, then the save.
    void SaveCommand();
    bool SaveTemplate();
    void ImportTextFile();
    void ExportRtfFile();
    void ImportFromTemplate();
    void EditPageSettings();
    void PreviewTemplate();
    void PrintTemplate();
    // The flag buttons from the area at the caret.
    void UpdateFlagButtons();
    // Replaces the whole text by an RTF body (empty: no text); false with a reason.
    bool LoadBody(const QByteArray &body, QString *error);

    void done(int result) override;

private:
    void AreaCommand(int kind);
    void FlagCommand(int flag);
    bool CanClose();
    void FormTerminate();
    bool m_terminated = false;
};

} // namespace dorvell
