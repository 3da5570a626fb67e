/*
 * Keeps the driver's handlers in one sorted map that registration fills and that lookup and
 * listing read.
 */
#include "engine/core/DriverCommands.h"

#include <map>

namespace cc {
namespace {

std::map<std::string, DriverHandler>& Table() {
  // Built on the first call, so a static initialiser in another source file can register before
  // this file's statics are set up.
  static std::map<std::string, DriverHandler> table;
  return table;
}

}  // namespace

bool RegisterDriverCommand(const std::string& name, DriverHandler handler) {
  Table()[name] = std::move(handler);
  return true;
}

const DriverHandler* FindDriverCommand(const std::string& name) {
  auto it = Table().find(name);
  return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::string> DriverCommandNames() {
  std::vector<std::string> names;
  for (const auto& [name, handler] : Table()) names.push_back(name);
  return names;
}

}  // namespace cc
