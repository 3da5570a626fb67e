#pragma once
/// Camera-facing soft sprites (fire, smoke, dust): a list of round billboards the owner rewrites as
/// it likes, drawn after the solid shapes with blending, depth tested but not written, back to front.
/// The renderer draws every sprite of the frame in one call; the soft edge and the lumpy outline
/// are drawn by its shader, so no image is needed.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {

/// How a sprite mixes with what is behind it.
enum class SpriteBlend {
  Alpha,     ///< Covers the scene by its alpha (smoke, dust).
  Additive,  ///< Adds its colour times its alpha, never darkens (fire, flashes, sparks).
};

/// One billboard, in world space.
struct Sprite {
  Vec3 position{0.0f};                  ///< Centre, world metres.
  float size = 1.0f;                    ///< Width and height, metres.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};  ///< sRGB; alpha is the opacity (additive: the strength).
  float rotation = 0.0f;                ///< Turn in the view plane, radians (so repeated puffs differ).
  float seed = 0.0f;                    ///< Picks the outline's noise pattern.
};

class SpriteRenderer : public Component {
 public:
  SpriteBlend blend = SpriteBlend::Alpha;
  float softness = 0.6f;  ///< Share of the radius over which the edge fades out (0 hard disc, 1 all soft).
  float noise = 0.3f;     ///< How much the noise breaks up the outline and the inside (0 a clean disc).
  /// Near-camera fade in sprite radii: a sprite is invisible while the eye is within one radius of
  /// its centre and fully shown from `nearFade` radii on, so a camera inside a cloud of puffs never
  /// looks through a screen-filling one. 0 turns the fade off.
  float nearFade = 2.5f;
  /// Additive sprites only: the share of what is behind them they hide, 0 (pure light, which
  /// turns white over a bright sky) to 1 (as opaque as their alpha), so fire keeps its colour.
  float cover = 0.0f;
  /// True: the sprites face the camera; false: they lie flat, facing up (marks on the ground).
  bool faceCamera = true;
  std::vector<Sprite> sprites;  ///< What to draw this frame; the owner rewrites it.

  SpriteRenderer();
  ~SpriteRenderer() override;

  /// The opacity the renderer uses for `s` seen from `eye`: its alpha times the near fade, 0..1.
  float ShownAlpha(const Sprite& s, const Vec3& eye) const;

  /// The near-camera fade factor, 0..1, for an eye `distance` metres from a sprite of `radius`.
  static float NearFade(float distance, float radius, float fadeRadii);

  /// Every live sprite renderer of every world, in no particular order (engine use; do not keep).
  static const std::vector<SpriteRenderer*>& All();
};

}  // namespace cc
