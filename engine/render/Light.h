#pragma once
/// The sun and the look of a scene's sky, fog and ambient light.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace cc {

class World;

/// A directional light (the sun): its light travels along its object's +Z.
/// The first enabled Light on an active object lights the scene.
class Light : public Component {
 public:
  Color color{1.0f, 0.94f, 0.82f, 1.0f};  ///< Light colour (sRGB, 0..1); a warm white by default.
  float intensity = 1.1f;                  ///< Multiplies the colour, >= 0.
  bool shadows = true;                     ///< Casts shadows from MeshRenderers with castShadows.
  float shadowStrength = 0.75f;            ///< How much of the sun a shadow removes, 0..1.

  Light();
  ~Light() override;

  /// The light that renders in `world`; null when none.
  static Light* Main(const World& world);
  /// Direction the light travels, unit world vector.
  Vec3 Direction() const { return GetTransform().Forward(); }
};

/// Sky, fog and ambient light of a scene (one per scene; the first on an active object is used).
/// Without one the defaults below apply.
class RenderSettings : public Component {
 public:
  bool drawSky = true;                                ///< Gradient sky; false clears to the camera's clearColor.
  Color skyTopColor{0.33f, 0.55f, 0.86f, 1.0f};       ///< Sky straight up (sRGB).
  Color skyHorizonColor{0.78f, 0.86f, 0.94f, 1.0f};   ///< Sky at the horizon (sRGB).
  Color groundColor{0.42f, 0.42f, 0.40f, 1.0f};       ///< Below the horizon, where no geometry is (sRGB).
  Color fogColor{0.76f, 0.84f, 0.92f, 1.0f};          ///< Colour far objects fade to (sRGB).
  float fogStart = 60.0f;                             ///< Distance in metres where fog begins, >= 0.
  float fogEnd = 420.0f;                              ///< Distance in metres where fog is complete, > fogStart.
  Color ambientSkyColor{0.52f, 0.60f, 0.72f, 1.0f};   ///< Ambient light on surfaces facing up (sRGB).
  Color ambientGroundColor{0.34f, 0.31f, 0.28f, 1.0f};///< Ambient light on surfaces facing down (sRGB).
  float ambientIntensity = 1.0f;                      ///< Multiplies both ambient colours, >= 0.

  RenderSettings();
  ~RenderSettings() override;

  /// The settings that render in `world`; null when none (use a default-constructed one).
  static RenderSettings* Main(const World& world);
};

}  // namespace cc
