// The kinds of numbers whose decimals the system parameters fix (quantity, price, price with
// tax, amount), and what a kind gives: its decimals, the mask a grid formats it with, the
// number as text and the number rounded to its decimals. Every caller names the kind; the
// text and the rounded number come from the same digits, so what a cell shows and what is
// stored or summed never disagree.
#pragma once

#include <QString>

// None is a number of no configured kind: a whole number.
enum class DecimalKind { Quantity, Price, TaxPrice, Amount, None };

// The configured decimals of the kind (g_iQtyDecimals, g_iPriceDecimals,
// g_iTaxPriceDecimals, g_iAmountDecimals); 0 for None.
int DecimalsOf(DecimalKind kind);
// "0." and as many "0" as the kind's decimals.
QString DecimalMask(DecimalKind kind);
// The value with the kind's decimals (FormatWithDecimals).
QString FormatDecimal(DecimalKind kind, double value);
// The value rounded to the kind's decimals: the number the kind's text reads as, so half
// away from zero at eighteen significant digits (2.675, stored as 2.67499999999999982, gives
// 2.67 at two decimals); a value with no digit beyond them stays as it is; 0, never -0, for
// what rounds to zero or is no number at all.
double RoundTo(double value, DecimalKind kind);
// The same at a number of decimals that belongs to no kind (0 or fewer: a whole number).
double RoundToPlaces(double value, int decimals);
// The value as fifteen significant digits show it (rounded half away from zero), then
// rounded to the kind's decimals (RoundTo): a stock figure summed or divided a hair below a
// half (0.075 x 3 gives 0.22499999999999998) still rounds up.
double RoundShownTo(double value, DecimalKind kind);

// The value with the given decimals, mask "0." plus that many "0": at least one integer
// digit, rounded half away from zero at 18 significant digits, no grouping. 0 or fewer
// decimals give a whole number. Empty when the value cannot be formatted.
QString FormatWithDecimals(double value, int decimals);
