#pragma once
/// A UI image: a sprite (or plain colour) filling the element's rect, tinted by `color`.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc::ui {

class Image : public Component {
 public:
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< Tint (RGBA 0..1); alpha 0 draws nothing but still takes pointers.
  std::string sprite;                   ///< Sprite name (see Sprites.h); empty: plain colour.
  bool raycastTarget = true;            ///< Takes pointer presses (and blocks what lies behind).
  bool preserveAspect = false;          ///< Fits the sprite inside the rect keeping its aspect ratio.

  /// ImageRegistry id of the sprite (0 for plain colour); resolved once per sprite name.
  uint32_t SpriteImage() const;
  /// Sets the sprite by name.
  void SetSprite(const std::string& name) { sprite = name; }

 private:
  mutable std::string mResolvedName;
  mutable uint32_t mResolvedId = 0;
};

}  // namespace cc::ui
