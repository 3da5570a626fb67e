/*
 * Builds an empty world and runs one 0.016-second frame through it.
 */
#include <gtest/gtest.h>
#include "engine/core/World.h"
TEST(Smoke, world_should_construct) { cc::World w; w.Frame(0.016f); }
