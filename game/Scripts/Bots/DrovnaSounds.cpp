/*
 * Registers the kick handler under its name so content can call it; each call creates a new sound
 * object.
 */
#include "Scripts/Bots/DrovnaSounds.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "Scripts/Catalogue.h"

CC_REGISTER_COMPONENT(DrovnaSounds, cc::Component) { t.Handler("_SoundKick", &DrovnaSounds::_SoundKick); }

void DrovnaSounds::_SoundKick() { cc::Content::Instantiate(GetWorld(), std::string(Catalogue::Templates::SoundKick)); }
