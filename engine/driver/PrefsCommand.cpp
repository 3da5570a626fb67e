// The driver's `prefs get KEY` / `prefs set KEY int|float|string VALUE`.
#include <cmath>

#include "engine/core/DriverCommands.h"
#include "engine/platform/Prefs.h"

namespace cc {
namespace {

using Json = nlohmann::json;

Json ReadValue(const Prefs& prefs, const std::string& key) {
  switch (prefs.TypeOf(key)) {
    case PrefType::Int: return prefs.GetInt(key);
    case PrefType::Float: return prefs.GetFloat(key);
    case PrefType::String: return prefs.GetString(key);
    default: return nullptr;
  }
}

Json CmdPrefs(DriverContext&, const DriverArgs& a) {
  Prefs& prefs = Prefs::Instance();
  if (a.words.size() == 3 && a.words[1] == "get") return {{"value", ReadValue(prefs, a.words[2])}};
  if (a.words.size() >= 4 && a.words[1] == "set") {
    const std::string& key = a.words[2];
    const std::string& type = a.words[3];
    // A string value is the rest of the line after the type word, spaces included.
    const size_t typeAt = a.rest.find(type, a.rest.find(key) + key.size());
    std::string value = a.rest.substr(std::min(a.rest.size(), typeAt + type.size()));
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    if (type == "string") {
      prefs.SetString(key, value);
    } else if (type == "int") {
      char* end = nullptr;
      const long long v = std::strtoll(value.c_str(), &end, 10);
      if (value.empty() || *end || v < INT32_MIN || v > INT32_MAX) return DriverError("int value must be a 32-bit integer");
      prefs.SetInt(key, int(v));
    } else if (type == "float") {
      char* end = nullptr;
      const float v = std::strtof(value.c_str(), &end);
      if (value.empty() || *end || !std::isfinite(v)) return DriverError("float value must be a finite number");
      prefs.SetFloat(key, v);
    } else {
      return DriverError("prefs set KEY int|float|string VALUE");
    }
    // Whether the value is in the store file now (false while saving fails or without a file).
    return {{"value", ReadValue(prefs, key)}, {"durable", prefs.IsDurable(key)}};
  }
  return DriverError("use prefs get KEY or prefs set KEY int|float|string VALUE");
}

[[maybe_unused]] const bool kRegistered = RegisterDriverCommand("prefs", CmdPrefs);

}  // namespace
}  // namespace cc
