// The story from a fresh save, through the application's driver as far as a script can play it:
// every briefing, arrow, watcher and save in order, and the restarts of the late stages.
#include <gtest/gtest.h>

#include "DriverSession.h"
#include "engine/core/Math.h"
#include "Scripts/Perevod.h"

namespace story_test {
namespace {

using Json = nlohmann::json;

std::string English(int n) { return std::string((*Perevod::TextsOf("English"))[size_t(n)]); }

std::string Position(float x, float y, float z) {
  return "[" + std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(z) + "]";
}

class WalkThroughTest : public ::testing::Test {
 protected:
  DriverSession app;
  /// The arrow's goal point; null when there is no arrow.
  Json ArrowPoint() {
    const auto arrows = app.Find("type=ArrowToTask");
    EXPECT_LE(arrows.size(), 1u) << "one arrow at a time";
    return arrows.empty() ? Json() : app.Field(arrows.front(), "ArrowToTask", "_Point");
  }
  static void ExpectPoint(const Json& p, float x, float y, float z) {
    ASSERT_TRUE(p.is_array()) << p.dump();
    EXPECT_NEAR(p[0].get<double>(), x, 1e-3);
    EXPECT_NEAR(p[1].get<double>(), y, 1e-3);
    EXPECT_NEAR(p[2].get<double>(), z, 1e-3);
  }
  void PutPlayerAt(float x, float y, float z) {
    app.Must("set " + std::to_string(app.One("name=Player")) + " Transform.position " + Position(x, y, z));
    app.Must("step 3");
  }
  /// Loads the map and runs its first frame (the map start-up and the components' starts).
  void LoadMap() {
    app.Must("load Map0");
    app.Must("step 1");
  }
  cc::Vec3 PlayerPosition() {
    const Json p = app.Must("inspect " + std::to_string(app.One("name=Player")))["components"]["Transform"]["position"];
    return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
  }
  /// Moves an object (a car the player drives carries the player along) and runs three frames.
  void MoveObject(uint64_t id, float x, float y, float z) {
    app.Must("set " + std::to_string(id) + " Transform.position " + Position(x, y, z));
    app.Must("step 3");
  }
  /// Walks up to the car's side and taps the door icon that appears.
  void GetInto(uint64_t car) {
    const Json p = app.Must("inspect " + std::to_string(car))["components"]["Transform"]["position"];
    PutPlayerAt(p[0].get<float>() + 1.8f, 0.2f, p[2].get<float>());
    app.Must("step 3");
    app.Must("click HandCarDoor");
    app.Must("step 3");
    EXPECT_EQ(app.Field(car, "Car", "_PlayerControll"), true);
  }
  /// A money pick-up worth `cols` in front of the player, tapped up.
  void PickUpMoney(int cols, cc::Vec3 at) {
    const uint64_t money = app.Must("spawn Objects/Money " + std::to_string(at.x) + " " + std::to_string(at.y) + " " +
                                    std::to_string(at.z))["id"].get<uint64_t>();
    app.Must("step 1");
    app.Must("set " + std::to_string(money) + " MoneyObject.Cols " + std::to_string(cols));
    app.Must("tap " + std::to_string(money));
    app.Must("step 2");
  }
  int Stage() { return app.Global("ObjectsGL._TaskID").get<int>(); }
  int SavedStage() { return app.Must("prefs get _TaskID")["value"].get<int>(); }
};

TEST_F(WalkThroughTest, freshSave_should_leadThroughTheStagesByPhoneMessagesArrowAndWatchers) {
  app.Must("click ButtonYes");
  app.Must("step 2");
  LoadMap();
  EXPECT_EQ(Stage(), 0);
  EXPECT_EQ(app.Count("type=TaskCircle"), 1);
  EXPECT_EQ(app.Count("type=PhoneIco"), 1);

  // Stage 0: the first briefing 10 s after load, with the arrow to the marker.
  app.Must("wait 9.9");
  EXPECT_EQ(app.Count("name=MessagePhone"), 0);
  app.Must("wait 0.2");
  EXPECT_TRUE(app.Shows(English(0)));
  ExpectPoint(ArrowPoint(), 11.87822f, 0.300065f, 11.31f);
  app.Must("click PhoneIco");
  app.Must("step 1");
  EXPECT_EQ(app.Count("name=MessagePhone"), 1) << "the phone repeats the briefing that is still up: no copy below it";
  EXPECT_TRUE(app.Shows(English(0)));

  // The marker: stage 1 at once with a plain popup, the phone's cue 10 s later.
  PutPlayerAt(11.87822f, 0.35f, 11.31f);
  EXPECT_EQ(Stage(), 1);
  EXPECT_EQ(SavedStage(), 1);
  EXPECT_TRUE(app.Shows(English(1)));
  EXPECT_EQ(app.Count("name=Message"), 1);
  EXPECT_EQ(app.Count("name=ArrowToTask"), 0) << "within 10 m of the marker the arrow went";
  app.Must("wait 10.2");
  EXPECT_EQ(app.Count("type=TaskUpdate1"), 1);
  ExpectPoint(ArrowPoint(), -205.2959f, 0.299962f, -208.6432f);

  // Stage 1: a black sports car delivered to the yard pays 200 and sets the player down...
  const uint64_t yard = app.One("type=TaskCars43");
  const uint64_t sportsCar = app.Field(yard, "TaskCars43", "_Car1").get<uint64_t>();
  GetInto(sportsCar);
  MoveObject(sportsCar, -220.0f, 0.3f, -223.0f);
  EXPECT_EQ(app.Global("ObjectsGL._Money"), 200);
  EXPECT_TRUE(app.Global("ObjectsGL._CanvasCarControll").is_null()) << "out of the car";
  app.Must("wait 1.1");
  EXPECT_NE(app.Field(yard, "TaskCars43", "_Car1"), Json(sportsCar)) << "a new one waits";
  // ...and money picked up in the street makes up the rest.
  PickUpMoney(799, PlayerPosition() + cc::Vec3(0.0f, 0.9f, 1.5f));
  EXPECT_EQ(app.Global("ObjectsGL._Money"), 999);
  EXPECT_EQ(Stage(), 1);
  PickUpMoney(1, PlayerPosition() + cc::Vec3(0.0f, 0.9f, 1.5f));
  EXPECT_EQ(app.Global("ObjectsGL._Money"), 1000);
  EXPECT_EQ(Stage(), 2);
  EXPECT_EQ(SavedStage(), 2);
  EXPECT_TRUE(app.Shows(English(3)));
  EXPECT_EQ(app.Count("type=TaskUpdate2"), 1);

  // Stage 2: through the teleport into the weapon shop, facing as before, and back out.
  const uint64_t player = app.One("name=Player");
  const Json view = app.Field(player, "FPSController", "bodyRotationX");
  PutPlayerAt(-75.0f, 0.2f, -65.6f);
  Json at = app.Must("inspect " + std::to_string(player))["components"]["Transform"]["position"];
  EXPECT_NEAR(at[0].get<double>(), -75.0, 0.05);
  EXPECT_NEAR(at[2].get<double>(), -78.0, 0.05) << "inside, before the counter";
  EXPECT_EQ(app.Field(player, "FPSController", "bodyRotationX"), view);
  // At the counter: an F1 grenade bought for 100 and picked up into the backpack.
  PutPlayerAt(-76.0f, 0.2f, -86.3f);
  app.Must("tap " + std::to_string(app.One("name=ShopItemF1")));
  app.Must("step 2");
  EXPECT_EQ(app.Global("ObjectsGL._Money"), 900);
  app.Must("tap " + std::to_string(app.One("name=F1")));
  app.Must("step 2");
  EXPECT_EQ(app.Must("prefs get _BackPack")["value"], "1:1;");
  PutPlayerAt(-75.0f, 0.2f, -70.6f);
  at = app.Must("inspect " + std::to_string(player))["components"]["Transform"]["position"];
  EXPECT_NEAR(at[2].get<double>(), -61.2, 0.05) << "out on the pavement";

  // The watcher sees the grenade at its next 120-frame test.
  app.Must("step 120");
  EXPECT_EQ(Stage(), 3);
  EXPECT_EQ(SavedStage(), 3);
  EXPECT_EQ(app.Count("type=TaskUpdate2"), 0);
  app.Must("wait 10.2");
  EXPECT_TRUE(app.Shows(English(17)));
  EXPECT_EQ(app.Count("type=TaskUpdate3"), 1);
  ExpectPoint(ArrowPoint(), -103.62f, 0.150049f, 14.43f);

  // Stage 3: the ambulance behind the hospital gate, taken and driven.
  const uint64_t ambulance = app.One("name=Car71");
  GetInto(ambulance);
  app.Must("step 50");
  EXPECT_EQ(Stage(), 4);
  EXPECT_EQ(SavedStage(), 4);
  EXPECT_TRUE(app.Shows(English(18)));
  ExpectPoint(ArrowPoint(), -38.97f, 0.17f, -320.87f);
  EXPECT_EQ(app.Count("type=TaskUpdate3"), 0);
  // Out of town: the police block opens for the ambulance.
  EXPECT_EQ(app.Count("name=PoliceBarrier"), 1);
  MoveObject(ambulance, -40.0f, 0.3f, -280.0f);
  MoveObject(ambulance, -40.0f, 0.3f, -293.5f);
  EXPECT_EQ(app.Count("name=PoliceBarrier"), 0);
  EXPECT_EQ(app.Count("type=TaskSort1"), 0);

  // A restart in stage 4 (as after a death there): the block is closed again, the briefing and the
  // arrow come back, no watcher.
  LoadMap();
  EXPECT_EQ(Stage(), 4);
  EXPECT_EQ(app.Count("type=TaskCircle"), 0) << "the marker is gone from stage 2 on";
  EXPECT_EQ(app.Count("name=PoliceBarrier"), 1);
  app.Must("wait 10.2");
  EXPECT_TRUE(app.Shows(English(18)));
  ExpectPoint(ArrowPoint(), -38.97f, 0.17f, -320.87f);
  EXPECT_TRUE(app.Global("ObjectsGL._TaskUpdate").is_null()) << "no watcher in stage 4";
  EXPECT_EQ(app.Count("type=Task4trigger"), 1);

  // Stage 4: the bandit fight in the yard south of town; three gangsters, all of them to be killed.
  const int gangstersBefore = app.Count("name=PeopleGangster");
  PutPlayerAt(-38.97f, 0.3f, -320.87f);
  const auto gangsters = app.Find("name=PeopleGangster");
  ASSERT_EQ(int(gangsters.size()), gangstersBefore + 3);
  PutPlayerAt(-38.97f, 0.3f, -300.0f);
  PutPlayerAt(-38.97f, 0.3f, -320.87f);
  EXPECT_EQ(app.Count("name=PeopleGangster"), gangstersBefore + 3) << "once per load";
  for (size_t i = 0; i < 2; ++i) app.Must("set " + std::to_string(gangsters[i]) + " People._Lifes -1");
  app.Must("wait 8");
  EXPECT_EQ(Stage(), 4) << "one bandit still stands";
  app.Must("set " + std::to_string(gangsters[2]) + " People._Lifes -1");
  app.Must("wait 8");
  EXPECT_EQ(Stage(), 5);
  EXPECT_EQ(SavedStage(), 5);
  EXPECT_TRUE(app.Shows(English(19)));
  EXPECT_EQ(app.Count("type=Task4trigger"), 0);

  // A restart in stage 5: the last briefing and nothing else.
  app.Must("prefs set _TaskID int 5");
  LoadMap();
  EXPECT_EQ(app.Count("type=Task4trigger"), 0);
  app.Must("wait 10.2");
  EXPECT_TRUE(app.Shows(English(19)));
  EXPECT_EQ(app.Count("type=ArrowToTask"), 0);
  EXPECT_TRUE(app.Global("ObjectsGL._TaskUpdate").is_null());
  EXPECT_EQ(Stage(), 5);
}

}  // namespace
}  // namespace story_test
