// Opening payables, goods in transit and provisionally valued goods, on both database kinds:
// after any run of saves, changes and deletes every opening payable and every list row is
// what it was before plus the live opening lines; a called-up bill saved unchanged changes
// nothing; numbers go on past "99".
#include "OpeningBillTestSupport.h"

#include "Registry.h"
#include "fun_OpeningBills.h"

#include <functional>

using openingtest::OpeningBillDbTest;

namespace {

class OpeningBalanceBills : public OpeningBillDbTest {
protected:
    TServiceResult saved(TOpeningBillKind kind, const TOpeningBillHead &h, const QList<TOpeningBillLine> &lines,
                         const char *loaded = nullptr)
    {
        const QString from = QString::fromLatin1(loaded ? loaded : "");
        const TOpeningLoadedBill bill{from, OpeningBillStamp(MainConnection(), kind, kPeriod, from)};
        return SaveOpeningBill(MainConnection(), kind, kPeriod, h, lines, loaded ? &bill : nullptr);
    }
    TServiceResult::Status save(TOpeningBillKind kind, const TOpeningBillHead &h, const QList<TOpeningBillLine> &lines,
                                const char *loaded = nullptr)
    {
        return saved(kind, h, lines, loaded).status;
    }
    // What a save that does not go through tells the user.
    QString told(TOpeningBillKind kind, const TOpeningBillHead &h, const QList<TOpeningBillLine> &lines)
    {
        const TServiceResult r = saved(kind, h, lines);
        return r.ok() ? QStringLiteral("<saved>") : r.message;
    }
    // Deletes the bill as it is stored now.
    static TServiceResult remove(TOpeningBillKind kind, const QString &number)
    {
        return DeleteOpeningBill(MainConnection(), kind, kPeriod, {number, OpeningBillStamp(MainConnection(), kind, kPeriod, number)});
    }
};

struct Step {
    const char *what;
    std::function<void()> run;
};

TEST_P(OpeningBalanceBills, PayablesAndListsAreTheirBaselinePlusTheLiveLinesAfterEveryStep)
{
    using K = TOpeningBillKind;
    addOtherWriters();
    takeBaseline();
    QByteArray calledUp; // a payables bill as a window called it up
    const QList<Step> steps = {
        {"payables: two suppliers of one department, a gap between the lines",
         [&] {
             ASSERT_EQ(save(K::Dues, head("00000001"), {dues(1, "001", "100", "首"), dues(3, "002", "-50.5")}), TServiceResult::Done);
         }},
        {"payables: a second bill of another department on a supplier the first had",
         [&] { ASSERT_EQ(save(K::Dues, head("00000002", "002"), {dues(1, "001", "20")}), TServiceResult::Done); }},
        {"payables: the first bill changed, 100 to 80, a supplier dropped",
         [&] { ASSERT_EQ(save(K::Dues, head("00000001"), {dues(1, "001", "80")}, "00000001"), TServiceResult::Done); }},
        {"payables: the second bill moved to a new number and department",
         [&] { ASSERT_EQ(save(K::Dues, head("00000003", "001"), {dues(2, "003", "7.25")}, "00000002"), TServiceResult::Done); }},
        {"payables: a change onto a number in use is refused",
         [&] { ASSERT_EQ(save(K::Dues, head("00000001"), {dues(1, "003", "999")}, "00000003"), TServiceResult::Refused); }},
        {"payables: a line without amount is refused",
         [&] {
             ASSERT_EQ(told(K::Dues, head("00000009"), {dues(1, "001", "1"), dues(2, "002", " ")}), QStringLiteral("请将数据填写完整"));
         }},
        {"payables: an amount that is no number fails",
         [&] {
             ASSERT_EQ(told(K::Dues, head("00000009"), {dues(1, "001", "1"), dues(2, "002", "1e")}), QStringLiteral("数据写库错误"));
         }},
        {"in transit: onto the purchase invoice's row and a new one",
         [&] {
             ASSERT_EQ(save(K::InTransit, head("1"), {goods(1, "1001", "002", "100", "17"), goods(2, "1002", "001", "10", "1.7")}),
                       TServiceResult::Done);
         }},
        {"valuation: onto the in-store bill's row and one the in-transit bill does not share",
         [&] {
             ASSERT_EQ(save(K::Valuation, head("1"), {goods(1, "2001", "003", "10", "1.7"), goods(2, "1002", "001", "4", "0")}),
                       TServiceResult::Done);
         }},
        {"valuation: a second bill on the same in-store bill number",
         [&] { ASSERT_EQ(save(K::Valuation, head("2"), {goods(1, "2001", "001", "6", "1")}), TServiceResult::Done); }},
        {"in transit: changed, one invoice dropped, the other lower",
         [&] { ASSERT_EQ(save(K::InTransit, head("1"), {goods(1, "1001", "002", "-40", "-6.8")}, "1"), TServiceResult::Done); }},
        {"in transit: a line without tax is refused",
         [&] { ASSERT_EQ(told(K::InTransit, head("5"), {goods(1, "1003", "002", "1", "")}), QStringLiteral("请将数据填写完整")); }},
        {"valuation: the first bill deleted takes only its own amounts back",
         [&] { ASSERT_TRUE(remove(K::Valuation, QStringLiteral("1")).ok()); }},
        {"payables and in transit deleted",
         [&] {
             calledUp = OpeningBillStamp(MainConnection(), K::Dues, kPeriod, QStringLiteral("00000001"));
             ASSERT_TRUE(remove(K::Dues, QStringLiteral("00000001")).ok());
             ASSERT_TRUE(remove(K::InTransit, QStringLiteral("1")).ok());
         }},
        {"a bill deleted a second time (another desktop was first) is refused and takes nothing back",
         [&] {
             const TServiceResult r = DeleteOpeningBill(MainConnection(), K::Dues, kPeriod, {QStringLiteral("00000001"), calledUp});
             ASSERT_EQ(r.status, TServiceResult::Refused);
             EXPECT_EQ(r.message, QStringLiteral("单据已被其他用户删除或修改，请重新调出单据！"));
         }},
    };
    for (const Step &step : steps) {
        step.run();
        if (HasFatalFailure())
            return;
        expectBaselinePlusLiveLines(QString::fromUtf8(step.what));
    }
    // The in-store bill's row keeps what its own bill and the second opening bill gave it.
    EXPECT_EQ(text(QStringLiteral("select f_gjje from tbzgmx where f_djh='2001'")).toDouble(), 36.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbzgmx")), 2);
}

// One row a kind of opening bill.
struct BillKindRow {
    const char *name;
    TOpeningBillKind kind;
};
const BillKindRow kBillKinds[] = {
    {"dues", TOpeningBillKind::Dues}, {"in_transit", TOpeningBillKind::InTransit}, {"valuation", TOpeningBillKind::Valuation}};

class OpeningBalanceByKind : public OpeningBalanceBills {};

TEST_P(OpeningBalanceByKind, ACalledUpBillSavedUnchangedChangesNothing)
{
    using K = TOpeningBillKind;
    const K kind = mvtest::currentRow(kBillKinds).kind;
    addOtherWriters();
    ASSERT_EQ(save(K::Dues, head("7"), {dues(1, "001", "12.5", "甲"), dues(4, "002", "-3")}), TServiceResult::Done);
    ASSERT_EQ(save(K::InTransit, head("7"), {goods(2, "1001", "001", "8", "1.36", "乙")}), TServiceResult::Done);
    ASSERT_EQ(save(K::Valuation, head("7"), {goods(1, "2001", "002", "9", "1.53"), goods(2, "2002", "003", "1", "0.17")}),
              TServiceResult::Done);
    const QString before = snapshot();
    const QList<TOpeningBillRow> rows = LoadOpeningBill(MainConnection(), kind, kPeriod, QStringLiteral("7"));
    ASSERT_FALSE(rows.isEmpty());
    QList<TOpeningBillLine> lines;
    for (const TOpeningBillRow &r : rows)
        lines.append({r.lineNo, r.document, r.documentDate, r.supplier, QString::number(r.amount, 'g', 15), QString::number(r.tax, 'g', 15),
                      r.remark});
    ASSERT_EQ(save(kind, {rows[0].billNo, rows[0].openingDate, rows[0].department, rows[0].maker}, lines, "7"), TServiceResult::Done);
    EXPECT_EQ(snapshot(), before);
}

TEST_P(OpeningBalanceBills, ListRowsAreAddedToOrStartedWithABlankBeforeTheRemark)
{
    addOtherWriters();
    ASSERT_EQ(SaveOpeningBill(MainConnection(), TOpeningBillKind::InTransit, kPeriod, head("1", "001"),
                              {goods(1, "1001", "002", "100", "17", "补"), goods(2, "1009", "003", "5", "0.85", "新's")})
                  .status,
              TServiceResult::Done);
    // The invoice's row: amounts added, the rest replaced by the line's.
    EXPECT_EQ(text(QStringLiteral("select f_gysbm||'|'||f_djrq||'|'||f_zdrbm||'|'||f_bmbm||'|'||f_bz from tbztmx where f_djh='1001'")),
              QStringLiteral("002|20221215|ADMIN|001|补"));
    EXPECT_EQ(text(QStringLiteral("select f_gjje from tbztmx where f_djh='1001'")).toDouble(), 150.0);
    EXPECT_EQ(text(QStringLiteral("select f_bz from tbztmx where f_djh='1009'")), QStringLiteral(" 新's"));
    // The lines carry the grid's row numbers and the maker.
    EXPECT_EQ(text(QStringLiteral("select f_zdrbm||f_dnxh from tb202301_ztclcsh where f_jhfph='1009'")), QStringLiteral("ADMIN2"));
    // A missing payables row is made with the amount and zeros.
    ASSERT_EQ(SaveOpeningBill(MainConnection(), TOpeningBillKind::Dues, kPeriod, head("1", "002"), {dues(1, "003", "-50")}).status,
              TServiceResult::Done);
    EXPECT_EQ(text(QStringLiteral("select f_qcswje||'|'||f_qcjsje||'|'||f_rkje||'|'||f_fkje||'|'||f_jhfpje from tb202301_yfyhj "
                                  "where f_bmbm='002' and f_gysbm='003'"))
                  .replace(QStringLiteral(".0"), QString()),
              QStringLiteral("-50|0|0|0|0"));
}

// A list row another program wrote under another spelling of a document number is that
// document's row: a line adds to it, its bill's delete takes it back out.
TEST_P(OpeningBalanceBills, AListRowUnderAnotherSpellingIsTheDocumentsRow)
{
    main().run(QStringLiteral("insert into tbztmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) "
                              "values('ab01 ','001','20221201','X','002',10,1,'发票')"));
    ASSERT_EQ(save(TOpeningBillKind::InTransit, head("7", "001"), {goods(1, "AB01", "002", "100", "17", "补")}), TServiceResult::Done);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tbztmx")), 1);
    EXPECT_EQ(text(QStringLiteral("select f_gjje from tbztmx")).toDouble(), 110.0);
    ASSERT_TRUE(remove(TOpeningBillKind::InTransit, QStringLiteral("7")).ok());
    EXPECT_EQ(text(QStringLiteral("select f_gjje||'|'||f_jxsj from tbztmx")).replace(QStringLiteral(".0"), QString()),
              QStringLiteral("10|1"));
}

TEST_P(OpeningBalanceBills, TheProposedNumberGoesOnPastNinetyNine)
{
    const QString table = QStringLiteral("tb202301_zgclcsh");
    const QString value = OpeningBillNumberValue(TOpeningBillKind::Valuation);
    QString notKept;
    // The first use creates the value and asks.
    EXPECT_EQ(ProposeOpeningNumber(MainConnection(), value, table, kind(), QString(), notKept), QString());
    EXPECT_EQ(ProposeOpeningNumber(MainConnection(), value, table, kind(), QString(), notKept), QString());
    for (const char *n : {"98", "99", "100", "9"})
        ASSERT_EQ(SaveOpeningBill(MainConnection(), TOpeningBillKind::Valuation, kPeriod, head(QString::fromLatin1(n)),
                                  {goods(1, n, "001", "1", "0")})
                      .status,
                  TServiceResult::Done);
    EXPECT_EQ(HighestOpeningNumberOf(MainConnection(), table), QStringLiteral("100"));
    ASSERT_EQ(StoreOpeningNumber(value, QStringLiteral("00000041")), QString());
    // The file database counts the table, the server database this desktop's value.
    EXPECT_EQ(ProposeOpeningNumber(MainConnection(), value, table, kind(), QString(), notKept),
              kind() == mv::DbKind::Sqlite ? QStringLiteral("101") : QStringLiteral("00000042"));
    mv::Registry reg;
    ASSERT_TRUE(reg.openKey(QStringLiteral("BILLNUM"), false));
    EXPECT_EQ(reg.readString(QStringLiteral("VALUATIONGOODSINIT")), QStringLiteral("00000041"));
}

TEST(OpeningBalanceRules, TheTaxTakesTheAmountsSignAndDatesMustBeReal)
{
    const struct {
        double amount;
        const char *typed;
        bool ok;
        double tax;
    } taxes[] = {{-100, "17", true, -17}, {100, "-17", true, 17}, {100, "17", true, 17}, {-100, "-17", true, -17},
                 {0, "17", true, 0},      {5, "1x", false, 0},    {5, "", false, 0}};
    for (const auto &t : taxes) {
        double tax = 0;
        EXPECT_EQ(SignedOpeningTax(t.amount, QString::fromLatin1(t.typed), &tax), t.ok) << t.amount << " " << t.typed;
        if (t.ok) {
            EXPECT_EQ(tax, t.tax) << t.amount << " " << t.typed;
        }
    }
    const struct {
        const char *text;
        bool real;
    } dates[] = {{"2003.01.01", true},  {"2004.02.29", true},  {"20030101", false},   {"2003.1.01", false},
                 {"2003.13.01", false}, {"2003.02.30", false}, {"2003.01.0.", false}, {"2003.01.011", false}};
    for (const auto &d : dates)
        EXPECT_EQ(IsRealDottedDate(QString::fromLatin1(d.text)), d.real) << d.text;
}

MORVANE_DB_SUITE(OpeningBalanceBills);
// A save hands back the stamp of the bill as stored: the window that saved it changes it again
// with that stamp, without calling it up anew, and is not refused as if another desktop had.
TEST_P(OpeningBalanceByKind, ASaveHandsBackTheStampItsNextChangeHandsIn)
{
    using K = TOpeningBillKind;
    const K kind = mvtest::currentRow(kBillKinds).kind;
    const auto lines = [kind](const char *amount) {
        return kind == K::Dues ? QList<TOpeningBillLine>{dues(1, "001", QString::fromLatin1(amount))}
                               : QList<TOpeningBillLine>{goods(1, "1001", "001", QString::fromLatin1(amount), "1.36")};
    };
    takeBaseline();
    TServiceResult r = SaveOpeningBill(MainConnection(), kind, kPeriod, head("8"), lines("8"));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    for (const char *amount : {"9", "10"}) {
        SCOPED_TRACE(amount);
        ASSERT_FALSE(r.stamp.isEmpty());
        EXPECT_EQ(r.stamp, OpeningBillStamp(MainConnection(), kind, kPeriod, QStringLiteral("8")));
        const TOpeningLoadedBill held{QStringLiteral("8"), r.stamp};
        r = SaveOpeningBill(MainConnection(), kind, kPeriod, head("8"), lines(amount), &held);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
    }
    EXPECT_EQ(r.stamp, OpeningBillStamp(MainConnection(), kind, kPeriod, QStringLiteral("8")));
    expectBaselinePlusLiveLines(QStringLiteral("after the saves with the stamps handed back"));
}

// The database file can be written, its folder cannot (no journal can be made): the save says
// the file cannot be written, not its step's words, and changes nothing.
class OpeningBillsReadOnlyFolder : public OpeningBalanceBills {};

TEST_P(OpeningBillsReadOnlyFolder, SaveSaysTheFileCannotBeWritten)
{
    const auto before = snapshot();
    makeFolderReadOnly(main());
    const TServiceResult r = saved(TOpeningBillKind::Dues, head("1", "002"), {dues(1, "003", "-50")});
    EXPECT_EQ(r.status, TServiceResult::Failed);
    EXPECT_EQ(r.message, QStringLiteral("数据库文件不能写入，数据没有保存！"));
    undoFailure(main());
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, OpeningBillsReadOnlyFolder, ::testing::Values(mv::DbKind::Sqlite));
MORVANE_DB_ROWS(OpeningBalanceByKind, kBillKinds);

// Every text field of the three opening bills at its column's limit and one over, counted in
// the characters the database keeps (TextTooLong): a character beyond the first plane is one
// though two units of the text, a byte order mark before the text is not stored. At the limit
// the bill is saved and the text stored whole on both kinds; one over is refused before
// anything is written, in words that name the field. A goods line fits its list as well: the
// list's number takes 12 characters (the opening table 20), and its remark 200 with the blank
// that begins it there.
struct BillFieldRow {
    const char *name;
    TOpeningBillKind kind;
    const char *caption; // as the refusal names it
    int line;            // the line the field stands on: 0 for the head
    int width;
    const char *column; // where the opening table keeps it
    void (*set)(TOpeningBillHead &, TOpeningBillLine &, const QString &);
};

using BillHead = TOpeningBillHead;
using BillLine = TOpeningBillLine;
void setBillNo(BillHead &h, BillLine &, const QString &t)
{
    h.billNo = t;
}
void setOpeningDate(BillHead &h, BillLine &, const QString &t)
{
    h.openingDate = t;
}
void setDepartment(BillHead &h, BillLine &, const QString &t)
{
    h.department = t;
}
void setMaker(BillHead &h, BillLine &, const QString &t)
{
    h.maker = t;
}
void setDocument(BillHead &, BillLine &l, const QString &t)
{
    l.document = t;
}
void setDocumentDate(BillHead &, BillLine &l, const QString &t)
{
    l.documentDate = t;
}
void setSupplier(BillHead &, BillLine &l, const QString &t)
{
    l.supplier = t;
}
void setRemark(BillHead &, BillLine &l, const QString &t)
{
    l.remark = t;
}

constexpr auto kValuation = TOpeningBillKind::Valuation;
constexpr auto kInTransit = TOpeningBillKind::InTransit;
constexpr auto kDues = TOpeningBillKind::Dues;
const BillFieldRow kBillFields[] = {
    {"valuation_bill_number", kValuation, "单据号", 0, 12, "f_djh", setBillNo},
    {"valuation_opening_date", kValuation, "初始化日期", 0, 8, "f_cshrq", setOpeningDate},
    {"valuation_department", kValuation, "部门编码", 0, 12, "f_bmbm", setDepartment},
    {"valuation_maker", kValuation, "制单人编码", 0, 12, "f_zdrbm", setMaker},
    {"valuation_in_store_bill", kValuation, "入库单号", 2, 12, "f_rkdh", setDocument},
    {"valuation_in_store_date", kValuation, "入库单日期", 2, 8, "f_rkdrq", setDocumentDate},
    {"valuation_supplier", kValuation, "供应商编码", 2, 20, "f_gysbm", setSupplier},
    {"valuation_remark", kValuation, "备注", 2, 199, "f_bz", setRemark},
    {"in_transit_bill_number", kInTransit, "单据号", 0, 12, "f_djh", setBillNo},
    {"in_transit_opening_date", kInTransit, "初始化日期", 0, 8, "f_cshrq", setOpeningDate},
    {"in_transit_department", kInTransit, "部门编码", 0, 12, "f_bmbm", setDepartment},
    {"in_transit_maker", kInTransit, "制单人编码", 0, 12, "f_zdrbm", setMaker},
    {"in_transit_invoice", kInTransit, "进货发票号", 2, 12, "f_jhfph", setDocument},
    {"in_transit_invoice_date", kInTransit, "发票日期", 2, 8, "f_fprq", setDocumentDate},
    {"in_transit_supplier", kInTransit, "供应商编码", 2, 20, "f_gysbm", setSupplier},
    {"in_transit_remark", kInTransit, "备注", 2, 199, "f_bz", setRemark},
    {"dues_bill_number", kDues, "单据号", 0, 12, "f_djh", setBillNo},
    {"dues_opening_date", kDues, "初始化日期", 0, 8, "f_cshrq", setOpeningDate},
    {"dues_department", kDues, "部门编码", 0, 12, "f_bmbm", setDepartment},
    {"dues_maker", kDues, "制单人编码", 0, 12, "f_zdrbm", setMaker},
    {"dues_supplier", kDues, "供应商编码", 2, 20, "f_gysbm", setSupplier},
    {"dues_remark", kDues, "备注", 2, 200, "f_bz", setRemark},
};

class OpeningBillTooLong : public OpeningBalanceBills {};

TEST_P(OpeningBillTooLong, IsCountedAsStoredAndRefusedOneOverBeforeAnythingIsWritten)
{
    const BillFieldRow &row = mvtest::currentRow(kBillFields);
    addOtherWriters();
    const bool payables = row.kind == kDues;
    const QString emoji = QStringLiteral("\U0001F600");
    const QString mark(QChar(0xFEFF));
    const auto times = [](const QString &unit, int n) { return unit.repeated(n); };
    // A bill of two lines with the field set to the text, under its own number unless the
    // field is the number; its second line's document a list row of its own.
    const auto bill = [&](const QString &number, const QString &text) {
        TOpeningBillHead h = head(number);
        QList<TOpeningBillLine> lines = {payables ? dues(1, "001", "5") : goods(1, "1101", "001", "5", "0.85"),
                                         payables ? dues(2, "002", "6") : goods(2, number + QStringLiteral("02"), "002", "6", "1.02")};
        row.set(h, row.line ? lines[1] : lines[0], text);
        return std::make_pair(h, lines);
    };
    const QString said = QStringLiteral("以下内容太长，不能保存：\n") + (row.line ? QStringLiteral("第%1行").arg(row.line) : QString())
                         + QString::fromUtf8(row.caption) + QStringLiteral("的内容超过%1个字符").arg(row.width);

    const QString before = snapshot();
    for (const QString &over : {times(emoji, row.width + 1), mark + times(QStringLiteral("备"), row.width + 1)}) {
        const auto [h, lines] = bill(QStringLiteral("9"), over);
        const TServiceResult r = saved(row.kind, h, lines);
        EXPECT_EQ(r.status, TServiceResult::Refused) << over.size() << " units";
        EXPECT_EQ(r.message, said);
    }
    EXPECT_EQ(snapshot(), before);

    // At the limit: saved, the text kept whole (without the mark, which is not stored).
    const struct {
        const char *number;
        QString given;
        QString stored;
    } fits[] = {{"11", times(emoji, row.width), times(emoji, row.width)},
                {"12", mark + times(QStringLiteral("备"), row.width), times(QStringLiteral("备"), row.width)}};
    for (const auto &f : fits) {
        SCOPED_TRACE(f.number);
        if (row.set == setMaker)
            main().run(QStringLiteral("insert into tb202301_czyda(f_czybm,f_czymc) values(?,?)"), {f.stored, QStringLiteral("长码")});
        const auto [h, lines] = bill(QString::fromLatin1(f.number), f.given);
        const TServiceResult r = saved(row.kind, h, lines);
        ASSERT_TRUE(r.ok()) << r.message.toStdString();
        const QString number = row.set == setBillNo ? f.stored : h.billNo;
        EXPECT_EQ(text(QStringLiteral("select ") + QLatin1String(row.column) + QStringLiteral(" from ")
                           + mv::periodTable(kPeriod, OpeningBillTableSuffix(row.kind)) + QStringLiteral(" where f_djh=? and f_dnxh=?"),
                       {number, row.line ? row.line : 1}),
                  f.stored);
        if (!payables && (row.set == setDocument || row.set == setRemark)) {
            const QString document = row.set == setDocument ? f.stored : lines[1].document;
            const QString remark = row.set == setRemark ? f.stored : QString();
            EXPECT_EQ(
                text(QStringLiteral("select f_bz from ") + OpeningBillListTable(row.kind) + QStringLiteral(" where f_djh=?"), {document}),
                QLatin1Char(' ') + remark);
        }
    }
}

MORVANE_DB_ROWS(OpeningBillTooLong, kBillFields);

} // namespace
