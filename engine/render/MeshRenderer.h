#pragma once
/// Draws one procedural primitive (box, cylinder, ...) at its object's pose. Thousands of them are
/// batched per primitive by the RenderSystem, so a city of boxes costs one draw call per shape.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {

/// The built-in shapes. Each fills a 1x1x1 box centred on the origin (Plane: a 1x1 square in XZ
/// facing +Y; Quad: a 1x1 square in XY facing -Z), except Capsule, which fills 1x2x1 so that a
/// person-sized `size` keeps its caps round.
enum class Primitive { Box, Cylinder, Sphere, Capsule, Cone, Plane, Quad };
inline constexpr int kPrimitiveCount = 7;

class MeshRenderer : public Component {
 public:
  Primitive primitive = Primitive::Box;     ///< Shape to draw.
  Color color{0.8f, 0.8f, 0.8f, 1.0f};      ///< Surface colour (sRGB, 0..1); alpha is ignored.
  Vec3 size{1.0f, 1.0f, 1.0f};              ///< Extents of the shape in local metres (before the object's scale).
  Vec3 offset{0.0f, 0.0f, 0.0f};            ///< Centre of the shape in the object's local space, metres.
  bool castShadows = true;                  ///< Draws into the sun's shadow map.
  bool receiveShadows = true;               ///< Darkened where the sun is blocked.
  float emissive = 0.0f;                    ///< 0 = lit by the sun and sky, 1 = shows its colour unlit (lamps, screens).

  MeshRenderer();
  ~MeshRenderer() override;

  /// Local-to-world matrix of the shape (object pose, then offset and size). Cached until the
  /// object or these fields change.
  const Mat4& ShapeMatrix();

  /// Every live renderer of every world, shown or not, in no particular order (engine use: the
  /// list changes as renderers are created and destroyed, so do not keep it across frames).
  static const std::vector<MeshRenderer*>& All();

  /// The natural bounding-box extents of a primitive's mesh (1,1,1; Capsule 1,2,1; Plane/Quad flat).
  static Vec3 NaturalSize(Primitive p);

 private:
  size_t mListIndex = 0;
  uint64_t mCachedVersion = 0;
  Vec3 mCachedSize{0.0f};
  Vec3 mCachedOffset{0.0f};
  Primitive mCachedPrimitive = Primitive::Box;
  Mat4 mMatrix{1.0f};
};

}  // namespace cc
