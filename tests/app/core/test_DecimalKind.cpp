// The decimal kinds: every code of the three numberings the program's routines take
// (FormatByDecimals, FormatByPrecisionKind, GetDecimalMask) names the same kind as before,
// and each kind gives its own configured decimals. The four kinds get different decimals,
// so a code read as the wrong kind shows in its row.
#include "fun_DecimalKind.h"
#include "var_GlobeUnit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

enum class Numbering { Decimals, Precision, Mask };

struct KindCase {
    const char *name;
    Numbering numbering;
    int code;
    DecimalKind kind;
    const char *expected;   // 3.14159265 formatted, or the mask
};

void PrintTo(const KindCase &c, std::ostream *os) { *os << c.name; }

const KindCase kKindCases[] = {
    {"Decimals_0_Quantity", Numbering::Decimals, 0, DecimalKind::Quantity, "3.1"},
    {"Decimals_1_Price", Numbering::Decimals, 1, DecimalKind::Price, "3.14"},
    {"Decimals_12_TaxPrice", Numbering::Decimals, 12, DecimalKind::TaxPrice, "3.142"},
    {"Decimals_2_Amount", Numbering::Decimals, 2, DecimalKind::Amount, "3.1416"},
    {"Decimals_11_None", Numbering::Decimals, 11, DecimalKind::None, "3"},
    {"Decimals_3_None", Numbering::Decimals, 3, DecimalKind::None, "3"},
    {"Precision_0_Quantity", Numbering::Precision, 0, DecimalKind::Quantity, "3.1"},
    {"Precision_11_Price", Numbering::Precision, 11, DecimalKind::Price, "3.14"},
    {"Precision_12_TaxPrice", Numbering::Precision, 12, DecimalKind::TaxPrice, "3.142"},
    {"Precision_2_Amount", Numbering::Precision, 2, DecimalKind::Amount, "3.1416"},
    {"Precision_1_None", Numbering::Precision, 1, DecimalKind::None, "3"},
    {"Precision_7_None", Numbering::Precision, 7, DecimalKind::None, "3"},
    {"Mask_0_Quantity", Numbering::Mask, 0, DecimalKind::Quantity, "0.0"},
    {"Mask_1_Price", Numbering::Mask, 1, DecimalKind::Price, "0.00"},
    {"Mask_2_TaxPrice", Numbering::Mask, 2, DecimalKind::TaxPrice, "0.000"},
    {"Mask_3_Amount", Numbering::Mask, 3, DecimalKind::Amount, "0.0000"},
    {"Mask_12_None", Numbering::Mask, 12, DecimalKind::None, "0."},
    {"Mask_minus1_None", Numbering::Mask, -1, DecimalKind::None, "0."},
};

class DecimalKinds : public ::testing::TestWithParam<KindCase> {
protected:
    void SetUp() override
    {
        ResetGlobalSettings();
        g_iQtyDecimals = 1;
        g_iPriceDecimals = 2;
        g_iTaxPriceDecimals = 3;
        g_iAmountDecimals = 4;
    }
    void TearDown() override { ResetGlobalSettings(); }
};

TEST_P(DecimalKinds, TheCodeNamesItsKindAndTheKindItsDecimals)
{
    const KindCase &c = GetParam();
    constexpr double value = 3.14159265;
    switch (c.numbering) {
    case Numbering::Decimals:
        EXPECT_EQ(DecimalKindOfDecimalsCode(c.code), c.kind);
        EXPECT_EQ(FormatByDecimals(c.code, value).toStdString(), c.expected);
        break;
    case Numbering::Precision:
        EXPECT_EQ(DecimalKindOfPrecisionCode(c.code), c.kind);
        EXPECT_EQ(FormatByPrecisionKind(c.code, value).toStdString(), c.expected);
        break;
    case Numbering::Mask:
        EXPECT_EQ(DecimalKindOfMaskCode(c.code), c.kind);
        EXPECT_EQ(GetDecimalMask(c.code).toStdString(), c.expected);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Codes, DecimalKinds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.name); });

TEST(DecimalKind, NegativeDecimalsGiveAWholeNumberAndABareMask)
{
    ResetGlobalSettings();
    g_iAmountDecimals = -2;
    EXPECT_EQ(FormatDecimal(DecimalKind::Amount, 7.5), QStringLiteral("8"));
    EXPECT_EQ(DecimalMask(DecimalKind::Amount), QStringLiteral("0."));
    EXPECT_EQ(DecimalsOf(DecimalKind::None), 0);
    ResetGlobalSettings();
}

} // namespace
