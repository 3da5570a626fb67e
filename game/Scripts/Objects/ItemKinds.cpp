/*
 * Registers the item kinds with Items as their base, adding no fields.
 */
#include "Scripts/Objects/ItemKinds.h"

#include "engine/core/Registration.h"

CC_REGISTER_COMPONENT(AK12, Items) {}
CC_REGISTER_COMPONENT(F1, Items) {}
CC_REGISTER_COMPONENT(MP5, Items) {}
CC_REGISTER_COMPONENT(Bananas, Items) {}
CC_REGISTER_COMPONENT(Hamburger, Items) {}
