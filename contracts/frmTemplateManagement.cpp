/*
 * Drives a tree whose nodes carry a kind letter and a record id, and keeps the page beside it in
 * step with the chosen node. Commands start from the tree's current item and read the record
 * afresh from the store, since another user may have changed or deleted it. Editing takes the
 * template lock, runs frmTemplateEdit, and then shows the stored result. The picker dialog at the
 * end hands a chosen template's body to the editor through a callback.
 */
#include "frmTemplateManagement.h"

#include "ContractStore.h"
#include "MsgBox.h"
#include "PageArea.h"
#include "WindowParts.h"
#include "Rtf.h"
#include "frmTemplateEdit.h"
#include "frmTypeDialogs.h"
#include "mdlPrintProgram.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace dorvell {

namespace {

// Each row holds caption, key, tooltip and icon. ButtonClick compares these key strings;
// KeyRefresh, KeyPrintSet and KeyExit have no branch there and are left to CommonButton.
const ToolButtonRow kButtons[] = {{"增加", "KeyAdd", "增加新的记录", QStyle::SP_FileDialogNewFolder},
                                  {"修改", "KeyModify", "修改记录", QStyle::SP_FileDialogDetailedView},
                                  {"删除", "KeyDelete", "删除当前记录", QStyle::SP_TrashIcon},
                                  {"刷新", "KeyRefresh", "刷新数据", QStyle::SP_BrowserReload},
                                  {"页面", "KeyPrintSet", "", QStyle::SP_FileDialogInfoView},
                                  {"预览", "KeyPreview", "打印预览", QStyle::SP_FileDialogContentsView},
                                  {"打印", "KeyPrint", "打印", QStyle::SP_DialogSaveButton},
                                  {"退出", "KeyExit", "退出本模块", QStyle::SP_DialogCloseButton}};

} // namespace

// ---- frmTemplateManagement ----

frmTemplateManagement::frmTemplateManagement(QWidget *parent)
    : TreePageWindow(QStringLiteral("frmTemplateManagement"), QStringLiteral("模版预览"), kButtons, int(std::size(kButtons)), parent)
{
}

void frmTemplateManagement::FormLoad()
{
    PlaceWindow(QStringLiteral("模板管理"));
    FillTemplateTree();
    if (tvTemplate->topLevelItemCount() > 0)
        ShowNode(tvTemplate->topLevelItem(0));
}

void frmTemplateManagement::FillTemplateTree()
{
    tvTemplate->clear();
    // clear deletes the items, so the remembered node would otherwise point to freed memory.
    m_shown = nullptr;
    auto *root = MakeNode(nullptr, QStringLiteral("U"), QStringLiteral("合同"), QStyle::SP_DirHomeIcon);
    tvTemplate->addTopLevelItem(root);
    if (!gcnCM)
        return;
    const ContractTreeResult tree = ContractStore(*gcnCM).LoadTree(false);
    if (!tree.ok)
        Warn(this, tree.message);
    for (const TreeType &type : tree.types) {
        // The letter keeps the two id ranges apart: type 3 becomes "T3" and template 3 becomes
        // "C3". ShowNode and the commands branch on that letter.
        auto *typeNode = MakeNode(root, QStringLiteral("T%1").arg(type.id), type.name, QStyle::SP_DirIcon);
        for (const TreeTemplate &t : type.templates)
            MakeNode(typeNode, QStringLiteral("C%1").arg(t.id), t.name, QStyle::SP_FileIcon);
    }
}

void frmTemplateManagement::ShowNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (NodeKind(node) != QLatin1Char('C')) {
        PICBack->hide();
        m_shown = node;
        return;
    }
    PICBack->show();
    const TemplateRecord t = ContractStore(*gcnCM).LoadTemplate(NodeId(node));
    if (!t.ok || !t.found) {
        // A template another desktop deleted since the tree was filled.
        Warn(this, t.ok ? QStringLiteral("访问错误。模板可能已被其他用户删除。请刷新后再试。") : t.message);
        PICBack->hide();
        m_shown = node;
        return;
    }
    PICBack->setPage(t.page);
    // Cleared before the body is looked at, so a template with an empty body does not keep showing
    // the previous one's text.
    rtbContract->clear();
    if (!t.body.isEmpty()) {
        QString error;
        if (!mv::rtfToDocument(t.body, rtbContract->document(), &error))
            Warn(this, QStringLiteral("模板内容无法显示：") + error);
    }
    PICBack->ArrangeControls();
    PICBack->ScrollToStart();
    m_shown = node;
}

void frmTemplateManagement::ButtonClick(const QString &key)
{
    if (CommonButton(key, QLatin1Char('C')))
        return;
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = NodeKind(node);
    // With a template selected, the new one goes under the same type, its parent. The root has no
    // parent, and AddTemplate ignores the null.
    if (key == QStringLiteral("KeyAdd"))
        AddTemplate(kind == QLatin1Char('T') ? node : node->parent());
    else if (key == QStringLiteral("KeyModify") && kind == QLatin1Char('C'))
        OpenTemplateEditor();
    else if (key == QStringLiteral("KeyDelete"))
        DeleteSelectedNode();
    else if (key == QStringLiteral("KeyPreview"))
        PreviewTemplate();
    else if (key == QStringLiteral("KeyPrint"))
        PrintTemplate();
}

void frmTemplateManagement::AddTemplate(QTreeWidgetItem *typeNode)
{
    if (!typeNode)
        return;
    frmAddTemplate dialog(this);
    dialog.fraTemplate->setTitle(typeNode->text(0));
    dialog.iContractTypeID = NodeId(typeNode);
    dialog.gcnCM = gcnCM;
    // Serves as the result of the dialog: emptied here, filled by onDone, and still empty
    // afterwards when nothing was added, in which case no editor opens.
    sNewTemplateID.clear();
    dialog.onDone = [this, typeNode](qint64 id, const QString &name) {
        QTreeWidgetItem *node = MakeNode(typeNode, QStringLiteral("C%1").arg(id), name, QStyle::SP_FileIcon);
        // OpenTemplateEditor works on the current item, so the new node must be selected before
        // the dialog returns.
        tvTemplate->setCurrentItem(node);
        sNewTemplateID = QString::number(id);
    };
    mv::execDialog(&dialog);
    if (!sNewTemplateID.isEmpty())
        OpenTemplateEditor();
}

// Accepts only type and template nodes, so the root cannot be deleted. The node leaves the tree
// only after the store reports success; on failure the tree stays as it was.
void frmTemplateManagement::DeleteSelectedNode()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = NodeKind(node);
    if (!node || (kind != QLatin1Char('T') && kind != QLatin1Char('C')))
        return;
    const ContractStore store(*gcnCM);
    StoreResult result;
    if (kind == QLatin1Char('T')) {
        result = store.DeleteType(NodeId(node), node->text(0));
    } else {
        if (mv::messageBox(QStringLiteral("您确实要删除模板") + node->text(0) + QStringLiteral("吗？"), QStringLiteral("提示"),
                           mv::MB_YESNO, mv::MB_ICONNONE, this)
            != mv::IDYES)
            return;
        result = store.DeleteTemplate(NodeId(node), node->text(0));
    }
    if (!result.ok) {
        Warn(this, result.message);
        return;
    }
    // Fetched before the delete, because the node cannot be asked for its parent afterwards. The
    // parent is a type or the root, so ShowNode hides the page.
    QTreeWidgetItem *parent = node->parent();
    delete node;
    if (m_shown == node)
        m_shown = nullptr;
    ShowNode(parent);
    tvTemplate->setCurrentItem(parent);
}

// The order is read, ask, lock, edit. The fresh read catches a deleted template and supplies the
// present lock holder. A holder's name leads to a question, and only Yes goes on to take the lock.
// The editor's CanClose gives it back.
void frmTemplateManagement::OpenTemplateEditor()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    if (NodeKind(node) != QLatin1Char('C'))
        return;
    const qint64 id = NodeId(node);
    const ContractStore store(*gcnCM);
    const TemplateRecord t = store.LoadTemplate(id);
    if (!t.ok) {
        Warn(this, t.message + QStringLiteral("无法修改模板。"));
        return;
    }
    if (!t.found) {
        Warn(this, QStringLiteral("访问错误。模板可能已被其他用户删除。请刷新后再试。"));
        return;
    }
    if (!t.lockedPerson.isEmpty()
        && mv::messageBox(QStringLiteral("模板正在被") + t.lockedPerson + QStringLiteral("编辑中。请稍后再试。\n您要强行解开吗？"),
                          QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONNONE, this)
               != mv::IDYES)
        return;
    const StoreResult lock = store.TakeTemplateLock(id, gsOperator);
    if (!lock.ok) {
        Warn(this, lock.message);
        return;
    }
    {
        // The fields are set before FormLoad, which reads them. The block destroys the editor
        // before ShowNode reads the template again.
        frmTemplateEdit editor;
        editor.sTemplateName = node->text(0);
        editor.iTemplateID = id;
        editor.start = start;
        editor.gsOperator = gsOperator;
        editor.gcnCM = gcnCM;
        editor.FormLoad();
        mv::execDialog(&editor);
    }
    // The saved text and page settings appear.
    ShowNode(tvTemplate->currentItem());
}

void frmTemplateManagement::ShowPrinterSetup()
{
    ShowPrinterSetupOver(this);
}

// Text and page settings come from the widgets ShowNode filled, not from a new read of the store;
// the current node supplies only the document name.
void frmTemplateManagement::printShown(const QString &modeSwitch)
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    if (!node)
        return;
    const PageSettings &page = PICBack->page();
    StartPrintProgramForPage(node->text(0), mv::documentToRtf(rtbContract->document()), modeSwitch, page);
}

void frmTemplateManagement::PreviewTemplate()
{
    printShown(kPreviewSwitch);
}

void frmTemplateManagement::PrintTemplate()
{
    printShown(kPrintSwitch);
}

// ---- frmTToT ----

frmTToT::frmTToT(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTToT"));
    setWindowTitle(QStringLiteral("模板选择"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    txtType = new QLabel(this);
    txtType->setObjectName(QStringLiteral("txtType"));
    txtType->setFrameShape(QFrame::Box);
    // Without this the label would not paint the white Window colour set below.
    txtType->setAutoFillBackground(true);
    QPalette p = txtType->palette();
    p.setColor(QPalette::Window, Qt::white);
    txtType->setPalette(p);
    cboTemplate = new QComboBox(this);
    cboTemplate->setObjectName(QStringLiteral("cboTemplate"));
    cmdOK = new QPushButton(QStringLiteral("确定"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("模版类别："), this));
    layout->addWidget(txtType);
    layout->addWidget(new QLabel(QStringLiteral("请选择合同模版："), this));
    layout->addWidget(cboTemplate);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    layout->addLayout(buttons);
    setFixedSize(320, 180);
    connect(cmdOK, &QPushButton::clicked, this, &frmTToT::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmTToT::FormLoad()
{
    // Disabled first, so every early return below, for an error, an unknown type or a type without
    // templates, leaves only cancelling.
    cmdOK->setEnabled(false);
    cboTemplate->clear();
    bool typeFound = false;
    QString error, typeName;
    const QStringList names = ContractStore(*gcnCM).TemplateNames(iContractTypeID, &typeName, &typeFound, &error);
    if (!error.isEmpty() || !typeFound) {
        Warn(this, QStringLiteral("模板载入失败。"));
        return;
    }
    txtType->setText(typeName);
    if (names.isEmpty())
        return;
    cboTemplate->addItems(names);
    cmdOK->setEnabled(true);
    cboTemplate->setCurrentIndex(0);
}

void frmTToT::cmdOKClick()
{
    // The list holds names and no ids, so the template is looked up by its name within the type.
    const TemplateRecord t = ContractStore(*gcnCM).LoadTemplateByName(iContractTypeID, cboTemplate->currentText());
    if (!t.ok) {
        Warn(this, t.message + QStringLiteral("导入失败。"));
        return;
    }
    if (t.found && loadIntoEditor) {
        QString error;
        // The body goes into the editor while this dialog is still open. When it cannot be loaded,
        // the dialog stays and another template can be chosen.
        if (!loadIntoEditor(t.body, &error)) {
            Warn(this, error + QStringLiteral("导入失败。"));
            return;
        }
    }
    accept();
}

} // namespace dorvell
