// Prints the game's controls table (cc::ControlsMarkdown() over the key table the game registers),
// for scripts/update-readme-controls.py.
#include <cstdio>

#include "engine/platform/KeyBindings.h"

int main() {
  std::fputs(cc::ControlsMarkdown().c_str(), stdout);
  return 0;
}
