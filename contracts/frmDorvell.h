// frmDorvell ("合同制作"): contract types, their templates and the contracts made from them
// in a tree; the selected contract shown as it will print; the commands add, modify, delete,
// lock, refresh, printer setup, preview, print and exit. The lock button works only for a
// window opened with the power-lock flag.
#pragma once

#include "DorvellGlobal.h"
#include "TreePageWindow.h"
#include "mdlContract.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QSplitter;
class QTextDocument;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace dorvell {

class PageArea;

class DORVELL_EXPORT frmDorvell : public TreePageWindow {
    Q_OBJECT
public:
    explicit frmDorvell(QWidget *parent = nullptr);

    bool gbHasPowerLock = false;
    QString sContractID;

    void FormLoad();
    void FillContractTree();
    void FillTree() override { FillContractTree(); }
    void NodeClick(QTreeWidgetItem *node);
    void ButtonClick(const QString &key) override;
    void DeleteSelectedNode();
    void SetContractLock();
    bool TakeEditClaim();
    void OpenContractEditor();
    void PreviewContract();
    void PrintContract();

protected:
    void NodeClicked(QTreeWidgetItem *node) override { NodeClick(node); }

private:
    void AddContract(QTreeWidgetItem *templateNode);
    void ModifyContract(QTreeWidgetItem *node);
    void setLockButton(bool pressed, bool enabled);
};

// The page view's text as it prints: the marks' brackets and control words go, a doubled
// bracket shows once; the rest keeps its formatting.
DORVELL_EXPORT void StripEntryMarks(QTextDocument *doc);

} // namespace dorvell
