#pragma once
// Damage dealt by the player's shots and by damage zones to what they hit. Each acts only when the
// hit object carries the component it lowers (the "Bots" tag is also worn by patrol points) and
// leaves alone an object whose removal is already pending in this frame.
namespace cc {
class SceneObject;
}

namespace Damage {
/// A shot of the player at a person: its lives drop by `amount` and it takes the player as target.
void ShootPeople(cc::SceneObject& target, int amount);
/// Area damage to a person: its lives drop by `amount`.
void HitPeople(cc::SceneObject& target, int amount);
/// A car's lives drop by `amount`.
void HitCar(cc::SceneObject& target, int amount);
/// A destructible prop's lives drop by `amount`, and it is removed once they are used up.
void HitProp(cc::SceneObject& target, int amount);
}  // namespace Damage
