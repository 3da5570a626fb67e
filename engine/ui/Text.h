#pragma once
/// A UI text label: a string shaped in the element's rect (HarfBuzz shaping, FriBidi ordering, so
/// Arabic joins and runs right to left and CJK uses the CJK face). The driver's inspect shows the
/// string as the `text` field.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc::ui {

/// Where lines sit in the rect: vertical (Upper, Middle, Lower) by horizontal (Left, Center, Right).
/// Left is the reading start, so a right-to-left paragraph set Left hangs from the right edge.
enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

class Text : public Component {
 public:
  std::string text;                          ///< UTF-8 string; "\n" breaks lines.
  float fontSize = 36.0f;                    ///< Em size in canvas units, > 0.
  Color color{1.0f, 1.0f, 1.0f, 1.0f};       ///< RGBA 0..1.
  TextAnchor alignment = TextAnchor::MiddleCenter;  ///< Placement in the rect.
  bool bold = false;                         ///< Bold face.
  bool wrap = true;                          ///< Breaks lines at the rect's width (else one line per "\n").
  bool bestFit = false;                      ///< Shrinks (or grows) the size to fit the rect, within min..max.
  float bestFitMinSize = 10.0f;              ///< Smallest size best fit may choose, canvas units.
  float bestFitMaxSize = 72.0f;              ///< Largest size best fit may choose, canvas units.
  float lineSpacing = 1.0f;                  ///< Multiplier of the face's line height, > 0.
  bool raycastTarget = false;                ///< Takes pointer presses (labels usually do not).

  /// Sets the string.
  void SetText(std::string value) { text = std::move(value); }
  const std::string& GetText() const { return text; }
};

}  // namespace cc::ui
