#pragma once
// The player fixture with the real templates of the weapons (items, backpack window and rows, fire
// button, grenade, effects, sounds, message popup), the item catalogue, an empty backpack, the
// English texts and a store file of its own. Fixed frame time of 1/64 s.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Prefs.h"
#include "engine/ui/Button.h"
#include "game/player/PlayerFixture.h"
#include "game/registry/RegistryFixture.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/BackPackIco.h"
#include "Scripts/Game/ShootIco.h"
#include "Scripts/Objects/BackPack.h"
#include "Scripts/Objects/BackPackItem.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/ObjectsGL.h"
#include "Scripts/Perevod.h"

namespace weapons_test {

/// The source tree's content folder, taken before any fixture points the content elsewhere.
inline const std::string& RealContent() {
  static const std::string root = cc::Content::Root();
  return root;
}
[[maybe_unused]] inline const bool kRealContentTaken = !RealContent().empty();

class WeaponsTest : public player_test::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    registry_test::ResetRegistry();
    for (const char* t : {"UI/BackPack", "UI/BackPackItem", "UI/ShootIco", "UI/Message", "Objects/GrenadeDrop",
                          "FX/GrenadeExplosionFire", "FX/FXshoot", "Sounds/Bag", "Sounds/Pickup", "Sounds/Eating", "Sounds/shoot00"}) {
      CopyTemplate(t);
    }
    for (std::string_view prefab : Catalogue::Templates::ItemPrefabs) CopyTemplate(Catalogue::Templates::Item(prefab));
    ASSERT_TRUE(cc::Prefs::Instance().Open(content.Dir() / "prefs.sqlite3"));
    ObjectsGL::SetUp();
    ObjectsGL::_BackPack.emplace();
    ObjectsGL::_Lifes = 100;
    for (std::string_view text : *Perevod::TextsOf("English")) Perevod::_T.emplace_back(text);
    Build();
    Step();  // the player registers itself
  }
  void TearDown() override {
    cc::Prefs::Instance().Close();
    registry_test::ResetRegistry();
    PlayerTest::TearDown();
  }

  void CopyTemplate(const std::string& path) {
    std::ifstream in(RealContent() + "/templates/" + path + ".json");
    std::stringstream ss;
    ss << in.rdbuf();
    ASSERT_FALSE(ss.str().empty()) << path;
    content.WriteTemplate(path, ss.str());
  }

  /// The saved backpack text.
  std::string Saved() { return cc::Prefs::Instance().GetString(Catalogue::SaveKeys::BackPack, "<none>"); }
  /// Backpack entries as "ID:Cols;" (what the writer would store).
  static std::string Carried() {
    std::string s;
    for (const ItemsClass& e : *ObjectsGL::_BackPack) s += std::to_string(e.ID) + ":" + std::to_string(e.Cols) + ";";
    return s;
  }
  static void Carry(std::vector<std::pair<int, int>> entries) {
    ObjectsGL::_BackPack->clear();
    for (auto [id, cols] : entries) {
      ItemsClass e;
      e.ID = id;
      e.Cols = cols;
      ObjectsGL::_BackPack->push_back(e);
    }
  }

  /// A world item of that Prefab at `offset` from the player (default: in front, within reach).
  Items* PlaceItem(const std::string& prefab, cc::Vec3 offset = {0.0f, 0.0f, 2.0f}) {
    cc::SceneObject* o = cc::Content::Instantiate(world, Catalogue::Templates::Item(prefab), PlayerPosition() + offset);
    EXPECT_NE(o, nullptr) << prefab;
    return o ? o->GetComponent<Items>() : nullptr;
  }
  /// Presses the item, holds for `hold` seconds of frames, releases.
  void Tap(Items& item, float hold = 0.1f) {
    item.OnPointerDown({});
    Wait(hold);
    item.OnPointerUp({});
  }

  int Count(const std::string& name) { return int(world.FindAllByName(name, true).size()); }
  int CountLive(const std::string& name) {
    int n = 0;
    for (cc::SceneObject* o : world.FindAllByName(name, true)) n += o->IsDestroyPending() ? 0 : 1;
    return n;
  }

  /// Opens the backpack window through a HUD icon and lets it list the rows.
  BackPack* OpenWindow() {
    if (!icon) icon = world.CreateObject("BackPackIco").AddComponent<BackPackIco>();
    icon->_OpenBackPack();
    Step();
    cc::SceneObject* w = icon->Window();
    return w ? w->GetComponent<BackPack>() : nullptr;
  }
  /// The rows of the open window, top first.
  std::vector<BackPackItem*> Rows(BackPack& window) {
    std::vector<BackPackItem*> rows;
    if (cc::SceneObject* content = window._Content.Get()) {
      for (cc::Transform* t : content->GetTransform().Children()) {
        if (auto* r = t->Object().GetComponent<BackPackItem>()) rows.push_back(r);
      }
    }
    return rows;
  }
  /// Chooses the row of that item ID in a freshly opened window.
  void Choose(int id) {
    BackPack* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    for (BackPackItem* row : Rows(*window)) {
      if (row->_ItemsClass && row->_ItemsClass->ID == id) {
        row->_Click();
        Step();
        return;
      }
    }
    FAIL() << "no row for item " << id;
  }
  ShootIco* FireButton() {
    cc::SceneObject* b = fps->_IcoShoot.Get();
    return b ? b->GetComponent<ShootIco>() : nullptr;
  }

  BackPackIco* icon = nullptr;
};

}  // namespace weapons_test
