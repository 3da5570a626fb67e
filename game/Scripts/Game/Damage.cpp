#include "Scripts/Game/Damage.h"

#include <climits>

#include "engine/core/SceneObject.h"
#include "Scripts/Bots/Car.h"
#include "Scripts/Bots/People.h"
#include "Scripts/Game/DestroyObjects.h"
#include "Scripts/ObjectsGL.h"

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

void ShootPeople(SceneObject& target, int amount) {
  People* person = LiveTarget<People>(target);
  if (!person) return;
  person->_Lifes = Lowered(person->_Lifes, amount);
  person->_ShootingForMe = ObjectsGL::_Player;
}

void HitPeople(SceneObject& target, int amount) {
  if (People* person = LiveTarget<People>(target)) person->_Lifes = Lowered(person->_Lifes, amount);
}

void HitCar(SceneObject& target, int amount) {
  if (Car* car = LiveTarget<Car>(target)) car->_Lifes = Lowered(car->_Lifes, amount);
}

void HitProp(SceneObject& target, int amount) {
  DestroyObjects* prop = LiveTarget<DestroyObjects>(target);
  if (!prop) return;
  prop->_Lifes = Lowered(prop->_Lifes, amount);
  prop->_CheckDestroy();
}

}  // namespace Damage
