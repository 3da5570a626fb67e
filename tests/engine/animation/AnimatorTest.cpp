// Animator parameters and the procedural figure that reads them.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/ProceduralFigureAnimator.h"
#include "engine/content/Content.h"
#include "support/TestWorld.h"
#include "engine/core/Reflection.h"

namespace cc {
namespace {

// Reading a missing parameter must not create it: HasParameter is still false after the first
// GetBool.
TEST(Animator, unknown_parameters_should_read_false_and_set_should_create_them) {
  test::WorldFixture fx;
  auto* a = fx.world.CreateObject("Bot").AddComponent<Animator>();
  EXPECT_FALSE(a->GetBool("walk"));
  EXPECT_FALSE(a->HasParameter("walk"));
  a->SetBool("walk", true);
  EXPECT_TRUE(a->GetBool("walk"));
  EXPECT_FALSE(a->GetBool("Walk"));  // names are case-sensitive
  EXPECT_TRUE(a->GetBoolIgnoreCase("WALK"));
  a->SetBool("idle", false);
  a->SetBool("walk", false);
  EXPECT_FALSE(a->GetBool("walk"));
  // Names are listed in the order they were first set. Setting "walk" again after "idle" neither
  // moves it nor adds it twice.
  EXPECT_EQ(a->ParameterNames(), (std::vector<std::string>{"walk", "idle"}));
}

TEST(Animator, declaring_parameters_should_keep_values_of_names_still_listed) {
  test::WorldFixture fx;
  auto* a = fx.world.CreateObject("Bot").AddComponent<Animator>();
  a->SetBool("walk", true);
  a->SetBool("shoot", true);
  // The new list replaces the old one: "walk" keeps its true value and its repeat is dropped,
  // "death" starts false, and "shoot" goes because it is no longer listed.
  a->SetParameterNames({"walk", "death", "walk"});
  EXPECT_EQ(a->ParameterNames(), (std::vector<std::string>{"walk", "death"}));
  EXPECT_TRUE(a->GetBool("walk"));
  EXPECT_FALSE(a->GetBool("death"));
  EXPECT_FALSE(a->HasParameter("shoot"));
}

TEST(Animator, trigger_should_stay_raised_until_consumed_once) {
  test::WorldFixture fx;
  auto* a = fx.world.CreateObject("Bot").AddComponent<Animator>();
  EXPECT_FALSE(a->ConsumeTrigger("kick"));
  a->SetTrigger("kick");
  // Raised twice but consumed once below: a trigger is a flag, not a count.
  a->SetTrigger("kick");
  EXPECT_TRUE(a->GetTrigger("kick"));
  EXPECT_FALSE(a->GetBool("kick"));  // triggers are not booleans
  EXPECT_TRUE(a->ConsumeTrigger("kick"));
  EXPECT_FALSE(a->ConsumeTrigger("kick"));
  a->SetTrigger("kick");
  a->ResetTrigger("kick");
  EXPECT_FALSE(a->GetTrigger("kick"));
}

TEST(Animator, content_should_declare_parameters_and_tools_should_set_state) {
  test::WorldFixture fx;
  const Json d = {{"name", "Bot"},
                  {"components", {{{"type", "Animator"}, {"parameters", {"walk", "idle", "attack"}}, {"speed", 1.5}}}}};
  std::vector<std::string> errors;
  SceneObject* o = Content::BuildObject(fx.world, d, nullptr, "test", &errors);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(errors.empty());
  auto* a = o->GetComponent<Animator>();
  EXPECT_EQ(a->ParameterNames(), (std::vector<std::string>{"walk", "idle", "attack"}));
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
  ReadContext ctx;
  // Goes through the reflected field, the way a tool would, rather than through SetBool. Names
  // left out of the array read false.
  ASSERT_TRUE(SetField(*a, "trueParameters", Json::array({"attack"}), ctx));
  EXPECT_TRUE(a->GetBool("attack"));
  EXPECT_FALSE(a->GetBool("walk"));
  // Writing the component out lists just the names that are true, so the value read back matches
  // the one set.
  EXPECT_EQ(ComponentToJson(*a)["trueParameters"], Json::array({"attack"}));
}

// A figure of unit primitives: legs and arms hang from hips and shoulders; the head sits on the body.
class FigureFixture : public ::testing::Test {
 protected:
  explicit FigureFixture() {
    root = &fx.world.CreateObject("Figure");
    animator = root->AddComponent<Animator>();
    figure = root->AddComponent<ProceduralFigureAnimator>();
  }
  // Position and scale are local to the parent, which is the figure's root when none is given. A
  // child of a scaled part inherits that scale: the head's 0.55 offset under a body scaled 0.7 in
  // height puts it 0.385 above the body's centre, at 1.585.
  SceneObject* Part(const char* name, Vec3 pos, Vec3 scale, SceneObject* parent = nullptr) {
    SceneObject& o = fx.world.CreateObject(name, parent ? parent : root);
    o.GetTransform().SetLocalPosition(pos);
    o.GetTransform().SetLocalScale(scale);
    return &o;
  }
  void BuildFull() {
    body = Part("Body", {0, 1.2f, 0}, {0.5f, 0.7f, 0.3f});
    head = Part("Head", {0, 0.55f, 0}, {0.5f, 0.4f, 0.8f}, body);
    // Parts are placed by their centres. An arm 0.65 long centred at 1.2 has its top, the
    // shoulder, at 1.2 + 0.325 = 1.525.
    armL = Part("ArmL", {-0.35f, 1.2f, 0}, {0.15f, 0.65f, 0.15f});
    armR = Part("ArmR", {0.35f, 1.2f, 0}, {0.15f, 0.65f, 0.15f});
    // A leg 0.8 long centred at 0.4 reaches from the ground to the hip at 0.8.
    legL = Part("LegL", {-0.12f, 0.4f, 0}, {0.18f, 0.8f, 0.18f});
    legR = Part("LegR", {0.12f, 0.4f, 0}, {0.18f, 0.8f, 0.18f});
  }
  // Rounds to the nearest whole frame at 60 frames per second.
  void StepSeconds(float s) { fx.Step(int(std::lround(s * 60.0f))); }
  // Degrees between a part's world up and the world up.
  static float Tilt(SceneObject* o) { return Angle(o->GetTransform().Up(), Vectors::Up); }

  test::WorldFixture fx;
  SceneObject* root = nullptr;
  Animator* animator = nullptr;
  ProceduralFigureAnimator* figure = nullptr;
  SceneObject *body = nullptr, *head = nullptr, *armL = nullptr, *armR = nullptr, *legL = nullptr, *legR = nullptr;
};

TEST_F(FigureFixture, walking_should_swing_the_legs_in_opposition_and_stopping_should_settle_them) {
  BuildFull();
  fx.Step();
  EXPECT_LT(Tilt(legL), 0.01f);
  animator->SetBool("walk", true);  // lower case, as the game names it
  float largest = 0.0f;
  bool leftAhead = false, rightAhead = false;
  for (int i = 0; i < 60; ++i) {
    fx.Step();
    largest = std::max(largest, Tilt(legL));
    // These are the z positions of the legs' centres. Both legs hang from hips at z = 0, so equal
    // and opposite swings give equal and opposite values.
    const float footL = legL->GetTransform().Position().z, footR = legR->GetTransform().Position().z;
    // The lower end of a leg moves forward (+Z) when it swings ahead; the two legs are mirrored.
    EXPECT_NEAR(footL, -footR, 1e-4f);
    // When the foot swings forward the leg's up axis leans back, so a negative z means this leg is
    // ahead. The limit of -0.2 is a tilt of about 11.5 degrees, enough to rule out a mere tremble.
    leftAhead = leftAhead || legL->GetTransform().Up().z < -0.2f;
    rightAhead = rightAhead || legR->GetTransform().Up().z < -0.2f;
  }
  // The swing must be clearly visible yet bounded, so its peak has to fall between 20 and 31
  // degrees.
  EXPECT_GT(largest, 20.0f);
  EXPECT_LT(largest, 31.0f);
  EXPECT_TRUE(leftAhead && rightAhead);
  // Legs swing about the hip: the top of the leg stays put.
  const Vec3 hip = legL->GetTransform().TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(Distance(hip, Vec3(-0.12f, 0.8f, 0)), 0.0f, 1e-3f);
  animator->SetBool("walk", false);
  // The swing fades out over several frames rather than snapping to rest, so the pose is checked
  // after half a second.
  StepSeconds(0.5f);
  EXPECT_LT(Tilt(legL), 0.5f);
  EXPECT_LT(Tilt(armR), 0.5f);
}

TEST_F(FigureFixture, death_should_lay_the_figure_on_its_back_and_keep_it_down) {
  BuildFull();
  fx.Step();
  animator->SetBool("Death", true);
  // At normal speed the fall takes about 0.6 s, as the speed test at the end of this fixture
  // shows, so 0.3 s lands in the middle of it.
  StepSeconds(0.3f);
  const float halfway = Tilt(body);
  EXPECT_GT(halfway, 5.0f);
  EXPECT_LT(halfway, 85.0f);
  StepSeconds(0.7f);
  for (SceneObject* part : {body, head, legL, armR}) EXPECT_NEAR(Tilt(part), 90.0f, 1.0f) << part->Name();
  EXPECT_LT(body->GetTransform().Up().z, -0.99f);  // backwards: the top points to -Z
  // The head stood about 1.585 high, so once the whole figure has turned about its feet the head
  // lies well over a metre behind them.
  EXPECT_LT(head->GetTransform().Position().z, -1.0f);
  // The lying body must rest above the ground plane, not sink into it.
  EXPECT_GT(body->GetTransform().Position().y, 0.0f);
  EXPECT_FLOAT_EQ(figure->FallProgress(), 1.0f);
  // Death outranks walking: with both parameters true, the legs must stay down with the body.
  animator->SetBool("walk", true);  // the dead do not walk
  StepSeconds(2.0f);
  EXPECT_NEAR(Tilt(body), 90.0f, 1.0f);
  EXPECT_NEAR(Tilt(legL), 90.0f, 1.0f);
}

TEST_F(FigureFixture, shooting_should_raise_the_arm_forward) {
  BuildFull();
  animator->SetBool("shoot", true);
  StepSeconds(0.5f);
  // The arm's hanging end (-Y) now points forward.
  const Vec3 hand = armR->GetTransform().Rotation() * Vectors::Down;
  EXPECT_GT(hand.z, 0.99f);
  // Local y = 0.5 is the top of a unit primitive, so this is the shoulder. It has to stay at
  // height 1.525 while the arm turns around it.
  const Vec3 shoulder = armR->GetTransform().TransformPoint({0, 0.5f, 0});
  EXPECT_NEAR(Distance(shoulder, Vec3(0.35f, 1.525f, 0)), 0.0f, 0.015f);  // breathing moves it a little
  EXPECT_LT(Tilt(legL), 0.01f);
}

TEST_F(FigureFixture, attack_should_lunge_the_upper_body_forward) {
  BuildFull();
  animator->SetBool("attack", true);
  float farthest = 0.0f;
  for (int i = 0; i < 60; ++i) {
    fx.Step();
    // The furthest reach over one second is kept, since a single frame could fall between lunges.
    farthest = std::max(farthest, body->GetTransform().Position().z);
    EXPECT_NEAR(legL->GetTransform().Position().z, 0.0f, 1e-4f);  // the feet stay planted
  }
  EXPECT_GT(farthest, 0.15f);
  // The lunge may carry the body at most 0.25 forward; the small extra allows for float rounding.
  EXPECT_LE(farthest, 0.25f + 1e-4f);
}

TEST_F(FigureFixture, idle_should_breathe_slightly) {
  BuildFull();
  float lo = 10.0f, hi = -10.0f;
  // Four seconds of frames, so that the slow rise and fall shows both a high and a low point.
  for (int i = 0; i < 240; ++i) {
    fx.Step();
    lo = std::min(lo, body->GetTransform().Position().y);
    hi = std::max(hi, body->GetTransform().Position().y);
  }
  EXPECT_GT(hi - lo, 0.01f);
  EXPECT_LT(hi - lo, 0.03f);
  // Only the upper body breathes; the legs keep their exact height so that the feet do not slide
  // or float.
  EXPECT_FLOAT_EQ(legL->GetTransform().Position().y, 0.4f);
}

TEST_F(FigureFixture, parameter_names_should_come_from_fields) {
  BuildFull();
  // Replaces the whole list of names that mean death. "death" then has no effect, while "ko" still
  // matches "KO" because the figure ignores case.
  figure->deathParameters = {"KO"};
  animator->SetBool("death", true);
  StepSeconds(1.0f);
  EXPECT_LT(Tilt(body), 1.0f);
  animator->SetBool("ko", true);
  StepSeconds(1.0f);
  EXPECT_NEAR(Tilt(body), 90.0f, 1.0f);
}

TEST_F(FigureFixture, missing_parts_or_animator_should_be_skipped) {
  legL = Part("LegL", {-0.12f, 0.4f, 0}, {0.18f, 0.8f, 0.18f});
  // The figure has already run with an animator in no earlier frame, but it was added beside one;
  // taking it away must leave the figure idle rather than reading a destroyed component.
  fx.world.Destroy(animator);
  fx.Step();
  StepSeconds(0.5f);  // no animator: idle
  EXPECT_LT(Tilt(legL), 0.01f);
  // An animator added later must be picked up without rebuilding the figure.
  auto* other = root->AddComponent<Animator>();
  other->SetBool("Walk", true);
  StepSeconds(0.3f);
  EXPECT_GT(Tilt(legL), 1.0f);
  // The leg is destroyed in mid-swing, so the figure must drop its hold on the part before posing
  // it again.
  fx.world.Destroy(legL);
  StepSeconds(0.3f);
  other->SetBool("Dead", true);
  StepSeconds(1.0f);
  // The fall still runs to its end with no parts left to pose, because its progress does not
  // depend on them.
  EXPECT_FLOAT_EQ(figure->FallProgress(), 1.0f);
}

TEST_F(FigureFixture, disabling_should_stand_the_figure_back_up) {
  BuildFull();
  animator->SetBool("death", true);
  StepSeconds(1.0f);
  root->SetActive(false);
  // No frame runs between SetActive and this check: the rest pose must be restored during
  // deactivation itself.
  EXPECT_LT(Tilt(body), 0.01f);
  EXPECT_EQ(body->GetTransform().LocalPosition(), Vec3(0, 1.2f, 0));
  fx.world.Destroy(root);
  fx.Step();
}

TEST_F(FigureFixture, animator_speed_should_scale_the_fall) {
  BuildFull();
  animator->speed = 0.5f;
  animator->SetBool("death", true);
  // Animation time is 0.6 s times speed 0.5, or 0.3 s, which is half of the fall. The tolerance
  // covers about one frame of error.
  StepSeconds(0.6f);
  EXPECT_NEAR(figure->FallProgress(), 0.5f, 0.03f);
}

}  // namespace
}  // namespace cc
