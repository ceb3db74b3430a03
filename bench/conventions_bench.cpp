// The leading-number parse reads every value of every data file; compare it
// with the C library's strtod on the same texts.

#include "common/Conventions.h"

#include <QStringList>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace {
const std::vector<QString> &samples()
{
    static const std::vector<QString> s = [] {
        std::vector<QString> v;
        for (int i = 0; i < 1000; ++i)
            v.push_back(QString::number(i * 0.0371 - 12.5, 'f', 6) + QStringLiteral("\r\n"));
        return v;
    }();
    return s;
}
}  // namespace

static void BM_NumericValue(benchmark::State &state)
{
    for (auto _ : state)
        for (const QString &s : samples())
            benchmark::DoNotOptimize(vt27::NumericValue(s));
}
BENCHMARK(BM_NumericValue);

static void BM_Baseline_strtod(benchmark::State &state)
{
    std::vector<QByteArray> latin;
    for (const QString &s : samples())
        latin.push_back(s.toLatin1());
    for (auto _ : state)
        for (const QByteArray &s : latin)
            benchmark::DoNotOptimize(std::strtod(s.constData(), nullptr));
}
BENCHMARK(BM_Baseline_strtod);

BENCHMARK_MAIN();
