#pragma once
/// Engine messages on stderr. Game code does not log.
#include <string_view>

namespace cc {

/// Writes "closedcity: <message>" to stderr.
void LogInfo(std::string_view message);
/// Writes "closedcity: warning: <message>" to stderr.
void LogWarning(std::string_view message);
/// Writes "closedcity: error: <message>" to stderr.
void LogError(std::string_view message);

}  // namespace cc
