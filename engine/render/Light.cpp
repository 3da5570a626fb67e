/*
 * Registers the light and scene-look components and finds the one in force for a world.
 * Constructors and destructors keep one list per component type in creation order, and Main
 * returns the first entry that is shown in the given world.
 */
#include "engine/render/Light.h"

#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace cc {

CC_REGISTER_COMPONENT(Light, cc::Component) {
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
}

CC_REGISTER_COMPONENT(RenderSettings, cc::Component) {
  t.Field("drawSky", &RenderSettings::drawSky);
  t.Field("skyTopColor", &RenderSettings::skyTopColor);
  t.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
  t.Field("groundColor", &RenderSettings::groundColor);
  t.Field("fogColor", &RenderSettings::fogColor);
  t.Field("fogStart", &RenderSettings::fogStart);
  t.Field("fogEnd", &RenderSettings::fogEnd);
  t.Field("ambientSkyColor", &RenderSettings::ambientSkyColor);
  t.Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
  t.Field("ambientIntensity", &RenderSettings::ambientIntensity);
}

namespace {
// Each T gets its own list, built on first use, so components created during static initialisation
// can register too.
template <class T>
std::vector<T*>& Instances() {
  static std::vector<T*> list;
  return list;
}

template <class T>
T* FirstShown(const World& world) {
  for (T* c : Instances<T>()) {
    // IsActiveAndEnabled comes first, so GetWorld is not asked of an instance that fails it;
    // RenderSystem's static default RenderSettings is in this list as well.
    if (c->IsActiveAndEnabled() && &c->GetWorld() == &world && !c->Object().IsDestroyPending()) return c;
  }
  return nullptr;
}
}  // namespace

Light::Light() { Instances<Light>().push_back(this); }
Light::~Light() { std::erase(Instances<Light>(), this); }
RenderSettings::RenderSettings() { Instances<RenderSettings>().push_back(this); }
RenderSettings::~RenderSettings() { std::erase(Instances<RenderSettings>(), this); }

Light* Light::Main(const World& world) { return FirstShown<Light>(world); }
RenderSettings* RenderSettings::Main(const World& world) { return FirstShown<RenderSettings>(world); }

}  // namespace cc
