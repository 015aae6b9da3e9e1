/*
 * Supplies the fixture behind bill tests: it fills a period database with master data, builds bill
 * lines, saves opening stock through the program's own bill functions and checks the resulting
 * tables. SetUp must have finished before the helpers run, as they read and write the tables of
 * that one period. A test can take a snapshot, act, take another and compare the two, or have the
 * stock tables recounted from the bill lines. The helpers share the program's global settings, so
 * a changed global affects every later save in the test.
 */
#include "BillTestSupport.h"

#include "Database.h"
#include "fun_BillBrowse.h"
#include "fun_BillNavigation.h"
#include "fun_InStore.h"
#include "fun_indecrease.h"
#include "fun_move.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <utility>
#include <QSqlRecord>
#include <cmath>

namespace billtest {

// Several statements below spell out tb202301 or 202301 instead of building the name from this
// constant, so changing the period means changing those as well.
const QString kPeriod = QStringLiteral("202301");

// A refusal is recognised by its wording as well as its status, since other refusals carry the
// same status. If the program's message text changes, this returns false even for the right
// refusal.
bool RefusedForValue(const TServiceResult &result)
{
    return result.status == TServiceResult::Refused && result.message.contains(QStringLiteral("库存数量将为"));
}

// Sets the globals and rows needed for bill windows, on top of what SetUp has done. Negative stock
// is left allowed afterwards, so a test that needs it refused must switch it off after this call.
void BillDbTest::prepareBillWindows()
{
    g_sDBName = QStringLiteral("QuarnCL");
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
    g_iScrollBarWidth = 16;
    g_sPriceType = QStringLiteral("0");
    g_bNegativeStock = true;
    main().run(QStringLiteral("update tbxtjzq set f_qsrq='20230101' where f_jzq=?"), {kPeriod});
    main().run(QStringLiteral("insert into tb202301_clyda(f_clybm,f_clymc,f_bmbm) values('Y1','张三','01')"));
    // Emptying the table first leaves type 1 as its single row, whatever it held before.
    main().run(QStringLiteral("delete from tb202301_rklxda"));
    main().run(QStringLiteral("insert into tb202301_rklxda(f_rklxbm,f_rklxmc,f_bz) values(1,'采购入库','')"));
}

// Brings material 002 in store 01, with no position or batch, to the given quantity and amount by
// saving real bills dated 20230102. The bill numbers L0 and R1 are fixed, so a test should use
// others for its own bills.
void BillDbTest::stockOf(double quantity, double amount)
{
    // A stock valued against its quantity is made as it can be made: 1 issued ahead of any
    // stock at the value to be left below zero (negative stock allowed for it), then the goods
    // received at none of their own. A receipt's line never carries an amount against its
    // quantity.
    const bool against = (quantity > 0 && amount < 0) || (quantity < 0 && amount > 0);
    // For stockOf(5, -20), issuing 1 at cost 20 leaves -1 worth -20, and receiving 6 at amount 0
    // then gives 5 worth -20. With opposite signs, stockOf(-3, 10) issues 1 at cost -10 and
    // receives -2.
    if (against) {
        const bool negativeStock = std::exchange(g_bNegativeStock, true);
        ToutStoreRecords out;
        *out.Add() = outLine(QStringLiteral("L0"), "20230102", "01", "", "002", "", 1, -amount);
        const TServiceResult issued = SaveOutStoreBill(MainConnection(), out, {});
        // Restored before the assertion, because a failing ASSERT leaves the function at once and
        // would otherwise keep negative stock switched on.
        g_bNegativeStock = negativeStock;
        ASSERT_TRUE(issued.ok()) << issued.message.toStdString();
    }
    TInStoreRecords in;
    *in.Add() = inLine(QStringLiteral("R1"), "20230102", "01", "", "002", "", against ? quantity + 1 : quantity, against ? 0 : amount);
    const TServiceResult saved = SaveInStoreBill(MainConnection(), in, false, {}, false);
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
}

// Prepares the database, login, rounding settings and master records that the line builders refer
// to by code.
void BillDbTest::SetUp()
{
    SetUpProgramDatabase(kPeriod, QStringLiteral("20230101"));
    // A fatal failure or skip inside the called function ends that function alone, so it has to be
    // checked here before touching a database that may not be ready.
    if (HasFatalFailure() || IsSkipped())
        return;
    logInAdministrator();
    g_iQtyDecimals = 2;
    g_iPriceDecimals = 2;
    g_iAmountDecimals = 2;
    g_iTaxPriceDecimals = 2;
    // Code 0101 begins with 01 and 1012 contains it, so matching on part of a store code gives a
    // different result from matching the whole code.
    main().run(
        QStringLiteral("insert into tb202301_ckda(f_ckbm,f_ckmc) values('01','原料库'),('02','成品库'),('0101','分库'),('1012','外库')"));
    main().run(QStringLiteral("insert into tb202301_bmda(f_bmbm,f_bmmc,f_jb,f_mj) values('01','生产部',1,1),('02','供应部',1,1)"));
    main().run(QStringLiteral("insert into tb202301_gysda(f_gysbm,f_gysmc,f_jb,f_mj) values('S1','甲供应商',1,1),('S2','乙供应商',1,1)"));
    // Names are built as 材料 plus the code, the same way billLine fills f_clmc, so lines and master
    // records agree. f_zhjj starts at 0 and is one of the values a snapshot follows.
    for (const char *code : {"001", "002", "003", "004"})
        main().run(QStringLiteral("insert into tb202301_clda(f_clbm,f_clmc,f_cltm,f_jldw1,f_jb,f_mj,f_zhjj) values(?,?,'','个',1,1,0)"),
                   {QString::fromLatin1(code), QStringLiteral("材料") + QString::fromLatin1(code)});
}

namespace {

// The fields every kind's line has.
template <class TRecord>
TRecord billLine(const QString &number, const QString &material, const QString &batch, double quantity, double amount)
{
    TRecord l;
    l.f_djh = number;
    l.f_clbm = material;
    l.f_clmc = QStringLiteral("材料") + material;
    l.f_pc = batch;
    // Both quantity fields get the same figure; the recount further down reads f_bzsl.
    l.f_sl = quantity;
    l.f_bzsl = quantity;
    // The price is kept positive whatever the signs, and a zero quantity gives 0 instead of a
    // division by zero. A quantity of -4 with amount 10 gives 2.5. The amount itself is left to
    // the callers, because its field differs between kinds.
    l.f_dj = quantity == 0 ? 0 : std::fabs(amount / quantity);
    l.f_jldw = QStringLiteral("个");
    l.f_zdrbm = QStringLiteral("ADMIN");
    return l;
}

} // namespace

TInStoreRecord BillDbTest::inLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                  const QString &material, const QString &batch, double quantity, double amount, const QString &department,
                                  const QString &supplier)
{
    TInStoreRecord l = billLine<TInStoreRecord>(number, material, batch, quantity, amount);
    l.f_rkrq = date;
    l.f_ckbm = store;
    l.f_cwbm = position;
    l.f_je = amount;
    l.f_clsl = 13;
    // Multiplying by the rate of 13 gives the tax in hundredths, which is rounded and then divided
    // by 100. For an amount of 10.55 that is 137.15, rounded to 137, so the tax is 1.37 and f_hsje
    // becomes 11.92.
    l.f_sj = std::round(amount * 13) / 100;
    l.f_hsje = amount + l.f_sj;
    l.f_bmbm = department;
    l.f_gysbm = supplier;
    l.f_scrq = QStringLiteral("20221201");
    l.f_bzq = 90;
    return l;
}

// An issue line carries its value in f_cb instead of f_je. Quantity and cost are passed as
// positive numbers for a normal issue; the recount subtracts them.
ToutStoreRecord BillDbTest::outLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                    const QString &material, const QString &batch, double quantity, double cost)
{
    ToutStoreRecord l = billLine<ToutStoreRecord>(number, material, batch, quantity, cost);
    l.f_ckrq = date;
    l.f_bmbm = QStringLiteral("01");
    l.f_ckbm = store;
    l.f_cwbm = position;
    l.f_cb = cost;
    return l;
}

// One line describes both ends of a move, with the same quantity and amount leaving the first
// store and position and entering the second.
TmoveStoreRecord BillDbTest::moveLine(const QString &number, const QString &date, const QString &fromStore, const QString &fromPosition,
                                      const QString &toStore, const QString &toPosition, const QString &material, const QString &batch,
                                      double quantity, double amount)
{
    TmoveStoreRecord l = billLine<TmoveStoreRecord>(number, material, batch, quantity, amount);
    l.f_ykrq = date;
    l.f_ycck = fromStore;
    l.f_yccw = fromPosition;
    l.f_yrck = toStore;
    l.f_yrcw = toPosition;
    l.f_je = amount;
    return l;
}

TsyStoreRecord BillDbTest::plLine(const QString &number, const QString &date, const QString &store, const QString &position,
                                  const QString &material, const QString &batch, double quantity, double amount)
{
    TsyStoreRecord l = billLine<TsyStoreRecord>(number, material, batch, quantity, amount);
    l.f_syrq = date;
    l.f_ckbm = store;
    l.f_cwbm = position;
    l.f_je = amount;
    // The sign of the quantity picks the direction text, and zero counts as a surplus. The
    // quantity keeps its sign in the line, so a loss of 2 is stored as -2.
    l.f_syfx = quantity < 0 ? g_sLossText : g_sSurplusText;
    return l;
}

namespace {

// Reads a table into a map from key text to the row's values. An empty column list reads every
// column, and the key columns stay among the values too.
TableRows readTable(mv::Connection &conn, const QString &table, const QStringList &keys, const QStringList &columns = {})
{
    TableRows rows;
    QSqlQuery q = conn.query(QStringLiteral("select ") + (columns.isEmpty() ? QStringLiteral("*") : columns.join(QLatin1Char(',')))
                             + QStringLiteral(" from ") + table);
    const QSqlRecord rec = q.record();
    while (q.next()) {
        QStringList key;
        QVariantList values;
        for (int i = 0; i < rec.count(); ++i) {
            // Field names are lowered before the lookup, so callers must give the keys in lower
            // case. Key parts follow the column order of the result, not the order of the list.
            const QString name = rec.fieldName(i).toLower();
            if (keys.contains(name))
                key << q.value(i).toString();
            values << q.value(i);
        }
        // Rows with equal key text overwrite one another, so the keys passed in must identify a
        // row uniquely.
        rows.insert(key.join(QLatin1Char('|')), values);
    }
    return rows;
}

// Decides whether a value is compared with a tolerance or as text. Types outside this list, such
// as strings, are compared exactly.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Float: return true;
    default: return false;
    }
}

} // namespace

// Captures the stock tables, the yfrhj and yfyhj tables, tbzgmx and the material records, and the
// bill lines too when lineTables is set.
Snapshot BillDbTest::snapshot(bool lineTables)
{
    Snapshot s;
    auto t = [](const char *suffix) { return mv::periodTable(kPeriod, QString::fromLatin1(suffix)); };
    s[QStringLiteral("clrhj")] = readTable(main(), t("_clrhj"), {"f_rq", "f_ckbm", "f_cwbm", "f_clbm"});
    s[QStringLiteral("clyhj")] = readTable(main(), t("_clyhj"), {"f_ckbm", "f_cwbm", "f_clbm"});
    s[QStringLiteral("clrpc")] = readTable(main(), t("_clrpc"), {"f_rq", "f_ckbm", "f_cwbm", "f_clbm", "f_pc"});
    s[QStringLiteral("clypc")] = readTable(main(), t("_clypc"), {"f_ckbm", "f_cwbm", "f_clbm", "f_pc"});
    s[QStringLiteral("yfrhj")] = readTable(main(), t("_yfrhj"), {"f_rq", "f_bmbm", "f_gysbm"});
    s[QStringLiteral("yfyhj")] = readTable(main(), t("_yfyhj"), {"f_bmbm", "f_gysbm"});
    s[QStringLiteral("tbzgmx")] = readTable(main(), QStringLiteral("tbzgmx"), {"f_djh"});
    // Just the code and f_zhjj are read, so changes to other material columns don't show up in a
    // comparison.
    s[QStringLiteral("clda")] = readTable(main(), t("_clda"), {"f_clbm"}, {"f_clbm", "f_zhjj"});
    // f_scbz is part of the key, so a line whose flag changes appears as one row gone and one row
    // new, not as a changed value.
    if (lineTables)
        for (const char *suffix : {"_clrk", "_clck", "_clyk", "_clsy"})
            s[QString::fromLatin1(suffix)] = readTable(main(), t(suffix), {"f_djh", "f_dnxh", "f_scbz"});
    return s;
}

// Compares two snapshots row by row and reports each difference under the text in when. Tables are
// walked from the later snapshot, so both should be taken with the same lineTables setting.
void BillDbTest::expectSame(const Snapshot &before, const Snapshot &after, double tolerance, bool allowNewZeroRows, const QString &when)
{
    for (auto table = after.begin(); table != after.end(); ++table) {
        const TableRows &old = before.value(table.key());
        for (auto row = table->begin(); row != table->end(); ++row) {
            const QString where = when + QStringLiteral(": ") + table.key() + QStringLiteral(" row ") + row.key();
            if (!old.contains(row.key())) {
                // A new row passes if the caller allows it and its numbers are all within the
                // tolerance of zero. Text columns such as codes and dates don't count against it.
                bool zero = true;
                for (const QVariant &v : *row)
                    if (isNumber(v) && std::fabs(v.toDouble()) > tolerance)
                        zero = false;
                EXPECT_TRUE(allowNewZeroRows && zero) << "new row " << where.toStdString();
                continue;
            }
            const QVariantList &was = old[row.key()];
            // Stops the comparison when the column counts differ, since the loop below indexes
            // both lists by the same position.
            ASSERT_EQ(was.size(), row->size()) << where.toStdString();
            for (int i = 0; i < was.size(); ++i) {
                // One numeric side is enough for a numeric comparison, so a null against 0 counts
                // as equal.
                if (isNumber(was[i]) || isNumber((*row)[i]))
                    EXPECT_NEAR(was[i].toDouble(), (*row)[i].toDouble(), tolerance) << where.toStdString() << " column " << i;
                else
                    EXPECT_EQ(was[i].toString(), (*row)[i].toString()) << where.toStdString() << " column " << i;
            }
        }
        // A vanished row is an error even if it held nothing but zeros; allowNewZeroRows has no
        // bearing on it.
        for (auto row = old.begin(); row != old.end(); ++row)
            EXPECT_TRUE(table->contains(row.key()))
                << "row gone " << (when + QStringLiteral(": ") + table.key() + QStringLiteral(" ") + row.key()).toStdString();
    }
}

namespace {

struct Figures {
    double quantity = 0;
    double amount = 0;
};
using Recount = QMap<QString, Figures>;

// Both sides of the recount build their keys here, under the connection's own text comparison, so
// codes the database treats as equal don't end up as separate entries.
QString keyText(const mv::TextCase &kind, const QStringList &parts)
{
    QStringList k;
    for (const QString &p : parts)
        k << mv::compareKey(p, kind);
    return k.join(QLatin1Char('|'));
}

} // namespace

// Recalculates quantity and amount from the opening stock and the four line tables, then compares
// them with the balances in the day, period, day batch and period batch tables.
void BillDbTest::expectOnHandMatchesRecount(const QString &when)
{
    const mv::TextCase kind = main().textCase();
    // Index 0 day, 1 period, 2 day batch, 3 period batch.
    Recount expected[4];
    // Adds one movement to each level it belongs to; goods leaving stock are passed with negative
    // figures.
    auto add = [&](const QString &date, const QString &store, const QString &position, const QString &material, const QString &batch,
                   double quantity, double amount, bool withDays) {
        const QStringList keys[4] = {{date, store, position, material},
                                     {store, position, material},
                                     {date, store, position, material, batch},
                                     {store, position, material, batch}};
        for (int i = 0; i < 4; ++i) {
            // Opening stock has no date, so it goes into the period levels and skips the two day
            // levels.
            if (!withDays && (i == 0 || i == 2))
                continue;
            Figures &f = expected[i][keyText(kind, keys[i])];
            f.quantity += quantity;
            f.amount += amount;
        }
    };
    {
        QSqlQuery q = main().query(QStringLiteral("select f_ckbm,f_cwbm,f_clbm,f_pc,f_sl,f_je from tb202301_clkccsh"));
        while (q.next())
            add(QString(), q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toDouble(), q.value(5).toDouble(), false);
    }
    {
        // The null test is needed because in SQL a null f_qrbz compared with '1' is not true, and
        // such receipts would drop out of the recount.
        QSqlQuery q = main().query(QStringLiteral("select f_rkrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je from tb202301_clrk "
                                                  "where f_scbz='0' and (f_qrbz<>'1' or f_qrbz is null)"));
        while (q.next())
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                q.value(5).toDouble(), q.value(6).toDouble(), true);
    }
    {
        QSqlQuery q = main().query(
            QStringLiteral("select f_ckrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_cb from tb202301_clck where f_scbz='0'"));
        while (q.next())
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                -q.value(5).toDouble(), -q.value(6).toDouble(), true);
    }
    {
        QSqlQuery q = main().query(
            QStringLiteral("select f_ykrq,f_yrck,f_yrcw,f_ycck,f_yccw,f_clbm,f_pc,f_bzsl,f_je from tb202301_clyk where f_scbz='0'"));
        // Each move is counted twice, added at the receiving store and subtracted at the giving
        // one. Moving 5 from 01 to 02 gives +5 at 02 and -5 at 01, leaving the total unchanged.
        while (q.next()) {
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(5).toString(), q.value(6).toString(),
                q.value(7).toDouble(), q.value(8).toDouble(), true);
            add(q.value(0).toString(), q.value(3).toString(), q.value(4).toString(), q.value(5).toString(), q.value(6).toString(),
                -q.value(7).toDouble(), -q.value(8).toDouble(), true);
        }
    }
    {
        QSqlQuery q = main().query(
            QStringLiteral("select f_syrq,f_ckbm,f_cwbm,f_clbm,f_pc,f_bzsl,f_je from tb202301_clsy where f_scbz='0'"));
        while (q.next())
            add(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                q.value(5).toDouble(), q.value(6).toDouble(), true);
    }

    struct TableDef {
        const char *suffix;
        const char *keys;
        bool other;
    };
    // The order must match the indexes of expected, and the period tables must stay at 1 and 3,
    // where the opening columns are added.
    const TableDef tables[4] = {{"_clrhj", "f_rq,f_ckbm,f_cwbm,f_clbm", true},
                                {"_clyhj", "f_ckbm,f_cwbm,f_clbm", true},
                                {"_clrpc", "f_rq,f_ckbm,f_cwbm,f_clbm,f_pc", false},
                                {"_clypc", "f_ckbm,f_cwbm,f_clbm,f_pc", false}};
    for (int i = 0; i < 4; ++i) {
        const bool period = i == 1 || i == 3;
        QString in = QStringLiteral("f_rk%1+f_yr%1+f_sy%1");
        QString out = QStringLiteral("f_ck%1+f_yc%1+f_sh%1");
        if (period)
            in += QStringLiteral("+f_qc%1");
        if (tables[i].other) {
            in += QStringLiteral("+f_qtsr%1");
            out += QStringLiteral("+f_qtzc%1");
        }
        const QString keys = QString::fromLatin1(tables[i].keys);
        // Each %1 becomes sl for quantity or je for amount. For _clyhj the quantity is
        // f_rksl+f_yrsl+f_sysl+f_qcsl+f_qtsrsl-(f_cksl+f_ycsl+f_shsl+f_qtzcsl).
        QSqlQuery q = main().query(QStringLiteral("select ") + keys + QStringLiteral(",") + in.arg(QStringLiteral("sl"))
                                   + QStringLiteral("-(") + out.arg(QStringLiteral("sl")) + QStringLiteral("),")
                                   + in.arg(QStringLiteral("je")) + QStringLiteral("-(") + out.arg(QStringLiteral("je"))
                                   + QStringLiteral(") from tb202301") + QString::fromLatin1(tables[i].suffix));
        // The number of key columns is also the index of the quantity in the result, with the
        // amount right after it. Two commas for _clyhj give 3, so the quantity is in column 3 and
        // the amount in column 4.
        const int n = int(keys.count(QLatin1Char(',')) + 1);
        Recount actual;
        while (q.next()) {
            QStringList parts;
            for (int k = 0; k < n; ++k)
                parts << q.value(k).toString();
            Figures &f = actual[keyText(kind, parts)];
            f.quantity += q.value(n).toDouble();
            f.amount += q.value(n + 1).toDouble();
        }
        // Keys from both sides are joined, and one missing on either side counts as zero there. A
        // balance row of zeros without lines passes, while lines without a balance row fail unless
        // they cancel out.
        QSet<QString> all;
        for (auto it = expected[i].begin(); it != expected[i].end(); ++it)
            all.insert(it.key());
        for (auto it = actual.begin(); it != actual.end(); ++it)
            all.insert(it.key());
        for (const QString &key : all) {
            const Figures e = expected[i].value(key);
            const Figures a = actual.value(key);
            const std::string where = (when + QStringLiteral(": ") + QString::fromLatin1(tables[i].suffix) + QStringLiteral(" ") + key)
                                          .toStdString();
            EXPECT_NEAR(e.quantity, a.quantity, 1e-6) << where;
            EXPECT_NEAR(e.amount, a.amount, 1e-6) << where;
        }
    }
}

// Finds the bill kind by its table suffix and deletes the bill through the program's own function,
// as the current operator, failing the test if that is refused.
void BillDbTest::deleteBill(const QString &suffix, const QString &number)
{
    for (TBillKind kind : {bkInStore, bkOutStore, bkMove, bkProfitLoss})
        if (BrowseKind(kind).suffix == suffix) {
            ASSERT_TRUE(DeleteBrowsedBill(MainConnection(), kind, kPeriod, number, g_sOperatorCode).ok())
                << suffix.toStdString() << " " << number.toStdString();
            return;
        }
    FAIL() << "no bill kind has the table " << suffix.toStdString();
}

// Returns the quantity and amount of one column pair as text: rk reads f_rksl and f_rkje and might
// give 10/25.5. At least one key column is needed, with the values in key in the same order; if
// several rows match, the first is used.
QString BillDbTest::pairOf(const QString &suffix, const QString &pair, const QStringList &keyColumns, const QVariantList &key)
{
    QStringList where;
    for (const QString &c : keyColumns)
        where << c + QStringLiteral("=?");
    QSqlQuery q = main().query(QStringLiteral("select f_%1sl,f_%1je from tb202301").arg(pair) + suffix + QStringLiteral(" where ")
                                   + where.join(QStringLiteral(" and ")),
                               key);
    // An empty text means no row was found, which a test can tell apart from a row of zeros,
    // returned as 0/0.
    if (!q.next())
        return QString();
    // Fifteen significant digits hide binary rounding noise, so a sum such as 0.1 + 0.2 reads 0.3
    // and can be compared as text.
    return QString::number(q.value(0).toDouble(), 'g', 15) + QLatin1Char('/') + QString::number(q.value(1).toDouble(), 'g', 15);
}

} // namespace billtest
