#pragma once
// The curved leech of a mainsail or mizzen: a cubic spline of the sail's width
// against the height, through the clew, the girth ends and the head,
// parabolically terminated at both ends (ALGLIB spline1dbuildcubic with
// boundary types 0 and 0). Points closer than 0.01 in height are merged (the
// lower one stays).
//
// The curve is drawn as samples: on a canvas every 20 pixels of height, in an
// SVG without a canvas at most P/50 apart; either way every knot is a sample,
// so the curve passes through each girth end.

#include <memory>
#include <span>
#include <vector>

namespace sails {

struct TLeechPoint {
    double height = 0;
    double width = 0;
};

class TLeechSpline {
public:
    static constexpr double kMergeDistance = 0.01;
    // The most samples one curve gets, however fine the step asked for.
    static constexpr int kMaxSamples = 2000;

    // Knots in any order; points that are not finite are left out.
    explicit TLeechSpline(std::span<const TLeechPoint> points);
    ~TLeechSpline();
    TLeechSpline(TLeechSpline &&) noexcept;
    TLeechSpline &operator=(TLeechSpline &&) noexcept;

    // The knots after sorting and merging, lowest first.
    const std::vector<TLeechPoint> &Knots() const { return FKnots; }
    // The width at `height` (between the knots; outside, the end pieces go on).
    double WidthAt(double height) const;
    // Samples from the lowest to the highest knot, consecutive ones at most
    // `maxStep` apart in height (never more than kMaxSamples), every knot among them.
    std::vector<TLeechPoint> Sample(double maxStep) const;

private:
    struct TImpl;
    std::vector<TLeechPoint> FKnots;
    std::unique_ptr<TImpl> FImpl;   // null with fewer than two knots
};

// The height step of a canvas drawing at `scale` pixels per length unit: 20 pixels.
double CanvasLeechStep(double scale);
// The height step of a printed figure of luff length `p`: p / 50.
double PrintLeechStep(double p);

} // namespace sails
