/*
 * Turns JSON text into game objects with colliders, rigid bodies and navigation tag volumes, in
 * two passes. The first pass reads the document into a tree of plain descriptions and throws at
 * the first problem; the second walks that tree and builds the objects. The world is touched only
 * in the second pass, so a failed read needs no undoing. Component settings travel between the
 * passes as closures that hold their values by copy. The file loader is a thin wrapper that reads
 * the text and logs what went wrong.
 */
#include "engine/navigation/geometry_scene_file.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/navigation/nav_system.h"
#include "engine/navigation/nav_tag_volume.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine::navigation {

namespace {

using nlohmann::json;
constexpr const char* kFormat = "hearthward.geometryscene";
constexpr int kVersion = 1;

// Carries the message for the caller's error text. It does not derive from std::exception, so
// loadGeometryScene catches it by its own clause; the readers below must run inside that try
// block.
struct Bad {
  std::string why;
};

// Only an absent key yields the fallback. A key that is present with the wrong shape throws, and
// that includes null: "position": null is an error, not the default.
glm::vec3 vec3Of(const json& j, const char* key, glm::vec3 fallback, const std::string& where) {
  // This test has to come first: operator[] on a const json object must not be asked for a key it
  // lacks.
  if (!j.contains(key)) return fallback;
  const json& v = j[key];
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
    throw Bad{where + ": \"" + key + "\" is not a list of 3 numbers"};
  glm::vec3 r(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  // Tested after the narrowing to float, since a number that is finite as a double can be too
  // large for a float.
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.z)) throw Bad{where + ": \"" + key + "\" is not finite"};
  return r;
}

float numberOf(const json& j, const char* key, float fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_number() || !std::isfinite(j[key].get<double>())) throw Bad{where + ": \"" + key + "\" is not a number"};
  return j[key].get<float>();
}

int intOf(const json& j, const char* key, int fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  // The JSON type decides, not the value: 2 is accepted, 2.0 is stored as a floating-point number
  // and refused.
  if (!j[key].is_number_integer()) throw Bad{where + ": \"" + key + "\" is not a whole number"};
  return j[key].get<int>();
}

bool boolOf(const json& j, const char* key, bool fallback, const std::string& where) {
  if (!j.contains(key)) return fallback;
  if (!j[key].is_boolean()) throw Bad{where + ": \"" + key + "\" is not true or false"};
  return j[key].get<bool>();
}

// Throws for an unknown name, so callers get an index of 0 or more and may shift by it.
int layerOf(const std::string& name, const std::string& where) {
  int layer = Layers::project().nameToLayer(name);
  if (layer < 0) throw Bad{where + ": unknown layer \"" + name + "\""};
  return layer;
}

// Builds the grid's heights in two layers: the explicit "heights" (or a flat 0 when absent), then
// every hill added on top. A file may give both, and overlapping hills sum.
std::shared_ptr<physics::TriangleMesh> heightGridOf(const json& c, const std::string& where) {
  glm::vec3 origin = vec3Of(c, "origin", glm::vec3(0), where);
  float cell = numberOf(c, "cellSize", 1, where);
  int columns = intOf(c, "columns", 0, where), rows = intOf(c, "rows", 0, where);
  // Checked before the heights are allocated, with the product taken in 64 bits so that large
  // counts cannot overflow. The limit is 1 << 22 = 4194304 points: 2048 x 2048 just fits, 2049 x
  // 2048 does not. Missing columns or rows default to 0 and fail here too.
  if (!(cell > 0) || columns < 2 || rows < 2 || int64_t(columns) * rows > 1 << 22)
    throw Bad{where + ": a height grid needs cellSize > 0 and 2 to 4M points"};
  std::vector<float> heights(size_t(columns) * size_t(rows), 0.0f);
  if (c.contains("heights")) {
    const json& h = c["heights"];
    if (!h.is_array() || h.size() != heights.size()) throw Bad{where + ": \"heights\" must hold columns * rows numbers"};
    for (size_t i = 0; i < heights.size(); ++i) {
      if (!h[i].is_number()) throw Bad{where + ": \"heights\" holds a value that is not a number"};
      heights[i] = h[i].get<float>();
    }
  }
  if (c.contains("hills")) {
    if (!c["hills"].is_array()) throw Bad{where + ": \"hills\" is not a list"};
    for (const json& hill : c["hills"]) {
      if (!hill.is_object() || !hill.contains("center") || !hill["center"].is_array() || hill["center"].size() != 2 ||
          !hill["center"][0].is_number() || !hill["center"][1].is_number())
        throw Bad{where + ": a hill needs \"center\": [x, z]"};
      float hx = hill["center"][0].get<float>(), hz = hill["center"][1].get<float>();
      float radius = numberOf(hill, "radius", 1, where), height = numberOf(hill, "height", 1, where);
      if (!(radius > 0)) throw Bad{where + ": a hill's radius must be positive"};
      for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
          // Distance in x and z only, measured in the same space as the grid's origin; the
          // origin's y plays no part.
          float d = std::hypot(origin.x + float(x) * cell - hx, origin.z + float(z) * cell - hz);
          // A raised cosine that meets the ground smoothly. With height 4 and radius 10, a point
          // at distance 0 gains 4 * 0.5 * 2 = 4, at distance 5 it gains 4 * 0.5 * 1 = 2, and
          // toward 10 the gain falls to 0. Heights are stored row by row, x running fastest.
          if (d < radius) heights[size_t(z) * columns + x] += height * 0.5f * (1 + std::cos(3.14159265f * d / radius));
        }
    }
  }
  return physics::TriangleMesh::heightGrid(origin, cell, columns, rows, heights);
}

// A checked description of one object, created only when the whole file is valid.
struct ObjectSpec {
  std::string name;
  int layer = 0;
  glm::vec3 position{0}, rotation{0}, scale{1};
  // Adds the components to the finished object. It owns copies of all it needs, because the locals
  // of specOf are gone by the time it runs.
  std::function<void(GameObject&)> addParts;
  std::vector<ObjectSpec> children;
};

// Checks one object and, by recursion, its children, without touching the world. The path grows on
// the way down so that a message names the exact place, such as: object 0 ("Wall") child 2
// ("Door"): unknown layer "X". The numbers count from 0.
ObjectSpec specOf(const json& o, const std::string& path) {
  if (!o.is_object()) throw Bad{path + ": not an object"};
  ObjectSpec s;
  s.name = o.value("name", std::string("Object"));
  std::string where = path + " (\"" + s.name + "\")";
  if (o.contains("layer")) {
    if (!o["layer"].is_string()) throw Bad{where + ": \"layer\" is not a layer name"};
    s.layer = layerOf(o["layer"].get<std::string>(), where);
  }
  s.position = vec3Of(o, "position", glm::vec3(0), where);
  s.rotation = vec3Of(o, "rotation", glm::vec3(0), where);
  s.scale = vec3Of(o, "scale", glm::vec3(1), where);

  // Run in list order by addParts. An object with all three kinds first holds the collider, then
  // the body is inserted ahead of it, then the tag volume is appended: body, collider, volume.
  std::vector<std::function<void(GameObject&)>> parts;
  if (o.contains("collider")) {
    const json& c = o["collider"];
    if (!c.is_object()) throw Bad{where + ": \"collider\" is not an object"};
    std::string type = c.value("type", std::string());
    glm::vec3 center = vec3Of(c, "center", glm::vec3(0), where);
    bool trigger = boolOf(c, "isTrigger", false, where);
    if (type == "box") {
      glm::vec3 size = vec3Of(c, "size", glm::vec3(1), where);
      parts.push_back([=](GameObject& g) {
        auto* b = g.addComponent<physics::BoxCollider>();
        b->size = size;
        b->center = center;
        b->isTrigger = trigger;
      });
    } else if (type == "sphere") {
      float r = numberOf(c, "radius", 0.5f, where);
      parts.push_back([=](GameObject& g) {
        auto* b = g.addComponent<physics::SphereCollider>();
        b->radius = r;
        b->center = center;
        b->isTrigger = trigger;
      });
    } else if (type == "capsule") {
      float r = numberOf(c, "radius", 0.5f, where), h = numberOf(c, "height", 2, where);
      int dir = intOf(c, "direction", 1, where);
      if (dir < 0 || dir > 2) throw Bad{where + ": a capsule's direction is 0, 1 or 2"};
      parts.push_back([=](GameObject& g) {
        auto* b = g.addComponent<physics::CapsuleCollider>();
        b->radius = r;
        b->height = h;
        b->direction = dir;
        b->center = center;
        b->isTrigger = trigger;
      });
    } else if (type == "mesh" || type == "heightGrid") {
      std::shared_ptr<physics::TriangleMesh> mesh;
      if (type == "heightGrid") {
        mesh = heightGridOf(c, where);
      } else {
        mesh = std::make_shared<physics::TriangleMesh>();
        if (!c.contains("vertices") || !c["vertices"].is_array() || !c.contains("indices") || !c["indices"].is_array())
          throw Bad{where + ": a mesh needs \"vertices\" and \"indices\""};
        for (const json& v : c["vertices"]) {
          if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number())
            throw Bad{where + ": a mesh vertex is not [x, y, z]"};
          mesh->vertices.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
        }
        for (const json& i : c["indices"]) {
          // The parser stores whole numbers of 0 or more as unsigned, so both -1 and 1.5 are
          // refused here.
          if (!i.is_number_unsigned()) throw Bad{where + ": a mesh index is not a whole number >= 0"};
          mesh->indices.push_back(i.get<uint32_t>());
        }
      }
      // One check for both sources, made while reading, so that a bad mesh stops the load before
      // any object exists.
      if (mesh->triangleCount() == 0 || !mesh->valid()) throw Bad{where + ": the mesh has no valid triangles"};
      // The closure's copy of the shared pointer keeps the mesh alive until the collider takes it.
      parts.push_back([=](GameObject& g) {
        auto* b = g.addComponent<physics::MeshCollider>();
        b->mesh = mesh;
        b->center = center;
        b->isTrigger = trigger;
      });
    } else {
      throw Bad{where + ": unknown collider type \"" + type + "\""};
    }
  }
  if (o.contains("rigidBody")) {
    const json& r = o["rigidBody"];
    if (!r.is_object()) throw Bad{where + ": \"rigidBody\" is not an object"};
    // A body that leaves "isKinematic" out is kinematic; a file must say false to get a dynamic
    // one.
    bool kinematic = boolOf(r, "isKinematic", true, where), gravity = boolOf(r, "useGravity", true, where);
    float mass = numberOf(r, "mass", 1, where);
    // The body goes first so that the colliders see it when they enter the physics world.
    parts.insert(parts.begin(), [=](GameObject& g) {
      auto* b = g.addComponent<physics::RigidBody>();
      b->isKinematic = kinematic;
      b->useGravity = gravity;
      b->mass = mass;
    });
  }
  if (o.contains("navTagVolume")) {
    const json& v = o["navTagVolume"];
    if (!v.is_object()) throw Bad{where + ": \"navTagVolume\" is not an object"};
    glm::vec3 size = vec3Of(v, "size", glm::vec3(1), where);
    int tag = intOf(v, "tag", 0, where);
    if (tag < 0 || tag > kMaxTag) throw Bad{where + ": a tag is 0 to 30"};
    parts.push_back([=](GameObject& g) {
      auto* t = g.addComponent<NavTagVolume>();
      t->size = size;
      t->tag = tag;
    });
  }
  s.addParts = [parts](GameObject& g) {
    for (const auto& p : parts) p(g);
  };
  if (o.contains("children")) {
    if (!o["children"].is_array()) throw Bad{where + ": \"children\" is not a list"};
    int i = 0;
    for (const json& c : o["children"]) s.children.push_back(specOf(c, where + " child " + std::to_string(i++)));
  }
  return s;
}

// Layer and local transform are set before the parts are added, so components join an object that
// is already in place. Children come last, under a parent that is complete.
GameObject* create(World& world, const ObjectSpec& s, GameObject* parent) {
  GameObject* g = world.createObject(s.name, parent);
  g->setLayer(s.layer);
  g->transform().setLocalPosition(s.position);
  g->transform().setLocalRotation(eulerToQuat(s.rotation));
  g->transform().setLocalScale(s.scale);
  s.addParts(*g);
  for (const ObjectSpec& c : s.children) create(world, c, g);
  return g;
}

// Tests the object itself before searching below it, and accepts null so that a root handle
// without an object is simply passed over.
GameObject* findIn(GameObject* g, const std::string& name) {
  if (!g) return nullptr;
  if (g->name() == name) return g;
  return g->findChild(name);
}

}  // namespace

// Roots are searched in file order; with duplicate names, the first root whose subtree has a match
// decides.
GameObject* GeometryScene::find(const std::string& name) const {
  for (const auto& h : roots)
    if (GameObject* g = findIn(h.get(), name)) return g;
  return nullptr;
}

// Both `out` and `error` may be null. On failure `out` keeps its former contents, since the result
// is gathered in a local scene and moved out at the end.
bool loadGeometryScene(World& world, std::string_view text, GeometryScene* out, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  // The false turns parse exceptions off: malformed text comes back as a discarded value, tested
  // on the next line.
  json doc = json::parse(text.begin(), text.end(), nullptr, false, /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  if (doc.value("format", std::string()) != kFormat) return fail(std::string("format is not \"") + kFormat + "\"");
  if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kVersion)
    return fail("unsupported version (expected " + std::to_string(kVersion) + ")");
  GeometryScene scene;
  std::vector<ObjectSpec> specs;
  try {
    scene.navLayers = defaultNavGeometryLayers();
    if (doc.contains("navigation")) {
      const json& n = doc["navigation"];
      if (!n.is_object()) throw Bad{"\"navigation\" is not an object"};
      NavBuildSettings& st = scene.navSettings;
      std::string w = "navigation";
      if (n.contains("layers")) {
        if (!n["layers"].is_array()) throw Bad{"navigation: \"layers\" is not a list"};
        // A given list replaces the default layers instead of adding to them. Layers 0 and 3 give
        // 1 | 8 = 9, and an empty list leaves no layer at all.
        scene.navLayers = 0;
        for (const json& l : n["layers"]) {
          if (!l.is_string()) throw Bad{"navigation: a layer is not a name"};
          scene.navLayers |= 1u << layerOf(l.get<std::string>(), w);
        }
      }
      // Each fallback is the setting's own current value, so a key left out keeps the default of
      // NavBuildSettings.
      st.cellSize = numberOf(n, "cellSize", st.cellSize, w);
      st.cellHeight = numberOf(n, "cellHeight", st.cellHeight, w);
      st.agentHeight = numberOf(n, "agentHeight", st.agentHeight, w);
      st.agentRadius = numberOf(n, "agentRadius", st.agentRadius, w);
      st.agentMaxClimb = numberOf(n, "agentMaxClimb", st.agentMaxClimb, w);
      st.agentMaxSlope = numberOf(n, "agentMaxSlope", st.agentMaxSlope, w);
      st.defaultTag = intOf(n, "defaultTag", st.defaultTag, w);
      if (st.defaultTag < 0 || st.defaultTag > kMaxTag) throw Bad{"navigation: \"defaultTag\" is 0 to 30"};
      if (!(st.cellSize > 0) || !(st.cellHeight > 0)) throw Bad{"navigation: cell sizes must be positive"};
    }
    if (!doc.contains("objects") || !doc["objects"].is_array()) throw Bad{"\"objects\" is missing or not a list"};
    int i = 0;
    for (const json& o : doc["objects"]) specs.push_back(specOf(o, "object " + std::to_string(i++)));
  } catch (const Bad& bad) {
    return fail(bad.why);
  } catch (const json::exception& e) {
    return fail(e.what());
  }
  // The whole document has passed by now. Keep any new check above this loop, or a failure could
  // leave part of the scene in the world.
  for (const ObjectSpec& s : specs) scene.roots.push_back(create(world, s, nullptr));
  if (out) *out = std::move(scene);
  return true;
}

// An empty file opens without trouble and then fails in the parser as "not a JSON object", so it
// is logged as bad content, not as unreadable.
bool loadGeometrySceneFile(World& world, const std::filesystem::path& path, GeometryScene* out) {
  std::ifstream in(path);
  if (!in) {
    log::error("Geometry scene " + path.string() + ": cannot be read");
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::string error;
  if (!loadGeometryScene(world, text.str(), out, &error)) {
    log::error("Geometry scene " + path.string() + ": " + error + "; nothing was created");
    return false;
  }
  return true;
}

}  // namespace engine::navigation
