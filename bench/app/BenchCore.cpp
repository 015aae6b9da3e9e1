// Creating a new database (global tables, one period's 38 tables, every seed row and the
// seed bill layouts) and upgrading the schema of 24 periods, on both database kinds.
// --periods=N makes the full database of N periods instead (the smoke run: a few).
//
//   build/bench/bench_app_core                      (SQLite files in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_app_core
#include "BenchProgramDatabase.h"
#include "BenchFloor.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

// The periods of the full database (--periods=N; 24 unless told, the smoke run makes fewer).
static int g_periods = 24;

namespace {

// A fresh database of the kind on DM->g_conn; dropped again by the destructor.
class FreshDatabase {
public:
    FreshDatabase(mv::DbKind kind, const QString &dir, benchmark::State &state) : m_kind(kind)
    {
        static int counter = 0;
        ++counter;
        QString error;
        if (kind == mv::DbKind::Sqlite) {
            const QString file = QStringLiteral("%1/bench%2.db").arg(dir).arg(counter);
            QFile::remove(file);
            if (!DM->g_conn.openFile(file, &error))
                state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
        if (dsn.isEmpty()) {
            state.SkipWithError("MORVANE_PG_DSN not set");
            return;
        }
        m_name = QStringLiteral("bench_core_%1_%2").arg(QCoreApplication::applicationPid()).arg(counter);
        mv::ServerParams p = mv::ServerParams::fromDsn(dsn);
        p.database = QStringLiteral("postgres");
        mv::Connection admin(QStringLiteral("benchadmin"));
        if (!admin.openServer(p, &error) || !admin.execIgnoringErrors(QStringLiteral("create database ") + m_name, {}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            m_name.clear();
            return;
        }
        p.database = m_name;
        if (!DM->g_conn.openServer(p, &error))
            state.SkipWithError(error.toStdString().c_str());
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
            admin.execIgnoringErrors(QStringLiteral("drop database if exists ") + m_name + QStringLiteral(" with (force)"));
    }
    bool ok() const { return DM->g_conn.isOpen(); }

private:
    mv::DbKind m_kind;
    QString m_name;
};

void useNewDatabaseSettings(const QString &period)
{
    g_sCurPeriod = period;
    g_sCompanyName = QStringLiteral("基准单位");
    g_sStartDate = QStringLiteral("20240101");
}

void createDatabase(benchmark::State &state, mv::DbKind kind)
{
    QTemporaryDir dir;
    for (auto _ : state) {
        state.PauseTiming();
        {
            FreshDatabase db(kind, dir.path(), state);
            if (!db.ok())
                return;
            useNewDatabaseSettings(QStringLiteral("202401"));
            state.ResumeTiming();
            CreateDatabaseObjects(DM->g_conn);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

const char *const kDropUpgradeColumns[][2] = {{"_clda", "f_zp"},  {"_czyda", "f_ck"},  {"_czyda", "f_rk"},
                                              {"_clrk", "f_qrr"}, {"_clrk", "f_qrrq"}, {"_clrk", "f_qrbz"}};

// A new database from period 202201 on with count periods in all, each with the preset
// operator, brought up to date once; the periods in order.
QStringList databaseOfPeriods(int count)
{
    useNewDatabaseSettings(QStringLiteral("202201"));
    CreateDatabaseObjects(DM->g_conn);
    QStringList periods{QStringLiteral("202201")};
    for (int i = 1; i < count; ++i) {
        const QString p = QStringLiteral("%1%2").arg(2022 + i / 12).arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
        CreatePeriodTables(p, DM->g_conn);
        DM->g_conn.run(QStringLiteral("insert into tbxtjzq (f_jzq, f_qsrq, f_jsrq) values (?, '', '')"), {p});
        DM->g_conn.run(QStringLiteral("insert into ") + mv::periodTable(p, QStringLiteral("_czyda"))
                       + QStringLiteral(" (f_czybm) values ('739')"));
        periods.append(p);
    }
    UpgradeSchema(DM->g_conn);
    return periods;
}

// 24 periods; olderData: every period lacks the columns later versions added and has no
// recorded level.
void upgradeSchema(benchmark::State &state, mv::DbKind kind, bool olderData)
{
    QTemporaryDir dir;
    FreshDatabase db(kind, dir.path(), state);
    if (!db.ok())
        return;
    const QStringList periods = databaseOfPeriods(g_periods);
    for (auto _ : state) {
        if (olderData) {
            state.PauseTiming();
            for (const QString &p : periods)
                for (const auto &c : kDropUpgradeColumns)
                    DM->g_conn.run(QStringLiteral("alter table ") + mv::periodTable(p, QLatin1String(c[0]))
                                   + QStringLiteral(" drop column ") + QLatin1String(c[1]));
            // A database of an older release has no schema levels recorded.
            ForgetSchemaLevels({}, DM->g_conn);
            state.ResumeTiming();
        }
        UpgradeSchema(DM->g_conn);
    }
    state.SetItemsProcessed(state.iterations() * periods.size());
}

// The database work of a start: a connection opened on the database, its schema brought up
// to date, and closed; with the first period alone (an empty database) and with 24. Each run is
// a fresh process, as a start is: this program run again as a child (startUpChild()), which
// times its own work and prints the seconds, so that the process's own start is not counted
// but everything a program does once per process is (the server's case of letters). The floor
// opens the database of 24 periods through the SQLite C API or libpq in a fresh process too and
// reads its period list alone: the file database reads every table's definition at the first
// statement, whatever the statement. The first connection alone (Connect: opened and closed,
// the schema not looked at) against the same floor; firstEver: the child's cache folder empty,
// as on a machine where the program starts for the first time (the server's case of letters
// then read whole and kept).
enum class StartChild { Program, Connect, Floor };

void startUp(benchmark::State &state, mv::DbKind kind, int periodCount, StartChild child = StartChild::Program, bool firstEver = false)
{
    QTemporaryDir dir;
    FreshDatabase db(kind, dir.path(), state);
    if (!db.ok())
        return;
    databaseOfPeriods(periodCount);
    const QString database = DM->g_conn.db().databaseName();
    DM->g_conn.close();
    for (auto _ : state) {
        QTemporaryDir cache;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (firstEver)
            env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--start-up-child"),
                 child == StartChild::Floor     ? QStringLiteral("floor")
                 : child == StartChild::Connect ? QStringLiteral("connect")
                                                : QStringLiteral("program"),
                 kind == mv::DbKind::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgres"), database});
        bool ok = false;
        const double seconds = p.waitForFinished(60000) ? p.readAllStandardOutput().trimmed().toDouble(&ok) : -1;
        if (!ok || seconds < 0) {
            state.SkipWithError(("the start in a child process failed: " + p.readAllStandardError().toStdString()).c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

// The child's part of startUp(): seconds on stdout, 0 on success.
int startUpChild(const QStringList &args)
{
    const bool floor = args.value(0) == QLatin1String("floor");
    const bool connectOnly = args.value(0) == QLatin1String("connect");
    const mv::DbKind kind = args.value(1) == QLatin1String("sqlite") ? mv::DbKind::Sqlite : mv::DbKind::Postgres;
    const QString database = args.value(2);
    mv::ServerParams server;
    if (kind == mv::DbKind::Postgres) {
        server = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
        server.database = database;
    }
    QString error;
    double seconds = -1;
    if (floor) {
        // Through the SQLite C API or libpq, apart from the program: opened, one statement.
        benchfloor::Target target;
        target.server = kind == mv::DbKind::Postgres;
        if (target.server)
            target.conninfo = (QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")) + QStringLiteral(" dbname=") + database).toStdString();
        else
            target.file = database.toStdString();
        seconds = benchfloor::openAndRun(target, QStringLiteral("select count(*) from tbxtjzq"), &error);
    } else {
        QElapsedTimer clock;
        clock.start();
        mv::Connection conn(QStringLiteral("benchstart"));
        if (kind == mv::DbKind::Sqlite ? conn.openFile(database, &error) : conn.openServer(server, &error)) {
            if (!connectOnly)
                UpgradeSchema(conn);
            conn.close();
            seconds = double(clock.nsecsElapsed()) / 1e9;
        }
    }
    if (seconds < 0) {
        std::fprintf(stderr, "%s\n", error.toStdString().c_str());
        return 1;
    }
    std::printf("%.9f\n", seconds);
    return 0;
}

void BM_CreateDatabaseSqlite(benchmark::State &state)
{
    createDatabase(state, mv::DbKind::Sqlite);
}
void BM_CreateDatabasePostgres(benchmark::State &state)
{
    createDatabase(state, mv::DbKind::Postgres);
}
void BM_UpgradeSchema24PeriodsSqlite(benchmark::State &state)
{
    upgradeSchema(state, mv::DbKind::Sqlite, false);
}
void BM_UpgradeSchema24PeriodsPostgres(benchmark::State &state)
{
    upgradeSchema(state, mv::DbKind::Postgres, false);
}
void BM_UpgradeOlderSchema24PeriodsSqlite(benchmark::State &state)
{
    upgradeSchema(state, mv::DbKind::Sqlite, true);
}
void BM_UpgradeOlderSchema24PeriodsPostgres(benchmark::State &state)
{
    upgradeSchema(state, mv::DbKind::Postgres, true);
}

} // namespace

void BM_StartUpEmptySqlite(benchmark::State &state)
{
    startUp(state, mv::DbKind::Sqlite, 1);
}
void BM_StartUp24PeriodsSqlite(benchmark::State &state)
{
    startUp(state, mv::DbKind::Sqlite, g_periods);
}
void BM_StartUpEmptyPostgres(benchmark::State &state)
{
    startUp(state, mv::DbKind::Postgres, 1);
}
void BM_StartUp24PeriodsPostgres(benchmark::State &state)
{
    startUp(state, mv::DbKind::Postgres, g_periods);
}
void BM_StartUpFloor24PeriodsSqlite(benchmark::State &state)
{
    startUp(state, mv::DbKind::Sqlite, g_periods, StartChild::Floor);
}
void BM_StartUpFloor24PeriodsPostgres(benchmark::State &state)
{
    startUp(state, mv::DbKind::Postgres, g_periods, StartChild::Floor);
}
void BM_FirstConnectionPostgres(benchmark::State &state)
{
    startUp(state, mv::DbKind::Postgres, g_periods, StartChild::Connect);
}
void BM_FirstConnectionFirstEverPostgres(benchmark::State &state)
{
    startUp(state, mv::DbKind::Postgres, g_periods, StartChild::Connect, true);
}

BENCHMARK(BM_StartUpEmptySqlite)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUpFloor24PeriodsSqlite)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUp24PeriodsSqlite)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUpEmptyPostgres)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUpFloor24PeriodsPostgres)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_StartUp24PeriodsPostgres)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FirstConnectionPostgres)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FirstConnectionFirstEverPostgres)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_CreateDatabaseSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CreateDatabasePostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpgradeSchema24PeriodsSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpgradeSchema24PeriodsPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpgradeOlderSchema24PeriodsSqlite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UpgradeOlderSchema24PeriodsPostgres)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    QCoreApplication app(argc, argv);
    const bool child = argc > 1 && std::strcmp(argv[1], "--start-up-child") == 0;
    // The seed archive is looked for in the working folder: work in a folder of our own
    // that holds a copy of the build's one, and unpack into it too.
    QTemporaryDir work;
    QDir::setCurrent(work.path());
    qputenv("TMPDIR", work.path().toLocal8Bit());
    qputenv("MORVANE_REGISTRY", (work.path() + QStringLiteral("/bench.reg")).toLocal8Bit());
    QFile::copy(QStringLiteral(MORVANE_SEED_ARCHIVE), work.filePath(QStringLiteral("QuarnCL.QRC")));
    TDM dm;
    if (child)
        return startUpChild(QCoreApplication::arguments().mid(2));
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--periods=", 10) == 0) {
            g_periods = std::max(1, std::atoi(argv[i] + 10));
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    benchmark::Initialize(&argc, argv);
    BenchSeconds seconds;
    BenchSecondsRecorder recorder(seconds);
    benchmark::RunSpecifiedBenchmarks(&recorder);
    benchmark::Shutdown();
    for (const char *kind : {"Sqlite", "Postgres"}) {
        char emptyName[64], fullName[64], floorName[64];
        std::snprintf(emptyName, sizeof emptyName, "BM_StartUpEmpty%s", kind);
        std::snprintf(fullName, sizeof fullName, "BM_StartUp24Periods%s", kind);
        std::snprintf(floorName, sizeof floorName, "BM_StartUpFloor24Periods%s", kind);
        const auto empty = seconds.find(emptyName);
        const auto full = seconds.find(fullName);
        const auto floor = seconds.find(floorName);
        if (empty != seconds.end() && full != seconds.end() && floor != seconds.end())
            std::printf("%s: start with %d periods %.1f ms against the empty database %.1f ms: ratio %.2f (goal at most 1.2); "
                        "floor (open, one statement) %.1f ms: ratio to the floor %.2f\n",
                        kind, g_periods, full->second * 1000, empty->second * 1000, full->second / empty->second, floor->second * 1000,
                        full->second / floor->second);
    }
    const auto first = seconds.find("BM_FirstConnectionPostgres");
    const auto firstEver = seconds.find("BM_FirstConnectionFirstEverPostgres");
    const auto floor = seconds.find("BM_StartUpFloor24PeriodsPostgres");
    if (first != seconds.end() && firstEver != seconds.end() && floor != seconds.end())
        std::printf("Postgres: the first connection of a process %.1f ms against the floor %.1f ms: ratio %.2f (goal at most 2); "
                    "the very first on a machine (nothing kept) %.1f ms: ratio %.2f\n",
                    first->second * 1000, floor->second * 1000, first->second / floor->second, firstEver->second * 1000,
                    firstEver->second / floor->second);
    return 0;
}
