// Importing 50,000 and 100,000 materials from an .xlsx workbook (the import, its level
// rebuild included, must grow with the rows, not their square), and the material archive
// window opening its tree on them and locating one at the third level. Times are by the
// clock: on PostgreSQL most of the work is the server's.
//
//   build/bench/bench_app_archives [--sizes=50000,100000]                    (SQLite)
//   MORVANE_PG_DSN="host=127.0.0.1 port=5432 user=postgres" build/bench/bench_app_archives
#include "BenchProgramDatabase.h"
#include "dmd_ArchivesDataModule.h"
#include "dmd_DataModule.h"
#include "frm_MaterialArchives.h"
#include "fun_MaterialImport.h"
#include "fun_SQLPublic.h"
#include "var_GlobeUnit.h"
#include "../../BenchSizes.h"

#include <QApplication>
#include <algorithm>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

const QString kPeriod = QStringLiteral("202401");

// A fresh database with the period's parameters loaded and an operator signed in.
class ArchivesDatabase : public BenchProgramDatabase {
public:
    ArchivesDatabase(mv::DbKind kind, benchmark::State &state)
        : BenchProgramDatabase(kind, state, kPeriod, QStringLiteral("bench_archives"), FreePOSDM)
    {
        if (!ok())
            return;
        LoadSysParams(MainConnection());
        g_sCurPeriod = kPeriod;
        g_sOperatorCode = QStringLiteral("ADMIN");
        EnsureMaterialNameIndex(kPeriod, MainConnection()); // as the start makes it: the import keeps it
    }
};

// The codes of n materials under the scheme "333": groups of 10 kinds of 100 materials
// each, the groups and kinds included in front of their members (50 groups for 50,000).
QList<QPair<QString, QString>> materialCodes(int n)
{
    QList<QPair<QString, QString>> codes;
    auto seg = [](int n) { return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')); };
    for (int a = 1; a <= 999 && codes.size() < n; ++a) {
        codes.append({seg(a), QStringLiteral("大类%1").arg(a)});
        for (int b = 1; b <= 10; ++b) {
            codes.append({seg(a) + seg(b), QStringLiteral("小类%1-%2").arg(a).arg(b)});
            for (int c = 1; c <= 100; ++c)
                codes.append({seg(a) + seg(b) + seg(c), QStringLiteral("材料%1-%2-%3").arg(a).arg(b).arg(c)});
        }
    }
    codes.resize(std::min<qsizetype>(codes.size(), n));
    return codes;
}

QString writeSheet(const QString &dir, int materials)
{
    const QString file = dir + QStringLiteral("/materials.xlsx");
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(file.toLocal8Bit().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    for (int c = 0; c < g_slMaterialImportCaptions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), g_slMaterialImportCaptions[c].toUtf8().constData(), nullptr);
    int row = 1;
    for (const auto &m : materialCodes(materials)) {
        worksheet_write_string(sheet, lxw_row_t(row), 0, m.first.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 1, "HH-01", nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 2, m.second.toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 6, 13, nullptr);
        worksheet_write_string(sheet, lxw_row_t(row), 7, "个", nullptr);
        worksheet_write_number(sheet, lxw_row_t(row), 14, 12.5, nullptr);
        ++row;
    }
    workbook_close(book);
    return file;
}

void importMaterials(benchmark::State &state, mv::DbKind kind)
{
    const int materials = int(state.range(0));
    QTemporaryDir dir;
    ArchivesDatabase db(kind, state);
    if (!db.ok())
        return;
    const QString file = writeSheet(dir.path(), materials);
    for (auto _ : state) {
        state.PauseTiming();
        DM->g_conn.run(QStringLiteral("delete from tb202401_clda"));
        state.ResumeTiming();
        const TMaterialImportResult r = ImportMaterialsFromFile(MainConnection(), file, imSkip, kPeriod);
        if (r.status != TMaterialImportResult::Done || r.inserted != materials)
            state.SkipWithError(r.message.toStdString().c_str());
    }
    state.SetItemsProcessed(state.iterations() * materials);
}

void openTree(benchmark::State &state, mv::DbKind kind)
{
    const int materials = int(state.range(0));
    ArchivesDatabase db(kind, state);
    if (!db.ok())
        return;
    {
        mv::Transaction tx(DM->g_conn);
        QSqlQuery insert = DM->g_conn.prepared(
            QStringLiteral("insert into tb202401_clda (f_clbm, f_clmc, f_cltm, f_jb, f_mj) values (?, ?, '', ?, ?)"));
        for (const auto &m : materialCodes(materials))
            DM->g_conn.execPrepared(insert, {m.first, m.second, int(m.first.size() / 3), m.first.size() == 9 ? 1 : 0});
        tx.commit();
    }
    g_iClientWidth = 1000;
    g_iClientHeight = 620;
    // A material at the third level well into the tree; in a tree too small for it (a smoke
    // run), its last material.
    QString located = QStringLiteral("025005050");
    const auto codes = materialCodes(materials);
    if (std::none_of(codes.begin(), codes.end(), [&](const auto &m) { return m.first == located; }))
        for (const auto &m : codes)
            if (m.first.size() == 9)
                located = m.first;
    for (auto _ : state) {
        auto *form = new TfrmMaterialArchives(nullptr);
        form->show();
        const bool found = form->LocateCode(located, 3);
        benchmark::DoNotOptimize(found);
        if (!found || form->RootNode()->childCount() != (materials + 1010) / 1011)
            state.SkipWithError("the tree did not open as expected");
        form->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::vector<long> sizes = benchSizes(argc, argv, {50000, 100000});
    for (const auto &[name, kind] : {std::pair{"sqlite", mv::DbKind::Sqlite}, std::pair{"postgres", mv::DbKind::Postgres}}) {
        auto *import = benchmark::RegisterBenchmark((std::string("importMaterials/") + name).c_str(), importMaterials, kind);
        auto *tree = benchmark::RegisterBenchmark((std::string("openTree/") + name).c_str(), openTree, kind);
        for (long n : sizes) {
            import->Arg(n);
            tree->Arg(n);
        }
        import->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
        tree->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    return RunProgramBenchmarks<QApplication>(argc, argv);
}
