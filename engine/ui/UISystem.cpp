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
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextDrawing.h"
#include "engine/ui/VerticalLayoutGroup.h"

namespace cc::ui {

namespace {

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

template <class T>
T* Enabled(const SceneObject& o) {
  T* c = o.GetComponent<T>();
  return c && c->Enabled() ? c : nullptr;
}

bool IsInteractive(const SceneObject& o) {
  if (const Image* img = Enabled<Image>(o); img && img->raycastTarget) return true;
  if (const Text* txt = Enabled<Text>(o); txt && txt->raycastTarget) return true;
  return Enabled<Button>(o) || Enabled<Joystick>(o);
}

// The object that takes a press on `hit`: the nearest with a button or joystick, else `hit`.
SceneObject* Receiver(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->Parent()) {
    if (Enabled<Button>(*o) || Enabled<Joystick>(*o)) return o;
    if (Canvas* c = o->GetComponent<Canvas>(); c && c->IsRoot()) break;
  }
  return hit;
}

// The default button's focus ring: its own shape a little larger, drawn beneath it in a slowly
// pulsing light colour, so a rim shows round the button.
void DrawFocusRing(const Rect& r, float scale, uint32_t sprite, const Vec4& clip, UiDrawList& list) {
  const float grow = 9.0f * scale;
  const float pulse = 0.5f + 0.5f * std::sin(float(Time::unscaledTime) * 4.0f);
  list.AddQuad(r.min - Vec2(grow), r.max + Vec2(grow), Vec2(0.0f), Vec2(1.0f), Color(1.0f, 1.0f, 1.0f, 0.7f + 0.3f * pulse),
               sprite, clip);
}

ScrollRect* ScrollParent(SceneObject* hit) {
  for (SceneObject* o = hit; o; o = o->Parent()) {
    if (ScrollRect* s = Enabled<ScrollRect>(*o)) return s;
  }
  return nullptr;
}

}  // namespace

UISystem::UISystem(World& world) : mWorld(world) {}
UISystem::~UISystem() = default;

Vec2 UISystem::ScreenSize() const {
  if (mScreenOverride.x > 0.0f && mScreenOverride.y > 0.0f) return mScreenOverride;
  if (Window* w = Window::Instance(); w && w->Width() > 0 && w->Height() > 0) return w->Size();
  return {1920.0f, 1080.0f};
}

Vec2 UISystem::ScreenSizeOf(const World& world) {
  if (const UISystem* ui = world.FindSystem<UISystem>()) return ui->ScreenSize();
  if (Window* w = Window::Instance(); w && w->Width() > 0 && w->Height() > 0) return w->Size();
  return {1920.0f, 1080.0f};
}

// ---- Elements ----

void UISystem::RefreshRegistry() {
  // One walk over the world per frame (or when objects were added or removed) finds the canvases
  // and joysticks; everything else walks only the canvases' subtrees.
  const std::pair<int64_t, size_t> stamp(Time::frameCount, mWorld.ObjectCount());
  if (stamp == mRegistryStamp) return;
  mRegistryStamp = stamp;
  mCanvases.clear();
  mJoysticks.clear();
  mWorld.ForEachObject([&](SceneObject& o) {
    if (o.IsDestroyPending()) return;
    if (Canvas* c = o.GetComponent<Canvas>()) mCanvases.emplace_back(c);
    for (Joystick* j : o.GetComponents<Joystick>()) mJoysticks.emplace_back(j);
  });
}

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
    if (c->IsRoot() || c->overrideSorting) roots.push_back({&c->Object(), c->EffectiveSortingOrder()});
  }
  std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) { return a.order < b.order; });
  std::function<void(SceneObject&, const Rect&, bool, bool)> visit = [&](SceneObject& o, const Rect& clip, bool clipped,
                                                                        bool isRoot) {
    if (!o.ActiveInHierarchy() || o.IsDestroyPending()) return;
    if (!isRoot) {
      if (Canvas* c = Enabled<Canvas>(o); c && c->overrideSorting) return;  // drawn as its own root
    }
    mElements.push_back({&o, clip, clipped});
    Rect childClip = clip;
    bool childClipped = clipped;
    if (Enabled<ScrollRect>(o)) {
      if (RectTransform* rt = o.GetComponent<RectTransform>()) {
        childClip = clipped ? clip.Intersect(rt->PixelRect()) : rt->PixelRect();
        childClipped = true;
      }
    }
    for (Transform* child : o.GetTransform().Children()) visit(child->Object(), childClip, childClipped, false);
  };
  for (const Root& r : roots) visit(*r.object, Rect{}, false, true);
}

SceneObject* UISystem::RaycastUi(Vec2 pixel) {
  CollectElements();
  for (auto it = mElements.rbegin(); it != mElements.rend(); ++it) {
    if (it->clipped && !it->clip.Contains(pixel)) continue;
    SceneObject& o = *it->object;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt || !IsInteractive(o)) continue;
    if (rt->PixelRect().Contains(pixel)) return &o;
  }
  return nullptr;
}

// ---- Pointers ----

void UISystem::Deliver(SceneObject& target, bool down, const PointerEvent& e) {
  if (!target.ActiveInHierarchy() || target.IsDestroyPending()) return;
  std::vector<Component*> components;
  for (const auto& c : target.Components()) components.push_back(c.get());
  for (Component* c : components) {
    if (!c->IsActiveAndEnabled()) continue;
    if (down) c->OnPointerDown(e);
    else c->OnPointerUp(e);
  }
}

void UISystem::BeginPress(int pointerId, SceneObject* hitUi, Vec2 pixel, bool pickWorld) {
  if (IsPointerDown(pointerId)) PointerUp(pointerId, pixel);
  PointerState& s = mPointers[pointerId];
  s.pressPixel = s.lastPixel = pixel;
  SceneObject* receiver = hitUi ? Receiver(hitUi) : nullptr;
  Joystick* joystick = receiver ? Enabled<Joystick>(*receiver) : nullptr;
  if (receiver) {
    s.ui = Ref<SceneObject>(receiver);
    s.scroll = Ref<ScrollRect>(ScrollParent(hitUi));
    s.joystick = Ref<Joystick>(joystick);
  }
  PointerEvent e;
  e.pointerId = pointerId;
  e.screenPosition = pixel;
  WorldHit hit;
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
    if (SceneObject* w = mPointers.count(pointerId) ? mPointers[pointerId].world.Get() : nullptr) {
      PointerEvent we = e;
      we.worldPoint = hit.point;
      Deliver(*w, true, we);
    }
  }
}

void UISystem::PointerDown(int pointerId, Vec2 pixel) { BeginPress(pointerId, RaycastUi(pixel), pixel, true); }

void UISystem::PressObject(int pointerId, SceneObject& object, Vec2 pixel) { BeginPress(pointerId, &object, pixel, false); }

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
  if (Joystick* j = s.joystick.Get()) {
    j->PointerDrag(pointerId, pixel);
    return;
  }
  if (ScrollRect* sr = s.scroll.Get()) {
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
  for (SceneObject* o : mWorld.FindAllByName(name, false)) {
    if (o->IsDestroyPending()) continue;
    Button* b = o->GetComponent<Button>();
    if (b && b->IsActiveAndEnabled() && b->interactable) return b;
  }
  return nullptr;
}

namespace {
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
  if (mKeyPresses.count(scancode)) return;
  Button* button = nullptr;
  Resolve(BindingsForKey(SDL_Scancode(scancode)), [this](const std::string& n) { return FindButton(n); }, &button);
  if (button) {
    mKeyPresses[scancode] = Ref<Button>(button);
    button->Press();
  }
}

void UISystem::KeyUp(int scancode) {
  auto it = mKeyPresses.find(scancode);
  if (it == mKeyPresses.end()) return;
  Button* button = it->second.Get();
  mKeyPresses.erase(it);
  if (button) button->Release(true);
}

void UISystem::PadButton(int padButton, bool down) {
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
  mLookPixel += delta;
  pad->PointerDrag(kLookPointer, mLookPixel);
}

void UISystem::LookRelease() {
  for (Joystick* j : ActiveJoysticks())
    if (j->HeldBy() == kLookPointer) j->PointerUp(kLookPointer);
}

void UISystem::MouseLook(Vec2 distance) {
  if (Joystick* pad = FindJoystick(JoystickRole::Look)) pad->AddLookDistance(distance);
}

void UISystem::UpdateHover() {
  // The button under the resting mouse shows its highlighted tint; checked every frame, as the UI
  // under a still mouse changes too.
  Button* now = nullptr;
  if (const std::optional<Vec2> pixel = Input::Instance().MouseHover()) {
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
      if (!b->button.empty() && FindButton(b->button)) break;
      if (b->moveAxis != Vec2(0.0f)) {
        move += b->moveAxis;
        break;
      }
    }
  }
  move += input.MoveStick();
  if (mMoveOverride) move = *mMoveOverride;
  if (glm::length(move) > 1.0f) move = glm::normalize(move);
  for (Joystick* j : ActiveJoysticks())
    if (j->EffectiveRole() == JoystickRole::Move) j->SetExternalDirection(move);

  // The right stick turns at a rate: its deflection times a speed, as a look distance per frame.
  const Vec2 look = input.LookStick();
  if (look != Vec2(0.0f)) MouseLook(look * input.settings.gamepadLookSpeed * Time::unscaledDeltaTime);
}

// ---- Frame ----

void UISystem::OnInput(World&) {
  Input& input = Input::Instance();
  input.AttachToWindow();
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
      case InputEvent::Type::LookDrag: MouseLook(e.delta); break;
      case InputEvent::Type::PadDrag: LookDrag(e.delta); break;
      case InputEvent::Type::LookRelease: LookRelease(); break;
    }
  }
  ApplyHeldInput();
  UpdateHover();
}

void UISystem::UpdateLayout() {
  CollectElements();
  // Children before parents, so a list's height includes nested lists.
  for (auto it = mElements.rbegin(); it != mElements.rend(); ++it)
    if (VerticalLayoutGroup* g = Enabled<VerticalLayoutGroup>(*it->object)) g->Apply();
  for (const Element& e : mElements)
    if (ScrollRect* s = Enabled<ScrollRect>(*e.object)) s->ApplyPosition();
}

void UISystem::BuildDrawList(UiDrawList& list) {
  list.Clear();
  CollectElements();
  for (const Element& el : mElements) {
    SceneObject& o = *el.object;
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) continue;
    const Rect r = rt->PixelRect();
    if (el.clipped && (el.clip.Size().x <= 0.0f || el.clip.Size().y <= 0.0f)) continue;
    const Vec4 clip = el.clipped ? Vec4(el.clip.min, el.clip.Size()) : Vec4(0.0f);
    if (const Image* img = Enabled<Image>(o)) {
      Color c = img->color;
      const Button* b = Enabled<Button>(o);
      if (b) c *= b->CurrentTint();
      if (c.a > 0.0f) {
        const uint32_t id = img->SpriteImage();
        if (b && b->defaultButton && b->interactable) DrawFocusRing(r, rt->ScaleFactor(), id, clip, list);
        Rect q = r;
        if (img->preserveAspect && id) {
          const ::cc::Image* pic = ImageRegistry::Instance().Get(id);
          if (pic && pic->width > 0 && pic->height > 0) {
            const float aspect = float(pic->width) / float(pic->height);
            Vec2 size = r.Size();
            if (size.x / size.y > aspect) size.x = size.y * aspect;
            else size.y = size.x / aspect;
            q.min = r.Center() - size * 0.5f;
            q.max = q.min + size;
          }
        }
        list.AddQuad(q.min, q.max, Vec2(0.0f), Vec2(1.0f), c, id, clip);
      }
    }
    if (const Text* txt = Enabled<Text>(o)) DrawText(*txt, r, rt->ScaleFactor(), clip, list);
  }
  EndTextFrame();
}

void UISystem::OnLateUpdate(World&) {
  UpdateLayout();
  BuildDrawList(CurrentUiDrawList());
}

void UISystem::OnSceneLoaded(World&) {
  mRegistryStamp = {-1, 0};
  mPointers.clear();
  mKeyPresses.clear();
}

}  // namespace cc::ui
