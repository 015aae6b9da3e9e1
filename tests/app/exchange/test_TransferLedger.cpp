// A branch's package loaded at the head office keeps the totals with their lines: the stock
// totals equal a re-post afterwards, to the bit; the payables follow the in-store lines; a
// package that would leave a stock below zero is refused with the figures, nothing written;
// a replaced in-store bill leaves nothing behind, so its number serves again. Both kinds.
#include "DataTransferUnit.h"
#include "ExchangeTestSupport.h"
#include "TableFile.h"
#include "TestHarness.h"
#include "fun_InStore.h"
#include "fun_StockPosting.h"
#include "fun_TotalsRepost.h"
#include "var_GlobeUnit.h"

#include <QFile>
#include <QSqlQuery>
#include <functional>
#include <utility>

using namespace extest;

namespace {

const QString kStart = QStringLiteral("20050110");
const QString kEnd = QStringLiteral("20050205");
const QString kStore = QStringLiteral("02");

struct Line {
    const char *suffix; // "clrk" or "clck"
    const QString &period;
    const char *date, *number, *store, *position, *material, *batch;
    double quantity, amount;
};

void addLine(mv::Connection &c, const Line &l, int line = 1)
{
    const bool in = QLatin1String(l.suffix) == QLatin1String("clrk");
    QMap<QString, QVariant> row{{in ? QStringLiteral("f_rkrq") : QStringLiteral("f_ckrq"), QString::fromLatin1(l.date)},
                                {QStringLiteral("f_djh"), QString::fromLatin1(l.number)},
                                {QStringLiteral("f_dnxh"), line},
                                {QStringLiteral("f_ckbm"), QString::fromLatin1(l.store)},
                                {QStringLiteral("f_cwbm"), QString::fromLatin1(l.position)},
                                {QStringLiteral("f_clbm"), QString::fromLatin1(l.material)},
                                {QStringLiteral("f_pc"), QString::fromLatin1(l.batch)},
                                {QStringLiteral("f_bmbm"), QStringLiteral("01")},
                                {QStringLiteral("f_sl"), l.quantity},
                                {QStringLiteral("f_bzsl"), l.quantity},
                                {QStringLiteral("f_scbz"), QStringLiteral("0")}};
    if (in) {
        row.insert(QStringLiteral("f_gysbm"), QStringLiteral("G1"));
        row.insert(QStringLiteral("f_je"), l.amount);
        row.insert(QStringLiteral("f_sj"), qRound64(l.amount * 13) / 100.0); // the tax at its decimals
        row.insert(QStringLiteral("f_qrbz"), QStringLiteral("0"));
    } else {
        row.insert(QStringLiteral("f_cb"), l.amount);
        row.insert(QStringLiteral("f_cklxbm"), 1);
        row.insert(QStringLiteral("f_dj"), l.quantity != 0 ? l.amount / l.quantity : 0);
    }
    insertRow(c, l.period, QString::fromLatin1(l.suffix), row);
}

// The provisional row an in-store bill's save writes.
void addValuationRow(mv::Connection &c, const char *number, double amount)
{
    c.run(QStringLiteral(
              "insert into tbzgmx(f_djh,f_gysbm,f_djrq,f_zdrbm,f_bmbm,f_gjje,f_jxsj,f_bz) values(?,'G1','20050113','','01',?,?,'')"),
          {QString::fromLatin1(number), amount, amount * 0.13});
}

void addMove(mv::Connection &c, const char *number, const char *from, const char *to, double quantity, double amount)
{
    insertRow(c, kJan, QStringLiteral("clyk"),
              {{QStringLiteral("f_ykrq"), QStringLiteral("20050111")},
               {QStringLiteral("f_djh"), QString::fromLatin1(number)},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_pc"), QStringLiteral("P1")},
               {QStringLiteral("f_ycck"), QString::fromLatin1(from)},
               {QStringLiteral("f_yccw"), QStringLiteral("01")},
               {QStringLiteral("f_yrck"), QString::fromLatin1(to)},
               {QStringLiteral("f_yrcw"), QStringLiteral("01")},
               {QStringLiteral("f_bzsl"), quantity},
               {QStringLiteral("f_je"), amount},
               {QStringLiteral("f_scbz"), QStringLiteral("0")}});
}

void addLoss(mv::Connection &c, const char *number, double quantity, double amount, const QString &store = kStore)
{
    insertRow(c, kJan, QStringLiteral("clsy"),
              {{QStringLiteral("f_syrq"), QStringLiteral("20050115")},
               {QStringLiteral("f_sylx"), 0},
               {QStringLiteral("f_djh"), QString::fromLatin1(number)},
               {QStringLiteral("f_dnxh"), 1},
               {QStringLiteral("f_clbm"), QStringLiteral("0001")},
               {QStringLiteral("f_pc"), QStringLiteral("P1")},
               {QStringLiteral("f_ckbm"), store},
               {QStringLiteral("f_cwbm"), QStringLiteral("01")},
               {QStringLiteral("f_sl"), quantity},
               {QStringLiteral("f_bzsl"), quantity},
               {QStringLiteral("f_je"), amount},
               {QStringLiteral("f_scbz"), QStringLiteral("0")}});
}

// Totals as a re-post of both periods makes them: a sound database to start from.
void repost(mv::Connection &c)
{
    for (const QString &period : {kJan, kFeb})
        RepostStockTotals(c, period, rkAll);
}

// The payables of the live posted in-store lines, as their saves post them.
void postPayables(mv::Connection &c)
{
    for (const QString &period : {kJan, kFeb}) {
        mv::Transaction tx(c);
        TStockPoster poster(c, period);
        QSqlQuery q = c.query(QStringLiteral("select f_rkrq,f_bmbm,f_gysbm,f_je,f_sj from ")
                              + mv::periodTable(period, QStringLiteral("clrk"))
                              + QStringLiteral(" where f_scbz='0' and f_qrbz<>'1' order by f_djh,f_dnxh"));
        QList<QStringList> keys;
        QList<double> values;
        while (q.next()) {
            keys.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
            values.append(q.value(3).toDouble() + q.value(4).toDouble());
        }
        for (qsizetype i = 0; i < keys.size(); ++i) {
            poster.PostColumns(ttDayPayable, PartnerKey(ttDayPayable, keys[i][0], keys[i][1], keys[i][2]),
                               {{QStringLiteral("f_brrkje"), values[i]}});
            poster.PostColumns(ttPeriodPayable, PartnerKey(ttPeriodPayable, keys[i][0], keys[i][1], keys[i][2]),
                               {{QStringLiteral("f_rkje"), values[i]}});
        }
        poster.Flush();
        tx.commit();
    }
}

// The four stock totals of both periods, every value to the bit.
QMap<QString, QStringList> stockTotals(mv::Connection &c)
{
    QMap<QString, QStringList> all;
    for (const QString &period : {kJan, kFeb})
        for (const char *suffix : {"clrhj", "clrpc", "clyhj", "clypc"})
            all.insert(period + QLatin1String(suffix), dumpTable(c, mv::periodTable(period, QLatin1String(suffix))));
    return all;
}

// The payables by key, as the sums of the live posted in-store lines of the key give them.
void expectPayablesFollowLines(mv::Connection &c, const char *when)
{
    for (const QString &period : {kJan, kFeb}) {
        // Keys taken back to nothing keep their row at 0.
        QMap<QString, double> stored, lines;
        QSqlQuery q = c.query(QStringLiteral("select f_rq,f_bmbm,f_gysbm,f_brrkje from ") + mv::periodTable(period, QStringLiteral("yfrhj"))
                              + QStringLiteral(" where f_brrkje<>0"));
        while (q.next())
            stored[q.value(0).toString() + '|' + q.value(1).toString() + '|' + q.value(2).toString()] = q.value(3).toDouble();
        QSqlQuery l = c.query(QStringLiteral("select f_rkrq,f_bmbm,f_gysbm,f_je+f_sj from ")
                              + mv::periodTable(period, QStringLiteral("clrk")) + QStringLiteral(" where f_scbz='0' and f_qrbz<>'1'"));
        while (l.next())
            lines[l.value(0).toString() + '|' + l.value(1).toString() + '|' + l.value(2).toString()] += l.value(3).toDouble();
        ASSERT_EQ(stored.keys(), lines.keys()) << when << " " << period.toStdString();
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            EXPECT_NEAR(stored.value(it.key()), *it, 1e-6) << when << " " << it.key().toStdString();
    }
}

// Head office lines of the branch's store room in and out of the range, of another store room.
void seedOffice(mv::Connection &c)
{
    addLine(c, {"clrk", kJan, "20050113", "R009", "02", "01", "0001", "P1", 10, 100});
    addLine(c, {"clrk", kJan, "20050108", "R008", "02", "01", "0001", "P1", 5, 50});
    addLine(c, {"clck", kJan, "20050114", "C009", "02", "01", "0001", "P1", 4, 40});
    addLine(c, {"clrk", kJan, "20050113", "S001", "03", "01", "0001", "", 7, 70});
    addLine(c, {"clck", kFeb, "20050202", "C109", "02", "01", "0001", "P1", 2, 20});
    addMove(c, "Y900", "03", "02", 1, 10);
}

// The branch's own bills of its store room; its totals as it posted them.
void seedBranch(mv::Connection &c)
{
    addLine(c, {"clrk", kJan, "20050112", "R001", "02", "01", "0001", "P1", 12, 120.5});
    addLine(c, {"clrk", kJan, "20050112", "R001", "02", "02", "0002", "P2", 3, 33.3}, 2);
    addLine(c, {"clck", kJan, "20050114", "C001", "02", "01", "0001", "P1", 6, 61.25});
    addLine(c, {"clrk", kFeb, "20050203", "R101", "02", "01", "0002", "P2", 1, 10.01});
    addMove(c, "Y001", "02", "05", 2, 20.1);
    addLoss(c, "S001", -1, -10.05);
    repost(c);
}

class TransferLedgerTest : public OfficeAndBranchTest {
protected:
    mv::Connection &office() { return conn(); }
    mv::Connection &branch() { return branchDb(); }
    Exchange ex() const { return Exchange(this, workDir()); }

    void SetUp() override
    {
        OfficeAndBranchTest::SetUp();
        m_period = std::exchange(g_sCurPeriod, kFeb);
        m_negative = g_bNegativeStock;
        m_decimals = {g_iQtyDecimals, g_iAmountDecimals};
        g_iQtyDecimals = 2;
        g_iAmountDecimals = 2;
    }
    void TearDown() override
    {
        g_sCurPeriod = m_period;
        g_bNegativeStock = m_negative;
        g_iQtyDecimals = m_decimals.first;
        g_iAmountDecimals = m_decimals.second;
        OfficeAndBranchTest::TearDown();
    }
    void clear(mv::Connection &c)
    {
        for (const QString &period : {kJan, kFeb})
            for (const char *suffix : {"clrk", "clck", "clyk", "clsy", "clrhj", "clrpc", "clyhj", "clypc", "yfrhj", "yfyhj"})
                c.run(QStringLiteral("delete from ") + mv::periodTable(period, QLatin1String(suffix)));
        c.run(QStringLiteral("delete from tbzgmx"));
    }
    // The branch's package of the tables carried over and unpacked, not yet loaded.
    void carry(const QString &list, const QString &ownStore = kStore)
    {
        const TransferResult built = ex().build(branch(), list, kStart, kEnd, ownStore);
        EXPECT_TRUE(built.ok) << built.error.toStdString();
        EXPECT_TRUE(ex().carry().ok);
    }
    TransferResult send(const QString &list)
    {
        carry(list);
        return load();
    }
    TransferResult load(const QString &store = kStore) { return LoadTransferPackage(store, ex().unpacked(), office()); }

private:
    QString m_period;
    bool m_negative = false;
    std::pair<int, int> m_decimals;
};

// What the package carries, and whether negative stock is allowed.
struct Package {
    const char *name;
    const char *tables;
    bool negativeStock;
    const char *replaced;
};
const Package kPackages[] = {
    {"in_and_out_store_lines", "clrk;clck;", false, "仓库02在20050110至20050205的单据已替换：入库单1张、出库单2张"},
    // The head office's out-store lines replaced by none: the stock they took comes back; the
    // branch's take it again where it has it.
    {"out_store_lines_only", "clck;", true, "仓库02在20050110至20050205的单据已替换：出库单2张"},
    // The moves from or to the store room are replaced (the head office's move into it too), and
    // so are its profit-and-loss lines, of which it held none here.
    {"everything_with_totals_moves_and_losses", "clrk;clck;clyk;clsy;clrhj;clyhj;", false,
     "仓库02在20050110至20050205的单据已替换：入库单1张、出库单2张；仓库02在会计期间200501、200502的单据已替换：移库单1张、损溢单0张"},
    {"totals_alone", "clrhj;clyhj;", false, ""},
};

TEST_P(TransferLedgerTest, TheTotalsAfterALoadAreWhatARepostGivesAndThePayablesFollowTheLines)
{
    for (const Package &p : kPackages) {
        SCOPED_TRACE(p.name);
        clear(office());
        clear(branch());
        seedOffice(office());
        addValuationRow(office(), "R009", 100);
        repost(office());
        postPayables(office());
        seedBranch(branch());
        g_bNegativeStock = p.negativeStock;

        const TransferResult loaded = send(QString::fromLatin1(p.tables));
        ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
        EXPECT_EQ(loaded.replaced, QString::fromUtf8(p.replaced));
        const auto afterLoad = stockTotals(office());
        repost(office());
        EXPECT_EQ(stockTotals(office()), afterLoad);
        expectPayablesFollowLines(office(), p.name);

        // Loaded again: the same totals.
        ASSERT_TRUE(LoadTransferPackage(kStore, ex().unpacked(), office()).ok);
        EXPECT_EQ(stockTotals(office()), afterLoad);
        expectPayablesFollowLines(office(), "again");
    }
}

TEST_P(TransferLedgerTest, APackageThatWouldLeaveAStockBelowZeroIsRefusedWithTheFiguresNothingWritten)
{
    g_bNegativeStock = false;
    // 5 on hand from a bill before the range; the branch's package issues 8 of it.
    addLine(office(), {"clrk", kJan, "20050105", "R008", "02", "01", "0001", "", 5, 50});
    addLine(office(), {"clck", kJan, "20050114", "C009", "02", "01", "0001", "", 1, 10});
    repost(office());
    postPayables(office());
    addLine(branch(), {"clck", kJan, "20050114", "C001", "02", "01", "0001", "", 8, 80});
    const auto before = dumpAll(office());

    // In its own period, and in the next one, whose opening it would leave below zero.
    for (const QString &current : {kJan, kFeb}) {
        g_sCurPeriod = current;
        const TransferResult refused = send(QStringLiteral("clck;"));
        EXPECT_FALSE(refused.ok) << current.toStdString();
        // The stock as it stands (5 received, 1 issued) and what the load takes of it in all
        // (8 brought, the 1 it replaces given back).
        EXPECT_TRUE(refused.error.contains(QStringLiteral("库存数量为4 小于减少数量7"))) << refused.error.toStdString();
        EXPECT_TRUE(refused.error.endsWith(QStringLiteral("不能加载！"))) << refused.error.toStdString();
        EXPECT_EQ(dumpAll(office()), before) << current.toStdString();
    }

    // Allowed below zero, the same package loads, and the stock is what the lines leave.
    g_bNegativeStock = true;
    ASSERT_TRUE(LoadTransferPackage(kStore, ex().unpacked(), office()).ok);
    const QString clyhj = mv::periodTable(kJan, QStringLiteral("clyhj"));
    EXPECT_EQ(office().scalar(QStringLiteral("select f_rksl-f_cksl from ") + clyhj + QStringLiteral(" where f_ckbm='02'")).toDouble(),
              -3.0);
    EXPECT_EQ(office()
                  .scalar(QStringLiteral("select f_qcsl from ") + mv::periodTable(kFeb, QStringLiteral("clyhj"))
                          + QStringLiteral(" where f_ckbm='02'"))
                  .toDouble(),
              -3.0);
}

TEST_P(TransferLedgerTest, AReplacedInStoreBillLeavesNothingAndItsNumberServesAgain)
{
    g_bNegativeStock = true;
    g_sCurPeriod = kJan;
    addLine(office(), {"clrk", kJan, "20050113", "R009", "02", "01", "0001", "", 10, 100});
    addValuationRow(office(), "R009", 100);
    // A number of a live bill of the other period keeps its row there.
    addLine(office(), {"clrk", kJan, "20050113", "R007", "02", "01", "0001", "", 1, 1});
    addLine(office(), {"clrk", kFeb, "20050215", "R007", "02", "01", "0001", "", 1, 1});
    addValuationRow(office(), "R007", 1);
    repost(office());
    postPayables(office());
    addLine(branch(), {"clrk", kJan, "20050112", "R001", "02", "01", "0001", "", 12, 120});

    const TransferResult loaded = send(QStringLiteral("clrk;"));
    ASSERT_TRUE(loaded.ok) << loaded.error.toStdString();
    EXPECT_EQ(loaded.replaced, QStringLiteral("仓库02在20050110至20050205的单据已替换：入库单2张"));
    EXPECT_FALSE(ValuationNumberTaken(office(), QStringLiteral("R009")));
    EXPECT_TRUE(ValuationNumberTaken(office(), QStringLiteral("R007")));
    expectPayablesFollowLines(office(), "replaced");

    TInStoreRecords lines;
    TInStoreRecord &l = *lines.Add();
    l.f_djh = QStringLiteral("R009");
    l.f_rkrq = QStringLiteral("20050120");
    l.f_ckbm = QStringLiteral("03");
    l.f_cwbm = QStringLiteral("01");
    l.f_clbm = QStringLiteral("0001");
    l.f_bmbm = QStringLiteral("01");
    l.f_gysbm = QStringLiteral("G1");
    l.f_sl = 2;
    l.f_bzsl = 2;
    l.f_dj = 5;
    l.f_je = 10;
    const TServiceResult saved = SaveInStoreBill(office(), lines, false, {}, false);
    EXPECT_TRUE(saved.ok()) << saved.message.toStdString();
}

// A package changed by hand, as the load finds it unpacked: a file of it rewritten, or its
// index.
void changeCell(const QString &folder, const QString &file, int row, const char *column, const QVariant &value)
{
    mv::TableData data;
    ASSERT_TRUE(mv::readTableFile(folder + '/' + file, data));
    QList<QVariantList> rows;
    for (const QVariantList &r : data.rows)
        rows.append(r);
    const int at = data.columnIndex(QLatin1String(column));
    ASSERT_GE(at, 0) << column;
    rows[row][at] = value;
    data.rows = mv::TableRows(rows);
    ASSERT_TRUE(mv::saveTableFile(data, folder + '/' + file));
}

void setIndex(const QString &folder, const QByteArray &firstLine, const QByteArray &moreNames)
{
    QFile index(folder + QStringLiteral("/ddd.txt"));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = index.readAll().split('\n');
    index.close();
    if (!firstLine.isEmpty())
        lines[0] = firstLine + '\r';
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write(lines.join('\n') + moreNames);
}

// One way of changing the package, and what the refusal must say.
struct HandChange {
    const char *name;
    std::function<void(const QString &folder)> change;
    const char *says;
};
const HandChange kHandChanges[] = {
    {"a_table_named_twice", [](const QString &f) { setIndex(f, {}, "tb200501_clck\r\n"); }, "数据包中数据表tb200501_clck出现不止一次"},
    {"a_table_named_again_in_another_case_a_second_empty_file",
     [](const QString &f) {
         mv::TableData empty;
         ASSERT_TRUE(mv::readTableFile(f + QStringLiteral("/tb200501_clck"), empty));
         empty.rows = mv::TableRows();
         ASSERT_TRUE(mv::saveTableFile(empty, f + QStringLiteral("/TB200501_CLCK")));
         setIndex(f, {}, "TB200501_CLCK\r\n");
     },
     "数据包中数据表tb200501_clck出现不止一次"},
    {"a_quantity_infinite", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clck"), 0, "f_bzsl", qInf()); },
     "数据包文件tb200501_clck第1行f_bzsl列的“inf”不是可以接收的数字"},
    {"an_amount_not_a_number", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 0, "f_je", qQNaN()); },
     "数据包文件tb200501_clrk第1行f_je列的“nan”不是可以接收的数字"},
    {"an_amount_beyond_a_figure", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 1, "f_je", 1e300); },
     "数据包文件tb200501_clrk第2行f_je列的“1e+300”不是可以接收的数字"},
    {"a_quantity_of_letters", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clck"), 0, "f_bzsl", QStringLiteral("12a")); },
     "数据包文件tb200501_clck第1行f_bzsl列的“12a”不是可以接收的数字"},
    {"a_line_number_not_whole", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clck"), 0, "f_dnxh", 1.5); },
     "数据包文件tb200501_clck第1行f_dnxh列的“1.5”不是可以接收的数字"},
    {"a_date_with_a_blank",
     [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 0, "f_rkrq", QStringLiteral("20050113 ")); },
     "数据包文件tb200501_clrk第1行f_rkrq列的“20050113 ”不是日期"},
    {"a_date_outside_the_range",
     [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clck"), 0, "f_ckrq", QStringLiteral("20050109")); },
     "数据包文件tb200501_clck第1行f_ckrq列的日期20050109不在数据包的日期范围20050110至20050205内"},
    {"a_range_that_is_no_date", [](const QString &f) { setIndex(f, "2005011x,20050205", {}); },
     "数据包的日期范围“2005011x,20050205”不是有效的日期"},
    // Fifteen digits before the point are a figure; sixteen are not, quoted as they stand.
    {"an_amount_of_sixteen_digits", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 0, "f_je", 1234567890123456.0); },
     "数据包文件tb200501_clrk第1行f_je列的“1234567890123456”不是可以接收的数字"},
    {"a_quantity_left_empty", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 0, "f_sl", QVariant()); },
     "数据包文件tb200501_clrk第1行f_sl列没有数字"},
    {"a_tax_rate_left_empty", [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 1, "f_clsl", QVariant()); },
     "数据包文件tb200501_clrk第2行f_clsl列没有数字"},
    {"an_archive_holding_one_code_in_two_spellings",
     [](const QString &f) {
         mv::TableData materials;
         materials.columns = {{QStringLiteral("f_clbm"), mv::ColumnType::Text}, {QStringLiteral("f_clmc"), mv::ColumnType::Text}};
         materials.rows = mv::TableRows({{QStringLiteral("AB1"), QStringLiteral("板")}, {QStringLiteral("ab1 "), QStringLiteral("管")}});
         ASSERT_TRUE(mv::saveTableFile(materials, f + QStringLiteral("/tb200501_clda")));
         setIndex(f, {}, "tb200501_clda\r\n");
     },
     "数据包文件tb200501_clda第2行f_clbm列的编码“ab1 ”与第1行的“AB1”是同一编码"},
    {"a_named_file_missing", [](const QString &f) { QFile::remove(f + QStringLiteral("/tb200501_clck")); },
     "数据包中没有数据表文件tb200501_clck"},
    {"a_line_of_another_store_room",
     [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clrk"), 1, "f_ckbm", QStringLiteral("03")); },
     "数据包文件tb200501_clrk第2行f_ckbm列的仓库03不是加载数据的仓库02"},
};

class HandChangedPackages : public TransferLedgerTest {};

TEST_P(HandChangedPackages, AreRefusedNamingWhatNothingWritten)
{
    const HandChange &c = mvtest::currentRow(kHandChanges);
    g_bNegativeStock = false;
    seedOffice(office());
    repost(office());
    postPayables(office());
    seedBranch(branch());
    carry(QStringLiteral("clrk;clck;"));
    c.change(ex().unpacked());
    const auto before = dumpAll(office());
    const QStringList payables = dumpTable(office(), mv::periodTable(kJan, QStringLiteral("yfrhj")));

    const TransferResult r = load();
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8(c.says))) << r.error.toStdString();
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("没有加载任何数据！"))) << r.error.toStdString();
    EXPECT_EQ(dumpAll(office()), before);
    EXPECT_EQ(dumpTable(office(), mv::periodTable(kJan, QStringLiteral("yfrhj"))), payables);
}

MORVANE_DB_ROWS(HandChangedPackages, kHandChanges);

// Codes a package spells otherwise than this database (a trailing blank, another case) are
// stored as it spells them, so that one key keeps one totals row, and the totals equal a
// re-post.
TEST_P(TransferLedgerTest, CodesSpelledOtherwiseTakeTheReceiversSpelling)
{
    g_bNegativeStock = true;
    seedOffice(office());
    repost(office());
    postPayables(office());
    addLine(branch(), {"clrk", kJan, "20050112", "R001", "02", "01", "0001", "P1", 12, 120});
    addLine(branch(), {"clck", kJan, "20050114", "C001", "02", "01", "0001", "P1", 6, 60});
    carry(QStringLiteral("clrk;clck;"));
    changeCell(ex().unpacked(), QStringLiteral("tb200501_clrk"), 0, "f_clbm", QStringLiteral("0001 "));
    changeCell(ex().unpacked(), QStringLiteral("tb200501_clrk"), 0, "f_pc", QStringLiteral("p1"));
    changeCell(ex().unpacked(), QStringLiteral("tb200501_clck"), 0, "f_ckbm", QStringLiteral("02 "));
    changeCell(ex().unpacked(), QStringLiteral("tb200501_clck"), 0, "f_djh", QStringLiteral(" C001 "));

    const TransferResult r = load();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(dumpTable(office(), mv::periodTable(kJan, QStringLiteral("clrk")), QStringLiteral("f_djh='R001'"))
                  .join(' ')
                  .count(QStringLiteral("f_clbm=T:0001|")),
              1);
    EXPECT_EQ(office().scalar(QStringLiteral("select f_pc from tb200501_clrk where f_djh='R001'")).toString(), QStringLiteral("P1"));
    EXPECT_EQ(office().scalar(QStringLiteral("select f_ckbm from tb200501_clck where f_djh='C001'")).toString(), QStringLiteral("02"));
    const auto afterLoad = stockTotals(office());
    repost(office());
    EXPECT_EQ(stockTotals(office()), afterLoad);
    // One row a key in the period's batch totals: 02, 01, 0001, P1.
    EXPECT_EQ(office().scalar(QStringLiteral("select count(*) from tb200501_clypc where f_ckbm='02' and f_clbm='0001'")).toInt(), 1);
    expectPayablesFollowLines(office(), "spelled otherwise");
}

// A period's closing (its period totals) is the next one's opening, key by key.
void expectClosingIsNextOpening(mv::Connection &c, const char *when)
{
    const QString closing = QStringLiteral("f_qc%1+f_rk%1+f_yr%1+f_sy%1+f_qtsr%1-f_ck%1-f_yc%1-f_sh%1-f_qtzc%1");
    QSqlQuery q = c.query(QStringLiteral("select j.f_ckbm,j.f_cwbm,j.f_clbm,") + closing.arg(QStringLiteral("sl")) + QLatin1Char(',')
                          + closing.arg(QStringLiteral("je"))
                          + QStringLiteral(",(select sum(f.f_qcsl) from tb200502_clyhj f where f.f_ckbm=j.f_ckbm "
                                           "and f.f_cwbm=j.f_cwbm and f.f_clbm=j.f_clbm) from tb200501_clyhj j"));
    while (q.next())
        EXPECT_NEAR(q.value(5).toDouble(), q.value(3).toDouble(), 1e-9)
            << when << " " << q.value(0).toString().toStdString() << "/" << q.value(1).toString().toStdString() << "/"
            << q.value(2).toString().toStdString();
}

int countOf(mv::Connection &c, const char *sql)
{
    return c.scalar(QString::fromUtf8(sql)).toInt();
}

// One load of a branch's package: what the two databases hold beside the common seed, the
// tables sent, the store room the package is built for and the one it is loaded for, a change
// made to it on the way, and the refusal or what the head office holds after it.
struct LoadCase {
    const char *name;
    std::function<void(mv::Connection &office, mv::Connection &branch)> seed;
    const char *tables;
    const char *builtFor; // "": every row, as an older builder sends them
    const char *loadedFor;
    std::function<void(const QString &folder)> change;
    const char *refusal; // null: the package loads
    std::function<void(mv::Connection &office)> check;
};
const LoadCase kLoads[] = {
    // A branch keeping a second store room: a package of every store room's lines is refused,
    // naming the line; one of its own store room's lines leaves the head office's 03 alone.
    {"a_second_store_rooms_lines_sent",
     [](mv::Connection &, mv::Connection &b) {
         addLine(b, {"clrk", kJan, "20050113", "R301", "03", "01", "0001", "P1", 5, 50});
     },
     "clrk;clck;",
     "",
     "02",
     {},
     "f_ckbm列的仓库03不是加载数据的仓库02",
     {}},
    {"a_second_store_rooms_lines_kept_at_the_branch",
     [](mv::Connection &, mv::Connection &b) {
         addLine(b, {"clrk", kJan, "20050113", "R301", "03", "01", "0001", "P1", 5, 50});
     },
     "clrk;clck;",
     "02",
     "02",
     {},
     nullptr,
     [](mv::Connection &o) {
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clrk where f_ckbm='03'"), 1);
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clrk where f_djh='R301'"), 0);
     }},
    {"loaded_for_the_wrong_store_room", {}, "clrk;clck;clyk;clsy;", "02", "03", {}, "的仓库02不是加载数据的仓库03", {}},
    // The head office's own move and loss, and another branch's move, stay; the moves to or
    // from 02 and its losses are the package's.
    {"the_receivers_own_and_another_branchs_moves_and_losses",
     [](mv::Connection &o, mv::Connection &) {
         addMove(o, "Y800", "03", "04", 1, 10);
         addMove(o, "Y700", "05", "06", 1, 10);
         addLoss(o, "S800", 1, 10, QStringLiteral("03"));
     },
     "clrk;clck;clyk;clsy;",
     "02",
     "02",
     {},
     nullptr,
     [](mv::Connection &o) {
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clyk where f_djh in ('Y800','Y700')"), 2);
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clsy where f_djh='S800'"), 1);
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clyk where f_djh='Y900'"), 0);
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clyk where f_djh='Y001'"), 1);
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clsy where f_djh='S001'"), 1);
     }},
    {"a_move_outside_its_period",
     {},
     "clyk;",
     "02",
     "02",
     [](const QString &f) { changeCell(f, QStringLiteral("tb200501_clyk"), 0, "f_ykrq", QStringLiteral("19991231")); },
     "数据包文件tb200501_clyk第1行f_ykrq列的日期19991231不在会计期间200501（20050101至20050131）内",
     {}},
    {"a_bill_number_spelled_otherwise_clashes",
     [](mv::Connection &o, mv::Connection &b) {
         addLine(o, {"clrk", kJan, "20050113", "HX0001", "03", "01", "0001", "P1", 1, 10});
         addLine(b, {"clrk", kJan, "20050113", "hX0001 ", "02", "01", "0001", "P1", 1, 10});
     },
     "clrk;",
     "02",
     "02",
     {},
     "入库单号HX0001已存在，请检查！",
     {}},
    // A batch the head office keeps as P3 in February alone: one totals row a key there.
    {"a_batch_spelled_otherwise_in_another_period",
     [](mv::Connection &o, mv::Connection &b) {
         addLine(o, {"clrk", kFeb, "20050215", "R777", "02", "01", "0002", "P3", 1, 10});
         addLine(b, {"clrk", kJan, "20050112", "R002", "02", "01", "0002", "p3", 3, 30});
     },
     "clrk;",
     "02",
     "02",
     {},
     nullptr,
     [](mv::Connection &o) {
         EXPECT_EQ(o.scalar(QStringLiteral("select f_pc from tb200501_clrk where f_djh='R002'")).toString(), QStringLiteral("P3"));
         EXPECT_EQ(countOf(o, "select count(*) from tb200502_clypc where f_clbm='0002' and upper(f_pc)='P3'"), 1);
     }},
    // A material new to the head office, spelled two ways in the package's two files, takes its
    // first spelling; one it keeps in lines and totals but not in its archive takes its own.
    {"materials_outside_the_archive",
     [](mv::Connection &o, mv::Connection &b) {
         addLine(o, {"clrk", kJan, "20050105", "R555", "03", "01", "XY1", "", 1, 10});
         addLine(b, {"clrk", kJan, "20050112", "R003", "02", "01", "abc", "", 1, 1});
         addLine(b, {"clrk", kFeb, "20050203", "R103", "02", "01", "ABC", "", 1, 1});
         addLine(b, {"clrk", kJan, "20050112", "R004", "02", "01", "xy1", "", 1, 1});
     },
     "clrk;",
     "02",
     "02",
     {},
     nullptr,
     [](mv::Connection &o) {
         EXPECT_EQ(countOf(o, "select count(*) from tb200502_clrk where f_djh='R103' and f_clbm='abc'"), 1);
         EXPECT_EQ(countOf(o, "select count(*) from tb200501_clrk where f_djh='R004' and f_clbm='XY1'"), 1);
         EXPECT_EQ(countOf(o, "select count(*) from tb200502_clyhj where upper(f_clbm)='ABC'"), 1);
     }},
    {"a_file_the_index_does_not_name",
     {},
     "clrk;clck;",
     "02",
     "02",
     [](const QString &f) {
         mv::TableData batches;
         for (const char *c : {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc"})
             batches.columns.append({QLatin1String(c), mv::ColumnType::Text});
         batches.columns.append({QStringLiteral("f_rksl"), mv::ColumnType::Float});
         batches.rows = mv::TableRows({{QStringLiteral("99999999"), QStringLiteral("02 "), QStringLiteral("01"), QStringLiteral("0001"),
                                        QStringLiteral("p1"), 5.0}});
         ASSERT_TRUE(mv::saveTableFile(batches, f + QStringLiteral("/tb200501_clrpc")));
     },
     nullptr,
     [](mv::Connection &o) { EXPECT_EQ(countOf(o, "select count(*) from tb200501_clrpc where f_rq='99999999'"), 0); }},
    // Daily totals bringing an other-out figure without their period totals: the period's
    // closing follows them, as the next period's opening does.
    {"daily_totals_without_period_totals",
     [](mv::Connection &, mv::Connection &b) {
         b.run(QStringLiteral("update tb200501_clrhj set f_qtzcsl=2, f_qtzcje=20 where f_rq='20050112' and f_clbm='0001'"));
     },
     "clrhj;",
     "02",
     "02",
     {},
     nullptr,
     [](mv::Connection &o) {
         EXPECT_EQ(o.scalar(QStringLiteral("select f_qtzcsl from tb200501_clyhj where f_ckbm='02' and f_clbm='0001'")).toDouble(), 2.0);
     }},
};

class Loads : public TransferLedgerTest {};

TEST_P(Loads, ReplaceOnlyWhatTheSenderOwnsAndTwiceLeaveWhatOnceLeft)
{
    const LoadCase &c = mvtest::currentRow(kLoads);
    g_bNegativeStock = true;
    seedOffice(office());
    seedBranch(branch());
    if (c.seed)
        c.seed(office(), branch());
    repost(office());
    postPayables(office());
    repost(branch());
    if (c.name == std::string("daily_totals_without_period_totals"))
        c.seed(office(), branch()); // after the branch's re-post, which leaves the other pairs alone
    carry(QString::fromLatin1(c.tables), QString::fromLatin1(c.builtFor));
    if (c.change)
        c.change(ex().unpacked());
    const QString store = QString::fromLatin1(c.loadedFor);
    const auto before = dumpAll(office());

    const TransferResult r = load(store);
    if (c.refusal) {
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.refusal))) << r.error.toStdString();
        EXPECT_EQ(dumpAll(office()), before);
        return;
    }
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    if (c.check)
        c.check(office());
    expectClosingIsNextOpening(office(), "after the load");
    expectPayablesFollowLines(office(), "after the load");
    const auto once = dumpAll(office());
    repost(office());
    EXPECT_EQ(dumpAll(office()), once) << "a re-post changes nothing";
    const TransferResult again = load(store);
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(dumpAll(office()), once) << "loaded twice";
}

MORVANE_DB_ROWS(Loads, kLoads);

// The store room a package comes from, for the hand load to propose.
TEST_P(TransferLedgerTest, APackagesOwnerIsTheStoreRoomOfItsLines)
{
    seedBranch(branch());
    carry(QStringLiteral("clrk;clck;clyk;clsy;clrhj;clyhj;"));
    EXPECT_EQ(TransferPackageOwners(ex().unpacked(), office()), QStringList{QStringLiteral("02")});
    addLine(branch(), {"clrk", kJan, "20050113", "R301", "03", "01", "0001", "P1", 5, 50});
    carry(QStringLiteral("clrk;"), QString());
    EXPECT_TRUE(TransferPackageOwners(ex().unpacked(), office()).isEmpty());
}

// A receipt the package replaces by a smaller one, under an issue after the range: the refusal
// quotes the stock as it stands and what the load takes of it in all, and calls it no issue.
TEST_P(TransferLedgerTest, AReplacedReceiptQuotesTheStockAsItStandsAndTheNetTaken)
{
    g_bNegativeStock = false;
    addLine(office(), {"clrk", kJan, "20050113", "R009", "02", "01", "0001", "", 10, 100});
    addLine(office(), {"clck", kFeb, "20050210", "C201", "02", "01", "0001", "", 8, 80});
    repost(office());
    postPayables(office());
    addLine(branch(), {"clrk", kJan, "20050113", "R001", "02", "01", "0001", "", 5, 50});
    const auto before = dumpAll(office());
    const TransferResult r = send(QStringLiteral("clrk;"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.endsWith(QStringLiteral("的库存数量为2 小于减少数量5，不能加载！"))) << r.error.toStdString();
    EXPECT_EQ(dumpAll(office()), before);
}

// Another desktop saves an out-store bill on the sending store room and dates while the load
// runs: committed before the load's delete, it is deleted, counted and re-posted with the rest;
// after it, it stays whole and posted. Either way the totals equal a re-post.
struct Meanwhile {
    const char *name;
    const char *step;
    const char *words;
    int stays;
};
const Meanwhile kMeanwhile[] = {
    {"saved_before_the_delete", "delete", "仓库02在20050110至20050205的单据已替换：入库单1张、出库单3张", 0},
    {"saved_after_the_delete", "check", "仓库02在20050110至20050205的单据已替换：入库单1张、出库单2张", 1},
};

class LoadMeanwhile : public TransferLedgerTest {};

TEST_P(LoadMeanwhile, ABillSavedMeanwhileIsJudgedCountedAndRepostedOrStays)
{
    const Meanwhile &m = mvtest::currentRow(kMeanwhile);
    g_bNegativeStock = true;
    seedOffice(office());
    repost(office());
    postPayables(office());
    seedBranch(branch());
    carry(QStringLiteral("clrk;clck;"));
    std::unique_ptr<mv::Connection> other = openSecond(QStringLiteral("other"));
    SetTransferLoadStepHook([&](const QString &step) {
        if (step != QLatin1String(m.step))
            return;
        mv::Transaction tx(*other);
        addLine(*other, {"clck", kJan, "20050115", "C777", "02", "01", "0001", "P1", 1, 10});
        RepostStockTotals(*other, kJan, rkAll);
        RepostStockTotals(*other, kFeb, rkAll);
        tx.commit();
    });
    const TransferResult r = load();
    SetTransferLoadStepHook({});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.replaced, QString::fromUtf8(m.words));
    EXPECT_EQ(office().scalar(QStringLiteral("select count(*) from tb200501_clck where f_djh='C777'")).toInt(), m.stays);
    const auto afterLoad = stockTotals(office());
    repost(office());
    EXPECT_EQ(stockTotals(office()), afterLoad);
}

// Only the server lets another desktop commit while a load holds its transaction: the file
// database's writers take turns.
INSTANTIATE_TEST_SUITE_P(Postgres, LoadMeanwhile, ::testing::ValuesIn(std::vector<mv::DbKind>(std::size(kMeanwhile), mv::DbKind::Postgres)),
                         ::mvtest::rowNames(kMeanwhile));

MORVANE_DB_SUITE(TransferLedgerTest);

} // namespace
