// What an explosion looks like: the fireball's sprites, the smoke puffs' lifetime and fade, a view
// from inside the smoke, and the debris bodies.
#include "WeaponsFixture.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "Scripts/Game/FireballFx.h"
#include "Scripts/Game/ScorchMark.h"
#include "Scripts/Game/SmokeFx.h"

namespace weapons_test {
namespace {

class ExplosionLook : public WeaponsTest {
 protected:
  void SetUp() override {
    WeaponsTest::SetUp();
    CopyTemplate("FX/Debris");
  }
  /// The real explosion on open ground 30 m to the side of the player; the time is its age.
  void Explode() {
    fx = cc::Content::Instantiate(world, std::string(Catalogue::Templates::GrenadeExplosionFire), kCentre);
    ASSERT_NE(fx, nullptr);
    smoke = fx->GetComponentInChildren<SmokeFx>();
    fire = fx->GetComponentInChildren<FireballFx>();
    ASSERT_NE(smoke, nullptr);
    ASSERT_NE(fire, nullptr);
    smokeSprites = smoke->Object().GetComponent<cc::SpriteRenderer>();
    fireSprites = fire->Object().GetComponent<cc::SpriteRenderer>();
    ASSERT_NE(smokeSprites, nullptr);
    ASSERT_NE(fireSprites, nullptr);
    ScorchMark* scorch = fx->GetComponentInChildren<ScorchMark>();
    ASSERT_NE(scorch, nullptr);
    scorchSprites = scorch->Object().GetComponent<cc::SpriteRenderer>();
    ASSERT_NE(scorchSprites, nullptr);
    Step();
  }
  /// How much of the view the smoke covers along the ray from `eye` towards `dir`, 0..1: the
  /// puffs the ray passes through, each at the opacity the renderer would give it (an upper bound:
  /// the shader's soft edge only lowers it).
  float Cover(const cc::Vec3& eye, const cc::Vec3& dir) const {
    float clear = 1.0f;
    for (const cc::Sprite& s : smokeSprites->sprites) {
      const cc::Vec3 to = s.position - eye;
      const float along = glm::dot(to, dir);
      if (along <= 0.0f) continue;
      if (glm::length(to - dir * along) > 0.5f * s.size) continue;
      clear *= 1.0f - smokeSprites->ShownAlpha(s, eye);
    }
    return 1.0f - clear;
  }
  /// The most any of a fan of view rays (60° across) from `eye` is covered.
  float WorstCover(const cc::Vec3& eye) const {
    float worst = 0.0f;
    for (float yaw = 0.0f; yaw < 360.0f; yaw += 30.0f)
      for (float pitch = -30.0f; pitch <= 60.0f; pitch += 15.0f) {
        const float y = glm::radians(yaw), p = glm::radians(pitch);
        worst = std::max(worst, Cover(eye, {std::cos(p) * std::sin(y), std::sin(p), std::cos(p) * std::cos(y)}));
      }
    return worst;
  }
  float MeanHeight(const cc::SpriteRenderer& r) const {
    float sum = 0.0f;
    for (const cc::Sprite& s : r.sprites) sum += s.position.y;
    return r.sprites.empty() ? 0.0f : sum / float(r.sprites.size());
  }

  static constexpr cc::Vec3 kCentre{30.0f, 0.3f, 0.0f};
  cc::SceneObject* fx = nullptr;
  SmokeFx* smoke = nullptr;
  FireballFx* fire = nullptr;
  cc::SpriteRenderer* smokeSprites = nullptr;
  cc::SpriteRenderer* fireSprites = nullptr;
  cc::SpriteRenderer* scorchSprites = nullptr;
};

// A puff's opacity: none before it appears, in quickly, never above the cap, thinning out steadily
// after its thickest and gone at the end of its life.
TEST_F(ExplosionLook, puffAlpha_should_riseToTheCapThenFadeToNothingAtItsLife) {
  SmokeFx rule;
  rule.maxAlpha = 0.6f;
  const float life = 2.5f;
  EXPECT_EQ(rule.PuffAlpha(0.0f, life), 0.0f);
  EXPECT_EQ(rule.PuffAlpha(-0.1f, life), 0.0f);
  EXPECT_EQ(rule.PuffAlpha(life, life), 0.0f);
  EXPECT_EQ(rule.PuffAlpha(life + 1.0f, life), 0.0f);
  EXPECT_NEAR(rule.PuffAlpha(0.5f, life), 0.6f, 1e-5f) << "thickest early on";
  float last = 1.0f, peak = 0.0f;
  for (float age = 0.01f; age < life; age += 0.01f) {
    const float a = rule.PuffAlpha(age, life);
    ASSERT_LE(a, 0.6f + 1e-6f) << age;
    peak = std::max(peak, a);
    if (age > 0.35f * life + 0.01f) {
      ASSERT_LE(a, last + 1e-6f) << "only thinning after its thickest, at " << age;
      last = a;
    }
  }
  EXPECT_GT(rule.PuffAlpha(0.85f * life, life), 0.1f) << "still seen late in its life";
  EXPECT_LT(rule.PuffAlpha(0.99f * life, life), 0.03f);
}

// The fire burns bright at once and is out within its 0.65 s (sparks a little later); the smoke
// shows after it, rises, and has faded out before the explosion's object goes at 3 s, as has the
// scorch mark lying on the ground below the blast.
TEST_F(ExplosionLook, explosion_should_burnThenSmokeRisingAndFadeWithinItsLifetime) {
  Explode();
  EXPECT_FALSE(scorchSprites->faceCamera);
  ASSERT_FALSE(scorchSprites->sprites.empty());
  for (const cc::Sprite& s : scorchSprites->sprites)
    EXPECT_NEAR(s.position.y, 0.02f, 0.03f) << "on the ground (top at 0)";
  EXPECT_EQ(fireSprites->blend, cc::SpriteBlend::Additive);
  EXPECT_EQ(smokeSprites->blend, cc::SpriteBlend::Alpha);
  EXPECT_GE(int(fireSprites->sprites.size()), fire->count);
  EXPECT_GT(std::max_element(fireSprites->sprites.begin(), fireSprites->sprites.end(),
                             [](const cc::Sprite& a, const cc::Sprite& b) { return a.color.a < b.color.a; })
                ->color.a,
            0.5f);
  Wait(0.2f);
  const float earlySize = fireSprites->sprites.front().size;
  EXPECT_GT(earlySize, 0.0f);
  Wait(0.55f);
  EXPECT_TRUE(fireSprites->sprites.empty()) << "the fireball is out after about half a second";
  ASSERT_FALSE(smokeSprites->sprites.empty());
  const float lowSmoke = MeanHeight(*smokeSprites);
  Wait(1.0f);
  ASSERT_FALSE(smokeSprites->sprites.empty());
  EXPECT_GT(MeanHeight(*smokeSprites), lowSmoke + 0.5f) << "the smoke rises";
  for (const cc::Sprite& s : smokeSprites->sprites) EXPECT_LE(s.color.a, smoke->maxAlpha + 1e-6f);
  Wait(1.2f);  // 2.95 s after the blast
  EXPECT_TRUE(smokeSprites->sprites.empty()) << "faded out within the explosion's lifetime";
  EXPECT_TRUE(scorchSprites->sprites.empty());
  Wait(0.2f);
  EXPECT_EQ(CountLive("GrenadeExplosionFire"), 0);
}

// A camera standing in the smoke sees through it at every moment and in every direction, while
// from the street the same smoke hides what is behind it.
TEST_F(ExplosionLook, cameraInsideTheSmoke_should_neverHaveItsViewDarkened) {
  Explode();
  float seenFromStreet = 0.0f;
  for (int tenth = 4; tenth <= 28; tenth += 3) {
    Wait(tenth == 4 ? 0.4f : 0.3f);
    SCOPED_TRACE("at " + std::to_string(float(tenth) / 10.0f) + " s");
    ASSERT_FALSE(smokeSprites->sprites.empty());
    // Eyes at the puffs' centres and between them: inside the cloud.
    std::vector<cc::Vec3> eyes{kCentre + cc::Vec3(0.0f, 1.7f, 0.0f)};
    for (size_t i = 0; i + 1 < smokeSprites->sprites.size(); i += 3) {
      eyes.push_back(smokeSprites->sprites[i].position);
      eyes.push_back((smokeSprites->sprites[i].position + smokeSprites->sprites[i + 1].position) * 0.5f);
    }
    for (const cc::Vec3& eye : eyes)
      ASSERT_LE(WorstCover(eye), 0.5f) << "eye at " << eye.x << "," << eye.y << "," << eye.z;
    const cc::Vec3 street = kCentre + cc::Vec3(-15.0f, 1.7f, 0.0f);
    seenFromStreet =
        std::max(seenFromStreet, Cover(street, glm::normalize(kCentre + cc::Vec3(0.0f, 2.0f, 0.0f) - street)));
  }
  EXPECT_GT(seenFromStreet, 0.6f) << "the smoke is thick when seen from outside";
}

// The debris pieces fly out as rigid bodies and are gone after their time.
TEST_F(ExplosionLook, debris_should_flyOutUnderPhysicsAndBeRemovedAfterItsTime) {
  Explode();
  std::vector<cc::SceneObject*> pieces = world.FindAllByName("Debris");
  ASSERT_EQ(int(pieces.size()), 8);
  std::vector<cc::ObjectId> ids;
  for (cc::SceneObject* p : pieces) {
    ASSERT_NE(p->GetComponent<cc::Rigidbody>(), nullptr);
    ids.push_back(p->Id());
  }
  Wait(0.3f);
  int flying = 0;
  for (cc::ObjectId id : ids) {
    const cc::SceneObject* p = world.Find(id);
    ASSERT_NE(p, nullptr);
    const cc::Vec3 off = p->GetTransform().Position() - kCentre;
    flying += off.y > 0.5f && std::hypot(off.x, off.z) > 1.0f ? 1 : 0;
  }
  EXPECT_GE(flying, 6) << "thrown up and out";
  Wait(2.6f);
  for (cc::ObjectId id : ids) EXPECT_NE(world.Find(id), nullptr) << "still there before its time";
  Wait(0.3f);
  for (cc::ObjectId id : ids) EXPECT_EQ(world.Find(id), nullptr) << "removed after 3 s";
}

}  // namespace
}  // namespace weapons_test
