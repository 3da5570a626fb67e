// One real frame under a window (Xvfb with software GL in the suite): a small street scene is
// rendered, saved as a PNG and read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "engine/core/Reflection.h"
#include "engine/render/UiDrawList.h"
#include "engine/core/DriverCommands.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Png.h"
#include "engine/render/RenderSystem.h"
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

}  // namespace
}  // namespace cc::test
