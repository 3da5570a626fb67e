#pragma once
/// Animation controller: named boolean parameters and triggers that game code sets and procedural
/// animation components read.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace cc {

class Animator : public Component {
 public:
  /// Playback speed of the animation reading this controller, >= 0 (1 = normal).
  float speed = 1.0f;

  /// Sets a boolean parameter, creating it when unknown. Names are case-sensitive.
  void SetBool(std::string_view name, bool value);
  /// Value of a boolean parameter; false for unknown names.
  bool GetBool(std::string_view name) const;
  /// The same, matching the name without regard to ASCII case (for animation that accepts "Walk"
  /// and "walk" alike).
  bool GetBoolIgnoreCase(std::string_view name) const;
  /// True when the boolean parameter exists.
  bool HasParameter(std::string_view name) const;
  /// Names of the boolean parameters, in the order they were declared or first set.
  std::vector<std::string> ParameterNames() const;
  /// Declares parameters (false when new); parameters not listed are removed.
  void SetParameterNames(const std::vector<std::string>& names);
  /// Names of the boolean parameters that are true.
  std::vector<std::string> TrueParameters() const;

  /// Raises a trigger: it stays raised until consumed by the animation or reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  /// True while raised.
  bool GetTrigger(std::string_view name) const;
  /// True once per raise: returns whether the trigger was raised and lowers it.
  bool ConsumeTrigger(std::string_view name);

 private:
  std::vector<std::pair<std::string, bool>> mBools;
  std::vector<std::string> mTriggers;  // raised triggers
};

}  // namespace cc
