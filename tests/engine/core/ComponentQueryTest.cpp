// Component type queries by class number, which hooks a class overrides, and the world's index of
// live components by class.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/TestWorld.h"
#include "engine/core/Registration.h"

namespace cc {
namespace {

// Attaches small component classes to objects in a test world and checks what the world then says
// of them: which component answers a query for a class, base or interface, which classes take part
// in the update passes and in what order, and how version numbers, hierarchy order and name
// lookups follow changes. The classes at the top supply the inheritance shapes and hook overrides
// the tests need. Destruction takes effect at the end of a frame, so tests that destroy something
// step the world before checking that it is gone.
class Shape : public Component {};
class Square : public Shape {};
// Shares no base with Component, so a query for it has to cross from one base of the object to the
// other.
class Speaker {  // an interface that is not a component
 public:
  virtual ~Speaker() = default;
  virtual std::string Say() const = 0;
};
class Parrot : public Component, public Speaker {
 public:
  std::string Say() const override { return "parrot"; }
};
// Component is not the first base: a cast to it must move the pointer.
class Radio : public Speaker, public Component {
 public:
  std::string Say() const override { return "radio"; }
  int station = 7;
};
// Unrelated to Shape and to Speaker: one test asks for it where it is absent, then puts it alone
// on an object to get a sure miss for Shape.
class Lonely : public Component {};

class NoHooks : public Component {};
class Updater : public Component {
 public:
  void Update() override {}
};
// Declares no hook itself; the Update it gets from Updater must still count.
class InheritsUpdate : public Updater {};
class FixedOnly : public Component {
 public:
  void FixedUpdate() override {}
};
// The override is private, so the detection cannot depend on naming the member from outside the
// class.
class PrivateUpdate : public Component {
  void Update() override {}
};

// Logs its updates; registered, so content can add it by name.
class NamedUpdater : public Component {
 public:
  // Nothing is logged here; the test that adds this class by name reads the counter instead.
  int updates = 0;
  void Update() override { ++updates; }
};
CC_REGISTER_COMPONENT(NamedUpdater, cc::Component) {}

// Logs "<label>" into the shared log on Update; the label says which class ran.
class Tick : public Component {
 public:
  std::string label;
  void Update() override { test::Log().push_back(label + ":Update"); }
  // Logged with the shorter suffix ":Fixed", so a physics call and an update of the same object
  // stay apart in the log.
  void FixedUpdate() override { test::Log().push_back(label + ":Fixed"); }
};
// Adds nothing to Tick, but being a class of its own it can be given an execution order without
// moving the plain Tick components.
class LateTick : public Tick {};
class Quiet : public Component {};

TEST(ComponentClass, hooks_should_be_detected_from_the_class) {
  struct Case {
    const char* name;
    // Held by reference, since there is one lasting record per class, as the address check at the
    // end of the test confirms.
    const ComponentClass& cls;
    bool update, fixed;
  };
  const Case cases[] = {
      {"NoHooks", ComponentClassOf<NoHooks>(), false, false},
      {"Updater", ComponentClassOf<Updater>(), true, false},
      {"InheritsUpdate", ComponentClassOf<InheritsUpdate>(), true, false},
      {"FixedOnly", ComponentClassOf<FixedOnly>(), false, true},
      {"PrivateUpdate", ComponentClassOf<PrivateUpdate>(), true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cls.hasUpdate, c.update) << c.name;
    EXPECT_EQ(c.cls.hasFixedUpdate, c.fixed) << c.name;
  }
  // Ids tell classes apart, and asking twice gives the same record, so records can be compared by
  // address.
  EXPECT_NE(ComponentClassOf<NoHooks>().id, ComponentClassOf<Updater>().id);
  EXPECT_EQ(&ComponentClassOf<Updater>(), &ComponentClassOf<Updater>());
}

class ComponentQuery : public ::testing::Test {
 protected:
  test::WorldFixture fx;
};

TEST_F(ComponentQuery, queries_should_find_derived_classes_interfaces_and_bases) {
  SceneObject& o = fx.world.CreateObject("o");
  Square* square = o.AddComponent<Square>();
  Parrot* parrot = o.AddComponent<Parrot>();
  Radio* radio = o.AddComponent<Radio>();
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learned
    EXPECT_EQ(o.GetComponent<Shape>(), square);
    EXPECT_EQ(o.GetComponent<Square>(), square);
    EXPECT_EQ(o.GetComponent<Parrot>(), parrot);
    EXPECT_EQ(o.GetComponent<Lonely>(), nullptr);
    ASSERT_EQ(o.GetComponent<Radio>(), radio);
    // Speaker comes first in Radio, so its Component part does not sit at the start of the object.
    // A conversion that did not move the pointer would read station from the wrong place and not
    // give 7.
    EXPECT_EQ(o.GetComponent<Radio>()->station, 7);
    // Square is no Speaker and is left out; the other two come in the order they were added.
    const std::vector<Speaker*> speakers = o.GetComponents<Speaker>();
    ASSERT_EQ(speakers.size(), 2u);
    EXPECT_EQ(speakers[0]->Say(), "parrot");
    EXPECT_EQ(speakers[1]->Say(), "radio");
    EXPECT_EQ(o.GetComponents<Component>().size(), 3u);
    // The same lookup has to work through a const object, asking for a const class.
    const SceneObject& view = o;
    EXPECT_EQ(view.GetComponent<const Shape>(), square);
  }
  // A plain base queried on a class it does not match stays a miss for later objects of that class.
  SceneObject& other = fx.world.CreateObject("other");
  other.AddComponent<Lonely>();
  EXPECT_EQ(other.GetComponent<Shape>(), nullptr);
  EXPECT_NE(other.GetComponent<Lonely>(), nullptr);
}

TEST_F(ComponentQuery, destroyed_components_should_not_be_found_or_indexed) {
  SceneObject& o = fx.world.CreateObject("o");
  Square* square = o.AddComponent<Square>();
  o.AddComponent<Shape>();
  fx.world.Destroy(square);
  EXPECT_EQ(o.GetComponent<Square>(), square) << "still there until the end of the frame";
  fx.Step();
  EXPECT_EQ(o.GetComponent<Square>(), nullptr);
  std::vector<Shape*> shapes;
  // Square derives from Shape, so an entry left behind for the destroyed one could show up here as
  // a second shape.
  fx.world.ForEachComponentOfType<Shape>([&](Shape& s) { shapes.push_back(&s); });
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(shapes[0], o.GetComponent<Shape>());
}

TEST_F(ComponentQuery, component_added_by_name_should_get_its_class_and_type) {
  SceneObject& o = fx.world.CreateObject("o");
  Component* c = o.AddComponent("NamedUpdater");
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->Class(), nullptr);
  // Adding by name must lead to the same class record as the template call, not to a second one.
  EXPECT_EQ(c->Class(), &ComponentClassOf<NamedUpdater>());
  EXPECT_EQ(c->TypeName(), "NamedUpdater");
  fx.Step(3);
  EXPECT_EQ(static_cast<NamedUpdater*>(c)->updates, 3);
  // An unregistered class has no registered type, even when its base has one.
  EXPECT_EQ(o.AddComponent<Square>()->Type(), nullptr);
}

TEST_F(ComponentQuery, update_passes_should_skip_classes_without_hooks_and_keep_the_order) {
  // The "late" object is created first, so only this order can put it behind "a" and "b".
  World::SetExecutionOrder(typeid(LateTick), 50);
  std::vector<SceneObject*> objects;
  for (const char* name : {"late", "a", "quiet", "b"}) objects.push_back(&fx.world.CreateObject(name));
  objects[0]->AddComponent<LateTick>()->label = "late";
  objects[1]->AddComponent<Tick>()->label = "a";
  objects[2]->AddComponent<Quiet>();
  objects[3]->AddComponent<Tick>()->label = "b";
  // Starting happens ahead of the measured frame, and the log is then cleared, so only that
  // frame's calls are compared.
  fx.world.RunStartPass();
  test::Log().clear();
  fx.world.Frame(0.02f);  // one physics step and one update
  EXPECT_EQ(test::Log(), (std::vector<std::string>{"a:Fixed", "b:Fixed", "late:Fixed", "a:Update", "b:Update", "late:Update"}));
  // The order is set on the World class, not on this world, so it would outlast the test.
  World::SetExecutionOrder(typeid(LateTick), 0);
}

TEST_F(ComponentQuery, index_versions_should_follow_components_and_hierarchy_changes) {
  World& w = fx.world;
  SceneObject& a = w.CreateObject("a");
  SceneObject& b = w.CreateObject("b");
  // Versions are only compared for equal or different; by how much they grow is not fixed here.
  const uint64_t components = w.ComponentSetVersion(), hierarchy = w.HierarchyVersion();
  w.CreateObject("c", &a);
  EXPECT_EQ(w.HierarchyVersion(), hierarchy) << "a new last child moves no one";
  b.AddComponent<Square>();
  EXPECT_NE(w.ComponentSetVersion(), components);
  const uint64_t added = w.ComponentSetVersion();
  fx.Step();
  EXPECT_EQ(w.ComponentSetVersion(), added) << "a frame with no change";
  b.GetTransform().SetParent(&a.GetTransform());
  const uint64_t reparented = w.HierarchyVersion();
  EXPECT_NE(reparented, hierarchy);
  // Under a the children were c, b; this puts b in front of c, so the order changes though no
  // parent does.
  b.GetTransform().SetSiblingIndex(0);
  EXPECT_NE(w.HierarchyVersion(), reparented);
  w.Destroy(&b);
  fx.Step();
  EXPECT_NE(w.ComponentSetVersion(), added);
}

TEST_F(ComponentQuery, hierarchy_order_should_match_the_walk_over_the_world) {
  World& w = fx.world;
  SceneObject& r1 = w.CreateObject("r1");
  SceneObject& r2 = w.CreateObject("r2");
  SceneObject& c1 = w.CreateObject("c1", &r1);
  w.CreateObject("c2", &r1);
  w.CreateObject("g1", &c1);
  w.CreateObject("c3", &r2);
  r2.GetTransform().SetParent(&c1.GetTransform());  // a subtree moved down
  // The tree is now r1 with c2 then c1, c1 with g1 then r2, and r2 with c3.
  c1.GetTransform().SetSiblingIndex(1);
  std::vector<SceneObject*> walk;
  w.ForEachObject([&](SceneObject& o) { walk.push_back(&o); });
  for (size_t i = 0; i < walk.size(); ++i) {
    // Runs over all pairs, including each object with itself, where i < j is false: an object does
    // not precede itself.
    for (size_t j = 0; j < walk.size(); ++j) {
      EXPECT_EQ(w.PrecedesInHierarchy(*walk[i], *walk[j]), i < j) << walk[i]->Name() << " / " << walk[j]->Name();
    }
  }
}

// FindAllByName keeps its answer between asks; every change that can alter it must show in the next
// ask, compared with a fresh walk over the world.
TEST_F(ComponentQuery, repeated_name_asks_should_follow_every_change) {
  World& w = fx.world;
  SceneObject& r1 = w.CreateObject("door");
  SceneObject& r2 = w.CreateObject("box");
  SceneObject& c1 = w.CreateObject("door", &r2);
  // Works the answer out anew from names and active states, in walk order, so FindAllByName is
  // held to the order as well as the content.
  auto walk = [&](bool includeInactive) {
    std::vector<SceneObject*> out;
    w.ForEachObject([&](SceneObject& o) {
      if (o.Name() == "door" && (includeInactive || o.ActiveInHierarchy())) out.push_back(&o);
    });
    return out;
  };
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes run in this order on one world, each building on the last. With the parent r2 off,
  // for example, three objects are named "door", but only the one under r1 is active.
  const std::vector<Change> changes = {
      {"nothing", [] {}},
      {"a new object of that name", [&] { w.CreateObject("door", &r1); }},
      {"a rename to it", [&] { r2.SetName("door"); }},
      {"a rename away from it", [&] { r1.SetName("gate"); }},
      {"a deactivated parent", [&] { r2.SetActive(false); }},
      {"a reactivated parent", [&] { r2.SetActive(true); }},
      {"a subtree moved before the others", [&] { c1.GetTransform().SetParent(nullptr); }},
      {"a sibling order change", [&] { w.CreateObject("door", &r2).GetTransform().SetSiblingIndex(0); }},
      {"a destroyed object, once freed",
       [&] {
         w.Destroy(&r2);
         fx.Step();
       }},
  };
  for (const Change& c : changes) {
    // Asking before the change matters: without a kept answer, the ask after it could not show a
    // stale one.
    for (bool includeInactive : {false, true}) (void)w.FindAllByName("door", includeInactive);  // keeps the answers
    c.apply();
    for (bool includeInactive : {false, true})
      EXPECT_EQ(w.FindAllByName("door", includeInactive), walk(includeInactive))
          << c.what << ", inactive " << includeInactive;
  }
}

}  // namespace
}  // namespace cc
