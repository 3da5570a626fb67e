#include "BGsound.h"

#include "engine/core/Registration.h"

CC_REGISTER_COMPONENT(BGsound, cc::Component) { t.Field("_AudioSource", &BGsound::_AudioSource); }
