/*
 * Collects the texts a snapshot is taken from and compared with, searching the panel's children at
 * every depth.
 */
#include "fun_ShownSnapshot.h"

#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

QStringList TShownSnapshot::FieldTexts(const QWidget *panel, const QList<const QWidget *> &leftOut)
{
    QStringList texts;
    for (const QWidget *w : panel->findChildren<QWidget *>()) {
        if (leftOut.contains(w))
            continue;
        // An editable combo box counts twice, through its inner line edit and itself.
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            texts << edit->text();
        else if (const auto *list = qobject_cast<const QComboBox *>(w))
            texts << list->currentText();
    }
    return texts;
}
