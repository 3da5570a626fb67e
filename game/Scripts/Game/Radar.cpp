/*
 * Draws the radar disc pixel by pixel on the CPU into an image that the HUD shows by name. Update
 * hides the disc without a living player and otherwise calls Redraw at a fixed interval. Redraw
 * takes position and heading from the view, turns each pixel back into a world point to colour the
 * ground, then projects the markers the other way with ToDisc. Both directions must use the same
 * centre, yaw and kRange, or the markers would no longer match the streets.
 */
#include "Scripts/Game/Radar.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Image.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/AppServices.h"
#include "engine/render/Camera.h"
#include "Scripts/Catalogue.h"
#include "Scripts/Game/ArrowToTask.h"
#include "Scripts/Game/CityGenerator.h"
#include "Scripts/Game/DangerSign.h"
#include "Scripts/Bots/People.h"
#include "Scripts/ObjectsGL.h"

using namespace cc;

CC_REGISTER_COMPONENT(Radar, cc::Component) {
  t.Field("_Radar", &Radar::_Radar);
  t.Field("_Map", &Radar::_Map);
  // Without a marker this reads (0, 0), the same as a goal right at the centre; _HasGoalMarker
  // tells the two apart. The empty setters make both properties read-only.
  t.Property<Vec2>("_GoalMarker", [](const Radar& r) { return r.GoalMarker().value_or(Vec2(0.0f)); }, [](Radar&, const Vec2&) {});
  t.Property<bool>("_HasGoalMarker", [](const Radar& r) { return r.GoalMarker().has_value(); }, [](Radar&, const bool&) {});
}

namespace {

constexpr const char* kImageName = "Hud/Radar";

struct Rgba {
  uint8_t r, g, b, a;
};

const Rgba kGround{38, 46, 40, 215};
const Rgba kRoad{120, 124, 134, 240};
const Rgba kBlock{64, 70, 66, 230};
const Rgba kRim{235, 235, 235, 255};
const Rgba kPlayer{255, 255, 255, 255};
const Rgba kGoal{255, 214, 40, 255};
const Rgba kShop{90, 220, 120, 255};
const Rgba kThreat{240, 40, 30, 255};
const Rgba kOutline{10, 10, 12, 255};

class Canvas {
 public:
  explicit Canvas(Image& img) : mImg(img) {}
  // Blends c over the pixel by its alpha times the coverage, and skips pixels outside the image so
  // that shapes may overlap the border. Alpha takes the larger value, so a faint edge drawn over
  // an opaque pixel leaves it opaque.
  void Put(int x, int y, Rgba c, float cover = 1.0f) {
    if (x < 0 || y < 0 || x >= mImg.width || y >= mImg.height || cover <= 0.0f) return;
    uint8_t* p = &mImg.pixels[(size_t(y) * size_t(mImg.width) + size_t(x)) * 4];
    const float k = std::clamp(cover, 0.0f, 1.0f) * float(c.a) / 255.0f;
    p[0] = uint8_t(float(p[0]) + (float(c.r) - float(p[0])) * k);
    p[1] = uint8_t(float(p[1]) + (float(c.g) - float(p[1])) * k);
    p[2] = uint8_t(float(p[2]) + (float(c.b) - float(p[2])) * k);
    p[3] = uint8_t(std::max(float(p[3]), 255.0f * k));
  }
  // A filled disc at pixel centre (cx, cy) (y down), anti-aliased.
  void Disc(float cx, float cy, float r, Rgba c) {
    for (int y = int(cy - r - 1); y <= int(cy + r + 1); ++y)
      for (int x = int(cx - r - 1); x <= int(cx + r + 1); ++x)
        Put(x, y, c, r + 0.5f - std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy));
  }
  // A filled triangle (y down), with coverage from the distance to its edges.
  void Triangle(Vec2 a, Vec2 b, Vec2 c, Rgba col) {
    const int x0 = int(std::floor(std::min({a.x, b.x, c.x}))) - 1, x1 = int(std::ceil(std::max({a.x, b.x, c.x}))) + 1;
    const int y0 = int(std::floor(std::min({a.y, b.y, c.y}))) - 1, y1 = int(std::ceil(std::max({a.y, b.y, c.y}))) + 1;
    // Signed distance in pixels from r to the line through p and q; the sign tells the side. The
    // lower bound on the length guards against two equal corners.
    auto edge = [](Vec2 p, Vec2 q, Vec2 r) {
      const Vec2 e = q - p;
      return ((r.x - p.x) * e.y - (r.y - p.y) * e.x) / std::max(glm::length(e), 1e-4f);
    };
    // Makes the inside positive for either winding, so callers may give the corners in any order.
    const float sign = edge(a, b, c) > 0.0f ? 1.0f : -1.0f;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const Vec2 p(float(x) + 0.5f, float(y) + 0.5f);
        const float d = std::min({sign * edge(a, b, p), sign * edge(b, c, p), sign * edge(c, a, p)});
        Put(x, y, col, d + 0.5f);
      }
  }

 private:
  Image& mImg;
};

// Layout rectangles hold the minimum x and z in (x, y) and the maximum x and z in (z, w).
bool InRect(const Vec4& r, float x, float z) { return x >= r.x && x <= r.z && z >= r.y && z <= r.w; }

// The yaw of the view the radar turns with: the rendering camera's heading.
float ViewYaw() {
  if (const Camera* view = Camera::Main()) {
    const Vec3 f = view->GetTransform().Forward();
    // A camera looking straight up or down has no heading on the ground, so the player's is used
    // instead.
    if (std::abs(f.x) + std::abs(f.z) > 1e-5f) return std::atan2(f.x, f.z) * kRad2Deg;
  }
  if (SceneObject* player = ObjectsGL::_Player.Get()) {
    const Vec3 f = player->GetTransform().Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
  }
  return 0.0f;
}

Vec3 ViewCentre() {
  if (const Camera* view = Camera::Main()) return view->GetTransform().Position();
  if (SceneObject* player = ObjectsGL::_Player.Get()) return player->GetTransform().Position();
  return Vec3(0.0f);
}

}  // namespace

// Height is ignored, as both axes lie flat. At yaw 0 ahead is +z and right is +x; at yaw 90 ahead
// is +x and right is -z. With kRange 60, a point 30 m ahead gives (0, 0.5), and one 120 m ahead
// gives (0, 2), or (0, 1) when clamped.
Vec2 Radar::ToDisc(const Vec3& centre, float yawDegrees, const Vec3& point, bool clamp) {
  const float yaw = yawDegrees * kDeg2Rad;
  const Vec3 forward(std::sin(yaw), 0.0f, std::cos(yaw));
  const Vec3 right(std::cos(yaw), 0.0f, -std::sin(yaw));
  const Vec3 d = point - centre;
  Vec2 p(glm::dot(d, right) / kRange, glm::dot(d, forward) / kRange);
  const float length = glm::length(p);
  if (clamp && length > 1.0f) p /= length;
  return p;
}

std::optional<Vec3> Radar::GoalPoint() {
  SceneObject* arrow = ObjectsGL::_ArrowToTask.Get();
  // An arrow already waiting for destruction counts as none, so its old goal is not shown.
  const ArrowToTask* a = arrow && !arrow->IsDestroyPending() ? arrow->GetComponent<ArrowToTask>() : nullptr;
  if (!a) return std::nullopt;
  return a->_Point;
}

void Radar::Update() {
  const bool shown = ObjectsGL::_Player.Get() && ObjectsGL::_Lifes > 0;
  if (SceneObject* o = _Radar.Get(); o && o->ActiveSelf() != shown) {
    o->SetActive(shown);
    // Fills the timer, so that a disc that has just appeared is redrawn in this same frame instead
    // of showing an old picture.
    mSinceDraw = kRedrawTime;
  }
  if (!shown) return;
  // Unscaled time keeps the redraw rate independent of the game's time scale.
  mSinceDraw += Time::unscaledDeltaTime;
  if (mSinceDraw < kRedrawTime) return;
  mSinceDraw = 0.0f;
  Redraw();
}

void Radar::Redraw() {
  ImageRegistry& reg = ImageRegistry::Instance();
  // Looking the image up by name first lets another Radar reuse the registered one. An mImage of 0
  // means not looked up yet.
  if (!mImage) mImage = reg.FindByName(kImageName);
  if (!mImage) {
    Image blank;
    blank.name = kImageName;
    blank.width = blank.height = kPixels;
    blank.format = PixelFormat::RGBA8;
    blank.pixels.assign(size_t(kPixels) * kPixels * 4, 0);
    mImage = reg.Add(std::move(blank));
  }
  Image* img = reg.Get(mImage);
  if (!img) return;
  if (ui::Image* map = _Map.Get(); map && map->sprite != kImageName) map->SetSprite(kImageName);
  if (!mCity) {
    auto cities = GetWorld().FindObjectsOfType<CityGenerator>();
    if (!cities.empty()) mCity = cities.front();
  }

  const Vec3 centre = ViewCentre();
  const float yaw = ViewYaw();
  const float yawRad = yaw * kDeg2Rad;
  const Vec3 forward(std::sin(yawRad), 0.0f, std::cos(yawRad));
  const Vec3 right(std::cos(yawRad), 0.0f, -std::sin(yawRad));

  // The layout near the view, in world metres.
  std::vector<Vec4> roads, plots;
  if (const CityGenerator* city = mCity.Get()) {
    const Vec3 o = city->GetTransform().Position();
    // Keeps only rectangles that reach within 90 m of the centre. The ground loop tests each one
    // kept for every pixel inside the disc, so this cut decides the cost of a redraw.
    const float reach = kRange * 1.5f;
    auto near = [&](const Vec4& r) {
      // The rectangles are relative to the city object, so its position is added both for this
      // test and when they are stored.
      return r.z + o.x >= centre.x - reach && r.x + o.x <= centre.x + reach && r.w + o.z >= centre.z - reach &&
             r.y + o.z <= centre.z + reach;
    };
    for (const Vec4& r : city->RoadRects())
      if (near(r)) roads.push_back(r + Vec4(o.x, o.z, o.x, o.z));
    for (const Vec4& r : city->PlotRects())
      if (near(r)) plots.push_back(r + Vec4(o.x, o.z, o.x, o.z));
  }

  const int n = kPixels;
  const float half = float(n) * 0.5f;
  const float radius = half - 3.0f;  // the rim ring lies outside
  // Without a window nothing is seen: the markers are placed, the pixels left alone.
  const bool paint = !AppServices::Headless();
  if (paint) std::fill(img->pixels.begin(), img->pixels.end(), uint8_t(0));
  Canvas canvas(*img);
  for (int y = 0; y < n && paint; ++y) {
    for (int x = 0; x < n; ++x) {
      // Disc coordinates of the pixel centre, with v flipped because rows run downwards while
      // ahead is up. With half = 96 and radius = 93, the point 93 pixels right of the centre has u
      // = 1, which is kRange metres away.
      const float u = (float(x) + 0.5f - half) / radius, v = (half - float(y) - 0.5f) / radius;
      const float r = std::hypot(u, v) * radius;
      const float inside = radius + 0.5f - r;
      if (inside <= 0.0f) continue;
      const Vec3 w = centre + (right * u + forward * v) * kRange;
      Rgba c = kGround;
      for (const Vec4& p : plots)
        if (InRect(p, w.x, w.z)) c = kBlock;
      // Tested after the plots, so a road wins where the two overlap.
      for (const Vec4& p : roads)
        if (InRect(p, w.x, w.z)) c = kRoad;
      canvas.Put(x, y, c, inside);
    }
  }
  // Rim ring.
  for (int y = 0; y < n && paint; ++y)
    for (int x = 0; x < n; ++x) {
      const float r = std::hypot(float(x) + 0.5f - half, float(y) + 0.5f - half);
      // The ring is centred one pixel outside the disc, at 94: full within half a pixel of that
      // line and gone at 1.5.
      canvas.Put(x, y, kRim, 1.5f - std::abs(r - (radius + 1.0f)));
    }

  auto toPixel = [&](Vec2 disc) { return Vec2(half + disc.x * radius, half - disc.y * radius); };
  auto marker = [&](const Vec3& world, bool clamp, float size, Rgba c) {
    const Vec2 d = ToDisc(centre, yaw, world, clamp);
    if (glm::length(d) > 1.0f) return std::optional<Vec2>();
    // Markers on the rim sit just inside it.
    const Vec2 at = toPixel(glm::length(d) > 0.93f ? d * (0.93f / glm::length(d)) : d);
    if (paint) {
      canvas.Disc(at.x, at.y, size + 1.5f, kOutline);
      canvas.Disc(at.x, at.y, size, c);
    }
    // Returns the position before the 0.93 pull-in, so GoalMarker reports the projected place and
    // not the drawn one.
    return std::optional<Vec2>(d);
  };

  // The shop's door.
  for (SceneObject* door : GetWorld().FindAllByName(std::string(Catalogue::Objects::ShopEntrance), false)) marker(door->GetTransform().Position(), true, 8.0f, kShop);
  // Armed people who have the player as target.
  for (People* p : DangerSign::Threats(GetWorld())) marker(p->GetTransform().Position(), false, 7.0f, kThreat);
  // The goal, on the rim when beyond range.
  mGoalMarker.reset();
  // Drawn after the shop and the threats so that it covers them, and placed even when nothing is
  // painted.
  if (const std::optional<Vec3> goal = GoalPoint()) mGoalMarker = marker(*goal, true, 9.0f, kGoal);
  // The player: an arrow pointing ahead (up).
  const Vec2 c(half, half);
  // Nothing was written to the pixels in this case, so the image version stays as it is.
  if (!paint) return;
  // Negative y points up in the image. The larger dark triangle goes first and leaves an outline
  // around the white one.
  canvas.Triangle(c + Vec2(0.0f, -17.0f), c + Vec2(12.5f, 12.0f), c + Vec2(-12.5f, 12.0f), kOutline);
  canvas.Triangle(c + Vec2(0.0f, -13.0f), c + Vec2(9.0f, 9.0f), c + Vec2(-9.0f, 9.0f), kPlayer);
  ++img->version;
}
