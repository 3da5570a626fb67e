// stats: what the renderer drew in the last frame, and the quality it drew with.
#include <string>

#include "engine/core/World.h"
#include "engine/driver/DriverCommands.h"
#include "engine/render/RenderSystem.h"

namespace cc {

namespace {

nlohmann::json CmdStats(DriverContext& ctx, const DriverArgs&) {
  World& world = ctx.GetWorld();
  // Headless runs draw nothing: the counts are zero and `rendered` says why.
  RenderSystem* rs = ctx.HasWindow() ? &world.GetSystem<RenderSystem>() : nullptr;
  const RenderStats s = rs ? rs->Stats() : RenderStats{};
  const RenderQuality q = rs ? rs->Quality() : RenderQuality{};
  return {{"rendered", rs != nullptr},
          {"drawCalls", s.drawCalls},
          {"triangles", s.triangles},
          {"stateChanges", s.stateChanges},
          {"uniformLookups", s.uniformLookups},
          {"meshInstances", s.meshInstances},
          {"shadowInstances", s.shadowInstances},
          {"uiCommands", s.uiCommands},
          {"labelGlyphs", s.labelGlyphs},
          {"sprites", s.sprites},
          {"renderWidth", s.renderWidth},
          {"renderHeight", s.renderHeight},
          {"quality", q.level},
          {"scale", q.scalePercent},
          {"chosen", rs ? rs->QualityChosen() : false},
          {"warmingUp", rs ? rs->WarmingUp() : false}};
}

[[maybe_unused]] const bool kRegistered = RegisterDriverCommand("stats", CmdStats);

}  // namespace

}  // namespace cc
