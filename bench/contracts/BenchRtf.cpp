// A 300-page contract (about 420,000 characters in 3,600 paragraphs, with headings, fill-in
// areas, colours and raised marks) written to RTF and read back, beside the same document
// written to HTML and read back by QTextDocument. The last line gives the ratio of the two
// from this one run.
//
//   bench_rtf                        (offscreen; --benchmark_filter=... as usual)
#include "BenchRatio.h"
#include "Rtf.h"
#include "Database.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int Pages = 300;
constexpr int ParagraphsPerPage = 12;

// The document is built on the first call and kept in a static pointer, so all the benchmarks here
// share it. They must only read it: a change made in one would alter what the later ones measure.
QTextDocument &contract()
{
    static std::unique_ptr<QTextDocument> doc;
    if (doc)
        return *doc;
    doc = std::make_unique<QTextDocument>();
    QTextCursor cursor(doc.get());
    QTextCharFormat body;
    body.setFontFamilies({QStringLiteral("宋体")});
    body.setFontPointSize(12);
    QTextCharFormat heading = body;
    heading.setFontFamilies({QStringLiteral("黑体")});
    heading.setFontPointSize(15);
    heading.setFontWeight(QFont::Bold);
    QTextCharFormat area = body;
    area.setFontUnderline(true);
    QTextCharFormat red = body;
    red.setForeground(QColor(255, 0, 0));
    QTextCharFormat mark = body;
    mv::setRtfRaise(mark, 6, 12);
    const QString clause = QStringLiteral("本合同项下的货物应符合国家标准及双方约定的技术要求，供方应于交货时提供合格证明，"
                                          "需方在收到货物后十日内验收，逾期未提出异议的视为验收合格。");
    // Gives 3,600 paragraphs: p / 24 yields 150 headings, numbered 1 (p = 0) to 150 (p = 3576),
    // and the other 3,450 are body paragraphs.
    for (int p = 0; p < Pages * ParagraphsPerPage; ++p) {
        // A new QTextDocument already holds one empty block, which takes the first paragraph;
        // inserting one at p = 0 would leave a blank line on top.
        if (p > 0)
            cursor.insertBlock();
        QTextBlockFormat bf;
        if (p % 24 == 0) {
            bf.setAlignment(Qt::AlignHCenter);
            cursor.setBlockFormat(bf);
            cursor.insertText(QStringLiteral("第%1条 质量标准与验收").arg(p / 24 + 1), heading);
            continue;
        }
        // insertBlock carries on the format of the block before, so each paragraph sets its own;
        // otherwise the one after a heading would stay centred.
        bf.setAlignment(Qt::AlignJustify);
        cursor.setBlockFormat(bf);
        // The pieces up to the closing clause change character format five times, so both writers
        // must switch formats within each body paragraph, not just between paragraphs.
        cursor.insertText(clause, body);
        cursor.insertText(QStringLiteral("【40"), body);
        cursor.insertText(QStringLiteral("北京材料有限公司      "), area);
        cursor.insertText(QStringLiteral("】"), body);
        cursor.insertText(QStringLiteral("（注意）"), red);
        cursor.insertText(QStringLiteral("1"), mark);
        cursor.insertText(clause, body);
    }
    return *doc;
}

void BM_RtfWriteRead(benchmark::State &state)
{
    // Fetched ahead of the loop, so building the document on first use is not timed.
    QTextDocument &doc = contract();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = mv::documentToRtf(&doc);
        QTextDocument back;
        mv::rtfToDocument(rtf, &back);
        bytes = rtf.size();
        benchmark::DoNotOptimize(back.characterCount());
    }
    state.counters["chars"] = double(doc.characterCount());
    state.counters["bytes"] = double(bytes);
}

void BM_HtmlWriteRead(benchmark::State &state)
{
    QTextDocument &doc = contract();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QString html = doc.toHtml();
        QTextDocument back;
        back.setHtml(html);
        // Counted in UTF-8, since QString's own size is in UTF-16 units and would not compare with
        // the RTF's byte count.
        bytes = html.toUtf8().size();
        benchmark::DoNotOptimize(back.characterCount());
    }
    state.counters["chars"] = double(doc.characterCount());
    state.counters["bytes"] = double(bytes);
}

// The two halves on their own.
void BM_RtfWrite(benchmark::State &state)
{
    QTextDocument &doc = contract();
    for (auto _ : state)
        benchmark::DoNotOptimize(mv::documentToRtf(&doc).size());
}

void BM_RtfRead(benchmark::State &state)
{
    // Written once outside the loop, which leaves only the reading, into a fresh document each
    // time, under the clock.
    const QByteArray rtf = mv::documentToRtf(&contract());
    for (auto _ : state) {
        QTextDocument back;
        mv::rtfToDocument(rtf, &back);
        benchmark::DoNotOptimize(back.characterCount());
    }
}

BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfWriteRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HtmlWriteRead)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the closing ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Unlike the reporter in BenchRatio.h, this one keeps CPU time, not real time. Aggregate rows
    // are passed over, and the name is cut at the first slash, so "BM_X/8" is stored under "BM_X";
    // with repetitions the last run's time stays. The base class call prints the usual table.
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration)
                times[run.benchmark_name().substr(0, run.benchmark_name().find('/'))] = run.GetAdjustedCPUTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    // Must come before the application object, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<char *> args = benchratio::withMinTime(argc, argv);
    // Leaves out the closing null pointer: with no arguments given, the vector holds the program
    // name, the added minimum time and the null, so count is 2.
    int count = int(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto rtf = reporter.times.find("BM_RtfWriteRead");
    const auto html = reporter.times.find("BM_HtmlWriteRead");
    // A --benchmark_filter that leaves out either benchmark leaves its name out of the map, and no
    // ratio is printed. With 40 ms for RTF and 80 ms for HTML the line reads 0.50 and 2.00.
    if (rtf != reporter.times.end() && html != reporter.times.end() && rtf->second > 0)
        std::printf("CPU time: RTF write+read takes %.2f of the HTML round trip's (HTML / RTF = %.2f)\n", rtf->second / html->second,
                    html->second / rtf->second);
    benchmark::Shutdown();
    return 0;
}
