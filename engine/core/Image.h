#pragma once
/// CPU-side images shared between the producers (glyph atlas, procedural sprites) and the renderer,
/// which uploads an image again whenever its version changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cc {

enum class PixelFormat { R8, RGBA8 };

struct Image {
  std::string name;            ///< For messages and sprite lookup by name.
  int width = 0;               ///< Pixels, >= 0.
  int height = 0;              ///< Pixels, >= 0.
  PixelFormat format = PixelFormat::RGBA8;
  std::vector<uint8_t> pixels; ///< Row-major from the top row; 1 or 4 bytes per pixel.
  uint64_t version = 1;        ///< Bump after changing pixels or size.
  bool linearFilter = true;    ///< Bilinear sampling (false: nearest).
};

/// Images by id; id 0 means "no image" (a plain white texture). Owned by the registry for the whole
/// process; ids are never reused.
class ImageRegistry {
 public:
  static ImageRegistry& Instance();
  /// Adds an image and returns its id (> 0).
  uint32_t Add(Image image);
  /// Adds an image whose pixels are made by `draw` the first time Get returns it, so images that a
  /// run never shows cost nothing (procedural sprites registered before main). The name is known at
  /// once; `draw` fills the rest. Returns its id (> 0).
  uint32_t AddOnFirstUse(std::string name, std::function<void(Image&)> draw);
  /// The image with that id (made now if it was added for first use), or null. The pointer stays
  /// valid for the process.
  Image* Get(uint32_t id);
  /// The id of the first image with that name, or 0.
  uint32_t FindByName(const std::string& name) const;
  /// Number of ids handed out so far (ids are 1..Count()).
  uint32_t Count() const { return uint32_t(mImages.size()); }

 private:
  std::vector<std::unique_ptr<Image>> mImages;
  std::vector<std::function<void(Image&)>> mPending;  // by id - 1; empty once made
};

}  // namespace cc
