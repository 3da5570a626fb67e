#pragma once
/// Reflection of component types as JSON: reading and writing registered fields and globals, for
/// content loading, the driver and debugging. A component's .cpp that only registers its type
/// includes the lighter engine/core/Registration.h.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Registration.h"
#include "engine/core/World.h"

namespace cc {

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
  std::unordered_map<std::string_view, TypeInfo*> mByName;  // keys view each type's own name
  std::vector<const TypeInfo*> mByClass;  // by ComponentClass id
  std::vector<Global> mGlobals;
};

/// A value of the type `type` at `value` as JSON.
Json ValueToJson(const ValueType& type, const void* value);
/// Reads `j` into the value at `value`; false with a message in ctx when it does not fit.
bool ValueFromJson(const ValueType& type, const Json& j, void* value, ReadContext& ctx);

/// Converts a field type to and from JSON (through its ValueType).
template <class T, class Enable = void>
struct FieldCodec {
  static Json ToJson(const T& v) { return ValueToJson(ValueTypeOf<T>(), &v); }
  static bool FromJson(const Json& j, T& v, ReadContext& ctx) { return ValueFromJson(ValueTypeOf<T>(), j, &v, ctx); }
};

namespace detail {
/// The object an id (number), "#id", name (driver) or content path names; ok is false, with a
/// message, when it names none.
SceneObject* ResolveObjectJson(const Json& j, ReadContext& ctx, bool& ok);
}  // namespace detail

/// Reads `j` into the named field of a component (searching base types); false with a message in
/// ctx when the field is unknown or the value has the wrong type.
bool SetField(Component& c, std::string_view field, const Json& j, ReadContext& ctx);
/// Every reflected field of a component, base types included.
Json ComponentToJson(const Component& c);

}  // namespace cc

