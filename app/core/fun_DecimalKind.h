// The kinds of numbers whose decimals the system parameters fix (quantity, price, price with
// tax, amount), and what a kind gives: its decimals, the mask a grid formats it with and the
// number as text.
//
// The program's routines name the kinds by three numberings of their own, kept because
// their callers store and pass them: FormatByDecimals (0 quantity, 1 price, 2 amount, 12 price
// with tax), FormatByPrecisionKind (0 quantity, 11 price, 2 amount, 12 price with tax) and
// GetDecimalMask (0 quantity, 1 price, 2 price with tax, 3 amount). Each numbering is read
// into a DecimalKind in one table; any other code is DecimalKind::None (no decimals).
#pragma once

#include <QString>

enum class DecimalKind { Quantity, Price, TaxPrice, Amount, None };

// The configured decimals of the kind (g_iQtyDecimals, g_iPriceDecimals,
// g_iTaxPriceDecimals, g_iAmountDecimals); 0 for None.
int DecimalsOf(DecimalKind kind);
// "0." and as many "0" as the kind's decimals.
QString DecimalMask(DecimalKind kind);
// The value rounded to the kind's decimals (FormatWithDecimals).
QString FormatDecimal(DecimalKind kind, double value);

// The kind a code of each numbering names.
DecimalKind DecimalKindOfDecimalsCode(int code);
DecimalKind DecimalKindOfPrecisionCode(int code);
DecimalKind DecimalKindOfMaskCode(int code);

// The routines of the three numberings.
QString FormatByDecimals(int kind, double value);
QString FormatByPrecisionKind(int kind, double value);
QString GetDecimalMask(int Kind);
