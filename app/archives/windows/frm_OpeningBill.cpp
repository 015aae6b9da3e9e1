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

namespace {

const QColor kInfoBk(255, 255, 225);

} // namespace

TfrmOpeningBill::TfrmOpeningBill(TOpeningBillKind kind, const QString &caption, QList<TColumnDef> columns, QWidget *parent)
    : TWorkWindow(parent), Kind(kind), m_columns(std::move(columns))
{
    setWindowTitle(caption);
    setAttribute(Qt::WA_DeleteOnClose);
    buildControls(caption);
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(960, 600);
    SetFillsWorkArea(this);
    const QString now = GetCurrentDateTime().toString(QStringLiteral("yyyyMMdd"));
    labnian->setText(now.mid(0, 4));
    labyue->setText(now.mid(4, 2));
    labri->setText(now.mid(6, 2));
    Link = std::make_unique<TLink>();
    ScratchSet = std::make_unique<TDataSet>(&MainConnection());
    m_route = {this,
               edtDjh,
               edtBmmc,
               edtCELLS,
               sgdinput,
               [this] { return Link && Link->ListVisible(); },
               [this](QKeyEvent *e) { return FormKeyDown(e); },
               [this](int k) { return sgdinputKeyDown(k); },
               [this](QChar c) { return edtCELLSKeyPress(c); },
               [this](int k) { edtBmmcKeyDown(k); },
               [this] { PlaceCellEditor(); },
               // What was typed into a remark stays in the cell.
               [this] { WriteRemark(); }};
}

TfrmOpeningBill::~TfrmOpeningBill() = default;

void TfrmOpeningBill::info(const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, this);
}

void TfrmOpeningBill::buildControls(const QString &caption)
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    btninsert = AddOpeningToolButton(ToolBar, QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"));
    btnsave = AddOpeningToolButton(ToolBar, QStringLiteral("保存"), "btnsave", QStringLiteral("Ctrl+S"));
    btndelete = AddOpeningToolButton(ToolBar, QStringLiteral("删行"), "btndelete", QStringLiteral("Ctrl+D"));
    ToolBar->addSeparator();
    btnpreviw = AddOpeningToolButton(ToolBar, QStringLiteral("预览"), "btnpreviw", QStringLiteral("Ctrl+V"));
    btnprint = AddOpeningToolButton(ToolBar, QStringLiteral("打印"), "btnprint", QStringLiteral("Ctrl+P"));
    // The payables window has always had its modify button after the separator.
    if (Kind == TOpeningBillKind::Dues)
        ToolBar->addSeparator();
    btnUpdate = AddOpeningToolButton(ToolBar, QStringLiteral("修改"), Kind == TOpeningBillKind::Dues ? "btnUPdate" : "btnUpdate", QStringLiteral("Ctrl+U"));
    btnDeleteBill = AddOpeningToolButton(ToolBar, QStringLiteral("删单"), "btnDeleteBill");
    btnDeleteBill->setEnabled(false);
    if (Kind != TOpeningBillKind::Dues)
        ToolBar->addSeparator();
    btnclose = AddOpeningToolButton(ToolBar, QStringLiteral("退出"), "btnclose", QStringLiteral("Ctrl+X"));

    const std::pair<QToolButton *, void (TfrmOpeningBill::*)()> handlers[] = {
        {btninsert, &TfrmOpeningBill::btninsertClick},     {btnsave, &TfrmOpeningBill::btnsaveClick},
        {btndelete, &TfrmOpeningBill::btndeleteClick},     {btnpreviw, &TfrmOpeningBill::btnpreviwClick},
        {btnprint, &TfrmOpeningBill::btnprintClick},       {btnUpdate, &TfrmOpeningBill::btnUpdateClick},
        {btnDeleteBill, &TfrmOpeningBill::btnDeleteBillClick}};
    for (const auto &h : handlers) {
        auto member = h.second;
        connect(h.first, &QToolButton::clicked, this, [this, member] { GuardedCall([this, member] { (this->*member)(); }, this); });
    }
    connect(btnclose, &QToolButton::clicked, this, [this] { CloseWorkWindow(this); });

    pnlInput = NewOpeningPanel(this, "pnlInput");

    m_head = BuildOpeningHead(pnlInput, caption, QStringLiteral("部门名称"), "labDept", "edtBmmc");
    labTitle = m_head.title;
    labnian = m_head.year;
    labyue = m_head.month;
    labri = m_head.day;
    btnGjrq = m_head.dateButton;
    edtdate = m_head.hiddenDate;
    edtDjh = m_head.number;
    edtBmmc = m_head.nameField;
    connect(btnGjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnGjrqClick(); }, this); });
    connect(edtDjh, &QLineEdit::textChanged, this, [this] { edtDjhChange(); });

    buildGrid();

    m_frame = BuildOpeningFrame(pnlInput);
    labZdr = m_frame.maker;

    edtCELLS = new QLineEdit(pnlInput);
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    edtCELLS->setFrame(false);
    edtCELLS->setGeometry(4, 4, 10, 10);
    edtCELLS->setMaxLength(8);
    edtCELLS->hide();
    connect(edtCELLS, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { edtCELLSChange(); }, this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(pnlInput, 1);
}

void TfrmOpeningBill::buildGrid()
{
    sgdinput = new TAdvStringGrid(pnlInput);
    StyleOpeningGrid(sgdinput);
    for (const TColumnDef &c : m_columns) {
        ::TColumn *column = sgdinput->Columns()->Add();
        column->Title()->SetCaption(QString::fromUtf8(c.caption));
        column->SetAlignment(c.align);
    }
    sgdinput->SetColCount(ColCount());
    for (int i = 0; i < ColCount(); ++i) {
        sgdinput->SetColWidths(i, m_columns[i].width);
        if (m_columns[i].kind == TCellKind::Hidden)
            sgdinput->Columns()->GetColumn(i)->SetVisible(false);
    }
    sgdinput->OnMouseDown = [this](QObject *, Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        const TGridCoord cell = sgdinput->MouseCoord(x, y);
        GuardedCall([this, cell, button] { sgdinputMouseDown(cell.X, cell.Y, button); }, this);
    };
}

QLabel *TfrmOpeningBill::AddTotalLabel(const char *name, int column)
{
    QLabel *label = OpeningLabel(QString(), pnlInput);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals.append({label, column});
    LayoutPanel();
    return label;
}

void TfrmOpeningBill::SetTotal(QLabel *label, double value)
{
    label->setText(FormatByPrecisionKind(2, value));
}

// ---------------------------------------------------------------------------------------
// Layout

void TfrmOpeningBill::UpdateLastColumnWidth()
{
    int last = -1;
    int used = 0;
    for (int c = 0; c < ColCount(); ++c) {
        if (KindOf(c) == TCellKind::Hidden)
            continue;
        if (last >= 0)
            used += sgdinput->ColWidths(last) + 1;
        last = c;
    }
    // From 14 rows on the scroll bar shows and the last column makes room for it.
    const int scroll = sgdinput->RowCount() > 13 ? 18 : 0;
    if (last >= 0)
        sgdinput->SetColWidths(last, qMax(40, sgdinput->width() - used - 1 - scroll));
}

void TfrmOpeningBill::LayoutPanel()
{
    const int left = 25;
    const int lineWidth = qMax(300, pnlInput->width() - 50);
    const int top = LayOutOpeningHead(m_head, left, lineWidth);
    const int gridBottom = LayOutOpeningFrame(m_frame, sgdinput, left, lineWidth, top, pnlInput->height());
    const int totalsHeight = 22;
    UpdateLastColumnWidth();
    for (const auto &total : m_totals) {
        int colLeft = sgdinput->x();
        for (int c = 0; c < total.second; ++c)
            if (KindOf(c) != TCellKind::Hidden)
                colLeft += sgdinput->ColWidths(c) + 1;
        total.first->setGeometry(colLeft, gridBottom + 2, sgdinput->ColWidths(total.second) - 2, totalsHeight - 3);
    }
}

void TfrmOpeningBill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanel();
    if (edtCELLS->isVisible())
        PlaceCellEditor();
}

// ---------------------------------------------------------------------------------------
// Showing and closing

void TfrmOpeningBill::FormShow()
{
    CreatePOSDM();
    Printer = std::make_unique<TLantra>();
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    labZdr->setText(g_sOperatorName);
    edtBmmc->setText(DeptName);
    LayoutPanel();
    RefreshTotals();
}

void TfrmOpeningBill::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    if (ProposeBillNumber())
        edtBmmc->setFocus();
}

bool TfrmOpeningBill::FormCloseQuery()
{
    if (!HasLines())
        return true;
    return mv::messageBox(QStringLiteral("当前数据未保存，是否确认退出？"), QStringLiteral("退出？"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                          mv::MB_ICONQUESTION, this)
           == mv::IDYES;
}

void TfrmOpeningBill::FormClose()
{
    Printer.reset();
    Link.reset();
    ScratchSet.reset();
    LogFunctionExit(RightCode ? *RightCode : GetRightCodeByName(windowTitle()));
}

// ---------------------------------------------------------------------------------------
// Keys of the window and its head

bool TfrmOpeningBill::FormKeyDown(QKeyEvent *event)
{
    return RunOpeningShortcut(event, Link && Link->ListVisible(), btnclose, btndelete, btninsert, btnprint, btnsave, btnUpdate,
                              btnpreviw);
}

bool TfrmOpeningBill::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    bool eaten = false;
    if (RouteOpeningEvent(m_route, watched, event, &eaten))
        return eaten;
    return QWidget::eventFilter(watched, event);
}

void TfrmOpeningBill::edtBmmcKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    Link->LookupDepartment(0, edtBmmc->text().trimmed(), ScratchSet.get(), pnlInput, edtBmmc->x(), edtBmmc->y() + edtBmmc->height(),
                           200, 200, DeptResult, edtBmmc, edtBmmc, kInfoBk);
    auto apply = [this] {
        DeptCode = DeptResult.f_bmbm;
        DeptName = DeptResult.f_bmmc;
        edtBmmc->setText(DeptName);
        // Typing goes on in the grid's current cell once a department is chosen.
        if (!DeptCode.isEmpty())
            PlaceCellEditor();
    };
    if (Link->ListVisible())
        Link->WhenListClosed(this, apply);
    else
        apply();
}

void TfrmOpeningBill::edtDjhChange()
{
    BillNo = edtDjh->text().trimmed();
}

void TfrmOpeningBill::btnGjrqClick()
{
    PickOpeningDate(this, btnGjrq, edtdate, labnian, labyue, labri);
    LayoutPanel();
}

QString TfrmOpeningBill::OpeningDate() const
{
    return labnian->text() + labyue->text() + labri->text();
}

QString TfrmOpeningBill::DateToCompact(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    return text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
}

QString TfrmOpeningBill::CompactToDotted(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    return text.mid(0, 4) + QLatin1Char('.') + text.mid(4, 2) + QLatin1Char('.') + text.mid(6, 2);
}

// ---------------------------------------------------------------------------------------
// Numbers, save, call-up, delete

bool TfrmOpeningBill::ProposeBillNumber()
{
    const QString number = ProposeOpeningNumber(OpeningBillNumberValue(Kind),
                                                 mv::periodTable(g_sCurPeriod, OpeningBillTableSuffix(Kind)),
                                                 MainConnection().kind(), edtDjh->text());
    if (number.isEmpty()) {
        info(QStringLiteral("请输入单据号！"));
        edtDjh->clear();
        edtDjh->setFocus();
        return false;
    }
    edtDjh->setText(number);
    return true;
}

void TfrmOpeningBill::StoreBillNumber()
{
    StoreOpeningNumber(OpeningBillNumberValue(Kind), BillNo);
}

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

int TfrmOpeningBill::SaveBill()
{
    const TOpeningBillHead head{BillNo, OpeningDate(), DeptCode, g_sOperatorCode};
    QString error;
    const int result = SaveOpeningBill(Kind, g_sCurPeriod, head, GridLines(), Editing ? &LoadedBillNo : nullptr, &error);
    if (result == obBillExists)
        info(QStringLiteral("单据号") + BillNo + QStringLiteral("已存在，请检查！"));
    return result;
}

void TfrmOpeningBill::btnsaveClick()
{
    if (!CommitTypedCell())
        return;
    if (edtDjh->text().trimmed().isEmpty()) {
        info(QStringLiteral("没有输入单据号，请输入！"));
        edtDjh->setFocus();
        return;
    }
    // A name typed without picking it names no department.
    if (edtBmmc->text().isEmpty() || DeptCode.trimmed().isEmpty() || edtBmmc->text() != DeptName) {
        info(QStringLiteral("没有选择部门，请选择！"));
        edtBmmc->setFocus();
        return;
    }
    if (!CheckLines())
        return;
    const int result = SaveBill();
    if (!Editing)
        StoreBillNumber();
    switch (result) {
    case obSaved: {
        Editing = false;
        LoadedBillNo.clear();
        btnDeleteBill->setEnabled(false);
        const QString next = NextBillNumberAfter(BillNo);
        if (!next.isEmpty())
            edtDjh->setText(next);
        ClearBill();
        break;
    }
    case obIncomplete:
        mv::messageBox(QStringLiteral("请将数据填写完整"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
        break;
    case obDatabaseError:
        mv::messageBox(QStringLiteral("数据写库错误"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONWARNING, this);
        break;
    default:
        break;
    }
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
    if (!LoadBill(number))
        return;
    LoadedBillNo = number;
    Editing = true;
    btnDeleteBill->setEnabled(true);
}

bool TfrmOpeningBill::LoadBill(const QString &number)
{
    const QList<TOpeningBillRow> rows = LoadOpeningBill(Kind, g_sCurPeriod, number);
    if (rows.isEmpty()) {
        info(QStringLiteral("没有单据号") + number + QStringLiteral("的明细数据，请检查"));
        return false;
    }
    ClearBill();
    ShowLoadedBill(rows);
    return true;
}

void TfrmOpeningBill::ShowLoadedBill(const QList<TOpeningBillRow> &rows)
{
    const TOpeningBillRow &first = rows.first();
    DeptCode = first.department;
    // A department no longer in the archive shows its code, so the bill can still be saved.
    DeptName = first.departmentName.isEmpty() ? first.department : first.departmentName;
    edtBmmc->setText(DeptName);
    labnian->setText(first.openingDate.mid(0, 4));
    labyue->setText(first.openingDate.mid(4, 2));
    labri->setText(first.openingDate.mid(6, 2));
    edtDjh->setText(first.billNo.trimmed());
    labZdr->setText(first.makerName);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const int row = int(i) + 1;
        if (row >= sgdinput->RowCount()) {
            AppendRow();
            sgdinput->SetTopRow(qMax(1, row - 11));
        }
        ShowRow(row, rows[i]);
    }
    sgdinput->SetTopRow(1);
    LayoutPanel();
    RefreshTotals();
    CurCol = 0;
    CurRow = 1;
    PlaceCellEditor();
}

void TfrmOpeningBill::btnDeleteBillClick()
{
    if (!Editing)
        return;
    // The question names the bill that is deleted: the called-up one.
    if (mv::messageBox(QStringLiteral("确定要删除单据号为") + LoadedBillNo + QStringLiteral("的单据吗？"), QStringLiteral("提示"),
                       mv::MB_YESNO, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    try {
        DeleteOpeningBill(Kind, g_sCurPeriod, LoadedBillNo);
    } catch (const std::exception &) {
        info(QStringLiteral("删单出现问题！"));
        return;
    }
    Editing = false;
    LoadedBillNo.clear();
    btnDeleteBill->setEnabled(false);
    edtCELLS->clear();
    ClearBill();
}

// ---------------------------------------------------------------------------------------
// Printing

void TfrmOpeningBill::PrintBillGrid(int printFlag)
{
    if (!CommitTypedCell())
        return;
    if (!Printer)
        Printer = std::make_unique<TLantra>();
    Printer->AddHeadLine(windowTitle(), 1, 1);
    Printer->AddHeadLine(QStringLiteral("日期:") + labnian->text() + QStringLiteral("年") + labyue->text() + QStringLiteral("月")
                             + labri->text() + QStringLiteral("日"),
                         2, 0);
    Printer->AddHeadLine(QStringLiteral("部门：") + DeptName, 3, 0);
    Printer->AddHeadLine(QStringLiteral("单据号：") + BillNo, 3, 1);
    Printer->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    Printer->AddFootLine(TotalsFootLine(), 1, 0);
    Printer->AddFootLine(QStringLiteral("制单人：") + g_sOperatorName, 1, 2);
    Printer->PrintAdvGrid(sgdinput, printFlag, -1);
}
