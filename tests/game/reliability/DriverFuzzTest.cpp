// Seeded, bounded fuzzing of the automation driver over the game's own screens: random and
// malformed lines, huge and non-finite numbers, references to objects that are gone. Every line
// gets exactly one JSON object on one line, with "ok" (and "error" when false), and nothing
// crashes. Run it under the sanitizer build too. CC_FUZZ_SEED and CC_FUZZ_LINES override the run.
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "game/flow/FlowFixture.h"

#include "engine/core/Reflection.h"
#include "engine/driver/Driver.h"

namespace flow_test {
namespace {

using Json = nlohmann::json;

// Lets the driver act on the test's world: frames run synchronously inside RunFrames with a fixed
// time step, so no window or real clock is involved.
class FlowDriverContext : public cc::DriverContext {
 public:
  // Takes a function instead of a reference, so the world is asked for again on every use, even
  // between two frames of one RunFrames call, and no stale reference is kept.
  explicit FlowDriverContext(std::function<cc::World&()> world, float dt) : mWorld(std::move(world)), mDt(dt) {}
  cc::World& GetWorld() override { return mWorld(); }
  void RunFrames(int frames) override {
    for (int i = 0; i < frames; ++i) mWorld().Frame(mDt, mDt);
  }
  float FrameSeconds() const override { return mDt; }
  bool HasWindow() const override { return false; }

 private:
  std::function<cc::World&()> mWorld;
  float mDt;
};

// Unset and empty variables both give the fallback. Text that does not start with a number reads
// as 0, which for the line count means that the loop does not run.
uint64_t EnvNumber(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::strtoull(v, nullptr, 10) : fallback;
}

// Builds lines from command templates filled from pools of real names, mixed with broken values.
// Type, member, handler and global names are collected once from the reflection registry; ids and
// object names grow as Learn reads the answers.
class Fuzzer {
 public:
  explicit Fuzzer(uint64_t seed) : mRandom(seed) {
    for (const cc::TypeInfo* t : cc::TypeRegistry::Instance().All()) {
      mTypes.push_back(t->name);
      for (const auto& f : t->fields) mMembers.push_back(t->name + "." + f.name);
      for (const auto& h : t->handlers) mHandlers.push_back(t->name + "." + h.name);
    }
    mGlobals = cc::TypeRegistry::Instance().GlobalNames();
  }

  /// Remembers ids and names the answers mention, so later lines reach real (and then dead) objects.
  void Learn(const Json& answer) {
    // An explicit stack walks the nested values without recursion. The pointers stay valid because
    // the answer is const and outlives the loop.
    std::vector<const Json*> stack{&answer};
    while (!stack.empty()) {
      const Json* j = stack.back();
      stack.pop_back();
      if (j->is_object()) {
        if (j->contains("id") && (*j)["id"].is_number_unsigned()) mIds.push_back((*j)["id"].get<uint64_t>());
        if (j->contains("name") && (*j)["name"].is_string() && mNames.size() < 400) mNames.push_back((*j)["name"]);
        for (const auto& [key, value] : j->items()) stack.push_back(&value);
      } else if (j->is_array()) {
        for (const Json& e : *j) stack.push_back(&e);
      }
    }
    // Drops the oldest ids, so 401 become 201. Older ids stay in use for a while, which is how
    // later lines come to name objects that are gone. This runs once per answer, so one large
    // answer can leave more than 400.
    if (mIds.size() > 400) mIds.erase(mIds.begin(), mIds.begin() + 200);
  }

  // OneOf builds all its options before it picks one, so the discarded ones use up random draws
  // too. Adding, removing or reordering an option therefore changes the lines that follow for the
  // same seed.
  std::string Line() {
    switch (Pick(12)) {
      case 0: return Garbage();
      case 1: return "step " + Number();
      case 2: return "wait " + Number();
      case 3: return "load " + OneOf({"Policy", "Main", "Task", "Map0", "Nowhere", "", "Main Main", Number()});
      case 4: return "find " + OneOf({"name=", "tag=", "type=", "", "x"}) + OneOf({Name(), Type(), "Player", ""});
      case 5: return "inspect " + Target();
      case 6: return "set " + Target() + " " + Member() + " " + Value();
      case 7: return Pick(2) ? "global " + Global() : "setglobal " + Global() + " " + Value();
      case 8: return "call " + Target() + " " + Handler();
      case 9: return "spawn " + OneOf({"UI/Message", "UI/PanelSetup", "UI/HudMap", "No/Such", "", "../../etc"}) +
                     (Pick(2) ? " " + Number() + " " + Number() + " " + Number() : "");
      case 10: return OneOf({"click ", "press ", "release ", "tap "}) + Target() + (Pick(2) ? " " + Number() : "");
      default:
        // Reached for 11 only, then split evenly over twelve lines, so "quit" comes about once in
        // 144 lines.
        return OneOf({"stick move " + Number() + " " + Number(), "stick look " + Number() + " " + Number(),
                      "stick look release", "key W down", "key " + Name() + " up", "ui", "scene",
                      "prefs get " + Key(), "prefs set " + Key() + " " + OneOf({"int", "float", "string", "bool"}) + " " + Number(),
                      "screenshot /nonexistent/x.png", "audio", "quit"});
    }
  }

 private:
  // The range is inclusive, hence n - 1. n must be at least 1, because 0 would wrap round to the
  // largest size_t.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(mRandom); }
  std::string OneOf(std::initializer_list<std::string> options) { return *(options.begin() + Pick(options.size())); }
  template <class List>
  std::string From(const List& list, const std::string& fallback) {
    // The empty check has to come first, since Pick cannot take 0.
    return list.empty() ? fallback : std::string(list[Pick(list.size())]);
  }

  // Kept to values that either run only a few frames or are refused at once.
  std::string Number() {
    return OneOf({"0", "1", "2", "-1", "0.5", "1.5", "-0", "1e309", "nan", "-nan", "inf", "-inf", "1e39", "-1e39",
                  "3e7", "1e9", "10000001", "99999999999999999999", "0x10", "1e-30", "3.4e38", "", "abc", "1,5"});
  }
  // Mixes valid JSON of several shapes with broken text and with numbers out of range: 1e39 fits a
  // double but not a float, and 1e400 fits neither.
  std::string Value() {
    return OneOf({"null", "true", "false", "0", "[1,2,3]", "[1e39,0,0]", "[nan]", "{\"x\":1,\"y\":2,\"z\":3}",
                  "\"#abc\"", "\"#\"", "\"#99999999999999999999\"", "\"#" + Id() + "\"", "\"text\"", "[[[[1]]]]",
                  "1e400", "-1e308", "3e9", "{bad", "", "\"" + Name() + "\"", Number()});
  }
  std::string Id() { return mIds.empty() ? "1" : std::to_string(mIds[Pick(mIds.size())]); }
  std::string Name() { return From(mNames, "Canvas"); }
  std::string Type() { return From(mTypes, "Transform"); }
  std::string Member() {
    return OneOf({From(mMembers, "Transform.position"), "Transform.position", "Transform.localScale",
                  "Transform.eulerAngles", "SceneObject.active", "Nope.x", ".", "x.", Type() + ".enabled"});
  }
  std::string Handler() { return OneOf({From(mHandlers, "X._Y"), "Nope._Click", "x"}); }
  std::string Global() { return OneOf({From(mGlobals, "ObjectsGL._Money"), "No.Such", ""}); }
  std::string Key() { return OneOf({"Sensitivity", "_TaskID", "_Money", "_BackPack", "", "k"}); }
  // The twenty-digit numbers do not fit in 64 bits, and the empty option leaves the command
  // without its target.
  std::string Target() {
    return OneOf({Id(), "#" + Id(), Name(), "#abc", "#", "#99999999999999999999", "99999999999999999999", "-1", ""});
  }
  std::string Garbage() {
    // Holds control bytes and bytes that are mostly invalid as UTF-8, but no newline, so the
    // result stays one line.
    static const std::string kChars = " \t\v\f\r{}[]\":#.;=-+e0123456789abcXYZ\\\x01\x7f\x80\xc3\xa9\xff";
    std::string s;
    const size_t n = Pick(40);
    for (size_t i = 0; i < n; ++i) s += kChars[Pick(kChars.size())];
    // Added separately because a string built from a literal ends at its first zero byte, so
    // kChars could not hold one.
    if (Pick(4) == 0) s += '\0';
    return s;
  }

  std::mt19937_64 mRandom;
  std::vector<std::string> mTypes, mMembers, mHandlers, mGlobals, mNames;
  std::vector<uint64_t> mIds;
};

using DriverFuzzTest = FlowTest;

// Answers feed back into the fuzzer, so a run depends on the seed and also on what the game
// replies.
TEST_F(DriverFuzzTest, randomLines_should_eachGetOneJsonAnswer) {
  cc::Config::Set("probe-url", "http://127.0.0.1:1/");  // the menu's probe stays on this machine
  const uint64_t seed = EnvNumber("CC_FUZZ_SEED", 20261224);
  const uint64_t lines = EnvNumber("CC_FUZZ_LINES", 1500);
  FlowDriverContext context([this]() -> cc::World& { return W(); }, kDt);
  cc::Driver driver(context);
  Fuzzer fuzzer(seed);
  Open("Task");
  // Fills the id pool from the open scene before the first random line; until then Id would only
  // return "1".
  fuzzer.Learn(Json::parse(driver.Execute("find type=Transform")));

  ::testing::internal::CaptureStderr();  // bad lines are meant to log; keep the output readable
  int failures = 0;
  // Stops after five failures, so a general breakage does not flood the report.
  for (uint64_t i = 0; i < lines && failures < 5; ++i) {
    const std::string line = fuzzer.Line();
    const std::string answer = driver.Execute(line);
    // With exceptions off, bad JSON gives a discarded value that fails is_object below and is
    // counted as a failure instead of throwing.
    const Json j = Json::parse(answer, nullptr, false);
    const bool oneLine = answer.find('\n') == std::string::npos;
    // The order matters: on a const Json, operator[] needs the key to exist, so contains is
    // checked first.
    const bool shaped = j.is_object() && j.contains("ok") && j["ok"].is_boolean() &&
                        (j["ok"].get<bool>() || (j.contains("error") && j["error"].is_string()));
    if (!oneLine || !shaped) {
      ++failures;
      // The line may hold invalid UTF-8, on which a strict dump would throw; the replace handler
      // prints it anyway and escapes control bytes.
      ADD_FAILURE() << "seed " << seed << ", line " << i << ": " << Json(line).dump(-1, ' ', false, Json::error_handler_t::replace)
                    << " answered " << answer;
      continue;
    }
    fuzzer.Learn(j);
  }
  ::testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace flow_test
