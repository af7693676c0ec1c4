/*
 * Tests the 2D geometry helpers: polygon triangulation and rotation, the ShapeMesh builders,
 * dotted-line spans and the point-in-rectangle test. The ShapeMesh builders cover rectangles,
 * frames, rounded shapes, lines, shadows and polygon outlines. Most checks compare the summed area
 * of the produced triangles with a value worked out by hand, and check that every index points at
 * an existing vertex. Triangulation is also checked against an independent even-odd inside test on
 * a grid of sample points. Bad input such as NaN, negative or zero sizes and out-of-range indices
 * must leave the mesh empty, and a mesh near the 16-bit vertex limit must take no partial shape.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "platform/render/color.h"
#include "platform/render/polygon.h"
#include "platform/render/shape_mesh.h"
#include "platform/render/triangulate.h"
#include "support/test_colors.h"

namespace {

using plat::Vec2;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
using tess::test::kRed;

// Signed triangle area from the cross product of b - a and c - a, computed in double; its sign
// gives the winding. For (0,0), (1,0), (0,1) it is 0.5 x (1 x 1 - 0 x 0) = 0.5.
double TriArea(const Vec2& a, const Vec2& b, const Vec2& c) {
    return 0.5 * ((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
}

// Sum of the unsigned triangle areas of a mesh.
double MeshArea(const plat::ShapeMesh& m) {
    double sum = 0.0;
    // Stops before an incomplete triple at the end, so a stray index count does not read past the
    // list.
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const auto& a = m.vertices[m.indices[i]];
        const auto& b = m.vertices[m.indices[i + 1]];
        const auto& c = m.vertices[m.indices[i + 2]];
        sum += std::abs(TriArea(Vec2(a.x, a.y), Vec2(b.x, b.y), Vec2(c.x, c.y)));
    }
    return sum;
}

void ExpectValidIndices(const plat::ShapeMesh& m) {
    // Indices must come in whole triangles, and each must name an existing vertex.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (uint16_t i : m.indices) ASSERT_LT(i, m.vertices.size());
}

// Even-odd point-in-polygon.
bool InsidePolygon(const std::vector<Vec2>& pts, const Vec2& p) {
    bool in = false;
    // Casts a ray from p towards +x and flips the result at each edge it crosses. The test (a.y >
    // p.y) != (b.y > p.y) counts each edge's end points on one side only, and it also ensures a.y
    // != b.y before the division.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Vec2 &a = pts[i], &b = pts[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

bool InsideTriangles(const std::vector<Vec2>& pts, const std::vector<uint16_t>& tris, const Vec2& p) {
    for (size_t i = 0; i < tris.size(); i += 3) {
        const Vec2 &a = pts[tris[i]], &b = pts[tris[i + 1]], &c = pts[tris[i + 2]];
        const double d0 = TriArea(a, b, p), d1 = TriArea(b, c, p), d2 = TriArea(c, a, p);
        // A point is inside, or on an edge, when the three signed areas share a sign, whichever
        // way the triangle winds; zero areas count as inside.
        if ((d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0)) return true;
    }
    return false;
}

struct PolyCase {
    const char* name;
    std::vector<Vec2> points;
};

// Concave test outlines, among them arrows, a cross, a check mark, a U shape, a collinear run and
// a comb of long narrow notches.
std::vector<PolyCase> Outlines() {
    const std::vector<Vec2> arrow = {{0, 0}, {9, 9}, {9, 10}, {6, 10}, {7, 16}, {6, 16}, {3, 11}, {0, 13}};
    // The same arrow in reverse order, so both windings are tried.
    std::vector<Vec2> arrowCcw(arrow.rbegin(), arrow.rend());
    return {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
        {"mouse arrow", arrow},
        {"mouse arrow, other winding", arrowCcw},
        {"sizing arrow",
         {{0, -1},
          {6, -1},
          {6, -4},
          {10, 0},
          {6, 4},
          {6, 1},
          {-6, 1},
          {-6, 4},
          {-10, 0},
          {-6, -4},
          {-6, -1}}},
        {"close cross", {{-6, -6}, {0, -1}, {6, -6}, {1, 0}, {6, 6}, {0, 1}, {-6, 6}, {-1, 0}}},
        {"check mark", {{-3, 3}, {11, -9}, {-3, 8}, {-10, -4}}},
        {"U shape", {{0, 0}, {60, 0}, {60, 60}, {40, 60}, {40, 20}, {20, 20}, {20, 60}, {0, 60}}},
        {"collinear run", {{0, 0}, {5, 0}, {10, 0}, {10, 10}, {5, 10}, {0, 10}}},
        {"spiral comb",
         {{0, 0},
          {40, 0},
          {40, 5},
          {5, 5},
          {5, 10},
          {40, 10},
          {40, 15},
          {5, 15},
          {5, 20},
          {40, 20},
          {40, 25},
          {0, 25}}},
    };
}

TEST(Triangulate, ConcaveOutlinesAreCoveredExactly) {
    for (const PolyCase& c : Outlines()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> tris = plat::Triangulate(c.points);
        ASSERT_EQ(tris.size() % 3, 0u);
        ASSERT_FALSE(tris.empty());
        // A polygon of n points needs at most n - 2 triangles.
        EXPECT_LE(tris.size() / 3, c.points.size() - 2);
        for (uint16_t i : tris) ASSERT_LT(i, c.points.size());

        // The triangles add up to the polygon's area, all turn the polygon's way
        // (so none overlaps another), and they cover exactly its inside.
        const double area = plat::SignedArea(c.points);
        double sum = 0.0;
        for (size_t i = 0; i < tris.size(); i += 3) {
            const double a = TriArea(c.points[tris[i]], c.points[tris[i + 1]], c.points[tris[i + 2]]);
            // A triangle whose area sign differs from the polygon's is turned over.
            EXPECT_GE(a * area, 0.0) << "triangle " << i / 3 << " flipped";
            sum += std::abs(a);
        }
        // The tolerance is relative to the area, so large and small outlines are judged alike.
        EXPECT_NEAR(sum, std::abs(area), 1e-6 * std::abs(area));

        const plat::RectF box = plat::Polygon(c.points).BoundingRect();
        // Odd starts and steps keep the samples off the outlines' integer coordinates, where the
        // half-open and edge-inclusive inside tests could disagree.
        for (float y = box.y + 0.37f; y < box.Bottom(); y += 0.71f) {
            for (float x = box.x + 0.23f; x < box.Right(); x += 0.67f) {
                ASSERT_EQ(InsidePolygon(c.points, Vec2(x, y)), InsideTriangles(c.points, tris, Vec2(x, y)))
                    << "at " << x << ", " << y;
            }
        }
    }
}

TEST(Triangulate, BadOutlinesGiveNoTrianglesOrValidOnes) {
    EXPECT_TRUE(plat::Triangulate(std::vector<Vec2>{}).empty());
    EXPECT_TRUE(plat::Triangulate(std::vector<Vec2>{{0, 0}, {1, 1}}).empty());
    // Four collinear points enclose no area.
    EXPECT_TRUE(plat::Triangulate(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}, {3, 3}}).empty()) << "no area";
    // A NaN coordinate gives nothing, and neither do three copies of one point.
    EXPECT_TRUE(plat::Triangulate(std::vector<Vec2>{{0, 0}, {kNaN, 1}, {2, 0}}).empty());
    EXPECT_TRUE(plat::Triangulate(std::vector<Vec2>{{0, 0}, {0, 0}, {0, 0}}).empty());

    // Repeated points are skipped but the indices still point into the input.
    const std::vector<Vec2> dup = {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}};
    const auto t = plat::Triangulate(dup);
    EXPECT_EQ(t.size(), 6u);
    for (uint16_t i : t) EXPECT_LT(i, dup.size());

    // A self-crossing outline ends with valid indices.
    const std::vector<Vec2> bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 10}, {5, -3}, {-2, 12}};
    const auto b = plat::Triangulate(bowtie);
    EXPECT_LE(b.size() / 3, bowtie.size() - 2);
    for (uint16_t i : b) EXPECT_LT(i, bowtie.size());
}

TEST(Polygon, RotationTurnsPointsAboutTheOrigin) {
    const std::vector<Vec2> pts = {{10, 0}, {0, -5}, {-10, 0}};
    // (10, 0) turns to (0, 10) and (0, -5) to (5, 0). Three points give a single triangle, and two
    // points give no polygon.
    const plat::Polygon p(pts, 1.570795);  // a quarter turn: (x, y) -> (-y, x)
    ASSERT_EQ(p.Points().size(), 3u);
    EXPECT_NEAR(p.Points()[0].x, 0.0f, 1e-4f);
    EXPECT_NEAR(p.Points()[0].y, 10.0f, 1e-4f);
    EXPECT_NEAR(p.Points()[1].x, 5.0f, 1e-4f);
    EXPECT_NEAR(p.Points()[1].y, 0.0f, 1e-4f);
    EXPECT_EQ(p.Triangles().size(), 3u);
    EXPECT_TRUE(plat::Polygon(std::vector<Vec2>{{0, 0}, {1, 0}}).IsEmpty());
}

// Each case builds one shape and compares the mesh area with its area worked out by hand; curved
// shapes get a wider tolerance.
TEST(ShapeMesh, FillsAndFramesHaveTheirArea) {
    struct Case {
        const char* name;
        void (*build)(plat::ShapeMesh&);
        double area;
        double tolerance;
    };
    const double pi = std::numbers::pi;
    // Arcs are chords at most 0.15 pixel inside the circle: a few square
    // pixels short over a whole circle of radius 10.
    const Case cases[] = {
        {"rect",
         [](plat::ShapeMesh& m) {
             plat::AppendRect(m, {10, 20, 30, 40}, kRed);
         },
         1200, 1e-3},
        {"rect frame inner 2",
         [](plat::ShapeMesh& m) {
             // A 30 x 20 rectangle with a band 2 wide inside it: 600 less the 26 x 16 hole.
             plat::AppendRectFrame(m, {0, 0, 30, 20}, 2, 0, kRed);
         },
         600 - 26 * 16, 1e-3},
        {"rect frame inner 1 outer 3",
         [](plat::ShapeMesh& m) {
             // With 1 inside and 3 outside, the outer edge is 36 x 26 and the hole 28 x 18.
             plat::AppendRectFrame(m, {0, 0, 30, 20}, 1, 3, kRed);
         },
         36 * 26 - 28 * 18, 1e-3},
        {"frame thicker than the rect is a fill",
         [](plat::ShapeMesh& m) {
             // A band wider than half the rectangle covers all of it: 10 x 6 = 60.
             plat::AppendRectFrame(m, {0, 0, 10, 6}, 50, 0, kRed);
         },
         60, 1e-3},
        {"round rect",
         [](plat::ShapeMesh& m) {
             // 100 x 50 less, at each corner of radius 10, the 10 x 10 square minus a quarter
             // disc: 5000 - (4 - pi) x 100.
             plat::AppendRoundRect(m, {0, 0, 100, 50, 10}, kRed);
         },
         5000 - (4 - pi) * 100, 6.0},
        {"round rect radius clamped to half the side",
         [](plat::ShapeMesh& m) {
             // A radius of 50 on a height of 20 is clamped to 10, giving an 80 x 20 middle and two
             // half discs of radius 10.
             plat::AppendRoundRect(m, {0, 0, 100, 20, 50}, kRed);
         },
         80 * 20 + pi * 100, 6.0},
        {"round frame 1 in 1 out",
         [](plat::ShapeMesh& m) {
             // The outer edge is 102 x 52 with radius 11 and the inner edge 98 x 48 with radius 9,
             // so the corners take away (4 - pi) x 121 and (4 - pi) x 81.
             plat::AppendRoundRectFrame(m, {0, 0, 100, 50, 10}, 1, 1, kRed);
         },
         (102 * 52 - (4 - pi) * 121) - (98 * 48 - (4 - pi) * 81), 6.0},
        {"quad",
         [](plat::ShapeMesh& m) {
             // A trapezoid with parallel sides 10 and 6, 4 apart: (10 + 6) / 2 x 4 = 32.
             plat::AppendQuad(m, {{{0, 0}, {10, 0}, {8, 4}, {2, 4}}}, kRed);
         },
         32, 1e-3},
        {"capped line",
         [](plat::ShapeMesh& m) {
             // The segment is 50 long (a 30, 40, 50 triangle), and the caps extend it by half the
             // thickness at each end: 54 x 4.
             plat::AppendLine(m, {0, 0, 30, 40}, 4, {}, kRed);
         },
         54 * 4, 1e-3},
        {"line without caps",
         [](plat::ShapeMesh& m) {
             plat::LineStyle s;
             s.cap = false;
             // Without caps the area is 50 x 4 = 200.
             plat::AppendLine(m, {0, 0, 30, 40}, 4, s, kRed);
         },
         200, 1e-3},
        {"round-ended line",
         [](plat::ShapeMesh& m) {
             plat::LineStyle s;
             s.round = true;
             // A 50 x 10 band plus a half disc of radius 5 at each end.
             plat::AppendLine(m, {0, 0, 50, 0}, 10, s, kRed);
         },
         500 + pi * 25, 3.0},
        {"polygon outline of a square",
         [](plat::ShapeMesh& m) {
             const Vec2 sq[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
             // A band 2 wide centred on the square's edges: 22 x 22 outside with an 18 x 18 hole.
             plat::AppendPolygonFrame(m, sq, {5, 5}, 2, kRed);
         },
         22 * 22 - 18 * 18, 1e-3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ShapeMesh m;
        c.build(m);
        ASSERT_FALSE(m.Empty());
        ExpectValidIndices(m);
        EXPECT_NEAR(MeshArea(m), c.area, c.tolerance);
        // Each vertex carries the fill colour.
        for (const auto& v : m.vertices) EXPECT_EQ(v.color, kRed);
    }
}

TEST(ShapeMesh, RectWithFourCornerColours) {
    plat::ShapeMesh m;
    plat::AppendRect(m, {0, 0, 10, 10}, 1, 2, 3, 4);
    ASSERT_EQ(m.vertices.size(), 4u);
    EXPECT_EQ(m.vertices[0].color, 1u);  // top-left
    // Vertex 1 is at x 10 on the top edge, vertex 2 at y 10 and vertex 3 at x 0, so the four
    // colours follow the corners in order.
    EXPECT_EQ(m.vertices[1].color, 2u);
    EXPECT_EQ(m.vertices[1].x, 10.0f);
    EXPECT_EQ(m.vertices[2].color, 3u);
    EXPECT_EQ(m.vertices[2].y, 10.0f);
    EXPECT_EQ(m.vertices[3].color, 4u);
    EXPECT_EQ(m.vertices[3].x, 0.0f);
}

TEST(ShapeMesh, ThinStrokesWidenToOnePixelWithScaledAlpha) {
    plat::ShapeMesh m;
    // A half-pixel frame is widened to one pixel and its alpha scaled by the same 0.5, so 255 x
    // 0.5 gives 128.
    plat::AppendRoundRectFrame(m, {10, 10, 40, 20, 3}, 0.5f, 0.0f, kRed);
    ASSERT_FALSE(m.Empty());
    for (const auto& v : m.vertices) EXPECT_EQ(v.color >> 24, 128u);
    // The band is centred where the half-pixel frame was: 0.25 inside the edge.
    float minX = 1e9f;
    for (const auto& v : m.vertices) minX = std::min(minX, v.x);
    EXPECT_FLOAT_EQ(minX, 9.75f);

    plat::ShapeMesh line;
    // A 0.25 line widens to 1 with alpha 255 x 0.25, which gives 64. Its area is 1 x (10 + 1), the
    // caps adding 0.5 at each end.
    plat::AppendLine(line, {0, 0, 10, 0}, 0.25f, {}, kRed);
    ASSERT_EQ(line.vertices.size(), 4u);
    EXPECT_EQ(line.vertices[0].color >> 24, 64u);
    EXPECT_NEAR(MeshArea(line), 11.0, 1e-4);  // caps of the widened line
}

TEST(ShapeMesh, ShadowFadesOutAroundTheSpreadRectangle) {
    plat::ShapeMesh m;
    const uint32_t black = plat::PackRGBA(0, 0, 0, 200);
    // A 60 x 40 rectangle at 100,100 with offset (3, 4), blur 10 and spread 2, in black at alpha
    // 200.
    plat::AppendRectShadow(m, {100, 100, 60, 40}, {3, 4}, 10, 2, black);
    ExpectValidIndices(m);
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    bool solid = false, clear = false;
    for (const auto& v : m.vertices) {
        x0 = std::min(x0, v.x), y0 = std::min(y0, v.y), x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        // Only alpha varies across the shadow; the colour channels stay black.
        EXPECT_EQ(v.color & 0xFFFFFFu, 0u);
        solid |= (v.color >> 24) == 200;
        clear |= (v.color >> 24) == 0;
        // The transparent rim lies on the outer edge.
        if ((v.color >> 24) == 0) {
            EXPECT_TRUE(v.x < 103 - 2 || v.x > 163 + 2 || v.y < 104 - 2 || v.y > 144 + 2)
                << v.x << "," << v.y;
        }
    }
    EXPECT_TRUE(solid);
    EXPECT_TRUE(clear);
    // Moved by the offset, grown by the spread and by half the blur.
    EXPECT_NEAR(x0, 100 + 3 - 2 - 5, 1e-3);
    EXPECT_NEAR(y0, 100 + 4 - 2 - 5, 1e-3);
    EXPECT_NEAR(x1, 160 + 3 + 2 + 5, 1e-3);
    EXPECT_NEAR(y1, 140 + 4 + 2 + 5, 1e-3);

    // No blur: a plain fill of the spread rectangle.
    plat::ShapeMesh hard;
    // Spread 1 on a 20 x 10 rectangle with no blur fills 22 x 12.
    plat::AppendRoundRectShadow(hard, {{0, 0, 20, 10}, 0}, {0, 0}, 0, 1, black);
    EXPECT_NEAR(MeshArea(hard), 22 * 12, 1e-3);
    // A blur wider than the rectangle still gives a valid mesh.
    plat::ShapeMesh wide;
    // Blur 40 on a 4 x 4 rectangle with radius 2.
    plat::AppendRoundRectShadow(wide, {{0, 0, 4, 4}, 2}, {0, 0}, 40, 0, black);
    ExpectValidIndices(wide);
    EXPECT_FALSE(wide.Empty());
}

// Every case must leave the mesh empty, with no vertices left behind from a partial build.
TEST(ShapeMesh, BadInputAppendsNothing) {
    struct Case {
        const char* name;
        void (*build)(plat::ShapeMesh&);
    };
    const Case cases[] = {
        {"NaN rect",
         [](plat::ShapeMesh& m) {
             plat::AppendRect(m, {kNaN, 0, 1, 1}, kRed);
         }},
        {"negative width",
         [](plat::ShapeMesh& m) {
             plat::AppendRect(m, {0, 0, -1, 1}, kRed);
         }},
        {"zero frame",
         [](plat::ShapeMesh& m) {
             plat::AppendRectFrame(m, {0, 0, 10, 10}, 0, 0, kRed);
         }},
        {"NaN frame",
         [](plat::ShapeMesh& m) {
             plat::AppendRectFrame(m, {0, 0, 10, 10}, kNaN, 1, kRed);
         }},
        {"infinite radius",
         [](plat::ShapeMesh& m) {
             plat::AppendRoundRect(m, {0, 0, 10, 10, std::numeric_limits<float>::infinity()}, kRed);
         }},
        {"spread swallows the shadow",
         [](plat::ShapeMesh& m) {
             // Spread -6 shrinks a 10 x 10 rectangle below zero size.
             plat::AppendRectShadow(m, {0, 0, 10, 10}, {0, 0}, 4, -6, kRed);
         }},
        {"zero-length line",
         [](plat::ShapeMesh& m) {
             plat::AppendLine(m, {5, 5, 5, 5}, 2, {}, kRed);
         }},
        {"zero thickness",
         [](plat::ShapeMesh& m) {
             plat::AppendLine(m, {0, 0, 5, 5}, 0, {}, kRed);
         }},
        {"NaN thickness",
         [](plat::ShapeMesh& m) {
             plat::AppendLine(m, {0, 0, 5, 5}, kNaN, {}, kRed);
         }},
        {"polygon index out of range",
         [](plat::ShapeMesh& m) {
             const Vec2 p[] = {{0, 0}, {1, 0}, {0, 1}};
             // Index 3 is past the three points.
             const uint16_t idx[] = {0, 1, 3};
             plat::AppendPolygon(m, p, idx, {}, kRed);
         }},
        {"outline of two points",
         [](plat::ShapeMesh& m) {
             const Vec2 p[] = {{0, 0}, {1, 0}};
             plat::AppendPolygonFrame(m, p, {}, 1, kRed);
         }},
        {"NaN uv",
         [](plat::ShapeMesh& m) {
             plat::AppendTexturedRect(m, {0, 0, 1, 1}, {kNaN, 0, 1, 1}, kRed);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ShapeMesh m;
        c.build(m);
        EXPECT_TRUE(m.Empty());
        EXPECT_TRUE(m.vertices.empty());
    }
}

TEST(ShapeMesh, StopsAtTheSixteenBitLimit) {
    plat::ShapeMesh m;
    while (m.vertices.size() + 4 <= plat::ShapeMesh::kMaxVertices) plat::AppendRect(m, {0, 0, 1, 1}, kRed);
    const size_t before = m.vertices.size();
    plat::AppendRect(m, {0, 0, 1, 1}, kRed);
    // Neither a rectangle nor a larger round rectangle fits, and both are refused whole, so the
    // vertex count is unchanged and the index list stays valid.
    plat::AppendRoundRect(m, {0, 0, 50, 50, 20}, kRed);
    EXPECT_EQ(m.vertices.size(), before);
    ExpectValidIndices(m);
}

TEST(DottedLine, SquareDotsOneThicknessApart) {
    plat::LineStyle s;
    s.dotted = true;
    // Square dots one thickness long with gaps one thickness long give a period of 4; on a line of
    // 20 the dots start at 0, 4, 8, 12 and 16.
    const auto spans = plat::DotSpans(20, 2, s);
    ASSERT_EQ(spans.size(), 5u);
    for (size_t i = 0; i < spans.size(); ++i) {
        EXPECT_FLOAT_EQ(spans[i].from, 4.0f * float(i));
        EXPECT_FLOAT_EQ(spans[i].to, 4.0f * float(i) + 2.0f);
    }

    // The offset moves the dots towards the end; a dot cut by the begin is clipped.
    s.dotOffset = 1.5f;  // thickness units: 3 pixels
    // Shifted 3 pixels, the dot from -1 to 1 is clipped to 0..1 and the next one runs from 3 to 5.
    const auto moved = plat::DotSpans(20, 2, s);
    ASSERT_GE(moved.size(), 2u);
    EXPECT_FLOAT_EQ(moved[0].from, 0.0f);
    EXPECT_FLOAT_EQ(moved[0].to, 1.0f);
    EXPECT_FLOAT_EQ(moved[1].from, 3.0f);
    EXPECT_FLOAT_EQ(moved[1].to, 5.0f);
    // A whole period later the pattern is the same again.
    s.dotOffset = 1.5f + 2.0f;
    const auto again = plat::DotSpans(20, 2, s);
    ASSERT_EQ(again.size(), moved.size());
    for (size_t i = 0; i < again.size(); ++i) EXPECT_NEAR(again[i].from, moved[i].from, 1e-4f);
}

TEST(DottedLine, AlignedDotsStartAndEndTheLine) {
    for (float len : {7.0f, 20.0f, 23.5f, 101.0f}) {
        SCOPED_TRACE(len);
        // SquareDot aligns the pattern so that a dot starts at 0 and one ends at the line's
        // length, with no two dots overlapping.
        const auto spans = plat::DotSpans(len, 1.5f, plat::LineStyle::SquareDot());
        ASSERT_FALSE(spans.empty());
        EXPECT_FLOAT_EQ(spans.front().from, 0.0f);
        EXPECT_NEAR(spans.back().to, len, 1e-3f);
        for (size_t i = 1; i < spans.size(); ++i) EXPECT_GE(spans[i].from, spans[i - 1].to);
    }
    // Absurd lengths and offsets stay bounded.
    EXPECT_LE(plat::DotSpans(1e9f, 1.0f, plat::LineStyle::SquareDot()).size(), 16000u);
    // A NaN offset still yields dots, while a NaN length yields none.
    EXPECT_FALSE(plat::DotSpans(10.0f, 1.0f, plat::LineStyle::SquareDot(kNaN)).empty());
    EXPECT_TRUE(plat::DotSpans(kNaN, 1.0f, plat::LineStyle::SquareDot()).empty());
}

TEST(DottedLine, MeshHasOneQuadPerDot) {
    plat::ShapeMesh m;
    plat::LineStyle s;
    s.dotted = true;
    s.cap = false;
    plat::AppendLine(m, {0, 0, 0, 20}, 2, s, kRed);
    ExpectValidIndices(m);
    EXPECT_EQ(m.TriangleCount(), 10u);
    EXPECT_NEAR(MeshArea(m), 5 * 2 * 2, 1e-4);
}

TEST(PointInRect, HalfOpenEdges) {
    // The rectangle covers x from 10 to 15 and y from 20 to 25, with the left and top edges
    // included.
    const plat::RectF r(10, 20, 5, 5);
    EXPECT_TRUE(plat::PointInRect(r, {10, 20}));
    EXPECT_TRUE(plat::PointInRect(r, {14.9f, 24.9f}));
    // The right and bottom edges count as outside, and so does a NaN coordinate.
    EXPECT_FALSE(plat::PointInRect(r, {15, 22}));
    EXPECT_FALSE(plat::PointInRect(r, {12, 25}));
    EXPECT_FALSE(plat::PointInRect(r, {9.99f, 22}));
    EXPECT_FALSE(plat::PointInRect(r, {kNaN, 22}));
}

}  // namespace
