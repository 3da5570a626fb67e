#pragma once
/// The table of the automation driver's commands. Each area registers the commands it serves with
/// a static initialiser; the driver (engine/driver) reads one command per line, runs its handler
/// and answers one JSON object per line. The table is in core so that any area can register.
#include <functional>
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

/// Registers (or replaces) the handler of a command word; use from a static initialiser.
bool RegisterDriverCommand(const std::string& name, DriverHandler handler);

/// The handler of a command word, or null.
const DriverHandler* FindDriverCommand(const std::string& name);

/// Every registered command word, in order.
std::vector<std::string> DriverCommandNames();

/// A failure answer.
inline nlohmann::json DriverError(const std::string& message) { return {{"ok", false}, {"error", message}}; }

}  // namespace cc
