/*
 * Handles the buttons of a consent panel. The class has no fields: both answers make the same
 * scene load, and the link handler only hands a configured address to the system browser.
 */
#include "PanelPolicy.h"

#include <string>

#include "engine/core/Config.h"
#include "engine/core/Registration.h"
#include "engine/platform/AppServices.h"
#include "Scripts/Catalogue.h"
#include "engine/core/World.h"

using namespace cc;

CC_REGISTER_COMPONENT(PanelPolicy, cc::Component) {
  t.Handler("_Yes", &PanelPolicy::_Yes);
  t.Handler("_No", &PanelPolicy::_No);
  t.Handler("_OpenURL", &PanelPolicy::_OpenURL);
}

void PanelPolicy::_Yes() { GetWorld().LoadScene(std::string(Catalogue::Scenes::Main)); }

void PanelPolicy::_No() { GetWorld().LoadScene(std::string(Catalogue::Scenes::Main)); }

void PanelPolicy::_OpenURL() { AppServices::OpenURL(Config::Get("privacy-url")); }
