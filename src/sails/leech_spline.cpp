/*
 * Builds the leech curve from knots and samples it for drawing. The constructor drops non-finite
 * points, sorts the rest by height and merges close ones. When at least two knots remain, it
 * builds an ALGLIB cubic spline held behind TImpl. WidthAt evaluates that spline, and Sample
 * subdivides each gap between knots so that every knot stays a sample. The two step helpers turn a
 * canvas scale or a luff length into the step that Sample takes.
 */
#include "sails/leech_spline.h"

#include "core/errors.h"

#include <interpolation.h>

#include <algorithm>
#include <cmath>

namespace sails {

struct TLeechSpline::TImpl {
    alglib::spline1dinterpolant spline;
};

TLeechSpline::TLeechSpline(std::span<const TLeechPoint> points) {
    FKnots.reserve(points.size());
    for (const TLeechPoint &p : points)
        if (std::isfinite(p.height) && std::isfinite(p.width))
            FKnots.push_back(p);
    // stable_sort keeps the input order among equal heights, so the merge below keeps the first
    // one given.
    std::stable_sort(FKnots.begin(), FKnots.end(),
                     [](const TLeechPoint &a, const TLeechPoint &b) { return a.height < b.height; });
    // merge points closer than kMergeDistance in height: the first one stays
    std::vector<TLeechPoint> merged;
    merged.reserve(FKnots.size());
    // Each point is compared with the last kept point, not with its input neighbour. Heights 0,
    // 0.006, 0.009 and 0.015 keep 0 and 0.015.
    for (const TLeechPoint &p : FKnots)
        if (merged.empty() || p.height - merged.back().height >= kMergeDistance)
            merged.push_back(p);
    FKnots = std::move(merged);
    // With no knots or one knot, no spline is built and WidthAt falls back to the knots.
    if (FKnots.size() < 2)
        return;

    const auto n = static_cast<alglib::ae_int_t>(FKnots.size());
    std::vector<double> x(FKnots.size()), y(FKnots.size());
    for (size_t i = 0; i < FKnots.size(); ++i) {
        x[i] = FKnots[i].height;
        y[i] = FKnots[i].width;
    }
    try {
        alglib::real_1d_array ax, ay;
        ax.setcontent(n, x.data());
        ay.setcontent(n, y.data());
        auto impl = std::make_unique<TImpl>();
        // boundary types 0 and 0: parabolically terminated
        alglib::spline1dbuildcubic(ax, ay, n, 0, 0.0, 0, 0.0, impl->spline);
        FImpl = std::move(impl);
    } catch (const alglib::ap_error &e) {
        throw ERavError(QStringLiteral("Error computing the leech curve: %1").arg(QString::fromStdString(e.msg)));
    }
}

// Defined here, where TImpl is complete, since unique_ptr<TImpl> needs the complete type to
// destroy it.
TLeechSpline::~TLeechSpline() = default;
TLeechSpline::TLeechSpline(TLeechSpline &&) noexcept = default;
TLeechSpline &TLeechSpline::operator=(TLeechSpline &&) noexcept = default;

double TLeechSpline::WidthAt(double height) const {
    if (FImpl)
        return alglib::spline1dcalc(FImpl->spline, height);
    // No knots give width 0, and one knot gives its width at every height.
    return FKnots.empty() ? 0.0 : FKnots.front().width;
}

std::vector<TLeechPoint> TLeechSpline::Sample(double maxStep) const {
    std::vector<TLeechPoint> out;
    if (FKnots.size() < 2) {
        out = FKnots;
        return out;
    }
    const double span = FKnots.back().height - FKnots.front().height;
    double step = maxStep;
    // The step can be no finer than the span spread over the samples left after the knots. For
    // example, a span of 10 with 20 knots gives 10/1980 ≈ 0.00505, and a smaller, zero or
    // non-finite maxStep is raised to that.
    const double finest = span / std::max(1.0, kMaxSamples - static_cast<double>(FKnots.size()));
    if (!std::isfinite(step) || step <= 0 || step < finest)
        step = finest;
    out.reserve(FKnots.size() + static_cast<size_t>(std::min(span / step, double(kMaxSamples))) + 1);
    out.push_back(FKnots.front());
    for (size_t i = 1; i < FKnots.size(); ++i) {
        const double h0 = FKnots[i - 1].height;
        const double gap = FKnots[i].height - h0;
        // The 1e-9 keeps an exact multiple from gaining a part through rounding. A gap of 1 with
        // step 0.25 gives 4 parts, which means 3 inner samples.
        const int parts = std::max(1, static_cast<int>(std::ceil(gap / step - 1e-9)));
        for (int k = 1; k < parts; ++k) {
            const double h = h0 + gap * k / parts;
            out.push_back({h, WidthAt(h)});
        }
        out.push_back(FKnots[i]);
    }
    return out;
}

// At 2 pixels per unit the step is 10 units; a non-positive or non-finite scale gives 0.
double CanvasLeechStep(double scale) { return scale > 0 && std::isfinite(scale) ? 20.0 / scale : 0.0; }

// A negative p counts by its size; p = 0 gives 0, which Sample raises to its finest step.
double PrintLeechStep(double p) { return std::fabs(p) / 50.0; }

} // namespace sails
