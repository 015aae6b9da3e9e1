/*
 * Leads from a bill's caption, period and number to a browse window on that bill. A fixed table
 * picks the opener by caption. Four stock kinds share openStockBill, which opens the window and
 * strips its tool bar; count sheets go through a function that other code has to register first.
 */
#include "fun_CallBillQueryForm.h"

#include "frm_BillBrowse.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

namespace {

// A static inside a function is constructed on first use, so an opener may be registered even
// while other globals are still being initialized.
TBillAtOpener &inventoryOpener()
{
    static TBillAtOpener opener;
    return opener;
}

void openStockBill(TBillKind kind, const QString &period, const QString &number)
{
    if (TfrmBillBrowse *w = OpenBillDrillDown(kind, period, number))
        ShowPrintButtonsOnly(w->ToolBar);
}

} // namespace

void CallBillQueryForm(const QString &caption, const QString &period, const QString &billNumber)
{
    using Opener = void (*)(const QString &, const QString &);
    static const struct {
        const char *caption;
        Opener open;
    } kinds[] = {
        {"采购单查询", &OpenIndentQueryAtBill},          {"进货发票查询", &OpenStockInvoiceQueryAtBill},
        {"付款单查询", &OpenPaymentBillQueryAtBill},     {"入库单查询", &OpenInStoreBillSearchAtBill},
        {"领料单查询", &OpenOutStoreBillSearchAtBill},   {"移库单查询", &OpenMoveBillSearchAtBill},
        {"损溢单查询", &OpenProfitLossBillSearchAtBill}, {"盘点表查询", &OpenInventoryBillSearchAtBill},
    };
    // The caption must match exactly; a differing space is enough for no opener to be called.
    for (const auto &k : kinds)
        if (caption == QString::fromUtf8(k.caption))
            k.open(period, billNumber);
}

void OpenInStoreBillSearchAtBill(const QString &period, const QString &number)
{
    openStockBill(bkInStore, period, number);
}

void OpenOutStoreBillSearchAtBill(const QString &period, const QString &number)
{
    openStockBill(bkOutStore, period, number);
}

void OpenMoveBillSearchAtBill(const QString &period, const QString &number)
{
    openStockBill(bkMove, period, number);
}

void OpenProfitLossBillSearchAtBill(const QString &period, const QString &number)
{
    openStockBill(bkProfitLoss, period, number);
}

void OpenInventoryBillSearchAtBill(const QString &period, const QString &number)
{
    // Calling an empty std::function throws, hence the test before use.
    if (!inventoryOpener())
        return;
    if (QToolBar *bar = inventoryOpener()(period, number))
        ShowPrintButtonsOnly(bar);
}

void SetInventoryBillSearchAtBill(TBillAtOpener opener)
{
    inventoryOpener() = std::move(opener);
}

int ShowPrintButtonsOnly(QToolBar *toolBar)
{
    if (!toolBar)
        return 1;
    const QStringList kept{QStringLiteral("预览"), QStringLiteral("打印"), QStringLiteral("退出")};
    for (QAction *a : toolBar->actions()) {
        // An action shown as something other than a tool button gives null here, and its own text
        // is compared instead.
        auto *button = qobject_cast<QToolButton *>(toolBar->widgetForAction(a));
        QString text = button ? button->text() : a->text();
        // Mnemonic marks and padding spaces would spoil the comparison: "&预 览" has to count as
        // "预览".
        text.remove(QLatin1Char('&'));
        text.remove(QLatin1Char(' '));
        if (!a->isSeparator() && kept.contains(text))
            continue;
        // Separators are hidden too, which brings the kept buttons side by side.
        a->setVisible(false);
        // A hidden button's key must not reach its action either.
        if (button)
            button->setEnabled(false);
        else if (!a->isSeparator())
            a->setEnabled(false);
    }
    return 1;
}
