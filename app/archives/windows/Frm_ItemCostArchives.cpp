/*
 * Fits the shared coded-tree window to item-cost records: it supplies the words and three edit
 * fields, and the base class calls the overrides while it runs the tree, the buttons and the keys.
 * The fields are filled from a TItemCost read on the POSelect query, whereas saving, deleting and
 * rebuilding go through ItemCostService on the main connection. The record and these service calls
 * take Period, which the base constructor sets.
 */
#include "Frm_ItemCostArchives.h"

#include "Cls_ItemCostArchives.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ItemCostService.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_TreeArchiveService.h"
#include "dmd_DataModule.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<TfrmItemCostArchives> frmItemCostArchives;

namespace {

// Returned by value because the base constructor needs the words while it builds the menu and the
// root, before any member here exists.
TCodedTreeForm::Texts itemCostTexts()
{
    TCodedTreeForm::Texts t;
    t.rootCaption = QStringLiteral("所有项目成本");
    // A parameter key, not shown text: ReadScheme looks up the level scheme under it.
    t.schemeParam = QStringLiteral("XMCBJB");
    t.schemeMissing = QStringLiteral("项目成本级别长度未定义！");
    t.typedBadLevel = QStringLiteral("输入项目成本的编码不符合编码级别定义！");
    t.lastLevel = QStringLiteral("已到项目成本级别定义最末级！\r\n不能增加下一级项目成本！");
    t.childUsedUp = QStringLiteral("下一级项目成本编码已用完！");
    t.siblingUsedUp = QStringLiteral("下一级项目成本编码已用完！");
    t.deleteQuestion = QStringLiteral("将删除选定的项目成本！");
    t.selectFirst = QStringLiteral("请先选择一个项目成本！");
    t.siblingMenu = QStringLiteral("增加同级别项目成本");
    t.childMenu = QStringLiteral("增加次级别项目成本");
    t.deleteMenu = QStringLiteral("删除项目成本");
    return t;
}

} // namespace

// Panel1 and trvArchive already exist when this body runs, as the base constructor builds them.
// The false leaves out the import button.
TfrmItemCostArchives::TfrmItemCostArchives(QWidget *parent)
    : TCodedTreeForm(QStringLiteral("项目管理档案"), itemCostTexts(), OnSelect, false, parent)
{
    setObjectName(QStringLiteral("frmItemCostArchives"));
    trvArchive->setObjectName(QStringLiteral("trvItemCost"));
    edtXmbm = new QLineEdit(Panel1);
    edtXmbm->setObjectName(QStringLiteral("edtXmbm"));
    // QLineEdit also cuts text set by code to this length, so a limit below the stored width would
    // shorten a value when it is shown.
    edtXmbm->setMaxLength(12);
    edtXmmc = new QLineEdit(Panel1);
    edtXmmc->setObjectName(QStringLiteral("edtXmmc"));
    edtXmmc->setMaxLength(60);
    edtBz = new QLineEdit(Panel1);
    edtBz->setObjectName(QStringLiteral("edtBz"));
    edtBz->setMaxLength(200);
    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(12);
    fields->addRow(QStringLiteral("项目编码："), edtXmbm);
    fields->addRow(QStringLiteral("项目名称："), edtXmmc);
    fields->addRow(QStringLiteral("备    注："), edtBz);
    edtXmbm->setMinimumWidth(160);
    edtXmmc->setMinimumWidth(360);
    edtBz->setMinimumWidth(360);
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addLayout(fields);
    layout->addStretch();
    ClearFields();
}

// The caller owns the new record, but all records made here share the one POSelect query.
std::unique_ptr<TTreeDocuments> TfrmItemCostArchives::NewRecord()
{
    return std::make_unique<TItemCost>(&CreatePOSDM()->POSelect, Period);
}

QWidget *TfrmItemCostArchives::AfterCodeEdit() const
{
    return edtXmmc;
}

void TfrmItemCostArchives::ClearFields()
{
    edtXmbm->clear();
    edtXmmc->clear();
    edtBz->clear();
}

// An empty code or a code without a row leaves the fields as they are; the base clears them before
// it calls this, so they then stay empty.
void TfrmItemCostArchives::ShowCode(const QString &code)
{
    if (code.isEmpty())
        return;
    TItemCost record(&CreatePOSDM()->POSelect, Period);
    record.f_xmbm = code;
    if (!record.LoadRecord())
        return;
    edtXmbm->setText(record.f_xmbm);
    edtXmmc->setText(record.f_xmmc);
    edtBz->setText(record.f_bz);
}

// The status of the result matters to SaveArchive: a refusal puts the focus back on the code edit,
// a failure only shows its message.
TServiceResult TfrmItemCostArchives::SaveFields(const QString &code)
{
    TItemCostInfo info;
    info.f_xmbm = code;
    info.f_xmmc = edtXmmc->text().trimmed();
    info.f_bz = edtBz->text().trimmed();
    return ItemCostService::Save(MainConnection(), Period, info);
}

QString TfrmItemCostArchives::DeleteRefusal(const QString &code)
{
    return ItemCostService::DeleteRefusal(MainConnection(), Period, code);
}

TServiceResult TfrmItemCostArchives::DeleteCode(const QString &code)
{
    return ItemCostService::Delete(MainConnection(), Period, code);
}

bool TfrmItemCostArchives::RebuildLevels()
{
    return ItemCostService::RebuildLevels(MainConnection(), Period);
}

void TfrmItemCostArchives::PrintBranch(const QString &code, int mode)
{
    TDataSet *q = CreatePOSDM()->POSUpdate;
    // The three columns must stay in the order of the headings given to PrintQuery, so f_bz, the
    // third, prints under the third heading. The query stays open until printing is done.
    OpenBranchRows(q, ItemCostService::Table(g_sArchivePeriod), QStringLiteral("f_xmbm,f_xmmc,f_bz"), QStringLiteral("f_xmbm"), code);
    PrintBridge->AddHeadLine(QStringLiteral("项目成本档案"), 1, 1);
    PrintBridge->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    PrintBridge->PrintQuery(*q, {QStringLiteral("项目成本编码"), QStringLiteral("项目成本名称"), QStringLiteral("备注")}, mode);
    CloseQuery(q);
}

// Enter and Down go from name to remark to code, Up goes the other way. True marks the key as
// used; keys in the code edit do not come here, since eventFilter handles them first.
bool TfrmItemCostArchives::FieldKey(QWidget *field, QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (field == edtXmmc && (enter || key == Qt::Key_Down)) {
        edtBz->setFocus();
        return true;
    }
    if (field == edtBz && (enter || key == Qt::Key_Down)) {
        edtXmbm->setFocus();
        return true;
    }
    if ((field == edtXmmc || field == edtBz) && key == Qt::Key_Up) {
        (field == edtBz ? edtXmmc : edtXmbm)->setFocus();
        return true;
    }
    return false;
}
