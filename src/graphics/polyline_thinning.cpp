#include "graphics/polyline_thinning.hpp"

#include <cmath>

namespace corvane {

namespace {

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

}  // namespace

// The cones are drawn for 0.95 of the tolerance and B may fall short of the
// farthest point passed over by sqrt(1 - 0.95^2) = 0.312 of it (0.3122 and
// 0.95 square to 0.99997): a point passed over then lies within the
// tolerance of the segment, whose foot on the ray falls beyond B. A billionth
// below: far above the rounding of the cone's few operations, far below
// anything a picture shows.
PolylineThinning::PolylineThinning(double tolerance)
    : tolerance_(0.95 * tolerance * (1.0 - 1e-9)), shortfall_(0.3122 * tolerance) {}

void PolylineThinning::start(double x, double y) {
    restart(x, y);
    px_ = x;
    py_ = y;
}

void PolylineThinning::restart(double x, double y) {
    ax_ = x;
    ay_ = y;
    constrained_ = false;
    reach_ = 0.0;
}

bool PolylineThinning::next(double x, double y) {
    double vx = x - ax_, vy = y - ay_;
    double d = std::sqrt(vx * vx + vy * vy);
    // May the segment from A end here?
    const bool inCone = !constrained_ || (cross(loX_, loY_, vx, vy) >= 0.0 &&
                                          cross(vx, vy, hiX_, hiY_) >= 0.0 &&
                                          vx * (loX_ + hiX_) + vy * (loY_ + hiY_) > 0.0);
    const bool passes = inCone && d + shortfall_ >= reach_;
    if (!passes) {
        // The point before is drawn; this one is its first successor.
        restart(px_, py_);
        vx = x - ax_;
        vy = y - ay_;
        d = std::sqrt(vx * vx + vy * vy);
    }
    px_ = x;
    py_ = y;
    if (d > tolerance_) {
        // The cone of directions whose rays pass within the tolerance of
        // this point: its own direction turned by +-asin(tolerance / d).
        const double ux = vx / d, uy = vy / d;
        const double s = tolerance_ / d, c = std::sqrt(1.0 - s * s);
        const double loX = ux * c + uy * s, loY = uy * c - ux * s;
        const double hiX = ux * c - uy * s, hiY = uy * c + ux * s;
        if (!constrained_) {
            loX_ = loX;
            loY_ = loY;
            hiX_ = hiX;
            hiY_ = hiY;
            constrained_ = true;
        } else {
            // Both cones hold this point's direction, so each edge is
            // compared with the other cone's within half a turn.
            if (cross(loX_, loY_, loX, loY) > 0.0) {
                loX_ = loX;
                loY_ = loY;
            }
            if (cross(hiX, hiY, hiX_, hiY_) > 0.0) {
                hiX_ = hiX;
                hiY_ = hiY;
            }
        }
        if (d > reach_) reach_ = d;
    }
    return !passes;
}

}  // namespace corvane
