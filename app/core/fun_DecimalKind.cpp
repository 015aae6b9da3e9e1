#include "fun_DecimalKind.h"

#include "fun_PublicUnit.h"
#include "var_GlobeUnit.h"

namespace {

// The one place that knows the kinds: each kind's decimals and its code in every numbering.
struct KindRow {
    DecimalKind kind;
    const int *decimals;
    int decimalsCode;    // FormatByDecimals
    int precisionCode;   // FormatByPrecisionKind
    int maskCode;        // GetDecimalMask
};

const KindRow kKinds[] = {
    {DecimalKind::Quantity, &g_iQtyDecimals, 0, 0, 0},
    {DecimalKind::Price, &g_iPriceDecimals, 1, 11, 1},
    {DecimalKind::TaxPrice, &g_iTaxPriceDecimals, 12, 12, 2},
    {DecimalKind::Amount, &g_iAmountDecimals, 2, 2, 3},
};

DecimalKind kindOf(int KindRow::*numbering, int code)
{
    for (const KindRow &row : kKinds)
        if (row.*numbering == code)
            return row.kind;
    return DecimalKind::None;
}

} // namespace

int DecimalsOf(DecimalKind kind)
{
    for (const KindRow &row : kKinds)
        if (row.kind == kind)
            return *row.decimals;
    return 0;
}

QString DecimalMask(DecimalKind kind)
{
    return QStringLiteral("0.") + QString(qMax(0, DecimalsOf(kind)), QLatin1Char('0'));
}

QString FormatDecimal(DecimalKind kind, double value)
{
    return FormatWithDecimals(value, DecimalsOf(kind));
}

DecimalKind DecimalKindOfDecimalsCode(int code)
{
    return kindOf(&KindRow::decimalsCode, code);
}

DecimalKind DecimalKindOfPrecisionCode(int code)
{
    return kindOf(&KindRow::precisionCode, code);
}

DecimalKind DecimalKindOfMaskCode(int code)
{
    return kindOf(&KindRow::maskCode, code);
}

QString FormatByDecimals(int kind, double value)
{
    return FormatDecimal(DecimalKindOfDecimalsCode(kind), value);
}

QString FormatByPrecisionKind(int kind, double value)
{
    return FormatDecimal(DecimalKindOfPrecisionCode(kind), value);
}

QString GetDecimalMask(int Kind)
{
    return DecimalMask(DecimalKindOfMaskCode(Kind));
}
