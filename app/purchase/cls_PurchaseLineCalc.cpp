/*
 * Recalculates the dependent figures of a purchase line after one cell changes, fills a missing
 * price or amount before a save, and turns lines into row texts and totals. A routine takes the
 * new text from the editor and the other figures from the cells or the record, then writes the
 * rounded results back to both. Recalc and RecalcOrder choose the work by column, and a text that
 * cannot be read leaves the calculation as an exception that guarded turns into false. The price
 * routine takes the quantity from the record and not from its cell, so a changed quantity has to
 * pass through its own routine first.
 */
#include "cls_PurchaseLineCalc.h"

#include "fun_PublicUnit.h"

#include <functional>

QString PlainNumber(double value)
{
    // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads "0.3", and the g format
    // drops trailing zeros.
    return QString::number(value, 'g', 15);
}

namespace {

// A text that is no number ends the routine: what it set before stays.
struct NotANumber {};

// A blank text counts as 0 and only an unreadable one throws, so calls belong inside guarded,
// which is where the exception is caught.
double numberOf(const QString &text)
{
    if (text.trimmed().isEmpty())
        return 0;
    const std::optional<double> v = ReadTypedFigure(text);
    if (!v)
        throw NotANumber();
    return *v;
}

bool filled(const QString &cell)
{
    // This tests for text, not for value: a cell holding "0" is filled, which is why the routines
    // check for a zero quantity separately before they divide.
    return !cell.trimmed().isEmpty();
}

constexpr TDecimalKind Q = TDecimalKind::Quantity;
constexpr TDecimalKind P = TDecimalKind::Price;
constexpr TDecimalKind A = TDecimalKind::Amount;
constexpr TDecimalKind PT = TDecimalKind::TaxPrice;

// The cell shows the rounded value and the line keeps the number it reads as.
double show(QString &cell, TDecimalKind kind, double value)
{
    cell = FormatDecimal(kind, value);
    // Returning the rounded number lets later steps build on what the user sees: with two decimals
    // a price of 3.335 / 1.5 is kept as 2.22, and three of them make 6.66.
    return RoundTo(value, kind);
}

// Nothing is rolled back when the exception arrives, and the caller gets the same false as for a
// division by zero. Other exceptions pass through.
bool guarded(const std::function<bool()> &routine)
{
    try {
        return routine();
    } catch (const NotANumber &) {
        return false;
    }
}

} // namespace

TPurchaseLineCalc::TPurchaseLineCalc(int priceMode, bool negativePrice) : m_mode(priceMode), m_negativePrice(negativePrice) {}

void TPurchaseLineCalc::UpdateBaseQuantity(TInStoreRecord &line)
{
    // Has to run after f_sl changes, or f_bzsl keeps the old quantity or sign. With unit 2 and a
    // ratio of 12, a quantity of 5 gives 60; outside units 2 and 3 the quantity is taken over as
    // it is.
    switch (line.f_dwxh) {
    case 2: line.f_bzsl = RoundTo(line.f_sl * line.f_dwbl2, Q); break;
    case 3: line.f_bzsl = RoundTo(line.f_sl * line.f_dwbl3, Q); break;
    default: line.f_bzsl = line.f_sl; break;
    }
}

void TPurchaseLineCalc::PriceCells(const TInStoreRecord &line, TLineCells &cells) const
{
    // One pair of cells serves both modes, so the mode decides which fields they stand for. The
    // other cells are left alone.
    if (m_mode == 0) {
        cells.price = FormatDecimal(P, line.f_dj);
        cells.amount = FormatDecimal(A, line.f_je);
    } else {
        cells.price = FormatDecimal(PT, line.f_hsdj);
        cells.amount = FormatDecimal(A, line.f_hsje);
    }
}

bool TPurchaseLineCalc::Recalc(int column, const QString &editor, TInStoreRecord &line, TLineCells &cells, bool amountGiven) const
{
    // Stops before any field is set, so a line is not recalculated while only the sign of a
    // negative number has been typed.
    if (editor.trimmed() == QLatin1String("-"))
        return false;
    switch (column) {
    case ivcQuantity: return RecalcAfterQuantity(editor, line, cells, amountGiven);
    case ivcPrice: return RecalcAfterPrice(editor, line, cells);
    case ivcAmount: return RecalcAfterAmount(editor, line, cells);
    case ivcRate: return RecalcAfterTaxRate(editor, line, cells);
    case ivcTax: return RecalcAfterTax(editor, line, cells);
    default: return false;
    }
}

// Sets the quantity and base quantity first, then takes either price or amount as given and
// derives the other, the tax and the figures of the other price mode. When both cells are blank,
// only the quantity and the rate are stored and the result is true.
bool TPurchaseLineCalc::RecalcAfterQuantity(const QString &editor, TInStoreRecord &line, TLineCells &cells, bool amountGiven) const
{
    return guarded([&] {
        // An emptied quantity stays blank on screen instead of showing a zero, while the record
        // calculates on with 0.
        if (!filled(editor)) {
            cells.quantity.clear();
            line.f_sl = 0;
        } else {
            line.f_sl = show(cells.quantity, Q, numberOf(editor));
        }
        UpdateBaseQuantity(line);
        const double r = numberOf(cells.rate);
        line.f_clsl = r;
        const double q = line.f_sl;
        // The figure the user gave of price and amount stays; the other follows the quantity.
        // Working the price out again from the amount just made from it would change a typed
        // price by the amount's rounding (and a typed amount by the price's).
        const bool fromAmount = filled(cells.amount) && (amountGiven || !filled(cells.price));
        if (!fromAmount && filled(cells.price)) {
            // Example without tax, at two decimals: quantity 3, price 3.33 and rate 17 give amount
            // 9.99, tax 1.70, total 11.69 and a price with tax of 3.90.
            if (m_mode == 0) {
                line.f_dj = numberOf(cells.price);
                line.f_je = show(cells.amount, A, q * line.f_dj);
                line.f_sj = show(cells.tax, A, line.f_je * r / 100);
                if (q != 0)
                    line.f_hsdj = RoundTo((line.f_je + line.f_sj) / q, PT);
                line.f_hsje = RoundTo(line.f_je + line.f_sj, A);
            } else {
                line.f_hsdj = numberOf(cells.price);
                line.f_hsje = show(cells.amount, A, q * line.f_hsdj);
                // The total is fixed here and the tax is the remainder, so net and tax add up to
                // it. At two decimals a total of 0.03 at 17 percent gives net 0.03 and tax 0.00;
                // taking the tax from the rate would give 0.01 and a sum of 0.04.
                line.f_je = RoundTo(line.f_hsje / (r / 100 + 1), A);
                if (q == 0)
                    return false;
                line.f_dj = RoundTo(line.f_je / q, P);
                line.f_sj = show(cells.tax, A, line.f_hsje - line.f_je);
            }
        } else if (fromAmount) {
            if (m_mode == 0) {
                line.f_je = numberOf(cells.amount);
                // With no quantity to divide by, the price keeps its old value. Otherwise the
                // amount stays as given even when the rounded price does not multiply back to it:
                // 10 over 3 shows 3.33 and remains 10.
                if (q != 0) {
                    line.f_dj = RoundTo(line.f_je / q, P);
                    cells.price = FormatDecimal(P, line.f_dj);
                }
                line.f_sj = show(cells.tax, A, line.f_je * r / 100);
                line.f_hsje = RoundTo(line.f_je + line.f_sj, A);
                if (q != 0)
                    line.f_hsdj = RoundTo(line.f_hsje / q, PT);
            } else {
                line.f_hsje = numberOf(cells.amount);
                if (q != 0) {
                    line.f_hsdj = RoundTo(line.f_hsje / q, PT);
                    cells.price = FormatDecimal(PT, line.f_hsdj);
                }
                line.f_je = RoundTo(line.f_hsje / (r / 100 + 1), A);
                line.f_sj = show(cells.tax, A, line.f_hsje - line.f_je);
                // The amounts and the tax are already set at this point; only the price without
                // tax cannot be worked out and keeps its earlier value.
                if (q == 0)
                    return false;
                line.f_dj = RoundTo(line.f_je / q, P);
            }
        }
        return true;
    });
}

// Stores the price and, when the quantity cell is filled, overwrites the amount with quantity
// times price, even one the user typed. The cell only decides whether to calculate; the number
// itself comes from f_sl. With a blank quantity the routine ends after the price and returns true.
bool TPurchaseLineCalc::RecalcAfterPrice(const QString &editor, TInStoreRecord &line, TLineCells &cells) const
{
    return guarded([&] {
        const double r = numberOf(cells.rate);
        line.f_clsl = r;
        const double q = line.f_sl;
        if (m_mode == 0) {
            if (!filled(editor)) {
                cells.price.clear();
                line.f_dj = 0;
            } else {
                line.f_dj = show(cells.price, P, numberOf(editor));
            }
            // A price that was just cleared counts as 0 here, so amount and tax become zero along
            // with it.
            if (filled(cells.quantity)) {
                line.f_je = show(cells.amount, A, q * line.f_dj);
                line.f_sj = show(cells.tax, A, line.f_je * r / 100);
                line.f_hsje = RoundTo(line.f_je + line.f_sj, A);
                if (q == 0)
                    return false;
                line.f_hsdj = RoundTo(line.f_hsje / q, PT);
            }
        } else {
            if (!filled(editor)) {
                cells.price.clear();
                line.f_hsdj = 0;
            } else {
                line.f_hsdj = show(cells.price, PT, numberOf(editor));
            }
            if (filled(cells.quantity)) {
                line.f_hsje = show(cells.amount, A, q * line.f_hsdj);
                line.f_je = RoundTo(line.f_hsje / (r / 100 + 1), A);
                line.f_sj = show(cells.tax, A, line.f_hsje - line.f_je);
                if (q == 0)
                    return false;
                line.f_dj = RoundTo(line.f_je / q, P);
            }
        }
        return true;
    });
}

// Splits the amount into net, tax and total first, which needs no quantity, and then divides by
// the quantity for both prices. An emptied editor reads as 0 and the cell then shows a formatted
// zero, unlike the price and quantity cells, which stay blank.
bool TPurchaseLineCalc::RecalcAfterAmount(const QString &editor, TInStoreRecord &line, TLineCells &cells) const
{
    return guarded([&] {
        const double r = numberOf(cells.rate);
        line.f_clsl = r;
        if (m_mode == 0) {
            line.f_je = show(cells.amount, A, numberOf(editor));
            line.f_sj = show(cells.tax, A, r / 100 * line.f_je);
            line.f_hsje = RoundTo(line.f_je + line.f_sj, A);
        } else {
            line.f_hsje = show(cells.amount, A, numberOf(editor));
            line.f_je = RoundTo(line.f_hsje / (r / 100 + 1), A);
            line.f_sj = show(cells.tax, A, line.f_hsje - line.f_je);
        }
        if (!filled(cells.quantity))
            return true;
        if (line.f_sl == 0)
            return false;
        // A negative amount over a positive quantity: the price stays positive and the
        // quantity, with its base quantity, takes the sign.
        const auto flipQuantity = [&] {
            line.f_sl = -line.f_sl;
            UpdateBaseQuantity(line);
            cells.quantity = FormatDecimal(Q, line.f_sl);
        };
        if (m_mode == 0) {
            line.f_dj = RoundTo(line.f_je / line.f_sl, P);
            if (line.f_dj >= 0) {
                cells.price = FormatDecimal(P, line.f_dj);
                line.f_hsdj = RoundTo(line.f_hsje / line.f_sl, PT);
            } else if (m_negativePrice) {
                // The flip comes before the division for f_hsdj, so both operands are negative and
                // the price comes out positive. Amount -20 over quantity 4 at 17 percent gives
                // price 5, quantity -4, and -23.40 / -4 = 5.85 with tax.
                line.f_dj = -line.f_dj;
                flipQuantity();
                cells.price = FormatDecimal(P, line.f_dj);
                line.f_hsdj = RoundTo(line.f_hsje / line.f_sl, PT);
            }
        } else {
            line.f_hsdj = RoundTo(line.f_hsje / line.f_sl, PT);
            if (line.f_hsdj < 0) {
                line.f_hsdj = -line.f_hsdj;
                flipQuantity();
            }
            cells.price = FormatDecimal(PT, line.f_hsdj);
            // Divides by f_sl after a possible flip, so this price gets the same sign as the one
            // with tax.
            line.f_dj = RoundTo(line.f_je / line.f_sl, P);
        }
        return true;
    });
}

bool TPurchaseLineCalc::RecalcAfterTaxRate(const QString &editor, TInStoreRecord &line, TLineCells &cells) const
{
    return guarded([&] {
        line.f_clsl = numberOf(editor);
        // The cell is rewritten from the number, so "17.0" becomes "17" and an emptied rate
        // becomes "0".
        cells.rate = PlainNumber(line.f_clsl);
        const double r = line.f_clsl;
        if (!filled(cells.amount))
            return true;
        // Amounts and prices keep their own decimals here too.
        if (m_mode == 0) {
            // The figure typed in the price mode stays and the others move. Going from 17 to 13
            // percent, a net 100 gets tax 13 and total 113, while in the other mode a total of 117
            // is split again into 103.54 and 13.46.
            line.f_sj = show(cells.tax, A, r / 100 * line.f_je);
            line.f_hsje = RoundTo(line.f_je + line.f_sj, A);
            if (filled(cells.quantity)) {
                const double q = numberOf(cells.quantity);
                if (q == 0)
                    return false;
                line.f_hsdj = RoundTo(line.f_hsje / q, PT);
            }
        } else {
            cells.amount = FormatDecimal(A, line.f_hsje);
            line.f_je = RoundTo(line.f_hsje / (r / 100 + 1), A);
            if (filled(cells.quantity)) {
                const double q = numberOf(cells.quantity);
                if (q == 0)
                    return false;
                line.f_dj = RoundTo(line.f_je / q, P);
            }
            line.f_sj = show(cells.tax, A, line.f_hsje - line.f_je);
        }
        return true;
    });
}

bool TPurchaseLineCalc::RecalcAfterTax(const QString &editor, TInStoreRecord &line, TLineCells &cells) const
{
    return guarded([&] {
        // Without a rate and an amount there is nothing to relate the tax to: the typed tax is not
        // stored and the rate cell is emptied.
        if (!filled(cells.rate) || !filled(cells.amount)) {
            cells.rate.clear();
            return true;
        }
        line.f_sj = show(cells.tax, A, numberOf(editor));
        if (line.f_je != 0) {
            // Works the rate back from the tax as a whole percent: tax 16.90 on 100 shows "17".
            // Reading f_clsl from the cell keeps the record equal to the display. A zero net
            // amount skips this and leaves the rate as it was.
            cells.rate = FormatWithDecimals(line.f_sj / line.f_je * 100, 0);
            line.f_clsl = numberOf(cells.rate);
        }
        return true;
    });
}

bool TPurchaseLineCalc::RecalcOrder(int column, const QString &editor, TInStoreRecord &line, TLineCells &cells, bool amountGiven) const
{
    if (editor.trimmed() == QLatin1String("-"))
        return false;
    return guarded([&] {
        // Read before the switch, so an unreadable text returns false with the line untouched,
        // whichever column changed.
        const double value = numberOf(editor);
        switch (column) {
        case ivcQuantity:
            if (filled(editor)) {
                line.f_sl = show(cells.quantity, Q, value);
            } else {
                cells.quantity.clear();
                line.f_sl = 0;
            }
            UpdateBaseQuantity(line);
            // The price stays what it was: a quantity cleared and typed again is priced as
            // before, not by the amount its emptiness left behind. An amount the user gave
            // stays instead, and the price follows it.
            if (filled(cells.price) && !(amountGiven && filled(cells.amount))) {
                line.f_je = show(cells.amount, A, numberOf(cells.price) * line.f_sl);
            } else if (filled(cells.amount)) {
                // Reached when the price is blank or the user gave the amount. A zero quantity
                // empties the price but keeps the amount, so amount 100 gets its price of 25 as
                // soon as a quantity of 4 is typed.
                if (line.f_sl != 0) {
                    line.f_dj = show(cells.price, P, numberOf(cells.amount) / line.f_sl);
                } else {
                    cells.price.clear();
                    line.f_dj = 0;
                }
            }
            return true;
        case ivcPrice:
            // Clearing the price leaves the amount standing, and the next change of quantity then
            // works the price out from it.
            if (!filled(editor)) {
                cells.price.clear();
                line.f_dj = 0;
                return true;
            }
            line.f_dj = show(cells.price, P, value);
            if (filled(cells.quantity))
                line.f_je = show(cells.amount, A, numberOf(cells.quantity) * line.f_dj);
            return true;
        case ivcAmount:
            if (!filled(editor)) {
                cells.amount.clear();
                line.f_je = 0;
                return true;
            }
            line.f_je = show(cells.amount, A, value);
            if (filled(cells.quantity)) {
                const double q = numberOf(cells.quantity);
                if (q == 0)
                    return false;
                line.f_dj = show(cells.price, P, line.f_je / q);
                // The sign moves from the price to the quantity: amount -20 over 4 first gives -5,
                // then price 5 and quantity -4. The base quantity has to be renewed with it.
                if (line.f_dj < 0) {
                    line.f_dj = -line.f_dj;
                    line.f_sl = -q;
                    UpdateBaseQuantity(line);
                    cells.price = PlainNumber(line.f_dj);
                    cells.quantity = PlainNumber(line.f_sl);
                }
            }
            return true;
        default: return false;
        }
    });
}

void TPurchaseLineCalc::withTaxFromTotal(TInStoreRecord &line, TLineCells &cells, double rate) const
{
    // Needs f_hsje and f_sl to be set beforehand. The net amount comes first because both the
    // price and the tax are derived from it.
    line.f_je = RoundTo(line.f_hsje / (rate / 100 + 1), A);
    line.f_dj = line.f_sl == 0 ? 0 : RoundTo(line.f_je / line.f_sl, P);
    line.f_sj = show(cells.tax, A, line.f_hsje - line.f_je);
}

// Stops at the first failed check, so the order decides which column the user is sent to, and
// message is written only then. The figures are read with value_or(0) because no guarded surrounds
// this code; an unreadable quantity is therefore reported as 0. When price and amount are both
// filled, neither is recalculated.
int TPurchaseLineCalc::CheckAndFill(const QString &name, const QString &unit, TInStoreRecord &line, TLineCells &cells,
                                    QString *message) const
{
    const auto fail = [message](int column, const char *text) {
        *message = QString::fromUtf8(text);
        return column;
    };
    if (name.trimmed().isEmpty())
        return fail(ivcName, "材料名称不能为空");
    if (unit.trimmed().isEmpty())
        return fail(ivcUnit, "计量单位不能为空");
    if (!filled(cells.quantity))
        return fail(ivcQuantity, "数量不能为空");
    const double q = ReadTypedFigure(cells.quantity).value_or(0);
    if (q == 0)
        return fail(ivcQuantity, "数量不能为0");
    if (!filled(cells.price) && !filled(cells.amount))
        return fail(ivcPrice, "单价不能为空");
    const double rate = ReadTypedFigure(cells.rate).value_or(0);
    if (!filled(cells.price)) {
        const double amount = ReadTypedFigure(cells.amount).value_or(0);
        if (m_mode == 0) {
            line.f_dj = show(cells.price, P, amount / q);
        } else {
            // Example: total 117, quantity 2 and rate 17 give a price with tax of 58.50, then net
            // 100, price 50 and tax 17.
            line.f_hsje = amount;
            line.f_hsdj = show(cells.price, PT, amount / q);
            withTaxFromTotal(line, cells, rate);
        }
    } else if (!filled(cells.amount)) {
        const double price = ReadTypedFigure(cells.price).value_or(0);
        if (m_mode == 0) {
            line.f_je = show(cells.amount, A, price * q);
        } else {
            line.f_hsdj = price;
            line.f_hsje = show(cells.amount, A, price * q);
            withTaxFromTotal(line, cells, rate);
        }
    }
    return -1;
}

void SetOrderTaxFields(TInStoreRecord &line)
{
    // Expects f_je, f_clsl and f_sl to be set already. Amount 200 at 17 percent over quantity 4
    // gives tax 34, total 234 and a price with tax of 58.50; a zero quantity gives price 0.
    line.f_sj = RoundTo(line.f_je * line.f_clsl / 100, A);
    line.f_hsje = RoundTo((1 + line.f_clsl / 100) * line.f_je, A);
    line.f_hsdj = line.f_sl == 0 ? 0 : RoundTo(line.f_hsje / line.f_sl, PT);
}

QStringList OrderRowTexts(const TInStoreRecord &l)
{
    // One nonzero figure is enough to show both, so a line with a price and a zero amount shows
    // that zero.
    const bool priced = l.f_dj != 0 || l.f_je != 0;
    return {l.f_clmc,
            l.f_ggxh,
            l.f_jldw,
            FormatDecimal(Q, l.f_sl),
            priced ? FormatDecimal(P, l.f_dj) : QString(),
            priced ? FormatDecimal(A, l.f_je) : QString()};
}

QStringList InvoiceRowTexts(const TInStoreRecord &l, const TPurchaseLineCalc &calc, bool wholeRate)
{
    TLineCells cells;
    calc.PriceCells(l, cells);
    // The order of the texts has to match TInvoiceColumn, from the name at 0 to the tax at 7.
    return {l.f_clmc,
            l.f_ggxh,
            l.f_jldw,
            FormatDecimal(Q, l.f_sl),
            cells.price,
            cells.amount,
            wholeRate ? FormatDecimal(TDecimalKind::None, l.f_clsl) : PlainNumber(l.f_clsl),
            FormatDecimal(A, l.f_sj)};
}

TInvoiceTotals InvoiceTotalsOf(const QList<TLineCells> &rows, int priceMode)
{
    double quantity = 0, amount = 0, tax = 0;
    for (const TLineCells &r : rows) {
        if (filled(r.amount))
            amount += r.amount.trimmed().toDouble();
        if (filled(r.tax))
            tax += r.tax.trimmed().toDouble();
        if (filled(r.quantity))
            quantity += r.quantity.trimmed().toDouble();
    }
    TInvoiceTotals t;
    t.quantity = FormatDecimal(Q, quantity);
    t.amount = FormatDecimal(A, amount);
    t.tax = FormatDecimal(A, tax);
    // With tax included, the amounts already contain it and adding it would count it twice: 117
    // stays 117, while 100 and 17 are added in mode 0. Rounding comes first so that the figure and
    // its Chinese wording are made from the same number.
    const double total = RoundTo(priceMode != 0 ? amount : amount + tax, A);
    t.total = FormatDecimal(A, total);
    t.upper = AmountToChineseUpper(total);
    return t;
}
