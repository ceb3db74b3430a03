// The superimposed graph of ten records with all five curve kinds, drawn on
// the recording surface and on a screen image, against drawing the same
// line segments straight onto the same kind of surface (no sorting,
// mapping or clipping).

#include "graph/MultiGraph.h"
#include "surface/ImageSurface.h"
#include "surface/RecordingSurface.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

using namespace vt27;

namespace {

std::vector<MeasurementRecord> TenRecords()
{
    std::vector<MeasurementRecord> records;
    for (int r = 0; r < 10; ++r) {
        MeasurementRecord rec;
        // Voc grows by 0.4 and Isc by 0.3 from record to record, so that the ten curves differ.
        const double voc = 20 + r * 0.4, isc = 5 + r * 0.3;
        double pm = 0, vpm = 0;
        for (int i = 0; i < kCurvePointCount; ++i) {
            const double v = voc * i / 399.0;
            const double c = isc * (1 - std::pow(v / voc, 10));
            // Each point gets the current, then the voltage, then 0.
            rec.RawCurve[i] = {c, v, 0};
            // The STC curve is the raw curve with current scaled by 1.1 and voltage by 0.98, the
            // same factors used for the second values below. Pm's 1.08 is close to 1.1 × 0.98 =
            // 1.078.
            rec.StcCurve[i] = {c * 1.1, v * 0.98, 0};
            // Keeps the largest v × c seen so far, with its voltage, as the maximum power point.
            if (v * c > pm) {
                pm = v * c;
                vpm = v;
            }
        }
        rec.Characteristics[Isc] = {isc, isc * 1.1};
        rec.Characteristics[Voc] = {voc, voc * 0.98};
        rec.Characteristics[Pm] = {pm, pm * 1.08};
        rec.Characteristics[Vpm] = {vpm, vpm * 0.98};
        rec.DeviceName = QStringLiteral("Module %1").arg(r);
        records.push_back(rec);
    }
    return records;
}

const std::vector<MeasurementRecord> &Records()
{
    // Built on the first call and shared by every benchmark afterwards.
    static const std::vector<MeasurementRecord> records = TenRecords();
    return records;
}

constexpr CurveFlags kAllKinds{true, true, true, true, false, false, true};

// The segments the graph draws, to be drawn again without the graph logic.
const std::vector<RecordingSurface::LineOp> &Segments()
{
    // The segments are recorded once by drawing the real graph onto a recording surface, so the
    // baselines replay exactly the lines the graph produced, in the same colours.
    static const std::vector<RecordingSurface::LineOp> segments = [] {
        RecordingSurface s(TextMetrics::Fixed, 12000, 7500);
        DrawMultiGraphCanvas(s, Records(), kAllKinds, ManualScale{});
        return s.lines();
    }();
    return segments;
}

// Draws each recorded segment as it stands, with nothing else done.
void DrawSegments(Surface &s)
{
    for (const auto &l : Segments())
        s.line(l.x1, l.y1, l.x2, l.y2, l.colour);
}

}  // namespace

static void BM_MultiGraph_Recording(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh surface for each iteration, so that recorded operations do not pile up from one
        // iteration to the next.
        RecordingSurface s(TextMetrics::Fixed, 12000, 7500);
        DrawMultiGraphCanvas(s, Records(), kAllKinds, ManualScale{});
        benchmark::DoNotOptimize(s.operations().size());
    }
    // Reports how many segments one graph draws, as a scale for the timings.
    state.counters["segments"] = static_cast<double>(Segments().size());
}
BENCHMARK(BM_MultiGraph_Recording)->Unit(benchmark::kMillisecond);

static void BM_Baseline_Recording(benchmark::State &state)
{
    for (auto _ : state) {
        RecordingSurface s(TextMetrics::Fixed, 12000, 7500);
        DrawSegments(s);
        benchmark::DoNotOptimize(s.operations().size());
    }
}
BENCHMARK(BM_Baseline_Recording)->Unit(benchmark::kMillisecond);

static void BM_MultiGraph_Image(benchmark::State &state)
{
    for (auto _ : state) {
        ImageSurface s(12000, 7500);
        DrawMultiGraphCanvas(s, Records(), kAllKinds, ManualScale{});
        benchmark::DoNotOptimize(s.width());
    }
}
BENCHMARK(BM_MultiGraph_Image)->Unit(benchmark::kMillisecond);

static void BM_Baseline_Image(benchmark::State &state)
{
    for (auto _ : state) {
        // The segments, recorded at 12000 × 7500, are drawn unchanged onto this larger image with
        // a line width of 2.
        ImageSurface s(12600, 8055);
        s.setDrawWidth(2);
        DrawSegments(s);
        benchmark::DoNotOptimize(s.width());
    }
}
BENCHMARK(BM_Baseline_Image)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Uses Qt's offscreen platform unless the caller has chosen one, so the benchmark runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
