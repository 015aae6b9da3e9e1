// Inserting N rows with bound values in one transaction, on both database kinds.
// This is the physical limit that posting benchmarks are held against.
//
//   build/bench/bench_db_insert                      (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_db_insert
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include "../BenchSizes.h"

namespace {

const char *kCreate =
    "create table tb202612_clrk (f_djh varchar(20), f_dnxh integer, f_clbm varchar(30), f_ckbm varchar(10), "
    "f_sl double precision, f_dj double precision, f_je double precision, f_rkrq varchar(8), f_bz varchar(100), "
    "f_scbz varchar(1))";

std::unique_ptr<mv::Connection> open(mv::DbKind kind, QTemporaryDir &dir, benchmark::State &state)
{
    auto c = std::make_unique<mv::Connection>(QStringLiteral("bench"));
    QString error;
    if (kind == mv::DbKind::Jet) {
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
    QTemporaryDir dir;
    auto c = open(kind, dir, state);
    if (!c->isOpen())
        return;
    c->execIgnoringErrors(QStringLiteral("drop table tb202612_clrk"));
    c->run(QString::fromLatin1(kCreate));
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        c->run(QStringLiteral("delete from tb202612_clrk"));
        state.ResumeTiming();
        mv::Transaction tx(*c);
        QSqlQuery q = c->prepared(QStringLiteral("insert into tb202612_clrk values (?,?,?,?,?,?,?,?,?,?)"));
        for (int i = 0; i < n; ++i)
            c->execPrepared(q, {QStringLiteral("00000001"), i, QStringLiteral("0101%1").arg(i), QStringLiteral("01"),
                                1.5, 2.25, 3.375, QStringLiteral("20261212"), QStringLiteral("备注"), QStringLiteral("0")});
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
    c->execIgnoringErrors(QStringLiteral("drop table tb202612_clrk"));
}

void BM_InsertSqlite(benchmark::State &state) { insertRows(state, mv::DbKind::Jet); }
void BM_InsertPostgres(benchmark::State &state) { insertRows(state, mv::DbKind::SqlServer); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<long> sizes = benchSizes(argc, argv, {1000, 10000});
    for (auto *b : {benchmark::RegisterBenchmark("BM_InsertSqlite", BM_InsertSqlite),
                    benchmark::RegisterBenchmark("BM_InsertPostgres", BM_InsertPostgres)}) {
        for (long n : sizes)
            b->Arg(n);
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
