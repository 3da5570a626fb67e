#pragma once
/// Commands of the automation driver. Each area registers the commands it serves with a static
/// initialiser; the driver reads one command per line and answers one JSON object per line.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cc {

class World;

/// What a command handler may use.
class DriverContext {
 public:
  virtual ~DriverContext() = default;
  virtual World& GetWorld() = 0;
  /// Runs `frames` whole application frames (input, world, render) before returning.
  virtual void RunFrames(int frames) = 0;
  /// Game-time seconds of one frame in this run (the fixed frame time when headless).
  virtual float FrameSeconds() const = 0;
  /// True when a window exists (screenshots, real rendering).
  virtual bool HasWindow() const = 0;
};

/// The line split on spaces (words[0] is the command word); `rest` is the text after the command word.
struct DriverArgs {
  std::vector<std::string> words;
  std::string rest;
};

/// Returns the answer's fields; {"ok":false,"error":"..."} for a failure ("ok":true is added when
/// absent). Runs on the main thread between frames.
using DriverHandler = std::function<nlohmann::json(DriverContext&, const DriverArgs&)>;

/// Every registered command (header-only, so any engine area can register without linking the driver).
inline std::map<std::string, DriverHandler>& DriverCommandTable() {
  static std::map<std::string, DriverHandler> table;
  return table;
}

/// Registers (or replaces) the handler of a command word; use from a static initialiser.
inline bool RegisterDriverCommand(const std::string& name, DriverHandler handler) {
  DriverCommandTable()[name] = std::move(handler);
  return true;
}

/// The handler of a command word, or null.
inline const DriverHandler* FindDriverCommand(const std::string& name) {
  auto it = DriverCommandTable().find(name);
  return it == DriverCommandTable().end() ? nullptr : &it->second;
}

/// A failure answer.
inline nlohmann::json DriverError(const std::string& message) { return {{"ok", false}, {"error", message}}; }

}  // namespace cc
