#pragma once
/// The closedcity application: start-up, the frame loop (windowed or headless), the driver and the
/// demo. Owns the World for the whole run.
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/core/World.h"
#include "engine/driver/Autoplay.h"
#include "engine/driver/Driver.h"
#include "engine/driver/Options.h"

namespace cc {

class Window;

class Application : public DriverContext {
 public:
  explicit Application(AppOptions options);
  ~Application() override;

  /// Runs until quit; returns the process exit code.
  int Run();

  // DriverContext
  World& GetWorld() override { return *mWorld; }
  void RunFrames(int frames) override;
  float FrameSeconds() const override { return mOptions.dt; }
  bool HasWindow() const override { return mWindowed; }

  /// Sets up the data folder, settings, content, systems and the first scene; false on failure.
  bool Initialise();
  /// One application frame: platform events, the world's frame, frame pacing.
  void Frame();

  /// The F12 screenshot's file: closedcity-<n>.png with the first n from 1 not taken in `folder`
  /// (the bare name for ".", else the path in the folder).
  static std::string FreeScreenshotName(const std::string& folder);

 private:
  void StartStdinReader();
  int RunDriverHeadless();
  int RunInteractive();
  int RunDemo();
  int RunAutoplay();
  /// Prints the player bot's summary line on stdout.
  void PrintAutoplaySummary();
  /// F9 in the window hands the controls to the bot and back; the bot queues its input first.
  void DriveBot();

  AppOptions mOptions;
  std::unique_ptr<Window> mWindow;
  std::unique_ptr<World> mWorld;
  std::unique_ptr<Driver> mDriver;
  bool mWindowed = false;
  bool mQuit = false;
  std::unique_ptr<AutoplayAgent> mBot;  // the player bot, made on --autoplay or the first F9
  bool mBotOn = false;                  // the bot has the controls
  std::string mTemporaryDataDir;        // the fresh save of an --autoplay run without --data-dir
  int mAppliedVSync = -1;
  int mStartedLoads = 0;  ///< the world's scene loads whose first frame has run
  std::chrono::steady_clock::time_point mLastFrame;

  // Windowed runs read driver commands on a thread and run them between frames.
  std::thread mReader;
  std::mutex mLinesMutex;
  std::deque<std::string> mLines;
  bool mStdinClosed = false;
};

}  // namespace cc
