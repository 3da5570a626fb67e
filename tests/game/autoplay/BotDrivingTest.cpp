// The bot at the wheel on a straight street between two walls with something standing in its
// lane: it gets round a parked car (and a second one beyond it on the other side) with room
// beside it, and backs out and gives the way up when the street is closed by a row of cars, at 30,
// 60 and 120 frames a second alike, without rocking back and forth, planning with the turning
// circle it felt the car make. It knows the cars only by its sight and drives with the four buttons.
#include "game/traffic/TrafficFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "Autoplay/BotDriving.h"
#include "Autoplay/BotHands.h"
#include "Autoplay/BotSight.h"

namespace traffic_test {
namespace {

using cc::Vec3;

struct LaneCase {
  const char* name;
  float dt;                // frame time, seconds
  std::vector<Vec3> cars;  // parked cars standing on the road
  bool closed;             // no way past: it has to give the way up
};

std::string CaseName(const ::testing::TestParamInfo<LaneCase>& info) { return info.param.name; }

class BotDrivingTest : public TrafficTest, public ::testing::WithParamInterface<LaneCase> {
 protected:
  void SetUp() override {
    TrafficTest::SetUp();
    BuildRoad();
    Step(20);  // the player settles
    driven = &MakeParkedCar({2.2f, 0.0f, 0.4f});
    for (const Vec3& at : GetParam().cars) MakeParkedCar(at);
    // Walls along both kerbs where the cars stand: the street is all the room there is.
    for (float side : {-1.0f, 1.0f}) {
      cc::SceneObject& wall = world.CreateObject("Wall");
      wall.GetTransform().SetPosition({side * (kRoadHalfWidth + 0.6f), 1.0f, 35.0f});
      wall.AddComponent<cc::BoxCollider>()->size = {1.0f, 2.0f, 40.0f};
    }
    Step(3);
    ASSERT_NE(hand->_IcoCarDoorComponent.Get(), nullptr);
    hand->_IcoCarDoorComponent->_Click();  // getting in is not what is tested here
    Step();
    ASSERT_NE(ObjectsGL::_CanvasCarControll.Get(), nullptr);
  }
  // One frame of the bot: look, then drive; then the world's frame.
  bool Frame(float dt, const Vec3& target) {
    hands.BeginFrame();
    sight.Look(world);
    const bool there = driving.DriveTo(world, hands, sight, driven->Object(), target, 3.0f);
    world.Frame(dt);
    return there;
  }
  Vec3 At() const { return driven->GetTransform().Position(); }

  Car* driven = nullptr;
  BotHands hands;
  BotSight sight;
  BotDriving driving;
};

TEST_P(BotDrivingTest, carStandingInTheLane_should_bePassedOrTheWayGivenUpWithoutRocking) {
  const LaneCase& c = GetParam();
  const Vec3 target(2.0f, 0.0f, 110.0f);
  constexpr float kLimit = 40.0f;  // seconds of game time
  bool there = false, gaveUp = false;
  float furthest = At().z, time = 0.0f, gaveUpAt = 0.0f;
  int reversals = 0;  // changes between driving forward and backward
  int lastSign = 0;
  std::string news;
  // Until there, or a while after giving up (backing out of the closed road).
  for (; time < kLimit && !there && !(gaveUp && time > gaveUpAt + 6.0f); time += c.dt) {
    there = Frame(c.dt, target);
    news += driving.TakeNews() + "\n";
    if (!gaveUp && driving.GaveUp()) gaveUpAt = time;
    gaveUp = gaveUp || driving.GaveUp();
    furthest = std::max(furthest, At().z);
    const float v = driving.Speed();
    const int sign = v > 0.5f ? 1 : (v < -0.5f ? -1 : 0);
    if (sign != 0 && lastSign != 0 && sign != lastSign) ++reversals;
    if (sign != 0) lastSign = sign;
  }
  SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(time) + " s at z " + std::to_string(At().z) + "\n" +
               news);
  if (c.closed) {
    EXPECT_TRUE(gaveUp);
    EXPECT_LT(furthest, c.cars.front().z);  // never through the row
    EXPECT_LT(At().z, furthest - 4.0f);     // backed out
  } else {
    EXPECT_TRUE(there);
    EXPECT_FALSE(gaveUp);
  }
  EXPECT_LE(reversals, 2);
  // The turning circle it felt while steering round at manoeuvring speed: the car turns 2 degrees
  // per m/s in each 1/60 s, so the circle is about 1.9 m whatever the frame time.
  if (!c.closed) {
    EXPECT_NEAR(driving.TurnRadius(), 114.6f / 60.0f, 0.3f * 114.6f / 60.0f);
  }
}

const Vec3 kInLane(2.0f, 0.0f, 35.0f);
// One in its lane and one on the other side a little further on: round the first, then the second.
const std::vector<Vec3> kSlalom = {{2.0f, 0.0f, 35.0f}, {-2.0f, 0.0f, 47.0f}};
const std::vector<Vec3> kRow = {{-3.9f, 0.0f, 35.0f}, {-1.3f, 0.0f, 35.0f}, {1.3f, 0.0f, 35.0f}, {3.9f, 0.0f, 35.0f}};

INSTANTIATE_TEST_SUITE_P(Lane, BotDrivingTest,
                         ::testing::Values(LaneCase{"parked_30", 1.0f / 30.0f, {kInLane}, false},
                                           LaneCase{"parked_60", 1.0f / 60.0f, {kInLane}, false},
                                           LaneCase{"parked_120", 1.0f / 120.0f, {kInLane}, false},
                                           LaneCase{"slalom_30", 1.0f / 30.0f, kSlalom, false},
                                           LaneCase{"slalom_60", 1.0f / 60.0f, kSlalom, false},
                                           LaneCase{"slalom_120", 1.0f / 120.0f, kSlalom, false},
                                           LaneCase{"closed_30", 1.0f / 30.0f, kRow, true},
                                           LaneCase{"closed_60", 1.0f / 60.0f, kRow, true},
                                           LaneCase{"closed_120", 1.0f / 120.0f, kRow, true}),
                         CaseName);

}  // namespace
}  // namespace traffic_test
