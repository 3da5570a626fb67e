#pragma once
/// Application services: version string, the system language as an English name, opening an
/// address in the system browser, and the frame pacing settings the window layer applies.
/// Process-wide state; use from the main thread (component callbacks and driver commands may call
/// every function here).
#include <string>
#include <string_view>
#include <vector>

namespace cc {

class AppServices {
 public:
  /// The application's version, e.g. "0.1.0" (the project version at build time).
  static std::string_view Version();

  /// The system language as an English name: "English", "German", "Russian", "French", "Spanish",
  /// "Portuguese", "Italian", "Turkish", "Arabic", "Japanese", "Korean", "ChineseTraditional",
  /// "ChineseSimplified", "Chinese" (no region or script given), ... or "Unknown". The override
  /// wins when set; otherwise LANGUAGE, LC_ALL, LC_MESSAGES, LANG in that order, else the
  /// system's preferred locales through SDL (no SDL_Init needed). Read afresh on every call.
  static std::string SystemLanguage();
  /// Every English language name SystemLanguage() can give (Chinese in its three forms), sorted;
  /// "Unknown" is not one of them.
  static const std::vector<std::string>& LanguageNames();
  /// Forces SystemLanguage() to return `name` (as given by --language); empty clears it.
  static void SetLanguageOverride(std::string_view name);

  /// Maps one locale text to an English language name: "de", "de_DE.UTF-8", "pt-BR", "zh_TW",
  /// "zh-Hant", "zh_CN"... Region and script matter only for Chinese (TW, HK, MO and Hant give
  /// "ChineseTraditional"; CN, SG and Hans give "ChineseSimplified"; neither gives "Chinese").
  /// Anything unmapped, "C" and "POSIX" included, gives "Unknown".
  static std::string LanguageFromLocale(std::string_view locale);
  /// Language and optional region as reported by the system, e.g. ("zh", "TW").
  static std::string LanguageFromParts(std::string_view language, std::string_view region);
  /// The language from LANGUAGE (a colon-separated list), LC_ALL, LC_MESSAGES, then LANG: the
  /// first mapped entry, "Unknown" when none is.
  static std::string LanguageFromEnvironment();

  /// Opens `url` in the system browser without going through a shell. Only http://, https:// and
  /// mailto: addresses without spaces or control characters are accepted; anything else is
  /// refused with a message and returns false. In headless mode nothing is opened. Either way an
  /// accepted URL becomes LastOpenedURL(). Returns false when the browser could not be started.
  static bool OpenURL(std::string_view url);
  /// The last URL that OpenURL() accepted, empty if none.
  static const std::string& LastOpenedURL();
  /// True (headless runs, tests) stops OpenURL() from launching anything.
  static void SetHeadless(bool headless);
  /// See SetHeadless().
  static bool Headless();

  /// Frames per second to aim for; <= 0 means no cap (the default, -1).
  static void SetTargetFrameRate(int framesPerSecond);
  /// See SetTargetFrameRate().
  static int TargetFrameRate();
  /// Vertical blanks to wait per frame: 0 = vsync off, 1 (default) = every blank, 2 = every second
  /// one. Negative values are stored as 0.
  static void SetVSyncCount(int count);
  /// See SetVSyncCount().
  static int VSyncCount();
};

}  // namespace cc
