#pragma once
/// Draws the world through the main camera, then the UI on top, and presents the frame.
/// Needs an open cc::Window; without one (headless runs) it does nothing.
///
/// A frame is a row of passes: shadow map, (offscreen target when the render scale is below 100%),
/// sky, shapes, world labels, sprites, upscale to the window, UI, screenshot, swap. The quality level
/// decides the shadows, the view distance and the shape shader; shader uniform locations are
/// looked up once per program when the GL objects are made.
#include <chrono>
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/UiDrawList.h"

namespace cc {

class Camera;
class RenderSettings;
class World;

/// Renderer tunables (the look per level is RenderQuality's table).
struct RenderSystemSettings {
  bool shadows = true;         ///< Sun shadows at all (a level without shadows has none either way).
  bool frustumCulling = true;  ///< Skip shapes outside the view.
  bool swapBuffers = true;     ///< Present at the end of OnRender (benchmarks may turn it off).
  bool autoQuality = true;     ///< Without a saved choice, pick one from a short warm-up in the first 3D frames.
  bool multisample = true;     ///< Smooth the full-scale world view with samples (when the driver has them).
};

/// What the last frame drew, for the driver's `stats`, benchmarks and debugging.
struct RenderStats {
  int meshInstances = 0;    ///< Shapes drawn in the camera pass.
  int shadowInstances = 0;  ///< Shapes drawn into the shadow map.
  int drawCalls = 0;        ///< All draw calls of the frame.
  long long triangles = 0;  ///< Triangles submitted by all draw calls of the frame.
  int stateChanges = 0;     ///< GL state calls issued (program, vertex array, texture, framebuffer, viewport, enables, depth mask, blend).
  int uniformLookups = 0;   ///< Uniform locations looked up by name during the frame (only when GL objects are made).
  int uiCommands = 0;       ///< UI draw commands.
  int labelGlyphs = 0;      ///< Glyph quads of world labels.
  int sprites = 0;          ///< Sprites drawn (all in one draw call).
  int renderWidth = 0;      ///< Pixels of the world view (the window times the render scale).
  int renderHeight = 0;
  double gatherMs = 0.0;    ///< CPU milliseconds spent collecting and culling shapes.
};

class RenderSystem : public EngineSystem {
 public:
  /// Reads the saved quality choice from the prefs store (none saved: the warm-up will choose).
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  /// Frame step 5: the passes above, then the pending screenshot and the swap.
  void OnRender(World& world) override;
  /// Runs after every other system, so the UI draw list is complete.
  int Order() const override { return 1000; }

  /// Writes the next rendered frame to a PNG at `path` (replaces an earlier pending request).
  void RequestScreenshot(std::string path);
  /// True while a requested screenshot has not been taken yet.
  bool ScreenshotPending() const { return !mScreenshotPath.empty(); }
  /// Path and success of the last screenshot taken; empty path before the first.
  const std::string& LastScreenshotPath() const { return mLastScreenshotPath; }
  bool LastScreenshotOk() const { return mLastScreenshotOk; }

  /// The level and render scale frames are drawn with now.
  RenderQuality Quality() const { return mQuality; }
  /// Sets the level and scale (clamped), ends a running warm-up and, when `save`, writes both to
  /// the prefs store ("RenderQuality", "RenderScale").
  void SetQuality(RenderQuality quality, bool save = true);
  /// True once a choice exists: saved before, set, or made by the warm-up.
  bool QualityChosen() const { return mQualityChosen; }
  /// True while the first-run warm-up is measuring.
  bool WarmingUp() const { return mWarmup != nullptr; }
  /// Reads the choice from the prefs store again; keys missing or out of range mean no choice.
  void LoadQuality();
  /// The UI drawn over the 3D view, null for none. Its owner (the UI system) keeps it alive while
  /// it is set and fills it before this system renders.
  void SetUiDrawList(const UiDrawList* list) { mUiDrawList = list; }

  RenderSystemSettings& Settings() { return mSettings; }
  const RenderStats& Stats() const { return mStats; }

 private:
  struct Gpu;
  struct FrameView;
  void EnsureGpu();
  void UpdateWarmup(bool drewView);
  bool SetUpView(const Camera& camera, float aspect, const RenderSettings& rs, FrameView& v) const;
  void Gather(World& world, const FrameView& v);
  void ShadowPass(const FrameView& v);
  void SkyPass(const FrameView& v, const RenderSettings& rs);
  void ShapePass(const FrameView& v, const RenderSettings& rs);
  void DrawLabels(World& world, const Mat4& viewProj, const Vec3& cameraRight, const Vec3& cameraUp);
  void SpritesPass(World& world, const Camera& camera, const FrameView& v, const RenderSettings& rs);
  void UpscalePass(int width, int height);
  void UiPass(int width, int height);
  void TakeScreenshot(int width, int height);

  World& mWorld;
  RenderSystemSettings mSettings;
  RenderStats mStats;
  std::unique_ptr<Gpu> mGpu;
  std::string mScreenshotPath;
  std::string mLastScreenshotPath;
  bool mLastScreenshotOk = false;
  RenderQuality mQuality;
  bool mQualityChosen = false;
  std::unique_ptr<QualityWarmup> mWarmup;
  bool mWarmupFramePending = false;  // the last frame drew the view with the warm-up's step
  std::chrono::steady_clock::time_point mLastRenderStart;
  int mListenerId = 0;
  void* mListenerWindow = nullptr;
  const UiDrawList* mUiDrawList = nullptr;
};

}  // namespace cc
