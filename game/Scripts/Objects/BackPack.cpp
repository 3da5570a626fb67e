/*
 * Builds the backpack window from two sources when it starts: the carried entries give ID and
 * count, and the catalogue entry with the same ID gives the rest. Each row receives its icon, its
 * count, the catalogue reference and a pointer back to this window, which BackPackItem uses to act
 * on a click and then call _Close.
 */
#include "Scripts/Objects/BackPack.h"

#include <string>

#include "engine/content/Resources.h"
#include "engine/core/Registration.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Objects/BackPackItem.h"
#include "Scripts/Objects/Items.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(BackPack, cc::Component) {
  t.Field("_ScrollRect", &BackPack::_ScrollRect);
  t.Field("_Content", &BackPack::_Content);
  t.Handler("_Close", &BackPack::_Close);
}

namespace {

// The icon of an item template: its Items component's sprite (the template is built for the look).
std::string IconOf(const ItemsClass& entry) {
  SceneObject* probe = Instantiate(Catalogue::Templates::Item(entry.Prefab));
  if (!probe) return {};
  // The probe lives until the end of the frame, so it is deactivated at once and read only for its
  // sprite name.
  probe->SetActive(false);
  const Items* item = probe->GetComponent<Items>();
  std::string icon = item ? item->_IcoItem : std::string();
  Destroy(probe);
  return icon;
}

}  // namespace

void BackPack::Start() {
  if (SceneObject* canvas = ObjectsGL::_Canvas.Get()) GetTransform().SetParent(&canvas->GetTransform(), false);
  // Without a store the window still opens, just with no rows.
  if (ObjectsGL::_BackPack) {
    for (const ItemsClass& carried : *ObjectsGL::_BackPack) {
      // An ID the catalogue does not know stays in the store but gets no row.
      const CatalogueRef entry = CatalogueRef::ForID(carried.ID);
      if (!entry) continue;
      SceneObject* row = Instantiate(std::string(Catalogue::Templates::BackPackItem));
      if (!row) continue;
      if (SceneObject* content = _Content.Get()) row->GetTransform().SetParent(&content->GetTransform(), false);
      row->GetTransform().SetSiblingIndex(0);  // the entry added last ends up on top
      // The carried count is copied into the shared catalogue entry because BackPackItem::Eat
      // checks and lowers the count there; without this it would work from a number unrelated to
      // the backpack.
      entry->Cols = carried.Cols;
      const std::string icon = IconOf(*entry.Get());
      if (BackPackItem* r = row->GetComponent<BackPackItem>()) {
        if (ui::Image* image = r->_Ico.Get()) image->SetSprite(icon);
        if (ui::Text* count = r->_Cols.Get()) count->text = std::to_string(carried.Cols);
        r->_ItemsClass = entry;
        r->_BackPack = this;
      }
    }
  }
  // Done after the rows are in place, since the position is relative to the content's extent.
  if (ui::ScrollRect* scroll = _ScrollRect.Get()) scroll->normalizedPosition = Vec2(0.0f, 0.0f);
}

void BackPack::_Close() {
  // Hides the window immediately, ahead of its destruction.
  Object().SetActive(false);
  Destroy(&Object());
}
