// The code lookup over the materials of a period with 100,000 materials (scheme 333: 100
// groups of 10 subgroups of 100 materials), on both database kinds: a search by name that
// lists 100 rows, one that finds too many to list, a code prefix and a leaf code.
//
//   build/bench/bench_lookup                      (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_lookup
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kGroups = 100;
constexpr int kSubgroups = 10;
constexpr int kLeaves = 100;

QTemporaryDir *g_work = nullptr;
QString g_pgDatabase;

void fillMaterials(mv::Connection &conn)
{
    g_sCurPeriod = QStringLiteral("202401");
    CreateGlobalTables(conn);
    CreatePeriodTables(g_sCurPeriod, conn);
    SetSysParam(QStringLiteral("CLJB"), QStringLiteral("333"), conn);
    mv::Transaction tx(conn);
    QSqlQuery insert = conn.prepared(QStringLiteral(
        "insert into tb202401_clda (f_clbm,f_clmc,f_ggxh,f_cltm,f_clhh,f_jb,f_mj,f_jldw1) values (?,?,?,?,?,?,?,?)"));
    auto add = [&](const QString &code, const QString &name, int level, int leaf) {
        conn.execPrepared(insert, {code, name, leaf ? QStringLiteral("规格") + code.right(3) : QString(), code,
                                   QStringLiteral("HH") + code, level, leaf, QStringLiteral("个")});
    };
    int n = 0;
    for (int g = 1; g <= kGroups; ++g) {
        const QString group = QStringLiteral("%1").arg(g, 3, 10, QLatin1Char('0'));
        add(group, QStringLiteral("类别") + group, 1, 0);
        for (int s = 1; s <= kSubgroups; ++s) {
            const QString sub = group + QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'));
            add(sub, QStringLiteral("小类") + sub, 2, 0);
            for (int l = 1; l <= kLeaves; ++l, ++n)
                add(sub + QStringLiteral("%1").arg(l, 3, 10, QLatin1Char('0')),
                    QStringLiteral("材料%1").arg(n, 6, 10, QLatin1Char('0')), 3, 1);
        }
    }
    tx.commit();
}

// Opens the main connection on the kind's database, made and filled on first use.
bool useDatabase(mv::DbKind kind, benchmark::State &state)
{
    static bool sqliteFilled = false;
    DM->g_conn.close();
    QString error;
    if (kind == mv::DbKind::Jet) {
        if (!DM->g_conn.openFile(g_work->filePath(QStringLiteral("bench.db")), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        if (!sqliteFilled) {
            fillMaterials(DM->g_conn);
            sqliteFilled = true;
        }
        return true;
    }
    const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
    if (dsn.isEmpty()) {
        state.SkipWithError("MORVANE_PG_DSN not set");
        return false;
    }
    mv::ServerParams p = mv::ServerParams::fromDsn(dsn);
    const bool fresh = g_pgDatabase.isEmpty();
    if (fresh) {
        g_pgDatabase = QStringLiteral("bench_lookup_%1").arg(QCoreApplication::applicationPid());
        p.database = QStringLiteral("postgres");
        mv::Connection admin(QStringLiteral("benchadmin"));
        if (!admin.openServer(p, &error) || !admin.exec(QStringLiteral("create database ") + g_pgDatabase)) {
            state.SkipWithError((error + admin.lastError()).toStdString().c_str());
            g_pgDatabase.clear();
            return false;
        }
    }
    p.database = g_pgDatabase;
    if (!DM->g_conn.openServer(p, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    if (fresh)
        fillMaterials(DM->g_conn);
    return true;
}

void dropServerDatabase()
{
    DM->g_conn.close();
    if (g_pgDatabase.isEmpty())
        return;
    mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
    p.database = QStringLiteral("postgres");
    mv::Connection admin(QStringLiteral("benchadmin"));
    if (admin.openServer(p))
        admin.exec(QStringLiteral("drop database if exists ") + g_pgDatabase + QStringLiteral(" with (force)"));
}

// One lookup per iteration, as Enter in a material cell starts it; the list is put away
// between iterations.
void lookup(benchmark::State &state, mv::DbKind kind, quint8 mode, const QString &text, bool listed)
{
    if (!useDatabase(kind, state))
        return;
    QWidget form;
    form.resize(800, 600);
    TLink link;
    TDataSet ds(&DM->g_conn);
    TCailiaoInfo info;
    for (auto _ : state) {
        link.LookupMaterial(mode, text, &ds, &form, 10, 30, 0, 200, info, nullptr, nullptr, Qt::white);
        state.PauseTiming();
        if (link.ListVisible() != listed)
            state.SkipWithError("unexpected outcome");
        link.ListView->hide();
        link.Level = 0;
        link.Exact = false;
        state.ResumeTiming();
    }
    state.counters["rows"] = link.ListView->topLevelItemCount();
}

void BM_NamePrefix100RowsSqlite(benchmark::State &s) { lookup(s, mv::DbKind::Jet, 1, QStringLiteral("材料0123"), true); }
void BM_NameTooManyToListSqlite(benchmark::State &s) { lookup(s, mv::DbKind::Jet, 1, QStringLiteral("材料01"), false); }
void BM_CodePrefixSqlite(benchmark::State &s) { lookup(s, mv::DbKind::Jet, 0, QStringLiteral("050"), true); }
void BM_LeafCodeSqlite(benchmark::State &s) { lookup(s, mv::DbKind::Jet, 0, QStringLiteral("050005042"), false); }
void BM_NamePrefix100RowsPostgres(benchmark::State &s) { lookup(s, mv::DbKind::SqlServer, 1, QStringLiteral("材料0123"), true); }
void BM_NameTooManyToListPostgres(benchmark::State &s) { lookup(s, mv::DbKind::SqlServer, 1, QStringLiteral("材料01"), false); }
void BM_CodePrefixPostgres(benchmark::State &s) { lookup(s, mv::DbKind::SqlServer, 0, QStringLiteral("050"), true); }
void BM_LeafCodePostgres(benchmark::State &s) { lookup(s, mv::DbKind::SqlServer, 0, QStringLiteral("050005042"), false); }

} // namespace

BENCHMARK(BM_NamePrefix100RowsSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTooManyToListSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePrefixSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeafCodeSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamePrefix100RowsPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameTooManyToListPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePrefixPostgres)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LeafCodePostgres)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    g_work = &work;
    qputenv("MORVANE_REGISTRY", work.filePath(QStringLiteral("bench.reg")).toLocal8Bit());
    TDM dm;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropServerDatabase();
    return 0;
}
