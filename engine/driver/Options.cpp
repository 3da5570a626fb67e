/*
 * Reads the command line from left to right into an AppOptions and holds the help text.
 * ParseOptions neither prints nor exits: each problem becomes a line in errors and parsing goes
 * on, so one run can report several mistakes. A refused value leaves the field as it was, and a
 * repeated option takes its last accepted value.
 */
#include "engine/driver/Options.h"

#include "engine/driver/OptionNames.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Paths.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace cc {
namespace {

// The shortest headless frame: below it a driver `wait` of a few seconds would run for hours.
constexpr float kMinDt = 0.0001f;
// The longest demo, game seconds (about eleven days).
constexpr float kMaxDemoSeconds = 1e6f;

}  // namespace

AppOptions ParseOptions(int argc, const char* const* argv) {
  AppOptions o;
  // Takes the next argument as the value and moves the loop index past it, which is why i is
  // passed by reference. The value is not checked for looking like an option: "--dt --headless"
  // uses up "--headless" as the frame time, which then fails as a number.
  auto value = [&](int& i, const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= argc) {
      o.errors.push_back(name + " needs a value");
      return std::nullopt;
    }
    return std::string(argv[++i]);
  };
  // Starts at 1 because argv[0] is the program name.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--version") o.version = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--driver") o.driver = true;
    else if (a == "--demo") o.demo = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--autoplay-trace") o.autoplay = o.autoplayTrace = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--dt") {
      if (auto v = value(i, a)) {
        char* end = nullptr;
        const float f = std::strtof(v->c_str(), &end);
        // Refuses text without a number, trailing characters, NaN, infinity and values out of
        // range. The limit is a float like the parsed value, so "0.0001" itself compares equal to
        // it and passes.
        if (end == v->c_str() || *end || !std::isfinite(f) || f < kMinDt || f > 1.0f)
          o.errors.push_back("--dt must be a number of seconds in [0.0001, 1], got '" + *v + "'");
        else o.dt = f;
      }
    } else if (a == "--demo-seconds") {
      if (auto v = value(i, a)) {
        char* end = nullptr;
        const float f = std::strtof(v->c_str(), &end);
        // Zero is refused here, unlike the upper limit, which is allowed.
        if (end == v->c_str() || *end || !std::isfinite(f) || f <= 0.0f || f > kMaxDemoSeconds)
          o.errors.push_back("--demo-seconds must be a number of seconds in (0, 1000000], got '" + *v + "'");
        else {
          o.demoSeconds = f;
          o.demoSecondsGiven = true;
        }
      }
    } else if (a == "--seed") {
      if (auto v = value(i, a)) {
        uint64_t s = 0;
        auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), s);
        // from_chars takes no sign for an unsigned type, so "-5" is an error instead of wrapping
        // to a huge seed. Numbers over 64 bits set ec, and "12x" stops before the end of the text.
        if (ec != std::errc() || p != v->data() + v->size()) o.errors.push_back("--seed must be a non-negative integer, got '" + *v + "'");
        else o.seed = s;
      }
    } else if (a == "--data-dir") {
      if (auto v = value(i, a)) {
        // An unusable folder is refused here rather than falling back to the player's own saves.
        if (const std::string problem = Paths::CheckDataDir(*v); !problem.empty()) o.errors.push_back("--data-dir: " + problem);
        else o.dataDir = *v;
      }
    } else if (a == "--language") {
      if (auto v = value(i, a)) {
        // The platform's spelling is stored, not the one typed.
        if (auto name = CanonicalLanguageName(*v)) o.language = *name;
        else o.errors.push_back("--language: unknown language '" + *v + "'; valid names: " + JoinNames(AppServices::LanguageNames()));
      }
    } else if (a == "--window") {
      if (auto v = value(i, a)) {
        int w = 0, h = 0;
        char rest = 0;
        // The third conversion detects trailing text: "1280x720" fills two fields, "1280x720p"
        // fills three and "1280" only one. Both sizes are stored together or not at all.
        if (std::sscanf(v->c_str(), "%dx%d%c", &w, &h, &rest) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384)
          o.errors.push_back("--window must be WIDTHxHEIGHT in pixels (64 to 16384), got '" + *v + "'");
        else o.windowWidth = w, o.windowHeight = h;
      }
    } else if (a == "--scene") {
      // The name is stored as given, without a check against the existing scenes.
      if (auto v = value(i, a)) o.scene = *v;
    } else if (a == "--probe-url") {
      if (auto v = value(i, a)) o.probeUrl = *v;
    } else if (a == "--content-dir") {
      if (auto v = value(i, a)) o.contentDir = *v;
    } else {
      o.errors.push_back("unknown option '" + a + "' (see --help)");
    }
  }
  return o;
}

// The ranges and defaults in this text are typed out by hand, as are those in the error messages
// of ParseOptions. A change to kMinDt, kMaxDemoSeconds or a default in AppOptions has to be
// repeated here.
std::string UsageText() {
  return R"(Usage: closedcity [options]

Closed City: a first-person action game in an open city.

Options:
  --help               show this text and exit
  --version            print the version and exit
  --headless           run without a window or audio device, with a fixed frame time
  --driver             read automation commands from stdin, one per line; answer one JSON line each
  --demo               play the scripted demo (with --headless: without a window)
  --demo-seconds S     length of the demo in game seconds, up to 1000000 (default 40; with
                       --autoplay: play for S seconds, then print a summary); it ends
                       a run in the window too
  --autoplay           a bot plays the story from a fresh save with a player's inputs only
                       (headless: until the story is finished or 20 minutes of game time;
                       in the window F9 hands the controls to the bot and back)
  --autoplay-trace     as --autoplay, and the bot prints what it sees and decides
  --dt SECONDS         frame time of headless runs, 0.0001 to 1 (default 0.016667)
  --seed N             seed of the random generator (default: fixed)
  --data-dir DIR       keep saved progress and caches in DIR
                       (default: $XDG_DATA_HOME/closedcity and $XDG_CACHE_HOME/closedcity)
  --language NAME      text language, e.g. English, German, Arabic, ChineseTraditional
                       (default: the system language)
  --scene NAME         first scene (default: the first scene of the build order)
  --probe-url URL      address of the connectivity check of the main menu
  --content-dir DIR    content folder (default: the installed content)
  --fullscreen         start in fullscreen (F11 toggles)
  --window WxH         size of the window in pixels (default 1280x720)
)";
}

}  // namespace cc
