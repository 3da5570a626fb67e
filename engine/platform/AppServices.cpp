/*
 * Answers process-level questions from one shared state object; the frame pacing values are only
 * stored here and read back. Language lookup runs through a chain of override, environment and
 * SDL's locale list, stopping at the first name found. Environment entries and SDL locales both
 * end in LanguageFromLocale, so they follow the same mapping. OpenURL filters the address, records
 * it, and then launches the browser unless headless mode is on.
 */
#include "engine/platform/AppServices.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace cc {
namespace {

struct AppState {
  std::string languageOverride;
  std::string lastOpenedUrl;
  bool headless = false;
  int targetFrameRate = -1;
  int vsyncCount = 1;
};

AppState& State() {
  static AppState state;
  return state;
}

constexpr const char* kUnknown = "Unknown";

// ISO 639-1 codes (and a few legacy ones) to English language names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 49> kLanguages{{
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"}, {"bg", "Bulgarian"},
    {"bs", "Bosnian"},   {"ca", "Catalan"},    {"cs", "Czech"},      {"da", "Danish"},
    {"de", "German"},    {"el", "Greek"},      {"en", "English"},    {"es", "Spanish"},
    {"et", "Estonian"},  {"eu", "Basque"},     {"fa", "Persian"},    {"fi", "Finnish"},
    {"fo", "Faroese"},   {"fr", "French"},     {"he", "Hebrew"},     {"hi", "Hindi"},
    {"hr", "Croatian"},  {"hu", "Hungarian"},  {"id", "Indonesian"}, {"in", "Indonesian"},
    {"is", "Icelandic"}, {"it", "Italian"},    {"iw", "Hebrew"},     {"ja", "Japanese"},
    {"ko", "Korean"},    {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"ms", "Malay"},
    {"nb", "Norwegian"}, {"nl", "Dutch"},      {"nn", "Norwegian"},  {"no", "Norwegian"},
    {"pl", "Polish"},    {"pt", "Portuguese"}, {"ro", "Romanian"},   {"ru", "Russian"},
    {"sk", "Slovak"},    {"sl", "Slovenian"},  {"sr", "Serbian"},    {"sv", "Swedish"},
    {"th", "Thai"},      {"tr", "Turkish"},    {"uk", "Ukrainian"},  {"vi", "Vietnamese"},
    {"zh", "Chinese"},
}};

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsAlpha(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
  });
}

// A script outranks the region: ("Hans", "TW") gives "ChineseSimplified". Regions count only when
// no script is given, so another script such as "Latn" gives plain "Chinese" even with "TW".
std::string ChineseVariant(std::string_view script, std::string_view region) {
  const std::string s = Lower(script);
  const std::string r = Lower(region);
  if (s == "hant" || (s.empty() && (r == "tw" || r == "hk" || r == "mo"))) return "ChineseTraditional";
  if (s == "hans" || (s.empty() && (r == "cn" || r == "sg" || r == "my"))) return "ChineseSimplified";
  return "Chinese";
}

bool IsSchemeOf(std::string_view url, std::string_view scheme) {
  return url.size() > scheme.size() && Lower(url.substr(0, scheme.size())) == scheme;
}

}  // namespace

std::string_view AppServices::Version() { return CC_VERSION; }

const std::vector<std::string>& AppServices::LanguageNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n{"ChineseSimplified", "ChineseTraditional"};
    for (const auto& [code, name] : kLanguages) n.emplace_back(name);
    // Several codes share a name ("id" and "in" are both Indonesian), and unique drops only
    // neighbouring duplicates, so the sort has to come first.
    std::sort(n.begin(), n.end());
    n.erase(std::unique(n.begin(), n.end()), n.end());
    return n;
  }();
  return names;
}

void AppServices::SetLanguageOverride(std::string_view name) { State().languageOverride = std::string(name); }

std::string AppServices::LanguageFromLocale(std::string_view locale) {
  // language[_-]script?[_-]region?[.codeset][@modifier]
  locale = locale.substr(0, locale.find_first_of(".@"));
  // The parts are views into the caller's text and must not outlive this call. "zh_Hant_TW.UTF-8"
  // has lost its codeset by now and splits into "zh", "Hant" and "TW".
  std::vector<std::string_view> parts;
  while (!locale.empty()) {
    const size_t cut = locale.find_first_of("_-");
    parts.push_back(locale.substr(0, cut));
    if (cut == std::string_view::npos) break;
    locale.remove_prefix(cut + 1);
  }
  if (parts.empty() || !IsAlpha(parts[0])) return kUnknown;
  const std::string language = Lower(parts[0]);
  auto it = std::find_if(kLanguages.begin(), kLanguages.end(), [&](const auto& e) { return e.first == language; });
  if (it == kLanguages.end()) return kUnknown;
  if (language != "zh") return std::string(it->second);

  std::string_view script;
  std::string_view region;
  // Four letters make a script, whatever the position; the first other non-empty part is the
  // region, and further ones are ignored. "zh_Hant_TW" therefore gives script "Hant" and region
  // "TW".
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i].size() == 4 && IsAlpha(parts[i])) script = parts[i];
    else if (region.empty()) region = parts[i];
  }
  return ChineseVariant(script, region);
}

std::string AppServices::LanguageFromParts(std::string_view language, std::string_view region) {
  if (region.empty()) return LanguageFromLocale(language);
  return LanguageFromLocale(std::string(language) + "_" + std::string(region));
}

std::string AppServices::LanguageFromEnvironment() {
  // An unmapped entry does not end the search: LANGUAGE="C:de" skips "C" and gives "German", and a
  // variable with no mapped entry hands over to the next one.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view list(value);
    while (!list.empty()) {
      const size_t cut = list.find(':');
      const std::string name = LanguageFromLocale(list.substr(0, cut));
      if (name != kUnknown) return name;
      if (cut == std::string_view::npos) break;
      list.remove_prefix(cut + 1);
    }
  }
  return kUnknown;
}

std::string AppServices::SystemLanguage() {
  if (!State().languageOverride.empty()) return State().languageOverride;
  // The POSIX variables come first: SDL's reading of them on Unix looks at LANG before LANGUAGE
  // and never at LC_ALL or LC_MESSAGES. SDL answers where the system keeps the choice elsewhere.
  if (std::string found = LanguageFromEnvironment(); found != kUnknown) return found;
  std::string found = kUnknown;
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // SDL ends the array with an entry whose language is null, and a country may be null too. The
    // name is copied into `found`, so it survives SDL_free.
    for (const SDL_Locale* l = locales; l->language != nullptr && found == kUnknown; ++l) {
      found = LanguageFromParts(l->language, l->country ? l->country : "");
    }
    SDL_free(locales);
  }
  return found;
}

bool AppServices::OpenURL(std::string_view url) {
  const bool schemeOk = IsSchemeOf(url, "http://") || IsSchemeOf(url, "https://") || IsSchemeOf(url, "mailto:");
  // Rejects spaces and control bytes. Without the unsigned cast, UTF-8 bytes above 0x7f would be
  // negative where char is signed and be refused as well. An embedded NUL is caught too, so
  // c_str() below passes the whole address.
  const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!schemeOk || !plain) {
    LogWarning("refusing to open \"" + std::string(url) +
               "\": only http://, https:// and mailto: addresses without spaces are opened");
    return false;
  }
  // Recorded before the launch, so LastOpenedURL() also reports an accepted address whose launch
  // failed. The copy also supplies the terminating NUL that a string_view need not have.
  State().lastOpenedUrl = std::string(url);
  if (State().headless) return true;
  // SDL starts xdg-open directly (fork and exec), so no shell ever parses the address.
  if (SDL_OpenURL(State().lastOpenedUrl.c_str()) != 0) {
    LogWarning("could not open \"" + std::string(url) + "\" in the browser: " + SDL_GetError());
    return false;
  }
  return true;
}

const std::string& AppServices::LastOpenedURL() { return State().lastOpenedUrl; }

void AppServices::SetHeadless(bool headless) { State().headless = headless; }

bool AppServices::Headless() { return State().headless; }

// Stored as given: -5 reads back as -5, unlike the vsync count, which is clamped at 0.
void AppServices::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

int AppServices::TargetFrameRate() { return State().targetFrameRate; }

void AppServices::SetVSyncCount(int count) { State().vsyncCount = std::max(0, count); }

int AppServices::VSyncCount() { return State().vsyncCount; }

}  // namespace cc
