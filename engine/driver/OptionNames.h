#pragma once
/// Name lists in option messages.
#include <string>
#include <vector>

namespace cc {

/// "A, B, C".
std::string JoinNames(const std::vector<std::string>& names);

}  // namespace cc
