// One voucher run of the in-store, requisition and payment conversions over a period of many
// lines (in-store 40 %, out-store 30 %, payments 30 %) with a subject map of 1,000 rows,
// against the floor it is held to: one plain grouped sum of the same lines by department and
// code. SQLite for our database and the accounting files. Timed once; reports the seconds
// and the ratio.
//
//   build/bench/bench_voucher_run [--lines=N]        (default 1,000,000 lines)
#include "BenchFloor.h"
#include "dmd_DataModule.h"
#include "fun_AccountConnection.h"
#include "fun_SQLPublic.h"
#include "fun_VoucherRun.h"
#include "var_GlobeUnit.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

namespace {

long g_lines = 1000000;
// The table names in seed and in the floor's queries, the dates made by day and the request's
// range repeat this month as literals, so changing it here alone would split the run from its
// lines.
const QString kPeriod = QStringLiteral("202605");

QString dept(long i)
{
    return QStringLiteral("D%1").arg(i % 50, 2, 10, QLatin1Char('0'));
}
QString supplier(long i)
{
    return QStringLiteral("S%1").arg(i % 100, 3, 10, QLatin1Char('0'));
}
QString material(long i)
{
    return QStringLiteral("M%1").arg(i % 1000, 4, 10, QLatin1Char('0'));
}
// Days run from 01 to 28, so each line falls inside the May range of both the request and the
// floor's queries.
QString day(long i)
{
    return QStringLiteral("202605%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

void seed(mv::Connection &c)
{
    // Map rows and lines share one transaction, since SQLite would otherwise commit after every
    // single insert.
    mv::Transaction tx(c);
    // 1,000 map rows: payables per department and supplier group, material and cost per
    // department and material group, banks, rates and cash.
    QSqlQuery map = c.prepared(QStringLiteral("insert into tbkjkmdz (f_lb, f_bmbm, f_xtbm, f_kmdm) values (?, ?, ?, ?)"));
    int rows = 0;
    // 50 departments by 6 groups make rows 0 to 299, so the bound of 1,000 is not reached here.
    // rows runs on through the later loops as the tail of f_kmdm, which keeps these codes
    // distinct: the next loop starts at 1211300.
    for (int d = 0; d < 50 && rows < 1000; ++d)
        for (int s = 0; s < 6; ++s, ++rows)
            c.execPrepared(map, {1, dept(d), QStringLiteral("S0%1").arg(s), QStringLiteral("2121%1").arg(rows)});
    for (int d = 0; d < 50; ++d)
        for (int m = 0; m < 8; ++m, ++rows)
            c.execPrepared(map, {2, dept(d), QStringLiteral("M%1").arg(m), QStringLiteral("1211%1").arg(rows)});
    for (int d = 0; d < 50; ++d)
        for (int m = 0; m < 5; ++m, ++rows)
            c.execPrepared(map, {4, dept(d), QStringLiteral("M%1").arg(m), QStringLiteral("4101%1").arg(rows)});
    for (int d = 0; rows < 997; ++d, ++rows)
        c.execPrepared(map, {0, dept(d), QStringLiteral("62%1").arg(d % 10), QStringLiteral("1002%1").arg(rows)});
    c.execPrepared(map, {3, QString(), QStringLiteral("17"), QStringLiteral("2171")});
    c.execPrepared(map, {3, QString(), QStringLiteral("13"), QStringLiteral("2172")});
    c.execPrepared(map, {6, QString(), QString(), QStringLiteral("1001")});

    // The fixed 17 goes with the 0.17 bound for f_sj below and with the f_xtbm 17 map row above.
    // f_scbz starts at '0', the value the floor's queries filter on.
    QSqlQuery in = c.prepared(
        QStringLiteral("insert into tb202605_clrk (f_djh, f_dnxh, f_rkrq, f_bmbm, f_gysbm, f_clbm, "
                       "f_je, f_sj, f_clsl, f_scbz, f_ckbm, f_cwbm) values (?, 1, ?, ?, ?, ?, ?, ?, 17, '0', '01', '01')"));
    QSqlQuery out = c.prepared(QStringLiteral("insert into tb202605_clck (f_djh, f_dnxh, f_ckrq, f_bmbm, f_clbm, f_cb, f_scbz, "
                                              "f_ckbm, f_cwbm, f_cklxbm, f_dj) values (?, 1, ?, ?, ?, ?, '0', '01', '01', 0, 0)"));
    QSqlQuery pay = c.prepared(QStringLiteral("insert into tb202605_fkmx (f_djh, f_djrq, f_fkbm, f_gysbm, f_skzh, f_fkfs, "
                                              "f_fkje, f_scbz) values (?, ?, ?, ?, ?, ?, ?, '0')"));
    for (long i = 0; i < g_lines; ++i) {
        const QString no = QString::number(i);
        const double amount = 1 + (i % 997) / 10.0;
        // The last digit of i picks the table. A department is i % 50 and shares that digit, so it
        // gets lines of one kind: D12 has in-store lines and no others.
        if (i % 10 < 4)
            c.execPrepared(in, {no, day(i), dept(i), supplier(i / 50), material(i / 7), amount, amount * 0.17});
        else if (i % 10 < 7)
            c.execPrepared(out, {no, day(i), dept(i), material(i / 7), amount});
        else
            c.execPrepared(pay, {no, day(i), dept(i), supplier(i / 50), QStringLiteral("62%1").arg(i % 10), int(i % 3 != 0), amount});
    }
    tx.commit();
}

void BM_VoucherRun_Sqlite(benchmark::State &state)
{
    QString error;
    if (!DM->g_conn.openFile(QDir::current().filePath(QStringLiteral("ours.db")), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    g_sCurPeriod = kPeriod;
    g_sCompanyName = QStringLiteral("基准单位");
    g_sStartDate = QStringLiteral("20260501");
    CreateDatabaseObjects(DM->g_conn);
    seed(DM->g_conn);
    links::AccountSettings s;
    s.dbType = 0;
    s.setId = QStringLiteral("0001");
    s.path = QDir::current().filePath(QStringLiteral("Vossik/DataBase/"));
    links::CreateAccountingDatabase(s, QStringLiteral("基准帐套"), 2026, 5);
    if (const QString failure = links::WriteAccountSettings(s); !failure.isEmpty()) {
        state.SkipWithError(failure.toStdString().c_str());
        return;
    }

    links::VoucherRequest r;
    r.beginText = QStringLiteral("2026.05.01");
    r.endText = QStringLiteral("2026.05.31");
    r.mode = 0;
    r.inStore = r.requisition = r.payment = true;
    r.preparer = QStringLiteral("基准");
    r.period = kPeriod;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The clock is already running, so building the VoucherRun counts towards the run's
        // seconds along with Run itself.
        links::VoucherRun run(DM->g_conn, DM->conn_Account);
        const links::VoucherResult result = run.Run(r);
        const double runSeconds = timer.nsecsElapsed() / 1e9;
        if (!result.done)
            state.SkipWithError(result.messages.join(QLatin1Char('/')).toStdString().c_str());
        // The floor: the three grouped sums through the SQLite C API, every value fetched.
        double plainSeconds = 0;
        for (const char *sql : {"select f_bmbm, f_gysbm, f_clbm, sum(f_je), sum(f_sj) from tb202605_clrk "
                                "where f_rkrq>='20260501' and f_rkrq<='20260531' and f_scbz='0' group by f_bmbm, f_gysbm, f_clbm",
                                "select f_bmbm, f_clbm, sum(f_cb) from tb202605_clck "
                                "where f_ckrq>='20260501' and f_ckrq<='20260531' and f_scbz='0' group by f_bmbm, f_clbm",
                                "select f_fkbm, f_gysbm, f_skzh, sum(f_fkje) from tb202605_fkmx "
                                "where f_djrq>='20260501' and f_djrq<='20260531' and f_scbz='0' group by f_fkbm, f_gysbm, f_skzh"}) {
            QString error;
            const benchfloor::ReadResult p = benchfloor::selectAll(benchfloor::targetOf(DM->g_conn), QString::fromLatin1(sql), nullptr,
                                                                   &error);
            // A negative time is how selectAll reports failure; added to the sum it would lower
            // the floor and distort the ratio.
            if (p.seconds < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            plainSeconds += p.seconds;
        }
        // UseManualTime takes the iteration's time from here, which keeps the floor's queries out
        // of the reported figure.
        state.SetIterationTime(runSeconds);
        state.counters["lines"] = double(g_lines);
        state.counters["vouchers"] = double(result.vouchers.size());
        state.counters["run_s"] = runSeconds;
        state.counters["plain_s"] = plainSeconds;
        state.counters["ratio"] = runSeconds / plainSeconds;
        std::printf("SQLite voucher run of %ld lines: %.2f s against the floor (three grouped sums through the C API) %.2f s: ratio %.2f\n",
                    long(g_lines), runSeconds, plainSeconds, runSeconds / plainSeconds);
        std::fflush(stdout);
    }
    DM->g_conn.close();
}
BENCHMARK(BM_VoucherRun_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    // Takes the first --lines option out of argv by moving the later arguments down one place, so
    // that Google Benchmark is handed the rest: with --lines at 1 of 3 arguments, argv[2] moves to
    // 1 and argc becomes 2.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--lines=", 8) == 0) {
            g_lines = std::atol(argv[i] + 8);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    // Declared before dm and so destroyed after it, which keeps the directory and the database
    // file in place until dm is gone.
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    // Both variables are set before dm is constructed, so code that reads them from then on is led
    // into the temporary directory.
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    qputenv("MORVANE_REGISTRY", (dir.path() + QStringLiteral("/bench.reg")).toLocal8Bit());
    TDM dm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
