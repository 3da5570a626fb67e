// The registry set-up, lookups by ID and the registry as tools read it.
#include "RegistryFixture.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "Scripts/FPSController/FPSController.h"

namespace registry_test {
namespace {

using cc::Json;

// Captured during static initialisation, before any test touches the registry.
const int kLifesAtProcessStart = ObjectsGL::_Lifes;
const bool kBackPackAtProcessStart = ObjectsGL::_BackPack.has_value();

// Compares only the captured constants and uses no fixture, so the result does not depend on which
// tests ran before. The 5 is the value before a map start; LoadGame sets the lives to 100.
TEST(ObjectsGLStart, processStart_should_holdLifes5AndNoBackPack) {
  EXPECT_EQ(kLifesAtProcessStart, 5);
  EXPECT_FALSE(kBackPackAtProcessStart);
}

using ObjectsGLSetUp = RegistryTest;

// Stage -> localised text of its phone message.
TEST_F(ObjectsGLSetUp, missionTable_should_mapEachStageToItsText) {
  ObjectsGL::SetUp();
  // The text number cannot be computed from the stage: stage 2 uses text 3 and stage 3 uses text
  // 17. A changed message therefore needs its row changed both in the table and here.
  const std::pair<int, int> expected[] = {{0, 0}, {1, 1}, {2, 3}, {3, 17}, {4, 18}, {5, 19}};
  // Fatal because the loop indexes _Tasks by the length of the expected list.
  ASSERT_EQ(ObjectsGL::_Tasks.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(ObjectsGL::_Tasks[i].ID, expected[i].first) << "row " << i;
    EXPECT_EQ(ObjectsGL::_Tasks[i].ID_translate, expected[i].second) << "row " << i;
  }
  // The stages end at 5, so 6 is the first ID without a row. The lookup answers with null and does
  // not fall back to the last stage.
  EXPECT_EQ(ObjectsGL::FindTask(6), nullptr);
}

TEST_F(ObjectsGLSetUp, itemCatalogue_should_holdFiveEntriesInOrderWithNoCount) {
  ObjectsGL::SetUp();
  struct Row {
    int id;
    const char* prefab;
    const char* name;
    const char* type;
    cc::Vec3 position, rotation;
  };
  // The order counts as much as the content: row i holds ID i, and other tests rely on that when
  // they compare FindItem(2) with the address of _ItemsLibrary[2].
  const Row expected[] = {
      {0, "AK12", "AK12 Assaults", "Gun", {0.14f, -0.135f, 0.226f}, {0, 180, 0}},
      {1, "F1", "F1 Grenade", "Grenade", {0.209f, -0.206f, 0.374f}, {0, 0, 0}},
      {2, "MP5", "MP5 Assaults", "Gun", {0.14f, -0.135f, 0.226f}, {0, 180, 0}},
      {3, "Bananas", "Bananas Food", "Food", {0, 0, 0}, {0, 0, 0}},
      {4, "Hamburger", "Hamburger Food", "Food", {0, 0, 0}, {0, 0, 0}},
  };
  ASSERT_EQ(ObjectsGL::_ItemsLibrary.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    const ItemsClass& item = ObjectsGL::_ItemsLibrary[i];
    SCOPED_TRACE(expected[i].prefab);
    EXPECT_EQ(item.ID, expected[i].id);
    EXPECT_EQ(item.Prefab, expected[i].prefab);
    EXPECT_EQ(item.Name, expected[i].name);
    EXPECT_EQ(item.Type, expected[i].type);
    // A new catalogue row starts with a count of 0, also for items that a backpack may already
    // hold.
    EXPECT_EQ(item.Cols, 0);
    EXPECT_EQ(item.PositionHand, expected[i].position);
    EXPECT_EQ(item.RotationHand, expected[i].rotation);
  }
}

// Every map start appends another copy; lookups must keep returning the rows built first, even
// after those rows were changed (the catalogue's Cols follows the backpack).
TEST_F(ObjectsGLSetUp, secondMapStart_should_appendCopiesThatLookupsNeverReach) {
  ObjectsGL::SetUp();
  // Marks the first copy. The rows appended next start with a count of 0, so the 7 found below
  // identifies the row in addition to its address.
  ObjectsGL::_ItemsLibrary[2].Cols = 7;
  ObjectsGL::SetUp();

  EXPECT_EQ(ObjectsGL::_Tasks.size(), 12u);
  EXPECT_EQ(ObjectsGL::_ItemsLibrary.size(), 10u);
  // Looked up after the second set-up, so no pointer is held while the list grows.
  ItemsClass* mp5 = ObjectsGL::FindItem(2);
  ASSERT_NE(mp5, nullptr);
  EXPECT_EQ(mp5, &ObjectsGL::_ItemsLibrary[2]);
  EXPECT_EQ(mp5->Prefab, "MP5");
  EXPECT_EQ(mp5->Cols, 7);
  TasksClass* stage3 = ObjectsGL::FindTask(3);
  ASSERT_NE(stage3, nullptr);
  // The copy of stage 3 lies at index 6 + 3 = 9. Its content is the same, so the address has to be
  // compared.
  EXPECT_EQ(stage3, &ObjectsGL::_Tasks[3]);
  EXPECT_EQ(stage3->ID_translate, 17);
}

TEST_F(ObjectsGLSetUp, lookupOnEmptyOrMissing_should_findNothing) {
  // The tables are still empty here, so even ID 0, which exists after the set-up, has no row, and
  // the current task is null as well. Callers have to expect null from both lookups.
  EXPECT_EQ(ObjectsGL::FindItem(0), nullptr);
  EXPECT_EQ(ObjectsGL::CurrentTask(), nullptr);
  ObjectsGL::SetUp();
  // 5 and -1 lie just outside the valid IDs 0 to 4 on either side. The ID is searched for and must
  // not be used as an index unchecked.
  EXPECT_EQ(ObjectsGL::FindItem(5), nullptr);
  EXPECT_EQ(ObjectsGL::FindItem(-1), nullptr);
  // CurrentTask follows _TaskID as it is at the moment of the call; no further set-up is needed
  // after the stage changes.
  ObjectsGL::_TaskID = 4;
  ASSERT_NE(ObjectsGL::CurrentTask(), nullptr);
  EXPECT_EQ(ObjectsGL::CurrentTask()->ID_translate, 18);
}

// A backpack entry carries only ID and Cols; its template name comes from the catalogue.
TEST_F(ObjectsGLSetUp, backPackEntry_should_takeItsPrefabFromTheCatalogue) {
  ObjectsGL::SetUp();
  ItemsClass entry;
  entry.ID = 4;
  entry.Cols = 2;
  EXPECT_TRUE(entry.Prefab.empty());
  ASSERT_NE(ObjectsGL::FindItem(entry.ID), nullptr);
  EXPECT_EQ(ObjectsGL::FindItem(entry.ID)->Prefab, "Hamburger");
}

// ---- The registry as the driver's global/setglobal see it ----

using ObjectsGLGlobals = RegistryTest;

// Returns a usable reference even for an unknown name: the failure is recorded without ending the
// test, and the caller gets a substitute whose getter yields "missing" and whose setter refuses.
// The caller's own checks then fail instead of dereferencing null.
const cc::TypeRegistry::Global& GlobalNamed(const std::string& name) {
  const cc::TypeRegistry::Global* g = cc::TypeRegistry::Instance().FindGlobal(name);
  if (!g) ADD_FAILURE() << name << " is not exposed";
  // Static because a reference to it is returned and must outlive the call.
  static const cc::TypeRegistry::Global missing{"", [] { return Json("missing"); },
                                                [](const Json&, cc::ReadContext&) { return false; }};
  return g ? *g : missing;
}

// The names are listed by hand, so a new registry field has to be added here to be covered. The
// check is not fatal, so one run reports all the names that are not exposed.
TEST_F(ObjectsGLGlobals, everyField_should_beExposed) {
  for (const char* field : {"_MessageText", "_Lifes", "_PlayerHide", "_PlayerDead", "_Player", "_FPSController",
                            "_TaskID", "_HandPlayer", "_MoneyScript", "_SpawnCarsController", "_ArrowToTask",
                            "_TaskUpdate", "_CanvasCarControll", "_Canvas", "_PhoneIco", "_Internet", "_Tasks",
                            "_ItemsLibrary", "_BackPack", "_Money"}) {
    EXPECT_NE(cc::TypeRegistry::Instance().FindGlobal(std::string("ObjectsGL.") + field), nullptr) << field;
  }
}

TEST_F(ObjectsGLGlobals, plainValues_should_readAndWrite) {
  cc::ReadContext ctx;
  ASSERT_TRUE(GlobalNamed("ObjectsGL._Money").set(Json(250), ctx));
  EXPECT_EQ(ObjectsGL::_Money, 250);
  EXPECT_EQ(GlobalNamed("ObjectsGL._Money").get(), Json(250));
  ASSERT_TRUE(GlobalNamed("ObjectsGL._Internet").set(Json(true), ctx));
  EXPECT_TRUE(ObjectsGL::_Internet);
  // A value of the wrong type is refused and the old one stays, here the 5 lives that the test
  // began with.
  EXPECT_FALSE(GlobalNamed("ObjectsGL._Lifes").set(Json("many"), ctx));
  EXPECT_EQ(ObjectsGL::_Lifes, 5);
}

TEST_F(ObjectsGLGlobals, lists_should_readAsArraysOfRecords) {
  // An unset backpack reads as null, so tools can tell it from a list.
  EXPECT_TRUE(GlobalNamed("ObjectsGL._BackPack").get().is_null());
  ObjectsGL::SetUp();
  ObjectsGL::_BackPack = std::vector<ItemsClass>{};
  ObjectsGL::_BackPack->push_back(ItemsClass{});
  ObjectsGL::_BackPack->back().ID = 4;
  ObjectsGL::_BackPack->back().Cols = 3;

  // The getter builds its JSON from the registry at the time of the call, which is why the lists
  // are filled first. A vector appears as an array of three numbers.
  const Json items = GlobalNamed("ObjectsGL._ItemsLibrary").get();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0]["Prefab"], "AK12");
  EXPECT_EQ(items[0]["RotationHand"], Json::parse("[0, 180, 0]"));
  // Compares the whole record, so a field added to the task type and exposed would fail here. The
  // items above and below are checked field by field, since they hold more than these tests need.
  EXPECT_EQ(GlobalNamed("ObjectsGL._Tasks").get()[3], Json::parse(R"({"ID": 3, "ID_translate": 17})"));
  const Json backPack = GlobalNamed("ObjectsGL._BackPack").get();
  ASSERT_EQ(backPack.size(), 1u);
  EXPECT_EQ(backPack[0]["ID"], 4);
  EXPECT_EQ(backPack[0]["Cols"], 3);
}

TEST_F(ObjectsGLGlobals, objectReference_should_readAsIdAndAbsentOnceDestroyed) {
  cc::World world;
  cc::SceneObject& canvas = world.CreateObject("Canvas");
  ObjectsGL::_Canvas = &canvas;
  EXPECT_EQ(GlobalNamed("ObjectsGL._Canvas").get(), Json(canvas.Id().Packed()));
  world.Destroy(&canvas);
  // The reference is checked only after a full frame, so the test says nothing about the time
  // between Destroy and the end of that frame.
  world.Frame(1.0f / 60.0f);
  // Nobody clears _Canvas here. The reference itself notices that its object is gone, both for
  // tools and when tested as a bool in code.
  EXPECT_TRUE(GlobalNamed("ObjectsGL._Canvas").get().is_null());
  EXPECT_FALSE(ObjectsGL::_Canvas);
}

// References to components are filled by the components themselves: tools may read, not set.
TEST_F(ObjectsGLGlobals, componentReference_should_readNullAndRefuseWrites) {
  for (const char* field : {"_FPSController", "_HandPlayer", "_MoneyScript", "_SpawnCarsController",
                            "_CanvasCarControll", "_PhoneIco"}) {
    SCOPED_TRACE(field);
    const auto& g = GlobalNamed(std::string("ObjectsGL.") + field);
    EXPECT_TRUE(g.get().is_null());
    // A new context for each field, so an error found in it can only come from the write below. A
    // refused write has to leave a message as well as return false.
    cc::ReadContext ctx;
    EXPECT_FALSE(g.set(Json(1), ctx));
    EXPECT_FALSE(ctx.errors.empty());
  }
}

TEST_F(ObjectsGLGlobals, presentComponentReference_should_readAsItsObjectsId) {
  cc::World world;
  cc::SceneObject& player = world.CreateObject("Player");
  player.SetActive(false);  // the controller never starts here
  // Set by hand because the controller does not start. The value read back is the ID of the object
  // that carries the component, so tools can use it like any other object reference.
  ObjectsGL::_FPSController = player.AddComponent<FPSController>();
  EXPECT_EQ(GlobalNamed("ObjectsGL._FPSController").get(), Json(player.Id().Packed()));
  world.Destroy(&player);
  world.Frame(1.0f / 60.0f);
  // Destroying the object takes its component along, so a component reference goes null in the
  // same way as an object reference.
  EXPECT_TRUE(GlobalNamed("ObjectsGL._FPSController").get().is_null());
}

}  // namespace
}  // namespace registry_test
