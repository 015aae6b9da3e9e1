/*
 * Helpers for windows with trees and editors: node keys, warnings, RTF export, placing and layout,
 * and the printer dialog. MakeNode stores a key in the item's user data; NodeKind reads its first
 * character and NodeId the number after it. Window places and sizes are given in twips and
 * converted to pixels on use.
 */
#include "WindowParts.h"

#include "FileFault.h"
#include "MsgBox.h"
#include "Rtf.h"
#include "mdlContract.h"
#include "mdlPrintProgram.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QHBoxLayout>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace dorvell {

QString NodeKey(const QTreeWidgetItem *node)
{
    return node ? node->data(0, Qt::UserRole).toString() : QString();
}

QChar NodeKind(const QTreeWidgetItem *node)
{
    const QString key = NodeKey(node);
    // A null node or an empty key gives the null character, which matches no kind letter.
    return key.isEmpty() ? QChar() : key.front();
}

qint64 NodeId(const QTreeWidgetItem *node)
{
    // T12 gives 12. A key with no number after its letter, and a null node, give 0.
    return NodeKey(node).mid(1).toLongLong();
}

QTreeWidgetItem *MakeNode(QTreeWidgetItem *parent, const QString &key, const QString &text, QStyle::StandardPixmap icon)
{
    // A parent takes the node as its last child and owns it.
    auto *node = new QTreeWidgetItem(parent);
    node->setText(0, text);
    node->setData(0, Qt::UserRole, key);
    node->setIcon(0, QApplication::style()->standardIcon(icon));
    return node;
}

void Warn(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONWARNING, owner);
}

void ExportRtf(QWidget *owner, const QString &displayName, const QTextDocument *document)
{
    const QString extension = QStringLiteral(".rtf");
    QString file = mv::askSaveFileName(owner, QStringLiteral("导出"), SafeFileName(displayName) + extension,
                                       QStringLiteral("Rich Text Format files (*.rtf)"), false);
    if (file.isEmpty())
        return;
    // A name such as a.txt becomes a.txt.rtf, while A.RTF stays as it is.
    if (!file.endsWith(extension, Qt::CaseInsensitive))
        file += extension;
    // An earlier file of the name stays as it was until the new one is written whole.
    if (const QString failed = mv::saveWholeFile(file, mv::documentToRtf(document)); !failed.isEmpty())
        Warn(owner, QStringLiteral("导出失败。") + failed);
}

void PlaceOnStart(QWidget *window, const WindowStart &start)
{
    // A start without a size leaves the window's place and size alone.
    if (start.iStartWidth <= 0 || start.iStartHeight <= 0)
        return;
    window->move(TwipsToPixels(start.iStartLeft), TwipsToPixels(start.iStartTop, false));
    window->resize(TwipsToPixels(start.iStartWidth), TwipsToPixels(start.iStartHeight, false));
}

void LayOutEditor(QWidget *window, QToolBar *first, const QList<QToolBar *> &second, QWidget *page)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    for (QToolBar *bar : second)
        row->addWidget(bar);
    // Takes the spare width, so the bars stay together at the left.
    row->addStretch();
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(first);
    layout->addLayout(row);
    layout->addWidget(page, 1);
    window->resize(TwipsToPixels(10485), TwipsToPixels(7950, false));
}

void ShowPrinterSetupOver(QWidget *window)
{
    // Declared before the dialog, which keeps a pointer to it and has to go first.
    QPrinter printer;
    QPrintDialog dialog(&printer, window);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    // Centred over the window, with the dialog reckoned as 8600 by 5240 twips.
    dialog.move(window->x() + (window->width() - TwipsToPixels(8600)) / 2,
                window->y() + (window->height() - TwipsToPixels(5240, false)) / 2);
    mv::execDialog(&dialog);
}

} // namespace dorvell
