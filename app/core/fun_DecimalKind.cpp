#include "fun_DecimalKind.h"

#include "var_GlobeUnit.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <system_error>

namespace {

// The one place that knows the kinds: the setting that holds each kind's decimals.
struct KindRow {
    DecimalKind kind;
    const int *decimals;
};

const KindRow kKinds[] = {
    {DecimalKind::Quantity, &g_iQtyDecimals},
    {DecimalKind::Price, &g_iPriceDecimals},
    {DecimalKind::TaxPrice, &g_iTaxPriceDecimals},
    {DecimalKind::Amount, &g_iAmountDecimals},
};

// How many significant digits of a value the user reads: what the cells, the spreadsheets and
// the calculators show of a double. Past them its digits are noise of its binary form.
constexpr int kDigits = 15;
constexpr std::uint64_t kDigitsLow = 100000000000000;   // 10^14
constexpr std::uint64_t kDigitsHigh = 1000000000000000; // 10^15

// 10^0 to 10^22, every one exact as a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kExactPowers = int(std::size(kPowersOfTen));

constexpr std::uint64_t kWholePowers[] = {1,          10,         100,        1000,        10000,        100000,        1000000,
                                          10000000,   100000000,  1000000000, 10000000000, 100000000000, 1000000000000, 10000000000000,
                                          kDigitsLow, kDigitsHigh};

// A finite magnitude's decimal as the user reads it: digits x 10^-scale, digits below 10^15
// (fifteen significant digits, or 0 for 0).
struct Decimal {
    std::uint64_t digits;
    int scale;
};

// The double nearest to whole x 10^power (ties to even), as reading its decimal text gives.
double scaled(std::uint64_t whole, int power)
{
    if (whole <= (std::uint64_t(1) << 53) && power > -kExactPowers && power < kExactPowers) // both exact: one rounding
        return power >= 0 ? double(whole) * kPowersOfTen[power] : double(whole) / kPowersOfTen[-power];
    // Beyond what a double holds exactly, the standard library's exact conversion decides.
    char digits[48];
    char *end = std::to_chars(digits, digits + 24, whole).ptr;
    *end++ = 'e';
    end = std::to_chars(end, digits + sizeof digits, power).ptr;
    double result = 0;
    // Past the largest double the decimal reads as infinity, as its text does.
    if (std::from_chars(digits, end, result, std::chars_format::scientific).ec == std::errc::result_out_of_range && power > 0)
        return std::numeric_limits<double>::infinity();
    return result;
}

// Whether the magnitude is exactly whole x 10^power (whole below 2^60): decided on integers,
// as the decimal digits of a double can be read exactly only up to a point.
bool isExactly(double magnitude, std::uint64_t whole, int power)
{
    using u128 = unsigned __int128;
    int binary = 0;
    const double fraction = std::frexp(magnitude, &binary);
    const u128 mantissa = u128(std::ldexp(fraction, 53)); // magnitude = mantissa x 2^(binary - 53)
    const int two = binary - 53;
    // A power of five above 5^22 divides no 53-bit mantissa and no 60-bit whole: never equal.
    if (power > 22 || power < -22)
        return false;
    u128 fives = 1;
    for (int i = 0; i < (power < 0 ? -power : power); ++i)
        fives *= 5;
    // mantissa x 2^two = whole x 5^power x 2^power, with the fives put on the side they divide.
    u128 left = mantissa, right = whole;
    int shift = two - power; // left x 2^shift = right, the fives aside
    if (power >= 0)
        right *= fives;
    else
        left *= fives;
    if (shift >= 0) {
        if (shift >= 64 || (left >> (127 - shift)) != 0)
            return false; // far beyond any 60-bit whole x 5^22
        return (left << shift) == right;
    }
    if (-shift >= 127)
        return false;
    return (left >> -shift) == right && (left & ((u128(1) << -shift) - 1)) == 0;
}

// The fifteen digits of any finite magnitude above zero through the standard library's exact
// conversion, which rounds an exact half to even: such a half it rounded down is put up.
Decimal fifteenDigitsExactly(double magnitude)
{
    char sci[40];
    const char *const end = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, kDigits - 1).ptr;
    std::uint64_t digits = 0;
    const char *p = sci;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits = digits * 10 + std::uint64_t(*p - '0');
    int exponent = 0;
    if (p < end) {
        ++p;
        if (p < end && *p == '+')
            ++p;
        std::from_chars(p, end, exponent);
    }
    int scale = kDigits - 1 - exponent;
    if (isExactly(magnitude, digits * 10 + 5, -scale - 1))
        ++digits;
    if (digits == kDigitsHigh) {
        digits = kDigitsLow;
        --scale;
    }
    return {digits, scale};
}

// The fifteen digits of a magnitude above zero, rounded half away from zero. Between 10^-8
// and 10^15 (every figure of a store room) this is integer and floating-point arithmetic on
// the exact product of the magnitude and a power of ten; elsewhere the exact conversion.
Decimal fifteenDigits(double magnitude)
{
    int binary = 0;
    std::frexp(magnitude, &binary); // 2^(binary - 1) <= magnitude < 2^binary
    // The decimal exponent is this or one more.
    const int exponent = int(std::floor((binary - 1) * 0.30102999566398120));
    int scale = kDigits - 1 - exponent;
    for (int tries = 0; tries < 3; ++tries) {
        if (scale < 0 || scale >= kExactPowers)
            return fifteenDigitsExactly(magnitude);
        const double power = kPowersOfTen[scale];
        const double high = magnitude * power;
        if (high >= double(kDigitsHigh)) {
            --scale;
            continue;
        }
        if (high < double(kDigitsLow)) {
            ++scale;
            continue;
        }
        // The exact product is high + low (low is what the multiplication rounded off). high
        // lies between 2^46 and 2^50, so its fraction is a whole number of its last bit, at
        // least 2^-6; low is at most half that bit. Only an exact half's sign is low's to tell.
        const double low = std::fma(magnitude, power, -high);
        const double whole = std::floor(high);
        const double fraction = high - whole;
        const bool up = fraction > 0.5 || (fraction == 0.5 && low >= 0);
        std::uint64_t digits = std::uint64_t(whole) + (up ? 1 : 0);
        if (digits == kDigitsHigh) {
            digits = kDigitsLow;
            --scale;
        }
        return {digits, scale};
    }
    return fifteenDigitsExactly(magnitude);
}

// A value rounded as the user reads it: its fifteen digits cut at the decimals, half away from
// zero, as magnitude x 10^-scale (scale at most the decimals: fewer where the digits end
// before them) and a sign that a magnitude of 0 never has.
struct Rounded {
    bool negative;
    std::uint64_t magnitude;
    int scale;
};

// Number and text are both made from this, so they cannot disagree.
Rounded roundDecimal(double value, int decimals)
{
    const double magnitude = std::fabs(value);
    // Most figures are a whole number of their last decimal already (quantities, amounts in
    // cents): below 10^15 of it, that whole number is what the fifteen digits round to, as the
    // exact product lies within a sixteenth of it.
    if (decimals < 9) {
        const double whole = magnitude * kPowersOfTen[decimals];
        if (whole < double(kDigitsHigh) && whole == std::floor(whole))
            return {value < 0 && whole != 0, std::uint64_t(whole), decimals};
    }
    if (magnitude == 0)
        return {false, 0, decimals};
    const Decimal d = fifteenDigits(magnitude);
    if (d.scale <= decimals)
        return {value < 0, d.digits, d.scale};
    const int cut = d.scale - decimals;
    if (cut > kDigits)
        return {false, 0, decimals}; // below a tenth of the last decimal kept
    const std::uint64_t unit = kWholePowers[cut];
    std::uint64_t kept = d.digits / unit;
    if ((d.digits % unit) * 2 >= unit)
        ++kept;
    return {value < 0 && kept != 0, kept, decimals};
}

// Whether the rounded decimal lies beyond the largest double: the four largest doubles of
// each sign read so at fifteen digits (1.79769313486232e308). Like infinity they are no figure.
bool beyondDoubles(const Rounded &r)
{
    constexpr int kDigitsOfLargest = 294; // 10^294 x the fifteen digits reach 10^308
    return r.scale <= -kDigitsOfLargest && std::isinf(scaled(r.magnitude, -r.scale));
}

double numberOf(const Rounded &r)
{
    if (r.magnitude == 0)
        return 0.0;
    const double magnitude = scaled(r.magnitude, -r.scale);
    return r.negative ? -magnitude : magnitude;
}

// The text of a rounded value with the given decimals: "0." and the mask's zeros at least.
// Grids format every cell through here, so the text is written straight into its one buffer.
QString textOf(const Rounded &r, int decimals)
{
    char digits[24];
    const int count = int(std::to_chars(digits, digits + sizeof digits, r.magnitude).ptr - digits);
    const int zerosAfter = r.scale < 0 ? -r.scale : 0;                               // a magnitude beyond the fifteen digits
    const int fractionDigits = r.scale > 0 ? r.scale : 0;                            // of the digits, how many follow the point
    const int leading = fractionDigits + 1 > count ? fractionDigits + 1 - count : 0; // "0.0..." of a small value
    const int wholeDigits = leading + count - fractionDigits + zerosAfter;
    const int size = (r.negative ? 1 : 0) + wholeDigits + (decimals > 0 ? 1 + decimals : 0);
    QString text(size, Qt::Uninitialized);
    QChar *at = text.data();
    if (r.negative)
        *at++ = QLatin1Char('-');
    for (int i = 0; i < wholeDigits; ++i)
        *at++ = QLatin1Char(i < leading ? '0' : i - leading < count ? digits[i - leading] : '0');
    if (decimals > 0) {
        *at++ = QLatin1Char('.');
        for (int i = 0; i < decimals; ++i) {
            const int digit = wholeDigits + i - leading; // where in the digits this decimal stands
            *at++ = QLatin1Char(i < fractionDigits && digit >= 0 ? digits[digit] : '0');
        }
    }
    return text;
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

double RoundTo(double value, DecimalKind kind)
{
    return RoundToPlaces(value, DecimalsOf(kind));
}

double RoundToPlaces(double value, int decimals)
{
    if (!std::isfinite(value))
        return 0; // its text is empty, and an empty text reads as 0
    const Rounded r = roundDecimal(value, decimals < 0 ? 0 : decimals);
    return beyondDoubles(r) ? 0 : numberOf(r);
}

QString FormatWithDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString(QLatin1String(""));
    if (decimals < 0)
        decimals = 0;
    const Rounded r = roundDecimal(value, decimals);
    return beyondDoubles(r) ? QString(QLatin1String("")) : textOf(r, decimals);
}

bool RoundToUnits(double value, int decimals, long long *units)
{
    if (!std::isfinite(value))
        return false;
    if (decimals < 0)
        decimals = 0;
    const Rounded r = roundDecimal(value, decimals);
    constexpr std::uint64_t kMost = 999999999999999999; // eighteen digits
    std::uint64_t magnitude = r.magnitude;
    for (int i = r.scale; i < decimals; ++i) {
        if (magnitude > kMost / 10)
            return false;
        magnitude *= 10;
    }
    *units = r.negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    return true;
}

std::optional<double> ReadTypedFigure(const QString &text)
{
    const QString figure = text.trimmed();
    // The library reads "1e5", "inf" and "nan" as numbers; a user typing letters typed none.
    for (QChar c : figure)
        if (c.isLetter())
            return std::nullopt;
    bool ok = false;
    const double v = figure.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}
