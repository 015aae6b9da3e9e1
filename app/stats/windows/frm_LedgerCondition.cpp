/*
 * Lets the user choose the periods and the archive nodes a ledger is built for, and gives the
 * choice back as texts. The constructor presets the current period and loads the top of the
 * archive tree; deeper levels are loaded when a node is clicked or expanded. A search through
 * TfrmArchiveLookup yields a list of codes, and two buttons step through it by moving the tree's
 * selection. What counts as chosen is that selection, read by SelectedTexts, not the current item.
 * OK closes the dialog only when the derived class's Validate agrees.
 */
#include "frm_LedgerCondition.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_TreeHelpUnit.h"
#include "fun_ErrorDisplay.h"
#include "fun_LedgerBase.h"
#include "fun_PublicUnit.h"
#include "fun_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

TfrmArchiveLookup::TfrmArchiveLookup(const QString &caption, const QStringList &captions, const QStringList &columns, QWidget *parent)
    : QDialog(parent), m_columns(columns)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *box = new QGroupBox(QStringLiteral("条件"), this);
    auto *grid = new QGridLayout(box);
    // checks, edits and m_columns belong together by index: Criteria pairs tick i with text i and
    // column i, so columns needs at least as many entries as captions.
    for (int i = 0; i < captions.size(); ++i) {
        checks.append(new QCheckBox(captions[i], box));
        edits.append(new QLineEdit(box));
        grid->addWidget(checks[i], i, 0);
        grid->addWidget(edits[i], i, 1);
    }
    layout->addWidget(box);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("确定"), this);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QList<QPair<QString, QString>> TfrmArchiveLookup::Criteria() const
{
    QList<QPair<QString, QString>> list;
    for (int i = 0; i < checks.size(); ++i)
        if (checks[i]->isChecked())
            list.append({m_columns[i], edits[i]->text()});
    return list;
}

TfrmLedgerCondition::TfrmLedgerCondition(const QString &caption, const TLedgerTreeKind &kind, QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    auto *range = new QGroupBox(QStringLiteral("日期范围"), this);
    auto *rg = new QGridLayout(range);
    auto spin = [&](int max) {
        auto *s = new QSpinBox(range);
        s->setRange(0, max);
        return s;
    };
    sedtBeginYear = spin(2099);
    sedtBeginMonth = spin(12);
    sedtEndYear = spin(2099);
    sedtEndMonth = spin(12);
    rg->addWidget(new QLabel(QStringLiteral("开 始 期："), range), 0, 0);
    rg->addWidget(sedtBeginYear, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("年"), range), 0, 2);
    rg->addWidget(sedtBeginMonth, 0, 3);
    rg->addWidget(new QLabel(QStringLiteral("期"), range), 0, 4);
    rg->addWidget(new QLabel(QStringLiteral("结 束 期："), range), 1, 0);
    rg->addWidget(sedtEndYear, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("年"), range), 1, 2);
    rg->addWidget(sedtEndMonth, 1, 3);
    rg->addWidget(new QLabel(QStringLiteral("期"), range), 1, 4);
    layout->addWidget(range);
    // Added while still empty to hold the place between the periods and the tree; a derived
    // constructor runs after this one and fills it.
    ExtraLayout = new QVBoxLayout;
    layout->addLayout(ExtraLayout);

    auto *treeBox = new QGroupBox(kind.treeKind == 0 ? QStringLiteral("材料列表") : QStringLiteral("供应商列表"), this);
    auto *tl = new QHBoxLayout(treeBox);
    tnt = new TTreeNT(treeBox);
    tnt->setObjectName(QStringLiteral("tnt"));
    tnt->setSelectionMode(kind.multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    tnt->setMinimumHeight(260);
    tl->addWidget(tnt, 1);
    auto *side = new QVBoxLayout;
    btnLookup = new QPushButton(QStringLiteral("定位"), treeBox);
    btnPrevious = new QPushButton(QStringLiteral("向前"), treeBox);
    btnNext = new QPushButton(QStringLiteral("向后"), treeBox);
    side->addWidget(btnLookup);
    side->addWidget(btnPrevious);
    side->addWidget(btnNext);
    side->addStretch();
    tl->addLayout(side);
    layout->addWidget(treeBox, 1);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton(kind.treeKind == 0 ? QStringLiteral("确定") : QStringLiteral("确  定"), this);
    btnCancel = new QPushButton(kind.treeKind == 0 ? QStringLiteral("取消") : QStringLiteral("取  消"), this);
    // Enter in the periods or the store fields means 确定; left to itself the dialog would
    // make 定位, the first button it meets, the default and open the search instead.
    btnOk->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The period is six characters, the year and then a two-digit month: "202612" gives 2026 and
    // 12. Text that is no number becomes 0 through toInt, which the spin edits accept.
    const int year = g_sCurPeriod.left(4).toInt(), month = g_sCurPeriod.mid(4, 2).toInt();
    sedtBeginYear->setValue(year);
    sedtEndYear->setValue(year);
    sedtBeginMonth->setValue(month);
    sedtEndMonth->setValue(month);

    LoadArchiveTreeTop(tnt, kind.treeKind);
    // The root is selected at once, so OK finds a node even if the user never touches the tree.
    // The signals are connected further down, so expanding the root here does not call
    // tntExpanding.
    if (QTreeWidgetItem *root = tnt->topLevelItem(0)) {
        tnt->setCurrentItem(root);
        root->setSelected(true);
        root->setExpanded(true);
    }
    connect(tnt, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *n) { GuardedCall([&] { tntExpanding(n); }, this); });
    tnt->OnClick = [this](QObject *) { GuardedCall([&] { tntClick(); }, this); };
    connect(btnLookup, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnLookupClick(); }, this); });
    connect(btnPrevious, &QPushButton::clicked, this, [this] { btnPreviousClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { GuardedCall([this] { btnOkClick(); }, this); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Both parts are padded to a fixed width, 2026 and 3 giving "202603", so comparing two periods as
// strings gives their order in time; CheckPeriodsAndNode depends on that.
QString TfrmLedgerCondition::FirstPeriod() const
{
    return PadWithZeros(4, QString::number(sedtBeginYear->value())) + PadWithZeros(2, QString::number(sedtBeginMonth->value()));
}

QString TfrmLedgerCondition::LastPeriod() const
{
    return PadWithZeros(4, QString::number(sedtEndYear->value())) + PadWithZeros(2, QString::number(sedtEndMonth->value()));
}

void TfrmLedgerCondition::SetPeriods(const QString &first, const QString &last)
{
    // A range that held no period keeps the current period in the spin edits.
    if (first.size() != 6 || last.size() != 6)
        return;
    sedtBeginYear->setValue(first.left(4).toInt());
    sedtBeginMonth->setValue(first.mid(4, 2).toInt());
    sedtEndYear->setValue(last.left(4).toInt());
    sedtEndMonth->setValue(last.mid(4, 2).toInt());
}

QStringList TfrmLedgerCondition::SelectedTexts() const
{
    QStringList texts;
    for (QTreeWidgetItemIterator it(tnt); *it; ++it)
        if ((*it)->isSelected())
            texts.append((*it)->text(0));
    return texts;
}

void TfrmLedgerCondition::tntExpanding(QTreeWidgetItem *node)
{
    LoadArchiveTreeChildren(m_kind.treeKind, node);
}

// A click loads the children without waiting for the node to be expanded. Click and expansion can
// therefore hand the same node to LoadArchiveTreeChildren more than once.
void TfrmLedgerCondition::tntClick()
{
    if (QTreeWidgetItem *n = tnt->currentItem())
        LoadArchiveTreeChildren(m_kind.treeKind, n);
}

// FoundCodes and FoundIndex change only when a search brings back at least one code. After a
// cancelled, failed or empty search 向前 and 向后 still step through the previous result.
void TfrmLedgerCondition::btnLookupClick()
{
    TfrmArchiveLookup lookup(m_kind.lookupCaption, m_kind.lookupCaptions, m_kind.lookupColumns, this);
    if (mv::execDialog(&lookup) != QDialog::Accepted)
        return;
    QStringList codes;
    try {
        codes = stats::SearchArchiveCodes(MainConnection(), g_sCurPeriod, m_kind.archive, m_kind.codeColumn, lookup.Criteria());
    } catch (const mv::DbError &) {
        return; // a failed search changes nothing
    }
    if (codes.isEmpty())
        return;
    FoundCodes = codes;
    locate(0);
}

// index must lie within FoundCodes, which the callers make sure of. The old selection is cleared
// first because a tree with multiple selection could otherwise keep earlier hits, and
// SelectedTexts would return them too. The node that is current after LocateTreeNodeByCode is then
// selected explicitly, since current item and selection are separate things in the tree.
void TfrmLedgerCondition::locate(int index)
{
    FoundIndex = index;
    tnt->clearSelection();
    LocateTreeNodeByCode(tnt, FoundCodes[index]);
    if (QTreeWidgetItem *n = tnt->currentItem())
        n->setSelected(true);
}

void TfrmLedgerCondition::btnPreviousClick()
{
    if (FoundIndex > 0)
        locate(FoundIndex - 1);
}

// With three codes the index goes 0, 1, 2 and then stays. Before the first successful search
// FoundIndex is -1 and the click does nothing.
void TfrmLedgerCondition::btnNextClick()
{
    if (FoundIndex >= 0 && FoundIndex + 1 < FoundCodes.size())
        locate(FoundIndex + 1);
}

void TfrmLedgerCondition::btnOkClick()
{
    if (Validate())
        accept();
}

// The first check that fails shows its message and ends the call; the database is asked last, when
// the selection and the order of the periods are already in order. noNodeIsWarning also chooses
// the kind of box for an unknown range, while reversed periods are reported as plain information
// either way.
bool TfrmLedgerCondition::CheckPeriodsAndNode(const QString &noNodeMessage, bool noNodeIsWarning)
{
    if (SelectedTexts().isEmpty()) {
        noNodeIsWarning ? mv::showWarning(noNodeMessage, QStringLiteral("提示")) : mv::showInfo(noNodeMessage, QStringLiteral("提示"));
        return false;
    }
    // Equal periods pass, so a single period is a valid range; "202512" to "202601" passes as
    // well.
    if (FirstPeriod() > LastPeriod()) {
        mv::showInfo(QStringLiteral("开始期不能大于结束期"), QStringLiteral("提示"));
        return false;
    }
    if (!IsPeriodRangeKnown(MainConnection(), FirstPeriod(), LastPeriod())) {
        noNodeIsWarning ? mv::showWarning(QStringLiteral("查询期间超出范围"), QStringLiteral("提示"))
                        : mv::showInfo(QStringLiteral("查询期间超出范围"), QStringLiteral("提示"));
        return false;
    }
    return true;
}
