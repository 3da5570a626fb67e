#pragma once
/// The 2D geometry of one frame's UI: the UI system owns and fills one and hands it to the renderer
/// (RenderSystem::SetUiDrawList), which draws it on top of the 3D view. Coordinates are window
/// pixels with the origin at the bottom-left.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace cc {

struct UiVertex {
  Vec2 position;  ///< Window pixels, origin bottom-left.
  Vec2 uv;        ///< Texture coordinates, (0,0) top-left of the image.
  Color color;    ///< Multiplies the texture (an R8 image is used as alpha).
};

struct UiDrawCommand {
  uint32_t image = 0;       ///< ImageRegistry id; 0 draws plain colour.
  uint32_t firstIndex = 0;  ///< Into UiDrawList::indices.
  uint32_t indexCount = 0;
  Vec4 clip{0, 0, 0, 0};    ///< Scissor rect (x, y, width, height) in pixels; zero size = no clip.
};

class UiDrawList {
 public:
  void Clear() {
    vertices.clear();
    indices.clear();
    commands.clear();
  }
  /// Appends a quad (corners in pixels, uv rect given as min/max), merging with the previous command
  /// when the image and clip are the same.
  void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& color, uint32_t image = 0,
               Vec4 clip = Vec4(0)) {
    if (commands.empty() || commands.back().image != image || commands.back().clip != clip) {
      commands.push_back({image, uint32_t(indices.size()), 0, clip});
    }
    const uint32_t base = uint32_t(vertices.size());
    vertices.push_back({{min.x, min.y}, {uvMin.x, uvMax.y}, color});
    vertices.push_back({{max.x, min.y}, {uvMax.x, uvMax.y}, color});
    vertices.push_back({{max.x, max.y}, {uvMax.x, uvMin.y}, color});
    vertices.push_back({{min.x, max.y}, {uvMin.x, uvMin.y}, color});
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
    commands.back().indexCount += 6;
  }

  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<UiDrawCommand> commands;
};

}  // namespace cc
