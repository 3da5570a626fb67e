// The HUD's "saving fails" sign follows the store's health: shown while progress waits to be
// saved, gone once it is written. It is an icon only: no new words.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "game/flow/FlowFixture.h"

#include "engine/content/Resources.h"
#include "engine/ui/Image.h"

namespace flow_test {
namespace {

class SaveSignTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    OpenSceneWithCanvas();
    cc::Instantiate("UI/HudMap", Get("Canvas"));
    Step();
  }
  bool SignShown() {
    cc::SceneObject* sign = Get("SaveWarning");
    if (!sign) return false;
    cc::Transform* icon = sign->GetTransform().Find("Sign");
    return icon && icon->Object().ActiveInHierarchy();
  }
};

TEST_F(SaveSignTest, sign_should_showWhileSavingFailsAndGoOnceItWorks) {
  EXPECT_FALSE(SignShown()) << "a working store shows nothing";
  cc::Prefs& store = cc::Prefs::Instance();
  store.SetInt("_Money", 5);
  Step();
  EXPECT_FALSE(SignShown());

  // The store's folder cannot be made: a file stands where it should be.
  std::ofstream(mDir / "blocker") << "x";
  ::testing::internal::CaptureStderr();
  store.Open(mDir / "blocker" / "prefs.sqlite3");
  Step();
  EXPECT_FALSE(SignShown()) << "nothing is lost before the game writes";
  store.SetInt("_Money", 6);
  Step();
  EXPECT_TRUE(SignShown());
  std::filesystem::remove(mDir / "blocker");
  store.Flush();
  ::testing::internal::GetCapturedStderr();
  Step();
  EXPECT_FALSE(SignShown());
  EXPECT_EQ(cc::Prefs(mDir / "blocker" / "prefs.sqlite3").GetInt("_Money"), 6);
}

// A second copy of the game on a store another process holds: the sign is on from the start,
// before anything is written, as nothing this copy saves will reach the store.
TEST_F(SaveSignTest, sign_should_showForTheWholeSessionOfASecondCopy) {
  const std::filesystem::path file = mDir / "shared" / "prefs.sqlite3";
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t first = fork();
  if (first == 0) {
    cc::Prefs prefs(file);
    char byte = prefs.IsPersistent() ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1 || read(done[0], &byte, 1) != 1) _exit(2);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  ::testing::internal::CaptureStderr();
  cc::Prefs::Instance().Open(file);
  Step();
  EXPECT_TRUE(SignShown());
  cc::Prefs::Instance().SetInt("_Money", 6);
  Step();
  EXPECT_TRUE(SignShown());
  ASSERT_EQ(write(done[1], "x", 1), 1);
  waitpid(first, nullptr, 0);
  cc::Prefs::Instance().Open(mDir / "prefs.sqlite3");
  ::testing::internal::GetCapturedStderr();
  Step();
  EXPECT_FALSE(SignShown()) << "back on a store of its own";
}

TEST_F(SaveSignTest, sign_should_holdImagesOnly) {
  cc::SceneObject* sign = Get("SaveWarning");
  ASSERT_NE(sign, nullptr);
  int images = 0;
  std::vector<cc::Transform*> stack{&sign->GetTransform()};
  while (!stack.empty()) {
    cc::Transform* t = stack.back();
    stack.pop_back();
    EXPECT_EQ(t->Object().GetComponent<cc::ui::Text>(), nullptr) << t->Object().Name() << " holds a text";
    if (t->Object().GetComponent<cc::ui::Image>()) ++images;
    for (cc::Transform* c : t->Children()) stack.push_back(c);
  }
  EXPECT_GE(images, 2);
}

}  // namespace
}  // namespace flow_test
