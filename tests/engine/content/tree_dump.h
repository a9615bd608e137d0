// A tree's state as JSON, for comparing two builds of the same content in tests: each object's
// settings and local pose, then every component's fields (references by position in the tree).
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/json_fields.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine::content::testing {

// Works in two passes: the first gives each object and component a label, the second writes the
// fields. A field may refer to something later in the tree, so all labels must exist before any
// field is written. The root must not be null.
inline nlohmann::json dumpTree(GameObject* root) {
  std::vector<GameObject*> order;
  std::unordered_map<uint64_t, std::string> local;
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // Objects and components share one counter, read before the new entry is added: a root with
    // two components gives o0, c1 and c2, and the next object is o3.
    local[g->id().value()] = "o" + std::to_string(local.size());
    for (Component* c : g->components()) local[c->id().value()] = "c" + std::to_string(local.size());
    order.push_back(g);
    // Children are pushed last to first, so the stack hands them back first to last and parents
    // precede their children.
    for (auto it = g->children().rbegin(); it != g->children().rend(); ++it) stack.push_back(*it);
  }
  nlohmann::json out = nlohmann::json::array();
  for (GameObject* g : order) {
    glm::vec3 p = g->transform().localPosition(), s = g->transform().localScale();
    glm::quat q = g->transform().localRotation();
    nlohmann::json node = {{"name", g->name()},
                           {"tag", g->tag},
                           {"layer", g->layer()},
                           {"active", g->activeSelf()},
                           {"pose", {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z}},
                           {"components", nlohmann::json::array()}};
    for (Component* c : g->components()) {
      nlohmann::json fields = nlohmann::json::object();
      // Raw ids differ between two builds, so references are written as labels; one that leads out
      // of the tree becomes an empty string.
      content::JsonFieldWriter writer(fields, [&local](ObjectId id) {
        auto it = local.find(id.value());
        return it == local.end() ? std::string() : it->second;
      });
      c->describeFields(writer);
      node["components"].push_back(fields);
    }
    out.push_back(node);
  }
  return out;
}

}  // namespace engine::content::testing
