#pragma once
/// Draws the world through the main camera, then the UI on top, and presents the frame.
/// Needs an open cc::Window; without one (headless runs) it does nothing.
#include <memory>
#include <string>

#include "engine/core/EngineSystem.h"
#include "engine/core/Math.h"
#include "engine/render/UiDrawList.h"

namespace cc {

class World;

/// Renderer tunables.
struct RenderSystemSettings {
  bool shadows = true;          ///< Sun shadows at all.
  int shadowMapSize = 2048;     ///< Shadow-map resolution in texels, 256..8192.
  float shadowDistance = 60.0f; ///< Metres in front of the camera that receive shadows, > 0.
  bool frustumCulling = true;   ///< Skip shapes outside the view.
  bool swapBuffers = true;      ///< Present at the end of OnRender (benchmarks may turn it off).
};

/// What the last frame drew, for benchmarks and debugging.
struct RenderStats {
  int meshInstances = 0;    ///< Shapes drawn in the camera pass.
  int shadowInstances = 0;  ///< Shapes drawn into the shadow map.
  int drawCalls = 0;        ///< All draw calls of the frame.
  int uiCommands = 0;       ///< UI draw commands.
  int labelGlyphs = 0;      ///< Glyph quads of world labels.
  double gatherMs = 0.0;    ///< CPU milliseconds spent collecting and culling shapes.
};

class RenderSystem : public EngineSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;

  /// Frame step 5: shadow map, sky, shapes, world labels, UI, pending screenshot, swap.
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

  /// The UI drawn over the 3D view, null for none. Its owner (the UI system) keeps it alive while
  /// it is set and fills it before this system renders.
  void SetUiDrawList(const UiDrawList* list) { mUiDrawList = list; }

  RenderSystemSettings& Settings() { return mSettings; }
  const RenderStats& Stats() const { return mStats; }

 private:
  struct Gpu;
  void TakeScreenshot(int width, int height);
  void DrawLabels(World& world, const Mat4& viewProj, const Vec3& cameraRight, const Vec3& cameraUp);

  World& mWorld;
  RenderSystemSettings mSettings;
  RenderStats mStats;
  std::unique_ptr<Gpu> mGpu;
  std::string mScreenshotPath;
  std::string mLastScreenshotPath;
  bool mLastScreenshotOk = false;
  int mListenerId = 0;
  void* mListenerWindow = nullptr;
  const UiDrawList* mUiDrawList = nullptr;
};

}  // namespace cc
