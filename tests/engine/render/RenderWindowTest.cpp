// One real frame under a window (Xvfb with software GL in the suite): a small street scene is
// rendered, saved as a PNG and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/DriverCommands.h"
#include "engine/core/Reflection.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/WorldLabel.h"
#include "support/TestWorld.h"

// SDL's video start-up opens D-Bus, whose library keeps a buffer for the life of the process
// even after SDL_Quit; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
// The software GL driver behind Xvfb keeps a few small blocks that no call of ours frees (its
// frames are not symbolised, so they cannot be suppressed by name): allocations made while the
// window tests run are left out of the leak check. Every other test keeps it.
#define CC_LEAK_CHECK_OFF() __lsan_disable()
#define CC_LEAK_CHECK_ON() __lsan_enable()
#else
#define CC_LEAK_CHECK_OFF() ((void)0)
#define CC_LEAK_CHECK_ON() ((void)0)
#endif

namespace cc::test {
namespace {

// A driver context over a bare world: frames are world frames.
class FakeDriver : public DriverContext {
 public:
  FakeDriver(World& w, bool window) : mWorld(w), mWindow(window) {}
  World& GetWorld() override { return mWorld; }
  void RunFrames(int frames) override {
    for (int i = 0; i < frames; ++i) mWorld.Frame(1.0f / 60.0f);
  }
  float FrameSeconds() const override { return 1.0f / 60.0f; }
  bool HasWindow() const override { return mWindow; }

 private:
  World& mWorld;
  bool mWindow;
};

nlohmann::json Screenshot(DriverContext& ctx, const std::string& path) {
  const DriverHandler* h = FindDriverCommand("screenshot");
  if (!h) return DriverError("no screenshot command");
  return (*h)(ctx, DriverArgs{{path}, " " + path});
}

TEST(ScreenshotCommand, screenshot_without_window_should_answer_an_error) {
  World world;
  FakeDriver ctx(world, false);
  const nlohmann::json answer = Screenshot(ctx, "never.png");
  EXPECT_EQ(answer.value("ok", true), false);
  EXPECT_EQ(answer.value("error", ""), "screenshot needs a window");
  EXPECT_FALSE(std::filesystem::exists("never.png"));
}

struct Rgb {
  int r, g, b;
  int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

class RenderWindow : public ::testing::Test, public WorldFixture {
 protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY")) return;
    CC_LEAK_CHECK_OFF();
    sLeakCheckOff = true;
    sWindow = new Window();
    if (!sWindow->Open({})) {
      delete sWindow;
      sWindow = nullptr;
    }
  }
  static void TearDownTestSuite() {
    delete sWindow;
    sWindow = nullptr;
    if (sLeakCheckOff) CC_LEAK_CHECK_ON();
    sLeakCheckOff = false;
  }
  static inline bool sLeakCheckOff = false;
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: window tests need X (the suite runs them under Xvfb)";
    ASSERT_NE(sWindow, nullptr) << "a window could not be opened on DISPLAY";
    dir = std::filesystem::temp_directory_path() / ("cc-render-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    world.SetRendering(true);
  }
  void TearDown() override {
    if (auto* render = world.FindSystem<RenderSystem>()) render->SetUiDrawList(nullptr);
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  MeshRenderer* Shape(const char* name, Primitive p, Vec3 position, Vec3 size, Color color) {
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetPosition(position);
    auto* r = o.AddComponent<MeshRenderer>();
    r->primitive = p;
    r->size = size;
    r->color = color;
    return r;
  }

  // Ground, three boxes, a sun and a camera looking down the street.
  void BuildStreet() {
    Shape("Ground", Primitive::Plane, {0, 0, 0}, {600, 1, 600}, kGround);
    tower = Shape("Tower", Primitive::Box, {0, 4, 6}, {3, 8, 3}, kRed);
    Shape("Kiosk", Primitive::Box, {-6, 1, 4}, {2, 2, 2}, {0.25f, 0.45f, 0.85f, 1});
    Shape("Crate", Primitive::Box, {5, 0.75f, 2}, {1.5f, 1.5f, 1.5f}, {0.95f, 0.8f, 0.2f, 1});
    Shape("Post", Primitive::Cylinder, {3, 1.5f, -2}, {0.3f, 3, 0.3f}, {0.3f, 0.3f, 0.32f, 1});
    Shape("Person", Primitive::Capsule, {-2, 0.9f, -1}, {0.5f, 1.8f, 0.5f}, {0.2f, 0.6f, 0.3f, 1});
    Shape("Ball", Primitive::Sphere, {-4, 0.5f, -3}, {1, 1, 1}, {0.9f, 0.9f, 0.9f, 1});
    Shape("Cone", Primitive::Cone, {1, 0.5f, -4}, {0.6f, 1, 0.6f}, {1.0f, 0.45f, 0.1f, 1});
    SceneObject& sun = world.CreateObject("Sun");
    sun.GetTransform().SetEulerAngles({35, 70, 0});  // afternoon sun from the left, a little behind the camera
    sunLight = sun.AddComponent<Light>();
    SceneObject& cam = world.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 5, -14});
    cam.GetTransform().LookAt({0, 1.5f, 4});
    camera = cam.AddComponent<Camera>();
  }

  RgbaImage Render(const std::string& name) {
    const std::string path = (dir / name).string();
    FakeDriver ctx(world, true);
    const nlohmann::json answer = Screenshot(ctx, path);
    EXPECT_EQ(answer.value("ok", true), true) << answer.dump();
    EXPECT_EQ(answer.value("path", ""), path);
    RgbaImage image;
    EXPECT_TRUE(ReadPng(path, image));
    // CC_KEEP_SCREENSHOTS=DIR keeps the pictures for a look.
    if (const char* keep = std::getenv("CC_KEEP_SCREENSHOTS"))
      std::filesystem::copy_file(path, std::filesystem::path(keep) / name, std::filesystem::copy_options::overwrite_existing);
    return image;
  }

  static Rgb At(const RgbaImage& img, Vec3 screen) {
    const int x = std::clamp(int(screen.x), 0, img.width - 1);
    const int y = std::clamp(img.height - 1 - int(screen.y), 0, img.height - 1);
    const uint8_t* p = &img.pixels[(size_t(y) * size_t(img.width) + size_t(x)) * 4];
    return {p[0], p[1], p[2]};
  }

  static constexpr Color kGround{0.55f, 0.55f, 0.53f, 1};
  static constexpr Color kRed{0.85f, 0.15f, 0.12f, 1};
  static inline Window* sWindow = nullptr;
  std::filesystem::path dir;
  MeshRenderer* tower = nullptr;
  Light* sunLight = nullptr;
  Camera* camera = nullptr;
};

TEST_F(RenderWindow, rendered_street_should_show_sky_shapes_and_shadows) {
  BuildStreet();
  // The full look: without a choice the first frames would be the warm-up's cheapest step.
  world.GetSystem<RenderSystem>().SetQuality({RenderQuality::kHighest, 100}, false);
  const RgbaImage img = Render("street.png");
  const RenderStats& stats = world.GetSystem<RenderSystem>().Stats();
  EXPECT_EQ(stats.meshInstances, 8) << "every shape in view, in one batch per primitive";
  EXPECT_GE(stats.shadowInstances, 7);
  ASSERT_EQ(img.width, sWindow->Width());
  ASSERT_EQ(img.height, sWindow->Height());

  std::set<int> colours;
  for (size_t i = 0; i < img.pixels.size(); i += 4)
    colours.insert((img.pixels[i] >> 3) << 10 | (img.pixels[i + 1] >> 3) << 5 | (img.pixels[i + 2] >> 3));
  EXPECT_GT(colours.size(), 60u) << "a real picture, not a blank or flat frame";

  // The tower's face towards the camera is red.
  const Rgb towerPx = At(img, camera->WorldToScreenPoint({0, 4, 4.4f}));
  EXPECT_GT(towerPx.r, towerPx.g + 50) << towerPx.r << "," << towerPx.g << "," << towerPx.b;
  EXPECT_GT(towerPx.r, towerPx.b + 50);

  // The sky at the top of the frame is bluish.
  const Rgb sky = At(img, {float(img.width) / 2, float(img.height) - 2, 0});
  EXPECT_GT(sky.b, sky.r + 10);

  // Ground in the tower's shadow is darker than open ground at the same distance.
  const Vec3 sunDir = sunLight->Direction();
  ASSERT_GT(sunDir.x, 0.5f) << "the tower's shadow falls to its right, in view";
  const Vec3 towerAxis(0, 2.5f, 6);
  const Vec3 shadowed = towerAxis + sunDir * (-towerAxis.y / sunDir.y);  // the sun ray through the tower meets the ground
  const Vec3 lit(-shadowed.x, 0, shadowed.z);  // the same spot mirrored to the sunny left
  const Vec3 sShadow = camera->WorldToScreenPoint(shadowed), sLit = camera->WorldToScreenPoint(lit);
  ASSERT_GT(sShadow.z, 0.0f);
  ASSERT_GT(sLit.z, 0.0f);
  const Rgb dark = At(img, sShadow), bright = At(img, sLit);
  EXPECT_LT(dark.Luma() * 10, bright.Luma() * 8) << "shadow " << dark.Luma() << " vs lit " << bright.Luma();
}

#if __has_include("engine/text/TextShaper.h")
TEST_F(RenderWindow, world_label_should_draw_its_text_in_the_scene) {
  BuildStreet();
  SceneObject& sign = world.CreateObject("Sign");
  sign.GetTransform().SetPosition({-6, 3.6f, 4});
  auto* label = sign.AddComponent<WorldLabel>();
  label->text = "<b>Hospital</b>";
  label->color = {1.0f, 1.0f, 1.0f, 1.0f};
  label->fontSize = 1.2f;
  label->faceCamera = true;
  const RgbaImage img = Render("label.png");
  EXPECT_GT(world.GetSystem<RenderSystem>().Stats().labelGlyphs, 5);
  // White glyph pixels around the sign's place, against the bluish sky and the buildings.
  const Vec3 at = camera->WorldToScreenPoint(sign.GetTransform().Position());
  int white = 0;
  for (int dy = -25; dy <= 25; ++dy)
    for (int dx = -90; dx <= 90; ++dx) {
      const Rgb p = At(img, at + Vec3(dx, dy, 0));
      if (p.r > 235 && p.g > 235 && p.b > 235) ++white;
    }
  EXPECT_GT(white, 150) << "the label's text is drawn where the sign stands";
}
#endif

TEST_F(RenderWindow, hidden_object_and_ui_overlay_should_follow_their_state) {
  BuildStreet();
  tower->Object().SetActive(false);
  // An opaque green UI square over the bottom-left corner.
  UiDrawList overlay;
  overlay.AddQuad({10, 10}, {110, 110}, {0, 0}, {1, 1}, {0.1f, 0.9f, 0.2f, 1.0f});
  world.GetSystem<RenderSystem>().SetUiDrawList(&overlay);
  const RgbaImage img = Render("hidden.png");
  const Rgb where = At(img, camera->WorldToScreenPoint({0, 4, 4.4f}));
  EXPECT_FALSE(where.r > where.g + 50 && where.r > where.b + 50) << "an inactive object's shape is not drawn";
  const Rgb ui = At(img, {60, 60, 0});
  EXPECT_GT(ui.g, 200);
  EXPECT_LT(ui.r, 60);
}


// Each level and scale takes effect in the frame: shadows, the view distance, the size of the
// world view; the picture is still the street at the window's size.
struct QualityCase {
  int level;
  int scale;
  bool shadows;    // shapes drawn into the shadow map
  bool farTower;   // the tower 250 m down the street is drawn
};

class RenderQualityLevels : public RenderWindow, public ::testing::WithParamInterface<QualityCase> {};

TEST_P(RenderQualityLevels, level_and_scale_should_take_effect_in_the_frame) {
  const QualityCase& c = GetParam();
  BuildStreet();
  Shape("FarTower", Primitive::Box, {0, 20, 250}, {12, 40, 12}, kRed);
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  rs.SetQuality({c.level, c.scale}, false);
  const RgbaImage img = Render("level" + std::to_string(c.level) + "-" + std::to_string(c.scale) + ".png");
  const RenderStats& s = rs.Stats();
  EXPECT_EQ(s.shadowInstances > 0, c.shadows);
  EXPECT_EQ(s.meshInstances, c.farTower ? 9 : 8);
  EXPECT_EQ(s.renderWidth, sWindow->Width() * c.scale / 100);
  EXPECT_EQ(s.renderHeight, sWindow->Height() * c.scale / 100);
  ASSERT_EQ(img.width, sWindow->Width()) << "the smaller view is upscaled to the window";
  const Rgb towerPx = At(img, camera->WorldToScreenPoint({0, 4, 4.4f}));
  EXPECT_GT(towerPx.r, towerPx.g + 50) << "the near tower is red at every level";
  const Rgb sky = At(img, {float(img.width) / 2, float(img.height) - 2, 0});
  EXPECT_GT(sky.b, sky.r + 10) << "and the sky blue";
}

INSTANTIATE_TEST_SUITE_P(Levels, RenderQualityLevels,
                         ::testing::Values(QualityCase{2, 100, true, true}, QualityCase{1, 100, true, true},
                                           QualityCase{0, 100, false, false}, QualityCase{0, 75, false, false},
                                           QualityCase{0, 50, false, false}, QualityCase{2, 50, true, true}),
                         [](const auto& info) {
                           return "level" + std::to_string(info.param.level) + "_at" + std::to_string(info.param.scale);
                         });

// The window has no depth buffer of its own: a full-scale view without samples (a driver that has
// none) is drawn into a target with depth, and looks like the smoothed one but for the edges.
TEST_F(RenderWindow, full_scale_view_without_samples_should_keep_its_depth) {
  BuildStreet();
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  rs.SetQuality({2, 100}, false);
  const RgbaImage smooth = Render("samples.png");
  rs.Settings().multisample = false;
  const RgbaImage plain = Render("no-samples.png");
  EXPECT_EQ(rs.Stats().renderWidth, sWindow->Width());
  ASSERT_EQ(plain.pixels.size(), smooth.pixels.size());
  size_t differ = 0;
  for (size_t i = 0; i + 3 < plain.pixels.size(); i += 4) {
    int most = 0;
    for (size_t k = 0; k < 3; ++k)
      most = std::max(most, std::abs(int(plain.pixels[i + k]) - int(smooth.pixels[i + k])));
    differ += most > 40 ? 1 : 0;
  }
  EXPECT_LT(differ, plain.pixels.size() / 4 / 50) << "pixels unlike the smoothed view (more than at the edges)";
  const Rgb towerPx = At(plain, camera->WorldToScreenPoint({0, 4, 4.4f}));
  EXPECT_GT(towerPx.r, towerPx.g + 50) << "the near tower in front of what is behind it";
}

// Uniform locations are looked up when the programs are made, never per frame; the counts of a
// frame repeat while nothing changes.
TEST_F(RenderWindow, steady_frames_should_look_up_no_uniforms) {
  BuildStreet();
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  rs.SetQuality({2, 100}, false);
  world.Frame(1.0f / 60.0f);
  EXPECT_GT(rs.Stats().uniformLookups, 20) << "the first frame makes the programs";
  world.Frame(1.0f / 60.0f);
  const RenderStats first = rs.Stats();
  EXPECT_EQ(first.uniformLookups, 0);
  EXPECT_GT(first.drawCalls, 5);
  EXPECT_GT(first.triangles, 1000);
  EXPECT_GT(first.stateChanges, 5);
  world.Frame(1.0f / 60.0f);
  EXPECT_EQ(rs.Stats().drawCalls, first.drawCalls);
  EXPECT_EQ(rs.Stats().triangles, first.triangles);
  EXPECT_EQ(rs.Stats().stateChanges, first.stateChanges);
  for (RenderQuality q : {RenderQuality{0, 50}, RenderQuality{1, 75}, RenderQuality{2, 100}}) {
    rs.SetQuality(q, false);
    world.Frame(1.0f / 60.0f);
    EXPECT_EQ(rs.Stats().uniformLookups, 0) << "level " << q.level << " at " << q.scalePercent << "%";
  }
}

// Sprites: one draw call for all of them, whatever their number and blend; smoke covers the
// tower, fire brightens it, and both have soft edges.
TEST_F(RenderWindow, sprites_should_blendSoftlyInOneDrawCallWhateverTheirNumber) {
  BuildStreet();
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  rs.SetQuality({2, 100}, false);
  SceneObject& fx = world.CreateObject("Fx");
  auto* smoke = fx.AddComponent<SpriteRenderer>();
  smoke->noise = 0.0f;
  SceneObject& fireObject = world.CreateObject("Fire");
  auto* fire = fireObject.AddComponent<SpriteRenderer>();
  fire->blend = SpriteBlend::Additive;
  fire->noise = 0.0f;
  // In front of the tower's face (z 4.5): a dark puff on the left, a fire sprite on the right.
  const Vec3 smokeAt{-0.8f, 4.0f, 3.0f}, fireAt{0.8f, 4.0f, 3.0f};
  auto fill = [&](int extra) {
    smoke->sprites = {{smokeAt, 1.4f, {0.1f, 0.1f, 0.1f, 0.9f}, 0.0f, 1.0f}};
    fire->sprites = {{fireAt, 1.4f, {1.0f, 0.6f, 0.1f, 1.0f}, 0.0f, 2.0f}};
    // A broken one is left out, and does not upset the order of the others.
    fire->sprites.push_back({Vec3(std::nanf("")), 1.0f, {1, 1, 1, 1}, 0.0f, 0.0f});
    // Extra sprites far behind the camera's view target, all in view (beside the street).
    for (int i = 0; i < extra; ++i) {
      const Vec3 at{-20.0f + float(i % 40), 1.0f + float(i / 40) * 0.3f, 60.0f};
      (i % 2 ? smoke : fire)->sprites.push_back({at, 0.5f, {0.5f, 0.5f, 0.5f, 0.3f}, float(i), float(i)});
    }
  };
  world.Frame(1.0f / 60.0f);
  const RenderStats none = rs.Stats();
  fill(0);
  const RgbaImage img = Render("sprites.png");
  const RenderStats two = rs.Stats();
  EXPECT_EQ(two.sprites, 2);
  EXPECT_EQ(two.drawCalls, none.drawCalls + 1) << "alpha and additive sprites in one batch";
  EXPECT_EQ(two.triangles, none.triangles + 4);
  fill(400);
  world.Frame(1.0f / 60.0f);
  const RenderStats many = rs.Stats();
  EXPECT_EQ(many.sprites, 402);
  EXPECT_EQ(many.drawCalls, two.drawCalls) << "no more draw calls for more sprites";
  EXPECT_EQ(many.triangles, two.triangles + 800);

  const Rgb wallPx = At(img, camera->WorldToScreenPoint({0.0f, 5.6f, 4.4f}));  // the red face, clear of both
  const Rgb smokePx = At(img, camera->WorldToScreenPoint(smokeAt));
  const Rgb firePx = At(img, camera->WorldToScreenPoint(fireAt));
  EXPECT_LT(smokePx.Luma() + 30, wallPx.Luma()) << "smoke darkens the wall behind it";
  EXPECT_GT(firePx.g, wallPx.g + 60) << "fire adds light";
  EXPECT_GE(firePx.r, wallPx.r);
  // Soft edge: three quarters out from the centre the smoke is thinner than at its centre.
  const Rgb smokeEdge = At(img, camera->WorldToScreenPoint(smokeAt + Vec3(0.0f, 0.52f, 0.0f)));
  EXPECT_GT(smokeEdge.Luma(), smokePx.Luma() + 5);
  EXPECT_LT(smokeEdge.Luma(), wallPx.Luma());
}

// A camera inside a cloud of dark puffs still sees the street: puffs around the eye fade out.
TEST_F(RenderWindow, camera_inside_smoke_should_still_see_the_scene) {
  BuildStreet();
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  rs.SetQuality({2, 100}, false);
  auto mean = [](const RgbaImage& img) {
    long long sum = 0;
    for (size_t i = 0; i < img.pixels.size(); i += 4)
      sum += (img.pixels[i] * 3 + img.pixels[i + 1] * 6 + img.pixels[i + 2]) / 10;
    return double(sum) / double(img.pixels.size() / 4);
  };
  const double clear = mean(Render("clear.png"));
  SceneObject& cloud = world.CreateObject("Cloud");
  auto* puffs = cloud.AddComponent<SpriteRenderer>();
  const Vec3 eye = camera->GetTransform().Position();
  for (int i = 0; i < 24; ++i) {
    const float a = float(i) * 2.4f;
    const Vec3 at = eye + Vec3(std::cos(a), 0.4f * std::sin(a * 1.7f), std::sin(a)) * (0.3f + 0.2f * float(i));
    puffs->sprites.push_back({at, 5.0f, {0.15f, 0.15f, 0.15f, 0.6f}, a, float(i)});
  }
  const double inside = mean(Render("inside.png"));
  EXPECT_GT(rs.Stats().sprites, 0) << "the puffs further out are still drawn";
  EXPECT_GT(inside, clear * 0.85) << "clear " << clear << ", inside the smoke " << inside;
  puffs->nearFade = 0.0f;  // what the fade prevents
  const double unfaded = mean(Render("unfaded.png"));
  EXPECT_LT(unfaded, clear * 0.7) << "without the fade the same puffs darken the view";
}

// The choice is saved in the store and read back by the next start; without it (an old save, or a
// damaged value) the first 3D frames run the warm-up, which saves what it chose.
class RenderQualityStore : public RenderWindow {
 protected:
  void SetUp() override {
    RenderWindow::SetUp();
    if (IsSkipped()) return;
    file = dir / "prefs.sqlite3";
    ASSERT_TRUE(Prefs::Instance().Open(file));
  }
  void TearDown() override {
    Prefs::Instance().Close();
    RenderWindow::TearDown();
  }
  std::filesystem::path file;
};

TEST_F(RenderQualityStore, chosen_quality_should_persist_across_a_restart) {
  {
    World first;
    RenderSystem& rs = first.GetSystem<RenderSystem>();
    EXPECT_FALSE(rs.QualityChosen()) << "a fresh store has no choice";
    rs.SetQuality({0, 75});
  }
  Prefs::Instance().Close();
  ASSERT_TRUE(Prefs::Instance().Open(file));
  EXPECT_EQ(Prefs::Instance().GetInt("RenderQuality", -1), 0);
  EXPECT_EQ(Prefs::Instance().GetInt("RenderScale", -1), 75);
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  EXPECT_TRUE(rs.QualityChosen());
  EXPECT_EQ(rs.Quality(), (RenderQuality{0, 75}));
  BuildStreet();
  world.Frame(1.0f / 60.0f);
  world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(rs.WarmingUp()) << "a saved choice is kept";
  EXPECT_EQ(rs.Stats().renderWidth, sWindow->Width() * 3 / 4);
  EXPECT_EQ(rs.Stats().shadowInstances, 0);
}

TEST_F(RenderQualityStore, choice_stored_after_start_should_win_over_the_warmup) {
  RenderSystem& rs = world.GetSystem<RenderSystem>();
  ASSERT_FALSE(rs.QualityChosen());
  // As the driver's `prefs set` does before the city is shown.
  Prefs::Instance().SetInt("RenderQuality", 1);
  Prefs::Instance().SetInt("RenderScale", 50);
  BuildStreet();
  for (int i = 0; i < 3; ++i) world.Frame(1.0f / 60.0f);
  EXPECT_FALSE(rs.WarmingUp());
  EXPECT_TRUE(rs.QualityChosen());
  EXPECT_EQ(rs.Quality(), (RenderQuality{1, 50}));
}

TEST_F(RenderQualityStore, missing_or_damaged_choice_should_be_made_by_the_warmup_and_saved) {
  for (const char* value : {"missing", "damaged"}) {
    SCOPED_TRACE(value);
    if (std::string(value) == "damaged") {
      Prefs::Instance().SetInt("RenderQuality", 7);
      Prefs::Instance().SetInt("RenderScale", 100);
    } else {
      Prefs::Instance().Delete("RenderQuality");
      Prefs::Instance().Delete("RenderScale");
    }
    World w;
    w.SetRendering(true);
    RenderSystem& rs = w.GetSystem<RenderSystem>();
    ASSERT_FALSE(rs.QualityChosen());
    SceneObject& cam = w.CreateObject("Camera");
    cam.GetTransform().SetPosition({0, 2, -10});
    cam.AddComponent<Camera>();
    SceneObject& box = w.CreateObject("Box");
    box.GetTransform().SetPosition({0, 1, 0});
    box.AddComponent<MeshRenderer>()->primitive = Primitive::Box;
    w.Frame(1.0f / 60.0f);
    // The first 3D frame, before anything is measured, is drawn at the cheapest step too: no
    // shadow map, the scaled view.
    EXPECT_EQ(rs.Stats().shadowInstances, 0);
    EXPECT_EQ(rs.Stats().renderWidth, sWindow->Width() * QualityWarmup::kSteps[0].scalePercent / 100);
    w.Frame(1.0f / 60.0f);
    EXPECT_TRUE(rs.WarmingUp()) << "the first 3D frames measure";
    EXPECT_EQ(rs.Quality(), QualityWarmup::kSteps[0]) << "from the cheapest step up";
    const int most = QualityWarmup::kLeadInFrames +
                     QualityWarmup::kStepCount * (QualityWarmup::kSettleFrames + QualityWarmup::kMeasuredFrames) + 2;
    for (int i = 0; i < most && !rs.QualityChosen(); ++i) w.Frame(1.0f / 60.0f);
    ASSERT_TRUE(rs.QualityChosen());
    EXPECT_FALSE(rs.WarmingUp());
    EXPECT_EQ(Prefs::Instance().GetInt("RenderQuality", -1), rs.Quality().level);
    EXPECT_EQ(Prefs::Instance().GetInt("RenderScale", -1), rs.Quality().scalePercent);
  }
}

}  // namespace
}  // namespace cc::test
