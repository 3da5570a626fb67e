#include "engine/navigation/NavMeshSource.h"

#include <utility>

#include "engine/core/Registration.h"

namespace cc {

CC_REGISTER_COMPONENT(NavMeshSource, cc::Component) {
  t.Field("shape", &NavMeshSource::shape);
  t.Field("center", &NavMeshSource::center);
  t.Field("size", &NavMeshSource::size);
  t.Field("area", &NavMeshSource::area);
  t.Field("vertices", &NavMeshSource::vertices);
  t.Field("indices", &NavMeshSource::indices);
}

void NavMeshSource::SetTriangles(std::vector<Vec3> localVertices, std::vector<int> triangleIndices) {
  shape = "Mesh";
  vertices = std::move(localVertices);
  indices = std::move(triangleIndices);
}

bool NavMeshSource::AppendWorldTriangles(std::vector<float>& outVertices, std::vector<int>& outIndices,
                                         std::string& error) const {
  const Mat4 m = GetTransform().LocalToWorld();
  const int base = int(outVertices.size() / 3);
  // A mirroring transform flips the winding; flip it back so top faces stay walkable.
  const bool mirrored = glm::determinant(glm::mat3(m)) < 0.0f;
  auto pushTri = [&](int a, int b, int c) {
    if (mirrored) std::swap(b, c);
    outIndices.insert(outIndices.end(), {base + a, base + b, base + c});
  };
  auto push = [&](const Vec3& local) {
    const Vec4 w = m * Vec4(local, 1.0f);
    outVertices.insert(outVertices.end(), {w.x, w.y, w.z});
  };
  if (shape == "Box") {
    const Vec3 h = glm::abs(size) * 0.5f;
    for (int i = 0; i < 8; ++i)
      push(center + Vec3((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z));
    // Faces wound so that their normals point outwards in Recast's counter-clockwise convention
    // (seen from outside, +Y up): the top face must face up to count as walkable.
    static const int kFaces[12][3] = {
        {2, 6, 7}, {2, 7, 3},  // top (+Y)
        {0, 1, 5}, {0, 5, 4},  // bottom (-Y)
        {0, 4, 6}, {0, 6, 2},  // -X
        {1, 3, 7}, {1, 7, 5},  // +X
        {0, 2, 3}, {0, 3, 1},  // -Z
        {4, 5, 7}, {4, 7, 6},  // +Z
    };
    for (const auto& f : kFaces) pushTri(f[0], f[1], f[2]);
    return true;
  }
  if (shape == "Mesh") {
    if (indices.size() % 3 != 0) {
      error = "mesh index count is not a multiple of 3";
      return false;
    }
    for (int i : indices) {
      if (i < 0 || size_t(i) >= vertices.size()) {
        error = "mesh index " + std::to_string(i) + " is out of range";
        return false;
      }
    }
    for (const Vec3& v : vertices) push(v);
    for (size_t i = 0; i < indices.size(); i += 3) pushTri(indices[i], indices[i + 1], indices[i + 2]);
    return true;
  }
  error = "unknown shape '" + shape + "' (use Box or Mesh)";
  return false;
}

}  // namespace cc
