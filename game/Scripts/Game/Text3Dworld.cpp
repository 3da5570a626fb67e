/*
 * Fills a sign's label with its localised text in Start only, so changing _TextId or the text
 * table later does not alter a label already set.
 */
#include "Text3Dworld.h"

#include "engine/core/Registration.h"
#include "Scripts/Perevod.h"

using namespace cc;

CC_REGISTER_COMPONENT(Text3Dworld, cc::Component) {
  t.Field("_Label", &Text3Dworld::_Label);
  t.Field("_TextId", &Text3Dworld::_TextId);
}

void Text3Dworld::Start() {
  WorldLabel* label = _Label.Get();
  if (!label) label = GetComponent<WorldLabel>();
  if (!label || _TextId < 0 || static_cast<size_t>(_TextId) >= Perevod::_T.size()) return;
  label->text = Perevod::_T[static_cast<size_t>(_TextId)];
}
