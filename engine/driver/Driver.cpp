/*
 * Takes one command line at a time and turns it into one line of JSON. Driver::Execute splits the
 * line into words, looks the first word up in the command table and passes the rest to a handler,
 * which works on the World and frame loop reached through the DriverContext. The handlers here
 * enter themselves in that table during static initialisation. They report failure by returning
 * DriverError, and Execute adds the "ok" key to answers that lack one, so a handler returns just
 * its own data.
 */
#include "engine/driver/Driver.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <sstream>

#include "engine/content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace cc {

using Json = nlohmann::json;

namespace {

// Commands of the automation interface whose areas may not be linked in every program.
// The most frames one command may run (step, wait): about two days of game time at 60 frames a second.
constexpr int kMaxFrames = 10'000'000;
// Spawn coordinates further out than this are refused, metres.
constexpr double kMaxCoordinate = 1e7;

Json Vec3Json(const Vec3& v) { return Json::array({v.x, v.y, v.z}); }

Json TransformJson(const Transform& t) {
  return {{"position", Vec3Json(t.Position())},
          {"eulerAngles", Vec3Json(t.EulerAngles())},
          {"localPosition", Vec3Json(t.LocalPosition())},
          {"localEulerAngles", Vec3Json(t.LocalEulerAngles())},
          {"localScale", Vec3Json(t.LocalScale())}};
}

// The value is decoded before the field name is looked at, so a bad value for an unknown field is
// reported as a bad value. The transform is changed only when both are good.
bool SetTransformField(Transform& t, const std::string& field, const Json& value, std::string& error) {
  ReadContext ctx;
  ctx.file = "driver";
  ctx.field = "Transform." + field;
  Vec3 v{0};
  if (!FieldCodec<Vec3>::FromJson(value, v, ctx)) {
    error = ctx.errors.empty() ? "bad value" : ctx.errors.front();
    return false;
  }
  if (field == "position") t.SetPosition(v);
  else if (field == "eulerAngles") t.SetEulerAngles(v);
  else if (field == "localPosition") t.SetLocalPosition(v);
  else if (field == "localEulerAngles") t.SetLocalEulerAngles(v);
  else if (field == "localScale") t.SetLocalScale(v);
  else {
    error = "Transform has no field '" + field + "' (position, eulerAngles, localPosition, localEulerAngles, localScale)";
    return false;
  }
  return true;
}

// Accepts a string only when strtod consumes all of it: "1e3" gives 1000, while "12abc" and the
// empty string give nullopt. strtod also reads "nan" and "inf" and turns an overflow such as
// "1e999" into infinity, so the finite check keeps those from the range tests of the callers.
std::optional<double> ParseNumber(const std::string& s) {
  char* end = nullptr;
  const double d = std::strtod(s.c_str(), &end);
  if (s.empty() || end == s.c_str() || *end || !std::isfinite(d)) return std::nullopt;
  return d;
}

// "Component.member" split at the first dot.
bool SplitMember(const std::string& s, std::string& type, std::string& member) {
  const size_t dot = s.find('.');
  // Both halves must be non-empty, so ".x" and "x." are refused. "A.b.c" splits into "A" and
  // "b.c".
  if (dot == std::string::npos || dot == 0 || dot + 1 >= s.size()) return false;
  type = s.substr(0, dot);
  member = s.substr(dot + 1);
  return true;
}

Component* FindComponent(SceneObject& o, const std::string& typeName) { return o.GetComponentByTypeName(typeName); }

// ---- built-in commands ----

Json CmdStep(DriverContext& ctx, const DriverArgs& a) {
  int n = 1;
  if (a.words.size() > 1) {
    auto v = ParseNumber(a.words[1]);
    // The range is tested before the cast to int, because converting a double that does not fit an
    // int is undefined. "1e3" passes as 1000 frames, "2.5" does not, and 0 is allowed.
    if (!v || *v < 0 || *v != std::floor(*v) || *v > kMaxFrames) {
      return DriverError("step needs a whole number of frames in [0, " + std::to_string(kMaxFrames) + "]");
    }
    n = int(*v);
  }
  ctx.RunFrames(n);
  return {{"frame", Time::frameCount}, {"time", Time::timeExact}};
}

Json CmdWait(DriverContext& ctx, const DriverArgs& a) {
  auto v = a.words.size() > 1 ? ParseNumber(a.words[1]) : std::nullopt;
  // A missing argument and an unreadable one both arrive here as nullopt and share the message.
  if (!v || *v < 0 || *v > 1e6) return DriverError("wait needs a number of seconds in [0, 1000000]");
  // As many frames as a step may run at most: a tiny frame time must not make the wait endless.
  const double frame = ctx.FrameSeconds() > 0.0f ? ctx.FrameSeconds() : 1.0 / 60.0;
  // The frame count is estimated before anything runs, so a refused wait leaves the clock
  // untouched. At 1/60 s a frame, 1000000 s would take 60 million frames, which is over the limit,
  // although the number of seconds alone is accepted above.
  if (*v / frame > kMaxFrames) {
    return DriverError("wait " + a.words[1] + " would run more than " + std::to_string(kMaxFrames) +
                       " frames of " + std::to_string(frame) + " s");
  }
  // The target is fixed once from the exact clock. The loop compares with a tolerance of 1e-7 s,
  // so frame times that add up to a hair less than the target do not cost an extra frame.
  const double until = Time::timeExact + *v;
  // Frames until the game clock reaches the target (guarded against a zero frame time).
  for (int guard = 0; Time::timeExact + 1e-7 < until && guard <= kMaxFrames; ++guard) ctx.RunFrames(1);
  return {{"frame", Time::frameCount}, {"time", Time::timeExact}};
}

Json CmdScene(DriverContext& ctx, const DriverArgs&) {
  World& w = ctx.GetWorld();
  return {{"name", w.SceneName()}, {"index", w.SceneIndex()}};
}

Json CmdLoad(DriverContext& ctx, const DriverArgs& a) {
  if (a.rest.empty()) return DriverError("load needs a scene name");
  World& w = ctx.GetWorld();
  if (Content::SceneIndex(a.rest) < 0) return DriverError("no scene named '" + a.rest + "'");
  // The load is recognised by a change of this counter and not by the scene name, so reloading the
  // scene that is already running is noticed too. LoadScene alone is not taken as proof: up to 10
  // frames are run until the counter moves, and the loop runs none if it has moved already.
  const int before = w.SceneLoadCount();
  w.LoadScene(a.rest);
  for (int i = 0; i < 10 && w.SceneLoadCount() == before; ++i) ctx.RunFrames(1);
  if (w.SceneLoadCount() == before) return DriverError("scene '" + a.rest + "' did not load");
  return {{"name", w.SceneName()}, {"index", w.SceneIndex()}};
}

Json CmdFind(DriverContext& ctx, const DriverArgs& a) {
  // Only the first '=' separates key and value, and the value comes from the unsplit rest of the
  // line. "name=Red Car=2" therefore looks for the name "Red Car=2", spaces included.
  const size_t eq = a.rest.find('=');
  if (eq == std::string::npos) return DriverError("use find name=X, find tag=X or find type=X");
  const std::string key = a.rest.substr(0, eq);
  const std::string value = a.rest.substr(eq + 1);
  const TypeInfo* type = nullptr;
  if (key == "type") {
    type = TypeRegistry::Instance().Find(value);
    // Transform may be asked for without being in the type registry. In that case type stays null,
    // which the loop below reads as a match for every object.
    if (!type && value != "Transform") return DriverError("no component type named '" + value + "'");
  } else if (key != "name" && key != "tag") {
    return DriverError("find knows name=, tag= and type=");
  }
  Json list = Json::array();
  ctx.GetWorld().ForEachObject([&](SceneObject& o) {
    // Objects waiting for destruction are left out, so the ids in the answer do not include ones
    // already on their way out.
    if (o.IsDestroyPending()) return;
    bool match = false;
    if (key == "name") match = o.Name() == value;
    else if (key == "tag") match = o.Tag() == value;
    else if (!type) match = true;  // every object has a Transform
    else {
      for (const auto& c : o.Components()) {
        const TypeInfo* t = c->Type();
        // IsA also accepts derived types, so asking for a base type lists objects that carry a
        // subclass of it. An object with several fitting components is still listed once.
        if (!c->IsDestroyed() && t && t->IsA(*type)) match = true;
      }
    }
    if (match) list.push_back(DescribeObject(o));
  });
  // No match is not an error: the answer then holds an empty array.
  return {{"objects", list}};
}

Json CmdInspect(DriverContext& ctx, const DriverArgs& a) {
  if (a.words.size() < 2) return DriverError("inspect needs an object id");
  SceneObject* o = FindObjectByName(ctx.GetWorld(), a.words[1]);
  if (!o) return DriverError("no object '" + a.words[1] + "'");
  Json comps = Json::object();
  comps["Transform"] = TransformJson(o->GetTransform());
  for (const auto& c : o->Components()) {
    if (c->IsDestroyed()) continue;
    std::string name = c->TypeName();
    // JSON keys must be unique, so further components of the same type get a number. Three of type
    // Light become "Light", "Light#2" and "Light#3": for the third, "Light#2" is taken and k moves
    // on to 3.
    if (comps.contains(name)) {
      int k = 2;
      while (comps.contains(name + "#" + std::to_string(k))) ++k;
      name += "#" + std::to_string(k);
    }
    comps[name] = ComponentToJson(*c);
  }
  SceneObject* parent = o->Parent();
  return {{"id", o->Id().Packed()},
          {"name", o->Name()},
          {"tag", o->Tag()},
          {"layer", o->Layer()},
          {"active", o->ActiveInHierarchy()},
          {"activeSelf", o->ActiveSelf()},
          {"parent", parent ? Json(parent->Id().Packed()) : Json(nullptr)},
          {"children", [&] {
             Json ch = Json::array();
             for (Transform* t : o->GetTransform().Children()) ch.push_back(t->Object().Id().Packed());
             return ch;
           }()},
          {"components", comps}};
}

Json CmdSet(DriverContext& ctx, const DriverArgs& a) {
  if (a.words.size() < 4) return DriverError("use set ID Component.field JSON");
  SceneObject* o = FindObjectByName(ctx.GetWorld(), a.words[1]);
  if (!o) return DriverError("no object '" + a.words[1] + "'");
  std::string type, field;
  if (!SplitMember(a.words[2], type, field)) return DriverError("name the field as Component.field");
  // The JSON value is everything after the field name.
  const size_t at = a.rest.find(a.words[2]);
  // The text is cut from the raw line and not joined from the words, which keeps spaces inside
  // JSON strings and arrays such as [1, 2, 3].
  const std::string text = a.rest.substr(at + a.words[2].size());
  // The last argument turns exceptions off, so bad JSON comes back as a discarded value and can be
  // answered with the text that failed.
  const Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return DriverError("the value is not valid JSON: " + text);
  if (type == "Transform") {
    std::string error;
    if (!SetTransformField(o->GetTransform(), field, value, error)) return DriverError(error);
    return Json::object();
  }
  // Both names mean the object itself and are tested before the component lookup, as is Transform
  // above.
  if (type == "SceneObject" || type == "GameObject") {
    if (field == "active" && value.is_boolean()) {
      o->SetActive(value.get<bool>());
      return Json::object();
    }
    return DriverError("SceneObject has only the field 'active' (true or false)");
  }
  Component* c = FindComponent(*o, type);
  if (!c) return DriverError("object '" + o->Name() + "' has no component " + type);
  // This goes through SetEnabled instead of the reflected fields, and it is tested first, so a
  // reflected field called "enabled" would not be reached from here.
  if (field == "enabled") {
    if (!value.is_boolean()) return DriverError("enabled must be true or false");
    c->SetEnabled(value.get<bool>());
    return Json::object();
  }
  // The context carries the names used in conversion errors. The first error collected is the one
  // the command answers with.
  ReadContext rc;
  rc.file = "driver";
  rc.objectPath = o->Name();
  rc.field = type + "." + field;
  if (!SetField(*c, field, value, rc)) return DriverError(rc.errors.empty() ? "could not set" : rc.errors.front());
  return Json::object();
}

Json CmdGlobal(DriverContext&, const DriverArgs& a) {
  if (a.words.size() < 2) return DriverError("use global Class.member");
  const auto* g = TypeRegistry::Instance().FindGlobal(a.words[1]);
  if (!g) return DriverError("no global named '" + a.words[1] + "'");
  return {{"value", g->get()}};
}

Json CmdSetGlobal(DriverContext&, const DriverArgs& a) {
  if (a.words.size() < 3) return DriverError("use setglobal Class.member JSON");
  const auto* g = TypeRegistry::Instance().FindGlobal(a.words[1]);
  if (!g) return DriverError("no global named '" + a.words[1] + "'");
  // The member name is the first thing in rest, so for "Foo.bar 3" the search finds position 0 and
  // the text is " 3". The JSON parser skips the leading space.
  const std::string text = a.rest.substr(a.rest.find(a.words[1]) + a.words[1].size());
  const Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return DriverError("the value is not valid JSON: " + text);
  ReadContext rc;
  rc.file = "driver";
  rc.field = a.words[1];
  // A setter that returns true but has recorded errors still counts as failed.
  if (!g->set(value, rc) || !rc.errors.empty()) return DriverError(rc.errors.empty() ? "could not set" : rc.errors.front());
  // The value is read back through the getter, so the answer shows what the global holds now,
  // which a setter may have adjusted.
  return {{"value", g->get()}};
}

Json CmdCall(DriverContext& ctx, const DriverArgs& a) {
  if (a.words.size() < 3) return DriverError("use call ID Component.method");
  SceneObject* o = FindObjectByName(ctx.GetWorld(), a.words[1]);
  if (!o) return DriverError("no object '" + a.words[1] + "'");
  std::string type, method;
  if (!SplitMember(a.words[2], type, method)) return DriverError("name the handler as Component.method");
  Component* c = FindComponent(*o, type);
  if (!c) return DriverError("object '" + o->Name() + "' has no component " + type);
  // The handler is looked up in the component's own type information, so only methods registered
  // as handlers can be called. A component without type information ends in the same error as an
  // unknown name.
  const HandlerInfo* h = c->Type() ? c->Type()->FindHandler(method) : nullptr;
  if (!h) return DriverError(type + " has no handler '" + method + "'");
  h->call(*c);
  return Json::object();
}

Json CmdSpawn(DriverContext& ctx, const DriverArgs& a) {
  // Either no position or a full one: two words, or five with X, Y and Z. Three or four words are
  // refused rather than filled up.
  if (a.words.size() != 2 && a.words.size() != 5) return DriverError("use spawn PATH [X Y Z]");
  World& w = ctx.GetWorld();
  if (!Content::TemplateExists(a.words[1])) return DriverError("no template at resource path '" + a.words[1] + "'");
  SceneObject* o = nullptr;
  if (a.words.size() == 5) {
    Vec3 p;
    for (int i = 0; i < 3; ++i) {
      auto v = ParseNumber(a.words[2 + i]);
      // All three numbers are checked before the template is built, so a bad coordinate leaves no
      // half-placed object in the world.
      if (!v || std::fabs(*v) > kMaxCoordinate) return DriverError("spawn position must be three numbers within +-1e7");
      p[i] = float(*v);
    }
    o = Content::Instantiate(w, a.words[1], p);
  } else {
    o = Content::Instantiate(w, a.words[1]);
  }
  if (!o) return DriverError("could not build '" + a.words[1] + "' (see stderr)");
  return {{"id", o->Id().Packed()}, {"name", o->Name()}};
}

// Does nothing itself. Execute sets the quit flag after recognising the word, but the command must
// be in the table to be answered as known.
Json CmdQuit(DriverContext&, const DriverArgs&) { return Json::object(); }

// The initialiser runs for its side effect of filling the command table; the bool only gives it
// something to initialise and is not read.
[[maybe_unused]] const bool kRegistered = [] {
  RegisterDriverCommand("step", CmdStep);
  RegisterDriverCommand("wait", CmdWait);
  RegisterDriverCommand("scene", CmdScene);
  RegisterDriverCommand("load", CmdLoad);
  RegisterDriverCommand("find", CmdFind);
  RegisterDriverCommand("inspect", CmdInspect);
  RegisterDriverCommand("set", CmdSet);
  RegisterDriverCommand("global", CmdGlobal);
  RegisterDriverCommand("setglobal", CmdSetGlobal);
  RegisterDriverCommand("call", CmdCall);
  RegisterDriverCommand("spawn", CmdSpawn);
  RegisterDriverCommand("quit", CmdQuit);
  return true;
}();

}  // namespace

Json DescribeObject(const SceneObject& o) {
  return {{"id", o.Id().Packed()},
          {"name", o.Name()},
          {"tag", o.Tag()},
          {"active", o.ActiveInHierarchy()},
          {"position", Vec3Json(o.GetTransform().Position())}};
}

SceneObject* FindObjectByName(World& world, const std::string& nameOrId) {
  if (nameOrId.empty()) return nullptr;
  const std::string digits = nameOrId[0] == '#' ? nameOrId.substr(1) : nameOrId;
  // A string of digits is an id, with or without '#', so an object named "42" cannot be reached by
  // its name here. "#abc" is not all digits and is looked up as a name with the '#' kept.
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
    uint64_t v = 0;
    try {
      // stoull throws when the number does not fit 64 bits; that is treated as an id no object
      // has.
      v = std::stoull(digits);
    } catch (...) {
      return nullptr;
    }
    return world.Find(ObjectId::FromPacked(v));
  }
  return world.FindByName(nameOrId, true);
}

// An empty line counts as blank, since all_of is true for an empty range. The cast is needed
// because isspace is undefined for negative char values.
bool IsBlankLine(std::string_view line) {
  return std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
}

std::string Driver::Execute(const std::string& rawLine) {
  std::string line = rawLine;
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.pop_back();
  size_t start = line.find_first_not_of(' ');
  if (start == std::string::npos) return DriverError("empty command").dump();
  line = line.substr(start);
  DriverArgs args;
  std::istringstream ss(line);
  for (std::string w; ss >> w;) args.words.push_back(w);
  // Any other white space alone (tab, vertical tab, form feed) is no command either.
  if (args.words.empty()) return DriverError("empty command").dump();
  const std::string& cmd = args.words.front();
  const size_t sp = line.find(' ');
  // Everything after the first run of spaces, kept unsplit for handlers whose values may contain
  // spaces. "find  name=Red Car" gives the words "find", "name=Red" and "Car", but the rest
  // "name=Red Car".
  args.rest = sp == std::string::npos ? std::string() : line.substr(line.find_first_not_of(' ', sp) == std::string::npos ? line.size() : line.find_first_not_of(' ', sp));
  Json answer;
  if (const DriverHandler* h = FindDriverCommand(cmd)) {
    // A command that throws still answers with one line, and the session goes on.
    try {
      answer = (*h)(mContext, args);
    } catch (const std::exception& e) {
      answer = DriverError("'" + cmd + "' failed: " + e.what());
    }
    // Guards the key lookup and merge below, which work on objects: an answer of another kind is
    // replaced by an empty object.
    if (!answer.is_object()) answer = Json::object();
  } else {
    // Also a command of an area this program does not link: its table has no such word.
    answer = DriverError("unknown command '" + cmd + "'");
  }
  // An answer that brings its own "ok" keeps it; otherwise true is added, so {"frame":5} gains
  // "ok":true.
  if (!answer.contains("ok")) {
    Json withOk = {{"ok", true}};
    withOk.update(answer);
    answer = std::move(withOk);
  }
  if (cmd == "quit") mQuit = true;
  // Without indentation the dump stays on one line. The replace handler puts a substitute
  // character in place of invalid UTF-8, where the default would throw outside the try block
  // above.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace cc
