/*
 * Keeps a process-wide list of live cameras, picks the one that renders a world, and converts
 * between world positions and viewport pixels. The constructor and destructor maintain the list
 * that Main scans. Projection and picking read the same viewport size, so ScreenPointToRay and
 * WorldToScreenPoint agree as long as that size and the camera stay unchanged between calls.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/platform/Window.h"

namespace cc {

CC_REGISTER_COMPONENT(Camera, cc::Component) {
  t.Field("depth", &Camera::depth);
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClip", &Camera::nearClip);
  t.Field("farClip", &Camera::farClip);
  t.Field("clearColor", &Camera::clearColor);
}

namespace {
Vec2 gViewportOverride{0.0f};
std::vector<Camera*>& CameraList() {
  static std::vector<Camera*> list;
  return list;
}
}  // namespace

Camera::Camera() { CameraList().push_back(this); }
Camera::~Camera() { std::erase(CameraList(), this); }
const std::vector<Camera*>& Camera::All() { return CameraList(); }

Camera* Camera::Main(const World& world) {
  Camera* best = nullptr;
  for (Camera* c : CameraList()) {
    if (!c->IsActiveAndEnabled() || &c->GetWorld() != &world || c->Object().IsDestroyPending()) continue;
    // The strict comparison keeps the earlier camera when depths are equal.
    if (!best || c->depth > best->depth) best = c;
  }
  return best;
}

Camera* Camera::Main() {
  World* w = World::CurrentOrNull();
  return w ? Main(*w) : nullptr;
}

void Camera::SetViewportSize(Vec2 pixels) { gViewportOverride = pixels; }

Vec2 Camera::ViewportSize() {
  // Both sides must be positive, so an override of (800, 0) is ignored as a whole.
  if (gViewportOverride.x > 0.0f && gViewportOverride.y > 0.0f) return gViewportOverride;
  if (Window* w = Window::Instance(); w && w->Width() > 0 && w->Height() > 0) return w->Size();
  return Vec2(1280.0f, 720.0f);
}

Mat4 Camera::ViewMatrix() const {
  const Transform& t = GetTransform();
  const Vec3 eye = t.Position();
  const Quat r = t.Rotation();
  return glm::lookAtLH(eye, eye + r * Vectors::Forward, r * Vectors::Up);
}

Mat4 Camera::ProjectionMatrix(float aspect) const {
  const float fov = Clamp(fieldOfView, 1.0f, 179.0f) * kDeg2Rad;
  const float n = nearClip > 1e-4f ? nearClip : 1e-4f;
  // Unusable clip distances are replaced: nearClip 10 with farClip 5 gives a far plane at 10 *
  // 1.001 + 1 = 11.01.
  const float f = farClip > n * 1.001f ? farClip : n * 1.001f + 1.0f;
  return glm::perspectiveLH_NO(fov, aspect > 0.0f ? aspect : 1.0f, n, f);
}

Mat4 Camera::ProjectionMatrix() const {
  const Vec2 vp = ViewportSize();
  return ProjectionMatrix(vp.x / vp.y);
}

Ray Camera::ScreenPointToRay(Vec2 pixel) const {
  const Vec2 vp = ViewportSize();
  const Mat4 inv = glm::inverse(ProjectionMatrix(vp.x / vp.y) * ViewMatrix());
  // Pixels map to -1..1: x = 960 in a 1280 wide viewport gives 2 * 960 / 1280 - 1 = 0.5.
  const float x = 2.0f * pixel.x / vp.x - 1.0f;
  const float y = 2.0f * pixel.y / vp.y - 1.0f;
  Vec4 nearP = inv * Vec4(x, y, -1.0f, 1.0f);
  Vec4 farP = inv * Vec4(x, y, 1.0f, 1.0f);
  nearP /= nearP.w;
  farP /= farP.w;
  Ray ray;
  ray.origin = Vec3(nearP);
  ray.direction = Normalized(Vec3(farP) - Vec3(nearP));
  return ray;
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec2 vp = ViewportSize();
  const Vec4 clip = ProjectionMatrix(vp.x / vp.y) * ViewMatrix() * Vec4(world, 1.0f);
  const Transform& t = GetTransform();
  const float along = glm::dot(world - t.Position(), t.Forward());
  // On the plane through the camera clip.w is 0 and the division below would blow up, so the
  // viewport centre is returned.
  if (std::abs(clip.w) < 1e-8f) return Vec3(vp * 0.5f, along);
  const Vec3 ndc = Vec3(clip) / clip.w;
  return Vec3((ndc.x + 1.0f) * 0.5f * vp.x, (ndc.y + 1.0f) * 0.5f * vp.y, along);
}

}  // namespace cc
