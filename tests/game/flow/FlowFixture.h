#pragma once
// A world that builds the repo's scenes and templates, a store file of its own, English texts and
// helpers to drive screens frame by frame with a fixed frame time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/content/Content.h"
#include "engine/core/Config.h"
#include "engine/core/World.h"
#include "engine/platform/AppServices.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"
#include "support/TempDir.h"

namespace flow_test {

/// Registry values the screens read or write, back to their process-start values.
inline void ResetFlowState() {
  ObjectsGL::_MessageText.clear();
  ObjectsGL::_Lifes = 5;
  ObjectsGL::_Canvas.Reset();
  ObjectsGL::_Internet = false;
  FPSController::Sensitivity = 1.0f;
  Perevod::_T.clear();
}

class FlowTest : public ::testing::Test {
 protected:
  static constexpr float kDt = 0.05f;  // fixed frame time of these tests, seconds

  void SetUp() override {
    ResetFlowState();
    cc::AppServices::SetHeadless(true);
    cc::AudioSystem::SetHeadless(true);
    mDir = cc::test::MakeTempDir("cc-flow");
    ASSERT_FALSE(mDir.empty());
    ASSERT_TRUE(cc::Prefs::Instance().Open(mDir / "prefs.sqlite3"));
    mWorld = std::make_unique<cc::World>();
    cc::Content::Install(*mWorld);
    // Scene loads are recorded; "Map0" (the city) is stood in for by an empty scene so the flow
    // screens are tested on their own.
    mWorld->SetSceneBuilder([this](cc::World& w, const std::string& name) {
      mLoads.push_back(name);
      if (name == "Map0") return true;
      return cc::Content::BuildScene(w, name);
    });
    mWorld->SetSceneIndexer(
        [](int i) {
          const auto order = BuildOrder();
          return (i >= 0 && i < int(order.size())) ? order[size_t(i)] : std::string();
        },
        [](const std::string& name) {
          const auto order = BuildOrder();
          const auto it = std::find(order.begin(), order.end(), name);
          return it == order.end() ? -1 : int(it - order.begin());
        });
    mWorld->GetSystem<cc::ui::UISystem>().SetScreenSize({1920.0f, 1080.0f});
    FillTexts("English");
  }

  void TearDown() override {
    mWorld.reset();
    cc::Prefs::Instance().Close();
    cc::AppServices::SetLanguageOverride("");
    ResetFlowState();
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }

  /// Fills the text table as the start-up scene does, for `language` (the next scene load
  /// removes the object that did it).
  void FillTexts(const std::string& language) {
    cc::AppServices::SetLanguageOverride(language);
    W().CreateObject("Perevod").AddComponent<Perevod>();
    W().RunStartPass();
  }

  cc::World& W() { return *mWorld; }

  /// The content's build order, with the map's stand-in in its place when the map is not there.
  static std::vector<std::string> BuildOrder() {
    std::vector<std::string> order = cc::Content::BuildOrder();
    if (std::find(order.begin(), order.end(), "Map0") == order.end())
      order.insert(order.begin() + std::min<std::ptrdiff_t>(3, std::ptrdiff_t(order.size())), "Map0");
    return order;
  }

  /// Loads a scene now and runs its first frame.
  void Open(const std::string& scene) {
    ASSERT_TRUE(W().LoadSceneImmediately(scene)) << scene;
    Step();
  }

  /// Opens "Task" (a running scene with a UI root and a build index) and registers its canvas as the
  /// map's UI root, so popups and panels have somewhere to go.
  void OpenSceneWithCanvas() {
    Open("Task");
    ObjectsGL::_Canvas = Get("Canvas");
  }

  /// Runs `n` frames of `dt` game time and `unscaled` real time.
  void Step(int n = 1, float dt = kDt, float unscaled = -1.0f) {
    for (int i = 0; i < n; ++i) W().Frame(dt, unscaled < 0.0f ? dt : unscaled);
  }
  /// Runs frames until `seconds` of game time have passed (rounded to whole frames).
  void Wait(double seconds) { Step(int(seconds / kDt + 0.5)); }

  /// The live object of that name (inactive too); fails the test when there is none.
  cc::SceneObject* Get(const std::string& name) {
    for (cc::SceneObject* o : W().FindAllByName(name, true))
      if (!o->IsDestroyPending()) return o;
    ADD_FAILURE() << "no object named " << name;
    return nullptr;
  }
  bool Exists(const std::string& name) {
    for (cc::SceneObject* o : W().FindAllByName(name, true))
      if (!o->IsDestroyPending()) return true;
    return false;
  }
  /// The string of the UI text on the object at `path` below the object `root`.
  std::string TextAt(const std::string& root, const std::string& path = "") {
    cc::SceneObject* o = Get(root);
    if (!o) return "<missing>";
    if (!path.empty()) {
      cc::Transform* t = o->GetTransform().Find(path);
      if (!t) return "<missing " + path + ">";
      o = &t->Object();
    }
    cc::ui::Text* text = o->GetComponent<cc::ui::Text>();
    return text ? text->text : "<no text>";
  }
  /// Presses and releases the named button as a finger would: its content bindings run.
  void Click(const std::string& name) {
    cc::SceneObject* o = Get(name);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(o->ActiveInHierarchy()) << name << " is not reachable";
    cc::ui::Button* button = o->GetComponent<cc::ui::Button>();
    ASSERT_NE(button, nullptr) << name << " is not a button";
    button->Press();
    button->Release(true);
  }
  /// Scene builds requested so far, by name.
  const std::vector<std::string>& Loads() const { return mLoads; }

  std::filesystem::path mDir;
  std::unique_ptr<cc::World> mWorld;
  std::vector<std::string> mLoads;
};

}  // namespace flow_test
