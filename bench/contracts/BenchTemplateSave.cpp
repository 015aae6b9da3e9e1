// Checking and saving a 100-page template with 2,000 entry areas (their bodies still the
// "_" of insertion, so the check rewrites every one), beside writing its RTF alone. The
// save is the template store's, into an SQLite file. The last line gives the ratio from
// this one run.
//
//   bench_template_save                (offscreen)
#include "BenchRatio.h"
#include "ContractStore.h"
#include "Database.h"
#include "EntryArea.h"
#include "Rtf.h"
#include "fun_SQLPublic.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <memory>

namespace {

constexpr int Pages = 100;
constexpr int ParagraphsPerPage = 20;
constexpr int Areas = 2000;

// Each caller gets a document of its own, so the two benchmarks share no state through it.
std::unique_ptr<QTextDocument> makeTemplate()
{
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    QTextCharFormat body;
    body.setFontFamilies({QStringLiteral("宋体")});
    body.setFontPointSize(12);
    QTextCharFormat under = body;
    under.setFontUnderline(true);
    const QString clause = QStringLiteral("本合同项下的货物应符合国家标准及双方约定的技术要求，供方应于交货时提供合格证明。");
    const int paragraphs = Pages * ParagraphsPerPage;
    for (int p = 0; p < paragraphs; ++p) {
        if (p > 0)
            cursor.insertBlock();
        cursor.insertText(clause, body);
        // Spreads the areas evenly by integer division: 2,000 over 2,000 paragraphs gives one
        // each. With 3,000 the paragraphs would take 1, 2, 1, 2 and so on; as each range starts
        // where the last ended, the total is always Areas.
        for (int a = p * Areas / paragraphs; a < (p + 1) * Areas / paragraphs; ++a) {
            // Even areas get control word 02 and odd ones 40, a thousand of each.
            cursor.insertText(QStringLiteral("【%1").arg(a % 2 ? QStringLiteral("40") : QStringLiteral("02")), body);
            cursor.insertText(QString(12, QLatin1Char('_')), under);
            cursor.insertText(QStringLiteral("】"), body);
            cursor.insertText(clause, body);
        }
    }
    return doc;
}

// Members are destroyed in reverse order, so conn goes before dir removes the folder holding its
// database file; keep dir declared first.
struct Db {
    QTemporaryDir dir;
    mv::Connection conn{QStringLiteral("bench")};
    qint64 id = 0;
    Db()
    {
        conn.openFile(dir.filePath(QStringLiteral("QuarnCL.db")));
        CreateContractTables(conn);
        dorvell::ContractStore store(conn);
        // Each step feeds the next: the type's id makes the template, whose id is then locked
        // under "bench", the name the saves also pass.
        const qint64 type = store.AddType(QStringLiteral("购销")).id;
        id = store.AddTemplate(type, QStringLiteral("购销"), QStringLiteral("长模板")).id;
        store.TakeTemplateLock(id, QStringLiteral("bench"));
    }
};

void BM_CheckAndSave(benchmark::State &state)
{
    // The library may call this function several times while it settles the iteration count;
    // static keeps one database and one template for them all.
    static Db db;
    const std::unique_ptr<QTextDocument> original = makeTemplate();
    bool ok = true;
    for (auto _ : state) {
        // The check rewrites the area bodies in place, so each iteration needs an untouched copy;
        // cloning it is kept off the clock.
        state.PauseTiming();
        std::unique_ptr<QTextDocument> doc(original->clone());
        state.ResumeTiming();
        dorvell::DocumentEntryText text(doc.get());
        // The call stands left of && so that it runs even after an earlier failure; with ok first,
        // the work would be skipped and the times would shrink.
        ok = dorvell::CheckEntryAreas(text) && ok;
        ok = dorvell::ContractStore(db.conn)
                 .SaveTemplate(db.id, QStringLiteral("bench"), dorvell::PageSettings{}, mv::documentToRtf(doc.get()))
                 .ok
             && ok;
    }
    state.counters["chars"] = double(original->characterCount());
    if (!ok)
        state.SkipWithError("the check or the save failed");
}

void BM_WriteRtf(benchmark::State &state)
{
    const std::unique_ptr<QTextDocument> doc = makeTemplate();
    for (auto _ : state)
        benchmark::DoNotOptimize(mv::documentToRtf(doc.get()).size());
}

// Both use the same unit because the reporter keeps times in each benchmark's own unit, and the
// ratio divides them as they are.
BENCHMARK(BM_CheckAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRtf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    // The two names must match the registered functions exactly, or no ratio is printed. Real
    // times of 150 ms and 100 ms would give 1.50.
    return benchratio::RunWithRatio<QGuiApplication>(argc, argv, "BM_CheckAndSave", "BM_WriteRtf", [](double a, double b) {
        std::printf("Checking and saving takes %.2f times writing the RTF alone\n", a / b);
    });
}
