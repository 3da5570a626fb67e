/*
 * Registers the component and its pedestrian reference by name, without adding behaviour.
 */
#include "PeopleRigidBody.h"

#include "engine/core/Registration.h"
#include "Scripts/Bots/People.h"

CC_REGISTER_COMPONENT(PeopleRigidBody, cc::Component) { t.Field("_People", &PeopleRigidBody::_People); }
