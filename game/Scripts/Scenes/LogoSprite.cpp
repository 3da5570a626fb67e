#include "LogoSprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "engine/core/Image.h"
#include "engine/core/Math.h"

namespace LogoSprite {
namespace {

using cc::Vec2;

// Signed distances in logo units: the image spans [-0.5, 0.5] on both axes, y up; negative inside.
float Circle(Vec2 p, Vec2 c, float r) { return glm::length(p - c) - r; }
float Box(Vec2 p, Vec2 c, Vec2 half) {
  const Vec2 q = glm::abs(p - c) - half;
  return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f);
}

struct Rgb {
  float r, g, b;
};

// Towers of the skyline: centre x, half width, top y.
constexpr std::array<std::array<float, 3>, 9> kTowers{{
    {-0.30f, 0.045f, -0.02f}, {-0.22f, 0.035f, 0.10f}, {-0.14f, 0.05f, 0.02f}, {-0.05f, 0.04f, 0.20f},
    {0.03f, 0.045f, 0.08f},   {0.11f, 0.035f, 0.26f},  {0.19f, 0.05f, 0.04f},  {0.27f, 0.04f, 0.13f},
    {0.34f, 0.04f, -0.04f},
}};

void Draw(cc::Image& img) {
  img.width = img.height = kSize;
  img.format = cc::PixelFormat::RGBA8;
  img.pixels.assign(size_t(kSize) * size_t(kSize) * 4, 0);
  const float px = 1.0f / float(kSize);
  const Rgb orange{0.93f, 0.42f, 0.16f}, night{0.07f, 0.09f, 0.15f}, tower{0.80f, 0.84f, 0.93f},
      window{1.0f, 0.82f, 0.45f}, moon{0.96f, 0.93f, 0.80f}, red{0.78f, 0.16f, 0.16f}, white{0.97f, 0.97f, 0.97f};
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const Vec2 p((float(x) + 0.5f) * px - 0.5f, 0.5f - (float(y) + 0.5f) * px);
      float r = 0, g = 0, b = 0, a = 0;
      // Paints a layer of colour c over what is there where the distance d is negative (r, g, b
      // premultiplied by a).
      auto paint = [&](float d, Rgb c) {
        const float k = std::clamp(0.5f - d / px, 0.0f, 1.0f);
        r = r * (1 - k) + c.r * k;
        g = g * (1 - k) + c.g * k;
        b = b * (1 - k) + c.b * k;
        a = a * (1 - k) + k;
      };
      const float disc = Circle(p, {0, 0}, 0.41f);
      paint(Circle(p, {0, 0}, 0.48f), orange);
      paint(disc, night);
      paint(std::max(Circle(p, {0.2f, 0.22f}, 0.07f), -Circle(p, {0.235f, 0.245f}, 0.06f)), moon);  // a crescent
      float towers = 1e9f;
      for (const auto& t : kTowers) towers = std::min(towers, Box(p, {t[0], (t[2] - 0.45f) * 0.5f}, {t[1], (t[2] + 0.45f) * 0.5f}));
      paint(std::max(towers, disc), tower);
      // Lit windows: a grid inside the towers.
      const float wx = std::fmod(p.x + 1.0f, 0.03f) - 0.015f, wy = std::fmod(p.y + 1.0f, 0.045f) - 0.0225f;
      const float windows = std::max(Box({wx, wy}, {0, 0}, {0.006f, 0.009f}), towers + 0.012f);
      if (p.y > -0.1f) paint(std::max(windows, disc), window);
      // The closed barrier across the road: two posts and a striped bar.
      const float bar = Box(p, {0, -0.2f}, {0.36f, 0.035f});
      paint(std::max(std::min({bar, Box(p, {-0.3f, -0.27f}, {0.02f, 0.08f}), Box(p, {0.3f, -0.27f}, {0.02f, 0.08f})}), disc),
            white);
      const bool redStripe = std::fmod(p.x - p.y + 2.0f, 0.12f) < 0.06f;
      if (redStripe) paint(std::max(bar + 0.008f, disc), red);
      // The road below.
      paint(std::max(Box(p, {0, -0.38f}, {0.5f, 0.08f}), disc), night);
      paint(std::max(Box(p, {0, -0.37f}, {0.05f, 0.008f}), disc), orange);
      // The layers were mixed premultiplied; the image keeps straight colour.
      if (a > 0.0f) {
        r /= a;
        g /= a;
        b /= a;
      }
      const size_t i = (size_t(y) * size_t(kSize) + size_t(x)) * 4;
      img.pixels[i + 0] = uint8_t(std::lround(std::clamp(r, 0.0f, 1.0f) * 255.0f));
      img.pixels[i + 1] = uint8_t(std::lround(std::clamp(g, 0.0f, 1.0f) * 255.0f));
      img.pixels[i + 2] = uint8_t(std::lround(std::clamp(b, 0.0f, 1.0f) * 255.0f));
      img.pixels[i + 3] = uint8_t(std::lround(std::clamp(a, 0.0f, 1.0f) * 255.0f));
    }
  }
  ++img.version;
}

// Only the name is known before main; the pixels are drawn when a screen first shows the logo.
const bool kRegistered = [] {
  cc::ImageRegistry::Instance().AddOnFirstUse(std::string(kName), &Draw);
  return true;
}();

}  // namespace

bool Registered() { return kRegistered; }

}  // namespace LogoSprite
