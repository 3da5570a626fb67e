#pragma once
// The mission chain on a small stage: the repository's content, English texts, a registry set up as
// the map start-up does, the map's HUD (with the phone) under a UI root, and a player that is moved
// by setting its position (a character controller, tagged "Player"). Fixed frame time.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/content/Resources.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "game/flow/FlowFixture.h"
#include "game/registry/RegistryFixture.h"
#include "Scripts/Game/ArrowToTask.h"
#include "Scripts/Game/Message.h"
#include "Scripts/Game/PhoneIco.h"
#include "Scripts/ObjectsGL.h"
#include "support/TempDir.h"

namespace story_test {

/// A popup on screen: which template it came from and what it shows.
struct Popup {
  bool phone = false;
  std::string text;
  bool operator==(const Popup& o) const { return phone == o.phone && text == o.text; }
};
inline std::ostream& operator<<(std::ostream& os, const Popup& p) {
  return os << (p.phone ? "phone:\"" : "plain:\"") << p.text << "\"";
}

/// The repository's content with some templates replaced by stand-ins: a temporary folder whose
/// folders link to the real ones, except those that hold a stand-in. SetRoot'ed while it lives.
class OverlayContent {
 public:
  /// `templates` maps resource paths to the JSON of their stand-in.
  explicit OverlayContent(const std::vector<std::pair<std::string, std::string>>& templates) {
    namespace fs = std::filesystem;
    mSavedRoot = cc::Content::Root();
    mDir = cc::test::MakeTempDir("cc-story");
    if (mDir.empty()) return;
    const fs::path real = mSavedRoot;
    for (const auto& [path, json] : templates) {
      const fs::path file = mDir / "templates" / (path + ".json");
      fs::create_directories(file.parent_path());
      std::ofstream(file) << json;
    }
    // Everything else is the real content, copied (a link out of the content folder is refused).
    Mirror(real, mDir);
    cc::Content::SetRoot(mDir.string());
  }
  ~OverlayContent() {
    cc::Content::SetRoot(mSavedRoot);
    std::error_code ec;
    std::filesystem::remove_all(mDir, ec);
  }

 private:
  static void Mirror(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    for (const auto& entry : fs::directory_iterator(from)) {
      const fs::path target = to / entry.path().filename();
      if (!fs::exists(target)) fs::copy(entry.path(), target, fs::copy_options::recursive);
      else if (fs::is_directory(target) && !fs::is_symlink(target)) Mirror(entry.path(), target);
    }
  }
  std::filesystem::path mDir;
  std::string mSavedRoot;
};

class StoryTest : public flow_test::FlowTest {
 protected:
  static constexpr cc::Vec3 kAway{-2.3f, 0.2f, -42.0f};  // the map's spawn, far from every goal

  void SetUp() override {
    FlowTest::SetUp();
    registry_test::ResetRegistry();
    FillTexts("English");
    OpenSceneWithCanvas();
    ObjectsGL::SetUp();
    ObjectsGL::_BackPack.emplace();
    hud = cc::Instantiate("UI/HudMap", Get("Canvas"));
    player = &W().CreateObject("Player");
    player->SetTag("Player");
    auto* mover = player->AddComponent<cc::CharacterController>();
    mover->radius = 0.4f;
    mover->height = 1.8f;
    mover->center = {0.0f, 0.9f, 0.0f};
    player->GetTransform().SetPosition(kAway);
    ObjectsGL::_Player = player;
    Step();
  }
  void TearDown() override {
    FlowTest::TearDown();
    registry_test::ResetRegistry();
  }

  /// Localised text N of the table in use.
  static const std::string& T(int n) { return Perevod::_T.at(size_t(n)); }

  /// Taps the phone icon of the HUD; its popup starts in the frame that follows.
  void TapPhone() {
    Click("PhoneIco");
    Step();
  }

  PhoneIco* Phone() { return ObjectsGL::_PhoneIco.Get(); }

  /// A trigger box of `size` at `position` with component C on it.
  template <class C>
  C* Trigger(const std::string& name, cc::Vec3 position, cc::Vec3 size = {4.0f, 3.0f, 4.0f}) {
    cc::SceneObject& o = W().CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto* box = o.AddComponent<cc::BoxCollider>();
    box->isTrigger = true;
    box->size = size;
    box->center = {0.0f, size.y / 2.0f, 0.0f};
    return o.AddComponent<C>();
  }

  /// Puts the player at `p` and runs two frames, so a trigger there hears it.
  void MoveTo(cc::Vec3 p) {
    player->GetTransform().SetPosition(p);
    Step(2);
  }

  /// Every popup alive now, oldest first.
  std::vector<Popup> Popups() {
    std::vector<Popup> out;
    for (Message* m : W().FindObjectsOfType<Message>(true)) {
      if (m->Object().IsDestroyPending()) continue;
      cc::ui::Text* t = m->_Text.Get();
      out.push_back({m->Object().Name() == "MessagePhone", t ? t->text : std::string()});
    }
    return out;
  }
  /// Removes every popup, so the next check sees only new ones.
  void ClosePopups() {
    for (Message* m : W().FindObjectsOfType<Message>(true)) m->_Close();
    Step();
  }

  /// Live objects carrying component C (pending destruction excluded).
  template <class C>
  std::vector<C*> Live() {
    std::vector<C*> out;
    for (C* c : W().FindObjectsOfType<C>(true))
      if (!c->Object().IsDestroyPending()) out.push_back(c);
    return out;
  }
  template <class C>
  int Count() { return int(Live<C>().size()); }

  /// The one live arrow; null when there is none.
  ArrowToTask* Arrow() {
    const auto arrows = Live<ArrowToTask>();
    return arrows.size() == 1 ? arrows.front() : nullptr;
  }

  int SavedStage() { return cc::Prefs::Instance().GetInt("_TaskID", -1); }

  cc::SceneObject* hud = nullptr;
  cc::SceneObject* player = nullptr;
};

}  // namespace story_test
