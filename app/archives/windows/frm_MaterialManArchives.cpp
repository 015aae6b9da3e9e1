/*
 * Adapts the flat archive grid to clerks by giving it a column spec, its rows, the next code,
 * saving, deleting, printing and import rules. Lists, codes and print data come from TMaterialMan
 * records on the shared POSelect query, while saves and deletes go through MaterialManService on
 * the main connection. One hidden list widget serves the department cell of whichever row is
 * current: FormShow fills it, a click or key entry into column 2 opens it, and a pick is written
 * to CurRow. Losing the focus closes the list without a pick.
 */
#include "frm_MaterialManArchives.h"
#include "fun_ArchiveViews.h"

#include "AdvGrids.h"
#include "Database.h"
#include "cls_MaterialManArchives.h"
#include "dmd_ArchivesDataModule.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_FlatArchiveService.h"
#include "fun_ErrorDisplay.h"
#include "fun_FlatArchiveRoutines.h"
#include "var_GlobeUnit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

QPointer<TfrmMaterialManArchives> frmMaterialManArchives;

namespace {

TFlatArchiveForm::Spec materialManSpec()
{
    TFlatArchiveForm::Spec s;
    s.caption = QStringLiteral("业务员档案管理");
    s.gridName = QStringLiteral("sgdMaterialMan");
    s.editorName = QStringLiteral("edtMaterialMan");
    s.columns = {{QStringLiteral("业务员编码"), 138, 4}, {QStringLiteral("业务员名称"), 157, 16}, {QStringLiteral("所属部门名称"), 481, 0}};
    s.hasRefresh = true;
    s.hasImport = true;
    s.typeKeys = true;
    s.exitSavesRow = true;
    s.closeKeepsRefusedRow = true;
    s.label = MaterialManService::CodeLabel();
    s.deleteQuestion = QStringLiteral("是否删除选定的货物员？");
    // The literal %1 is passed in place of a code, so the message stays a template that a code can
    // be filled into later.
    s.duplicateMessage = MaterialManService::DuplicateRefusal(QStringLiteral("%1"));
    s.replaceQuestion = QStringLiteral("是否覆盖货物员编码：%1?");
    s.printTitle = QStringLiteral("货物员档案");
    s.printPageLine = true;
    s.printCaptions = {QStringLiteral("货物员编码"), QStringLiteral("货物员名称"), QStringLiteral("所属部门")};
    return s;
}

} // namespace

QRect FlatListPickerRect(const QRect &editor)
{
    // With an editor 20 pixels high at top 249, bottom() is 268 and the list starts at 269. At top
    // 250 it takes 100 to 249 instead, ending just above the editor.
    if (editor.top() >= 250)
        return QRect(editor.left(), editor.top() - 150, editor.width(), 150);
    return QRect(editor.left(), editor.bottom() + 1, editor.width(), 150);
}

TfrmMaterialManArchives::TfrmMaterialManArchives(QWidget *parent) : TFlatArchiveForm(materialManSpec(), parent)
{
    setObjectName(QStringLiteral("frmMaterialManArchives"));
    lsbMaterialMan = new QListWidget(Panel);
    lsbMaterialMan->setObjectName(QStringLiteral("lsbMaterialMan"));
    lsbMaterialMan->hide();
    // The list's keys and its loss of focus reach this window through eventFilter, so without this
    // line Enter would not pick and the list would stay open.
    lsbMaterialMan->installEventFilter(this);
    connect(lsbMaterialMan, &QListWidget::itemDoubleClicked, this, [this] { GuardedCall([this] { lsbMaterialManDblClick(); }, this); });
}

void TfrmMaterialManArchives::FormShow()
{
    CreatePOSDM();
    // Cleared first because a second showing would otherwise append the same names again. The
    // names are not read again when the list opens.
    lsbMaterialMan->clear();
    lsbMaterialMan->addItems(DepartmentNames(MainConnection(), g_sCurPeriod));
    TFlatArchiveForm::FormShow();
    ForgetProposal();
}

void TfrmMaterialManArchives::OpenList()
{
    // Editor's geometry is relative to its parent, so the list lines up with the cell as long as
    // both have the same parent.
    lsbMaterialMan->setGeometry(FlatListPickerRect(Editor->geometry()));
    lsbMaterialMan->show();
    lsbMaterialMan->raise();
    lsbMaterialMan->setFocus();
    // Gives Enter an item to take on the first opening. Later openings keep the row last used,
    // whatever the cell holds.
    if (lsbMaterialMan->currentRow() < 0 && lsbMaterialMan->count() > 0)
        lsbMaterialMan->setCurrentRow(0);
}

void TfrmMaterialManArchives::GridSelectCell(int col, int row)
{
    TFlatArchiveForm::GridSelectCell(col, row);
    if (m_busy)
        return;
    // The department is picked, never typed.
    Editor->setReadOnly(col == 2);
    // A click hands the focus to the grid once it is over, which would close a list opened
    // now at once: the list opens after the click.
    if (col == 2)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again because the window may have closed or the cell changed before the
                // queued call runs.
                if (!IsClosed() && CurCol == 2 && Editor->isVisible())
                    OpenList();
            },
            Qt::QueuedConnection);
}

void TfrmMaterialManArchives::CellEntered()
{
    // Reached by the keys (Enter, arrows), the department cell opens its list as a click does.
    Editor->setReadOnly(CurCol == 2);
    // Opened directly, since with keys there is no click still to finish that would take the focus
    // away.
    if (CurCol == 2 && !IsClosed())
        OpenList();
}

void TfrmMaterialManArchives::lsbMaterialManDblClick()
{
    QListWidgetItem *item = lsbMaterialMan->currentItem();
    if (item) {
        Editor->setText(item->text());
        // The cell is written along with the editor, so the row holds the pick at once. With no
        // current item both keep their text and the list just closes.
        SetCell(2, CurRow, item->text());
    }
    lsbMaterialMan->hide();
    Editor->setFocus();
}

void TfrmMaterialManArchives::lsbMaterialManKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        lsbMaterialManDblClick();
}

void TfrmMaterialManArchives::lsbMaterialManExit()
{
    lsbMaterialMan->hide();
}

bool TfrmMaterialManArchives::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lsbMaterialMan) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GuardedCall([this, key] { lsbMaterialManKeyDown(key); }, this);
                // Swallows Enter so that it is not handled a second time. Other keys return false
                // below and go on to the list, which lets the arrows move in it.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            lsbMaterialManExit();
        }
        return false;
    }
    return TFlatArchiveForm::eventFilter(watched, event);
}

bool TfrmMaterialManArchives::FillGrid()
{
    TMaterialMan record(&CreatePOSDM()->POSelect, Period);
    return ShowFlatRows(Grid, record.ListRows(), LastColumnWidth);
}

QString TfrmMaterialManArchives::GetNextCode()
{
    TMaterialMan record(&CreatePOSDM()->POSelect, Period);
    return record.GetNextCode();
}

void TfrmMaterialManArchives::SaveRow(int row)
{
    SaveRowReplacing(row, QString());
}

bool TfrmMaterialManArchives::SaveRowReplacing(int row, const QString &replaced)
{
    // An incomplete row is passed over with true, so true does not prove that a row was stored: a
    // code with a name of blanks ends here.
    if (row > LastRow() || Cell(0, row).trimmed().isEmpty() || Cell(1, row).trimmed().isEmpty())
        return true;
    // Worked out once and given to both the service and ShowRowSave, so that storing and reporting
    // treat the row as the same case.
    const TFlatRowSave how = RowSave(row, replaced);
    return ShowRowSave(row, how, MaterialManService::Save(MainConnection(), Period, Cell(0, row), Cell(1, row), Cell(2, row), how));
}

bool TfrmMaterialManArchives::CodeInUse(const QString &code, int mode)
{
    return ShowRefusal(MaterialManService::InUseRefusal(MainConnection(), Period, code, mode));
}

// Reports the outcome by its return value alone, whereas DeleteAskedCode hands the service's
// result to ShowServiceResult.
bool TfrmMaterialManArchives::DeleteCode(const QString &code)
{
    return MaterialManService::Delete(MainConnection(), Period, code).ok();
}

bool TfrmMaterialManArchives::DeleteAskedCode(const QString &code)
{
    return ShowServiceResult(MaterialManService::Delete(MainConnection(), Period, code));
}

std::unique_ptr<TFlatDocuments> TfrmMaterialManArchives::PrintRecord() const
{
    return std::make_unique<TMaterialMan>(&CreatePOSDM()->POSelect, Period);
}

TArchiveImportSpec TfrmMaterialManArchives::ImportSpec() const
{
    TArchiveImportSpec s;
    // The third column is a department code here, unlike the grid, which shows the department's
    // name.
    s.titles = {QStringLiteral("业务员编码"), QStringLiteral("业务员名称"), QStringLiteral("部门编码")};
    s.table = mv::periodTable(Period, QStringLiteral("_clyda"));
    s.columns = {{QStringLiteral("f_clybm"), 1, TArchiveImportColumn::Text, 12, {}},
                 {QStringLiteral("f_clymc"), 2, TArchiveImportColumn::Text, 16, {}},
                 {QStringLiteral("f_bmbm"), 3, TArchiveImportColumn::Text, 12, {}}};
    s.keyColumns = {0};
    // Index 0 is the code and 1 the name, as in titles. A row lacking both yields two lines, the
    // second with an empty code in it.
    s.check = [](int row, const QStringList &cells) {
        QStringList lines;
        if (cells[0].isEmpty())
            lines << QStringLiteral("第%1行业务员编码不能为空").arg(row);
        if (cells[1].isEmpty())
            lines << QStringLiteral("第%1行业务员编码:%2的业务员名称不能为空").arg(row).arg(cells[0]);
        return lines;
    };
    return s;
}
