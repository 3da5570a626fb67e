#pragma once
// The key table registered for the engine's UI tests (the game registers its own).
#include <vector>

#include "engine/platform/KeyBindings.h"

namespace cc::ui::testing {

const std::vector<KeyBindingRow>& TestKeyTable();

}  // namespace cc::ui::testing
