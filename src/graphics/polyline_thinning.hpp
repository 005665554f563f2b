#pragma once

// Thinning a polyline to the points a picture can show: from the last point
// drawn, A, the line goes straight to a later point B when every point
// passed over lies within `tolerance` of the segment AB. The points are fed
// one at a time in the picture's own units (so that a curve may be drawn as
// it arrives); the thinning says which to draw. The first and the last point
// of a polyline are always drawn, and every point drawn is one of the
// polyline's.
//
// Why the line drawn stays within the tolerance t of the line through every
// point, both ways:
// - The points within t of a segment form a convex set. Every point passed
//   over between A and B lies in it, so the segments joining them do too:
//   every point of the full line lies within t of AB.
// - Conversely, the full line runs without a break from A to B; projected
//   onto the line through A and B it passes every point P of AB, at a point
//   Q whose foot is P, and Q lies within t of the segment, so within t of P.
//
// How a point passed over, Q, at distance d from A is known to lie within t
// of AB without measuring it against every later B: if d <= t it lies within
// t of A. Otherwise the directions from A in which the ray passes within t of
// Q form a cone of half-angle asin(t/d) < 90 degrees about the direction of
// Q; the thinning keeps the intersection of these cones (as two unit
// vectors, no angles), and B is allowed when its direction lies in it and B
// is at least as far from A as every such Q. Then Q's foot on the ray lies
// at most d <= |AB| from A, on the segment, and within t of Q. The first
// point that fails is not drawn yet: the point before it is drawn, becomes
// A, and the failed point is its first successor (which always passes). So
// each point is looked at once, in a few multiplications, a division and a
// square root, and the thinning holds only A, the cone and the point before.
//
// The test is a sufficient one: a point that would pass a full measurement
// may still end a segment (a curve that turns back ends one where a point
// lies nearer A than one before it). The tolerance is used slightly reduced,
// so that the rounding of these few operations never lets a point stray
// past t.

namespace corvane {

class PolylineThinning {
public:
    // tolerance > 0, in the units of the points.
    explicit PolylineThinning(double tolerance);

    // Begins a polyline at (x, y), which is drawn.
    void start(double x, double y);
    // Takes the next point of the polyline; true when the point given before
    // it must be drawn. (The last point given is always to be drawn when the
    // polyline ends, unless it was the one given to start.)
    bool next(double x, double y);

private:
    void restart(double x, double y);

    double tolerance_;                  // the cones' (below the tolerance given)
    double shortfall_;                  // how far B may fall short of the farthest point
    double ax_ = 0.0, ay_ = 0.0;        // A, the last point drawn
    double px_ = 0.0, py_ = 0.0;        // the point given last
    bool constrained_ = false;          // whether some point passed over lies beyond t of A
    double loX_ = 0.0, loY_ = 0.0;      // the cone's clockwise edge, a unit vector
    double hiX_ = 0.0, hiY_ = 0.0;      // its counter-clockwise edge
    double reach_ = 0.0;                // the farthest such point's distance from A
};

}  // namespace corvane
