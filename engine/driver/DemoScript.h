#pragma once
/// The headless demo's script runner: driver commands a person can follow. A script has one line
/// per step:
///   # ...                a comment
///   say TEXT             prints TEXT; each {COMMAND} in it is replaced by what that driver command
///                        answers ({COMMAND | /json/pointer} picks a part of the answer)
///   status TEXT          like say, and printed again every few seconds once the script is over
///   screen SCENE TEXT    how the change to that scene is told ("screen Main the main menu")
///   anything else        a driver command, run quietly; only a failure is printed
/// Every change of screen (scene) is printed as it happens. Raw driver answers are never shown.
#include <functional>
#include <map>
#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

namespace cc {

class DemoScript {
 public:
  using Execute = std::function<nlohmann::json(const std::string& command)>;
  using SceneName = std::function<std::string()>;
  using Clock = std::function<double()>;

  DemoScript(Execute execute, SceneName scene, Clock seconds, std::ostream& out)
      : mExecute(std::move(execute)), mScene(std::move(scene)), mSeconds(std::move(seconds)), mOut(out) {}

  /// Runs one script line.
  void RunLine(const std::string& line);
  /// Prints the status line (when the script set one) and any change of screen since the last line.
  void Report();
  /// Prints a line of its own, stamped with the time.
  void Print(const std::string& text);
  bool HasStatus() const { return !mStatus.empty(); }

  /// TEXT with every {COMMAND} and {COMMAND | /pointer} replaced by the answer's value.
  std::string Expand(const std::string& text);
  /// What a person reads for a driver answer: its "value" (else "name"), numbers with at most one
  /// decimal, strings bare; a failed command gives "?".
  static std::string Readable(const nlohmann::json& answer, const std::string& pointer = "");

 private:
  void NoteScene();

  Execute mExecute;
  SceneName mScene;
  Clock mSeconds;
  std::ostream& mOut;
  std::string mStatus;
  std::map<std::string, std::string> mScreenNames;
  std::string mLastScene;
};

}  // namespace cc
