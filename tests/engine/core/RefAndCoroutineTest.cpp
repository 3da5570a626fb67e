// Weak references and timed sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestWorld.h"

namespace cc::test {
namespace {

// Checks how references and coroutines behave around the end of a frame, where World carries out
// destruction and scene loads. The Refs fixture supplies the world and the tests drive it through
// Step, so what a Ref or ObjectRef reads is compared before and after the frame that follows a
// Destroy. Sequencer stamps frame numbers into marks as its coroutine advances, which lets the
// timing tests measure waits in frames. Peer instead records, from inside OnDestroy, what a
// reference to its sibling still yields.
class Sequencer : public Component {
 public:
  std::vector<std::pair<std::string, int64_t>> marks;  // label, frame
  bool realTime = false;
  Coroutine Run() {
    marks.push_back({"begin", Time::frameCount});
    // No suspension lies between the first mark and this test, so realTime has to be set before
    // the frame that starts the component; changing it later has no effect on the wait.
    if (realTime) co_await WaitForSecondsRealtime(1.0);
    else co_await WaitForSeconds(1.0);
    marks.push_back({"after1s", Time::frameCount});
    co_await NextFrame();
    marks.push_back({"next", Time::frameCount});
  }
  void Start() override { StartCoroutine(Run()); }
};

class Refs : public ::testing::Test, public WorldFixture {};

TEST_F(Refs, object_ref_should_read_absent_after_destroy) {
  SceneObject& o = world.CreateObject("a");
  auto* r = o.AddComponent<Recorder>();
  ObjectRef ref(o);
  Ref<Recorder> cref(r);
  world.Destroy(&o);
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  // The freed slot is reused by a new object; the old handle must not see it.
  SceneObject& n = world.CreateObject("b");
  // Equal indices prove that the slot really was reused; without that, the absent ref below would
  // say nothing about stale handles.
  EXPECT_EQ(n.Id().index, ref.Id().index);
  EXPECT_FALSE(ref);
}

TEST_F(Refs, component_ref_should_read_absent_after_component_destroy) {
  SceneObject& o = world.CreateObject("a");
  Ref<Recorder> cref(o.AddComponent<Recorder>());
  Step();
  world.Destroy(cref.Get());
  Step();
  EXPECT_FALSE(cref);
  EXPECT_NE(world.Find(o.Id()), nullptr) << "the object survives";
}

// A component whose Component part does not start it: an interface base comes first.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
class TaggedRecorder : public Tagged, public Component {};

TEST_F(Refs, component_ref_should_read_its_own_component_only) {
  SceneObject& o = world.CreateObject("a");
  o.AddComponent<Recorder>();
  auto* tagged = o.AddComponent<TaggedRecorder>();
  // Tagged has its own data and comes first, so the Component part sits at a different address
  // from the whole object. The test stops here if the two coincide, since it would no longer
  // exercise the pointer adjustment.
  ASSERT_NE(static_cast<void*>(tagged), static_cast<void*>(static_cast<Component*>(tagged)));
  Ref<TaggedRecorder> ref(tagged);
  EXPECT_EQ(ref.Get(), tagged) << "behind another component, through a base that does not start it";
  world.Destroy(tagged);
  Step();
  // New components of the same type may take the freed address; the old reference stays absent.
  std::vector<TaggedRecorder*> added;
  // Several additions make reuse of the freed address likelier, though none is guaranteed; the
  // check after the loop holds either way.
  for (int i = 0; i < 4; ++i) added.push_back(o.AddComponent<TaggedRecorder>());
  EXPECT_EQ(ref.Get(), nullptr);
  for (TaggedRecorder* c : added) EXPECT_EQ(Ref<TaggedRecorder>(c).Get(), c);
}

// What a Peer saw in its OnDestroy: whether its sibling's OnDestroy had already run in this
// clean-up pass, and whether its reference to the sibling still read the component.
struct PeerNote {
  std::string who;
  bool otherAlreadyDestroyed;
  bool refRead;
};
std::vector<PeerNote>& PeerNotes() {
  static std::vector<PeerNote> notes;
  return notes;
}

class Peer : public Component {
 public:
  std::string label;
  std::string otherLabel;
  Ref<Peer> other;
  void OnDestroy() override {
    bool otherDone = false;
    // A peer's own note is added only after this scan, so a match means the sibling's OnDestroy
    // ran earlier.
    for (const PeerNote& n : PeerNotes()) otherDone = otherDone || n.who == otherLabel;
    PeerNotes().push_back({label, otherDone, other.Get() != nullptr});
  }
};

TEST_F(Refs, refReadInOnDestroy_should_beAbsentForASiblingDestroyedEarlierInThePass) {
  // The list is static and outlives a test, so old notes would upset the count and positions
  // checked below.
  PeerNotes().clear();
  SceneObject& parent = world.CreateObject("parent");
  Peer* a = world.CreateObject("a", &parent).AddComponent<Peer>();
  Peer* b = world.CreateObject("b", &parent).AddComponent<Peer>();
  a->label = b->otherLabel = "a";
  b->label = a->otherLabel = "b";
  a->other = b;
  b->other = a;
  Step();
  ASSERT_TRUE(a->other && b->other);
  world.Destroy(&parent);
  Step();
  ASSERT_EQ(PeerNotes().size(), 2u);
  // Notes are compared by position and not by label, so either sibling may be destroyed first.
  const PeerNote& first = PeerNotes()[0];
  const PeerNote& second = PeerNotes()[1];
  EXPECT_FALSE(first.otherAlreadyDestroyed);
  EXPECT_TRUE(first.refRead) << "the sibling is not destroyed yet";
  EXPECT_TRUE(second.otherAlreadyDestroyed);
  EXPECT_FALSE(second.refRead) << second.who << " still reached " << first.who << " after its OnDestroy";
}

TEST_F(Refs, refs_should_read_absent_after_scene_change) {
  world.SetSceneBuilder([](World& w, const std::string&) {
    w.CreateObject("fresh");
    return true;
  });
  SceneObject& o = world.CreateObject("old");
  ObjectRef ref(o);
  world.LoadScene("Next");
  EXPECT_TRUE(ref) << "the load happens at the end of the frame";
  Step();
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.SceneName(), "Next");
  EXPECT_NE(world.FindByName("fresh"), nullptr);
}

TEST_F(Refs, coroutine_should_wait_game_seconds_then_one_frame) {
  auto* s = world.CreateObject("a").AddComponent<Sequencer>();
  Step();
  ASSERT_EQ(s->marks.size(), 1u);
  const int64_t begin = s->marks[0].second;
  Step(59);
  EXPECT_EQ(s->marks.size(), 1u) << "59 frames are less than a second";
  Step();
  ASSERT_EQ(s->marks.size(), 2u);
  // If begin falls on frame 1, after1s must fall on frame 61: the earlier 59 steps reach frame 60
  // and the next one ends the wait.
  EXPECT_EQ(s->marks[1].second - begin, 60);
  Step();
  ASSERT_EQ(s->marks.size(), 3u);
  EXPECT_EQ(s->marks[2].second - s->marks[1].second, 1);
}

TEST_F(Refs, realtime_wait_should_ignore_time_scale) {
  auto* s = world.CreateObject("a").AddComponent<Sequencer>();
  s->realTime = true;
  Step();
  // Game time frozen, real time runs: the real-time wait still ends.
  for (int i = 0; i < 61; ++i) world.Frame(0.0f, 1.0f / 60.0f);
  // 61 frames of 1/60 s pass one second with a frame to spare for rounding; a third mark may
  // follow, hence at least two.
  EXPECT_GE(s->marks.size(), 2u);

  auto* g = world.CreateObject("b").AddComponent<Sequencer>();
  Step();
  for (int i = 0; i < 120; ++i) world.Frame(0.0f, 1.0f / 60.0f);
  EXPECT_EQ(g->marks.size(), 1u) << "a game-time wait does not end while game time stands still";
}

TEST_F(Refs, coroutine_should_end_with_its_owner) {
  SceneObject& o = world.CreateObject("a");
  auto* s = o.AddComponent<Sequencer>();
  Step();
  EXPECT_EQ(world.CoroutineCount(), 1u);
  world.Destroy(&o);
  Step();
  EXPECT_EQ(world.CoroutineCount(), 0u);
  Step(120);  // resuming a destroyed owner's sequence would crash under the sanitizers
  (void)s;
}

TEST_F(Refs, coroutine_should_end_when_object_is_deactivated) {
  SceneObject& o = world.CreateObject("a");
  auto* s = o.AddComponent<Sequencer>();
  Step();
  o.SetActive(false);
  // 120 frames are twice the one-second wait, so a coroutine that survived would have added a
  // second mark.
  Step(120);
  EXPECT_EQ(s->marks.size(), 1u);
  EXPECT_EQ(world.CoroutineCount(), 0u);
}

}  // namespace
}  // namespace cc::test
