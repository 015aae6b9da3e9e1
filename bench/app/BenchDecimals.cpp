// Rounding and formatting a figure at its decimals, as every line of every save and every
// numeric cell of a grid does: typed three-decimal figures, products of quantity and price,
// and figures already in cents, at two decimals. The floor is the standard library's
// shortest work on the same values: the double written with two decimals by std::to_chars
// (correctly rounded, ties to even on the binary value) into a QString.
//
//   build/bench/bench_decimals
#include "fun_DecimalKind.h"
#include "Database.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <charconv>
#include <random>
#include <vector>

namespace {

enum Mix { Typed, Products, Cents };

const std::vector<double> &values(Mix mix)
{
    static const std::vector<std::vector<double>> mixes = [] {
        std::mt19937_64 random(5);
        std::vector<std::vector<double>> m(3);
        for (int i = 0; i < 4096; ++i) {
            m[Typed].push_back(std::uniform_int_distribution<int>(0, 200000)(random) * 0.001);
            m[Products].push_back(std::uniform_int_distribution<int>(1, 5000)(random) * 0.01
                                  * (std::uniform_int_distribution<int>(1, 100000)(random) * 0.001));
            m[Cents].push_back(std::uniform_int_distribution<int>(0, 10000000)(random) * 0.01);
        }
        return m;
    }();
    return mixes[std::size_t(mix)];
}

void roundFigures(benchmark::State &state, Mix mix)
{
    const std::vector<double> &v = values(mix);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(RoundToPlaces(v[i++ & 4095], 2));
}

void formatFigures(benchmark::State &state, Mix mix)
{
    const std::vector<double> &v = values(mix);
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(FormatWithDecimals(v[i++ & 4095], 2));
}

void floorFigures(benchmark::State &state, Mix mix)
{
    const std::vector<double> &v = values(mix);
    std::size_t i = 0;
    for (auto _ : state) {
        char text[48];
        const char *end = std::to_chars(text, text + sizeof text, v[i++ & 4095], std::chars_format::fixed, 2).ptr;
        benchmark::DoNotOptimize(QString::fromLatin1(text, qsizetype(end - text)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    // As the program's own main block does.
    mv::keepFreedMemory();
    for (const auto &[name, mix] : {std::pair{"Typed", Typed}, std::pair{"Products", Products}, std::pair{"Cents", Cents}}) {
        benchmark::RegisterBenchmark((std::string("BM_Round") + name).c_str(), roundFigures, mix);
        benchmark::RegisterBenchmark((std::string("BM_Format") + name).c_str(), formatFigures, mix);
        benchmark::RegisterBenchmark((std::string("BM_FloorToChars") + name).c_str(), floorFigures, mix);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
