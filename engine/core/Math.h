#pragma once
/// Vector and rotation maths for the engine and the game.
/// World space is left-handed: +X right, +Y up, +Z forward; metres and degrees.
/// Euler angles (x, y, z) compose as roll about Z, then pitch about X, then yaw about Y.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace cc {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// RGBA colour, components in [0, 1].
using Color = glm::vec4;

namespace Vectors {
inline constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
}  // namespace Vectors

/// The identity rotation.
inline Quat IdentityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

/// Rotation from Euler angles in degrees (roll Z, then pitch X, then yaw Y).
Quat QuatFromEuler(const Vec3& degrees);

/// Euler angles in degrees, each in [0, 360), of a rotation; inverse of QuatFromEuler.
Vec3 EulerFromQuat(const Quat& rotation);

/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives the identity).
Quat AngleAxis(float degrees, const Vec3& axis);

/// Rotation whose forward (+Z) points along `forward` and whose up is as close to `up` as possible.
/// A zero forward gives the identity.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vectors::Up);

/// Unit vector of `v`, or zero when `v` is (almost) zero.
Vec3 Normalized(const Vec3& v);

/// Unsigned angle between two vectors in degrees, [0, 180]; 0 when either is zero.
float Angle(const Vec3& from, const Vec3& to);

/// Signed angle in degrees from `from` to `to` about `axis`.
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Rotates `current` towards `target` by at most `maxRadians` of angle and changes its length by at
/// most `maxMagnitudeDelta`.
Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta);

/// Spherical interpolation between rotations, t clamped to [0, 1].
Quat Slerp(const Quat& a, const Quat& b, float t);

/// Rotates `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);

/// Angle between two rotations in degrees, [0, 180].
float Angle(const Quat& a, const Quat& b);

/// Moves `current` towards `target` by at most `maxDelta`.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowards(float current, float target, float maxDelta);

/// Linear interpolation with t clamped to [0, 1].
float Lerp(float a, float b, float t);
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);

/// Clamps `v` to [lo, hi].
float Clamp(float v, float lo, float hi);

/// Straight-line distance in metres.
float Distance(const Vec3& a, const Vec3& b);

/// Difference of two angles in degrees, in (-180, 180].
float DeltaAngle(float current, float target);

/// Degrees to radians and back.
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

}  // namespace cc
