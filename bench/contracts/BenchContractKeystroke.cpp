// One keystroke in the last entry area of a 100-page contract with 2,000 areas, through the
// contract editor's change handling (the area's rules, the copy into the document), beside
// the same character inserted into a plain QTextEdit (and one deleted further on, as the
// fixed-length area drops its last, so both texts keep their size). The last line gives the ratio from
// this one run.
//
//   bench_contract_keystroke           (offscreen)
#include "ContractEditModel.h"
#include "BenchRatio.h"
#include "EntryArea.h"
#include "Database.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>
#include <memory>

namespace {

constexpr int Pages = 100;
constexpr int ParagraphsPerPage = 20;
constexpr int Areas = 2000;

// Every area fixed-length (control word 02), so a keystroke keeps the text's size.
void fill(QTextDocument *doc)
{
    QTextCursor cursor(doc);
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
        for (int a = p * Areas / paragraphs; a < (p + 1) * Areas / paragraphs; ++a) {
            cursor.insertText(QStringLiteral("【02"), body);
            cursor.insertText(QString(12, QLatin1Char(' ')), under);
            cursor.insertText(QStringLiteral("】"), body);
            cursor.insertText(clause, body);
        }
    }
}

void BM_AreaKeystroke(benchmark::State &state)
{
    QTextDocument doc;
    fill(&doc);
    QTextEdit view;
    dorvell::ContractEditModel model(&doc, view.document());
    model.ShowDocument();
    model.SelectArea(model.areaCount() - 1);
    const int at = model.iAreaViewStart + 3;
    for (auto _ : state)
        benchmark::DoNotOptimize(model.ReplaceInView(at, at, QStringLiteral("x")));
    state.counters["chars"] = double(doc.characterCount());
}

void BM_PlainInsert(benchmark::State &state)
{
    QTextEdit edit;
    fill(edit.document());
    const int at = edit.document()->characterCount() - 40;
    for (auto _ : state) {
        QTextCursor c(edit.document());
        c.setPosition(at);
        c.insertText(QStringLiteral("x"));
        // The fixed-length area drops a character at its end: so does this.
        c.setPosition(at + 10);
        c.deleteChar();
    }
}

BENCHMARK(BM_AreaKeystroke)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainInsert)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    return benchratio::RunWithRatio<QApplication>(argc, argv, "BM_AreaKeystroke", "BM_PlainInsert", [](double a, double b) {
        std::printf("A keystroke in the last area takes %.1f times a plain insert\n", a / b);
    });
}
