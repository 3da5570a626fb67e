#pragma once
/// Application settings outside content and saved progress: addresses the game opens or probes.
/// Defaults come from <content>/config.json; command-line options override them.
#include <string>

namespace cc {

class Config {
 public:
  /// The value of `key`, or `fallback` when unset.
  static std::string Get(const std::string& key, const std::string& fallback = "");
  static void Set(const std::string& key, const std::string& value);
  /// Sets every key of a JSON object file that is not set yet; false when the file is unreadable.
  static bool LoadDefaults(const std::string& path);
};

}  // namespace cc
