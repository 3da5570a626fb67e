#pragma once
// On the antagonist's model: plays the kick sound when the content asks for it (an event of the
// attack animation).
#include "engine/core/Component.h"

class DrovnaSounds : public cc::Component {
 public:
  /// Creates the kick sound at the template's own position. Called by content, never by code.
  void _SoundKick();
};
