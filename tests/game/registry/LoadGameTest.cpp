// The map start-up: what it resets, what it restores from the store, and that it runs first.
#include "RegistryFixture.h"

#include <fstream>
#include <limits>
#include <optional>

#include "engine/content/Content.h"
#include "engine/core/World.h"
#include "Scripts/FPSController/FPSController.h"
#include "Scripts/Game/LoadGame.h"

namespace registry_test {
namespace {

// Records what the registry held when it started, as any map component would see it.
class StartProbe : public cc::Component {
 public:
  // The initial values differ from those of a prepared registry, so a probe whose Start never ran
  // fails the test too.
  int lifes = -1;
  bool backPack = false;
  bool canvas = false;
  void Start() override {
    // Copied inside Start because reading the registry after the frame would prove nothing about
    // the order: by then the start-up has run in either case.
    lifes = ObjectsGL::_Lifes;
    backPack = ObjectsGL::_BackPack.has_value();
    canvas = static_cast<bool>(ObjectsGL::_Canvas);
  }
};

// The sensitivity and the content root are static and outlive a test, so each test notes them
// after the base set-up and puts them back before the base tear-down.
class LoadGameTest : public RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    mSavedSensitivity = FPSController::Sensitivity;
    mContentRoot = cc::Content::Root();
  }
  void TearDown() override {
    FPSController::Sensitivity = mSavedSensitivity;
    cc::Content::SetRoot(mContentRoot);
    cc::Content::ClearCache();
    RegistryTest::TearDown();
  }
  /// A content folder with a stand-in loading overlay.
  void UseStandInContent() {
    const auto dir = mDir / "content";
    std::filesystem::create_directories(dir / "templates/UI");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before content is read from the folder.
    std::ofstream(dir / "templates/UI/LoadingAD.json") << R"({"name": "LoadingAD"})";
    cc::Content::SetRoot(dir.string());
    cc::Content::ClearCache();
  }
  void Frame() { world.Frame(1.0f / 60.0f); }

  cc::World world;
  float mSavedSensitivity = 1.0f;
  std::string mContentRoot;
};

TEST_F(LoadGameTest, mapStart_should_resetStatusAndRestoreSavedProgress) {
  Store().SetFloat("Sensitivity", 2.5f);
  Store().SetInt("_TaskID", 3);
  Store().SetInt("_Money", 1234);
  Store().SetString("_BackPack", "0:1;4:2;");
  // The message, the lives and both flags begin with values unlike the expected ones, so a field
  // that the start-up skipped would fail below.
  ObjectsGL::_MessageText = "stale";
  ObjectsGL::_Lifes = -20;
  ObjectsGL::_PlayerHide = true;
  ObjectsGL::_PlayerDead = true;
  cc::SceneObject& canvas = world.CreateObject("Canvas");
  // Creates the start-up from its template, so the test also covers that the template carries a
  // LoadGame component. Both assertions stop the test before a frame is run without it.
  cc::SceneObject* start = cc::Content::Instantiate(world, "Map/GameStart");
  ASSERT_NE(start, nullptr) << "the map start-up template";
  ASSERT_NE(start->GetComponent<LoadGame>(), nullptr);
  Frame();

  EXPECT_EQ(ObjectsGL::_MessageText, "");
  EXPECT_EQ(ObjectsGL::_Lifes, 100);
  EXPECT_FALSE(ObjectsGL::_PlayerHide);
  EXPECT_FALSE(ObjectsGL::_PlayerDead);
  EXPECT_EQ(ObjectsGL::_Canvas.Get(), &canvas);
  EXPECT_FLOAT_EQ(FPSController::Sensitivity, 2.5f);
  EXPECT_EQ(ObjectsGL::_TaskID, 3);
  EXPECT_EQ(ObjectsGL::_Money, 1234);
  ASSERT_TRUE(ObjectsGL::_BackPack.has_value());
  ASSERT_EQ(ObjectsGL::_BackPack->size(), 2u);
  EXPECT_EQ((*ObjectsGL::_BackPack)[1].ID, 4);
  EXPECT_EQ((*ObjectsGL::_BackPack)[1].Cols, 2);
  // One set-up adds 6 tasks and 5 items. As the tables grow with each start, these counts also
  // show that it ran exactly once on empty tables.
  EXPECT_EQ(ObjectsGL::_Tasks.size(), 6u);
  EXPECT_EQ(ObjectsGL::_ItemsLibrary.size(), 5u);
}

TEST_F(LoadGameTest, firstRun_should_startAtStageZeroWithNothing) {
  // Leftovers as from an earlier map in the same process. With no stored keys the defaults 1.0, 0
  // and 0 must replace them, not leave them standing.
  FPSController::Sensitivity = 4.0f;
  ObjectsGL::_TaskID = 5;
  ObjectsGL::_Money = 99;
  world.CreateObject("GameStart").AddComponent<LoadGame>();
  Frame();
  EXPECT_FLOAT_EQ(FPSController::Sensitivity, 1.0f);
  EXPECT_EQ(ObjectsGL::_TaskID, 0);
  EXPECT_EQ(ObjectsGL::_Money, 0);
  // The list has to exist although it is empty: _SaveBackPack writes nothing while it is unset, so
  // later progress could not be stored.
  ASSERT_TRUE(ObjectsGL::_BackPack.has_value());
  EXPECT_TRUE(ObjectsGL::_BackPack->empty());
}

// A stored sensitivity outside the settings panel's range 0.1 to 10 is brought to the nearest
// bound; one that is missing, not a number (kept by the store as NULL) or infinite to the default.
// Each value is read back from the file, as at the next start.
TEST_F(LoadGameTest, storedSensitivity_should_beBroughtIntoTheSettingsRange) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::optional<float> missing;
  // Whether a value is finite has to be decided before it is clamped. 3e38 is still below the
  // largest float, about 3.4e38, and goes to the bound 10, whereas infinity goes to the default 1;
  // clamping first would turn infinity into 10 as well.
  const std::pair<std::optional<float>, float> cases[] = {
      {2.5f, 2.5f}, {0.1f, 0.1f},   {10.0f, 10.0f},   {0.05f, 0.1f}, {0.0f, 0.1f},
      {-3.0f, 0.1f}, {25.0f, 10.0f}, {1e37f, 10.0f},   {3e38f, 10.0f}, {inf, 1.0f},
      {-inf, 1.0f},  {std::numeric_limits<float>::quiet_NaN(), 1.0f}, {missing, 1.0f},
  };
  for (const auto& [stored, expected] : cases) {
    SCOPED_TRACE(stored ? std::to_string(*stored) : "missing");
    if (stored) Store().SetFloat("Sensitivity", *stored);
    else Store().Delete("Sensitivity");
    Store().Close();
    ASSERT_TRUE(Store().Open(mDir / "prefs.sqlite3"));
    // No case expects 3, so a start-up that left the sensitivity alone would fail in each pass.
    // The new world below gives each case its own first frame.
    FPSController::Sensitivity = 3.0f;
    cc::World map;
    map.CreateObject("GameStart").AddComponent<LoadGame>();
    map.Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(FPSController::Sensitivity, expected);
  }
}

// Components created before the start-up in the same scene still find the registry prepared.
TEST_F(LoadGameTest, otherComponents_should_startAfterTheMapStartUp) {
  // All three objects start within the one frame below. If Start simply followed the order of
  // creation, the probe would record the registry before LoadGame had prepared it.
  StartProbe* probe = world.CreateObject("Player").AddComponent<StartProbe>();
  world.CreateObject("Canvas");
  world.CreateObject("GameStart").AddComponent<LoadGame>();
  Frame();
  EXPECT_EQ(probe->lifes, 100);
  EXPECT_TRUE(probe->backPack);
  EXPECT_TRUE(probe->canvas);
}

TEST_F(LoadGameTest, configuredCanvas_should_winOverTheObjectNamedCanvas) {
  world.CreateObject("Canvas");
  cc::SceneObject& hud = world.CreateObject("HudRoot");
  LoadGame* start = world.CreateObject("GameStart").AddComponent<LoadGame>();
  // Set after the component is added but before the first frame, in which the start-up reads it.
  // The lookup by name applies only when no canvas is configured.
  start->_Canvas = &hud;
  Frame();
  EXPECT_EQ(ObjectsGL::_Canvas.Get(), &hud);
}

// Restart after death: a new map scene runs the start-up again in the same process.
TEST_F(LoadGameTest, secondMapStart_should_keepFirstRowsAndRestoreLatestSave) {
  world.CreateObject("GameStart").AddComponent<LoadGame>();
  Frame();
  // Spoils the state left by the first start and changes the save, so the values below can only
  // come from the second start.
  ObjectsGL::_Lifes = 0;
  Store().SetInt("_Money", 40);
  Store().SetString("_BackPack", "2:1;");
  {
    cc::World map;
    map.CreateObject("GameStart").AddComponent<LoadGame>();
    map.Frame(1.0f / 60.0f);
  }
  EXPECT_EQ(ObjectsGL::_Lifes, 100);
  EXPECT_EQ(ObjectsGL::_Money, 40);
  ASSERT_EQ(ObjectsGL::_BackPack->size(), 1u);
  EXPECT_EQ(ObjectsGL::_Tasks.size(), 12u);
  EXPECT_EQ(ObjectsGL::_ItemsLibrary.size(), 10u);
  // The second start put its copy of item 2 at index 5 + 2 = 7. Both rows carry the same ID, so
  // only the address shows that the lookup stopped at the first.
  EXPECT_EQ(ObjectsGL::FindItem(2), &ObjectsGL::_ItemsLibrary[2]);
  EXPECT_EQ(ObjectsGL::FindTask(3)->ID_translate, 17);
}

TEST_F(LoadGameTest, online_should_placeTheLoadingOverlayUnderTheCanvas) {
  UseStandInContent();
  // Both passes use the same content and differ only in _Internet. Each has its own world, so an
  // overlay from one pass cannot be counted in the other.
  for (const bool online : {false, true}) {
    SCOPED_TRACE(online);
    ObjectsGL::_Internet = online;
    cc::World map;
    cc::SceneObject& canvas = map.CreateObject("Canvas");
    map.CreateObject("GameStart").AddComponent<LoadGame>();
    map.Frame(1.0f / 60.0f);
    const auto& children = canvas.GetTransform().Children();
    // Fatal on purpose: with the wrong number of children the access to children[0] below could
    // read past the end.
    ASSERT_EQ(children.size(), online ? 1u : 0u);
    if (online) {
      EXPECT_EQ(children[0]->Object().Name(), "LoadingAD");
    }
    // Searches the whole world, so an overlay created outside the canvas while offline is caught
    // too.
    EXPECT_EQ(map.FindByName("LoadingAD") != nullptr, online);
  }
}

}  // namespace
}  // namespace registry_test
