/*
 * Opens the backpack window from its template when the icon's handler runs, keeping a reference to
 * it so that further taps while it exists do nothing.
 */
#include "Scripts/Game/BackPackIco.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "Scripts/Catalogue.h"

CC_REGISTER_COMPONENT(BackPackIco, cc::Component) {
  t.Property<cc::ObjectRef>(
      "_BackPackObj", [](const BackPackIco& i) { return cc::ObjectRef(i.Window()); }, [](BackPackIco&, const cc::ObjectRef&) {});
  t.Handler("_OpenBackPack", &BackPackIco::_OpenBackPack);
}

void BackPackIco::_OpenBackPack() {
  if (_BackPackObj) return;
  _BackPackObj = cc::Instantiate(std::string(Catalogue::Templates::BackPack));
}
