// The headless demo tells a person what happens: screens reached, narration with values from the
// game, failures in words, never raw driver answers with object ids.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>

#include "engine/driver/DemoScript.h"

namespace cc {
namespace {

using Json = nlohmann::json;

class DemoScriptTest : public ::testing::Test {
 protected:
  // The script gets its four links to the game from the fixture: a command runner, the current
  // scene name, a clock that stands at 3.25 s, and the output stream. They refer to the fixture's
  // members, so the script must not outlive it.
  DemoScript Make() {
    return DemoScript(
        [this](const std::string& c) -> Json {
          commands.push_back(c);
          if (c == "global ObjectsGL._Money") return {{"ok", true}, {"value", 250}};
          if (c == "global FPSController.Sensitivity") return {{"ok", true}, {"value", 1.25}};
          // The id has ten digits on purpose: if a raw answer slipped into the narration, the
          // exact text comparison would show it.
          if (c == "find name=Player")
            return {{"ok", true}, {"objects", Json::array({{{"id", 4294967310ull}, {"name", "Player"}, {"position", {-2.3, 0.2, 7.96}}}})}};
          if (c == "load Map0") {
            // Changes what the scene callback returns, and that is how the script can notice a new
            // screen.
            scene = "Map0";
            return {{"ok", true}, {"scene", "Map0"}, {"id", 4294967311ull}};
          }
          if (c == "click Nothing") return {{"ok", false}, {"error", "no active UI object named 'Nothing'"}};
          return {{"ok", true}, {"frame", 12}, {"object", 4294967312ull}};
        },
        [this] { return scene; }, [] { return 3.25; }, out);
  }
  std::vector<std::string> commands;
  std::string scene = "Main";
  std::ostringstream out;
};

TEST_F(DemoScriptTest, script_should_tellScreensNarrationAndFailuresWithoutDriverAnswers) {
  DemoScript demo = Make();
  for (const char* line : {"# a comment", "screen Map0 the city", "say Hello {global FPSController.Sensitivity}",
                           "step 10", "load Map0", "say At z {find name=Player | /objects/0/position/2} m",
                           "status Money ${global ObjectsGL._Money}.", "click Nothing", "say {find name=Player | /nope}"})
    demo.RunLine(line);
  demo.Report();
  const std::string text = out.str();
  // 3.25 and 1.25 are exact in binary and lie halfway, so one decimal rounds them to the even
  // digit: 3.2 and 1.2. 7.96 becomes 8.0. Map0 was given a label by "screen", Main was not and
  // shows its bare name. A path that leads nowhere prints "?". The last line comes from Report,
  // which repeats the status.
  EXPECT_EQ(text,
            "[  3.2 s] Hello 1.2\n"  // one decimal
            "[  3.2 s] Screen: Main\n"
            "[  3.2 s] Screen: the city (Map0)\n"
            "[  3.2 s] At z 8.0 m\n"
            "[  3.2 s] Money $250.\n"
            "[  3.2 s] could not do 'click Nothing': no active UI object named 'Nothing'\n"
            "[  3.2 s] ?\n"
            "[  3.2 s] Money $250.\n");
  // Comments and "screen" send nothing. Placeholders are asked anew each time, so the Player
  // search and the money query both appear twice.
  EXPECT_EQ(commands, (std::vector<std::string>{"global FPSController.Sensitivity", "step 10", "load Map0",
                                                "find name=Player", "global ObjectsGL._Money", "click Nothing",
                                                "find name=Player", "global ObjectsGL._Money"}));
}

// The real demo, as `make play` runs it without a display.
TEST(DemoExecutable, headlessDemo_should_printWhatAPersonFollows) {
  // The process id keeps test runs that overlap out of each other's data folder.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("cc-demo-" + std::to_string(::getpid()));
  const std::string cmd = std::string(CC_APP_PATH) + " --headless --demo --demo-seconds 20 --data-dir " + dir.string() +
                          " 2>/dev/null";
  FILE* pipe = popen(cmd.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string text;
  char buf[4096];
  while (size_t n = fread(buf, 1, sizeof buf, pipe)) text.append(buf, n);
  // The loop above reads to the end of the output first, so the program is never cut off by a
  // closed pipe; pclose then gives its exit status.
  EXPECT_EQ(pclose(pipe), 0);
  std::filesystem::remove_all(dir);
  for (const char* expected : {"Screen: the consent screen", "Screen: the main menu", "Screen: the story screen",
                               "Screen: the city", "Stage 0, money $0, life 100.", "They walk ahead", "Demo over"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in:\n" << text;
  EXPECT_EQ(text.find("could not"), std::string::npos) << text;
  EXPECT_EQ(text.find('{'), std::string::npos) << "no driver JSON:\n" << text;
  // Ids such as 4294967310 have ten digits, while the figures a person should see stay below
  // seven.
  EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]{7,}"))) << "no object ids:\n" << text;
}

}  // namespace
}  // namespace cc
