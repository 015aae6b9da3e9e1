#include "frmTemplateManagement.h"

#include "ContractStore.h"
#include "MsgBox.h"
#include "PageArea.h"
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

const char *const kButtons[][3] = {{"增加", "KeyAdd", "增加新的记录"}, {"修改", "KeyModify", "修改记录"},
                                   {"删除", "KeyDelete", "删除当前记录"}, {"刷新", "KeyRefresh", "刷新数据"},
                                   {"页面", "KeyPrintSet", ""},             {"预览", "KeyPreview", "打印预览"},
                                   {"打印", "KeyPrint", "打印"},             {"退出", "KeyExit", "退出本模块"}};

QString keyOf(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QChar kindOf(const QTreeWidgetItem *node)
{
    const QString key = keyOf(node);
    return key.isEmpty() ? QChar() : key.front();
}

qint64 idOf(const QTreeWidgetItem *node)
{
    return keyOf(node).mid(1).toLongLong();
}

QTreeWidgetItem *makeNode(QTreeWidgetItem *parent, const QString &key, const QString &text, QStyle::StandardPixmap icon)
{
    auto *node = new QTreeWidgetItem(parent);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, key);
    node->setIcon(0, QApplication::style()->standardIcon(icon));
    return node;
}

void warn(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, owner);
}

} // namespace

// ---- frmTemplateManagement ----

frmTemplateManagement::frmTemplateManagement(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTemplateManagement"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    tlbMenu = new QToolBar(this);
    tlbMenu->setObjectName(QStringLiteral("tlbMenu"));
    tlbMenu->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogNewFolder, QStyle::SP_FileDialogDetailedView,
                                            QStyle::SP_TrashIcon,           QStyle::SP_BrowserReload,
                                            QStyle::SP_FileDialogInfoView,  QStyle::SP_FileDialogContentsView,
                                            QStyle::SP_DialogSaveButton,    QStyle::SP_DialogCloseButton};
    int i = 0;
    for (const auto &b : kButtons) {
        QAction *action = tlbMenu->addAction(style()->standardIcon(icons[i++]), QString::fromUtf8(b[0]));
        const QString key = QString::fromLatin1(b[1]);
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(b[2]));
        connect(action, &QAction::triggered, this, [this, key] { ButtonClick(key); });
    }
    tvTemplate = new QTreeWidget(this);
    tvTemplate->setObjectName(QStringLiteral("tvTemplate"));
    tvTemplate->setHeaderHidden(true);
    connect(tvTemplate, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { ShowNode(node); });

    fraTemplate = new QGroupBox(QStringLiteral("模版预览"), this);
    fraTemplate->setObjectName(QStringLiteral("fraTemplate"));
    rtbContract = new QTextEdit;
    rtbContract->setObjectName(QStringLiteral("rtbContract"));
    rtbContract->setReadOnly(true);
    PICBack = new PageArea(rtbContract, fraTemplate);
    auto *frameLayout = new QVBoxLayout(fraTemplate);
    frameLayout->addWidget(PICBack);

    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("imgSplitter"));
    splitter->addWidget(tvTemplate);
    splitter->addWidget(fraTemplate);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({TwipsToPixels(3000), 600});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->addWidget(tlbMenu);
    layout->addWidget(splitter, 1);
    resize(900, 640);
}

frmTemplateManagement::~frmTemplateManagement()
{
    FormTerminate();
}

QAction *frmTemplateManagement::Button(const QString &key) const
{
    return tlbMenu->findChild<QAction *>(key);
}

QTreeWidgetItem *frmTemplateManagement::Node(const QString &key) const
{
    for (QTreeWidgetItemIterator it(tvTemplate); *it; ++it)
        if (keyOf(*it) == key)
            return *it;
    return nullptr;
}

void frmTemplateManagement::FormLoad()
{
    setWindowTitle(gsTitle + QStringLiteral("模板管理"));
    if (start.iStartWidth > 0 && start.iStartHeight > 0) {
        move(TwipsToPixels(start.iStartLeft), TwipsToPixels(start.iStartTop, false));
        resize(TwipsToPixels(start.iStartWidth), TwipsToPixels(start.iStartHeight, false));
    }
    FillTemplateTree();
    if (tvTemplate->topLevelItemCount() > 0)
        ShowNode(tvTemplate->topLevelItem(0));
}

void frmTemplateManagement::FillTemplateTree()
{
    tvTemplate->clear();
    m_shown = nullptr;
    auto *root = makeNode(nullptr, QStringLiteral("U"), QStringLiteral("合同"), QStyle::SP_DirHomeIcon);
    tvTemplate->addTopLevelItem(root);
    if (!gcnCM)
        return;
    const ContractTreeResult tree = ContractStore(*gcnCM).LoadTree(false);
    if (!tree.ok)
        warn(this, tree.message);
    for (const TreeType &type : tree.types) {
        auto *typeNode = makeNode(root, QStringLiteral("T%1").arg(type.id), type.name, QStyle::SP_DirIcon);
        for (const TreeTemplate &t : type.templates)
            makeNode(typeNode, QStringLiteral("C%1").arg(t.id), t.name, QStyle::SP_FileIcon);
    }
}

void frmTemplateManagement::ShowNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (kindOf(node) != QLatin1Char('C')) {
        PICBack->hide();
        m_shown = node;
        return;
    }
    PICBack->show();
    const TemplateRecord t = ContractStore(*gcnCM).LoadTemplate(idOf(node));
    if (!t.ok || !t.found) {
        // A template another desktop deleted since the tree was filled.
        warn(this, t.ok ? QStringLiteral("访问错误。模板可能已被其他用户删除。请刷新后再试。") : t.message);
        PICBack->hide();
        m_shown = node;
        return;
    }
    PICBack->setPage(t.page);
    rtbContract->clear();
    if (!t.body.isEmpty()) {
        QString error;
        if (!mv::rtfToDocument(t.body, rtbContract->document(), &error))
            warn(this, QStringLiteral("模板内容无法显示：") + error);
    }
    PICBack->ArrangeControls();
    PICBack->ScrollToStart();
    m_shown = node;
}

void frmTemplateManagement::ButtonClick(const QString &key)
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = kindOf(node);
    if (key == QStringLiteral("KeyExit")) {
        reject();
    } else if (key == QStringLiteral("KeyRefresh")) {
        Refresh();
    } else if (key == QStringLiteral("KeyPrintSet")) {
        ShowPrinterSetup();
    } else if (!node) {
        return;
    } else if (key == QStringLiteral("KeyAdd")) {
        if (kind == QLatin1Char('U')) {
            frmTypeDialog dialog(frmTypeDialog::Add, this);
            dialog.gcnCM = gcnCM;
            dialog.iAddTo = 1;
            dialog.onDone = [this](qint64 id, const QString &name) {
                QTreeWidgetItem *typeNode =
                    makeNode(Node(QStringLiteral("U")), QStringLiteral("T%1").arg(id), name, QStyle::SP_DirIcon);
                tvTemplate->setCurrentItem(typeNode);
            };
            mv::execDialog(&dialog);
        } else {
            AddTemplate(kind == QLatin1Char('T') ? node : node->parent());
        }
    } else if (key == QStringLiteral("KeyModify")) {
        if (kind == QLatin1Char('T')) {
            frmTypeDialog dialog(frmTypeDialog::Modify, this);
            dialog.gcnCM = gcnCM;
            dialog.iAddTo = 1;
            dialog.FormLoad(idOf(node), node->text(0));
            dialog.onDone = [node](qint64, const QString &name) { node->setText(0, name); };
            mv::execDialog(&dialog);
        } else if (kind == QLatin1Char('C')) {
            OpenTemplateEditor();
        }
    } else if (key == QStringLiteral("KeyDelete")) {
        DeleteSelectedNode();
    } else if (key == QStringLiteral("KeyPreview")) {
        if (kind == QLatin1Char('C'))
            PreviewTemplate();
    } else if (key == QStringLiteral("KeyPrint")) {
        if (kind == QLatin1Char('C'))
            PrintTemplate();
    }
}

void frmTemplateManagement::AddTemplate(QTreeWidgetItem *typeNode)
{
    if (!typeNode)
        return;
    frmAddTemplate dialog(this);
    dialog.fraTemplate->setTitle(typeNode->text(0));
    dialog.iContractTypeID = idOf(typeNode);
    dialog.gcnCM = gcnCM;
    sNewTemplateID.clear();
    dialog.onDone = [this, typeNode](qint64 id, const QString &name) {
        QTreeWidgetItem *node = makeNode(typeNode, QStringLiteral("C%1").arg(id), name, QStyle::SP_FileIcon);
        tvTemplate->setCurrentItem(node);
        sNewTemplateID = QString::number(id);
    };
    mv::execDialog(&dialog);
    if (!sNewTemplateID.isEmpty())
        OpenTemplateEditor();
}

void frmTemplateManagement::Refresh()
{
    FillTemplateTree();
    if (tvTemplate->topLevelItemCount() > 0) {
        ShowNode(tvTemplate->topLevelItem(0));
        tvTemplate->setCurrentItem(tvTemplate->topLevelItem(0));
    }
}

void frmTemplateManagement::DeleteSelectedNode()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    const QChar kind = kindOf(node);
    if (!node || (kind != QLatin1Char('T') && kind != QLatin1Char('C')))
        return;
    const ContractStore store(*gcnCM);
    StoreResult result;
    if (kind == QLatin1Char('T')) {
        result = store.DeleteType(idOf(node), node->text(0));
    } else {
        if (mv::messageBox(QStringLiteral("您确实要删除模板") + node->text(0) + QStringLiteral("吗？"),
                           QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONNONE, this)
            != mv::IDYES)
            return;
        result = store.DeleteTemplate(idOf(node), node->text(0));
    }
    if (!result.ok) {
        warn(this, result.message);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    delete node;
    if (m_shown == node)
        m_shown = nullptr;
    ShowNode(parent);
    tvTemplate->setCurrentItem(parent);
}

void frmTemplateManagement::OpenTemplateEditor()
{
    QTreeWidgetItem *node = tvTemplate->currentItem();
    if (kindOf(node) != QLatin1Char('C'))
        return;
    const qint64 id = idOf(node);
    const ContractStore store(*gcnCM);
    const TemplateRecord t = store.LoadTemplate(id);
    if (!t.ok) {
        warn(this, t.message + QStringLiteral("无法修改模板。"));
        return;
    }
    if (!t.found) {
        warn(this, QStringLiteral("访问错误。模板可能已被其他用户删除。请刷新后再试。"));
        return;
    }
    if (!t.lockedPerson.isEmpty()
        && mv::messageBox(QStringLiteral("模板正在被") + t.lockedPerson + QStringLiteral("编辑中。请稍后再试。\n您要强行解开吗？"),
                          QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONNONE, this)
               != mv::IDYES)
        return;
    const StoreResult lock = store.TakeTemplateLock(id, gsOperator);
    if (!lock.ok) {
        warn(this, lock.message);
        return;
    }
    {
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
    // The printer chosen is the system's; nothing is read back, errors end it silently.
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    dialog.move(x() + (width() - TwipsToPixels(8600)) / 2, y() + (height() - TwipsToPixels(5240, false)) / 2);
    mv::execDialog(&dialog);
}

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

void frmTemplateManagement::FormTerminate()
{
    if (m_terminated)
        return;
    m_terminated = true;
    EndPreviewsOfWindow();
}

void frmTemplateManagement::done(int result)
{
    FormTerminate();
    QDialog::done(result);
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
    cmdOK->setEnabled(false);
    cboTemplate->clear();
    bool typeFound = false;
    QString error, typeName;
    const QStringList names = ContractStore(*gcnCM).TemplateNames(iContractTypeID, &typeName, &typeFound, &error);
    if (!error.isEmpty() || !typeFound) {
        warn(this, QStringLiteral("模板载入失败。"));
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
    const TemplateRecord t = ContractStore(*gcnCM).LoadTemplateByName(iContractTypeID, cboTemplate->currentText());
    if (!t.ok) {
        warn(this, t.message + QStringLiteral("导入失败。"));
        return;
    }
    if (t.found && loadIntoEditor) {
        QString error;
        if (!loadIntoEditor(t.body, &error)) {
            warn(this, error + QStringLiteral("导入失败。"));
            return;
        }
    }
    accept();
}

} // namespace dorvell
