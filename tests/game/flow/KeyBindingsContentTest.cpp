// The keys reach real content: every button the binding table names exists in the scene or
// template where it acts, every screen with one obvious answer marks its default button, and the
// confirming and closing keys work on the consent, menu, story, death and settings screens.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "FlowFixture.h"
#include "engine/content/Resources.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"
#include "Scripts/Game/Setup.h"

namespace flow_test {
namespace {

using Json = nlohmann::json;

// Where a content file keeps something a key must reach.
struct Home {
  const char* file;  // "scenes/Policy" or "templates/UI/PanelSetup" (under the content folder)
};

// The object each named binding presses lives here.
const std::map<std::string, Home> kButtonHomes = {
    {"ButtonYes", {"scenes/Policy"}},
    {"ButtonNo", {"scenes/Policy"}},
    {"ButtonPlus", {"templates/UI/PanelSetup"}},
    {"ButtonMinus", {"templates/UI/PanelSetup"}},
    {"ButtonMainMenu", {"templates/UI/PanelSetup"}},
    {"IcoSetup", {"templates/UI/HudMap"}},
    {"ButtonUp", {"templates/UI/CanvasCarControll"}},
    {"ButtonDown", {"templates/UI/CanvasCarControll"}},
    {"ButtonLeft", {"templates/UI/CanvasCarControll"}},
    {"ButtonRight", {"templates/UI/CanvasCarControll"}},
    {"HandCarDoor", {"templates/UI/HandCarDoor"}},
    {"ShootIco", {"templates/UI/ShootIco"}},
    {"BackPackIco", {"scenes/Map0"}},
    {"PhoneIco", {"scenes/Map0"}},
};

// Screens whose one obvious answer Enter and Space give, and screens that Escape closes.
const std::vector<Home> kDefaultHomes = {
    {"scenes/Policy"},          {"scenes/Main"},          {"scenes/Task"},
    {"templates/UI/PanelDead"}, {"templates/UI/PanelSetup"}, {"templates/UI/PanelWin"},
};
// PanelSetup is in both lists: it has one button for the confirming keys and one for Escape.
const std::vector<Home> kCancelHomes = {
    {"templates/UI/PanelSetup"},
    {"templates/UI/Message"},
    {"templates/UI/MessagePhone"},
    {"templates/UI/BackPack"},
};

// Gives nothing for a file that is missing or malformed, so callers see "no such button" and not
// an exception.
std::optional<Json> Load(const std::string& file) {
  std::ifstream in(cc::Content::Root() + "/" + file + ".json");
  if (!in) return std::nullopt;
  // The last two arguments turn exceptions off and allow comments in the JSON.
  Json j = Json::parse(in, nullptr, false, true);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Calls `fn` for every object of a scene or template file and of the templates it builds in place.
void ForEachObject(const Json& o, const std::function<void(const Json&)>& fn, int depth = 0) {
  // depth grows only when a template is entered, not for children. The limit ends the walk if
  // templates build each other in a circle.
  if (!o.is_object() || depth > 8) return;
  fn(o);
  // The object that names a template is visited first, then the template's own root and children,
  // so a button counts wherever it is declared. "UI/Message" is read from
  // templates/UI/Message.json.
  if (o.contains("template") && o["template"].is_string())
    if (auto t = Load("templates/" + o["template"].get<std::string>())) ForEachObject(*t, fn, depth + 1);
  if (o.contains("children"))
    for (const Json& c : o["children"]) ForEachObject(c, fn, depth);
}
void ForEachObjectOfFile(const Json& file, const std::function<void(const Json&)>& fn) {
  // A scene file keeps its roots in an "objects" list, while a template file is a single object
  // itself.
  if (file.contains("objects"))
    for (const Json& o : file["objects"]) ForEachObject(o, fn);
  else ForEachObject(file, fn);
}

// The pointer leads into the given object, so it is valid only as long as that JSON lives. Null
// means that the object has no Button component.
const Json* ButtonOf(const Json& o) {
  if (!o.contains("components")) return nullptr;
  for (const Json& c : o["components"])
    if (c.value("type", "") == "Button") return &c;
  return nullptr;
}

// The name and the Button component must be on the same object; a label with the right name is not
// enough. A file that cannot be loaded gives false.
bool HasButtonNamed(const std::string& file, const std::string& name) {
  const auto j = Load(file);
  bool found = false;
  if (j) ForEachObjectOfFile(*j, [&](const Json& o) { found = found || (o.value("name", "") == name && ButtonOf(o)); });
  return found;
}

// Counts through nested templates too. A button without the flag counts as not marked.
int CountButtonsWith(const std::string& file, const char* flag) {
  const auto j = Load(file);
  int n = 0;
  if (j)
    ForEachObjectOfFile(*j, [&](const Json& o) {
      if (const Json* b = ButtonOf(o); b && b->value(flag, false)) ++n;
    });
  return n;
}

TEST(KeyBindingTable, table_should_bindNoKeyOrPadButtonTwiceWithinAMode) {
  const std::vector<std::string> conflicts = cc::FindBindingConflicts(cc::KeyBindings());
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(conflicts.empty()) << conflicts.front();
}

TEST(KeyBindingTable, everyAction_should_haveATriggerADescriptionAndATarget) {
  // These actions are handled by the engine itself, so they are accepted without a button or a
  // movement axis.
  const std::set<std::string> engineActions = {cc::kCaptureMouseAction, cc::kAutoplayAction, cc::kFullscreenAction,
                                               cc::kScreenshotAction, cc::kFrameCounterAction};
  std::set<std::string> actions;
  for (const cc::KeyBinding& b : cc::KeyBindings()) {
    // One kind of trigger is enough: an action may have only keys or only pad buttons.
    EXPECT_FALSE(b.keys.empty() && b.pads.empty()) << b.action;
    EXPECT_FALSE(b.description.empty()) << b.action;
    // A binding must lead somewhere: to a button, along a movement axis or to an engine action.
    EXPECT_TRUE(!b.button.empty() || b.moveAxis != cc::Vec2(0) || engineActions.count(b.action)) << b.action;
    EXPECT_TRUE(actions.insert(b.action).second) << "action names are unique: " << b.action;
  }
  for (const char* a : {cc::kAutoplayAction, cc::kFullscreenAction, cc::kScreenshotAction})
    EXPECT_TRUE(actions.count(a)) << a << " is in the table";
  EXPECT_TRUE(cc::KeyTriggers(SDL_SCANCODE_F9, cc::kAutoplayAction));
  EXPECT_TRUE(cc::KeyTriggers(SDL_SCANCODE_F11, cc::kFullscreenAction));
  EXPECT_TRUE(cc::KeyTriggers(SDL_SCANCODE_F12, cc::kScreenshotAction));
}

TEST(KeyBindingTargets, everyNamedButton_should_existWhereItActs) {
  for (const cc::KeyBinding& b : cc::KeyBindings()) {
    // The default and cancel entries stand for a role that many screens fill, not for an object's
    // name. The next test covers them.
    if (b.button.empty() || b.button == cc::kDefaultButton || b.button == cc::kCancelButton) continue;
    const auto home = kButtonHomes.find(b.button);
    // This has to be an ASSERT because the iterator is dereferenced right after it. A new named
    // binding therefore also needs an entry in kButtonHomes.
    ASSERT_NE(home, kButtonHomes.end()) << "binding '" << b.action << "' names '" << b.button
                                        << "': add where that button lives to kButtonHomes";
    EXPECT_TRUE(HasButtonNamed(home->second.file, b.button)) << "binding '" << b.action << "': no button named '" << b.button << "' in "
                       << home->second.file << ".json";
  }
}

TEST(KeyBindingTargets, screens_should_markOneDefaultAndOneCancelButton) {
  struct Role {
    const std::vector<Home>* homes;
    const char* flag;
  };
  for (const Role& role : {Role{&kDefaultHomes, "defaultButton"}, Role{&kCancelHomes, "cancelButton"}}) {
    for (const Home& h : *role.homes) {
      // Exactly one is required: with none the key would do nothing on that screen, and with two
      // the choice would be ambiguous.
      EXPECT_EQ(CountButtonsWith(h.file, role.flag), 1) << h.file << ": " << role.flag;
    }
  }
  EXPECT_EQ(CountButtonsWith("templates/UI/HudMap", "defaultButton"), 0) << "Space fires on the HUD";
}

// ---- The keys on the screens ----

class ScreenKeysTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Input is shared by the whole process, so a key left down by an earlier test would leak into
    // this one. TearDown resets it again for the next.
    cc::Input::Instance().Reset();
    // The probe address is on the local machine, so the tests do not depend on an outside network.
    cc::Config::Set("probe-url", "http://127.0.0.1:1/");
  }
  void TearDown() override {
    cc::Input::Instance().Reset();
    FlowTest::TearDown();
  }
  // The key is down for one full frame and up for another, so the screen sees both the press and
  // the release. Each tap therefore costs 0.1 s of game time.
  void Tap(SDL_Scancode key) {
    cc::Input::Instance().InjectKey(int(key), true);
    Step();
    cc::Input::Instance().InjectKey(int(key), false);
    Step();
  }
  // Looks through every load recorded so far, including those made by Open. Ask about a scene
  // before opening it by hand, or clear mLoads first.
  bool Loaded(const std::string& scene) const {
    return std::find(Loads().begin(), Loads().end(), scene) != Loads().end();
  }
};

class ConfirmKeyTest : public ScreenKeysTest, public ::testing::WithParamInterface<SDL_Scancode> {};

TEST_P(ConfirmKeyTest, confirmKey_should_pressTheDefaultButtonOfEachScreen) {
  const SDL_Scancode key = GetParam();
  Open("Policy");
  Tap(key);
  Step();
  EXPECT_TRUE(Loaded("Main")) << "consent: Yes";

  // The menu is opened anew, so its five hidden seconds start from here whatever the consent step
  // left behind.
  Open("Main");
  Tap(key);
  Wait(1.5);
  EXPECT_FALSE(Loaded("Task")) << "the menu body (and its start button) is hidden for 5 s";
  // By now 1.65 s have passed: 0.05 s in Open, 0.1 s in the tap and 1.5 s of waiting. Four more
  // make 5.65 s, past the hidden time.
  Wait(4.0);
  Tap(key);
  Wait(1.5);
  EXPECT_TRUE(Loaded("Task")) << "menu: Start";

  Open("Task");
  Tap(key);
  Wait(0.5);
  EXPECT_TRUE(Loaded("Map0")) << "story: Start";

  // The death panel over the HUD: Space restarts instead of firing.
  OpenSceneWithCanvas();
  ASSERT_NE(cc::Instantiate("UI/HudMap", Get("Canvas")), nullptr);
  ASSERT_NE(cc::Instantiate("UI/PanelDead", Get("Canvas")), nullptr);
  Step();
  // The running scene is already recorded as "Task", so without this the check below would pass
  // with no reload at all.
  mLoads.clear();
  Tap(key);
  Wait(0.5);
  EXPECT_TRUE(Loaded("Task")) << "death panel: Try again reloads the running scene";
}

// SDL names these keys "Return" and "Space", which are valid as test names.
INSTANTIATE_TEST_SUITE_P(Keys, ConfirmKeyTest, ::testing::Values(SDL_SCANCODE_RETURN, SDL_SCANCODE_SPACE),
                         [](const auto& info) { return std::string(SDL_GetScancodeName(info.param)); });

TEST_F(ScreenKeysTest, escape_should_openTheSettingsFromTheHudAndCloseThemAgain) {
  OpenSceneWithCanvas();
  ASSERT_NE(cc::Instantiate("UI/HudMap", Get("Canvas")), nullptr);
  Step();
  // The leading :: is needed because ::testing::Test has a member called Setup, which a plain name
  // would find inside a test body.
  auto panels = [&] { return int(W().FindObjectsOfType<::Setup>().size()); };
  Tap(SDL_SCANCODE_ESCAPE);
  ASSERT_EQ(panels(), 1) << "Escape presses the gear";
  // On a US keyboard layout the plus sign shares this key.
  Tap(SDL_SCANCODE_EQUALS);
  EXPECT_FLOAT_EQ(FPSController::Sensitivity, 1.1f) << "+ raises the sensitivity while the panel is open";
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(panels(), 0) << "Escape closes the panel instead of opening a second one";
  // This Escape opens the panel again, so that Enter has one to close.
  Tap(SDL_SCANCODE_ESCAPE);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(panels(), 0) << "Enter continues";
}

TEST_F(ScreenKeysTest, escape_should_closeAMessagePopupBeforeOpeningTheSettings) {
  OpenSceneWithCanvas();
  ASSERT_NE(cc::Instantiate("UI/HudMap", Get("Canvas")), nullptr);
  // With the HUD's gear and the popup's close button both present, one Escape has two possible
  // targets, and the popup must win.
  ASSERT_NE(cc::Instantiate("UI/Message", Get("Canvas")), nullptr);
  Step();
  Tap(SDL_SCANCODE_ESCAPE);
  // Exists leaves out objects already marked for destruction, so the popup counts as gone as soon
  // as it is being removed.
  EXPECT_FALSE(Exists("Message"));
  EXPECT_TRUE(W().FindObjectsOfType<::Setup>().empty());
}

}  // namespace
}  // namespace flow_test
