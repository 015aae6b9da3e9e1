/*
 * Shows contract types, templates and contracts as a tree and runs the tool bar's commands on the
 * selected node. A node's key letter steers the work: U is the root, T a type, G a template, C a
 * contract. NodeClick loads a contract into the page view and strips its entry marks; preview and
 * print send on that stripped view. Adding and modifying run a header dialog first, which leaves
 * the contract's id in sContractID, and then open the editor under an edit claim. gcnCM has to be
 * set before FormLoad, or the tree shows its root alone.
 */
#include "frmDorvell.h"

#include "ContractStore.h"
#include "EntryArea.h"
#include "MsgBox.h"
#include "PageArea.h"
#include "Rtf.h"
#include "WindowParts.h"
#include "frmContractDialogs.h"
#include "frmContractEdit.h"
#include "frmTypeDialogs.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QGroupBox>
#include <QSplitter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace dorvell {

namespace {

// The second column is the key that Button looks up and ButtonClick compares, so a key changed
// here has to change there too.
const ToolButtonRow kButtons[] = {{"增加", "KeyAdd", "增加新的记录", QStyle::SP_FileDialogNewFolder},
                                  {"修改", "KeyModify", "修改记录", QStyle::SP_FileDialogDetailedView},
                                  {"删除", "KeyDelete", "删除当前记录", QStyle::SP_TrashIcon},
                                  {"锁定", "KeyLocked", "", QStyle::SP_DialogApplyButton},
                                  {"刷新", "KeyRefresh", "刷新数据", QStyle::SP_BrowserReload},
                                  {"页面", "KeyPrintSet", "", QStyle::SP_FileDialogInfoView},
                                  {"预览", "KeyPreview", "打印预览", QStyle::SP_FileDialogContentsView},
                                  {"打印", "KeyPrint", "打印", QStyle::SP_DialogSaveButton},
                                  {"退出", "KeyExit", "退出本模块", QStyle::SP_DialogCloseButton}};

// Any answer other than Yes counts as no, so callers simply stop on false.
bool ask(QWidget *owner, const QString &text)
{
    return mv::messageBox(text, QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONNONE, owner) == mv::IDYES;
}

} // namespace

// Takes offsets in the plain text as cursor positions. A mark loses four characters: the one at
// open, the two after it and the one at close. What stands between them stays, with its
// formatting.
void StripEntryMarks(QTextDocument *doc)
{
    const MarkScan scan = ScanEntryMarks(doc->toPlainText());
    std::vector<int> drop;
    for (const EntryMark &m : scan.marks) {
        drop.insert(drop.end(), {m.open, m.open + 1, m.open + 2, m.close});
    }
    drop.insert(drop.end(), scan.literalDrops.begin(), scan.literalDrops.end());
    // Deleting from the highest position down keeps the lower ones valid. A mark with open 4 and
    // close 10 gives 4, 5, 6 and 10, deleted as 10, 6, 5, 4; going upwards, the first deletion
    // would shift the rest by one. The positions have to be distinct, since a repeated one would
    // take a neighbouring character as well.
    std::sort(drop.begin(), drop.end());
    for (auto it = drop.rbegin(); it != drop.rend(); ++it) {
        QTextCursor c(doc);
        c.setPosition(*it);
        c.deleteChar();
    }
}

frmDorvell::frmDorvell(QWidget *parent)
    : TreePageWindow(QStringLiteral("frmDorvell"), QStringLiteral("合同预览"), kButtons, int(std::size(kButtons)), parent)
{
    // A checkable button flips on the click itself, before the command runs, so SetContractLock
    // can read the wanted state from it.
    Button(QStringLiteral("KeyLocked"))->setCheckable(true);
    // A read-only page: no caret, no keys.
    rtbContract->setTextInteractionFlags(Qt::NoTextInteraction);
}

// Starts on the root node, so the window opens with the page hidden and the lock button off.
void frmDorvell::FormLoad()
{
    PlaceWindow(QStringLiteral("合同制作"));
    FillContractTree();
    if (tvTemplate->topLevelItemCount() > 0)
        NodeClick(tvTemplate->topLevelItem(0));
}

// Clearing the tree destroys its nodes, so no node pointer may be kept across a refill.
void frmDorvell::FillContractTree()
{
    tvTemplate->clear();
    auto *root = MakeNode(nullptr, QStringLiteral("U"), QStringLiteral("合同"), QStyle::SP_DirHomeIcon);
    tvTemplate->addTopLevelItem(root);
    if (!gcnCM)
        return;
    const ContractTreeResult tree = ContractStore(*gcnCM).LoadTree(true);
    if (!tree.ok)
        Warn(this, tree.message);
    for (const TreeType &type : tree.types) {
        // Letter and id together make the node's key: type 3 becomes T3, template 12 becomes G12,
        // contract 7 becomes C7. The commands work from these two parts, so a new kind of node
        // needs a letter of its own.
        auto *typeNode = MakeNode(root, QStringLiteral("T%1").arg(type.id), type.name, QStyle::SP_DirIcon);
        for (const TreeTemplate &t : type.templates) {
            auto *templateNode = MakeNode(typeNode, QStringLiteral("G%1").arg(t.id), t.name, QStyle::SP_FileIcon);
            for (const TreeContract &c : t.contracts)
                MakeNode(templateNode, QStringLiteral("C%1").arg(c.id), ContractNodeText(c.partyA, c.partyB, c.date),
                         QStyle::SP_FileDialogDetailedView);
        }
    }
}

void frmDorvell::setLockButton(bool pressed, bool enabled)
{
    QAction *lock = Button(QStringLiteral("KeyLocked"));
    lock->setChecked(pressed);
    lock->setEnabled(enabled);
}

// Brings the lock button and the page into line with the node; null is ignored. It leaves the
// tree's current item alone, although the commands read that one, so a caller that moves the
// selection sets it separately, as DeleteSelectedNode does.
void frmDorvell::NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QChar kind = NodeKind(node);
    if (kind == QLatin1Char('U') || kind == QLatin1Char('T')) {
        setLockButton(false, false);
        PICBack->hide();
        return;
    }
    if (kind == QLatin1Char('G')) {
        setLockButton(false, false);
        // The template is read just to learn whether it can still be found; its content isn't
        // shown.
        const TemplateRecord t = ContractStore(*gcnCM).LoadTemplate(NodeId(node));
        if (!t.ok || !t.found) {
            Warn(this, QStringLiteral("访问出错，请刷新后再试。"));
            return;
        }
        PICBack->hide();
        return;
    }
    setLockButton(false, gbHasPowerLock);
    PICBack->show();
    const ContractRecord c = ContractStore(*gcnCM).LoadContract(NodeId(node));
    if (!c.ok || !c.found) {
        // A contract that can't be read leaves the button pressed and disabled, so its lock can't
        // be changed from here.
        setLockButton(true, false);
        Warn(this, QStringLiteral("访问出错，请刷新后再试。") + (c.ok ? QString() : c.message));
        return;
    }
    // Without the power-lock flag the button still shows whether the contract is locked, but it
    // can't be pressed.
    setLockButton(c.locked, gbHasPowerLock);
    PICBack->setPage(c.page);
    // Cleared first because an empty body skips the RTF conversion, and the previous contract's
    // text would otherwise stay.
    rtbContract->clear();
    QString error;
    if (!c.body.isEmpty() && !mv::rtfToDocument(c.body, rtbContract->document(), &error))
        Warn(this, QStringLiteral("合同内容无法显示：") + error);
    // Changes the view's document, not the stored body. It has to follow the RTF load, as the
    // positions come from the loaded text, and it precedes ArrangeControls so that the page is
    // arranged for the final text.
    StripEntryMarks(rtbContract->document());
    PICBack->ArrangeControls();
    rtbContract->moveCursor(QTextCursor::Start);
    PICBack->ScrollToStart();
}

void frmDorvell::ButtonClick(const QString &key)
{
    // CommonButton sees the key first, and true means it has dealt with it. KeyRefresh,
    // KeyPrintSet and KeyExit have no branch below.
    if (CommonButton(key, QLatin1Char('C')))
        return;
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = NodeKind(node);
    if (key == QStringLiteral("KeyAdd")) {
        // A new contract needs a template: with a contract selected, its parent node serves; on
        // the root or a type nothing happens.
        if (kind == QLatin1Char('G'))
            AddContract(node);
        else if (kind == QLatin1Char('C'))
            AddContract(node->parent());
    } else if (key == QStringLiteral("KeyModify")) {
        if (kind == QLatin1Char('C'))
            ModifyContract(node);
    } else if (key == QStringLiteral("KeyDelete")) {
        DeleteSelectedNode();
    } else if (key == QStringLiteral("KeyLocked")) {
        SetContractLock();
    } else if (key == QStringLiteral("KeyPreview")) {
        PreviewContract();
    } else if (key == QStringLiteral("KeyPrint")) {
        PrintContract();
    }
}

void frmDorvell::AddContract(QTreeWidgetItem *templateNode)
{
    if (!templateNode)
        return;
    // Serves as the dialog's result: onDone fills it, and if it is still empty afterwards the
    // editor isn't opened.
    sContractID.clear();
    frmContractHeader dialog(frmContractHeader::Add, this);
    dialog.gcnCM = gcnCM;
    dialog.FormLoad(NodeId(templateNode), templateNode->text(0));
    dialog.onDone = [this, templateNode](qint64 id, const QString &a, const QString &b, const QString &date) {
        // The template's picture until the next refresh, as the first version showed it.
        QTreeWidgetItem *node = MakeNode(templateNode, QStringLiteral("C%1").arg(id), ContractNodeText(a, b, date), QStyle::SP_FileIcon);
        // The new node must become current, because OpenContractEditor takes its claim on the
        // current item but opens the editor on sContractID; both have to mean the same contract.
        tvTemplate->setCurrentItem(node);
        sContractID = QString::number(id);
    };
    mv::execDialog(&dialog);
    if (!sContractID.isEmpty())
        OpenContractEditor();
}

// The claim comes before the header dialog, so a refused claim leaves the header untouched too.
// OpenContractEditor then claims again for the editor.
void frmDorvell::ModifyContract(QTreeWidgetItem *node)
{
    if (!TakeEditClaim())
        return;
    sContractID.clear();
    {
        // The inner block destroys the header dialog before the editor opens.
        frmContractHeader dialog(frmContractHeader::Modify, this);
        dialog.gcnCM = gcnCM;
        dialog.gsOperator = gsOperator;
        dialog.FormLoad(NodeId(node), node->parent() ? node->parent()->text(0) : QString());
        dialog.onDone = [this, node](qint64 id, const QString &a, const QString &b, const QString &date) {
            node->setText(0, ContractNodeText(a, b, date));
            sContractID = QString::number(id);
        };
        mv::execDialog(&dialog);
    }
    if (!sContractID.isEmpty())
        OpenContractEditor();
}

// Claims the current contract for gsOperator; on false the caller must not go on to edit. A
// refusal with a question goes to the user, one without a question ends in a warning. When the
// user declines, no further message follows.
bool frmDorvell::TakeEditClaim()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    if (NodeKind(node) != QLatin1Char('C'))
        return false;
    const ContractStore store(*gcnCM);
    ClaimResult claim = store.TakeEditClaim(NodeId(node), gsOperator, node->text(0));
    // A claim held by someone (this operator too) is taken over only when the user agrees;
    // if it changed hands meanwhile the user is asked again about the new holder.
    while (!claim.taken && !claim.question.isEmpty()) {
        if (!ask(this, claim.question))
            return false;
        // The holder the user has just agreed to replace goes along, so the consent covers that
        // holder and nobody else.
        claim = store.TakeEditClaim(NodeId(node), gsOperator, node->text(0), true, claim.holder);
    }
    if (!claim.taken) {
        Warn(this, claim.message);
        return false;
    }
    return true;
}

void frmDorvell::OpenContractEditor()
{
    if (!TakeEditClaim())
        return;
    frmContractEdit editor;
    editor.start = start;
    editor.gsOperator = gsOperator;
    editor.gcnCM = gcnCM;
    // Read from sContractID, which the header dialog's onDone has to have filled before this call.
    editor.iContractID = sContractID.toLongLong();
    editor.FormLoad();
    mv::execDialog(&editor);
}

void frmDorvell::DeleteSelectedNode()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = NodeKind(node);
    if (!node || kind == QLatin1Char('U'))
        return;
    if (!ask(this, QStringLiteral("您确实要删除") + node->text(0) + QStringLiteral("吗？")))
        return;
    const ContractStore store(*gcnCM);
    StoreResult result;
    if (kind == QLatin1Char('T')) {
        // Types and templates with child nodes are refused here, before the store is asked; the
        // count is that of the nodes in the tree.
        if (node->childCount() > 0)
            result = {false, QStringLiteral("合同库里还有") + node->text(0) + QStringLiteral("的合同，不能删除分类。")};
        else
            result = store.DeleteType(NodeId(node), node->text(0));
    } else if (kind == QLatin1Char('G')) {
        if (node->childCount() > 0)
            result = {false, QStringLiteral("合同库里还有") + node->text(0) + QStringLiteral("的合同，不能删除合同。")};
        else
            result = store.DeleteTemplate(NodeId(node), node->text(0), true);
    } else {
        result = store.DeleteContract(NodeId(node));
    }
    if (!result.ok) {
        Warn(this, result.message);
        return;
    }
    // The parent is fetched before the delete, which also takes the node out of the tree. It can't
    // be null, since the root, the one node without a parent, was turned away above.
    QTreeWidgetItem *parent = node->parent();
    delete node;
    NodeClick(parent);
    tvTemplate->setCurrentItem(parent);
}

void frmDorvell::SetContractLock()
{
    QAction *lock = Button(QStringLiteral("KeyLocked"));
    const bool pressed = lock->isChecked();
    QTreeWidgetItem *node = tvTemplate->currentItem();
    if (NodeKind(node) != QLatin1Char('C'))
        return;
    // The button has already flipped, so the store's answer sets it again: if the change didn't go
    // through, it shows the state the store reports rather than the click. Enabling it still needs
    // the power-lock flag.
    const LockResult r = ContractStore(*gcnCM).SetContractLock(NodeId(node), pressed);
    setLockButton(r.pressed, r.enabled && gbHasPowerLock);
    if (!r.ok)
        Warn(this, r.message);
}

void frmDorvell::PreviewContract()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    // The RTF is made from the view's document, after StripEntryMarks, so the print program
    // receives the text without mark brackets. PrintContract differs in the switch alone.
    StartPrintProgramForPage(node->text(0), mv::documentToRtf(rtbContract->document()), kPreviewSwitchCapital, PICBack->page());
}

void frmDorvell::PrintContract()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    StartPrintProgramForPage(node->text(0), mv::documentToRtf(rtbContract->document()), kPrintSwitch, PICBack->page());
}

} // namespace dorvell
