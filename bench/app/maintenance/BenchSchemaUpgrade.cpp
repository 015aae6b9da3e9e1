// The schema upgrade from the oldest release of a database of 24 periods whose in-store
// lines carry no tax amounts, against the floor it is held to: one plain UPDATE of the same
// lines' tax amounts (one statement per period table, in one transaction). The upgrade
// computes those amounts period by period among its other steps (tables made, keys and
// remarks changed, rights rebuilt). Each run is timed once and reports seconds and ratio.
//
//   build/bench/bench_schema_upgrade [--lines=N]        (default 200,000 lines)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_schema_upgrade
#include "SchemaTakeBack.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_SchemaUpgrade.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {

long g_lines = 200000;
constexpr int kPeriods = 24;

class FreshDatabase {
public:
    FreshDatabase(mv::DbKind kind, benchmark::State &state)
    {
        static int counter = 0;
        ++counter;
        QString error;
        if (kind == mv::DbKind::Jet) {
            const QString file = QDir::current().filePath(QStringLiteral("upgrade%1.db").arg(counter));
            QFile::remove(file);
            if (!DM->g_conn.openFile(file, &error))
                state.SkipWithError(error.toStdString().c_str());
        } else {
            const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
            if (dsn.isEmpty()) {
                state.SkipWithError("MORVANE_PG_DSN not set");
                return;
            }
            m_name = QStringLiteral("bench_upgrade_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
            mv::ServerParams p = mv::ServerParams::fromDsn(dsn);
            p.database = QStringLiteral("postgres");
            mv::Connection admin(QStringLiteral("benchadmin"));
            if (!admin.openServer(p, &error) || !admin.exec(QStringLiteral("create database ") + m_name)) {
                state.SkipWithError((error + admin.lastError()).toStdString().c_str());
                m_name.clear();
                return;
            }
            p.database = m_name;
            if (!DM->g_conn.openServer(p, &error)) {
                state.SkipWithError(error.toStdString().c_str());
                return;
            }
        }
        g_sCurPeriod = QStringLiteral("202301");
        g_sCompanyName = QStringLiteral("基准单位");
        g_sStartDate = QStringLiteral("20230101");
        CreateDatabaseObjects(DM->g_conn);
    }
    ~FreshDatabase()
    {
        DM->g_conn.close();
        if (m_name.isEmpty())
            return;
        mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
        p.database = QStringLiteral("postgres");
        mv::Connection admin(QStringLiteral("benchadmin"));
        if (admin.openServer(p))
            admin.exec(QStringLiteral("drop database if exists ") + m_name + QStringLiteral(" with (force)"));
    }
    bool ok() const { return DM->g_conn.isOpen(); }

private:
    QString m_name;
};

QStringList periods()
{
    QStringList list;
    for (int i = 0; i < kPeriods; ++i)
        list.append(QStringLiteral("%1%2").arg(2023 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0')));
    return list;
}

// The periods and their lines, made by the database: the lines shared evenly.
void seed(mv::Connection &c, const QStringList &list)
{
    const bool jet = c.kind() == mv::DbKind::Jet;
    const long perPeriod = g_lines / kPeriods;
    mv::Transaction tx(c);
    for (int i = 0; i < list.size(); ++i) {
        const QString &p = list[i];
        if (i > 0) {
            CreatePeriodTables(p, c);
            c.run(QStringLiteral("insert into tbxtjzq(f_jzq,f_qsrq,f_jsrq,f_bz) values(?,?,?,'')"),
                  {p, p + QStringLiteral("01"), p + QStringLiteral("28")});
        }
        const QString cols = QStringLiteral("'") + p + QStringLiteral("15','D1','M'||(i%1000),'S1',")
                             + (jet ? QStringLiteral("substr('0000000'||(i/5),-8)") : QStringLiteral("lpad((i/5)::text,8,'0')"))
                             + QStringLiteral(",i%5,'01','A','',1+i%7,2.5,(1+i%7)*2.5+0.01*(i%100),13+i%5");
        const QString insert = QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_clrk"))
                               + QStringLiteral("(f_rkrq,f_bmbm,f_clbm,f_gysbm,f_djh,f_dnxh,f_ckbm,f_cwbm,f_pc,f_sl,f_dj,f_je,f_clsl) ");
        if (jet)
            c.run(insert + QStringLiteral("with recursive n(i) as (select 0 union all select i+1 from n where i+1<?) select ")
                      + cols + QStringLiteral(" from n"),
                  {qlonglong(perPeriod)});
        else
            c.run(insert + QStringLiteral("select ") + cols
                      + QStringLiteral(" from generate_series(0, cast(? as integer)-1) as n(i)"),
                  {qlonglong(perPeriod)});
    }
    tx.commit();
    if (!jet)
        c.run(QStringLiteral("analyze"));
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

void upgrade(benchmark::State &state, mv::DbKind kind)
{
    FreshDatabase db(kind, state);
    if (!db.ok())
        return;
    mv::Connection &c = DM->g_conn;
    const QStringList list = periods();
    seed(c, list);
    for (auto _ : state) {
        // The floor: every line's tax amount written by one plain statement per period.
        QElapsedTimer timer;
        timer.start();
        {
            mv::Transaction tx(c);
            for (const QString &p : list)
                c.run(QStringLiteral("update ") + mv::periodTable(p, QStringLiteral("_clrk"))
                      + QStringLiteral(" set f_sj=f_je*f_clsl/100"));
            tx.commit();
        }
        const double plain = seconds(timer);

        TakeBackToRelease(c, list, QStringLiteral("8.1.0"));
        if (kind == mv::DbKind::SqlServer)
            c.run(QStringLiteral("analyze"));
        timer.restart();
        const TSchemaUpgradeResult r = RunSchemaUpgrade(c, QStringLiteral("8.1.0"));
        const double run = seconds(timer);
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        const qlonglong untaxed = c.scalar(QStringLiteral("select count(*) from ")
                                           + mv::periodTable(list.last(), QStringLiteral("_clrk"))
                                           + QStringLiteral(" where f_sj is null or f_sj=0")).toLongLong();
        state.SetIterationTime(run);
        state.counters["lines"] = double(g_lines);
        state.counters["periods"] = kPeriods;
        state.counters["upgrade_s"] = run;
        state.counters["plain_update_s"] = plain;
        state.counters["ratio"] = run / plain;
        state.counters["untaxed_left"] = double(untaxed);
    }
}

void BM_Upgrade_Sqlite(benchmark::State &state) { upgrade(state, mv::DbKind::Jet); }
void BM_Upgrade_Postgres(benchmark::State &state) { upgrade(state, mv::DbKind::SqlServer); }
BENCHMARK(BM_Upgrade_Sqlite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_Upgrade_Postgres)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--lines=", 8) == 0) {
            g_lines = std::atol(argv[i] + 8);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    qputenv("TMPDIR", dir.path().toLocal8Bit());
    qputenv("MORVANE_REGISTRY", (dir.path() + QStringLiteral("/bench.reg")).toLocal8Bit());
    TDM dm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
