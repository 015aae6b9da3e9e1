// Inserting N rows with bound values one at a time through Qt in one transaction, beside the
// floor of the benchmarks: the same rows through the SQLite C API (multi-row INSERT) or libpq
// (COPY) in one transaction, five of each, on both database kinds.
//
//   build/bench/bench_db_insert                      (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_db_insert
#include "BenchFloor.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "../BenchSizes.h"

namespace {

// Times row-by-row bound inserts against a bulk-load floor on the same table and connection. Both
// registered benchmarks go through insertRows, which opens the connection, recreates the table,
// prepares the floor's rows once and then alternates the two ways of inserting, emptying the table
// before each. Only the bound inserts feed the time the benchmark reports; the floor appears in
// the printed line, as a median and a ratio. A failed open or floor run marks the benchmark as
// skipped and ends it early.
const char *kCreate = "create table tb202612_clrk (f_djh varchar(20), f_dnxh integer, f_clbm varchar(30), f_ckbm varchar(10), "
                      "f_sl double precision, f_dj double precision, f_je double precision, f_rkrq varchar(8), f_bz varchar(100), "
                      "f_scbz varchar(1))";

// Returns a connection object even when opening failed: the error goes into state, and the caller
// has to test isOpen() before using it.
std::unique_ptr<mv::Connection> open(mv::DbKind kind, QTemporaryDir &dir, benchmark::State &state)
{
    auto c = std::make_unique<mv::Connection>(QStringLiteral("bench"));
    QString error;
    if (kind == mv::DbKind::Sqlite) {
        if (!c->openFile(dir.path() + QStringLiteral("/QuarnCL.db"), &error))
            state.SkipWithError(error.toStdString().c_str());
    } else {
        QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
        if (dsn.isEmpty()) {
            state.SkipWithError("MORVANE_PG_DSN not set");
            return c;
        }
        if (!c->openServer(mv::ServerParams::fromDsn(dsn), &error))
            state.SkipWithError(error.toStdString().c_str());
    }
    return c;
}

void insertRows(benchmark::State &state, mv::DbKind kind)
{
    // Declared before the connection and so destroyed after it: the connection object is gone
    // before the folder with its SQLite file is deleted.
    QTemporaryDir dir;
    auto c = open(kind, dir, state);
    if (!c->isOpen())
        return;
    // The drop fails where the table does not exist, as in a new SQLite file, so its error is
    // ignored; on a server it clears a table left by a run that ended early.
    c->execIgnoringErrors(QStringLiteral("drop table tb202612_clrk"));
    c->run(QString::fromLatin1(kCreate));
    const int n = int(state.range(0));
    // Only f_dnxh and f_clbm change with i: row 7 has 7 and 01017. The amount is the product of
    // the two values before it, 1.5 * 2.25 = 3.375.
    auto row = [](int i) {
        return QVariantList{QStringLiteral("00000001"),
                            i,
                            QStringLiteral("0101%1").arg(i),
                            QStringLiteral("01"),
                            1.5,
                            2.25,
                            3.375,
                            QStringLiteral("20261212"),
                            QStringLiteral("备注"),
                            QStringLiteral("0")};
    };
    // Built before any clock starts, whereas the bound loop calls row(i) inside its timing.
    benchfloor::Rows rows;
    for (int i = 0; i < n; ++i)
        rows.add(row(i));
    const QStringList columns = QStringLiteral("f_djh,f_dnxh,f_clbm,f_ckbm,f_sl,f_dj,f_je,f_rkrq,f_bz,f_scbz").split(QLatin1Char(','));
    std::vector<double> bound, floors;
    for (auto _ : state) {
        for (int run = 0; run < 5; ++run) {
            c->run(QStringLiteral("delete from tb202612_clrk"));
            QElapsedTimer clock;
            clock.start();
            {
                // The inner block ends the transaction object before the clock is read, so prepare
                // and commit count toward the bound time.
                mv::Transaction tx(*c);
                QSqlQuery q = c->prepared(QStringLiteral("insert into tb202612_clrk values (?,?,?,?,?,?,?,?,?,?)"));
                for (int i = 0; i < n; ++i)
                    c->execPrepared(q, row(i));
                tx.commit();
            }
            bound.push_back(clock.nsecsElapsed() / 1e9);
            c->run(QStringLiteral("delete from tb202612_clrk"));
            QString error;
            const double s = benchfloor::insertRows(benchfloor::targetOf(*c), QStringLiteral("tb202612_clrk"), columns, rows, &error);
            if (s < 0) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
            floors.push_back(s);
        }
        // The iteration is reported as the middle one of its five bound runs, so a single slow run
        // does not shift it.
        state.SetIterationTime(benchfloor::median(bound));
    }
    std::printf("%s %d rows bound one at a time through Qt: %.1f ms against the floor (multi-row INSERT or COPY through the C API) "
                "%.1f ms, medians of 5: ratio %.2f\n",
                kind == mv::DbKind::Sqlite ? "SQLite" : "PostgreSQL", n, benchfloor::median(bound) * 1000,
                benchfloor::median(floors) * 1000, benchfloor::median(bound) / benchfloor::median(floors));
    std::fflush(stdout);
    state.SetItemsProcessed(state.iterations() * n * 5);
    c->execIgnoringErrors(QStringLiteral("drop table tb202612_clrk"));
}

void BM_InsertSqlite(benchmark::State &state)
{
    insertRows(state, mv::DbKind::Sqlite);
}
void BM_InsertPostgres(benchmark::State &state)
{
    insertRows(state, mv::DbKind::Postgres);
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    const std::vector<long> sizes = benchSizes(argc, argv, {1000, 10000});
    for (auto *b : {benchmark::RegisterBenchmark("BM_InsertSqlite", BM_InsertSqlite),
                    benchmark::RegisterBenchmark("BM_InsertPostgres", BM_InsertPostgres)}) {
        for (long n : sizes)
            b->Arg(n);
        // One iteration is enough because insertRows repeats each way five times itself;
        // UseManualTime makes the library take the value given to SetIterationTime.
        b->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
