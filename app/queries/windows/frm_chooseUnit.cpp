/*
 * Lists a grid's columns with a check mark and an order number, and on request carries the list
 * back into the grid and from there into the registry. The list is filled from the grid when the
 * dialog is built and again at each show; moves rearrange only the list. Saving reads the grid and
 * not the list, so it has to come after ApplyToGrid. Captions link list, grid and registry, so the
 * order works out only while they differ from one another.
 */
#include "frm_chooseUnit.h"

#include "DBGridEh.h"
#include "MsgBox.h"
#include "Registry.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

TfrmChoose::TfrmChoose(TDBGridEh *Grid, const QString &OrderKey, const QString &VisibleKey, QWidget *parent)
    : QDialog(parent), FGrid(Grid), FOrderKey(OrderKey), FVisibleKey(VisibleKey)
{
    setWindowTitle(QStringLiteral("选择"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);

    auto *panel = new QFrame(this);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    Lv = new QTreeWidget(panel);
    Lv->setObjectName(QStringLiteral("Lv"));
    Lv->setColumnCount(2);
    Lv->setHeaderLabels({QStringLiteral("列名称"), QStringLiteral("顺序")});
    Lv->setColumnWidth(0, 120);
    // The list is wide enough for both columns beside its scroll bar: a long list of
    // columns must not hide the order numbers behind the bar.
    const int orderWidth = Lv->fontMetrics().horizontalAdvance(QStringLiteral("顺序")) + 24;
    Lv->setColumnWidth(1, orderWidth);
    Lv->setMinimumWidth(120 + orderWidth + Lv->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, Lv) + 2 * Lv->frameWidth() + 2);
    Lv->setRootIsDecorated(false);
    Lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnUp = new QPushButton(QStringLiteral("▲"), panel);
    btnDown = new QPushButton(QStringLiteral("▼"), panel);
    btnUp->setObjectName(QStringLiteral("btnUp"));
    btnDown->setObjectName(QStringLiteral("btnDown"));
    auto *strip = new QVBoxLayout;
    strip->addStretch();
    strip->addWidget(btnUp);
    strip->addWidget(btnDown);
    strip->addStretch();
    auto *panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(Lv);
    panelLayout->addLayout(strip);

    BtnSave = new QPushButton(QStringLiteral("保存"), this);
    BtnApply = new QPushButton(QStringLiteral("应用"), this);
    BtnCancel = new QPushButton(QStringLiteral("放弃"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnApply);
    buttons->addWidget(BtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    resize(260, 380);

    connect(btnUp, &QPushButton::clicked, this, [this] { btnUpClick(); });
    connect(btnDown, &QPushButton::clicked, this, [this] { btnDownClick(); });
    // Closing is done here and not in the handlers, so BtnApplyClick and BtnSaveClick can be
    // called without ending the dialog. After a failed save the dialog still closes once the
    // message is answered, and the grid keeps the applied layout.
    connect(BtnApply, &QPushButton::clicked, this, [this] {
        BtnApplyClick();
        accept();
    });
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        BtnSaveClick();
        accept();
    });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Filled here already, so the list can be used without showing the dialog.
    FormShow();
}

void TfrmChoose::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmChoose::FormShow()
{
    Lv->clear();
    if (!FGrid)
        return;
    for (int i = 0; i < FGrid->ColumnCount(); ++i) {
        const TColumnEh *col = FGrid->Column(i);
        // Without store positions the position column is no choice; its number stays
        // unused until a move renumbers the list.
        if (!g_bUsePosition && col->Title.Caption == QStringLiteral("仓位编码"))
            continue;
        // The number is the grid position counted from 1, with a skipped column counted in: when
        // the position column is the third of four, the list shows 1, 2 and 4.
        auto *item = new QTreeWidgetItem(Lv, {col->Title.Caption, QString::number(i + 1)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(0, col->Visible() ? Qt::Checked : Qt::Unchecked);
    }
}

void TfrmChoose::btnUpClick()
{
    MoveChooserItem(0);
}

void TfrmChoose::btnDownClick()
{
    MoveChooserItem(1);
}

int TfrmChoose::FindColumnByCaption(const QString &Caption) const
{
    return FindGridColumnByCaption(Caption, FGrid);
}

bool TfrmChoose::MoveChooserItem(int Direction)
{
    QTreeWidgetItem *current = Lv->currentItem();
    if (!current || !current->isSelected()) {
        Lv->setFocus();
        return false;
    }
    const int k = Lv->indexOfTopLevelItem(current);
    const int count = Lv->topLevelItemCount();
    const int target = Direction == 0 ? k - 1 : k + 1;
    if (target < 0 || target >= count)
        return false;
    // Taking the entry out shifts the later ones up by one, and target still fits: entry 1 moving
    // down is inserted at 2, behind the former entry 2 that now stands at 1.
    QTreeWidgetItem *item = Lv->takeTopLevelItem(k);
    Lv->insertTopLevelItem(target, item);
    Lv->setCurrentItem(item);
    item->setSelected(true);
    for (int i = 0; i < count; ++i)
        Lv->topLevelItem(i)->setText(1, QString::number(i + 1));
    Lv->setFocus();
    return true;
}

void TfrmChoose::ApplyToGrid()
{
    if (!FGrid)
        return;
    // Places are settled from the left. With grid A, B, C and list C, A, B, C is found at 2 and
    // moved to 0, after which A at 1 and B at 2 already stand right. The index is looked up afresh
    // each turn because earlier moves shift the columns. A column left out of the list keeps its
    // visibility and ends up behind the listed ones.
    for (int j = 0; j < Lv->topLevelItemCount(); ++j) {
        const QTreeWidgetItem *item = Lv->topLevelItem(j);
        const int index = FindColumnByCaption(item->text(0));
        FGrid->Column(index)->SetVisible(item->checkState(0) == Qt::Checked);
        FGrid->MoveColumn(index, j);
    }
}

void TfrmChoose::BtnApplyClick()
{
    ApplyToGrid();
}

void TfrmChoose::BtnSaveClick()
{
    ApplyToGrid();
    QString why;
    if (!SaveColumnLayout(&why))
        mv::messageBox(QStringLiteral("保存显示顺序出错！") + (why.isEmpty() ? QString() : QLatin1Char('\n') + why), QStringLiteral("错误"),
                       mv::MB_OK, mv::MB_ICONERROR, this);
}

bool TfrmChoose::SaveColumnLayout(QString *why)
{
    if (!FGrid)
        return false;
    // The order is stored counted from 0, unlike the numbers in the list, and visibility as 1 or
    // 0. A column the list leaves out is written too.
    QList<mv::Registry::NamedValue> order, visible;
    for (int i = 0; i < FGrid->ColumnCount(); ++i) {
        order.append({FGrid->Column(i)->Title.Caption, QString(), i});
        visible.append({FGrid->Column(i)->Title.Caption, QString(), FGrid->Column(i)->Visible() ? 1 : 0});
    }
    mv::Registry reg;
    // The chain stops at the first failure: without a written order no visibility is written,
    // while an order already written stays when visibility fails.
    const bool kept = reg.openKey(ProgramRegistryKey(FOrderKey), true) && reg.writeValues(order)
                      && reg.openKey(ProgramRegistryKey(FVisibleKey), true) && reg.writeValues(visible);
    if (!kept)
        *why = reg.failure();
    return kept;
}

void ShowColumnChooser(TDBGridEh *Grid, const QString &OrderKey, const QString &VisibleKey, QWidget *parent)
{
    auto chooser = std::make_unique<TfrmChoose>(Grid, OrderKey, VisibleKey, parent);
    mv::execDialog(chooser.get());
}
