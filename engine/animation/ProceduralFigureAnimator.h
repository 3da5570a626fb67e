#pragma once
/// Procedural animation of a primitive humanoid: child objects named "Body", "Head", "ArmL", "ArmR",
/// "LegL" and "LegR" (found anywhere below this object; missing ones are skipped) are posed every
/// frame from the boolean parameters of the Animator on this object (or on a parent or child).
///
/// Poses: idle (slight breathing), walking (legs and arms swing), shooting (arms raised forward),
/// attacking (lunges of the upper body with the arms forward), death (the figure falls over
/// backwards about its feet and stays down while the parameter is set). Parameter names are matched
/// without regard to case, so the defaults also answer "walk", "death" and so on.
///
/// Animation event: with `attackEvent` set, the handler of that name is called on every component
/// of this object that registers it, once at the height of each lunge while attacking (a kick sound).
///
/// Limbs are assumed to be unit primitives scaled along their local Y: with pivotAtTop they swing
/// about their top end (hip or shoulder). Parts whose ancestors below this object include no other
/// part ("top" parts) take the whole-figure motions: breathing, lunging, falling.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace cc {

class Animator;

class ProceduralFigureAnimator : public Component {
 public:
  // Parameter names (any true one switches the pose on).
  std::vector<std::string> walkParameters{"Walk", "Run"};
  std::vector<std::string> shootParameters{"Shoot"};
  std::vector<std::string> deathParameters{"Death", "Dead"};
  std::vector<std::string> attackParameters{"Attack"};

  float walkCycleSpeed = 1.6f;  ///< Full strides per second while walking, >= 0.
  float legSwing = 30.0f;       ///< Degrees each leg swings forward and back.
  float armSwing = 22.0f;       ///< Degrees each arm swings (opposite to its leg).
  float breatheAmount = 0.012f; ///< Metres the upper body rises and sinks while idle.
  float breatheRate = 0.3f;     ///< Breaths per second.
  float shootArmAngle = 90.0f;  ///< Degrees the arms are raised forward when shooting (90 = level).
  float fallDuration = 0.6f;    ///< Seconds to fall over, > 0.
  float lyingLift = 0.2f;       ///< Metres the fallen figure is raised so it lies on the ground.
  float attackRate = 1.5f;      ///< Lunges per second.
  float attackLunge = 0.25f;    ///< Metres the upper body moves forward at the height of a lunge.
  float blendRate = 8.0f;       ///< How fast poses fade in and out, per second.
  bool pivotAtTop = true;       ///< Limbs swing about their top end (else about their own origin).
  std::string attackEvent;      ///< Handler called on this object's components at each lunge's height; empty: none.

  /// 0 standing .. 1 lying.
  float FallProgress() const { return mFall; }
  /// Finds the parts again and takes their current local poses as the rest pose.
  void Rebind();

  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  enum PartId { Body, Head, ArmL, ArmR, LegL, LegR, PartCount };
  struct Part {
    Ref<SceneObject> object;
    Vec3 restPosition{0.0f};
    Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 restScale{1.0f};
    bool top = false;
  };

  bool Any(const Animator* animator, const std::vector<std::string>& names) const;
  Animator* FindAnimator() const;
  void Pose(float walkSwing, float bob, float lunge);
  void RestorePose();
  void SendEvent(const std::string& handler);

  Part mParts[PartCount];
  bool mBound = false;
  float mTime = 0.0f;
  float mWalkPhase = 0.0f;
  float mWalk = 0.0f;
  float mShoot = 0.0f;
  float mAttack = 0.0f;
  float mFall = 0.0f;
  Ref<Animator> mAnimator;
};

}  // namespace cc
