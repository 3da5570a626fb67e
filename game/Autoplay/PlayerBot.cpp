#include "Autoplay/PlayerBot.h"

#include <cmath>
#include <cstdio>

#include "Scripts/Catalogue.h"
#include "Scripts/Perevod.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/navigation/NavAreas.h"
#include "engine/ui/Text.h"

using cc::Vec2;
using cc::Vec3;

namespace {

// Briefing texts of the phone, in stage order: the stage is the position of the text seen.
constexpr int kBriefings[] = {0, 1, 3, 17, 18, 19};

// Places a person who has read the briefings and followed the arrow knows.
const Vec3 kStage0Goal{11.87822f, 0.300065f, 11.31f};

float YawOf(const Vec3& forward) { return glm::degrees(std::atan2(forward.x, forward.z)); }

float WrapDegrees(float a) {
  while (a > 180.0f) a -= 360.0f;
  while (a < -180.0f) a += 360.0f;
  return a;
}

float Flat(const Vec3& a, const Vec3& b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

PlayerBot::PlayerBot(uint64_t seed) : mSeed(seed) {}

void PlayerBot::Say(const std::string& line) const {
  std::fprintf(stderr, "autoplay: t=%.1f s %s\n", double(cc::Time::time), line.c_str());
}

void PlayerBot::SetGoal(const std::string& goal) {
  if (goal == mGoal) return;
  mGoal = goal;
  Say("goal: " + goal);
}

cc::SceneObject* PlayerBot::Player(cc::World& world) const {
  return world.FindByName("Player");
}

void PlayerBot::BeforeFrame(cc::World& world) {
  ++mFrames;
  if (cc::SceneObject* player = mScene == Catalogue::Scenes::Map0 ? Player(world) : nullptr)
    mLastPosition = player->GetTransform().Position();
  mPeakObjects = std::max(mPeakObjects, world.ObjectCount());
  mHands.BeginFrame();
  if (world.SceneName() != mScene) {
    mScene = world.SceneName();
    mSceneSince = cc::Time::time;
    mHands.ReleaseAll();
    mRoute.Clear();
    Say("screen: " + mScene);
  }
  if (mScene == Catalogue::Scenes::Map0) InCity(world);
  else OnMenus(world);
}

void PlayerBot::ReleaseControls(cc::World&) {
  mHands.ReleaseAll();
  mRoute.Clear();
}

std::string PlayerBot::Summary() const {
  char line[320];
  std::snprintf(line, sizeof line,
                "frames %lld, game time %.1f s, stage %d, deaths %d, money %d, peak objects %zu, at (%.1f, %.1f, %.1f)%s",
                static_cast<long long>(mFrames), double(cc::Time::time), std::max(mStage, 0), mDeaths, mMoney,
                mPeakObjects, double(mLastPosition.x), double(mLastPosition.y), double(mLastPosition.z),
                Finished() ? ", story finished" : "");
  return line;
}

void PlayerBot::OnMenus(cc::World& world) {
  if (cc::Time::time < mNextTap || mHands.Busy()) return;
  // The one obvious button of each screen: consent, then the menu's start, then the story's start.
  for (const char* name : {"ButtonYes", "ButtonStart"}) {
    if (mHands.TapButton(world, name)) {
      Say(std::string("taps ") + name + " on " + mScene);
      mNextTap = cc::Time::time + 1.0f;
      return;
    }
  }
}

void PlayerBot::ReadMessages(cc::World& world) {
  const auto& table = Perevod::_T;
  world.ForEachObject([&](cc::SceneObject& o) {
    if (!o.ActiveInHierarchy() || o.IsDestroyPending()) return;
    const cc::ui::Text* text = o.GetComponent<cc::ui::Text>();
    if (!text || text->text.empty()) return;
    for (int stage = 5; stage > mStage; --stage) {
      const int index = kBriefings[stage];
      if (index < int(table.size()) && text->text == table[size_t(index)]) {
        mStage = stage;
        Say("reads the phone: stage " + std::to_string(stage));
        break;
      }
    }
  });
}

void PlayerBot::InCity(cc::World& world) {
  // The death panel: press its restart button.
  if (mHands.Busy()) return;
  if (world.FindByName("ButtonTryAgain")) {
    if (!mDeathPanelShown) {
      ++mDeaths;
      mDeathPanelShown = true;
      Say("died (" + std::to_string(mDeaths) + "), restarts");
      StopWalking(world);
    }
    if (cc::Time::time >= mNextTap && mHands.TapButton(world, "ButtonTryAgain")) mNextTap = cc::Time::time + 1.0f;
    return;
  }
  mDeathPanelShown = false;
  ReadMessages(world);
  PlayStage(world);
}

void PlayerBot::PlayStage(cc::World& world) {
  switch (mStage) {
    case -1:
      // Before the first message: walk towards the first goal anyway, as the arrow will show it.
    case 0:
      SetGoal("walk to the marker near the spawn");
      if (WalkTo(world, kStage0Goal, 0.8f)) StopWalking(world);
      break;
    default:
      SetGoal("no plan for stage " + std::to_string(mStage) + " yet: waits");
      StopWalking(world);
      break;
  }
}

void PlayerBot::StopWalking(cc::World& world) {
  mHands.Move(world, Vec2(0.0f));
  mHands.Look(Vec2(0.0f));
  mStuck.Reset();
}

void PlayerBot::TurnTowards(cc::World& world, const Vec3& direction, float pitchDegrees) {
  cc::SceneObject* player = Player(world);
  if (!player) return;
  const float yaw = YawOf(player->GetTransform().Forward());
  // Learn how far one pixel of drag turned the view last frame (the look code's scale and the
  // sensitivity are the game's, not the bot's).
  const float turned = WrapDegrees(yaw - mLastYaw);
  if (std::fabs(mLastDragX) > 2.0f && std::fabs(turned) > 0.05f && turned * mLastDragX > 0.0f)
    mDegreesPerPixel = glm::clamp(0.8f * mDegreesPerPixel + 0.2f * (turned / mLastDragX), 0.01f, 5.0f);
  const float error = WrapDegrees(YawOf(direction) - yaw);
  float dragX = glm::clamp(0.5f * error / mDegreesPerPixel, -80.0f, 80.0f);
  if (std::fabs(error) < 1.5f) dragX = 0.0f;
  (void)pitchDegrees;
  mHands.Look(Vec2(dragX, 0.0f));
  mLastYaw = yaw;
  mLastDragX = dragX;
}

bool PlayerBot::WalkTo(cc::World& world, const Vec3& target, float reach) {
  cc::SceneObject* player = Player(world);
  if (!player) return false;
  const Vec3 position = player->GetTransform().Position();
  if (Flat(position, target) <= reach) return true;
  if (mRoute.Empty() || Flat(mRoute.Goal(), target) > 0.5f) {
    if (!mRoute.Plan(world, position, target, cc::NavAreas::AllAreas)) {
      // Off the navmesh or no path: head straight for it.
      mRoute.Clear();
    }
  }
  Vec3 next = mRoute.Empty() ? target : mRoute.Next(position, 1.0f);
  Vec3 direction = next - position;
  direction.y = 0.0f;
  if (glm::length(direction) < 0.01f) return false;
  direction = glm::normalize(direction);

  Vec2 stick;
  if (cc::Time::time < mBackOffUntil) {
    stick = mBackOffStick;
  } else {
    // The stick is relative to the view: forward along it, sideways across it.
    const Vec3 forward = player->GetTransform().Forward();
    const Vec3 flatForward = glm::normalize(Vec3(forward.x, 0.0f, forward.z));
    const Vec3 right(flatForward.z, 0.0f, -flatForward.x);
    stick = Vec2(glm::dot(direction, right), glm::dot(direction, flatForward));
    TurnTowards(world, direction);
  }
  mHands.Move(world, stick);
  if (mStuck.Update(position, true, cc::Time::deltaTime)) {
    // Back off to one side for a moment, then plan again from where it ends up.
    const float side = ((mFrames / 60) + int64_t(mSeed)) % 2 == 0 ? 1.0f : -1.0f;
    mBackOffStick = Vec2(side * 0.8f, -0.6f);
    mBackOffUntil = cc::Time::time + 1.0f;
    mRoute.Clear();
    Say("stuck: backs off and plans again");
  }
  return false;
}

[[maybe_unused]] static const bool kRegistered =
    cc::RegisterAutoplay([](uint64_t seed) { return std::make_unique<PlayerBot>(seed); });
