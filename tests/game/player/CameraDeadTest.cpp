// The death camera: frozen view, blood overlay after 0.8 s, death panel after 1.5 s, then the
// overlay and the camera are gone and exactly one panel stays under the UI root.
#include "PlayerFixture.h"

namespace player_test {
namespace {

using cc::Vec3;

class CameraDeadTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The template carries its own view rotation, used when the creator sets none.
    content.Write("templates/Objects/CameraDead.json", R"({"name": "CameraDead", "components": [
        {"type": "CameraDead", "_DeadCameraRot": [10, 20, 0]}, {"type": "Camera", "depth": 10}]})");
    canvas = &world.CreateObject("Canvas");
    canvas->AddComponent<cc::ui::Canvas>();
    ObjectsGL::_Canvas = canvas;
  }
  CameraDead* Create() {
    cc::SceneObject* o = cc::Content::Instantiate(world, "Objects/CameraDead");
    return o ? o->GetComponent<CameraDead>() : nullptr;
  }
  cc::SceneObject* canvas = nullptr;
};

TEST_F(CameraDeadTest, start_should_takeTheGivenViewAndKeepTemplateRotationWhenNoneIsGiven) {
  CameraDead* byPlayer = Create();
  CameraDead* byChaser = Create();
  ASSERT_NE(byPlayer, nullptr);
  ASSERT_NE(byChaser, nullptr);
  byPlayer->_DeadCameraPos = {1.0f, 2.0f, 3.0f};
  byPlayer->_DeadCameraRot = {-15.0f, 90.0f, 0.0f};
  byChaser->_DeadCameraPos = {-4.0f, 1.5f, 8.0f};
  Step();
  const cc::Transform& a = byPlayer->GetTransform();
  EXPECT_NEAR(glm::distance(a.Position(), Vec3(1.0f, 2.0f, 3.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(cc::Angle(a.Rotation(), cc::QuatFromEuler({-15.0f, 90.0f, 0.0f})), 0.0f, 0.01f);
  const cc::Transform& b = byChaser->GetTransform();
  EXPECT_NEAR(glm::distance(b.Position(), Vec3(-4.0f, 1.5f, 8.0f)), 0.0f, 1e-4f);
  EXPECT_NEAR(cc::Angle(b.Rotation(), cc::QuatFromEuler({10.0f, 20.0f, 0.0f})), 0.0f, 0.01f);
  EXPECT_EQ(cc::Camera::Main(world), byPlayer->GetComponent<cc::Camera>());  // takes over the view
}

TEST_F(CameraDeadTest, sequence_should_showBloodAtPointEightAndPanelAtOnePointFive) {
  CameraDead* dead = Create();
  ASSERT_NE(dead, nullptr);
  const cc::ObjectRef deadObject = &dead->Object();
  Step();  // it starts in this frame
  const float start = cc::Time::time;

  float bloodAt = -1.0f, panelAt = -1.0f;
  cc::ObjectRef blood;
  for (int i = 0; i < 200 && panelAt < 0.0f; ++i) {
    Step();
    const float t = cc::Time::time - start;
    if (bloodAt < 0.0f) {
      if (cc::SceneObject* b = world.FindByName("PanelBlood")) {
        bloodAt = t;
        blood = b;
        EXPECT_EQ(b->Parent(), canvas);
      }
    }
    if (world.FindByName("PanelDead")) panelAt = t;
  }
  EXPECT_GE(bloodAt, 0.8f - 1e-4f);
  EXPECT_LT(bloodAt, 0.8f + kDt);
  EXPECT_GE(panelAt, 1.5f - 1e-4f);
  EXPECT_LT(panelAt, 1.5f + kDt);

  // The panel frame ended: overlay and camera destroyed, one panel left under the UI root.
  EXPECT_FALSE(blood);
  EXPECT_FALSE(deadObject);
  const auto panels = world.FindAllByName("PanelDead");
  ASSERT_EQ(panels.size(), 1u);
  EXPECT_EQ(panels[0]->Parent(), canvas);
  Wait(2.0f);
  EXPECT_EQ(world.FindAllByName("PanelDead").size(), 1u);
  EXPECT_TRUE(world.FindAllByName("PanelBlood").empty());
}

TEST_F(CameraDeadTest, missingPanelTemplate_should_stillRemoveOverlayAndCamera) {
  std::filesystem::remove(content.Dir() / "content/templates/UI/PanelDead.json");
  cc::Content::ClearCache();
  CameraDead* dead = Create();
  ASSERT_NE(dead, nullptr);
  const cc::ObjectRef deadObject = &dead->Object();
  Step();
  Wait(1.6f);
  EXPECT_FALSE(deadObject);
  EXPECT_TRUE(world.FindAllByName("PanelBlood").empty());
}

}  // namespace
}  // namespace player_test
