/*
 * Moves component fields to and from JSON by following run-time type descriptions. Descriptions
 * live in one registry, reached by name, C++ type or component class number, and their base links
 * let field and handler lookups climb from a derived type to its bases. SetField finds a field
 * that way and hands it to FieldInfo::set, which ends in ValueFromJson; ComponentToJson walks the
 * same chain and ends in ValueToJson. Both value functions switch on the kind and recurse through
 * lists, optionals and records. A ReadContext travels with a read, gathering messages and, during
 * a build, queueing references given as paths until their targets exist.
 */
#include "engine/core/Reflection.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>

#include "engine/core/World.h"

namespace cc {

// The shared sink takes precedence over the context's own list, so copies of a context that has a
// sink still report to one place.
void ReadContext::Error(const std::string& message) {
  (sink ? *sink : errors).push_back(Where() + ": " + message);
}

// Without a queue the function runs before Defer returns, so a caller must not count on a delay.
void ReadContext::Defer(std::function<void()> fn) {
  if (deferred) {
    deferred->push_back(std::move(fn));
  } else {
    fn();
  }
}

// Builds the message prefix from the parts that are set: file "a.json", object "Door" and field
// "speed" give "a.json: Door: speed", and with all three empty it is just "content".
std::string ReadContext::Where() const {
  std::string w = file.empty() ? "content" : file;
  if (!objectPath.empty()) w += ": " + objectPath;
  if (!field.empty()) w += ": " + field;
  return w;
}

// Looked up again at each call, so a base may register after its subclasses. A base that is not
// registered gives null, which ends the chain there.
const TypeInfo* TypeInfo::Base() const { return baseType ? TypeRegistry::Instance().Find(*baseType) : nullptr; }

// Compares addresses, not names, so `other` must be the registry's own entry; a copied TypeInfo
// would match nothing. A type counts as being itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->Base()) {
    if (t == &other) return true;
  }
  return false;
}

// The most derived type is searched first, so its field hides a base field of the same name.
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

// Ordered from this type up to its furthest registered base. ComponentToJson relies on that order
// to let derived fields win.
std::vector<const TypeInfo*> TypeInfo::Chain() const {
  std::vector<const TypeInfo*> out;
  for (const TypeInfo* t = this; t; t = t->Base()) out.push_back(t);
  return out;
}

// Built on the first call, so static initialisers in other source files can register types
// whatever order they run in.
TypeRegistry& TypeRegistry::Instance() {
  static TypeRegistry registry;
  return registry;
}

// A second type of the same name overwrites the first in its existing storage, so TypeInfo
// pointers handed out earlier stay valid and show the new data.
void TypeRegistry::Add(TypeInfo info) {
  TypeInfo* stored = nullptr;
  if (auto it = mByName.find(info.name); it != mByName.end()) {
    TypeInfo* t = it->second;
    // Done while the old info is still there: the replacement may belong to another class, and the
    // old class's slot would otherwise go on pointing at it.
    if (t->componentClass && t->componentClass->id < mByClass.size()) mByClass[t->componentClass->id] = nullptr;
    mByName.erase(it);  // its key views the name being replaced
    *t = std::move(info);
    stored = t;
  }
  if (!stored) {
    // Held by unique_ptr so that growing the vector never moves a TypeInfo; both indexes store raw
    // pointers to it.
    mTypes.push_back(std::make_unique<TypeInfo>(std::move(info)));
    stored = mTypes.back().get();
  }
  // The key is a view of the stored name, so it is added only once the info sits in its final
  // place.
  mByName.emplace(stored->name, stored);
  if (const ComponentClass* k = stored->componentClass) {
    // The table is indexed directly by class id. With 3 slots and id 5 it grows to 6, leaving 3
    // and 4 null, which Of reports as unregistered.
    if (k->id >= mByClass.size()) mByClass.resize(k->id + 1, nullptr);
    mByClass[k->id] = stored;
  }
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  const auto it = mByName.find(name);
  return it == mByName.end() ? nullptr : it->second;
}

// A linear search for the exact type; a subclass of a registered type is not found through its
// base.
const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  for (const auto& t : mTypes) {
    if (t->type == type) return t.get();
  }
  return nullptr;
}

const TypeInfo* TypeRegistry::Of(const Component& c) const {
  // Components added to an object know their class; the class of an unregistered type has no entry.
  if (const ComponentClass* k = c.Class()) return k->id < mByClass.size() ? mByClass[k->id] : nullptr;
  // Component is polymorphic, so typeid gives the object's real class here, not Component.
  return Find(std::type_index(typeid(c)));
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : mTypes) out.push_back(t.get());
  return out;
}

void TypeRegistry::AddGlobal(Global g) { mGlobals.push_back(std::move(g)); }

// Names are not checked for duplicates when added; the first one added is the one found.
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

void AddRegisteredType(TypeInfo info) { TypeRegistry::Instance().Add(std::move(info)); }

void SetExecutionOrderOf(std::type_index type, int order) { World::SetExecutionOrder(type, order); }

void AddRegisteredGlobal(const char* name, const ValueType& type, void* address) {
  // The closures keep plain pointers, so both the value type and the variable must outlive the
  // registry's use of them.
  const ValueType* t = &type;
  TypeRegistry::Instance().AddGlobal({name, [t, address] { return ValueToJson(*t, address); },
                                      [t, address](const Json& j, ReadContext& ctx) { return ValueFromJson(*t, j, address, ctx); }});
}

namespace {

bool ExpectNumber(const Json& j, ReadContext& ctx) {
  if (j.is_number()) return true;
  ctx.Error("expected a number, got " + j.dump());
  return false;
}

// Reads either an array of exactly `n` numbers or an object with the keys x, y, z, w up to `n`;
// other keys are ignored. `out` is written only after all components pass, so a failed read leaves
// the old vector whole.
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

}  // namespace

// `ok` separates the two meanings of a null result: JSON null is a valid "no object" and leaves it
// true, while a name or id that finds nothing sets it false and reports an error.
SceneObject* ResolveObjectJson(const Json& j, ReadContext& ctx, bool& ok) {
  ok = true;
  if (j.is_null()) return nullptr;
  // A number is a packed handle: generation 2, index 5 is 2 * 4294967296 + 5 = 8589934597. The
  // generation keeps an old id from matching a later object in the same slot.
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
    // When a resolver is set its answer is final; the "#ID" and name forms below are not tried.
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

namespace {

// Binds a reference field (object or component) to what `j` names; deferred to the end of the
// build when content writes a path.
bool ReadReference(const ValueType& type, const Json& j, void* value, ReadContext& ctx) {
  const bool toComponent = type.kind == ValueType::Kind::ComponentRef;
  auto clear = [&type, toComponent](void* v) {
    if (toComponent) type.reset(v);
    else static_cast<Ref<SceneObject>*>(v)->Reset();
  };
  if (j.is_null()) {
    clear(value);
    return true;
  }
  // Binds to the object, or to its component of the field's type; false with a message when the
  // object has none.
  auto bind = [&type, toComponent](SceneObject* o, void* v, ReadContext& c) {
    if (!toComponent) {
      *static_cast<Ref<SceneObject>*>(v) = Ref<SceneObject>(o);
      return true;
    }
    // A null object passes through as a null component and clears the reference; only a real
    // object lacking the component is an error.
    Component* found = o ? type.findOn(*o) : nullptr;
    if (o && !found) {
      c.Error("object '" + o->Name() + "' has no component of the field's type");
      return false;
    }
    type.assign(v, found);
    return true;
  };
  if (j.is_string() && ctx.deferred) {
    // The context is copied because its file, object and field may have moved on by the time the
    // queue runs, and a late message must still name this field. Returning true here means queued,
    // not resolved.
    ctx.Defer([bind, value, j, c = ctx]() mutable {
      bool ok = true;
      SceneObject* o = detail::ResolveObjectJson(j, c, ok);
      if (ok) bind(o, value, c);
    });
    return true;
  }
  const size_t before = ctx.ErrorCount();
  bool ok = true;
  SceneObject* o = detail::ResolveObjectJson(j, ctx, ok);
  if (!ok) return false;
  return bind(o, value, ctx) && ctx.ErrorCount() == before;
}

}  // namespace

Json ValueToJson(const ValueType& type, const void* value) {
  using K = ValueType::Kind;
  switch (type.kind) {
    case K::Bool: return *static_cast<const bool*>(value);
    case K::Integer: {
      const int64_t i = type.readInt(value);
      // Integers travel as int64_t, so an unsigned value above its range arrives negative; the
      // cast restores it, turning -1 back into 18446744073709551615.
      return type.isSigned ? Json(i) : Json(static_cast<uint64_t>(i));
    }
    case K::Real: return type.readReal(value);
    case K::String: return *static_cast<const std::string*>(value);
    case K::Vec2Value: return detail::WriteVec(&static_cast<const Vec2*>(value)->x, 2);
    case K::Vec3Value: return detail::WriteVec(&static_cast<const Vec3*>(value)->x, 3);
    case K::Vec4Value: return detail::WriteVec(&static_cast<const Vec4*>(value)->x, 4);
    case K::QuatValue: {
      // Rotations are written as three Euler angles in degrees, matching what ValueFromJson reads,
      // not as four quaternion components.
      const Vec3 e = EulerFromQuat(*static_cast<const Quat*>(value));
      return detail::WriteVec(&e.x, 3);
    }
    case K::List: {
      Json a = Json::array();
      void* list = const_cast<void*>(value);
      for (size_t i = 0, n = type.size(value); i < n; ++i) a.push_back(ValueToJson(*type.element, type.at(list, i)));
      return a;
    }
    case K::Optional:
      return type.size(value) ? ValueToJson(*type.element, type.at(const_cast<void*>(value), 0)) : Json(nullptr);
    case K::Record: {
      Json o = Json::object();
      for (const auto& f : type.recordFields()) o[f.name] = ValueToJson(*f.type, f.address(const_cast<void*>(value)));
      return o;
    }
    case K::ObjectRefValue: {
      // A reference whose object has been destroyed reads as null and is written the same as one
      // never set.
      const SceneObject* o = static_cast<const Ref<SceneObject>*>(value)->Get();
      return o ? Json(o->Id().Packed()) : Json(nullptr);
    }
    case K::ComponentRef: {
      // Only the owning object's id is written; reading it back searches that object for a
      // component of the field's type.
      const Component* c = type.getComponent(value);
      return c ? Json(c->Object().Id().Packed()) : Json(nullptr);
    }
    case K::Custom: return type.toJson(value);
  }
  return nullptr;
}

// Returns true when the whole value was accepted. Lists and records are filled in place, so after
// a failure the parts that were readable keep their new values.
bool ValueFromJson(const ValueType& type, const Json& j, void* value, ReadContext& ctx) {
  using K = ValueType::Kind;
  switch (type.kind) {
    case K::Bool:
      if (j.is_boolean()) { *static_cast<bool*>(value) = j.get<bool>(); return true; }
      if (j.is_number_integer()) { *static_cast<bool*>(value) = j.get<int>() != 0; return true; }
      ctx.Error("expected true or false, got " + j.dump());
      return false;
    case K::Integer:
      if (j.is_number_unsigned()) { type.writeInt(value, static_cast<int64_t>(j.get<uint64_t>())); return true; }
      if (j.is_number_integer()) { type.writeInt(value, j.get<int64_t>()); return true; }
      if (j.is_number_float()) {
        // A whole number that the type holds; converting anything else would be undefined.
        const double d = j.get<double>();
        // The range includes `low` and excludes `end`. 3.0 is taken as 3 if in range, 3.5 is
        // refused by the floor test, and NaN fails the comparisons.
        if (d >= type.low && d < type.end && d == std::floor(d)) {
          // An unsigned value such as 1e19 does not fit int64_t, and converting the double
          // straight to it would be undefined; going through uint64_t keeps the bits.
          type.writeInt(value, type.isSigned ? static_cast<int64_t>(d) : static_cast<int64_t>(static_cast<uint64_t>(d)));
          return true;
        }
      }
      ctx.Error("expected an integer, got " + j.dump());
      return false;
    case K::Real: {
      if (!detail::ExpectNumber(j, ctx)) return false;
      const double d = j.get<double>();
      // Written as a negated <= so that NaN, for which every ordering test is false, is refused
      // too.
      if (!(std::fabs(d) <= type.max)) {
        ctx.Error("the number " + j.dump() + " is out of the range of a float");
        return false;
      }
      type.writeReal(value, d);
      return true;
    }
    case K::String: {
      auto& s = *static_cast<std::string*>(value);
      if (j.is_string()) { s = j.get<std::string>(); return true; }
      if (j.is_null()) { s.clear(); return true; }
      ctx.Error("expected a string, got " + j.dump());
      return false;
    }
    case K::Vec2Value: return detail::ReadVec(j, &static_cast<Vec2*>(value)->x, 2, ctx);
    case K::Vec3Value: return detail::ReadVec(j, &static_cast<Vec3*>(value)->x, 3, ctx);
    case K::Vec4Value: return detail::ReadVec(j, &static_cast<Vec4*>(value)->x, 4, ctx);
    case K::QuatValue: {
      Vec3 e{0};
      if (!detail::ReadVec(j, &e.x, 3, ctx)) return false;
      *static_cast<Quat*>(value) = QuatFromEuler(e);
      return true;
    }
    case K::List: {
      if (!j.is_array()) { ctx.Error("expected an array, got " + j.dump()); return false; }
      // The list takes the array's length first, so a shorter array drops the tail and [] empties
      // it.
      type.resize(value, j.size());
      bool ok = true;
      // The read stands left of `&& ok` so that it still runs after an earlier element failed, and
      // one pass reports the errors of all elements.
      for (size_t i = 0; i < j.size(); ++i) ok = ValueFromJson(*type.element, j[i], type.at(value, i), ctx) && ok;
      return ok;
    }
    case K::Optional: {
      if (j.is_null()) { type.reset(value); return true; }
      // Read into a temporary so that a bad value leaves the optional as it was. The temporary is
      // destroyed on both paths, even after being moved from.
      void* temp = type.element->create();
      const bool ok = ValueFromJson(*type.element, j, temp, ctx);
      if (ok) type.moveIn(value, temp);
      type.element->destroy(temp);
      return ok;
    }
    case K::Record: {
      if (!j.is_object()) { ctx.Error("expected an object, got " + j.dump()); return false; }
      bool ok = true;
      // Driven by the JSON's keys, so record fields it does not mention keep their current values.
      // An unknown key fails the read but does not stop the remaining keys.
      for (const auto& [key, item] : j.items()) {
        bool found = false;
        for (const auto& f : type.recordFields()) {
          if (f.name == key) { ok = ValueFromJson(*f.type, item, f.address(value), ctx) && ok; found = true; }
        }
        if (!found) { ctx.Error("unknown field '" + key + "'"); ok = false; }
      }
      return ok;
    }
    case K::ObjectRefValue:
    case K::ComponentRef: return ReadReference(type, j, value, ctx);
    case K::Custom: return type.fromJson(j, value, ctx);
  }
  return false;
}

// A field with an address is read in place; one without is a property, whose getter fills a
// temporary that must be destroyed after conversion.
Json FieldInfo::get(const Component& c) const {
  if (address) return ValueToJson(*type, address(const_cast<Component&>(c)));
  void* value = type->create();
  read(c, value);
  Json j = ValueToJson(*type, value);
  type->destroy(value);
  return j;
}

bool FieldInfo::set(Component& c, const Json& j, ReadContext& ctx) const {
  if (address) return ValueFromJson(*type, j, address(c), ctx);
  // A property's value is a temporary, so references in it resolve now rather than after the build.
  ReadContext now = ctx;
  now.deferred = nullptr;
  // The copy starts with the caller's errors. Clearing them makes the insert below add just the
  // new ones: with 2 old and 1 new the caller ends with 3, not 5.
  if (!now.sink) now.errors.clear();
  void* value = type->create();
  const bool ok = ValueFromJson(*type, j, value, now);
  // The setter runs only on a fully read value, so a component never sees a half-converted one.
  if (ok) write(c, value);
  type->destroy(value);
  if (!now.sink) ctx.errors.insert(ctx.errors.end(), now.errors.begin(), now.errors.end());
  return ok;
}

// An unregistered component has no TypeInfo and fails as if the field were missing. During a
// build, true for a path reference means it was queued; its target may still turn out to be
// absent.
bool SetField(Component& c, std::string_view field, const Json& j, ReadContext& ctx) {
  const TypeInfo* type = c.Type();
  const FieldInfo* f = type ? type->FindField(field) : nullptr;
  if (!f) {
    ctx.Error("component " + c.TypeName() + " has no field '" + std::string(field) + "'");
    return false;
  }
  const size_t before = ctx.ErrorCount();
  const bool ok = f->set(c, j, ctx);
  // Comparing counts also fails the call when a message was reported although the read returned
  // true.
  return ok && ctx.ErrorCount() == before;
}

// An unregistered type gives an empty object, without even "enabled".
Json ComponentToJson(const Component& c) {
  Json o = Json::object();
  const TypeInfo* type = c.Type();
  if (!type) return o;
  o["enabled"] = c.Enabled();
  for (const TypeInfo* t : type->Chain()) {
    for (const auto& f : t->fields) {
      // The chain starts at the derived type, so the first value under a name wins, in line with
      // FindField; "enabled" is already taken by the component's own flag.
      if (!o.contains(f.name)) o[f.name] = f.get(c);
    }
  }
  return o;
}

}  // namespace cc
