#pragma once
// Every name by which the code reaches content: scenes, object templates (resource paths), tags,
// the layer, animation parameters, car names, scene-object names and the store keys. This is the
// contract between code and content; tests/game/content checks that each entry resolves.
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace Catalogue {

namespace Scenes {
inline constexpr std::string_view Startup = "Policy";  // consent panel and the text table; opened at launch
inline constexpr std::string_view Main = "Main";       // main menu
inline constexpr std::string_view Task = "Task";       // story screen
inline constexpr std::string_view Map0 = "Map0";       // the city
}  // namespace Scenes

namespace Templates {
// UI, placed under the running scene's UI root.
inline constexpr std::string_view LoadingAD = "UI/LoadingAD";
inline constexpr std::string_view UIMessage = "UI/Message";
inline constexpr std::string_view UIMessagePhone = "UI/MessagePhone";
inline constexpr std::string_view PanelSetup = "UI/PanelSetup";
inline constexpr std::string_view PanelDead = "UI/PanelDead";
inline constexpr std::string_view PanelBlood = "UI/PanelBlood";
inline constexpr std::string_view HandCarDoor = "UI/HandCarDoor";
inline constexpr std::string_view CanvasCarControll = "UI/CanvasCarControll";  // its own UI root
inline constexpr std::string_view BackPack = "UI/BackPack";
inline constexpr std::string_view BackPackItem = "UI/BackPackItem";
inline constexpr std::string_view ShootIco = "UI/ShootIco";
inline constexpr std::string_view HudFeel = "UI/HudFeel";  // aim, hit, danger and radar; composed into the map's canvas
// Objects.
inline constexpr std::string_view CameraDead = "Objects/CameraDead";
inline constexpr std::string_view CameraCar = "Objects/CameraCar";
inline constexpr std::string_view ItemsFolder = "Objects/Items/";  // followed by an item's Prefab
inline constexpr std::string_view GrenadeDrop = "Objects/GrenadeDrop";
inline constexpr std::string_view Money = "Objects/Money";
inline constexpr std::string_view ArrowToTask = "Objects/ArrowToTask";
inline constexpr std::string_view CarRigidBody = "Objects/CarRigidBody";
inline constexpr std::string_view PeopleRigidBody = "Objects/PeopleRigidBody";
// Cars, pedestrians and stage watchers: a fixed prefix and a decimal number.
inline constexpr std::string_view CarPrefix = "Cars/Car";
inline constexpr std::string_view Car43 = "Cars/Car43";  // traffic car and the delivery car
inline constexpr std::string_view PeoplePrefix = "Peoples/People";
inline constexpr std::string_view PeopleGangster = "Peoples/PeopleGangster";
inline constexpr std::string_view TaskUpdatePrefix = "TaskUpdate/TaskUpdate";
// Effects and sounds show or play themselves and carry their own lifetime.
inline constexpr std::string_view GrenadeExplosionFire = "FX/GrenadeExplosionFire";
inline constexpr std::string_view FXshoot = "FX/FXshoot";
inline constexpr std::string_view MuzzleFlash = "FX/MuzzleFlash";  // a pedestrian's shot, seen at the muzzle
inline constexpr std::string_view SoundShoot = "Sounds/shoot00";
inline constexpr std::string_view SoundBag = "Sounds/Bag";
inline constexpr std::string_view SoundCoins = "Sounds/Coins";
inline constexpr std::string_view SoundEating = "Sounds/Eating";
inline constexpr std::string_view SoundDeath = "Sounds/Death";
inline constexpr std::string_view SoundHorrorSee = "Sounds/HorrorSee";
inline constexpr std::string_view SoundKick = "Sounds/Kick";
// Composed into scenes by the content, never created by code: the map start-up object.
inline constexpr std::string_view GameStart = "Map/GameStart";
inline constexpr std::string_view MapWeapons = "Map/Weapons";  // world items, loose and destructible props, the hospital gate
inline constexpr std::string_view MapPeople = "Map/People";  // the pedestrian registry and the weapon shop
// The traffic registry, composed into the map scene.
inline constexpr std::string_view Traffic = "Map/Traffic";
// ... and the antagonist with its patrol points.
inline constexpr std::string_view Antagonist = "Map/Antagonist";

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
inline constexpr std::string_view Player = "Player";                  // the player's collider
inline constexpr std::string_view Bots = "Bots";                      // pedestrians, police, gangsters, patrol points
inline constexpr std::string_view Car = "Car";                        // every car's colliders
inline constexpr std::string_view TriggerSpawn = "TriggerSpawn";      // the collider that wakes car spawn points
inline constexpr std::string_view DestroyObjects = "DestroyObjects";  // destructible props
inline constexpr std::string_view Spawn = "Spawn";                    // the spawn object
}  // namespace Tags

namespace Layers {
inline constexpr std::string_view IgnoreRaycast = "Ignore Raycast";  // skipped by every ray cast of the game
// The player's spawn sphere meets only spawn points (the table is content/physics.json).
inline constexpr std::string_view SpawnSphere = "Spawn Sphere";
inline constexpr std::string_view SpawnPoint = "Spawn Point";  // car spawn points, parking spots, people's spawn points
}  // namespace Layers

namespace Animations {
inline constexpr std::string_view Walk = "walk";      // pedestrians and the antagonist
inline constexpr std::string_view Idle = "idle";      // pedestrians and the antagonist
inline constexpr std::string_view Death = "death";    // pedestrians
inline constexpr std::string_view Shoot = "shoot";    // pedestrians
inline constexpr std::string_view Attack = "attack";  // the antagonist
}  // namespace Animations

namespace Cars {
inline constexpr std::string_view Car43 = "Car43";  // delivery cars (`_Name` of Car)
inline constexpr std::string_view Car71 = "Car71";  // the ambulance placed in the map
}  // namespace Cars

namespace Objects {
inline constexpr std::string_view Spawn = "Spawn";    // the map's spawn object, found by name
inline constexpr std::string_view Canvas = "Canvas";  // a scene's UI root canvas, found by name by the map start-up
inline constexpr std::string_view HospitalGate = "HospitalGate";  // the destructible gate of the hospital yard
inline constexpr std::string_view ShopEntrance = "TeleportIn";    // the shop's door, marked on the radar
// HUD pieces, active only while shown (tools and tests find them by name).
inline constexpr std::string_view Reticle = "Reticle";
inline constexpr std::string_view HitMarker = "HitMarker";
inline constexpr std::string_view HitVignette = "HitVignette";
inline constexpr std::string_view DangerSign = "DangerSign";
inline constexpr std::string_view Radar = "Radar";
}  // namespace Objects

// Components the map scene must carry on its objects (through its templates too), by type name.
namespace MapObjects {
inline constexpr std::string_view PhoneIco = "PhoneIco";          // the HUD's phone icon, tap bound to _TasksPhone
inline constexpr std::string_view TaskCircle = "TaskCircle";      // the stage-0 marker
inline constexpr std::string_view TaskCars43 = "TaskCars43";      // the delivery point
inline constexpr std::string_view TaskSort1 = "TaskSort1";        // the police block with barrier and police car
inline constexpr std::string_view Task4trigger = "Task4trigger";  // the bandit fight
inline constexpr std::string_view TeleportShop = "TeleportShop";  // the teleports into and out of the shop
}  // namespace MapObjects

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

/// One name the content must provide. `pending` marks names whose content belongs to work not
/// done yet; the content test skips them until the flag is cleared here.
struct Entry {
  Kind kind;
  std::string name;
  bool pending;
};

/// Every name above (numbered templates expanded), in a stable order.
inline const std::vector<Entry>& Entries() {
  static const std::vector<Entry> entries = [] {
    std::vector<Entry> e;
    auto add = [&e](Kind kind, std::string_view name, bool pending) { e.push_back({kind, std::string(name), pending}); };
    const bool now = false;
    [[maybe_unused]] const bool later = true;  // for names whose content is still to come

    add(Kind::Scene, Scenes::Startup, now);
    add(Kind::Scene, Scenes::Main, now);
    add(Kind::Scene, Scenes::Task, now);
    add(Kind::Scene, Scenes::Map0, now);

    add(Kind::Template, Templates::LoadingAD, now);
    add(Kind::Template, Templates::UIMessage, now);
    add(Kind::Template, Templates::UIMessagePhone, now);
    add(Kind::Template, Templates::PanelSetup, now);
    add(Kind::Template, Templates::PanelDead, now);
    add(Kind::Template, Templates::PanelBlood, now);
    add(Kind::Template, Templates::CameraDead, now);
    add(Kind::Template, Templates::GameStart, now);
    add(Kind::Template, Templates::MapWeapons, now);
    add(Kind::Template, Templates::MapPeople, now);
    add(Kind::Template, Templates::Traffic, now);
    add(Kind::Template, Templates::Antagonist, now);
    add(Kind::Template, Templates::HandCarDoor, now);
    add(Kind::Template, Templates::CanvasCarControll, now);
    add(Kind::Template, Templates::BackPack, now);
    add(Kind::Template, Templates::BackPackItem, now);
    add(Kind::Template, Templates::ShootIco, now);
    add(Kind::Template, Templates::HudFeel, now);
    add(Kind::Template, Templates::CameraCar, now);
    for (std::string_view prefab : Templates::ItemPrefabs) add(Kind::Template, Templates::Item(prefab), now);
    add(Kind::Template, Templates::GrenadeDrop, now);
    add(Kind::Template, Templates::Money, now);
    add(Kind::Template, Templates::ArrowToTask, now);
    add(Kind::Template, Templates::CarRigidBody, now);
    add(Kind::Template, Templates::PeopleRigidBody, now);
    for (int n : Templates::CarNumbers) add(Kind::Template, Templates::Car(n), now);
    for (int n = 0; n < Templates::PeopleCount; ++n) add(Kind::Template, Templates::People(n), now);
    add(Kind::Template, Templates::PeopleGangster, now);
    for (int n : Templates::TaskUpdateNumbers) add(Kind::Template, Templates::TaskUpdate(n), now);
    add(Kind::Template, Templates::GrenadeExplosionFire, now);
    add(Kind::Template, Templates::FXshoot, now);
    add(Kind::Template, Templates::MuzzleFlash, now);
    add(Kind::Template, Templates::SoundShoot, now);
    add(Kind::Template, Templates::SoundBag, now);
    add(Kind::Template, Templates::SoundCoins, now);
    add(Kind::Template, Templates::SoundEating, now);
    add(Kind::Template, Templates::SoundDeath, now);
    add(Kind::Template, Templates::SoundHorrorSee, now);
    add(Kind::Template, Templates::SoundKick, now);

    add(Kind::Tag, Tags::Player, now);
    add(Kind::Tag, Tags::Spawn, now);
    add(Kind::Tag, Tags::Bots, now);
    add(Kind::Tag, Tags::Car, now);
    add(Kind::Tag, Tags::TriggerSpawn, now);
    add(Kind::Tag, Tags::DestroyObjects, now);

    add(Kind::Layer, Layers::IgnoreRaycast, now);

    for (std::string_view p : {Animations::Walk, Animations::Idle, Animations::Attack}) add(Kind::AnimationParameter, p, now);
    for (std::string_view p : {Animations::Death, Animations::Shoot}) add(Kind::AnimationParameter, p, now);

    add(Kind::CarName, Cars::Car43, now);
    add(Kind::CarName, Cars::Car71, now);

    add(Kind::ObjectName, Objects::Spawn, now);
    add(Kind::ObjectName, Objects::Canvas, now);
    add(Kind::ObjectName, Objects::HospitalGate, now);
    add(Kind::ObjectName, Objects::ShopEntrance, now);
    for (std::string_view n : {Objects::Reticle, Objects::HitMarker, Objects::HitVignette, Objects::DangerSign, Objects::Radar})
      add(Kind::ObjectName, n, now);

    add(Kind::MapObject, MapObjects::PhoneIco, now);
    add(Kind::MapObject, MapObjects::TaskCircle, now);
    add(Kind::MapObject, MapObjects::TaskCars43, now);
    add(Kind::MapObject, MapObjects::TaskSort1, now);
    add(Kind::MapObject, MapObjects::Task4trigger, now);
    add(Kind::MapObject, MapObjects::TeleportShop, now);
    return e;
  }();
  return entries;
}

}  // namespace Catalogue
