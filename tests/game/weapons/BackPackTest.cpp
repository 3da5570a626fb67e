// World items, the backpack window, taking items into the hand and eating.
#include "WeaponsFixture.h"

#include "engine/ui/Image.h"
#include "engine/ui/Sprites.h"
#include "Scripts/Objects/ItemIcons.h"
#include "engine/ui/Text.h"
#include "Scripts/FPSController/FPSController.h"

namespace weapons_test {
namespace {

// A pick-up adds its units to the entry of its ID, in place, or appends a new entry; the backpack
// is saved at once and the item leaves the world.
struct PickUpCase {
  std::vector<std::pair<int, int>> before;
  std::string prefab;
  int cols;  // units of the world item
  std::string after;
};
void PrintTo(const PickUpCase& c, std::ostream* os) { *os << c.prefab << " x" << c.cols << " -> " << c.after; }

class PickUp : public WeaponsTest, public ::testing::WithParamInterface<PickUpCase> {};

TEST_P(PickUp, tap_should_addTheUnitsAndSaveAtOnce) {
  Carry(GetParam().before);
  Items* item = PlaceItem(GetParam().prefab);
  ASSERT_NE(item, nullptr);
  item->Cols = GetParam().cols;
  const cc::ObjectId id = item->Object().Id();
  Wait(0.5f);
  Tap(*item);
  EXPECT_EQ(Carried(), GetParam().after);
  EXPECT_EQ(Saved(), GetParam().after);
  Step();
  EXPECT_EQ(world.Find(id), nullptr) << "picked up for good";
  // The item has its own short sound, not the bag's.
  EXPECT_EQ(CountLive("SoundPickup"), 1);
  EXPECT_EQ(CountLive("SoundBag"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickUp,
                         ::testing::Values(PickUpCase{{{0, 1}}, "AK12", 1, "0:2;"},                  // a second AK12
                                           PickUpCase{{{0, 1}, {1, 2}}, "AK12", 1, "0:2;1:2;"},       // keeps its place
                                           PickUpCase{{{1, 2}}, "AK12", 1, "1:2;0:1;"},               // new ones go last
                                           PickUpCase{{}, "F1", 3, "1:3;"},                           // a template of 3
                                           PickUpCase{{{4, 2147483000}}, "Hamburger", 5000, "4:2147483647;"},  // no wrap
                                           PickUpCase{{{3, 2}}, "Bananas", -7, "3:0;"}));             // never below 0

// The tap rule: pressed and released within 3 m, held 0.3 s or less.
struct TapCase {
  float distance;         // metres in front of the player at the press
  float hold;             // seconds between press and release
  float walkAway;         // metres the item is moved off before the release
  bool picked;
};
void PrintTo(const TapCase& c, std::ostream* os) {
  *os << c.distance << " m, held " << c.hold << " s, moved " << c.walkAway << " m: " << (c.picked ? "picked" : "left");
}

class TapRule : public WeaponsTest, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TapRule, tap_should_countOnlyCloseAndShort) {
  Items* item = PlaceItem("AK12", {0.0f, 0.0f, GetParam().distance});
  ASSERT_NE(item, nullptr);
  Wait(0.5f);
  item->OnPointerDown({});
  Wait(GetParam().hold);
  item->GetTransform().Translate({0.0f, 0.0f, GetParam().walkAway});
  item->OnPointerUp({});
  EXPECT_EQ(Carried(), GetParam().picked ? "0:1;" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, TapRule,
                         ::testing::Values(TapCase{3.0f, 0.1f, 0.0f, true}, TapCase{3.1f, 0.1f, 0.0f, false},
                                           TapCase{2.0f, 0.296875f, 0.0f, true}, TapCase{2.0f, 0.34375f, 0.0f, false},
                                           TapCase{2.0f, 0.1f, 1.5f, false}));

TEST_F(WeaponsTest, release_should_countOnlyAfterAnAcceptedPress) {
  Items* item = PlaceItem("AK12", {0.0f, 0.0f, 3.5f});
  Wait(0.5f);
  item->OnPointerDown({});  // too far: nothing recorded
  item->GetTransform().Translate({0.0f, 0.0f, -1.5f});
  item->OnPointerUp({});
  EXPECT_EQ(Carried(), "");
}

TEST_F(WeaponsTest, twoClicksInOneFrame_should_pickUpOnce) {
  Items* item = PlaceItem("F1");
  item->_Click();
  item->_Click();
  EXPECT_EQ(Carried(), "1:1;");
}

TEST_F(WeaponsTest, window_should_listTheNewestFirstWithIconsAndCounts) {
  Tap(*PlaceItem("F1"));
  Step();
  Tap(*PlaceItem("Hamburger"));
  Step();
  BackPack* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->Object().GetTransform().Parent(), &ObjectsGL::_Canvas->GetTransform());
  const std::vector<BackPackItem*> rows = Rows(*window);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->_ItemsClass->Prefab, "Hamburger");
  EXPECT_EQ(rows[1]->_ItemsClass->Prefab, "F1");
  EXPECT_EQ(rows[0]->_Ico->sprite, "Items/Hamburger");
  EXPECT_EQ(rows[1]->_Cols->text, "1");
  EXPECT_EQ(rows[0]->_BackPack.Get(), window);
  EXPECT_EQ(ObjectsGL::FindItem(1)->Cols, 1) << "listing copies the count into the catalogue";
  Step();
  EXPECT_EQ(CountLive("AK12") + CountLive("F1") + CountLive("Hamburger"), 0) << "icon probes are gone";
}

TEST_F(WeaponsTest, unknownStoredItem_should_beKeptButNeitherListedNorUsable) {
  Carry({{7, 2}, {3, 1}});
  BackPack* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  const std::vector<BackPackItem*> rows = Rows(*window);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->_ItemsClass->ID, 3);
  ObjectsGL::_Lifes = 50;
  rows[0]->_Click();
  EXPECT_EQ(Saved(), "7:2;3:0;");
  EXPECT_EQ(ObjectsGL::_Lifes, 60);
  BackPackItem stray;  // a row with no catalogue entry does nothing
  stray._Click();
  EXPECT_EQ(ObjectsGL::_Lifes, 60);
}

TEST_F(WeaponsTest, iconTappedTwice_should_openOneWindow) {
  BackPack* first = OpenWindow();
  ASSERT_NE(first, nullptr);
  icon->_OpenBackPack();
  Step();
  EXPECT_EQ(CountLive("BackPack"), 1);
  first->_Close();
  Step();
  EXPECT_EQ(CountLive("BackPack"), 0);
  EXPECT_NE(OpenWindow(), nullptr) << "a closed window can be opened again";
}

// Eating: 10 more lives up to 150, never fewer than before; the unit is saved as gone.
struct EatCase {
  int lifes;
  int cols;
  int lifesAfter;
  std::string saved;
  bool windowCloses;
};
void PrintTo(const EatCase& c, std::ostream* os) { *os << c.lifes << " lives, " << c.cols << " left -> " << c.lifesAfter; }

class Eating : public WeaponsTest, public ::testing::WithParamInterface<EatCase> {};

TEST_P(Eating, row_should_eatOneUnit) {
  Carry({{4, GetParam().cols}});
  ObjectsGL::_Lifes = GetParam().lifes;
  BackPack* window = OpenWindow();
  ASSERT_NE(window, nullptr);
  Rows(*window)[0]->_Click();
  EXPECT_EQ(ObjectsGL::_Lifes, GetParam().lifesAfter);
  EXPECT_EQ(Saved(), GetParam().saved);
  EXPECT_EQ(window->Object().ActiveSelf(), !GetParam().windowCloses);
  EXPECT_EQ(CountLive("SoundEating"), GetParam().windowCloses ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, Eating,
                         ::testing::Values(EatCase{145, 2, 150, "4:1;", true}, EatCase{150, 2, 150, "4:1;", true},
                                           EatCase{30, 2, 40, "4:1;", true}, EatCase{30, 1, 40, "4:0;", true},  // the last one
                                           EatCase{200, 1, 200, "4:0;", true},                               // never lowers
                                           EatCase{30, 0, 30, "<none>", false}));                            // nothing to eat

TEST_F(WeaponsTest, gunChosen_should_goIntoTheHandWithItsFireButton) {
  Carry({{0, 1}, {2, 1}});
  Choose(0);
  cc::SceneObject* held = fps->_ItemInHand.Get();
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(held->GetTransform().Parent(), &fps->_cameraR->GetTransform());
  EXPECT_NEAR(held->GetTransform().LocalPosition().z, 0.226f, 1e-5f);
  EXPECT_EQ(held->GetComponent<Items>(), nullptr);
  EXPECT_EQ(held->GetComponentInChildren<cc::Collider>(true), nullptr) << "neither tapped nor collided with";
  ASSERT_NE(FireButton(), nullptr);
  EXPECT_EQ(FireButton()->Object().GetTransform().Parent(), &controls->GetTransform());
  EXPECT_EQ(FireButton()->_ItemsClass->ID, 0);
  EXPECT_EQ(CountLive("BackPack"), 0) << "the window closes";

  // A second gun replaces both the held item and the button.
  const cc::ObjectId oldHeld = held->Id(), oldButton = FireButton()->Object().Id();
  Choose(2);
  Step();
  EXPECT_EQ(world.Find(oldHeld), nullptr);
  EXPECT_EQ(world.Find(oldButton), nullptr);
  EXPECT_EQ(FireButton()->_ItemsClass->ID, 2);
  EXPECT_EQ(int(world.FindObjectsOfType<ShootIco>(true).size()), 1);
  EXPECT_EQ(Count("MP5"), 1);
}

TEST_F(WeaponsTest, grenadeWithCountZero_should_stillGoIntoTheHand) {
  Carry({{1, 0}});
  Choose(1);
  EXPECT_NE(FireButton(), nullptr);
  EXPECT_EQ(Saved(), "<none>") << "taking into hand changes nothing to save";
}

}  // namespace
}  // namespace weapons_test

namespace weapons_test {
namespace {

// Every item template shows an icon that is drawn (not the plain colour of an unknown sprite).
TEST_F(WeaponsTest, everyItem_should_carryADrawnIcon) {
  for (std::string_view prefab : Catalogue::Templates::ItemPrefabs) {
    Items* item = PlaceItem(std::string(prefab));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->_IcoItem, ItemIcons::SpriteOf(std::string(prefab)));
    const cc::Image* image = cc::ImageRegistry::Instance().Get(cc::ui::SpriteId(item->_IcoItem));
    ASSERT_NE(image, nullptr) << prefab;
    int opaque = 0;
    for (size_t i = 3; i < image->pixels.size(); i += 4) opaque += image->pixels[i] > 128 ? 1 : 0;
    EXPECT_GT(opaque, image->width * image->height / 20) << prefab;
  }
}

}  // namespace
}  // namespace weapons_test
