#include "Heart.h"

#include <string>

#include "engine/core/Registration.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Heart, cc::Component) { t.Field("_TextHeart", &Heart::_TextHeart); }

void Heart::Update() {
  if (ui::Text* text = _TextHeart.Get()) text->text = std::to_string(ObjectsGL::_Lifes);
}
