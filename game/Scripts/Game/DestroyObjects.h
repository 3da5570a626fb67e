#pragma once
// A destructible prop: explosions lower its hit points and then ask it to check them.
#include "engine/core/Component.h"

class DestroyObjects : public cc::Component {
 public:
  int _Lifes = 1;  // hit points, set per prop in the content

  /// Removes the prop once its hit points are used up; otherwise nothing.
  void _CheckDestroy();
};
