/*
 * Keeps an unordered list of live renderers and builds the matrix that places a primitive's mesh
 * in the world. Each renderer stores its own list index so that removal needs no search, and
 * ShapeMatrix recomputes only after the transform version, size, offset or primitive changes.
 */
#include "engine/render/MeshRenderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Registration.h"

namespace cc {

CC_REGISTER_COMPONENT(MeshRenderer, cc::Component) {
  t.Field("primitive", &MeshRenderer::primitive);
  t.Field("color", &MeshRenderer::color);
  t.Field("size", &MeshRenderer::size);
  t.Field("offset", &MeshRenderer::offset);
  t.Field("castShadows", &MeshRenderer::castShadows);
  t.Field("receiveShadows", &MeshRenderer::receiveShadows);
  t.Field("emissive", &MeshRenderer::emissive);
}

namespace {
std::vector<MeshRenderer*>& RendererList() {
  static std::vector<MeshRenderer*> list;
  return list;
}
}  // namespace

const std::vector<MeshRenderer*>& MeshRenderer::All() { return RendererList(); }

MeshRenderer::MeshRenderer() {
  auto& list = RendererList();
  mListIndex = list.size();
  list.push_back(this);
}

MeshRenderer::~MeshRenderer() {
  // Swap-remove keeps unloading a city of thousands linear.
  auto& list = RendererList();
  // When this renderer is itself the last entry, the two writes change nothing and pop_back
  // removes it.
  MeshRenderer* last = list.back();
  list[mListIndex] = last;
  last->mListIndex = mListIndex;
  list.pop_back();
}

Vec3 MeshRenderer::NaturalSize(Primitive p) {
  switch (p) {
    case Primitive::Capsule: return {1.0f, 2.0f, 1.0f};
    case Primitive::Plane: return {1.0f, 0.0f, 1.0f};
    case Primitive::Quad: return {1.0f, 1.0f, 0.0f};
    default: return {1.0f, 1.0f, 1.0f};
  }
}

const Mat4& MeshRenderer::ShapeMatrix() {
  const uint64_t v = GetTransform().WorldVersion();
  // The cached size starts at zero, so the default size of 1 forces a build on the first call.
  if (v != mCachedVersion || size != mCachedSize || offset != mCachedOffset || primitive != mCachedPrimitive) {
    const Vec3 natural = NaturalSize(primitive);
    // Flat shapes keep a unit thickness so their normals stay well defined.
    const Vec3 scale(natural.x > 0 ? size.x / natural.x : 1.0f, natural.y > 0 ? size.y / natural.y : 1.0f,
                     natural.z > 0 ? size.z / natural.z : 1.0f);
    // Scaling applies to the mesh first, then the offset: a Capsule with size.y 1.8 is scaled by
    // 1.8 / 2 = 0.9.
    mMatrix = glm::scale(glm::translate(GetTransform().LocalToWorld(), offset), scale);
    mCachedVersion = v;
    mCachedSize = size;
    mCachedOffset = offset;
    mCachedPrimitive = primitive;
  }
  return mMatrix;
}

}  // namespace cc
