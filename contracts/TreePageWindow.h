// What the template window and the contracts window share: the tool bar, the tree of
// types and templates (and contracts) on the left, the splitter, and on the right the frame
// with the selected document's page. A window that previews ends its last preview when it goes.
#pragma once

#include "DorvellGlobal.h"
#include "mdlContract.h"

#include <QDialog>

class QAction;
class QGroupBox;
class QSplitter;
class QTextEdit;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace dorvell {

class PageArea;
struct ToolButtonRow;

class DORVELL_EXPORT TreePageWindow : public QDialog {
    Q_OBJECT
public:
    ~TreePageWindow() override;

    WindowStart start;
    mv::Connection *gcnCM = nullptr;
    QString gsTitle;
    QString gsOperator;

    QToolBar *tlbMenu;
    QTreeWidget *tvTemplate;
    QSplitter *splitter;
    QGroupBox *fraTemplate;
    QTextEdit *rtbContract;
    PageArea *PICBack;

    // A tool bar button by its key; what it does.
    QAction *Button(const QString &key) const;
    virtual void ButtonClick(const QString &key) = 0;
    QTreeWidgetItem *Node(const QString &key) const;

    void done(int result) override;

protected:
    TreePageWindow(const QString &name, const QString &frameTitle, const ToolButtonRow *buttons, int count, QWidget *parent);
    // A click on a node.
    virtual void NodeClicked(QTreeWidgetItem *node) = 0;
    // The caption, then the window on its start rectangle.
    void PlaceWindow(const QString &caption);
    // The tree from the database.
    virtual void FillTree() = 0;
    // The tree again, the root shown and selected.
    void Refresh();
    // The buttons both windows share: exit, refresh, printer setup, a new type on the root,
    // a type's new name, and preview and print doing nothing off a document node (kind is
    // the letter of the window's document nodes). False when the key is the window's own.
    bool CommonButton(const QString &key, QChar documentKind);

private:
    void terminate();
    int addTo() const;
    bool m_terminated = false;
};

} // namespace dorvell
