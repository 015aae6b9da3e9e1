#include "fun_ArchiveViews.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "fun_ArchivesShareFunction.h"
#include "res_ArchiveImages.h"

#include <QSignalBlocker>
#include <QTreeWidget>

TreeDrawingSuspended::TreeDrawingSuspended(QTreeWidget *tree) : m_tree(tree), m_was(tree && tree->updatesEnabled())
{
    if (m_tree)
        m_tree->setUpdatesEnabled(false);
}

TreeDrawingSuspended::~TreeDrawingSuspended()
{
    if (m_tree)
        m_tree->setUpdatesEnabled(m_was);
}

QString TreeNodeCode(const QTreeWidgetItem *node)
{
    return node ? GetDelimitedField(node->text(0), QLatin1Char(' '), 1) : QString();
}

int TreeNodeLevel(const QTreeWidgetItem *node)
{
    int level = 0;
    for (const QTreeWidgetItem *p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

void SelectTreeNode(QTreeWidget *tree, QTreeWidgetItem *node)
{
    if (!node)
        return;
    {
        const QSignalBlocker quiet(tree);
        for (QTreeWidgetItem *p = node->parent(); p; p = p->parent())
            p->setExpanded(true);
    }
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
}

void ShowTreeLevel(QTreeWidget *tree, QTreeWidgetItem *node, const TTreeLevel &level, const QString &codeLabel,
                   bool withClear)
{
    QList<QTreeWidgetItem *> nodes;
    {
        TreeDrawingSuspended suspended(tree);
        if (node && withClear)
            qDeleteAll(node->takeChildren());
        for (const TTreeLevelRow &row : level.rows) {
            auto *item = new QTreeWidgetItem(QStringList{row.code + QLatin1Char(' ') + row.name});
            if (row.hasChildren) {
                SetTreeNodeImages(item, 2, 3);
                auto *placeholder = new QTreeWidgetItem(item, QStringList{QString()});
                SetTreeNodeImages(placeholder, 5, 4);
            } else {
                SetTreeNodeImages(item, 4, 5);
            }
            nodes.append(item);
        }
        if (node)
            node->addChildren(nodes);
        else if (tree)
            tree->addTopLevelItems(nodes);
        else
            qDeleteAll(nodes);
        if (node && tree && tree->topLevelItemCount() > 0 && tree->topLevelItem(0) == node)
            node->setExpanded(true);
    }
    if (!level.misfitCode.isEmpty())
        mv::messageBox(codeLabel + level.misfitCode + QStringLiteral("不符合编码级别定义，请检查！"), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION);
}

bool ShowFlatRows(TAdvStringGrid *grid, const TFlatRows &rows, int lastColumnWidth)
{
    const int cols = grid->ColCount();
    grid->SetRowCount(1);
    for (int c = 0; c < cols; ++c)
        grid->SetCells(c, 0, QString());
    grid->SetColWidths(cols - 1, lastColumnWidth);
    if (rows.isEmpty())
        return false;
    grid->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < cols; ++c)
            grid->SetCells(c, r, rows[r].value(c));
    SizeFlatGrid(grid, int(rows.size()), lastColumnWidth);
    return true;
}

void SizeFlatGrid(TAdvStringGrid *grid, int rows, int lastColumnWidth)
{
    grid->SetRowCount(qMax(1, rows));
    const int cols = grid->ColCount();
    const int rowHeight = qMax(1, grid->DefaultRowHeight());
    const int visible = grid->viewport()->height() / rowHeight;
    grid->SetColWidths(cols - 1, rows >= visible && rows > 0 ? lastColumnWidth - 16 : lastColumnWidth);
}
