// The bot reads the UI only as it is drawn: an element that is hidden or transparent is not seen; a HUD number is read from the drawn text; the open backpack window's
// rows are read from their icons and counts.
#include <gtest/gtest.h>

#include "Autoplay/BotEyes.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFixture.h"

namespace {

using cc::ui::testing::UiTest;

// Each test builds a small UI in the fixture's world, runs one frame and only then asks BotEyes
// what can be read. Every later change to an element is likewise followed by a frame before the
// next query.
class BotEyesTest : public UiTest {
 protected:
  // The text sits on a child called "Text", while the returned object carries the name the tests
  // look up. Deactivating the returned parent therefore hides the number along with it.
  cc::SceneObject& Label(const std::string& name, cc::SceneObject& parent, const std::string& text) {
    cc::SceneObject& label = MakeRect(name, parent, {200, 100}, {200, 60});
    cc::SceneObject& t = MakeRect("Text", label, {200, 100}, {200, 60});
    t.AddComponent<cc::ui::Text>()->text = text;
    return label;
  }
};

struct ShownCase {
  const char* name;
  bool active;
  float alpha;
  bool shown;
};

TEST_F(BotEyesTest, shown_should_needTheElementDrawn) {
  const ShownCase cases[] = {
      {"drawn", true, 1.0f, true},
      {"inactive", false, 1.0f, false},
      {"transparent", true, 0.0f, false},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one world and earlier canvases stay in it, so the case name is added to keep
    // a lookup from finding a previous button.
    cc::SceneObject& canvas = MakeCanvas(std::string("Canvas") + c.name);
    cc::SceneObject& button = MakeButton(std::string("Button") + c.name, canvas, {500, 500});
    // Only the image's alpha changes here; the transparent button stays active, which separates
    // this case from the inactive one.
    button.GetComponent<cc::ui::Image>()->color.a = c.alpha;
    button.SetActive(c.active);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(BotEyes::Shown(world, std::string("Button") + c.name) != nullptr, c.shown);
  }
}

TEST_F(BotEyesTest, hudNumber_should_readTheDrawnText) {
  cc::SceneObject& canvas = MakeCanvas();
  Label("Money", canvas, "$ 1250");
  cc::SceneObject& hidden = Label("Heart", canvas, "80");
  hidden.SetActive(false);
  world.Frame(1.0f / 60.0f);
  // The currency sign and the space are skipped: "$ 1250" reads as 1250.
  EXPECT_EQ(BotEyes::HudNumber(world, "Money"), 1250);
  // A hidden number and a name that does not exist both give -1, so the 80 behind the inactive
  // label must not leak out.
  EXPECT_EQ(BotEyes::HudNumber(world, "Heart"), -1);
  EXPECT_EQ(BotEyes::HudNumber(world, "Nothing"), -1);
}

TEST_F(BotEyesTest, bagRows_should_comeFromTheOpenWindowsIconsAndCounts) {
  cc::SceneObject& canvas = MakeCanvas();
  cc::SceneObject& window = MakeRect("BackPack", canvas, {960, 540}, {800, 800});
  // Every row object has the same name, so rows are told apart by their icon's sprite path, which
  // is also the key in the result.
  auto row = [&](const std::string& icon, const std::string& count, float y) {
    cc::SceneObject& r = MakeButton("BackPackItem", window, {960, y}, {600, 100});
    cc::SceneObject& ico = MakeRect("Ico", r, {760, y}, {80, 80});
    ico.AddComponent<cc::ui::Image>()->SetSprite(icon);
    cc::SceneObject& cols = MakeRect("Cols", r, {1100, y}, {100, 80});
    cols.AddComponent<cc::ui::Text>()->text = count;
  };
  row("Items/F1", "2", 400);
  row("Items/Hamburger", "3", 600);
  // An item icon elsewhere on the HUD is no backpack row.
  MakeRect("Loose", canvas, {100, 100}, {80, 80}).AddComponent<cc::ui::Image>()->SetSprite("Items/AK12");
  world.Frame(1.0f / 60.0f);
  const auto rows = BotEyes::BagRows(world);
  // Exactly two: the loose AK12 icon outside the window would make it three.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at("Items/F1").count, 2);
  EXPECT_EQ(rows.at("Items/Hamburger").count, 3);
  EXPECT_LT(rows.at("Items/F1").rect.Center().y, rows.at("Items/Hamburger").rect.Center().y);
  // Only the window is switched off; its rows still exist beneath it and must stop being reported.
  window.SetActive(false);
  world.Frame(1.0f / 60.0f);
  EXPECT_TRUE(BotEyes::BagRows(world).empty());
}

}  // namespace
