// The code lookup over the materials of a period with 10,000 and 100,000 materials (scheme
// 333: groups of 10 subgroups of 100 materials), on both database kinds: a search by name that
// lists 100 rows, one that finds too many to list, a code prefix and a leaf code. Times are by
// the clock; the sizes can be set, e.g. --sizes=10000,100000,1000000.
//
//   build/bench/bench_lookup                      (SQLite file in a temporary folder)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_lookup
#include "cls_LinkUnit.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "MsgBox.h"
#include "../BenchSizes.h"
#include "Database.h"

#include <QApplication>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

constexpr int kSubgroups = 10;
constexpr int kLeaves = 100;

QTemporaryDir *g_work = nullptr;
QMap<long, QString> g_pgDatabases; // by size

void fillMaterials(mv::Connection &conn, long materials)
{
    // Three digits a group: at most 999 groups, 999,000 leaves.
    const int groups = int(std::clamp<long>(materials / (kSubgroups * kLeaves), 1, 999));
    g_sCurPeriod = QStringLiteral("202401");
    CreateGlobalTables(conn);
    CreatePeriodTables(g_sCurPeriod, conn);
    SetSysParam(QStringLiteral("CLJB"), QStringLiteral("333"), conn);
    mv::Transaction tx(conn);
    QSqlQuery insert = conn.prepared(
        QStringLiteral("insert into tb202401_clda (f_clbm,f_clmc,f_ggxh,f_cltm,f_clhh,f_jb,f_mj,f_jldw1) values (?,?,?,?,?,?,?,?)"));
    auto add = [&](const QString &code, const QString &name, int level, int leaf) {
        conn.execPrepared(insert, {code, name, leaf ? QStringLiteral("规格") + code.right(3) : QString(), code, QStringLiteral("HH") + code,
                                   level, leaf, QStringLiteral("个")});
    };
    int n = 0;
    for (int g = 1; g <= groups; ++g) {
        const QString group = QStringLiteral("%1").arg(g, 3, 10, QLatin1Char('0'));
        add(group, QStringLiteral("类别") + group, 1, 0);
        for (int s = 1; s <= kSubgroups; ++s) {
            const QString sub = group + QStringLiteral("%1").arg(s, 3, 10, QLatin1Char('0'));
            add(sub, QStringLiteral("小类") + sub, 2, 0);
            for (int l = 1; l <= kLeaves; ++l, ++n)
                add(sub + QStringLiteral("%1").arg(l, 3, 10, QLatin1Char('0')), QStringLiteral("材料%1").arg(n, 7, 10, QLatin1Char('0')), 3,
                    1);
        }
    }
    tx.commit();
    // As the program's start makes it for the period in use (the file database's name index).
    EnsureMaterialNameIndex(g_sCurPeriod, conn);
}

// Opens the main connection on the kind's database of that size, made and filled on first use.
bool useDatabase(mv::DbKind kind, long materials, benchmark::State &state)
{
    static QSet<long> sqliteFilled;
    DM->g_conn.close();
    QString error;
    if (kind == mv::DbKind::Sqlite) {
        if (!DM->g_conn.openFile(g_work->filePath(QStringLiteral("bench%1.db").arg(materials)), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        if (!sqliteFilled.contains(materials)) {
            fillMaterials(DM->g_conn, materials);
            sqliteFilled.insert(materials);
        }
        return true;
    }
    const QString dsn = QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN"));
    if (dsn.isEmpty()) {
        state.SkipWithError("MORVANE_PG_DSN not set");
        return false;
    }
    mv::ServerParams p = mv::ServerParams::fromDsn(dsn);
    const bool fresh = !g_pgDatabases.contains(materials);
    if (fresh) {
        const QString name = QStringLiteral("bench_lookup_%1_%2").arg(QCoreApplication::applicationPid()).arg(materials);
        p.database = QStringLiteral("postgres");
        mv::Connection admin(QStringLiteral("benchadmin"));
        if (!admin.openServer(p, &error) || !admin.execIgnoringErrors(QStringLiteral("create database ") + name, {}, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return false;
        }
        g_pgDatabases.insert(materials, name);
    }
    p.database = g_pgDatabases.value(materials);
    if (!DM->g_conn.openServer(p, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return false;
    }
    if (fresh) {
        fillMaterials(DM->g_conn, materials);
        DM->g_conn.run(QStringLiteral("analyze"));
    }
    return true;
}

void dropServerDatabases()
{
    DM->g_conn.close();
    mv::ServerParams p = mv::ServerParams::fromDsn(QString::fromLocal8Bit(qgetenv("MORVANE_PG_DSN")));
    p.database = QStringLiteral("postgres");
    mv::Connection admin(QStringLiteral("benchadmin"));
    if (g_pgDatabases.isEmpty() || !admin.openServer(p))
        return;
    for (const QString &name : g_pgDatabases)
        admin.execIgnoringErrors(QStringLiteral("drop database if exists ") + name + QStringLiteral(" with (force)"));
}

// The texts of the message boxes a lookup showed, answered at once: a notice shown offscreen
// would wait for a click that never comes.
QStringList g_notices;

// One lookup per iteration, as Enter in a material cell starts it; the list is put away
// between iterations. notice: the message the lookup ends in, if any.
void lookup(benchmark::State &state, mv::DbKind kind, quint8 mode, QString text, bool listed, QString notice)
{
    if (!useDatabase(kind, state.range(0), state))
        return;
    QWidget form;
    form.resize(800, 600);
    TLink link;
    TDataSet ds(&DM->g_conn);
    TCailiaoInfo info;
    for (auto _ : state) {
        g_notices.clear();
        link.LookupMaterial(mode, text, &ds, &form, 10, 30, 0, 200, info, nullptr, nullptr, Qt::white);
        state.PauseTiming();
        if (link.ListVisible() != listed || g_notices != (notice.isEmpty() ? QStringList() : QStringList{notice})) {
            // Stopped here: the clock may not be started again after an error.
            state.SkipWithError("unexpected outcome");
            break;
        }
        link.ListView->hide();
        link.Level = 0;
        link.Exact = false;
        state.ResumeTiming();
    }
    state.counters["rows"] = link.ListView->topLevelItemCount();
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir work;
    g_work = &work;
    qputenv("MORVANE_REGISTRY", work.filePath(QStringLiteral("bench.reg")).toLocal8Bit());
    TDM dm;
    const std::vector<long> sizes = benchSizes(argc, argv, {10000, 100000});
    mv::setDialogAnswerer([](const mv::DialogRequest &r) {
        g_notices.append(r.text);
        return mv::DialogReply{mv::IDOK, {}};
    });
    struct Search {
        const char *name;
        quint8 mode;
        const char *text;
        bool listed;
        const char *notice;
    };
    // Names "材料0000000".. are numbered through all groups; the codes lie in the first group,
    // so every size finds the same rows.
    const Search searches[] = {
        {"NamePrefix100Rows", 1, "材料00001", true, ""},
        {"NameTooManyToList", 1, "材料000", false, "符合条件的记录超过1000条，请多输入几个字缩小查找范围！"},
        {"CodePrefix", 0, "001005", true, ""},
        {"LeafCode", 0, "001005042", false, ""},
    };
    for (const auto &[kindName, kind] : {std::pair{"Sqlite", mv::DbKind::Sqlite}, std::pair{"Postgres", mv::DbKind::Postgres}})
        for (const Search &s : searches) {
            auto *b = benchmark::RegisterBenchmark((std::string("BM_") + s.name + kindName).c_str(), lookup, kind, s.mode,
                                                   QString::fromUtf8(s.text), s.listed, QString::fromUtf8(s.notice));
            for (long n : sizes)
                b->Arg(n);
            b->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    dropServerDatabases();
    return 0;
}
