/*
 * Turns typed grid cells into bill line values and back, with no widget involved. An edit goes
 * through ApplyCellEdit, which writes the formatted cell, lets StoreCellIntoLine read it back into
 * the line and derive the dependent fields, then shows those in other cells. The formatted cell
 * text is thus the source of the line's figures, and the rounding happens on that way. Sheet row r
 * and line r - 1 must stay in step, which InsertRow and DeleteRow see to. Unreadable texts and
 * zero divisors throw TBillLineStop, which ApplyCellEdit catches, keeping what was already stored.
 */
#include "fun_BillLines.h"

#include "fun_BillShare.h"
#include "fun_DecimalKind.h"
#include "fun_PublicUnit.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------
// TBillTextSheet

TBillTextSheet::TBillTextSheet(int cols, int rows) : m_cols(cols)
{
    SetRowCount(rows);
}

void TBillTextSheet::SetRowCount(int rows)
{
    // A negative count is treated as 0. Rows that remain keep their texts, since rows are only
    // added or dropped at the end.
    rows = qMax(0, rows);
    while (m_rows.size() > rows)
        m_rows.removeLast();
    while (m_rows.size() < rows)
        m_rows.append(QStringList(m_cols, QString()));
}

QString TBillTextSheet::Cell(int col, int row) const
{
    // Reading outside the sheet gives an empty text, which CellNumber takes as no number; writing
    // outside it is ignored in SetCell.
    if (row < 0 || row >= m_rows.size() || col < 0 || col >= m_cols)
        return QString();
    return m_rows[row][col];
}

void TBillTextSheet::SetCell(int col, int row, const QString &text)
{
    if (row >= 0 && row < m_rows.size() && col >= 0 && col < m_cols)
        m_rows[row][col] = text;
}

void TBillTextSheet::InsertRow(int row)
{
    // The position is clamped: inserting at 20 in a sheet of 7 rows appends the new row as the
    // last.
    m_rows.insert(qBound(0, row, int(m_rows.size())), QStringList(m_cols, QString()));
}

void TBillTextSheet::RemoveRow(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_rows.removeAt(row);
}

// ---------------------------------------------------------------------------------------------
// Rows

int GridRowsForLines(int lines, int baseRows)
{
    // 6 lines give 7 rows, title included; 7 lines give 8, so the grid then has no spare empty
    // row.
    return lines < baseRows ? baseRows : lines + 1;
}

int ScrollBarAllowance(int before, int after, int scrollBarWidth, int baseRows)
{
    // Only a crossing of the limit counts: with a limit of 7, going from 7 to 8 rows gives -width,
    // while 8 to 9 gives 0. This way repeated changes do not take the width twice.
    if (before <= baseRows && after > baseRows)
        return -scrollBarWidth;
    if (before > baseRows && after <= baseRows)
        return scrollBarWidth;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Numbers, units and signs

std::optional<double> CellNumber(const QString &text)
{
    return ReadTypedFigure(text);
}

int NextUnitIndex(int index, const QString &unit2, const QString &unit3)
{
    switch (index) {
    // A line may have unit 3 without unit 2; then Space alternates between 1 and 3. With neither
    // it returns 1, which CycleUnit reads as no change.
    case 1: return !unit2.isEmpty() ? 2 : (!unit3.isEmpty() ? 3 : 1);
    case 2: return !unit3.isEmpty() ? 3 : 1;
    case 3: return 1;
    default: return index;
    }
}

QString UnitOfIndex(const TBillLine &line, int index)
{
    switch (index) {
    case 1: return line.f_jldw1;
    case 2: return line.f_jldw2;
    case 3: return line.f_jldw3;
    default: return QString();
    }
}

int UnitIndexOf(const TBillLine &line, const QString &unit)
{
    // The first match wins, so when two units share a name the lower index is returned.
    if (unit == line.f_jldw1)
        return 1;
    if (unit == line.f_jldw2)
        return 2;
    if (unit == line.f_jldw3)
        return 3;
    return 0;
}

std::optional<double> StandardQuantityOf(const TBillLine &line, double quantity)
{
    // With f_dwxh 2 and f_dwbl2 12, a quantity of 3 becomes 36 standard units.
    switch (line.f_dwxh) {
    case 1: return quantity;
    case 2: return quantity * line.f_dwbl2;
    case 3: return quantity * line.f_dwbl3;
    default: return std::nullopt;
    }
}

TAmountSign ApplyAmountSign(double amount, const QString &quantityText, double quantity, bool negativePrice)
{
    TAmountSign r;
    r.quantityText = quantityText;
    r.quantity = quantity;
    // No price can be formed without a quantity, so the cells stay as they are and the division
    // below cannot meet a zero.
    if (quantity == 0)
        return r;
    // Amount -50 on quantity 5 becomes quantity -5 at price 10, which keeps the product at -50.
    // Without negativePrice nothing changes.
    if (amount < 0 && quantity > 0) {
        if (!negativePrice)
            return r;
        r.changed = true;
        r.price = -amount / quantity;
        // The minus is put before the text as shown, so the cell keeps its decimals; this relies
        // on the text having no sign, which quantity > 0 implies.
        r.quantityText = QLatin1Char('-') + quantityText.trimmed();
        r.quantity = -quantity;
        return r;
    }
    r.changed = true;
    // Amount 50 on quantity -5 turns the quantity to 5 at price 10. With equal signs only the
    // price moves: -50 on -5 also gives 10.
    if (amount > 0 && quantity < 0) {
        r.quantity = -quantity;
        r.quantityText = FormatDecimal(DecimalKind::Quantity, r.quantity);
    }
    r.price = amount / r.quantity;
    return r;
}

// ---------------------------------------------------------------------------------------------
// The in-store lines

namespace {

double number(const QString &text)
{
    const std::optional<double> v = CellNumber(text);
    // Throwing lets a rule be written as a straight run of steps; each step finished before the
    // bad text stays in effect.
    if (!v)
        throw TBillLineStop{};
    return *v;
}

double divide(double a, double b)
{
    if (b == 0)
        throw TBillLineStop{};
    return a / b;
}

} // namespace

TInStoreRecord *TInStoreLineRules::LineOfRow(int row) const
{
    // Row 1 is the first line, at index 0. Rows past the last line are ordinary empty grid rows,
    // so callers must expect nullptr.
    if (row < 1 || row > m_lines.GetCount())
        return nullptr;
    return m_lines.GetItem(row - 1);
}

TInStoreRecord &TInStoreLineRules::lineOf(int row) const
{
    TInStoreRecord *line = LineOfRow(row);
    if (!line)
        throw TBillLineStop{};
    return *line;
}

double TInStoreLineRules::value(int col, int row) const
{
    return number(m_sheet.Cell(col, row));
}

void TInStoreLineRules::StoreCellIntoLine(int row, int column)
{
    TInStoreRecord *line = LineOfRow(row);
    if (!line)
        return;
    TInStoreRecord &l = *line;
    switch (column) {
    case icQuantity: {
        // Read before anything is stored, so an unreadable cell leaves both quantities of the line
        // untouched. An unknown unit index keeps the old f_bzsl but still takes the new f_sl.
        const double v = value(column, row);
        if (const std::optional<double> standard = StandardQuantityOf(l, v))
            l.f_bzsl = *standard;
        l.f_sl = v;
        break;
    }
    // Only the price of the current entry mode is stored here; the other one is derived from the
    // amounts in the amount case.
    case icPrice: (TaxInclusive ? l.f_hsdj : l.f_dj) = value(column, row); break;
    case icAmount:
        if (!TaxInclusive) {
            // With amount 100, rate 13 and quantity 10: tax 13, amount with tax 113, price with
            // tax 11.3. A quantity of 0 leaves the old f_hsdj standing.
            l.f_je = value(column, row);
            l.f_sj = RoundTo(l.f_je * l.f_clsl / 100, DecimalKind::Amount);
            l.f_hsje = RoundTo(l.f_je + l.f_sj, DecimalKind::Amount);
            if (l.f_sl != 0)
                l.f_hsdj = RoundTo(l.f_hsje / l.f_sl, DecimalKind::TaxPrice);
        } else {
            l.f_hsje = value(column, row);
            // The way back from a taxed amount: 113 at rate 13 is 113 / 1.13 = 100, tax 13. The
            // tax is taken as the difference, so the two parts add up to the typed amount exactly
            // as rounded. A rate of -100 makes the divisor 0 and stops after f_hsje is stored.
            l.f_je = RoundTo(divide(l.f_hsje, l.f_clsl / 100 + 1), DecimalKind::Amount);
            l.f_sj = RoundTo(l.f_hsje - l.f_je, DecimalKind::Amount);
            if (l.f_sl != 0)
                l.f_dj = RoundTo(l.f_je / l.f_sl, DecimalKind::Price);
        }
        break;
    case icBatch: l.f_pc = m_sheet.Cell(column, row); break;
    case icTaxRate:
        l.f_clsl = value(column, row);
        // In both entry modes the amount without tax is the fixed base of a new rate; the tax and
        // the figures with tax follow it.
        l.f_sj = RoundTo(l.f_je * l.f_clsl / 100, DecimalKind::Amount);
        l.f_hsje = l.f_je + l.f_sj;
        if (l.f_sl != 0)
            l.f_hsdj = RoundTo(l.f_hsje / l.f_sl, DecimalKind::TaxPrice);
        break;
    case icTax:
        l.f_sj = value(column, row);
        // The rate becomes a whole percent while the tax stays as typed: 13.2 on 100 gives rate 13
        // and keeps 13.2. With f_je 0 this stops, the new tax already stored.
        l.f_clsl = RoundToPlaces(divide(l.f_sj, l.f_je) * 100, 0);
        l.f_hsje = l.f_je + l.f_sj;
        if (l.f_sl != 0)
            l.f_hsdj = RoundTo(l.f_hsje / l.f_sl, DecimalKind::TaxPrice);
        break;
    default: break;
    }
}

int TInStoreLineRules::ApplyCellEdit(int row, int column, const QString &editorText)
{
    const QString text = editorText.trimmed();
    const DecimalKind priceKind = TaxInclusive ? DecimalKind::TaxPrice : DecimalKind::Price;
    int totals = 0;
    // Every case formats its cell first and then stores from it, so the line holds the rounded
    // figure that the user sees. A row without a line ends in the same silent stop as a bad
    // number, through lineOf.
    try {
        switch (column) {
        case icUnit:
            // The unit index must already be changed, as CycleUnit does: storing the unchanged
            // quantity again recomputes f_bzsl for the new unit.
            if (!m_sheet.Cell(icQuantity, row).isEmpty())
                StoreCellIntoLine(row, icQuantity);
            StoreCellIntoLine(row, icPrice);
            break;
        case icBatch:
            setCell(icBatch, row, text);
            StoreCellIntoLine(row, icBatch);
            break;
        case icQuantity:
            setCell(icQuantity, row, FormatDecimal(DecimalKind::Quantity, number(text)));
            StoreCellIntoLine(row, icQuantity);
            // Without a price the amount cell is left alone, but the tax cell and the totals are
            // still brought up to date.
            if (!m_sheet.Cell(icPrice, row).isEmpty()) {
                setCell(icAmount, row, FormatDecimal(DecimalKind::Amount, value(icPrice, row) * value(icQuantity, row)));
                StoreCellIntoLine(row, icAmount);
            }
            setCell(icTax, row, FormatDecimal(DecimalKind::Amount, lineOf(row).f_sj));
            totals = tpAllTotals;
            break;
        case icPrice:
            setCell(icPrice, row, FormatDecimal(priceKind, number(text)));
            // The price reaches the line at once, also before the quantity is typed; the
            // amount follows once both are there.
            StoreCellIntoLine(row, icPrice);
            setCell(icAmount, row, FormatDecimal(DecimalKind::Amount, value(icPrice, row) * value(icQuantity, row)));
            StoreCellIntoLine(row, icAmount);
            setCell(icTax, row, FormatDecimal(DecimalKind::Amount, lineOf(row).f_sj));
            totals = tpAmount | tpTax | tpGrand;
            break;
        case icAmount: {
            const double amount = number(text);
            setCell(icAmount, row, FormatDecimal(DecimalKind::Amount, amount));
            // An empty quantity stops here: the amount cell is already formatted, but the line has
            // not taken it yet.
            const double quantity = value(icQuantity, row);
            const TAmountSign sign = ApplyAmountSign(amount, m_sheet.Cell(icQuantity, row), quantity, NegativePrice);
            if (sign.changed) {
                setCell(icQuantity, row, sign.quantityText);
                setCell(icPrice, row, FormatDecimal(priceKind, sign.price));
            }
            // The quantity goes first because storing the amount divides by f_sl; with the old
            // quantity the derived price would be wrong whenever ApplyAmountSign has turned the
            // sign.
            StoreCellIntoLine(row, icQuantity);
            StoreCellIntoLine(row, icAmount);
            StoreCellIntoLine(row, icPrice);
            setCell(icTax, row, FormatDecimal(DecimalKind::Amount, lineOf(row).f_sj));
            totals = tpAmount | tpTax | tpGrand;
            break;
        }
        case icTaxRate:
        case icTax: {
            // A rate is a plain number, kept as typed; a tax is an amount, rounded as amounts are.
            setCell(column, row, column == icTax ? FormatDecimal(DecimalKind::Amount, number(text)) : text);
            StoreCellIntoLine(row, column);
            const TInStoreRecord &l = lineOf(row);
            if (column == icTaxRate)
                setCell(icTax, row, FormatDecimal(DecimalKind::Amount, l.f_sj));
            else
                setCell(icTaxRate, row, FormatWithDecimals(l.f_clsl, 0));
            // With tax entry these cells show figures that include the tax, so they change with
            // it. Otherwise they show the price and amount without tax, which neither the rate nor
            // the tax touches.
            if (TaxInclusive) {
                setCell(icPrice, row, FormatDecimal(DecimalKind::TaxPrice, l.f_hsdj));
                setCell(icAmount, row, FormatDecimal(DecimalKind::Amount, l.f_hsje));
            }
            // The tax total follows the tax at once.
            totals = tpAmount | tpTax | tpGrand;
            break;
        }
        default: break;
        }
        // Price per standard unit: 60 a unit, with 2 units making 24 standard ones, is 60 / (24 /
        // 2) = 5. A quantity of 0 stops here, yet the totals flags set above are still returned.
        TInStoreRecord &l = lineOf(row);
        l.f_zhjj = RoundTo(divide(l.f_dj, divide(l.f_bzsl, l.f_sl)), DecimalKind::Price);
    } catch (const TBillLineStop &) {
    }
    return totals;
}

TBillTotals TInStoreLineRules::Totals() const
{
    double quantity = 0, amount = 0, tax = 0;
    // The cells are summed, not the lines, so what is on screen counts even where a line has not
    // taken it. Cells that are no number add nothing.
    for (int row = 1; row < m_sheet.RowCount(); ++row) {
        if (const auto v = CellNumber(m_sheet.Cell(icQuantity, row)))
            quantity += *v;
        if (const auto v = CellNumber(m_sheet.Cell(icAmount, row)))
            amount += *v;
        if (const auto v = CellNumber(m_sheet.Cell(icTax, row)))
            tax += *v;
    }
    TBillTotals t;
    t.quantity = FormatDecimal(DecimalKind::Quantity, quantity);
    t.amount = FormatDecimal(DecimalKind::Amount, amount);
    t.tax = FormatDecimal(DecimalKind::Amount, tax);
    const double grand = TaxInclusive ? t.amount.toDouble() : t.amount.toDouble() + t.tax.toDouble();
    t.grand = FormatDecimal(DecimalKind::Amount, grand);
    t.grandInWords = AmountToChineseUpper(t.grand.toDouble());
    return t;
}

bool TInStoreLineRules::CycleUnit(int row)
{
    TInStoreRecord *line = LineOfRow(row);
    if (!line)
        return false;
    const int next = NextUnitIndex(line->f_dwxh, line->f_jldw2, line->f_jldw3);
    if (next == line->f_dwxh)
        return false;
    // Only the unit changes here. The standard quantity and the price per standard unit still
    // belong to the old unit until ApplyCellEdit is called for icUnit.
    line->f_dwxh = next;
    line->f_jldw = UnitOfIndex(*line, next);
    setCell(icUnit, row, line->f_jldw);
    return true;
}

void TInStoreLineRules::ShowPriceCells(int row)
{
    const TInStoreRecord *l = LineOfRow(row);
    if (!l)
        return;
    // The cells must match the mode, because StoreCellIntoLine reads them as figures with or
    // without tax by the same flag.
    if (TaxInclusive) {
        setCell(icPrice, row, FormatDecimal(DecimalKind::TaxPrice, l->f_hsdj));
        setCell(icAmount, row, FormatDecimal(DecimalKind::Amount, l->f_hsje));
    } else {
        setCell(icPrice, row, FormatDecimal(DecimalKind::Price, l->f_dj));
        setCell(icAmount, row, FormatDecimal(DecimalKind::Amount, l->f_je));
    }
}

void TInStoreLineRules::SetTaxInclusive(bool on)
{
    const bool changed = TaxInclusive != on;
    TaxInclusive = on;
    // An unchanged mode leaves the cells alone, including a text not yet stored in its line.
    // Setting the public field directly skips the refresh below.
    if (!changed)
        return;
    for (int row = 1; row <= m_lines.GetCount(); ++row)
        ShowPriceCells(row);
}

void TInStoreLineRules::InsertRow(int row)
{
    if (row < 1 || row >= m_sheet.RowCount())
        return;
    // Counted before the insertion, since both later decisions depend on the old count. A row
    // below the last line gets no new line, only an empty grid row.
    const int linesBefore = m_lines.GetCount();
    m_sheet.InsertRow(row);
    if (row <= linesBefore)
        m_lines.Insert(row - 1);
    // Six lines fit the first seven rows; from the seventh line on the grid keeps the row.
    if (linesBefore < kBillGridRows - 1)
        m_sheet.SetRowCount(m_sheet.RowCount() - 1);
}

void TInStoreLineRules::DeleteRow(int row)
{
    if (row < 1 || row >= m_sheet.RowCount())
        return;
    const int linesBefore = m_lines.GetCount();
    const int rowsBefore = m_sheet.RowCount();
    m_sheet.RemoveRow(row);
    if (row <= linesBefore)
        m_lines.Delete(row - 1);
    // With 6 lines or fewer the removed row is replaced by an empty one at the end. With 8 lines
    // in 9 rows the grid goes to 8, which is what 7 lines need. The maximum below keeps the grid
    // from ending up too short for its lines.
    const int rows = linesBefore <= kBillGridRows - 1 ? rowsBefore : rowsBefore - 1;
    m_sheet.SetRowCount(qMax(rows, GridRowsForLines(m_lines.GetCount())));
}
