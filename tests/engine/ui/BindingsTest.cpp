// Key binding table and button bindings to registered handlers.
#include <algorithm>

#include "UiFixture.h"
#include "engine/core/Reflection.h"
#include "engine/platform/KeyBindings.h"
#include "TestKeyTable.h"

namespace cc::ui::testing {

/// A game-like component with button handlers.
class HandlerTarget : public Component {
 public:
  // Handlers append here in the order they run, and the tests compare the whole vector, so a
  // missing, repeated or misplaced call fails them.
  std::vector<std::string> calls;
  void _Down() { calls.push_back("_Down"); }
  void _Up() { calls.push_back("_Up"); }
  void _Click() { calls.push_back("_Click"); }
};

// The strings are the names a button binding gives in its handler field; MakeBoundButton and the
// tests below use the same spellings, so a rename has to be made in both places.
CC_REGISTER_COMPONENT(HandlerTarget, cc::Component) {
  t.Handler("_Down", &HandlerTarget::_Down);
  t.Handler("_Up", &HandlerTarget::_Up);
  t.Handler("_Click", &HandlerTarget::_Click);
}

namespace {

TEST(KeyBindingTable, conflictCheck_should_reportAKeyBoundTwiceInOneModeOnly) {
  // Two clashes are planted. A and C share the Q key on foot, where Q is only C's second key, and
  // C and D share pad button A. B also uses Q, but in another mode.
  std::vector<KeyBinding> table = {
      {"A", "On foot", {SDL_SCANCODE_Q}, {}, "ButtonA", {}, ""},
      {"B", "Driving", {SDL_SCANCODE_Q}, {}, "ButtonB", {}, ""},  // other mode: fine
      {"C", "On foot", {SDL_SCANCODE_Z, SDL_SCANCODE_Q}, {SDL_CONTROLLER_BUTTON_A}, "ButtonC", {}, ""},
      {"D", "On foot", {}, {SDL_CONTROLLER_BUTTON_A}, "ButtonD", {}, ""},
  };
  const std::vector<std::string> conflicts = FindBindingConflicts(table);
  // The count of two proves that B's Q is not reported against A or C; the order follows the
  // table, A with C before C with D.
  ASSERT_EQ(conflicts.size(), 2u);
  EXPECT_NE(conflicts[0].find("'A' and 'C'"), std::string::npos) << conflicts[0];
  EXPECT_NE(conflicts[1].find("'C' and 'D'"), std::string::npos) << conflicts[1];
}

TEST(KeyBindingTable, registeredNames_should_resolveToScancodesAndPadButtons_andUnknownOnesBeLeftOut) {
  RegisterKeyBindings({{"Jump", "On foot", {"Space", "NoSuchKey", "F9"}, {"a", "nosuchpad", "dpup"}, "ButtonJump", {}, "jump"},
                       {"Shot", "Anywhere", {"F12"}, {}, "", {}, "screenshot"}});
  // Exactly two rows means that registering replaces the table instead of adding to it.
  ASSERT_EQ(KeyBindings().size(), 2u);
  const KeyBinding& jump = KeyBindings()[0];
  // The unknown name sat between two good ones, so this also checks that the rest keep their order
  // and leave no gap or unknown scancode behind.
  EXPECT_EQ(jump.keys, (std::vector<SDL_Scancode>{SDL_SCANCODE_SPACE, SDL_SCANCODE_F9}));
  EXPECT_EQ(jump.pads, (std::vector<SDL_GameControllerButton>{SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_UP}));
  EXPECT_TRUE(KeyTriggers(SDL_SCANCODE_F12, "Shot"));
  EXPECT_FALSE(KeyTriggers(SDL_SCANCODE_F9, "Shot"));
  EXPECT_EQ(KeysFor("Shot"), std::vector<SDL_Scancode>{SDL_SCANCODE_F12});
  const std::string md = ControlsMarkdown();
  // The mode is printed in lower case, names are joined with commas, and the pad name dpup is
  // spelled out. A row without pad buttons keeps an empty last cell, hence the two spaces in the
  // next check.
  EXPECT_NE(md.find("| on foot | jump | Space, F9 | A, d-pad up |"), std::string::npos) << md;
  EXPECT_NE(md.find("| anywhere | screenshot | F12 |  |"), std::string::npos) << md;
  // The registered table outlives this test, so the shared test table is put back; otherwise Jump
  // and Shot would stay registered.
  RegisterKeyBindings(TestKeyTable());
}

TEST(KeyBindingTable, scancodeNames_should_resolveCaseInsensitively) {
  EXPECT_EQ(ScancodeFromName("W"), SDL_SCANCODE_W);
  EXPECT_EQ(ScancodeFromName("space"), SDL_SCANCODE_SPACE);
  EXPECT_EQ(ScancodeFromName("Escape"), SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(ScancodeFromName("Left"), SDL_SCANCODE_LEFT);
  EXPECT_EQ(ScancodeFromName("NoSuchKey"), SDL_SCANCODE_UNKNOWN);
}

class ButtonBindingTest : public UiTest {
 protected:
  // A button whose three binding lists call handlers of `target`, set through reflection as the
  // content loader and the driver do.
  Button& MakeBoundButton(const std::string& name, Vec2 center) {
    // A second button joins the canvas of the first, which makes them siblings; the hierarchy
    // order test depends on that.
    Canvas* existing = world.FindObjectOfType<Canvas>();
    SceneObject& canvas = existing ? existing->Object() : MakeCanvas();
    SceneObject& o = MakeButton(name, canvas, center);
    Button* b = o.GetComponent<Button>();
    // A binding names its target by the object's packed id, then the component and the handler by
    // their registered names, so target must be set before this runs.
    const Json id = target->Object().Id().Packed();
    ReadContext ctx;
    auto binding = [&](const char* handler) {
      return Json::array({{{"target", id}, {"component", "HandlerTarget"}, {"handler", handler}}});
    };
    EXPECT_TRUE(SetField(*b, "onPress", binding("_Down"), ctx));
    EXPECT_TRUE(SetField(*b, "onRelease", binding("_Up"), ctx));
    EXPECT_TRUE(SetField(*b, "onClick", binding("_Click"), ctx));
    // A field that cannot be read fails here, not later as a puzzling missing call.
    EXPECT_TRUE(ctx.errors.empty());
    return *b;
  }
  void SetUp() override {
    UiTest::SetUp();
    target = world.CreateObject("Controller").AddComponent<HandlerTarget>();
  }
  HandlerTarget* target = nullptr;
};

TEST_F(ButtonBindingTest, pointerPressAndRelease_should_callTheNamedHandlersInOrder) {
  MakeBoundButton("ButtonUp", {400, 400});
  ui().PointerDown(0, {400, 400});
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down"}));
  ui().PointerUp(0, {400, 400});
  // The pointer goes up over the same button, so the release also counts as a click, and the click
  // comes after the release handler.
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down", "_Up", "_Click"}));
}

TEST_F(ButtonBindingTest, boundKey_should_pressAndReleaseTheNamedButton) {
  MakeBoundButton("ShootIco", {400, 400});  // bound to Space on foot
  Input::Instance().InjectKey(SDL_SCANCODE_SPACE, true);
  // Each key state gets a frame of its own, so the press and the release are seen as two separate
  // changes.
  world.Frame(0.016f);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down"}));
  Input::Instance().InjectKey(SDL_SCANCODE_SPACE, false);
  world.Frame(0.016f);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down", "_Up", "_Click"}));
}

TEST_F(ButtonBindingTest, movementKey_should_pressTheDrivingButtonWhenItExists_elseMoveTheStick) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& stickArea = MakeRect("MoveStick", canvas, {300, 300}, {300, 300});
  Joystick* stick = stickArea.AddComponent<Joystick>();
  world.Frame(0.016f);

  Input::Instance().InjectKey(SDL_SCANCODE_W, true);
  Input::Instance().InjectKey(SDL_SCANCODE_D, true);
  world.Frame(0.016f);
  // Two keys give the direction (1, 1), which has to be scaled to length 1: 1 / sqrt(2) is about
  // 0.7071 on each axis. Unscaled, walking diagonally would be faster than walking straight.
  EXPECT_NEAR(stick->Horizontal(), 0.70710677f, 1e-5f) << "on foot W+D walks diagonally at full deflection";
  EXPECT_NEAR(stick->Vertical(), 0.70710677f, 1e-5f);
  Input::Instance().InjectKey(SDL_SCANCODE_W, false);
  Input::Instance().InjectKey(SDL_SCANCODE_D, false);
  world.Frame(0.016f);
  EXPECT_EQ(stick->Direction(), Vec2(0));

  MakeBoundButton("ButtonUp", {1500, 300});  // the driving controls appeared
  Input::Instance().InjectKey(SDL_SCANCODE_W, true);
  world.Frame(0.016f);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down"}));
  EXPECT_EQ(stick->Direction(), Vec2(0)) << "W drives instead of walking";
  Input::Instance().InjectKey(SDL_SCANCODE_W, false);
  world.Frame(0.016f);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down", "_Up", "_Click"}));
}

TEST_F(ButtonBindingTest, boundKey_should_pressTheFirstUsableButtonOfThatNameInHierarchyOrder) {
  Button& first = MakeBoundButton("ShootIco", {400, 400});
  Button& second = MakeBoundButton("ShootIco", {800, 400});
  int firstClicks = 0, secondClicks = 0;
  // Both buttons call the same handlers on the same target, whose log cannot tell them apart; a
  // listener on each one counts its clicks separately.
  first.AddClickListener([&] { ++firstClicks; });
  second.AddClickListener([&] { ++secondClicks; });
  auto tapSpace = [&] {
    Input::Instance().InjectKey(SDL_SCANCODE_SPACE, true);
    world.Frame(0.016f);
    Input::Instance().InjectKey(SDL_SCANCODE_SPACE, false);
    world.Frame(0.016f);
  };
  first.interactable = false;
  tapSpace();
  // The key search passes over a button that is not interactable and goes on to the next of that
  // name, instead of stopping at the first match.
  EXPECT_EQ(std::pair(firstClicks, secondClicks), std::pair(0, 1)) << "the first does not take presses";
  first.interactable = true;
  tapSpace();
  EXPECT_EQ(std::pair(firstClicks, secondClicks), std::pair(1, 1));
  // The second button moves ahead of its sibling, so the third tap takes the counts from (1, 1) to
  // (1, 2).
  second.Object().GetTransform().SetSiblingIndex(0);
  tapSpace();
  EXPECT_EQ(std::pair(firstClicks, secondClicks), std::pair(1, 2)) << "now first in the hierarchy";
}

TEST_F(ButtonBindingTest, bindingToAMissingHandler_should_beSkippedAndTheOthersStillRun) {
  Button& b = MakeBoundButton("ButtonX", {400, 400});
  ButtonBinding broken;
  broken.target = Ref<SceneObject>(target->Object());
  broken.component = "HandlerTarget";
  broken.handler = "_NoSuchHandler";
  // The broken binding goes first on purpose: if a failed lookup ended the list, the good _Click
  // entry after it would never run.
  b.onClick.insert(b.onClick.begin(), broken);
  int cppClicks = 0;
  b.AddClickListener([&] { ++cppClicks; });
  b.Press();
  b.Release(true);
  EXPECT_EQ(target->calls, (std::vector<std::string>{"_Down", "_Up", "_Click"}));
  EXPECT_EQ(cppClicks, 1);
}

TEST_F(ButtonBindingTest, buttonHeldWhileTheSceneUnloads_should_endThePressWithoutWarnings) {
  // The bound component's object goes first, then the held button's release finds no component.
  Button& b = MakeBoundButton("ButtonDown", {400, 400});
  ui().PointerDown(0, {400, 400});
  // The log is read now because the next steps destroy the object that owns it; target must not be
  // used after that.
  ASSERT_EQ(target->calls, (std::vector<std::string>{"_Down"}));
  ::testing::internal::CaptureStderr();
  world.Destroy(&target->Object());
  // This takes the button's parent, the canvas, and the button with it, or the button alone if it
  // has no parent.
  world.Destroy(b.Object().GetTransform().Parent() ? &b.Object().GetTransform().Parent()->Object() : &b.Object());
  world.Frame(0.016f);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("warning"), std::string::npos) << log;
}

TEST_F(ButtonBindingTest, bindingToAComponentTheLiveTargetLacks_should_warnOnce) {
  Button& b = MakeBoundButton("ButtonY", {400, 400});
  // Only the component name is wrong and the target object stays alive, which is what sets this
  // case apart from the silent one during unloading.
  b.onClick.front().component = "NoSuchComponent";
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    b.Press();
    b.Release(true);
  }
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("button 'ButtonY': NoSuchComponent._Click: object 'Controller' has no such component"),
            std::string::npos)
      << log;
  // The first and last matches being the same place means the text occurs at most once, and the
  // check above has shown that it is there, so two clicks gave one warning.
  EXPECT_EQ(log.find("no such component"), log.rfind("no such component")) << "once only: " << log;
}

TEST_F(ButtonBindingTest, nonInteractableButton_should_ignorePointersAndKeys) {
  // The name is the one Space is bound to, so a single button covers both the pointer and the key
  // route.
  Button& b = MakeBoundButton("ShootIco", {400, 400});
  b.interactable = false;
  ui().PointerDown(0, {400, 400});
  ui().PointerUp(0, {400, 400});
  Input::Instance().InjectKey(SDL_SCANCODE_SPACE, true);
  world.Frame(0.016f);
  Input::Instance().InjectKey(SDL_SCANCODE_SPACE, false);
  world.Frame(0.016f);
  EXPECT_TRUE(target->calls.empty());
}

}  // namespace
}  // namespace cc::ui::testing
