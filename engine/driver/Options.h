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
  bool fullscreen = false;          ///< --fullscreen.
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
/// The --help text.
std::string UsageText();

}  // namespace cc
