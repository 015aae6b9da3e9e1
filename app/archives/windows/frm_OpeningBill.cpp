// The opening-bill window: controls, layout, head, numbering, save, call-up, delete, print
// and closing. The grid's editor and keys are frm_OpeningBill_Grid.cpp.
#include "frm_OpeningBill.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_MDIMain.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// The column list is moved into m_columns, so the body has to read the member: the parameter is no
// longer usable there. Kind is set first too, because the button name and the layout flags depend
// on it. Panel() and NameField() are fetched after BuildEntry has been given their descriptions.
TfrmOpeningBill::TfrmOpeningBill(TOpeningBillKind kind, const QString &caption, QList<TColumnDef> columns, QWidget *parent)
    : TOpeningEntryWindow(parent), Kind(kind), m_columns(std::move(columns))
{
    setWindowTitle(caption);
    const bool dues = Kind == TOpeningBillKind::Dues;
    QList<TGridColumn> grid;
    for (const TColumnDef &c : m_columns)
        grid.append({c.caption, c.width, c.align, c.kind == TCellKind::Hidden});
    // The payables window has always had its modify button after the separator.
    BuildEntry({dues ? "btnUPdate" : "btnUpdate", dues, !dues, {}, {}},
               {"pnlInput", caption, QStringLiteral("部门名称"), "labDept", "edtBmmc", grid, {}, 8});
    pnlInput = Panel();
    edtBmmc = NameField();
    FitToWorkArea();
    SetFillsWorkArea(this);
    ShowDate(GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd")));
    Link = std::make_unique<TLink>();
    ScratchSet = std::make_unique<TDataSet>(&MainConnection());
}

TfrmOpeningBill::~TfrmOpeningBill() = default;

void TfrmOpeningBill::SetTotal(QLabel *label, double value)
{
    // The text is set before FitTotals, so the labels are fitted to the new figure and not to the
    // one before.
    label->setText(FormatDecimal(DecimalKind::Amount, value));
    FitTotals();
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TfrmOpeningBill::FormShow()
{
    CreatePOSDM();
    Printer = std::make_unique<TLantra>();
    // The window takes the client area's size only when both measures are positive; otherwise it
    // keeps the geometry it has.
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    labZdr->setText(g_sOperatorName);
    edtBmmc->setText(DeptName);
    LayoutPanel();
    RefreshTotals();
}

bool TfrmOpeningBill::FormCloseQuery()
{
    return MayCloseWith(QStringLiteral("当前数据未保存，是否确认退出？"));
}

// ---------------------------------------------------------------------------------------
// Keys of the head

void TfrmOpeningBill::edtBmmcKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    // The lookup is placed directly under the name edit, at its x and at y plus its height, and
    // its pick arrives in DeptResult. The lambda below copies the pick into the head, and
    // ApplyWhenPicked decides when it runs.
    Link->LookupDepartment(0, edtBmmc->text().trimmed(), ScratchSet.get(), pnlInput, edtBmmc->x(), edtBmmc->y() + edtBmmc->height(), 200,
                           200, DeptResult, edtBmmc, edtBmmc, kOpeningInfoBk);
    auto apply = [this] {
        DeptCode = DeptResult.f_bmbm;
        DeptName = DeptResult.f_bmmc;
        edtBmmc->setText(DeptName);
        // Typing goes on in the grid's current cell once a department is chosen.
        if (!DeptCode.isEmpty())
            PlaceCellEditor();
    };
    ApplyWhenPicked(apply);
}

// ---------------------------------------------------------------------------------------
// Numbers, save, call-up, delete

bool TfrmOpeningBill::ProposeBillNumber()
{
    // ProposeOpeningNumber fills this text when it has something to report, and TellNotKept
    // receives it before the proposed number is shown.
    QString notKept;
    const QString number = ProposeOpeningNumber(MainConnection(), OpeningBillNumberValue(Kind),
                                                mv::periodTable(g_sCurPeriod, OpeningBillTableSuffix(Kind)), MainConnection().kind(),
                                                edtDjh->text(), notKept);
    TellNotKept(notKept);
    return ShowProposedNumber(number);
}

void TfrmOpeningBill::StoreBillNumber()
{
    TellNotKept(StoreOpeningNumber(OpeningBillNumberValue(Kind), BillNo));
}

// Compares each filled row with the rows below it, so a pair is met once, and stops at the first
// match. Row 0 holds the captions and is left out. Case and outer blanks do not count: with "A1",
// "" and "a1 " in rows 1 to 3, row 1 matches row 3, the blank row is passed over, and the notice
// quotes "A1".
bool TfrmOpeningBill::CheckDuplicates(int column, const QString &caption)
{
    for (int r = 1; r < sgdinput->RowCount(); ++r) {
        const QString mine = Cell(column, r).trimmed();
        if (mine.isEmpty())
            continue;
        for (int other = r + 1; other < sgdinput->RowCount(); ++other) {
            if (Cell(column, other).trimmed().compare(mine, Qt::CaseInsensitive) == 0) {
                info(caption + mine + QStringLiteral("存在重复的输入，请删除一个！"));
                return true;
            }
        }
    }
    return false;
}

// Returns true only when the service reports success. The loaded number and stamp are passed only
// in modify mode; a null pointer there marks a new bill. A refusal is shown as a plain notice, a
// failure as a warning box.
bool TfrmOpeningBill::SaveBill()
{
    const TOpeningBillHead head{BillNo, OpeningDate(), DeptCode, g_sOperatorCode};
    const TOpeningLoadedBill loaded{LoadedBillNo, LoadedStamp};
    const TServiceResult result = SaveOpeningBill(MainConnection(), Kind, g_sCurPeriod, head, GridLines(), Editing ? &loaded : nullptr);
    if (result.status == TServiceResult::Refused)
        info(result.message);
    else if (result.status == TServiceResult::Failed)
        mv::messageBox(result.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
    return result.ok();
}

void TfrmOpeningBill::btnsaveClick()
{
    // The text in the overlaid editor is not yet in the grid, so it is committed before anything
    // reads the lines. A cell that cannot be committed stops the save.
    if (!CommitTypedCell())
        return;
    if (!CheckNumberTyped())
        return;
    // A name typed without picking it names no department.
    if (edtBmmc->text().isEmpty() || DeptCode.trimmed().isEmpty() || edtBmmc->text() != DeptName) {
        // DeptCode belongs to the name last picked or loaded. If the edit now reads differently,
        // the save would file the bill under a department other than the one on screen.
        info(QStringLiteral("没有选择部门，请选择！"));
        edtBmmc->setFocus();
        return;
    }
    if (!CheckLines())
        return;
    const bool saved = SaveBill();
    // Only a new bill's number is stored, and that happens whether or not its save succeeded; a
    // called-up bill already has its number. The test stands before the call that ends modify
    // mode.
    if (!Editing)
        StoreBillNumber();
    if (!saved)
        return;
    SetCalledUp(false);
    LoadedBillNo.clear();
    LoadedStamp.clear();
    // The search for a free number starts from the bill just saved. An empty answer leaves the
    // number edit unchanged.
    const QString next = NextFreeOpeningNumber(MainConnection(), mv::periodTable(g_sCurPeriod, OpeningBillTableSuffix(Kind)), BillNo);
    if (!next.isEmpty())
        edtDjh->setText(next);
    ClearBill();
    // Comes last, because the steps above change the number edit and the grid themselves, and
    // those changes are not the user's typing.
    ForgetTyping();
}

void TfrmOpeningBill::btnUpdateClick()
{
    QString number;
    if (!InputTextDialog(QStringLiteral("输入单据号"), QStringLiteral("单据号："), number))
        return;
    number = number.trimmed();
    // A cancelled or empty answer, or a number without rows, leaves a called-up bill called
    // up: ending modify mode there would let its lines be saved a second time as a new bill.
    if (number.isEmpty())
        return;
    // The stamp is first read into a local, and the members are set only once LoadBill has
    // succeeded. A failed call-up therefore leaves the number and stamp of the earlier bill
    // paired.
    QByteArray stamp;
    if (!LoadBill(number, &stamp))
        return;
    LoadedBillNo = number;
    LoadedStamp = stamp;
    SetCalledUp(true);
}

bool TfrmOpeningBill::LoadBill(const QString &number, QByteArray *stamp)
{
    // The rows are read before the grid is cleared, so an unknown number costs the user nothing
    // that is on screen.
    const QList<TOpeningBillRow> rows = LoadOpeningBill(MainConnection(), Kind, g_sCurPeriod, number, stamp);
    if (rows.isEmpty()) {
        info(QStringLiteral("没有单据号") + number + QStringLiteral("的明细数据，请检查"));
        return false;
    }
    ClearBill();
    ShowLoadedBill(rows);
    return true;
}

// Needs at least one row, which LoadBill ensures: the head is taken from the first row, since each
// row carries the department, date, number and maker.
void TfrmOpeningBill::ShowLoadedBill(const QList<TOpeningBillRow> &rows)
{
    const TOpeningBillRow &first = rows.first();
    DeptCode = first.department;
    // A department no longer in the archive shows its code, so the bill can still be saved.
    DeptName = first.departmentName.isEmpty() ? first.department : first.departmentName;
    // The edit must equal DeptName exactly, or btnsaveClick would treat the department as not
    // chosen.
    edtBmmc->setText(DeptName);
    ShowDate(first.openingDate);
    edtDjh->setText(first.billNo.trimmed());
    labZdr->setText(first.makerName);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Grid row 0 is the caption row, so the first stored line goes into row 1.
        const int row = int(i) + 1;
        if (row >= sgdinput->RowCount()) {
            AppendRow();
            // Scrolls along as rows are added, with up to eleven rows above the new one: row 15
            // puts row 4 on top. For rows up to 12 the result is held at 1, the first line.
            sgdinput->SetTopRow(qMax(1, row - 11));
        }
        ShowRow(row, rows[i]);
    }
    sgdinput->SetTopRow(1);
    LayoutPanel();
    RefreshTotals();
    // The current cell is set first because PlaceCellEditor lays the editor over it. Otherwise the
    // editor could land on a cell left from the previous bill.
    CurCol = 0;
    CurRow = 1;
    PlaceCellEditor();
}

void TfrmOpeningBill::btnDeleteBillClick()
{
    // The question names the bill that is deleted: the called-up one.
    if (!DeleteCalledUpBill(
            LoadedBillNo, LoadedStamp, [this] { return OpeningBillStamp(MainConnection(), Kind, g_sCurPeriod, LoadedBillNo); },
            [this] {
                return DeleteOpeningBill(MainConnection(), Kind, g_sCurPeriod, {LoadedBillNo, LoadedStamp});
            }))
        return;
    // Reached only when the deletion went through. On any other outcome the bill, its number and
    // its stamp stay, so the deletion can be tried again.
    LoadedBillNo.clear();
    LoadedStamp.clear();
    ClearBill();
}

// ---------------------------------------------------------------------------------------
// Printing

void TfrmOpeningBill::PrintBillGrid(int printFlag)
{
    // Commits the open cell so that the printout includes what was typed last; if the commit is
    // refused, nothing is printed. The flag is 0 for the preview button and 1 for the print
    // button.
    if (!CommitTypedCell())
        return;
    PrintEntry(windowTitle(), QStringLiteral("部门：") + DeptName, TotalsFootLine(), printFlag);
}
