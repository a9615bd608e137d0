#include "engine/core/layers.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/content_paths.h"
#include "engine/core/log.h"

namespace engine {

Layers::Layers() {
  names_[0] = "Default";
  names_[1] = "TransparentFX";
  names_[2] = "Ignore Raycast";
  names_[4] = "Water";
  names_[5] = "UI";
}

bool Layers::loadFromText(std::string_view text, std::string* error) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  if (j.value("format", "") != "hearthward.layers") return fail("wrong format name");
  if (j.value("version", 0) != 1) return fail("unsupported version");
  if (!j.contains("layers") || !j["layers"].is_object()) return fail("no \"layers\" object");
  std::array<std::string, 32> names;
  for (auto& [key, value] : j["layers"].items()) {
    int index = -1;
    try {
      size_t used = 0;
      index = std::stoi(key, &used);
      if (used != key.size()) index = -1;
    } catch (...) {
      index = -1;
    }
    if (index < 0 || index > 31) return fail("layer index out of 0..31: " + key);
    if (!value.is_string()) return fail("layer name is not text: " + key);
    names[static_cast<size_t>(index)] = value.get<std::string>();
  }
  names_ = names;
  return true;
}

const Layers& Layers::project() {
  static const Layers table = [] {
    Layers t;
    auto path = contentPath("layers.json");
    std::ifstream in(path);
    if (!in) {
      log::error("layers: cannot open " + path.string() + "; using the built-in layer names");
      return t;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string error;
    Layers loaded;
    if (!loaded.loadFromText(ss.str(), &error)) {
      log::error("layers: " + path.string() + ": " + error + "; using the built-in layer names");
      return t;
    }
    return loaded;
  }();
  return table;
}

int Layers::nameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Layers::layerToName(int layer) const {
  static const std::string empty;
  if (layer < 0 || layer > 31) return empty;
  return names_[static_cast<size_t>(layer)];
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) const {
  uint32_t m = 0;
  for (auto n : names) {
    int i = nameToLayer(n);
    if (i >= 0) m |= 1u << i;
  }
  return m;
}

}  // namespace engine
