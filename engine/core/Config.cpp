/*
 * Keeps settings as strings in one process-wide map. Set overwrites while loaded defaults only
 * fill missing keys, so the two may run in either order.
 */
#include "engine/core/Config.h"

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace cc {
namespace {
std::map<std::string, std::string>& Values() {
  static std::map<std::string, std::string> values;
  return values;
}
}  // namespace

std::string Config::Get(const std::string& key, const std::string& fallback) {
  auto it = Values().find(key);
  return it == Values().end() ? fallback : it->second;
}

void Config::Set(const std::string& key, const std::string& value) { Values()[key] = value; }

bool Config::LoadDefaults(const std::string& path) {
  std::ifstream in(path);
  if (!in) return false;
  // Comments are accepted and exceptions are off: malformed text yields a discarded value, which
  // fails the object check below.
  const auto j = nlohmann::json::parse(in, nullptr, false, true);
  if (!j.is_object()) {
    LogError(path + ": expected a JSON object of settings");
    return false;
  }
  for (const auto& [k, v] : j.items()) {
    // Values that are not strings are skipped without a message.
    if (v.is_string() && !Values().count(k)) Values()[k] = v.get<std::string>();
  }
  return true;
}

}  // namespace cc
