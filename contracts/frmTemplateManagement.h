// frmTemplateManagement ("模板管理"): the contract types and their templates in a tree, the
// selected template shown as its page, and the commands add, modify, delete, refresh,
// printer setup, preview, print and exit. Also frmTToT ("模板选择"), which copies the text
// of another template of the same type into the template editor.
#pragma once

#include "DorvellGlobal.h"
#include "PageSettings.h"
#include "TreePageWindow.h"
#include "mdlContract.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace dorvell {

class PageArea;

class DORVELL_EXPORT frmTemplateManagement : public TreePageWindow {
    Q_OBJECT
public:
    explicit frmTemplateManagement(QWidget *parent = nullptr);

    QString sNewTemplateID;

    void FormLoad();
    void FillTemplateTree();
    void FillTree() override { FillTemplateTree(); }
    // The node's page: hidden for the root and a type, the template's text for a template.
    void ShowNode(QTreeWidgetItem *node);
    void ButtonClick(const QString &key) override;
    void DeleteSelectedNode();
    void OpenTemplateEditor();
    void ShowPrinterSetup();
    void PreviewTemplate();
    void PrintTemplate();

protected:
    void NodeClicked(QTreeWidgetItem *node) override { ShowNode(node); }

private:
    void AddTemplate(QTreeWidgetItem *typeNode);
    void printShown(const QString &modeSwitch);
    QTreeWidgetItem *m_shown = nullptr;
};

class DORVELL_EXPORT frmTToT : public QDialog {
    Q_OBJECT
public:
    explicit frmTToT(QWidget *parent = nullptr);

    qint64 iTemplateID = 0;
    QString sParentName;
    qint64 iContractTypeID = 0;
    mv::Connection *gcnCM = nullptr;
    // Loads the chosen template's body into the editor; false with a reason when it cannot.
    std::function<bool(const QByteArray &body, QString *error)> loadIntoEditor;

    QLabel *txtType;
    QComboBox *cboTemplate;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormLoad();
    void cmdOKClick();
};

// Installs the template window and the contracts window as the library's windows.
DORVELL_EXPORT void InstallContractWindows();

} // namespace dorvell
