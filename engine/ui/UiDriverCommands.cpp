// Driver commands of the UI and input: click, press, release, tap, stick, key, ui.
#include <cmath>
#include <map>
#include <string>

#include "engine/core/World.h"
#include "engine/core/DriverCommands.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace cc::ui {
namespace {

using nlohmann::json;

// The words after the command word (the driver passes the command word first).
DriverArgs After(const DriverArgs& a, const char* command) {
  // Just one leading word is dropped, and only if it equals the command, so "click click" still
  // presses an object named "click".
  DriverArgs out = a;
  if (!out.words.empty() && out.words.front() == command) out.words.erase(out.words.begin());
  return out;
}

// Pointer ids of the driver: one per pressed object, away from fingers and the mouse.
constexpr int kDriverPointerBase = 1000;

// Shared by click, press, release and tap, and it outlives each command: a press adds an entry
// that a later release looks up. The function-local static is built on first use.
std::map<uint64_t, int>& DriverPresses() {
  static std::map<uint64_t, int> presses;  // object id -> pointer id
  return presses;
}

// An object already in the table keeps its pointer id, so pressing it again reuses the same
// pointer. Otherwise the new id is one above the highest in use: an empty table gives 1000, and
// entries 1000 and 1002 give 1003, leaving the gap unfilled.
int PointerFor(uint64_t id) {
  auto& p = DriverPresses();
  if (auto it = p.find(id); it != p.end()) return it->second;
  int next = kDriverPointerBase;
  for (const auto& [obj, ptr] : p) next = std::max(next, ptr + 1);
  return p[id] = next;
}

// NAME or #ID of an active object; with `needRect`, only objects with a RectTransform count.
SceneObject* FindTarget(World& world, const std::string& word, bool needRect, std::string& error) {
  if (!word.empty() && word[0] == '#') {
    uint64_t packed = 0;
    try {
      // std::stoull throws when the text does not start with a number or the value is out of
      // range; both end up as the same error answer.
      packed = std::stoull(word.substr(1));
    } catch (...) {
      error = "bad object id '" + word + "'";
      return nullptr;
    }
    // Each failed check leaves its own error text and falls through to the null return; the object
    // is returned only when all of them pass.
    SceneObject* o = world.Find(ObjectId::FromPacked(packed));
    if (!o) error = "no object with id " + word.substr(1);
    else if (!o->ActiveInHierarchy()) error = "object " + word + " ('" + o->Name() + "') is inactive";
    else if (needRect && !o->GetComponent<RectTransform>()) error = "object " + word + " is not a UI element";
    else return o;
    return nullptr;
  }
  // When several objects share the name, the first that qualifies wins; use #ID to pick a
  // particular one.
  for (SceneObject* o : world.FindAllByName(word, false)) {
    if (o->IsDestroyPending()) continue;
    if (!needRect || o->GetComponent<RectTransform>()) return o;
  }
  error = "no active UI object named '" + word + "'";
  return nullptr;
}

json Answer(const SceneObject& o) { return {{"ok", true}, {"object", o.Id().Packed()}, {"name", o.Name()}}; }

json PressCommand(DriverContext& ctx, const DriverArgs& args, bool press, bool release) {
  const char* usage = "usage: click|press|release NAME (or #ID)";
  if (args.words.size() != 1) return DriverError(usage);
  World& world = ctx.GetWorld();
  UISystem& ui = world.GetSystem<UISystem>();
  std::string error;
  SceneObject* o = FindTarget(world, args.words[0], true, error);
  // A plain release may go on without a target, because the lookup above refuses inactive objects.
  // For press and click a missing target ends here, so the press branch can dereference o.
  if (!o && !(release && !press)) return DriverError(error);
  const uint64_t key = o ? o->Id().Packed() : 0;
  if (press) {
    const int pointer = PointerFor(key);
    // Layout runs before the rect is read, so the press lands on the element's current centre even
    // if no frame has run since it moved.
    ui.UpdateLayout();
    ui.PressObject(pointer, *o, o->GetComponent<RectTransform>()->PixelRect().Center());
  }
  if (release) {
    // A release finds the press even if the object went inactive since.
    if (!o) {
      // Searches inactive objects too, keeping those with an entry in the press table. If several
      // of that name are held, the last one found is released.
      for (SceneObject* any : world.FindAllByName(args.words[0], true))
        if (DriverPresses().count(any->Id().Packed())) o = any;
      if (!o) return DriverError(error);
    }
    auto it = DriverPresses().find(o->Id().Packed());
    // An entry can outlast its pointer in the UI system. Such a stale entry is dropped along with
    // the error, so the next press starts afresh. Erasing by id also works when there is no entry.
    if (it == DriverPresses().end() || !ui.IsPointerDown(it->second)) {
      DriverPresses().erase(o->Id().Packed());
      return DriverError("'" + o->Name() + "' is not pressed");
    }
    const RectTransform* rt = o->GetComponent<RectTransform>();
    ui.PointerUp(it->second, rt ? rt->PixelRect().Center() : Vec2(0.0f));
    DriverPresses().erase(it);
  }
  return Answer(*o);
}

// The constant exists so that its initialiser registers the command during static initialisation.
// Click is press and release in one call, with no frame run in between.
[[maybe_unused]] const bool kClick = RegisterDriverCommand(
    "click", [](DriverContext& ctx, const DriverArgs& a) { return PressCommand(ctx, After(a, "click"), true, true); });
[[maybe_unused]] const bool kPress = RegisterDriverCommand(
    "press", [](DriverContext& ctx, const DriverArgs& a) { return PressCommand(ctx, After(a, "press"), true, false); });
[[maybe_unused]] const bool kRelease = RegisterDriverCommand(
    "release", [](DriverContext& ctx, const DriverArgs& a) { return PressCommand(ctx, After(a, "release"), false, true); });

[[maybe_unused]] const bool kTap = RegisterDriverCommand("tap", [](DriverContext& ctx, const DriverArgs& args) -> json {
  const DriverArgs a = After(args, "tap");
  if (a.words.empty() || a.words.size() > 2) return DriverError("usage: tap ID [HOLD]");
  float hold = 0.1f;
  if (a.words.size() == 2) {
    try {
      hold = std::stof(a.words[1]);
    } catch (...) {
      return DriverError("bad HOLD seconds '" + a.words[1] + "'");
    }
    // Written as a negated comparison so that NaN, which std::stof accepts, is refused too.
    if (!(hold >= 0.0f) || hold > 3600.0f) return DriverError("HOLD must be in [0, 3600] seconds");
  }
  const float frame = ctx.FrameSeconds() > 0.0f ? ctx.FrameSeconds() : 1.0f / 60.0f;
  // At most as many frames as a `step` may run, so the answer always comes.
  const double wanted = std::round(double(hold) / frame);
  // Checked while still a double, before the conversion to int: 3600 s at 0.0001 s a frame would
  // be 36 million frames and is refused.
  if (wanted > 10'000'000.0) return DriverError("tap would hold for more than 10000000 frames");
  const int frames = int(wanted);
  World& world = ctx.GetWorld();
  std::string word = a.words[0];
  if (word[0] != '#') word = "#" + word;
  std::string error;
  SceneObject* o = FindTarget(world, word, false, error);
  if (!o) return DriverError(error);
  // Id, point and pixel are taken before the frames run, since the object may be destroyed during
  // them; nothing after RunFrames touches o.
  const uint64_t id = o->Id().Packed();
  const Vec3 point = o->GetTransform().Position();
  Vec2 pixel(0.0f);
  if (Camera* cam = Camera::Main(world)) {
    const Vec3 s = cam->WorldToScreenPoint(point);
    // A point behind the camera has no meaningful pixel, so it stays (0, 0); the press still
    // carries the world point.
    if (s.z > 0.0f) pixel = Vec2(s);
  }
  UISystem& ui = world.GetSystem<UISystem>();
  const int pointer = PointerFor(id);
  ui.PressWorldObject(pointer, *o, point, pixel);
  if (frames > 0) ctx.RunFrames(frames);
  ui.PointerUp(pointer, pixel);
  DriverPresses().erase(id);
  return {{"ok", true}, {"object", id}, {"frames", frames}};
});

bool ParseFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    // The whole word must be consumed, so "1.5x" fails, as do infinity and NaN. On failure out may
    // already have been overwritten.
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

[[maybe_unused]] const bool kStick = RegisterDriverCommand("stick", [](DriverContext& ctx, const DriverArgs& args) -> json {
  const DriverArgs a = After(args, "stick");
  const char* usage = "usage: stick move X Y | stick look X Y | stick look release";
  if (a.words.size() < 2) return DriverError(usage);
  UISystem& ui = ctx.GetWorld().GetSystem<UISystem>();
  // Handled before the axes are parsed, as "release" is not a number and this form has two words
  // instead of three.
  if (a.words[0] == "look" && a.words.size() == 2 && a.words[1] == "release") {
    InputEvent e;
    e.type = InputEvent::Type::LookRelease;
    Input::Instance().Push(e);
    return {{"ok", true}};
  }
  float x = 0, y = 0;
  if (a.words.size() != 3 || !ParseFloat(a.words[1], x) || !ParseFloat(a.words[2], y)) return DriverError(usage);
  if (a.words[0] == "move") {
    // Each axis is checked by itself, so the diagonal 1 1, of length about 1.41, is accepted.
    if (x < -1.0f || x > 1.0f || y < -1.0f || y > 1.0f) return DriverError("move axes must be within [-1, 1]");
    // Zero on both axes ends the override instead of holding a zero direction.
    ui.SetMoveOverride(x == 0.0f && y == 0.0f ? std::nullopt : std::optional<Vec2>(Vec2(x, y)));
    return {{"ok", true}, {"move", {x, y}}};
  }
  if (a.words[0] == "look") {
    // Checked now because the drag is only queued, and by the time it is processed this answer has
    // already been sent.
    if (!ui.FindJoystick(JoystickRole::Look)) return DriverError("no active look pad");
    InputEvent e;
    e.type = InputEvent::Type::PadDrag;
    e.delta = Vec2(x, y);
    Input::Instance().Push(e);  // processed in the next frame's input step
    return {{"ok", true}, {"look", {x, y}}};
  }
  return DriverError(usage);
});

[[maybe_unused]] const bool kKey = RegisterDriverCommand("key", [](DriverContext&, const DriverArgs& args) -> json {
  const DriverArgs a = After(args, "key");
  if (a.words.size() != 2 || (a.words[1] != "down" && a.words[1] != "up")) return DriverError("usage: key NAME down|up");
  const SDL_Scancode code = ScancodeFromName(a.words[0]);
  if (code == SDL_SCANCODE_UNKNOWN) return DriverError("unknown key '" + a.words[0] + "'");
  Input::Instance().InjectKey(int(code), a.words[1] == "down");
  // Answers with SDL's name for the key, not the word that was typed.
  return {{"ok", true}, {"key", SDL_GetScancodeName(code)}, {"down", a.words[1] == "down"}};
});

[[maybe_unused]] const bool kUi = RegisterDriverCommand("ui", [](DriverContext& ctx, const DriverArgs&) -> json {
  json texts = json::array();
  // Lists the stored strings of enabled texts, including empty ones, without checking whether they
  // are on screen. An object with two Text components gives two entries.
  ctx.GetWorld().ForEachObject([&](SceneObject& o) {
    if (!o.ActiveInHierarchy() || o.IsDestroyPending()) return;
    for (Text* t : o.GetComponents<Text>())
      if (t->Enabled()) texts.push_back({{"object", o.Id().Packed()}, {"name", o.Name()}, {"text", t->text}});
  });
  return {{"ok", true}, {"texts", texts}};
});

}  // namespace
}  // namespace cc::ui
