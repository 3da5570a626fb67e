#pragma once
/// Marks a scene object as input of the navmesh: a box or a triangle mesh in the object's local
/// space, walkable as an area ("Walkable", "Road") or an obstacle that carves a hole ("NotWalkable").
/// Sources are read when the navmesh is built; moving one afterwards changes nothing until the next
/// build.
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace cc {

class NavMeshSource : public Component {
 public:
  std::string shape = "Box";         ///< "Box" or "Mesh".
  Vec3 center{0.0f};                 ///< Box centre in local space, metres.
  Vec3 size{1.0f};                   ///< Box size in local space, metres, each >= 0.
  std::string area = "Walkable";     ///< "Walkable", "Road" or "NotWalkable" (obstacle).
  std::vector<Vec3> vertices;        ///< Mesh vertices in local space (shape "Mesh").
  std::vector<int> indices;          ///< Mesh triangles, three indices into `vertices` each.

  /// Makes this a mesh source with the given local-space triangles (three indices per triangle).
  /// A triangle faces up, and can be walked on, when its corners run clockwise seen from above
  /// (+Y), as in (0,0,0), (0,0,1), (1,0,1); a mirroring transform is accounted for.
  void SetTriangles(std::vector<Vec3> localVertices, std::vector<int> triangleIndices);

  /// Appends this source's triangles in world space to `outVertices` / `outIndices` (indices are
  /// offset by the vertices already present). Returns false, with a message in `error`, when the
  /// shape is unknown or the mesh indices are out of range.
  bool AppendWorldTriangles(std::vector<float>& outVertices, std::vector<int>& outIndices, std::string& error) const;
};

}  // namespace cc
