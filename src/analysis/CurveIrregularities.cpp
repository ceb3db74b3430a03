#include "analysis/CurveIrregularities.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vt27 {

namespace {

// Windows of the slope estimates, as fractions of Voc.
constexpr double kIscWindow = 0.2;
constexpr double kVocWindow = 0.9;
// A step is a dent below the curve's concave hull of at least this much, in
// units of Isc and Voc; a second power maximum must stand out by this share.
constexpr double kMinStepDepth = 0.012;
constexpr double kPowerProminence = 0.02;
constexpr double kLowFillFactorRatio = 0.95;
constexpr int kSmoothing = 2;   // points either side

struct Line {
    double intercept = 0.0;
    double slope = 0.0;
    double slopeError = 0.0;
    bool ok = false;
};

Line FitLine(const std::vector<double> &x, const std::vector<double> &y)
{
    Line line;
    const size_t n = x.size();
    if (n < 4)
        return line;
    double mx = 0, my = 0;
    for (size_t k = 0; k < n; ++k) {
        mx += x[k];
        my += y[k];
    }
    mx /= double(n);
    my /= double(n);
    double sxx = 0, sxy = 0;
    for (size_t k = 0; k < n; ++k) {
        sxx += (x[k] - mx) * (x[k] - mx);
        sxy += (x[k] - mx) * (y[k] - my);
    }
    if (sxx <= 0)
        return line;
    line.slope = sxy / sxx;
    line.intercept = my - line.slope * mx;
    // The scatter about a parabola, so that the curvature of the window is
    // not taken for noise: the linear residuals less their part along the
    // square term (made orthogonal to the line).
    double su3 = 0;
    for (size_t k = 0; k < n; ++k)
        su3 += std::pow(x[k] - mx, 3);
    const double c = su3 / sxx;
    const double meanSquare = sxx / double(n);
    std::vector<double> w(n), r(n);
    double sww = 0, swr = 0;
    for (size_t k = 0; k < n; ++k) {
        const double u = x[k] - mx;
        w[k] = u * u - meanSquare - c * u;
        r[k] = y[k] - line.intercept - line.slope * x[k];
        sww += w[k] * w[k];
        swr += w[k] * r[k];
    }
    const double b2 = sww > 0 ? swr / sww : 0.0;
    double ssr = 0;
    for (size_t k = 0; k < n; ++k)
        ssr += (r[k] - b2 * w[k]) * (r[k] - b2 * w[k]);
    line.slopeError = std::sqrt(ssr / double(n - 3) / sxx);
    line.ok = true;
    return line;
}

double RoughVoc(const std::vector<OperatingPoint> &p)
{
    for (size_t k = 1; k < p.size(); ++k) {
        if (p[k].Current <= 0 && p[k - 1].Current > 0) {
            const double di = p[k - 1].Current - p[k].Current;
            return p[k - 1].Voltage + (p[k].Voltage - p[k - 1].Voltage) * p[k - 1].Current / di;
        }
    }
    return p.back().Voltage;
}

// Current against voltage near short circuit: intercept Isc, slope -1/Rsh.
Line NearIsc(const std::vector<OperatingPoint> &p, double voc)
{
    std::vector<double> v, i;
    for (const OperatingPoint &q : p)
        if (q.Voltage >= 0 && q.Voltage <= kIscWindow * voc) {
            v.push_back(q.Voltage);
            i.push_back(q.Current);
        }
    return FitLine(v, i);
}

// Voltage against current near open circuit: intercept Voc, slope -R.
Line NearVoc(const std::vector<OperatingPoint> &p, double voc)
{
    std::vector<double> v, i;
    for (const OperatingPoint &q : p)
        if (q.Voltage >= kVocWindow * voc && q.Voltage <= 1.02 * voc) {
            v.push_back(q.Voltage);
            i.push_back(q.Current);
        }
    return FitLine(i, v);
}

// The series resistance that gives a diode with the measured Isc and Voc the
// measured slope near Voc. Solving for it, rather than adding the difference
// of the slopes, keeps the diode's own share right when the resistance moves
// the window along the curve.
double ApparentSeriesResistance(const DiodeParameters &model, double isc, double voc, double measured)
{
    const auto windowResistance = [&](double rs) -> std::optional<double> {
        const auto p = DiodeThroughIscVoc(isc, voc, model.A, rs, model.Rsh);
        if (!p)
            return std::nullopt;
        const Line line = NearVoc(DiodeCurve(*p, 400), voc);
        return line.ok ? std::optional<double>(-line.slope) : std::nullopt;
    };
    double lo = 0.0;
    double hi = 0.9 * voc / isc;
    const auto atZero = windowResistance(lo);
    if (!atZero)
        return model.Rs;
    if (measured <= *atZero)
        return 0.0;
    const auto atTop = windowResistance(hi);
    if (atTop && measured >= *atTop)
        return hi;
    for (int k = 0; k < 30; ++k) {
        const double mid = 0.5 * (lo + hi);
        const auto r = windowResistance(mid);
        (!r || *r > measured ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
}

std::vector<OperatingPoint> Smoothed(const std::vector<OperatingPoint> &p)
{
    std::vector<OperatingPoint> out(p.size());
    for (size_t k = 0; k < p.size(); ++k) {
        const size_t lo = k >= kSmoothing ? k - kSmoothing : 0;
        const size_t hi = std::min(p.size() - 1, k + kSmoothing);
        const size_t half = std::min(k - lo, hi - k);   // symmetric, so a straight part stays straight
        double v = 0, i = 0;
        for (size_t j = k - half; j <= k + half; ++j) {
            v += p[j].Voltage;
            i += p[j].Current;
        }
        out[k] = OperatingPoint{v / double(2 * half + 1), i / double(2 * half + 1)};
    }
    return out;
}

// Scatter of single currents, from second differences where the curve is
// nearly straight (the first fifth).
double CurrentNoise(const std::vector<OperatingPoint> &p)
{
    std::vector<double> d;
    const size_t end = std::max<size_t>(3, p.size() / 5);
    for (size_t k = 1; k + 1 < end && k + 1 < p.size(); ++k)
        d.push_back(std::abs(p[k + 1].Current - 2 * p[k].Current + p[k - 1].Current));
    if (d.empty())
        return 0.0;
    std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
    return 1.4826 * d[d.size() / 2] / std::sqrt(6.0);
}

struct Dent {
    size_t index;
    double depth;
};

// Dents below the upper concave hull of the smoothed curve, in units of Isc
// and Voc, measured square to the hull. A healthy curve is concave; where a
// bypass diode takes over, the current drops and then runs flat again, which
// leaves a convex corner under the hull.
std::vector<Dent> HullDents(const std::vector<OperatingPoint> &s, double isc, double voc, double threshold)
{
    std::vector<double> x, y;
    for (const OperatingPoint &q : s)
        if (q.Voltage >= 0 && q.Voltage <= voc && q.Current > 0.02 * isc) {
            x.push_back(q.Voltage / voc);
            y.push_back(q.Current / isc);
        }
    std::vector<size_t> hull;
    for (size_t k = 0; k < x.size(); ++k) {
        while (hull.size() >= 2) {
            const size_t a = hull[hull.size() - 2], b = hull.back();
            const double cross = (x[b] - x[a]) * (y[k] - y[a]) - (y[b] - y[a]) * (x[k] - x[a]);
            if (cross >= 0)
                hull.pop_back();   // b lies on or below the chord a-k
            else
                break;
        }
        hull.push_back(k);
    }
    std::vector<Dent> dents;
    for (size_t h = 0; h + 1 < hull.size(); ++h) {
        const size_t a = hull[h], b = hull[h + 1];
        const double dx = x[b] - x[a], dy = y[b] - y[a];
        const double length = std::hypot(dx, dy);
        Dent deepest{0, 0.0};
        for (size_t k = a + 1; k < b; ++k) {
            const double depth = ((y[a] + dy * (x[k] - x[a]) / dx) - y[k]) * dx / length;
            if (depth > deepest.depth)
                deepest = Dent{k, depth};
        }
        if (deepest.depth >= threshold) {
            // Back to the index of the smoothed points.
            const double vx = x[deepest.index] * voc;
            size_t index = 0;
            while (index + 1 < s.size() && s[index].Voltage < vx)
                ++index;
            dents.push_back(Dent{index, deepest.depth});
        }
    }
    return dents;
}

std::vector<size_t> PowerMaxima(const std::vector<OperatingPoint> &s, double pmax)
{
    const double h = kPowerProminence * pmax;
    std::vector<size_t> peaks;
    bool rising = true;
    size_t best = 0;
    double low = 0.0;
    for (size_t k = 0; k < s.size(); ++k) {
        const double p = s[k].power();
        if (rising) {
            if (p > s[best].power())
                best = k;
            else if (p < s[best].power() - h) {
                peaks.push_back(best);
                rising = false;
                low = p;
            }
        } else if (p < low) {
            low = p;
        } else if (p > low + h) {
            rising = true;
            best = k;
        }
    }
    if (rising && s[best].power() > h)
        peaks.push_back(best);
    return peaks;
}

std::vector<OperatingPoint> Usable(std::vector<OperatingPoint> points)
{
    points.erase(std::remove_if(points.begin(), points.end(),
                                [](const OperatingPoint &q) {
                                    return !std::isfinite(q.Voltage) || !std::isfinite(q.Current);
                                }),
                 points.end());
    std::stable_sort(points.begin(), points.end(),
                     [](const OperatingPoint &a, const OperatingPoint &b) { return a.Voltage < b.Voltage; });
    return points;
}

}  // namespace

CurveFigures AnalyseCurve(const std::vector<OperatingPoint> &input, const DiodeParameters *expected)
{
    CurveFigures f;
    const std::vector<OperatingPoint> p = Usable(input);
    if (p.size() < 20 || p.back().Voltage <= 0)
        return f;
    const double roughVoc = RoughVoc(p);
    const Line isc = NearIsc(p, roughVoc);
    const Line voc = NearVoc(p, roughVoc);
    if (!isc.ok || !voc.ok || isc.intercept <= 0)
        return f;
    f.Isc = isc.intercept;
    f.Voc = voc.intercept > 0 ? voc.intercept : roughVoc;

    const std::vector<OperatingPoint> s = Smoothed(p);
    size_t top = 0;
    for (size_t k = 1; k < s.size(); ++k)
        if (s[k].power() > s[top].power())
            top = k;
    f.Pmax = s[top].power();
    f.Vmp = s[top].Voltage;
    f.FillFactor = f.Pmax / (f.Isc * f.Voc);
    for (const size_t k : PowerMaxima(s, f.Pmax))
        f.PowerMaxima.push_back(s[k].Voltage);

    const double noise = CurrentNoise(p) / f.Isc / std::sqrt(2.0 * kSmoothing + 1);
    for (const Dent &d : HullDents(s, f.Isc, f.Voc, std::max(kMinStepDepth, 6.0 * noise)))
        f.Flags.push_back(Irregularity{IrregularityKind::Step, s[d.index].Voltage, s[d.index].Current,
                                       1.0 - s[d.index].Current / f.Isc, 0.0});

    if (!expected)
        return f;
    // The model's curve goes through the same estimates, so that the windows'
    // own curvature cancels and only the difference is put on Rs and Rsh.
    const std::vector<OperatingPoint> m = DiodeCurve(*expected, 400);
    if (m.size() < 20)
        return f;
    const double modelVoc = m.back().Voltage;
    const Line modelIsc = NearIsc(m, modelVoc);
    if (!modelIsc.ok)
        return f;
    f.Compared = true;
    const double modelIscValue = ShortCircuitCurrent(*expected);
    const OperatingPoint mpp = MaximumPowerPoint(*expected);
    f.ExpectedFillFactor = mpp.power() / (modelIscValue * modelVoc);

    f.ModelRs = expected->Rs;
    f.ApparentRs = ApparentSeriesResistance(*expected, f.Isc, f.Voc, -voc.slope);
    const double excessR = f.ApparentRs - f.ModelRs;
    const double rsLimit = std::max({0.5 * f.ModelRs, 4.0 * voc.slopeError, 0.003 * modelVoc / modelIscValue});
    if (excessR > rsLimit)
        f.Flags.push_back(Irregularity{IrregularityKind::SeriesResistance, f.Voc, 0.0, f.ApparentRs, f.ModelRs});

    f.ModelRsh = expected->Rsh;
    const double excessG = (-isc.slope) - (-modelIsc.slope);
    const double conductance = 1.0 / f.ModelRsh + excessG;
    f.ApparentRsh = conductance > 0 ? 1.0 / conductance : std::numeric_limits<double>::infinity();
    const double gLimit = std::max({1.0 / f.ModelRsh, 4.0 * isc.slopeError, 0.01 * modelIscValue / modelVoc});
    if (excessG > gLimit)
        f.Flags.push_back(Irregularity{IrregularityKind::ShuntResistance, 0.0, f.Isc, f.ApparentRsh, f.ModelRsh});

    if (f.FillFactor < kLowFillFactorRatio * f.ExpectedFillFactor)
        f.Flags.push_back(Irregularity{IrregularityKind::LowFillFactor, f.Vmp, f.Pmax / f.Vmp, f.FillFactor,
                                       f.ExpectedFillFactor});
    return f;
}

}  // namespace vt27
