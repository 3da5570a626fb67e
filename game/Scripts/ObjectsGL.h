#pragma once
// The game's one global registry: process-wide values every component reads and writes directly,
// in every scene. References are weak: they read as absent once their object is destroyed
// (explicitly or by a scene unload). Main thread only.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "ItemsClass.h"
#include "TasksClass.h"

class FPSController;
class HandPlayer;
class Money;
class SpawnCarsController;
class CanvasCarControll;
class PhoneIco;

class ObjectsGL {
 public:
  ObjectsGL() = delete;

  // Fields in declaration order, with the values in place before any component runs.
  inline static std::string _MessageText;                      // text the next message popup shows
  inline static int _Lifes = 5;                                // player's life points; the map start-up sets 100
  inline static bool _PlayerHide = false;                      // the player sits in a car and cannot be seen
  inline static bool _PlayerDead = false;                      // the antagonist has caught the player
  inline static cc::ObjectRef _Player;                         // the player's scene object
  inline static cc::Ref<FPSController> _FPSController;         // the player's first-person controller
  inline static int _TaskID = 0;                               // mission stage, 0 to 5
  inline static cc::Ref<HandPlayer> _HandPlayer;               // the player's hand trigger
  inline static cc::Ref<Money> _MoneyScript;                   // the HUD money label
  inline static cc::Ref<SpawnCarsController> _SpawnCarsController;  // the traffic registry
  inline static cc::ObjectRef _ArrowToTask;                    // the guidance arrow
  inline static cc::ObjectRef _TaskUpdate;                     // the current stage watcher object
  inline static cc::Ref<CanvasCarControll> _CanvasCarControll;  // on-screen car controls while driving
  inline static cc::ObjectRef _Canvas;                         // UI root canvas of the running scene
  inline static cc::Ref<PhoneIco> _PhoneIco;                   // the phone icon
  inline static bool _Internet = false;                        // the main menu's probe reached its endpoint
  inline static std::vector<TasksClass> _Tasks;                // mission table (owned)
  inline static std::vector<ItemsClass> _ItemsLibrary;         // item catalogue (owned)
  inline static std::optional<std::vector<ItemsClass>> _BackPack;  // carried items; absent until the first map start-up
  inline static int _Money = 0;                                // player's money, dollars

  /// Registry set-up: appends the six mission rows to `_Tasks` and the five catalogue entries to
  /// `_ItemsLibrary`, in table order. Never clears: a further call appends further copies, which
  /// lookups never reach because they take the first match. Called by the map start-up.
  static void SetUp();

  /// First entry of `list` whose ID equals `id`; null when none. Valid until the list changes.
  template <class R>
  static R* FindByID(std::vector<R>& list, int id) {
    for (R& r : list) {
      if (r.ID == id) return &r;
    }
    return nullptr;
  }
  /// The catalogue entry with that item ID (first match); null when none.
  static ItemsClass* FindItem(int id) { return FindByID(_ItemsLibrary, id); }
  /// The mission row of that stage (first match); null when none.
  static TasksClass* FindTask(int stage) { return FindByID(_Tasks, stage); }
  /// The mission row of the current stage `_TaskID`; null when none.
  static TasksClass* CurrentTask() { return FindTask(_TaskID); }
};
