// The weapon shop of the real city ("Map0" from the repository's content) as a buyer sees it with
// a gun in hand: standing at the counter, level, in front of each item or beside it, no price
// label lies under a HUD button or HUD piece at any supported screen shape.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/player/Map0World.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/BackPackIco.h"
#include "Scripts/Game/ShopItem.h"
#include "Scripts/Objects/BackPackItem.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/ObjectsGL.h"

namespace flow_test {
namespace {

using cc::Vec2;
using cc::Vec3;

class ShopLayoutTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sLoaded = player_test::Map0World::Load(30); }
  static void TearDownTestSuite() {
    cc::Camera::SetViewportSize({});
    player_test::Map0World::Unload();
  }
  void SetUp() override { ASSERT_TRUE(sLoaded) << "Map0 did not build; see the messages above"; }
  static cc::World& W() { return player_test::Map0World::W(); }
  static void Frame() { W().Frame(1.0f / 60.0f); }
  static inline bool sLoaded = false;

  /// Takes the gun lying at the spawn into the hand, through the backpack, as a player does.
  static void GunInHand() {
    ObjectsGL::_BackPack.emplace();
    for (Items* item : W().FindObjectsOfType<Items>())
      if (item->Object().Name() == "SpawnAK12") item->_Click();
    Frame();
    W().FindObjectOfType<BackPackIco>()->_OpenBackPack();
    Frame();
    BackPackItem* row = W().FindObjectOfType<BackPackItem>();
    ASSERT_NE(row, nullptr);
    row->_Click();
    Frame();
  }

  static bool Overlap(const cc::ui::Rect& a, const cc::ui::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
  }
};

TEST_F(ShopLayoutTest, priceLabels_should_stayClearOfTheHudAtTheCounter) {
  GunInHand();
  FPSController* fps = ObjectsGL::_FPSController.Get();
  ASSERT_NE(fps, nullptr);
  ASSERT_NE(fps->_ItemInHand.Get(), nullptr);
  fps->SetEnabled(false);  // the view is placed by hand: level, facing the counter
  cc::SceneObject* player = ObjectsGL::_Player.Get();
  cc::Camera* camera = fps->_cameraR.Get();
  ASSERT_NE(camera, nullptr);
  camera->GetTransform().SetLocalRotation(cc::IdentityQuat());
  player->GetTransform().SetRotation(cc::LookRotation(Vec3(0.0f, 0.0f, -1.0f), cc::Vectors::Up));
  auto* walker = player->GetComponent<cc::CharacterController>();
  cc::ui::UISystem& ui = W().GetSystem<cc::ui::UISystem>();
  cc::ui::Canvas* canvas = W().FindByName("Canvas")->GetComponent<cc::ui::Canvas>();

  const auto items = W().FindObjectsOfType<ShopItem>();
  ASSERT_GE(items.size(), 5u);
  const Vec2 shapes[] = {{1920, 1080}, {1280, 720}, {2400, 1080}, {1440, 1080}, {720, 1280}, {1080, 2520}, {3840, 1080}, {1280, 1024}};
  for (const Vec2 pixels : shapes) {
    ui.SetScreenSize(pixels);
    cc::Camera::SetViewportSize(pixels);
    ui.UpdateLayout();
    const Vec2 toCanvas = canvas->CanvasSize() / pixels;
    // What a label must not lie under: every shown button and the HUD's own pieces.
    std::vector<std::pair<std::string, cc::ui::Rect>> hud;
    for (cc::ui::Button* b : W().FindObjectsOfType<cc::ui::Button>())
      hud.emplace_back(b->Object().Name(), b->GetComponent<cc::ui::RectTransform>()->CanvasRect());
    for (const char* name : {"Heart", "Money", "FPS", "MoveStick", "Base"}) {
      cc::SceneObject* o = W().FindByName(name);
      ASSERT_NE(o, nullptr) << name;
      hud.emplace_back(name, o->GetComponent<cc::ui::RectTransform>()->CanvasRect());
    }
    for (ShopItem* item : items) {
      const Vec3 at = item->GetTransform().Position();
      for (float depth : {1.2f, 1.6f})
        for (float side : {-1.0f, 0.0f, 1.0f}) {
          walker->SetEnabled(false);
          player->GetTransform().SetPosition({at.x + side, 0.15f, at.z + depth});
          walker->SetEnabled(true);
          for (cc::WorldLabel* label : W().FindObjectsOfType<cc::WorldLabel>()) {
            if (label->Object().Name() != "Price" || label->text.empty()) continue;
            // The label's box: its text's width and one line, about its origin.
            const Vec3 o = label->GetTransform().Position();
            const float w = 0.3f * label->fontSize * float(label->text.size()), h = 0.5f * label->fontSize;
            cc::ui::Rect r{{1e9f, 1e9f}, {-1e9f, -1e9f}};
            bool inFront = true;
            for (float dx : {-w, w})
              for (float dy : {-h, h}) {
                const Vec3 s = camera->WorldToScreenPoint(o + label->GetTransform().Right() * dx + Vec3(0.0f, dy, 0.0f));
                inFront = inFront && s.z > 0.1f;
                r.min = glm::min(r.min, Vec2(s) * toCanvas);
                r.max = glm::max(r.max, Vec2(s) * toCanvas);
              }
            const Vec2 size = canvas->CanvasSize();
            if (!inFront || r.max.x < 0.0f || r.min.x > size.x || r.max.y < 0.0f || r.min.y > size.y) continue;
            for (const auto& [name, rect] : hud)
              EXPECT_FALSE(Overlap(r, rect)) << "the " << label->text << " label seen from " << depth << " m before "
                                             << item->Object().Name() << ", " << side << " m aside, lies under " << name
                                             << " at " << pixels.x << "x" << pixels.y << " (" << r.min.x << "," << r.min.y
                                             << " to " << r.max.x << "," << r.max.y << ")";
          }
        }
    }
  }
}

}  // namespace
}  // namespace flow_test
