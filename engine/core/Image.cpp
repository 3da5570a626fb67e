/*
 * Stores images at index id - 1, beside a parallel vector of drawing functions for images not made
 * yet; Get runs such a function on the first request and then drops it.
 */
#include "engine/core/Image.h"

namespace cc {

ImageRegistry& ImageRegistry::Instance() {
  static ImageRegistry registry;
  return registry;
}

uint32_t ImageRegistry::Add(Image image) {
  mImages.push_back(std::make_unique<Image>(std::move(image)));
  mPending.emplace_back();
  return uint32_t(mImages.size());
}

uint32_t ImageRegistry::AddOnFirstUse(std::string name, std::function<void(Image&)> draw) {
  Image header;
  header.name = std::move(name);
  const uint32_t id = Add(std::move(header));
  mPending[id - 1] = std::move(draw);
  return id;
}

Image* ImageRegistry::Get(uint32_t id) {
  if (id == 0 || id > mImages.size()) return nullptr;
  Image* image = mImages[id - 1].get();
  if (auto& draw = mPending[id - 1]) {
    // Emptied before drawing, so a nested Get of this id returns the unfinished image instead of
    // drawing again.
    const auto make = std::move(draw);
    draw = nullptr;
    make(*image);
  }
  return image;
}

uint32_t ImageRegistry::FindByName(const std::string& name) const {
  for (size_t i = 0; i < mImages.size(); ++i) {
    if (mImages[i]->name == name) return uint32_t(i + 1);
  }
  return 0;
}

}  // namespace cc
