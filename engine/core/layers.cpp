/*
 * Maps between layer names and the indices 0..31, which double as bit positions in a 32-bit mask.
 * The shared table is built on first use: file text is parsed into a separate table, and on any
 * failure the built-in one is returned instead. Look-ups then only read the names, where an empty
 * string marks an unnamed layer.
 */
#include "engine/core/layers.h"

#include <charconv>

#include "engine/core/content_paths.h"
#include "engine/core/content_reader.h"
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
  content::ContentReport report;
  std::array<std::string, 32> names;
  if (auto j = content::parseContent(text, "layers.json", {"hearthward.layers", 1, {"layers"}}, report)) {
    content::ContentFields top(*j, report, "layers.json");
    if (top.require("layers")) {
      const nlohmann::json& node = *top.find("layers");
      content::ContentFields layers(node, report, "layers.json", "layers");
      // key() throws on a non-object, so isRecord() is tested before the body runs.
      for (auto it = node.begin(); layers.isRecord() && it != node.end(); ++it) {
        const std::string& key = it.key();
        int index = -1;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
        // The end check refuses trailing characters: "3a" parses as 3 but stops early. "07" passes
        // as 7.
        if (ec != std::errc() || end != key.data() + key.size() || index < 0 || index > 31) {
          layers.issue(key, "a layer index is a whole number in 0..31");
          continue;
        }
        layers.read(key, names[static_cast<size_t>(index)]);
      }
    }
  }
  if (!report.ok()) {
    if (error) *error = report.firstLine();
    return false;
  }
  // Replaces the whole table, so a built-in name the text leaves out is gone; a failed parse
  // returns earlier with names_ untouched.
  names_ = names;
  return true;
}

const Layers& Layers::project() {
  static const Layers table = [] {
    Layers t;
    auto path = contentPath("layers.json");
    content::ContentReport report;
    std::string text;
    if (!content::readContentBytes(path, text, report)) {
      log::error("layers: " + report.firstLine() + "; using the built-in layer names");
      return t;
    }
    std::string error;
    Layers loaded;
    if (!loaded.loadFromText(text, &error)) {
      log::error("layers: " + error + " (" + path.string() + "); using the built-in layer names");
      return t;
    }
    return loaded;
  }();
  return table;
}

int Layers::nameToLayer(std::string_view name) const {
  // Without this, an empty name would match the first unnamed slot (3 in the built-in table). For
  // duplicates the lowest index wins.
  if (name.empty()) return -1;
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return static_cast<int>(i);
  return -1;
}

const std::string& Layers::layerToName(int layer) const {
  // Static because the function returns a reference.
  static const std::string empty;
  if (layer < 0 || layer > 31) return empty;
  return names_[static_cast<size_t>(layer)];
}

uint32_t Layers::mask(std::initializer_list<std::string_view> names) const {
  uint32_t m = 0;
  for (auto n : names) {
    int i = nameToLayer(n);
    // With the built-in names, "Default" and "UI" give 1 | 32 = 33. The unsigned 1u keeps layer
    // 31's shift well defined.
    if (i >= 0) m |= 1u << i;
  }
  return m;
}

}  // namespace engine
