#include "PanelSprites.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "engine/core/Image.h"

namespace PanelSprites {
namespace {

// Signed distance (pixels) from p to a rounded box centred at the origin.
float RoundedBox(float px, float py, float halfW, float halfH, float radius) {
  const float qx = std::abs(px) - (halfW - radius);
  const float qy = std::abs(py) - (halfH - radius);
  const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

void Draw(cc::Image& img, float aspect, float radiusFraction, int height) {
  img.height = height;
  img.width = std::max(1, int(std::lround(float(height) * aspect)));
  img.format = cc::PixelFormat::RGBA8;
  img.pixels.assign(size_t(img.width) * size_t(img.height) * 4, 255);
  // One transparent pixel all round keeps the edge clean under bilinear sampling.
  const float halfW = float(img.width) * 0.5f - 1.0f, halfH = float(img.height) * 0.5f - 1.0f;
  const float radius = std::min(halfW, halfH) * 2.0f * radiusFraction;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const float d = RoundedBox(float(x) + 0.5f - float(img.width) * 0.5f, float(y) + 0.5f - float(img.height) * 0.5f,
                                 halfW, halfH, radius);
      const float alpha = std::clamp(0.5f - d, 0.0f, 1.0f);
      img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 4 + 3] = uint8_t(std::lround(alpha * 255.0f));
    }
  }
  ++img.version;
}

const bool kRegistered = [] {
  for (std::string_view a : kAspects) {
    float aspect = 1.0f;
    std::from_chars(a.data(), a.data() + a.size(), aspect);
    // Only the names are known before main; the pixels are drawn when a screen first shows one.
    cc::ImageRegistry::Instance().AddOnFirstUse("Round/" + std::string(a), [aspect](cc::Image& img) {
      Draw(img, aspect, kButtonRadius, kButtonHeight);
    });
    cc::ImageRegistry::Instance().AddOnFirstUse("Panel/" + std::string(a), [aspect](cc::Image& img) {
      Draw(img, aspect, kPanelRadius, kPanelHeight);
    });
  }
  return true;
}();

}  // namespace

bool Registered() { return kRegistered; }

}  // namespace PanelSprites
