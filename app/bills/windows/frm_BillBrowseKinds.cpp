/*
 * Fills the browse windows for stored in-store, out-store, move and profit-and-loss bills with
 * their columns, head boxes, grid rows and totals. Each window supplies these through overrides
 * that read its own Bill.Records: the head comes from the first record, the grid from one record
 * per row. Column positions are shared by plain index between ColumnDefs, GridRow and the totals,
 * and head boxes are matched by name between BoxDefs and ShowHead, so these must change together.
 * The in-store window can also switch its prices between without and with tax and confirm a bill.
 * OpenBillDrillDown builds a window for one given bill, passing period and number through global
 * variables.
 */
#include "frm_BillBrowseKinds.h"

#include "AdvGrids.h"
#include "MsgBox.h"
#include "frm_MDIMain.h"
#include "fun_BillShare.h"
#include "fun_ErrorDisplay.h"
#include "fun_InStoreConfirm.h"
#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

QPointer<Tfrminstorebillsearch> frminstorebillsearch;
QPointer<Tfrmoutputbillsearch> frmoutputbillsearch;
QPointer<Tfrmmovebillsearch> frmmovebillsearch;
QPointer<Tfrmindecreasesearch> frmindecreasesearch;

namespace {

constexpr Qt::Alignment L = Qt::AlignLeft;
constexpr Qt::Alignment R = Qt::AlignRight;
constexpr Qt::Alignment C = Qt::AlignHCenter;

// Cost shown with tax multiplies the stored value without tax by the line's rate.
double costFactor(double rate)
{
    // The rate is a percentage: with g_bCostWithTax on, a rate of 13 gives 1.13, so a stored 200
    // shows as 226. With it off the factor is 1 and the stored value shows unchanged.
    return g_bCostWithTax ? 1 + rate / 100 : 1;
}

// Looks the box up by its object name and does nothing when the window has no such box. ShowHead
// can therefore set a box that BoxDefs left out, but a misspelt name also passes silently and
// leaves its box unfilled.
void setBox(const TfrmBillBrowse *w, const char *name, const QString &text)
{
    if (QLineEdit *e = w->Box(QString::fromLatin1(name)))
        e->setText(text);
}

} // namespace

// ---------------------------------------------------------------------------------------
// In-store

Tfrminstorebillsearch::Tfrminstorebillsearch(QWidget *parent) : TBillBrowseOf(bkInStore, parent)
{
    setObjectName(QStringLiteral("frminstorebillsearch"));
    // ColumnDefs and GridRow read PriceState, so it gets its value ahead of FormCreate. Spaces
    // around the setting are ignored; anything but 1, text that is no number included, means
    // prices without tax.
    PriceState = g_sPriceType.trimmed().toInt() == 1 ? 1 : 0;
    // Called from this constructor rather than the base's, because virtual calls reach this
    // class's overrides only once the base part is built.
    FormCreate();
    connect(btnNoTax, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnNoTaxClick(); }, this); });
    connect(btnYesTax, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnYesTaxClick(); }, this); });
    connect(btnConfirm, &QToolButton::clicked, this, [this] { GuardedCall([this] { btnConfirmClick(); }, this); });
    // A window opened by drill-down offers no price switch; ShowHead hides the confirm button
    // there on the same condition.
    ShowToolButton(btnNoTax, !DrillDown);
    ShowToolButton(btnYesTax, !DrillDown);
}

// The order is fixed by index elsewhere: GridRow fills the same ten places, ShowTotalsOf sums 5, 7
// and 9, and setPriceTitles and switchPrices rewrite 6 and 7. A column inserted here shifts all of
// these, and PositionColumn and BatchColumn if it comes before them.
QList<TfrmBillBrowse::TColumnDef> Tfrminstorebillsearch::ColumnDefs() const
{
    const bool withTax = PriceState == 1;
    return {{QStringLiteral("材料名称"), 161, L},
            {QStringLiteral("规格型号"), 59, L},
            {QStringLiteral("计量单位"), 49, C},
            {QStringLiteral("仓位"), 52, L},
            {QStringLiteral("批次"), 57, L},
            {QStringLiteral("数量"), 69, R},
            {withTax ? QStringLiteral("含税单价") : QStringLiteral("无税单价"), 72, R},
            {withTax ? QStringLiteral("含税金额") : QStringLiteral("无税金额"), 71, R},
            {QStringLiteral("税率(%)"), 47, C},
            {QStringLiteral("税金"), 85, R}};
}

QList<TfrmBillBrowse::TBoxDef> Tfrminstorebillsearch::BoxDefs() const
{
    return {{QStringLiteral("edtbm"), QStringLiteral("部门："), false},     {QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), false},
            {QStringLiteral("edtywy"), QStringLiteral("材料员"), false},    {QStringLiteral("edtgys"), QStringLiteral("供应商"), false},
            {QStringLiteral("edtrklx"), QStringLiteral("入库类型"), false}, {QStringLiteral("edtbz"), QStringLiteral("备注"), true}};
}

// Takes the head from the first record, so at least one line must be loaded. Returns the bill's
// date as stored.
QString Tfrminstorebillsearch::ShowHead()
{
    const TInStoreRecord &f = *Bill.Records.GetItem(0);
    setBox(this, "edtbm", f.f_bmmc);
    setBox(this, "edtckmc", f.f_ckmc);
    setBox(this, "edtywy", f.f_clymc);
    setBox(this, "edtgys", f.f_gysmc);
    setBox(this, "edtrklx", f.f_rklxmc);
    setBox(this, "edtbz", f.f_bz);
    labzdr->setText(f.f_czymc);
    // The mark and the confirm date together choose the label: "1" is awaiting confirmation, "0"
    // with a date is confirmed, "0" without a date needs none. With any other mark both the label
    // and the button are hidden.
    const bool state = f.f_qrbz == QLatin1String("1") || f.f_qrbz == QLatin1String("0");
    ShowToolButton(btnConfirm, state && !DrillDown);
    Labqrbz->setVisible(state);
    if (f.f_qrbz == QLatin1String("1"))
        Labqrbz->setText(QStringLiteral("审核标志：未审核"));
    else if (!f.f_qrrq.isEmpty())
        Labqrbz->setText(QStringLiteral("审核标志：已审核"));
    else
        Labqrbz->setText(QStringLiteral("审核标志：不需要审核"));
    return f.f_rkrq;
}

// Both price variants are stored with the line, so the switch picks fields and calculates nothing;
// the other windows multiply by costFactor instead.
QStringList Tfrminstorebillsearch::GridRow(int line) const
{
    const TInStoreRecord &l = *Bill.Records.GetItem(line);
    const bool withTax = PriceState == 1;
    return {l.f_clbm + QLatin1Char(' ') + l.f_clmc,
            l.f_ggxh,
            l.f_jldw,
            l.f_cwbm,
            l.f_pc,
            FormatDecimal(DecimalKind::Quantity, l.f_sl),
            withTax ? FormatDecimal(DecimalKind::TaxPrice, l.f_hsdj) : FormatDecimal(DecimalKind::Price, l.f_dj),
            FormatDecimal(DecimalKind::Amount, withTax ? l.f_hsje : l.f_je),
            TaxRateText(l.f_clsl),
            FormatDecimal(DecimalKind::Amount, l.f_sj)};
}

// Recalculates only the chosen totals. The grand total is worked out from the texts of the amount
// and tax labels, so these must be up to date, either from the same call or from an earlier one.
void Tfrminstorebillsearch::ShowTotalsOf(bool quantity, bool amount, bool tax, bool grand)
{
    if (quantity)
        labslhj->setText(FormatDecimal(DecimalKind::Quantity, SumGridColumn(5)));
    if (amount)
        labjehj->setText(FormatDecimal(DecimalKind::Amount, SumGridColumn(7)));
    if (tax)
        labsjsum->setText(FormatDecimal(DecimalKind::Amount, SumGridColumn(9)));
    if (grand) {
        const double shown = labjehj->text().toDouble();
        // With tax shown, the amount already contains it: 113.00 stays 113.00. Without tax the tax
        // total is added: 100.00 + 13.00 gives 113.00.
        const QString small = PriceState == 1 ? FormatDecimal(DecimalKind::Amount, shown)
                                              : FormatDecimal(DecimalKind::Amount, shown + labsjsum->text().toDouble());
        labjshjsmallsum->setText(small);
        // The words are made from the formatted figure, not the raw sum, so both state the same
        // rounded amount.
        labjshjbigsum->setText(AmountToChineseUpper(small.toDouble()));
    }
}

void Tfrminstorebillsearch::ShowTotals()
{
    ShowTotalsOf(true, true, true, true);
}

void Tfrminstorebillsearch::AfterLoad()
{
    const QList<bool> marks = InStorePriceMarks(MainConnection(), Bill.Records);
    // Mark i belongs to record i, which sits in grid row i + 1 because row 0 holds the titles.
    for (int i = 0; i < int(marks.size()); ++i)
        if (marks[i])
            sgdinput->SetRowColor(i + 1, QColor(0, 128, 0));
}

void Tfrminstorebillsearch::setPriceTitles()
{
    const bool withTax = PriceState == 1;
    sgdinput->Columns()->GetColumn(6)->Title()->SetCaption(withTax ? QStringLiteral("含税单价") : QStringLiteral("无税单价"));
    sgdinput->Columns()->GetColumn(7)->Title()->SetCaption(withTax ? QStringLiteral("含税金额") : QStringLiteral("无税金额"));
    sgdinput->InvalidateGrid();
}

// Rewrites only the two price columns, in place, so the rest of the grid and its row colours are
// not touched. An empty window just keeps the chosen state and changes its titles.
void Tfrminstorebillsearch::switchPrices(int state)
{
    const int lines = Bill.Records.GetCount();
    if (lines > 0) {
        if (PriceState != state) {
            // Must come before the loop, since GridRow picks the price fields by PriceState.
            PriceState = state;
            for (int i = 0; i < lines; ++i) {
                const QStringList row = GridRow(i);
                sgdinput->SetCells(6, i + 1, row[6]);
                sgdinput->SetCells(7, i + 1, row[7]);
            }
        }
        // The grand total is the amount with tax either way: it stays.
        ShowTotalsOf(true, true, false, false);
        // The amount total has just changed length, so the fit comes after it.
        FitTotals();
    } else {
        PriceState = state;
    }
    setPriceTitles();
}

void Tfrminstorebillsearch::btnNoTaxClick()
{
    switchPrices(0);
}

void Tfrminstorebillsearch::btnYesTaxClick()
{
    switchPrices(1);
}

// Confirms in three steps: a check of the loaded lines, the user's answer, then the service call.
// A failed check stops silently if it brings no message.
void Tfrminstorebillsearch::btnConfirmClick()
{
    TServiceResult check = CheckInStoreConfirm(MainConnection(), ShownPeriod, Bill.Records, g_sOperatorCode);
    if (!check.ok()) {
        if (!check.message.isEmpty())
            mv::showInfo(check.message, QStringLiteral("提示"), this);
        return;
    }
    // The second button is the default, so pressing Enter at once declines.
    if (mv::messageBox(g_sConfirmQuestion, QStringLiteral("信息"), mv::MB_YESNO | mv::MB_DEFBUTTON2, mv::MB_ICONQUESTION, this)
        != mv::IDYES)
        return;
    const TServiceResult r = ConfirmInStoreBill(MainConnection(), ShownPeriod, labDjh->text(), g_sOperatorCode, ShownStamp);
    if (r.ok()) {
        // The window shows the bill as confirmed: a delete from it compares with that.
        ShownStamp = r.stamp;
        Labqrbz->setText(QStringLiteral("审核标志：已审核"));
    } else if (r.status == TServiceResult::Refused) {
        // A refusal is shown as information; any other failure is shown as an error. Either way
        // the stamp and the label stay as they were.
        mv::showInfo(r.message, QStringLiteral("提示"), this);
    } else {
        mv::showError(r.message, QStringLiteral("错误"), this);
    }
}

QList<QPair<int, QToolButton *>> Tfrminstorebillsearch::CtrlKeys() const
{
    return {{Qt::Key_R, btnNoTax}, {Qt::Key_T, btnYesTax}};
}

// ---------------------------------------------------------------------------------------
// Out-store

Tfrmoutputbillsearch::Tfrmoutputbillsearch(QWidget *parent) : TBillBrowseOf(bkOutStore, parent)
{
    setObjectName(QStringLiteral("frmoutputbillsearch"));
    FormCreate();
}

QList<TfrmBillBrowse::TColumnDef> Tfrmoutputbillsearch::ColumnDefs() const
{
    return {{QStringLiteral("材料名称"), 168, L}, {QStringLiteral("规格型号"), 64, L}, {QStringLiteral("计量单位"), 55, C},
            {QStringLiteral("仓位"), 57, L},      {QStringLiteral("批次"), 56, L},     {QStringLiteral("数量"), 86, R},
            {QStringLiteral("单价"), 86, R},      {QStringLiteral("金额"), 125, R}};
}

QList<TfrmBillBrowse::TBoxDef> Tfrmoutputbillsearch::BoxDefs() const
{
    return {{QStringLiteral("edtlybm"), QStringLiteral("领料部门"), false}, {QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), false},
            {QStringLiteral("edtcly"), QStringLiteral("材料员"), false},    {QStringLiteral("edtcklx"), QStringLiteral("出库类型"), false},
            {QStringLiteral("edtssxm"), QStringLiteral("所属项目"), true},  {QStringLiteral("edtbz"), QStringLiteral("备注"), true}};
}

// Needs at least one loaded record, like the other ShowHead overrides, because it dereferences
// record 0.
QString Tfrmoutputbillsearch::ShowHead()
{
    const ToutStoreRecord &f = *Bill.Records.GetItem(0);
    setBox(this, "edtlybm", f.f_bmmc);
    setBox(this, "edtckmc", f.f_ckmc);
    setBox(this, "edtcly", f.f_clymc);
    setBox(this, "edtcklx", f.f_cklxmc);
    setBox(this, "edtssxm", f.f_xmmc);
    setBox(this, "edtbz", f.f_bz);
    labzdr->setText(f.f_czymc);
    return f.f_ckrq;
}

// The amount is the stored cost times the tax factor, not price times quantity, so rounding in the
// price does not carry into it.
QStringList Tfrmoutputbillsearch::GridRow(int line) const
{
    const ToutStoreRecord &l = *Bill.Records.GetItem(line);
    const double factor = costFactor(l.f_clsl);
    return {l.f_clbm + QLatin1Char(' ') + l.f_clmc,
            l.f_ggxh,
            l.f_jldw,
            l.f_cwbm,
            l.f_pc,
            FormatDecimal(DecimalKind::Quantity, l.f_sl),
            FormatDecimal(DecimalKind::Price, l.f_dj * factor),
            FormatDecimal(DecimalKind::Amount, l.f_cb * factor)};
}

void Tfrmoutputbillsearch::ShowTotals()
{
    // Summed from the grid columns, whose amounts already carry the tax factor; applying
    // costFactor again here would count the tax twice.
    labslhj->setText(FormatDecimal(DecimalKind::Quantity, SumGridColumn(5)));
    labjehj->setText(FormatDecimal(DecimalKind::Amount, SumGridColumn(7)));
}

// ---------------------------------------------------------------------------------------
// Move

Tfrmmovebillsearch::Tfrmmovebillsearch(QWidget *parent) : TBillBrowseOf(bkMove, parent)
{
    setObjectName(QStringLiteral("frmmovebillsearch"));
    FormCreate();
    // Outside a drill-down the window starts in the source store box, with the caret at the end of
    // the text and nothing selected.
    if (QLineEdit *source = Box(QStringLiteral("edtycck")); source && !DrillDown) {
        source->setFocus();
        source->end(false);
    }
}

QList<TfrmBillBrowse::TColumnDef> Tfrmmovebillsearch::ColumnDefs() const
{
    return {{QStringLiteral("材料名称"), 183, L}, {QStringLiteral("规格型号"), 63, L}, {QStringLiteral("计量单位"), 58, C},
            {QStringLiteral("批次"), 58, L},      {QStringLiteral("数量"), 83, R},     {QStringLiteral("单价"), 89, R},
            {QStringLiteral("金额"), 119, R}};
}

QList<TfrmBillBrowse::TBoxDef> Tfrmmovebillsearch::BoxDefs() const
{
    // Without positions the two position boxes go and the store boxes take the whole width.
    if (!g_bUsePosition)
        return {{QStringLiteral("edtyrck"), QStringLiteral("移入仓库"), true},
                {QStringLiteral("edtycck"), QStringLiteral("移出仓库"), true},
                {QStringLiteral("edtbz"), QStringLiteral("备注"), true}};
    return {{QStringLiteral("edtyrck"), QStringLiteral("移入仓库"), false},
            {QStringLiteral("edtyrcw"), QStringLiteral("移入仓位"), false},
            {QStringLiteral("edtycck"), QStringLiteral("移出仓库"), false},
            {QStringLiteral("edtyccw"), QStringLiteral("移出仓位"), false},
            {QStringLiteral("edtbz"), QStringLiteral("备注"), true}};
}

QString Tfrmmovebillsearch::ShowHead()
{
    const TmoveStoreRecord &f = *Bill.Records.GetItem(0);
    setBox(this, "edtyrck", f.f_yrckmc);
    setBox(this, "edtycck", f.f_ycckmc);
    // Without positions BoxDefs makes neither of the two position boxes, and setBox then skips
    // these calls.
    setBox(this, "edtyrcw", f.f_yrcw);
    setBox(this, "edtyccw", f.f_yccw);
    setBox(this, "edtbz", f.f_bz);
    labzdr->setText(f.f_czymc);
    return f.f_ykrq;
}

// There is no position column here, so quantity and amount stand at 4 and 6, the indexes
// ShowTotals sums.
QStringList Tfrmmovebillsearch::GridRow(int line) const
{
    const TmoveStoreRecord &l = *Bill.Records.GetItem(line);
    const double factor = costFactor(l.f_clsl);
    return {l.f_clmc,
            l.f_ggxh,
            l.f_jldw,
            l.f_pc,
            FormatDecimal(DecimalKind::Quantity, l.f_sl),
            FormatDecimal(DecimalKind::Price, l.f_dj * factor),
            FormatDecimal(DecimalKind::Amount, l.f_je * factor)};
}

void Tfrmmovebillsearch::ShowTotals()
{
    labslhj->setText(FormatDecimal(DecimalKind::Quantity, SumGridColumn(4)));
    labjehj->setText(FormatDecimal(DecimalKind::Amount, SumGridColumn(6)));
}

// ---------------------------------------------------------------------------------------
// Profit and loss

Tfrmindecreasesearch::Tfrmindecreasesearch(QWidget *parent) : TBillBrowseOf(bkProfitLoss, parent)
{
    setObjectName(QStringLiteral("frmindecreasesearch"));
    FormCreate();
}

QList<TfrmBillBrowse::TColumnDef> Tfrmindecreasesearch::ColumnDefs() const
{
    // The direction column at 5 moves quantity, price and amount to 6, 7 and 8, one place further
    // than in the out-store grid.
    return {{QStringLiteral("材料名称"), 167, L}, {QStringLiteral("规格型号"), 61, L}, {QStringLiteral("计量单位"), 54, C},
            {QStringLiteral("仓位"), 55, L},      {QStringLiteral("批次"), 55, L},     {QStringLiteral("方式"), 51, C},
            {QStringLiteral("数量"), 73, R},      {QStringLiteral("单价"), 74, R},     {QStringLiteral("金额"), 96, R}};
}

QList<TfrmBillBrowse::TBoxDef> Tfrmindecreasesearch::BoxDefs() const
{
    return {{QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), false},
            {QStringLiteral("edtsylx"), QStringLiteral("损溢类型"), false},
            {QStringLiteral("edtbz"), QStringLiteral("备注"), true}};
}

QString Tfrmindecreasesearch::ShowHead()
{
    const TsyStoreRecord &f = *Bill.Records.GetItem(0);
    setBox(this, "edtckmc", f.f_ckmc);
    setBox(this, "edtsylx", ProfitLossTypeName(f.f_sylx));
    setBox(this, "edtbz", f.f_bz);
    labzdr->setText(f.f_czymc);
    return f.f_syrq;
}

QStringList Tfrmindecreasesearch::GridRow(int line) const
{
    const TsyStoreRecord &l = *Bill.Records.GetItem(line);
    // The sign of the stored quantity gives the direction, and the figures are then shown without
    // it: -3 with an amount of -30 appears as a loss of 3 and 30. A quantity of 0 falls on the
    // loss side.
    const bool surplus = l.f_sl > 0;
    const double sign = surplus ? 1 : -1;
    const double factor = costFactor(l.f_clsl);
    return {l.f_clmc,
            l.f_ggxh,
            l.f_jldw,
            l.f_cwbm,
            l.f_pc,
            surplus ? g_sSurplusText : g_sLossText,
            FormatDecimal(DecimalKind::Quantity, sign * l.f_sl),
            FormatDecimal(DecimalKind::Price, l.f_dj * factor),
            FormatDecimal(DecimalKind::Amount, sign * l.f_je * factor)};
}

// The grid cannot be summed for this, as its cells have lost their sign: a surplus of 5 and a loss
// of 3 would give 8 there, while the records give the net 2.
void Tfrmindecreasesearch::ShowTotals()
{
    // The net of the signed stored values, without the tax factor.
    double quantity = 0, amount = 0;
    for (int i = 0; i < Bill.Records.GetCount(); ++i) {
        quantity += Bill.Records.GetItem(i)->f_sl;
        amount += Bill.Records.GetItem(i)->f_je;
    }
    labslhj->setText(FormatDecimal(DecimalKind::Quantity, quantity));
    labjehj->setText(FormatDecimal(DecimalKind::Amount, amount));
}

// ---------------------------------------------------------------------------------------
// Drill-down

TfrmBillBrowse *OpenBillDrillDown(TBillKind kind, const QString &period, const QString &number)
{
    // The window constructors take only a parent, so the bill to show travels in these globals and
    // the flag of its kind. They are set before the window is created because its constructor may
    // already act on DrillDown.
    g_sLocatePeriod = period;
    g_sLocateBillNo = number;
    TfrmBillBrowse *window = nullptr;
    switch (kind) {
    case bkInStore:
        g_bLocateInStore = true;
        window = new Tfrminstorebillsearch(nullptr);
        break;
    case bkOutStore:
        g_bLocateOutStore = true;
        window = new Tfrmoutputbillsearch(nullptr);
        break;
    case bkMove:
        g_bLocateMove = true;
        window = new Tfrmmovebillsearch(nullptr);
        break;
    // Any kind not named above opens as a profit-and-loss bill, so a new kind needs its own case.
    default:
        g_bLocateProfitLoss = true;
        window = new Tfrmindecreasesearch(nullptr);
        break;
    }
    ShowWorkWindow(window);
    // The window is handed to the caller only; the global window pointers at the top are not set
    // here.
    return window;
}
