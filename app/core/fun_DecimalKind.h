// The kinds of numbers whose decimals the system parameters fix (quantity, price, price with
// tax, amount), and what a kind gives: its decimals, the mask a grid formats it with, the
// number as text and the number rounded to its decimals. Every caller names the kind.
//
// One rule rounds every figure, shown or stored: the value is taken as the user reads it,
// its fifteen significant digits (what a cell, a spreadsheet or a calculator shows of the
// double), and that decimal is rounded half away from zero at the wanted decimals. So 0.145,
// 1.005 and 2.675 typed round to 0.15, 1.01 and 2.68 although their doubles lie a hair below
// the half, and 0.075 + 0.15 gives 0.23. The text and the number come from the same digits,
// so what a cell shows and what is stored or summed never disagree; a figure that rounds to
// zero is 0, never -0 ("0.00", not "-0.00").
#pragma once

#include <QString>

#include <optional>

// None is a number of no configured kind: a whole number.
enum class DecimalKind { Quantity, Price, TaxPrice, Amount, None };

// The configured decimals of the kind (g_iQtyDecimals, g_iPriceDecimals,
// g_iTaxPriceDecimals, g_iAmountDecimals); 0 for None.
int DecimalsOf(DecimalKind kind);
// "0." and as many "0" as the kind's decimals.
QString DecimalMask(DecimalKind kind);
// The value with the kind's decimals (FormatWithDecimals).
QString FormatDecimal(DecimalKind kind, double value);
// The value rounded to the kind's decimals: the number the kind's text reads as. 0 for what
// is no number at all, and for the few doubles whose fifteen digits read beyond the largest
// double (their text is empty, as infinity's).
double RoundTo(double value, DecimalKind kind);
// The same at a number of decimals that belongs to no kind (0 or fewer: a whole number).
double RoundToPlaces(double value, int decimals);

// The value rounded to the decimals as above, counted in units of its last decimal (12.345 at
// two decimals gives 1235): false, *units untouched, where that is no number or more than
// eighteen digits.
bool RoundToUnits(double value, int decimals, long long *units);

// The value with the given decimals, mask "0." plus that many "0": at least one integer
// digit, no grouping, rounded as above. 0 or fewer decimals give a whole number. Empty when
// the value is no number.
QString FormatWithDecimals(double value, int decimals);

// A figure as the user typed it into a cell or a field: the text trimmed and read whole. Nothing
// for an empty text and for any text that is no figure ("1.2.3", "1-2", "12a", "1e5", ".", "-"): such
// a text is never taken as a part of it, nor as 0.
std::optional<double> ReadTypedFigure(const QString &text);
