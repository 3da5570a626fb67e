// Money: the HUD label, money pick-ups by the tap rule on world pointer events, the 60 m
// clean-up, shop counters, and money that neither wraps nor goes negative.
#include <limits>

#include "engine/render/Camera.h"
#include "engine/render/WorldLabel.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "PeopleFixture.h"
#include "Scripts/Game/Money.h"
#include "Scripts/Game/ShopItem.h"
#include "Scripts/Objects/MoneyObject.h"

namespace people_test {
namespace {

using cc::Vec3;

// Sets up the HUD label by hand and builds pick-ups and counters for the cases. Tap drives the
// same press and release path as a real pointer, with the player moved in between, while a direct
// _Click call skips the tap rule. Results are read from three places: the amount in ObjectsGL, the
// label's text and the saved value.
class MoneyTest : public PeopleTest {
 protected:
  void SetUp() override {
    PeopleTest::SetUp();
    cc::SceneObject& hud = world.CreateObject("Money");
    text = hud.AddComponent<cc::ui::Text>();
    label = hud.AddComponent<Money>();
    label->_Text = text;
  }
  MoneyObject* Pickup(const Vec3& p, int cols) {
    cc::SceneObject* o = cc::Content::Instantiate(world, "Objects/Money", p);
    auto* m = o->GetComponent<MoneyObject>();
    // The amount is set before the caller steps the world, so the pick-up runs no frame with
    // another value.
    m->Cols = cols;
    return m;
  }
  // The default item "Test" is delivered as an object named "TestItem", which is the name the
  // cases count. The spawn point is an object of its own, 1.5 m from the counter along z, so a
  // delivered item can be told apart by position.
  ShopItem* Counter(int price, const std::string& item = "Test") {
    cc::SceneObject& o = world.CreateObject("Counter");
    o.GetTransform().SetPosition({0.0f, 1.0f, 0.0f});
    o.AddComponent<cc::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    auto* priceLabel = world.CreateObject("Price", &o).AddComponent<cc::WorldLabel>();
    cc::SceneObject& spot = world.CreateObject("SpawnItem");
    spot.GetTransform().SetPosition({0.0f, 0.0f, 1.5f});
    auto* s = o.AddComponent<ShopItem>();
    s->_Price = price;
    s->_NamePrefab = item;
    s->_PriceLabel = priceLabel;
    s->_PointSpawnItem = &spot;
    return s;
  }
  cc::ui::UISystem& Ui() { return world.GetSystem<cc::ui::UISystem>(); }
  /// A press on the object with the player at `pressAt`, `holdFrames` frames, the release at `releaseAt`.
  void Tap(cc::SceneObject& o, const Vec3& pressAt, int holdFrames, const Vec3& releaseAt, int pointer = 0) {
    // The rule looks at the distance at the press and again at the release, so the player has to
    // be in place before each of the two events.
    PlacePlayer(pressAt);
    // The object is named directly, so no camera or ray is needed. The release finds its press
    // through the pointer number, which must be the same in both calls.
    Ui().PressWorldObject(pointer, o, o.GetTransform().Position(), {0.0f, 0.0f});
    Step(holdFrames);
    PlacePlayer(releaseAt);
    Ui().PointerUp(pointer, {0.0f, 0.0f});
  }
  // -1 means that nothing has been saved, which a saved 0 must not be confused with.
  int Stored() { return cc::Prefs::Instance().GetInt("_Money", -1); }

  cc::ui::Text* text = nullptr;
  Money* label = nullptr;
};

TEST_F(MoneyTest, label_should_showTheRestoredAmountAsSoonAsItStarts) {
  ObjectsGL::_Money = 1234;  // as the map start-up restores it
  // One frame is enough for the label to register itself, show the amount and save it, with no
  // pick-up or sale to prompt it.
  Step();
  EXPECT_EQ(ObjectsGL::_MoneyScript.Get(), label);
  EXPECT_EQ(text->text, "1234");
  EXPECT_EQ(Stored(), 1234);
}

// The tap rule: distances between the player's position and the pick-up's.
TEST_F(MoneyTest, pickup_should_beCollectedOnlyByAShortTapFromWithinThreeMetres) {
  struct Case {
    const char* what;
    float pressDistance;
    float releaseDistance;
    float holdSeconds;
    bool collected;
  };
  // Each refused case breaks one condition only, so a failure names the check that went missing.
  // Exactly 3 m still counts as within reach.
  for (const Case c : {Case{"close and short", 2.0f, 2.0f, 0.1f, true},
                       Case{"exactly 3 m", 3.0f, 3.0f, 0.1f, true},
                       Case{"press at 3.1 m, release at 2 m", 3.1f, 2.0f, 0.1f, false},
                       Case{"press at 2 m, release at 3.1 m", 2.0f, 3.1f, 0.1f, false},
                       Case{"held 0.31 s", 2.0f, 2.0f, 0.3125f, false}}) {
    SCOPED_TRACE(c.what);
    // The amount starts afresh in each round, so a collected pick-up gives 10 + 7 = 17 whatever
    // the earlier rounds did.
    ObjectsGL::_Money = 10;
    MoneyObject* m = Pickup({0.0f, 0.0f, 0.0f}, 7);
    // The reference turns empty when the object is destroyed; the plain pointer would dangle and
    // could not tell.
    const cc::ObjectRef ref(&m->Object());
    Step();
    // Seconds become frames at 64 a second: 0.1 s gives int(6.9) = 6 frames, and 0.3125 s gives
    // int(20.5) = 20 frames, which is exactly 0.3125 s.
    Tap(m->Object(), {c.pressDistance, 0.0f, 0.0f}, int(c.holdSeconds * 64.0f + 0.5f), {0.0f, 0.0f, c.releaseDistance});
    Step();
    EXPECT_EQ(ObjectsGL::_Money, c.collected ? 17 : 10);
    EXPECT_EQ(!ref, c.collected);
    if (c.collected) {
      EXPECT_EQ(text->text, "17");
      EXPECT_EQ(Stored(), 17);
      EXPECT_EQ(Count("SoundBag"), 1);
      // The sound object would otherwise still be there in the next round and spoil its count of
      // 1.
      cc::Destroy(world.FindByName("SoundBag", true));
    } else {
      cc::Destroy(ref.Get());
    }
    // Lets the destruction asked for above take place before the next round puts a new pick-up on
    // the same spot.
    Step();
  }
}

// A click of the mouse and a touch of a finger reach the pick-up through the camera's ray.
TEST_F(MoneyTest, clickAndTouch_should_collectThroughTheCameraRay) {
  cc::SceneObject& eye = world.CreateObject("Eye", player);
  eye.GetTransform().SetLocalPosition({0.0f, 1.6f, 0.0f});
  cc::Camera* camera = eye.AddComponent<cc::Camera>();
  // The screen size has to be known before the projection below, since the pointer events use the
  // same pixel coordinates.
  Ui().SetScreenSize({1280.0f, 720.0f});
  PlacePlayer({0.0f, 0.0f, 0.0f});
  int expected = 0;
  for (const int pointer : {-1, 0}) {  // the mouse, then a finger
    SCOPED_TRACE(pointer);
    MoneyObject* m = Pickup({0.0f, 0.3f, 2.0f}, 6);
    Step();
    // Aims 0.15 m above the pick-up's origin. A positive z means that the point is in front of the
    // camera; behind it the x and y would be meaningless.
    const Vec3 screen = camera->WorldToScreenPoint(m->GetTransform().Position() + Vec3(0.0f, 0.15f, 0.0f));
    ASSERT_GT(screen.z, 0.0f);
    Ui().PointerDown(pointer, {screen.x, screen.y});
    Step(4);
    Ui().PointerUp(pointer, {screen.x, screen.y});
    Step();
    // The total runs on through the loop: 6 after the mouse, 12 after the finger.
    EXPECT_EQ(ObjectsGL::_Money, expected += 6);
  }
}

// Two fingers tapping the same pick-up in one frame collect it once.
TEST_F(MoneyTest, pickupTappedTwiceInOneFrame_should_countOnce) {
  MoneyObject* m = Pickup({0.0f, 0.5f, 0.0f}, 5);
  Step();
  PlacePlayer({1.0f, 0.0f, 0.0f});
  Ui().PressWorldObject(0, m->Object(), {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f});
  Ui().PressWorldObject(1, m->Object(), {0.0f, 0.5f, 0.0f}, {0.0f, 0.0f});
  Step(2);
  // Destruction waits for the end of the frame, so the pick-up is still there for the second
  // release and the direct call. If it answered all three, the total would be 15 instead of 5.
  Ui().PointerUp(0, {0.0f, 0.0f});
  Ui().PointerUp(1, {0.0f, 0.0f});
  m->_Click();  // and a handler call on top, all before the end of the frame
  Step();
  EXPECT_EQ(ObjectsGL::_Money, 5);
  EXPECT_EQ(Count("SoundBag"), 1);
}

TEST_F(MoneyTest, pickupLeftBehind_should_vanishAt60MetresNotBefore) {
  // The limit is inclusive: 59.9 m stays and exactly 60 m goes. A pick-up lost this way pays
  // nothing, so the money remains 0.
  MoneyObject* kept = Pickup({59.9f, 0.0f, 0.0f}, 3);
  MoneyObject* lost = Pickup({0.0f, 0.0f, -60.0f}, 3);
  const cc::ObjectRef keptRef(&kept->Object()), lostRef(&lost->Object());
  Step(2);
  EXPECT_TRUE(keptRef);
  EXPECT_FALSE(lostRef);
  EXPECT_EQ(ObjectsGL::_Money, 0);
}

TEST_F(MoneyTest, counter_should_showItsPriceAndSellForTheExactAmount) {
  ShopItem* s = Counter(150);
  // The money equals the price, the smallest amount that must be accepted; it leaves exactly 0.
  ObjectsGL::_Money = 150;
  Step();
  EXPECT_EQ(s->_PriceLabel->text, "150");
  Tap(s->Object(), {0.0f, 0.0f, 1.0f}, 6, {0.0f, 0.0f, 1.0f});
  Step();
  EXPECT_EQ(ObjectsGL::_Money, 0);
  EXPECT_EQ(text->text, "0");
  EXPECT_EQ(Stored(), 0);
  ASSERT_EQ(Count("TestItem"), 1);
  EXPECT_EQ(world.FindByName("TestItem", true)->GetTransform().Position(), Vec3(0.0f, 0.0f, 1.5f));
  EXPECT_EQ(Count("SoundCoins"), 1);
  EXPECT_EQ(Count("SoundPickup"), 1);
}

TEST_F(MoneyTest, twoPurchases_should_leaveTwoItemsAtTheSpawnPoint) {
  ShopItem* s = Counter(40);
  ObjectsGL::_Money = 100;
  Step();
  // 100 pays for two items at 40 and leaves 20, which is less than a third would cost.
  for (int i = 0; i < 2; ++i) {
    Tap(s->Object(), {0.0f, 0.0f, 1.0f}, 6, {0.0f, 0.0f, 1.0f});
    Step();
  }
  EXPECT_EQ(ObjectsGL::_Money, 20);
  EXPECT_EQ(Count("TestItem"), 2);
  // Tapped twice in one frame: one sale.
  Ui().PressWorldObject(0, s->Object(), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f});
  Ui().PressWorldObject(1, s->Object(), {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f});
  Step(2);
  Ui().PointerUp(0, {0.0f, 0.0f});
  Ui().PointerUp(1, {0.0f, 0.0f});
  Step();
  EXPECT_EQ(Count("TestItem"), 2);
  EXPECT_EQ(ObjectsGL::_Money, 20) << "20 is not enough for another";
}

TEST_F(MoneyTest, counterWithoutEnoughMoney_should_sayTextTwoAndChangeNothing) {
  ShopItem* s = Counter(150);
  // One short of the price, so this is the largest amount that must be refused.
  ObjectsGL::_Money = 149;
  Step();
  s->_Click();
  Step();
  EXPECT_EQ(ObjectsGL::_MessageText, "text 2");
  EXPECT_EQ(Count("Message"), 1);
  EXPECT_EQ(ObjectsGL::_Money, 149);
  EXPECT_EQ(Count("TestItem"), 0);
  EXPECT_EQ(Count("SoundCoins"), 0);
  EXPECT_EQ(Count("SoundPickup"), 0);
}

// Money found after a "not enough money": the purchase that follows closes that popup, not others.
TEST_F(MoneyTest, purchase_should_closeTheNotEnoughMoneyPopup) {
  auto live = [this] {
    int n = 0;
    // A closed popup can still be found by name until its destruction is carried out, so those
    // already marked are left out of the count.
    for (cc::SceneObject* o : world.FindAllByName("Message", true)) n += o->IsDestroyPending() ? 0 : 1;
    return n;
  };
  content.WriteTemplate("UI/Message", R"({"name": "Message", "components": [{"type": "Text"}, {"type": "Message", "_Text": "."}]})");
  ShopItem* s = Counter(150);
  ObjectsGL::_Money = 100;
  Step();
  // The message text is shared, so this popup gets its own frame with "text 5" before the refused
  // purchase replaces the text with "text 2".
  ObjectsGL::_MessageText = "text 5";
  cc::SceneObject* other = cc::Content::Instantiate(world, "UI/Message");
  Step();
  s->_Click();
  Step();
  ASSERT_EQ(live(), 2);
  ObjectsGL::_Money = 200;
  s->_Click();
  Step();
  EXPECT_EQ(Count("TestItem"), 1);
  ASSERT_EQ(live(), 1) << "the not-enough-money popup went";
  EXPECT_FALSE(other->IsDestroyPending()) << "the other popup stays";
}

// An item that does not exist (yet) cannot be sold: the money is not taken for nothing.
TEST_F(MoneyTest, counterOfAMissingItem_should_keepTheMoney) {
  ShopItem* s = Counter(10, "NoSuchItem");
  // 50 is plenty for a price of 10, so only the missing template can stop the sale.
  ObjectsGL::_Money = 50;
  Step();
  s->_Click();
  Step();
  EXPECT_EQ(ObjectsGL::_Money, 50);
  EXPECT_EQ(Count("SoundCoins"), 0);
  EXPECT_EQ(Count("SoundPickup"), 0);
}

TEST_F(MoneyTest, pickupNearTheLimit_should_holdTheMoneyAtTheLargestAmount) {
  // Adding 9 to two below the maximum would overflow by 7, which is undefined for a signed int;
  // the sum has to be held before it is formed.
  ObjectsGL::_Money = std::numeric_limits<int>::max() - 2;
  MoneyObject* m = Pickup({0.0f, 0.5f, 0.0f}, 9);
  Step();
  m->_Click();
  EXPECT_EQ(ObjectsGL::_Money, std::numeric_limits<int>::max());
}

TEST(MoneyArithmetic, addAndSubtract_should_holdAtTheLimitsAndNeverGoBelowZero) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  EXPECT_EQ(Money::Add(5, 7), 12);
  EXPECT_EQ(Money::Add(kMax - 2, 9), kMax);
  // Add holds at the smallest int and not at zero, whereas Subtract stops at 0: 5 - 9 gives 0, not
  // -4.
  EXPECT_EQ(Money::Add(kMin + 1, -5), kMin);
  EXPECT_EQ(Money::Subtract(150, 150), 0);
  EXPECT_EQ(Money::Subtract(5, 9), 0);
  // Taking away a negative amount adds, so 5 + kMax has to be held at the top. -kMax fits in an
  // int, while -kMin would not.
  EXPECT_EQ(Money::Subtract(5, -kMax), kMax);
}

}  // namespace
}  // namespace people_test
