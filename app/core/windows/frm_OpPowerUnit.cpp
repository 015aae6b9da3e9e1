/*
 * Runs the operator administration window: a list of operators beside a tree of rights made from
 * the main menu's captions. Selecting an operator first stores the ticks shown for the previous
 * one, then loads the new one's; there is no save button, so rights are written on switching
 * operator and on closing. m_current names the operator whose ticks the tree shows, and m_updating
 * mutes the tree's change handler while code sets ticks. Reading and writing of the data is left
 * to OperatorAdmin.
 */
#include "frm_OpPowerUnit.h"

#include "FixedValues.h"
#include "MsgBox.h"
#include "frm_EditOpUnit.h"
#include "frm_MDIMain.h"
#include "frm_MDIMainMenu.h"
#include "fun_ErrorDisplay.h"
#include "fun_OperatorAdmin.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QShortcut>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

// The window deletes itself on close; a QPointer then turns null instead of dangling.
QPointer<TFrmOpPower> FrmOpPower;

namespace {

// Visits a node before its children, so names are gathered in menu order. The children are read
// after the visit, so a visitor must not delete the node.
void walk(QTreeWidgetItem *node, const std::function<void(QTreeWidgetItem *)> &visit)
{
    visit(node);
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

} // namespace

TFrmOpPower::TFrmOpPower(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrmOpPower"));
    // closeEvent looks up the right code by this title, which equals the caption of the command in
    // the menu table; the two have to change together.
    setWindowTitle(QStringLiteral("操作员管理"));
    setAttribute(Qt::WA_DeleteOnClose);
    SetFillsWorkArea(this);

    tlbOpPower = new QToolBar(this);
    tlbOpPower->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnAdd = tlbOpPower->addAction(QStringLiteral("新增"));
    btnAdd->setToolTip(QStringLiteral("增加操作员 Ctrl+A"));
    btnModify = tlbOpPower->addAction(QStringLiteral("修改"));
    btnModify->setToolTip(QStringLiteral("修改操作员 Ctrl+M"));
    btnDelete = tlbOpPower->addAction(QStringLiteral("删除"));
    btnDelete->setToolTip(QStringLiteral("删除操作员 Ctrl+D"));
    btnClear = tlbOpPower->addAction(QStringLiteral("清口令"));
    btnClear->setToolTip(QStringLiteral("将操作员口令清空 Ctrl+C"));
    tlbOpPower->addSeparator();
    btnExit = tlbOpPower->addAction(QStringLiteral("退出"));

    OpListView = new QTableWidget(0, 3, this);
    OpListView->setHorizontalHeaderLabels({QStringLiteral("操作员编码"), QStringLiteral("操作员名称"), QStringLiteral("所属仓库")});
    OpListView->verticalHeader()->hide();
    OpListView->setShowGrid(true);
    OpListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    OpListView->setSelectionMode(QAbstractItemView::SingleSelection);
    OpListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    OpListView->horizontalHeader()->setHighlightSections(false);
    OpListView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    PowerTreeView = new QTreeWidget(this);
    PowerTreeView->setHeaderHidden(true);
    PowerTreeView->setRootIsDecorated(true);
    PowerTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("权限选择"), this));
    right->addWidget(PowerTreeView);
    auto *panes = new QHBoxLayout;
    panes->addWidget(OpListView, 1);
    panes->addLayout(right, 1);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(tlbOpPower);
    outer->addLayout(panes, 1);

    // The returned lambda copies the handler pointer, because it is called long after the
    // constructor's locals are gone.
    auto guarded = [this](void (TFrmOpPower::*handler)()) {
        return [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }, this); };
    };
    connect(btnAdd, &QAction::triggered, this, guarded(&TFrmOpPower::btnAddClick));
    connect(btnModify, &QAction::triggered, this, guarded(&TFrmOpPower::btnModifyClick));
    connect(btnDelete, &QAction::triggered, this, guarded(&TFrmOpPower::btnDeleteClick));
    connect(btnClear, &QAction::triggered, this, guarded(&TFrmOpPower::btnClearClick));
    connect(btnExit, &QAction::triggered, this, &TFrmOpPower::btnExitClick);
    // The window sees these keys before its controls, whatever the buttons' state.
    const struct {
        QKeySequence keys;
        void (TFrmOpPower::*handler)();
    } keys[] = {{QKeySequence(Qt::Key_Escape), &TFrmOpPower::btnExitClick},
                {QKeySequence(Qt::CTRL | Qt::Key_A), &TFrmOpPower::btnAddClick},
                {QKeySequence(Qt::CTRL | Qt::Key_D), &TFrmOpPower::btnDeleteClick},
                {QKeySequence(Qt::CTRL | Qt::Key_E), &TFrmOpPower::btnClearClick},
                {QKeySequence(Qt::CTRL | Qt::Key_M), &TFrmOpPower::btnModifyClick}};
    for (const auto &k : keys) {
        auto *shortcut = new QShortcut(k.keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, guarded(k.handler));
    }
    connect(OpListView, &QTableWidget::itemSelectionChanged, this, &TFrmOpPower::selectionChanged);
    connect(OpListView, &QTableWidget::cellDoubleClicked, this, guarded(&TFrmOpPower::btnModifyClick));
    connect(PowerTreeView, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *node, int) { GuardedCall([this, node] { PowerTreeViewChange(node); }, this); });
    // A click on the caption of a node that was already current toggles its tick. If the click hit
    // the check box, Qt has changed the state before this signal, so it differs from the one
    // stored at the press and is not toggled back. The first click on another node just makes it
    // current.
    connect(PowerTreeView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node, int) {
        if (node == m_pressedNode && m_pressedWasCurrent && node->checkState(0) == m_pressedState)
            ClickNode(node);
        m_pressedNode = nullptr;
    });
    // Mouse presses and resizes arrive at the viewport, not at the view itself. Qt calls the
    // filter installed last first, so the press is seen before the tree moves its current item.
    PowerTreeView->viewport()->installEventFilter(this);
    OpListView->viewport()->installEventFilter(this);

    FormCreate();
}

TFrmOpPower::~TFrmOpPower() = default;

// Rights are reseeded before anything is read, so the window shows the result. m_current is empty
// and no row is selected afterwards, so the first selection has nothing to save.
void TFrmOpPower::FormCreate()
{
    // Where the tree cannot be rebuilt the stored one is shown, after the words of why.
    if (const TServiceResult reseeded = OperatorAdmin::ReseedRights(MainConnection()); !reseeded.ok())
        mv::messageBox(reseeded.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
    m_current.clear();
    LoadOperatorList();
    BuildRightsTree();
    PowerTreeView->expandAll();
    PowerTreeView->scrollToTop();
    setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
}

// Cuts from "(&" to the end, so "材料采购(&I)" gives "材料采购". A caption without that mark comes back
// unchanged.
QString TFrmOpPower::StripAccelerator(const QString &caption)
{
    const int at = int(caption.indexOf(QStringLiteral("(&")));
    return at >= 0 ? caption.left(at) : caption;
}

// last[d] is the latest node made at depth d, so a new node hangs under last[depth - 1]. With the
// hidden menu "合同管理(&B) " no node is made, last[1] still is "库存管理", and "合同模板管理" at depth 2
// becomes a child of "库存管理".
void TFrmOpPower::addMenuNodes(QAction *item, int depth, QList<QTreeWidgetItem *> &last)
{
    const QString caption = item->text();
    if (!item->isSeparator() && caption != QLatin1String("-") && item->isVisible()) {
        auto *node = new QTreeWidgetItem(last.value(depth - 1), {StripAccelerator(caption)});
        // Without the auto-tristate flag Qt carries no ticks between parent and child;
        // PowerTreeViewChange does it, and only downwards.
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
        while (last.size() <= depth)
            last.append(nullptr);
        last[depth] = node;
    }
    // A hidden item's commands still get nodes, under the last node of the hidden item's
    // depth.
    if (QMenu *sub = item->menu())
        for (QAction *child : sub->actions())
            addMenuNodes(child, depth + 1, last);
}

// Uses the main window's menu bar when there is one, else a temporary one built from the same
// table. The nodes copy only the texts, so the temporary bar and its menus can be destroyed at the
// end.
void TFrmOpPower::BuildRightsTree()
{
    m_updating = true;
    PowerTreeView->clear();
    auto *root = new QTreeWidgetItem(PowerTreeView, {QStringLiteral("所有操作")});
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    root->setCheckState(0, Qt::Unchecked);
    std::unique_ptr<QMenuBar> ownBar;
    QMenuBar *bar = FrmQuarnTovka ? FrmQuarnTovka->menuBar() : nullptr;
    if (!bar) {
        ownBar = std::make_unique<QMenuBar>();
        BuildMainMenu(ownBar.get());
        bar = ownBar.get();
    }
    // Every menu but the first and the last two ("我的操作", "窗口", "帮助").
    const QList<QAction *> top = bar->actions();
    QList<QTreeWidgetItem *> last{root};
    // With the table's ten top-level menus i runs from 1 to 7, "材料采购(&I)" to "系统维护(&M)"; the
    // hidden contract menu counts as one. With three menus or fewer the body does not run.
    for (int i = 1; i < top.size() - 2; ++i)
        addMenuNodes(top[i], 1, last);
    m_updating = false;
}

// Refills the list and leaves nothing selected, with signals blocked so that no selection handler
// runs meanwhile. m_current is not touched: after an edit the tree still shows that operator's
// ticks, and they are saved at the next selection or on closing.
void TFrmOpPower::LoadOperatorList()
{
    const QSignalBlocker block(OpListView);
    OpListView->setRowCount(0);
    try {
        for (const TOperatorRow &op : OperatorAdmin::ListOperators(MainConnection(), g_sCurPeriod)) {
            const int row = OpListView->rowCount();
            OpListView->insertRow(row);
            OpListView->setItem(row, 0, new QTableWidgetItem(op.code));
            OpListView->setItem(row, 1, new QTableWidgetItem(op.name));
            OpListView->setItem(row, 2, new QTableWidgetItem(op.storeCode));
        }
    } catch (const std::exception &) {
        mv::messageBox(QStringLiteral("操作员列表初始化失败!"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
    }
    OpListView->clearSelection();
}

// Blanks around a caption, as in "帐面库存查询  ", and ASCII case are evened out before the comparison,
// so the names in the set have to be trimmed and in upper case too.
void TFrmOpPower::LoadOperatorRights(const QString &code)
{
    QSet<QString> names;
    try {
        names = OperatorAdmin::RightNames(MainConnection(), code);
    } catch (const std::exception &) {
        mv::messageBox(QStringLiteral("操作员权限初始化失败!"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        return;
    }
    // Each node gets its own stored state; without the mute a parent's tick would spread to its
    // children.
    m_updating = true;
    for (int i = 0; i < PowerTreeView->topLevelItemCount(); ++i)
        walk(PowerTreeView->topLevelItem(i), [&names](QTreeWidgetItem *node) {
            node->setCheckState(0, names.contains(UpperCaseAscii(node->text(0).trimmed())) ? Qt::Checked : Qt::Unchecked);
        });
    m_updating = false;
}

// Collects the caption of each node that is not unchecked, menus included. The root has no parent
// and is left out, since it only groups the others. Returns false after showing the message when
// the save does not succeed.
bool TFrmOpPower::SaveOperatorRights(const QString &code)
{
    QStringList names;
    for (int i = 0; i < PowerTreeView->topLevelItemCount(); ++i)
        walk(PowerTreeView->topLevelItem(i), [&](QTreeWidgetItem *node) {
            if (node->parent() && node->checkState(0) != Qt::Unchecked)
                names.append(node->text(0));
        });
    const TServiceResult result = OperatorAdmin::SaveRights(MainConnection(), code, names);
    if (!result.ok())
        mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
    return result.ok();
}

bool TFrmOpPower::TableHasRowsFor(const QString &table, const QString &code, const QString &column)
{
    return OperatorAdmin::TableHasRowsFor(MainConnection(), g_sCurPeriod, table, code, column);
}

bool TFrmOpPower::CanDeleteOperator(const QString &code)
{
    return OperatorAdmin::CanDeleteOperator(MainConnection(), g_sCurPeriod, code);
}

bool TFrmOpPower::StoreRoomExists(const QString &code)
{
    return OperatorAdmin::StoreRoomExists(MainConnection(), g_sCurPeriod, code);
}

// Rows are selected whole, so the first selected cell is enough to give the row; -1 means no
// selection.
int TFrmOpPower::selectedRow() const
{
    const QList<QTableWidgetItem *> items = OpListView->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

QString TFrmOpPower::SelectedOperator() const
{
    const int row = selectedRow();
    return row < 0 ? QString() : OpListView->item(row, 0)->text().trimmed();
}

void TFrmOpPower::selectionChanged()
{
    const int row = selectedRow();
    if (row >= 0)
        GuardedCall([this, row] { OpListViewSelectItem(row); }, this);
}

// The old operator's ticks have to be saved while the tree still shows them, since the load
// overwrites them. Going from A to B saves under m_current = A, then sets it to B and loads B. An
// empty m_current means there is nothing to save, and the preset operator's ticks are not written
// back.
void TFrmOpPower::OpListViewSelectItem(int row)
{
    const QString code = OpListView->item(row, 0)->text().trimmed();
    if (!m_current.isEmpty() && m_current != QLatin1String(MV_PRESET_OPERATOR))
        SaveOperatorRights(m_current);
    if (code != QLatin1String(MV_PRESET_OPERATOR)) {
        m_current = code;
        LoadOperatorRights(code);
        PowerTreeView->setEnabled(true);
        for (QAction *a : {btnModify, btnDelete, btnClear})
            a->setEnabled(true);
        return;
    }
    // Reset at each selection of the preset operator, so the notice appears once per visit and not
    // with each click.
    m_reservedMessageShown = false;
    LoadOperatorRights(QStringLiteral(MV_PRESET_OPERATOR));
    m_current = QStringLiteral(MV_PRESET_OPERATOR);
    for (QAction *a : {btnModify, btnDelete, btnClear})
        a->setEnabled(false);
}

// Sets the descendants but not the node itself. The caller must hold m_updating, as each
// setCheckState emits itemChanged and would start another pass.
void TFrmOpPower::setSubtree(QTreeWidgetItem *node, Qt::CheckState state)
{
    for (int i = 0; i < node->childCount(); ++i) {
        node->child(i)->setCheckState(0, state);
        setSubtree(node->child(i), state);
    }
}

// Passes a node's new state down to its whole subtree. Parents are not adjusted, so unticking a
// child leaves its menu ticked.
void TFrmOpPower::PowerTreeViewChange(QTreeWidgetItem *node)
{
    if (m_updating || !node)
        return;
    m_updating = true;
    if (m_current == QLatin1String(MV_PRESET_OPERATOR)) {
        // The preset operator's rights are the system's: every change is taken back.
        node->setCheckState(0, Qt::Checked);
        // Released before the message box, whose event loop can bring in further changes; the
        // shown flag is set first for the same reason.
        m_updating = false;
        if (!m_reservedMessageShown) {
            m_reservedMessageShown = true;
            mv::messageBox(QStringLiteral("管理员的权限是系统保留的,不能修改!"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION,
                           this);
        }
        return;
    }
    setSubtree(node, node->checkState(0));
    m_updating = false;
}

// The toggle emits itemChanged, so PowerTreeViewChange then spreads it or, for the preset
// operator, takes it back.
void TFrmOpPower::ClickNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (PowerTreeView->currentItem() != node) {
        PowerTreeView->setCurrentItem(node);
        return;
    }
    node->setCheckState(0, node->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

// Compares the caption exactly, without trimming, and gives null when there is no match. walk
// cannot stop early, so the test on found keeps later matches from replacing the first.
QTreeWidgetItem *TFrmOpPower::FindNode(const QString &text) const
{
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < PowerTreeView->topLevelItemCount() && !found; ++i)
        walk(PowerTreeView->topLevelItem(i), [&](QTreeWidgetItem *node) {
            if (!found && node->text(0) == text)
                found = node;
        });
    return found;
}

void TFrmOpPower::btnAddClick()
{
    TEditOpForm dialog(this);
    dialog.FormShow();
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    const TServiceResult result = OperatorAdmin::AddOperator(MainConnection(), g_sCurPeriod, dialog.Entry());
    if (!result.ok())
        ShowApplicationError(result.message, this);
    LoadOperatorList();
}

// Also reached by double click and Ctrl+M, so the checks for no row and for the preset operator
// are made here and not left to the button's state.
void TFrmOpPower::btnModifyClick()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    const QString code = OpListView->item(row, 0)->text().trimmed();
    // The preset operator stays as the system made it, also when reached by a key.
    if (code == QLatin1String(MV_PRESET_OPERATOR))
        return;
    TEditOpForm dialog(this);
    dialog.OpNoEdit->setText(code);
    dialog.OpNoEdit->setReadOnly(true);
    dialog.OpNameEdit->setText(OpListView->item(row, 1)->text().trimmed());
    dialog.Oplsdedit->setText(OpListView->item(row, 2)->text().trimmed());
    dialog.FormShow();
    if (mv::execDialog(&dialog) != QDialog::Accepted)
        return;
    const TServiceResult result = OperatorAdmin::ChangeOperator(MainConnection(), g_sCurPeriod, dialog.Entry());
    if (!result.ok())
        ShowApplicationError(result.message, this);
    LoadOperatorList();
}

void TFrmOpPower::btnDeleteClick()
{
    const QString code = SelectedOperator();
    if (code.isEmpty())
        return;
    // Checked before the question, so that the user is not asked to confirm a deletion that would
    // be turned down.
    if (!CanDeleteOperator(code)) {
        mv::messageBox(QStringLiteral("无法删除已发生业务的操作员!"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    if (mv::messageBox(QStringLiteral("删除") + code + QStringLiteral("操作员吗?"), QStringLiteral("询问"),
                       mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    const TServiceResult result = OperatorAdmin::DeleteOperator(MainConnection(), g_sCurPeriod, code);
    if (result.status == TServiceResult::Refused) {
        mv::messageBox(result.message, QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    if (!result.ok()) {
        ShowApplicationError(result.message, this);
        return;
    }
    // Otherwise the next selection, or closing, would save the ticks under the deleted operator's
    // code.
    m_current.clear();
    LoadOperatorList();
}

void TFrmOpPower::btnClearClick()
{
    const QString code = SelectedOperator();
    if (code.isEmpty() || code == QLatin1String(MV_PRESET_OPERATOR))
        return;
    // The text names the code twice, as the operator and as the default password. The second
    // button, No, is preselected.
    if (mv::messageBox(QStringLiteral("将") + code + QStringLiteral("操作员密码设为默认密码") + code + QStringLiteral("吗?"),
                       QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    const TServiceResult result = OperatorAdmin::ClearPassword(MainConnection(), g_sCurPeriod, code);
    if (!result.ok())
        ShowApplicationError(result.message, this);
}

void TFrmOpPower::btnExitClick()
{
    CloseWorkWindow(this);
}

// The ticks of the operator selected last have not been saved by a switch, so they are saved here
// first. Clearing m_current keeps a second close event from saving again, and accepting the event
// lets Qt delete the window.
void TFrmOpPower::closeEvent(QCloseEvent *event)
{
    if (!m_current.isEmpty() && m_current != QLatin1String(MV_PRESET_OPERATOR))
        GuardedCall([this] { SaveOperatorRights(m_current); }, this);
    GuardedCall([this] { LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle())); }, this);
    m_current.clear();
    event->accept();
}

// The last column takes the rounding rest: a width of 302 gives 100, 100 and 102, so the columns
// fill the viewport exactly.
void TFrmOpPower::fitListColumns()
{
    const int width = OpListView->viewport()->width();
    const int third = width / 3;
    OpListView->setColumnWidth(0, third);
    OpListView->setColumnWidth(1, third);
    OpListView->setColumnWidth(2, width - 2 * third);
}

void TFrmOpPower::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitListColumns();
}

// Only watches: the events go on to their normal handling. A press records the node, whether it
// was current and its state, for the click handler to compare on release.
bool TFrmOpPower::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PowerTreeView->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressedNode = PowerTreeView->itemAt(mouse->position().toPoint());
        m_pressedWasCurrent = m_pressedNode && m_pressedNode == PowerTreeView->currentItem();
        m_pressedState = m_pressedNode ? m_pressedNode->checkState(0) : Qt::Unchecked;
    } else if (watched == OpListView->viewport() && event->type() == QEvent::Resize) {
        // The viewport also narrows when the vertical scroll bar appears, without a resize of the
        // window.
        fitListColumns();
    }
    return QWidget::eventFilter(watched, event);
}
