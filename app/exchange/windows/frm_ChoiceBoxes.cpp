/*
 * Builds the tick boxes and the button row of the exchange dialogs, and reads the ticked boxes
 * back as table suffixes through their object names.
 */
#include "frm_ChoiceBoxes.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

QCheckBox *CreateChoiceBox(QWidget *parent, const CommTableChoice &choice)
{
    auto *box = new QCheckBox(QString::fromUtf8(choice.caption), parent);
    box->setObjectName(CommSectionName(choice));
    return box;
}

QString CheckedTableList(const QList<QCheckBox *> &boxes)
{
    QString list;
    // Cuts the six characters of "chbox_" off the object name, so "chbox_clrk" adds "clrk;".
    // Renaming a box changes what is read here.
    for (const QCheckBox *box : boxes)
        if (box->isChecked())
            list += box->objectName().mid(int(QStringLiteral("chbox_").size())) + QLatin1Char(';');
    return list;
}

QHBoxLayout *OkCancelRow(QDialog *dialog, QPushButton *ok, QPushButton *cancel, bool okAccepts, QWidget *note)
{
    auto *row = new QHBoxLayout;
    if (note)
        row->addWidget(note);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    ok->setDefault(true);
    if (okAccepts)
        QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}
