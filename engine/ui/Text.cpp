/*
 * Registers the text label component and binds a string name to each of its data members; shaping
 * and drawing happen elsewhere, reading these fields from the component.
 */
#include "engine/ui/Text.h"

#include "engine/core/Registration.h"

namespace cc::ui {

CC_REGISTER_COMPONENT(Text, cc::Component) {
  t.Field("text", &Text::text);
  t.Field("fontSize", &Text::fontSize);
  t.Field("color", &Text::color);
  t.Field("alignment", &Text::alignment);
  t.Field("bold", &Text::bold);
  t.Field("wrap", &Text::wrap);
  t.Field("bestFit", &Text::bestFit);
  t.Field("bestFitMinSize", &Text::bestFitMinSize);
  t.Field("bestFitMaxSize", &Text::bestFitMaxSize);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("raycastTarget", &Text::raycastTarget);
}

}  // namespace cc::ui
