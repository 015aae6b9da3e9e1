/*
 * Lists the periods before a cutoff date with check boxes and clears the ticked ones through
 * ClearOldPeriods. Ticks always form an unbroken block from the top row, kept so by lvItemTicked.
 * The list is read again whenever the window becomes active and after each run, which drops the
 * ticks. While code changes the rows, m_adjusting is set so that itemChanged is not taken for a
 * click by the user.
 */
#include "frm_ClearOldData.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "fun_ClearOldData.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmClearOldData::TfrmClearOldData(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("清除数据"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(QStringLiteral("注意事项：\n\n    1. 本模块只能清除半年前的数据.\n\n"
                                       "    2. 本操作为不可逆操作,请务必先备份好数据库."));
    Memo1->setFixedHeight(100);
    Memo1->viewport()->setAutoFillBackground(false);

    lv = new QTreeWidget(this);
    lv->setRootIsDecorated(false);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->setHeaderLabels({QStringLiteral("期号"), QStringLiteral("起始日期"), QStringLiteral("结束日期")});
    lv->setColumnWidth(0, 80);
    lv->setColumnWidth(1, 120);
    lv->setColumnWidth(2, 120);
    lv->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    lv->headerItem()->setTextAlignment(2, Qt::AlignCenter);

    pb = new QProgressBar(this);
    pb->setRange(0, 0);
    pb->setValue(0);
    // A range of 0 to 0 makes QProgressBar show its busy animation; a maximum of 1 gives an empty
    // bar instead.
    pb->setMaximum(1);
    Label1 = new QLabel(this);
    Button1 = new QPushButton(QStringLiteral("开始"), this);
    Button2 = new QPushButton(QStringLiteral("退出"), this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(lv);
    layout->addWidget(pb);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    // A fixed dialog border: the window keeps the size of its contents.
    lv->setFixedSize(340, 180);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(Button1, &QPushButton::clicked, this, [this] { GuardedCall([this] { Button1Click(); }, this); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The signal also fires for text and alignment changes and for changes made by code, so only
    // column 0, which holds the check box, counts, and only while m_adjusting is false.
    connect(lv, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int column) {
        if (column == 0 && !m_adjusting)
            lvItemTicked(lv->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
}

TfrmClearOldData::~TfrmClearOldData() = default;

// The base class handles the event first and its answer is returned unchanged. Activation comes
// each time the window regains the focus, for example after a message box closes, so FormActivate
// must bear being repeated.
bool TfrmClearOldData::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        GuardedCall([this] { FormActivate(); }, this);
    return handled;
}

void TfrmClearOldData::FormActivate()
{
    ListOldPeriods();
}

void TfrmClearOldData::ListOldPeriods()
{
    // The "::" is needed because the member function of the same name hides the free one. The
    // periods are fetched before the list is emptied, so an exception from the query leaves the
    // old rows standing.
    const QList<TOldPeriod> periods = ::ListOldPeriods(ClearCutoffDate(GetCurrentDateTime(MainConnection()).date()), MainConnection());
    m_adjusting = true;
    lv->clear();
    for (const TOldPeriod &p : periods) {
        auto *item = new QTreeWidgetItem(lv, {p.period, ClearListDate(p.start), ClearListDate(p.end)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(1, Qt::AlignCenter);
        item->setTextAlignment(2, Qt::AlignCenter);
    }
    m_adjusting = false;
}

// Ticking a row ticks all rows above it, and clearing one clears all rows below. With four rows,
// ticking index 2 ticks 0, 1 and 2; clearing index 1 then clears 2 as well and leaves only 0. The
// rule goes by row position, so it relies on the order in which the service returns the periods.
void TfrmClearOldData::lvItemTicked(int k, bool ticked)
{
    // indexOfTopLevelItem gives -1 for an item that is not in the list's top level.
    if (k < 0)
        return;
    lv->setCurrentItem(lv->topLevelItem(k));
    // Without the flag each setCheckState below would call this method again through itemChanged.
    m_adjusting = true;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        if (ticked && i <= k)
            lv->topLevelItem(i)->setCheckState(0, Qt::Checked);
        else if (!ticked && i > k)
            lv->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    }
    m_adjusting = false;
}

// Returns the period codes from top to bottom, as ListOldPeriods wrote them into column 0; an
// empty list means that nothing is ticked.
QStringList TfrmClearOldData::TickedPeriods() const
{
    QStringList periods;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->checkState(0) == Qt::Checked)
            periods.append(lv->topLevelItem(i)->text(0));
    return periods;
}

void TfrmClearOldData::Button1Click()
{
    m_tableNames = GetTableNames(MainConnection());
    const QStringList periods = TickedPeriods();
    pb->setMinimum(0);
    pb->setValue(0);
    // One step for each table of each period: 2 periods and 30 tables make 60. At least 1, so that
    // an empty selection does not leave the range at 0 to 0; the bar is thus reset even when the
    // click ends in the message below.
    pb->setMaximum(std::max<qsizetype>(1, periods.size() * m_tableNames.size()));
    if (periods.isEmpty()) {
        mv::messageBox(QStringLiteral("没有需要清理的数据!"), QStringLiteral("信息"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
        return;
    }
    Button1->setEnabled(false);
    Button2->setEnabled(false);
    // The destructor enables the buttons on every way out of the method, the early return and an
    // exception included.
    struct Enable {
        TfrmClearOldData *f;
        ~Enable()
        {
            f->Button1->setEnabled(true);
            f->Button2->setEnabled(true);
        }
    } enable{this};
    // The cutoff is worked out again from the current date by the same formula as the list, not
    // remembered from when the list was filled.
    const TServiceResult r = ClearOldPeriods(MainConnection(), periods, ClearCutoffDate(GetCurrentDateTime(MainConnection()).date()),
                                             m_tableNames, [this](const QString &status) {
                                                 // Each report counts as one step, with or without a
                                                 // text; repaint draws the change at once instead of
                                                 // waiting for the event loop.
                                                 pb->setValue(pb->value() + 1);
                                                 if (!status.isEmpty()) {
                                                     Label1->setText(status);
                                                     Label1->repaint();
                                                 }
                                                 pb->repaint();
                                             });
    // The periods cleared before a failure are gone: the list shows what is left.
    ListOldPeriods();
    if (!r.ok()) {
        // The label still holds the last step's text, which would read as work in progress beside
        // the error.
        Label1->clear();
        ShowApplicationError(r.message, this);
        return;
    }
    Label1->setText(QStringLiteral("数据清理完毕!"));
}
