#include "frm_StockGoodsInit.h"
#include "fun_OpeningWindows.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "fun_ArchiveViews.h"
#include "Registry.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_InputCalendar.h"
#include "frm_MDIMain.h"
#include "frm_ResModule.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

QPointer<TfrmStockGoodsInit> frmStockGoodsInit;

namespace {

const QString kInputMeansKey = QStringLiteral("InputMeans");
const QString kInputMeansValue = QStringLiteral("init");
const QColor kInfoBk(255, 255, 225);

QString readInputMeans(const QString &name)
{
    mv::Registry reg;
    // No stored choice looks materials up by code.
    if (!reg.openKey(kInputMeansKey, true) || !reg.valueExists(name))
        return QStringLiteral("bm");
    return reg.readString(name);
}

void writeInputMeans(const QString &name, const QString &value)
{
    mv::Registry reg;
    if (reg.openKey(kInputMeansKey, true))
        reg.writeString(name, value);
}

} // namespace

TfrmStockGoodsInit::TfrmStockGoodsInit(QWidget *parent) : TWorkWindow(parent)
{
    setObjectName(QStringLiteral("frmStockGoodsInit"));
    setWindowTitle(QStringLiteral("材料库存初始化"));
    setAttribute(Qt::WA_DeleteOnClose);
    adoDS.setConnection(DM ? &DM->g_conn : nullptr);
    buildControls();
    FormCreate();
}

TfrmStockGoodsInit::~TfrmStockGoodsInit() = default;

void TfrmStockGoodsInit::buildControls()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    btninsert = AddOpeningToolButton(ToolBar, QStringLiteral("插行"), "btninsert", QStringLiteral("Ctrl+I"));
    btnsave = AddOpeningToolButton(ToolBar, QStringLiteral("保存"), "btnsave", QStringLiteral("Ctrl+S"));
    btndelete = AddOpeningToolButton(ToolBar, QStringLiteral("删行"), "btndelete", QStringLiteral("Ctrl+D"));
    ToolBar->addSeparator();
    btnStyle = AddOpeningToolButton(ToolBar, QStringLiteral("名称"), "btnStyle");
    btnpreviw = AddOpeningToolButton(ToolBar, QStringLiteral("预览"), "btnpreviw", QStringLiteral("Ctrl+V"));
    btnprint = AddOpeningToolButton(ToolBar, QStringLiteral("打印"), "btnprint", QStringLiteral("Ctrl+P"));
    ToolBar->addSeparator();
    btnUpdate = AddOpeningToolButton(ToolBar, QStringLiteral("修改"), "btnUpdate", QStringLiteral("Ctrl+U"));
    btnDeleteBill = AddOpeningToolButton(ToolBar, QStringLiteral("删单"), "btnDeleteBill");
    btnDeleteBill->setEnabled(false);
    btn_dr = AddOpeningToolButton(ToolBar, QStringLiteral("导入"), "btn_dr");
    ToolBar->addSeparator();
    btnclose = AddOpeningToolButton(ToolBar, QStringLiteral("退出"), "btnclose", QStringLiteral("Ctrl+X"));

    const std::pair<QToolButton *, void (TfrmStockGoodsInit::*)()> handlers[] = {
        {btninsert, &TfrmStockGoodsInit::btninsertClick}, {btnsave, &TfrmStockGoodsInit::btnsaveClick},
        {btndelete, &TfrmStockGoodsInit::btndeleteClick}, {btnStyle, &TfrmStockGoodsInit::btnStyleClick},
        {btnpreviw, &TfrmStockGoodsInit::btnpreviwClick}, {btnprint, &TfrmStockGoodsInit::btnprintClick},
        {btnUpdate, &TfrmStockGoodsInit::btnUpdateClick}, {btnDeleteBill, &TfrmStockGoodsInit::btnDeleteBillClick},
        {btn_dr, &TfrmStockGoodsInit::btn_drClick}};
    for (const auto &h : handlers) {
        auto member = h.second;
        connect(h.first, &QToolButton::clicked, this, [this, member] { GuardedCall([this, member] { (this->*member)(); }, this); });
    }
    connect(btnclose, &QToolButton::clicked, this, [this] { CloseWorkWindow(this); });

    pnlInStoreInput = NewOpeningPanel(this, "pnlInStoreInput");

    m_head = BuildOpeningHead(pnlInStoreInput, QStringLiteral("库存材料初始化"), QStringLiteral("仓库名称"), "labStore", "edtCkmc");
    labTitle = m_head.title;
    lineTitle = m_head.titleRule;
    labnian = m_head.year;
    labyue = m_head.month;
    labri = m_head.day;
    btnGjrq = m_head.dateButton;
    edtdate = m_head.hiddenDate;
    edtDjh = m_head.number;
    edtCkmc = m_head.nameField;
    connect(btnGjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnGjrqClick(); }, this); });
    connect(edtDjh, &QLineEdit::textChanged, this, [this] { edtDjhChange(); });

    buildGrid();

    m_frame = BuildOpeningFrame(pnlInStoreInput);
    labZdr = m_frame.maker;
    labslsum = OpeningLabel(QString(), pnlInStoreInput);
    labslsum->setObjectName(QStringLiteral("labslsum"));
    labslsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjesum = OpeningLabel(QString(), pnlInStoreInput);
    labjesum->setObjectName(QStringLiteral("labjesum"));
    labjesum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    edtCELLS = new QLineEdit(pnlInStoreInput);
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    edtCELLS->setFrame(false);
    edtCELLS->setGeometry(4, 4, 10, 10);
    edtCELLS->hide();
    connect(edtCELLS, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { edtCELLSChange(); }, this); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(pnlInStoreInput, 1);
}

void TfrmStockGoodsInit::buildGrid()
{
    sgdinput = new TAdvStringGrid(pnlInStoreInput);
    StyleOpeningGrid(sgdinput);
    const struct {
        const char *caption;
        int width;
        Qt::Alignment align;
    } columns[colCount] = {{"材料名称", 175, Qt::AlignLeft},   {"规格型号", 67, Qt::AlignLeft},   {"单位", 47, Qt::AlignHCenter},
                           {"仓位名称", 71, Qt::AlignLeft},    {"批次", 67, Qt::AlignLeft},       {"入库日期", 74, Qt::AlignLeft},
                           {"生产日期", 74, Qt::AlignLeft},    {"保质期(天)", 64, Qt::AlignLeft}, {"数量", 60, Qt::AlignRight},
                           {"单价", 72, Qt::AlignRight},       {"金额", 64, Qt::AlignRight},      {"", 20, Qt::AlignLeft}};
    for (const auto &c : columns) {
        TColumn *column = sgdinput->Columns()->Add();
        column->Title()->SetCaption(QString::fromUtf8(c.caption));
        column->SetAlignment(c.align);
    }
    sgdinput->SetColCount(colCount);
    for (int i = 0; i < colCount; ++i)
        sgdinput->SetColWidths(i, columns[i].width);
    sgdinput->Columns()->GetColumn(colInDate)->SetVisible(false);
    sgdinput->Columns()->GetColumn(colCode)->SetVisible(false);
    sgdinput->OnMouseDown = [this](QObject *, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        const TGridCoord cell = sgdinput->MouseCoord(x, y);
        GuardedCall([this, cell] { sgdinputMouseDown(cell.X, cell.Y); }, this);
    };
}

// ---------------------------------------------------------------------------------------
// Layout

void TfrmStockGoodsInit::LayoutPanel()
{
    const int left = 25;
    const int lineWidth = qMax(300, pnlInStoreInput->width() - 50);
    const int top = LayOutOpeningHead(m_head, left, lineWidth);
    const int gridBottom = LayOutOpeningFrame(m_frame, sgdinput, left, lineWidth, top, pnlInStoreInput->height());
    const int totalsHeight = 22;

    // The amount column takes what is left of the grid's width; the totals stand under their
    // columns.
    int used = 0;
    for (int c = 0; c < colAmount; ++c)
        if (sgdinput->ColWidths(c) > 0)
            used += sgdinput->ColWidths(c) + 1;
    const int scroll = sgdinput->RowCount() > 13 ? 18 : 0;
    sgdinput->SetColWidths(colAmount, qMax(40, sgdinput->width() - used - 1 - scroll));
    int colLeft = sgdinput->x();
    for (int c = 0; c <= colAmount; ++c) {
        const int w = sgdinput->ColWidths(c);
        if (w <= 0)
            continue;
        if (c == colQuantity)
            labslsum->setGeometry(colLeft, gridBottom + 2, w - 2, totalsHeight - 3);
        if (c == colAmount)
            labjesum->setGeometry(colLeft, gridBottom + 2, w - 2, totalsHeight - 3);
        colLeft += w + 1;
    }
}

void TfrmStockGoodsInit::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutPanel();
    if (edtCELLS->isVisible())
        PlaceCellEditor();
}

// ---------------------------------------------------------------------------------------
// Creation, showing, closing

void TfrmStockGoodsInit::FormCreate()
{
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(960, 600);
    SetFillsWorkArea(this);
    InputMeansText = readInputMeans(kInputMeansValue);
    if (InputMeansText == QLatin1String("bm"))
        SetLookupMode(0);
    else if (InputMeansText == QLatin1String("hh"))
        SetLookupMode(2);
    else if (InputMeansText == QLatin1String("tm"))
        SetLookupMode(3);
    else
        SetLookupMode(1);
}

void TfrmStockGoodsInit::SetLookupMode(quint8 mode)
{
    LookupMode = mode;
    switch (mode) {
    case 0: btnStyle->setText(QStringLiteral("编码")); break;
    case 2: btnStyle->setText(QStringLiteral("货号")); break;
    case 3: btnStyle->setText(QStringLiteral("条码")); break;
    default: btnStyle->setText(QStringLiteral("名称")); break;
    }
}

void TfrmStockGoodsInit::FormShow()
{
    CreatePOSDM();
    Printer = std::make_unique<TLantra>();
    if (g_iClientWidth > 0 && g_iClientHeight > 0)
        setGeometry(0, 0, g_iClientWidth, g_iClientHeight);
    else
        resize(960, 600);
    LayoutPanel();
    const QString now = GetCurrentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    labnian->setText(now.mid(0, 4));
    labyue->setText(now.mid(4, 2));
    labri->setText(now.mid(6, 2));
    Link = std::make_unique<TLink>();
    labZdr->setText(g_sOperatorName);
    ScratchSet = std::make_unique<TDataSet>(&MainConnection());
    BillSet = std::make_unique<TDataSet>(&MainConnection());
    if (!UsePositions()) {
        ChangeColWidth(colName, sgdinput->ColWidths(colPosition) + 1);
        sgdinput->Columns()->GetColumn(colPosition)->SetVisible(false);
    }
    ApplyBatchColumns();
    LayoutPanel();
    LoadOperatorStoreRoom();
    if (!BoundStoreName.isEmpty()) {
        EntryStoreCode = BoundStoreCode;
        EntryStoreName = BoundStoreName;
        edtCkmc->setText(BoundStoreName);
        edtCkmc->setReadOnly(true);
        edtCkmc->setCursorPosition(int(edtCkmc->text().size()));
    }
    RefreshTotals();
}

void TfrmStockGoodsInit::FormActivate()
{
    if (m_activated)
        return;
    m_activated = true;
    if (ProposeBillNumber())
        edtCkmc->setFocus();
}

bool TfrmStockGoodsInit::UsePositions() const
{
    return g_bUsePosition;
}

void TfrmStockGoodsInit::ChangeColWidth(int col, int delta)
{
    sgdinput->SetColWidths(col, qMax(1, sgdinput->ColWidths(col) + delta));
}

void TfrmStockGoodsInit::ApplyBatchColumns()
{
    BatchFlag = GetSysParam(QStringLiteral("PCHS")).trimmed();
    if (BatchFlag != QLatin1String("0"))
        return;
    ChangeColWidth(colName, sgdinput->ColWidths(colBatch) + 1);
    sgdinput->Columns()->GetColumn(colBatch)->SetVisible(false);
    const int w = sgdinput->ColWidths(colProductionDate) + sgdinput->ColWidths(colShelfLife);
    sgdinput->Columns()->GetColumn(colProductionDate)->SetVisible(false);
    sgdinput->Columns()->GetColumn(colShelfLife)->SetVisible(false);
    const int t = w / 3;
    ChangeColWidth(colQuantity, t + 1);
    ChangeColWidth(colPrice, t + 1);
    ChangeColWidth(colAmount, w - 2 * t);
}

void TfrmStockGoodsInit::LoadOperatorStoreRoom()
{
    const TStoreRoomRef bound = OperatorStoreRoom(g_sCurPeriod, g_sOperatorCode);
    BoundStoreCode = bound.code;
    BoundStoreName = bound.name;
}

bool TfrmStockGoodsInit::FormCloseQuery()
{
    if (!HasMaterialLines())
        return true;
    return mv::messageBox(QStringLiteral("有数据未保存，是否确认退出？"), QStringLiteral("退出？"), mv::MB_YESNO | 0x100,
                          mv::MB_ICONQUESTION, this)
           == mv::IDYES;
}

void TfrmStockGoodsInit::FormClose()
{
    Printer.reset();
    Link.reset();
    ScratchSet.reset();
    BillSet.reset();
    LogFunctionExit(RightCode ? *RightCode : GetRightCodeByName(windowTitle()));
}

// ---------------------------------------------------------------------------------------
// Keys of the window and its fields

bool TfrmStockGoodsInit::FormKeyDown(QKeyEvent *event)
{
    return RunOpeningShortcut(event, Link && Link->ListVisible(), btnclose, btndelete, btninsert, btnprint, btnsave, btnUpdate,
                              btnpreviw);
}

bool TfrmStockGoodsInit::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    const TOpeningEventRoute route{this,
                                   edtDjh,
                                   edtCkmc,
                                   edtCELLS,
                                   sgdinput,
                                   [this] { return Link && Link->ListVisible(); },
                                   [this](QKeyEvent *e) { return FormKeyDown(e); },
                                   [this](int k) { return sgdinputKeyDown(k); },
                                   [this](QChar c) { return edtCELLSKeyPress(c); },
                                   [this](int k) { edtCkmcKeyDown(k); },
                                   [this] { PlaceCellEditor(); },
                                   {}};
    bool eaten = false;
    if (RouteOpeningEvent(route, watched, event, &eaten))
        return eaten;
    return QWidget::eventFilter(watched, event);
}

void TfrmStockGoodsInit::edtCkmcKeyDown(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return;
    if (!BoundStoreName.isEmpty()) {
        PlaceCellEditor();
        return;
    }
    Link->LookupStoreRoom(0, edtCkmc->text().trimmed(), ScratchSet.get(), pnlInStoreInput, edtCkmc->x(),
                          edtCkmc->y() + edtCkmc->height(), 200, 200, StoreResult, edtCkmc, sgdinput, kInfoBk);
    auto apply = [this] {
        if (StoreResult.f_ckbm.isEmpty())
            return;
        EntryStoreCode = StoreResult.f_ckbm;
        EntryStoreName = StoreResult.f_ckmc;
        edtCkmc->setText(StoreResult.f_ckmc);
        // Typing goes on in the grid's current cell, as a click there would have it.
        PlaceCellEditor();
    };
    if (Link->ListVisible())
        Link->WhenListClosed(this, apply);
    else
        apply();
}

void TfrmStockGoodsInit::edtDjhChange()
{
    BillNo = edtDjh->text().trimmed();
}

void TfrmStockGoodsInit::btnGjrqClick()
{
    PickOpeningDate(this, btnGjrq, edtdate, labnian, labyue, labri);
    LayoutPanel();
}

void TfrmStockGoodsInit::btnStyleClick()
{
    switch (LookupMode) {
    case 1: SetLookupMode(0); InputMeansText = QStringLiteral("bm"); break;
    case 0: SetLookupMode(2); InputMeansText = QStringLiteral("hh"); break;
    case 2: SetLookupMode(3); InputMeansText = QStringLiteral("tm"); break;
    default:
        SetLookupMode(1);
        InputMeansText = QStringLiteral("mc");
        sgdinput->Columns()->GetColumn(colName)->Title()->SetCaption(QStringLiteral("材料名称(编码)"));
        break;
    }
    writeInputMeans(kInputMeansValue, InputMeansText);
}

// ---------------------------------------------------------------------------------------
// Printing

void TfrmStockGoodsInit::PrintOpeningStock(bool toPrinter)
{
    if (!CommitTypedDate())
        return;
    if (!Printer)
        Printer = std::make_unique<TLantra>();
    Printer->AddHeadLine(QStringLiteral("库存材料初始化"), 1, 1);
    Printer->AddHeadLine(QStringLiteral("日期:") + labnian->text() + QStringLiteral("年") + labyue->text() + QStringLiteral("月")
                             + labri->text() + QStringLiteral("日"),
                         2, 0);
    Printer->AddHeadLine(QStringLiteral("仓库：") + EntryStoreName, 3, 0);
    Printer->AddHeadLine(QStringLiteral("单据号：") + BillNo, 3, 1);
    Printer->AddHeadLine(QStringLiteral("第<当前页号>页，共<总页号>页"), 3, 2);
    Printer->AddFootLine(QStringLiteral("数量合计：") + labslsum->text() + QStringLiteral("  金额合计：") + labjesum->text(), 1, 0);
    Printer->AddFootLine(QStringLiteral("制单人：") + g_sOperatorName, 1, 2);
    Printer->PrintAdvGrid(sgdinput, toPrinter ? 1 : 0, -1);
}
