/*
 * Rebuilds the local position and rotation of each part every frame from the rest pose that Rebind
 * saved, so errors don't add up. Update reads the Animator's parameters, fades the pose weights
 * and the fall towards their targets, and hands the resulting motions to Pose, which swings the
 * limbs first and then moves the figure as a whole. Rebind must come before any posing: Start
 * calls it, and Update does so if Start hasn't. Disabling restores the rest pose and clears the
 * progress.
 */
#include "engine/animation/ProceduralFigureAnimator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Registration.h"
#include "engine/core/Time.h"

namespace cc {

CC_REGISTER_COMPONENT(ProceduralFigureAnimator, cc::Component) {
  using P = ProceduralFigureAnimator;
  t.Field("walkParameters", &P::walkParameters);
  t.Field("shootParameters", &P::shootParameters);
  t.Field("deathParameters", &P::deathParameters);
  t.Field("attackParameters", &P::attackParameters);
  t.Field("walkCycleSpeed", &P::walkCycleSpeed);
  t.Field("legSwing", &P::legSwing);
  t.Field("armSwing", &P::armSwing);
  t.Field("breatheAmount", &P::breatheAmount);
  t.Field("breatheRate", &P::breatheRate);
  t.Field("shootArmAngle", &P::shootArmAngle);
  t.Field("fallDuration", &P::fallDuration);
  t.Field("lyingLift", &P::lyingLift);
  t.Field("attackRate", &P::attackRate);
  t.Field("attackLunge", &P::attackLunge);
  t.Field("blendRate", &P::blendRate);
  t.Field("pivotAtTop", &P::pivotAtTop);
  t.Field("attackEvent", &P::attackEvent);
  // The empty setter makes this read-only: a written value is ignored.
  t.Property<float>("fallProgress", [](const P& p) { return p.FallProgress(); }, [](P&, const float&) {});
}

namespace {

constexpr float kTwoPi = 6.28318530718f;
// Must keep the order of PartId, because the same index picks the name here and the motion in
// Pose.
const char* const kPartNames[] = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};

// Depth first, so the first match in that order wins. The root itself isn't tested.
Transform* FindDescendant(const Transform& root, std::string_view name) {
  for (Transform* child : root.Children()) {
    if (child->Object().Name() == name) return child;
    if (Transform* t = FindDescendant(*child, name)) return t;
  }
  return nullptr;
}

}  // namespace

void ProceduralFigureAnimator::Rebind() {
  Transform& root = GetTransform();
  for (int i = 0; i < PartCount; ++i) {
    Part& p = mParts[i];
    p = Part{};
    Transform* t = FindDescendant(root, kPartNames[i]);
    if (!t) continue;
    p.object = Ref<SceneObject>(t->Object());
    p.restPosition = t->LocalPosition();
    p.restRotation = t->LocalRotation();
    p.restScale = t->LocalScale();
  }
  // A part is "top" when no other part lies between it and this object.
  for (int i = 0; i < PartCount; ++i) {
    SceneObject* o = mParts[i].object.Get();
    if (!o) continue;
    bool nested = false;
    for (Transform* a = o->GetTransform().Parent(); a && a != &root; a = a->Parent()) {
      // An arm below the body already moves with it. Marking the arm as top too would apply the
      // fall and the lunge twice.
      for (int j = 0; j < PartCount; ++j) nested = nested || (j != i && mParts[j].object.Get() == &a->Object());
    }
    mParts[i].top = !nested;
  }
  mBound = true;
}

void ProceduralFigureAnimator::Start() { Rebind(); }

// Looks upwards before downwards and remembers the result. While none is found, each call searches
// again, so an Animator added later is picked up.
Animator* ProceduralFigureAnimator::FindAnimator() const {
  if (Animator* a = mAnimator.Get()) return a;
  Animator* a = Object().GetComponentInParent<Animator>();
  if (!a) a = Object().GetComponentInChildren<Animator>(true);
  const_cast<ProceduralFigureAnimator*>(this)->mAnimator = Ref<Animator>(a);
  return a;
}

bool ProceduralFigureAnimator::Any(const Animator* animator, const std::vector<std::string>& names) const {
  if (!animator) return false;
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return animator->GetBoolIgnoreCase(n); });
}

void ProceduralFigureAnimator::Update() {
  if (!mBound) Rebind();
  const Animator* animator = FindAnimator();
  const float dt = Time::deltaTime * (animator ? std::max(animator->speed, 0.0f) : 1.0f);
  // Has to be taken before mTime advances, for comparison with the value after it.
  const float lungesBefore = mTime * attackRate - 0.25f;  // a lunge is at its height a quarter into its cycle
  mTime += dt;

  const bool dead = Any(animator, deathParameters);
  // The lower bound avoids dividing by zero. At 0.6 s and a 0.02 s frame the fall moves by 1/30,
  // and getting up takes as long as falling.
  const float fallStep = dt / std::max(fallDuration, 1e-3f);
  mFall = dead ? std::min(1.0f, mFall + fallStep) : std::max(0.0f, mFall - fallStep);
  const float blend = std::max(blendRate, 0.0f) * dt;
  // Death overrides the other poses: their targets drop to 0 and they fade out during the fall. At
  // a blend rate of 8 a full fade takes 0.125 s.
  mWalk = MoveTowards(mWalk, Any(animator, walkParameters) && !dead ? 1.0f : 0.0f, blend);
  mShoot = MoveTowards(mShoot, Any(animator, shootParameters) && !dead ? 1.0f : 0.0f, blend);
  const bool attacking = Any(animator, attackParameters) && !dead;
  mAttack = MoveTowards(mAttack, attacking ? 1.0f : 0.0f, blend);
  // Fires in the frame where the shifted cycle count passes a whole number. At 1.5 lunges per
  // second, going from 0.16 s to 0.18 s takes it from -0.01 to 0.02, so the floor rises from -1 to
  // 0. A long frame that passes several peaks still sends one event.
  if (attacking && !attackEvent.empty() && std::floor(mTime * attackRate - 0.25f) > std::floor(lungesBefore)) {
    SendEvent(attackEvent);
  }

  // The phase runs on while standing, where mWalk hides it; wrapping keeps the float precise.
  mWalkPhase = std::fmod(mWalkPhase + dt * std::max(walkCycleSpeed, 0.0f) * kTwoPi, kTwoPi);
  const float walkSwing = std::sin(mWalkPhase) * mWalk;
  const float bob = breatheAmount * std::sin(kTwoPi * breatheRate * mTime) * (1.0f - mWalk) * (1.0f - mFall);
  // The negative half of the sine is cut off, so the body lunges for half of each cycle and rests
  // for the other half.
  const float lunge = attackLunge * std::max(0.0f, std::sin(kTwoPi * attackRate * mTime)) * mAttack;
  Pose(walkSwing, bob, lunge);
}

void ProceduralFigureAnimator::Pose(float walkSwing, float bob, float lunge) {
  Transform& root = GetTransform();
  // Falling eases in, like a body tipping under gravity.
  const float fall = mFall * mFall;
  const float raised = std::max(mShoot, mAttack);
  const float lungeShare = attackLunge > 0.0f ? lunge / attackLunge : 0.0f;
  for (int i = 0; i < PartCount; ++i) {
    Part& p = mParts[i];
    SceneObject* o = p.object.Get();
    if (!o) continue;
    Transform& t = o->GetTransform();
    Vec3 pos = p.restPosition;
    Quat rot = p.restRotation;

    // Limb swing in degrees about the figure's right axis; negative swings forward.
    float angle = 0.0f;
    switch (i) {
      case LegL: angle = -legSwing * walkSwing; break;
      case LegR: angle = legSwing * walkSwing; break;
      case ArmL:
        // Raising the arms fades out their walking swing. At full weight shooting lifts this arm
        // by 90 * 0.85 = 76.5 degrees and the right one by 90; attacking lifts both by 48 degrees
        // between lunges and 80 at the peak.
        angle = armSwing * walkSwing * (1.0f - raised) - shootArmAngle * 0.85f * mShoot -
                80.0f * mAttack * (0.6f + 0.4f * lungeShare);
        break;
      case ArmR:
        angle = -armSwing * walkSwing * (1.0f - raised) - shootArmAngle * mShoot -
                80.0f * mAttack * (0.6f + 0.4f * lungeShare);
        break;
      default: break;
    }
    if (angle != 0.0f) {
      const Quat q = AngleAxis(angle, Vectors::Right);
      // A unit primitive's origin is its centre, so the top lies half the scaled height above it:
      // 0.4 for a scale of 0.8. Turning the centre about that point keeps the hip or shoulder in
      // place.
      const Vec3 pivot = pivotAtTop ? pos + rot * Vec3(0.0f, 0.5f * p.restScale.y, 0.0f) : pos;
      pos = pivot + q * (pos - pivot);
      rot = q * rot;
    }

    if (p.top) {
      // Whole-figure motions happen about this object's origin (the feet), in the part's parent space.
      Transform* parent = t.Parent();
      Vec3 pivot{0.0f}, right = Vectors::Right, up = Vectors::Up, forward = Vectors::Forward;
      // A direct child already works in this object's space, where the feet are the origin. Under
      // another parent, the pivot and axes must be converted to that parent's space.
      if (parent && parent != &root) {
        pivot = parent->InverseTransformPoint(root.Position());
        right = Normalized(parent->InverseTransformDirection(root.Right()));
        up = Normalized(parent->InverseTransformDirection(root.Up()));
        forward = Normalized(parent->InverseTransformDirection(root.Forward()));
      }
      const bool leg = i == LegL || i == LegR;
      // The legs stay planted while the upper body breathes and lunges, but they do take part in
      // the fall.
      if (!leg) pos += up * bob + forward * lunge;
      if (fall > 0.0f) {
        // Applied last, so the swing and lunge tip over with the body. Half way through the fall
        // the eased value is 0.25, a tilt of 22.5 degrees.
        const Quat f = AngleAxis(-90.0f * fall, right);  // top of the figure towards its back
        pos = pivot + f * (pos - pivot) + up * (lyingLift * fall);
        rot = f * rot;
      }
    }
    t.SetLocalPosition(pos);
    t.SetLocalRotation(rot);
  }
}

// Scale is left alone because Pose never changes it.
void ProceduralFigureAnimator::RestorePose() {
  for (Part& p : mParts) {
    if (SceneObject* o = p.object.Get()) {
      o->GetTransform().SetLocalPosition(p.restPosition);
      o->GetTransform().SetLocalRotation(p.restRotation);
    }
  }
}

void ProceduralFigureAnimator::SendEvent(const std::string& handler) {
  // A handler may add components: walk a copy of the list.
  std::vector<Component*> targets;
  for (const auto& c : Object().Components()) targets.push_back(c.get());
  for (Component* c : targets) {
    // A component that an earlier handler destroyed gets no call.
    const TypeInfo* type = c->IsDestroyed() ? nullptr : c->Type();
    if (const HandlerInfo* h = type ? type->FindHandler(handler) : nullptr) h->call(*c);
  }
}

void ProceduralFigureAnimator::OnDisable() {
  // A figure that comes back (a pooled pedestrian) starts upright.
  if (mBound && !Object().IsDestroyPending()) RestorePose();
  // mBound stays set, so a figure that is enabled again uses the rest pose it already has.
  mWalk = mShoot = mAttack = mFall = 0.0f;
  mWalkPhase = mTime = 0.0f;
}

}  // namespace cc
