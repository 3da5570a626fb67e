// Options that name things: a language matches whatever its case and an unknown one is an error
// listing the names; an unknown first scene stops the program with the valid scene names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/driver/Options.h"

namespace cc {
namespace {

namespace fs = std::filesystem;

// Puts a program name in front, since ParseOptions takes its arguments like main does and the
// first entry is not an option.
AppOptions Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "closedcity");
  return ParseOptions(int(args.size()), args.data());
}

TEST(LanguageOption, name_should_matchWhateverItsCaseAndBeSpeltAsThePlatformSpellsIt) {
  struct Case {
    const char* given;
    const char* taken;
  } cases[] = {{"german", "German"},         {"GERMAN", "German"},   {"German", "German"},
               {"chinesetraditional", "ChineseTraditional"}, {"arabic", "Arabic"},
               {"italian", "Italian"}};  // no texts of its own, still a language: English texts
  for (const Case& c : cases) {
    // Compares with the platform's spelling, so code that uses the language later needs no case
    // handling of its own.
    const AppOptions o = Parse({"--language", c.given});
    EXPECT_TRUE(o.errors.empty()) << c.given;
    EXPECT_EQ(o.language, c.taken) << c.given;
  }
}

TEST(LanguageOption, unknownName_should_beAnErrorListingTheValidNames) {
  // An empty value, a name cut short and the word "Unknown" must fail just like an invented name:
  // no prefix matching and no silent default.
  for (const char* bad : {"Klingon", "", "Germa", "Unknown"}) {
    const AppOptions o = Parse({"--language", bad});
    ASSERT_EQ(o.errors.size(), 1u) << bad;
    EXPECT_TRUE(o.language.empty());
    for (const char* listed : {"'", "English", "German", "ChineseTraditional", "Turkish"})
      EXPECT_NE(o.errors[0].find(listed), std::string::npos) << o.errors[0];
  }
}

TEST(WindowOption, size_should_beWidthByHeightWithinBounds) {
  const AppOptions good = Parse({"--window", "720x1280"});
  EXPECT_TRUE(good.errors.empty());
  EXPECT_EQ(good.windowWidth, 720);
  EXPECT_EQ(good.windowHeight, 1280);
  // In turn: no height, an empty height, a size below the minimum, a third number, words, and a
  // negative width. Each must give exactly one error, not one for each half.
  for (const char* bad : {"720", "720x", "10x10", "720x1280x3", "widexhigh", "-720x1280"}) {
    const AppOptions o = Parse({"--window", bad});
    ASSERT_EQ(o.errors.size(), 1u) << bad;
    EXPECT_NE(o.errors[0].find("--window"), std::string::npos) << o.errors[0];
  }
}

TEST(SceneOption, unknownScene_should_stopTheProgramWithTheValidNames) {
  const fs::path dir = fs::temp_directory_path() / ("cc-scene-option-" + std::to_string(::getpid()));
  fs::create_directories(dir / "content" / "scenes");
  std::ofstream(dir / "content" / "scenes" / "Alpha.json") << R"({"objects": []})";
  std::ofstream(dir / "content" / "scenes" / "Beta.json") << R"({"objects": []})";
  // Lists Beta before Alpha on purpose: the message must follow this order and not the alphabet,
  // and must not offer build.json itself as a scene.
  std::ofstream(dir / "content" / "scenes" / "build.json") << R"(["Beta", "Alpha"])";
  const std::string cmd = std::string(CC_APP_PATH) + " --headless --scene Nope --content-dir " + (dir / "content").string() +
                          " --data-dir " + (dir / "data").string() + " > /dev/null 2> " + (dir / "err").string();
  const int rc = std::system(cmd.c_str());
  // The program must end by itself with a failure status; if it carried on in another scene, this
  // call would not return one.
  EXPECT_NE(rc, 0);
  std::stringstream err;
  // The temporary stream lives until the end of this statement, long enough for its buffer to be
  // copied.
  err << std::ifstream(dir / "err").rdbuf();
  EXPECT_NE(err.str().find("no scene named 'Nope'; valid names: Beta, Alpha"), std::string::npos) << err.str();
  fs::remove_all(dir);
}

}  // namespace
}  // namespace cc
