// The UI and input driver commands against objects built by code.
#include "UiFixture.h"
#include "engine/core/DriverCommands.h"
#include "engine/ui/Text.h"

namespace cc::ui::testing {
namespace {

// Runs driver command lines against a world built in the test, with no window and no real driver
// loop. A line is split into words, the handler is looked up by the first one, and the JSON answer
// is checked together with the state of the objects it touched. The context stands in for the
// running program: when a command asks for frames, it steps the shared world at once by a fixed
// 0.02 s per frame and counts them. Stick and key commands show their effect after the test's own
// next frame.
class FakeContext : public DriverContext {
 public:
  explicit FakeContext(World& w) : mWorld(w) {}
  World& GetWorld() override { return mWorld; }
  void RunFrames(int frames) override {
    for (int i = 0; i < frames; ++i) mWorld.Frame(FrameSeconds());
    framesRun += frames;
  }
  float FrameSeconds() const override { return 0.02f; }
  bool HasWindow() const override { return false; }
  int framesRun = 0;

 private:
  World& mWorld;
};

class DriverCommandsTest : public UiTest {
 protected:
  nlohmann::json Run(const std::string& line) {
    DriverArgs args;
    std::string word;
    size_t space = line.find(' ');
    word = line.substr(0, space);
    args.rest = space == std::string::npos ? "" : line.substr(space + 1);
    args.words.push_back(word);  // the driver passes the command word first
    // With no space in the line, i starts at npos and the loop is skipped. Two spaces in a row
    // give an empty span, which is not added. For the last word end is npos, and substr cuts the
    // length at the end of the line. The line "stick move 0.5 -1" gives four words, and rest holds
    // "move 0.5 -1".
    for (size_t i = space; i != std::string::npos && i < line.size();) {
      const size_t start = i + 1;
      const size_t end = line.find(' ', start);
      if (end > start) args.words.push_back(line.substr(start, end - start));
      i = end;
    }
    const DriverHandler* h = FindDriverCommand(word);
    if (!h) return DriverError("no command " + word);
    return (*h)(ctx, args);
  }
  // Holds a reference to the fixture's world, which as a base class member is built before it and
  // destroyed after it.
  FakeContext ctx{world};
};

TEST_F(DriverCommandsTest, clickPressAndRelease_should_actOnTheNamedActiveButton) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& b = MakeButton("ButtonStart", canvas, {960, 540});
  int clicks = 0;
  b.GetComponent<Button>()->AddClickListener([&] { ++clicks; });

  EXPECT_TRUE(Run("click ButtonStart")["ok"]);
  EXPECT_EQ(clicks, 1);
  // An object can be given by # and its packed id as well as by name; the press is then ended by
  // name, so both forms reach the same button.
  EXPECT_TRUE(Run("press #" + std::to_string(b.Id().Packed()))["ok"]);
  EXPECT_TRUE(b.GetComponent<Button>()->IsPressed());
  EXPECT_TRUE(Run("release ButtonStart")["ok"]);
  EXPECT_FALSE(b.GetComponent<Button>()->IsPressed());
  EXPECT_EQ(clicks, 2);

  EXPECT_FALSE(Run("release ButtonStart")["ok"]) << "not pressed any more";
  b.SetActive(false);
  const nlohmann::json hidden = Run("click ButtonStart");
  EXPECT_FALSE(hidden["ok"]);
  EXPECT_NE(hidden["error"].get<std::string>().find("ButtonStart"), std::string::npos);
}

TEST_F(DriverCommandsTest, tap_should_pressTheObjectHoldAndRelease) {
  SceneObject& box = world.CreateObject("Box");
  auto* rec = box.AddComponent<PointerRecorder>();
  const nlohmann::json answer = Run("tap " + std::to_string(box.Id().Packed()) + " 0.2");
  ASSERT_TRUE(answer["ok"]) << answer.dump();
  EXPECT_EQ(rec->downs, 1);
  EXPECT_EQ(rec->ups, 1);
  EXPECT_EQ(ctx.framesRun, 10) << "0.2 s of 0.02 s frames";
  EXPECT_FALSE(Run("tap 12345678")["ok"]);
  EXPECT_FALSE(Run("tap " + std::to_string(box.Id().Packed()) + " soon")["ok"]);
}

TEST_F(DriverCommandsTest, stickCommands_should_driveTheMoveStickAndLookPad) {
  SceneObject& canvas = MakeCanvas();
  Joystick* move = MakeRect("MoveStick", canvas, {300, 300}, {300, 300}).AddComponent<Joystick>();
  SceneObject& padObj = MakeRect("LookPad", canvas, {1440, 540}, {400, 400});
  Joystick* look = padObj.AddComponent<Joystick>();
  look->joystickType = JoystickType::Dynamic;
  bool moved = false;
  look->AddMovedListener([&](bool m) { moved = m; });

  EXPECT_TRUE(Run("stick move 0.5 -1")["ok"]);
  world.Frame(0.02f);
  // The length of (0.5, -1) is 1.118, so x becomes 0.5 / 1.118 = 0.4472.
  EXPECT_NEAR(move->Horizontal(), 0.4472136f, 1e-5f) << "clamped to the unit circle";
  world.Frame(0.02f);
  EXPECT_NE(move->Direction(), Vec2(0)) << "held until changed";
  EXPECT_TRUE(Run("stick move 0 0")["ok"]);
  world.Frame(0.02f);
  EXPECT_EQ(move->Direction(), Vec2(0));
  EXPECT_FALSE(Run("stick move 2 0")["ok"]);

  EXPECT_TRUE(Run("stick look 100 0")["ok"]);
  EXPECT_FALSE(moved) << "processed in the next frame";
  world.Frame(0.02f);
  EXPECT_TRUE(moved);
  EXPECT_TRUE(look->IsMoving());
  EXPECT_NEAR(look->Horizontal(), 0.5f, 1e-5f);  // radius 200 px
  // A frame without a new drag ends the moving state but not the hold, which lasts until the
  // release command.
  world.Frame(0.02f);
  EXPECT_FALSE(look->IsMoving()) << "no drag this frame";
  EXPECT_TRUE(Run("stick look release")["ok"]);
  world.Frame(0.02f);
  EXPECT_FALSE(moved);
  EXPECT_FALSE(look->IsHeld());
}

TEST_F(DriverCommandsTest, keyCommand_should_pressTheBoundButton) {
  SceneObject& canvas = MakeCanvas();
  Button* fire = MakeButton("ShootIco", canvas, {1700, 200}).GetComponent<Button>();
  EXPECT_TRUE(Run("key Space down")["ok"]);
  world.Frame(0.02f);
  EXPECT_TRUE(fire->IsPressed());
  // Lower case "space" releases what "Space" pressed, so case does not matter in this key name.
  EXPECT_TRUE(Run("key space up")["ok"]);
  world.Frame(0.02f);
  EXPECT_FALSE(fire->IsPressed());
  EXPECT_FALSE(Run("key Bogus down")["ok"]);
  EXPECT_FALSE(Run("key W sideways")["ok"]);
}

TEST_F(DriverCommandsTest, ui_should_listActiveTextsOnly) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& a = MakeRect("Money", canvas, {100, 100}, {200, 50});
  a.AddComponent<Text>()->text = "250";
  SceneObject& b = MakeRect("Hidden", canvas, {100, 200}, {200, 50});
  b.AddComponent<Text>()->text = "secret";
  b.SetActive(false);
  const nlohmann::json answer = Run("ui");
  ASSERT_TRUE(answer["ok"]);
  ASSERT_EQ(answer["texts"].size(), 1u);
  EXPECT_EQ(answer["texts"][0]["text"], "250");
  EXPECT_EQ(answer["texts"][0]["name"], "Money");
  EXPECT_EQ(answer["texts"][0]["object"], a.Id().Packed());
}

}  // namespace
}  // namespace cc::ui::testing
