// What the template window and the contracts window share: tree nodes keyed by a kind letter
// and a row id, the tool bar built from (caption, key, tip) rows, the warning box, the
// printer setup dialog placed over a window.
#pragma once

#include <QList>
#include <QString>
#include <QStyle>

#include "mdlContract.h"

class QTextDocument;
class QToolBar;
class QTreeWidgetItem;
class QWidget;

namespace dorvell {

QString NodeKey(const QTreeWidgetItem *node);
QChar NodeKind(const QTreeWidgetItem *node); // the key's first letter
qint64 NodeId(const QTreeWidgetItem *node);  // the key less its first letter
QTreeWidgetItem *MakeNode(QTreeWidgetItem *parent, const QString &key, const QString &text, QStyle::StandardPixmap icon);

struct ToolButtonRow {
    const char *caption;
    const char *key;
    const char *tip;
    QStyle::StandardPixmap icon;
};
// Adds the buttons; each calls click with its key.
template <typename Click>
void AddToolButtons(QToolBar *bar, const ToolButtonRow *rows, int count, Click click);

void Warn(QWidget *owner, const QString &text);
// Asks where to save the document as RTF, proposing the name with ".rtf", and writes it; a
// name chosen without ".rtf" gets it, so a word processor opens the file by a double click.
// A failure is said with the reason.
void ExportRtf(QWidget *owner, const QString &displayName, const QTextDocument *document);
// A window on its start rectangle (twips); an empty rectangle leaves it where it is.
void PlaceOnStart(QWidget *window, const WindowStart &start);
// The editors' layout: the first tool bar, the second row of tool bars, the page below.
void LayOutEditor(QWidget *window, QToolBar *first, const QList<QToolBar *> &second, QWidget *page);
// The system's printer setup over the window; nothing is read back.
void ShowPrinterSetupOver(QWidget *window);

} // namespace dorvell

#include <QAction>
#include <QToolBar>

template <typename Click>
void dorvell::AddToolButtons(QToolBar *bar, const ToolButtonRow *rows, int count, Click click)
{
    for (int i = 0; i < count; ++i) {
        QAction *action = bar->addAction(bar->style()->standardIcon(rows[i].icon), QString::fromUtf8(rows[i].caption));
        const QString key = QString::fromLatin1(rows[i].key);
        action->setObjectName(key);
        action->setToolTip(QString::fromUtf8(rows[i].tip));
        QObject::connect(action, &QAction::triggered, bar, [click, key] { click(key); });
    }
}
