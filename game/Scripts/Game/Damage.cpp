#include "Scripts/Game/Damage.h"

#include <climits>

#include "engine/core/SceneObject.h"
#include "Scripts/Game/DestroyObjects.h"

using namespace cc;

namespace {

// The component of a live target; null when the object or the component is on its way out.
template <class T>
T* LiveTarget(SceneObject& target) {
  if (target.IsDestroyPending()) return nullptr;
  T* c = target.GetComponent<T>();
  return c && !c->IsDestroyed() ? c : nullptr;
}

// Lives minus damage, without wrapping past the smallest int.
int Lowered(int lifes, int amount) {
  const long long v = (long long)lifes - amount;
  return v < INT_MIN ? INT_MIN : int(v);
}

}  // namespace

namespace Damage {

void ShootPeople(SceneObject&, int) {}

void HitPeople(SceneObject&, int) {}

void HitCar(SceneObject&, int) {}

void HitProp(SceneObject& target, int amount) {
  DestroyObjects* prop = LiveTarget<DestroyObjects>(target);
  if (!prop) return;
  prop->_Lifes = Lowered(prop->_Lifes, amount);
  prop->_CheckDestroy();
}

}  // namespace Damage
