/*
 * Builds a dialog with a tool bar, a tree and a read-only page beside it, and carries out the
 * commands its derived windows share. A button's key goes to the virtual ButtonClick, and a
 * derived window can pass it on to CommonButton; a clicked node goes to NodeClicked. Nodes are
 * known by keys made of a kind letter and an id, such as T12. Finishing the dialog and destroying
 * it both pass through terminate.
 */
#include "TreePageWindow.h"

#include "PageArea.h"
#include "MsgBox.h"
#include "WindowParts.h"
#include "frmTypeDialogs.h"
#include "mdlPrintProgram.h"

#include <QGroupBox>
#include <QSplitter>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dorvell {

TreePageWindow::TreePageWindow(const QString &name, const QString &frameTitle, const ToolButtonRow *buttons, int count, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    tlbMenu = new QToolBar(this);
    tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    tlbMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    AddToolButtons(tlbMenu, buttons, count, [this](const QString &key) { ButtonClick(key); });
    tvTemplate = new QTreeWidget(this);
    tvTemplate->setObjectName(QStringLiteral("tvTemplate"));
    tvTemplate->setHeaderHidden(true);
    connect(tvTemplate, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { NodeClicked(node); });

    fraTemplate = new QGroupBox(frameTitle, this);
    fraTemplate->setObjectName(QStringLiteral("fraTemplate"));
    rtbContract = new QTextEdit;
    rtbContract->setObjectName(QStringLiteral("rtbContract"));
    rtbContract->setReadOnly(true);
    PICBack = new PageArea(rtbContract, fraTemplate);
    auto *frameLayout = new QVBoxLayout(fraTemplate);
    frameLayout->addWidget(PICBack);

    // The splitter stands where the tree ends, 3000 twips from the left at first.
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("imgSplitter"));
    splitter->addWidget(tvTemplate);
    splitter->addWidget(fraTemplate);
    // Width gained by the window goes to the page, while the tree keeps its own.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({TwipsToPixels(3000), 600});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->addWidget(tlbMenu);
    layout->addWidget(splitter, 1);
    resize(900, 640);
}

TreePageWindow::~TreePageWindow()
{
    // Covers a window destroyed without passing through done.
    terminate();
}

QAction *TreePageWindow::Button(const QString &key) const
{
    return tlbMenu->findChild<QAction *>(key);
}

QTreeWidgetItem *TreePageWindow::Node(const QString &key) const
{
    // Walks the whole tree at every depth and returns the first match, so keys have to be unique.
    for (QTreeWidgetItemIterator it(tvTemplate); *it; ++it)
        if (NodeKey(*it) == key)
            return *it;
    return nullptr;
}

void TreePageWindow::PlaceWindow(const QString &caption)
{
    setWindowTitle(gsTitle + caption);
    PlaceOnStart(this, start);
}

int TreePageWindow::addTo() const
{
    // What the type dialogs knew their caller by: 1 the template window, 2 the contracts window.
    return objectName() == QStringLiteral("frmTemplateManagement") ? 1 : 2;
}

void TreePageWindow::Refresh()
{
    FillTree();
    if (tvTemplate->topLevelItemCount() > 0) {
        // Called directly because itemClicked comes only from the mouse; making the root current
        // would not show its page.
        NodeClicked(tvTemplate->topLevelItem(0));
        tvTemplate->setCurrentItem(tvTemplate->topLevelItem(0));
    }
}

bool TreePageWindow::CommonButton(const QString &key, QChar documentKind)
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = NodeKind(node);
    // Exit, refresh and printer setup need no node, so they are tried before the test for one.
    if (key == QStringLiteral("KeyExit")) {
        reject();
    } else if (key == QStringLiteral("KeyRefresh")) {
        Refresh();
    } else if (key == QStringLiteral("KeyPrintSet")) {
        ShowPrinterSetupOver(this);
    } else if (!node) {
        // With no current node the remaining keys count as handled. A window that gets false can
        // therefore rely on there being one.
        return true;
    } else if (key == QStringLiteral("KeyAdd") && kind == QLatin1Char('U')) {
        frmTypeDialog dialog(frmTypeDialog::Add, this);
        dialog.gcnCM = gcnCM;
        dialog.iAddTo = addTo();
        // A new type with id 12 becomes the node T12 under the root U and is made current, without
        // a call of NodeClicked.
        dialog.onDone = [this](qint64 id, const QString &name) {
            tvTemplate->setCurrentItem(MakeNode(Node(QStringLiteral("U")), QStringLiteral("T%1").arg(id), name, QStyle::SP_DirIcon));
        };
        mv::execDialog(&dialog);
    } else if (key == QStringLiteral("KeyModify") && kind == QLatin1Char('T')) {
        frmTypeDialog dialog(frmTypeDialog::Modify, this);
        dialog.gcnCM = gcnCM;
        dialog.iAddTo = addTo();
        dialog.FormLoad(NodeId(node), node->text(0));
        // Holds the bare node pointer, so the tree must not be filled again while the dialog is
        // open.
        dialog.onDone = [node](qint64, const QString &name) { node->setText(0, name); };
        mv::execDialog(&dialog);
    } else if ((key == QStringLiteral("KeyPreview") || key == QStringLiteral("KeyPrint")) && kind != documentKind) {
        // Only a document is previewed or printed.
    } else {
        // Also reached by KeyAdd off the root and KeyModify off a type, which are left to the
        // derived window.
        return false;
    }
    return true;
}

void TreePageWindow::terminate()
{
    if (m_terminated)
        return;
    // The destructor calls terminate again after done; the flag makes the previews end only once.
    m_terminated = true;
    EndPreviewsOfWindow();
}

void TreePageWindow::done(int result)
{
    // Accepting, rejecting and closing the dialog all arrive here.
    terminate();
    QDialog::done(result);
}

} // namespace dorvell
