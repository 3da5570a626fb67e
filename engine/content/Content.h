#pragma once
/// Scenes and object templates from JSON content files.
///
/// Scenes live at <content>/scenes/<Name>.json as {"objects": [<object>...]}; their build order (for
/// load by index) is <content>/scenes/build.json, a list of names. Templates live at
/// <content>/templates/<resource path>.json as one <object>. An <object> is
///   {"name", "tag", "layer" (name or number), "active", "position", "rotation" (local Euler degrees),
///    "scale", "components": [{"type": "Name", "enabled": bool, <field>: <value>...}],
///    "children": [<object>...], "template": "Resource/Path"}
/// where "template" builds that template in place and the other keys override it (components of a
/// type the template already has get their fields overridden, others are added). Object references
/// in fields are paths of object names: relative to the scene's roots ("Canvas/Panel") or, inside a
/// template, to the template's root ("." is the root itself; a leading "/" searches the scene).
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"

namespace cc {

class SceneObject;
class World;
using Json = nlohmann::json;

class Content {
 public:
  /// The content folder: set by SetRoot, else $CC_CONTENT_DIR, else the one found from the running
  /// program's path (FindContentFolder); empty when there is none.
  static const std::string& Root();
  static void SetRoot(std::string dir);

  /// Makes `world` build scenes from content (scene builder and build index).
  static void Install(World& world);

  /// Scene names in build order.
  static const std::vector<std::string>& BuildOrder();
  /// Build index of a scene, or -1 when there is no such scene.
  static int SceneIndex(const std::string& name);

  /// Builds the scene's objects into `world` (which should be empty). Errors are logged; returns
  /// false when the file is missing or malformed, or any object or field failed.
  static bool BuildScene(World& world, const std::string& name);

  /// Builds a template: at its own stored pose (no position given) or at `position` with the
  /// identity rotation, under `parent` when given (keeping the template's local values). Returns
  /// null (with a message) when the template does not exist or is malformed.
  static SceneObject* Instantiate(World& world, const std::string& resourcePath, SceneObject* parent = nullptr);
  static SceneObject* Instantiate(World& world, const std::string& resourcePath, const Vec3& position,
                                  const std::optional<Quat>& rotation = std::nullopt);

  /// True when a template file exists for the resource path (inside the content folder).
  static bool TemplateExists(const std::string& resourcePath);

  /// The file of a content path ("scenes/Map0.json", "templates/UI/Message.json"): always inside the
  /// content folder. Empty, with `error` set, for a path that is absolute, holds "..", "." or empty
  /// parts or control characters, or leads out of the folder through a link. Every scene and
  /// template is read through it; messages name the content path, never the machine's.
  static std::string ResolveFile(const std::string& contentPath, std::string* error = nullptr);
  /// Why `contentPath` is no content path (see ResolveFile), empty when it is one; the file system
  /// is not asked.
  static std::string CheckPath(const std::string& contentPath);
  /// A content path as messages show it: control characters as '?', at most 200 bytes.
  static std::string ShownPath(const std::string& contentPath);
  /// Builds objects from an in-memory JSON description (tests, tools). `file` names it in messages.
  static SceneObject* BuildObject(World& world, const Json& description, SceneObject* parent, const std::string& file,
                                  std::vector<std::string>* errors = nullptr);

  /// Limits of one build (a scene, or a template instance with everything inside it). Past either
  /// the build stops with one message and keeps what it built.
  struct BuildLimits {
    int maxLevels = 100;      ///< levels of objects below the first one, >= 1
    int maxObjects = 50'000;  ///< objects created, >= 1
  };
  /// The limits in force (tests lower them to reach them quickly).
  static BuildLimits& Limits();

  /// Messages of the last build (scene or template); empty after a clean build.
  static const std::vector<std::string>& LastErrors();
  /// Forgets parsed files (after editing content on disk).
  static void ClearCache();
};

/// Shorthands on the current world, as game code uses them.
SceneObject* Instantiate(const std::string& resourcePath);
SceneObject* Instantiate(const std::string& resourcePath, const Vec3& position);
SceneObject* Instantiate(const std::string& resourcePath, const Vec3& position, const Quat& rotation);
SceneObject* Instantiate(const std::string& resourcePath, SceneObject* parent);

}  // namespace cc
