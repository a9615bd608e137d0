#include "engine/physics/layer_collision_matrix.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/content_paths.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine::physics {

namespace {
constexpr const char* kFormat = "hearthward.layercollisions";
constexpr int kVersion = 1;
}  // namespace

LayerCollisionMatrix::LayerCollisionMatrix() { rows_.fill(0xffffffffu); }

bool LayerCollisionMatrix::meets(int a, int b) const {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (rows_[size_t(a)] >> b) & 1u;
}

void LayerCollisionMatrix::setMeets(int a, int b, bool meets) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (meets) {
    rows_[size_t(a)] |= 1u << b;
    rows_[size_t(b)] |= 1u << a;
  } else {
    rows_[size_t(a)] &= ~(1u << b);
    rows_[size_t(b)] &= ~(1u << a);
  }
}

bool LayerCollisionMatrix::loadFromText(std::string_view text, std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false, /*ignore_comments=*/true);
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  if (doc.value("format", std::string()) != kFormat) return fail(std::string("format is not \"") + kFormat + "\"");
  if (!doc.contains("version") || !doc["version"].is_number_integer() || doc["version"].get<int>() != kVersion)
    return fail("unsupported version (expected " + std::to_string(kVersion) + ")");
  LayerCollisionMatrix next;
  if (doc.contains("ignore")) {
    const auto& list = doc["ignore"];
    if (!list.is_array()) return fail("\"ignore\" is not a list");
    for (const auto& pair : list) {
      if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string())
        return fail("an \"ignore\" entry is not a pair of layer names");
      int a = Layers::project().nameToLayer(pair[0].get<std::string>());
      int b = Layers::project().nameToLayer(pair[1].get<std::string>());
      if (a < 0) return fail("unknown layer \"" + pair[0].get<std::string>() + "\"");
      if (b < 0) return fail("unknown layer \"" + pair[1].get<std::string>() + "\"");
      next.setMeets(a, b, false);
    }
  }
  *this = next;
  return true;
}

const LayerCollisionMatrix& LayerCollisionMatrix::project() {
  static const LayerCollisionMatrix matrix = [] {
    LayerCollisionMatrix m;
    std::filesystem::path path = contentPath("physics/layer_collisions.json");
    std::ifstream in(path);
    if (!in) {
      log::warning("Layer collision matrix: cannot read " + path.string() + "; every layer pair meets");
      return m;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    if (!m.loadFromText(text.str(), &error))
      log::error("Layer collision matrix: " + path.string() + ": " + error + "; every layer pair meets");
    return m;
  }();
  return matrix;
}

}  // namespace engine::physics
