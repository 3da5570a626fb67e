// The closedcity executable: parses the options and runs the application.
#include <cstdio>

#include "engine/driver/Application.h"
#include "engine/driver/Options.h"

int main(int argc, char** argv) {
  cc::AppOptions options = cc::ParseOptions(argc, argv);
  // Errors win over help and version: one bad option prints only to stderr and exits with 2.
  if (!options.errors.empty()) {
    for (const auto& e : options.errors) std::fprintf(stderr, "closedcity: %s\n", e.c_str());
    return 2;
  }
  if (options.help) {
    std::fputs(cc::UsageText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("closedcity %s\n", CC_VERSION);
    return 0;
  }
  // The options are moved into the application, so read them only above this line.
  cc::Application app(std::move(options));
  return app.Run();
}
