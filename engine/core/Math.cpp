/*
 * Builds, compares and steps rotations, vectors and angles on top of glm. Angles come in and go
 * out in degrees, except that RotateTowards on vectors takes radians. Tiny lengths and angles are
 * tested before they divide anything, and cosines are limited to 1 before acos, because rounding
 * can push them just past it and give NaN.
 */
#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace cc {

Quat QuatFromEuler(const Vec3& degrees) {
  const Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, Vec3(0, 0, 1));
  // A quaternion product applies its rightmost factor first, so this order rolls, then pitches,
  // then yaws.
  return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0.0f) r += 360.0f;
  // A tiny negative angle plus 360 can round to exactly 360, which must become 0; -90 simply
  // becomes 270.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& rotation) {
  // R = Ry * Rx * Rz; read angles off its columns (glm is column-major: m[col][row]).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  const float r12 = m[2][1];  // row 1, column 2: -sin(pitch)
  float x, y, z;
  if (std::fabs(r12) < 0.99999f) {
    x = std::asin(std::clamp(-r12, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Looking straight up or down: fold roll into yaw.
    x = r12 < 0.0f ? glm::half_pi<float>() : -glm::half_pi<float>();
    // Here the cosine of the pitch is almost zero, so the usual yaw and roll terms vanish; column
    // 0 still holds the combined turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const float len = glm::length(axis);
  if (len < 1e-9f) return IdentityQuat();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Vec3 Normalized(const Vec3& v) {
  const float len = glm::length(v);
  if (len < 1e-5f) return Vec3(0.0f);
  return v / len;
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const Vec3 f = Normalized(forward);
  if (f == Vec3(0.0f)) return IdentityQuat();
  // Up cross forward gives right: (0,1,0) x (0,0,1) = (1,0,0). Swapping the operands would mirror
  // the basis.
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Forward parallel to up: pick any perpendicular right axis.
    r = glm::cross(std::fabs(f.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 0, 1), f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float Angle(const Vec3& from, const Vec3& to) {
  const float denom = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (denom < 1e-15f) return 0.0f;
  const float d = std::clamp(glm::dot(from, to) / denom, -1.0f, 1.0f);
  return std::acos(d) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
  const float unsignedAngle = Angle(from, to);
  // Turning from forward (+Z) to right (+X) about up gives +90, the reverse -90. A zero product
  // counts as positive.
  const float sign = glm::dot(axis, glm::cross(from, to)) < 0.0f ? -1.0f : 1.0f;
  return unsignedAngle * sign;
}

Vec3 RotateTowards(const Vec3& current, const Vec3& target, float maxRadians, float maxMagnitudeDelta) {
  const float curLen = glm::length(current);
  const float tgtLen = glm::length(target);
  if (curLen < 1e-6f || tgtLen < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
  const Vec3 a = current / curLen;
  const Vec3 b = target / tgtLen;
  const float angle = std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f));
  const float newLen = MoveTowards(curLen, tgtLen, maxMagnitudeDelta);
  if (angle < 1e-6f) return b * newLen;
  // The fraction of the turn allowed now: 0.25 of a 1 radian angle gives 0.25, and a larger limit
  // stops at the target.
  const float step = std::min(1.0f, maxRadians / angle);
  Vec3 axis = glm::cross(a, b);
  // Opposite vectors have no cross product to turn about, so any perpendicular axis serves.
  if (glm::length(axis) < 1e-6f) {
    axis = glm::cross(a, std::fabs(a.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
  }
  const Quat q = glm::angleAxis(angle * step, glm::normalize(axis));
  return glm::normalize(q * a) * newLen;
}

Quat Slerp(const Quat& a, const Quat& b, float t) {
  return glm::normalize(glm::slerp(a, b, std::clamp(t, 0.0f, 1.0f)));
}

float Angle(const Quat& a, const Quat& b) {
  // A quaternion and its negation are the same rotation, so the sign of the dot product is
  // dropped.
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle < 1e-4f) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxDelta || len < 1e-9f) return target;
  return current + d / len * maxDelta;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
float Clamp(float v, float lo, float hi) { return std::clamp(v, lo, hi); }
float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

float DeltaAngle(float current, float target) {
  // From 350 to 10 the difference is -340, which becomes +20; exactly -180 becomes 180.
  float d = std::fmod(target - current, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

}  // namespace cc
