#pragma once
/// Reflection of component types: each type registers its name, fields and public handler methods
/// once, next to the class. Content loading, button bindings, the driver and debugging all use it.
///
///   CC_REGISTER_COMPONENT(Heart, cc::Component) {
///     t.Field("_Text", &Heart::_Text);
///     t.Handler("_Close", &Heart::_Close);
///   }
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"

namespace cc {

using Json = nlohmann::json;

/// Where a value is being read from, for messages, and how object paths resolve.
struct ReadContext {
  std::string file;        ///< Content file, or "driver".
  std::string objectPath;  ///< Path of the object being configured.
  std::string field;       ///< Field being read.
  /// Resolves an object path written in content; null when unset (then only ids resolve).
  std::function<SceneObject*(const std::string& path)> resolvePath;
  /// Work to run once the whole scene or template is built (reference resolution). When null,
  /// deferred work runs at once.
  std::vector<std::function<void()>>* deferred = nullptr;
  /// Messages collected while reading; empty means success.
  std::vector<std::string> errors;
  /// When set, messages go here instead of `errors` (so deferred work reports to the loader too).
  std::vector<std::string>* sink = nullptr;
  size_t ErrorCount() const { return sink ? sink->size() : errors.size(); }

  /// Records "file: object path: field: message".
  void Error(const std::string& message);
  /// Runs `fn` after the build (or now).
  void Defer(std::function<void()> fn);
  /// Message prefix "file: object path: field".
  std::string Where() const;
};

/// Converts a field type to and from JSON. Specialise for new field types.
template <class T, class Enable = void>
struct FieldCodec;

/// A plain record type reflected as a JSON object of its fields (catalogue rows and the like):
///   static void Reflect(cc::RecordBuilder<ItemsClass>& r) { r.Field("ID", &ItemsClass::ID); ... }
template <class R>
class RecordBuilder {
 public:
  template <class V>
  RecordBuilder& Field(const char* name, V R::*member) {
    mFields.push_back({name,
                       [member](const R& r) { return FieldCodec<V>::ToJson(r.*member); },
                       [member](R& r, const Json& j, ReadContext& ctx) { return FieldCodec<V>::FromJson(j, r.*member, ctx); }});
    return *this;
  }
  struct Entry {
    std::string name;
    std::function<Json(const R&)> get;
    std::function<bool(R&, const Json&, ReadContext&)> set;
  };
  std::vector<Entry> mFields;
};

template <class R>
const std::vector<typename RecordBuilder<R>::Entry>& RecordFields() {
  static const auto fields = [] {
    RecordBuilder<R> b;
    R::Reflect(b);
    return b.mFields;
  }();
  return fields;
}

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::Reflect(std::declval<RecordBuilder<T>&>()))>> : std::true_type {};

/// A reflected field of a component type.
struct FieldInfo {
  std::string name;
  std::function<Json(const Component&)> get;
  std::function<bool(Component&, const Json&, ReadContext&)> set;
};

/// A public handler method, callable from buttons, content and the driver.
struct HandlerInfo {
  std::string name;
  std::function<void(Component&)> call;
};

/// A registered component type.
struct TypeInfo {
  std::string name;
  std::type_index type = std::type_index(typeid(void));
  std::optional<std::type_index> baseType;       ///< Registered base, if any.
  std::function<std::unique_ptr<Component>()> create;  ///< Null for abstract types.
  const ComponentClass* componentClass = nullptr;  ///< The class data of `type`.
  std::vector<FieldInfo> fields;                 ///< This type's own fields.
  std::vector<HandlerInfo> handlers;             ///< This type's own handlers.

  /// The registered base type, or null.
  const TypeInfo* Base() const;
  /// True when this type is `other` or derives from it.
  bool IsA(const TypeInfo& other) const;
  /// Field or handler of this type or a base; null when none.
  const FieldInfo* FindField(std::string_view fieldName) const;
  const HandlerInfo* FindHandler(std::string_view handlerName) const;
  /// This type and its bases, most-derived first.
  std::vector<const TypeInfo*> Chain() const;
};

/// Every registered type; filled by static initialisers before main.
class TypeRegistry {
 public:
  static TypeRegistry& Instance();
  void Add(TypeInfo info);
  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* Find(std::type_index type) const;
  /// The registered type of a component (its most-derived registered type).
  const TypeInfo* Of(const Component& c) const;
  std::vector<const TypeInfo*> All() const;

  /// A static member exposed to tools as "Class.member" (the driver's global/setglobal).
  struct Global {
    std::string name;
    std::function<Json()> get;
    std::function<bool(const Json&, ReadContext&)> set;
  };
  void AddGlobal(Global g);
  const Global* FindGlobal(std::string_view name) const;
  std::vector<std::string> GlobalNames() const;

 private:
  std::vector<std::unique_ptr<TypeInfo>> mTypes;
  std::vector<const TypeInfo*> mByClass;  // by ComponentClass id
  std::vector<Global> mGlobals;
};

/// Fluent registration of one component type's fields and handlers.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}
  template <class V>
  TypeBuilder& Field(const char* name, V T::*member) {
    mInfo.fields.push_back({name,
                            [member](const Component& c) { return FieldCodec<V>::ToJson(static_cast<const T&>(c).*member); },
                            [member](Component& c, const Json& j, ReadContext& ctx) {
                              return FieldCodec<V>::FromJson(j, static_cast<T&>(c).*member, ctx);
                            }});
    return *this;
  }
  /// A field read and written through accessors.
  template <class V>
  TypeBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
    mInfo.fields.push_back({name, [get](const Component& c) { return FieldCodec<V>::ToJson(get(static_cast<const T&>(c))); },
                            [set](Component& c, const Json& j, ReadContext& ctx) {
                              V v{};
                              if (!FieldCodec<V>::FromJson(j, v, ctx)) return false;
                              set(static_cast<T&>(c), v);
                              return true;
                            }});
    return *this;
  }
  TypeBuilder& Handler(const char* name, void (T::*method)()) {
    mInfo.handlers.push_back({name, [method](Component& c) { (static_cast<T&>(c).*method)(); }});
    return *this;
  }
  /// A handler whose body is a coroutine: calling it starts the sequence on the component.
  TypeBuilder& Handler(const char* name, Coroutine (T::*method)()) {
    mInfo.handlers.push_back({name, [method](Component& c) { c.StartCoroutine((static_cast<T&>(c).*method)()); }});
    return *this;
  }
  /// Runs before (negative) or after (positive) other types in every pass.
  TypeBuilder& ExecutionOrder(int order) {
    World::SetExecutionOrder(std::type_index(typeid(T)), order);
    return *this;
  }

 private:
  TypeInfo& mInfo;
};

/// Registers a component type (used by CC_REGISTER_COMPONENT).
template <class T, class Base>
bool RegisterComponentType(const char* name, void (*reflect)(TypeBuilder<T>&)) {
  TypeInfo info;
  info.name = name;
  info.type = std::type_index(typeid(T));
  info.componentClass = &ComponentClassOf<T>();
  if constexpr (!std::is_same_v<Base, void> && !std::is_same_v<Base, Component>) info.baseType = std::type_index(typeid(Base));
  if constexpr (!std::is_abstract_v<T>) info.create = [] { return std::unique_ptr<Component>(new T()); };
  TypeBuilder<T> builder(info);
  if (reflect) reflect(builder);
  TypeRegistry::Instance().Add(std::move(info));
  return true;
}

/// Exposes a static member to tools as "Class.member".
template <class V>
bool RegisterGlobal(const char* name, V* member) {
  TypeRegistry::Instance().AddGlobal({name, [member] { return FieldCodec<V>::ToJson(*member); },
                                      [member](const Json& j, ReadContext& ctx) { return FieldCodec<V>::FromJson(j, *member, ctx); }});
  return true;
}

// ---- Codecs for the common field types ----

namespace detail {
bool ExpectNumber(const Json& j, ReadContext& ctx);
bool ReadVec(const Json& j, float* out, int n, ReadContext& ctx);
Json WriteVec(const float* v, int n);
SceneObject* ResolveObjectJson(const Json& j, ReadContext& ctx, bool& ok);
}  // namespace detail

template <>
struct FieldCodec<bool> {
  static Json ToJson(bool v) { return v; }
  static bool FromJson(const Json& j, bool& v, ReadContext& ctx) {
    if (j.is_boolean()) { v = j.get<bool>(); return true; }
    if (j.is_number_integer()) { v = j.get<int>() != 0; return true; }
    ctx.Error("expected true or false, got " + j.dump());
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static Json ToJson(T v) { return v; }
  static bool FromJson(const Json& j, T& v, ReadContext& ctx) {
    if (j.is_number_integer()) { v = j.get<T>(); return true; }
    if (j.is_number_float()) {
      // A whole number that the type holds; converting anything else would be undefined.
      const double d = j.get<double>();
      const double end = std::ldexp(1.0, std::numeric_limits<T>::digits);
      const double low = std::is_signed_v<T> ? -end : 0.0;
      if (d >= low && d < end && d == std::floor(d)) { v = static_cast<T>(d); return true; }
    }
    ctx.Error("expected an integer, got " + j.dump());
    return false;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static Json ToJson(T v) { return v; }
  static bool FromJson(const Json& j, T& v, ReadContext& ctx) {
    if (!detail::ExpectNumber(j, ctx)) return false;
    const double d = j.get<double>();
    if (!(std::fabs(d) <= double(std::numeric_limits<T>::max()))) {
      ctx.Error("the number " + j.dump() + " is out of the range of a float");
      return false;
    }
    v = static_cast<T>(d);
    return true;
  }
};

template <class T>
struct FieldCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
  static Json ToJson(T v) { return static_cast<int>(v); }
  static bool FromJson(const Json& j, T& v, ReadContext& ctx) {
    int i = 0;
    if (!FieldCodec<int>::FromJson(j, i, ctx)) return false;
    v = static_cast<T>(i);
    return true;
  }
};

template <>
struct FieldCodec<std::string> {
  static Json ToJson(const std::string& v) { return v; }
  static bool FromJson(const Json& j, std::string& v, ReadContext& ctx) {
    if (j.is_string()) { v = j.get<std::string>(); return true; }
    if (j.is_null()) { v.clear(); return true; }
    ctx.Error("expected a string, got " + j.dump());
    return false;
  }
};

template <>
struct FieldCodec<Vec2> {
  static Json ToJson(const Vec2& v) { return detail::WriteVec(&v.x, 2); }
  static bool FromJson(const Json& j, Vec2& v, ReadContext& ctx) { return detail::ReadVec(j, &v.x, 2, ctx); }
};
template <>
struct FieldCodec<Vec3> {
  static Json ToJson(const Vec3& v) { return detail::WriteVec(&v.x, 3); }
  static bool FromJson(const Json& j, Vec3& v, ReadContext& ctx) { return detail::ReadVec(j, &v.x, 3, ctx); }
};
template <>
struct FieldCodec<Vec4> {
  static Json ToJson(const Vec4& v) { return detail::WriteVec(&v.x, 4); }
  static bool FromJson(const Json& j, Vec4& v, ReadContext& ctx) { return detail::ReadVec(j, &v.x, 4, ctx); }
};
/// Rotations read and write as Euler angles in degrees.
template <>
struct FieldCodec<Quat> {
  static Json ToJson(const Quat& q) { return FieldCodec<Vec3>::ToJson(EulerFromQuat(q)); }
  static bool FromJson(const Json& j, Quat& q, ReadContext& ctx) {
    Vec3 e{0};
    if (!FieldCodec<Vec3>::FromJson(j, e, ctx)) return false;
    q = QuatFromEuler(e);
    return true;
  }
};

template <class T>
struct FieldCodec<std::vector<T>> {
  static Json ToJson(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::ToJson(e));
    return a;
  }
  static bool FromJson(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) { ctx.Error("expected an array, got " + j.dump()); return false; }
    v.clear();
    v.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) ok = FieldCodec<T>::FromJson(j[i], v[i], ctx) && ok;
    return ok;
  }
};

/// An optional value reads as null when absent.
template <class T>
struct FieldCodec<std::optional<T>> {
  static Json ToJson(const std::optional<T>& v) { return v ? FieldCodec<T>::ToJson(*v) : Json(nullptr); }
  static bool FromJson(const Json& j, std::optional<T>& v, ReadContext& ctx) {
    if (j.is_null()) { v.reset(); return true; }
    T t{};
    if (!FieldCodec<T>::FromJson(j, t, ctx)) return false;
    v = std::move(t);
    return true;
  }
};

/// Records read and write as JSON objects of their reflected fields.
template <class R>
struct FieldCodec<R, std::enable_if_t<IsRecord<R>::value>> {
  static Json ToJson(const R& r) {
    Json o = Json::object();
    for (const auto& f : RecordFields<R>()) o[f.name] = f.get(r);
    return o;
  }
  static bool FromJson(const Json& j, R& r, ReadContext& ctx) {
    if (!j.is_object()) { ctx.Error("expected an object, got " + j.dump()); return false; }
    bool ok = true;
    for (const auto& [key, value] : j.items()) {
      bool found = false;
      for (const auto& f : RecordFields<R>()) {
        if (f.name == key) { ok = f.set(r, value, ctx) && ok; found = true; }
      }
      if (!found) { ctx.Error("unknown field '" + key + "'"); ok = false; }
    }
    return ok;
  }
};

/// Object references read as the object's id (null when absent). Content writes an object path;
/// the driver writes an id.
template <>
struct FieldCodec<Ref<SceneObject>> {
  static Json ToJson(const Ref<SceneObject>& r) {
    SceneObject* o = r.Get();
    return o ? Json(o->Id().Packed()) : Json(nullptr);
  }
  static bool FromJson(const Json& j, Ref<SceneObject>& r, ReadContext& ctx);
};

template <class T>
struct FieldCodec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static Json ToJson(const Ref<T>& r) {
    T* c = r.Get();
    return c ? Json(c->Object().Id().Packed()) : Json(nullptr);
  }
  static bool FromJson(const Json& j, Ref<T>& r, ReadContext& ctx) {
    if (j.is_null()) { r.Reset(); return true; }
    // Resolve now or after the build; either way bind to the object's component of type T.
    auto bind = [&r, j, ctxCopy = ctx]() mutable {
      bool ok = true;
      SceneObject* o = detail::ResolveObjectJson(j, ctxCopy, ok);
      if (!ok) return;
      T* c = o ? o->GetComponent<T>() : nullptr;
      if (o && !c) {
        ctxCopy.Error("object '" + o->Name() + "' has no component of the field's type");
        return;
      }
      r = Ref<T>(c);
    };
    if (j.is_string() && ctx.deferred) {
      ctx.Defer(std::move(bind));
      return true;
    }
    const size_t before = ctx.ErrorCount();
    bool ok = true;
    SceneObject* o = detail::ResolveObjectJson(j, ctx, ok);
    if (!ok) return false;
    T* c = o ? o->GetComponent<T>() : nullptr;
    if (o && !c) {
      ctx.Error("object '" + o->Name() + "' has no component of the field's type");
      return false;
    }
    r = Ref<T>(c);
    return ctx.ErrorCount() == before;
  }
};

/// Reads `j` into the named field of a component (searching base types); false with a message in
/// ctx when the field is unknown or the value has the wrong type.
bool SetField(Component& c, std::string_view field, const Json& j, ReadContext& ctx);
/// Every reflected field of a component, base types included.
Json ComponentToJson(const Component& c);

}  // namespace cc

#define CC_DETAIL_CAT2(a, b) a##b
#define CC_DETAIL_CAT(a, b) CC_DETAIL_CAT2(a, b)

/// Registers component type `Type` (deriving from registered `Base`, or cc::Component) under its
/// class name; the braces that follow fill a cc::TypeBuilder<Type>& named `t`.
#define CC_REGISTER_COMPONENT(Type, Base)                                                        \
  static void CC_DETAIL_CAT(ccReflect_, Type)(::cc::TypeBuilder<Type> & t);                     \
  [[maybe_unused]] static const bool CC_DETAIL_CAT(ccRegistered_, Type) =                        \
      ::cc::RegisterComponentType<Type, Base>(#Type, &CC_DETAIL_CAT(ccReflect_, Type));          \
  static void CC_DETAIL_CAT(ccReflect_, Type)([[maybe_unused]] ::cc::TypeBuilder<Type> & t)

/// Exposes a static member `Class::member` as "Class.member".
#define CC_REGISTER_GLOBAL(Class, member)                                                        \
  [[maybe_unused]] static const bool CC_DETAIL_CAT(ccGlobal_##Class##_, member) =                \
      ::cc::RegisterGlobal(#Class "." #member, &Class::member)
