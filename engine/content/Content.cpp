/*
 * Turns JSON scene and template files into live objects of a World. A request goes through
 * LoadJson, which checks the content path and caches the parsed file, to a Builder, which creates
 * objects, applies their keys and recurses into children and templates. References between objects
 * are queued meanwhile and run by ResolveWithin once the tree stands. Problems are gathered as
 * text while building goes on where it can; Report then logs them and keeps them for LastErrors.
 * Root folder, parsed files, build order and last errors are process-wide; ClearCache drops the
 * parsed files and bumps a counter that makes the derived values refresh.
 */
#include "engine/content/Content.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content/ContentFolder.h"
#include "engine/content/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace cc {
namespace fs = std::filesystem;

namespace {

// The environment is read once, on the first call, and an empty CC_CONTENT_DIR counts as unset.
// SetRoot later writes through the returned reference, so the variable has no say after that.
std::string& RootStorage() {
  static std::string root = [] {
    if (const char* env = std::getenv("CC_CONTENT_DIR"); env && *env) return std::string(env);
    return FindContentFolder(ExecutablePath()).string();
  }();
  return root;
}

// An entry holding nullopt records a failed load, so a bad file is neither read nor reported in
// full again. Builders keep references to entries while nested templates add more; that works
// because an unordered_map leaves its elements in place when it grows.
std::unordered_map<std::string, std::optional<Json>>& FileCache() {
  // Never destroyed: freeing every parsed file one node at a time at exit costs millions of
  // instructions for memory the process gives back anyway.
  static auto* cache = new std::unordered_map<std::string, std::optional<Json>>();
  return *cache;
}

// CanonicalRoot and BuildOrder each remember the value they last computed with and start at -1, so
// their first call computes and each ClearCache makes them compute again.
int& CacheGeneration() {
  static int generation = 0;
  return generation;
}

std::vector<std::string>& LastErrorsStorage() {
  static std::vector<std::string> errors;
  return errors;
}

// Deeper JSON is refused before parsing: the builders and messages walk values recursively.
constexpr int kMaxJsonNesting = 1000;

// "line L, column C" of a byte offset (both from 1; columns count bytes).
std::string Place(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  size_t line = 1;
  size_t lineStart = 0;
  for (size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

// The parser's own words without its prefix ("[json.exception...] parse error at ...: ") and without
// the bytes it read ("; last read: '...'"): a message never echoes what a file holds.
std::string Reason(const std::string& what) {
  const size_t bracket = what.find("] ");
  std::string reason = bracket == std::string::npos ? what : what.substr(bracket + 2);
  if (reason.rfind("parse error", 0) == 0) {
    if (const size_t colon = reason.find(": "); colon != std::string::npos) reason = reason.substr(colon + 2);
  }
  if (const size_t read = reason.find("; last read: '"); read != std::string::npos) {
    // Searching from the back finds the closing quote even when the quoted bytes contain the same
    // words. "unexpected end of input; last read: 'ab'; expected '}'" becomes "unexpected end of
    // input; expected '}'"; without an expected part everything from "; last read" on is cut.
    const size_t expected = reason.rfind("'; expected ");
    reason.erase(read, expected != std::string::npos && expected >= read ? expected + 1 - read : std::string::npos);
  }
  return reason;
}

// The "name" of an object description when it is a string, else `fallback` (the builder reports
// a name of another type where it applies the keys).
std::string NameOf(const Json& d, const std::string& fallback) {
  if (d.is_object()) {
    const auto it = d.find("name");
    if (it != d.end() && it->is_string()) return it->get<std::string>();
  }
  return fallback;
}

// What one build has used of its limits; shared by the builders of the templates inside it.
struct BuildBudget {
  std::string file;  // of the outermost build
  // Counts only objects made by CreateObject. An entry that names a template adds nothing itself;
  // the object is counted when the template's own description is built.
  int objects = 0;
  bool exhausted = false;                 // a limit was hit and reported; nothing more is built
  std::vector<std::string> templates;     // the templates being built, outermost first
  std::vector<std::string> selfIncluded;  // templates already reported for including themselves
};

// Reads and parses the file of a content path once; nullopt (with a message naming the content
// path in `errors`) when it is refused, missing or malformed.
const std::optional<Json>& LoadJson(const std::string& path, std::vector<std::string>& errors) {
  // The returned reference points into the cache and is valid until ClearCache. A file that failed
  // stays failed until then, even if it has been corrected on disk, and later requests get only
  // the short message.
  auto& cache = FileCache();
  auto it = cache.find(path);
  if (it != cache.end()) {
    if (!it->second) errors.push_back(Content::ShownPath(path) + ": could not be read (see the first message about it)");
    return it->second;
  }
  std::optional<Json> result;
  std::string refused;
  const std::string file = Content::ResolveFile(path, &refused);
  std::error_code ec;
  const auto status = file.empty() ? fs::file_status{} : fs::status(file, ec);
  std::ifstream in;
  // The type is tested before opening because opening something like a pipe could block, and a
  // directory may open yet not be readable.
  if (!file.empty() && fs::is_regular_file(status)) in.open(file, std::ios::binary);
  const std::string shown = Content::ShownPath(path);
  if (file.empty()) {
    errors.push_back(shown + ": " + refused);
  } else if (fs::exists(status) && !fs::is_regular_file(status)) {
    errors.push_back(shown + ": not a regular file");
  } else if (!in) {
    errors.push_back(shown + ": no such content file");
  } else {
    // Read in one call (a stream copy goes through the stream buffer piece by piece).
    std::string text;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    in.seekg(0, std::ios::beg);
    if (size > 0) {
      text.resize(size_t(size));
      in.read(text.data(), std::streamsize(size));
      // Trims the text to the bytes really read, so a file that got shorter meanwhile leaves no
      // trailing zero bytes for the parser. An empty file, or a size of -1 from a failed tellg,
      // skips the block and leaves the text empty.
      text.resize(size_t(std::max<std::streamsize>(0, in.gcount())));
    }
    std::string problem;
    try {
      size_t deep = std::string::npos;
      // Three outcomes: a value, nullopt with `deep` as the offset where nesting went past the
      // limit, or an exception for malformed text. The first catch must come before the second,
      // since parse_error derives from Json::exception.
      result = ParseJsonText(text, kMaxJsonNesting, deep);
      if (!result) {
        problem = "values nest more than " + std::to_string(kMaxJsonNesting) + " deep at " + Place(text, deep);
      }
    } catch (const Json::parse_error& e) {
      // The parser counts bytes from 1 and Place takes offsets from 0, so byte 1 becomes offset 0.
      // Byte 0 stands for an unknown position and must not be decremented, as the unsigned value
      // would wrap round.
      problem = "malformed JSON at " + Place(text, e.byte == 0 ? 0 : e.byte - 1) + ": " + Reason(e.what());
    } catch (const Json::exception& e) {
      problem = "malformed JSON: " + Reason(e.what());
    }
    if (!problem.empty()) {
      result.reset();
      errors.push_back(shown + ": " + problem);
    }
  }
  return cache.emplace(path, std::move(result)).first->second;
}

// Content paths of templates and scenes, as messages name them.
std::string TemplateFile(const std::string& resourcePath) { return "templates/" + resourcePath + ".json"; }

std::string SceneFile(const std::string& name) { return "scenes/" + name + ".json"; }

// The content folder as the system resolves it (links followed), for the inside test.
const std::string& CanonicalRoot() {
  static std::string from, canonical;
  static int generation = -1;
  // The generation is compared as well as the text, because the same folder name may lead
  // elsewhere after links change. Trailing slashes are dropped below since ResolveFile expects the
  // separator right after the root's last character.
  if (from != Content::Root() || generation != CacheGeneration()) {
    from = Content::Root();
    generation = CacheGeneration();
    std::error_code ec;
    canonical = fs::weakly_canonical(fs::absolute(from, ec), ec).string();
    while (canonical.size() > 1 && canonical.back() == '/') canonical.pop_back();
  }
  return canonical;
}

// Builds one object description; records every problem in ctx and goes on with the rest.
class Builder {
 public:
  // A nested builder gets the outer budget, so the object limit, the template chain and the
  // exhausted flag cover the whole build and not each template. The own budget takes its name from
  // mFile because `file` has already been moved from.
  Builder(World& world, std::string file, std::vector<std::string>& errors, BuildBudget* budget = nullptr)
      : mWorld(world), mFile(std::move(file)), mErrors(errors), mBudget(budget ? budget : &mOwnBudget) {
    if (!budget) mOwnBudget.file = mFile;
  }

  // Builds `d` under `parent`. `depth` counts nested templates, `level` the objects above this one
  // in the tree being built.
  SceneObject* Build(const Json& d, SceneObject* parent, const std::string& path, int depth, int level = 0) {
    // Once a limit is hit every further call ends here, which also stops the remaining roots of a
    // scene. Objects made before that stay in the world.
    if (mBudget->exhausted) return nullptr;
    if (depth > 32) {
      Error(path, "templates nest more than 32 deep (a template including itself?)");
      return nullptr;
    }
    const Content::BuildLimits& limits = Content::Limits();
    // The root is level 0, so a limit of 2 allows three objects above one another. A template
    // raises `depth` but not `level`, because its root takes the place of the entry that names it.
    if (level > limits.maxLevels) {
      Error(path, "objects nest more than " + std::to_string(limits.maxLevels) + " levels deep; the rest of this tree is not built");
      mBudget->exhausted = true;
      return nullptr;
    }
    if (!d.is_object()) {
      Error(path, "an object entry must be a JSON object");
      return nullptr;
    }
    SceneObject* o = nullptr;
    if (d.contains("template")) {
      if (!d["template"].is_string()) {
        Error(path, "\"template\" must be a resource path string");
        return nullptr;
      }
      const std::string res = d["template"].get<std::string>();
      std::vector<std::string> loadErrors;
      const auto& tj = LoadJson(TemplateFile(res), loadErrors);
      if (!tj) {
        Error(path, "unknown template '" + Content::ShownPath(res) + "' (" + (loadErrors.empty() ? "" : loadErrors.front()) + ")");
        return nullptr;
      }
      // A template inside itself (directly or through others) would never end: said once, not built.
      auto& chain = mBudget->templates;
      // The chain holds only templates under construction, so using one twice side by side is
      // fine. If a.json is instantiated and a and b include each other, the chain is b, a when b
      // comes up again, and the message reads "b > a > b".
      if (std::find(chain.begin(), chain.end(), res) != chain.end()) {
        auto& said = mBudget->selfIncluded;
        if (std::find(said.begin(), said.end(), res) == said.end()) {
          said.push_back(res);
          std::string through;
          for (auto it = std::find(chain.begin(), chain.end(), res); it != chain.end(); ++it) through += *it + " > ";
          Error(path, "template '" + res + "' includes itself (" + through + res + "); that copy is not built");
        }
        return nullptr;
      }
      // The template's own references resolve against its own root.
      chain.push_back(res);
      Builder inner(mWorld, TemplateFile(res), mErrors, mBudget);
      o = inner.Build(*tj, parent, NameOf(*tj, res), depth + 1, level);
      // Must run before `inner` goes out of scope, because its queued references point back to it.
      // It also comes before this entry's own keys are applied, so the template's paths still see
      // the names it was written with. When Build gave null nothing was applied and the queue is
      // empty.
      inner.ResolveWithin(o);
      chain.pop_back();
      if (!o) return nullptr;
    } else {
      // Counting before creating means that with a limit of 3 the fourth object is refused. The
      // message starts with the outermost file and then names the file and path where the limit
      // was reached, which may lie in a template.
      if (++mBudget->objects > limits.maxObjects) {
        mErrors.push_back(mBudget->file + ": more than " + std::to_string(limits.maxObjects) +
                          " objects in one build, reached at " + mFile + ": " + (path.empty() ? "<root>" : path) +
                          "; the rest is not built");
        mBudget->exhausted = true;
        return nullptr;
      }
      o = &mWorld.CreateObject(NameOf(d, "Object"), parent);
    }
    const std::string myPath = path.empty() ? o->Name() : path;
    Apply(d, *o, myPath, depth, level, d.contains("template"));
    return o;
  }

  // Resolves deferred references with paths relative to `root` (a template) or the scene roots.
  void ResolveWithin(SceneObject* root) {
    // Running these after the build lets a reference name an object described later. A queued
    // function must not queue another one: growing mDeferred inside this loop would invalidate its
    // iterators.
    for (auto& fn : mDeferred) {
      mScopeRoot = root;
      fn();
    }
    mDeferred.clear();
  }

 private:
  void Error(const std::string& path, const std::string& message) {
    mErrors.push_back(mFile + ": " + (path.empty() ? "<root>" : path) + ": " + message);
  }

  // The context points at this builder's queue and error list, and resolvePath captures `this`.
  // Anything deferred through it is therefore usable only while the builder is alive and has not
  // moved.
  ReadContext Context(const std::string& path, const std::string& field) {
    ReadContext ctx;
    ctx.file = mFile;
    ctx.objectPath = path;
    ctx.field = field;
    ctx.deferred = &mDeferred;
    ctx.sink = &mErrors;
    ctx.resolvePath = [this](const std::string& p) { return ResolvePath(p); };
    return ctx;
  }

  // With root "Door", "Hinge" and "./Hinge" search below Door, "Door/Hinge" does so after the
  // plain lookup fails, and "/Door/Hinge" starts at the world's roots. In a scene there is no
  // scope root: relative paths also start at the world's roots, and "." gives null.
  SceneObject* ResolvePath(const std::string& p) const {
    if (p == "." || p.empty()) return mScopeRoot;
    if (p[0] != '/' && mScopeRoot) {
      if (p.rfind("./", 0) == 0) {
        Transform* t = mScopeRoot->GetTransform().Find(p.substr(2));
        return t ? &t->Object() : nullptr;
      }
      if (Transform* t = mScopeRoot->GetTransform().Find(p)) return &t->Object();
      // A template may also name its root by name as the first segment.
      const size_t slash = p.find('/');
      if (p.substr(0, slash) == mScopeRoot->Name()) {
        if (slash == std::string::npos) return mScopeRoot;
        Transform* t = mScopeRoot->GetTransform().Find(p.substr(slash + 1));
        return t ? &t->Object() : nullptr;
      }
      return nullptr;
    }
    const std::string rel = p[0] == '/' ? p.substr(1) : p;
    const size_t slash = rel.find('/');
    const std::string first = rel.substr(0, slash);
    for (SceneObject* r : mWorld.Roots()) {
      // Several roots may share a name, so when the rest of the path is not found below one, the
      // search goes on with the next. Roots waiting to be destroyed are passed over.
      if (r->Name() != first || r->IsDestroyPending()) continue;
      if (slash == std::string::npos) return r;
      if (Transform* t = r->GetTransform().Find(rel.substr(slash + 1))) return &t->Object();
    }
    return nullptr;
  }

  bool ReadVec3(const Json& d, const char* key, Vec3& out, const std::string& path) {
    if (!d.contains(key)) return false;
    ReadContext ctx = Context(path, key);
    return FieldCodec<Vec3>::FromJson(d[key], out, ctx);
  }

  // `overrides`: the object came from a template, so a component of a type it already has is an
  // override of that component; otherwise every entry adds a component.
  void Apply(const Json& d, SceneObject& o, const std::string& path, int depth, int level, bool overrides) {
    static const char* const kKnown[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                         "components", "children", "template", "comment"};
    // An unknown key is reported but does not stop the object; the keys that are known still take
    // effect.
    for (const auto& [key, value] : d.items()) {
      bool known = false;
      for (const char* k : kKnown) known = known || key == k;
      if (!known) Error(path, "unknown key '" + key + "'");
    }
    if (d.contains("name")) {
      if (d["name"].is_string()) o.SetName(d["name"].get<std::string>());
      else Error(path, "\"name\" must be a string");
    }
    if (d.contains("tag")) {
      if (d["tag"].is_string()) o.SetTag(d["tag"].get<std::string>());
      else Error(path, "\"tag\" must be a string");
    }
    if (d.contains("layer")) {
      const Json& l = d["layer"];
      if (l.is_number_integer()) o.SetLayer(l.get<int>());
      else if (l.is_string()) o.SetLayer(Layers::Register(l.get<std::string>()));
      else Error(path, "\"layer\" must be a layer name or number");
    }
    Transform& t = o.GetTransform();
    Vec3 v;
    // `v` is refilled before each read so that nothing carries over from the previous key.
    // Position and scale start from the object's present values, rotation from zero.
    if (ReadVec3(d, "position", v = t.LocalPosition(), path)) t.SetLocalPosition(v);
    if (ReadVec3(d, "rotation", v = Vec3(0), path)) t.SetLocalEulerAngles(v);
    if (ReadVec3(d, "scale", v = t.LocalScale(), path)) t.SetLocalScale(v);

    if (d.contains("components")) {
      if (!d["components"].is_array()) {
        Error(path, "\"components\" must be an array");
      } else {
        // Taken before any entry is applied, so only components that came with the template can be
        // overridden. If it brought 2, a component added here gets index 2 and a second entry of
        // that type adds another.
        const size_t before = o.Components().size();
        for (const Json& cd : d["components"]) ApplyComponent(cd, o, path, overrides ? before : 0);
      }
    }
    if (d.contains("children")) {
      if (!d["children"].is_array()) {
        Error(path, "\"children\" must be an array");
      } else {
        for (const Json& ch : d["children"]) {
          if (mBudget->exhausted) break;
          const std::string childName = ch.is_object() ? NameOf(ch, "Object") : "?";
          Build(ch, &o, path + "/" + childName, depth, level + 1);
        }
      }
    }
    // Comes last, when the components and children of this description already exist. Moving it up
    // would change the active state in which they are added.
    if (d.contains("active")) {
      if (d["active"].is_boolean()) o.SetActive(d["active"].get<bool>());
      else Error(path, "\"active\" must be true or false");
    }
  }

  // Components [0, overridable) of `o` came from its template and may be overridden.
  void ApplyComponent(const Json& cd, SceneObject& o, const std::string& path, size_t overridable) {
    if (!cd.is_object() || !cd.contains("type") || !cd["type"].is_string()) {
      Error(path, "a component entry needs a \"type\" string");
      return;
    }
    const std::string typeName = cd["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type) {
      Error(path, "unknown component type '" + typeName + "'");
      return;
    }
    if (!type->create) {
      Error(path, "component type '" + typeName + "' is abstract");
      return;
    }
    // An override of a template's component of the same type, or a new one.
    Component* c = nullptr;
    for (size_t i = 0; i < overridable && i < o.Components().size(); ++i) {
      const auto& existing = o.Components()[i];
      // Types must match exactly; a derived type is no match. There is no break, so among several
      // of the same type the last one takes the override.
      if (existing->Type() == type && !existing->IsDestroyed()) c = existing.get();
    }
    if (!c) c = o.AddComponent(typeName);
    if (!c) return;
    for (const auto& [key, value] : cd.items()) {
      if (key == "type" || key == "comment") continue;
      if (key == "enabled") {
        if (value.is_boolean()) c->SetEnabled(value.get<bool>());
        else Error(path, typeName + ".enabled must be true or false");
        continue;
      }
      ReadContext ctx = Context(path, typeName + "." + key);
      SetField(*c, key, value, ctx);
    }
  }

  World& mWorld;
  std::string mFile;
  std::vector<std::string>& mErrors;
  std::vector<std::function<void()>> mDeferred;
  SceneObject* mScopeRoot = nullptr;
  BuildBudget mOwnBudget;
  BuildBudget* mBudget;  // the outermost builder's
};

// Replaces the earlier list even when `errors` is empty, so LastErrors speaks of the latest
// reported build only.
void Report(const std::vector<std::string>& errors) {
  for (const auto& e : errors) LogError(e);
  LastErrorsStorage() = errors;
}

}  // namespace

Content::BuildLimits& Content::Limits() {
  static BuildLimits limits;
  return limits;
}

const std::string& Content::Root() { return RootStorage(); }
void Content::SetRoot(std::string dir) {
  RootStorage() = std::move(dir);
  ClearCache();
}

// Ends every reference LoadJson has handed out, so it must not be called while a build is running.
void Content::ClearCache() {
  FileCache().clear();
  ++CacheGeneration();
}

const std::vector<std::string>& Content::LastErrors() { return LastErrorsStorage(); }

// The list is kept until the root changes or ClearCache runs; scene files added on disk in between
// are not noticed. The reference is to that one list, whose contents are replaced on a refresh.
const std::vector<std::string>& Content::BuildOrder() {
  static std::string loadedFrom;
  static int loadedGeneration = -1;
  static std::vector<std::string> order;
  if (loadedFrom != Root() || loadedGeneration != CacheGeneration()) {
    loadedFrom = Root();
    loadedGeneration = CacheGeneration();
    order.clear();
    std::vector<std::string> errors;
    const std::string buildFile = "scenes/build.json";
    std::error_code exists;
    // Tested apart from the load because LoadJson gives nullopt for a missing file as well as a
    // broken one, and only the broken one deserves a log entry.
    const bool present = fs::exists(Root() + "/" + buildFile, exists);
    const auto& j = LoadJson(buildFile, errors);
    // Without a usable build order the first scene is whichever comes first by name: say so.
    const std::string fallback = "; the scenes follow in name order";
    if (!present) {
      // No build order at all: the name order is the documented default.
    } else if (!j) {
      for (const auto& e : errors) LogError(e + fallback);
    } else if (!j->is_array()) {
      LogError(buildFile + ": must be a list of scene names, got " + std::string(j->type_name()) + fallback);
    } else {
      for (size_t i = 0; i < j->size(); ++i) {
        const Json& e = (*j)[i];
        std::string refused;
        if (!e.is_string()) {
          LogError(buildFile + ": entry " + std::to_string(i) + " must be a scene name, got " + std::string(e.type_name()));
        } else if (const std::string file = ResolveFile(SceneFile(e.get<std::string>()), &refused); file.empty()) {
          LogError(buildFile + ": entry " + std::to_string(i) + ": " + refused);
        } else if (!fs::is_regular_file(file, exists)) {
          LogError(buildFile + ": entry " + std::to_string(i) + " names no scene file (" + SceneFile(e.get<std::string>()) + ")");
        } else {
          order.push_back(e.get<std::string>());
        }
      }
    }
    // Scenes not listed still load by name; they follow the listed ones in name order.
    std::vector<std::string> extra;
    std::error_code ec;
    // With the error code a missing scenes folder gives an empty loop instead of an exception.
    // Directory order is unspecified, hence the sort below: listed "menu" with files a, b and menu
    // gives menu, a, b.
    for (const auto& entry : fs::directory_iterator(Root() + "/scenes", ec)) {
      const auto p = entry.path();
      if (p.extension() != ".json" || p.stem() == "build") continue;
      const std::string name = p.stem().string();
      if (std::find(order.begin(), order.end(), name) == order.end()) extra.push_back(name);
    }
    std::sort(extra.begin(), extra.end());
    order.insert(order.end(), extra.begin(), extra.end());
  }
  return order;
}

int Content::SceneIndex(const std::string& name) {
  const auto& order = BuildOrder();
  auto it = std::find(order.begin(), order.end(), name);
  return it == order.end() ? -1 : int(it - order.begin());
}

// The callbacks capture nothing and look up the order on each call, so they follow a later
// SetRoot. An index out of range gives an empty name, and an unknown name gives -1.
void Content::Install(World& world) {
  world.SetSceneBuilder([](World& w, const std::string& name) { return BuildScene(w, name); });
  world.SetSceneIndexer(
      [](int i) {
        const auto& order = BuildOrder();
        return (i >= 0 && i < int(order.size())) ? order[i] : std::string();
      },
      [](const std::string& name) { return SceneIndex(name); });
}

// False does not mean an empty world: an unusable file builds nothing, but a problem in one object
// still leaves the others built. References are resolved after the last root, so they may cross
// between roots.
bool Content::BuildScene(World& world, const std::string& name) {
  std::vector<std::string> errors;
  const std::string file = SceneFile(name);
  const auto& j = LoadJson(file, errors);
  if (!j || !j->is_object() || !j->contains("objects") || !(*j)["objects"].is_array()) {
    if (j) errors.push_back(file + ": a scene file must be {\"objects\": [...]}");
    Report(errors);
    return false;
  }
  Builder b(world, file, errors);
  for (const Json& d : (*j)["objects"]) b.Build(d, nullptr, NameOf(d, ""), 0);
  b.ResolveWithin(nullptr);
  Report(errors);
  return errors.empty();
}

// Looks only for the file and does not parse it, so a malformed template also exists by this test.
bool Content::TemplateExists(const std::string& resourcePath) {
  std::error_code ec;
  const std::string file = ResolveFile(TemplateFile(resourcePath));
  return !file.empty() && fs::is_regular_file(file, ec);
}

std::string Content::CheckPath(const std::string& contentPath) {
  const char* rule = "refused: a content path stays inside the content folder (not absolute, no \"..\", \".\" or "
                     "empty parts, no control characters)";
  // The empty test must stay first, as front() and back() need a character. The loop then checks
  // each part between slashes: "a//b" gives "a", then an empty part, and is refused.
  bool bad = contentPath.empty() || contentPath.front() == '/' || contentPath.back() == '/';
  for (size_t start = 0; !bad && start <= contentPath.size();) {
    const size_t slash = std::min(contentPath.find('/', start), contentPath.size());
    const std::string_view part(contentPath.data() + start, slash - start);
    bad = part.empty() || part == "." || part == "..";
    start = slash + 1;
  }
  for (const char c : contentPath) bad = bad || static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f;
  return bad ? rule : std::string();
}

std::string Content::ShownPath(const std::string& contentPath) {
  std::string shown;
  for (const char c : contentPath.substr(0, 200)) shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
  return contentPath.size() > 200 ? shown + "..." : shown;
}

std::string Content::ResolveFile(const std::string& contentPath, std::string* error) {
  std::string problem = CheckPath(contentPath);
  std::string file = Root() + "/" + contentPath;
  if (problem.empty()) {
    // A link inside the folder may lead out of it: the resolved file must still be inside.
    std::error_code ec;
    const std::string real = fs::weakly_canonical(fs::absolute(file, ec), ec).string();
    const std::string& root = CanonicalRoot();
    // The prefix alone is not enough: with root "/data/content", "/data/content2/x" starts the
    // same but has "2" where the slash must be. weakly_canonical accepts files that do not exist,
    // so a missing file passes here and is reported by the caller.
    if (ec || real.size() <= root.size() || real.compare(0, root.size(), root) != 0 || real[root.size()] != '/') {
      problem = "refused: it leads out of the content folder through a link";
    }
  }
  if (problem.empty()) return file;
  if (error) *error = problem;
  return {};
}

// The object is returned even when some of its keys had problems, so null means only that the root
// itself was not built; `errorsOut` receives the full list, replacing what it held.
SceneObject* Content::BuildObject(World& world, const Json& description, SceneObject* parent, const std::string& file,
                                  std::vector<std::string>* errorsOut) {
  std::vector<std::string> errors;
  Builder b(world, file, errors);
  SceneObject* o = b.Build(description, parent, "", 0);
  b.ResolveWithin(o);
  Report(errors);
  if (errorsOut) *errorsOut = errors;
  return o;
}

SceneObject* Content::Instantiate(World& world, const std::string& resourcePath, SceneObject* parent) {
  std::vector<std::string> errors;
  const auto& j = LoadJson(TemplateFile(resourcePath), errors);
  if (!j) {
    errors.insert(errors.begin(), "cannot instantiate '" + ShownPath(resourcePath) + "'");
    Report(errors);
    return nullptr;
  }
  Builder b(world, TemplateFile(resourcePath), errors);
  SceneObject* o = b.Build(*j, parent, "", 0);
  b.ResolveWithin(o);
  Report(errors);
  return o;
}

SceneObject* Content::Instantiate(World& world, const std::string& resourcePath, const Vec3& position,
                                  const std::optional<Quat>& rotation) {
  SceneObject* o = Instantiate(world, resourcePath, nullptr);
  // Set after the build, so these values come on top of the template's own position and rotation.
  // Without a rotation the identity is passed, not the template's.
  if (o) o->GetTransform().SetPositionAndRotation(position, rotation.value_or(IdentityQuat()));
  return o;
}

// The free functions work on World::Current() and return null when the template cannot be loaded
// or its root cannot be built.
SceneObject* Instantiate(const std::string& resourcePath) {
  return Content::Instantiate(World::Current(), resourcePath, nullptr);
}
SceneObject* Instantiate(const std::string& resourcePath, const Vec3& position) {
  return Content::Instantiate(World::Current(), resourcePath, position);
}
SceneObject* Instantiate(const std::string& resourcePath, const Vec3& position, const Quat& rotation) {
  return Content::Instantiate(World::Current(), resourcePath, position, rotation);
}
SceneObject* Instantiate(const std::string& resourcePath, SceneObject* parent) {
  return Content::Instantiate(World::Current(), resourcePath, parent);
}

}  // namespace cc
