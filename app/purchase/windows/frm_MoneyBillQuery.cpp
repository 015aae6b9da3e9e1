/*
 * Shows stored payment or receipt bills one at a time on a read-only form, for stepping through,
 * finding, deleting and printing. The shared window class builds the buttons, form and keys from
 * the bill kind; the two derived classes supply the kind and a drill flag, then start the browse
 * once the buttons exist. A successful load fills the record, its stamp and the form together, and
 * printing later reads both record and form. FHasBill tells whether a bill is on show.
 */
#include "frm_MoneyBillQuery.h"

#include "MsgBox.h"
#include "fun_BillShare.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfrmPaymentbillquery> frmPaymentbillquery;
QPointer<TfrmGatheringbillquery> frmGatheringbillquery;

namespace {

// Receipts are never opened from a query row: their flag stays down.
bool g_bNoReceiptDrillDown = false;

} // namespace

TMoneyBillQueryWindow::TMoneyBillQueryWindow(QWidget *parent, int kind, bool &drillFlag)
    : TPurchaseBrowseWindow(parent, MoneyBillTexts(kind).queryCaption, kind, drillFlag), Texts(MoneyBillTexts(kind))
{
    // The shortcut texts given here are repeated as real keys in the SetKeys table below, so a
    // change to one needs the same change in the other.
    btnfirst = AddButton(QStringLiteral("首单"), "btnfirst", QStringLiteral("Home"), [this] { StepFirst(); });
    btnpiror = AddButton(QStringLiteral("前单"), "btnpiror", QStringLiteral("PageUp"), [this] { StepPrior(); });
    btnnext = AddButton(QStringLiteral("后单"), "btnnext", QStringLiteral("PageDown"), [this] { StepNext(); });
    btnlast = AddButton(QStringLiteral("末单"), "btnlast", QStringLiteral("End"), [this] { StepLast(); });
    AddSeparator();
    btnquery = AddButton(QStringLiteral("单号"), "btnquery", QStringLiteral("Ctrl+Q"), [this] { FindBillByNumber(); });
    btndel = AddButton(QStringLiteral("删单"), "btndel", QStringLiteral("Ctrl+D"), [this] { DeleteShownBill(); });
    AddSeparator();
    btnpreview = AddButton(QStringLiteral("预览"), "btnpreview", QStringLiteral("Ctrl+W"), [this] { PrintShown(false); });
    btnprint = AddButton(QStringLiteral("打印"), "btnprint", QStringLiteral("Ctrl+P"), [this] { PrintShown(true); });
    if (kind == pkPayment)
        ToolButton1 = AddButton(QStringLiteral("连打"), "ToolButton1", QString(), [this] { BatchPrint(); });
    AddSeparator();
    btnexit = AddButton(QStringLiteral("退出"), "btnexit", QStringLiteral("Ctrl+X"), [this] { CloseWindow(); });
    // ToolButton1 is made for payments only, hence the null test.
    for (QToolButton *b : {btnfirst, btnpiror, btnnext, btnlast, btnquery, btndel, btnpreview, btnprint, ToolButton1, btnexit})
        if (b)
            b->setMinimumWidth(40);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMain"));
    // The cast is unchecked: the base window must already have installed a QVBoxLayout.
    static_cast<QVBoxLayout *>(layout())->addWidget(panel, 1);
    BuildMoneyBillPaper(panel, Texts, true, &P);
    P.Lablister->setObjectName(QStringLiteral("labzdr"));
    resize(720, 380);
    // Centred using the size just set, so resize comes first. A client width of 1025 gives 152.5,
    // rounded to 153; one below 720 gives a negative position.
    move(int(std::lround((g_iClientWidth - width()) / 2.0)), int(std::lround((g_iClientHeight - height()) / 2.0)));

    SetKeys({{Qt::Key_Home, false, btnfirst},
             {Qt::Key_PageUp, false, btnpiror},
             {Qt::Key_PageDown, false, btnnext},
             {Qt::Key_End, false, btnlast},
             {Qt::Key_Q, true, btnquery},
             {Qt::Key_D, true, btndel},
             {Qt::Key_W, true, btnpreview},
             {Qt::Key_P, true, btnprint},
             {Qt::Key_X, true, btnexit},
             {Qt::Key_Escape, false, btnexit}});
}

void TMoneyBillQueryWindow::ClearShown()
{
    for (QLineEdit *e :
         {P.edtdjh, P.edtbmmc, P.edtbmkhh, P.edtbmzh, P.edtywy, P.edtgysmc, P.edtgyskhh, P.edtgyszh, P.edtyfzkye, P.edtfkje, P.edtbz})
        e->clear();
    for (QLabel *l : {P.labyear, P.labmon, P.labday, P.Lablister})
        l->clear();
    // The lists keep their entries and go back to the first one.
    P.cmbfkfs->setCurrentIndex(0);
    P.cmbfkzl->setCurrentIndex(0);
    FShown = {};
    FHasBill = false;
}

// Loads into a local first, so when nothing matches, the bill on show stays as it was. The end
// date comes before the start date here but after it in LoadMoneyBill; both are strings, so the
// compiler won't notice a swap.
bool TMoneyBillQueryWindow::LoadQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                                          const QString &dateFrom)
{
    TMoneyBillShown b;
    if (!LoadMoneyBill(MainConnection(), Texts.kind, period, number, dateFrom, dateTo, filter, &b)) {
        mv::showInfo(QStringLiteral("当前查询业务期内没有符合条件的记录！"));
        return false;
    }
    FShown = b;
    FStamp = b.stamp;
    FHasBill = true;
    ShowMoneyBill(P, Texts.kind, b);
    return true;
}

QString TMoneyBillQueryWindow::ShownNumber() const
{
    return FHasBill ? FShown.f_djh : QString();
}

// Texts come from the form and codes from FShown, so the two must describe the same bill.
TMoneyPrintItems TMoneyBillQueryWindow::PrintItems() const
{
    return MoneyPrintItemsOf(P, FShown.department, FShown.partner, FShown.maker);
}

void TMoneyBillQueryWindow::PrintShown(bool toPrinter)
{
    if (!FHasBill) {
        mv::showInfo(toPrinter ? QStringLiteral("没有数据，无法打印！") : QStringLiteral("没有数据，无法预览！"));
        return;
    }
    // The grids are built only after the check above, since PrintBill is what frees them.
    PrintBill(toPrinter, BuildMoneyHeadGrid(PrintItems()), BuildMoneyLineGrid(), Texts.title);
}

TfrmPaymentbillquery::TfrmPaymentbillquery(QWidget *parent) : TMoneyBillQueryWindow(parent, pkPayment, g_bLocatePayment)
{
    setObjectName(QStringLiteral("frmPaymentbillquery"));
    StartBrowse(QString(), {btnpreview, btnprint, btnexit});
}

void TfrmPaymentbillquery::FormClose()
{
    TMoneyBillQueryWindow::FormClose();
    // Emptied only if it still points to this window, so closing an older one can't drop the
    // reference to a newer one.
    if (frmPaymentbillquery == this)
        frmPaymentbillquery = nullptr;
}

TfrmGatheringbillquery::TfrmGatheringbillquery(QWidget *parent) : TMoneyBillQueryWindow(parent, pkGathering, g_bNoReceiptDrillDown)
{
    setObjectName(QStringLiteral("frmGatheringbillquery"));
    StartBrowse(QString(), {btnpreview, btnprint, btnexit});
}

void TfrmGatheringbillquery::FormClose()
{
    TMoneyBillQueryWindow::FormClose();
    if (frmGatheringbillquery == this)
        frmGatheringbillquery = nullptr;
}
