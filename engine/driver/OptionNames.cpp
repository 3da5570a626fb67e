// Options that name things: languages and scenes, checked against the names that exist.
#include "engine/driver/OptionNames.h"

#include <cctype>

#include "engine/driver/Options.h"
#include "engine/platform/AppServices.h"

namespace cc {

namespace {
// Comparing the sizes first stops a prefix from matching and keeps b[i] in range. Folding works
// byte by byte.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}
}  // namespace

// An empty list gives an empty string; the comma goes before each name but the first.
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Returns the known spelling rather than the caller's, so later comparisons can be exact.
std::optional<std::string> CanonicalLanguageName(const std::string& name) {
  for (const std::string& known : AppServices::LanguageNames())
    if (SameIgnoringCase(known, name)) return known;
  return std::nullopt;
}

// Only builds the text; checking the scene is left to the caller.
std::string UnknownSceneMessage(const std::string& scene, const std::vector<std::string>& validScenes) {
  return "--scene: no scene named '" + scene + "'; valid names: " + JoinNames(validScenes);
}

}  // namespace cc
