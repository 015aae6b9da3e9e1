#include "frm_DepartmentArchives.h"
#include "fun_ShortcutKeys.h"
#include "fun_ArchiveViews.h"
#include "fun_DepartmentService.h"

#include "fun_ArchiveImportWindows.h"
#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "XlsxReader.h"
#include "cls_DepartmentArchives.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MDIMain.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "frm_ResModule.h"
#include "res_ArchiveImages.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TfrmDepartmentArchives> frmDepartmentArchives;

namespace {

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void info(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
}

} // namespace

TfrmDepartmentArchives::TfrmDepartmentArchives(QWidget *parent) : TWorkWindow(parent)
{
    setObjectName(QStringLiteral("frmDepartmentArchives"));
    setWindowTitle(QStringLiteral("部门档案管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    adoDS.setConnection(DM ? &DM->g_conn : nullptr);
    buildControls();
    FormCreate();
}

TfrmDepartmentArchives::~TfrmDepartmentArchives() = default;

QToolButton *TfrmDepartmentArchives::addToolButton(const QString &caption, const QString &hint, int tag, int image,
                                                   const char *name)
{
    QToolButton *button = AddArchiveToolButton(ToolBar, caption, hint, name, image);
    button->setProperty("tag", tag);
    if (tag >= 0)
        connect(button, &QToolButton::clicked, this, [this, button] { GuardedCall([this, button] { TbnExpandClick(button); }, this); });
    return button;
}

void TfrmDepartmentArchives::buildControls()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    TbnExpand = addToolButton(QStringLiteral("展开"), QStringLiteral("Ctrl+O"), 0, 0, "TbnExpand");
    TbnCollapse = addToolButton(QStringLiteral("收缩"), QStringLiteral("Ctrl+E"), 1, 1, "TbnCollapse");
    Tbnup = addToolButton(QStringLiteral("向上"), QStringLiteral("PageUp"), 2, 2, "Tbnup");
    Tbndown = addToolButton(QStringLiteral("向下"), QStringLiteral("PageDown"), 3, 3, "Tbndown");
    TbnAdd = addToolButton(QStringLiteral("增加"), QStringLiteral("Ctrl+I"), 4, 4, "TbnAdd");
    TbnDelete = addToolButton(QStringLiteral("删除"), QStringLiteral("Ctrl+D"), 5, 5, "TbnDelete");
    TbnSave = addToolButton(QStringLiteral("保存"), QStringLiteral("Ctrl+S"), 6, 6, "TbnSave");
    TbnRefresh = addToolButton(QStringLiteral("刷新"), QStringLiteral("Ctrl+R"), 7, 7, "TbnRefresh");
    Tbnpreview = addToolButton(QStringLiteral("预览"), QStringLiteral("Ctrl+Y"), 8, 8, "Tbnpreview");
    Tbnprint = addToolButton(QStringLiteral("打印"), QStringLiteral("Ctrl+P"), 9, 9, "Tbnprint");
    btn_dr = addToolButton(QStringLiteral("导入"), QString(), -1, -1, "btn_dr");
    btn_dr->setIcon(ToolPicture(btn_dr->text()));
    connect(btn_dr, &QToolButton::clicked, this, [this] { GuardedCall([this] { btn_drClick(); }, this); });
    TbnExit = addToolButton(QStringLiteral("退出"), QStringLiteral("Ctrl+W"), 10, 10, "TbnExit");

    trvDepartment = new QTreeWidget(this);
    trvDepartment->setObjectName(QStringLiteral("trvDepartment"));
    trvDepartment->setHeaderHidden(true);
    trvDepartment->setColumnCount(1);
    trvDepartment->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trvDepartment->setSelectionMode(QAbstractItemView::SingleSelection);
    trvDepartment->setMinimumWidth(220);
    trvDepartment->setContextMenuPolicy(Qt::CustomContextMenu);
    pmnuDepartment = new QMenu(this);
    N1 = pmnuDepartment->addAction(QStringLiteral("增加同级别部门"));
    N2 = pmnuDepartment->addAction(QStringLiteral("增加次级部门"));
    N2->setProperty("tag", 4);
    N3 = pmnuDepartment->addAction(QStringLiteral("删除部门"));
    N3->setProperty("tag", 5);
    connect(N1, &QAction::triggered, this, [this] { GuardedCall([this] { N1Click(); }, this); });
    connect(N2, &QAction::triggered, this, [this] { GuardedCall([this] { TbnExpandClick(N2); }, this); });
    connect(N3, &QAction::triggered, this, [this] { GuardedCall([this] { TbnExpandClick(N3); }, this); });
    connect(trvDepartment, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (QTreeWidgetItem *node = trvDepartment->itemAt(pos))
            SelectNode(node);
        pmnuDepartment->popup(trvDepartment->viewport()->mapToGlobal(pos));
    });
    connect(trvDepartment, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        if (!m_filling)
            GuardedCall([this, node] { trvDepartmentExpanded(node); }, this);
    });
    connect(trvDepartment, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_filling)
            GuardedCall([this, node] { trvDepartmentClick(node); }, this);
    });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(12);
    edtBmbm = new QLineEdit(TabSheet1);
    edtBmbm->setObjectName(QStringLiteral("edtBmbm"));
    edtBmbm->setMaxLength(12);
    edtBmmc = new QLineEdit(TabSheet1);
    edtBmmc->setObjectName(QStringLiteral("edtBmmc"));
    edtBmmc->setMaxLength(20);
    edtFzr = new QLineEdit(TabSheet1);
    edtFzr->setObjectName(QStringLiteral("edtFzr"));
    edtFzr->setMaxLength(12);
    for (QLineEdit *e : {edtBmbm, edtBmmc, edtFzr})
        e->setMinimumWidth(240);
    fields->addRow(QStringLiteral("部门编码："), edtBmbm);
    fields->addRow(QStringLiteral("部门名称："), edtBmmc);
    fields->addRow(QStringLiteral("负责人："), edtFzr);
    auto *page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(24, 24, 24, 24);
    auto *row = new QHBoxLayout;
    row->addLayout(fields);
    row->addStretch();
    page1->addLayout(row);
    page1->addStretch();
    PageControl1->addTab(TabSheet1, QStringLiteral("部门档案"));
    buildBankPage();

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(trvDepartment);
    splitter->addWidget(PageControl1);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(splitter, 1);
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TfrmDepartmentArchives::FormCreate()
{
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(900, 560);
    SetFillsWorkArea(this);
    m_filling = true;
    m_root = new QTreeWidgetItem(trvDepartment, QStringList{QStringLiteral("所有部门")});
    SetTreeNodeImages(m_root, 0, 1);
    m_filling = false;
    ClearEdits();
    Adding = false;
    Period = g_sCurPeriod;
    ArchivePeriod = g_sCurPeriod;
}

void TfrmDepartmentArchives::FormShow()
{
    CreatePOSDM();
    PageControl1->setCurrentIndex(0);
    PrintBridge = std::make_unique<TLantra>();
    edtBmbm->setFocus();
    SelectNode(m_root);
    trvDepartmentClick(m_root);
    if (!ReadScheme()) {
        info(this, QStringLiteral("部门级别长度未定义！"));
        return;
    }
}

bool TfrmDepartmentArchives::ReadScheme()
{
    bool valid = false;
    const QString scheme = ReadCodeLevelScheme(QStringLiteral("Bmjb"));
    const QList<int> lengths = CodeLevelLengths(scheme, &valid);
    if (scheme.isEmpty() || !valid) {
        LevelLengths.clear();
        LevelFound.clear();
        return false;
    }
    LevelLengths = lengths;
    LevelFound = QList<bool>(lengths.size(), false);
    return true;
}

void TfrmDepartmentArchives::FormClose()
{
    PrintBridge.reset();
    LogFunctionExit(RightCode ? *RightCode : GetRightCodeByName(windowTitle()));
}

// ---------------------------------------------------------------------------------------
// Keys

bool TfrmDepartmentArchives::FormKeyDown(QKeyEvent *event)
{
    const TShortcutTable keys = {
        {Qt::Key_Escape, false, TbnExit}, {Qt::Key_PageUp, false, Tbnup},     {Qt::Key_PageDown, false, Tbndown},
        {Qt::Key_O, true, TbnExpand},     {Qt::Key_E, true, TbnCollapse},     {Qt::Key_I, true, TbnAdd},
        {Qt::Key_D, true, TbnDelete},     {Qt::Key_S, true, TbnSave},         {Qt::Key_R, true, TbnRefresh},
        {Qt::Key_Y, true, Tbnpreview},    {Qt::Key_P, true, Tbnprint},        {Qt::Key_W, true, TbnExit}};
    return RunShortcut(keys, event);
}

bool TfrmDepartmentArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (watched == TabSheet2 && event->type() == QEvent::Show) {
        GuardedCall([this] { TabSheet2Show(); }, this);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && watched == trvDepartment->viewport()) {
        // Pressing a mouse button on a node selects it first.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (QTreeWidgetItem *node = trvDepartment->itemAt(mouse->position().toPoint()))
            SelectNode(node);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used)
        return true;
    if (watched == edtcells)
        return bankKey(key);
    const QString typed = key->text();
    if (watched == edtBmbm) {
        if (isEnter(key->key())) {
            GuardedCall([this] { edtBmbmEnter(); }, this);
            return true;
        }
        if (!typed.isEmpty() && typed[0].isPrint())
            for (QChar c : typed)
                if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.'))
                    return true;
        return false;
    }
    if (watched == edtBmmc || watched == edtFzr) {
        if (typed.contains(QLatin1Char('\'')))
            return true;
        if (watched == edtFzr && isEnter(key->key())) {
            GuardedCall([this] { SaveDepartment(); }, this);
            return true;
        }
        if (watched == edtBmmc && (isEnter(key->key()) || key->key() == Qt::Key_Down)) {
            edtFzr->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Up) {
            (watched == edtFzr ? edtBmmc : edtBmbm)->setFocus();
            return true;
        }
        if (watched == edtFzr && key->key() == Qt::Key_Down)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmDepartmentArchives::edtBmbmEnter()
{
    const QString code = edtBmbm->text().trimmed();
    const int level = CodeLevelOf(code, LevelLengths);
    if (level == 0) {
        info(this, QStringLiteral("输入部门的编码不符合编码级别定义！"));
        edtBmbm->setFocus();
        return;
    }
    LocateCodeAncestors(code, level);
    SelectedCode = NodeCode(trvDepartment->currentItem());
    ClearEdits();
    edtBmbm->setText(code);
    edtBmmc->setFocus();
}

// ---------------------------------------------------------------------------------------
// Tree

QString TfrmDepartmentArchives::NodeCode(const QTreeWidgetItem *node)
{
    return TreeNodeCode(node);
}

int TfrmDepartmentArchives::TreeLevel(const QTreeWidgetItem *node)
{
    return TreeNodeLevel(node);
}

void TfrmDepartmentArchives::SelectNode(QTreeWidgetItem *node)
{
    SelectTreeNode(trvDepartment, node);
}

std::unique_ptr<TDepartment> TfrmDepartmentArchives::NewRecord()
{
    return std::make_unique<TDepartment>(&CreatePOSDM()->POSelect, Period);
}

QString TfrmDepartmentArchives::DepartmentTable() const
{
    return mv::periodTable(Period, QStringLiteral("_bmda"));
}

void TfrmDepartmentArchives::ClearEdits()
{
    edtBmbm->clear();
    edtBmmc->clear();
    edtFzr->clear();
}

void TfrmDepartmentArchives::LoadBelow(QTreeWidgetItem *node)
{
    auto record = NewRecord();
    m_filling = true;
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{m_filling};
    if (node == m_root && node->childCount() == 0) {
        ShowTreeLevel(trvDepartment, node, record->ReadLevel(1, QString()), record->shape().codeLabel, record->shape().clearOnFill);
    } else if (node->childCount() > 0 && node->child(0)->text(0).isEmpty()) {
        WaitCursor wait;
        delete node->takeChild(0);
        ShowTreeLevel(trvDepartment, node, record->ReadLevel(TreeLevel(node) + 1, NodeCode(node)), record->shape().codeLabel,
                      record->shape().clearOnFill);
    }
}

void TfrmDepartmentArchives::ShowDepartmentOf(QTreeWidgetItem *node)
{
    const QString code = NodeCode(node);
    if (code.isEmpty())
        return;
    auto record = NewRecord();
    record->f_bmbm = code;
    if (record->LoadRecord()) {
        edtBmbm->setText(record->f_bmbm);
        edtBmmc->setText(record->f_bmmc);
        edtFzr->setText(record->f_fzr);
    }
}

void TfrmDepartmentArchives::trvDepartmentClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const bool bank = BankPageShowing();
    if (bank)
        CommitCellEditor();
    SelectedCode = NodeCode(node);
    if (bank) {
        LoadBankAccounts(SelectedCode);
        return;
    }
    ClearEdits();
    LoadBelow(node);
    ShowDepartmentOf(node);
}

void TfrmDepartmentArchives::trvDepartmentExpanded(QTreeWidgetItem *node)
{
    if (!node)
        return;
    ClearEdits();
    {
        const QSignalBlocker quiet(trvDepartment);
        trvDepartment->setCurrentItem(node);
    }
    SelectedCode = NodeCode(node);
    LoadBelow(node);
    ShowDepartmentOf(node);
}

void TfrmDepartmentArchives::ReloadTree()
{
    m_filling = true;
    qDeleteAll(m_root->takeChildren());
    m_filling = false;
    SelectNode(m_root);
    trvDepartmentExpanded(m_root);
}

bool TfrmDepartmentArchives::LocateCodeAncestors(const QString &code, int level)
{
    for (int i = 0; i < LevelFound.size(); ++i)
        LevelFound[i] = false;
    // Only what the tree has loaded counts: the walk selects without loading any branch.
    const QSignalBlocker quiet(trvDepartment);
    QTreeWidgetItem *node = m_root;
    auto select = [this](QTreeWidgetItem *n) {
        trvDepartment->setCurrentItem(n);
        SelectedCode = NodeCode(n);
    };
    select(node);
    bool complete = true;
    for (int i = 1; i <= level && i <= LevelLengths.size(); ++i) {
        const QString prefix = code.left(LevelLengths[i - 1]);
        QTreeWidgetItem *found = nullptr;
        for (int c = 0; c < node->childCount() && !found; ++c)
            if (NodeCode(node->child(c)).compare(prefix, Qt::CaseInsensitive) == 0)
                found = node->child(c);
        if (!found) {
            complete = false;
            break;
        }
        LevelFound[i - 1] = true;
        for (QTreeWidgetItem *p = node; p; p = p->parent())
            p->setExpanded(true);
        select(found);
        node = found;
    }
    trvDepartment->scrollToItem(node);
    return complete;
}

// ---------------------------------------------------------------------------------------
// Tool buttons

void TfrmDepartmentArchives::TbnExpandClick(QObject *sender)
{
    if (!sender)
        return;
    QTreeWidgetItem *current = trvDepartment->currentItem();
    switch (sender->property("tag").toInt()) {
    case 0:
        if (current)
            current->setExpanded(true);
        break;
    case 1:
        trvDepartment->collapseAll();
        break;
    case 2:
        if (current && current != trvDepartment->topLevelItem(0)) {
            if (QTreeWidgetItem *before = trvDepartment->itemAbove(current)) {
                before->setExpanded(false);
                SelectNode(before);
            } else {
                SelectNode(trvDepartment->topLevelItem(0));
            }
        }
        break;
    case 3:
        if (current) {
            if (QTreeWidgetItem *after = trvDepartment->itemBelow(current)) {
                after->setExpanded(true);
                SelectNode(after);
            }
        }
        break;
    case 4:
        Adding = true;
        ClearEdits();
        AddChildDepartment();
        break;
    case 5:
        DeleteDepartment();
        break;
    case 6:
        SaveDepartment();
        break;
    case 7:
        RefreshTree();
        break;
    case 8:
        PrintDepartments(0);
        break;
    case 9:
        PrintDepartments(1);
        break;
    case 10:
        CloseWorkWindow(this);
        break;
    default:
        break;
    }
}

void TfrmDepartmentArchives::AddChildDepartment()
{
    PageControl1->setCurrentIndex(0);
    ReadScheme();
    QTreeWidgetItem *node = trvDepartment->currentItem();
    if (!node)
        node = m_root;
    const int level = TreeLevel(node);
    if (level >= LevelLengths.size()) {
        info(this, QStringLiteral("已到部门级别定义最末级！\r\n不能增加下一级部门！"));
        return;
    }
    auto record = NewRecord();
    record->f_jb = QString::number(level + 1);
    const QString code = record->GetNextCode(NodeCode(node), SegmentLength(level + 1, LevelLengths));
    if (code.isEmpty()) {
        info(this, QStringLiteral("下一级部门编码已用完！"));
        return;
    }
    edtBmbm->setText(code);
    edtBmbm->setFocus();
    edtBmbm->setCursorPosition(int(code.size()));
}

void TfrmDepartmentArchives::N1Click()
{
    AddSiblingDepartment();
}

bool TfrmDepartmentArchives::AddSiblingDepartment()
{
    QTreeWidgetItem *node = trvDepartment->currentItem();
    if (!node || node == m_root)
        return false;
    PageControl1->setCurrentIndex(0);
    Adding = true;
    QTreeWidgetItem *parent = node->parent();
    SelectNode(parent);
    ClearEdits();
    ReadScheme();
    const int level = TreeLevel(parent);
    auto record = NewRecord();
    record->f_jb = QString::number(level + 1);
    const QString code = record->GetNextCode(NodeCode(parent), SegmentLength(level + 1, LevelLengths));
    if (code.isEmpty()) {
        info(this, QStringLiteral("下一级部门编码已用完！"));
        return false;
    }
    edtBmbm->setText(code);
    edtBmbm->setFocus();
    edtBmbm->setCursorPosition(int(code.size()));
    return true;
}

void TfrmDepartmentArchives::SaveDepartment()
{
    if (!CheckEditFilled(edtBmbm) || !CheckEditFilled(edtBmmc) || !ConfirmSaveInput())
        return;
    const QString code = edtBmbm->text().trimmed();
    if (!ConfirmOverwriteCode(DepartmentTable(), QStringLiteral("bmbm"), code))
        return;
    const bool confirmed = CodeOverwriteConfirmed;
    const QString name = edtBmmc->text().trimmed();
    ReadScheme();
    const TServiceResult result = DepartmentService::Save(Period, {code, name, edtFzr->text().trimmed()});
    SaveResult = result.saved;
    if (result.status == TServiceResult::Refused) {
        SaveResult = 3;
        info(this, result.message);
        edtBmbm->setFocus();
        return;
    }
    if (!result.ok()) {
        info(this, result.message);
        return;
    }
    CodeLevel = CodeLevelOf(code, LevelLengths);
    // The tree shows the change where it has the code's branch loaded; the walk leaves the
    // deepest loaded ancestor selected.
    const bool branchLoaded = LocateCodeAncestors(code, CodeLevel - 1);
    QTreeWidgetItem *selected = trvDepartment->currentItem();
    if (SaveResult == 1 && selected) {
        if (!branchLoaded) {
            ReloadTree();
        } else {
            if (selected != m_root)
                SetTreeNodeImages(selected, 2, 3);
            m_filling = true;
            auto *added = new QTreeWidgetItem(selected, QStringList{code + QLatin1Char(' ') + name});
            SetTreeNodeImages(added, 4, 5);
            m_filling = false;
            SelectNode(added);
        }
    } else if (SaveResult == 2 && selected) {
        // The department itself, when its node is loaded; otherwise among the selection's
        // children.
        QTreeWidgetItem *node = NodeCode(selected).compare(code, Qt::CaseInsensitive) == 0 ? selected : nullptr;
        for (int i = 0; !node && i < selected->childCount(); ++i)
            if (NodeCode(selected->child(i)).compare(code, Qt::CaseInsensitive) == 0)
                node = selected->child(i);
        if (node)
            node->setText(0, code + QLatin1Char(' ') + name);
    }
    Adding = false;
    CodeLevel = 0;
    for (int i = 0; i < LevelFound.size(); ++i)
        LevelFound[i] = false;
    if (confirmed && SaveResult == 1)
        AddSiblingDepartment();
    m_root->setText(0, QStringLiteral("所有部门"));
}

void TfrmDepartmentArchives::DeleteDepartment()
{
    QTreeWidgetItem *node = trvDepartment->currentItem();
    if (!node || node == m_root)
        return;
    const QString code = NodeCode(node);
    const QString refusal = DepartmentService::DeleteRefusal(Period, code);
    if (!refusal.isEmpty()) {
        info(this, refusal);
        return;
    }
    if (mv::messageBox(QStringLiteral("将删除选定的部门！"), QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION, this) != mv::IDYES)
        return;
    const TServiceResult result = DepartmentService::Delete(Period, code);
    if (!result.ok()) {
        info(this, result.message);
        return;
    }
    QTreeWidgetItem *parent = node->parent();
    m_filling = true;
    delete node;
    m_filling = false;
    if (parent && parent != m_root && parent->childCount() == 0)
        SetTreeNodeImages(parent, 4, 5);
    if (QTreeWidgetItem *current = trvDepartment->currentItem())
        trvDepartmentClick(current);
}

void TfrmDepartmentArchives::RefreshTree()
{
    {
        WaitCursor wait;
        // A failed rebuild leaves the table as it was; the tree is reloaded anyway.
        DepartmentService::RebuildLevels(Period);
    }
    ReloadTree();
}

void TfrmDepartmentArchives::PrintDepartments(int mode)
{
    QTreeWidgetItem *node = trvDepartment->currentItem();
    if (!node) {
        info(this, QStringLiteral("请先选择一个部门！"));
        trvDepartment->setFocus();
        return;
    }
    const QString code = NodeCode(node);
    TDataSet *q = CreatePOSDM()->POSUpdate;
    OpenBranchRows(q, DepartmentTable(), QStringLiteral("f_bmbm,f_bmmc,f_fzr"), QStringLiteral("f_bmbm"), code);
    if (!PrintBridge)
        PrintBridge = std::make_unique<TLantra>();
    PrintBridge->AddHeadLine(QStringLiteral("部门档案"), 1, 1);
    PrintBridge->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    PrintBridge->PrintQuery(*q, {QStringLiteral("部门编码"), QStringLiteral("部门名称"), QStringLiteral("负责人")}, mode);
    CloseQuery(q);
}

// ---------------------------------------------------------------------------------------
// Import

void TfrmDepartmentArchives::btn_drClick()
{
    int mode = imSkip;
    const QString file = AskImportFile(this, QStringLiteral("xlsx选择"), &mode);
    if (file.isEmpty())
        return;
    mv::XlsxBook book;
    QString message;
    {
        WaitCursor wait;
        if (!OpenImportWorkbook(file, book, &message)) {
            mv::messageBox(message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, this);
            return;
        }
    }
    const mv::XlsxSheet &sheet = book.activeSheet();
    TArchiveImportSpec spec = DepartmentService::ImportSpec(Period, {});
    if (!SheetTitlesMatch(sheet, spec.titles)) {
        mv::messageBox(QStringLiteral("Excel数据格式错误！"), QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    if (SheetLastRow(sheet) >= 2) {
        if (!ReadScheme()) {
            info(this, QStringLiteral("部门级别长度未定义！"));
            return;
        }
        spec = DepartmentService::ImportSpec(Period, LevelLengths);
        TArchiveImportResult result;
        {
            WaitCursor wait;
            result = ImportArchiveSheet(sheet, spec, mode);
        }
        if (result.status == TArchiveImportResult::Problems) {
            mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
            return;
        }
        if (result.status != TArchiveImportResult::Done) {
            mv::messageBox(result.message, QStringLiteral("提示窗口"), mv::MB_OK, mv::MB_ICONERROR, this);
            return;
        }
    }
    // Levels and leaf flags follow the codes that are in the table now.
    RefreshTree();
}
