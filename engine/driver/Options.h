#pragma once
/// Command-line options of the closedcity executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cc {

struct AppOptions {
  bool help = false;                ///< --help: print usage and exit.
  bool version = false;             ///< --version.
  bool headless = false;            ///< --headless: no window, no audio device, fixed frame time.
  bool driver = false;              ///< --driver: read automation commands from stdin.
  bool demo = false;                ///< --demo: run the scripted demo (headless when no display).
  bool autoplayTrace = false;       ///< --autoplay-trace: the bot prints what it sees and decides.
  bool autoplay = false;            ///< --autoplay: the player bot plays the game (F9 hands the controls back and forth).
  bool demoSecondsGiven = false;    ///< --demo-seconds was on the command line.
  bool fullscreen = false;          ///< --fullscreen.
  int windowWidth = 1280;           ///< --window WxH: size of the window in pixels.
  int windowHeight = 720;
  float dt = 1.0f / 60.0f;          ///< --dt SECONDS: frame time of headless runs, in [0.0001, 1].
  std::optional<uint64_t> seed;     ///< --seed N.
  std::string dataDir;              ///< --data-dir DIR: saves and caches there.
  std::string language;             ///< --language NAME: overrides the system language.
  std::string scene;                ///< --scene NAME: first scene.
  std::string probeUrl;             ///< --probe-url URL: connectivity probe address.
  std::string contentDir;           ///< --content-dir DIR.
  float demoSeconds = 40.0f;        ///< --demo-seconds S, in (0, 1e6].
  std::vector<std::string> errors;  ///< Problems found while parsing; non-empty means exit 2.
};

/// Parses argv; unknown options and bad values are reported in `errors`.
AppOptions ParseOptions(int argc, const char* const* argv);
/// A --language name matched case-insensitively against the platform's language names, spelt as
/// the platform spells it ("german" -> "German"); nullopt when it names no language.
std::optional<std::string> CanonicalLanguageName(const std::string& name);
/// The message for a --scene that names no scene: the valid names, in build order.
std::string UnknownSceneMessage(const std::string& scene, const std::vector<std::string>& validScenes);
/// The --help text.
std::string UsageText();

}  // namespace cc
