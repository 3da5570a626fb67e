// Scenes and templates from JSON: building, references by path, overrides and clear errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "engine/content/Content.h"
#include "support/TestWorld.h"
#include "engine/core/Reflection.h"

namespace cc::test {
namespace {
namespace fs = std::filesystem;

/// A component with a field of each kind the loader must handle.
class Probe : public Component {
 public:
  int count = 0;
  float speed = 1.5f;
  std::string label;
  Vec3 offset{0};
  // In JSON this is a path string. "Canvas/Panel" is looked up from the top of the scene, and "."
  // inside a template means that template's root object.
  ObjectRef target;
  // Takes the same kind of path as target, but ends up holding the Recorder component found on the
  // object that the path names.
  Ref<Recorder> recorder;
  int handled = 0;
  void _Handle() { ++handled; }
};

// The strings here are the keys the test JSON uses and the names the expected messages contain,
// such as "Probe.count". Renaming one means changing the JSON and the messages with it.
CC_REGISTER_COMPONENT(Probe, cc::Component) {
  t.Field("count", &Probe::count);
  t.Field("speed", &Probe::speed);
  t.Field("label", &Probe::label);
  t.Field("offset", &Probe::offset);
  t.Field("target", &Probe::target);
  t.Field("recorder", &Probe::recorder);
  t.Handler("_Handle", &Probe::_Handle);
}

// Gives each test a content root of its own in the temp directory, so a test sees only the scenes
// and templates it writes itself. The world and Step come from WorldFixture.
class ContentFixture : public ::testing::Test, public WorldFixture {
 protected:
  void SetUp() override {
    // The process id and the test name keep test runs in parallel from sharing a directory. The
    // name of a parameterised test contains a slash, so its directory lies one level deeper.
    mDir = fs::temp_directory_path() / ("cc-content-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Write opens files but makes no directories, so every folder that a test writes to must exist
    // by now. A file for any other folder would fail to open without a word.
    fs::create_directories(mDir / "scenes");
    fs::create_directories(mDir / "templates" / "Props");
    Content::SetRoot(mDir.string());
    Content::Install(world);
  }
  void TearDown() override {
    // The content root is static and outlives the fixture. Without this line, later tests in the
    // same process would look for content in the directory deleted below.
    Content::SetRoot(CC_SOURCE_CONTENT_DIR);
    fs::remove_all(mDir);
  }
  void Write(const std::string& rel, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text is fully on
    // disk before a test loads it.
    std::ofstream(mDir / rel) << text;
    // Drops what the loader has cached, so a file written after an earlier load is read afresh.
    Content::ClearCache();
  }
  fs::path mDir;
};

TEST_F(ContentFixture, scene_should_build_objects_fields_and_references) {
  Write("scenes/Town.json", R"({"objects": [
    {"name": "Canvas", "children": [{"name": "Panel", "active": false,
       "components": [{"type": "Recorder", "label": "panel"}]}]},
    {"name": "Thing", "tag": "Bots", "layer": "Ignore Raycast", "position": [1, 2, 3],
     "components": [{"type": "Probe", "count": 4, "speed": 2, "label": "hi", "offset": [0, 1, 0],
                     "target": "Canvas/Panel", "recorder": "Canvas/Panel"}]}]})");
  ASSERT_TRUE(world.LoadSceneImmediately("Town"));
  SceneObject* thing = world.FindByName("Thing");
  ASSERT_NE(thing, nullptr);
  EXPECT_EQ(thing->Tag(), "Bots");
  // The JSON gives the layer by its display name, with a space, and the loader maps it to the
  // layer constant.
  EXPECT_EQ(thing->Layer(), Layers::IgnoreRaycast);
  EXPECT_EQ(thing->GetTransform().Position(), Vec3(1, 2, 3));
  auto* p = thing->GetComponent<Probe>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->count, 4);
  // The JSON holds the integer 2, so this also shows that a float field accepts a whole number.
  // The value differs from the default of 1.5, so an ignored field would fail here.
  EXPECT_FLOAT_EQ(p->speed, 2.0f);
  EXPECT_EQ(p->label, "hi");
  ASSERT_TRUE(p->target);
  EXPECT_EQ(p->target->Name(), "Panel");
  // Panel is switched off in the file, so the path lookup must also find inactive objects.
  EXPECT_FALSE(p->target->ActiveSelf());
  ASSERT_TRUE(p->recorder);
  // The label proves that the reference reached the Recorder that was built from this file, with
  // its own fields loaded.
  EXPECT_EQ(p->recorder->label, "panel");
}

TEST_F(ContentFixture, template_should_instantiate_at_own_pose_or_at_point) {
  // The Probe sits on the child Lid, not on the root, so "." can only give Box if it is resolved
  // from the template's root and not from the component's own object.
  Write("templates/Props/Box.json", R"({"name": "Box", "position": [5, 0, 5], "rotation": [0, 90, 0],
     "children": [{"name": "Lid", "components": [{"type": "Probe", "target": "."}]}]})");
  SceneObject* a = Content::Instantiate(world, "Props/Box");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->GetTransform().Position(), Vec3(5, 0, 5));
  // The angle passes through a rotation and back, so it is compared with a tolerance, unlike the
  // position.
  EXPECT_NEAR(a->GetTransform().EulerAngles().y, 90, 1e-3);
  Probe* lid = a->GetTransform().Find("Lid")->Object().GetComponent<Probe>();
  EXPECT_EQ(lid->target.Get(), a) << "'.' is the template's own root";
  // Giving a point replaces the whole pose of the file, not just the position: [5, 0, 5] becomes
  // (0, 1, 0), and the yaw of 90 is dropped too.
  SceneObject* b = Content::Instantiate(world, "Props/Box", Vec3(0, 1, 0));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->GetTransform().Position(), Vec3(0, 1, 0));
  EXPECT_NEAR(Angle(b->GetTransform().Rotation(), IdentityQuat()), 0, 1e-3) << "identity rotation at a point";
}

// A component listed beside "template" is merged into the template's component of the same type.
// Only the fields it names change: count goes from 1 to 7, while label stays "crate".
TEST_F(ContentFixture, nested_template_should_take_overrides) {
  Write("templates/Props/Crate.json", R"({"name": "Crate", "components": [{"type": "Probe", "count": 1, "label": "crate"}]})");
  Write("scenes/Yard.json", R"({"objects": [{"template": "Props/Crate", "name": "BigCrate", "position": [0, 0, 9],
      "components": [{"type": "Probe", "count": 7}]}]})");
  ASSERT_TRUE(world.LoadSceneImmediately("Yard"));
  // The name is overridden as well, so the object is found as BigCrate and not as Crate.
  SceneObject* c = world.FindByName("BigCrate");
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(c->GetComponents<Probe>().size(), 1u) << "an override, not a second component";
  EXPECT_EQ(c->GetComponent<Probe>()->count, 7);
  EXPECT_EQ(c->GetComponent<Probe>()->label, "crate");
}

// The merging of components by type belongs to template overrides alone. In a plain object, two
// entries of one type make two components, kept in the order of the file.
TEST_F(ContentFixture, plain_object_should_keep_two_components_of_one_type) {
  Write("scenes/Twin.json", R"({"objects": [{"name": "Two", "components": [
      {"type": "Probe", "count": 1}, {"type": "Probe", "count": 2}]}]})");
  ASSERT_TRUE(world.LoadSceneImmediately("Twin"));
  const auto probes = world.FindByName("Two")->GetComponents<Probe>();
  ASSERT_EQ(probes.size(), 2u);
  EXPECT_EQ(probes[0]->count, 1);
  EXPECT_EQ(probes[1]->count, 2);
}

struct BadContentCase {
  const char* name;
  // Goes between the brackets of the scene's object list, so it may hold several objects separated
  // by commas. Each case lists "Good" first, followed by the faulty object.
  const char* objects;
  // A fragment of the message, not its full text, so the wording around it may change.
  const char* expectedInMessage;
};

class BadContent : public ContentFixture, public ::testing::WithParamInterface<BadContentCase> {};

TEST_P(BadContent, bad_content_should_report_file_object_and_field) {
  Write("scenes/Bad.json", std::string(R"({"objects": [)") + GetParam().objects + "]}");
  // The load returns false although part of the scene was built: the result tells whether there
  // were errors, not whether the world is empty.
  EXPECT_FALSE(world.LoadSceneImmediately("Bad"));
  ASSERT_FALSE(Content::LastErrors().empty());
  // Looks at the first error only, so the expected message must come before any that follow from
  // it.
  const std::string& msg = Content::LastErrors().front();
  EXPECT_NE(msg.find("Bad.json"), std::string::npos) << msg;
  EXPECT_NE(msg.find(GetParam().expectedInMessage), std::string::npos) << msg;
  EXPECT_NE(world.FindByName("Good"), nullptr) << "the rest of the scene is still built";
}

// The lambda makes each case's name the suffix of its test name. GoogleTest accepts only letters,
// digits and underscores there, and the names must differ from each other.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadContent,
    ::testing::Values(
        BadContentCase{"unknown_component", R"({"name": "Good"}, {"name": "X", "components": [{"type": "Nope"}]})", "unknown component type 'Nope'"},
        BadContentCase{"unknown_field", R"({"name": "Good"}, {"name": "X", "components": [{"type": "Probe", "colour": 1}]})", "X: Probe.colour"},
        BadContentCase{"wrong_type", R"({"name": "Good"}, {"name": "X", "components": [{"type": "Probe", "count": "four"}]})", "Probe.count: expected an integer"},
        BadContentCase{"unknown_template", R"({"name": "Good"}, {"template": "Props/Missing"})", "unknown template 'Props/Missing'"},
        BadContentCase{"dangling_reference", R"({"name": "Good"}, {"name": "X", "components": [{"type": "Probe", "target": "No/Such"}]})", "reference 'No/Such' names no object"},
        BadContentCase{"bad_vector", R"({"name": "Good"}, {"name": "X", "position": [1, 2]})", "X: position"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContentFixture, malformed_file_and_missing_template_should_fail_soft) {
  Write("scenes/Broken.json", "{ not json");
  // A file that cannot be parsed gives false, and a template that does not exist gives null below.
  // Neither may throw or end the process.
  EXPECT_FALSE(world.LoadSceneImmediately("Broken"));
  EXPECT_EQ(Content::Instantiate(world, "Props/Nothing"), nullptr);
  EXPECT_FALSE(Content::LastErrors().empty());
}

TEST_F(ContentFixture, scene_load_should_happen_at_end_of_frame_and_unload_old_objects) {
  Write("scenes/A.json", R"({"objects": [{"name": "InA"}]})");
  Write("scenes/B.json", R"({"objects": [{"name": "InB"}]})");
  // Lists the scenes against alphabetical order, so the indices must come from this file: B is 0
  // and A is 1.
  Write("scenes/build.json", R"(["B", "A"])");
  // SetUp set the root before build.json existed. The same root is set again now that the file is
  // there, before any scene index is used.
  Content::SetRoot(mDir.string());
  ASSERT_TRUE(world.LoadSceneImmediately("A"));
  EXPECT_EQ(world.SceneIndex(), 1);
  // Only asks for scene 0, which is B. The objects of A must stay until the frame ends, so code
  // that still runs in this frame can go on using them.
  world.LoadScene(0);
  EXPECT_NE(world.FindByName("InA"), nullptr);
  // The end of this frame does the switch: the old objects go and those of B are built.
  Step();
  EXPECT_EQ(world.FindByName("InA"), nullptr);
  EXPECT_NE(world.FindByName("InB"), nullptr);
  EXPECT_EQ(world.SceneName(), "B");
}

// Damaged content: every case finishes building (no crash, no endless build), gives a clear
// message naming the file and the place, and leaves no transform with a non-finite value.
struct DamagedCase {
  const char* name;
  std::string scene;                                         // text of scenes/Bad.json
  std::vector<std::pair<std::string, std::string>> files;    // other files: path, text
  // Must occur in exactly one of the reported errors, so choose a fragment that no other message
  // of the case contains.
  const char* expectedInMessage;
  bool goodBuilt;                                            // the object "Good" is still built
  // GoogleTest finds this by argument-dependent lookup and prints the case's short name instead of
  // the bytes of the struct.
  friend void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }
};

// Builds deeply nested text: Nested(2, "[", "1", "]") gives "[[1]]". With zero levels only the
// inner text is left.
std::string Nested(int levels, const std::string& open, const std::string& inner, const std::string& close) {
  std::string s;
  for (int i = 0; i < levels; ++i) s += open;
  s += inner;
  for (int i = 0; i < levels; ++i) s += close;
  return s;
}

class DamagedContent : public ContentFixture, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedContent, damagedFile_should_giveOneClearMessageAndBuildTheRest) {
  const DamagedCase& c = GetParam();
  // The extra files are written before the scene that refers to them, and before anything is
  // loaded. Their paths must lie in folders that SetUp made.
  for (const auto& [path, text] : c.files) Write(path, text);
  Write("scenes/Bad.json", c.scene);
  ::testing::internal::CaptureStderr();
  // The result is not checked here, since the cases differ in how much gets built. The errors and
  // the goodBuilt flag decide.
  world.LoadSceneImmediately("Bad");
  // Ends the capture started above. Nothing between the two may leave the test early, or stderr
  // would stay captured for the tests that follow. The text is shown only if no error was
  // recorded.
  const std::string log = ::testing::internal::GetCapturedStderr();
  const auto& errors = Content::LastErrors();
  ASSERT_FALSE(errors.empty()) << log;
  // Searches all the errors and not just the first, because damaged content may give other
  // messages too.
  const auto hit = std::find_if(errors.begin(), errors.end(),
                                [&](const std::string& e) { return e.find(c.expectedInMessage) != std::string::npos; });
  ASSERT_NE(hit, errors.end()) << ::testing::PrintToString(errors);
  EXPECT_NE(hit->find(".json"), std::string::npos) << "names the file: " << *hit;
  // Exactly one match is allowed. In templateTwiceInItself, for example, the template includes
  // itself through two children, yet the cycle may be reported only once.
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [&](const std::string& e) { return e.find(c.expectedInMessage) != std::string::npos; }),
            1)
      << "one message, not one per object";
  // Checks both directions: where the whole file is unusable goodBuilt is false, and then "Good"
  // must not exist either.
  EXPECT_EQ(world.FindByName("Good") != nullptr, c.goodBuilt);
  world.ForEachObject([](SceneObject& o) {
    const Transform& t = o.GetTransform();
    for (const Vec3& v : {t.LocalPosition(), t.LocalScale(), t.EulerAngles()}) {
      // A number such as 1e39 is valid in JSON but above the largest float, about 3.4e38, so
      // storing it unchecked could put an infinity into the transform.
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << o.Name();
    }
  });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedContent,
    ::testing::Values(
        DamagedCase{"truncated", "{\"objects\": [\n  {\"name\": \"Good\"},\n  {\"name\": \"X\"", {},
                    "Bad.json: malformed JSON at line 3, column", false},
        DamagedCase{"wrongSeparator", "{\"objects\": [\n {\"name\": \"Good\"};\n]}", {},
                    "malformed JSON at line 2, column 18", false},
        DamagedCase{"numberName", R"({"objects": [{"name": "Good"}, {"name": 5}]})", {}, "\"name\" must be a string", true},
        DamagedCase{"childName", R"({"objects": [{"name": "Good", "children": [{"name": [1]}]}]})", {},
                    "Good/Object: \"name\" must be a string", true},
        DamagedCase{"templateRootName", R"({"objects": [{"name": "Good"}, {"template": "Props/T"}]})",
                    {{"templates/Props/T.json", R"({"name": {"a": 1}})"}}, "T.json: Props/T: \"name\" must be a string", true},
        DamagedCase{"notAnObject", R"({"objects": [{"name": "Good"}, 5]})", {}, "must be a JSON object", true},
        DamagedCase{"scalarFile", "42", {}, "a scene file must be", false},
        DamagedCase{"templateTwiceInItself", R"({"objects": [{"name": "Good"}, {"template": "Props/Loop"}]})",
                    {{"templates/Props/Loop.json",
                      R"({"name": "Loop", "children": [{"template": "Props/Loop"}, {"template": "Props/Loop"}]})"}},
                    "template 'Props/Loop' includes itself (Props/Loop > Props/Loop)", true},
        DamagedCase{"templatesInEachOther", R"({"objects": [{"name": "Good"}, {"template": "Props/A"}]})",
                    {{"templates/Props/A.json", R"({"name": "A", "children": [{"template": "Props/B"}]})"},
                     {"templates/Props/B.json", R"({"name": "B", "children": [{"template": "Props/A"}, {"template": "Props/A"}]})"}},
                    "template 'Props/A' includes itself (Props/A > Props/B > Props/A)", true},
        DamagedCase{"deepChildren",
                    "{\"objects\": [{\"name\": \"Good\"}, " + Nested(400, "{\"name\": \"N\", \"children\": [", "{}", "]}") + "]}",
                    {}, "levels deep", true},
        DamagedCase{"deepValue",
                    "{\"objects\": [{\"name\": \"Good\", \"comment\": " + Nested(5000, "[", "1", "]") + "}]}", {},
                    "nest more than 1000 deep at line 1", false},
        DamagedCase{"hugePosition", R"({"objects": [{"name": "Good"}, {"name": "X", "position": [1e39, 0, 0]}]})", {},
                    "X: position: the number 1e+39 is out of the range of a float", true},
        DamagedCase{"hugeField",
                    R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Probe", "speed": -1e300}]}]})", {},
                    "Probe.speed: the number -1e+300 is out of the range of a float", true},
        DamagedCase{"hugeInteger",
                    R"({"objects": [{"name": "Good"}, {"name": "X", "components": [{"type": "Probe", "count": 1e39}]}]})", {},
                    "Probe.count: expected an integer", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Deep nesting past the levels' limit is refused without overflowing the stack.
TEST_F(ContentFixture, childrenTenThousandDeep_should_stopAtTheDepthLimit) {
  // Hands over parsed JSON directly. As a scene file this text would already be refused for
  // nesting more than 1000 deep, and the limit on object levels would never be reached. No file
  // called memory.json is written.
  Content::BuildObject(world, Json::parse(Nested(10'000, R"({"name": "N", "children": [)", "{}", "]}")), nullptr,
                       "memory.json");
  ASSERT_FALSE(Content::LastErrors().empty());
  EXPECT_NE(Content::LastErrors().front().find("levels deep"), std::string::npos) << Content::LastErrors().front();
  // Shows that the build stopped near the limit, instead of making thousands of objects and only
  // then complaining.
  EXPECT_LE(world.ObjectCount(), 102u);
}

// A build that grows too large (templates that fan out without a cycle) stops with one message.
TEST_F(ContentFixture, buildPastTheObjectLimit_should_stopWithOneMessage) {
  // The limits are shared static state, so this must be a copy and not a reference, or there would
  // be nothing to restore.
  const Content::BuildLimits saved = Content::Limits();
  Content::Limits().maxObjects = 500;
  Write("templates/Props/Leaf.json", R"({"name": "Leaf"})");
  std::string fan = R"({"name": "Fan", "children": [)";
  // A comma goes before each entry but the first. One Fan comes to 41 objects: its root and 40
  // leaves.
  for (int i = 0; i < 40; ++i) fan += std::string(i ? "," : "") + R"({"template": "Props/Leaf"})";
  Write("templates/Props/Fan.json", fan + "]}");
  std::string scene = R"({"objects": [{"name": "Good"})";
  // The scene asks for 30 fans of 41 objects plus "Good", 1231 in all. Twelve fans and "Good" make
  // 493, so the limit of 500 is reached inside the thirteenth.
  for (int i = 0; i < 30; ++i) scene += R"(, {"template": "Props/Fan"})";
  Write("scenes/Big.json", scene + "]}");
  world.LoadSceneImmediately("Big");
  // Restored before the first assertion, because a failed ASSERT returns from the test at once and
  // would leave the low limit in place for later tests.
  Content::Limits() = saved;
  const auto& errors = Content::LastErrors();
  ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
  EXPECT_NE(errors.front().find("Big.json: more than 500 objects in one build, reached at"), std::string::npos)
      << errors.front();
  EXPECT_LE(world.ObjectCount(), 500u);
  // "Good" comes first in the scene, so it is built long before the limit is reached and must not
  // be removed when the build stops.
  EXPECT_NE(world.FindByName("Good"), nullptr);
}

// The build order: a file that is no list of names says so, instead of silently changing which
// scene comes first.
struct BuildOrderCase {
  const char* name;
  const char* text;
  // Looked for in the text written to stderr, not in Content::LastErrors as in the tests above.
  const char* expectedInMessage;
  friend void PrintTo(const BuildOrderCase& c, std::ostream* os) { *os << c.name; }
};

class BadBuildOrder : public ContentFixture, public ::testing::WithParamInterface<BuildOrderCase> {};

TEST_P(BadBuildOrder, buildFile_should_beReported) {
  // Both scenes exist and are valid, so whatever is reported can only be about build.json.
  Write("scenes/B.json", R"({"objects": []})");
  Write("scenes/A.json", R"({"objects": []})");
  Write("scenes/build.json", GetParam().text);
  ::testing::internal::CaptureStderr();
  const std::vector<std::string> order = Content::BuildOrder();
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("build.json"), std::string::npos) << log;
  EXPECT_NE(log.find(GetParam().expectedInMessage), std::string::npos) << log;
  // Holds for every case. With a bad entry, B and A are still there; where the file gives no
  // usable list at all, both scenes must be listed all the same.
  EXPECT_EQ(order.size(), 2u) << "every scene still loads by name";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadBuildOrder,
                         ::testing::Values(BuildOrderCase{"object", R"({"first": "B"})", "must be a list of scene names"},
                                           BuildOrderCase{"string", R"("B")", "must be a list of scene names"},
                                           BuildOrderCase{"malformed", "[\"B\",\n \"A\"", "line 2, column"},
                                           BuildOrderCase{"numberEntry", R"(["B", 3, "A"])", "entry 1 must be a scene name"},
                                           BuildOrderCase{"missingScene", R"(["B", "Nope", "A"])", "entry 1 names no scene file"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cc::test
