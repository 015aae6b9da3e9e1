/*
 * Runs a dialog that moves lines between a list of available store rooms and a list of chosen
 * ones. Showing the dialog fills the left list from the database, and the arrow buttons shift
 * plain text lines, so until OK the choice lives in the list widgets alone. OK cuts each chosen
 * line back to its code, reads that store room afresh and only then replaces the caller's store
 * list. Cancel leaves that list untouched.
 */
#include "frm_CsSetup.h"

#include "MsgBox.h"
#include "cls_Com.h"
#include "frm_ChoiceBoxes.h"
#include "var_GlobeUnit.h"
#include "fun_UnitOfWork.h"
#include "dmd_DataModule.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Stands between code and name in a list line. ListStores joins with it and TakeChosenStores cuts
// at its first occurrence, so both must use the same text and a code must not contain two blanks
// in a row.
const QString kGap = QStringLiteral("  ");

QToolButton *speedButton(QWidget *parent, const QString &text, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(hint);
    b->setMinimumWidth(40);
    return b;
}

QListWidget *storeList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setMinimumSize(160, 200);
    return list;
}

} // namespace

TfrmCsSetup::TfrmCsSetup(TLsdRecords &stores, QWidget *parent) : QDialog(parent), m_stores(stores)
{
    setWindowTitle(QStringLiteral("数据项选择"));
    labPeriod = new QLabel(QStringLiteral("选择期："), this);
    cbboxPeriod = new QComboBox(this);
    lboxNo = storeList(this);
    lboxYes = storeList(this);
    labNote = new QLabel(QStringLiteral("注：左为待选,右为已选"), this);
    SpeedButton1 = speedButton(this, QStringLiteral(">"), QStringLiteral("选定一个方案"));
    SpeedButton2 = speedButton(this, QStringLiteral("<"), QStringLiteral("删除一个方案"));
    SpeedButton3 = speedButton(this, QStringLiteral(">>"), QStringLiteral("选择全部方案"));
    SpeedButton4 = speedButton(this, QStringLiteral("<<"), QStringLiteral("删除全部方案"));
    Button1 = new QPushButton(QStringLiteral("确 定"), this);
    Button2 = new QPushButton(QStringLiteral("取 消"), this);

    auto *period = new QHBoxLayout;
    period->addWidget(labPeriod);
    period->addWidget(cbboxPeriod, 1);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    for (QToolButton *b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4})
        middle->addWidget(b);
    middle->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addWidget(lboxNo, 1);
    lists->addLayout(middle);
    lists->addWidget(lboxYes, 1);
    auto *main = new QVBoxLayout(this);
    main->addLayout(period);
    main->addLayout(lists);
    main->addLayout(OkCancelRow(this, Button1, Button2, false, labNote));

    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmCsSetup::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmCsSetup::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TfrmCsSetup::SpeedButton3Click);
    connect(SpeedButton4, &QToolButton::clicked, this, &TfrmCsSetup::SpeedButton4Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmCsSetup::Button1Click);
}

void TfrmCsSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Works by the Mode set before the dialog is shown; with another value than "1" neither list is
// filled here. It runs at every show, which is why ListStores empties the left list first.
void TfrmCsSetup::FormShow()
{
    if (Mode != QLatin1String("1"))
        return;
    labPeriod->hide();
    cbboxPeriod->hide();
    ListStores();
}

void TfrmCsSetup::MoveSelectedItems(QListWidget *from, QListWidget *to)
{
    const QList<QListWidgetItem *> chosen = from->selectedItems();
    for (const QListWidgetItem *item : chosen)
        if (to->findItems(item->text(), Qt::MatchExactly).isEmpty())
            to->addItem(item->text());
    // A second pass, because the texts have to be copied before their items are deleted. takeItem
    // hands the item over, so it is deleted here, and its row is asked anew since each removal
    // shifts the rows below it.
    for (QListWidgetItem *item : chosen)
        delete from->takeItem(from->row(item));
}

void TfrmCsSetup::MoveAllItems(QListWidget *from, QListWidget *to)
{
    for (int i = 0; i < from->count(); ++i)
        to->addItem(from->item(i)->text());
    from->clear();
}

void TfrmCsSetup::SpeedButton1Click()
{
    MoveSelectedItems(lboxNo, lboxYes);
}
void TfrmCsSetup::SpeedButton2Click()
{
    MoveSelectedItems(lboxYes, lboxNo);
}
void TfrmCsSetup::SpeedButton3Click()
{
    MoveAllItems(lboxNo, lboxYes);
}
void TfrmCsSetup::SpeedButton4Click()
{
    MoveAllItems(lboxYes, lboxNo);
}

// The store rooms are read before the first line is added, so a failed read shows the message and
// leaves the left list empty.
void TfrmCsSetup::ListStores()
{
    lboxNo->clear();
    try {
        for (const TLsdRecord &r : ReadStoreRooms(g_sCompanyCode, MainConnection()))
            lboxNo->addItem(r.Ckbm + kGap + r.Ckmc);
    } catch (const mv::DbError &e) {
        mv::showError(DatabaseFailureReason(e), QStringLiteral("错误"), this);
    }
}

void TfrmCsSetup::TakeChosenStores()
{
    if (lboxYes->count() == 0)
        return;
    // Read first, so a failed read leaves the list as it was.
    QList<TLsdRecord> chosen;
    for (int i = 0; i < lboxYes->count(); ++i) {
        const QString line = lboxYes->item(i)->text();
        // The line "02  东店" gives the code "02"; a line without the gap is taken whole as the
        // code.
        const int gap = int(line.indexOf(kGap));
        const QString code = gap < 0 ? line : line.left(gap);
        TLsdRecord r;
        // A store room deleted meanwhile adds nothing.
        if (ReadStoreRoom(code, r, MainConnection()))
            chosen.append(r);
    }
    m_stores.Clear();
    for (const TLsdRecord &r : chosen)
        *m_stores.AddLsdRecord() = r;
}

// OkCancelRow was told not to connect OK to accept, because this step can fail: after a database
// error the dialog stays open with the chosen lines still in place, and the user can try again or
// cancel.
void TfrmCsSetup::Button1Click()
{
    if (Mode == QLatin1String("1")) {
        try {
            TakeChosenStores();
        } catch (const mv::DbError &e) {
            mv::showError(DatabaseFailureReason(e), QStringLiteral("错误"), this);
            return;
        }
    }
    accept();
}
