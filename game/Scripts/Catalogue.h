#pragma once
// Every name by which the code reaches content: scenes, object templates (resource paths), tags,
// the layer, animation parameters, car names, scene-object names and the store keys. This is the
// contract between code and content; tests/game/content checks that each entry resolves.
//
// Each kind is one list, X(Constant, "name") /* what it is */: the constants and Entries() are
// both made from it, so a name added to a list is also checked.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#define CC_CATALOGUE_SCENES(X) \
  X(Startup, "Policy") /* consent panel and the text table; opened at launch */ \
  X(Main, "Main")      /* main menu */                                          \
  X(Task, "Task")      /* story screen */                                       \
  X(Map0, "Map0")      /* the city */

// Templates created by code or composed into scenes by the content.
#define CC_CATALOGUE_TEMPLATES(X) \
  X(LoadingAD, "UI/LoadingAD")                                                                                          \
  X(UIMessage, "UI/Message")                                                                                            \
  X(UIMessagePhone, "UI/MessagePhone")                                                                                  \
  X(PanelSetup, "UI/PanelSetup")                                                                                        \
  X(PanelDead, "UI/PanelDead")                                                                                          \
  X(PanelBlood, "UI/PanelBlood")                                                                                        \
  X(HandCarDoor, "UI/HandCarDoor")                                                                                      \
  X(CanvasCarControll, "UI/CanvasCarControll")       /* its own UI root */                                              \
  X(BackPack, "UI/BackPack")                                                                                            \
  X(BackPackItem, "UI/BackPackItem")                                                                                    \
  X(ShootIco, "UI/ShootIco")                                                                                            \
  X(CameraDead, "Objects/CameraDead")                                                                                   \
  X(CameraCar, "Objects/CameraCar")                                                                                     \
  X(GrenadeDrop, "Objects/GrenadeDrop")                                                                                 \
  X(Money, "Objects/Money")                                                                                             \
  X(ArrowToTask, "Objects/ArrowToTask")                                                                                 \
  X(CarRigidBody, "Objects/CarRigidBody")                                                                               \
  X(PeopleRigidBody, "Objects/PeopleRigidBody")                                                                         \
  X(PeopleGangster, "Peoples/PeopleGangster")                                                                           \
  X(GrenadeExplosionFire, "FX/GrenadeExplosionFire")                                                                    \
  X(FXshoot, "FX/FXshoot")                                                                                              \
  X(MuzzleFlash, "FX/MuzzleFlash")                   /* a pedestrian's shot, seen at the muzzle */                      \
  X(SoundShoot, "Sounds/shoot00")                                                                                       \
  X(SoundBag, "Sounds/Bag")                                                                                             \
  X(SoundCoins, "Sounds/Coins")                                                                                         \
  X(SoundPickup, "Sounds/Pickup")  /* an item taken or bought */                                                        \
  X(SoundEating, "Sounds/Eating")                                                                                       \
  X(SoundDeath, "Sounds/Death")                                                                                         \
  X(SoundHorrorSee, "Sounds/HorrorSee")                                                                                 \
  X(SoundKick, "Sounds/Kick")                                                                                           \
  X(GameStart, "Map/GameStart")                                                                                         \
  X(MapWeapons, "Map/Weapons")                       /* world items, loose and destructible props, the hospital gate */ \
  X(MapPeople, "Map/People")                         /* the pedestrian registry and the weapon shop */                  \
  X(Traffic, "Map/Traffic")                                                                                             \
  X(Antagonist, "Map/Antagonist")                                                                                      \
  X(HudFeel, "UI/HudFeel")                           /* aim, hit, danger and radar; composed into the map's canvas */

#define CC_CATALOGUE_TAGS(X) \
  X(Player, "Player")                 /* the player's collider */                         \
  X(Bots, "Bots")                     /* pedestrians, police, gangsters, patrol points */ \
  X(Car, "Car")                       /* every car's colliders */                         \
  X(TriggerSpawn, "TriggerSpawn")     /* the collider that wakes car spawn points */      \
  X(DestroyObjects, "DestroyObjects") /* destructible props */                            \
  X(Spawn, "Spawn")                   /* the spawn object */

#define CC_CATALOGUE_LAYERS(X)                                                                                       \
  X(IgnoreRaycast, "Ignore Raycast") /* skipped by every ray cast of the game */                                     \
  X(SpawnSphere, "Spawn Sphere")     /* the player's spawn sphere; meets only spawn points (content/physics.json) */ \
  X(SpawnPoint, "Spawn Point")       /* car spawn points, parking spots, people's spawn points */                    \
  X(Scenery, "Scenery")              /* the ground, plots, buildings, lamps, trees: enter no trigger */

#define CC_CATALOGUE_ANIMATIONS(X) \
  X(Walk, "walk")     /* pedestrians and the antagonist */ \
  X(Idle, "idle")     /* pedestrians and the antagonist */ \
  X(Death, "death")   /* pedestrians */                    \
  X(Shoot, "shoot")   /* pedestrians */                    \
  X(Attack, "attack") /* the antagonist */

// Names of cars (`_Name` of Car).
#define CC_CATALOGUE_CARS(X) \
  X(Car43, "Car43") /* delivery cars (`_Name` of Car) */  \
  X(Car71, "Car71") /* the ambulance placed in the map */

// Scene objects found by name.
#define CC_CATALOGUE_OBJECTS(X) \
  X(Spawn, "Spawn")               /* the map's spawn object, found by name */                       \
  X(Canvas, "Canvas")             /* a scene's UI root canvas, found by name by the map start-up */ \
  X(HospitalGate, "HospitalGate") /* the destructible gate of the hospital yard */                 \
  X(ShopEntrance, "TeleportIn")   /* the shop's door, marked on the radar */                       \
  X(Reticle, "Reticle")           /* HUD pieces, active only while shown (tools and tests find them by name) */ \
  X(HitMarker, "HitMarker")                                                                          \
  X(HitVignette, "HitVignette")                                                                      \
  X(DangerSign, "DangerSign")                                                                        \
  X(Radar, "Radar")

// Components the map scene must carry on its objects (through its templates too), by type name.
#define CC_CATALOGUE_MAP_OBJECTS(X) \
  X(PhoneIco, "PhoneIco")         /* the HUD's phone icon, tap bound to _TasksPhone */ \
  X(TaskCircle, "TaskCircle")     /* the stage-0 marker */                             \
  X(TaskCars43, "TaskCars43")     /* the delivery point */                             \
  X(TaskSort1, "TaskSort1")       /* the police block with barrier and police car */   \
  X(Task4trigger, "Task4trigger") /* the bandit fight */                               \
  X(TeleportShop, "TeleportShop") /* the teleports into and out of the shop */

namespace Catalogue {

#define CC_CATALOGUE_CONSTANT(id, text) inline constexpr std::string_view id = text;

namespace Scenes {
CC_CATALOGUE_SCENES(CC_CATALOGUE_CONSTANT)
}  // namespace Scenes

namespace Templates {
CC_CATALOGUE_TEMPLATES(CC_CATALOGUE_CONSTANT)
inline constexpr std::string_view ItemsFolder = "Objects/Items/";  // followed by an item's Prefab
inline constexpr std::string_view CarPrefix = "Cars/Car";
inline constexpr std::string_view Car43 = "Cars/Car43";  // traffic car and the delivery car
inline constexpr std::string_view PeoplePrefix = "Peoples/People";
inline constexpr std::string_view TaskUpdatePrefix = "TaskUpdate/TaskUpdate";

inline constexpr std::array<std::string_view, 5> ItemPrefabs{"AK12", "F1", "MP5", "Bananas", "Hamburger"};
inline constexpr std::array<int, 6> CarNumbers{8, 16, 60, 43, 5, 24};  // traffic cars, exactly these
inline constexpr int PeopleCount = 14;                                 // pedestrians 0 to 13, no gaps
inline constexpr std::array<int, 3> TaskUpdateNumbers{1, 2, 3};

/// `prefix` followed by `number` in decimal without leading zeros ("Cars/Car", 43 -> "Cars/Car43").
inline std::string Numbered(std::string_view prefix, int number) { return std::string(prefix) + std::to_string(number); }
/// The world item template of an item Prefab ("AK12" -> "Objects/Items/AK12").
inline std::string Item(std::string_view prefab) { return std::string(ItemsFolder) + std::string(prefab); }
inline std::string Car(int number) { return Numbered(CarPrefix, number); }
inline std::string People(int number) { return Numbered(PeoplePrefix, number); }
inline std::string TaskUpdate(int stage) { return Numbered(TaskUpdatePrefix, stage); }
}  // namespace Templates

namespace Tags {
CC_CATALOGUE_TAGS(CC_CATALOGUE_CONSTANT)
}  // namespace Tags

namespace Layers {
CC_CATALOGUE_LAYERS(CC_CATALOGUE_CONSTANT)
}  // namespace Layers

namespace Animations {
CC_CATALOGUE_ANIMATIONS(CC_CATALOGUE_CONSTANT)
}  // namespace Animations

namespace Cars {
CC_CATALOGUE_CARS(CC_CATALOGUE_CONSTANT)
}  // namespace Cars

namespace Objects {
CC_CATALOGUE_OBJECTS(CC_CATALOGUE_CONSTANT)
}  // namespace Objects

namespace MapObjects {
CC_CATALOGUE_MAP_OBJECTS(CC_CATALOGUE_CONSTANT)
}  // namespace MapObjects

#undef CC_CATALOGUE_CONSTANT

// Keys of the persistent store.
namespace SaveKeys {
inline constexpr std::string_view Sensitivity = "Sensitivity";  // float, default 1
inline constexpr std::string_view TaskID = "_TaskID";           // int, default 0
inline constexpr std::string_view Money = "_Money";             // int, default 0
inline constexpr std::string_view BackPack = "_BackPack";       // string, default ""
inline constexpr std::string_view MusicVolume = "MusicVolume";      // int 0..10, default 10
inline constexpr std::string_view EffectsVolume = "EffectsVolume";  // int 0..10, default 10
}  // namespace SaveKeys

enum class Kind { Scene, Template, Tag, Layer, AnimationParameter, CarName, ObjectName, MapObject };

/// One name the content must provide.
struct Entry {
  Kind kind;
  std::string name;
};

/// Every name above (numbered templates expanded), in a stable order.
inline const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
#define CC_CATALOGUE_ENTRY(kind) [&e](std::string_view name) { e.push_back({kind, std::string(name)}); }
    const auto scene = CC_CATALOGUE_ENTRY(Kind::Scene);
    const auto templ = CC_CATALOGUE_ENTRY(Kind::Template);
    const auto tag = CC_CATALOGUE_ENTRY(Kind::Tag);
    const auto layer = CC_CATALOGUE_ENTRY(Kind::Layer);
    const auto animation = CC_CATALOGUE_ENTRY(Kind::AnimationParameter);
    const auto car = CC_CATALOGUE_ENTRY(Kind::CarName);
    const auto object = CC_CATALOGUE_ENTRY(Kind::ObjectName);
    const auto mapObject = CC_CATALOGUE_ENTRY(Kind::MapObject);
#undef CC_CATALOGUE_ENTRY
#define CC_ADD_SCENE(id, text) scene(text);
#define CC_ADD_TEMPLATE(id, text) templ(text);
#define CC_ADD_TAG(id, text) tag(text);
#define CC_ADD_LAYER(id, text) layer(text);
#define CC_ADD_ANIMATION(id, text) animation(text);
#define CC_ADD_CAR(id, text) car(text);
#define CC_ADD_OBJECT(id, text) object(text);
#define CC_ADD_MAP_OBJECT(id, text) mapObject(text);
    CC_CATALOGUE_SCENES(CC_ADD_SCENE)
    CC_CATALOGUE_TEMPLATES(CC_ADD_TEMPLATE)
    CC_CATALOGUE_TAGS(CC_ADD_TAG)
    CC_CATALOGUE_LAYERS(CC_ADD_LAYER)
    CC_CATALOGUE_ANIMATIONS(CC_ADD_ANIMATION)
    CC_CATALOGUE_CARS(CC_ADD_CAR)
    CC_CATALOGUE_OBJECTS(CC_ADD_OBJECT)
    CC_CATALOGUE_MAP_OBJECTS(CC_ADD_MAP_OBJECT)
#undef CC_ADD_SCENE
#undef CC_ADD_TEMPLATE
#undef CC_ADD_TAG
#undef CC_ADD_LAYER
#undef CC_ADD_ANIMATION
#undef CC_ADD_CAR
#undef CC_ADD_OBJECT
#undef CC_ADD_MAP_OBJECT
    // The numbered and composed templates.
    for (std::string_view prefab : Templates::ItemPrefabs) templ(Templates::Item(prefab));
    for (int n : Templates::CarNumbers) templ(Templates::Car(n));
    for (int n = 0; n < Templates::PeopleCount; ++n) templ(Templates::People(n));
    for (int n : Templates::TaskUpdateNumbers) templ(Templates::TaskUpdate(n));
    return e;
  }();
  return entries;
}

}  // namespace Catalogue
