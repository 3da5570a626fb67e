#pragma once
/// A text label standing in the 3D world (shop signs, hospital, prices). The text may carry
/// rich-text tags such as <b>, <color=#ff0000> and <size=150%>.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {

enum class TextAlignment { Left, Center, Right };

class WorldLabel : public Component {
 public:
  std::string text;                          ///< UTF-8, with rich-text tags.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};       ///< Base text colour (sRGB, 0..1); tags may override.
  float fontSize = 1.0f;                     ///< Height of one line in world metres (before the object's scale), > 0.
  TextAlignment alignment = TextAlignment::Center;  ///< Horizontal placement of lines about the object's origin.
  bool faceCamera = false;                   ///< Billboard: turned towards the camera; otherwise readable when looking along the object's +Z.

  WorldLabel();
  ~WorldLabel() override;

  /// Every live label of every world (engine use; do not keep).
  static const std::vector<WorldLabel*>& All();
};

}  // namespace cc
