// The decimal kinds: each kind shows a value with its own configured decimals, formats a grid
// column with its own mask and rounds a number to the same digits its text shows. Every
// figure rounds as the user reads it: the fifteen significant digits of the double, rounded
// half away from zero at the decimals. The other kinds get decimals no row uses, so a value
// read as the wrong kind shows in its text.
#include "AppTestSupport.h"
#include "fun_DecimalKind.h"

#include <gtest/gtest.h>

#include <algorithm>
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
constexpr double kLargest = std::numeric_limits<double>::max();

// The double steps doubles below the value.
double below(double value, int steps)
{
    for (int i = 0; i < steps; ++i)
        value = std::nextafter(value, 0.0);
    return value;
}

const RoundCase kRoundCases[] = {
    // 2.675 is stored as 2.67499999999999982, but reads as 2.675: a half, rounded up.
    {"Price_2_675_TypedHalfUp", DecimalKind::Price, 2, 2.675, "2.68", "0.00", 2.68},
    {"Amount_1_005_TypedHalfUp", DecimalKind::Amount, 2, 1.005, "1.01", "0.00", 1.01},
    {"Amount_10_455_StoredAboveHalf", DecimalKind::Amount, 2, 10.455, "10.46", "0.00", 10.46},
    {"Amount_0_125_ExactHalfUp", DecimalKind::Amount, 2, 0.125, "0.13", "0.00", 0.13},
    {"Amount_Minus0_125_ExactHalfAwayFromZero", DecimalKind::Amount, 2, -0.125, "-0.13", "0.00", -0.13},
    {"Quantity_Minus2_5_HalfAwayFromZero", DecimalKind::Quantity, 0, -2.5, "-3", "0.", -3.0},
    {"Quantity_2_5_HalfUp", DecimalKind::Quantity, 0, 2.5, "3", "0.", 3.0},
    {"Quantity_0_49999999999999994_ReadsAsAHalf", DecimalKind::Quantity, 0, 0.49999999999999994, "1", "0.", 1.0},
    {"Quantity_0_4999999999999_Down", DecimalKind::Quantity, 0, 0.4999999999999, "0", "0.", 0.0},
    {"Quantity_1_2345_TypedHalfUp", DecimalKind::Quantity, 3, 1.2345, "1.235", "0.000", 1.235},
    {"Price_1_25_OneDecimal", DecimalKind::Price, 1, 1.25, "1.3", "0.0", 1.3},
    {"TaxPrice_3_14159265", DecimalKind::TaxPrice, 3, 3.14159265, "3.142", "0.000", 3.142},
    {"TaxPrice_Minus0_0005_HalfAwayFromZero", DecimalKind::TaxPrice, 3, -0.0005, "-0.001", "0.000", -0.001},
    {"Amount_0_1Plus0_2", DecimalKind::Amount, 2, 0.1 + 0.2, "0.30", "0.00", 0.3},
    {"Amount_9_995_TypedHalfCarries", DecimalKind::Amount, 2, 9.995, "10.00", "0.00", 10.0},
    {"Amount_99_999_CarriesIntoWholeNumber", DecimalKind::Amount, 2, 99.999, "100.00", "0.00", 100.0},
    {"Amount_Minus0_004_IsPlainZero", DecimalKind::Amount, 2, -0.004, "0.00", "0.00", 0.0},
    {"Amount_Tiny_IsZero", DecimalKind::Amount, 4, 4e-20, "0.0000", "0.0000", 0.0},
    {"Amount_NegativeZero_IsPlainZero", DecimalKind::Amount, 2, -0.0, "0.00", "0.00", 0.0},
    // Where the decimals reach past the fifteen digits the user reads: those digits are all
    // there is.
    {"Amount_98765432109876_545", DecimalKind::Amount, 2, 98765432109876.545, "98765432109876.50", "0.00", 98765432109876.5},
    {"Amount_1234567890123_4567", DecimalKind::Amount, 4, 1234567890123.4567, "1234567890123.4600", "0.0000", 1234567890123.46},
    {"Amount_1e20_TooBigForTheMask", DecimalKind::Amount, 2, 1e20, "100000000000000000000.00", "0.00", 1e20},
    {"Quantity_123456789012345678_TooBigForTheMask", DecimalKind::Quantity, 4, 123456789012345678.0, "123456789012346000.0000", "0.0000",
     123456789012346000.0},
    {"Price_Minus1e300_TooBigForTheMask", DecimalKind::Price, 1, -1e300, nullptr, "0.0", -1e300},
    {"Amount_Infinity_IsEmptyAndZero", DecimalKind::Amount, 2, kInfinity, "", "0.00", 0.0},
    {"Amount_NaN_IsEmptyAndZero", DecimalKind::Amount, 2, std::nan(""), "", "0.00", 0.0},
    // The four largest doubles of each sign read, at fifteen digits, beyond every double: like
    // infinity they are no figure, in the text and in the number alike. The fifth is one.
    {"Amount_LargestDouble_IsEmptyAndZero", DecimalKind::Amount, 2, kLargest, "", "0.00", 0.0},
    {"Amount_SecondLargestDouble_IsEmptyAndZero", DecimalKind::Amount, 2, below(kLargest, 1), "", "0.00", 0.0},
    {"Quantity_FourthLargestDouble_IsEmptyAndZero", DecimalKind::Quantity, 0, below(kLargest, 3), "", "0.", 0.0},
    {"Price_MinusLargestDouble_IsEmptyAndZero", DecimalKind::Price, 4, -kLargest, "", "0.0000", 0.0},
    {"Amount_MinusFourthLargestDouble_IsEmptyAndZero", DecimalKind::Amount, 2, -below(kLargest, 3), "", "0.00", 0.0},
    {"Amount_FifthLargestDouble_ReadsAtFifteenDigits", DecimalKind::Amount, 2, below(kLargest, 4), nullptr, "0.00", 1.79769313486231e308},
    {"Amount_MinusFifthLargestDouble_ReadsAtFifteenDigits", DecimalKind::Amount, 2, -below(kLargest, 4), nullptr, "0.00",
     -1.79769313486231e308},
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
    EXPECT_EQ(rounded, FormatDecimal(c.kind, c.value).toDouble()) << "the number is what the text reads as";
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

// What the user reads, at 0 to 6 decimals: typed halves whose doubles lie a hair below or
// above the half, sums and products of quantity and price, negatives, and amounts of eleven
// to seventeen digits.
struct ReadCase {
    const char *name;
    double value;
    int decimals;
    const char *text;
    double number;
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

const ReadCase kReadCases[] = {
    {"Typed_0_145_At2", 0.145, 2, "0.15", 0.15},
    {"Typed_1_005_At2", 1.005, 2, "1.01", 1.01},
    {"Typed_2_675_At2", 2.675, 2, "2.68", 2.68},
    {"Typed_1_015_At2", 1.015, 2, "1.02", 1.02},
    {"Typed_10_455_At2", 10.455, 2, "10.46", 10.46},
    {"Typed_199_995_At2", 199.995, 2, "200.00", 200.0},
    {"Typed_2_5_At0", 2.5, 0, "3", 3.0},
    {"Typed_0_35_At1", 0.35, 1, "0.4", 0.4},
    {"Typed_1_0005_At3", 1.0005, 3, "1.001", 1.001},
    {"Typed_2_00005_At4", 2.00005, 4, "2.0001", 2.0001},
    {"Typed_0_123455_At5", 0.123455, 5, "0.12346", 0.12346},
    {"Typed_1_0000005_At6", 1.0000005, 6, "1.000001", 1.000001},
    {"Typed_0_0000005_At6", 0.0000005, 6, "0.000001", 0.000001},
    {"Sum_0_075Plus0_15_At2", 0.075 + 0.15, 2, "0.23", 0.23},
    {"Sum_0_1Plus0_2_At1", 0.1 + 0.2, 1, "0.3", 0.3},
    {"Sum_0_1Plus0_2_At2", 0.1 + 0.2, 2, "0.30", 0.3},
    {"Sum_12345678901_11Plus0_005_At2", 12345678901.11 + 0.005, 2, "12345678901.12", 12345678901.12},
    {"Product_3x0_335_At2", 3 * 0.335, 2, "1.01", 1.01},
    {"Product_7x0_175_At2", 7 * 0.175, 2, "1.23", 1.23},
    {"Product_3x0_0215_At3", 3 * 0.0215, 3, "0.065", 0.065},
    {"Product_1_5x0_13_At2", 1.5 * 0.13, 2, "0.20", 0.2},
    {"Product_0_3x0_15_At2", 0.3 * 0.15, 2, "0.05", 0.05},
    {"Product_1x0_145_At2", 1 * 0.145, 2, "0.15", 0.15},
    {"Negative_0_145_At2", -0.145, 2, "-0.15", -0.15},
    {"Negative_0_004_IsZero", -0.004, 2, "0.00", 0.0},
    {"Negative_0_0005_At3", -0.0005, 3, "-0.001", -0.001},
    {"Negative_0_00049_At3_IsZero", -0.00049, 3, "0.000", 0.0},
    {"Negative_2_5_At0", -2.5, 0, "-3", -3.0},
    {"Negative_0_4_At0_IsZero", -0.4, 0, "0", 0.0},
    {"Negative_Tiny_At6_IsZero", -1e-20, 6, "0.000000", 0.0},
    {"NegativeZero_At2", -0.0, 2, "0.00", 0.0},
    {"Eleven_12345678901_235_At2", 12345678901.235, 2, "12345678901.24", 12345678901.24},
    {"Eleven_99999999999_995_Carries", 99999999999.995, 2, "100000000000.00", 100000000000.0},
    {"Twelve_123456789012_345_At2", 123456789012.345, 2, "123456789012.35", 123456789012.35},
    {"Twelve_Negative_123456789012_345_At2", -123456789012.345, 2, "-123456789012.35", -123456789012.35},
    {"Twelve_123456789012_344_At2", 123456789012.344, 2, "123456789012.34", 123456789012.34},
    {"Fifteen_999999999999_995_Carries", 999999999999.995, 2, "1000000000000.00", 1000000000000.0},
    {"Fifteen_123456789012345_At0", 123456789012345.0, 0, "123456789012345", 123456789012345.0},
    {"Sixteen_1234567890123_455_ReadAt15", 1234567890123.455, 2, "1234567890123.46", 1234567890123.46},
    {"Seventeen_98765432109876_545_ReadAt15", 98765432109876.545, 2, "98765432109876.50", 98765432109876.5},
    {"Huge_1e20_At2", 1e20, 2, "100000000000000000000.00", 1e20},
};

class ReadRounding : public ::testing::TestWithParam<ReadCase> {};

// The text, the number and the count of last decimals all say the same figure, which is what
// the user reads.
TEST_P(ReadRounding, TextNumberAndUnitsAreTheDecimalTheUserReads)
{
    const ReadCase &c = GetParam();
    const QString text = FormatWithDecimals(c.value, c.decimals);
    EXPECT_EQ(text.toStdString(), c.text);
    const double number = RoundToPlaces(c.value, c.decimals);
    EXPECT_EQ(number, c.number);
    EXPECT_FALSE(number == 0 && std::signbit(number)) << "a rounded zero has no sign";
    EXPECT_EQ(number, text.toDouble()) << "the number is what the text reads as";
    EXPECT_EQ(RoundToPlaces(number, c.decimals), number) << "a rounded figure stays as it is";
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    long long units = 0;
    if (digits.size() <= 18) {
        ASSERT_TRUE(RoundToUnits(c.value, c.decimals, &units));
        EXPECT_EQ(units, digits.toLongLong());
    } else {
        EXPECT_FALSE(RoundToUnits(c.value, c.decimals, &units)) << "beyond eighteen digits";
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, ReadRounding, ::testing::ValuesIn(kReadCases), mvtest::RowName());

// The rule written out on text, apart from the routine: the fifteen significant digits that
// Qt writes of the value, rounded half away from zero at the decimals by hand.
std::string roundedByHand(double value, int decimals)
{
    const std::string sci = QString::number(std::fabs(value), 'e', 14).toStdString(); // d.dddddddddddddde+XX
    std::string digits = sci.substr(0, 1) + sci.substr(2, 14);
    const int exponent = std::stoi(sci.substr(sci.find('e') + 1));
    if (value == 0)
        digits = std::string(15, '0');
    // The digits with the point after wholeCount of them.
    std::string whole, fraction;
    if (exponent >= 0) {
        digits.append(std::size_t(std::max(0, exponent + 1 - 15)), '0');
        whole = digits.substr(0, std::size_t(exponent + 1));
        fraction = digits.substr(std::size_t(exponent + 1));
    } else {
        whole = "0";
        fraction = std::string(std::size_t(-exponent - 1), '0') + digits;
    }
    fraction.append(std::size_t(decimals + 1), '0');
    const bool up = fraction[std::size_t(decimals)] >= '5';
    std::string kept = whole + fraction.substr(0, std::size_t(decimals));
    if (up) {
        int at = int(kept.size()) - 1;
        while (at >= 0 && kept[std::size_t(at)] == '9')
            kept[std::size_t(at--)] = '0';
        if (at < 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[std::size_t(at)];
    }
    std::string text = kept.substr(0, kept.size() - std::size_t(decimals));
    text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
    if (decimals > 0)
        text += "." + kept.substr(kept.size() - std::size_t(decimals));
    if (value < 0 && kept.find_first_not_of('0') != std::string::npos)
        text.insert(text.begin(), '-');
    return text;
}

// Across magnitudes, near every typed half, on exact halves at the sixteenth digit and at
// random, the routine's text is the rule worked by hand.
TEST(DecimalRounding, TheTextIsTheFifteenDigitsRoundedByHand)
{
    std::vector<double> values;
    for (int k = -20000; k <= 20000; ++k)
        values.insert(values.end(), {(k + 0.5) / 1000, k * 0.001 * 7, k * 0.01 * 0.145});
    for (int j = 1; j <= 10; ++j)
        for (int k = 0; k < 200; ++k)
            values.push_back(std::pow(10.0, 15 - j) + k + std::ldexp(1.0, -j)); // exact halves at the sixteenth digit
    std::mt19937_64 random(15);
    for (int i = 0; i < 20000; ++i) {
        const double mantissa = std::uniform_real_distribution<double>(-10, 10)(random);
        values.push_back(std::ldexp(mantissa, std::uniform_int_distribution<int>(-40, 60)(random)));
        values.push_back(std::uniform_int_distribution<long long>(-1000000000000, 1000000000000)(random) * 0.001);
    }
    for (const double v : {0.0, -0.0, 999999999999999.5, 99999999999999.95, 1e-8, 9.999999999999999e-9, 1e22, 1e23})
        values.push_back(v);
    int mismatches = 0;
    for (const int decimals : {0, 1, 2, 3, 4, 6, 9}) {
        for (const double v : values) {
            const std::string expected = roundedByHand(v, decimals);
            const std::string text = FormatWithDecimals(v, decimals).toStdString();
            if (text != expected && ++mismatches <= 10)
                ADD_FAILURE() << "decimals " << decimals << ", value " << std::setprecision(17) << v << ": by hand " << expected
                              << ", routine " << text;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// A figure typed: the whole text or nothing, never a part of it nor 0.
struct TypedFigureRow {
    const char *name;
    const char *text;
    bool figure;
    double value;
};
const TypedFigureRow kTypedFigureRows[] = {
    {"plain", "12.5", true, 12.5},      {"blanks_around", " -3 ", true, -3},
    {"point_first", ".5", true, 0.5},   {"wide", "411522630.04", true, 411522630.04},
    {"two_points", "1.2.3", false, 0},  {"minus_inside", "1-2", false, 0},
    {"letter_behind", "12a", false, 0}, {"exponent", "1e5", false, 0},
    {"infinity", "inf", false, 0},      {"point_alone", ".", false, 0},
    {"minus_alone", "-", false, 0},     {"empty", "", false, 0},
};

class TypedFigure : public ::testing::TestWithParam<TypedFigureRow> {};

TEST_P(TypedFigure, IsTheWholeTextOrNothing)
{
    const TypedFigureRow &row = GetParam();
    const std::optional<double> read = ReadTypedFigure(QString::fromUtf8(row.text));
    ASSERT_EQ(read.has_value(), row.figure);
    if (row.figure) {
        EXPECT_DOUBLE_EQ(*read, row.value);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TypedFigure, ::testing::ValuesIn(kTypedFigureRows), mvtest::RowName());

} // namespace
