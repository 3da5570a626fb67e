#pragma once
/// Loading object templates by resource path and instantiating them (see Content.h).
#include "engine/content/Content.h"
