#include "Scripts/Game/HudSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/ui/Sprites.h"

using namespace cc;
using cc::ui::SpriteShapes::Box;
using cc::ui::SpriteShapes::Circle;

namespace HudSprites {
namespace {

// Colour (straight alpha) at a point in sprite units ([-0.5, 0.5], y up) and the pixel size in those units.
using Shader = std::function<Vec4(Vec2 p, float px)>;

void Draw(Image& img, int size, const Shader& shade) {
  img.width = img.height = size;
  img.format = PixelFormat::RGBA8;
  img.pixels.assign(size_t(size) * size_t(size) * 4, 0);
  const float px = 1.0f / float(size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Vec2 p((float(x) + 0.5f) * px - 0.5f, 0.5f - (float(y) + 0.5f) * px);
      const Vec4 c = glm::clamp(shade(p, px), Vec4(0.0f), Vec4(1.0f));
      uint8_t* out = &img.pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
      for (int i = 0; i < 4; ++i) out[i] = uint8_t(std::lround(c[i] * 255.0f));
    }
  }
  ++img.version;
}

float Cover(float d, float px) { return std::clamp(0.5f - d / px, 0.0f, 1.0f); }

// A white shape with a dark rim `rim` wide, readable over sky and asphalt alike.
Vec4 Outlined(float d, float px, float rim) {
  const float body = Cover(d, px);
  const float edge = Cover(d - rim, px);
  const Vec3 rgb = glm::mix(Vec3(0.05f), Vec3(1.0f), body);
  return Vec4(rgb, std::max(body, edge * 0.75f));
}

float ReticleShape(Vec2 p) {
  const float gap = 0.12f, len = 0.22f, half = 0.028f;
  float d = Circle(p, Vec2(0.0f), 0.035f);
  d = std::min(d, Box(p, Vec2(0.0f, gap + len * 0.5f), Vec2(half, len * 0.5f)));
  d = std::min(d, Box(p, Vec2(0.0f, -gap - len * 0.5f), Vec2(half, len * 0.5f)));
  d = std::min(d, Box(p, Vec2(gap + len * 0.5f, 0.0f), Vec2(len * 0.5f, half)));
  d = std::min(d, Box(p, Vec2(-gap - len * 0.5f, 0.0f), Vec2(len * 0.5f, half)));
  return d;
}

float HitMarkerShape(Vec2 p) {
  float d = 1e9f;
  const float r = 0.28f;
  for (float a : {45.0f, 135.0f, 225.0f, 315.0f}) {
    const Vec2 c = r * Vec2(std::cos(a * kDeg2Rad), std::sin(a * kDeg2Rad));
    d = std::min(d, Box(p, c, Vec2(0.12f, 0.035f), a));
  }
  return d;
}

Vec4 Vignette(Vec2 p) {
  // Elliptic falloff: clear inside 0.3 of the way out, full red at the rim.
  const float r = glm::length(p * 2.0f);
  const float t = std::clamp((r - 0.55f) / 0.75f, 0.0f, 1.0f);
  return Vec4(0.75f, 0.0f, 0.0f, t * t * 0.85f);
}

Vec4 Arc(Vec2 p, float px, float degrees) {
  // Angles clockwise from straight up, as a compass.
  const float a = std::atan2(p.x, p.y) * kRad2Deg;
  float off = std::fmod(a - degrees + 540.0f, 360.0f) - 180.0f;
  const float spread = 28.0f;
  const float along = std::clamp(1.0f - std::abs(off) / spread, 0.0f, 1.0f);
  const float radial = std::abs(glm::length(p) - 0.43f) - 0.035f * along;
  const float cover = Cover(radial, px) * std::sqrt(along);
  return Vec4(1.0f, 0.08f, 0.05f, cover);
}

// A shield: a box on top, narrowing to a point below.
float Shield(Vec2 p, float s) {
  const Vec2 q(std::abs(p.x), p.y);
  const float top = Box(q, Vec2(0.0f, 0.12f * s), Vec2(0.36f * s, 0.22f * s), 0.0f, 0.06f * s);
  // The lower part: inside the circle through the point and the two lower corners.
  const float bottom = std::max(Circle(q, Vec2(-0.18f * s, 0.06f * s), 0.52f * s), p.y - 0.1f * s);
  return std::min(top, bottom);
}

float Star(Vec2 p, float r) {
  // Five points: the distance to the nearest of five thin rhombi, good enough for a badge.
  float d = 1e9f;
  for (int i = 0; i < 5; ++i) {
    const float a = 90.0f + 72.0f * float(i);
    const Vec2 c = 0.5f * r * Vec2(std::cos(a * kDeg2Rad), std::sin(a * kDeg2Rad));
    d = std::min(d, Box(p, c, Vec2(0.5f * r, 0.17f * r), a));
  }
  return std::min(d, Circle(p, Vec2(0.0f), 0.38f * r));
}

Vec4 Police(Vec2 p, float px) {
  const float rim = Cover(Shield(p, 1.0f), px);
  const float body = Cover(Shield(p, 0.86f) + 0.0f, px);
  const float star = Cover(Star(p - Vec2(0.0f, 0.04f), 0.24f), px);
  Vec3 rgb = glm::mix(Vec3(0.95f, 0.95f, 1.0f), Vec3(0.08f, 0.22f, 0.85f), body);
  rgb = glm::mix(rgb, Vec3(1.0f, 0.82f, 0.15f), star);
  return Vec4(rgb, rim);
}

// An eighth note: a head, a stem and a flag.
float Note(Vec2 p) {
  float d = Box(p - Vec2(-0.1f, -0.22f), Vec2(0.0f), Vec2(0.14f, 0.1f), 20.0f, 0.09f);
  d = std::min(d, Box(p, Vec2(0.02f, 0.05f), Vec2(0.03f, 0.3f)));
  d = std::min(d, Box(p, Vec2(0.12f, 0.26f), Vec2(0.12f, 0.045f), -35.0f, 0.02f));
  return d;
}

// A speaker with two sound waves.
float Speaker(Vec2 p) {
  float d = Box(p, Vec2(-0.26f, 0.0f), Vec2(0.08f, 0.1f));
  // The cone: a trapezoid from the box to a taller mouth.
  const Vec2 q(p.x + 0.1f, std::abs(p.y));
  const float cone = std::max({q.x - 0.1f, -q.x - 0.08f, q.y - (0.1f + (q.x + 0.08f) * 1.0f)});
  d = std::min(d, cone);
  for (float r : {0.2f, 0.33f}) {
    const Vec2 c = p - Vec2(-0.02f, 0.0f);
    const float ring = std::abs(glm::length(c) - r) - 0.03f;
    d = std::min(d, std::max(ring, std::abs(c.y) - c.x * 1.1f));
  }
  return d;
}

const bool kRegistered = [] {
  ImageRegistry& reg = ImageRegistry::Instance();
  reg.AddOnFirstUse("Hud/Reticle", [](Image& img) {
    Draw(img, 96, [](Vec2 p, float px) { return Outlined(ReticleShape(p), px, 0.03f); });
  });
  reg.AddOnFirstUse("Hud/HitMarker", [](Image& img) {
    Draw(img, 96, [](Vec2 p, float px) { return Outlined(HitMarkerShape(p), px, 0.03f); });
  });
  reg.AddOnFirstUse("Hud/Vignette", [](Image& img) { Draw(img, 128, [](Vec2 p, float) { return Vignette(p); }); });
  for (int i = 0; i < kArcSteps; ++i) {
    const float degrees = 360.0f / float(kArcSteps) * float(i);
    reg.AddOnFirstUse("Hud/HitArc/" + std::to_string(i), [degrees](Image& img) {
      Draw(img, 256, [degrees](Vec2 p, float px) { return Arc(p, px, degrees); });
    });
  }
  reg.AddOnFirstUse("Hud/Music", [](Image& img) {
    Draw(img, 96, [](Vec2 p, float px) { return Vec4(1.0f, 1.0f, 1.0f, Cover(Note(p), px)); });
  });
  reg.AddOnFirstUse("Hud/Speaker", [](Image& img) {
    Draw(img, 96, [](Vec2 p, float px) { return Vec4(1.0f, 1.0f, 1.0f, Cover(Speaker(p), px)); });
  });
  reg.AddOnFirstUse("Hud/Police", [](Image& img) { Draw(img, 128, Police); });
  return true;
}();

}  // namespace

bool Registered() { return kRegistered; }

std::string ArcSprite(float degrees) {
  const float step = 360.0f / float(kArcSteps);
  const int n = int(std::lround(std::fmod(std::fmod(degrees, 360.0f) + 360.0f, 360.0f) / step)) % kArcSteps;
  return "Hud/HitArc/" + std::to_string(n);
}

}  // namespace HudSprites
