#include "frm_StockGoodsInit.h"
#include "fun_ShortcutKeys.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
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
const QColor kGreen(0, 128, 0);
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

void info(QWidget *owner, const QString &text)
{
    mv::messageBox(text, QStringLiteral("提示"), mv::MB_OK, mv::MB_ICONINFORMATION, owner);
}

QFrame *greenLine(QWidget *parent, bool vertical)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    p.setColor(QPalette::Window, kGreen);
    line->setPalette(p);
    line->setFixedSize(vertical ? 1 : 10, vertical ? 10 : 1);
    line->setMinimumSize(1, 1);
    line->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return line;
}

QLabel *plainLabel(const QString &text, QWidget *parent, int pixelSize = 12, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    label->adjustSize();
    return label;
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

// The picture comes from the program's set by the caption; the glyph is not needed.
QToolButton *TfrmStockGoodsInit::addButton(const QString &caption, const QString &, const char *name,
                                           const QString &hint)
{
    QToolButton *button = AddToolBarButton(ToolBar, caption, QString::fromLatin1(name), hint);
    button->setIcon(ToolPicture(caption));
    return button;
}

void TfrmStockGoodsInit::buildControls()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setMovable(false);
    btninsert = addButton(QStringLiteral("插行"), QStringLiteral("插"), "btninsert", QStringLiteral("Ctrl+I"));
    btnsave = addButton(QStringLiteral("保存"), QStringLiteral("存"), "btnsave", QStringLiteral("Ctrl+S"));
    btndelete = addButton(QStringLiteral("删行"), QStringLiteral("删"), "btndelete", QStringLiteral("Ctrl+D"));
    ToolBar->addSeparator();
    btnStyle = addButton(QStringLiteral("名称"), QStringLiteral("名"), "btnStyle");
    btnpreviw = addButton(QStringLiteral("预览"), QStringLiteral("览"), "btnpreviw", QStringLiteral("Ctrl+V"));
    btnprint = addButton(QStringLiteral("打印"), QStringLiteral("印"), "btnprint", QStringLiteral("Ctrl+P"));
    ToolBar->addSeparator();
    btnUpdate = addButton(QStringLiteral("修改"), QStringLiteral("改"), "btnUpdate", QStringLiteral("Ctrl+U"));
    btnDeleteBill = addButton(QStringLiteral("删单"), QStringLiteral("销"), "btnDeleteBill");
    btnDeleteBill->setEnabled(false);
    btn_dr = addButton(QStringLiteral("导入"), QStringLiteral("导"), "btn_dr");
    ToolBar->addSeparator();
    btnclose = addButton(QStringLiteral("退出"), QStringLiteral("退"), "btnclose", QStringLiteral("Ctrl+X"));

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

    pnlInStoreInput = new QWidget(this);
    pnlInStoreInput->setObjectName(QStringLiteral("pnlInStoreInput"));
    pnlInStoreInput->setAutoFillBackground(true);
    QPalette white = pnlInStoreInput->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlInStoreInput->setPalette(white);

    labTitle = plainLabel(QStringLiteral("库存材料初始化"), pnlInStoreInput, 20, true);
    labTitle->setObjectName(QStringLiteral("labTitle"));
    lineTitle = greenLine(pnlInStoreInput, false);
    plainLabel(QStringLiteral("日期："), pnlInStoreInput)->setObjectName(QStringLiteral("labDate"));
    labnian = plainLabel(QString(), pnlInStoreInput);
    labnian->setObjectName(QStringLiteral("labnian"));
    plainLabel(QStringLiteral("年"), pnlInStoreInput)->setObjectName(QStringLiteral("labYear"));
    labyue = plainLabel(QString(), pnlInStoreInput);
    labyue->setObjectName(QStringLiteral("labyue"));
    plainLabel(QStringLiteral("月"), pnlInStoreInput)->setObjectName(QStringLiteral("labMonth"));
    labri = plainLabel(QString(), pnlInStoreInput);
    labri->setObjectName(QStringLiteral("labri"));
    plainLabel(QStringLiteral("日"), pnlInStoreInput)->setObjectName(QStringLiteral("labDay"));
    btnGjrq = new QToolButton(pnlInStoreInput);
    btnGjrq->setObjectName(QStringLiteral("btnGjrq"));
    btnGjrq->setText(QStringLiteral("…"));
    btnGjrq->setFocusPolicy(Qt::NoFocus);
    connect(btnGjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnGjrqClick(); }, this); });
    plainLabel(QStringLiteral("NO："), pnlInStoreInput, 17, true)->setObjectName(QStringLiteral("labNo"));
    edtDjh = new QLineEdit(pnlInStoreInput);
    edtDjh->setObjectName(QStringLiteral("edtDjh"));
    edtDjh->setMaxLength(12);
    connect(edtDjh, &QLineEdit::textChanged, this, [this] { edtDjhChange(); });
    plainLabel(QStringLiteral("仓库名称"), pnlInStoreInput)->setObjectName(QStringLiteral("labStore"));
    edtCkmc = new QLineEdit(pnlInStoreInput);
    edtCkmc->setObjectName(QStringLiteral("edtCkmc"));

    buildGrid();

    m_sumCaption = plainLabel(QStringLiteral("合                    计"), pnlInStoreInput);
    labslsum = plainLabel(QString(), pnlInStoreInput);
    labslsum->setObjectName(QStringLiteral("labslsum"));
    labslsum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labjesum = plainLabel(QString(), pnlInStoreInput);
    labjesum->setObjectName(QStringLiteral("labjesum"));
    labjesum->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    plainLabel(QStringLiteral("制单人："), pnlInStoreInput)->setObjectName(QStringLiteral("labMaker"));
    labZdr = plainLabel(QString(), pnlInStoreInput);
    labZdr->setObjectName(QStringLiteral("labZdr"));
    for (int i = 0; i < 4; ++i)
        m_frameLines.append(greenLine(pnlInStoreInput, false));
    m_leftLine = greenLine(pnlInStoreInput, true);
    m_rightLine = greenLine(pnlInStoreInput, true);

    edtCELLS = new QLineEdit(pnlInStoreInput);
    edtCELLS->setObjectName(QStringLiteral("edtCELLS"));
    edtCELLS->setFrame(false);
    edtCELLS->setGeometry(4, 4, 10, 10);
    edtCELLS->hide();
    connect(edtCELLS, &QLineEdit::textEdited, this, [this] { GuardedCall([this] { edtCELLSChange(); }, this); });
    edtdate = new QLineEdit(pnlInStoreInput);
    edtdate->setObjectName(QStringLiteral("edtdate"));
    edtdate->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar);
    layout->addWidget(pnlInStoreInput, 1);
}

void TfrmStockGoodsInit::buildGrid()
{
    sgdinput = new TAdvStringGrid(pnlInStoreInput);
    sgdinput->setObjectName(QStringLiteral("sgdinput"));
    sgdinput->SetRowCount(13);
    sgdinput->SetFixedCols(0);
    sgdinput->SetFixedRows(1);
    sgdinput->SetDefaultRowHeight(20);
    sgdinput->SetBorderStyle(TAdvCustomGrid::bsNone);
    sgdinput->SetTitle3D(false);
    sgdinput->SetTitleColor(Qt::white);
    sgdinput->SetFixedColor(Qt::white);
    sgdinput->SetLineColor(kGreen);
    QFont title(QStringLiteral("宋体"));
    title.setPointSize(9);
    sgdinput->SetTitleFont(title);
    // The grid sizes its title row to its title font when it paints; the same height from
    // the start keeps the cell editor on its cell before the first paint.
    sgdinput->SetRowHeights(0, QFontMetrics(title).height() + 6);
    QFont cells(QStringLiteral("宋体"));
    cells.setPixelSize(12);
    sgdinput->setFont(cells);
    sgdinput->SetScrollBars(TAdvCustomGrid::ssVertical);
    sgdinput->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    sgdinput->Columns()->Clear();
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
    const int width = pnlInStoreInput->width();
    const int height = pnlInStoreInput->height();
    const int left = 25;
    const int lineWidth = qMax(300, width - 50);
    const int right = left + lineWidth;

    labTitle->adjustSize();
    labTitle->move(left + (lineWidth - labTitle->width()) / 2, 8);
    lineTitle->setGeometry(labTitle->x(), labTitle->y() + labTitle->height() + 2, labTitle->width(), 2);

    const int row1 = 50;
    auto place = [this](const char *name, int x, int y) {
        if (auto *w = pnlInStoreInput->findChild<QWidget *>(QString::fromLatin1(name))) {
            w->move(x, y);
            return w->x() + w->width();
        }
        return x;
    };
    int x = place("labDate", left, row1 + 3);
    for (auto pair : {std::pair<QLabel *, const char *>{labnian, "labYear"}, {labyue, "labMonth"}, {labri, "labDay"}}) {
        pair.first->adjustSize();
        pair.first->move(x + 2, row1 + 3);
        x = place(pair.second, pair.first->x() + pair.first->width() + 2, row1 + 3);
    }
    btnGjrq->setGeometry(x + 6, row1, 22, 20);
    edtDjh->setGeometry(right - 150, row1, 150, 22);
    place("labNo", edtDjh->x() - 48, row1);

    const int row2 = 78;
    const int storeLeft = place("labStore", left, row2 + 3) + 8;
    edtCkmc->setGeometry(storeLeft, row2, right - 1 - storeLeft, 22);

    // The line under the store-room row, then the frame of the grid a little lower.
    m_frameLines[1]->setGeometry(left, row2 + 26, lineWidth, 1);
    const int top = row2 + 34;
    m_frameLines[0]->setGeometry(left, top, lineWidth, 1);
    const int totalsHeight = 22;
    const int gridBottom = qMax(top + 120, height - 40 - totalsHeight);
    sgdinput->setGeometry(left + 1, top + 1, lineWidth - 2, gridBottom - top - 1);
    m_frameLines[2]->setGeometry(left, gridBottom, lineWidth, 1);
    m_frameLines[3]->setGeometry(left, gridBottom + totalsHeight, lineWidth, 1);
    m_leftLine->setGeometry(left, top, 1, gridBottom + totalsHeight - top + 1);
    m_rightLine->setGeometry(right, top, 1, gridBottom + totalsHeight - top + 1);
    m_sumCaption->move(left + 8, gridBottom + 5);
    place("labMaker", left, gridBottom + totalsHeight + 8);
    labZdr->adjustSize();
    labZdr->move(left + 60, gridBottom + totalsHeight + 8);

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

QString TfrmStockGoodsInit::GetPeriodStartText()
{
    return GetArchivePeriodStartDate(g_sCurPeriod);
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
    if (Link && Link->ListVisible())
        return false;
    const TShortcutTable keys = {{Qt::Key_Escape, false, btnclose}, {Qt::Key_D, true, btndelete}, {Qt::Key_I, true, btninsert},
                                 {Qt::Key_P, true, btnprint},       {Qt::Key_S, true, btnsave},   {Qt::Key_U, true, btnUpdate},
                                 {Qt::Key_V, true, btnpreviw},      {Qt::Key_X, true, btnclose}};
    return RunShortcut(keys, event);
}

bool TfrmStockGoodsInit::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if ((watched == edtCkmc || watched == edtDjh) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto *edit = static_cast<QLineEdit *>(watched);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, event->type() == QEvent::FocusIn ? kInfoBk : QColor(Qt::white));
        edit->setPalette(p);
        if (event->type() == QEvent::FocusIn)
            edit->setCursorPosition(int(edit->text().size()));
        else if (watched == edtDjh)
            BillNo = edtDjh->text();
        return false;
    }
    if (watched == sgdinput && event->type() == QEvent::FocusIn) {
        // Tabbing into the grid starts typing in its current cell, as a click does.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !(Link && Link->ListVisible()))
            PlaceCellEditor();
        return false;
    }
    if (watched == edtCELLS && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        QPalette p = edtCELLS->palette();
        // A message box or a menu takes the focus only for a while: the editor stays where
        // it is, so typing goes on in the cell once the box is answered.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool away = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        const bool keep = event->type() == QEvent::FocusIn || away || (Link && Link->ListVisible());
        p.setColor(QPalette::Base, keep ? kInfoBk : QColor(Qt::white));
        edtCELLS->setPalette(p);
        // Parked out of sight, so it never floats over the head with the last cell's text.
        if (!keep) {
            edtCELLS->setGeometry(4, 4, edtCELLS->width(), edtCELLS->height());
            edtCELLS->hide();
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used)
        return true;
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (watched == edtCELLS || watched == sgdinput) {
        if (enter || k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down) {
            GuardedCall([&] { used = sgdinputKeyDown(k); }, this);
            return used || watched == sgdinput;
        }
        if (watched == edtCELLS && !key->text().isEmpty()) {
            const QChar ch = k == Qt::Key_Backspace ? QChar(8) : key->text().at(0);
            bool pass = true;
            GuardedCall([&] { pass = edtCELLSKeyPress(ch); }, this);
            if (!pass)
                return true;
        }
        return false;
    }
    if (watched == edtCkmc && enter) {
        GuardedCall([this, k] { edtCkmcKeyDown(k); }, this);
        return true;
    }
    if (watched == edtDjh) {
        if (enter) {
            edtCkmc->setFocus();
            edtCkmc->setCursorPosition(int(edtCkmc->text().size()));
            return true;
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && typed[0].isPrint())
            for (QChar c : typed)
                if (!(c.isDigit() && c.unicode() < 128))
                    return true;
    }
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
    edtdate->setText(labnian->text() + QLatin1Char('.') + labyue->text() + QLatin1Char('.') + labri->text());
    {
        std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, edtdate));
        calendar->move(mapToGlobal(btnGjrq->mapTo(this, QPoint(0, 0)) + QPoint(0, 30)));
        mv::execDialog(calendar.get());
    }
    const QString text = edtdate->text();
    const QString date = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    if (date < GetPeriodStartText()) {
        info(this, QStringLiteral("所选日期在本期") + g_sCurPeriod + QStringLiteral("启始日期之前，请检查！"));
        return;
    }
    labnian->setText(text.mid(0, 4));
    labyue->setText(text.mid(5, 2));
    labri->setText(text.mid(8, 2));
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
