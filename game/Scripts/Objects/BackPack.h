#pragma once
// The backpack window: one row per carried item, the newest on top, each with its icon and count.
// Rows are made when the window opens and are not refreshed while it stays open.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace cc::ui {
class ScrollRect;
}

class BackPack : public cc::Component {
 public:
  cc::Ref<cc::ui::ScrollRect> _ScrollRect;  // the scrolling list
  cc::ObjectRef _Content;                   // the list's content object, parent of the rows

  void Start() override;
  /// Closes the window (close button; a chosen row).
  void _Close();
};
