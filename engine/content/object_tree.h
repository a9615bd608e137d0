// Object trees from content: templates (one object tree per file) and scenes (a list of root
// objects). Both use one object form:
//
//   { "name": "Knight", "id": "knight", "layer": "Player", "tag": "Player", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "Camera", "id": "cam", "fieldOfView": 50 } ],
//     "children": [ ... ] }
//
// or an instance of a template with overrides:
//
//   { "template": "Villager", "name": "Villager 2", "position": [3, 0, 1],
//     "components": [ { "type": "Villager", "_speed": 2.5 } ] }   // fields of its first such component
//
// "@id" in a field refers to an object or component of the same file (ids are per file); asset
// fields take asset names. Building runs in two passes (create everything, then load fields) with
// the root held inactive, so every component's created step runs after its fields are loaded.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/content_reader.h"
#include "engine/core/fields.h"
#include "engine/core/world.h"

namespace engine::content {

class BuildPlan;

/// Bounds on one build (a scene load, a template instance, a copy): deeper object nesting
/// (children and template instances together) or more objects are refused with a content issue.
inline constexpr int kMaxObjectDepth = 64;
inline constexpr size_t kMaxObjectsPerBuild = 50000;

struct BuildOptions {
  GameObject* parent = nullptr;
  Scene* scene = nullptr;     ///< roots go here (default: the active scene)
  bool overridePose = false;  ///< place the root at position/rotation below
  glm::vec3 position{0};
  glm::quat rotation{1, 0, 0, 0};
  bool holdActivation = false;  ///< leave the roots inactive; activate later with activateHeld
  int templateDepth = 0;        ///< guards against templates that include themselves
};

/// The result of building: the roots in order, and the roots' authored active flags when held.
struct BuiltTree {
  std::vector<GameObject*> roots;
  std::vector<bool> authoredActive;
  bool ok = false;
};

/// Builds objects from a list of object nodes (a scene's "objects" or a template's "root").
/// Issues go to `report`; when any is found the objects built are destroyed and ok is false.
BuiltTree buildObjects(World& world, const nlohmann::json& objectNodes, const std::string& file,
                       const BuildOptions& options, ContentReport& report);

/// Activates roots built with holdActivation (restores their authored active flags).
void activateHeld(BuiltTree& tree);

/// An object template: content/templates/<name>.json {"format": "hearthward.template", "version": 1, "root": {...}}.
/// The first instantiation prepares a build plan (see build_plan.h) from the content; every
/// instantiation replays it, with no JSON walk. A template whose content has issues keeps building
/// from the content, so each attempt reports them as before.
class Template {
 public:
  Template();
  ~Template();
  static constexpr const char* kAssetKind = "templates";
  static inline const ContentKind kContentKind{"hearthward.template", 1, {"root"}};

  /// The template by name, loaded once and cached; null when missing or broken: logged once, or
  /// added to `report` when one is given.
  static const Template* find(std::string_view name, ContentReport* report = nullptr);
  /// The template a reference names: looked up by name (as find) on first use and kept in the
  /// reference while the cache's revision stands and the template carries that name. Calls in
  /// play use this (`ref.get()`), never find. Null for an empty name or a missing template
  /// (logged once by find; a missing one is looked up again at the next call).
  static const Template* resolve(const AssetRef<Template>& ref);
  /// The template by name when it is cached already, else null: nothing is loaded or logged.
  static const Template* findLoaded(std::string_view name);
  /// Changes whenever a cached template may have been destroyed (replaced by remember, or
  /// forgotten by clearCache): a kept template pointer of an older revision is not to be read.
  static uint64_t revision();
  /// A template from JSON text (tests and tools); null when broken (issues in `report`).
  static std::unique_ptr<Template> fromText(const std::string& name, const std::string& text, ContentReport& report);
  /// Puts a template made from text into the cache under its name (tests and tools).
  static const Template* remember(std::unique_ptr<Template> t);
  /// Forgets cached templates (tests that rewrite content).
  static void clearCache();

  const std::string& name() const { return name_; }
  const nlohmann::json& root() const { return root_; }

  /// True when an object of the tree (the templates it includes too, each looked at once) carries
  /// a component of `type` or of a class derived from it, as authored: spawners use it to refuse a
  /// template that would spawn itself again.
  bool carriesComponent(const TypeInfo& type) const;

  /// The prepared form, made on first use; null when the content has issues (or refers outside).
  const BuildPlan* plan() const;

  /// Instantiates at the root of the active scene at the template's own pose, or under `parent`.
  GameObject* instantiate(World& world, GameObject* parent = nullptr) const;
  /// Instantiates at a world position and rotation (under `parent` when given). `holdInactive`
  /// leaves the root inactive whatever its authored flag: no created step runs until the caller
  /// activates it (then every component's created step runs, after its fields were loaded).
  GameObject* instantiate(World& world, glm::vec3 position, glm::quat rotation, GameObject* parent = nullptr,
                          bool holdInactive = false) const;

 private:
  GameObject* build(World& world, BuildOptions options) const;
  std::string name_;
  std::string file_;
  nlohmann::json root_;
  mutable std::unique_ptr<BuildPlan> plan_;
  mutable bool planTried_ = false;
};

/// The template a reference names (`ref.get()`): Template::resolve.
inline const Template* resolveAsset(const AssetRef<Template>& ref) { return Template::resolve(ref); }

/// Copies a live object tree (fields included; references inside the tree point at the copies,
/// references outside keep their targets).
GameObject* instantiateCopy(World& world, GameObject* original, GameObject* parent = nullptr);

}  // namespace engine::content
