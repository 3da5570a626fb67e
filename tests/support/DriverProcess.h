#pragma once
// The application under its driver in a child process, spoken to one line at a time, so each
// answer can be read before the next command is written. Headless, on the store in `dataDir`, with
// the probe on a closed loopback port and English texts; stderr goes to `logFile`.
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cc::test {

class DriverProcess {
 public:
  /// Starts the game under the driver, headless unless `windowed`, its stderr written to `logFile`.
  DriverProcess(const std::string& dataDir, const std::string& logFile, const std::vector<std::string>& extraArgs = {},
                bool windowed = false) {
    int toApp[2], fromApp[2];
    if (pipe(toApp) != 0 || pipe(fromApp) != 0) return;
    std::vector<std::string> args = {CC_APP_PATH, "--driver", "--data-dir", dataDir,
                                     "--probe-url", "http://127.0.0.1:1/", "--language", "English"};
    if (!windowed) args.insert(args.begin() + 1, "--headless");
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    mPid = fork();
    if (mPid == 0) {
      dup2(toApp[0], 0);
      dup2(fromApp[1], 1);
      close(toApp[1]);
      close(fromApp[0]);
      if (!freopen(logFile.c_str(), "w", stderr)) _exit(127);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(CC_APP_PATH, argv.data());
      _exit(127);
    }
    close(toApp[0]);
    close(fromApp[1]);
    mIn = fdopen(toApp[1], "w");
    mOut = fdopen(fromApp[0], "r");
  }
  ~DriverProcess() {
    if (mIn) {
      fputs("quit\n", mIn);
      fclose(mIn);
    }
    if (mOut) fclose(mOut);
    if (mPid > 0) waitpid(mPid, nullptr, 0);
  }
  DriverProcess(const DriverProcess&) = delete;
  DriverProcess& operator=(const DriverProcess&) = delete;

  bool Running() const { return mIn && mOut; }

  /// Sends one command and returns its answer; a discarded value when there was none.
  nlohmann::json Send(const std::string& command) {
    if (!Running()) return nlohmann::json(nlohmann::json::value_t::discarded);
    fputs((command + "\n").c_str(), mIn);
    fflush(mIn);
    return Answer();
  }

  /// Sends the commands in one write (so the game reads them all before its next frame) and
  /// returns their answers in order.
  std::vector<nlohmann::json> SendAtOnce(const std::vector<std::string>& commands) {
    std::vector<nlohmann::json> answers;
    if (!Running()) return answers;
    std::string text;
    for (const std::string& c : commands) text += c + "\n";
    fputs(text.c_str(), mIn);
    fflush(mIn);
    for (size_t i = 0; i < commands.size(); ++i) answers.push_back(Answer());
    return answers;
  }

 private:
  nlohmann::json Answer() {
    std::string line;
    char buffer[65536];
    while (fgets(buffer, sizeof buffer, mOut)) {
      line += buffer;
      if (!line.empty() && line.back() == '\n') break;
    }
    return nlohmann::json::parse(line, nullptr, false);
  }

  pid_t mPid = -1;
  FILE* mIn = nullptr;
  FILE* mOut = nullptr;
};

}  // namespace cc::test
