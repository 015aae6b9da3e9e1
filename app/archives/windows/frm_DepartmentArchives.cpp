/*
 * Runs the editing window for departments held as a tree of codes, supplying the coded-tree base
 * with its fields, texts, storage calls and print columns. The base drives the flow: selecting a
 * node, saving, deleting and rebuilding come back here through overrides, which pass the current
 * Period to DepartmentService or read a TDepartment record. Tree selection takes one of two paths,
 * to the department fields or to the bank grid, depending on which page is in front. The base
 * constructor has to finish first, because the pages are built inside its Panel1 and the tree used
 * here is its trvArchive.
 */
#include "frm_DepartmentArchives.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "cls_DepartmentArchives.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchiveImportWindows.h"
#include "fun_ArchiveViews.h"
#include "fun_ArchivesShareFunction.h"
#include "fun_DepartmentService.h"
#include "fun_ErrorDisplay.h"
#include "fun_SQLPublic.h"
#include "fun_TreeArchiveService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// A QPointer turns null by itself when the window is destroyed, so code that finds the window
// through it must test it before use.
QPointer<TfrmDepartmentArchives> frmDepartmentArchives;

namespace {

// A free function, so it can run while the base class is still being constructed and no member of
// this window exists yet.
TCodedTreeForm::Texts departmentTexts()
{
    TCodedTreeForm::Texts t;
    t.rootCaption = QStringLiteral("所有部门");
    t.schemeParam = QStringLiteral("Bmjb");
    t.schemeMissing = QStringLiteral("部门级别长度未定义！");
    t.typedBadLevel = QStringLiteral("输入部门的编码不符合编码级别定义！");
    t.lastLevel = QStringLiteral("已到部门级别定义最末级！\r\n不能增加下一级部门！");
    t.childUsedUp = QStringLiteral("下一级部门编码已用完！");
    t.siblingUsedUp = QStringLiteral("下一级部门编码已用完！");
    t.deleteQuestion = QStringLiteral("将删除选定的部门！");
    t.selectFirst = QStringLiteral("请先选择一个部门！");
    t.siblingMenu = QStringLiteral("增加同级别部门");
    t.childMenu = QStringLiteral("增加次级部门");
    t.deleteMenu = QStringLiteral("删除部门");
    return t;
}

} // namespace

// The order matters: PageControl1 must exist before buildBankPage adds its tab to it, and the
// three edits must exist before ClearFields touches them. OnBoth makes the base load a branch both
// on expanding and on selecting its node, which is why CodeEditEnter has to silence the tree.
TfrmDepartmentArchives::TfrmDepartmentArchives(QWidget *parent)
    : TCodedTreeForm(QStringLiteral("部门档案管理"), departmentTexts(), OnBoth, true, parent)
{
    setObjectName(QStringLiteral("frmDepartmentArchives"));
    // A second name for the base's tree, not another widget; both pointers refer to the same
    // control.
    trvDepartment = trvArchive;
    trvDepartment->setObjectName(QStringLiteral("trvDepartment"));
    // Without a data module the data set is left with a null connection instead of dereferencing
    // DM.
    adoDS.setConnection(DM ? &DM->g_conn : nullptr);

    PageControl1 = new QTabWidget(Panel1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto *fields = new QFormLayout;
    fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    fields->setVerticalSpacing(12);
    edtBmbm = new QLineEdit(TabSheet1);
    edtBmbm->setObjectName(QStringLiteral("edtBmbm"));
    edtBmbm->setMaxLength(12);
    edtBmmc = new QLineEdit(TabSheet1);
    edtBmmc->setObjectName(QStringLiteral("edtBmmc"));
    edtBmmc->setMaxLength(20);
    edtFzr = new QLineEdit(TabSheet1);
    edtFzr->setObjectName(QStringLiteral("edtFzr"));
    edtFzr->setMaxLength(12);
    for (QLineEdit *e : {edtBmbm, edtBmmc, edtFzr})
        e->setMinimumWidth(240);
    fields->addRow(QStringLiteral("部门编码："), edtBmbm);
    fields->addRow(QStringLiteral("部门名称："), edtBmmc);
    fields->addRow(QStringLiteral("负责人："), edtFzr);
    auto *page1 = new QVBoxLayout(TabSheet1);
    page1->setContentsMargins(24, 24, 24, 24);
    auto *row = new QHBoxLayout;
    row->addLayout(fields);
    row->addStretch();
    page1->addLayout(row);
    page1->addStretch();
    PageControl1->addTab(TabSheet1, QStringLiteral("部门档案"));
    buildBankPage();
    auto *layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);
    ClearFields();
}

TfrmDepartmentArchives::~TfrmDepartmentArchives() = default;

// The first page is brought forward before the base runs, so a node selected while the base shows
// the form fills the department fields and does not go to the bank grid.
void TfrmDepartmentArchives::FormShow()
{
    PageControl1->setCurrentIndex(0);
    TCodedTreeForm::FormShow();
}

std::unique_ptr<TTreeDocuments> TfrmDepartmentArchives::NewRecord()
{
    return std::make_unique<TDepartment>(&CreatePOSDM()->POSelect, Period);
}

void TfrmDepartmentArchives::ClearFields()
{
    edtBmbm->clear();
    edtBmmc->clear();
    edtFzr->clear();
}

// An empty code, as the root gives, or a code that is not stored leaves the fields exactly as they
// were; a caller that wants them blank calls ClearFields first.
void TfrmDepartmentArchives::ShowCode(const QString &code)
{
    if (code.isEmpty())
        return;
    TDepartment record(&CreatePOSDM()->POSelect, Period);
    record.f_bmbm = code;
    if (record.LoadRecord()) {
        edtBmbm->setText(record.f_bmbm);
        edtBmmc->setText(record.f_bmmc);
        edtFzr->setText(record.f_fzr);
    }
}

void TfrmDepartmentArchives::trvArchiveChange(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (BankPageShowing()) {
        // The cell being edited still belongs to the department in BankCode. It must be committed
        // before LoadBankAccounts replaces BankCode and the grid, or the typed value would be
        // lost.
        CommitCellEditor();
        LoadBankAccounts(NodeCode(node));
        return;
    }
    TCodedTreeForm::trvArchiveChange(node);
}

// Checks the typed code against the level scheme, moves the tree selection as near to it as the
// loaded nodes allow, then leaves blank fields under that code ready for a name.
void TfrmDepartmentArchives::CodeEditEnter()
{
    const QString code = edtBmbm->text().trimmed();
    // The scheme is read first because the level check and the walk below work from LevelLengths;
    // the check also leaves the code's level in CodeLevel for the walk.
    ReadScheme();
    if (!CheckCodeLevel(code)) {
        Info(QStringLiteral("输入部门的编码不符合编码级别定义！"));
        edtBmbm->setFocus();
        return;
    }
    // Only what the tree has loaded counts: the walk selects without loading any branch.
    {
        // With the tree's signals blocked, expanding and selecting nodes here cannot trigger the
        // loading and field display that normally follow them. The block ends with this scope.
        const QSignalBlocker quiet(trvDepartment);
        // Starts at the root so that scrollToItem has a valid node even when the walk finds no
        // part of the code.
        QTreeWidgetItem *last = RootNode();
        LocateTreeCode(RootNode(), code, CodeLevel, LevelLengths, LevelFound, [this, &last](QTreeWidgetItem *n) {
            for (QTreeWidgetItem *p = n->parent(); p; p = p->parent())
                p->setExpanded(true);
            trvDepartment->setCurrentItem(n);
            last = n;
        });
        trvDepartment->scrollToItem(last);
    }
    ClearFields();
    // ClearFields has just emptied the code edit too, so the trimmed code is put back.
    edtBmbm->setText(code);
    edtBmmc->setFocus();
}

TServiceResult TfrmDepartmentArchives::SaveFields(const QString &code)
{
    return DepartmentService::Save(MainConnection(), Period, {code, edtBmmc->text().trimmed(), edtFzr->text().trimmed()});
}

QString TfrmDepartmentArchives::DeleteRefusal(const QString &code)
{
    return DepartmentService::DeleteRefusal(MainConnection(), Period, code);
}

TServiceResult TfrmDepartmentArchives::DeleteCode(const QString &code)
{
    return DepartmentService::Delete(MainConnection(), Period, code);
}

bool TfrmDepartmentArchives::RebuildLevels()
{
    return DepartmentService::RebuildLevels(MainConnection(), Period);
}

void TfrmDepartmentArchives::PrintBranch(const QString &code, int mode)
{
    TDataSet *q = CreatePOSDM()->POSUpdate;
    // The three fields selected here must stay in the same order as the three headings given to
    // PrintQuery. The query belongs to the shared data module, so it is closed again once printing
    // returns.
    OpenBranchRows(q, DepartmentService::Table(Period), QStringLiteral("f_bmbm,f_bmmc,f_fzr"), QStringLiteral("f_bmbm"), code);
    PrintBridge->AddHeadLine(QStringLiteral("部门档案"), 1, 1);
    PrintBridge->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    PrintBridge->PrintQuery(*q, {QStringLiteral("部门编码"), QStringLiteral("部门名称"), QStringLiteral("负责人")}, mode);
    CloseQuery(q);
}

void TfrmDepartmentArchives::btn_drClick()
{
    // A false result ends the handler without touching the tree. The import passes in the level
    // lengths it works with, and the lambda combines them with this window's Period.
    if (!RunCodedArchiveImport(this, QStringLiteral("Bmjb"), QStringLiteral("部门级别长度未定义！"),
                               [this](const QList<int> &lengths) { return DepartmentService::ImportSpec(Period, lengths); }))
        return;
    // Levels and leaf flags follow the codes that are in the table now.
    RefreshTree();
}

// ---------------------------------------------------------------------------------------
// Keys

bool TfrmDepartmentArchives::eventFilter(QObject *watched, QEvent *event)
{
    // The accounts are loaded each time the page appears, since selections made while the other
    // page is in front do not reach the bank grid. Returning false lets Qt deliver the show event
    // as usual.
    if (watched == TabSheet2 && event->type() == QEvent::Show) {
        GuardedCall([this] { TabSheet2Show(); }, this);
        return false;
    }
    return TCodedTreeForm::eventFilter(watched, event);
}

bool TfrmDepartmentArchives::FieldKey(QWidget *field, QKeyEvent *key)
{
    if (field == edtcells)
        return bankKey(key);
    if (field != edtBmmc && field != edtFzr)
        return false;
    // Reporting the key as used keeps a single quote from being typed into the name or the person
    // in charge.
    if (key->text().contains(QLatin1Char('\'')))
        return true;
    const auto focus = [](QWidget *to) -> std::function<bool()> {
        return [to] {
            to->setFocus();
            return true;
        };
    };
    const auto save = [this] {
        SaveArchive();
        // Only a newly inserted department (SaveResult 1) leads on to a proposed sibling code, for
        // entering several in a row; an update (2) leaves the selection and fields alone.
        if (g_bSaveConfirmed && SaveResult == 1)
            AddSibling();
        return true;
    };
    // The person in charge: Enter saves; Down stays. The name: Enter and Down go on to the
    // person in charge. Up goes back from either.
    const TShortcutTable keys = field == edtFzr ? TShortcutTable{{Qt::Key_Return, false, nullptr, save},
                                                                 {Qt::Key_Enter, false, nullptr, save},
                                                                 {Qt::Key_Up, false, nullptr, focus(edtBmmc)},
                                                                 {Qt::Key_Down, false, nullptr, [] { return true; }}}
                                                : TShortcutTable{{Qt::Key_Return, false, nullptr, focus(edtFzr)},
                                                                 {Qt::Key_Enter, false, nullptr, focus(edtFzr)},
                                                                 {Qt::Key_Down, false, nullptr, focus(edtFzr)},
                                                                 {Qt::Key_Up, false, nullptr, focus(edtBmbm)}};
    return RunShortcut(keys, key);
}
