/*
 * The press handler, registered by name, creates the panel from its template and keeps no
 * reference to it.
 */
#include "IcoSetup.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "Scripts/Catalogue.h"

CC_REGISTER_COMPONENT(IcoSetup, cc::Component) { t.Handler("_CLick", &IcoSetup::_CLick); }

void IcoSetup::_CLick() { cc::Instantiate(std::string(Catalogue::Templates::PanelSetup)); }
