#pragma once
/// Cameras: the enabled camera with the highest depth renders the frame. Projection maths works
/// without a window, so picking and tests can use it headless.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {

class World;

/// A half-line in world space.
struct Ray {
  Vec3 origin{0.0f};     ///< World metres.
  Vec3 direction{0.0f};  ///< Unit length.
  /// The point `distance` metres along the ray.
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A perspective camera looking along its object's +Z, with +Y up.
/// Enable or disable it with Component::SetEnabled (content's "enabled").
class Camera : public Component {
 public:
  float depth = 0.0f;          ///< Priority: the enabled camera with the highest depth renders.
  float fieldOfView = 60.0f;   ///< Vertical field of view in degrees, (0, 180).
  float nearClip = 0.1f;       ///< Near plane in metres, > 0.
  float farClip = 1000.0f;     ///< Far plane in metres, > nearClip.
  Color clearColor{0.53f, 0.68f, 0.86f, 1.0f};  ///< Background where no sky is drawn (RGBA 0..1).

  Camera();
  ~Camera() override;

  /// The camera that renders in `world`: enabled, on an active object, highest depth (the first
  /// created wins a tie). Null when there is none.
  static Camera* Main(const World& world);
  /// Main() of the current world; null when there is no world or no camera.
  static Camera* Main();

  /// Overrides the viewport size used by the projection maths (pixels); a zero size removes the
  /// override so the window's size (or 1280x720 without a window) is used.
  static void SetViewportSize(Vec2 pixels);
  /// The viewport size in pixels: the override, else the open window's size, else 1280x720.
  static Vec2 ViewportSize();

  /// World-to-view matrix (left-handed view space: +Z forward).
  Mat4 ViewMatrix() const;
  /// View-to-clip matrix for a width/height aspect ratio (OpenGL clip space, depth -1..1).
  Mat4 ProjectionMatrix(float aspect) const;
  /// Projection for the current viewport.
  Mat4 ProjectionMatrix() const;

  /// The ray from the camera through a pixel (origin bottom-left of the viewport, as pointer
  /// events give it). The origin lies on the near plane.
  Ray ScreenPointToRay(Vec2 pixel) const;
  /// Where a world point appears: x, y in pixels from the bottom-left of the viewport, z the
  /// distance in metres in front of the camera (negative behind it, where x and y mean nothing).
  Vec3 WorldToScreenPoint(const Vec3& world) const;

  /// Every live camera of every world in creation order (engine use; do not keep).
  static const std::vector<Camera*>& All();
};

}  // namespace cc
