#pragma once
// What the bot has seen of the city: a thing is known only once it has been on screen (inside the
// view, within sight distance, a ray to it not blocked) for a reaction time. Each sighting is kept
// with its time; moving things are forgotten a while after they were last seen, and anything is
// forgotten when the bot looks at its spot and it is not there. One pass a frame over the world's
// per-class index. The guidance arrow is read as drawn: where it points, and where the lines it
// pointed along from different places meet.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace cc {
class World;
class SceneObject;
}  // namespace cc

class BotSight {
 public:
  enum class Kind { Car, Person, Item, Money, Counter, Place };
  struct Thing {
    cc::ObjectId id;
    Kind kind = Kind::Place;
    std::string what;            // car model, item icon, counter's item, place name
    int detail = 0;              // person: 0 ordinary, 1 police, 2 gangster, 3 the antagonist; counter: price
    bool down = false;           // a person lying dead
    cc::Vec3 position{0.0f};     // where it was last seen
    cc::Vec3 velocity{0.0f};     // as seen between sightings, m/s
    float firstSeen = 0.0f;      // game time of the first sighting since it was last forgotten
    float lastSeen = 0.0f;
    bool inView = false;         // seen this frame
    bool refused = false;        // a car whose door did not open
    cc::Vec3 firstPosition{0.0f};  // where it was first seen (since last forgotten)
    bool moved = false;            // seen on the move at some time: a car in traffic, not a parked one
  };

  /// Looks once: call at the start of every frame in the city.
  void Look(cc::World& world);
  void Clear();
  /// The map was started again (after a death): places are remembered, all else is forgotten.
  void NewMap();
  /// The nearest known thing of a kind (seen at least a reaction time ago) passing `accept`.
  const Thing* Nearest(Kind kind, const cc::Vec3& from, const std::function<bool(const Thing&)>& accept = {}) const;
  /// Every known thing of a kind.
  void ForEach(Kind kind, const std::function<void(const Thing&)>& fn) const;
  /// A place seen (by name); null when not yet seen.
  const Thing* Place(const std::string& name) const;
  /// Marks a car as one whose door does not open.
  void Refuse(cc::ObjectId car);
  void Forget(cc::ObjectId id) { mThings.erase(id.Packed()); }
  /// The live object of a thing that is in view this frame; null otherwise.
  cc::SceneObject* InView(cc::World& world, const Thing& thing) const;

  /// Flat direction the guidance arrow points in; false when no arrow is shown.
  bool ArrowDirection(cc::Vec3& direction) const;
  /// Where the arrow's lines meet (its goal, as a person who followed it for a while would place
  /// it); false until they cross at a clear angle.
  bool ArrowGoal(cc::Vec3& goal) const;

  /// Game time of the last look.
  float Now() const { return mNow; }
  /// Things newly known this frame (for the trace), in words.
  const std::string& News() const { return mNews; }
  /// Known things, for the trace.
  size_t Count() const { return mThings.size(); }

  static constexpr int kAntagonist = 3;
  static constexpr float kViewDistance = 90.0f;  // metres
  static constexpr float kReaction = 0.25f;      // seconds from first sight to acting on it
  static constexpr float kGlance = 0.1f;         // seconds between looks at whether a thing is hidden

 private:
  bool Visible(cc::World& world, const cc::SceneObject& object, const cc::Vec3& at, float height) const;
  void See(cc::World& world, cc::SceneObject& object, Kind kind, const std::string& what, int detail, bool down,
           float height);
  void ReadArrow(cc::World& world);

  std::map<uint64_t, Thing> mThings;  // by packed object id
  struct Glance {
    float at = -1e9f;  // game time of the last look at whether it is hidden
    bool visible = false;
  };
  std::unordered_map<uint64_t, Glance> mGlances;  // by packed object id, things within sight distance
  float mGlancesPruned = 0.0f;
  cc::ObjectId mGate;                 // the hospital gate, scenery found once per map
  bool mGateSearched = false;
  std::string mNews;
  float mNow = 0.0f;
  // The view this frame.
  bool mHaveView = false;
  cc::Vec3 mEye{0.0f};
  cc::Vec2 mScreen{0.0f};
  // The arrow: its last direction, and the lines it drew (sums of the normal equations of a
  // least-squares meeting point, flat).
  uint64_t mArrow = 0;
  bool mArrowShown = false;
  cc::Vec3 mArrowDirection{0.0f};
  cc::Vec3 mLastArrowSample{1e9f};
  cc::Vec3 mFirstArrowDirection{0.0f};
  float mArrowSpread = 0.0f;  // widest angle between the lines so far, degrees
  double mA00 = 0, mA01 = 0, mA11 = 0, mB0 = 0, mB1 = 0;
};
