#pragma once
/// The sprite pass of a frame (internal to engine/render): every shown SpriteRenderer's sprites are
/// gathered, culled, faded near the eye, sorted back to front and drawn as one batch of quads with
/// premultiplied blending (alpha sprites cover, additive ones add, hiding their `cover` share), depth tested, depth not
/// written. Needs a current GL context.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

class GlState;
class World;
struct RenderStats;

/// What the pass needs of the frame's camera and fog.
struct SpriteView {
  Mat4 viewProj{1.0f};
  Vec3 eye{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
  Vec3 fogColor{0.7f};                   // sRGB
  float fogStart = 0.0f, fogEnd = 0.0f;  // metres; end <= start: no fog
};

class SpritePass {
 public:
  void Init();
  void Release();
  /// Draws the sprites of `world` seen in `view`; adds its draw call, triangles and sprites to `stats`.
  void Draw(World& world, const SpriteView& view, GlState& state, RenderStats& stats);

 private:
  struct Vertex {
    Vec3 position;
    Vec4 corner;  // quad corner -1..1 (turns with the sprite), then the same corner on screen axes
    Vec4 color;   // sRGB, shown alpha
    Vec4 params;  // seed, softness, noise, additive
    Vec2 shade;   // share of the background hidden, light from above
  };
  struct Item {
    float depth;
    uint32_t renderer, sprite;
    float alpha;
  };
  unsigned mProgram = 0, mVao = 0, mVbo = 0, mIbo = 0;
  int mViewProj = -1, mCameraPos = -1, mFog = -1, mFogColor = -1;
  size_t mIndexQuads = 0;  // quads the index buffer holds
  std::vector<Item> mItems;
  std::vector<Vertex> mVertices;
};

}  // namespace cc
