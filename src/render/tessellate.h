// Shapes as triangles: rectangles, rounded rectangles and ellipses, filled and stroked.
//
// All three are one outline: a box whose four corners are elliptical arcs with radii rx, ry
// (0 for a rectangle, the half sides for an ellipse). The outline is convex, so a fill is a
// fan; a stroke is the strip between the outline grown and shrunk by half the stroke width,
// which have the same number of points and therefore pair up one to one.
#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/symbol.h"

namespace render {

struct Outline {
    std::vector<engine::Point> points;  // convex, clockwise on screen (y down)
};

// `pixelsPerUnit` is how large one local unit appears on the output; it decides how finely
// the arcs are divided.
Outline outline(const engine::ShapeDef& shape, float grow, float pixelsPerUnit);

// The grown and the shrunk outline of a stroke `2 * halfWidth` wide, with the same number of
// points (the inner outline is empty when the stroke fills the whole shape).
struct StrokeOutlines {
    Outline outer, inner;
};
StrokeOutlines strokeOutlines(const engine::ShapeDef& shape, float halfWidth, float pixelsPerUnit);

// Triangles (three points each) covering the shape's fill and its stroke.
void fillTriangles(const Outline& o, std::vector<engine::Point>& out);
void strokeTriangles(const Outline& outer, const Outline& inner, std::vector<engine::Point>& out);

}  // namespace render
