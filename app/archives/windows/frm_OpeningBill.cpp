// The opening-bill window: controls, layout, head, numbering, save, call-up, delete, print
// and closing. The grid's editor and keys are frm_OpeningBill_Grid.cpp.
#include "frm_OpeningBill.h"

#include "AdvGrids.h"
#include "Database.h"
#include "MsgBox.h"
#include "cls_Lantra.h"
#include "dmd_ArchivesDataModule.h"
#include "frm_InputCalendar.h"
#include "frm_MDIMain.h"
#include "frm_ResModule.h"
#include "fun_ArchivesShareWindows.h"
#include "fun_ErrorDisplay.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_ShortcutKeys.h"
#include "fun_StockGoodsInit.h"
#include "var_GlobeUnit.h"

#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor kGreen(0, 128, 0);
const QColor kInfoBk(255, 255, 225);

} // namespace

QFrame *OpeningGreenLine(QWidget *parent, bool vertical)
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

QLabel *OpeningLabel(const QString &text, QWidget *parent, int pixelSize, bool bold)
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

void PickOpeningDate(QWidget *owner, QToolButton *button, QLineEdit *hiddenEdit, QLabel *year, QLabel *month, QLabel *day)
{
    hiddenEdit->setText(year->text() + QLatin1Char('.') + month->text() + QLatin1Char('.') + day->text());
    {
        std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(owner, hiddenEdit));
        calendar->move(button->mapToGlobal(QPoint(0, 30)));
        mv::execDialog(calendar.get());
    }
    const QString text = hiddenEdit->text();
    const QString date = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    if (date < GetArchivePeriodStartDate(g_sCurPeriod)) {
        mv::messageBox(QStringLiteral("所选日期在本期") + g_sCurPeriod + QStringLiteral("启始日期之前，请检查！"), QStringLiteral("提示"),
                       mv::MB_OK, mv::MB_ICONINFORMATION, owner);
        return;
    }
    year->setText(text.mid(0, 4));
    month->setText(text.mid(5, 2));
    day->setText(text.mid(8, 2));
}

TOpeningHead BuildOpeningHead(QWidget *panel, const QString &title, const QString &nameCaption, const char *nameCaptionObject,
                              const char *nameFieldObject)
{
    TOpeningHead h;
    h.title = OpeningLabel(title, panel, 20, true);
    h.title->setObjectName(QStringLiteral("labTitle"));
    h.titleRule = OpeningGreenLine(panel, false);
    auto fixed = [&](const char *text, const char *name) {
        QLabel *label = OpeningLabel(QString::fromUtf8(text), panel);
        label->setObjectName(QString::fromLatin1(name));
        h.fixedTexts.append(label);
    };
    auto dateLabel = [&](const char *name) {
        QLabel *label = OpeningLabel(QString(), panel);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    fixed("日期：", "labDate");
    h.year = dateLabel("labnian");
    fixed("年", "labYear");
    h.month = dateLabel("labyue");
    fixed("月", "labMonth");
    h.day = dateLabel("labri");
    fixed("日", "labDay");
    h.dateButton = new QToolButton(panel);
    h.dateButton->setObjectName(QStringLiteral("btnGjrq"));
    h.dateButton->setText(QStringLiteral("…"));
    h.dateButton->setFocusPolicy(Qt::NoFocus);
    h.hiddenDate = new QLineEdit(panel);
    h.hiddenDate->setObjectName(QStringLiteral("edtdate"));
    h.hiddenDate->hide();
    h.numberCaption = OpeningLabel(QStringLiteral("NO："), panel, 17, true);
    h.numberCaption->setObjectName(QStringLiteral("labNo"));
    h.number = new QLineEdit(panel);
    h.number->setObjectName(QStringLiteral("edtDjh"));
    h.number->setMaxLength(12);
    h.nameCaption = OpeningLabel(nameCaption, panel);
    h.nameCaption->setObjectName(QString::fromLatin1(nameCaptionObject));
    h.nameField = new QLineEdit(panel);
    h.nameField->setObjectName(QString::fromLatin1(nameFieldObject));
    h.nameRule = OpeningGreenLine(panel, false);
    return h;
}

int LayOutOpeningHead(const TOpeningHead &h, int left, int lineWidth)
{
    const int right = left + lineWidth;
    h.title->adjustSize();
    h.title->move(left + (lineWidth - h.title->width()) / 2, 8);
    h.titleRule->setGeometry(h.title->x(), h.title->y() + h.title->height() + 2, h.title->width(), 2);

    const int row1 = 50;
    int x = left;
    // "日期：" 2023 "年" 01 "月" 05 "日", each after the one before.
    const QList<QLabel *> run = {h.fixedTexts[0], h.year, h.fixedTexts[1], h.month, h.fixedTexts[2], h.day, h.fixedTexts[3]};
    for (QLabel *label : run) {
        label->adjustSize();
        label->move(x, row1 + 3);
        x = label->x() + label->width() + 2;
    }
    h.dateButton->setGeometry(x + 4, row1, 22, 20);
    h.number->setGeometry(right - 150, row1, 150, 22);
    h.numberCaption->move(h.number->x() - 48, row1);

    const int row2 = 78;
    h.nameCaption->move(left, row2 + 3);
    const int nameLeft = h.nameCaption->x() + h.nameCaption->width() + 8;
    h.nameField->setGeometry(nameLeft, row2, right - 1 - nameLeft, 22);
    h.nameRule->setGeometry(left, row2 + 26, lineWidth, 1);
    return row2 + 34;
}

TOpeningFrame BuildOpeningFrame(QWidget *panel)
{
    TOpeningFrame f;
    f.top = OpeningGreenLine(panel, false);
    f.aboveTotals = OpeningGreenLine(panel, false);
    f.bottom = OpeningGreenLine(panel, false);
    f.left = OpeningGreenLine(panel, true);
    f.right = OpeningGreenLine(panel, true);
    f.sumCaption = OpeningLabel(QStringLiteral("合                    计"), panel);
    f.makerCaption = OpeningLabel(QStringLiteral("制单人："), panel);
    f.makerCaption->setObjectName(QStringLiteral("labMaker"));
    f.maker = OpeningLabel(QString(), panel);
    f.maker->setObjectName(QStringLiteral("labZdr"));
    return f;
}

int LayOutOpeningFrame(const TOpeningFrame &f, QWidget *grid, int left, int lineWidth, int top, int panelHeight)
{
    const int right = left + lineWidth;
    const int totalsHeight = 22;
    const int gridBottom = qMax(top + 120, panelHeight - 40 - totalsHeight);
    f.top->setGeometry(left, top, lineWidth, 1);
    grid->setGeometry(left + 1, top + 1, lineWidth - 2, gridBottom - top - 1);
    f.aboveTotals->setGeometry(left, gridBottom, lineWidth, 1);
    f.bottom->setGeometry(left, gridBottom + totalsHeight, lineWidth, 1);
    f.left->setGeometry(left, top, 1, gridBottom + totalsHeight - top + 1);
    f.right->setGeometry(right, top, 1, gridBottom + totalsHeight - top + 1);
    f.sumCaption->move(left + 8, gridBottom + 5);
    f.makerCaption->move(left, gridBottom + totalsHeight + 8);
    f.maker->adjustSize();
    f.maker->move(f.makerCaption->x() + f.makerCaption->width() + 4, gridBottom + totalsHeight + 8);
    return gridBottom;
}

bool RunOpeningShortcut(const QKeyEvent *event, bool listOpen, QToolButton *close, QToolButton *deleteRow, QToolButton *insertRow,
                        QToolButton *print, QToolButton *save, QToolButton *update, QToolButton *preview)
{
    if (listOpen)
        return false;
    const TShortcutTable keys = {{Qt::Key_Escape, false, close}, {Qt::Key_D, true, deleteRow}, {Qt::Key_I, true, insertRow},
                                 {Qt::Key_P, true, print},       {Qt::Key_S, true, save},      {Qt::Key_U, true, update},
                                 {Qt::Key_V, true, preview},     {Qt::Key_X, true, close}};
    return RunShortcut(keys, event);
}

QToolButton *AddOpeningToolButton(QToolBar *bar, const QString &caption, const char *name, const QString &hint)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(ToolPicture(caption));
    bar->addWidget(button);
    return button;
}

void StyleOpeningGrid(TAdvStringGrid *grid)
{
    grid->setObjectName(QStringLiteral("sgdinput"));
    grid->SetRowCount(13);
    grid->SetFixedCols(0);
    grid->SetFixedRows(1);
    grid->SetDefaultRowHeight(20);
    grid->SetBorderStyle(TAdvCustomGrid::bsNone);
    grid->SetTitle3D(false);
    grid->SetTitleColor(Qt::white);
    grid->SetFixedColor(Qt::white);
    grid->SetLineColor(kGreen);
    QFont title(QStringLiteral("宋体"));
    title.setPointSize(9);
    grid->SetTitleFont(title);
    // The grid sizes its title row to its title font when it paints; the same height from
    // the start keeps the cell editor on its cell before the first paint.
    grid->SetRowHeights(0, QFontMetrics(title).height() + 6);
    QFont cells(QStringLiteral("宋体"));
    cells.setPixelSize(12);
    grid->setFont(cells);
    grid->SetScrollBars(TAdvCustomGrid::ssVertical);
    grid->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine);
    grid->Columns()->Clear();
}

bool RouteOpeningEvent(const TOpeningEventRoute &r, QObject *watched, QEvent *event, bool *eaten)
{
    *eaten = false;
    const bool focusIn = event->type() == QEvent::FocusIn;
    const bool focusChange = focusIn || event->type() == QEvent::FocusOut;
    if ((watched == r.nameField || watched == r.number) && focusChange) {
        auto *edit = static_cast<QLineEdit *>(watched);
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, focusIn ? kInfoBk : QColor(Qt::white));
        edit->setPalette(p);
        if (focusIn)
            edit->setCursorPosition(int(edit->text().size()));
        return true;
    }
    if (watched == r.grid && focusIn) {
        // Tabbing into the grid starts typing in its current cell, as a click does.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) && !r.listOpen())
            r.placeEditor();
        return true;
    }
    if (watched == r.editor && focusChange) {
        // A message box or a menu takes the focus only for a while: the editor stays where
        // it is, so typing goes on in the cell once the box is answered.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool away = reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        const bool keep = focusIn || away || r.listOpen();
        QPalette p = r.editor->palette();
        p.setColor(QPalette::Base, keep ? kInfoBk : QColor(Qt::white));
        r.editor->setPalette(p);
        // Parked out of sight, so it never floats over the head with the last cell's text.
        if (!keep) {
            if (r.editorLeaving)
                r.editorLeaving();
            r.editor->setGeometry(4, 4, r.editor->width(), r.editor->height());
            r.editor->hide();
        }
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    bool used = false;
    GuardedCall([&] { used = r.formKeyDown(key); }, r.owner);
    if (used) {
        *eaten = true;
        return true;
    }
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (watched == r.editor || watched == r.grid) {
        if (enter || k == Qt::Key_Left || k == Qt::Key_Right || k == Qt::Key_Up || k == Qt::Key_Down) {
            GuardedCall([&] { used = r.gridKeyDown(k); }, r.owner);
            *eaten = used || watched == r.grid;
            return true;
        }
        if (watched == r.editor && !key->text().isEmpty()) {
            const QChar ch = k == Qt::Key_Backspace ? QChar(8) : key->text().at(0);
            bool pass = true;
            GuardedCall([&] { pass = r.editorKeyPress(ch); }, r.owner);
            *eaten = !pass;
        }
        return true;
    }
    if (watched == r.nameField && enter) {
        GuardedCall([&r, k] { r.nameFieldEnter(k); }, r.owner);
        *eaten = true;
        return true;
    }
    if (watched == r.number) {
        if (enter) {
            r.nameField->setFocus();
            r.nameField->setCursorPosition(int(r.nameField->text().size()));
            *eaten = true;
            return true;
        }
        const QString typed = key->text();
        if (!typed.isEmpty() && typed[0].isPrint())
            for (QChar c : typed)
                if (!(c.isDigit() && c.unicode() < 128)) {
                    *eaten = true;
                    return true;
                }
    }
    return false;
}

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

    pnlInput = new QWidget(this);
    pnlInput->setObjectName(QStringLiteral("pnlInput"));
    pnlInput->setAutoFillBackground(true);
    QPalette white = pnlInput->palette();
    white.setColor(QPalette::Window, Qt::white);
    pnlInput->setPalette(white);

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
    // A remark typed but not yet left is part of the line.
    if (edtCELLS->isVisible() && KindOf(CurCol) == TCellKind::Remark)
        WriteRemark();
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
    if (edtCELLS->isVisible() && KindOf(CurCol) == TCellKind::Remark)
        WriteRemark();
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
