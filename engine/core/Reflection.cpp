#include "engine/core/Reflection.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "engine/core/World.h"

namespace cc {

void ReadContext::Error(const std::string& message) {
  (sink ? *sink : errors).push_back(Where() + ": " + message);
}

void ReadContext::Defer(std::function<void()> fn) {
  if (deferred) {
    deferred->push_back(std::move(fn));
  } else {
    fn();
  }
}

std::string ReadContext::Where() const {
  std::string w = file.empty() ? "content" : file;
  if (!objectPath.empty()) w += ": " + objectPath;
  if (!field.empty()) w += ": " + field;
  return w;
}

const TypeInfo* TypeInfo::Base() const { return baseType ? TypeRegistry::Instance().Find(*baseType) : nullptr; }

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->Base()) {
    if (t == &other) return true;
  }
  return false;
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t; t = t->Base()) {
    for (const auto& f : t->fields) {
      if (f.name == fieldName) return &f;
    }
  }
  return nullptr;
}

const HandlerInfo* TypeInfo::FindHandler(std::string_view handlerName) const {
  for (const TypeInfo* t = this; t; t = t->Base()) {
    for (const auto& h : t->handlers) {
      if (h.name == handlerName) return &h;
    }
  }
  return nullptr;
}

std::vector<const TypeInfo*> TypeInfo::Chain() const {
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* t = this; t; t = t->Base()) out.push_back(t);
  return out;
}

TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

void TypeRegistry::Add(TypeInfo info) {
  TypeInfo* stored = nullptr;
  for (auto& t : mTypes) {
    if (t->name == info.name) {
      if (t->componentClass && t->componentClass->id < mByClass.size()) mByClass[t->componentClass->id] = nullptr;
      *t = std::move(info);
      stored = t.get();
      break;
    }
  }
  if (!stored) {
    mTypes.push_back(std::make_unique<TypeInfo>(std::move(info)));
    stored = mTypes.back().get();
  }
  if (const ComponentClass* k = stored->componentClass) {
    if (k->id >= mByClass.size()) mByClass.resize(k->id + 1, nullptr);
    mByClass[k->id] = stored;
  }
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  for (const auto& t : mTypes) {
    if (t->name == name) return t.get();
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  for (const auto& t : mTypes) {
    if (t->type == type) return t.get();
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Of(const Component& c) const {
  // Components added to an object know their class; the class of an unregistered type has no entry.
  if (const ComponentClass* k = c.Class()) return k->id < mByClass.size() ? mByClass[k->id] : nullptr;
  return Find(std::type_index(typeid(c)));
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : mTypes) out.push_back(t.get());
  return out;
}

void TypeRegistry::AddGlobal(Global g) { mGlobals.push_back(std::move(g)); }

const TypeRegistry::Global* TypeRegistry::FindGlobal(std::string_view name) const {
  for (const auto& g : mGlobals) {
    if (g.name == name) return &g;
  }
  return nullptr;
}

std::vector<std::string> TypeRegistry::GlobalNames() const {
  std::vector<std::string> out;
  for (const auto& g : mGlobals) out.push_back(g.name);
  return out;
}

namespace detail {

bool ExpectNumber(const Json& j, ReadContext& ctx) {
  if (j.is_number()) return true;
  ctx.Error("expected a number, got " + j.dump());
  return false;
}

bool ReadVec(const Json& j, float* out, int n, ReadContext& ctx) {
  // A component beyond the range of a float would load as infinite.
  auto inRange = [](const Json& e) { return std::fabs(e.get<double>()) <= double(FLT_MAX); };
  auto outOfRange = [&](const Json& e) {
    ctx.Error("the number " + e.dump() + " is out of the range of a float");
    return false;
  };
  if (j.is_array() && int(j.size()) == n && std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); })) {
    for (const Json& e : j) {
      if (!inRange(e)) return outOfRange(e);
    }
    for (int i = 0; i < n; ++i) out[i] = j[i].get<float>();
    return true;
  }
  static const char* const kNames[] = {"x", "y", "z", "w"};
  if (j.is_object()) {
    for (int i = 0; i < n; ++i) {
      if (!j.contains(kNames[i]) || !j[kNames[i]].is_number()) {
        ctx.Error("expected an object with numbers x, y" + std::string(n > 2 ? ", z" : "") + (n > 3 ? ", w" : "") + ", got " + j.dump());
        return false;
      }
    }
    for (int i = 0; i < n; ++i) {
      if (!inRange(j[kNames[i]])) return outOfRange(j[kNames[i]]);
    }
    for (int i = 0; i < n; ++i) out[i] = j[kNames[i]].get<float>();
    return true;
  }
  ctx.Error("expected an array of " + std::to_string(n) + " numbers, got " + j.dump());
  return false;
}

Json WriteVec(const float* v, int n) {
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(v[i]);
  return a;
}

SceneObject* ResolveObjectJson(const Json& j, ReadContext& ctx, bool& ok) {
  ok = true;
  if (j.is_null()) return nullptr;
  if (j.is_number_unsigned() || j.is_number_integer()) {
    SceneObject* o = ResolveObject(ObjectId::FromPacked(j.get<uint64_t>()));
    if (!o) {
      ctx.Error("no live object with id " + j.dump());
      ok = false;
    }
    return o;
  }
  if (j.is_string()) {
    const std::string path = j.get<std::string>();
    SceneObject* o = ctx.resolvePath ? ctx.resolvePath(path) : nullptr;
    if (!o && !ctx.resolvePath) {
      // Outside content (the driver): "#ID" or a name.
      if (!path.empty() && path[0] == '#') {
        // "#" and digits only; anything else, or an id past 64 bits, names no object.
        const std::string_view digits = std::string_view(path).substr(1);
        uint64_t packed = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), packed);
        if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) {
          o = ResolveObject(ObjectId::FromPacked(packed));
        }
      } else if (World* w = World::CurrentOrNull()) {
        o = w->FindByName(path, true);
      }
    }
    if (!o) {
      ctx.Error("reference '" + path + "' names no object");
      ok = false;
    }
    return o;
  }
  ctx.Error("expected an object path or id, got " + j.dump());
  ok = false;
  return nullptr;
}

}  // namespace detail

bool FieldCodec<Ref<SceneObject>>::FromJson(const Json& j, Ref<SceneObject>& r, ReadContext& ctx) {
  if (j.is_null()) {
    r.Reset();
    return true;
  }
  if (j.is_string() && ctx.deferred) {
    ctx.Defer([&r, j, c = ctx]() mutable {
      bool ok = true;
      SceneObject* o = detail::ResolveObjectJson(j, c, ok);
      if (ok) r = Ref<SceneObject>(o);
    });
    return true;
  }
  bool ok = true;
  SceneObject* o = detail::ResolveObjectJson(j, ctx, ok);
  if (ok) r = Ref<SceneObject>(o);
  return ok;
}

bool SetField(Component& c, std::string_view field, const Json& j, ReadContext& ctx) {
  const TypeInfo* type = c.Type();
  const FieldInfo* f = type ? type->FindField(field) : nullptr;
  if (!f) {
    ctx.Error("component " + c.TypeName() + " has no field '" + std::string(field) + "'");
    return false;
  }
  const size_t before = ctx.ErrorCount();
  const bool ok = f->set(c, j, ctx);
  return ok && ctx.ErrorCount() == before;
}

Json ComponentToJson(const Component& c) {
  Json o = Json::object();
  const TypeInfo* type = c.Type();
  if (!type) return o;
  o["enabled"] = c.Enabled();
  for (const TypeInfo* t : type->Chain()) {
    for (const auto& f : t->fields) {
      if (!o.contains(f.name)) o[f.name] = f.get(c);
    }
  }
  return o;
}

}  // namespace cc
