// The whole flow through the application's driver, as a player would click it: consent, menu,
// story screen, the city, its settings panel and death panel, and back to the menu.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TempDir.h"

namespace flow_test {
namespace {

using Json = nlohmann::json;

struct Step {
  std::string command;
  Json expect;  // keys the answer must hold with these values (besides "ok": true)
};

/// Runs the headless application on `steps` and returns one answer per command.
std::vector<Json> RunDriver(const std::vector<Step>& steps, const std::filesystem::path& dir) {
  const std::filesystem::path script = dir / "script.txt";
  {
    // The inner block ends the stream's life here, so the script is flushed and closed before the
    // shell opens it as the application's input.
    std::ofstream out(script);
    for (const Step& s : steps) out << s.command << "\n";
    // quit gets an answer as well, so a full run returns one answer more than there are steps.
    out << "quit\n";
  }
  // Standard error goes to a file of its own because the pipe carries standard output, where each
  // line is parsed as an answer.
  const std::string command = std::string(CC_APP_PATH) + " --headless --driver --data-dir " + (dir / "data").string() +
                              " --probe-url http://127.0.0.1:1/ --language English < " + script.string() +
                              " 2>" + (dir / "stderr.txt").string();
  std::vector<Json> answers;
  FILE* pipe = popen(command.c_str(), "r");
  // An empty result makes the caller's size check fail, so no answer is indexed.
  if (!pipe) return answers;
  std::string line;
  char buffer[4096];
  while (fgets(buffer, sizeof buffer, pipe)) {
    // fgets hands over at most 4095 characters at a time, so a longer answer arrives in pieces.
    // They are joined until the newline that ends it.
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      // With exceptions off, a line that is not JSON becomes a discarded value. It still takes its
      // place in the list, so later answers keep their index, and the is_object check reports it.
      answers.push_back(Json::parse(line, nullptr, false));
      line.clear();
    }
  }
  pclose(pipe);
  return answers;
}

// The whole label must match, case included. An answer without "texts" counts as having no labels.
bool HasText(const Json& uiAnswer, const std::string& text) {
  for (const Json& t : uiAnswer.value("texts", Json::array()))
    if (t.value("text", "") == text) return true;
  return false;
}

TEST(DriverFlowTest, playerPath_should_leadFromConsentToTheCityAndBack) {
  const std::filesystem::path dir = cc::test::MakeTempDir("cc-flow-driver");
  ASSERT_FALSE(dir.empty());

  // The checks below pick answers by position (4, 6, 13, 17 and 23), so adding or removing a step
  // before one of them means renumbering it.
  const std::vector<Step> steps = {
      {"scene", {{"name", "Policy"}}},
      {"click ButtonYes", {}},
      {"step 2", {}},
      {"scene", {{"name", "Main"}}},
      {"click ButtonStart", {}},  // hidden for the first 5 s: refused
      {"wait 5.1", {}},
      {"ui", {}},
      {"click ButtonStart", {}},
      {"wait 1.2", {}},
      {"scene", {{"name", "Task"}}},
      {"click ButtonStart", {}},
      {"wait 0.3", {}},
      {"scene", {{"name", "Map0"}}},
      {"ui", {}},
      {"click IcoSetup", {}},
      {"step 2", {}},
      {"click ButtonPlus", {}},
      {"prefs get Sensitivity", {}},
      {"click ButtonContinue", {}},
      {"step 2", {}},
      {"setglobal ObjectsGL._Lifes 0", {}},
      {"spawn UI/PanelDead", {}},
      {"step 2", {}},
      {"ui", {}},
      {"click ButtonTryAgain", {}},
      {"step 3", {}},
      {"scene", {{"name", "Map0"}}},
      {"global ObjectsGL._Lifes", {{"value", 100}}},
      {"click IcoSetup", {}},
      {"step 2", {}},
      {"click ButtonMainMenu", {}},
      {"step 2", {}},
      {"scene", {{"name", "Main"}}},
  };
  const std::vector<Json> answers = RunDriver(steps, dir);
  ASSERT_EQ(answers.size(), steps.size() + 1) << "one answer per command and quit";
  for (size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(steps[i].command);
    const Json& a = answers[i];
    ASSERT_TRUE(a.is_object());
    // Index 4 is the first click on ButtonStart, made while the menu body is still hidden.
    const bool refusedOnPurpose = i == 4;
    EXPECT_EQ(a.value("ok", false), !refusedOnPurpose) << a.dump();
    for (const auto& [key, value] : steps[i].expect.items()) EXPECT_EQ(a[key], value) << a.dump();
  }
  EXPECT_TRUE(HasText(answers[6], "Start")) << answers[6].dump();
  bool offlineLabel = false;
  for (const Json& t : answers[6]["texts"]) {
    const std::string s = t.value("text", "");
    // rfind with position 0 can match only at the start, so this is a prefix test: "Ver. 1 #"
    // passes, "Ver. 1" does not.
    offlineLabel = offlineLabel || (s.rfind("Ver. ", 0) == 0 && s.size() > 2 && s.substr(s.size() - 2) == " #");
  }
  EXPECT_TRUE(offlineLabel) << answers[6].dump();
  EXPECT_TRUE(HasText(answers[13], "100")) << "life points on the HUD: " << answers[13].dump();
  // One press of plus takes 1.0 to 1.1. A float 1.1 read as a double is off by about 2e-8, hence a
  // tolerance instead of equality.
  EXPECT_NEAR(answers[17].value("value", 0.0), 1.1, 1e-6);
  EXPECT_TRUE(HasText(answers[23], "-1")) << "death at 0 shows -1: " << answers[23].dump();
  EXPECT_TRUE(HasText(answers[23], "Try again")) << answers[23].dump();

  // The error_code overload does not throw, so a failed clean-up cannot fail the test. A failed
  // ASSERT above returns earlier and leaves the folder with its script and stderr.txt.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

}  // namespace
}  // namespace flow_test
