#pragma once
/// The automation driver: one command per line in, exactly one JSON object per line out.
#include <string>
#include <string_view>

#include "engine/core/DriverCommands.h"

namespace cc {

class Driver {
 public:
  explicit Driver(DriverContext& context) : mContext(context) {}
  /// Runs one command line and returns its one-line JSON answer (without a newline).
  std::string Execute(const std::string& line);
  /// True once `quit` ran.
  bool QuitRequested() const { return mQuit; }

 private:
  DriverContext& mContext;
  bool mQuit = false;
};

/// True when the line holds nothing but white space (of any kind): such lines are skipped.
bool IsBlankLine(std::string_view line);

/// JSON description of an object as `find` lists it: id, name, tag, active, position.
nlohmann::json DescribeObject(const class SceneObject& o);
/// An object named by "#ID", a numeric id or a name (first match, inactive ones too); null when none.
class SceneObject* FindObjectByName(class World& world, const std::string& nameOrId);

}  // namespace cc
