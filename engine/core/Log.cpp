/*
 * Builds each message as one complete line, writes it to stderr in a single call and flushes, so
 * the text is out before the caller goes on.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <string>

namespace cc {
namespace {
void Write(const char* prefix, std::string_view message) {
  std::string line = "closedcity: ";
  line += prefix;
  line += message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
}  // namespace

void LogInfo(std::string_view message) { Write("", message); }
void LogWarning(std::string_view message) { Write("warning: ", message); }
void LogError(std::string_view message) { Write("error: ", message); }

}  // namespace cc
