#include "frm_MoneyBillInput.h"

#include "MsgBox.h"
#include "dmd_DataModule.h"
#include "frm_InputCalendar.h"
#include "frm_InputIndentBillNo.h"
#include "frm_MDIMain.h"
#include "frm_ResModule.h"
#include "fun_BillNumber.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_FigureEntry.h"
#include "fun_PublicUnit.h"
#include "fun_PurchasePrint.h"
#include "fun_SQLPublic.h"
#include "fun_SorrelUnit.h"
#include "fun_StationNumberNotice.h"
#include "var_GlobeUnit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfrmPaymentbillinput> frmPaymentbillinput;
QPointer<Tfrmgatheringbillinput> frmgatheringbillinput;

namespace {

const QColor kInfoBk(255, 255, 225);

void setBase(QLineEdit *edit, const QColor &colour)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, colour);
    edit->setPalette(p);
}

QLabel *caption(QWidget *panel, const QString &text, int x, int y, int width = 80)
{
    auto *l = new QLabel(text, panel);
    l->setGeometry(x, y, width, 21);
    return l;
}

QLineEdit *field(QWidget *panel, const QString &name, int x, int y, int width, bool readOnly, int maxLength = 0)
{
    auto *e = new QLineEdit(panel);
    e->setObjectName(name);
    e->setGeometry(x, y, width, 21);
    e->setReadOnly(readOnly);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox *list(QWidget *panel, const QString &name, const QStringList &items, int x, int y, int width, bool readOnly)
{
    auto *c = new QComboBox(panel);
    c->setObjectName(name);
    c->addItems(items);
    c->setGeometry(x, y, width, 22);
    c->setEnabled(!readOnly);
    return c;
}

} // namespace

void BuildMoneyBillPaper(QWidget *panel, const TMoneyBillTexts &t, bool readOnly, TMoneyBillPaper *p)
{
    const bool receipt = t.kind == pkGathering;
    const auto name = [receipt](const char *payment, const char *gathering) { return QString::fromLatin1(receipt ? gathering : payment); };
    p->panel = panel;
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    panel->setMinimumSize(720, 330);

    p->Label1 = caption(panel, t.title, 250, 6, 220);
    QFont big = p->Label1->font();
    big.setPixelSize(22);
    big.setBold(true);
    p->Label1->setFont(big);
    p->Label1->setAlignment(Qt::AlignCenter);
    p->Label1->resize(220, 30);

    caption(panel, QStringLiteral("日期："), 250, 42, 40);
    p->btnDjrq = new QToolButton(panel);
    p->btnDjrq->setObjectName(QStringLiteral("btnDjrq"));
    p->btnDjrq->setText(QStringLiteral("…"));
    p->btnDjrq->setFocusPolicy(Qt::NoFocus);
    p->btnDjrq->setGeometry(290, 42, 22, 21);
    p->btnDjrq->setVisible(!readOnly);
    p->labyear = caption(panel, QString(), 316, 42, 36);
    caption(panel, QStringLiteral("年"), 352, 42, 16);
    p->labmon = caption(panel, QString(), 370, 42, 20);
    caption(panel, QStringLiteral("月"), 390, 42, 16);
    p->labday = caption(panel, QString(), 408, 42, 20);
    caption(panel, QStringLiteral("日"), 428, 42, 16);
    for (QLabel *l : {p->labyear, p->labmon, p->labday})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    caption(panel, QStringLiteral("№："), 560, 42, 28);
    p->edtdjh = field(panel, QStringLiteral("edtdjh"), 590, 42, 120, readOnly, 12);

    // The department with its bank on the left, the partner with its bank on the right.
    const int left = 10, right = 365, row = 28, top = 76;
    QLabel *dept = caption(panel, t.departmentLabel, left, top, 120);
    QLabel *partner = caption(panel, t.partnerLabel, right, top, 120);
    QFont bold = dept->font();
    bold.setBold(true);
    dept->setFont(bold);
    partner->setFont(bold);
    caption(panel, QStringLiteral("名        称"), left, top + row);
    p->edtbmmc = field(panel, QStringLiteral("edtbmmc"), left + 90, top + row, 250, readOnly);
    caption(panel, QStringLiteral("开   户   行"), left, top + 2 * row);
    p->edtbmkhh = field(panel, QStringLiteral("edtbmkhh"), left + 90, top + 2 * row, 250, readOnly, 50);
    caption(panel, QStringLiteral("帐    号"), left, top + 3 * row);
    p->edtbmzh = field(panel, QStringLiteral("edtbmzh"), left + 90, top + 3 * row, 250, readOnly, 50);
    caption(panel, QStringLiteral("业 务 员"), left, top + 4 * row);
    p->edtywy = field(panel, QStringLiteral("edtywy"), left + 90, top + 4 * row, 250, readOnly);

    caption(panel, QStringLiteral("名        称"), right, top + row);
    p->edtgysmc = field(panel, name("edtgysmc", "edtkhmc"), right + 90, top + row, 255, readOnly);
    caption(panel, QStringLiteral("开   户   行"), right, top + 2 * row);
    p->edtgyskhh = field(panel, name("edtgyskhh", "edtkhkhh"), right + 90, top + 2 * row, 255, readOnly, 50);
    caption(panel, QStringLiteral("帐    号"), right, top + 3 * row);
    p->edtgyszh = field(panel, name("edtgyszh", "edtkhzh"), right + 90, top + 3 * row, 255, readOnly, 50);
    caption(panel, t.balanceLabel, right, top + 4 * row, 90);
    // No length limit on a figure the program shows: a balance of thirteen characters
    // ("-411522630.04") would be cut to a different figure.
    p->edtyfzkye = field(panel, name("edtyfzkye", "edtyszkye"), right + 90, top + 4 * row, 255, true);
    p->edtyfzkye->setFocusPolicy(Qt::NoFocus);
    p->edtyfzkye->setAlignment(Qt::AlignRight);

    const int money = top + 5 * row + 12;
    caption(panel, t.methodLabel, left, money, 70);
    p->cmbfkfs = list(panel, name("cmbfkfs", "cmbskfs"), MoneyMethodTexts(), left + 90, money, 120, readOnly);
    caption(panel, t.amountLabel, 250, money, 70);
    p->edtfkje = field(panel, name("edtfkje", "edtskje"), 320, money, 150, readOnly);
    p->edtfkje->setAlignment(Qt::AlignRight);
    caption(panel, t.kindLabel, 500, money, 70);
    p->cmbfkzl = list(panel, name("cmbfkzl", "cmbskzl"), MoneyKindTexts(), 575, money, 135, readOnly);

    caption(panel, QStringLiteral("备    注"), left, money + row + 4);
    p->edtbz = field(panel, QStringLiteral("edtbz"), left + 90, money + row + 4, 610, readOnly, 200);
    // A payment's own bank and account are the company's, shown and saved from the system
    // parameters: they take no typing, look so, and Enter passes them by.
    if (!receipt && !readOnly)
        for (QLineEdit *e : {p->edtbmkhh, p->edtbmzh}) {
            e->setReadOnly(true);
            setBase(e, panel->palette().color(QPalette::Button));
        }
    caption(panel, QStringLiteral("制单人："), 560, money + 2 * row + 8, 60);
    p->Lablister = caption(panel, QString(), 620, money + 2 * row + 8, 90);
    p->Lablister->setObjectName(QStringLiteral("Lablister"));
}

void ShowMoneyBalance(QLineEdit *edit, double balance)
{
    edit->setText(FormatDecimal(DecimalKind::Amount, balance));
    QPalette p = edit->palette();
    p.setColor(QPalette::Text, edit->text().contains(QLatin1Char('-')) ? Qt::red : Qt::black);
    edit->setPalette(p);
}

void ShowMoneyBill(const TMoneyBillPaper &p, int kind, const TMoneyBillShown &b)
{
    p.edtdjh->setText(b.f_djh);
    p.edtbmmc->setText(b.departmentName);
    p.edtywy->setText(b.clerkName);
    p.edtbmkhh->setText(b.ownBank);
    p.edtbmzh->setText(b.ownAccount);
    p.edtgysmc->setText(b.partnerName);
    p.edtgyskhh->setText(b.partnerBank);
    p.edtgyszh->setText(b.partnerAccount);
    p.Lablister->setText(b.makerName);
    p.cmbfkfs->setCurrentIndex(b.method >= 0 && b.method < p.cmbfkfs->count() ? b.method : 0);
    p.cmbfkzl->setCurrentIndex(b.kind >= 0 && b.kind < p.cmbfkzl->count() ? b.kind : 0);
    p.edtfkje->setText(FormatDecimal(DecimalKind::Amount, b.amount));
    p.edtbz->setText(b.remark);
    p.labyear->setText(b.f_djrq.mid(0, 4));
    p.labmon->setText(b.f_djrq.mid(4, 2));
    p.labday->setText(b.f_djrq.mid(6, 2));
    // The balance of the current period, whichever period the bill comes from.
    ShowMoneyBalance(p.edtyfzkye, GetCurrentMoneyBalance(MainConnection(), kind, b.department, b.partner));
}

TMoneyPrintItems MoneyPrintItemsOf(const TMoneyBillPaper &p, const QString &department, const QString &partner, const QString &maker)
{
    TMoneyPrintItems i;
    i.number = p.edtdjh->text();
    i.year = p.labyear->text();
    i.month = p.labmon->text();
    i.day = p.labday->text();
    i.departmentCode = department;
    i.departmentName = p.edtbmmc->text();
    i.clerkName = p.edtywy->text();
    i.ownAccount = p.edtbmzh->text();
    i.ownBank = p.edtbmkhh->text();
    i.partnerCode = partner;
    i.partnerName = p.edtgysmc->text();
    i.partnerBank = p.edtgyskhh->text();
    i.partnerAccount = p.edtgyszh->text();
    i.amount = p.edtfkje->text();
    i.method = p.cmbfkfs->currentIndex();
    i.kind = p.cmbfkzl->currentIndex();
    i.makerCode = maker;
    i.makerName = p.Lablister->text();
    i.remark = p.edtbz->text();
    i.balance = p.edtyfzkye->text();
    return i;
}

TStringGrid *BuildMoneyHeadGrid(const TMoneyPrintItems &items)
{
    const QStringList rows = MoneyPrintHeadRows(items);
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        grid->SetCells(0, r, rows[r]);
    return grid;
}

TStringGrid *BuildMoneyLineGrid()
{
    auto *grid = new TStringGrid;
    grid->SetColCount(1);
    grid->SetRowCount(1);
    return grid;
}

// ---------------------------------------------------------------------------------------------

TMoneyBillInputWindow::TMoneyBillInputWindow(QWidget *parent, int kind) : TWorkWindow(parent), Texts(MoneyBillTexts(kind))
{
    setWindowTitle(Texts.entryCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    SetKeepsWorkAreaSize(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    layout->addWidget(ToolBar1);
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    layout->addWidget(panel, 1);
    BuildMoneyBillPaper(panel, Texts, false, &P);
    edtdjrq = new QLineEdit(panel);
    edtdjrq->setObjectName(QStringLiteral("edtdjrq"));
    edtdjrq->hide();
    connect(edtdjrq, &QLineEdit::textChanged, this, [this] { GuardedCall([this] { SetBillDate(edtdjrq->text()); }, this); });
    connect(P.btnDjrq, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnDjrqClick(); }, this); });
    buildTools();
    buildSteps();
    // Enter on a dropped list picks its row and goes on along the entry order, so the
    // amount typed next lands in the amount, not on the closed list.
    for (QComboBox *c : {P.cmbfkfs, P.cmbfkzl})
        c->view()->installEventFilter(this);
    // The paper form keeps its size: a fixed frame with no maximise button, as every bill's.
    setFixedSize(720, 400);
    move(int(std::lround((g_iClientWidth - width()) / 2.0)), int(std::lround((g_iClientHeight - height()) / 2.0)));

    FLink = std::make_unique<TLink>();
    FLookupData = std::make_unique<TDataSet>(&MainConnection());

    // Today, or the period's start when today lies before it.
    const QString start = GetPeriodStartDate(MainConnection(), g_sCurPeriod);
    QString today = GetCurrentDateTime(MainConnection()).toString(QStringLiteral("yyyyMMdd"));
    if (today < start)
        today = start;
    showDate(today);
    QString notKept;
    P.edtdjh->setText(ProposePurchaseBillNumber(MainConnection(), Texts.kind, notKept));
    TellNotKept(notKept);
    if (Texts.kind == pkPayment)
        ReadCompanyBankAccount(MainConnection(), &FOwnBank, &FOwnAccount);
    FMakerCode = g_sOperatorCode;
    FMakerName = g_sOperatorName;
    P.Lablister->setText(FMakerName);
    // The new bill as proposed: what is typed from here on is unsaved work.
    m_loaded.Take(shownTexts());
}

TMoneyBillInputWindow::~TMoneyBillInputWindow() = default;

void TMoneyBillInputWindow::buildTools()
{
    const auto add = [this](const QString &text, const char *name, const QString &hint, void (TMoneyBillInputWindow::*click)()) {
        QToolButton *b = AddToolBarButton(ToolBar1, text, QString::fromLatin1(name), hint);
        b->setIcon(ToolPicture(text));
        b->setMinimumSize(31, 35);
        connect(b, &QToolButton::clicked, this, [this, click] { GuardedCall([this, click] { (this->*click)(); }, this); });
        return b;
    };
    btnNew = add(QStringLiteral("新单"), "btnNew", QStringLiteral("Ctrl+N"), &TMoneyBillInputWindow::btnNewClick);
    btnSave = add(QStringLiteral("保存"), "btnSave", QStringLiteral("Ctrl+S"), &TMoneyBillInputWindow::btnSaveClick);
    btnMod = add(QStringLiteral("修改"), Texts.kind == pkGathering ? "btnmod" : "btnMod", QStringLiteral("Ctrl+E"),
                 &TMoneyBillInputWindow::btnModClick);
    ToolBar1->addSeparator();
    btnPreview = add(QStringLiteral("预览"), "btnPreview", QStringLiteral("Ctrl+W"), &TMoneyBillInputWindow::btnPreviewClick);
    btnPrint = add(QStringLiteral("打印"), "btnPrint", QStringLiteral("Ctrl+P"), &TMoneyBillInputWindow::btnPrintClick);
    ToolBar1->addSeparator();
    btnExit = add(QStringLiteral("退出"), "btnExit", QStringLiteral("Ctrl+X"), &TMoneyBillInputWindow::btnExitClick);
    m_keys = {{Qt::Key_N, true, btnNew},   {Qt::Key_S, true, btnSave}, {Qt::Key_E, true, btnMod},       {Qt::Key_W, true, btnPreview},
              {Qt::Key_P, true, btnPrint}, {Qt::Key_X, true, btnExit}, {Qt::Key_Escape, false, btnExit}};
    NameShortcutsInToolTips(m_keys, {btnNew, btnSave, btnMod, btnPreview, btnPrint, btnExit});
}

void TMoneyBillInputWindow::buildSteps()
{
    // The entry order: Enter, Down and Up of each control; receipts and payments alike.
    m_steps = {
        {P.edtdjh, {}, P.edtbmmc, nullptr},
        {P.edtbmmc, [this] { LookupDepartment(); }, P.edtywy, nullptr},
        {P.edtywy, [this] { LookupClerk(); }, P.edtbmkhh, P.edtbmmc},
        {P.edtbmkhh, {}, P.edtbmzh, P.edtywy},
        {P.edtbmzh, {}, P.edtgysmc, P.edtbmkhh},
        {P.edtgysmc, [this] { LookupPartner(); }, P.edtgyskhh, P.edtbmzh},
        {P.edtgyskhh, {}, P.edtgyszh, P.edtgysmc},
        {P.edtgyszh, {}, P.cmbfkfs, P.edtgyskhh},
        {P.cmbfkfs, {}, P.edtfkje, P.edtgyszh},
        {P.edtfkje, {}, P.cmbfkzl, P.cmbfkfs},
        {P.cmbfkzl, {}, P.edtbz, P.edtfkje},
        {P.edtbz, {}, nullptr, P.cmbfkzl},
    };
}

QList<TFigureEntry> TMoneyBillInputWindow::FigureEntries() const
{
    return {{Texts.amountLabel, DecimalKind::Amount, -1, P.edtfkje}};
}

bool TMoneyBillInputWindow::refuseAmount()
{
    // A text that is not a figure is said so at once and keeps the focus; it is never taken
    // as 0 or as the figure it begins with, nor carried on to the save.
    const QString text = P.edtfkje->text();
    if (text.trimmed().isEmpty() || ReadTypedFigure(text))
        return false;
    RefuseTypedFigure(this, P.edtfkje, Texts.amountLabel);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Date

void TMoneyBillInputWindow::showDate(const QString &ymd)
{
    FDate = ymd;
    P.labyear->setText(ymd.mid(0, 4));
    P.labmon->setText(ymd.mid(4, 2));
    P.labday->setText(ymd.mid(6, 2));
}

void TMoneyBillInputWindow::SetBillDate(const QString &text)
{
    if (text.isEmpty())
        return;
    if (text.size() != 10) {
        mv::showInfo(QStringLiteral("返回的日期值错误，不是‘2000.01.01’格式！"), QStringLiteral("提示"), this);
        return;
    }
    const QString ymd = text.mid(0, 4) + text.mid(5, 2) + text.mid(8, 2);
    if (ymd < GetPeriodStartDate(MainConnection(), g_sCurPeriod)) {
        mv::showInfo(QStringLiteral("您选择的日期早于当前业务期的起始日期，请重新选择日期！"), QStringLiteral("提示"), this);
        return;
    }
    showDate(ymd);
}

void TMoneyBillInputWindow::btnDjrqClick()
{
    edtdjrq->setText(FormatYMDText(FDate, QStringLiteral(".")));
    std::unique_ptr<TfrmInputCalendar> calendar(TfrmInputCalendar::CreateForEdit(this, true, edtdjrq));
    calendar->move(P.btnDjrq->mapToGlobal(QPoint(0, P.btnDjrq->height())));
    mv::execDialog(calendar.get());
}

// ---------------------------------------------------------------------------------------------
// Lookups

bool TMoneyBillInputWindow::LookupOpen() const
{
    return FLink && FLink->ListVisible();
}

void TMoneyBillInputWindow::afterLookup(const std::function<void()> &done)
{
    auto guarded = [this, done] { GuardedCall(done, this); };
    if (LookupOpen())
        FLink->WhenListClosed(this, guarded);
    else
        guarded();
}

void TMoneyBillInputWindow::LookupDepartment()
{
    QLineEdit *e = P.edtbmmc;
    FLink->LookupDepartment(0, e->text().trimmed(), FLookupData.get(), P.panel, e->x(), e->y() + e->height(), e->width(), 150, FDeptInfo, e,
                            P.edtywy, kInfoBk);
    // A single match is taken at once: a receipt then shows the department's own bank
    // account, where the department has one; otherwise what was typed stays.
    if (!LookupOpen() && !FDeptInfo.f_bmbm.isEmpty() && Texts.kind == pkGathering) {
        QString bank, account;
        if (ReadDepartmentBankAccount(MainConnection(), FDeptInfo.f_bmbm, &bank, &account)) {
            P.edtbmkhh->setText(bank);
            P.edtbmzh->setText(account);
        }
    }
    afterLookup([this] { CommitLookups(); });
}

void TMoneyBillInputWindow::LookupClerk()
{
    if (P.edtbmmc->text().trimmed().isEmpty()) {
        mv::messageBox(QStringLiteral("部门不能为空。"), QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        P.edtbmmc->setFocus();
        return;
    }
    // A receipt's own bank and account are typed and stored: Enter visits them; a payment's
    // are the company's and Enter passes them by.
    QLineEdit *e = P.edtywy;
    FLink->LookupMaterialMan(0, e->text().trimmed(), FLookupData.get(), P.panel, e->x(), e->y() + e->height(), e->width(), 150, FClerkInfo,
                             e, Texts.kind == pkGathering ? P.edtbmkhh : P.edtgysmc, FDeptCode, kInfoBk);
    afterLookup([this] { CommitLookups(); });
}

void TMoneyBillInputWindow::LookupPartner()
{
    QLineEdit *e = P.edtgysmc;
    const QString text = e->text().trimmed();
    // A typed name is looked up by name, a typed code by its levels.
    const quint8 mode = !text.isEmpty() && HasNonAsciiChar(text) ? 1 : 0;
    if (Texts.kind == pkGathering)
        FLink->LookupClient(mode, text, FLookupData.get(), P.panel, e->x(), e->y() + e->height(), e->width(), 150, FClientInfo, e,
                            P.edtgyskhh, kInfoBk);
    else
        FLink->LookupSupplier(mode, text, FLookupData.get(), P.panel, e->x(), e->y() + e->height(), e->width(), 150, FSupplierInfo, e,
                              P.edtgyskhh, kInfoBk);
    afterLookup([this] {
        CommitLookups();
        const QString picked = Texts.kind == pkGathering ? FClientInfo.f_bm : FSupplierInfo.f_gysbm;
        if (!picked.isEmpty())
            showBalance();
    });
}

void TMoneyBillInputWindow::CommitLookups()
{
    if (!FDeptInfo.f_bmbm.isEmpty()) {
        FDeptCode = FDeptInfo.f_bmbm;
        P.edtbmmc->setText(FDeptInfo.f_bmmc);
        if (Texts.kind == pkPayment) {
            P.edtbmkhh->setText(FOwnBank);
            P.edtbmzh->setText(FOwnAccount);
        }
    }
    if (!FClerkInfo.f_clybm.isEmpty()) {
        FClerkCode = FClerkInfo.f_clybm;
        P.edtywy->setText(FClerkInfo.f_clymc);
    }
    if (Texts.kind == pkGathering && !FClientInfo.f_bm.isEmpty()) {
        FPartnerCode = FClientInfo.f_bm;
        P.edtgysmc->setText(FClientInfo.f_mc);
    }
    if (Texts.kind == pkPayment && !FSupplierInfo.f_gysbm.isEmpty()) {
        FPartnerCode = FSupplierInfo.f_gysbm;
        P.edtgysmc->setText(FSupplierInfo.f_gysmc);
    }
}

void TMoneyBillInputWindow::showBalance()
{
    ShowMoneyBalance(P.edtyfzkye, GetCurrentMoneyBalance(MainConnection(), Texts.kind, FDeptCode, FPartnerCode));
}

// ---------------------------------------------------------------------------------------------
// New, load, modify

bool TMoneyBillInputWindow::NewBill()
{
    P.edtbmmc->setFocus();
    // The number is proposed as on opening, so every proposal of a window has one width: a
    // file-edition payment takes the highest stored number plus one, which after a save is the
    // saved number's successor the station counter holds too.
    QString notKept;
    P.edtdjh->setText(ProposePurchaseBillNumber(MainConnection(), Texts.kind, notKept));
    TellNotKept(notKept);
    for (QLineEdit *e : {P.edtbmmc, P.edtywy, P.edtbmkhh, P.edtbmzh, P.edtgysmc, P.edtyfzkye, P.edtgyskhh, P.edtgyszh, P.edtfkje, P.edtbz})
        e->clear();
    P.cmbfkfs->setCurrentIndex(0);
    P.cmbfkzl->setCurrentIndex(0);
    FDeptCode.clear();
    FClerkCode.clear();
    FPartnerCode.clear();
    FDeptInfo = {};
    FClerkInfo = {};
    FSupplierInfo = {};
    FClientInfo = {};
    // A new bill is the logged operator's, never the maker of a bill changed before it, and
    // never saved over a stored bill.
    FEditMode = false;
    FEditNumber.clear();
    FEditStamp.clear();
    FMakerCode = g_sOperatorCode;
    FMakerName = g_sOperatorName;
    P.Lablister->setText(FMakerName);
    ForgetTyping();
    m_loaded.Take(shownTexts());
    return true;
}

int TMoneyBillInputWindow::CanModifyBill(const QString &number) const
{
    return CheckPurchaseBillEditable(MainConnection(), Texts.kind, number, g_sOperatorCode);
}

bool TMoneyBillInputWindow::LoadBill(const QString &number)
{
    TMoneyBillShown b;
    if (!LoadMoneyBill(MainConnection(), Texts.kind, g_sCurPeriod, number, QString(), QString(), QString(), &b)) {
        mv::showInfo(Texts.entryNothingFound, QStringLiteral("提示"), this);
        return false;
    }
    ShowMoneyBill(P, Texts.kind, b);
    FDate = b.f_djrq;
    FDeptCode = b.department;
    FPartnerCode = b.partner;
    FClerkCode = b.clerk;
    FMakerCode = b.maker;
    FMakerName = b.makerName;
    FEditStamp = b.stamp;
    // A payment shows its stored bank, but saves the company's as read when the window opened.
    return true;
}

void TMoneyBillInputWindow::btnNewClick()
{
    if (billChanged()
        && mv::messageBox(QStringLiteral("是否放弃当前录入的单据，生成新单?"), QStringLiteral("询问"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                          mv::MB_ICONQUESTION, this)
               != mv::IDYES)
        return;
    NewBill();
}

void TMoneyBillInputWindow::btnModClick()
{
    // The bill is given up unasked while it shows what was proposed or loaded.
    if (billChanged()
        && mv::messageBox(QStringLiteral("是否放弃当前录入的单据？"), QStringLiteral("提示"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                          mv::MB_ICONQUESTION, this)
               != mv::IDYES)
        return;
    QString number;
    if (!AskStoredBillNumber(this, Texts.title, Texts.numberLabel, PurchaseKindInfo(Texts.kind).suffix, &number))
        return;
    switch (CanModifyBill(number)) {
    case -2: mv::showInfo(QStringLiteral("该单据的制单人与当前登陆人不一致，不能修改！"), QStringLiteral("提示"), this); return;
    case 1:
        NewBill();
        if (LoadBill(number)) {
            FEditMode = true;
            FEditNumber = P.edtdjh->text().trimmed();
            m_loaded.Take(shownTexts());
        }
        return;
    default: mv::showInfo(Texts.notInPeriod, QStringLiteral("提示"), this); return;
    }
}

// ---------------------------------------------------------------------------------------------
// Saving and printing

void TMoneyBillInputWindow::focusField(TMoneyField field)
{
    QWidget *target = nullptr;
    switch (field) {
    case mfNumber: target = P.edtdjh; break;
    case mfDepartment: target = P.edtbmmc; break;
    case mfClerk: target = P.edtywy; break;
    case mfPartner: target = P.edtgysmc; break;
    case mfAmount: target = P.edtfkje; break;
    case mfNone: break;
    }
    if (target)
        target->setFocus();
}

bool TMoneyBillInputWindow::CheckAndSaveBill(bool clearAfterSave)
{
    if (refuseAmount())
        return false;
    if (mv::messageBox(QStringLiteral("数据是否正确，保存否?"), QStringLiteral("提示"), mv::MB_YESNO, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return false;
    CommitLookups();
    TMoneyBillInput in;
    in.date = FDate;
    in.number = P.edtdjh->text();
    in.departmentCode = FDeptCode;
    in.departmentName = P.edtbmmc->text();
    in.clerkCode = FClerkCode;
    in.clerkName = P.edtywy->text();
    in.partnerCode = FPartnerCode;
    in.partnerName = P.edtgysmc->text();
    if (Texts.kind == pkPayment) {
        in.ownBank = FOwnBank;
        in.ownAccount = FOwnAccount;
    } else {
        in.ownBank = P.edtbmkhh->text();
        in.ownAccount = P.edtbmzh->text();
    }
    in.partnerBank = P.edtgyskhh->text();
    in.partnerAccount = P.edtgyszh->text();
    in.amountText = P.edtfkje->text();
    in.method = P.cmbfkfs->currentIndex();
    in.kind = P.cmbfkzl->currentIndex();
    in.remark = P.edtbz->text();
    in.maker = FMakerCode;
    TMoneyBill bill;
    const TMoneyCheck check = CheckMoneyBill(MainConnection(), Texts.kind, in, &bill);
    if (!check.ok) {
        mv::messageBox(check.message, check.caption, mv::MB_OK, check.errorIcon ? mv::MB_ICONERROR : mv::MB_ICONINFORMATION, this);
        focusField(check.focus);
        return false;
    }
    const TServiceResult r = SaveMoneyBillEntry(MainConnection(), Texts.kind, bill, {FEditMode, FEditNumber, FEditStamp});
    if (r.status == TServiceResult::Refused) {
        mv::messageBox(r.message, QStringLiteral("错误"), mv::MB_OK, mv::MB_ICONERROR, this);
        return false;
    }
    if (!r.ok()) {
        // The bill stays on screen to be saved again; the user learns that it was not.
        mv::showError(r.message, QStringLiteral("错误"), this);
        return false;
    }
    // The window now holds the stored bill as it saved it: saved again without a reload, it
    // changes that bill rather than being refused as a new bill on a live number.
    FEditMode = true;
    FEditNumber = bill.f_djh;
    FEditStamp = r.stamp;
    m_loaded.Take(shownTexts());
    TellNotKept(r.notKept);
    if (clearAfterSave)
        NewBill();
    return true;
}

void TMoneyBillInputWindow::btnSaveClick()
{
    CheckAndSaveBill(true);
}

TMoneyPrintItems TMoneyBillInputWindow::PrintItems() const
{
    return MoneyPrintItemsOf(P, FDeptCode, FPartnerCode, FMakerCode);
}

void TMoneyBillInputWindow::printAfterSave(bool toPrinter)
{
    // The head is taken as the user asked for it, before the save.
    const QString number = P.edtdjh->text().trimmed();
    TMoneyPrintItems items = PrintItems();
    items.number = number;
    if (!CheckAndSaveBill(false))
        return;
    if (!P.edtfkje->text().isEmpty())
        items.amount = FormatDecimal(DecimalKind::Amount, ReadTypedFigure(P.edtfkje->text()).value_or(0));
    PrintBill(toPrinter, BuildMoneyHeadGrid(items), BuildMoneyLineGrid(), Texts.title);
    NewBill();
}

void TMoneyBillInputWindow::btnPreviewClick()
{
    printAfterSave(false);
}

void TMoneyBillInputWindow::btnPrintClick()
{
    printAfterSave(true);
}

void TMoneyBillInputWindow::btnExitClick()
{
    CloseWorkWindow(this);
}

// ---------------------------------------------------------------------------------------------
// Keys, focus, closing

void TMoneyBillInputWindow::FormShow()
{
    P.edtbmmc->setFocus();
    // The notice of the bill windows, which takes none of the keys typed as the window opens:
    // they go to the number it asks for.
    // The counter as the window's proposal left it: looking at it writes nothing.
    if (StationNumberNoticeDue(StoredNextBillNumber(PurchaseKindInfo(Texts.kind).counter).value_or(QStringLiteral("00000001")))) {
        // It keeps clear of the rows typed first: the number, the department, the clerk and
        // the company's bank.
        const QPoint last = P.edtbmzh->mapTo(this, QPoint(0, P.edtbmzh->height()));
        ShowStationNumberNotice(this, QRect(0, 0, width(), last.y()));
        P.edtdjh->setFocus();
        P.edtdjh->selectAll();
    }
}

bool TMoneyBillInputWindow::FormKeyDown(QKeyEvent *event)
{
    if (LookupOpen())
        return false;
    return RunShortcut(m_keys, event);
}

bool TMoneyBillInputWindow::stepKey(QWidget *control, QKeyEvent *event)
{
    for (const TStep &s : std::as_const(m_steps))
        if (s.control == control)
            return RunShortcut(stepKeys(s), event);
    return false;
}

TShortcutTable TMoneyBillInputWindow::stepKeys(const TStep &step)
{
    const auto to = [](QWidget *target) -> std::function<bool()> {
        return [target] {
            if (target)
                target->setFocus();
            return true;
        };
    };
    const std::function<bool()> enter = step.enter ? std::function<bool()>([enter = step.enter] {
        enter();
        return true;
    })
                                                   : to(step.down);
    // A list moves its selection until its last item, or its first going up: the key is the
    // list's (an entry without an action).
    auto *combo = qobject_cast<QComboBox *>(step.control);
    const bool listMovesDown = combo && combo->currentIndex() < combo->count() - 1;
    const bool listMovesUp = combo && combo->currentIndex() > 0;
    return EnterKeys(enter)
           + TShortcutTable{{Qt::Key_Down, false, nullptr, listMovesDown ? std::function<bool()>() : to(step.down)},
                            {Qt::Key_Up, false, nullptr, listMovesUp ? std::function<bool()>() : to(step.up)}};
}

bool TMoneyBillInputWindow::keyPressed(QObject *watched, QKeyEvent *key)
{
    // Enter in a dropped list picks the item, closes the list and goes on. Escape there is the
    // list's alone: it closes the list and never reaches the window's own Escape, its close.
    for (QComboBox *c : {P.cmbfkfs, P.cmbfkzl}) {
        // The list's view, or the drop-down that holds it, which sees what the view lets pass.
        if ((watched == c->view() || watched == c->view()->window()) && key->key() == Qt::Key_Escape)
            return false;
        if (watched != c->view() || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            continue;
        if (c->view()->currentIndex().isValid())
            c->setCurrentIndex(c->view()->currentIndex().row());
        c->hidePopup();
        GuardedCall([&] { stepKey(c, key); }, this);
        return true;
    }
    bool used = false;
    GuardedCall([&] { used = FormKeyDown(key); }, this);
    if (used || LookupOpen())
        return used;
    // Only what makes a number goes into the amount, and the amount is left only with a figure.
    const QString text = key->text();
    if (watched == P.edtfkje && text.size() == 1 && text[0].isPrint() && !text[0].isDigit() && text[0] != QLatin1Char('-')
        && text[0] != QLatin1Char('.'))
        return true;
    static const QList<int> leaving{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Up, Qt::Key_Down, Qt::Key_Tab, Qt::Key_Backtab};
    if (watched == P.edtfkje && leaving.contains(key->key())) {
        GuardedCall([&] { used = refuseAmount(); }, this);
        if (used)
            return true;
    }
    if (auto *w = qobject_cast<QWidget *>(watched))
        GuardedCall([&] { used = stepKey(w, key); }, this);
    return used;
}

bool TMoneyBillInputWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (HandleFrameStateChange(watched, event))
        return false;
    if (IsClosed())
        return TWorkWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: return keyPressed(watched, static_cast<QKeyEvent *>(event));
    case QEvent::FocusIn:
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && !e->isReadOnly()) {
            if (m_highlighted && m_highlighted != e)
                setBase(m_highlighted, Qt::white);
            // Whether the value is selected as the edit is entered is the application's one
            // rule (InstallEnteredTextCleaning): the window only highlights the edit.
            setBase(e, kInfoBk);
            m_highlighted = e;
        }
        // A list drops down as the entry order reaches it; Enter picks and closes it.
        if (auto *combo = qobject_cast<QComboBox *>(watched); combo && isActiveWindow()) {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            if (why == Qt::OtherFocusReason || why == Qt::TabFocusReason || why == Qt::BacktabFocusReason)
                QMetaObject::invokeMethod(
                    combo,
                    [combo] {
                        if (combo->hasFocus())
                            combo->showPopup();
                    },
                    Qt::QueuedConnection);
        }
        GuardedCall([this] { CommitLookups(); }, this);
        break;
    case QEvent::FocusOut:
        if (auto *e = qobject_cast<QLineEdit *>(watched); e && !e->isReadOnly()) {
            setBase(e, LookupOpen() ? kInfoBk : QColor(Qt::white));
            double amount = 0;
            if (e == P.edtfkje && !e->text().trimmed().isEmpty() && ReadMoneyAmount(e->text(), &amount))
                e->setText(FormatDecimal(DecimalKind::Amount, amount));
            // A click elsewhere leaves a text that is no figure: the focus comes back to it.
            if (e == P.edtfkje && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (!IsClosed())
                            GuardedCall([this] { refuseAmount(); }, this);
                    },
                    Qt::QueuedConnection);
        }
        GuardedCall([this] { CommitLookups(); }, this);
        break;
    default: break;
    }
    return TWorkWindow::eventFilter(watched, event);
}

QStringList TMoneyBillInputWindow::shownTexts() const
{
    // The calendar's edit holds the date only while it is picked; the date shown is FDate.
    return TShownSnapshot::FieldTexts(P.panel, {edtdjrq}) << FDate;
}

bool TMoneyBillInputWindow::billChanged() const
{
    // A new bill is held as proposed, so it counts as changed by what it shows, as a called-up
    // one does; the fields are typed into directly, so no text waits for a cell to take it.
    return m_loaded.Changed(
        false, [this] { return shownTexts(); }, false);
}

bool TMoneyBillInputWindow::FormCloseQuery()
{
    if (!billChanged())
        return true;
    return mv::messageBox(QStringLiteral("当前数据未保存，是否确认退出?"), QStringLiteral("退出?"), mv::MB_YESNO | mv::MB_DEFBUTTON2,
                          mv::MB_ICONQUESTION, this)
           == mv::IDYES;
}

void TMoneyBillInputWindow::FormClose()
{
    // A list still open belongs to the window's panel and goes with it; its continuation is
    // dropped with the window.
    LogFunctionExit(MainConnection(), RightCode ? *RightCode : GetRightCodeByName(MainConnection(), windowTitle()));
    ForgetWindow();
}

// ---------------------------------------------------------------------------------------------

TfrmPaymentbillinput::TfrmPaymentbillinput(QWidget *parent) : TMoneyBillInputWindow(parent, pkPayment)
{
    setObjectName(QStringLiteral("frmPaymentbillinput"));
}

void TfrmPaymentbillinput::ForgetWindow()
{
    if (frmPaymentbillinput == this)
        frmPaymentbillinput = nullptr;
}

Tfrmgatheringbillinput::Tfrmgatheringbillinput(QWidget *parent) : TMoneyBillInputWindow(parent, pkGathering)
{
    setObjectName(QStringLiteral("frmgatheringbillinput"));
}

void Tfrmgatheringbillinput::ForgetWindow()
{
    if (frmgatheringbillinput == this)
        frmgatheringbillinput = nullptr;
}
