#include "engine/driver/Application.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/content/ContentFolder.h"
#include "engine/core/Config.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/driver/DemoScript.h"
#include "engine/navigation/NavigationSystem.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"
#include "engine/platform/Paths.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Window.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"

namespace cc {

Application::Application(AppOptions options) : mOptions(std::move(options)) {}

// The world goes first, so the systems it owns are destroyed while the window is still open.
// mTemporaryDataDir is set just for a folder Initialise made itself; one given with --data-dir is
// left alone.
Application::~Application() {
  if (mReader.joinable()) mReader.detach();  // blocked on stdin; the process is ending
  mWorld.reset();
  if (mWindow) mWindow->Close();
  if (!mTemporaryDataDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(mTemporaryDataDir, ignored);
  }
}

// The order matters: the content root before the config read from it, the data folder before the
// preferences opened in it, and the world with its content and systems before the first scene is
// built. On false the caller must not enter a loop, since the world or its scene may not exist.
bool Application::Initialise() {
  if (!mOptions.contentDir.empty()) Content::SetRoot(mOptions.contentDir);
  if (Content::Root().empty()) {
    std::string looked;
    for (const auto& dir : ContentFolderCandidates(ExecutablePath())) looked += " " + dir.string();
    LogError("no content folder found (looked in" + looked + "): pass --content-dir DIR");
    return false;
  }
  Config::LoadDefaults(Content::Root() + "/config.json");
  // Set after the defaults are loaded, so that the command line has the last word over
  // config.json.
  if (!mOptions.probeUrl.empty()) Config::Set("probe-url", mOptions.probeUrl);
  if (mOptions.seed) Random::Seed(*mOptions.seed);
  if (mOptions.autoplay && mOptions.dataDir.empty()) {
    // The bot plays from a fresh save and must never touch a person's progress.
    std::error_code noTemp;
    std::filesystem::path temp = std::filesystem::temp_directory_path(noTemp);
    if (noTemp) temp = "/tmp";
    std::string pattern = (temp / "closedcity-autoplay-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so from here on pattern holds the real folder's path.
    if (!mkdtemp(pattern.data())) {
      LogError("--autoplay: no temporary folder for a fresh save could be made; pass --data-dir DIR");
      return false;
    }
    // One path, two uses: dataDir feeds the override below, and mTemporaryDataDir marks the folder
    // for removal in the destructor.
    mOptions.dataDir = mTemporaryDataDir = pattern;
    LogInfo("autoplay: a fresh save in " + pattern + " (removed at exit)");
  }
  if (!mOptions.dataDir.empty()) Paths::SetDataDirOverride(mOptions.dataDir);
  if (!mOptions.language.empty()) AppServices::SetLanguageOverride(mOptions.language);
  AppServices::SetHeadless(mOptions.headless);
  AudioSystem::SetHeadless(mOptions.headless);
  Prefs::OpenDefault(Paths::PrefsFile());

  mWindowed = !mOptions.headless;
  if (mWindowed) {
    mWindow = std::make_unique<Window>();
    WindowSettings settings;
    settings.fullscreen = mOptions.fullscreen;
    settings.width = mOptions.windowWidth;
    settings.height = mOptions.windowHeight;
    // A failed window is not fatal. Both headless switches were already set to false above, so
    // they are set again here, and mWindowed turns false so that Frame and Run take their
    // windowless branches.
    if (!mWindow->Open(settings)) {
      LogWarning("no window could be opened: running headless instead");
      mWindow.reset();
      mWindowed = false;
      mOptions.headless = true;
      AppServices::SetHeadless(true);
      AudioSystem::SetHeadless(true);
    }
  }

  mWorld = std::make_unique<World>();
  Content::Install(*mWorld);
  // The navmesh of each scene is cached, so a second start does not rebuild it.
  mWorld->GetSystem<NavigationSystem>().SetCacheDirectory((Paths::CacheDir() / "navmesh").string());
  // GetSystem creates a system on first use; the call is made for that effect, so the UI system
  // exists before the first scene is built.
  mWorld->GetSystem<ui::UISystem>();
  if (mWindowed) {
    Input::Instance().AttachToWindow();
    mWorld->GetSystem<RenderSystem>();
    mWorld->SetRendering(true);
    // The screenshot key (F12) saves the next frame as closedcity-<n>.png in the current folder.
    mWindow->AddEventListener([this](const SDL_Event& e) {
      // Held-key repeats are dropped, so one press asks for one picture. mWorld is tested because
      // the destructor frees the world before it closes the window.
      if (e.type != SDL_KEYDOWN || e.key.repeat || !KeyTriggers(e.key.keysym.scancode, kScreenshotAction) || !mWorld) return;
      mWorld->GetSystem<RenderSystem>().RequestScreenshot(FreeScreenshotName("."));
    });
  }

  // The scene option wins, then the first scene of the build order; an empty name means there is
  // neither and ends start-up below.
  const std::string first = !mOptions.scene.empty() ? mOptions.scene
                            : Content::BuildOrder().empty() ? std::string()
                                                            : Content::BuildOrder().front();
  if (first.empty()) {
    LogError("no scenes found in " + Content::Root() + "/scenes");
    return false;
  }
  if (Content::SceneIndex(first) < 0) {
    LogError(UnknownSceneMessage(first, Content::BuildOrder()));
    return false;
  }
  mWorld->LoadSceneImmediately(first);
  // Taken after the load, so the time spent building the scene is not counted into the first
  // windowed frame.
  mLastFrame = std::chrono::steady_clock::now();
  return true;
}

// With closedcity-1.png and closedcity-3.png present the result is closedcity-2.png: gaps are
// filled. If a path can't be checked, exists reports false through the error code and that name is
// taken, so the search still ends.
std::string Application::FreeScreenshotName(const std::string& folder) {
  std::error_code ignored;
  for (int n = 1;; ++n) {
    const std::string name = "closedcity-" + std::to_string(n) + ".png";
    const std::filesystem::path path = std::filesystem::path(folder) / name;
    if (!std::filesystem::exists(path, ignored)) return folder == "." ? name : path.string();
  }
}

void Application::Frame() {
  float dt = mOptions.dt;
  if (mWindowed) {
    if (!mWindow->PollEvents()) {
      mQuit = true;
      return;
    }
    const auto now = std::chrono::steady_clock::now();
    dt = std::min(0.1f, std::chrono::duration<float>(now - mLastFrame).count());
    mLastFrame = now;
  }
  DriveBot();
  {
    // The frames that load a scene and start its components write what they save (the money,
    // the stage of the story, ...) in one commit, one sync, instead of one each.
    std::optional<Prefs::Batch> startWrites;
    if (mWorld->SceneLoadPending() || mWorld->SceneLoadCount() != mStartedLoads) startWrites.emplace();
    mStartedLoads = mWorld->SceneLoadCount();
    mWorld->Frame(dt, dt);
  }
  // Values that could not be saved are tried again every few seconds.
  Prefs::Instance().Update();
  if (mWindowed) {
    if (AppServices::VSyncCount() != mAppliedVSync) {
      mAppliedVSync = AppServices::VSyncCount();
      mWindow->SetVSync(mAppliedVSync);
    }
    mWindow->WaitForNextFrame(AppServices::TargetFrameRate());
  }
}

void Application::DriveBot() {
  if (mWindowed) {
    // On the key going down, not on it being held at frame time: a tap shorter than a frame
    // (a slow frame, or down and up between two frames) still counts.
    bool pressed = false;
    // TakeKeyDown stands left of the || so it runs for every bound key. The other way round, a
    // second key pressed in the same frame would be skipped, and its press could switch the bot
    // back a frame later.
    for (SDL_Scancode key : KeysFor(kAutoplayAction)) pressed = Input::Instance().TakeKeyDown(int(key)) || pressed;
    if (pressed) {
      if (!mBot) mBot = CreateAutoplay(mOptions.seed.value_or(0), mOptions.autoplayTrace);
      if (mBot) {
        // When the bot is on, its held keys and sticks are lifted before the flag flips, or they
        // would stay down for the person. The bot object is kept, so the next press resumes the
        // same one.
        if (mBotOn) mBot->ReleaseControls(*mWorld);
        mBotOn = !mBotOn;
        LogInfo(std::string("autoplay: the bot ") + (mBotOn ? "has the controls (F9 takes them back)" : "gave the controls back"));
      }
    }
  }
  if (mBotOn && mBot) mBot->BeforeFrame(*mWorld);
}

// Needs mBot, which Run has checked. Reaching a limit given with --demo-seconds counts as success:
// 60 s asked for and played returns 0, while running into the default 1200 s with the story
// unfinished returns 1.
int Application::RunAutoplay() {
  // Until the story is finished, or for --demo-seconds; the default limit is 20 minutes of game time.
  const float limit = mOptions.demoSecondsGiven ? mOptions.demoSeconds : 1200.0f;
  LogInfo("autoplay: the bot plays from scene '" + mWorld->SceneName() + "' for at most " +
          std::to_string(int(limit)) + " s of game time");
  while (!mQuit && Time::time < limit && !mBot->Finished()) Frame();
  PrintAutoplaySummary();
  if (mBot->Finished() || mOptions.demoSecondsGiven) return 0;
  LogError("autoplay: the story was not finished within " + std::to_string(int(limit)) + " s of game time");
  return 1;
}

void Application::PrintAutoplaySummary() {
  const std::string summary = mBot->Summary();
  std::fprintf(stdout, "autoplay: %s\n", summary.c_str());
  std::fflush(stdout);
}

void Application::RunFrames(int frames) {
  for (int i = 0; i < frames && !mQuit; ++i) Frame();
}

void Application::StartStdinReader() {
  mReader = std::thread([this] {
    std::string line;
    while (std::getline(std::cin, line)) {
      std::lock_guard<std::mutex> lock(mLinesMutex);
      mLines.push_back(line);
    }
    std::lock_guard<std::mutex> lock(mLinesMutex);
    mStdinClosed = true;
  });
}

// No frames are run here between commands, so game time stands still unless a command runs some.
// The end of stdin ends the run with code 0.
int Application::RunDriverHeadless() {
  std::string line;
  while (!mQuit && std::getline(std::cin, line)) {
    if (IsBlankLine(line)) continue;
    const std::string answer = mDriver->Execute(line);
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    std::fputc('\n', stdout);
    // Flushed after each answer, because stdout to a pipe is buffered and a program waiting for
    // the reply would hang.
    std::fflush(stdout);
    if (mDriver->QuitRequested()) mQuit = true;
  }
  return 0;
}

int Application::RunDemo() {
  // The demo is a driver script (content/demo.txt) told the way a person follows it: the screens
  // reached, what the player does, the stage and money; raw driver answers are not shown.
  const std::string scriptPath = Content::Root() + "/demo.txt";
  std::ifstream script(scriptPath);
  if (!script) LogWarning("demo: no script at " + scriptPath);
  // With exceptions turned off, an answer that is not valid JSON becomes a discarded value, which
  // DemoScript treats as a failed command.
  DemoScript demo([this](const std::string& line) { return nlohmann::json::parse(mDriver->Execute(line), nullptr, false); },
                  [this] { return mWorld->SceneName(); }, [] { return double(Time::time); }, std::cout);
  std::string line;
  while (!mQuit && script && std::getline(script, line)) {
    demo.RunLine(line);
    if (mDriver->QuitRequested()) mQuit = true;
  }
  // Then let the city live for the rest of the demo time, reporting now and then.
  const int every = std::max(1, int(5.0f / mOptions.dt));
  for (int i = 1; !mQuit && Time::time < mOptions.demoSeconds; ++i) {
    Frame();
    if (i % every == 0) demo.Report();
  }
  demo.Print("Demo over after " + std::to_string(int(Time::time)) + " s of game time.");
  return 0;
}

int Application::RunInteractive() {
  if (mOptions.driver) StartStdinReader();
  while (!mQuit) {
    if (mOptions.driver) {
      std::deque<std::string> lines;
      {
        std::lock_guard<std::mutex> lock(mLinesMutex);
        // The lock is held just for the swap, so a long command does not block the reader thread.
        lines.swap(mLines);
      }
      for (const auto& l : lines) {
        if (IsBlankLine(l)) continue;
        const std::string answer = mDriver->Execute(l);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        if (mDriver->QuitRequested()) mQuit = true;
      }
    }
    if (!mQuit) Frame();
    // --demo-seconds ends a run in the window as it ends one without.
    if (mOptions.demoSecondsGiven && Time::time >= mOptions.demoSeconds) {
      LogInfo("the run ends after " + std::to_string(int(Time::time)) + " s of game time (--demo-seconds)");
      mQuit = true;
    }
  }
  // A bot switched on with F9 alone gets no summary; it belongs to --autoplay runs.
  if (mOptions.autoplay && mBot) PrintAutoplaySummary();
  return 0;
}

int Application::Run() {
  if (!Initialise()) return 1;
  mDriver = std::make_unique<Driver>(*this);
  int code = 0;
  if (mOptions.autoplay) {
    mBot = CreateAutoplay(mOptions.seed.value_or(0), mOptions.autoplayTrace);
    if (!mBot) {
      LogError("--autoplay: this build has no player bot");
      return 1;
    }
    mBotOn = true;
  }
  // The choice rests on mWindowed, not on the options, so a window that failed to open lands in a
  // windowless loop. With --autoplay and the driver together and no window, the driver loop runs
  // and the bot plays in whatever frames the commands run.
  if (mOptions.autoplay && !mWindowed && !mOptions.driver) code = RunAutoplay();
  else code = !mWindowed && mOptions.driver ? RunDriverHeadless() : !mWindowed ? RunDemo() : RunInteractive();
  // A last try for values that could not be saved during play.
  Prefs::Instance().Flush();
  return code;
}

}  // namespace cc
