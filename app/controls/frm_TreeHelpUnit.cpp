/*
 * Shows a coded archive as a tree and hands back the picked node's text. The hierarchy lies in the
 * codes and the level number f_jb: a node's children are the rows one level deeper whose code
 * begins with its own. LoadArchiveTreeTop makes the root and the first level;
 * LoadArchiveTreeChildren later swaps a node's empty placeholder for its real children when the
 * node is expanded or clicked. Both read through the shared data set DM->g_ads, and the dialog
 * turns database errors in its tree handlers into message boxes.
 */
#include "frm_TreeHelpUnit.h"

#include "Database.h"
#include "dmd_DataModule.h"
#include "fun_PublicUnit.h"
#include "MsgBox.h"
#include "var_GlobeUnit.h"
#include "fun_UnitOfWork.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The texts shown for one archive, and the table suffix and column names that are written into its
// queries.
struct TreeHelpKind {
    quint8 kind;
    const char *caption;
    const char *root;
    const char *suffix;
    const char *code;
    const char *name;
};

const TreeHelpKind kKinds[] = {
    {0, "材料帮助", "所有材料", "_clda", "f_clbm", "f_clmc"},
    {2, "部门帮助", "所有部门", "_bmda", "f_bmbm", "f_bmmc"},
    {5, "供应商帮助", "所有供应商", "_gysda", "f_gysbm", "f_gysmc"},
    {7, "项目帮助", "所有项目", "_xmcbda", "f_xmbm", "f_xmmc"},
};

// An unknown kind falls back to the first entry, the materials, so the order of kKinds matters.
const TreeHelpKind &kindOf(quint8 kind)
{
    for (const TreeHelpKind &k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds[0];
}

const QString kNoProject = QStringLiteral("不属于任何项目");

// A database error inside an event handler: the error box, as for any other handler.
void showDbError(const QString &message)
{
    mv::messageBox(message, g_sApplicationTitle, mv::MB_OK, mv::MB_ICONERROR);
}

// The hourglass while a level is read, the normal cursor again however the read ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Qt stacks override cursors and each needs one restore; a copy of this object would restore
    // once too often.
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TTreeNT::TTreeNT(QWidget *parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setIndentation(19);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A long node text scrolls sideways rather than being cut off.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// The handler runs after the base class has dealt with the release, so it sees the current
// selection. It runs for a release anywhere in the view, even beside the nodes.
void TTreeNT::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    if (OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------------------------

TfrmTreeHelp::TfrmTreeHelp(QWidget *owner, quint8 kind) : QDialog(owner), HelpKind(kind)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(229, 306);
    tnt = new TTreeNT(this);
    tnt->setGeometry(3, 3, 223, 265);
    btnConfirm = new QPushButton(QStringLiteral("选取"), this);
    btnConfirm->setGeometry(30, 274, 75, 25);
    btnConfirm->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("放弃"), this);
    btnCancel->setGeometry(124, 274, 75, 25);

    rst = std::make_unique<TDataSet>(DM ? &MainConnection() : nullptr);
    setWindowTitle(QString::fromUtf8(kindOf(kind).caption));

    // Exceptions must not pass through Qt's event handling, so a database error ends here in a
    // message box.
    connect(tnt, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        try {
            tntExpanding(node);
        } catch (const mv::DbError &e) {
            showDbError(DatabaseFailureReason(e));
        }
    });
    tnt->OnClick = [this](QObject *sender) {
        try {
            tntClick(sender);
        } catch (const mv::DbError &e) {
            showDbError(DatabaseFailureReason(e));
        }
    };
    connect(btnConfirm, &QPushButton::clicked, this, [this] { btnConfirmClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmTreeHelp::~TfrmTreeHelp() = default;

TfrmTreeHelp *TfrmTreeHelp::CreateForKind(QWidget *Owner, quint8 Kind)
{
    auto *dlg = new TfrmTreeHelp(Owner, Kind);
    try {
        // Until the first level is loaded the dialog belongs to this function, which deletes it on
        // any exception and passes the exception on.
        dlg->LoadFirstLevel();
    } catch (...) {
        delete dlg;
        throw;
    }
    // Needs the root made by LoadFirstLevel. Expanding it calls tntExpanding, but the loader
    // returns at once for a root text.
    dlg->FormCreate();
    return dlg;
}

bool TfrmTreeHelp::IsRootText(const QString &text)
{
    // The root texts of all kinds count, not just that of the archive on show.
    for (const TreeHelpKind &k : kKinds)
        if (text == QString::fromUtf8(k.root))
            return true;
    return false;
}

void TfrmTreeHelp::FormCreate()
{
    // The dialog opens with the first level in view.
    if (QTreeWidgetItem *root = tnt->topLevelItem(0))
        root->setExpanded(true);
}

namespace {

// Adds a node "code name" under parent, with a placeholder when the code has children on
// the level below.
void addArchiveNode(const TreeHelpKind &k, QTreeWidgetItem *parent, const QString &code, const QString &name, int childLevel)
{
    // The text is the node's only record of its code: LoadArchiveTreeChildren reads the code back
    // from before the space.
    auto *node = new QTreeWidgetItem(parent, {code + QLatin1Char(' ') + name});
    const QString codeColumn = QLatin1String(k.code);
    // The prefix also matches the node itself and deeper rows; the level keeps them out. For code
    // 01 and child level 2, a row 0101 of level 2 counts, but neither 01 nor a row of level 3
    // does.
    const QVariant children = MainConnection().scalar(
        QStringLiteral(" select count(*) from ") + mv::periodTable(g_sCurPeriod, QLatin1String(k.suffix)) + QStringLiteral("  where ")
            + mv::textLike(codeColumn) + QStringLiteral(" and f_jb = ?"),
        {mv::likePattern(code, mv::LikeMode::Prefix), childLevel});
    // The placeholder makes the tree draw an expander for a node whose children are not read yet.
    if (children.toInt() > 0)
        new QTreeWidgetItem(node, {QString()});
}

} // namespace

void LoadArchiveTreeTop(TTreeNT *Tree, quint8 Kind)
{
    if (!DM)
        throw mv::DbError(QStringLiteral("数据库未连接"));
    const TreeHelpKind &k = kindOf(Kind);
    auto *root = new QTreeWidgetItem(Tree, {QString::fromUtf8(k.root)});
    // This entry has no row in the archive and gets no placeholder, so opening it runs no query.
    // Picking it returns its text, which is not a root text.
    if (Kind == 7)
        new QTreeWidgetItem(root, {kNoProject});
    TDataSet &ads = DM->g_ads;
    ads.close();
    ads.open(QStringLiteral(" select ") + QLatin1String(k.code) + QLatin1Char(',') + QLatin1String(k.name) + QStringLiteral(" from ")
             + mv::periodTable(g_sCurPeriod, QLatin1String(k.suffix)) + QStringLiteral("  where f_jb = 1 order by ")
             + QLatin1String(k.code));
    // The rows are copied and the shared data set closed first, because addArchiveNode runs a
    // count query of its own for each node.
    QList<QPair<QString, QString>> rows;
    for (ads.first(); !ads.eof(); ads.next())
        rows.append({ads.text(0), ads.text(1)});
    ads.close();
    for (const auto &row : std::as_const(rows))
        addArchiveNode(k, root, row.first, row.second, 2);
}

void LoadArchiveTreeChildren(quint8 Kind, QTreeWidgetItem *node)
{
    const TreeHelpKind &k = kindOf(Kind);
    // Nothing is left to load for the root, for a node without children, or for one whose first
    // child has a text. A real node's text holds at least the space after the code, so it cannot
    // pass for a placeholder.
    if (!node || node->text(0) == QString::fromUtf8(k.root) || node->childCount() == 0 || !node->child(0)->text(0).isEmpty())
        return;
    WaitCursor wait;
    // takeChild only detaches the item and leaves it to the caller to delete.
    delete node->takeChild(0);
    const QString code = ExtractField(node->text(0), QLatin1Char(' '), 1);
    const QString table = mv::periodTable(g_sCurPeriod, QLatin1String(k.suffix));
    const QString codeColumn = QLatin1String(k.code);
    // DM is not checked again: LoadArchiveTreeTop throws without it before it makes any node.
    TDataSet &ads = DM->g_ads;
    ads.close();
    // The node does not carry its level, so it is looked up by code; a code that is no longer in
    // the archive leaves the node without children.
    ads.open(QStringLiteral(" select f_jb from ") + table + QStringLiteral("  where ") + mv::textEquals(codeColumn), {code});
    if (ads.isEmpty()) {
        ads.close();
        return;
    }
    const int level = ads.value(0).toInt();
    ads.open(QStringLiteral(" select ") + codeColumn + QStringLiteral(" ,") + QLatin1String(k.name) + QStringLiteral(" from ") + table
                 + QStringLiteral("  where ") + mv::textLike(codeColumn) + QStringLiteral("  and f_jb = ? order by ") + codeColumn,
             {mv::likePattern(code, mv::LikeMode::Prefix), level + 1});
    QList<QPair<QString, QString>> rows;
    for (ads.first(); !ads.eof(); ads.next())
        rows.append({ads.text(0), ads.text(1)});
    ads.close();
    // The new nodes are on level + 1, so their own children are sought on level + 2: opening a
    // node of level 1 adds level 2 and checks level 3.
    for (const auto &row : std::as_const(rows))
        addArchiveNode(k, node, row.first, row.second, level + 2);
}

void TfrmTreeHelp::LoadFirstLevel()
{
    LoadArchiveTreeTop(tnt, HelpKind);
}

void TfrmTreeHelp::LoadChildren(QTreeWidgetItem *node)
{
    if (!node || FLoading)
        return;
    // A nested call while a level is being read is turned away by this flag.
    FLoading = true;
    // The destructor clears the flag even when the load throws; otherwise no node could be loaded
    // afterwards.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{FLoading};
    LoadArchiveTreeChildren(HelpKind, node);
}

void TfrmTreeHelp::tntExpanding(QTreeWidgetItem *Node)
{
    LoadChildren(Node);
}

// A click loads the children without expanding the node. If expanding has already loaded them, the
// second call finds no placeholder and does nothing.
void TfrmTreeHelp::tntClick(QObject *)
{
    const QList<QTreeWidgetItem *> selected = tnt->selectedItems();
    if (!selected.isEmpty())
        LoadChildren(selected.first());
}

void TfrmTreeHelp::btnConfirmClick()
{
    const QList<QTreeWidgetItem *> selected = tnt->selectedItems();
    // Without a selection the dialog simply stays open.
    if (selected.isEmpty())
        return;
    PickedText = selected.first()->text(0);
    // A root still closes with OK but gives an empty text, so the caller has to tell an empty pick
    // from a code.
    if (IsRootText(PickedText))
        PickedText.clear();
    accept();
}

void TfrmTreeHelp::FormKeyDown(int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Escape) {
        // Marks the key as used up, so keyPressEvent does not pass Esc on to QDialog.
        Key = 0;
        reject();
    }
}

void TfrmTreeHelp::keyPressEvent(QKeyEvent *event)
{
    int key = event->key();
    FormKeyDown(key, event->modifiers());
    if (key == 0)
        return;
    QDialog::keyPressEvent(event);
}
