/*
 * Builds measurement records directly in memory and filters what a recording surface captured.
 * MakeRecordWithPoints fills the raw curve from a function and copies it into the STC curve.
 * MakeCurveRecord uses it for a fixed curve shape and then derives the maximum power point and
 * fill factor by scanning the points. The finders filter the surface's recorded text and line
 * operations, keeping their recorded order.
 */
#include "support/GraphFixtures.h"

#include <cmath>

namespace vt27::test {

MeasurementRecord MakeRecordWithPoints(const std::function<std::pair<double, double>(int)> &fn)
{
    MeasurementRecord r;
    for (int i = 0; i < kCurvePointCount; ++i) {
        const auto [v, c] = fn(i);
        r.RawCurve[i].Voltage = v;
        r.RawCurve[i].Current = c;
        // The STC curve is an exact copy, so graphs of either curve draw the same points.
        r.StcCurve[i] = r.RawCurve[i];
    }
    r.MeasureDate = QDate(2013, 5, 21);
    r.MeasureTime = QTime(14, 30, 5);
    r.DeviceName = QStringLiteral("BATT No1");
    r.Location = QStringLiteral("Site A");
    return r;
}

MeasurementRecord MakeCurveRecord(double voc, double isc)
{
    MeasurementRecord r = MakeRecordWithPoints([&](int i) {
        // i = 399 gives v = voc and current 0; i = 0 gives v = 0 and current isc.
        const double v = voc * i / 399.0;
        return std::pair{v, isc * (1.0 - std::pow(v / voc, 8))};
    });
    // The strict comparison keeps the first point of equal power; if no product is positive, Pm,
    // Vpm and Ipm stay 0.
    double pm = 0, vpm = 0, ipm = 0;
    for (int i = 0; i < kCurvePointCount; ++i) {
        const double p = r.RawCurve[i].Voltage * r.RawCurve[i].Current;
        if (p > pm) {
            pm = p;
            vpm = r.RawCurve[i].Voltage;
            ipm = r.RawCurve[i].Current;
        }
    }
    // Both values of each characteristic are set to the same number.
    auto set = [&](CharacteristicIndex k, double v) { r.Characteristics[k] = {v, v}; };
    set(Isc, isc);
    set(Voc, voc);
    set(Pm, pm);
    set(Vpm, vpm);
    set(Ipm, ipm);
    set(FF, pm / (isc * voc));
    set(Eta, 14.2);
    set(Er, 800);
    set(T, 45);
    return r;
}

// All texts exactly equal to text, in recorded order; FirstText returns only the first and nullopt
// when none matches.
std::vector<TextOp> TextsEqual(const RecordingSurface &s, const QString &text)
{
    std::vector<TextOp> out;
    for (const TextOp &t : s.texts()) {
        if (t.text == text)
            out.push_back(t);
    }
    return out;
}

std::optional<TextOp> FirstText(const RecordingSurface &s, const QString &text)
{
    for (const TextOp &t : s.texts()) {
        if (t.text == text)
            return t;
    }
    return std::nullopt;
}

// Selects by the x position of each text, within the tolerance.
QStringList TextsAt(const RecordingSurface &s, double x, double tolerance)
{
    QStringList out;
    for (const TextOp &t : s.texts()) {
        if (std::abs(t.x - x) <= tolerance)
            out << t.text;
    }
    return out;
}

// Lines whose colour compares equal to the given one.
std::vector<LineOp> LinesInColour(const RecordingSurface &s, Colour colour)
{
    std::vector<LineOp> out;
    for (const LineOp &l : s.lines()) {
        if (l.colour == colour)
            out.push_back(l);
    }
    return out;
}

}  // namespace vt27::test
