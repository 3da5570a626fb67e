/*
 * Registers the label component with its fields by name, and keeps the list of live labels, which
 * the constructor joins and the destructor leaves.
 */
#include "engine/render/WorldLabel.h"

#include "engine/core/Registration.h"

namespace cc {

CC_REGISTER_COMPONENT(WorldLabel, cc::Component) {
  t.Field("text", &WorldLabel::text);
  t.Field("color", &WorldLabel::color);
  t.Field("fontSize", &WorldLabel::fontSize);
  t.Field("alignment", &WorldLabel::alignment);
  t.Field("faceCamera", &WorldLabel::faceCamera);
}

namespace {
// Built on first use, so it is ready however early a label is constructed.
std::vector<WorldLabel*>& LabelList() {
  static std::vector<WorldLabel*> list;
  return list;
}
}  // namespace

WorldLabel::WorldLabel() { LabelList().push_back(this); }
WorldLabel::~WorldLabel() { std::erase(LabelList(), this); }
const std::vector<WorldLabel*>& WorldLabel::All() { return LabelList(); }

}  // namespace cc
