/*
 * Shows the invoices and the in-store bills of one supplier and department in two lists and ticks
 * off those whose sums agree. The two boxes set SupplierPrefix and DepartmentPrefix, from which
 * LoadTickoffLists fills both lists; each list item carries the stamp of its row. The tick-off
 * button checks the sums, asks for confirmation, passes numbers and stamps to the delete and then
 * loads the lists again. The marks live only in the list items, so any reload clears them.
 */
#include "frm_HalfwayAndTempEstimateTickoff.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_MDIMain.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UserMessages.h"
#include "fun_ShortcutKeys.h"
#include "fun_Tickoff.h"
#include "var_GlobeUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

// Becomes null by itself when the window is deleted on closing, so OpenTickoffForm can tell
// whether one is still open.
QPointer<TfrmHalfwayAndTempEstimateTickoff> frmHalfwayAndTempEstimateTickoff;

namespace {

// One width for each column, in the order mark, date, number, amount, maker, remark. The same
// order is relied on by the column numbers 2 and 3 used for reading the ticked items.
const int kListWidths[] = {60, 60, 60, 60, 60, 100};

QTreeWidget *makeList(QWidget *parent, const char *name)
{
    auto *list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels({QStringLiteral("勾兑"), QStringLiteral("单据日期"), QStringLiteral("单据号"), QStringLiteral("购进金额"),
                           QStringLiteral("制单人"), QStringLiteral("备注")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSortingEnabled(false);
    for (int i = 0; i < 6; ++i) {
        list->setColumnWidth(i, kListWidths[i]);
        list->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    return list;
}

void fillList(QTreeWidget *list, const QList<stats::TTickoffDocument> &docs)
{
    list->clear();
    for (const stats::TTickoffDocument &d : docs) {
        auto *item = new QTreeWidgetItem(list, {QString(), d.date, d.number, d.amount, d.maker, d.remark});
        // A tree item shows a check box only once it has a check state, so setting it to unchecked
        // is what makes the box appear.
        item->setCheckState(0, Qt::Unchecked);
        // The row as listed, which the tick-off hands back.
        item->setData(0, Qt::UserRole, d.stamp);
    }
    // A date, bill number or amount cut short cannot be told from its neighbours: a column
    // grows to what it holds.
    for (int i = 1; i < 5; ++i) {
        // The starting width is the lower limit: contents of 84 pixels widen a column of 60 to 84,
        // contents of 42 leave it at 60. The mark and remark columns keep their width.
        list->resizeColumnToContents(i);
        list->setColumnWidth(i, std::max(kListWidths[i], list->columnWidth(i)));
    }
}

// The column texts of the ticked items.
QStringList ticked(QTreeWidget *list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->checkState(0) == Qt::Checked)
            texts.append(list->topLevelItem(i)->text(column));
    return texts;
}

// The ticked items as listed: number and stamp.
QList<stats::TTickoffDocument> tickedDocuments(QTreeWidget *list)
{
    QList<stats::TTickoffDocument> documents;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->checkState(0) != Qt::Checked)
            continue;
        stats::TTickoffDocument d;
        // Number and stamp are all that DeleteTickedDocuments reads, so the other fields stay
        // empty.
        d.number = item->text(2);
        d.stamp = item->data(0, Qt::UserRole).toByteArray();
        documents.append(d);
    }
    return documents;
}

// The items "code name" into the list; the first is chosen and its code returned.
QString fillChoices(QComboBox *box, const QStringList &items)
{
    // Filling the box selects its first item. The blocker keeps that from being signalled as a
    // user's choice; the caller takes the returned code instead.
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    return items.isEmpty() ? QString() : ExtractField(items.first(), QLatin1Char(' '), 1);
}

} // namespace

TfrmHalfwayAndTempEstimateTickoff::TfrmHalfwayAndTempEstimateTickoff(QWidget *parent) : TWorkWindow(parent)
{
    // Closing deletes the window, so the next opening builds a new one with fresh choices and
    // lists.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmHalfwayAndTempEstimateTickoff"));
    setWindowTitle(QStringLiteral("在途暂估勾兑"));
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *top = new QHBoxLayout;
    cbbGys = new QComboBox(this);
    cbbBm = new QComboBox(this);
    top->addWidget(new QLabel(QStringLiteral("供应商："), this));
    top->addWidget(cbbGys, 1);
    top->addWidget(new QLabel(QStringLiteral("部门："), this));
    top->addWidget(cbbBm, 1);
    left->addLayout(top);
    auto *split = new QSplitter(Qt::Vertical, this);
    auto *upper = new QWidget(split);
    auto *ul = new QVBoxLayout(upper);
    ul->setContentsMargins(0, 0, 0, 0);
    ul->addWidget(new QLabel(QStringLiteral("进货发票"), upper));
    fpgrid = makeList(upper, "fpgrid");
    ul->addWidget(fpgrid);
    auto *lower = new QWidget(split);
    auto *ll = new QVBoxLayout(lower);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(new QLabel(QStringLiteral("入库单"), lower));
    rkdGrid = makeList(lower, "rkdGrid");
    ll->addWidget(rkdGrid);
    left->addWidget(split, 1);
    layout->addLayout(left, 1);
    auto *right = new QVBoxLayout;
    btnTickoff = new QPushButton(QStringLiteral("勾兑"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnExit = new QPushButton(QStringLiteral("退出"), this);
    right->addWidget(btnTickoff);
    right->addWidget(btnCancel);
    right->addStretch();
    right->addWidget(btnExit);
    layout->addLayout(right);

    // Both prefixes are set before the lists are loaded, and the boxes are connected further down,
    // so the opening loads the lists once and not once for each box.
    DepartmentPrefix = fillChoices(cbbBm, stats::TickoffDepartments(MainConnection(), g_sCurPeriod));
    SupplierPrefix = fillChoices(cbbGys, stats::TickoffSuppliers(MainConnection(), g_sCurPeriod));
    LoadTickoffLists();
    // A window of a fixed size (a minimise button only): the two lists share its height.
    ensurePolished();
    // The larger value counts in each direction: a hint of 600 by 350 gives 600 by 390.
    setFixedSize(QSize(559, 390).expandedTo(minimumSizeHint()));
    // Centres the window in the client area: a width of 559 in 1000 gives (1000 - 559) / 2 = 220.
    // The limit of 0 keeps the upper left corner visible when the area is smaller than the window.
    move(std::max(0, (g_iClientWidth - width()) / 2), std::max(0, (g_iClientHeight - height()) / 2));
    // The right code is looked up by the window title, so the title has to be set before this.
    // FormClose uses the title again and would log another code if it had changed.
    LogFunctionEnter(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));

    connect(cbbGys, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            return;
        // The prefix is stored before the reload, because LoadTickoffLists reads the two members
        // and takes no arguments. Loading can throw mv::DbError, hence the guarded call.
        SupplierPrefix = ExtractField(t, QLatin1Char(' '), 1);
        GuardedCall([this] { LoadTickoffLists(); }, this);
    });
    connect(cbbBm, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (t.isEmpty())
            return;
        DepartmentPrefix = ExtractField(t, QLatin1Char(' '), 1);
        GuardedCall([this] { LoadTickoffLists(); }, this);
    });
    connect(fpgrid, &QTreeWidget::itemDoubleClicked, this, [this] { fpgridDblClick(fpgrid); });
    connect(rkdGrid, &QTreeWidget::itemDoubleClicked, this, [this] { fpgridDblClick(rkdGrid); });
    connect(btnTickoff, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnTickoffClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
    connect(btnExit, &QPushButton::clicked, this, [this] { close(); });
    // A work window has no default button of its own: Enter ticks off (or clicks the focused
    // button) and Esc clears the marks, except inside a dropped-down list.
    SetKeyHandler(DefaultAndCancelKeys(this, btnTickoff, btnCancel));
}

// Loads both lists with the same two prefixes, so they always show the same supplier and
// department. Marks set before are lost.
void TfrmHalfwayAndTempEstimateTickoff::LoadTickoffLists()
{
    fillList(fpgrid, stats::LoadTickoffDocuments(MainConnection(), true, DepartmentPrefix, SupplierPrefix));
    fillList(rkdGrid, stats::LoadTickoffDocuments(MainConnection(), false, DepartmentPrefix, SupplierPrefix));
}

// Serves both lists: a double click anywhere in a row turns its mark over, so the small check box
// need not be hit.
void TfrmHalfwayAndTempEstimateTickoff::fpgridDblClick(QTreeWidget *list)
{
    QTreeWidgetItem *item = list->currentItem();
    if (!item)
        return;
    item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void TfrmHalfwayAndTempEstimateTickoff::btnCancelClick()
{
    // Clears the marks in both lists without loading anything, so the rows and their stamps stay
    // as listed.
    for (QTreeWidget *list : {fpgrid, rkdGrid})
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
}

void TfrmHalfwayAndTempEstimateTickoff::btnTickoffClick()
{
    // Column 3 is the amount as shown. It was formatted with the decimals of DecimalKind::Amount,
    // and the sums are compared with the same number of decimals.
    const stats::TTickoffVerdict v = stats::CheckTickedSums(ticked(fpgrid, 3), ticked(rkdGrid, 3), DecimalsOf(DecimalKind::Amount));
    switch (v.check) {
    case stats::TTickoffCheck::NothingTicked: mv::showInfo(v.message, QStringLiteral("提示")); return;
    case stats::TTickoffCheck::SumsDiffer: mv::showWarning(v.message, QStringLiteral("提示")); return;
    case stats::TTickoffCheck::SumsAgree: break;
    }
    // Agreeing sums alone delete nothing; the question in the verdict has to be confirmed first.
    if (mv::messageBox(v.message, QStringLiteral("提示"), mv::MB_OKCANCEL, mv::MB_ICONQUESTION) != mv::IDOK)
        return;
    // The stamps date from the loading of the lists, so a change made while the user was ticking
    // or answering the question is noticed here.
    const TServiceResult r = stats::DeleteTickedDocuments(MainConnection(), g_sCurPeriod, tickedDocuments(fpgrid),
                                                          tickedDocuments(rkdGrid));
    // A refusal falls through to the reload after its message. On another failure the lists and
    // marks stay, so the user can try again without ticking anew.
    if (!r.ok()) {
        mv::showWarning(r.message, QStringLiteral("提示"));
        // Another desktop's change: the lists show what is stored now.
        if (r.status != TServiceResult::Refused)
            return;
    }
    LoadTickoffLists();
}

void TfrmHalfwayAndTempEstimateTickoff::FormClose()
{
    LogFunctionExit(MainConnection(), GetRightCodeByName(MainConnection(), windowTitle()));
}

void OpenTickoffForm(const QString &rightCode)
{
    if (!CheckRight(rightCode))
        return;
    // An open window is reused with its choices and marks; a new one is built only when none
    // exists.
    if (!frmHalfwayAndTempEstimateTickoff)
        frmHalfwayAndTempEstimateTickoff = new TfrmHalfwayAndTempEstimateTickoff(nullptr);
    ShowWorkWindow(frmHalfwayAndTempEstimateTickoff);
}
