#include "res_ArchiveImages.h"

#include "frm_ResModule.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidgetItem>

namespace {

// The tree pictures: a small cabinet for the root, a folder for a code with children, a
// sheet for a leaf; the selected picture of each pair is drawn on a highlighted ground.
QIcon treePicture(int kind, bool selected)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (selected) {
        p.fillRect(0, 0, 16, 16, QColor(0xcc, 0xe0, 0xff));
    }
    switch (kind) {
    case 0: // root
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(QColor(0x9c, 0x6b, 0x30));
        p.drawRect(2, 2, 11, 12);
        p.drawLine(2, 6, 13, 6);
        p.drawLine(2, 10, 13, 10);
        p.setBrush(QColor(0xf0, 0xe0, 0x90));
        p.drawRect(6, 3, 3, 2);
        p.drawRect(6, 7, 3, 2);
        p.drawRect(6, 11, 3, 2);
        break;
    case 1: // code with children
        p.setPen(QColor(0x80, 0x60, 0x10));
        p.setBrush(QColor(0xf5, 0xd0, 0x50));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 5, 2);
        break;
    default: // leaf
        p.setPen(QColor(0x50, 0x50, 0x70));
        p.setBrush(Qt::white);
        p.drawRect(3, 1, 9, 13);
        p.drawLine(5, 4, 10, 4);
        p.drawLine(5, 7, 10, 7);
        p.drawLine(5, 10, 10, 10);
        break;
    }
    return QIcon(pm);
}

} // namespace

TArchiveImages::TArchiveImages()
{
    imlTree = {treePicture(0, false), treePicture(0, true),  treePicture(1, false),
               treePicture(1, true),  treePicture(2, false), treePicture(2, true)};
    // The archive tool bars, by the tags of their buttons: expand, collapse, up, down, add,
    // delete, save, refresh, preview, print, exit, query; from the program's one set.
    imlAchives = {ToolPicture(QStringLiteral("展开")), ToolPicture(QStringLiteral("收缩")), ToolPicture(QStringLiteral("向上")),
                  ToolPicture(QStringLiteral("向下")), ToolPicture(QStringLiteral("增加")), ToolPicture(QStringLiteral("删除")),
                  ToolPicture(QStringLiteral("保存")), ToolPicture(QStringLiteral("刷新")), ToolPicture(QStringLiteral("预览")),
                  ToolPicture(QStringLiteral("打印")), ToolPicture(QStringLiteral("退出")), ToolPicture(QStringLiteral("查询"))};
}

TArchiveImages *ArchiveImages()
{
    static TArchiveImages *images = new TArchiveImages;
    return images;
}

void SetTreeNodeImages(QTreeWidgetItem *node, int imageIndex, int selectedIndex)
{
    if (!node)
        return;
    node->setData(0, TreeImageRole, imageIndex);
    node->setData(0, TreeSelectedImageRole, selectedIndex);
    // A tree of a big archive holds thousands of nodes: one icon per pair serves them all.
    static QHash<int, QIcon> pairs;
    const int key = imageIndex * 16 + selectedIndex;
    auto it = pairs.find(key);
    if (it == pairs.end()) {
        const QList<QIcon> &images = ArchiveImages()->imlTree;
        QIcon icon;
        if (imageIndex >= 0 && imageIndex < images.size())
            icon.addPixmap(images[imageIndex].pixmap(16, 16), QIcon::Normal);
        if (selectedIndex >= 0 && selectedIndex < images.size())
            icon.addPixmap(images[selectedIndex].pixmap(16, 16), QIcon::Selected);
        it = pairs.insert(key, icon);
    }
    node->setIcon(0, *it);
}

int TreeNodeImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, TreeImageRole).toInt() : -1;
}

int TreeNodeSelectedImage(const QTreeWidgetItem *node)
{
    return node ? node->data(0, TreeSelectedImageRole).toInt() : -1;
}
