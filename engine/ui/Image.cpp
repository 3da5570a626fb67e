/*
 * Keeps the sprite's id beside the name it was looked up for, so a changed name is resolved on the
 * next use.
 */
#include "engine/ui/Image.h"

#include "engine/core/Registration.h"
#include "engine/ui/Sprites.h"

namespace cc::ui {

uint32_t Image::SpriteImage() const {
  if (sprite != mResolvedName) {
    mResolvedName = sprite;
    mResolvedId = SpriteId(sprite);
  }
  return mResolvedId;
}

CC_REGISTER_COMPONENT(Image, cc::Component) {
  t.Field("color", &Image::color);
  t.Field("sprite", &Image::sprite);
  t.Field("raycastTarget", &Image::raycastTarget);
  t.Field("preserveAspect", &Image::preserveAspect);
}

}  // namespace cc::ui
