// The main menu's first 5 seconds show that the game is alive: the logo, a spinner going round and
// the skyline's windows lighting up; no words beyond the text table; then the Start button.
#include "FlowFixture.h"

#include "engine/ui/Image.h"
#include "Scripts/Scenes/ControllerMain.h"
#include "Scripts/Scenes/LoadingSpinner.h"
#include "Scripts/Scenes/LogoSprite.h"
#include "Scripts/Scenes/MenuSkyline.h"

namespace flow_test {
namespace {

// Each test opens the menu itself and then advances its clock with Wait, so the checks depend on
// the time added up since Open.
class MenuWaitTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    // Set before a test opens the menu, so that its probe goes to the local machine and not to a
    // configured address.
    cc::Config::Set("probe-url", "http://127.0.0.1:1/");
  }
  // A missing object counts as not shown, and inactive parents hide their children.
  bool Shown(const std::string& name) { return Get(name) && Get(name)->ActiveInHierarchy(); }
};

TEST_F(MenuWaitTest, firstFiveSeconds_should_showTheLogoASpinnerAndAWakingSkyline) {
  Open("Main");
  ASSERT_TRUE(LogoSprite::Registered());
  auto* spinner = W().FindObjectOfType<LoadingSpinner>();
  auto* skyline = W().FindObjectOfType<MenuSkyline>();
  ASSERT_NE(spinner, nullptr);
  ASSERT_NE(skyline, nullptr);
  EXPECT_TRUE(Shown("Logo"));
  EXPECT_EQ(Get("Logo")->GetComponent<cc::ui::Image>()->sprite, LogoSprite::kName);
  EXPECT_FALSE(Shown("PodMenu"));
  EXPECT_GT(skyline->WindowCount(), 30);
  EXPECT_LT(skyline->LitCount(), skyline->WindowCount() / 4) << "the city wakes up, it is not lit yet";

  std::set<int> leads;
  int lastLit = skyline->LitCount();
  // Thirteen waits of 0.35 s reach about 4.55 s, still short of the reveal at 5 s, so the spinner
  // must be visible at each sample.
  for (int i = 0; i < 13; ++i) {
    Wait(0.35);
    EXPECT_TRUE(Shown("Spinner")) << i * 0.35 << " s";
    leads.insert(spinner->LeadDot());
    EXPECT_GE(skyline->LitCount(), lastLit) << "windows keep coming on during the wait";
    lastLit = skyline->LitCount();
  }
  EXPECT_GE(leads.size(), 4u) << "the spinner goes round";
  EXPECT_GT(skyline->LitCount(), skyline->WindowCount() / 2);

  Wait(0.6);  // past 5 s: the menu body replaces the spinner
  EXPECT_TRUE(Shown("PodMenu"));
  EXPECT_TRUE(Shown("ButtonStart"));
  EXPECT_FALSE(Shown("Spinner"));
  EXPECT_TRUE(Shown("Logo"));
}

TEST_F(MenuWaitTest, menu_should_showNoWordsOutsideTheTextTable) {
  Open("Main");
  // The waits add up: the texts are read at about 0.1 s, before the reveal, and at about 5.6 s,
  // after it.
  for (double t : {0.1, 5.5}) {
    Wait(t);
    for (cc::ui::Text* text : W().FindObjectsOfType<cc::ui::Text>()) {
      const std::string& s = text->text;
      const bool fromTable = std::find(Perevod::_T.begin(), Perevod::_T.end(), s) != Perevod::_T.end();
      // Matched by its beginning only, since the label gains a version and a mark once the probe
      // ends.
      const bool version = s.rfind("Ver.", 0) == 0;
      EXPECT_TRUE(s.empty() || fromTable || version) << text->Object().Name() << ": \"" << s << "\"";
    }
  }
}

}  // namespace
}  // namespace flow_test
