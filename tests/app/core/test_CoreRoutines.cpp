// The core's routines that need no database: conversions, number and money texts, the
// settings at start-up, the DBConfig values and the rights check before any database is open.
#include "TestHarness.h"

#include "Database.h"
#include "fun_AccountConnection.h"
#include "fun_PublicUnit.h"
#include "fun_SQLPublic.h"
#include "fun_UnitOfWork.h"
#include "var_GlobeUnit.h"
#include "dmd_DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

// Holds routines to exact results, mostly through tables of inputs run in one loop that names the
// failing input. The number formatter is held to written texts and also to
// printfFormatWithDecimals, a second implementation in this file, which serves for random values
// as well. Tests that change the g_ settings call ResetGlobalSettings before and after, because
// these variables outlive a test. The connections used are either never opened or expected to
// fail, and the routines must answer in a defined way all the same.
struct TextCase {
    QString input;
    QString expected;
};

// The length alone decides. Eight characters are cut into four, two and two without a look at what
// they are, so letters pass too; seven give empty text.
TEST(PublicRoutines, FormatYMDTextInsertsTheSeparatorOnlyIntoEightCharacters)
{
    EXPECT_EQ(FormatYMDText(QStringLiteral("20030131"), QStringLiteral("-")), QStringLiteral("2003-01-31"));
    EXPECT_EQ(FormatYMDText(QStringLiteral("20030131"), QStringLiteral(".")), QStringLiteral("2003.01.31"));
    EXPECT_EQ(FormatYMDText(QStringLiteral("2003013"), QStringLiteral("-")), QString());
    EXPECT_EQ(FormatYMDText(QStringLiteral("abcdefgh"), QStringLiteral("/")), QStringLiteral("abcd/ef/gh"));
}

// Digits are gathered from the whole text, so the 9 after the x joins those of the date.
TEST(PublicRoutines, KeepDigitsOnly)
{
    EXPECT_EQ(KeepDigitsOnly(QStringLiteral("2003-01.31号x9")), QStringLiteral("200301319"));
    EXPECT_EQ(KeepDigitsOnly(QStringLiteral("材料")), QString());
}

// Fills on the left up to the width and never cuts: 12345 stays five long at width 4. Empty text
// stays empty and does not become 0000, so a missing number is not turned into zero.
TEST(PublicRoutines, PadWithZeros)
{
    EXPECT_EQ(PadWithZeros(4, QStringLiteral("7")), QStringLiteral("0007"));
    EXPECT_EQ(PadWithZeros(4, QStringLiteral("12345")), QStringLiteral("12345"));
    EXPECT_EQ(PadWithZeros(4, QStringLiteral("1234")), QStringLiteral("1234"));
    EXPECT_EQ(PadWithZeros(4, QString()), QString());
    EXPECT_EQ(PadWithZeros(4, QStringLiteral("2003")) + PadWithZeros(2, QStringLiteral("1")), QStringLiteral("200301"));
}

// Fields count from 1. A number past the last field gives back the whole text, as "a,b,c" with 4
// does, while a field that exists but is empty gives empty text. Callers must know how many fields
// there are to tell the two apart.
TEST(PublicRoutines, ExtractField)
{
    struct Case {
        QString text;
        QChar sep;
        // Held as int because an unsigned char, which the function takes, would be printed as a
        // character in the failure text.
        int n;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("a,b,c"), ',', 1, QStringLiteral("a")},
        {QStringLiteral("a,b,c"), ',', 2, QStringLiteral("b")},
        {QStringLiteral("a,b,c"), ',', 3, QStringLiteral("c")},
        {QStringLiteral("a,b,c"), ',', 4, QStringLiteral("a,b,c")},
        {QStringLiteral("a,,c"), ',', 2, QString()},
        {QStringLiteral("a,"), ',', 2, QString()},
        {QStringLiteral(",a"), ',', 2, QStringLiteral("a")},
        {QString(), ',', 1, QString()},
        {QStringLiteral("0101 钢材"), ' ', 2, QStringLiteral("钢材")},
        {QStringLiteral("202301;202302"), ';', 2, QStringLiteral("202302")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtractField(c.text, c.sep, static_cast<unsigned char>(c.n)), c.expected) << c.text.toStdString() << " n=" << c.n;
    // From a field on: a picked name keeps its spaces.
    const Case from[] = {
        {QStringLiteral("02 O'Brien 五金 100%_特价"), ' ', 2, QStringLiteral("O'Brien 五金 100%_特价")},
        {QStringLiteral("02 O'Brien 五金"), ' ', 1, QStringLiteral("02 O'Brien 五金")},
        {QStringLiteral("0101 钢材"), ' ', 2, QStringLiteral("钢材")},
        {QStringLiteral("0101 "), ' ', 2, QString()},
        {QStringLiteral("0101"), ' ', 2, QStringLiteral("0101")},
        {QString(), ' ', 2, QString()},
    };
    // The rest comes back with its separators: from field 2 of "02 O'Brien 五金" it is "O'Brien 五金",
    // where ExtractField would stop at O'Brien. A text with no second field comes back whole here
    // as well.
    for (const Case &c : from)
        EXPECT_EQ(ExtractFieldsFrom(c.text, c.sep, static_cast<unsigned char>(c.n)), c.expected) << c.text.toStdString() << " n=" << c.n;
}

// One more than the separators found, so a trailing comma counts an empty last field, but empty
// text has no field at all. A separator of two characters is not found even where it stands:
// "a,,b" counts as one.
TEST(PublicRoutines, CountFields)
{
    EXPECT_EQ(CountFields(QString(), QStringLiteral(",")), 0);
    EXPECT_EQ(CountFields(QStringLiteral("a"), QStringLiteral(",")), 1);
    EXPECT_EQ(CountFields(QStringLiteral("a,b,"), QStringLiteral(",")), 3);
    EXPECT_EQ(CountFields(QStringLiteral("a,,b"), QStringLiteral(",,")), 1);
}

// Month and day need two digits each and the day must exist. 1900 had no 29 February, being a
// century not divisible by 400, while 2004 had one.
TEST(PublicRoutines, StripDateSeparatorsAcceptsOnlyRealDates)
{
    const TextCase cases[] = {
        {QStringLiteral("2003-01-31"), QStringLiteral("20030131")},
        {QStringLiteral("2003-02-30"), QString()},
        {QStringLiteral("2003-01-311"), QString()},
        {QStringLiteral("2003-1-31"), QString()},
        {QStringLiteral("2004-02-29"), QStringLiteral("20040229")},
        {QStringLiteral("1900-02-29"), QString()},
        {QStringLiteral("2003-ab-31"), QString()},
    };
    for (const TextCase &c : cases)
        EXPECT_EQ(StripDateSeparators(c.input, QStringLiteral("-")), c.expected) << c.input.toStdString();
    EXPECT_EQ(StripDateSeparators(QStringLiteral("2003.01.31"), QStringLiteral(".")), QStringLiteral("20030131"));
    // With an empty separator the plain eight digits are the expected form.
    EXPECT_EQ(StripDateSeparators(QStringLiteral("20030131"), QString()), QStringLiteral("20030131"));
}

// Two steps matter here. The value is first read at fifteen significant digits, which turns the
// stored 9.99499999999999922 back into the typed 9.995, and then halves go away from zero, giving
// 10.00. Rounding the stored value directly would give 9.99. A negative count of decimals acts as
// none.
TEST(PublicRoutines, FormatWithDecimalsRoundsHalfAwayFromZeroAtFifteenDigits)
{
    struct Case {
        double value;
        int decimals;
        QString expected;
    };
    const Case cases[] = {
        {0.125, 2, QStringLiteral("0.13")},
        {-0.125, 2, QStringLiteral("-0.13")},
        {2.5, 0, QStringLiteral("3")},
        {-2.5, 0, QStringLiteral("-3")},
        {1234567.891, 2, QStringLiteral("1234567.89")}, // no grouping
        {0.5, 3, QStringLiteral("0.500")},
        {0.004, 2, QStringLiteral("0.00")}, // never "-0.00" or ".00"
        {-0.004, 2, QStringLiteral("0.00")},
        {9.995, 2, QStringLiteral("10.00")}, // 9.99499999999999922 reads as 9.995
        {99.999, 2, QStringLiteral("100.00")},
        {1e20, 2, QStringLiteral("100000000000000000000.00")},
        {0, 4, QStringLiteral("0.0000")},
        {7, -1, QStringLiteral("7")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatWithDecimals(c.value, c.decimals), c.expected) << c.value << " @" << c.decimals;
    // A value that is no finite number shows as an empty cell text, not as a word such as nan.
    EXPECT_EQ(FormatWithDecimals(std::numeric_limits<double>::quiet_NaN(), 2), QString());
    EXPECT_EQ(FormatWithDecimals(std::numeric_limits<double>::infinity(), 2), QString());
}

// The formatter written out on printf: the value's digits far past the fifteen ("%.60e"),
// rounded half up on the sixteenth to the fifteen the user reads, then rounded as text at
// the decimals. The grids' formatter must give its text to the character.
QString printfFormatWithDecimals(double value, int decimals)
{
    // The steps below need at least sixteen digits in the buffer, which nan and inf do not give.
    if (!std::isfinite(value))
        return QString(QLatin1String(""));
    if (decimals < 0)
        decimals = 0;
    // Enough for one digit, the point, sixty decimals, an exponent as long as e-324 and the
    // closing zero, 68 characters in all. The sign is taken off by fabs and put back at the end.
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.60e", std::fabs(value));
    QString digits;
    int i = 0;
    for (; buf[i] && buf[i] != 'e'; ++i)
        if (buf[i] >= '0' && buf[i] <= '9')
            digits += QLatin1Char(buf[i]);
    // The loop stopped on the e, so the number behind it is the power of ten of the first digit:
    // 1234.567 is printed as 1.234567e+03 and gives 3.
    int exponent = buf[i] == 'e' ? std::atoi(buf + i + 1) : 0;
    // Index 15 is the sixteenth digit; it has to be read before the text is cut to fifteen.
    const bool fifteenUp = digits[15] >= QLatin1Char('5');
    digits.truncate(15);
    if (fifteenUp) {
        // The carry runs left over nines. If all fifteen were nines they become zeros, a 1 goes in
        // front, the last zero is dropped to stay at fifteen, and the exponent grows by one.
        int at = 14;
        while (at >= 0 && digits[at] == QLatin1Char('9'))
            digits[at--] = QLatin1Char('0');
        if (at < 0) {
            digits = QLatin1Char('1') + digits.left(14);
            ++exponent;
        } else {
            digits[at] = QChar(digits[at].unicode() + 1);
        }
    }
    // How many of the fifteen digits stand before the cut. For 1234.567 at 2 decimals it is 3 + 1
    // + 2 = 6: the digits 123456 are kept, the 7 behind them rounds up, and 123457 becomes
    // 1234.57.
    const int keep = exponent + 1 + decimals;
    QString scaled;
    if (keep <= 0) {
        // At 0 the cut lies just before the first digit, which alone decides: 0.005 at 2 decimals
        // gives 1 and so 0.01. Below 0 at least one zero stands between, so the value is less than
        // half a last unit.
        scaled = (keep == 0 && digits[0] >= QLatin1Char('5')) ? QStringLiteral("1") : QStringLiteral("0");
    } else if (keep >= digits.size()) {
        // Nothing to round; places beyond the fifteen digits are zeros, never digits of the binary
        // value.
        scaled = digits + QString(keep - digits.size(), QLatin1Char('0'));
    } else {
        scaled = digits.left(keep);
        if (digits[keep] >= QLatin1Char('5')) {
            // The second carry. For 9.995 at 2 decimals 999 turns to 000 and gets a 1 in front, so
            // 1000 is read as 10.00.
            int at = scaled.size() - 1;
            while (at >= 0 && scaled[at] == QLatin1Char('9')) {
                scaled[at] = QLatin1Char('0');
                --at;
            }
            if (at < 0)
                scaled.prepend(QLatin1Char('1'));
            else
                scaled[at] = QChar(scaled[at].unicode() + 1);
        }
    }
    // A value of zero comes here as a row of zeros; one is enough, as the next step fills up again
    // to what the decimals need.
    while (scaled.size() > 1 && scaled[0] == QLatin1Char('0'))
        scaled.remove(0, 1);
    // At least one digit must stand before the point: a lone 1 at 2 decimals becomes 001 and is
    // shown as 0.01.
    if (scaled.size() < decimals + 1)
        scaled.prepend(QString(decimals + 1 - scaled.size(), QLatin1Char('0')));
    QString text = decimals > 0 ? scaled.left(scaled.size() - decimals) + QLatin1Char('.') + scaled.right(decimals) : scaled;
    bool zero = true;
    for (QChar c : scaled)
        if (c != QLatin1Char('0'))
            zero = false;
    // The sign depends on the digits that are left, so -0.004 at 2 decimals shows as 0.00 and not
    // as -0.00.
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

struct FormatCase {
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores, and it must be unique in the list.
    const char *name;
    double value;
    int decimals;
    const char *expected;
};

// Found by GoogleTest through the argument's type; without it a failing case would be printed as
// the raw bytes of the struct.
void PrintTo(const FormatCase &c, std::ostream *os)
{
    *os << c.name;
}

class FormatWithDecimalsText : public ::testing::TestWithParam<FormatCase> {};

// The written text checks both implementations: if the two agreed on a wrong result, the first
// comparison would still fail.
TEST_P(FormatWithDecimalsText, GivesThePrintfText)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(FormatWithDecimals(c.value, c.decimals).toStdString(), c.expected);
    EXPECT_EQ(FormatWithDecimals(c.value, c.decimals), printfFormatWithDecimals(c.value, c.decimals));
}

// The row Large shows the fifteen digits at work: 123456789012345678 has eighteen, the sixteenth
// is a 6, so the first fifteen round up to 123456789012346 and three zeros follow.
INSTANTIATE_TEST_SUITE_P(
    Values, FormatWithDecimalsText,
    ::testing::Values(FormatCase{"HalfUp", 0.5, 0, "1"}, FormatCase{"NegativeHalf", -0.5, 0, "-1"},
                      FormatCase{"HalfBelowOne", 0.45, 1, "0.5"},         // 0.450000000000000011
                      FormatCase{"TypedHalfJustBelow", 1.005, 2, "1.01"}, // 1.00499999999999989 reads as 1.005
                      FormatCase{"HalfCarriesIntoNewDigit", 999.9995, 3, "1000.000"}, FormatCase{"NegativeCarry", -9.96, 1, "-10.0"},
                      FormatCase{"NegativeRoundsToZero", -0.0004, 3, "0.000"}, FormatCase{"NegativeZero", -0.0, 2, "0.00"},
                      FormatCase{"TypedHalfAtLastDigit", 2.675, 2, "2.68"}, // 2.67499999999999982 reads as 2.675
                      FormatCase{"Large", 123456789012345678.0, 2, "123456789012346000.00"},
                      FormatCase{"LargeFillsZeros", 1e25, 2, "10000000000000000000000000.00"}, // 15 digits, then zeros
                      FormatCase{"Tiny", 1e-300, 4, "0.0000"}, FormatCase{"TinyNegative", -4e-7, 6, "0.000000"},
                      FormatCase{"TinyRoundsUp", 6e-7, 6, "0.000001"},
                      FormatCase{"TinyHalfJustBelow", 5e-7, 6, "0.000001"}, // 4.99999999999999977e-7 reads as 5e-7
                      FormatCase{"Denormal", 4.9e-324, 2, "0.00"}, FormatCase{"FifteenDigitsOnly", 0.1 + 0.2, 17, "0.30000000000000000"},
                      FormatCase{"ManyDecimals", 1.0 / 3.0, 25, "0.3333333333333330000000000"}, FormatCase{"Whole", 42.0, 0, "42"},
                      FormatCase{"NegativeDecimalsAreNone", -7.5, -3, "-8"}),
    [](const ::testing::TestParamInfo<FormatCase> &info) { return std::string(info.param.name); });

// Values as the ledgers hold them (amounts of two to four decimals, quantities, prices,
// their sums and quotients), whole numbers of a last decimal up to 10^15, and raw doubles of
// every size, at every usual decimals.
TEST(PublicRoutines, FormatWithDecimalsMatchesPrintfOnRandomValues)
{
    // A fixed seed draws the same values on every run, so a failure can be repeated.
    std::mt19937_64 rng(2024);
    int differ = 0;
    // Ends after five differences, since a mistake in the formatter could otherwise report many
    // thousands.
    for (int i = 0; i < 300000 && differ < 5; ++i) {
        double v = 0;
        switch (i % 5) {
        // The remainder is made signed before the subtraction; unsigned, it would wrap round
        // instead of going negative. The result runs from -10000000.00 to 10000000.00 in steps of
        // a hundredth.
        case 0: v = double(std::int64_t(rng() % 2000000001) - 1000000000) / 100.0; break;
        // Multiplying after the division carries the binary error of the quotient along, as a
        // computed amount does.
        case 1: v = double(std::int64_t(rng() % 200000001) - 100000000) / 10000.0 * 3.0; break;
        case 2: v = double(rng() % 100000) / 7.0 - double(rng() % 1000) * 0.125; break;
        case 3: v = double(std::int64_t(rng() % 2000000000000000) - 1000000000000000) / std::pow(10.0, double(rng() % 9)); break;
        default: {
            // Copying the bits reaches doubles of any exponent, including NaN and the infinities,
            // for which both formatters must give empty text.
            const std::uint64_t bits = rng();
            std::memcpy(&v, &bits, sizeof v);
            break;
        }
        }
        const int decimals = int(rng() % 9);
        if (FormatWithDecimals(v, decimals) != printfFormatWithDecimals(v, decimals)) {
            ++differ;
            // Seventeen significant digits identify a double exactly, so the value can be copied
            // from the message into a case of its own.
            ADD_FAILURE() << std::setprecision(17) << v << " @" << decimals << ": " << FormatWithDecimals(v, decimals).toStdString()
                          << " against " << printfFormatWithDecimals(v, decimals).toStdString();
        }
    }
}

// A whole amount ends in 整, one with jiao or fen does not. Missing places between two digits read
// as a single 零: 1001.1 lacks hundreds and tens and has one. Zero, and what rounds to no fen,
// gives empty text, while 1e15 and 1e16 give ERROR, so a caller has to expect three kinds of
// answer.
TEST(PublicRoutines, AmountToChineseUpper)
{
    struct Case {
        double value;
        QString expected;
    };
    const Case cases[] = {
        {1234.56, QStringLiteral("壹仟贰佰叁拾肆圆伍角陆分")},
        {100, QStringLiteral("壹佰圆整")},
        {10.5, QStringLiteral("壹拾圆伍角")},
        {100000, QStringLiteral("壹拾万圆整")},
        {100000000, QStringLiteral("壹亿圆整")},
        {10000.01, QStringLiteral("壹万圆零壹分")},
        {-12, QStringLiteral("负壹拾贰圆整")}, // a negative amount reads as its own size, not ten times it
        {-0.5, QStringLiteral("负伍角")},
        {0.05, QStringLiteral("伍分")},
        {0, QString()},
        {1e16, QStringLiteral("ERROR")},
        {1e15, QStringLiteral("ERROR")},
        {0.125, QStringLiteral("壹角叁分")}, // a half fen rounds away from zero, as the figure does
        {0.145, QStringLiteral("壹角伍分")}, // typed 0.145 shows 0.15
        {-1.005, QStringLiteral("负壹圆零壹分")},
        {1001.1, QStringLiteral("壹仟零壹圆壹角")},
        {120000001.5, QStringLiteral("壹亿贰仟万零壹圆伍角")},
        {0.000001, QStringLiteral("ERROR")}, // exponent form
        {0.00005, QString()},                // rounds to no fen at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(AmountToChineseUpper(c.value), c.expected) << c.value;
    EXPECT_EQ(AmountToChineseUpper(std::numeric_limits<double>::quiet_NaN()), QStringLiteral("ERROR"));
}

// Only a to z change. QString's own toUpper would also turn ä into Ä.
TEST(PublicRoutines, UpperCaseAsciiLeavesOtherLettersAlone)
{
    EXPECT_EQ(UpperCaseAscii(QStringLiteral("dwmc ä 公司 abc")), QStringLiteral("DWMC ä 公司 ABC"));
}

// The stored remark of each kind of bill: the stock bills and the purchase bills have stored
// their apostrophes differently for years, and a printed head keeps what is stored.
struct RemarkCase {
    const char *name;
    TRemarkQuote quote;
    QString expected;
};

class CleanRemarkTest : public ::testing::TestWithParam<RemarkCase> {};

// The kinds differ in the apostrophe alone. For all three the outer spaces go, the plain comma
// becomes a full-width one, and the full-width comma already typed stays as it is.
TEST_P(CleanRemarkTest, TrimsAndReplacesCommaAndApostropheAsTheKindStoresThem)
{
    EXPECT_EQ(CleanRemark(QStringLiteral("  急用,王's，好 "), GetParam().quote), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PublicRoutines, CleanRemarkTest,
                         ::testing::Values(RemarkCase{"StockBill", TRemarkQuote::FullWidth, QStringLiteral("急用，王＇s，好")},
                                           RemarkCase{"PurchaseAndCountSheet", TRemarkQuote::Typographic, QStringLiteral("急用，王’s，好")},
                                           RemarkCase{"PrintedHead", TRemarkQuote::Kept, QStringLiteral("急用，王's，好")}),
                         [](const ::testing::TestParamInfo<RemarkCase> &info) { return std::string(info.param.name); });

// These hold before any database is read. Negative prices start as allowed, and it takes a load of
// the parameters to turn that off.
TEST(GlobalSettings, StartValues)
{
    ResetGlobalSettings();
    EXPECT_EQ(g_sProgramVersion, QStringLiteral("8.1.20"));
    EXPECT_EQ(g_sRegRoot, QStringLiteral("\\Software\\Quarn\\Morvane\\"));
    EXPECT_TRUE(g_bNegativePrice);
    EXPECT_FALSE(g_bCostAsOfBillDate);
    EXPECT_TRUE(g_sDBName.isEmpty());
    EXPECT_TRUE(g_sOperatorCode.isEmpty());
    g_sOperatorStore = QStringLiteral("0001");
    // Written under one name and read under the other: both stand for the same value, so they
    // cannot drift apart.
    EXPECT_EQ(g_sOperatorStoreCode, QStringLiteral("0001"));
    ResetGlobalSettings();
}

TEST(GlobalSettings, InitGlobalSettingsSizesTheWorkAreaAndFixesTheFormats)
{
    ResetGlobalSettings();
    InitGlobalSettings(800, 600, 30, 20);
    // With these inputs the height is 600 less 30, less 20 and less 4 more; the width is 800 less
    // 4.
    EXPECT_EQ(g_iClientHeight, 546);
    EXPECT_EQ(g_iClientWidth, 796);
    EXPECT_GT(g_iScrollBarWidth, 0);
    EXPECT_EQ(g_iDBType, g_iDatabaseKind);

    // The formats are exact texts and must read back to the same moment, since dates are handed
    // about as text.
    EXPECT_EQ(DateToStr(QDate(2003, 1, 31)), QStringLiteral("2003-01-31"));
    EXPECT_EQ(QDate(2003, 1, 31).toString(LongDateFormat), QStringLiteral("2003年01月31日"));
    EXPECT_EQ(StrToDateTime(QStringLiteral("2003-01-31 08:05:00")), QDateTime(QDate(2003, 1, 31), QTime(8, 5, 0)));
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2003, 1, 31), QTime(8, 5, 0))), QStringLiteral("2003-01-31 08:05:00"));
    EXPECT_EQ(StrToDate(QStringLiteral("2003-01-31")), QDate(2003, 1, 31));
    // An impossible day raises; it is not carried over into March.
    EXPECT_THROW(StrToDate(QStringLiteral("2003-02-30")), EConvertError);
    EXPECT_THROW(StrToDateTime(QStringLiteral("soon")), EConvertError);
    ResetGlobalSettings();
}

TEST(PublicRoutines, GetCurrentDateTimeWithoutAServerIsTheLocalClock)
{
    // The local clock is the expected source as long as no data module exists, so the test stops
    // at once if one does.
    ASSERT_EQ(DM, nullptr);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    mv::Connection unopened(QStringLiteral("mv_unopened"));
    const QDateTime now = GetCurrentDateTime(unopened);
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
    EXPECT_FALSE(GetComputerNameText().isEmpty());
}

class DBConfigTest : public mvtest::WorkspaceTest {};

// Written as UserPassword and read as UserPassWord, the value must still be found. A name never
// written reads as empty text, not as an error.
TEST_F(DBConfigTest, ValuesLiveUnderTheKeyAndNamesIgnoreCase)
{
    EXPECT_EQ(ReadDBConfigValue(QStringLiteral("DBName")), QString());
    EXPECT_TRUE(WriteDBConfigValue(QStringLiteral("UserPassword"), QStringLiteral("秘密")));
    EXPECT_EQ(ReadDBConfigValue(QStringLiteral("UserPassWord")), QStringLiteral("秘密"));
}

TEST_F(DBConfigTest, LoadDBConfigReadsEmptyKindAndCreationFlagAsOne)
{
    ResetGlobalSettings();
    LoadDBConfig();
    // With nothing stored yet both numbers come out as 1, so 0 has to be written explicitly to
    // take effect.
    EXPECT_EQ(g_iDBType, 1);
    EXPECT_EQ(g_iDBCreate, 1);

    // The spaces around the 0 are to be ignored; taken as part of the value they would keep it
    // from being read as 0.
    WriteDBConfigValue(QStringLiteral("DBType"), QStringLiteral(" 0 "));
    WriteDBConfigValue(QStringLiteral("DBCreate"), QStringLiteral("0"));
    WriteDBConfigValue(QStringLiteral("DBServerName"), QStringLiteral("db.example:6543"));
    WriteDBConfigValue(QStringLiteral("DBName"), QStringLiteral("QuarnCL"));
    WriteDBConfigValue(QStringLiteral("UserName"), QStringLiteral("sa"));
    WriteDBConfigValue(QStringLiteral("UserPassword"), QStringLiteral("pw"));
    WriteDBConfigValue(QStringLiteral("DBDateStart"), QStringLiteral("20230105"));
    LoadDBConfig();
    EXPECT_EQ(g_iDBType, 0);
    EXPECT_EQ(g_iDBCreate, 0);
    EXPECT_EQ(g_sServerName, QStringLiteral("db.example:6543"));
    EXPECT_EQ(g_sDBName, QStringLiteral("QuarnCL"));
    EXPECT_EQ(g_sDBUser, QStringLiteral("sa"));
    EXPECT_EQ(g_sDBPassword, QStringLiteral("pw"));
    EXPECT_EQ(g_sStartDate, QStringLiteral("20230105"));

    // The server name may carry its port; the database name is folded as the server folds it.
    const mv::ServerParams p = ServerParamsForDatabase(g_sDBName);
    EXPECT_EQ(p.host, QStringLiteral("db.example"));
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.user, QStringLiteral("sa"));
    EXPECT_EQ(p.password, QStringLiteral("pw"));
    EXPECT_EQ(p.database, QStringLiteral("quarncl"));
    // A name that cannot serve as a database name is refused with an exception while the
    // parameters are put together, before any connection is tried.
    EXPECT_THROW(ServerParamsForDatabase(QStringLiteral("x; drop")), mv::DbError);
    ResetGlobalSettings();
}

TEST(DatabaseCreation, WaitForNewDatabaseCountsTheFailuresBeforeSuccess)
{
    // Success counts only if it comes within the first ten calls. After nine failures the tenth
    // call succeeds and the answer is true; after ten the eleventh succeeds too, ends the waiting,
    // and the answer is still false.
    struct Case {
        int failuresFirst;
        bool expected;
        int calls;
    };
    const Case cases[] = {
        {0, true, 1},      {9, true, 10}, {10, false, 11}, {12, false, 13}, // reachable only after 12 tries: reported as not created
        {1000, false, 51},                                                  // never: 51 calls, 50 waits
    };
    for (const Case &c : cases) {
        int calls = 0;
        int waits = 0;
        // The counter goes up before it is compared, so with 9 failures call 10 is the first to
        // return true. The wait is passed in as well, which lets the test count the pauses without
        // sleeping.
        const bool ok = WaitForNewDatabase([&] { return ++calls > c.failuresFirst; },
                                           [&](int ms) {
                                               EXPECT_EQ(ms, 300);
                                               ++waits;
                                           });
        EXPECT_EQ(ok, c.expected) << c.failuresFirst;
        EXPECT_EQ(calls, c.calls) << c.failuresFirst;
        // There is a pause between two calls, but none after the last one, whether it succeeded or
        // the tries ran out.
        EXPECT_EQ(waits, calls - 1) << c.failuresFirst;
    }
}

TEST(RightsCheck, NoOpenDatabaseRefusesEveryCommandWithoutOfferingTheLogin)
{
    ResetGlobalSettings();
    int logins = 0;
    SetOperatorLoginRunner([&](int) { ++logins; });
    // The check itself shows nothing (this suite has no windows to show it in): the refusal
    // is handed to the caller as a message.
    QList<TUserMessage> told;
    const TUserMessageSink tell = [&](const TUserMessage &m) { told << m; };
    const TUserMessage noDatabase{QStringLiteral("请先建立数据库"), QStringLiteral("提示窗口"), TUserMessage::Information};
    mv::Connection unopened(QStringLiteral("mv_unopened"));
    // A command that names no right is refused in the same way as one that does.
    for (const QString &code : {QStringLiteral("020101"), QString()}) {
        told.clear();
        EXPECT_FALSE(CheckRight(unopened, code, tell));
        EXPECT_EQ(told, QList<TUserMessage>{noDatabase});
    }
    // Even the administrator needs a database.
    g_sOperatorCode = QStringLiteral("ADMIN");
    told.clear();
    EXPECT_FALSE(CheckRight(unopened, QStringLiteral("0201"), tell));
    EXPECT_EQ(told, QList<TUserMessage>{noDatabase});
    // The question whether a database is open comes before the question who is logged in; a login
    // would have nothing to check the operator against.
    EXPECT_EQ(logins, 0);
    // The runner holds a reference to the local counter, so it has to be taken out before this
    // function returns.
    SetOperatorLoginRunner(nullptr);
    ResetGlobalSettings();
}

// What the user reads of a caught error: a database failure by its kind, never the driver's
// words about a statement; the program's own words and other errors as they are.
TEST(PublicRoutines, ErrorTextTellsADatabaseFailureByItsKind)
{
    // The driver's words name a table and a column, which is what the user must not be shown.
    const QString driver = QStringLiteral("UNIQUE constraint failed: tb_x.f_a");
    const QString logged = QStringLiteral("数据库执行出错（详细原因已记入日志）！");
    const struct {
        const char *name;
        // An error built with a kind and a statement is told by its kind. One built from a text
        // alone, as in the last row, carries the program's own words and is shown unchanged.
        mv::DbError error;
        QString told;
    } cases[] = {
        {"statement", mv::DbError(driver, mv::DbFailure::Other, QStringLiteral("insert into tb_x values(1)")), logged},
        {"key", mv::DbError(driver, mv::DbFailure::Constraint, QStringLiteral("insert into tb_x values(1)")), logged},
        {"read_only", mv::DbError(driver, mv::DbFailure::ReadOnly, QStringLiteral("update tb_x set f_a=1")),
         mv::failureMessage(mv::DbFailure::ReadOnly)},
        {"gone", mv::DbError(driver, mv::DbFailure::ConnectionLost, QStringLiteral("BEGIN")),
         mv::failureMessage(mv::DbFailure::ConnectionLost)},
        {"own_words", mv::DbError(QStringLiteral("表“tb_x”不存在")), QStringLiteral("表“tb_x”不存在")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ErrorText(c.error), c.told) << c.name;
        // After the caller's own words of what was not done, the same reason.
        EXPECT_EQ(PrefixedFailure(QStringLiteral("没有保存："))(c.error), QStringLiteral("没有保存：") + c.told) << c.name;
        // The text already has its prefix here and must come through as it is, with neither prefix
        // nor reason repeated.
        EXPECT_EQ(DatabaseFailureMessage(c.error, PrefixedFailure(QStringLiteral("没有保存："))(c.error)),
                  QStringLiteral("没有保存：") + c.told)
            << c.name;
    }
    // The conversion error already speaks to the user about what was typed, so its text is kept.
    EXPECT_EQ(ErrorText(EConvertError(QStringLiteral("“1e”不是数字"))), QStringLiteral("“1e”不是数字"));
    // Any other error speaks the library's English: the user reads that the action did not
    // complete, the log has why.
    EXPECT_EQ(ErrorText(std::out_of_range("vector::_M_range_check: __n (which is 3) >= this->size() (which is 3)")),
              QStringLiteral("操作没有完成，详细原因已记入日志。"));
    EXPECT_EQ(ErrorText(std::bad_alloc()), QStringLiteral("操作没有完成，详细原因已记入日志。"));
}

} // namespace

namespace {

// The accounting product's database that cannot be reached is told in the user's words, as
// the subject lookup shows them; the driver's words go to the log.
TEST(AccountConnection, AFailureIsToldInTheUsersWords)
{
    // Removes the folder and what is in it when the test ends, however it ends.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // A file that is there but cannot be opened: a folder of that name.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("QuarnWIN.MDB")));
    // Used for both attempts, so the failed file must leave it fit to be set up again for a
    // server.
    mv::Connection conn(QStringLiteral("account_words"));
    links::AccountSettings files;
    // Kind 0 looks for the file QuarnWIN.MDB in the given folder; kind 1 below goes to a server.
    files.dbType = 0;
    files.path = folder.path();
    QString error;
    EXPECT_FALSE(links::ConnectAccountSystem(conn, files, &error));
    EXPECT_EQ(
        error,
        QStringLiteral("无法打开数据库文件“%1”（详细原因已记入日志）").arg(QDir(folder.path()).filePath(QStringLiteral("QuarnWIN.MDB"))));

    links::AccountSettings server;
    server.dbType = 1;
    server.server = QStringLiteral("127.0.0.1:1"); // nothing listens there
    server.user = QStringLiteral("nobody");
    // Emptied so that the text compared next can only come from the second attempt.
    error.clear();
    EXPECT_FALSE(links::ConnectAccountSystem(conn, server, &error));
    // The message points to the settings and repeats neither the address nor the user name.
    EXPECT_EQ(error, QStringLiteral("连接不上会计软件数据库,请检查设置是否正确!"));
}

} // namespace
