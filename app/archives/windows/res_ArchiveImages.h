// The pictures of the archive windows: the tree images of the tree-coded archives and the
// tool-bar images of all archive windows. Made on first use and kept until the program
// ends.
#pragma once

#include <QIcon>
#include <QList>

class QTreeWidgetItem;

class TArchiveImages {
public:
    TArchiveImages();

    QList<QIcon> imlTree;    // 6, 16 x 16: trees of the tree-coded archive windows
    QList<QIcon> imlAchives; // 12, 16 x 16: tool bars of the archive windows
};

// The pictures, made on first use.
TArchiveImages *ArchiveImages();

// Tree images are used in pairs (image, selected image): 0 and 1 the root, 2 and 3 a code
// with children, 4 and 5 a leaf; a placeholder child of a node not yet expanded gets 5 and
// 4. The pair is kept on the node (roles TreeImageRole and TreeSelectedImageRole).
constexpr int TreeImageRole = Qt::UserRole + 40;
constexpr int TreeSelectedImageRole = Qt::UserRole + 41;
void SetTreeNodeImages(QTreeWidgetItem *node, int imageIndex, int selectedIndex);
int TreeNodeImage(const QTreeWidgetItem *node);
int TreeNodeSelectedImage(const QTreeWidgetItem *node);
