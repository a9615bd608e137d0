/*
 * Turns authored JSON object trees into live GameObjects and caches the templates they instance. A
 * build first counts what it would create, then makes objects and components, and only afterwards
 * reads component fields, so a reference may name an object further down the file. New issues
 * destroy the roots that were made; without any, the tree is posed and then activated. Templates
 * are cached by name, with a revision number that tells kept references when to look again.
 * Template instances and live copies are built from a recorded plan; only templates can fall back
 * to their JSON.
 */
#include "engine/content/object_tree.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/content/asset_warmup.h"
#include "engine/content/build_plan.h"
#include "engine/content/content_files.h"
#include "engine/content/json_fields.h"
#include "engine/core/layers.h"
#include "engine/core/lookup_counts.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine::content {

using nlohmann::json;

namespace {

using IdMap = std::unordered_map<std::string, Object*>;

// A component that exists but whose fields are still unread. The pointers look into the content's
// JSON and into Builder::idMaps, so both must stay in place until loadFields has run.
struct PendingFields {
  Component* component;
  const json* node;
  std::string file;
  std::string path;
  IdMap* ids;
};

// State of one build. It is created by aggregate initialisation in buildObjects, so the order of
// the first five members matters.
struct Builder {
  World& world;
  ContentReport& report;
  // A deque, because build calls and pending entries hold references to these maps while nested
  // templates append more; emplace_back on a vector could move them.
  std::deque<IdMap> idMaps;  // one per file namespace (the file, each template instance)
  std::vector<PendingFields> pending;
  int templateDepth = 0;
  int depth = 0;           // nesting of build calls (children and template instances)
  size_t objects = 0;      // objects created by this build
  bool overLimit = false;  // a bound was hit: build nothing more

  // Returns false both for an absent key, silently, and for a malformed one, with an issue; out is
  // untouched in both cases, so callers apply it only on true.
  bool readVec3(const json& node, const char* key, glm::vec3& out, const std::string& file, const std::string& path) {
    auto it = node.find(key);
    if (it == node.end()) return false;
    float f[3];
    if (!toFloats(*it, f)) {
      report.add(file, path + "." + key, "expected [x, y, z] of finite numbers, not " + ContentFields::brief(*it));
      return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
  }

  // Three numbers are tried first, as Euler degrees, then four as a quaternion. The length test
  // refuses a near-zero quaternion, which cannot be normalized. Content stores x, y, z, w while
  // the glm constructor takes w first: [0, 0, 0, 2] becomes quat(2, 0, 0, 0) and normalizes to the
  // identity.
  bool readRotation(const json& node, glm::quat& out, const std::string& file, const std::string& path) {
    auto it = node.find("rotation");
    if (it == node.end()) return false;
    float e[3], q[4];
    if (toFloats(*it, e)) {
      out = eulerToQuat({e[0], e[1], e[2]});
      return true;
    }
    if (toFloats(*it, q) && glm::length(glm::vec4(q[0], q[1], q[2], q[3])) > 1e-6f) {
      out = glm::normalize(glm::quat(q[3], q[0], q[1], q[2]));
      return true;
    }
    report.add(file, path + ".rotation",
               "expected Euler degrees [x, y, z] or a quaternion [x, y, z, w] of finite numbers, not " +
                   ContentFields::brief(*it));
    return false;
  }

  // emplace keeps the first owner of an id, so a duplicate never redirects it; the issue it adds
  // makes the whole build fail. Objects and components share one map, so an object and a component
  // of one file cannot use the same id.
  void registerId(IdMap& ids, const json& node, Object* object, const std::string& file, const std::string& path) {
    auto it = node.find("id");
    if (it == node.end()) return;
    if (!it->is_string() || it->get<std::string>().empty()) {
      report.add(file, path + ".id", "expected a non-empty text id");
      return;
    }
    if (!ids.emplace(it->get<std::string>(), object).second)
      report.add(file, path + ".id", "id \"" + it->get<std::string>() + "\" is used twice in the file");
  }

  // Places and scales beyond these are content faults (a physics or navigation step cannot work
  // with them): logged, and the nearest bound is used.
  static constexpr float kMaxCoordinate = 100000;  // m
  static constexpr float kMaxScale = 10000;
  // Clamps each component by itself: a scale of (20000, 1, -20000) becomes (10000, 1, -10000). The
  // report goes through correct rather than add, so the build still succeeds.
  glm::vec3 bounded(glm::vec3 v, float limit, const std::string& file, const std::string& path, std::string_view name) {
    const glm::vec3 held = glm::clamp(v, glm::vec3(-limit), glm::vec3(limit));
    if (held != v)
      report.correct(file, path,
                     "out of range, expected every component in -" + std::to_string(static_cast<int>(limit)) + ".." +
                         std::to_string(static_cast<int>(limit)) + "; the nearest allowed value is used (object \"" +
                         std::string(name) + "\")");
    return held;
  }

  // Applies only the keys that are present. A template instance relies on this: the template has
  // already set its values, and the instance changes just those it names.
  void applyObjectSettings(GameObject* go, const json& node, const std::string& file, const std::string& path) {
    // The name comes first because the corrections for position and scale below quote go->name().
    if (auto it = node.find("name"); it != node.end()) {
      if (it->is_string())
        go->setName(it->get<std::string>());
      else
        report.add(file, path + ".name", "expected text");
    }
    if (auto it = node.find("layer"); it != node.end()) {
      // Stays or becomes -1 for anything that is neither a known name nor an integer, so a single
      // range check covers every failure. Numbers are accepted from 0 to 31.
      int layer = -1;
      if (it->is_string())
        layer = Layers::project().nameToLayer(it->get<std::string>());
      else if (!toInteger(*it, layer))
        layer = -1;
      if (layer < 0 || layer > 31)
        report.add(file, path + ".layer", "unknown layer " + ContentFields::brief(*it));
      else
        go->setLayer(layer);
    }
    if (auto it = node.find("tag"); it != node.end()) {
      if (it->is_string())
        go->tag = it->get<std::string>();
      else
        report.add(file, path + ".tag", "expected text");
    }
    glm::vec3 v;
    if (readVec3(node, "position", v, file, path))
      go->transform().setLocalPosition(bounded(v, kMaxCoordinate, file, path + ".position", go->name()));
    if (readVec3(node, "scale", v, file, path))
      go->transform().setLocalScale(bounded(v, kMaxScale, file, path + ".scale", go->name()));
    glm::quat q;
    if (readRotation(node, q, file, path)) go->transform().setLocalRotation(q);
  }

  // A missing setting means active. A malformed one also gives true, but its issue fails the build
  // in the end.
  bool authoredActive(const json& node, const std::string& file, const std::string& path) {
    auto it = node.find("active");
    if (it == node.end()) return true;
    if (!it->is_boolean()) {
      report.add(file, path + ".active", "expected true or false");
      return true;
    }
    return it->get<bool>();
  }

  // Creates the listed components, or with overridesOnly finds those the template has already
  // made. In both cases the fields are only queued here, not read. A bad entry is reported and
  // skipped so that the remaining ones can report their faults too.
  void addComponents(GameObject* go, const json& list, IdMap& ids, const std::string& file, const std::string& path,
                     bool overridesOnly) {
    if (!list.is_array()) {
      report.add(file, path + ".components", "expected a list");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const json& c = list[i];
      std::string cpath = path + ".components[" + std::to_string(i) + "]";
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
        report.add(file, cpath, "a component needs \"type\"");
        continue;
      }
      std::string type = c["type"].get<std::string>();
      cpath = path + ".components[" + type + "]";
      const TypeInfo* info = TypeRegistry::instance().findByName(type);
      if (!info || !info->componentFactory) {
        report.add(file, cpath, "unknown component type \"" + type + "\"");
        continue;
      }
      Component* target = nullptr;
      if (overridesOnly) {
        // The first component that matches wins, and TypeInfo::is lets a base type name match a
        // derived component. With two components of one type, an override therefore reaches only
        // the first.
        for (Component* existing : go->components())
          if (const TypeInfo* t = TypeRegistry::instance().find(typeid(*existing)); t && t->is(*info)) {
            target = existing;
            break;
          }
        if (!target) {
          report.add(file, cpath, "the template has no component of type \"" + type + "\" to override");
          continue;
        }
      } else {
        target = go->addComponent(info->componentFactory());
      }
      registerId(ids, c, target, file, cpath);
      // Queue order matters: a template's components were queued while its tree was built, so an
      // instance's overrides are read later and land on top. Each entry keeps its own id map, so
      // "@id" in an override refers to the instancing file and not to the template.
      pending.push_back({target, &c, file, cpath, &ids});
    }
  }

  // Guards buildNode against runaway nesting. An instance node and the root of its template each
  // take one level. Once overLimit is set, later calls return null at once, which keeps one fault
  // from being reported many times.
  GameObject* build(const json& node, GameObject* parent, Scene* scene, IdMap& ids, const std::string& file,
                    const std::string& path, bool asRoot, bool& rootActive) {
    if (overLimit) return nullptr;
    if (depth >= kMaxObjectDepth) {
      report.add(file, path,
                 "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                     " levels (children and template instances together)");
      overLimit = true;
      return nullptr;
    }
    ++depth;
    GameObject* go = buildNode(node, parent, scene, ids, file, path, asRoot, rootActive);
    --depth;
    return go;
  }

  // Counts one more object; false (with one issue) once the build would exceed its bound.
  bool countObject(const std::string& file, const std::string& path) {
    // The object that reaches the cap exactly is still allowed; the next one sets overLimit. Only
    // plain nodes come here, since an instance node is represented by its template's root.
    if (++objects <= kMaxObjectsPerBuild) return true;
    report.add(file, path,
               "one build may create at most " + std::to_string(kMaxObjectsPerBuild) +
                   " objects (does a template instance itself?)");
    overLimit = true;
    return false;
  }

  // Builds one node and its children, or returns null with an issue added. With asRoot the object
  // stays inactive and its authored state goes out through rootActive, so that the caller can
  // activate it once the tree is complete.
  GameObject* buildNode(const json& node, GameObject* parent, Scene* scene, IdMap& ids, const std::string& file,
                        const std::string& path, bool asRoot, bool& rootActive) {
    if (!node.is_object()) {
      report.add(file, path, "an object must be a JSON object");
      return nullptr;
    }
    static const std::set<std::string> known = {"name",     "id",    "layer",      "tag",      "active",  "position",
                                                "rotation", "scale", "components", "children", "template"};
    for (auto& [key, value] : node.items()) {
      (void)value;
      if (!known.count(key)) report.add(file, path + "." + key, "unknown object setting");
    }
    bool active = authoredActive(node, file, path);
    GameObject* go = nullptr;

    if (auto t = node.find("template"); t != node.end()) {
      if (!t->is_string()) {
        report.add(file, path + ".template", "expected a template name");
        return nullptr;
      }
      // Collects the reason for a failed load so that the issue below can quote its first line.
      // Passing a report also makes Template::find try a name again that failed before.
      ContentReport why_;
      const Template* tpl = Template::find(t->get<std::string>(), &why_);
      report.assetRefs.emplace_back("templates", t->get<std::string>());
      if (!tpl) {
        std::string why = why_.issues.empty() ? "" : " (" + why_.issues.front().line() + ")";
        report.add(file, path + ".template", "no template named \"" + t->get<std::string>() + "\"" + why);
        return nullptr;
      }
      // Counting from 0, an instance at depth 16 is still built and its contents are at depth 17,
      // where a further template is refused. That makes 17 nested templates at most.
      if (templateDepth > 16) {
        report.add(file, path + ".template", "templates nest too deep (a template includes itself?)");
        overLimit = true;  // the rest of a self-including tree would only repeat this
        return nullptr;
      }
      ++templateDepth;
      // A map for each instance lets the same template appear twice in a file without its ids
      // clashing, and keeps its inner ids out of reach of the outer file.
      IdMap& inner = idMaps.emplace_back();
      bool innerActive = true;
      go = build(tpl->root(), parent, scene, inner, "templates/" + tpl->name() + ".json", "root", asRoot, innerActive);
      --templateDepth;
      if (!go) return nullptr;
      // The state authored in the template's root holds unless the instance states its own.
      if (!node.contains("active")) active = innerActive;
      applyObjectSettings(go, node, file, path);
      if (auto c = node.find("components"); c != node.end()) addComponents(go, *c, ids, file, path, true);
    } else {
      if (!countObject(file, path)) return nullptr;
      go = world.createObject("GameObject", parent, asRoot ? false : active);
      // Only an object without a parent is moved to the requested scene.
      if (!parent && scene && go->scene() != scene) world.moveToScene(go, scene);
      applyObjectSettings(go, node, file, path);
      if (auto c = node.find("components"); c != node.end()) addComponents(go, *c, ids, file, path, false);
    }
    // For a plain child this repeats the state it was created with; for a template instance it
    // applies the instance's own choice over the template's. Roots are left inactive here.
    if (!asRoot) go->setActive(active);
    rootActive = active;
    registerId(ids, node, go, file, path);

    // Children written on a template instance are added to those the template already gave it, and
    // their ids belong to the instancing file.
    if (auto kids = node.find("children"); kids != node.end()) {
      if (!kids->is_array()) {
        report.add(file, path + ".children", "expected a list");
      } else {
        for (size_t i = 0; i < kids->size(); ++i) {
          bool ignored = true;
          build((*kids)[i], go, scene, ids, file, path + ".children[" + std::to_string(i) + "]", false, ignored);
          if (overLimit) break;
        }
      }
    }
    return go;
  }

  // Runs after all objects of the build exist and all ids are registered, so references work
  // forwards, backwards and between siblings.
  void loadFields(World& w) {
    for (PendingFields& p : pending) {
      IdMap* ids = p.ids;
      RefResolver resolve = [ids, &w](const std::string& id) -> Object* {
        // "#" carries an ObjectId as one decimal number: the low 32 bits are its first part and
        // the high 32 bits its second. "#4294967301" is 2^32 + 5, which gives {5, 1}. Other texts
        // are looked up among the ids of the file the component came from.
        if (!id.empty() && id[0] == '#') {
          uint64_t v = std::strtoull(id.c_str() + 1, nullptr, 10);
          return w.resolve(ObjectId{static_cast<uint32_t>(v & 0xffffffffu), static_cast<uint32_t>(v >> 32)});
        }
        auto it = ids->find(id);
        return it == ids->end() ? nullptr : it->second;
      };
      // "type" and "id" were already used by addComponents, so they are reserved and finish does
      // not report them as unknown fields.
      JsonFieldReader reader(*p.node, report, p.file, p.path, resolve, {"type", "id"});
      const size_t correctedBefore = report.corrected.size();
      p.component->describeFields(reader);
      reader.finish();
      // Only the corrections this component has just added get its object's name; earlier entries
      // keep their text.
      for (size_t i = correctedBefore; i < report.corrected.size(); ++i)
        report.corrected[i].message += " (object \"" + std::string(p.component->gameObject().name()) + "\")";
    }
  }
};

}  // namespace

namespace {

/// Adds the objects building `node` would create (template instances by their templates' trees)
/// to `count`, and stops once it passes the cap: the walk costs at most the cap, never the
/// content's size. Nesting past the build's bounds sets `deep` and ends the walk: the build
/// stops at its first such node with its own, more telling issue. Missing templates are left for
/// the build to report.
void countObjects(const json& node, int depth, int templateDepth, size_t& count, bool& deep) {
  // The depth and template limits repeat those of Builder and must change together with them. A
  // template node adds nothing itself, as its root is counted in the recursion: an instance of a
  // root with two children counts as 3.
  if (deep || count > kMaxObjectsPerBuild || !node.is_object()) return;
  if (depth >= kMaxObjectDepth) {
    deep = true;
    return;
  }
  if (auto t = node.find("template"); t != node.end()) {
    if (!t->is_string()) return;
    if (templateDepth > 16) {
      deep = true;
      return;
    }
    ContentReport quiet;  // a missing template is the build's to report
    if (const Template* tpl = Template::find(t->get<std::string>(), &quiet))
      countObjects(tpl->root(), depth + 1, templateDepth + 1, count, deep);
  } else {
    ++count;
  }
  if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
    for (const json& kid : *kids) {
      countObjects(kid, depth + 1, templateDepth, count, deep);
      if (deep || count > kMaxObjectsPerBuild) return;
    }
}

}  // namespace

// Accepts a list of nodes or a single one. The result is all or nothing: ok is set only when this
// call added no issue to the report. An empty list is ok with no roots, so callers that need an
// object must check roots as well.
BuiltTree buildObjects(World& world, const json& objectNodes, const std::string& file, const BuildOptions& options,
                       ContentReport& report) {
  BuiltTree tree;
  // Content past the object cap is refused before anything is built for it.
  size_t count = 0;
  bool deep = false;
  if (objectNodes.is_array()) {
    for (const json& node : objectNodes) {
      countObjects(node, 0, options.templateDepth, count, deep);
      if (deep || count > kMaxObjectsPerBuild) break;
    }
  } else {
    countObjects(objectNodes, 0, options.templateDepth, count, deep);
  }
  // When the walk ended because of nesting, the count is incomplete, so the build goes ahead and
  // reports the node where it stops.
  if (!deep && count > kMaxObjectsPerBuild) {
    report.add(file, objectNodes.is_array() ? "objects" : "root",
               "would create more than " + std::to_string(kMaxObjectsPerBuild) +
                   " objects, the most one build may create (does a template instance itself?)");
    return tree;
  }
  // The caller's report may already hold entries; comparing against these sizes judges and logs
  // only what this build adds.
  size_t issuesBefore = report.issues.size();
  const size_t correctedBefore = report.corrected.size();
  Builder b{world, report, {}, {}, options.templateDepth};
  IdMap& ids = b.idMaps.emplace_back();
  Scene* scene = options.scene ? options.scene : world.activeScene();
  // Adds to roots and authoredActive together, which keeps their indices matched for activateHeld.
  auto buildRoot = [&](const json& node, const std::string& path) {
    bool active = true;
    GameObject* go = b.build(node, options.parent, scene, ids, file, path, true, active);
    if (!go) return;
    tree.roots.push_back(go);
    tree.authoredActive.push_back(active);
  };
  if (objectNodes.is_array()) {
    for (size_t i = 0; i < objectNodes.size() && !b.overLimit; ++i)
      buildRoot(objectNodes[i], "objects[" + std::to_string(i) + "]");
  } else {
    buildRoot(objectNodes, "root");
  }
  // After a limit was hit the tree is incomplete and about to be destroyed, so reading its fields
  // would only add misleading reference issues.
  if (!b.overLimit) b.loadFields(world);
  report.logCorrected(correctedBefore);
  if (report.issues.size() != issuesBefore) {
    for (GameObject* g : tree.roots) world.destroyImmediate(g);
    tree.roots.clear();
    tree.authoredActive.clear();
    return tree;
  }
  // The pose replaces the authored one of the first root only. It is set before activation, so
  // components become active with their fields read and the object in its final place.
  if (options.overridePose && !tree.roots.empty()) {
    tree.roots.front()->transform().setPosition(options.position);
    tree.roots.front()->transform().setRotation(options.rotation);
  }
  tree.ok = true;
  if (!options.holdActivation) activateHeld(tree);
  return tree;
}

// Gives each root its authored state, matched by index. With holdActivation the caller runs this
// later, so roots destroyed in the meantime are skipped.
void activateHeld(BuiltTree& tree) {
  for (size_t i = 0; i < tree.roots.size(); ++i)
    if (tree.roots[i]->alive()) tree.roots[i]->setActive(tree.authoredActive[i]);
}

// Templates -------------------------------------------------------------------------------------

namespace {
// The templates are held by pointer, so their addresses survive later insertions. Names in failed
// are not read from disk again by a plain find. The revision changes when templates may be
// replaced or dropped, not when one is merely added, since that leaves kept pointers valid.
struct TemplateCache {
  std::map<std::string, std::unique_ptr<Template>, std::less<>> loaded;
  std::set<std::string, std::less<>> failed;
  uint64_t revision = 1;
};
TemplateCache& templateCache() {
  static TemplateCache c;
  return c;
}
}  // namespace

// Parses without touching the cache. Only the "root" object is kept; it is moved out of the parsed
// document.
std::unique_ptr<Template> Template::fromText(const std::string& name, const std::string& text, ContentReport& report) {
  std::string file = "templates/" + name + ".json";
  auto j = parseContent(text, file, kContentKind, report);
  if (!j) return nullptr;
  auto root = j->find("root");
  if (root == j->end() || !root->is_object()) {
    report.add(file, "root", "a template needs a \"root\" object");
    return nullptr;
  }
  auto t = std::make_unique<Template>();
  t->name_ = name;
  t->file_ = file;
  t->root_ = std::move(*root);
  return t;
}

// Without outer, a failure is logged once and later calls return null quietly. With outer, the
// file is tried again so that the caller receives the issues themselves. The loaded map is checked
// first, so a name that succeeds on such a retry is found even though it is still in failed.
const Template* Template::find(std::string_view wanted, ContentReport* outer) {
  countLookup(LookupKind::Template);
  TemplateCache& cache = templateCache();
  if (auto it = cache.loaded.find(wanted); it != cache.loaded.end()) return it->second.get();
  if (cache.failed.find(wanted) != cache.failed.end() && !outer) return nullptr;
  const std::string name(wanted);
  ContentReport report;
  std::unique_ptr<Template> t;
  if (std::string text; readContentBytes(assetPath("templates", name), text, report)) t = fromText(name, text, report);
  if (!t) {
    if (outer) {
      outer->issues.insert(outer->issues.end(), report.issues.begin(), report.issues.end());
    } else {
      report.logFirst("loading template \"" + name + "\"");
    }
    cache.failed.insert(name);
    return nullptr;
  }
  const Template* raw = t.get();
  cache.loaded.emplace(name, std::move(t));
  return raw;
}

// While the revision is unchanged, the pointer kept in the reference is used without a map lookup.
// After remember or clearCache the kept revision no longer matches and the name is looked up
// again.
const Template* Template::resolve(const AssetRef<Template>& ref) {
  if (ref.empty()) return nullptr;
  const uint64_t revision = templateCache().revision;
  if (const auto* kept = ref.keptAt<Template>(revision, [](const Template& k) { return std::string_view(k.name_); }))
    return kept;
  const Template* t = find(ref.name);
  ref.keep(t, revision);
  return t;
}

// Looks only in the cache and never reads a file; null means the template is not loaded.
const Template* Template::findLoaded(std::string_view name) {
  countLookup(LookupKind::Template);
  const TemplateCache& cache = templateCache();
  auto it = cache.loaded.find(name);
  return it != cache.loaded.end() ? it->second.get() : nullptr;
}

uint64_t Template::revision() { return templateCache().revision; }

// Unlike find, a missing or faulty file is neither logged here nor added to failed, so the first
// real use still tries it and reports the reason.
const Template* preloadTemplate(const std::string& name) {
  countLookup(LookupKind::Template);
  TemplateCache& cache = templateCache();
  if (auto it = cache.loaded.find(name); it != cache.loaded.end()) return it->second.get();
  if (cache.failed.count(name)) return nullptr;
  std::error_code ec;
  const auto path = assetPath("templates", name);
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  ContentReport report;
  std::unique_ptr<Template> t;
  if (std::string text; readContentBytes(path, text, report)) t = Template::fromText(name, text, report);
  if (!t) return nullptr;
  const Template* raw = t.get();
  cache.loaded.emplace(name, std::move(t));
  return raw;
}

// Takes ownership and replaces a template of the same name, which destroys the old one; raw
// pointers to it must not be used afterwards. The new revision makes kept references look up the
// replacement.
const Template* Template::remember(std::unique_ptr<Template> t) {
  if (!t) return nullptr;
  const Template* raw = t.get();
  templateCache().failed.erase(t->name_);
  // The move takes effect only in the assignment, after t->name_ has served as the key.
  templateCache().loaded[t->name_] = std::move(t);
  ++templateCache().revision;
  return raw;
}

// Destroys every cached template, so pointers from earlier lookups are invalid afterwards. The
// revision makes references resolve again instead of using them.
void Template::clearCache() {
  templateCache().loaded.clear();
  templateCache().failed.clear();
  ++templateCache().revision;
}

// Walks the JSON with an explicit stack, following nested templates, and builds nothing. Each
// template's root is pushed once at most, so templates that include each other still end the walk.
// A component of a derived type counts as a match.
bool Template::carriesComponent(const TypeInfo& type) const {
  const TypeRegistry& reg = TypeRegistry::instance();
  std::vector<const Template*> seen{this};
  std::vector<const json*> open{&root_};
  while (!open.empty()) {
    const json& node = *open.back();
    open.pop_back();
    if (!node.is_object()) continue;
    if (auto t = node.find("template"); t != node.end() && t->is_string()) {
      const Template* inner = Template::find(t->get<std::string>());
      if (inner && std::find(seen.begin(), seen.end(), inner) == seen.end()) {
        seen.push_back(inner);
        open.push_back(&inner->root_);
      }
    }
    if (auto c = node.find("components"); c != node.end() && c->is_array())
      for (const json& comp : *c) {
        if (!comp.is_object()) continue;
        auto t = comp.find("type");
        if (t == comp.end() || !t->is_string()) continue;
        const TypeInfo* found = reg.findByName(t->get<std::string>());
        if (found && found->is(type)) return true;
      }
    if (auto kids = node.find("children"); kids != node.end() && kids->is_array())
      for (const json& kid : *kids) open.push_back(&kid);
  }
  return false;
}

// Defaulted here, where BuildPlan is a complete type, as the owning pointer to it requires for
// deletion.
Template::Template() = default;
Template::~Template() = default;

const BuildPlan* Template::plan() const {
  if (planTried_) return plan_.get();
  // Set before the work starts, so a failed attempt is not repeated and a nested call for the same
  // template returns instead of recursing.
  planTried_ = true;
  // Built from the content in a world of its own, held inactive (nothing of it ever runs), twice:
  // under parents of two layers, so the objects that take their parent's layer show.
  World scratch;
  ContentReport report;
  BuildOptions o;
  o.holdActivation = true;
  BuiltTree trees[2];
  for (int k = 0; k < 2; ++k) {
    o.parent = scratch.createObject("holder");
    // The holders get layers 30 and 31. An object found on 30 in the first tree and 31 in the
    // second follows its parent, while one authored on layer 5 shows 5 in both.
    o.parent->setLayer(30 + k);
    trees[k] = buildObjects(scratch, root_, file_, o, report);
    if (!trees[k].ok || trees[k].roots.empty()) return nullptr;
  }
  auto plan = BuildPlan::record(*trees[0].roots.front(), trees[0].authoredActive.front(), "template \"" + name_ + "\"");
  plan->markInheritedLayers(*trees[1].roots.front());
  // The scratch trees' storage serves the first instances (their lists have the same sizes), and
  // the plan keeps the room of the long texts and of the lists of four more: effects of one kind
  // are made a few at a time, and their first ones in play find the freed objects' storage taken
  // by other builds.
  for (const BuiltTree& tree : trees) BuildPlan::keepFieldStorage(*tree.roots.front());
  plan->reserveTexts(4);
  plan->reserveLists(4);
  // What the plan names (effect templates, sound lists, clips, materials) is loaded now, with the
  // template, rather than on its first use in play.
  AssetWarmup warmup;
  plan->forEachAsset([&warmup](const char* kind, std::string_view name) { warmup.add(kind, name); });
  // A reference resolved outside the tree means nothing in another world: keep building from content.
  if (!plan->referencesOutside()) plan_ = std::move(plan);
  // Runs after plan_ is settled, so anything loaded here that asks for this template's plan gets
  // the final answer.
  warmup.run();
  return plan_.get();
}

// Prefers the recorded plan. If that fails, the plan is dropped for good, because planTried_ stays
// true, and this and later calls build from JSON. Null means that the JSON build failed too, with
// the reason logged.
GameObject* Template::build(World& world, BuildOptions options) const {
  if (const BuildPlan* p = plan()) {
    if (GameObject* go = p->build(world, options)) return go;
    plan_.reset();  // the field descriptions disagree with the plan (logged): build from content
  }
  ContentReport report;
  BuiltTree tree = buildObjects(world, root_, file_, options, report);
  if (!tree.ok || tree.roots.empty()) {
    report.logFirst("instantiating template \"" + name_ + "\"");
    return nullptr;
  }
  return tree.roots.front();
}

GameObject* Template::instantiate(World& world, GameObject* parent) const {
  BuildOptions o;
  o.parent = parent;
  return build(world, o);
}

// The given pose replaces the one authored in the template's root. With holdInactive the root is
// returned inactive, and activating it is left to the caller.
GameObject* Template::instantiate(World& world, glm::vec3 position, glm::quat rotation, GameObject* parent,
                                  bool holdInactive) const {
  BuildOptions o;
  o.parent = parent;
  o.holdActivation = holdInactive;
  o.overridePose = true;
  o.position = position;
  o.rotation = rotation;
  return build(world, o);
}

// Copies of live objects ------------------------------------------------------------------------

GameObject* instantiateCopy(World& world, GameObject* original, GameObject* parent) {
  if (!original || !original->alive()) return nullptr;
  // Field description to field description, through a plan recorded from the original.
  auto plan = BuildPlan::record(*original, original->activeSelf(), {});
  BuildOptions o;
  o.parent = parent;
  o.overridePose = true;
  // The pose is passed separately so that the copy takes the original's position() and rotation()
  // even under a different parent.
  o.position = original->transform().position();
  o.rotation = original->transform().rotation();
  return plan->build(world, o);
}

LiveCopies::LiveCopies() = default;
LiveCopies::~LiveCopies() = default;
LiveCopies::LiveCopies(LiveCopies&&) noexcept = default;
LiveCopies& LiveCopies::operator=(LiveCopies&&) noexcept = default;

// Reuses one recorded plan for repeated copies of the same original. Changes to the original's
// fields after the recording do not reach later copies; its position and rotation do, as they are
// read on each call.
GameObject* LiveCopies::copy(World& world, GameObject* original, GameObject* parent) {
  if (!original || !original->alive()) return nullptr;
  // The id is compared rather than the pointer, since a new object could occupy a destroyed one's
  // address. The world is compared too, because an id has meaning only within its own world.
  if (!plan_ || world_ != &world || recorded_ != original->id()) {
    plan_ = BuildPlan::record(*original, original->activeSelf(), {});
    world_ = &world;
    recorded_ = original->id();
  }
  BuildOptions o;
  o.parent = parent;
  o.overridePose = true;
  o.position = original->transform().position();
  o.rotation = original->transform().rotation();
  return plan_->build(world, o);
}

}  // namespace engine::content
