#pragma once
/// CPU geometry of the built-in primitives, built once and uploaded by the renderer.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshRenderer.h"

namespace cc {

struct MeshVertex {
  Vec3 position;  ///< Local metres, within the primitive's natural box (see Primitive).
  Vec3 normal;    ///< Unit outward normal.
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  ///< Triangles, counter-clockwise on screen when seen from outside.
};

/// The mesh of a primitive, centred on the origin.
MeshData BuildPrimitiveMesh(Primitive primitive);

}  // namespace cc
