#include "engine/content/Content.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace cc {
namespace fs = std::filesystem;

namespace {

std::string& RootStorage() {
  static std::string root = [] {
    if (const char* env = std::getenv("CC_CONTENT_DIR"); env && *env) return std::string(env);
    return std::string(CC_SOURCE_CONTENT_DIR);
  }();
  return root;
}

std::unordered_map<std::string, std::optional<Json>>& FileCache() {
  static std::unordered_map<std::string, std::optional<Json>> cache;
  return cache;
}

int& CacheGeneration() {
  static int generation = 0;
  return generation;
}

std::vector<std::string>& LastErrorsStorage() {
  static std::vector<std::string> errors;
  return errors;
}

// Reads and parses a JSON file once; nullopt (with a message in `errors`) when missing or malformed.
const std::optional<Json>& LoadJson(const std::string& path, std::vector<std::string>& errors) {
  auto& cache = FileCache();
  auto it = cache.find(path);
  if (it != cache.end()) {
    if (!it->second) errors.push_back(path + ": could not be read (see the first message about it)");
    return it->second;
  }
  std::optional<Json> result;
  std::ifstream in(path);
  if (!in) {
    errors.push_back(path + ": no such content file");
  } else {
    std::stringstream ss;
    ss << in.rdbuf();
    Json j = Json::parse(ss.str(), nullptr, false, true);
    if (j.is_discarded()) {
      errors.push_back(path + ": malformed JSON");
    } else {
      result = std::move(j);
    }
  }
  return cache.emplace(path, std::move(result)).first->second;
}

std::string TemplateFile(const std::string& resourcePath) {
  return Content::Root() + "/templates/" + resourcePath + ".json";
}

std::string SceneFile(const std::string& name) { return Content::Root() + "/scenes/" + name + ".json"; }

// Builds one object description; records every problem in ctx and goes on with the rest.
class Builder {
 public:
  Builder(World& world, std::string file, std::vector<std::string>& errors)
      : mWorld(world), mFile(std::move(file)), mErrors(errors) {}

  // Builds `d` under `parent`. `scopeRoot` is the object that relative paths start from (null:
  // the scene's roots).
  SceneObject* Build(const Json& d, SceneObject* parent, const std::string& path, int depth) {
    if (depth > 32) {
      Error(path, "templates nest more than 32 deep (a template including itself?)");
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
        Error(path, "unknown template '" + res + "' (" + (loadErrors.empty() ? "" : loadErrors.front()) + ")");
        return nullptr;
      }
      // The template's own references resolve against its own root.
      Builder inner(mWorld, TemplateFile(res), mErrors);
      o = inner.Build(*tj, parent, tj->value("name", res), depth + 1);
      inner.ResolveWithin(o);
      if (!o) return nullptr;
    } else {
      o = &mWorld.CreateObject(d.value("name", std::string("Object")), parent);
    }
    const std::string myPath = path.empty() ? o->Name() : path;
    Apply(d, *o, myPath, depth, d.contains("template"));
    return o;
  }

  // Resolves deferred references with paths relative to `root` (a template) or the scene roots.
  void ResolveWithin(SceneObject* root) {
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
  void Apply(const Json& d, SceneObject& o, const std::string& path, int depth, bool overrides) {
    static const char* const kKnown[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                         "components", "children", "template", "comment"};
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
    if (ReadVec3(d, "position", v = t.LocalPosition(), path)) t.SetLocalPosition(v);
    if (ReadVec3(d, "rotation", v = Vec3(0), path)) t.SetLocalEulerAngles(v);
    if (ReadVec3(d, "scale", v = t.LocalScale(), path)) t.SetLocalScale(v);

    if (d.contains("components")) {
      if (!d["components"].is_array()) {
        Error(path, "\"components\" must be an array");
      } else {
        const size_t before = o.Components().size();
        for (const Json& cd : d["components"]) ApplyComponent(cd, o, path, overrides ? before : 0);
      }
    }
    if (d.contains("children")) {
      if (!d["children"].is_array()) {
        Error(path, "\"children\" must be an array");
      } else {
        for (const Json& ch : d["children"]) {
          const std::string childName = ch.is_object() ? ch.value("name", std::string("Object")) : "?";
          Build(ch, &o, path + "/" + childName, depth);
        }
      }
    }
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
};

void Report(const std::vector<std::string>& errors) {
  for (const auto& e : errors) LogError(e);
  LastErrorsStorage() = errors;
}

}  // namespace

const std::string& Content::Root() { return RootStorage(); }
void Content::SetRoot(std::string dir) {
  RootStorage() = std::move(dir);
  ClearCache();
}

void Content::ClearCache() {
  FileCache().clear();
  ++CacheGeneration();
}

const std::vector<std::string>& Content::LastErrors() { return LastErrorsStorage(); }

const std::vector<std::string>& Content::BuildOrder() {
  static std::string loadedFrom;
  static int loadedGeneration = -1;
  static std::vector<std::string> order;
  if (loadedFrom != Root() || loadedGeneration != CacheGeneration()) {
    loadedFrom = Root();
    loadedGeneration = CacheGeneration();
    order.clear();
    std::vector<std::string> errors;
    const auto& j = LoadJson(Root() + "/scenes/build.json", errors);
    if (j && j->is_array()) {
      for (const auto& e : *j) {
        std::error_code exists;
        if (e.is_string() && fs::is_regular_file(SceneFile(e.get<std::string>()), exists)) order.push_back(e.get<std::string>());
      }
    }
    // Scenes not listed still load by name; they follow the listed ones in name order.
    std::vector<std::string> extra;
    std::error_code ec;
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

void Content::Install(World& world) {
  world.SetSceneBuilder([](World& w, const std::string& name) { return BuildScene(w, name); });
  world.SetSceneIndexer(
      [](int i) {
        const auto& order = BuildOrder();
        return (i >= 0 && i < int(order.size())) ? order[i] : std::string();
      },
      [](const std::string& name) { return SceneIndex(name); });
}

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
  for (const Json& d : (*j)["objects"]) b.Build(d, nullptr, d.is_object() ? d.value("name", std::string()) : "", 0);
  b.ResolveWithin(nullptr);
  Report(errors);
  return errors.empty();
}

bool Content::TemplateExists(const std::string& resourcePath) {
  std::error_code ec;
  return fs::is_regular_file(TemplateFile(resourcePath), ec);
}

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
    errors.insert(errors.begin(), "cannot instantiate '" + resourcePath + "'");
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
  if (o) o->GetTransform().SetPositionAndRotation(position, rotation.value_or(IdentityQuat()));
  return o;
}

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
