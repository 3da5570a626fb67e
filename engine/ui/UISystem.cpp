/*
 * Turns a world's queued input into presses, drags and stick directions, arranges lists and
 * scrolled content, and builds the quads handed to the renderer. Hit tests, layout and drawing
 * work from one flat element list that CollectElements rebuilds in drawing order, so a backward
 * walk meets the topmost element first. The list holds raw object pointers and is meant for use
 * right after a rebuild; presses, hover and the canvas registry live longer and are kept as Refs,
 * since handlers may destroy objects. OnInput clears the joysticks' frame state before it takes
 * events, and OnLateUpdate arranges before it draws.
 */
#include "engine/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Image.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Input.h"
#include "engine/platform/KeyBindings.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextDrawing.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace cc::ui {

namespace {

// Used when no picker is set. `out` is filled on a ray hit, but the result is true only when that
// hit belongs to an object.
bool DefaultWorldPicker(World& world, Vec2 pixel, WorldHit& out, float distance) {
  Camera* camera = Camera::Main(world);
  if (!camera) return false;
  const Ray ray = camera->ScreenPointToRay(pixel);
  RaycastHit hit;
  if (!Physics::Raycast(ray.origin, ray.direction, distance, Layers::DefaultRaycastMask, hit)) return false;
  out.object = hit.Object();
  out.point = hit.point;
  return out.object != nullptr;
}

// Tests only the component's own flag. Whether the object is active is a separate matter, which
// Visit settles by leaving inactive objects out of the element list.
template <class T>
T* Enabled(const SceneObject& o) {
  T* c = o.GetComponent<T>();
  return c && c->Enabled() ? c : nullptr;
}

// An Image or Text with raycastTarget off does not rule the object out: a Button or Joystick
// beside it still makes the whole rect take pointers.
bool IsInteractive(const SceneObject& o) {
  if (const Image* img = Enabled<Image>(o); img && img->raycastTarget) return true;
  if (const Text* txt = Enabled<Text>(o); txt && txt->raycastTarget) return true;
  return Enabled<Button>(o) || Enabled<Joystick>(o);
}

// The object that takes a press on `hit`: the nearest with a button or joystick, else `hit`.
SceneObject* Receiver(SceneObject* hit) {
  // A press on a label inside a button climbs to the button. The root canvas's own object is still
  // tested before the walk stops, and without a taker the hit object itself gets the events.
  for (SceneObject* o = hit; o; o = o->Parent()) {
    if (Enabled<Button>(*o) || Enabled<Joystick>(*o)) return o;
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsRoot()) break;
  }
  return hit;
}

// The default button's focus ring: its own shape a little larger, drawn beneath it in a slowly
// pulsing light colour, so a rim shows round the button.
void DrawFocusRing(const Rect& r, float scale, uint32_t sprite, const Vec4& clip, UiDrawList& list) {
  // The margin is in canvas units, so it keeps its proportion to the button: 9 units at scale 0.5
  // are 4.5 pixels.
  const float grow = 9.0f * scale;
  // `pulse` runs between 0 and 1, which keeps the ring's alpha between 0.7 and 1. It repeats
  // whenever unscaledTime has grown by 2π/4, about 1.57.
  const float pulse = 0.5f + 0.5f * std::sin(float(Time::unscaledTime) * 4.0f);
  list.AddQuad(r.min - Vec2(grow), r.max + Vec2(grow), Vec2(0.0f), Vec2(1.0f), Color(1.0f, 1.0f, 1.0f, 0.7f + 0.3f * pulse),
               sprite, clip);
}

// The nearest enabled view wins, so a nested list scrolls instead of the one around it. Unlike
// Receiver, this walk does not stop at the root canvas.
ScrollRect* ScrollParent(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->Parent()) {
    if (ScrollRect* s = Enabled<ScrollRect>(*o)) return s;
  }
  return nullptr;
}

}  // namespace

UISystem::UISystem(World& world) : mWorld(world) {}
// The renderer was given a pointer to mDrawList, a member of this system, so it has to be taken
// back before the member goes away.
UISystem::~UISystem() {
  // A world drops its systems after clearing its index, so this finds the renderer only while it lives.
  if (auto* render = mWorld.FindSystem<RenderSystem>()) render->SetUiDrawList(nullptr);
}

Vec2 UISystem::ScreenSize() const {
  // The override counts only when both axes are positive; otherwise the window's size is used, and
  // without a usable window the default reference resolution of a Canvas.
  if (mScreenOverride.x > 0.0f && mScreenOverride.y > 0.0f) return mScreenOverride;
  if (Window* w = Window::Instance(); w && w->Width() > 0 && w->Height() > 0) return w->Size();
  return {1920.0f, 1080.0f};
}

// Serves worlds that have no UISystem as well, which is why the window and default fallbacks of
// ScreenSize are repeated here.
Vec2 UISystem::ScreenSizeOf(const World& world) {
  if (const UISystem* ui = world.FindSystem<UISystem>()) return ui->ScreenSize();
  if (Window* w = Window::Instance(); w && w->Width() > 0 && w->Height() > 0) return w->Size();
  return {1920.0f, 1080.0f};
}

// ---- Elements ----

void UISystem::RefreshRegistry() {
  // The canvases and joysticks come from the world's component index, and only when components were
  // added or removed or the hierarchy was rearranged since the last time; everything else walks
  // only the canvases' subtrees.
  const std::pair<uint64_t, uint64_t> stamp(mWorld.ComponentSetVersion(), mWorld.HierarchyVersion());
  // The flag is needed besides the stamp so that OnSceneLoaded can force a rebuild even if both
  // version numbers happen to match.
  if (mRegistryValid && stamp == mRegistryStamp) return;
  mRegistryValid = true;
  mRegistryStamp = stamp;
  std::vector<Canvas*> canvases;
  std::vector<Joystick*> joysticks;
  mWorld.ForEachComponentOfType<Canvas>([&](Canvas& c) {
    if (c.Object().GetComponent<Canvas>() == &c) canvases.push_back(&c);  // the first of its object
  });
  mWorld.ForEachComponentOfType<Joystick>([&](Joystick& j) { joysticks.push_back(&j); });
  mArrangers.clear();
  mWorld.ForEachComponentOfType<VerticalLayoutGroup>([&](VerticalLayoutGroup& g) {
    // UpdateLayout reaches arrangers through GetComponent, so only the one it returns is listed. A
    // second one on the same object would keep the layout pass running with nothing to arrange.
    if (g.Object().GetComponent<VerticalLayoutGroup>() == &g) mArrangers.emplace_back(&g);
  });
  mWorld.ForEachComponentOfType<ScrollRect>([&](ScrollRect& s) {
    if (s.Object().GetComponent<ScrollRect>() == &s) mArrangers.emplace_back(&s);
  });
  // Hierarchy order (an object's components in their order), as a walk over the world finds them.
  auto inHierarchy = [this](const Component* a, const Component* b) {
    if (&a->Object() != &b->Object()) return mWorld.PrecedesInHierarchy(a->Object(), b->Object());
    for (const auto& c : a->Object().Components()) {
      if (c.get() == a) return true;
      if (c.get() == b) return false;
    }
    return false;
  };
  std::sort(canvases.begin(), canvases.end(), inHierarchy);
  std::sort(joysticks.begin(), joysticks.end(), inHierarchy);
  mCanvases.assign(canvases.begin(), canvases.end());
  mJoysticks.assign(joysticks.begin(), joysticks.end());
}

// The result keeps hierarchy order, which decides the stick FindJoystick picks when several share
// a role. The pointers are raw, so fetch them anew for each use.
std::vector<Joystick*> UISystem::ActiveJoysticks() {
  RefreshRegistry();
  std::vector<Joystick*> out;
  for (const Ref<Joystick>& r : mJoysticks)
    if (Joystick* j = r.Get(); j && j->IsActiveAndEnabled() && !j->Object().IsDestroyPending()) out.push_back(j);
  return out;
}

void UISystem::CollectElements() {
  mElements.clear();
  RefreshRegistry();
  struct Root {
    SceneObject* object;
    int order;
  };
  std::vector<Root> roots;
  for (const Ref<Canvas>& r : mCanvases) {
    Canvas* c = r.Get();
    if (!c || !c->Enabled() || !c->Object().ActiveInHierarchy() || c->Object().IsDestroyPending()) continue;
    // A nested canvas without overrideSorting is collected inside its parent by Visit. One with it
    // becomes a root here and is skipped there; the two conditions must stay matched, or elements
    // would be listed twice or not at all.
    if (c->IsRoot() || c->overrideSorting) roots.push_back({&c->Object(), c->EffectiveSortingOrder()});
  }
  // Stability matters: canvases of equal order stay in hierarchy order, the later one on top.
  // Orders 5, 0, 0 become 0, 0, 5 with the two zeros unswapped.
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.order < b.order; });
  for (const Root& r : roots) {
    Layout layout;
    layout.full = RectTransform::FullCanvasRect(*r.object);
    layout.parent = layout.full;
    // Each root starts unclipped, so an overriding canvas nested in a scroll view is not cut by
    // that view. The last argument stops Visit from skipping the root as a nested canvas.
    Visit(*r.object, layout, Rect{}, false, true);
  }
}

// Lays the subtree out top-down while collecting it, as RectTransform::PixelRect would one element
// at a time: each rect from its layout parent's (the nearest ancestor with a RectTransform or a
// Canvas; a canvas fills the whole canvas), scaled by the nearest canvas's factor.
void UISystem::Visit(SceneObject& o, Layout layout, const Rect& clip, bool clipped, bool isRoot) {
  // Returning here drops the whole subtree, so everything collected is active and not about to be
  // destroyed.
  if (!o.ActiveInHierarchy() || o.IsDestroyPending()) return;
  Canvas* canvas = o.GetComponent<Canvas>();
  if (!isRoot && canvas && canvas->Enabled() && canvas->overrideSorting) return;  // drawn as its own root
  const RectTransform* rt = o.GetComponent<RectTransform>();
  if (canvas) layout.scale = canvas->ScaleFactor();
  Rect rect{};
  if (canvas) rect = layout.full;
  else if (rt) rect = RectTransform::Layout(layout.parent, rt->anchorMin, rt->anchorMax, rt->pivot, rt->anchoredPosition, rt->sizeDelta);
  // An object with neither component leaves the parent rect alone, so its children are laid out
  // against the element above it. `layout` is a copy, so siblings do not see this change.
  if (canvas || rt) layout.parent = rect;
  const Rect pixel = rect.Scaled(layout.scale);
  // Recorded before the children, which puts a parent beneath them. The clip stored is the one
  // inherited from above: a scroll view's own image is not cut by its own viewport.
  mElements.push_back({&o, clip, clipped, pixel, layout.scale});
  Rect childClip = clip;
  bool childClipped = clipped;
  if (rt && Enabled<ScrollRect>(o)) {
    // Nested viewports narrow the clip: an outer one spanning x 0..200 and an inner one 150..400
    // leave 150..200. Without overlap the size is zero while `clipped` stays true, which is how
    // "nothing visible" differs from "no clip".
    childClip = clipped ? clip.Intersect(pixel) : pixel;
    childClipped = true;
  }
  const std::vector<Transform*>& children = o.GetTransform().Children();
  for (size_t i = 0; i < children.size(); ++i) Visit(children[i]->Object(), layout, childClip, childClipped, false);
}

SceneObject* UISystem::RaycastUi(Vec2 pixel) {
  CollectElements();
  for (auto it = mElements.rbegin(); it != mElements.rend(); ++it) {
    if (it->clipped && !it->clip.Contains(pixel)) continue;
    SceneObject& o = *it->object;
    if (!o.GetComponent<RectTransform>() || !IsInteractive(o)) continue;
    // Contains includes the edges, so on a border shared by two elements the one drawn later takes
    // the pointer.
    if (it->pixel.Contains(pixel)) return &o;
  }
  return nullptr;
}

// ---- Pointers ----

void UISystem::Deliver(SceneObject& target, bool down, const PointerEvent& e) {
  if (!target.ActiveInHierarchy() || target.IsDestroyPending()) return;
  // The pointers are copied first so that a handler adding a component does not disturb the
  // iteration. The enabled state is tested just before each call, so a component switched off by
  // an earlier handler is skipped.
  std::vector<Component*> components;
  for (const auto& c : target.Components()) components.push_back(c.get());
  for (Component* c : components) {
    if (!c->IsActiveAndEnabled()) continue;
    if (down) c->OnPointerDown(e);
    else c->OnPointerUp(e);
  }
}

void UISystem::BeginPress(int pointerId, SceneObject* hitUi, Vec2 pixel, bool pickWorld) {
  // A second press without a release ends the first one, so receivers get matching pairs and the
  // new press starts from a fresh state.
  if (IsPointerDown(pointerId)) PointerUp(pointerId, pixel);
  PointerState& s = mPointers[pointerId];
  s.pressPixel = s.lastPixel = pixel;
  SceneObject* receiver = hitUi ? Receiver(hitUi) : nullptr;
  Joystick* joystick = receiver ? Enabled<Joystick>(*receiver) : nullptr;
  if (receiver) {
    s.ui = Ref<SceneObject>(receiver);
    // Searched from the hit object and not from the receiver, so a scroll view lying between the
    // two is found.
    s.scroll = Ref<ScrollRect>(ScrollParent(hitUi));
    s.joystick = Ref<Joystick>(joystick);
  }
  PointerEvent e;
  e.pointerId = pointerId;
  e.screenPosition = pixel;
  WorldHit hit;
  // A joystick's touch area lets the press through to the world as well, so one touch can both
  // hold the stick and press an object behind it. Other UI blocks the world.
  const bool toWorld = pickWorld && (!receiver || joystick);
  if (toWorld) {
    const bool found = mPicker ? mPicker(mWorld, pixel, hit)
                               : DefaultWorldPicker(mWorld, pixel, hit, settings.worldPickDistance);
    if (found && hit.object) mPointers[pointerId].world = Ref<SceneObject>(hit.object);
  }
  // Handlers below may press or release other pointers; look the state up again each time.
  if (joystick) joystick->PointerDown(pointerId, pixel);
  if (receiver) Deliver(*receiver, true, e);
  if (toWorld && hit.object) {
    // The count check comes first because operator[] would otherwise create a new press for a
    // pointer that a handler has just released.
    if (SceneObject* w = mPointers.count(pointerId) ? mPointers[pointerId].world.Get() : nullptr) {
      PointerEvent we = e;
      we.worldPoint = hit.point;
      Deliver(*w, true, we);
    }
  }
}

void UISystem::PointerDown(int pointerId, Vec2 pixel) { BeginPress(pointerId, RaycastUi(pixel), pixel, true); }

// Skips the hit test, so a covered object can be pressed too. The press still climbs to the
// nearest button or joystick, and the world is not picked.
void UISystem::PressObject(int pointerId, SceneObject& object, Vec2 pixel) { BeginPress(pointerId, &object, pixel, false); }

// Leaves the UI, joystick and scroll fields empty, so later moves of this pointer only update its
// last position and the release goes to the world object alone.
void UISystem::PressWorldObject(int pointerId, SceneObject& object, Vec3 worldPoint, Vec2 pixel) {
  if (IsPointerDown(pointerId)) PointerUp(pointerId, pixel);
  PointerState& s = mPointers[pointerId];
  s.pressPixel = s.lastPixel = pixel;
  s.world = Ref<SceneObject>(object);
  PointerEvent e;
  e.pointerId = pointerId;
  e.screenPosition = pixel;
  e.worldPoint = worldPoint;
  Deliver(object, true, e);
}

// Gives the receiver chosen at the press, which may be an ancestor of the object hit; null without
// a press or once that object is gone.
SceneObject* UISystem::PressedUiObject(int pointerId) const {
  auto it = mPointers.find(pointerId);
  return it == mPointers.end() ? nullptr : it->second.ui.Get();
}

SceneObject* UISystem::PressedWorldObject(int pointerId) const {
  auto it = mPointers.find(pointerId);
  return it == mPointers.end() ? nullptr : it->second.world.Get();
}

void UISystem::PointerMove(int pointerId, Vec2 pixel) {
  auto it = mPointers.find(pointerId);
  if (it == mPointers.end()) return;
  PointerState& s = it->second;
  const Vec2 delta = pixel - s.lastPixel;
  s.lastPixel = pixel;
  // A held joystick takes the whole move, so a stick inside a scroll view does not scroll it.
  if (Joystick* j = s.joystick.Get()) {
    j->PointerDrag(pointerId, pixel);
    return;
  }
  if (ScrollRect* sr = s.scroll.Get()) {
    // Measured from the press point, so slow drags add up. With a threshold of 10 and two moves of
    // 6 pixels in one direction, the first does nothing and the second, at 12, scrolls by all 12;
    // later moves scroll by their own delta.
    if (!s.dragging && glm::length(pixel - s.pressPixel) > sr->dragThreshold) {
      s.dragging = true;
      if (SceneObject* ui = s.ui.Get())
        if (Button* b = ui->GetComponent<Button>()) b->CancelClick();
      sr->Drag(pixel - s.pressPixel);  // the part of the move before the threshold counts too
    } else if (s.dragging && sr->IsActiveAndEnabled()) {
      sr->Drag(delta);
    }
  }
}

void UISystem::PointerUp(int pointerId, Vec2 pixel) {
  auto it = mPointers.find(pointerId);
  if (it == mPointers.end()) return;
  // The state is copied and erased before any handler runs, so a handler that releases or presses
  // this pointer again works on a settled map, and this release is not delivered twice.
  const PointerState s = it->second;
  mPointers.erase(it);
  PointerEvent e;
  e.pointerId = pointerId;
  e.screenPosition = pixel;
  if (Joystick* j = s.joystick.Get()) j->PointerUp(pointerId);
  if (SceneObject* ui = s.ui.Get()) Deliver(*ui, false, e);
  if (SceneObject* w = s.world.Get()) Deliver(*w, false, e);
}

// ---- Keys and buttons ----

Button* UISystem::FindButton(const std::string& name) {
  if (name == kDefaultButton || name == kCancelButton) {
    // The topmost shown button of that role: a panel's button wins over the screen below it.
    const bool wantDefault = name == kDefaultButton;
    CollectElements();
    for (auto it = mElements.rbegin(); it != mElements.rend(); ++it) {
      Button* b = Enabled<Button>(*it->object);
      if (b && b->interactable && (wantDefault ? b->defaultButton : b->cancelButton)) return b;
    }
    return nullptr;
  }
  // The first object of that name in the hierarchy whose (first) button takes presses. Held keys ask
  // every frame, so this looks through the buttons rather than every object.
  Button* best = nullptr;
  // The earliest match in the hierarchy is kept while looking, so the result does not depend on
  // the order in which the index visits buttons.
  mWorld.ForEachComponentOfType<Button>([&](Button& b) {
    const SceneObject& o = b.Object();
    if (o.Name() != name || !o.ActiveInHierarchy() || o.IsDestroyPending() || o.GetComponent<Button>() != &b) return;
    if (!b.IsActiveAndEnabled() || !b.interactable) return;
    if (!best || mWorld.PrecedesInHierarchy(o, best->Object())) best = &b;
  });
  return best;
}

namespace {
// A binding whose button is not found is passed over, so one key can serve buttons of different
// screens. The first binding without a button ends the search and leaves `*button` untouched, so
// callers set it to null beforehand.
template <class Bindings>
const KeyBinding* Resolve(const Bindings& bindings, const std::function<Button*(const std::string&)>& find,
                          Button** button) {
  for (const KeyBinding* b : bindings) {
    if (!b->button.empty()) {
      if (Button* found = find(b->button)) {
        *button = found;
        return b;
      }
      continue;
    }
    return b;  // a stick axis or an action Input handles itself
  }
  return nullptr;
}
constexpr int kPadCodeBase = 100000;  // pad buttons share the held-button map with scancodes
}  // namespace

void UISystem::KeyDown(int scancode) {
  // Ignores repeats while the key holds a button. A key that found no button is not remembered, so
  // another down event for it searches again.
  if (mKeyPresses.count(scancode)) return;
  Button* button = nullptr;
  Resolve(BindingsForKey(SDL_Scancode(scancode)), [this](const std::string& n) { return FindButton(n); }, &button);
  if (button) {
    // Stored before Press, whose listeners may change the UI. The release then goes to this same
    // button even if the key would by now resolve to another.
    mKeyPresses[scancode] = Ref<Button>(button);
    button->Press();
  }
}

void UISystem::KeyUp(int scancode) {
  auto it = mKeyPresses.find(scancode);
  if (it == mKeyPresses.end()) return;
  Button* button = it->second.Get();
  mKeyPresses.erase(it);
  // Keys have no position that could leave the button, so their release is passed as a click.
  if (button) button->Release(true);
}

void UISystem::PadButton(int padButton, bool down) {
  // Pad button 3 is held as 100003, which lets KeyUp release it like a key.
  const int code = kPadCodeBase + padButton;
  if (!down) {
    KeyUp(code);
    return;
  }
  if (mKeyPresses.count(code)) return;
  Button* button = nullptr;
  Resolve(BindingsForPad(SDL_GameControllerButton(padButton)), [this](const std::string& n) { return FindButton(n); },
          &button);
  if (button) {
    mKeyPresses[code] = Ref<Button>(button);
    button->Press();
  }
}

// ---- Joysticks ----

Joystick* UISystem::FindJoystick(JoystickRole role) {
  for (Joystick* j : ActiveJoysticks())
    if (j->EffectiveRole() == role) return j;
  return nullptr;
}

void UISystem::LookDrag(Vec2 delta) {
  Joystick* pad = FindJoystick(JoystickRole::Look);
  if (!pad) return;
  if (pad->HeldBy() != kLookPointer) {
    if (pad->IsHeld()) return;  // a finger has it
    mLookPixel = pad->CenterPixels();
    pad->PointerDown(kLookPointer, mLookPixel);
  }
  // Deltas add up in a virtual finger position: from a centre of (300, 200), two deltas of (5, 0)
  // drag to 305 and then 310. The stick thus stays deflected between deltas until LookRelease.
  mLookPixel += delta;
  pad->PointerDrag(kLookPointer, mLookPixel);
}

void UISystem::LookRelease() {
  // Asks each active joystick, since the one being held need not be the one FindJoystick would
  // return now.
  for (Joystick* j : ActiveJoysticks())
    if (j->HeldBy() == kLookPointer) j->PointerUp(kLookPointer);
}

void UISystem::MouseLook(Vec2 distance) {
  // Adds distance without pressing the pad, so a finger can still take it; several calls in one
  // frame add up.
  if (Joystick* pad = FindJoystick(JoystickRole::Look)) pad->AddLookDistance(distance);
}

void UISystem::UpdateHover() {
  // The button under the resting mouse shows its highlighted tint; checked every frame, as the UI
  // under a still mouse changes too.
  Button* now = nullptr;
  if (const std::optional<Vec2> pixel = Input::Instance().MouseHover()) {
    // Receiver may return an object without a button, which counts as no hover, as does the lack
    // of a mouse position.
    if (SceneObject* hit = RaycastUi(*pixel)) now = Enabled<Button>(*Receiver(hit));
  }
  Button* before = mHovered.Get();
  if (before == now) return;
  if (before) before->SetHovered(false);
  if (now) now->SetHovered(true);
  mHovered = Ref<Button>(now);
}

void UISystem::ApplyHeldInput() {
  Input& input = Input::Instance();
  Vec2 move(0.0f);
  for (int key : input.HeldKeys()) {
    if (mKeyPresses.count(key)) continue;
    for (const KeyBinding* b : BindingsForKey(SDL_Scancode(key))) {
      // A key whose button can be found gives no movement, even if that button appeared only while
      // the key was already down.
      if (!b->button.empty() && FindButton(b->button)) break;
      if (b->moveAxis != Vec2(0.0f)) {
        move += b->moveAxis;
        break;
      }
    }
  }
  move += input.MoveStick();
  // Replaces the keys and the pad stick together instead of adding to them.
  if (mMoveOverride) move = *mMoveOverride;
  // Caps the sum without stretching small inputs: right and up together, (1, 1), become about
  // (0.71, 0.71), while a half-tilted stick stays at half.
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  // Set every frame, zero included, so the stick returns to rest when the keys are let go.
  for (Joystick* j : ActiveJoysticks())
    if (j->EffectiveRole() == JoystickRole::Move) j->SetExternalDirection(move);

  // The right stick turns at a rate: its deflection times a speed, as a look distance per frame.
  const Vec2 look = input.LookStick();
  // Multiplying by the frame time makes the turn independent of the frame rate: at a speed of
  // 1000, half deflection over 0.02 s adds 10.
  if (look != Vec2(0.0f)) MouseLook(look * input.settings.gamepadLookSpeed * Time::unscaledDeltaTime);
}

// ---- Frame ----

void UISystem::OnInput(World&) {
  Input& input = Input::Instance();
  input.AttachToWindow();
  // Must come before the events, or the drags and moved state they produce would be wiped.
  for (Joystick* j : ActiveJoysticks()) j->BeginFrame();
  for (const InputEvent& e : input.TakeEvents()) {
    switch (e.type) {
      case InputEvent::Type::PointerDown: PointerDown(e.pointerId, e.position); break;
      case InputEvent::Type::PointerMove: PointerMove(e.pointerId, e.position); break;
      case InputEvent::Type::PointerUp: PointerUp(e.pointerId, e.position); break;
      case InputEvent::Type::Key:
        if (e.down) KeyDown(e.code);
        else KeyUp(e.code);
        break;
      case InputEvent::Type::PadButton: PadButton(e.code, e.down); break;
      // The names cross over here: a LookDrag event adds look distance through MouseLook, while
      // PadDrag is the one that goes to the method LookDrag.
      case InputEvent::Type::LookDrag: MouseLook(e.delta); break;
      case InputEvent::Type::PadDrag: LookDrag(e.delta); break;
      case InputEvent::Type::LookRelease: LookRelease(); break;
    }
  }
  // Runs after the events so that keys which pressed a button this frame are already in
  // mKeyPresses and do not also move the stick.
  ApplyHeldInput();
  UpdateHover();
}

void UISystem::UpdateLayout() {
  // Only shown layout groups and scroll rects arrange anything; while every one is disabled or
  // hidden (the usual HUD) the walk over the canvases would find nothing to do.
  RefreshRegistry();
  bool any = false;
  for (const Ref<Component>& r : mArrangers) {
    const Component* c = r.Get();
    if (c && c->Enabled() && c->Object().ActiveInHierarchy() && !c->Object().IsDestroyPending()) {
      any = true;
      break;
    }
  }
  if (!any) return;
  CollectElements();
  // Children before parents, so a list's height includes nested lists.
  for (auto it = mElements.rbegin(); it != mElements.rend(); ++it)
    if (VerticalLayoutGroup* g = Enabled<VerticalLayoutGroup>(*it->object)) g->Apply();
  // Placed after the groups, because how far a view can scroll depends on the content size they
  // set. The pixel rects collected above are outdated from here on, and BuildDrawList collects
  // again.
  for (const Element& e : mElements)
    if (ScrollRect* s = Enabled<ScrollRect>(*e.object)) s->ApplyPosition();
}

void UISystem::BuildDrawList(UiDrawList& list) {
  list.Clear();
  CollectElements();
  for (const Element& el : mElements) {
    SceneObject& o = *el.object;
    if (!o.GetComponent<RectTransform>()) continue;
    const Rect r = el.pixel;
    // An empty clip has to be skipped: passed on to DrawText, a zero size would mean no clip and
    // hidden text would show in full.
    if (el.clipped && (el.clip.Size().x <= 0.0f || el.clip.Size().y <= 0.0f)) continue;
    const Vec4 clip = el.clipped ? Vec4(el.clip.min, el.clip.Size()) : Vec4(0.0f);
    if (const Image* img = Enabled<Image>(o)) {
      Color c = img->color;
      const Button* b = Enabled<Button>(o);
      if (b) c *= b->CurrentTint();
      // Tested after the button's tint, so a fully transparent tint hides the image and its focus
      // ring, though not a Text on the same object.
      if (c.a > 0.0f) {
        const uint32_t id = img->SpriteImage();
        if (b && b->defaultButton && b->interactable) DrawFocusRing(r, el.scale, id, clip, list);
        Rect q = r;
        if (img->preserveAspect && id) {
          const ::cc::Image* pic = ImageRegistry::Instance().Get(id);
          if (pic && pic->width > 0 && pic->height > 0) {
            const float aspect = float(pic->width) / float(pic->height);
            Vec2 size = r.Size();
            // Shrinks the axis that is too long. A square picture (aspect 1) in a 200x100 rect has
            // 2 > 1, so the width becomes 100 and the quad is centred.
            if (size.x / size.y > aspect) size.x = size.y * aspect;
            else size.y = size.x / aspect;
            q.min = r.Center() - size * 0.5f;
            q.max = q.min + size;
          }
        }
        list.AddQuad(q.min, q.max, Vec2(0.0f), Vec2(1.0f), c, id, clip);
      }
    }
    if (const Text* txt = Enabled<Text>(o)) DrawText(*txt, r, el.scale, clip, list);
  }
  // Comes after the last DrawText, since labels not drawn since the previous call are forgotten
  // here.
  EndTextFrame();
}

std::vector<UISystem::DrawnElement> UISystem::DrawnElements() {
  CollectElements();
  std::vector<DrawnElement> out;
  for (const Element& el : mElements) {
    SceneObject& o = *el.object;
    if (!o.GetComponent<RectTransform>()) continue;
    if (el.clipped && (el.clip.Size().x <= 0.0f || el.clip.Size().y <= 0.0f)) continue;
    Rect r = el.pixel;
    // Only the visibility test uses the clipped rect; the element is reported with its whole rect.
    if (el.clipped) r = r.Intersect(el.clip);
    if (r.Size().x <= 0.0f || r.Size().y <= 0.0f) continue;
    const Image* img = Enabled<Image>(o);
    // Judged by the image's own alpha, without the button tint that BuildDrawList applies.
    if (img && img->color.a <= 0.0f) img = nullptr;
    const Text* txt = Enabled<Text>(o);
    if (txt && txt->text.empty()) txt = nullptr;
    if (img || txt) out.push_back({&o, el.pixel, txt, img});
  }
  return out;
}

void UISystem::OnLateUpdate(World& world) {
  // Done even without rendering, because hit tests and DrawnElements read the positions set here.
  UpdateLayout();
  // Only the renderer reads the draw list (later in this frame); a headless run shapes no text.
  if (!world.Rendering()) return;
  BuildDrawList(mDrawList);
  if (auto* render = world.FindSystem<RenderSystem>()) render->SetUiDrawList(&mDrawList);
}

void UISystem::OnSceneLoaded(World&) {
  mRegistryValid = false;
  // Presses are dropped without a release call. A key still held from the old scene finds no entry
  // when it comes up, so it releases nothing in the new one.
  mPointers.clear();
  mKeyPresses.clear();
}

}  // namespace cc::ui
