#pragma once
/// Registration of component types, records and globals: what a component's .cpp needs for
///
///   CC_REGISTER_COMPONENT(Heart, cc::Component) {
///     t.Field("_Text", &Heart::_Text);
///     t.Handler("_Close", &Heart::_Close);
///   }
///
/// This header does not include the JSON library: a field's type is described by a ValueType (its
/// kind and a few functions that reach into the C++ value), and the reading and writing of JSON is
/// done once, in Reflection.cpp. Code that reads or writes JSON itself includes Reflection.h.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace cc {

using Json = nlohmann::json;
struct ReadContext;
struct RecordField;

/// How values of one C++ type read and write as JSON. Made once per type by ValueTraits<V>; the
/// functions take the address of a value of that type.
struct ValueType {
  enum class Kind : uint8_t {
    Bool, Integer, Real, String, Vec2Value, Vec3Value, Vec4Value, QuatValue,
    List, Optional, Record, ObjectRefValue, ComponentRef, Custom
  };
  Kind kind = Kind::Custom;

  // Integer (also enums, written as their number): read and write as 64-bit whole numbers;
  // a JSON number with a fraction part is refused, one outside [low, end) too.
  bool isSigned = true;
  double low = 0.0, end = 0.0;
  int64_t (*readInt)(const void*) = nullptr;
  void (*writeInt)(void*, int64_t) = nullptr;

  // Real: finite numbers up to `max` in magnitude.
  double max = 0.0;
  double (*readReal)(const void*) = nullptr;
  void (*writeReal)(void*, double) = nullptr;

  // List and Optional: the element's type.
  const ValueType* element = nullptr;
  size_t (*size)(const void*) = nullptr;      ///< List: elements; Optional: 0 or 1.
  void (*resize)(void*, size_t) = nullptr;    ///< List: clears, then makes n value-initialised elements.
  void* (*at)(void*, size_t) = nullptr;       ///< List: element i; Optional: the value (when present).
  void (*reset)(void*) = nullptr;             ///< Optional and ComponentRef: make absent.
  void (*moveIn)(void*, void*) = nullptr;     ///< Optional: moves an element in.

  // Record: the fields of the record type.
  const std::vector<RecordField>& (*recordFields)() = nullptr;

  // ComponentRef: the Ref<T>'s component, T's component on an object, and assignment.
  Component* (*getComponent)(const void*) = nullptr;
  Component* (*findOn)(SceneObject&) = nullptr;
  void (*assign)(void*, Component*) = nullptr;

  // Every type: a new value-initialised value, and freeing it (set by ValueTypeOf).
  void* (*create)() = nullptr;
  void (*destroy)(void*) = nullptr;

  // Custom: codecs written by hand (defined in a .cpp that includes Reflection.h).
  Json (*toJson)(const void*) = nullptr;
  bool (*fromJson)(const Json&, void*, ReadContext&) = nullptr;
};

/// Describes type V: specialise with `static ValueType Make();` for new field types (declare the
/// specialisation in the type's header and define Make in its .cpp, with Kind::Custom).
template <class V, class Enable = void>
struct ValueTraits;

/// The ValueType of V, made on first use.
template <class V>
const ValueType& ValueTypeOf() {
  static const ValueType type = [] {
    ValueType t = ValueTraits<V>::Make();
    t.create = []() -> void* { return new V{}; };
    t.destroy = [](void* p) { delete static_cast<V*>(p); };
    return t;
  }();
  return type;
}

/// A field of a record type: where it lives in a record, and its type.
struct RecordField {
  std::string name;
  const ValueType* type = nullptr;
  std::function<void*(void*)> address;
};

/// A plain record type reflected as a JSON object of its fields (catalogue rows and the like):
///   static void Reflect(cc::RecordBuilder<ItemsClass>& r) { r.Field("ID", &ItemsClass::ID); ... }
template <class R>
class RecordBuilder {
 public:
  template <class V>
  RecordBuilder& Field(const char* name, V R::*member) {
    mFields.push_back({name, &ValueTypeOf<V>(), [member](void* r) -> void* { return &(static_cast<R*>(r)->*member); }});
    return *this;
  }
  std::vector<RecordField> mFields;
};

template <class R>
const std::vector<RecordField>& RecordFields() {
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

// ---- The common field types ----

template <>
struct ValueTraits<bool> {
  static ValueType Make() { return {.kind = ValueType::Kind::Bool}; }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static ValueType Make() {
    ValueType v{.kind = ValueType::Kind::Integer};
    v.isSigned = std::is_signed_v<T>;
    v.end = double(std::numeric_limits<T>::max()) + 1.0;
    v.low = std::is_signed_v<T> ? -v.end : 0.0;
    v.readInt = [](const void* p) { return static_cast<int64_t>(*static_cast<const T*>(p)); };
    v.writeInt = [](void* p, int64_t i) { *static_cast<T*>(p) = static_cast<T>(i); };
    return v;
  }
};

/// Enums read and write as their number (an int).
template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_enum_v<T>>> {
  static ValueType Make() {
    ValueType v = ValueTraits<int>::Make();
    v.readInt = [](const void* p) { return static_cast<int64_t>(static_cast<int>(*static_cast<const T*>(p))); };
    v.writeInt = [](void* p, int64_t i) { *static_cast<T*>(p) = static_cast<T>(static_cast<int>(i)); };
    return v;
  }
};

template <class T>
struct ValueTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static ValueType Make() {
    ValueType v{.kind = ValueType::Kind::Real};
    v.max = double(std::numeric_limits<T>::max());
    v.readReal = [](const void* p) { return static_cast<double>(*static_cast<const T*>(p)); };
    v.writeReal = [](void* p, double d) { *static_cast<T*>(p) = static_cast<T>(d); };
    return v;
  }
};

template <>
struct ValueTraits<std::string> {
  static ValueType Make() { return {.kind = ValueType::Kind::String}; }
};
template <>
struct ValueTraits<Vec2> {
  static ValueType Make() { return {.kind = ValueType::Kind::Vec2Value}; }
};
template <>
struct ValueTraits<Vec3> {
  static ValueType Make() { return {.kind = ValueType::Kind::Vec3Value}; }
};
template <>
struct ValueTraits<Vec4> {
  static ValueType Make() { return {.kind = ValueType::Kind::Vec4Value}; }
};
/// Rotations read and write as Euler angles in degrees.
template <>
struct ValueTraits<Quat> {
  static ValueType Make() { return {.kind = ValueType::Kind::QuatValue}; }
};

template <class T>
struct ValueTraits<std::vector<T>> {
  static ValueType Make() {
    ValueType v{.kind = ValueType::Kind::List};
    v.element = &ValueTypeOf<T>();
    v.size = [](const void* p) { return static_cast<const std::vector<T>*>(p)->size(); };
    v.resize = [](void* p, size_t n) {
      auto& list = *static_cast<std::vector<T>*>(p);
      list.clear();
      list.resize(n);
    };
    v.at = [](void* p, size_t i) -> void* { return &(*static_cast<std::vector<T>*>(p))[i]; };
    return v;
  }
};

/// An optional value reads as null when absent; a value that fails to read leaves it unchanged.
template <class T>
struct ValueTraits<std::optional<T>> {
  static ValueType Make() {
    ValueType v{.kind = ValueType::Kind::Optional};
    v.element = &ValueTypeOf<T>();
    v.size = [](const void* p) -> size_t { return static_cast<const std::optional<T>*>(p)->has_value() ? 1 : 0; };
    v.at = [](void* p, size_t) -> void* { return &**static_cast<std::optional<T>*>(p); };
    v.reset = [](void* p) { static_cast<std::optional<T>*>(p)->reset(); };
    v.moveIn = [](void* p, void* t) { *static_cast<std::optional<T>*>(p) = std::move(*static_cast<T*>(t)); };
    return v;
  }
};

/// Records read and write as JSON objects of their reflected fields.
template <class R>
struct ValueTraits<R, std::enable_if_t<IsRecord<R>::value>> {
  static ValueType Make() {
    ValueType v{.kind = ValueType::Kind::Record};
    v.recordFields = &RecordFields<R>;
    return v;
  }
};

/// Object references read as the object's id (null when absent). Content writes an object path;
/// the driver writes an id.
template <>
struct ValueTraits<Ref<SceneObject>> {
  static ValueType Make() { return {.kind = ValueType::Kind::ObjectRefValue}; }
};

/// Component references are written like object references and bind to the object's component of
/// type T.
template <class T>
struct ValueTraits<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
  static ValueType Make() {
    ValueType v{.kind = ValueType::Kind::ComponentRef};
    v.getComponent = [](const void* p) -> Component* { return static_cast<const Ref<T>*>(p)->Get(); };
    v.findOn = [](SceneObject& o) -> Component* { return o.GetComponent<T>(); };
    v.assign = [](void* p, Component* c) { *static_cast<Ref<T>*>(p) = Ref<T>(static_cast<T*>(c)); };
    v.reset = [](void* p) { static_cast<Ref<T>*>(p)->Reset(); };
    return v;
  }
};

// ---- Component types ----

/// A reflected field of a component type.
struct FieldInfo {
  std::string name;
  const ValueType* type = nullptr;
  std::function<void*(Component&)> address;  ///< Null for a property.
  std::function<void(const Component&, void*)> read;  ///< A property's getter, into a value of `type`.
  std::function<void(Component&, void*)> write;       ///< A property's setter, from a value of `type`.

  /// The field's value on `c` (Reflection.h).
  Json get(const Component& c) const;
  /// Reads `j` into the field on `c`; false with a message in ctx on a wrong value (Reflection.h).
  bool set(Component& c, const Json& j, ReadContext& ctx) const;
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

namespace detail {
/// Adds (or replaces, by name) a type in the TypeRegistry.
void AddRegisteredType(TypeInfo info);
/// World::SetExecutionOrder, without World.h here.
void SetExecutionOrderOf(std::type_index type, int order);
/// Adds a static member of type `type` at `address` as a global named `name`.
void AddRegisteredGlobal(const char* name, const ValueType& type, void* address);
}  // namespace detail

/// Fluent registration of one component type's fields and handlers.
template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : mInfo(info) {}
  template <class V>
  TypeBuilder& Field(const char* name, V T::*member) {
    mInfo.fields.push_back({name, &ValueTypeOf<V>(), [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); }});
    return *this;
  }
  /// A field read and written through accessors.
  template <class V>
  TypeBuilder& Property(const char* name, std::function<V(const T&)> get, std::function<void(T&, const V&)> set) {
    FieldInfo f{name, &ValueTypeOf<V>(), nullptr};
    f.read = [get](const Component& c, void* out) { *static_cast<V*>(out) = get(static_cast<const T&>(c)); };
    f.write = [set](Component& c, void* in) { set(static_cast<T&>(c), *static_cast<const V*>(in)); };
    mInfo.fields.push_back(std::move(f));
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
    detail::SetExecutionOrderOf(std::type_index(typeid(T)), order);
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
  detail::AddRegisteredType(std::move(info));
  return true;
}

/// Exposes a static member to tools as "Class.member".
template <class V>
bool RegisterGlobal(const char* name, V* member) {
  detail::AddRegisteredGlobal(name, ValueTypeOf<V>(), member);
  return true;
}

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
