// Bill numbers, navigation, stock and cost lookups and the shared routines of the bill
// windows.
#include "BillTestSupport.h"

#include "Registry.h"
#include "fun_BillLedger.h"
#include "fun_BillNavigation.h"
#include "fun_BillNumber.h"
#include "fun_BillSave.h"
#include "fun_BillShare.h"
#include "fun_InStore.h"
#include "fun_PublicUnit.h"
#include "fun_StockPosting.h"
#include "fun_StockQuery.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <cmath>
#include <limits>

using billtest::BillDbTest;
using billtest::kPeriod;

namespace {

// --- without a database --------------------------------------------------------------------

TEST(BillNumbers, TheSuccessorCountsUpTheDigitsAtTheEnd)
{
    // The digits at the end are counted up within their own width, so leading zeros stay: "0009"
    // gives "0010". Where they are all nines the count starts over at one instead of growing a
    // digit: "9999" gives "0001" and "A999" gives "A001", while "199" still has room and gives
    // "200". An empty number starts at "1".
    const struct {
        const char *from;
        const char *to;
    } cases[] = {{"0009", "0010"},     {"0999", "1000"}, {"9999", "0001"}, {"RK12", "RK13"}, {"", "1"},     {"00000001", "00000002"},
                 {"RK0099", "RK0100"}, {"A999", "A001"}, {"99", "01"},     {"09", "10"},     {"199", "200"}};
    for (const auto &c : cases)
        EXPECT_EQ(IncrementBillNumber(QString::fromLatin1(c.from)), QString::fromLatin1(c.to)) << c.from;
    // A number that is only a prefix has no digits to count and throws, unlike the empty number
    // above, which has a successor.
    EXPECT_THROW(IncrementBillNumber(QStringLiteral("RK")), EConvertError);
    // Only a code made of digits alone is filled up to the width. "A12" keeps its length because
    // of the letter, and nine digits are left whole rather than cut to eight.
    EXPECT_EQ(PadNumericCode(QStringLiteral("123"), 8), QStringLiteral("00000123"));
    EXPECT_EQ(PadNumericCode(QStringLiteral("A12"), 8), QStringLiteral("A12"));
    EXPECT_EQ(PadNumericCode(QStringLiteral("123456789"), 8), QStringLiteral("123456789"));
    // Empty text stays empty instead of becoming "0000", so a field left blank does not turn into
    // a code.
    EXPECT_EQ(PadLeftWithZeros(4, QString()), QString());
    EXPECT_EQ(AllNinesText(3, QStringLiteral("A")), QStringLiteral("A999"));
}

// Stock figures round as every other figure does, as fifteen significant digits show them,
// so a product a hair below a half (0.075 x 3 gives 0.22499999999999998) rounds up as a
// typed half does (2.675 is 2.67499999999999982); the kind's decimals decide, and the
// others get decimals no row uses.
struct ShownCase {
    const char *name;
    DecimalKind kind;
    int decimals;
    double value;
    double rounded;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ShownCase. Without it a failing row would be printed as the raw bytes of the struct.
void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.name;
}

// For the halves, 0.175 x 7 is stored just below 1.225, is 1.225 at fifteen digits and so gives
// 1.23; the negative row mirrors it to -1.23. 1.4999999999999 has only fourteen digits, so nothing
// lifts it to a half and it gives 1. The last two rows are the limits: 1e20 comes back unchanged,
// and infinity becomes 0.
const ShownCase kShownCases[] = {
    {"Price_2_675_TypedHalfUp", DecimalKind::Price, 2, 2.675, 2.68},
    {"Amount_0_075x3_HalfUp", DecimalKind::Amount, 2, 0.075 * 3, 0.23},
    {"Price_0_175x7_HalfUp", DecimalKind::Price, 2, 0.175 * 7, 1.23},
    {"Amount_10_455_HalfUp", DecimalKind::Amount, 2, 10.455, 10.46},
    {"Amount_Minus0_175x7_HalfAwayFromZero", DecimalKind::Amount, 2, -0.175 * 7, -1.23},
    {"Quantity_Minus2_5_HalfAwayFromZero", DecimalKind::Quantity, 0, -2.5, -3.0},
    {"Quantity_0_1Plus0_2", DecimalKind::Quantity, 1, 0.1 + 0.2, 0.3},
    {"Quantity_1_4999999999999999_StaysBelowHalf", DecimalKind::Quantity, 0, 1.4999999999999, 1.0},
    {"Amount_0_004_IsPlainZero", DecimalKind::Amount, 2, 0.004, 0.0},
    {"Amount_Minus0_004_IsPlainZero", DecimalKind::Amount, 2, -0.004, 0.0},
    {"TaxPrice_1e20_TooBigForTheDecimals", DecimalKind::TaxPrice, 3, 1e20, 1e20},
    {"Price_Infinity_IsZero", DecimalKind::Price, 2, std::numeric_limits<double>::infinity(), 0.0},
};

using ShownRounding = apptest::KindDecimalsTest<ShownCase>;

TEST_P(ShownRounding, RoundsTheFifteenDigitsToTheKindsDecimals)
{
    // RoundTo is given the kind and not a number of decimals, so the row's decimals must already
    // be in force for that kind when the body runs.
    const ShownCase &c = GetParam();
    const double rounded = RoundTo(c.value, c.kind);
    EXPECT_EQ(rounded, c.rounded);
    // Minus zero compares equal to zero, so the comparison above would accept it. The sign bit is
    // what tells them apart, and the row with -0.004 is the one that could bring it.
    EXPECT_FALSE(rounded == 0 && std::signbit(rounded)) << "a rounded zero has no sign";
}

// The rows are taken from the array itself, so a case added to kShownCases becomes a test without
// any other change.
INSTANTIATE_TEST_SUITE_P(Rows, ShownRounding, ::testing::ValuesIn(kShownCases), mvtest::RowName());

// The stock key of a store room, material and batch is made in one piece where they are
// ASCII, else from the parts' keys: whichever way it is made, two tuples make one key exactly
// where each of their parts compares equal as the database compares it (trailing blanks
// dropped, upper case by the kind's upper()), and never by running into each other (a part
// holding U+001F, which an import or a package may bring).
TEST(StockCreditKey, IsOneExactlyWhereEveryPartComparesEqual)
{
    const QChar us(0x1f);
    // The last four rows are built to run into each other if the parts were simply joined by
    // U+001F: "M" + U+001F with "P", and "M" with U+001F + "P", both give 01, U+001F, M, U+001F,
    // U+001F, P. The last two do the same between store room and material, so they collide even
    // without the batch. A lone NUL character is a string of length one and not an empty one.
    const QString tuples[][3] = {
        {"01 ", "abc  ", "p1 "},
        {"01", "ABC", "P1"},
        {"", "", ""},
        {"  ", " a", "b "},
        {"仓库a ", "材料b", "批次c"},
        {"仓库A", "材料B", "批次C"},
        {"01", "éa", "p"},
        {"01", "ÉA", "P"},
        {QString(QChar(0)), "x", "y"},
        {"", "X", "Y"},
        {"01", "ß", ""},
        {"01", "SS", ""},
        {"01", QString("M") + us, "P"},
        {"01", "M", us + QString("P")},
        {"01" + QString(us), "M", ""},
        {"01", us + QString("M"), ""},
    };
    // The file database's case, and a server database's under a UTF-8 locale for the letters the
    // tuples hold.
    std::vector<std::pair<char32_t, QString>> serverChanges;
    // The server's case is given as a list of letters and their upper forms: the 26 ASCII letters
    // here and é below. ß has no entry. A tuple that brings another letter with a case needs its
    // pair added, or the list no longer stands for such a server.
    for (char16_t c = u'a'; c <= u'z'; ++c)
        serverChanges.emplace_back(c, QString(QChar(c - u'a' + u'A')));
    serverChanges.emplace_back(U'é', QStringLiteral("É"));
    const mv::TextCase cases[] = {mv::TextCase::ofFile(), mv::TextCase(mv::DbKind::Postgres, serverChanges)};
    // Each of the 16 tuples is compared with all 16, itself included and in both orders, for both
    // cases and with and without the batch: 1024 comparisons.
    for (const mv::TextCase &kind : cases)
        for (bool withBatch : {false, true})
            for (const auto &a : tuples)
                for (const auto &b : tuples) {
                    // The expected answer comes from compareKey part by part, so it follows the
                    // rules of the kind under test. Without batches the third part is left out,
                    // and two tuples that differ only there must share a key.
                    bool same = true;
                    for (int i = 0; i < (withBatch ? 3 : 2); ++i)
                        same = same && mv::compareKey(a[i], kind) == mv::compareKey(b[i], kind);
                    // Both directions are checked at once: a key that differs for equal parts
                    // would split one stock in two, and a key shared by unequal parts would merge
                    // two stocks.
                    EXPECT_EQ(StockCreditKey(kind, a[0], a[1], a[2], withBatch) == StockCreditKey(kind, b[0], b[1], b[2], withBatch), same)
                        << int(kind.kind()) << " " << withBatch << " " << a[0].toStdString() << "|" << a[1].toStdString() << "|"
                        << a[2].toStdString() << " against " << b[0].toStdString() << "|" << b[1].toStdString() << "|"
                        << b[2].toStdString();
                }
}

// A lock is keyed by FNV-1a over the UTF-8 of its parts joined by U+001F, the parts' keys as the
// database compares them: the same key on every desktop and release, whatever the parts hold.
TEST(LockKeys, AreTheHashOfThePartsUtf8)
{
    // The hash is written out here instead of calling the program's own, so a change there shows
    // as a difference. The products overflow on purpose: unsigned arithmetic wraps modulo 2^64,
    // which the algorithm counts on.
    const auto fnv = [](const QStringList &parts) {
        quint64 h = 14695981039346656037ULL;
        for (char c : parts.join(QChar(0x1f)).toUtf8()) {
            // FNV-1a mixes the byte in before it multiplies. The cast matters where char is
            // signed: a UTF-8 byte of 0x80 or more would otherwise be sign-extended and flip the
            // upper 56 bits too, which ASCII parts alone would not reveal.
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ULL;
        }
        return static_cast<qint64>(h);
    };
    const mv::TextCase kind = mv::TextCase::ofFile();
    const QString parts[][3] = {
        {"0001", "000002501", "P1"}, {"仓库 ", "材料b", "批次"}, {"", "", ""}, {"01", "é\u0001", QString(QChar(0x1f))}};
    for (const auto &p : parts) {
        // The period and the word "stock" go in as they are, and only the three codes are folded
        // by compareKey. Both sides call compareKey, so a change in its folding would move them
        // together; the fixed number at the end of the test is what would catch that.
        EXPECT_EQ(StockLockKey(kind, "202401", p[0], p[1], p[2]),
                  fnv({"202401", "stock", mv::compareKey(p[0], kind), mv::compareKey(p[1], kind), mv::compareKey(p[2], kind)}))
            << p[1].toStdString();
        // The table suffix stands where a stock key has "stock", which keeps the text hashed for a
        // bill apart from that of a stock.
        EXPECT_EQ(BillLockKey(kind, "202401", "_clrk", p[1]), fnv({"202401", "_clrk", mv::compareKey(p[1], kind)})) << p[1].toStdString();
    }
    // A key as every release before made it.
    EXPECT_EQ(BillLockKey(kind, "202401", "_clrk", "r1"), Q_INT64_C(1502291620866921684));
}

TEST(BillShare, NumbersDatesAndCapitals)
{
    // The decimals are program-wide variables, so they are reset first; values left by an earlier
    // test would otherwise reach this one.
    ResetGlobalSettings();
    g_iQtyDecimals = 0;
    g_iPriceDecimals = 1;
    // Capitals: the core's routine, negative amounts by the algorithm.
    const struct {
        double value;
        const char *text;
    } capitals[] = {{1234.56, "壹仟贰佰叁拾肆圆伍角陆分"},
                    {100, "壹佰圆整"},
                    {10.5, "壹拾圆伍角"},
                    {100000, "壹拾万圆整"},
                    {100000000, "壹亿圆整"},
                    {10000.01, "壹万圆零壹分"},
                    {-12, "负壹拾贰圆整"},
                    {0.05, "伍分"},
                    {0, ""},
                    {1e16, "ERROR"}};
    // 整 closes an amount only where neither 角 nor 分 follows, so 10.5 ends in 伍角. A gap inside the
    // number is read as 零, as in 10000.01. Zero gives empty text, and 1e16 gives the text "ERROR"
    // instead of throwing.
    for (const auto &c : capitals)
        EXPECT_EQ(AmountToChineseUpper(c.value), QString::fromUtf8(c.text)) << c.value;
    // 2024 is a leap year, so the 29th lies between the two dates and the result is 2; the same
    // dates in 2023 are one day apart.
    EXPECT_EQ(DaysBetweenDates(QStringLiteral("20240301"), QStringLiteral("20240228")), 2);
    EXPECT_EQ(DaysBetweenDates(QStringLiteral("20230301"), QStringLiteral("20230228")), 1);
    // A date with a letter in it gives -1 rather than an exception.
    EXPECT_EQ(DaysBetweenDates(QStringLiteral("2023x301"), QStringLiteral("20230228")), -1);
    EXPECT_EQ(AddDaysToDateText(QStringLiteral("20231231"), 1), QStringLiteral("20240101"));
    // An empty date does not stay empty: adding one day to it gives 19000101.
    EXPECT_EQ(AddDaysToDateText(QString(), 1), QStringLiteral("19000101"));
    EXPECT_EQ(FormatYMDText(QStringLiteral("20230105"), QStringLiteral("-")), QStringLiteral("2023-01-05"));
    // Text that is not eight characters long gives empty text, not a date cut in the wrong places.
    EXPECT_EQ(FormatYMDText(QStringLiteral("2023015"), QStringLiteral("-")), QString());
    // A century year is a leap year only if 400 divides it, which holds for 2000 and not for 1900.
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_FALSE(HasNonAsciiChar(QString()));
    EXPECT_TRUE(HasNonAsciiChar(QStringLiteral("a材")));
}

// --- with a database -----------------------------------------------------------------------

class BillRoutines : public BillDbTest {};

TEST_P(BillRoutines, NumbersOfTheTablesAndOfThisDesktop)
{
    QString notKept;
    // With nothing stored yet the first number is 1 in eight digits. Reading also stores it, which
    // the registry lookup below relies on.
    EXPECT_EQ(ReadNextBillNumber(bnMove, notKept), QStringLiteral("00000001"));
    EXPECT_EQ(notKept, QString());
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("BillId"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("movebillno")), QStringLiteral("00000001"));
    ASSERT_EQ(WriteNextBillNumber(bnMove, QStringLiteral("00000042")), QString());
    // The stored number is handed out as it stands and is not counted up by reading, so whoever
    // uses a number has to write its successor.
    EXPECT_EQ(ReadNextBillNumber(bnMove, notKept), QStringLiteral("00000042"));

    // The file database proposes the table's highest live number plus one.
    EXPECT_EQ(ProposeBillNumber(MainConnection(), bnOutStore, QStringLiteral("_clck"), notKept), QStringLiteral("00000001"));
    // These bills issue material that was never received, so stock has to be allowed to fall below
    // zero for the saves to succeed.
    g_bNegativeStock = true;
    for (const char *n : {"9", "10"}) {
        ToutStoreRecords r;
        *r.Add() = outLine(QString::fromLatin1(n), "20230107", "01", "", "001", "", 1, 1);
        ASSERT_TRUE(SaveOutStoreBill(MainConnection(), r, {}).ok());
    }
    // The highest number is found by comparing text, where "9" is above "10" because '9' is above
    // '1'. Numbers padded to one width do not show this difference.
    EXPECT_EQ(GetMaxBillNumber(MainConnection(), QStringLiteral("_clck")), QStringLiteral("9"));
    EXPECT_EQ(GetMaxBillNumber(MainConnection(), QStringLiteral("_clrk")), QString());
    EXPECT_TRUE(BillNumberExists(MainConnection(), QStringLiteral("_clck"), QStringLiteral("10")));
    // A deleted bill no longer holds its number, so the lookup after this answers false for "10".
    deleteBill(QStringLiteral("_clck"), QStringLiteral("10"));
    EXPECT_FALSE(BillNumberExists(MainConnection(), QStringLiteral("_clck"), QStringLiteral("10")));
}

// A save runs on the connection it is given, a second desktop's here: its transaction, its rows
// and its postings are that connection's, and the program's own connection takes no part.
TEST_P(BillRoutines, ASaveRunsOnTheConnectionItIsGiven)
{
    std::unique_ptr<mv::Connection> desk = openSecond(QStringLiteral("other"));
    // One in-store line, written as the in-store save writes it, without its last prices and
    // with one posting.
    const TInStoreRecord l = inLine(QStringLiteral("C1"), QStringLiteral("20230105"), QStringLiteral("01"), QString(),
                                    QStringLiteral("001"), QString(), 1.5, 3.0);
    // The values are matched to parts.columns by position, 24 on each side, so a column added to
    // one list needs its value at the same place in the other. The bare 0 belongs to f_dnxh, and
    // the two "0" texts at the end to f_scbz and f_qrbz.
    const QVariantList row = {l.f_rkrq,
                              l.f_bmbm,
                              l.f_gysbm,
                              l.f_clbm,
                              l.f_rklxbm,
                              l.f_djh,
                              0,
                              l.f_ckbm,
                              l.f_cwbm,
                              l.f_jldw,
                              l.f_pc,
                              l.f_bzsl,
                              l.f_sl,
                              l.f_dj,
                              l.f_je,
                              l.f_sj,
                              l.f_clsl,
                              l.f_scrq,
                              l.f_bzq,
                              l.f_bz,
                              l.f_zdrbm,
                              l.f_ywybm,
                              QStringLiteral("0"),
                              QStringLiteral("0")};
    TBillSaveParts parts;
    parts.suffix = QStringLiteral("_clrk");
    parts.lineTableMessage = QStringLiteral("保存入库单时出错");
    parts.columns = QStringLiteral(
                        "f_rkrq,f_bmbm,f_gysbm,f_clbm,f_rklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_jldw,f_pc,f_bzsl,f_sl,f_dj,f_je,f_sj,"
                        "f_clsl,f_scrq,f_bzq,f_bz,f_zdrbm,f_ywybm,f_scbz,f_qrbz")
                        .split(QLatin1Char(','));
    parts.count = 1;
    parts.number = QStringLiteral("C1");
    // The index is ignored because count is 1. The lambda holds row by reference, so row has to
    // live until SaveBillRows returns.
    parts.row = [&](int) { return row; };
    mv::Connection *ranOn = nullptr;
    // Starts as true, and ranOn as null, so that both checks fail if afterRows is never called.
    bool mainInTransaction = true;
    // Whether the main connection is in a transaction has to be noted in here, while the save is
    // still under way; after SaveBillRows returns the answer would say nothing about the save.
    parts.afterRows = [&](mv::Connection &c) {
        ranOn = &c;
        mainInTransaction = main().inTransaction();
    };
    parts.steps = 1;
    // Posts 1.5 pieces worth 3.0 under the prefix "rk", and the amount is read back from f_rkje at
    // the end of the test.
    parts.post = [](TStockPoster &poster, int) {
        poster.Post(ttPeriod, StockKey(ttPeriod, QString(), QStringLiteral("01"), QString(), QStringLiteral("001"), QString()),
                    QStringLiteral("rk"), 1.5, 3.0);
    };
    const TServiceResult saved = SaveBillRows(*desk, parts, {});
    ASSERT_TRUE(saved.ok()) << qPrintable(saved.message);
    EXPECT_EQ(ranOn, desk.get());
    EXPECT_FALSE(mainInTransaction);
    // The row is read through the main connection although the other one wrote it, so finding it
    // also shows that the save was committed.
    EXPECT_EQ(main().scalar(QStringLiteral("select count(*) from tb202301_clrk where f_djh='C1'")).toInt(), 1);
    EXPECT_EQ(main().scalar(QStringLiteral("select f_rkje from tb202301_clyhj where f_clbm='001'")).toDouble(), 3.0);
}

TEST_P(BillRoutines, NavigationOrdersNumbersAsTextAndFiltersStoreRoomsBySubstring)
{
    g_bNegativeStock = true;
    // ASSERT_TRUE leaves only the function it stands in, here the lambda, which must therefore
    // return void. A failed save is reported, but the test goes on with the next bill.
    auto in = [](const char *number, const char *date, const char *store) {
        TInStoreRecords r;
        *r.Add() = inLine(QString::fromLatin1(number), QString::fromLatin1(date), QString::fromLatin1(store), "", "001", "", 1, 1);
        ASSERT_TRUE(SaveInStoreBill(MainConnection(), r, false, {}, false).ok());
    };
    // Numbers and dates are put in opposite order on purpose: "9" has the earliest date but is the
    // last as text, after "10" and "11". An order by date or by value would give other neighbours.
    in("9", "20230105", "0101");
    in("10", "20230110", "1012");
    in("11", "20230120", "02");
    const QString from = QStringLiteral("20230101");
    const QString to = QStringLiteral("20230131");
    EXPECT_EQ(FindFirstBill(MainConnection(), bkInStore, kPeriod, from, to, QString()), QStringLiteral("10"));
    EXPECT_EQ(FindLastBill(MainConnection(), bkInStore, kPeriod, from, to, QString()), QStringLiteral("9"));
    EXPECT_EQ(FindNextBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("10"), from, to, QString()), QStringLiteral("11"));
    // There is no wrapping round at the ends: before the first bill and after the last one the
    // answer is empty.
    EXPECT_EQ(FindPriorBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("10"), from, to, QString()), QString());
    EXPECT_EQ(FindNextBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("9"), from, to, QString()), QString());
    // "01" is contained in 0101 and also in the middle of 1012, but not in 02, so bills 9 and 10
    // pass the filter and 11 does not.
    EXPECT_EQ(FindLastBill(MainConnection(), bkInStore, kPeriod, from, to, QStringLiteral("01")), QStringLiteral("9"));
    EXPECT_EQ(FindFirstBill(MainConnection(), bkInStore, kPeriod, from, to, QStringLiteral("01")), QStringLiteral("10"));
    // Dates are inclusive at both ends.
    EXPECT_EQ(FindLastBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("20230110"), QStringLiteral("20230120"), QString()),
              QStringLiteral("11"));
    EXPECT_EQ(FindFirstBill(MainConnection(), bkInStore, kPeriod, QStringLiteral("20230110"), QStringLiteral("20230120"), QString()),
              QStringLiteral("10"));
    // "%" typed into the filter is a plain character.
    EXPECT_EQ(FindLastBill(MainConnection(), bkInStore, kPeriod, from, to, QStringLiteral("%")), QString());
    // Deleted bills and other kinds are not found.
    deleteBill(QStringLiteral("_clrk"), QStringLiteral("9"));
    EXPECT_EQ(FindLastBill(MainConnection(), bkInStore, kPeriod, from, to, QString()), QStringLiteral("11"));
    EXPECT_EQ(FindLastBill(MainConnection(), bkOutStore, kPeriod, from, to, QString()), QString());
    // Moves are found by their source store room only.
    TmoveStoreRecords m;
    *m.Add() = moveLine(QStringLiteral("M1"), "20230108", "02", "", "01", "", "001", "", 1, 1);
    ASSERT_TRUE(SaveMoveBill(MainConnection(), m, {}).ok());
    // M1 goes from store room 02 to 01, so the filter "02" finds it and "01" does not.
    EXPECT_EQ(FindLastBill(MainConnection(), bkMove, kPeriod, from, to, QStringLiteral("02")), QStringLiteral("M1"));
    EXPECT_EQ(FindLastBill(MainConnection(), bkMove, kPeriod, from, to, QStringLiteral("01")), QString());
    // Bill 9 was the only one dated 20230105 and is deleted by now, yet its date is still the
    // earliest: this lookup counts deleted bills, unlike the navigation above. The suffix is
    // accepted in mixed case.
    EXPECT_EQ(GetEarliestBillDate(MainConnection(), kPeriod, QStringLiteral("f_rkrq"), QStringLiteral("_Clrk")),
              QStringLiteral("20230105"));
    EXPECT_EQ(GetEarliestBillDate(MainConnection(), kPeriod, QStringLiteral("f_syrq"), QStringLiteral("_Clsy")), QString());
}

TEST_P(BillRoutines, StockOnHandAndUnitCosts)
{
    g_bNegativeStock = true;
    // Nothing moved yet: all zero.
    EXPECT_EQ(GetStockQuantity(MainConnection(), false, "01", "001", ""), 0.0);
    EXPECT_EQ(GetStockUnitCost(MainConnection(), true, "01", "001", "P1"), 0.0);
    // Position A has 3 opening and 5 other income, B has 4 opening: 12 pieces worth 30 + 50 + 40 =
    // 120, which makes a unit cost of 10.
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_qtsrsl,f_qtsrje) values('01','A','001',3,30,5,50),"
               "('01','B','001',4,40,0,0)");
    main().run("insert into tb202301_clypc(f_ckbm,f_cwbm,f_clbm,f_pc,f_qcsl,f_qcje) values('01','A','001','P1',3,31)");
    // Two positions together; other income counts without batches only.
    EXPECT_EQ(GetStockQuantity(MainConnection(), false, "01", "001", "P1"), 12.0);
    EXPECT_EQ(GetStockAmount(MainConnection(), false, "01", "001", ""), 120.0);
    EXPECT_EQ(GetStockQuantity(MainConnection(), true, "01", "001", "P1"), 3.0);
    EXPECT_EQ(GetStockUnitCost(MainConnection(), false, "01", "001", ""), 10.0);
    // The batch has its own figures in the other table: 31 / 3 is 10.333..., rounded to 10.33.
    EXPECT_EQ(GetStockUnitCost(MainConnection(), true, "01", "001", "P1"), 10.33);
    // A store room's stock in one read gives each key what its own lookup gives; spellings
    // the database compares as one add up.
    main().run("insert into tb202301_clyhj(f_ckbm,f_cwbm,f_clbm,f_qcsl,f_qcje,f_cksl,f_ckje) values('01 ','C','002',2,20,0.5,5),"
               "('01','C','002 ',1,10,0,0),('02','A','001',7,70,0,0)");
    // The lookups below must build their keys with the connection's own text case, or they would
    // miss the entries the store's read put under its keys.
    const mv::TextCase k = main().textCase();
    for (bool withBatch : {false, true}) {
        const QHash<QString, double> store = GetStoreStockQuantities(main(), withBatch, "01");
        // Without batches the keys are 001 and 002, the two spellings of 002 being one. With
        // batches only the P1 row exists. Material 001 in store room 02 must not appear in either.
        EXPECT_EQ(store.size(), withBatch ? 1 : 2) << withBatch;
        EXPECT_EQ(store.value(StockCreditKey(k, "01", "001", "P1", withBatch)),
                  GetStockQuantity(MainConnection(), withBatch, "01", "001", "P1"))
            << withBatch;
        // 2 + 1 received less 0.5 issued is 2.5, and the amounts below give 20 + 10 - 5 = 25. With
        // batches the key is missing, and the hash answers a missing key with zero.
        EXPECT_EQ(store.value(StockCreditKey(k, "01", "002", "", withBatch)), withBatch ? 0.0 : 2.5) << withBatch;
        const QHash<QString, TStockOnHand> figures = GetStoreStockFigures(main(), withBatch, "01");
        EXPECT_EQ(figures.value(StockCreditKey(k, "01", "001", "P1", withBatch)).amount,
                  GetStockAmount(MainConnection(), withBatch, "01", "001", "P1"))
            << withBatch;
        EXPECT_EQ(figures.value(StockCreditKey(k, "01", "002", "", withBatch)).amount, withBatch ? 0.0 : 25.0) << withBatch;
    }
    main().run("delete from tb202301_clyhj where f_cwbm='C' or f_ckbm='02'");
    // A remainder this small rounds to no stock at all, and the unit cost is then 0. Dividing the
    // 31 still on the row by 0.004 would give 7750.
    main().run("update tb202301_clypc set f_qcsl=0.004");
    EXPECT_EQ(GetStockQuantity(MainConnection(), true, "01", "001", "P1"), 0.0);
    EXPECT_EQ(GetStockUnitCost(MainConnection(), true, "01", "001", "P1"), 0.0);

    // As of a date: in-store lines of the date count, others only before it.
    main().run("delete from tb202301_clyhj");
    main().run("delete from tb202301_clypc");
    TInStoreRecords in;
    *in.Add() = inLine("R1", "20230110", "02", "", "002", "P", 5, 10);
    ASSERT_TRUE(SaveInStoreBill(MainConnection(), in, false, {}, false).ok());
    // A line valued against its quantity, as one stored before such a line was refused.
    main().run("update tb202301_clrk set f_je=-10 where f_djh='R1'");
    // The line is now 5 pieces worth -10, so the cost is -2. With the flag set the same figures
    // give 2.
    EXPECT_EQ(GetUnitCostAsOfDate(MainConnection(), false, "20230110", "X", "02", "002", "P"), -2.0);
    EXPECT_EQ(GetUnitCostAsOfDate(MainConnection(), true, "20230110", "X", "02", "002", "P"), 2.0);
    // Given the bill's own number, its lines are left out. R1 is the only bill here, so nothing
    // remains and the cost is 0.
    EXPECT_EQ(GetUnitCostAsOfDate(MainConnection(), false, "20230110", "R1", "02", "002", "P"), 0.0);
    // 1 issued at a cost below zero (the user said yes to it), as a stock valued below zero is.
    ToutStoreRecords out;
    *out.Add() = outLine("C1", "20230110", "02", "", "002", "P", 1, -7);
    TBillEditState answered;
    // The answer is passed in with the save, since no user is there to be asked about the cost
    // below zero.
    answered.negativeCostAnswered = true;
    ASSERT_TRUE(SaveOutStoreBill(MainConnection(), out, answered).ok());
    EXPECT_EQ(GetUnitCostAsOfDate(MainConnection(), false, "20230110", "X", "02", "002", "P"), -2.0);
    // On the 10th the issue of the same day is not counted and the cost stays -2. A day later it
    // is: 5 - 1 = 4 pieces worth -10 + 7 = -3, which gives -0.75.
    EXPECT_EQ(GetUnitCostAsOfDate(MainConnection(), false, "20230111", "X", "02", "002", "P"), -0.75);
}

TEST_P(BillRoutines, OperatorsMakersPeriodsAndCodeNames)
{
    main().run("insert into tb202301_czyda(f_czybm,f_czymc,f_ckbm) values('007','张三','01'),('008','李四','')");
    EXPECT_EQ(GetOperatorStoreRoom(MainConnection(), QStringLiteral("007")), QStringLiteral("01"));
    EXPECT_EQ(GetOperatorStoreRoomText(MainConnection(), QStringLiteral("007")), QStringLiteral("01\\原料库"));
    EXPECT_EQ(GetOperatorStoreRoom(MainConnection(), QStringLiteral("008")), QString());
    EXPECT_TRUE(OperatorHasNoStoreRoom(MainConnection(), QStringLiteral("008")));
    // An operator who is not in the table counts as having no store room, just as one whose store
    // room is empty.
    EXPECT_TRUE(OperatorHasNoStoreRoom(MainConnection(), QStringLiteral("999")));
    EXPECT_FALSE(OperatorHasNoStoreRoom(MainConnection(), QStringLiteral("007")));

    TsyStoreRecords r;
    *r.Add() = plLine(QStringLiteral("S1"), "20230109", "01", "", "001", "", 1, 1);
    // The maker is set on the stored record before the save, as IsBillMaker compares against what
    // the bill holds.
    r.GetItem(0)->f_zdrbm = QStringLiteral("007");
    ASSERT_TRUE(SaveProfitLossBill(MainConnection(), r, {}).ok());
    EXPECT_TRUE(IsBillMaker(main(), QStringLiteral("007"), QStringLiteral("S1"), QStringLiteral("_clsy")));
    // ADMIN gets no exception here: only the operator written in the bill is its maker. A bill
    // that does not exist has no maker either.
    EXPECT_FALSE(IsBillMaker(main(), QStringLiteral("ADMIN"), QStringLiteral("S1"), QStringLiteral("_clsy")));
    EXPECT_FALSE(IsBillMaker(main(), QStringLiteral("007"), QStringLiteral("S2"), QStringLiteral("_clsy")));

    EXPECT_TRUE(CheckDepartmentCodeName(MainConnection(), QStringLiteral("01"), QStringLiteral("生产部")));
    // The name has to match in full; the beginning of the right name is not enough.
    EXPECT_FALSE(CheckDepartmentCodeName(MainConnection(), QStringLiteral("01"), QStringLiteral("生产")));
    EXPECT_TRUE(CheckSupplierCodeName(MainConnection(), QStringLiteral("s1"), QStringLiteral("甲供应商")));
    EXPECT_FALSE(CheckStoreRoomCodeName(MainConnection(), QStringLiteral("09"), QString()));
    main().run(QStringLiteral("insert into tb202301_rklxda(f_rklxbm,f_rklxmc,f_bz) values(3,'采购入库','')"));
    EXPECT_TRUE(CheckInStyleCodeName(MainConnection(), 3, QStringLiteral("采购入库")));
    EXPECT_FALSE(CheckInStyleCodeName(MainConnection(), 4, QStringLiteral("采购入库")));

    // The start date is read from the table rather than written here. The check of its length
    // stops the test if it is missing, as comparing two empty texts would pass without proving
    // anything.
    const QString start = text(QStringLiteral("select f_qsrq from tbxtjzq where f_jzq=?"), {kPeriod});
    ASSERT_EQ(start.size(), 8);
    EXPECT_EQ(GetPeriodStartDate(MainConnection(), kPeriod), start);
    EXPECT_EQ(GetPeriodStartDate(MainConnection(), QStringLiteral("209901")), QString());
    // A range inside the open period: its code alone, without ";".
    EXPECT_EQ(GetPeriodsInDateRange(MainConnection(), start, start), kPeriod);
    // A range that touches no period gives empty text.
    EXPECT_EQ(GetPeriodsInDateRange(MainConnection(), QStringLiteral("19000101"), QStringLiteral("19000102")), QString());

    // "bm" is what is in force before anything was written for this bill. WriteInputMeans answers
    // with empty text when it succeeds, and an unknown name reads as empty text, without a
    // default.
    EXPECT_EQ(ReadInputMeans(QStringLiteral("ckd")), QStringLiteral("bm"));
    EXPECT_EQ(WriteInputMeans(QStringLiteral("ckd"), QStringLiteral("mc")), QString());
    EXPECT_EQ(ReadInputMeans(QStringLiteral("ckd")), QStringLiteral("mc"));
    EXPECT_EQ(ReadInputMeans(QStringLiteral("nosuch")), QString());
}

} // namespace

// The TEST_P bodies of BillRoutines run only once the suite is instantiated with its parameters,
// so this line has to stay with them.
MORVANE_DB_SUITE(BillRoutines);
