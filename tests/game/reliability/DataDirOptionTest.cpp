// An unusable --data-dir ends the game at once with exit code 2, as any bad option does, instead
// of playing on the player's real saves.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace {

struct DataDirCase {
  const char* name;
  const char* value;  // shell-quoted
  const char* says;
};

class DataDirOption : public ::testing::TestWithParam<DataDirCase> {};

TEST_P(DataDirOption, unusableFolder_should_beRefusedWithExitCode2) {
  const std::string command = std::string(CC_APP_PATH) + " --headless --driver --data-dir " + GetParam().value +
                              " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2) << output;
  EXPECT_NE(output.find(GetParam().says), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, DataDirOption,
                         ::testing::Values(DataDirCase{"Empty", "''", "--data-dir: an empty path"},
                                           DataDirCase{"AFile", "/dev/null", "is not a folder"},
                                           DataDirCase{"UnderAFile", "/dev/null/saves", "cannot be made"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
