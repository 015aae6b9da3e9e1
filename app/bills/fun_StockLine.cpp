#include "fun_StockLine.h"

#include "Database.h"
#include "cls_indecrease.h"
#include "cls_move.h"
#include "cls_output.h"
#include "fun_BillLines.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_StockQuery.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <cmath>

namespace {

// A cell as a number: blank is 0; false when the text is no number.
bool cellNumber(const QString &text, double &value)
{
    const std::optional<double> v = text.trimmed().isEmpty() ? std::optional<double>(0) : CellNumber(text);
    value = v.value_or(0);
    return v.has_value();
}

} // namespace

TStockLineRef StockLineRef(ToutStoreRecord &line)
{
    return {&line, &line.f_cb, &line.f_kcsl, nullptr, &line.priceKeptFor, &line.f_cwbm};
}

QString KeptPriceKey(const TBillLine &line)
{
    return line.f_clbm + QChar(0x1f) + line.f_pc + QChar(0x1f) + QString::number(line.f_dwxh);
}
TStockLineRef StockLineRef(TmoveStoreRecord &line)
{
    return {&line, &line.f_je, &line.f_kcsl, nullptr, nullptr, &line.f_yccw};
}
TStockLineRef StockLineRef(TsyStoreRecord &line)
{
    return {&line, &line.f_je, &line.f_kcsl, &line.f_syfx, nullptr, &line.f_cwbm};
}

double UnitRatio(const TBillLine &line)
{
    switch (line.f_dwxh) {
    case 2: return line.f_dwbl2;
    case 3: return line.f_dwbl3;
    default: return 1;
    }
}

bool NextLineUnit(TBillLine &line)
{
    const int before = line.f_dwxh;
    line.f_dwxh = NextUnitIndex(line.f_dwxh, line.f_jldw2, line.f_jldw3);
    line.f_jldw = UnitOfIndex(line, line.f_dwxh);
    return line.f_dwxh != before;
}

void DeriveStockLineTax(TStockLineCalcKind kind, const TStockLineRef &l)
{
    TBillLine &line = *l.line;
    line.f_sj = RoundTo(*l.amount * line.f_clsl / 100, DecimalKind::Amount);
    line.f_hsje = RoundTo(*l.amount + line.f_sj, DecimalKind::Amount);
    line.f_hsdj = line.f_sl != 0 ? RoundTo(line.f_hsje / line.f_sl, DecimalKind::TaxPrice)
                                 : RoundTo(line.f_dj * (1 + line.f_clsl / 100), DecimalKind::TaxPrice);
    if (kind == slProfitLoss) {
        line.f_hsje = std::fabs(line.f_hsje);
        line.f_sj = std::fabs(line.f_sj);
    }
}

TStockLineCells StockLineCells(TStockLineCalcKind kind, const TStockLineRef &l)
{
    const TBillLine &line = *l.line;
    const double r = g_bCostWithTax ? 1 + line.f_clsl / 100 : 1;
    TStockLineCells cells;
    cells.quantity = FormatDecimal(DecimalKind::Quantity, kind == slProfitLoss ? std::fabs(line.f_sl) : line.f_sl);
    cells.price = FormatDecimal(DecimalKind::Price, line.f_dj * r);
    // A loss stores what it takes negated; its cell reads it as taken.
    const bool loss = kind == slProfitLoss && (!l.direction || *l.direction != g_sSurplusText);
    cells.amount = FormatDecimal(DecimalKind::Amount, (loss ? -*l.amount : *l.amount) * r);
    return cells;
}

TStockLineCalc::TStockLineCalc(TStockLineCalcKind kind, mv::Connection &conn) : Kind(kind), m_conn(conn)
{
    Source = [this, &conn](const QString &store, const QString &material, const QString &batch) {
        TStockFigures f;
        f.quantity = GetStockQuantity(conn, g_bBatch, store, material, batch);
        f.amount = GetStockAmount(conn, g_bBatch, store, material, batch);
        // The average cost on hand as GetStockUnitCost forms it, from the two figures read.
        if constexpr (g_bCostAsOfBillDate)
            f.unitCost = GetUnitCostAsOfDate(conn, g_bBatch, BillDate, BillNumber, store, material, batch);
        else
            f.unitCost = f.quantity != 0 ? RoundTo(f.amount / f.quantity, DecimalKind::Price) : 0;
        return f;
    };
    PositionSource = [&conn](const QString &store, const QString &position, const QString &material, const QString &batch) {
        return GetPositionStockQuantity(conn, g_bBatch, store, position, material, batch);
    };
}

QString TStockLineCalc::positionOf(const TStockLineRef &l) const
{
    if (Position)
        return *Position;
    return l.position ? *l.position : QString();
}

QString TStockLineCalc::positionKey(const TStockLineRef &l) const
{
    return StockPositionKey(m_conn.textCase(), Store, positionOf(l), l.line->f_clbm, l.line->f_pc, g_bBatch);
}

double TStockLineCalc::OnHandQuantity(const TStockLineRef &l) const
{
    const TBillLine &line = *l.line;
    if (!g_bUsePosition)
        return RoundTo(OnHand(line).quantity, DecimalKind::Quantity);
    if (line.f_clbm.isEmpty() || Store.isEmpty())
        return 0;
    return RoundTo(PositionSource(Store, positionOf(l), line.f_clbm, line.f_pc), DecimalKind::Quantity);
}

double TStockLineCalc::QuantityCredit(const TStockLineRef &l) const
{
    if (!g_bUsePosition)
        return Credit(*l.line).quantity;
    return StoredPositionCredit.isEmpty() ? 0 : StoredPositionCredit.value(positionKey(l));
}

TStockFigures TStockLineCalc::OnHand(const TBillLine &line) const
{
    if (line.f_clbm.isEmpty() || Store.isEmpty())
        return {};
    return Source(Store, line.f_clbm, line.f_pc);
}

TStockFigures TStockLineCalc::Figures(const TBillLine &line) const
{
    return withCredit(OnHand(line), line);
}

TStockFigures TStockLineCalc::withCredit(TStockFigures f, const TBillLine &line) const
{
    const TCredit credit = Credit(line);
    if (credit.quantity == 0 && credit.amount == 0)
        return f;
    f.quantity = RoundTo(f.quantity + credit.quantity, DecimalKind::Quantity);
    f.amount = RoundTo(f.amount + credit.amount, DecimalKind::Amount);
    f.unitCost = f.quantity != 0 ? RoundTo(f.amount / f.quantity, DecimalKind::Price) : 0;
    return f;
}

void TStockLineCalc::CreditStoredBill(mv::Connection &conn, const QString &suffix, const QString &number)
{
    StoredCredit.clear();
    StoredPositionCredit.clear();
    StoredCreditCase = conn.textCase();
    // What the bill took: out-store and move lines as stored; a profit-and-loss line took its
    // negation (a loss is stored negative, a surplus added to the stock); and at which position.
    const QString kind = suffix.toLower();
    const QString columns = kind == QLatin1String("_clyk")   ? QStringLiteral("f_ycck,f_clbm,f_pc,f_bzsl,f_je,f_yccw")
                            : kind == QLatin1String("_clsy") ? QStringLiteral("f_ckbm,f_clbm,f_pc,-f_bzsl,-f_je,f_cwbm")
                                                             : QStringLiteral("f_ckbm,f_clbm,f_pc,f_bzsl,f_cb,f_cwbm");
    QSqlQuery q = conn.query(QStringLiteral("select ") + columns + QStringLiteral(" from ") + mv::periodTable(g_sCurPeriod, suffix)
                                 + QStringLiteral(" where ") + mv::liveBillRows(),
                             {number});
    while (q.next()) {
        TCredit &c =
            StoredCredit[StockCreditKey(conn.textCase(), q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), g_bBatch)];
        c.quantity += q.value(3).toDouble();
        c.amount += q.value(4).toDouble();
        StoredPositionCredit[StockPositionKey(conn.textCase(), q.value(0).toString(), q.value(5).toString(), q.value(1).toString(),
                                              q.value(2).toString(), g_bBatch)] += q.value(3).toDouble();
    }
}

double TStockLineCalc::taxFactor(const TBillLine &line) const
{
    return g_bCostWithTax ? 1 + line.f_clsl / 100 : 1;
}

double TStockLineCalc::proposedPrice(const TBillLine &line, const TStockFigures &f) const
{
    const double cost = f.unitCost != 0 ? f.unitCost : line.f_zhjj;
    // The cost is per standard unit; a line in unit 2 or 3 costs the ratio times it.
    return RoundTo(cost * UnitRatio(line) * taxFactor(line), DecimalKind::Price);
}

bool TStockLineCalc::takesWholeStock(const TStockLineRef &l, const TStockFigures &f) const
{
    // A line of no quantity takes nothing, not a balance left at zero stock. What a line takes
    // is signed: a requisition's return to a stock below zero that brings it to none takes
    // that stock (and its value) whole, a return beside stock on hand does not.
    if (isSurplus(l))
        return false;
    const double quantity = RoundTo(StockTaken(l).quantity, DecimalKind::Quantity);
    return quantity != 0 && quantity == RoundTo(f.quantity, DecimalKind::Quantity);
}

bool TStockLineCalc::isLoss(const TStockLineRef &l) const
{
    return Kind == slProfitLoss && (!l.direction || *l.direction != g_sSurplusText);
}

bool TStockLineCalc::isSurplus(const TStockLineRef &l) const
{
    return Kind == slProfitLoss && !isLoss(l);
}

TStockLineCalc::TCredit TStockLineCalc::StockTaken(const TStockLineRef &l) const
{
    // Profit-and-loss lines are stored as what they add to the stock.
    const double sign = Kind == slProfitLoss ? -1 : 1;
    return {sign * l.line->f_bzsl, sign * RoundTo(*l.amount, DecimalKind::Amount)};
}

QString TStockLineCalc::stockKey(const TBillLine &line) const
{
    return StockCreditKey(m_conn.textCase(), Store, line.f_clbm, line.f_pc, g_bBatch);
}

TStockLineCalc::TCredit TStockLineCalc::TakenBesides(const TBillLine &line) const
{
    TCredit taken;
    if (!BillLines)
        return taken;
    const QString key = stockKey(line);
    for (const TStockLineRef &other : BillLines()) {
        if (!other.line || other.line == &line || other.line->f_clbm.isEmpty() || stockKey(*other.line) != key)
            continue;
        const TCredit t = StockTaken(other);
        taken.quantity += t.quantity;
        taken.amount += t.amount;
    }
    return taken;
}

void TStockLineCalc::storeQuantity(const TStockLineRef &l, double quantity) const
{
    TBillLine &line = *l.line;
    const double q = RoundTo(quantity, DecimalKind::Quantity);
    if (Kind == slProfitLoss) {
        const double magnitude = std::fabs(q);
        line.f_sl = isLoss(l) ? -magnitude : magnitude;
    } else {
        line.f_sl = q;
    }
    line.f_bzsl = line.f_sl * UnitRatio(line);
}

void TStockLineCalc::storePrice(const TStockLineRef &l, double price) const
{
    l.line->f_dj = RoundTo(price / taxFactor(*l.line), DecimalKind::Price);
}

TStockFigures TStockLineCalc::left(const TBillLine &line, TStockFigures f) const
{
    if (!BillLines)
        return f;
    const TCredit others = TakenBesides(line);
    f.quantity = RoundTo(f.quantity - others.quantity, DecimalKind::Quantity);
    f.amount = RoundTo(f.amount - others.amount, DecimalKind::Amount);
    return f;
}

bool TStockLineCalc::storeAmount(const TStockLineRef &l, double cellAmount, const TStockFigures &f, bool mayTakeWhole) const
{
    // With "a balance may remain at zero stock" (YXJY) the amount in the cell stands; else a
    // line taking the whole quantity left (f) takes the whole amount left, so none is left
    // behind.
    const bool balanceMayRemain = g_bZeroStockBalance && Kind != slMove;
    const bool whole = mayTakeWhole && !balanceMayRemain && takesWholeStock(l, f);
    // What the line takes of the value (the cell reads a loss as taken, a surplus as given),
    // its sign kept: a stock costed below zero is taken at a value below zero.
    const double taken = whole ? f.amount : RoundTo(cellAmount / taxFactor(*l.line), DecimalKind::Amount);
    *l.amount = isLoss(l) ? -taken : taken;
    DeriveStockLineTax(Kind, l);
    return whole;
}

bool TStockLineCalc::ApplyQuantity(const TStockLineRef &l, TStockLineCells &cells, const QString &text)
{
    TBillLine &line = *l.line;
    double quantity = 0;
    const bool typed = cellNumber(text, quantity);
    // The line takes the typed quantity before the stock is looked up: a lookup the database
    // cannot answer (the server gone) leaves what was typed.
    if (typed)
        storeQuantity(l, quantity);
    const TStockFigures onHand = OnHand(line);
    const TStockFigures f = withCredit(onHand, line);
    const bool kept = priceKept(l);
    if (!kept) {
        cells.price.clear();
        if (!line.f_clbm.isEmpty() && !Store.isEmpty())
            cells.price = FormatDecimal(DecimalKind::Price, proposedPrice(line, f));
    } else if (double shown = 0; cells.price.trimmed().isEmpty() || !cellNumber(cells.price, shown)) {
        // The price the line holds, as its cell shows it.
        cells.price = FormatDecimal(DecimalKind::Price, line.f_dj * taxFactor(line));
    }
    if (!typed)
        return false;
    cells.quantity = text.trimmed().isEmpty() ? QString() : FormatDecimal(DecimalKind::Quantity, quantity);
    double price = 0;
    cellNumber(cells.price, price);
    *l.onHand = g_bUsePosition ? OnHandQuantity(l) : RoundTo(onHand.quantity, DecimalKind::Quantity);
    if (kept) {
        // The user's price stays; the amount follows it over the new quantity.
        applyPrice(l, cells, price);
        return true;
    }
    storePrice(l, price);
    // What the bill's other lines leave of the stock is what this line's cost comes from.
    const TStockFigures rest = left(line, f);
    if (takesWholeStock(l, rest)) {
        cells.amount = FormatDecimal(DecimalKind::Amount, rest.amount * taxFactor(line));
        storeAmount(l, rest.amount * taxFactor(line), rest, true);
        return true;
    }
    if (!cells.price.isEmpty()) {
        double amount = RoundTo(price * RoundTo(quantity, DecimalKind::Quantity), DecimalKind::Amount);
        // The average cost is rounded (and is the last price where it rounds to 0): taken over
        // many units it may come to more than is left, and would leave the rest with a value of
        // the other sign. A line that takes stock then takes the value left, and the rest stays
        // at none.
        const double stored = RoundTo(amount / taxFactor(line), DecimalKind::Amount);
        if (!isSurplus(l) && StockValueRefusal(line.f_clmc, rest.quantity, rest.amount, StockTaken(l).quantity, stored))
            amount = RoundTo(rest.amount * taxFactor(line), DecimalKind::Amount);
        cells.amount = FormatDecimal(DecimalKind::Amount, amount);
        storeAmount(l, amount, rest, true);
    }
    return true;
}

bool TStockLineCalc::priceKept(const TStockLineRef &l) const
{
    return Kind == slOutStore && g_bEditOutPrice && l.priceKept && !l.priceKept->isEmpty() && *l.priceKept == KeptPriceKey(*l.line);
}

bool TStockLineCalc::ApplyPrice(const TStockLineRef &l, TStockLineCells &cells, const QString &text)
{
    double price = 0, quantity = 0;
    if (text.trimmed().isEmpty() || !cellNumber(text, price))
        return false;
    cells.price = FormatDecimal(DecimalKind::Price, price);
    if (!cellNumber(cells.quantity, quantity))
        return false;
    applyPrice(l, cells, price);
    if (l.priceKept)
        *l.priceKept = KeptPriceKey(*l.line);
    return true;
}

void TStockLineCalc::applyPrice(const TStockLineRef &l, TStockLineCells &cells, double price)
{
    double quantity = 0;
    cellNumber(cells.quantity, quantity);
    const double amount = RoundTo(RoundTo(price, DecimalKind::Price) * quantity, DecimalKind::Amount);
    cells.amount = FormatDecimal(DecimalKind::Amount, amount);
    storePrice(l, RoundTo(price, DecimalKind::Price));
    // On an out-store line, where prices may be typed, the price the stock left is worth (its
    // value over the line's quantity, or the cost the cell proposed) takes that value whole
    // where the line takes all of it, as the quantity did; another price stands as typed. The
    // other kinds' prices are the stock's own.
    const TBillLine &line = *l.line;
    const TStockFigures f = Figures(line);
    const TStockFigures rest = left(line, f);
    const double typed = RoundTo(price, DecimalKind::Price);
    const bool worth = Kind != slOutStore
                       || (line.f_sl != 0
                           && (typed == RoundTo(std::fabs(rest.amount * taxFactor(line) / line.f_sl), DecimalKind::Price)
                               || typed == proposedPrice(line, f)));
    if (storeAmount(l, amount, rest, worth))
        cells.amount = StockLineCells(Kind, l).amount;
}

bool TStockLineCalc::ApplyAmount(const TStockLineRef &l, TStockLineCells &cells, const QString &text)
{
    double amount = 0, quantity = 0;
    if (text.trimmed().isEmpty() || !cellNumber(text, amount))
        return false;
    amount = RoundTo(amount, DecimalKind::Amount);
    cells.amount = FormatDecimal(DecimalKind::Amount, amount);
    if (!cellNumber(cells.quantity, quantity))
        return false;
    // Only an out-store line may turn negative; a move quantity never does.
    const TAmountSign sign = ApplyAmountSign(amount, cells.quantity, quantity, g_bNegativePrice && Kind == slOutStore);
    if (sign.changed) {
        cells.quantity = sign.quantityText;
        cells.price = FormatDecimal(DecimalKind::Price, sign.price);
    }
    cellNumber(cells.quantity, quantity);
    storeQuantity(l, quantity);
    double price = 0;
    cellNumber(cells.price, price);
    storePrice(l, price);
    // An out-store amount typed is the amount stored (ValueRefusal judges what it leaves); the
    // other kinds take the whole stock's amount with the whole stock.
    const bool typed = Kind == slOutStore;
    if (storeAmount(l, amount, typed ? TStockFigures{} : left(*l.line, Figures(*l.line)), !typed))
        cells.amount = StockLineCells(Kind, l).amount;
    // The price an amount typed makes is the user's as a typed one is.
    if (typed && l.priceKept)
        *l.priceKept = KeptPriceKey(*l.line);
    return true;
}

bool TStockLineCalc::ApplyUnit(const TStockLineRef &l, TStockLineCells &cells)
{
    if (cells.quantity.trimmed().isEmpty())
        return true;
    return ApplyQuantity(l, cells, cells.quantity);
}

void TStockLineCalc::ToggleDirection(const TStockLineRef &l, TStockLineCells &cells)
{
    if (!l.direction)
        return;
    *l.direction = *l.direction == g_sSurplusText ? g_sLossText : g_sSurplusText;
    // The signs follow at once, before the stock is read (a lookup that fails leaves the line
    // signed as its direction says); then the line is costed in its new direction.
    double quantity = 0, amount = 0;
    cellNumber(cells.quantity, quantity);
    cellNumber(cells.amount, amount);
    storeQuantity(l, quantity);
    storeAmount(l, amount, {}, false);
    if (!cells.quantity.trimmed().isEmpty())
        ApplyQuantity(l, cells, cells.quantity);
}

TStockLineCalc::TCredit TStockLineCalc::Credit(const TBillLine &line) const
{
    if (StoredCredit.isEmpty())
        return {};
    return StoredCredit.value(StockCreditKey(StoredCreditCase, Store, line.f_clbm, line.f_pc, g_bBatch));
}

std::optional<QString> TStockLineCalc::ValueRefusal(const TStockLineRef &l) const
{
    const TBillLine &line = *l.line;
    if (Kind != slOutStore || line.f_clbm.isEmpty() || Store.isEmpty())
        return std::nullopt;
    const TStockFigures f = Figures(line);
    const TCredit others = TakenBesides(line);
    const TCredit taken = StockTaken(l);
    return StockValueRefusal(line.f_clmc, f.quantity, f.amount, others.quantity + taken.quantity, others.amount + taken.amount);
}

QString TStockLineCalc::StockHint(const TStockLineRef &l) const
{
    const TBillLine &line = *l.line;
    // A profit-and-loss hint shows the stock as it is, a loaded bill's lines included.
    double onHand = *l.onHand + (Kind == slProfitLoss ? 0 : QuantityCredit(l));
    const double ratio = UnitRatio(line);
    if (ratio != 0)
        onHand /= ratio;
    const double standard = Kind == slProfitLoss ? std::fabs(line.f_bzsl) : line.f_bzsl;
    return QStringLiteral("提示：库存数量为：") + FormatDecimal(DecimalKind::Quantity, onHand) + line.f_jldw + QLatin1Char('\r')
           + QStringLiteral("当前录入的标准数量为：") + FormatDecimal(DecimalKind::Quantity, standard) + line.f_jldw1;
}

bool TStockLineCalc::EnterCheckPasses(const TStockLineRef &l) const
{
    if (g_bNegativeStock || Kind == slProfitLoss)
        return true;
    return StockCovers(*l.onHand + QuantityCredit(l), l.line->f_bzsl);
}

QString TStockLineCalc::EnterRefusal() const
{
    return Kind == slMove ? QStringLiteral("该商品的当前库存数量低于移库数量，不能移库！")
                          : QStringLiteral("该商品的当前库存数量低于出库数量，不能出库！");
}

int TStockLineCalc::FirstLineBeyondStock(const QList<TStockLineRef> &lines) const
{
    if (g_bNegativeStock)
        return -1;
    // With positions in use, what each position holds.
    const auto keyOf = [this](const TStockLineRef &l) { return g_bUsePosition ? positionKey(l) : stockKey(*l.line); };
    for (int i = 0; i < lines.size(); ++i) {
        const TBillLine &line = *lines[i].line;
        const QString key = keyOf(lines[i]);
        double total = 0;
        for (const TStockLineRef &other : lines)
            if (keyOf(other) == key)
                total += StockTaken(other).quantity;
        const double available = g_bUsePosition ? OnHandQuantity(lines[i]) + QuantityCredit(lines[i]) : Figures(line).quantity;
        if (!StockCovers(available, total))
            return i;
    }
    return -1;
}

bool OperatorMayIssueNegative(mv::Connection &conn, const QString &operatorCode)
{
    QSqlQuery q = conn.query(QStringLiteral("select f_ck from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_czyda"))
                                 + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_czybm")),
                             {operatorCode});
    return q.next() && q.value(0).toString().trimmed() == QLatin1String("1");
}

QString NegativeIssueRefusal()
{
    return QStringLiteral("领料数量为负值，您没有这项操作的权限！");
}

QString NegativeCostQuestion(const QString &materialName)
{
    return QStringLiteral("材料“") + materialName + QStringLiteral("”的成本是负值，是否保存?");
}

bool CostedBelowZero(TStockLineCalcKind kind, const TStockLineRef &l)
{
    return RoundTo(l.line->f_dj, DecimalKind::Price) < 0 || (kind != slProfitLoss && RoundTo(*l.amount, DecimalKind::Amount) < 0);
}

namespace {

template <class TRecord>
std::optional<QString> unansweredNegativeCost(TStockLineCalcKind kind, const TBillRecords<TRecord> &lines, bool answered)
{
    for (int i = 0; !answered && i < lines.GetCount(); ++i)
        if (TRecord &l = *lines.GetItem(i); CostedBelowZero(kind, StockLineRef(l)))
            return QStringLiteral("材料“") + l.f_clmc + QStringLiteral("”的成本是负值，未确认不能保存！");
    return std::nullopt;
}

} // namespace

std::optional<QString> UnansweredNegativeCost(const TBillRecords<ToutStoreRecord> &lines, bool answered)
{
    return unansweredNegativeCost(slOutStore, lines, answered);
}

std::optional<QString> UnansweredNegativeCost(const TBillRecords<TmoveStoreRecord> &lines, bool answered)
{
    return unansweredNegativeCost(slMove, lines, answered);
}

std::optional<QString> UnansweredNegativeCost(const TBillRecords<TsyStoreRecord> &lines, bool answered)
{
    return unansweredNegativeCost(slProfitLoss, lines, answered);
}

QString NegativeMoveRefusal(const QString &materialName)
{
    return QStringLiteral("材料“") + materialName + QStringLiteral("”的移库数量为负值，不能移库！");
}

QString NegativeStockRefusal()
{
    return QStringLiteral("系统不允许负库存销售！");
}

namespace {

QSqlQuery batchRows(mv::Connection &conn, const QString &columns, const QString &store, const QString &material, const QString *position,
                    const QString *batch)
{
    QString sql = QStringLiteral("select ") + columns + QStringLiteral(" from ") + mv::periodTable(g_sCurPeriod, QStringLiteral("_clypc"))
                  + QStringLiteral(" where ") + mv::textEquals(QStringLiteral("f_ckbm")) + QStringLiteral(" and ")
                  + mv::textEquals(QStringLiteral("f_clbm"));
    QVariantList values{store, material};
    if (position) {
        sql += QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_cwbm"));
        values << *position;
    }
    if (batch) {
        sql += QStringLiteral(" and ") + mv::textEquals(QStringLiteral("f_pc"));
        values << *batch;
    }
    return conn.query(sql + QStringLiteral(" order by f_cwbm,f_pc"), values);
}

} // namespace

QStringList GetStoreBatches(mv::Connection &conn, const QString &store, const QString &material, const QString &position, bool byPosition)
{
    QSqlQuery q = batchRows(conn, QStringLiteral("f_cwbm,f_pc"), store, material, byPosition ? &position : nullptr, nullptr);
    QStringList batches;
    while (q.next()) {
        const QString batch = q.value(1).toString();
        if (!batch.isEmpty())
            batches << batch;
    }
    return batches;
}

bool IsBatchExpired(mv::Connection &conn, const QString &store, const QString &material, const QString &position, const QString &batch,
                    const QDate &today)
{
    QSqlQuery q = batchRows(conn, QStringLiteral("f_cwbm,f_scrq,f_bzq"), store, material, &position, &batch);
    if (!q.next())
        return false;
    const QString made = q.value(1).toString().trimmed();
    const int days = q.value(2).toInt();
    if (made.isEmpty() || days == 0)
        return false;
    const QDate date(made.left(4).toInt(), made.mid(4, 2).toInt(), made.mid(6, 2).toInt());
    return date.isValid() && date.addDays(days) < today;
}

QString GetBatchDates(mv::Connection &conn, const QString &store, const QString &batch, const QString &material, const QString &position)
{
    QSqlQuery q = batchRows(conn, QStringLiteral("f_cwbm,f_scrq,f_bzq"), store, material, &position, &batch);
    if (!q.next())
        return QString();
    return q.value(1).toString() + QLatin1Char(',') + q.value(2).toString();
}
