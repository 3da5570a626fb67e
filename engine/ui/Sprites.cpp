/*
 * Draws the built-in sprites from signed distance functions and hands them out as registry ids.
 * SpriteId looks in the ImageRegistry first and otherwise has DrawProceduralSprite rasterise the
 * shape found in the Shapes table, then registers the result, so later requests for that name are
 * answered by the registry. Shapes are built from circles, boxes and polygons joined by Union and
 * Subtract, and the distance at a pixel centre becomes its alpha. The gradient has no shape and is
 * handled by name.
 */
#include "engine/ui/Sprites.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace cc::ui {

namespace SpriteShapes {

float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }

float Box(Vec2 p, Vec2 c, Vec2 half, float angleDeg, float round) {
  Vec2 d = p - c;
  if (angleDeg != 0.0f) {
    // Turning the point by the negative angle into the box's own frame has the same effect as
    // turning the box by the angle.
    const float a = -angleDeg * kDeg2Rad;
    d = Vec2(d.x * std::cos(a) - d.y * std::sin(a), d.x * std::sin(a) + d.y * std::cos(a));
  }
  // The box is shrunk by the rounding and the distance reduced by the same amount, so the outer
  // size stays put while corners turn round. With half 0.48 and round 0.16, the point (0.6, 0) has
  // q.x 0.28 and gets 0.28 - 0.16 = 0.12, its true distance from the edge.
  const Vec2 q = glm::abs(d) - half + Vec2(round);
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - round;
}

}  // namespace SpriteShapes

namespace {

// Signed distances in sprite units: the sprite spans [-0.5, 0.5] on both axes, y up; negative inside.
using Shape = std::function<float(Vec2)>;
using SpriteShapes::Box;
using SpriteShapes::Circle;

// Convex polygon with counter-clockwise vertices (good near edges, which is all anti-aliasing needs).
float Polygon(Vec2 p, std::initializer_list<Vec2> pts) {
  std::vector<Vec2> v(pts);
  // Starts far below any real distance so that the first edge replaces it.
  float d = -1e9f;
  for (size_t i = 0; i < v.size(); ++i) {
    const Vec2 a = v[i], b = v[(i + 1) % v.size()];
    const Vec2 e = glm::normalize(b - a);
    // Turning the edge direction clockwise points out of a counter-clockwise polygon: a bottom
    // edge running right (1, 0) gives (0, -1). Clockwise vertices would swap inside and outside.
    const Vec2 outward(e.y, -e.x);
    // A point is inside when it lies behind all edges, so the largest edge distance decides.
    d = std::max(d, glm::dot(p - a, outward));
  }
  return d;
}

// With negative meaning inside, the minimum is inside when either shape is, and the maximum with a
// negated shape keeps what lies outside that shape.
float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

float Chevron(Vec2 p, float angleDeg) {
  // An arrow head pointing up, rotated by angleDeg counter-clockwise.
  const float a = -angleDeg * kDeg2Rad;
  // The point is turned the opposite way, as in Box. At 90 degrees the tip at (0, 0.28) shows up
  // at (-0.28, 0), an arrow pointing left.
  const Vec2 q(p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a));
  return Polygon(q, {{-0.36f, -0.2f}, {0.36f, -0.2f}, {0.0f, 0.28f}});
}

const std::map<std::string, Shape>& Shapes() {
  // Built once and then left unchanged, so iterators from separate calls of Shapes() can be
  // compared, as DrawProceduralSprite does.
  static const std::map<std::string, Shape> shapes = {
      {"UI/Circle", [](Vec2 p) { return Circle(p, {0, 0}, 0.48f); }},
      {"UI/Ring", [](Vec2 p) { return std::abs(Circle(p, {0, 0}, 0.42f)) - 0.06f; }},
      {"UI/RoundedRect", [](Vec2 p) { return Box(p, {0, 0}, {0.48f, 0.48f}, 0.0f, 0.16f); }},
      {"Icons/Settings",
       [](Vec2 p) {
         float d = Circle(p, {0, 0}, 0.3f);
         // Four bars through the middle make eight teeth.
         for (int i = 0; i < 4; ++i) d = Union(d, Box(p, {0, 0}, {0.085f, 0.43f}, float(i) * 45.0f, 0.02f));
         // The hole is cut last, because the bars cross the middle and would fill it again.
         return Subtract(d, Circle(p, {0, 0}, 0.13f));
       }},
      {"Icons/Heart",
       [](Vec2 p) {
         float d = Union(Circle(p, {-0.19f, 0.12f}, 0.22f), Circle(p, {0.19f, 0.12f}, 0.22f));
         return Union(d, Polygon(p, {{-0.39f, 0.02f}, {0.0f, -0.42f}, {0.39f, 0.02f}, {0.0f, 0.12f}}));
       }},
      {"Icons/Phone",
       [](Vec2 p) {
         float d = Box(p, {0, 0}, {0.22f, 0.44f}, 0.0f, 0.07f);
         d = Subtract(d, Box(p, {0, 0.04f}, {0.16f, 0.3f}));
         return Subtract(d, Circle(p, {0, -0.36f}, 0.04f));
       }},
      {"Icons/Door",
       [](Vec2 p) {
         float d = Subtract(Box(p, {0, 0}, {0.3f, 0.45f}), Box(p, {0, 0.03f}, {0.22f, 0.42f}));
         // The leaf goes in after the opening is cut, leaving a gap between it and the frame; the
         // knob is then cut out of the leaf.
         d = Union(d, Box(p, {-0.03f, 0.0f}, {0.16f, 0.38f}));
         return Subtract(d, Circle(p, {0.08f, -0.02f}, 0.035f));
       }},
      {"Icons/Backpack",
       [](Vec2 p) {
         float d = Box(p, {0, -0.06f}, {0.3f, 0.36f}, 0.0f, 0.12f);
         // Taking the absolute distance and subtracting w turns a filled shape into an outline
         // reaching w to either side of its edge; here that makes the handle.
         d = Union(d, std::abs(Box(p, {0, 0.32f}, {0.12f, 0.1f}, 0.0f, 0.06f)) - 0.035f);
         return Subtract(d, std::abs(Box(p, {0, -0.2f}, {0.18f, 0.1f}, 0.0f, 0.04f)) - 0.025f);
       }},
      {"Icons/Arrow",
       [](Vec2 p) {
         // The shaft ends at y 0.06, above the head's base at 0.02, so the two overlap without a
         // seam.
         return Union(Polygon(p, {{-0.34f, 0.02f}, {0.34f, 0.02f}, {0.0f, 0.46f}}), Box(p, {0, -0.2f}, {0.12f, 0.26f}));
       }},
      {"Icons/Fire",
       [](Vec2 p) {
         float d = Union(Circle(p, {0, -0.16f}, 0.28f), Polygon(p, {{-0.27f, -0.08f}, {0.27f, -0.08f}, {0.02f, 0.46f}}));
         return Subtract(d, Union(Circle(p, {0, -0.22f}, 0.12f),
                                  Polygon(p, {{-0.11f, -0.2f}, {0.11f, -0.2f}, {0.0f, 0.08f}})));
       }},
      {"Icons/Grenade",
       [](Vec2 p) {
         float d = Circle(p, {0, -0.1f}, 0.3f);
         d = Union(d, Box(p, {0, 0.25f}, {0.1f, 0.08f}));
         d = Union(d, std::abs(Circle(p, {0.2f, 0.3f}, 0.1f)) - 0.025f);
         // The slit is slightly wider than the body (0.31 against 0.3), so it cuts through to both
         // sides.
         return Subtract(d, Box(p, {0, -0.1f}, {0.31f, 0.015f}));
       }},
      {"Icons/Money",
       [](Vec2 p) {
         float d = Subtract(Circle(p, {0, 0}, 0.46f), std::abs(Circle(p, {0, 0}, 0.36f)) - 0.025f);
         d = Subtract(d, Box(p, {0, 0}, {0.035f, 0.24f}));
         d = Subtract(d, std::abs(Circle(p, {0, 0.06f}, 0.1f)) - 0.03f);
         return Subtract(d, std::abs(Circle(p, {0, -0.08f}, 0.1f)) - 0.03f);
       }},
      {"Icons/Close",
       [](Vec2 p) { return Union(Box(p, {0, 0}, {0.07f, 0.44f}, 45.0f, 0.03f), Box(p, {0, 0}, {0.07f, 0.44f}, -45.0f, 0.03f)); }},
      {"Icons/Quality",
       [](Vec2 p) {
         // A picture: frame, two hills and a sun.
         float d = std::abs(Box(p, {0, 0}, {0.44f, 0.36f}, 0.0f, 0.05f)) - 0.035f;
         d = Union(d, Polygon(p, {{-0.36f, -0.28f}, {0.12f, -0.28f}, {-0.12f, 0.1f}}));
         d = Union(d, Polygon(p, {{-0.02f, -0.28f}, {0.36f, -0.28f}, {0.17f, 0.0f}}));
         return Union(d, Circle(p, {0.2f, 0.17f}, 0.08f));
       }},
      {"Icons/Scale",
       [](Vec2 p) {
         // A screen with a smaller picture in its corner and an arrow stretching it.
         float d = std::abs(Box(p, {0, 0}, {0.44f, 0.34f}, 0.0f, 0.04f)) - 0.03f;
         d = Union(d, Box(p, {-0.19f, -0.14f}, {0.16f, 0.12f}, 0.0f, 0.03f));
         d = Union(d, Box(p, {0.08f, 0.05f}, {0.035f, 0.14f}, -53.0f, 0.0f));
         return Union(d, Polygon(p, {{0.11f, 0.22f}, {0.31f, 0.08f}, {0.33f, 0.25f}}));
       }},
      {"Icons/Up", [](Vec2 p) { return Chevron(p, 0.0f); }},
      {"Icons/Left", [](Vec2 p) { return Chevron(p, 90.0f); }},
      {"Icons/Down", [](Vec2 p) { return Chevron(p, 180.0f); }},
      {"Icons/Right", [](Vec2 p) { return Chevron(p, 270.0f); }},
  };
  return shapes;
}

}  // namespace

const std::vector<std::string>& ProceduralSpriteNames() {
  static const std::vector<std::string> names = [] {
    // The gradient is missing from the shape table and has to be added by hand; the other names
    // follow in the map's sorted order.
    std::vector<std::string> n{"UI/Gradient"};
    for (const auto& [name, shape] : Shapes()) n.push_back(name);
    return n;
  }();
  return names;
}

::cc::Image DrawProceduralSprite(const std::string& name, int size) {
  ::cc::Image img;
  img.name = name;
  // Failure is an image with a name but zero width, which is what SpriteId tests.
  if (size <= 0) return img;
  const auto it = Shapes().find(name);
  if (name != "UI/Gradient" && it == Shapes().end()) return img;
  img.width = img.height = size;
  img.format = PixelFormat::RGBA8;
  // Fills the image with opaque white; the loop below then writes just the alpha byte of a pixel.
  img.pixels.assign(size_t(size) * size_t(size) * 4, 255);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Row 0 is the top of the image; sprite space has y up.
      const Vec2 p((float(x) + 0.5f) / float(size) - 0.5f, 0.5f - (float(y) + 0.5f) / float(size));
      float alpha = 0.0f;
      if (it == Shapes().end()) {
        // Gradient: opaque in the top row, clear in the bottom one.
        alpha = size > 1 ? 1.0f - float(y) / float(size - 1) : 1.0f;
      } else {
        // Distance times size is in pixels: a pixel centre on the edge gets 0.5, half a pixel
        // inside gets 1 and half a pixel outside gets 0.
        alpha = Clamp(0.5f - it->second(p) * float(size), 0.0f, 1.0f);  // one pixel of edge blending
      }
      img.pixels[(size_t(y) * size_t(size) + size_t(x)) * 4 + 3] = uint8_t(std::lround(Clamp(alpha, 0.0f, 1.0f) * 255.0f));
    }
  }
  return img;
}

uint32_t SpriteId(const std::string& name) {
  if (name.empty()) return 0;
  ImageRegistry& reg = ImageRegistry::Instance();
  // An image already registered under the name wins over drawing one, and 0 counts as not found.
  if (uint32_t id = reg.FindByName(name)) return id;
  ::cc::Image img = DrawProceduralSprite(name, 128);
  if (img.width > 0) return reg.Add(std::move(img));
  static std::set<std::string> warned;
  // The insert succeeds just the first time, so a name asked for repeatedly is logged once.
  if (warned.insert(name).second) LogWarning("unknown sprite '" + name + "': drawn as plain colour");
  return 0;
}

}  // namespace cc::ui
