// An exchange package of in-store and out-store lines (half each, one store, one period):
// built at a branch, unpacked and loaded at a head office in one transaction; against the
// floor, the same lines read at the branch and put in at the head office through the SQLite
// C API or libpq in one transaction (and, for comparison, saved raw to table files and
// inserted through the table-file module). Both ends are of one database kind; one run covers
// both kinds and prints the ratio of each.
//
//   build/bench/bench_exchange [--lines=N]            (default 100,000 lines)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_exchange --lines=1000000
#include "../../BenchSizes.h"
#include "BenchFloor.h"
#include "DataTransferUnit.h"
#include "fun_SQLPublic.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

namespace {

// The dates seeded in seedLines run from 20240101 to 20240128 and the package is built for
// 20240101 to 20240131, so a change of period has to change those literals as well.
const QString kPeriod = QStringLiteral("202401");
int g_lines = 100000;
// Seconds of each measure by kind, for the ratios at the end.
QMap<QString, double> g_seconds;

// A fresh database of the kind with the global tables and one period; dropped at the end.
class BenchDatabase {
public:
    // An early return leaves m_ok false, and the benchmarks test ok() and skip the kind rather
    // than fail. That is the path taken for PostgreSQL when MORVANE_PG_DSN is not set.
    BenchDatabase(mv::DbKind kind, const QString &name) : m_conn(name)
    {
        QString error;
        if (kind == mv::DbKind::Sqlite) {
            // The path hangs on the current folder, which main has already moved into its
            // temporary folder, so the file goes away with that folder.
            const QString file = QDir::current().filePath(name + QStringLiteral(".db"));
            QFile::remove(file);
            m_ok = m_conn.openFile(file, &error);
        } else {
            const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
            if (dsn.isEmpty())
                return;
            // The process id keeps two runs on one server apart: branch_pg in process 4321 becomes
            // bench_branch_pg_4321. The name is set before the create, so the destructor also
            // tries the drop after a failed create, which "if exists" allows for.
            m_dbName = QStringLiteral("bench_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
            if (!admin(QStringLiteral("create database ") + m_dbName))
                return;
            mv::ServerParams p = mv::ServerParams::fromDsn(dsn);
            p.database = m_dbName;
            m_ok = m_conn.openServer(p, &error);
        }
        if (!m_ok)
            return;
        mv::Transaction tx(m_conn);
        CreateGlobalTables(m_conn);
        CreatePeriodTables(kPeriod, m_conn);
        // The period's end, 99999999, sorts after any yyyymmdd date, which leaves the period
        // open-ended.
        m_conn.run(QStringLiteral("insert into TbXtJzq (f_jzq,f_qsrq,f_jsrq) values (?,?,?)"),
                   {kPeriod, QStringLiteral("20240101"), QStringLiteral("99999999")});
        tx.commit();
    }
    ~BenchDatabase()
    {
        // PostgreSQL refuses to drop a database that still has sessions, so our own connection
        // closes first and "with (force)" ends any other. For SQLite m_dbName is empty and nothing
        // is dropped.
        m_conn.close();
        if (!m_dbName.isEmpty())
            admin(QStringLiteral("drop database if exists ") + m_dbName + QStringLiteral(" with (force)"));
    }
    bool ok() const { return m_ok; }
    mv::Connection &conn() { return m_conn; }

private:
    // Creates or drops a database from a connection of its own to the "postgres" database, since a
    // session cannot drop the database it is connected to. Returns false when either the
    // connection or the statement fails.
    static bool admin(const QString &sql)
    {
        mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
        p.database = QStringLiteral("postgres");
        mv::Connection a(QStringLiteral("benchadmin"));
        return a.openServer(p) && a.execIgnoringErrors(sql);
    }
    mv::Connection m_conn;
    QString m_dbName;
    bool m_ok = false;
};

// The branch's lines: half in-store, half out-store, one bill of 1,000 lines after another.
void seedLines(mv::Connection &c)
{
    // One transaction around all the rows; without it each insert would commit by itself and
    // seeding would take far longer.
    mv::Transaction tx(c);
    // Fourteen values are bound in column order and f_scbz is the literal '0'. The out-store
    // statement binds thirteen, so a column added to either needs its placeholder and its value in
    // the matching execPrepared call.
    QSqlQuery in = c.prepared(QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("clrk"))
                              + QStringLiteral(" (f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,"
                                               "f_je,f_sj,f_bz,f_scbz) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
    QSqlQuery out = c.prepared(QStringLiteral("insert into ") + mv::periodTable(kPeriod, QStringLiteral("clck"))
                               + QStringLiteral(" (f_ckrq,f_bmbm,f_clbm,f_cklxbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,"
                                                "f_dj,f_cb,f_bz,f_scbz) values (?,?,?,?,?,?,?,?,?,?,?,?,?,'0')"));
    for (int i = 0; i < g_lines / 2; ++i) {
        // The remainder by 28 keeps the day between 01 and 28, padded to two digits.
        const QString date = QStringLiteral("202401%1").arg(1 + i % 28, 2, 10, QLatin1Char('0'));
        const QString material = QStringLiteral("%1").arg(i % 5000 + 1, 9, 10, QLatin1Char('0'));
        const QString bill = QStringLiteral("%1").arg(i / 1000 + 1, 8, 10, QLatin1Char('0'));
        const double qty = 1 + i % 17;
        c.execPrepared(in, {date, QStringLiteral("01"), material, QStringLiteral("G001"), bill, i % 1000 + 1, QStringLiteral("02"),
                            QStringLiteral("A-01"), QStringLiteral("P1"), qty, 12.5, qty * 12.5, qty * 2.125, QStringLiteral("入库")});
        c.execPrepared(out, {date, QStringLiteral("02"), material, 1, bill, i % 1000 + 1, QStringLiteral("02"), QStringLiteral("A-01"),
                             QStringLiteral("P1"), qty, 12.5, qty * 12.5, QStringLiteral("领用")});
    }
    tx.commit();
}

// Run on the head office before each load, because the floor, the table-file copy and the package
// all put the same lines into the same database. The branch is not cleared, as its rows are seeded
// once.
void clearLines(mv::Connection &c)
{
    for (const char *suffix : {"clrk", "clck"})
        c.run(QStringLiteral("delete from ") + mv::periodTable(kPeriod, QString::fromLatin1(suffix)));
}

// Used both when the benchmarks are registered and when their times are looked up in main, so the
// two stay in step.
QString kindName(mv::DbKind kind)
{
    return kind == mv::DbKind::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

struct Ends {
    std::unique_ptr<BenchDatabase> branch;
    std::unique_ptr<BenchDatabase> office;
};

// Both ends of each kind, the branch seeded once for the whole run; closed before the
// application object goes.
std::map<int, Ends> g_ends;

// Makes both databases on the first call for a kind, ahead of the timed loop of the benchmark that
// asked. A database that failed to open is kept with ok() false, so later benchmarks skip at once
// without trying again. The office is left without lines.
Ends &endsOf(mv::DbKind kind)
{
    Ends &e = g_ends[int(kind)];
    if (!e.branch) {
        const QString k = kind == mv::DbKind::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("pg");
        e.branch = std::make_unique<BenchDatabase>(kind, QStringLiteral("branch_") + k);
        e.office = std::make_unique<BenchDatabase>(kind, QStringLiteral("office_") + k);
        if (e.branch->ok())
            seedLines(e.branch->conn());
    }
    return e;
}

void package(benchmark::State &state, mv::DbKind kind)
{
    Ends &e = endsOf(kind);
    if (!e.branch->ok() || !e.office->ok()) {
        state.SkipWithError("no database of this kind (MORVANE_PG_DSN not set?)");
        return;
    }
    const QString root = QDir::current().filePath(QStringLiteral("exchange"));
    double build = 0, load = 0;
    // The peak is reset before the first reading; otherwise memory used by earlier benchmarks
    // could already stand in it and hide what the package adds.
    resetPeakResident();
    const long long before = peakResidentBytes();
    for (auto _ : state) {
        // Emptying the office is kept out of the measured time.
        state.PauseTiming();
        clearLines(e.office->conn());
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        TransferResult r = BuildTransferPackage(QStringLiteral("20240101"), QStringLiteral("20240131"), QStringLiteral("clrk;clck;"),
                                                root + QStringLiteral("/SendFile/Tables"), root + QStringLiteral("/SendFile"),
                                                e.branch->conn());
        // Unpacking falls between this reading and the restart below, so it counts in the
        // benchmark's real time but in neither build_s nor load_s. A failed step leaves r.ok
        // false, which skips the later steps and keeps its error for the report.
        build = t.nsecsElapsed() / 1e9;
        if (r.ok)
            r = UnpackTransferPackage(root + QStringLiteral("/SendFile"), root + QStringLiteral("/RecvFile/Tables"));
        t.restart();
        if (r.ok)
            r = LoadTransferPackage(QStringLiteral("02"), root + QStringLiteral("/RecvFile/Tables"), e.office->conn());
        load = t.nsecsElapsed() / 1e9;
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
    }
    state.counters["build_s"] = build;
    state.counters["load_s"] = load;
    state.counters["package_bytes"] = double(QFileInfo(root + QStringLiteral("/SendFile/SendDataFile.QRC")).size());
    // Memory the package took beyond what was resident before it: flat in the lines when
    // rows only move through.
    state.counters["peak_mb"] = double(peakResidentBytes() - before) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * g_lines);
}

void raw(benchmark::State &state, mv::DbKind kind)
{
    Ends &e = endsOf(kind);
    if (!e.branch->ok() || !e.office->ok()) {
        state.SkipWithError("no database of this kind (MORVANE_PG_DSN not set?)");
        return;
    }
    const QString folder = QDir::current().filePath(QStringLiteral("raw"));
    QDir().mkpath(folder);
    for (auto _ : state) {
        state.PauseTiming();
        clearLines(e.office->conn());
        state.ResumeTiming();
        QString error;
        bool ok = true;
        for (const QString &suffix : {QStringLiteral("clrk"), QStringLiteral("clck")}) {
            QSqlQuery q = e.branch->conn().query(QStringLiteral("select * from ") + mv::periodTable(kPeriod, suffix));
            // Once ok is false the && stops further saves, reads and inserts, so error keeps the
            // text of the first failure.
            ok = ok && mv::saveTableFile(q, folder + '/' + suffix, &error);
        }
        mv::Transaction tx(e.office->conn());
        for (const QString &suffix : {QStringLiteral("clrk"), QStringLiteral("clck")}) {
            mv::TableData data;
            ok = ok && mv::readTableFile(folder + '/' + suffix, data, &error)
                 && mv::insertTableRows(e.office->conn(), mv::periodTable(kPeriod, suffix), data, &error);
        }
        tx.commit();
        if (!ok) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * g_lines);
}

// The floor: the lines read at the branch and put in at the head office through the SQLite
// C API or libpq, in one transaction there.
void floorCopy(benchmark::State &state, mv::DbKind kind)
{
    Ends &e = endsOf(kind);
    if (!e.branch->ok() || !e.office->ok()) {
        state.SkipWithError("no database of this kind (MORVANE_PG_DSN not set?)");
        return;
    }
    const benchfloor::Target from = benchfloor::targetOf(e.branch->conn()), to = benchfloor::targetOf(e.office->conn());
    for (auto _ : state) {
        clearLines(e.office->conn());
        // Adds up the two reads and the insert alone; clearing the office is outside it, so no
        // pause is needed here.
        double seconds = 0;
        std::vector<benchfloor::TableInsert> tables;
        QString error;
        for (const QString &suffix : {QStringLiteral("clrk"), QStringLiteral("clck")}) {
            benchfloor::TableInsert t;
            t.table = mv::periodTable(kPeriod, suffix);
            // A negative time means the read failed, with the reason in error.
            const double s = benchfloor::readRows(from, QStringLiteral("select * from ") + t.table, t.rows, t.columns, &error);
            if (s < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            seconds += s;
            tables.push_back(std::move(t));
        }
        const double s = benchfloor::insertTables(to, tables, &error);
        if (s < 0) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        // Takes effect because the floor is registered with UseManualTime, and the same figure
        // reaches the Recorder as its real time.
        state.SetIterationTime(seconds + s);
    }
    state.SetItemsProcessed(state.iterations() * g_lines);
}

// Records the wall time of the single iteration for the ratios.
class Recorder : public benchmark::ConsoleReporter {
public:
    // The accumulated time is in seconds whatever unit is displayed, so dividing by the iterations
    // gives seconds for one. Runs with an error are left out and later read as 0. The base class
    // call keeps the usual console table.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs)
            if (!r.error_occurred && r.iterations > 0)
                g_seconds[QString::fromStdString(r.benchmark_name())] = r.real_accumulated_time / double(r.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    // --lines=N is ours; the rest goes to the benchmark library.
    std::vector<char *> args;
    // A value that is not a number reads as 0 and is raised to 2, which still gives one line to
    // each table.
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--lines=", 8) == 0)
            g_lines = std::max(2, std::atoi(argv[i] + 8));
        else
            args.push_back(argv[i]);
    }
    int n = int(args.size());
    QTemporaryDir work;
    // The database files, the exchange folder and the raw folder are all placed relative to the
    // current folder, so this has to come before the benchmarks run.
    QDir::setCurrent(work.path());
    // Set after the work folder exists, so that temporary files made from here on land inside it
    // and are removed with it.
    qputenv("TMPDIR", work.path().toLocal8Bit());

    for (mv::DbKind kind : {mv::DbKind::Sqlite, mv::DbKind::Postgres}) {
        const std::string k = kindName(kind).toStdString();
        // The kind is captured by value, since the lambda runs after this loop has ended.
        benchmark::RegisterBenchmark(("Floor/" + k).c_str(), [kind](benchmark::State &s) { floorCopy(s, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseManualTime();
        benchmark::RegisterBenchmark(("RawTableFiles/" + k).c_str(), [kind](benchmark::State &s) { raw(s, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("Package/" + k).c_str(), [kind](benchmark::State &s) { package(s, kind); })
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    // The library takes its own flags out of args and lowers n to match.
    benchmark::Initialize(&n, args.data());
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    // Connections close and the server databases are dropped here, while the application object
    // and the work folder still exist; left to the end of the program, the map would outlive both.
    g_ends.clear();

    std::printf("\n%d lines (%d in-store, %d out-store)\n", g_lines, g_lines / 2, g_lines / 2);
    for (mv::DbKind kind : {mv::DbKind::Sqlite, mv::DbKind::Postgres}) {
        const QString k = kindName(kind);
        // The library adds "/iterations:1" and "/real_time" or "/manual_time" to the registered
        // name, so a change to Iterations or to the timing mode above must be made in these keys
        // too. A missing key gives 0.
        const double pkg = g_seconds.value(QStringLiteral("Package/") + k + QStringLiteral("/iterations:1/real_time"));
        const double base = g_seconds.value(QStringLiteral("RawTableFiles/") + k + QStringLiteral("/iterations:1/real_time"));
        const double floor = g_seconds.value(QStringLiteral("Floor/") + k + QStringLiteral("/iterations:1/manual_time"));
        // A kind that was skipped or filtered out has no times and prints no line. With a package
        // of 3.0 s and a floor of 1.2 s the ratio is 2.50.
        if (pkg > 0 && floor > 0)
            std::printf("%s: package %.2f s against the floor (the lines read and put in through the C API) %.2f s: ratio %.2f; "
                        "through the table-file module %.2f s\n",
                        qPrintable(k), pkg, floor, pkg / floor, base);
    }
    return 0;
}
