#include "fun_DecimalKind.h"

#include "var_GlobeUnit.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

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

// How many significant digits of a value count: what the program's number masks have always
// shown. Past them a double's digits are noise of its binary form.
constexpr int kDigits = 18;

// The first significant digits of a finite magnitude (eighteen unless fewer are asked for),
// correctly rounded, an exact half to even, as numbers 0 to 9: digit i stands for
// 10^(exponent - i).
struct SignificantDigits {
    unsigned char digits[kDigits];
    int exponent;
};

SignificantDigits significantDigits(double magnitude, int count = kDigits)
{
    char sci[40];
    const char *const end = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, count - 1).ptr;
    SignificantDigits s{};
    int read = 0;
    const char *p = sci;
    for (; p < end && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9' && read < kDigits)
            s.digits[read++] = static_cast<unsigned char>(*p - '0');
    if (p < end) {
        ++p;
        const bool negative = p < end && *p == '-';
        if (p < end && (*p == '-' || *p == '+'))
            ++p;
        std::from_chars(p, end, s.exponent);
        if (negative)
            s.exponent = -s.exponent;
    }
    return s;
}

// Where the decimals cut the digits: the first `keep` digits stay (none when keep <= 0, all
// when keep >= kDigits), and the kept whole number goes up by one when the first digit cut
// off is 5 or more: half away from zero, on the eighteen digits.
struct Cut {
    int keep;
    bool up;
};

Cut cutAt(const SignificantDigits &s, int decimals)
{
    const int keep = s.exponent + 1 + decimals;
    return {keep, keep >= 0 && keep < kDigits && s.digits[keep] >= 5};
}

// 10^0 to 10^22, every one exact as a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The double nearest to whole x 10^power (ties to even), as reading its decimal text gives.
double scaled(std::uint64_t whole, int power)
{
    const int size = int(std::size(kPowersOfTen));
    if (whole <= (std::uint64_t(1) << 53) && power > -size && power < size) // both exact: one rounding
        return power >= 0 ? double(whole) * kPowersOfTen[power] : double(whole) / kPowersOfTen[-power];
    // Beyond what a double holds exactly, the standard library's exact conversion decides.
    char digits[48];
    char *end = std::to_chars(digits, digits + 24, whole).ptr;
    *end++ = 'e';
    end = std::to_chars(end, digits + sizeof digits, power).ptr;
    double result = 0;
    std::from_chars(digits, end, result, std::chars_format::scientific);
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

// The magnitude rounded to fifteen significant digits, half away from zero, as a number: the
// standard library rounds an exact half to even, so an exact half it rounded down is put up.
double fifteenDigits(double magnitude)
{
    if (!std::isfinite(magnitude) || magnitude == 0)
        return magnitude;
    constexpr int kShown = 15;
    const SignificantDigits s = significantDigits(magnitude, kShown);
    std::uint64_t whole = 0;
    for (int i = 0; i < kShown; ++i)
        whole = whole * 10 + s.digits[i];
    if (isExactly(magnitude, whole * 10 + 5, s.exponent - kShown))
        ++whole;
    return scaled(whole, s.exponent - (kShown - 1));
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
    if (decimals < 0)
        decimals = 0;
    const SignificantDigits s = significantDigits(std::fabs(value));
    const Cut cut = cutAt(s, decimals);
    if (cut.keep >= kDigits)
        return value == 0 ? 0.0 : value; // nothing to cut: eighteen digits give the value back
    std::uint64_t whole = 0;             // at most 17 digits and a carry: below 2^57
    for (int i = 0; i < cut.keep; ++i)
        whole = whole * 10 + s.digits[i];
    if (cut.up)
        ++whole;
    if (whole == 0)
        return 0.0;
    const double magnitude = scaled(whole, -decimals);
    return value < 0 ? -magnitude : magnitude;
}

double RoundShownTo(double value, DecimalKind kind)
{
    const double shown = fifteenDigits(std::fabs(value));
    return RoundTo(value < 0 ? -shown : shown, kind);
}

QString FormatWithDecimals(double value, int decimals)
{
    if (!std::isfinite(value))
        return QString(QLatin1String(""));
    if (decimals < 0)
        decimals = 0;
    // Most values are a whole number of their last decimal (quantities, amounts in cents):
    // below 10^15 of it, the digits of that whole number are what the rounding below gives
    // (the eighteen digits differ from it by far less than half), so they are written at once.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals < int(std::size(kScale))) {
        const double whole = std::fabs(value) * kScale[decimals];
        if (whole < 1e15 && whole == std::floor(whole)) {
            char text[40];
            char *at = text;
            if (value < 0 && whole != 0)
                *at++ = '-';
            char digits[24];
            const int count = int(std::to_chars(digits, digits + sizeof digits, static_cast<unsigned long long>(whole)).ptr - digits);
            const int width = std::max(count, decimals + 1); // a "0" before the point at least
            const int zeros = width - count;
            for (int i = 0; i < width; ++i) {
                if (i == width - decimals)
                    *at++ = '.';
                *at++ = i < zeros ? '0' : digits[i - zeros];
            }
            return QString::fromLatin1(text, qsizetype(at - text));
        }
    }
    // Grids format every cell through here, so the text is built in one character buffer.
    const SignificantDigits s = significantDigits(std::fabs(value));
    const Cut cut = cutAt(s, decimals);
    std::string scaled; // the value x 10^decimals as a whole number
    if (cut.keep <= 0) {
        // One character, not a one-letter string: GCC 12 warns (-Wrestrict) about copying a
        // literal into the string here, wrongly.
        scaled.assign(1, cut.up ? '1' : '0');
    } else {
        const int kept = cut.keep < kDigits ? cut.keep : kDigits;
        for (int i = 0; i < kept; ++i)
            scaled += char('0' + s.digits[i]);
        if (cut.keep > kDigits)
            scaled.append(std::size_t(cut.keep - kDigits), '0');
        if (cut.up) {
            int at = int(scaled.size()) - 1;
            while (at >= 0 && scaled[std::size_t(at)] == '9') {
                scaled[std::size_t(at)] = '0';
                --at;
            }
            if (at < 0)
                scaled.insert(scaled.begin(), '1');
            else
                ++scaled[std::size_t(at)];
        }
    }
    std::size_t lead = 0;
    while (lead + 1 < scaled.size() && scaled[lead] == '0')
        ++lead;
    scaled.erase(0, lead);
    if (scaled.size() < std::size_t(decimals) + 1)
        scaled.insert(0, std::size_t(decimals) + 1 - scaled.size(), '0');
    const bool zero = scaled.find_first_not_of('0') == std::string::npos;
    std::string text;
    text.reserve(scaled.size() + 2);
    if (value < 0 && !zero)
        text += '-';
    const std::size_t whole = scaled.size() - std::size_t(decimals);
    text.append(scaled, 0, whole);
    if (decimals > 0) {
        text += '.';
        text.append(scaled, whole, std::string::npos);
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}
