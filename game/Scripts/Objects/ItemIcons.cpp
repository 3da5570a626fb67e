/*
 * Builds the item icons from code as stacks of coloured distance shapes and registers them as
 * sprites named "Items/" plus the prefab. A recipe function returns its layers from back to front,
 * and Paint evaluates them at each pixel centre and blends them into one RGBA image. Registration
 * hands the registry only a closure per icon, so recipe and painting both run later, when the
 * pixels are first needed. It takes effect once, from the static initialiser or from SpriteOf,
 * whichever runs first.
 */
#include "Scripts/Objects/ItemIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/ui/Sprites.h"

using namespace cc;

namespace {

// Signed distances in icon units: the icon spans [-0.5, 0.5], y up; negative inside.
using Shape = std::function<float(Vec2)>;
using cc::ui::SpriteShapes::Box;
using cc::ui::SpriteShapes::Circle;

float Ellipse(Vec2 p, Vec2 c, Vec2 r) { return (glm::length((p - c) / r) - 1.0f) * std::min(r.x, r.y); }
// A ring segment between two radii, from angle a0 to a1 (degrees, counter-clockwise from +x).
float Arc(Vec2 p, Vec2 c, float r0, float r1, float a0, float a1) {
  const Vec2 d = p - c;
  float a = std::atan2(d.y, d.x) * kRad2Deg;
  // atan2 yields -180 to 180, while the sweeps used here start beyond 180. For a sweep of 205 to
  // 300, a point straight below the centre gives -90, which becomes 270 and falls inside.
  if (a < a0) a += 360.0f;
  // Distance from the middle radius less half the thickness: radii 0.44 and 0.58 give -0.07 at
  // radius 0.51 and 0 at either rim.
  const float radial = std::abs(glm::length(d) - 0.5f * (r0 + r1)) - 0.5f * (r1 - r0);
  if (a >= a0 && a <= a1) return radial;
  // Outside the sweep: the round ends.
  const float mid = 0.5f * (r0 + r1), half = 0.5f * (r1 - r0);
  const Vec2 e0 = c + mid * Vec2(std::cos(a0 * kDeg2Rad), std::sin(a0 * kDeg2Rad));
  const Vec2 e1 = c + mid * Vec2(std::cos(a1 * kDeg2Rad), std::sin(a1 * kDeg2Rad));
  // The end circles are as wide as the band, so the distance does not jump where the sweep stops.
  return std::min(Circle(p, e0, half), Circle(p, e1, half));
}

struct Layer {
  Shape shape;
  Color color;
};

// Later layers cover earlier ones, so the order of a recipe's list is part of the drawing. Every
// shape is called for every pixel, 16384 times each at the default size.
Image Paint(const std::string& name, const std::vector<Layer>& layers, int size = 128) {
  Image img;
  img.name = name;
  img.width = img.height = size;
  img.format = PixelFormat::RGBA8;
  img.pixels.assign(size_t(size) * size_t(size) * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Samples the pixel centre and flips y, because row 0 is the top of the image: at size 128
      // the first pixel lies at about (-0.496, 0.496).
      const Vec2 p((float(x) + 0.5f) / float(size) - 0.5f, 0.5f - (float(y) + 0.5f) / float(size));
      Vec4 out(0.0f);  // premultiplied
      for (const Layer& l : layers) {
        // Multiplying by the size turns icon units into pixels, giving an edge ramp one pixel
        // wide: cover is 0.5 on the outline, 1 from half a pixel inside and 0 from half a pixel
        // outside.
        const float cover = Clamp(0.5f - l.shape(p) * float(size), 0.0f, 1.0f) * l.color.a;
        out = Vec4(Vec3(l.color) * cover, cover) + out * (1.0f - cover);
      }
      uint8_t* px = &img.pixels[(size_t(y) * size_t(size) + size_t(x)) * 4];
      const float a = out.a;
      // Stored colour is not premultiplied, so alpha is divided out again; a white edge pixel with
      // cover 0.5 is saved as 255 with alpha 128. Untouched pixels have alpha 0 and must skip the
      // division.
      for (int i = 0; i < 3; ++i) px[i] = uint8_t(std::lround(Clamp(a > 0.0f ? out[i] / a : 0.0f, 0.0f, 1.0f) * 255.0f));
      px[3] = uint8_t(std::lround(Clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  return img;
}

const Color kGunMetal{0.16f, 0.17f, 0.19f, 1.0f};
// Shared by both guns and the grenade, so a change here recolours three icons.
const Color kGunEdge{0.36f, 0.38f, 0.42f, 1.0f};
const Color kWood{0.55f, 0.33f, 0.16f, 1.0f};

std::vector<Layer> Rifle() {
  return {
      {[](Vec2 p) { return Box(p, {0.08f, 0.06f}, {0.30f, 0.055f}, 0, 0.01f); }, kGunMetal},          // receiver
      {[](Vec2 p) { return Box(p, {-0.33f, 0.075f}, {0.13f, 0.012f}); }, kGunMetal},                 // barrel
      {[](Vec2 p) { return Box(p, {-0.20f, 0.075f}, {0.08f, 0.03f}, 0, 0.01f); }, kWood},            // handguard
      {[](Vec2 p) { return Box(p, {0.00f, -0.08f}, {0.045f, 0.12f}, -18.0f, 0.01f); }, kGunMetal},   // magazine
      {[](Vec2 p) { return Box(p, {0.20f, -0.05f}, {0.03f, 0.08f}, 15.0f, 0.01f); }, kWood},         // grip
      {[](Vec2 p) { return Box(p, {0.38f, 0.03f}, {0.08f, 0.06f}, 8.0f, 0.015f); }, kWood},          // stock
      {[](Vec2 p) { return Box(p, {0.05f, 0.13f}, {0.10f, 0.018f}); }, kGunEdge},                    // rail
  };
}

std::vector<Layer> Smg() {
  return {
      {[](Vec2 p) { return Box(p, {0.02f, 0.05f}, {0.24f, 0.06f}, 0, 0.02f); }, kGunMetal},
      {[](Vec2 p) { return Box(p, {-0.30f, 0.065f}, {0.09f, 0.014f}); }, kGunMetal},
      {[](Vec2 p) { return Box(p, {-0.07f, -0.12f}, {0.03f, 0.12f}, -8.0f, 0.01f); }, kGunMetal},  // straight-ish magazine
      {[](Vec2 p) { return Box(p, {0.12f, -0.07f}, {0.03f, 0.08f}, 12.0f, 0.01f); }, kGunEdge},
      {[](Vec2 p) { return Box(p, {0.33f, 0.05f}, {0.08f, 0.025f}); }, kGunEdge},               // folding stock
      {[](Vec2 p) { return Box(p, {0.40f, 0.0f}, {0.015f, 0.06f}); }, kGunEdge},
      {[](Vec2 p) { return Box(p, {-0.14f, 0.05f}, {0.05f, 0.045f}, 0, 0.015f); }, Color{0.25f, 0.26f, 0.29f, 1.0f}},
  };
}

// The last layer takes the absolute distance to a circle of radius 0.06 less 0.012, which leaves
// only a thin outline between radii 0.048 and 0.072.
std::vector<Layer> Grenade() {
  return {
      {[](Vec2 p) { return Ellipse(p, {0.0f, -0.06f}, {0.25f, 0.31f}); }, Color{0.28f, 0.36f, 0.2f, 1.0f}},
      {[](Vec2 p) { return Box(p, {0.0f, -0.06f}, {0.26f, 0.012f}); }, Color{0.2f, 0.26f, 0.14f, 1.0f}},
      {[](Vec2 p) { return Box(p, {0.0f, 0.06f}, {0.26f, 0.012f}); }, Color{0.2f, 0.26f, 0.14f, 1.0f}},
      {[](Vec2 p) { return Box(p, {0.0f, -0.18f}, {0.26f, 0.012f}); }, Color{0.2f, 0.26f, 0.14f, 1.0f}},
      {[](Vec2 p) { return Box(p, {0.0f, 0.29f}, {0.08f, 0.06f}, 0, 0.01f); }, kGunEdge},           // fuse
      {[](Vec2 p) { return Box(p, {0.13f, 0.18f}, {0.025f, 0.14f}, -25.0f, 0.01f); }, kGunEdge},    // lever
      {[](Vec2 p) { return std::abs(Circle(p, {-0.13f, 0.33f}, 0.06f)) - 0.012f; }, Color{0.8f, 0.72f, 0.3f, 1.0f}},  // ring
  };
}

// The shaded arc comes first so that the yellow ones overlap it.
std::vector<Layer> Bunch() {
  const Color yellow{0.98f, 0.84f, 0.2f, 1.0f};
  const Color shade{0.86f, 0.68f, 0.12f, 1.0f};
  return {
      {[](Vec2 p) { return Arc(p, {0.05f, 0.42f}, 0.44f, 0.58f, 205.0f, 300.0f); }, shade},
      {[](Vec2 p) { return Arc(p, {0.0f, 0.36f}, 0.42f, 0.56f, 210.0f, 305.0f); }, yellow},
      {[](Vec2 p) { return Arc(p, {-0.05f, 0.30f}, 0.40f, 0.54f, 215.0f, 310.0f); }, yellow},
      {[](Vec2 p) { return Box(p, {0.24f, 0.06f}, {0.04f, 0.06f}, 30.0f, 0.01f); }, Color{0.42f, 0.3f, 0.12f, 1.0f}},  // stem
  };
}

// The top bun is an ellipse intersected with the half-plane above y = 0.03: max keeps only points
// inside both, which gives the flat underside. The three small ellipses must follow it or it would
// hide them.
std::vector<Layer> Burger() {
  return {
      {[](Vec2 p) { return Box(p, {0.0f, -0.2f}, {0.34f, 0.06f}, 0, 0.05f); }, Color{0.85f, 0.56f, 0.25f, 1.0f}},   // bottom bun
      {[](Vec2 p) { return Box(p, {0.0f, -0.1f}, {0.37f, 0.05f}, 0, 0.04f); }, Color{0.4f, 0.22f, 0.12f, 1.0f}},    // patty
      {[](Vec2 p) { return Box(p, {0.0f, -0.04f}, {0.38f, 0.022f}, 0, 0.01f); }, Color{0.98f, 0.78f, 0.1f, 1.0f}},  // cheese
      {[](Vec2 p) { return Box(p, {0.0f, 0.0f}, {0.39f, 0.02f}, 0, 0.015f); }, Color{0.35f, 0.72f, 0.25f, 1.0f}},   // lettuce
      {[](Vec2 p) { return std::max(Ellipse(p, {0.0f, 0.04f}, {0.36f, 0.26f}), 0.03f - p.y); }, Color{0.9f, 0.6f, 0.27f, 1.0f}},  // top bun
      {[](Vec2 p) { return Ellipse(p, {-0.12f, 0.18f}, {0.025f, 0.012f}); }, Color{1, 0.95f, 0.8f, 1}},
      {[](Vec2 p) { return Ellipse(p, {0.08f, 0.21f}, {0.025f, 0.012f}); }, Color{1, 0.95f, 0.8f, 1}},
      {[](Vec2 p) { return Ellipse(p, {0.18f, 0.13f}, {0.025f, 0.012f}); }, Color{1, 0.95f, 0.8f, 1}},
  };
}

// Each icon's name is known from program start; its pixels are drawn the first time a screen shows it.
void RegisterAll() {
  // Constant-initialised, so the guard already works if SpriteOf is called during another file's
  // static initialisation.
  static bool done = false;
  if (done) return;
  done = true;
  using Recipe = std::vector<Layer> (*)();
  const std::pair<const char*, Recipe> icons[] = {
      {"Items/AK12", &Rifle}, {"Items/MP5", &Smg}, {"Items/F1", &Grenade}, {"Items/Bananas", &Bunch}, {"Items/Hamburger", &Burger},
  };
  ImageRegistry& reg = ImageRegistry::Instance();
  for (const auto& [name, recipe] : icons) {
    // An image already registered under the name is kept, and the drawn icon is skipped.
    if (reg.FindByName(name)) continue;
    // The closure outlives this function's local table, so it holds its own copies of the name and
    // the recipe pointer.
    reg.AddOnFirstUse(name, [name = std::string(name), draw = recipe](Image& out) { out = Paint(name, draw()); });
  }
}

// Registered (not drawn) when the program starts, so the sprite names resolve from the first frame.
[[maybe_unused]] const bool kRegistered = (RegisterAll(), true);

}  // namespace

namespace ItemIcons {
// The prefab is not checked against the table: "F1" gives "Items/F1", and an unlisted prefab still
// gets a name, though no icon is registered for it here.
std::string SpriteOf(const std::string& prefab) {
  RegisterAll();
  return "Items/" + prefab;
}
}  // namespace ItemIcons
