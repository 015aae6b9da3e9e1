/*
 * Shows one stored purchase invoice at a time in read-only controls laid out like the paper form.
 * LoadInvoiceQueryBill reads a bill into FLines, and showLines spreads its head over labels and
 * boxes and its lines over the grid. The totals are worked out from the grid's texts, so they
 * follow the price mode the cells are shown in. FCalc holds that mode, and a switch rewrites cells
 * from FLines without touching the records. The controls must be built before the mode is set, and
 * both before StartBrowse.
 */
#include "frm_StockInvoiceQuery.h"

#include "dmd_DataModule.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "fun_PurchaseLoad.h"
#include "fun_PurchasePrint.h"
#include "fun_PurchaseStore.h"
#include "fun_SorrelUnit.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfrmStockInvoicequery> frmStockInvoicequery;

namespace {

// Shared by the grid's columns and the sum labels below them, so a width changed here moves the
// sums along with their columns.
const int kWidths[8] = {175, 62, 50, 92, 96, 95, 47, 81};

} // namespace

// A g_sPriceType that is empty or not a number becomes 0 through toInt, which stands for prices
// without tax; "1" stands for prices with tax.
TfrmStockInvoicequery::TfrmStockInvoicequery(QWidget *parent)
    : TPurchaseBrowseWindow(parent, QStringLiteral("进货发票查询"), pkInvoice, g_bLocateInvoice),
      FCalc(g_sPriceType.trimmed().toInt(), g_bNegativePrice)
{
    setObjectName(QStringLiteral("frmStockInvoicequery"));
    buildControls();
    // Passes the mode FCalc already has, so no cell is rewritten. The call is needed for the
    // captions of the price and amount columns, and sgdinput must exist by now.
    setPriceMode(FCalc.priceMode());
    // Called here and not in the base constructor, because while the base part is being
    // constructed virtual calls would not reach this class's LoadBill or ClearShown. The three
    // buttons are null until buildControls has run.
    StartBrowse(QString(), {btnpreview, btnprint, btnexit});
}

TfrmStockInvoicequery::~TfrmStockInvoicequery() = default;

void TfrmStockInvoicequery::buildControls()
{
    btnfirst = AddButton(QStringLiteral("首单"), "btnfirst", QStringLiteral("Home"), [this] { StepFirst(); });
    btnpiror = AddButton(QStringLiteral("前单"), "btnpiror", QStringLiteral("PageUp"), [this] { StepPrior(); });
    btnnext = AddButton(QStringLiteral("后单"), "btnnext", QStringLiteral("PageDown"), [this] { StepNext(); });
    btnlast = AddButton(QStringLiteral("末单"), "btnlast", QStringLiteral("End"), [this] { StepLast(); });
    AddSeparator();
    btnquery = AddButton(QStringLiteral("单号"), "btnquery", QStringLiteral("Ctrl+C"), [this] { btnqueryClick(); });
    btndel = AddButton(QStringLiteral("删单"), "btndel", QStringLiteral("Ctrl+D"), [this] { DeleteShownBill(); });
    AddSeparator();
    btnNoTax = AddButton(QStringLiteral("无税"), "btnNoTax", QStringLiteral("Ctrl+R"), [this] { btnNoTaxClick(); });
    btnTax = AddButton(QStringLiteral("含税"), "btnTax", QStringLiteral("Ctrl+T"), [this] { btnTaxClick(); });
    AddSeparator();
    btnpreview = AddButton(QStringLiteral("预览"), "btnpreview", QStringLiteral("Ctrl+V"), [this] { btnpreviewClick(); });
    btnprint = AddButton(QStringLiteral("打印"), "btnprint", QStringLiteral("Ctrl+P"), [this] { btnprintClick(); });
    ToolButton2 = AddButton(QStringLiteral("连打"), "ToolButton2", QString(), [this] { ToolButton2Click(); });
    AddSeparator();
    btnexit = AddButton(QStringLiteral("退出"), "btnexit", QStringLiteral("Ctrl+X"), [this] { CloseWindow(); });
    SetKeys({{Qt::Key_D, true, btndel},
             {Qt::Key_P, true, btnprint},
             {Qt::Key_Q, true, btnquery},
             {Qt::Key_R, true, btnNoTax},
             {Qt::Key_T, true, btnTax},
             {Qt::Key_W, true, btnpreview},
             {Qt::Key_X, true, btnexit},
             {Qt::Key_Escape, false, btnexit},
             {Qt::Key_PageUp, false, btnpiror},
             {Qt::Key_PageDown, false, btnnext},
             {Qt::Key_End, false, btnlast},
             {Qt::Key_Home, false, btnfirst}});

    QWidget *panel = AddPaperPanel("pnlInput", QStringLiteral("进货发票"), 250, QSize(720, 470));
    PanelLabel(panel, QStringLiteral("日期："), 230, 40, 40);
    labyear = PanelLabel(panel, QString(), 270, 40, 36);
    PanelLabel(panel, QStringLiteral("年"), 306, 40, 16);
    labmon = PanelLabel(panel, QString(), 324, 40, 20);
    PanelLabel(panel, QStringLiteral("月"), 344, 40, 16);
    labday = PanelLabel(panel, QString(), 362, 40, 20);
    PanelLabel(panel, QStringLiteral("日"), 382, 40, 16);
    PanelLabel(panel, QStringLiteral("№："), 540, 40, 30);
    edtdjh = ReadOnlyEdit(panel, 570, 40, 110);

    PanelLabel(panel, QStringLiteral("进货部门"), 10, 70);
    edtbmmc = ReadOnlyEdit(panel, 90, 70, 160);
    PanelLabel(panel, QStringLiteral("税务登记号"), 260, 70);
    edtswdjh = ReadOnlyEdit(panel, 340, 70, 140);
    PanelLabel(panel, QStringLiteral("业 务 员"), 490, 70, 60);
    edtywy = ReadOnlyEdit(panel, 550, 70, 130);
    PanelLabel(panel, QStringLiteral("供货单位"), 10, 98);
    PanelLabel(panel, QStringLiteral("名      称"), 10, 122);
    edtgysmc = ReadOnlyEdit(panel, 90, 122, 200);
    PanelLabel(panel, QStringLiteral("地址及电话"), 300, 98);
    edtgysdz = ReadOnlyEdit(panel, 380, 98, 300);
    PanelLabel(panel, QStringLiteral("开户及帐号"), 300, 122);
    edtgyskhh = ReadOnlyEdit(panel, 380, 122, 300);

    QList<TGridColumn> columns;
    const char *titles[8] = {"材料名称", "规格型号", "计量单位", "数量", "无税单价", "无税金额", "税率(%)", "税金"};
    for (int c = 0; c < 8; ++c)
        columns.append({titles[c], kWidths[c], c == 2 ? Qt::AlignHCenter : c == 0 || c == 1 ? Qt::AlignLeft : Qt::AlignRight});
    sgdinput = AddLineGrid(panel, columns, 10, 152);

    // 152 is the grid's top and 7 * 21 = 147 the height kept for it, so the sums stand at 309, the
    // total in capitals at 335, the remark at 361 and the maker at 389.
    const int sumTop = 152 + 7 * 21 + 10;
    PanelLabel(panel, QStringLiteral("合                计"), 10, sumTop, 200);
    // Finds a column's left edge by adding up the widths before it, plus one pixel for each.
    // Column 3 starts at 10 + 176 + 63 + 51 = 300 and column 5 at 300 + 93 + 97 = 490.
    const auto sumLabel = [&](int column) {
        int x = 10;
        for (int c = 0; c < column; ++c)
            x += kWidths[c] + 1;
        QLabel *l = PanelLabel(panel, QString(), x, sumTop, kWidths[column]);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    labslsum = sumLabel(3);
    labjesum = sumLabel(5);
    labsjsum = sumLabel(7);
    FollowGridFigures(sgdinput, {{3, labslsum}, {5, labjesum}, {7, labsjsum}});
    PanelLabel(panel, QStringLiteral("价税合计(大写)"), 10, sumTop + 26, 100);
    labjshjbigsum = PanelLabel(panel, QString(), 110, sumTop + 26, 360);
    PanelLabel(panel, QStringLiteral("￥："), 480, sumTop + 26, 30);
    labjshjsmallsum = PanelLabel(panel, QString(), 510, sumTop + 26, 170);
    PanelLabel(panel, QStringLiteral("备         注"), 10, sumTop + 52);
    edtBz = ReadOnlyEdit(panel, 90, sumTop + 52, 590);
    PanelLabel(panel, QStringLiteral("制单人："), 490, sumTop + 80, 60);
    labzdrmc = PanelLabel(panel, QString(), 550, sumTop + 80, 130);
}

void TfrmStockInvoicequery::ClearShown()
{
    for (QLineEdit *e : {edtdjh, edtbmmc, edtswdjh, edtywy, edtBz, edtgysmc, edtgysdz, edtgyskhh})
        e->clear();
    for (QLabel *l : {labyear, labmon, labday, labzdrmc, labslsum, labjesum, labsjsum, labjshjsmallsum, labjshjbigsum})
        l->clear();
    // The count comes from FLines, so on a load FLines must already hold the new bill when this
    // runs.
    ClearLineGrid(sgdinput, FLines.GetCount());
}

// Reads into locals first, so a search that finds nothing leaves the shown bill, FLines and FStamp
// as they were.
bool TfrmStockInvoicequery::LoadInvoiceQueryBill(const QString &period, const QString &number, const QString &filter, const QString &dateTo,
                                                 const QString &dateFrom)
{
    TInStoreRecords lines;
    QByteArray stamp;
    // The dates change places here: this method takes dateTo before dateFrom, LoadInvoiceLines the
    // other way round. All are strings, so the compiler would not notice a swap.
    if (!LoadInvoiceLines(MainConnection(), period, number, filter, dateFrom, dateTo, &lines, &stamp)) {
        mv::showInfo(QStringLiteral("当前查询业务期内没有符合条件的记录！"));
        return false;
    }
    FLines = lines;
    FStamp = stamp;
    ClearShown();
    showLines();
    return true;
}

void TfrmStockInvoicequery::showLines()
{
    // The head is read from the first line, so FLines must not be empty; the only caller gets here
    // after a successful load.
    const TInStoreRecord &first = *FLines.GetItem(0);
    // The date is cut as eight digits, year first: "20240315" gives 2024, 03 and 15.
    labyear->setText(first.f_rkrq.mid(0, 4));
    labmon->setText(first.f_rkrq.mid(4, 2));
    labday->setText(first.f_rkrq.mid(6, 2));
    edtdjh->setText(first.f_djh);
    edtgysmc->setText(first.f_gysmc);
    edtgyskhh->setText(first.f_khh + QStringLiteral("，") + first.f_zh);
    edtswdjh->setText(first.f_sh);
    edtgysdz->setText(first.f_dz + QStringLiteral("，") + first.f_dh);
    edtbmmc->setText(first.f_bmmc);
    edtywy->setText(first.f_clymc);
    edtBz->setText(first.f_bz);
    labzdrmc->setText(first.f_czymc);
    for (int i = 0; i < FLines.GetCount(); ++i) {
        // Row 0 of the grid holds the titles, so line i goes to row i + 1. FCalc decides whether
        // price and amount are shown with tax.
        const QStringList row = InvoiceRowTexts(*FLines.GetItem(i), FCalc, true);
        for (int c = 0; c < row.size(); ++c)
            sgdinput->SetCells(c, i + 1, row[c]);
    }
    RefreshInvoiceQueryTotals();
}

// Collects quantity, price, amount, rate and tax from columns 3 to 7 as they are shown. The mode
// goes along because the amount column may or may not include tax, and the total would otherwise
// count the tax wrongly.
void TfrmStockInvoicequery::RefreshInvoiceQueryTotals()
{
    QList<TLineCells> rows;
    for (int r = 1; r < sgdinput->RowCount(); ++r)
        rows.append({sgdinput->Cells(3, r), sgdinput->Cells(4, r), sgdinput->Cells(5, r), sgdinput->Cells(6, r), sgdinput->Cells(7, r)});
    ShowInvoiceTotals(InvoiceTotalsOf(rows, FCalc.priceMode()), labslsum, labjesum, labsjsum, labjshjsmallsum, labjshjbigsum);
    FitGridTotals();
}

void TfrmStockInvoicequery::setPriceMode(int mode)
{
    // Must be compared before FCalc takes the new mode; afterwards the two would be equal and the
    // cells would keep the old prices.
    const bool changed = mode != FCalc.priceMode();
    FCalc.setPriceMode(mode);
    ShowInvoicePriceMode(sgdinput, FCalc, FLines, changed,
                         [this](int col, int row, const QString &text) { sgdinput->SetCells(col, row, text); });
    // With no bill loaded, mode 0 leaves the totals as they are, while mode 1 still works them out
    // from the empty grid.
    if (FLines.GetCount() > 0 || mode == 1)
        RefreshInvoiceQueryTotals();
}

// Does nothing while no bill is loaded. The supplier comes from FLines because the boxes show bank
// and account joined in one text. The amount total is not passed on: it depends on the price mode,
// so BuildInvoiceHeadGrid adds up the amounts without tax itself.
void TfrmStockInvoicequery::PrintShown(bool toPrinter)
{
    if (FLines.GetCount() == 0)
        return;
    TInvoicePrintHead head;
    head.supplier = TPrintSupplier::Of(FLines);
    head.number = edtdjh->text();
    head.year = labyear->text();
    head.month = labmon->text();
    head.day = labday->text();
    head.clerk = edtywy->text();
    head.department = edtbmmc->text();
    head.makerName = labzdrmc->text();
    head.total = labjshjsmallsum->text();
    head.tax = labsjsum->text();
    head.remark = edtBz->text();
    PrintBill(toPrinter, BuildInvoiceHeadGrid(head, FLines), BuildInvoiceLineGrid(FLines), QStringLiteral("进货发票"));
}

QWidget *TfrmStockInvoicequery::FocusAfterFind() const
{
    return edtbmmc;
}

QString TfrmStockInvoicequery::ShownNumber() const
{
    return edtdjh->text();
}

void TfrmStockInvoicequery::FormClose()
{
    TPurchaseBrowseWindow::FormClose();
    // Another window of this kind may be open beside this one, so the global is cleared only if it
    // points here.
    if (frmStockInvoicequery == this)
        frmStockInvoicequery = nullptr;
}
