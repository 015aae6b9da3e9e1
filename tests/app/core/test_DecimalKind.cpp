// The decimal kinds: each kind shows a value with its own configured decimals, formats a grid
// column with its own mask and rounds a number to the same digits its text shows (half away
// from zero at eighteen significant digits). The other kinds get decimals no row uses, so a
// value read as the wrong kind shows in its text.
#include "AppTestSupport.h"
#include "fun_DecimalKind.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct RoundCase {
    const char *name;
    DecimalKind kind;
    int decimals; // the kind's setting
    double value;
    const char *text; // the value shown with the kind's decimals
    const char *mask; // the kind's grid mask
    double rounded;   // the value rounded to the kind's decimals, as a number
};

void PrintTo(const RoundCase &c, std::ostream *os)
{
    *os << c.name;
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

const RoundCase kRoundCases[] = {
    // 2.675 is stored as 2.67499999999999982: its eighteen digits round down.
    {"Price_2_675_StaysBelowHalf", DecimalKind::Price, 2, 2.675, "2.67", "0.00", 2.67},
    {"Amount_1_005_StaysBelowHalf", DecimalKind::Amount, 2, 1.005, "1.00", "0.00", 1.0},
    {"Amount_10_455_StoredAboveHalf", DecimalKind::Amount, 2, 10.455, "10.46", "0.00", 10.46},
    {"Amount_0_125_ExactHalfUp", DecimalKind::Amount, 2, 0.125, "0.13", "0.00", 0.13},
    {"Amount_Minus0_125_ExactHalfAwayFromZero", DecimalKind::Amount, 2, -0.125, "-0.13", "0.00", -0.13},
    {"Quantity_Minus2_5_HalfAwayFromZero", DecimalKind::Quantity, 0, -2.5, "-3", "0.", -3.0},
    {"Quantity_2_5_HalfUp", DecimalKind::Quantity, 0, 2.5, "3", "0.", 3.0},
    {"Quantity_0_49999999999999994_Down", DecimalKind::Quantity, 0, 0.49999999999999994, "0", "0.", 0.0},
    {"Quantity_1_2345_StaysBelowHalf", DecimalKind::Quantity, 3, 1.2345, "1.234", "0.000", 1.234},
    {"Price_1_25_OneDecimal", DecimalKind::Price, 1, 1.25, "1.3", "0.0", 1.3},
    {"TaxPrice_3_14159265", DecimalKind::TaxPrice, 3, 3.14159265, "3.142", "0.000", 3.142},
    {"TaxPrice_Minus0_0005_HalfAwayFromZero", DecimalKind::TaxPrice, 3, -0.0005, "-0.001", "0.000", -0.001},
    {"Amount_0_1Plus0_2", DecimalKind::Amount, 2, 0.1 + 0.2, "0.30", "0.00", 0.3},
    {"Amount_9_995_StaysBelowHalf", DecimalKind::Amount, 2, 9.995, "9.99", "0.00", 9.99},
    {"Amount_99_999_CarriesIntoWholeNumber", DecimalKind::Amount, 2, 99.999, "100.00", "0.00", 100.0},
    {"Amount_Minus0_004_IsPlainZero", DecimalKind::Amount, 2, -0.004, "0.00", "0.00", 0.0},
    {"Amount_Tiny_IsZero", DecimalKind::Amount, 4, 4e-20, "0.0000", "0.0000", 0.0},
    {"Amount_NegativeZero_IsPlainZero", DecimalKind::Amount, 2, -0.0, "0.00", "0.00", 0.0},
    // Where the kept digits reach past what a double holds exactly.
    {"Amount_98765432109876_545", DecimalKind::Amount, 2, 98765432109876.545, "98765432109876.55", "0.00", 98765432109876.55},
    {"Amount_1234567890123_4567", DecimalKind::Amount, 4, 1234567890123.4567, "1234567890123.4568", "0.0000", 1234567890123.4568},
    // Too big for the mask's decimals: the eighteen digits are all there is, the number stays.
    {"Amount_1e20_TooBigForTheMask", DecimalKind::Amount, 2, 1e20, "100000000000000000000.00", "0.00", 1e20},
    {"Quantity_123456789012345678_TooBigForTheMask", DecimalKind::Quantity, 4, 123456789012345678.0, "123456789012345680.0000", "0.0000",
     123456789012345678.0},
    {"Price_Minus1e300_TooBigForTheMask", DecimalKind::Price, 1, -1e300, nullptr, "0.0", -1e300},
    {"Amount_Infinity_IsEmptyAndZero", DecimalKind::Amount, 2, kInfinity, "", "0.00", 0.0},
    {"Amount_NaN_IsEmptyAndZero", DecimalKind::Amount, 2, std::nan(""), "", "0.00", 0.0},
    // A negative setting counts as none; a value of no kind has no decimals.
    {"Amount_NegativeSetting_WholeNumber", DecimalKind::Amount, -2, 7.5, "8", "0.", 8.0},
    {"None_2_5_WholeNumber", DecimalKind::None, 0, 2.5, "3", "0.", 3.0},
    {"None_Minus0_5_WholeNumber", DecimalKind::None, 0, -0.5, "-1", "0.", -1.0},
};

using DecimalKinds = apptest::KindDecimalsTest<RoundCase>;

TEST_P(DecimalKinds, TextMaskAndRoundedNumber)
{
    const RoundCase &c = GetParam();
    if (c.text) {
        EXPECT_EQ(FormatDecimal(c.kind, c.value).toStdString(), c.text);
    }
    EXPECT_EQ(DecimalMask(c.kind).toStdString(), c.mask);
    const double rounded = RoundTo(c.value, c.kind);
    EXPECT_EQ(rounded, c.rounded);
    EXPECT_FALSE(rounded == 0 && std::signbit(rounded)) << "a rounded zero has no sign";
}

INSTANTIATE_TEST_SUITE_P(Rows, DecimalKinds, ::testing::ValuesIn(kRoundCases), mvtest::RowName());

// Beyond the rows: across magnitudes, near every half and at random, the rounded number is
// exactly what the text of the same decimals reads as.
TEST(DecimalRounding, TheNumberIsWhatItsTextReads)
{
    std::vector<double> values;
    for (int k = -5000; k <= 5000; ++k) {
        const double half = (k + 0.5) / 1000;
        values.insert(values.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e300), k * 0.001 * 3});
    }
    std::mt19937_64 random(57);
    for (int i = 0; i < 5000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
        values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-70, 80)(random)));
        double bits;
        const std::uint64_t word = random();
        std::memcpy(&bits, &word, sizeof bits);
        values.push_back(bits);
    }
    for (const double big : {98765432109876.545, 9007199254740993.0, 123456789012.34567, 1e15 + 0.5, 1e17 - 0.5})
        values.push_back(big);
    int mismatches = 0;
    for (const int decimals : {0, 1, 2, 3, 4, 6, 9, 17, 20, 25}) {
        for (const double v : values) {
            const double expected = FormatWithDecimals(v, decimals).toDouble();
            const double rounded = RoundToPlaces(v, decimals);
            if (std::memcmp(&expected, &rounded, sizeof rounded) != 0 && ++mismatches <= 10)
                ADD_FAILURE() << "decimals " << decimals << ", value " << std::setprecision(17) << v << ": text reads " << expected
                              << ", rounded " << rounded;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Stock figures are first taken as fifteen significant digits show them, half away from zero
// even where the value is an exact half at the sixteenth digit (100000000000000.5, 1e12 +
// 0.125, 10000000000000050, ...): the same number as reading back the program's
// fifteen-digit text of it.
TEST(DecimalRounding, ShownRoundingIsWhatTheFifteenDigitTextReads)
{
    std::vector<double> values;
    for (int j = 1; j <= 10; ++j)
        for (int k = 0; k < 400; ++k)
            values.push_back(std::pow(10.0, 15 - j) + k + std::ldexp(1.0, -j));
    for (int k = 0; k < 400; ++k)
        values.push_back((1000000000000005.0 + 10 * k) * 10); // 1.000000000000005e16: whole, still a half
    std::mt19937_64 random(15);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
        values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-1080, 1020)(random)));
        values.push_back(std::uniform_int_distribution<int>(-100000, 100000)(random) * 0.001 * 7);
    }
    for (const double v : {0.075 * 3, -0.175 * 7, 2.675, 0.0, -0.0, 1e300, 5e-324})
        values.push_back(v);
    ResetGlobalSettings();
    int mismatches = 0;
    for (const int decimals : {0, 2, 4, 25}) {
        g_iAmountDecimals = decimals;
        for (const double v : values) {
            const double expected = RoundTo(QString::number(v, 'g', 15).toDouble(), DecimalKind::Amount);
            const double rounded = RoundShownTo(v, DecimalKind::Amount);
            if (std::memcmp(&expected, &rounded, sizeof rounded) != 0 && ++mismatches <= 10)
                ADD_FAILURE() << "decimals " << decimals << ", value " << std::setprecision(17) << v << ": text reads " << expected
                              << ", rounded " << rounded;
        }
    }
    ResetGlobalSettings();
    EXPECT_EQ(mismatches, 0);
}

} // namespace
