// The arithmetic of bill lines that take their value from the stock of a store room:
// out-store (requisition) lines, move lines (from the source store room) and
// profit-and-loss lines. The entry windows move cell texts in and out; every rule of a
// cell lives here, so the three windows price, sign and check their lines alike.
//
// A line is costed from the stock it leaves: the average unit cost on hand (per batch with
// batch accounting), the material's last price when that cost is 0, and the rest of the
// amount when the line takes the rest of the quantity that the bill's other lines leave, so
// that lines which together take a whole stock take its whole value. Prices and amounts are
// per the line's own unit (unit 2 or 3 costs the ratio times the standard unit's cost). Under
// cost with tax (CBHS) the cells show prices and amounts with tax and the line stores them
// without. Profit-and-loss cells show the figures as the direction reads them (a loss of 2
// shows 2); the direction gives the line its sign.
#pragma once

#include "cls_BillRecords.h"
#include "TextCase.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace mv {
class Connection;
enum class DbKind;
} // namespace mv

struct ToutStoreRecord;
struct TmoveStoreRecord;
struct TsyStoreRecord;

enum TStockLineCalcKind { slOutStore, slMove, slProfitLoss };

// Stock of one material (and batch) in one store room: quantity in standard units (rounded
// to the quantity decimals), amount (amount decimals) and the unit cost per standard unit.
struct TStockFigures {
    double quantity = 0;
    double amount = 0;
    double unitCost = 0;
};

// The fields of one line that the rules touch, whichever kind the line is.
struct TStockLineRef {
    TBillLine *line = nullptr;
    double *amount = nullptr;     // f_cb of an out-store line, f_je of the others (signed for profit and loss)
    double *onHand = nullptr;     // f_kcsl: standard quantity on hand when the quantity was entered
    QString *direction = nullptr; // profit and loss only: "溢余" or "损耗"
    QString *priceKept = nullptr; // out-store only: ToutStoreRecord::priceKeptFor
    QString *position = nullptr;  // the line's store position (out-store, profit and loss)
};
// What a price kept on a line was given for: its material, batch and unit. Another material,
// batch or unit is costed afresh (a price per another unit or of another stock is not the
// user's for this one).
QString KeptPriceKey(const TBillLine &line);
TStockLineRef StockLineRef(ToutStoreRecord &line);
TStockLineRef StockLineRef(TmoveStoreRecord &line);
TStockLineRef StockLineRef(TsyStoreRecord &line);
// Every line of a bill, in order, as the calculator takes them (TStockLineCalc::BillLines).
template <class TRecord>
QList<TStockLineRef> StockLineRefs(TBillRecords<TRecord> &lines)
{
    QList<TStockLineRef> refs;
    for (int i = 0; i < lines.GetCount(); ++i)
        refs << StockLineRef(*lines.GetItem(i));
    return refs;
}

// The three cells of a line that the rules write, as the grid shows them.
struct TStockLineCells {
    QString quantity;
    QString price;
    QString amount;
};

// Standard units in one unit of the line (1 for unit 1).
double UnitRatio(const TBillLine &line);
// Space in the unit cell: unit 1 -> 2 (or 3 when 2 has no name), 2 -> 3 (or 1), 3 -> 1; the
// line's f_jldw follows. False when the material has no other unit.
bool NextLineUnit(TBillLine &line);

// Tax, amount with tax and unit price with tax of a line from its amount (profit and loss:
// as magnitudes); a line of quantity 0 takes its price with tax from its price.
void DeriveStockLineTax(TStockLineCalcKind kind, const TStockLineRef &l);
// The cells a line shows: its quantity, and price and amount with tax under cost with tax;
// profit-and-loss lines as their direction reads them: the quantity as a magnitude, the amount
// negated for a loss (a loss of a stock costed below zero shows a negative amount).
TStockLineCells StockLineCells(TStockLineCalcKind kind, const TStockLineRef &l);

class TStockLineCalc {
public:
    // conn: the connection the stock figures are read from; it outlives the calculator.
    TStockLineCalc(TStockLineCalcKind kind, mv::Connection &conn);

    TStockLineCalcKind Kind;
    QString Store;    // the store room the stock is in (a move's source)
    QString BillDate; // "YYYYMMDD", for the cost as of the bill date
    QString BillNumber;
    // What a stored bill opened for change took from its store rooms, by
    // StockCreditKey of store room, material and batch; empty for a new bill. A line is
    // credited only what was stored under its own store room, material and batch: its checks
    // count the quantity back, and its cost is that of the stock before the bill took it.
    struct TCredit {
        double quantity = 0;
        double amount = 0;
    };
    QHash<QString, TCredit> StoredCredit;
    // The case of the database the stored bill was read from: its keys compare as it does.
    mv::TextCase StoredCreditCase = mv::TextCase::ofFile();
    // Reads the credit of the stored bill of the current period (suffix "_clck", "_clyk" or
    // "_clsy").
    void CreditStoredBill(mv::Connection &conn, const QString &suffix, const QString &number);
    // Where stock figures come from: the current period's totals unless replaced.
    std::function<TStockFigures(const QString &store, const QString &material, const QString &batch)> Source;
    // With store positions in use (CWGL) a line takes from a position: the bill's one (a move's
    // source position) where set, else the line's own. Its quantity there comes from
    // PositionSource (the current period's totals unless replaced); the cost, and so the value,
    // stay the store room's.
    std::optional<QString> Position;
    std::function<double(const QString &store, const QString &position, const QString &material, const QString &batch)> PositionSource;
    // What the stored bill took at each position (StockPositionKey), read with its credit.
    QHash<QString, double> StoredPositionCredit;
    // The quantity the line's checks and hint count: what its position holds with positions in
    // use, else what the store room holds; and what the stored bill took there.
    double OnHandQuantity(const TStockLineRef &l) const;
    double QuantityCredit(const TStockLineRef &l) const;
    // The lines of the bill as the window holds them, the line being costed among them or not.
    // A line is costed from what the others leave of its stock, so that the lines that together
    // take a stock's whole quantity take its whole value, whichever of them is typed last and
    // in whatever unit. The stock bill windows hand theirs in; without them a line is costed
    // alone.
    std::function<QList<TStockLineRef>()> BillLines;
    // What the bill's lines other than line take of the stock of its material (and, with batch
    // accounting, batch) in Store, as StockTaken counts them.
    TCredit TakenBesides(const TBillLine &line) const;
    // What a line takes of its stock: an out-store or move line its standard quantity and
    // value; a profit-and-loss line the negation of what it stores, so a loss takes and a
    // surplus gives (takes less than nothing).
    TCredit StockTaken(const TStockLineRef &l) const;

    // The cell rules. Each returns false when a text is no number (typing "-" or "." on the
    // way to a number): the rule stops there and keeps what it wrote.
    // Quantity typed: proposes the price from stock, stores quantity and price, and the
    // amount (the whole amount left for the whole quantity left; an out-store line whose cost,
    // rounded, would leave the rest of the stock with a value of the other sign takes the
    // value left instead). Where out-store prices may be typed (XGCKDJ), a price the user gave
    // the line (a price or an amount typed, or the price stored with a called-up bill, for the
    // same material, batch and unit) stays, and the amount follows it as a typed price's does.
    bool ApplyQuantity(const TStockLineRef &l, TStockLineCells &cells, const QString &text);
    // Price typed: stored as typed (at the price decimals), the amount price times quantity.
    // Only the price the stock left is worth brings that whole value along on a line taking
    // the whole of it; any other price stands (ValueRefusal judges it). The price is the
    // line's own from then on (priceKept).
    bool ApplyPrice(const TStockLineRef &l, TStockLineCells &cells, const QString &text);
    // Amount typed: stored as typed; a negative amount on a positive quantity makes, with
    // negative prices treated (FDJCL), a negative out-store quantity at a positive price; a
    // positive amount on a negative quantity makes the quantity positive; the price follows.
    bool ApplyAmount(const TStockLineRef &l, TStockLineCells &cells, const QString &text);
    // After Space changed the unit: the line is costed again in its new unit.
    bool ApplyUnit(const TStockLineRef &l, TStockLineCells &cells);
    // Profit and loss, Space in the direction cell: surplus <-> loss, the signs follow and the
    // line is costed again as its quantity is (a loss may take what the others leave; a
    // surplus gives at the cost on hand).
    void ToggleDirection(const TStockLineRef &l, TStockLineCells &cells);

    // The quantity cell's hint: on hand in the line's unit and the standard quantity.
    QString StockHint(const TStockLineRef &l) const;
    // Enter in the quantity cell (out-store, move): false when the standard quantity exceeds
    // what is on hand plus the line's credit; always true while negative stock is allowed.
    bool EnterCheckPasses(const TStockLineRef &l) const;
    // The message of a refused Enter.
    QString EnterRefusal() const;
    // Before saving an out-store bill: the first line whose material and batch, summed over
    // all lines, need more than the stock on hand (read afresh) plus the credit; -1 when
    // none, or while negative stock is allowed.
    int FirstLineBeyondStock(const QList<TStockLineRef> &lines) const;
    // What the line is credited in change mode.
    TCredit Credit(const TBillLine &line) const;
    // An out-store line never leaves the stock of its material (and batch) in Store unsound:
    // what the bill's other lines (BillLines) and the line take together from the stock (with
    // the credit of a bill opened for change) against it, as StockValueRefusal judges and words
    // it; none when it may.
    std::optional<QString> ValueRefusal(const TStockLineRef &l) const;

    // The stock of the line's material and batch in Store as the totals hold it, and as the
    // line may take it (with the credit of a bill opened for change).
    TStockFigures OnHand(const TBillLine &line) const;
    TStockFigures Figures(const TBillLine &line) const;

private:
    TStockFigures withCredit(TStockFigures raw, const TBillLine &line) const;
    double taxFactor(const TBillLine &line) const;
    // The line takes the whole quantity of f: what it takes (StockTaken) is all of it. A surplus
    // gives stock and never takes it.
    bool takesWholeStock(const TStockLineRef &l, const TStockFigures &f) const;
    // The stock as the line may take it (f, from Figures) less what the bill's other lines take.
    TStockFigures left(const TBillLine &line, TStockFigures f) const;
    // The key of the stock a line takes from, comparing as the database does.
    QString stockKey(const TBillLine &line) const;
    // The position a line takes from, and the key of its stock there.
    QString positionOf(const TStockLineRef &l) const;
    QString positionKey(const TStockLineRef &l) const;
    // The price a line is costed at from f: the cost on hand (the last price where it is 0) in
    // the line's unit, with tax under cost with tax, at the price decimals.
    double proposedPrice(const TBillLine &line, const TStockFigures &f) const;
    void storeQuantity(const TStockLineRef &l, double quantity) const;
    void storePrice(const TStockLineRef &l, double price) const;
    // Stores the amount from the cell, or with mayTakeWhole the whole of f where the line takes
    // all of it; true when the whole stock was taken.
    bool storeAmount(const TStockLineRef &l, double cellAmount, const TStockFigures &f, bool mayTakeWhole) const;
    bool isLoss(const TStockLineRef &l) const;
    // A profit-and-loss line that adds to the stock.
    bool isSurplus(const TStockLineRef &l) const;
    // The price typed (cell text, as shown) made the line's: amount and whole stock as
    // ApplyPrice says.
    void applyPrice(const TStockLineRef &l, TStockLineCells &cells, double price);
    // Whether the line's price is the user's and stays with a new quantity.
    bool priceKept(const TStockLineRef &l) const;

    mv::Connection &m_conn;
};

// The operator may issue negative out-store quantities (f_ck "1" in the operator archive).
bool OperatorMayIssueNegative(mv::Connection &conn, const QString &operatorCode);
// Message refusing a negative quantity to an operator without that right.
QString NegativeIssueRefusal();
// The question before saving a line of negative cost.
QString NegativeCostQuestion(const QString &materialName);
// A line costed below zero: its unit price below zero or, but for profit and loss (whose
// amount takes its sign from the direction), its amount (a requisition's return at a price
// too). A stock bill with such a line is saved only once the user was asked
// NegativeCostQuestion of each such line and answered Yes (TBillEditState::negativeCostAnswered).
bool CostedBelowZero(TStockLineCalcKind kind, const TStockLineRef &l);
// The refusal of a save given such a line without that answer ("…的成本是负值，未确认不能保存！");
// none otherwise.
std::optional<QString> UnansweredNegativeCost(const TBillRecords<ToutStoreRecord> &lines, bool answered);
std::optional<QString> UnansweredNegativeCost(const TBillRecords<TmoveStoreRecord> &lines, bool answered);
std::optional<QString> UnansweredNegativeCost(const TBillRecords<TsyStoreRecord> &lines, bool answered);
// A move line of negative quantity would take stock from its target unchecked.
QString NegativeMoveRefusal(const QString &materialName);
// Before saving an out-store bill with too little stock.
QString NegativeStockRefusal();

// Batches of a material in a store room (and position when given) from the period batch
// totals, non-empty ones in the table's order, duplicates (other positions) included.
QStringList GetStoreBatches(mv::Connection &conn, const QString &store, const QString &material, const QString &position, bool byPosition);
// The batch is past its production date plus shelf life at today; false without a date or
// shelf life.
bool IsBatchExpired(mv::Connection &conn, const QString &store, const QString &material, const QString &position, const QString &batch,
                    const QDate &today);
// "f_scrq,f_bzq" of the batch; empty when the batch has no row.
QString GetBatchDates(mv::Connection &conn, const QString &store, const QString &batch, const QString &material, const QString &position);
