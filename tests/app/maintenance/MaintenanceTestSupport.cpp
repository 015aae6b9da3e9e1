/*
 * Builds a program database with one filled period for maintenance tests and turns its tables into
 * text that can be compared. The fixture opens the database, sets the start date and decimals that
 * the totals depend on and logs the administrator in. Seeding then writes bills from a fixed
 * random sequence and adds them up in memory on the way, so that the daily and period totals
 * written afterwards agree with them. The dump functions sort what they read, so two states can be
 * compared as plain strings whatever order the database returns.
 */
#include "MaintenanceTestSupport.h"

#include "fun_MaintenanceSql.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QMetaType>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>
#include <map>
#include <tuple>

namespace mainttest {

// Returns one string per row, with the cells in column-name order. Rows are sorted as well, so a
// table that was copied or rebuilt in another order gives the same list. Duplicate rows stay in
// the list and count in a comparison.
QStringList DumpTable(mv::Connection &conn, const QString &table)
{
    QStringList rows;
    QSqlQuery q = conn.query(QStringLiteral("select * from ") + table);
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names.append(rec.fieldName(i).toLower());
    // Columns by name, so two tables of the same columns in another order dump alike.
    QList<int> order(names.size());
    // Sorts positions instead of the names themselves, so values can still be fetched by their
    // place in the query. Columns f_sl, f_je give the order 1, 0.
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
    while (q.next()) {
        QStringList cells;
        for (int i : order) {
            const QVariant v = q.value(i);
            const int type = v.metaType().id();
            // Null is tested first: a null number would otherwise turn into 0.00 and look the same
            // as a stored zero. Floating values are cut to two decimals, so tiny differences in
            // summing do not count, and text is trimmed because fixed-width columns may come back
            // padded.
            if (v.isNull())
                cells.append(QStringLiteral("<null>"));
            else if (type == QMetaType::Double || type == QMetaType::Float)
                cells.append(QString::number(v.toDouble(), 'f', 2));
            else
                cells.append(names[i] + '=' + v.toString().trimmed());
        }
        rows.append(cells.join(QLatin1Char('|')));
    }
    rows.sort();
    return rows;
}

// Takes the tables of the period and adds two things that lie outside them: the list of periods
// and the DQYWQ parameter. A change to either then shows in the comparison too. Table names become
// lower-case keys, so the case in which a database reports them does not matter.
QMap<QString, QStringList> DumpPeriod(mv::Connection &conn, const QString &period)
{
    QMap<QString, QStringList> dump;
    for (const QString &t : TablesOfPeriod(conn, period))
        dump.insert(t.toLower(), DumpTable(conn, t));
    dump.insert(QStringLiteral("tbxtjzq"), DumpTable(conn, QStringLiteral("tbxtjzq")));
    dump.insert(QStringLiteral("DQYWQ"), {GetSysParam(QStringLiteral("DQYWQ"), conn)});
    return dump;
}

// Gives sorted strings such as "tbsysmsg=0", cheaper than a full dump when only the number of rows
// matters. The two shared tables are in the list from the start, so the statement is valid even
// when no period is passed.
QStringList RowCounts(mv::Connection &conn, const QStringList &periods)
{
    QStringList tables = {QStringLiteral("tbxtjzq"), QStringLiteral("tbsysmsg")};
    for (const QString &p : periods)
        tables += TablesOfPeriod(conn, p);
    QStringList parts;
    // Both %1 marks are replaced by the same name, once as a text value and once as the table. All
    // counts then come from a single statement joined with union all.
    for (const QString &t : tables)
        parts.append(QStringLiteral("select '%1', count(*) from %1").arg(t));
    QSqlQuery q = conn.query(parts.join(QStringLiteral(" union all ")));
    QStringList counts;
    while (q.next())
        counts.append(q.value(0).toString().toLower() + '=' + q.value(1).toString());
    counts.sort();
    return counts;
}

void MaintenanceDbTest::BeforeOpen()
{
    m_temp = std::make_unique<apptest::TempFolderRedirect>(path(QStringLiteral("tmp")));
}

void MaintenanceDbTest::SetUp()
{
    SetUpProgramDatabase(kOld, QStringLiteral("20240101"));
    // A fatal failure or a skip inside the called function only ends that function. Without this
    // test the lines below would go on to use a database that may not be open.
    if (HasFatalFailure() || IsSkipped())
        return;
    // The first period starts on the system's start date, not on the day the test runs.
    main().run("update tbxtjzq set f_qsrq='20240101' where f_jzq=?", {kOld});
    g_sDBName = QStringLiteral("QuarnCL");
    // The decimals a new database's parameters give (SLJD, YXJD): the totals are written at them.
    g_iQtyDecimals = g_iPriceDecimals = g_iTaxPriceDecimals = g_iAmountDecimals = 2;
    // Comes last, once the period's start date and the global settings are in place.
    logInAdministrator();
}

void MaintenanceDbTest::TearDown()
{
    // The hook is global and may refer to objects of the finished test, so it is cleared before
    // anything else. The temp folder is released last, after the base class has finished with the
    // database.
    SetMaintenanceStepHook(nullptr);
    apptest::ProgramDbTest::TearDown();
    m_temp.reset();
}

QString MaintenanceDbTest::table(const QString &period, const QString &suffix) const
{
    return mv::periodTable(period, suffix);
}

// Inserts one row that names every column of the table, so callers list just the values they care
// about. Column names match without regard to case. A key that matches no column is dropped
// silently, and the column it was meant for gets its default, so spelling matters here.
void MaintenanceDbTest::put(const QString &table, const QVariantMap &values)
{
    mv::Connection &c = main();
    // Each database kind describes its columns in its own way. The PostgreSQL branch lowers the
    // table name, because unquoted names are stored there in lower case, and stays within the
    // current schema.
    QSqlQuery q = c.kind() == mv::DbKind::Sqlite
                      ? c.query("select name, type from pragma_table_info(?)", {table})
                      : c.query("select column_name, data_type from information_schema.columns where table_schema = "
                                "current_schema() and table_name = lower(?)",
                                {table});
    QStringList columns, marks;
    QVariantList bound;
    QVariantMap given;
    // The given names are lowered once here, so one lookup per column is enough in the loop below.
    for (auto it = values.begin(); it != values.end(); ++it)
        given.insert(it.key().toLower(), it.value());
    while (q.next()) {
        const QString name = q.value(0).toString();
        // The type decides the value of a column nobody named: an empty string for text, null for
        // binary data and 0 for the rest. The text default is QString(""), not QString(), since Qt
        // binds a null string as NULL.
        const QString type = q.value(1).toString().toLower();
        columns.append(name);
        marks.append("?");
        if (given.contains(name.toLower()))
            bound.append(given.value(name.toLower()));
        else if (type.contains("char") || type.contains("text"))
            bound.append(QString(""));
        else if (type.contains("blob") || type.contains("bytea"))
            bound.append(QVariant());
        else
            bound.append(0);
    }
    // Ends the catalogue query before the insert, so no open read is left on the connection.
    q.finish();
    // Columns, marks and bound values were appended together in one loop, so their positions
    // agree.
    c.run("insert into " + table + "(" + columns.join(',') + ") values(" + marks.join(',') + ")", bound);
}

namespace {

// Sums f_sl and f_je for one direction. A total holds two of these, in and out. The zeros matter
// because map entries come into being at the first addition.
struct Pair {
    double sl = 0, je = 0;
};

} // namespace

// Fills the period in dependent stages: archives, then bills that are summed as they are written,
// then the daily and period totals made from those sums. A new stock or supplier bill that should
// count in the totals has to be added to the maps here too, or totals and bills will disagree.
// Needs the database that SetUp opened.
void MaintenanceDbTest::SeedPeriod()
{
    mv::Connection &c = main();
    const QString p = kOld;
    // The fixed seed gives the same data in every run. Each draw moves the sequence on, so a draw
    // added or removed changes all the values after it.
    QRandomGenerator rng(20240131);
    // All the seeding belongs to one transaction, committed in the last line.
    mv::Transaction tx(c);
    const QStringList stores = {QStringLiteral("01"), QStringLiteral("02")};
    const QStringList positions = {QStringLiteral("A"), QStringLiteral("B")};
    const QStringList batches = {QStringLiteral("P1"), QStringLiteral("P2")};
    QStringList materials;
    // Three digits with leading zeros: M001 to M005. The fixed codes used further down, such as
    // M001, rely on this form.
    for (int i = 1; i <= 5; ++i)
        materials.append(QStringLiteral("M%1").arg(i, 3, 10, QLatin1Char('0')));
    const QStringList departments = {QStringLiteral("D1"), QStringLiteral("D2")};
    const QStringList suppliers = {QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3")};
    const QStringList customers = {QStringLiteral("C1"), QStringLiteral("C2")};

    // Archives.
    for (const QString &m : materials)
        put(table(p, "_clda"), {{"f_clbm", m}, {"f_clmc", QStringLiteral("材料") + m}, {"f_jb", 1}, {"f_mj", 1}});
    // Both positions are created in both stores, so any store and position drawn for a bill line
    // has its archive row.
    for (const QString &s : stores) {
        put(table(p, "_ckda"), {{"f_ckbm", s}, {"f_ckmc", "仓库" + s}});
        for (const QString &w : positions)
            put(table(p, "_cwda"), {{"f_ckbm", s}, {"f_cwbm", w}});
    }
    for (const QString &s : suppliers)
        put(table(p, "_gysda"), {{"f_gysbm", s}, {"f_gysmc", "供应商" + s}, {"f_jb", 1}});
    for (const QString &d : departments) {
        put(table(p, "_bmda"), {{"f_bmbm", d}, {"f_bmmc", "部门" + d}, {"f_jb", 1}});
        put(table(p, "_bmyhda"), {{"f_bmbm", d}, {"f_khh", "银行"}, {"f_zh", "62" + d}, {"f_dh", ""}, {"f_dz", ""}});
    }
    for (const QString &k : customers)
        put(table(p, "_khda"), {{"f_bm", k}, {"f_mc", "客户" + k}, {"f_jb", 1}});
    put(table(p, "_xmcbda"), {{"f_xmbm", QString("X1")}, {"f_xmmc", QString("项目")}});
    put(table(p, "_clyda"), {{"f_clybm", QString("Y1")}, {"f_clymc", QString("材料员")}, {"f_bmbm", QString("D1")}});
    put(table(p, "_tcda"), {{"f_tcbm", QString("T1")}, {"f_tcmc", QString("套餐")}});
    put(table(p, "_tcnr"), {{"f_tcbm", QString("T1")}, {"f_spbm", QString("M001")}, {"f_bzsl", 2}});

    // Dates: January and the first ten days of February.
    auto date = [&rng]() {
        // Draws 0 to 40. Values up to 30 become 20240101 to 20240131, and 31 to 40 become 20240201
        // to 20240210, so bills fall on both sides of the end of January.
        const int day = int(rng.bounded(41));
        return day < 31 ? QStringLiteral("202401%1").arg(day + 1, 2, 10, QLatin1Char('0'))
                        : QStringLiteral("202402%1").arg(day - 30, 2, 10, QLatin1Char('0'));
    };
    // Draws whole cents and then divides: cents(500) gives 0.00 to 499.99. The upper limit itself
    // is not reached.
    auto cents = [&rng](int max) { return double(rng.bounded(max * 100)) / 100.0; };

    using Key = std::tuple<QString, QString, QString>; // store, position, material
    using BatchKey = std::tuple<QString, QString, QString, QString>;
    // The maps are ordered, so the totals are inserted in the same sequence in every run. The
    // daily maps have the date in front of the key. The period maps leave it out and cover January
    // and February together.
    std::map<std::tuple<QString, Key>, std::pair<Pair, Pair>> dailyStock; // date, key -> in, out
    std::map<std::tuple<QString, BatchKey>, std::pair<Pair, Pair>> dailyBatch;
    std::map<Key, std::pair<Pair, Pair>> periodStock;
    std::map<BatchKey, std::pair<Pair, Pair>> periodBatch;
    // The three sums are receipts, invoices and payments, in that order; the code below reaches
    // them by position.
    std::map<std::tuple<QString, QString, QString>, std::tuple<double, double, double>> dailyPay; // date, dept, supp
    std::map<std::pair<QString, QString>, std::tuple<double, double, double>> periodPay;

    // These two statements do not go through put, so columns they leave out take the table's own
    // defaults. The second one fixes f_cklxbm at 1 and therefore binds eleven values, not twelve.
    const QString rk = QStringLiteral("insert into ") + table(p, "_clrk")
                       + "(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,f_je) "
                         "values(?,?,?,?,?,?,?,?,?,?,?,?)";
    const QString ck = QStringLiteral("insert into ") + table(p, "_clck")
                       + "(f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,f_cb) "
                         "values(?,?,?,1,?,?,?,?,?,?,?,?)";
    for (int bill = 1; bill <= 24; ++bill) {
        // Every third bill is an issue, which makes 16 receipts and 8 issues of three lines each.
        // Bill 1 is a receipt for D2 and S2, bill 3 an issue for D2, bill 4 a receipt for D1 and
        // S2.
        const bool in = bill % 3 != 0;
        const QString d = date();
        const QString dept = departments[bill % 2];
        const QString supp = suppliers[bill % 3];
        for (int line = 1; line <= 3; ++line) {
            // The braces fix the order of the draws: store, position, material. With parentheses
            // the compiler could choose another order and the data would differ between builds.
            const Key key{stores[rng.bounded(2)], positions[rng.bounded(2)], materials[rng.bounded(5)]};
            const QString batch = batches[rng.bounded(2)];
            // From 1 to 20 and never 0, since the price below is the amount divided by this
            // quantity.
            const double sl = 1 + rng.bounded(20);
            const double je = cents(500);
            const QString no = QStringLiteral("%1").arg(bill, 8, 10, QLatin1Char('0'));
            if (in)
                c.run(rk, {d, dept, std::get<2>(key), supp, no, line, std::get<0>(key), std::get<1>(key), batch, sl, je / sl, je});
            else
                c.run(ck, {d, dept, std::get<2>(key), no, line, std::get<0>(key), std::get<1>(key), batch, sl, je / sl, je});
            const BatchKey bk{std::get<0>(key), std::get<1>(key), std::get<2>(key), batch};
            // Adds the line to the in or the out side, by the kind of bill. The same amounts go
            // into four maps, so stock and batch totals, by day and by period, come from the same
            // lines.
            auto add = [&](std::pair<Pair, Pair> &t) {
                Pair &x = in ? t.first : t.second;
                x.sl += sl;
                x.je += je;
            };
            add(dailyStock[{d, key}]);
            add(dailyBatch[{d, bk}]);
            add(periodStock[key]);
            add(periodBatch[bk]);
            // Only receipts create a debt to a supplier. The issue statement stores no supplier at
            // all.
            if (in) {
                std::get<0>(dailyPay[{d, dept, supp}]) += je;
                std::get<0>(periodPay[{dept, supp}]) += je;
            }
        }
    }
    // Invoices and payments, one line each.
    for (int i = 1; i <= 8; ++i) {
        const QString d = date();
        const QString dept = departments[i % 2];
        const QString supp = suppliers[i % 3];
        const QString no = QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
        // The payment is drawn independently of the invoice and may be larger. Two declarators run
        // in order, so the invoice amount is drawn first.
        const double fp = cents(800), fk = cents(300);
        put(table(p, "_jhfp"), {{"f_djh", no},
                                {"f_dnxh", 1},
                                {"f_gysbm", supp},
                                {"f_djrq", d},
                                {"f_ckbm", QString("01")},
                                {"f_bmbm", dept},
                                {"f_clbm", QString("M001")},
                                {"f_sl", 1},
                                {"f_je", fp},
                                {"f_scbz", QString("0")}});
        put(table(p, "_fkmx"), {{"f_djh", no}, {"f_djrq", d}, {"f_gysbm", supp}, {"f_fkje", fk}, {"f_scbz", QString("0")}});
        // A day, department and supplier without a receipt gets its entry here, with receipts at
        // 0. Invoices and payments then still reach both totals.
        std::get<1>(dailyPay[{d, dept, supp}]) += fp;
        std::get<2>(dailyPay[{d, dept, supp}]) += fk;
        std::get<1>(periodPay[{dept, supp}]) += fp;
        std::get<2>(periodPay[{dept, supp}]) += fk;
    }
    // One row of each other bill table on either side of the carry date.
    for (const QString &d : {QStringLiteral("20240115"), QStringLiteral("20240205")}) {
        // The day leads the bill number: 20240115 gives 01150001, so the two rounds do not share a
        // number.
        const QString no = d.right(4) + QStringLiteral("0001");
        // Quantity and amount are 0 here and in the next table. The rows are there to be carried,
        // while the stock totals, summed from receipts and issues alone, stay right.
        put(table(p, "_clyk"), {{"f_ykrq", d},
                                {"f_clbm", QString("M001")},
                                {"f_djh", no},
                                {"f_dnxh", 1},
                                {"f_yrck", QString("01")},
                                {"f_ycck", QString("02")},
                                {"f_yrcw", QString("A")},
                                {"f_yccw", QString("A")},
                                {"f_sl", 0},
                                {"f_je", 0}});
        put(table(p, "_clsy"), {{"f_syrq", d},
                                {"f_clbm", QString("M002")},
                                {"f_djh", no},
                                {"f_dnxh", 1},
                                {"f_sylx", 0},
                                {"f_ckbm", QString("01")},
                                {"f_cwbm", QString("A")},
                                {"f_sl", 0},
                                {"f_je", 0}});
        // The counted quantity is not a movement either, so it is left out of the sums on purpose,
        // as are the orders below.
        put(table(p, "_clpd"), {{"f_lrrq", d},
                                {"f_pdrq", d},
                                {"f_clbm", QString("M003")},
                                {"f_pc", QString("")},
                                {"f_djh", no},
                                {"f_dnxh", 1},
                                {"f_ckbm", QString("01")},
                                {"f_cwbm", QString("A")},
                                {"f_sl", 5}});
        put(table(p, "_cgddmx"), {{"f_djh", no},
                                  {"f_dnxh", 1},
                                  {"f_gysbm", QString("S1")},
                                  {"f_ddrq", d},
                                  {"f_ckbm", QString("01")},
                                  {"f_clbm", QString("M004")},
                                  {"f_sl", 3},
                                  {"f_je", 9.99},
                                  {"f_bz", QString("")},
                                  {"f_scbz", QString("0")}});
        put(table(p, "_skmx"), {{"f_djh", no}, {"f_djrq", d}, {"f_khbm", QString("C1")}, {"f_skje", 12.34}});
        put(table(p, "_pdxz"), {{"f_pdrq", d},
                                {"f_ckbm", QString("01")},
                                {"f_cwbm", QString("A")},
                                {"f_clbm", QString("M005")},
                                {"f_pc", QString("")},
                                {"f_zmsl", 7}});
        put(table(p, "_pdsy"), {{"f_pdrq", d},
                                {"f_ckbm", QString("01")},
                                {"f_cwbm", QString("A")},
                                {"f_pc", QString("")},
                                {"f_clbm", QString("M005")},
                                {"f_zmsl", 7}});
        // These four tables get the same minimal row, and put fills in the rest. Both dates go in,
        // so each table has a row on either side of the carry date.
        for (const char *s : {"_clkccsh", "_ztclcsh", "_zgclcsh", "_yfzkcsh"})
            put(table(p, s), {{"f_djh", no}, {"f_dnxh", 1}, {"f_cshrq", d}});
    }
    // Log rows: one on the carry date itself (a twelve-character time sorts after it).
    for (const QString &t : {QStringLiteral("202401100900"), QStringLiteral("202401311700"), QStringLiteral("202402011000")})
        put(table(p, "_czrz"),
            {{"f_czybm", QString("ADMIN")}, {"f_qxbm", QString("0201")}, {"f_jrsj", t}, {"f_tcsj", QString("")}, {"f_bz", QString("")}});

    // Daily totals, from the bills.
    for (const auto &[k, v] : dailyStock)
        put(table(p, "_clrhj"), {{"f_rq", std::get<0>(k)},
                                 {"f_ckbm", std::get<0>(std::get<1>(k))},
                                 {"f_cwbm", std::get<1>(std::get<1>(k))},
                                 {"f_clbm", std::get<2>(std::get<1>(k))},
                                 {"f_rksl", v.first.sl},
                                 {"f_rkje", v.first.je},
                                 {"f_cksl", v.second.sl},
                                 {"f_ckje", v.second.je}});
    // One row for each batch on each day. Added over the batches, the movements equal the stock
    // row of the same day, store, position and material.
    for (const auto &[k, v] : dailyBatch)
        put(table(p, "_clrpc"), {{"f_rq", std::get<0>(k)},
                                 {"f_ckbm", std::get<0>(std::get<1>(k))},
                                 {"f_cwbm", std::get<1>(std::get<1>(k))},
                                 {"f_clbm", std::get<2>(std::get<1>(k))},
                                 {"f_pc", std::get<3>(std::get<1>(k))},
                                 {"f_rksl", v.first.sl},
                                 {"f_rkje", v.first.je},
                                 {"f_cksl", v.second.sl},
                                 {"f_ckje", v.second.je}});
    for (const auto &[k, v] : dailyPay)
        put(table(p, "_yfrhj"), {{"f_rq", std::get<0>(k)},
                                 {"f_bmbm", std::get<1>(k)},
                                 {"f_gysbm", std::get<2>(k)},
                                 {"f_brrkje", std::get<0>(v)},
                                 {"f_brfpje", std::get<1>(v)},
                                 {"f_brfk", std::get<2>(v)}});
    // Receivables have no bills behind them here: the daily figures are drawn directly, one row
    // per date and customer, four in all. The period figures are summed from these rows further
    // down.
    for (const QString &d : {QStringLiteral("20240120"), QStringLiteral("20240203")})
        for (const QString &cu : customers)
            put(table(p, "_ysrhj"), {{"f_rq", d},
                                     {"f_bmbm", QString("D1")},
                                     {"f_khbm", cu},
                                     {"f_rswxsje", cents(900)},
                                     {"f_rkpje", cents(700)},
                                     {"f_rskje", cents(400)}});

    // Period totals: an opening for every key, the movements the daily totals sum to, and
    // keys with an opening only.
    for (const auto &[k, v] : periodStock)
        put(table(p, "_clyhj"), {{"f_ckbm", std::get<0>(k)},
                                 {"f_cwbm", std::get<1>(k)},
                                 {"f_clbm", std::get<2>(k)},
                                 {"f_qcsl", 50.0},
                                 {"f_qcje", 123.45},
                                 {"f_rksl", v.first.sl},
                                 {"f_rkje", v.first.je},
                                 {"f_cksl", v.second.sl},
                                 {"f_ckje", v.second.je}});
    // Neither store 09 nor M999 is in the archives, and no bill touches them. The row keeps its
    // opening of 4 and 40.4 with movements of 0.
    put(table(p, "_clyhj"),
        {{"f_ckbm", QString("09")}, {"f_cwbm", QString("Z")}, {"f_clbm", QString("M999")}, {"f_qcsl", 4}, {"f_qcje", 40.4}});
    // The openings are fixed figures for each row, not shares of the stock openings above. The
    // movements are the part that ties the two tables together.
    for (const auto &[k, v] : periodBatch)
        put(table(p, "_clypc"), {{"f_ckbm", std::get<0>(k)},
                                 {"f_cwbm", std::get<1>(k)},
                                 {"f_clbm", std::get<2>(k)},
                                 {"f_pc", std::get<3>(k)},
                                 {"f_qcsl", 25.0},
                                 {"f_qcje", 61.7},
                                 {"f_rksl", v.first.sl},
                                 {"f_rkje", v.first.je},
                                 {"f_cksl", v.second.sl},
                                 {"f_ckje", v.second.je},
                                 {"f_rkrq", QString("20231201")},
                                 {"f_scrq", QString("20231101")},
                                 {"f_bzq", 180}});
    // The opening figures are again constants, while the three movements are taken from the map by
    // position.
    for (const auto &[k, v] : periodPay)
        put(table(p, "_yfyhj"), {{"f_bmbm", k.first},
                                 {"f_gysbm", k.second},
                                 {"f_qcswje", 1000.0},
                                 {"f_qcjsje", 800.5},
                                 {"f_rkje", std::get<0>(v)},
                                 {"f_jhfpje", std::get<1>(v)},
                                 {"f_fkje", std::get<2>(v)}});
    // Sums what was stored rather than the drawn values. Grouping by customer is enough, because
    // the daily rows carry the same department, D1.
    QSqlQuery ys = c.query(QStringLiteral("select f_khbm,sum(f_rswxsje),sum(f_rkpje),sum(f_rskje) from ") + table(p, "_ysrhj")
                           + " group by f_khbm");
    QList<QVariantList> ysRows;
    // The sums are copied out before anything is written, since put runs statements of its own on
    // the same connection.
    while (ys.next())
        ysRows.append({ys.value(0), ys.value(1), ys.value(2), ys.value(3)});
    for (const QVariantList &r : ysRows)
        put(table(p, "_ysyhj"), {{"f_bmbm", QString("D1")},
                                 {"f_khbm", r[0]},
                                 {"f_qcswje", 300},
                                 {"f_qcjsje", 200},
                                 {"f_bqswxsje", r[1]},
                                 {"f_bqkpje", r[2]},
                                 {"f_skje", r[3]}});
    tx.commit();
}

} // namespace mainttest
