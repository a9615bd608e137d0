/*
 * Keeps which layers meet as 32 rows of 32 bits, all set at first, and clears the bits of the
 * pairs that a JSON file lists. Changes go through setMeets(), which writes both halves so the
 * matrix stays symmetric. loadFromText() fills a separate matrix and copies it over this one only
 * when the report has no errors. project() does this once, on first use, and keeps the result.
 */
#include "engine/physics/layer_collision_matrix.h"

#include "engine/core/content_paths.h"
#include "engine/core/content_reader.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine::physics {

namespace {
constexpr const char* kFormat = "hearthward.layercollisions";
constexpr int kVersion = 1;
}  // namespace

LayerCollisionMatrix::LayerCollisionMatrix() { rows_.fill(0xffffffffu); }

bool LayerCollisionMatrix::meets(int a, int b) const {
  // An index outside 0 to 31 would read past the rows or shift too far; such a layer meets
  // nothing.
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return false;
  return (rows_[size_t(a)] >> b) & 1u;
}

void LayerCollisionMatrix::setMeets(int a, int b, bool meets) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return;
  if (meets) {
    // Layers 3 and 5 set bit 5 of row 3 and bit 3 of row 5, so meets() answers the same in either
    // order.
    rows_[size_t(a)] |= 1u << b;
    rows_[size_t(b)] |= 1u << a;
  } else {
    rows_[size_t(a)] &= ~(1u << b);
    rows_[size_t(b)] &= ~(1u << a);
  }
}

bool LayerCollisionMatrix::loadFromText(std::string_view text, std::string* error) {
  constexpr const char* file = "physics/layer_collisions.json";
  content::ContentReport report;
  // Starts with every pair meeting, so a load replaces earlier settings instead of adding to them.
  LayerCollisionMatrix next;
  if (auto doc = content::parseContent(text, file, {kFormat, kVersion, {"ignore"}}, report)) {
    auto list = doc->find("ignore");
    // A document without the list is accepted and ignores no pair.
    if (list != doc->end() && !list->is_array()) {
      report.add(file, "ignore", "expected a list of [layer, layer] pairs");
    } else if (list != doc->end()) {
      for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& pair = (*list)[i];
        const std::string path = "ignore[" + std::to_string(i) + "]";
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
          report.add(file, path, "expected a pair of layer names, not " + content::ContentFields::brief(pair));
          continue;
        }
        int a = Layers::project().nameToLayer(pair[0].get_ref<const std::string&>());
        int b = Layers::project().nameToLayer(pair[1].get_ref<const std::string&>());
        if (a < 0) report.add(file, path + "[0]", "unknown layer \"" + pair[0].get<std::string>() + "\"");
        if (b < 0) report.add(file, path + "[1]", "unknown layer \"" + pair[1].get<std::string>() + "\"");
        if (a >= 0 && b >= 0) next.setMeets(a, b, false);
      }
    }
  }
  // Covers a failed parse as well as bad entries; only the first problem reaches the caller.
  if (!report.ok()) {
    if (error) *error = report.firstLine();
    return false;
  }
  *this = next;
  return true;
}

const LayerCollisionMatrix& LayerCollisionMatrix::project() {
  static const LayerCollisionMatrix matrix = [] {
    LayerCollisionMatrix m;
    std::filesystem::path path = contentPath("physics/layer_collisions.json");
    content::ContentReport report;
    std::string text;
    if (!content::readContentBytes(path, text, report)) {
      log::warning("Layer collision matrix: " + report.firstLine() + "; every layer pair meets");
      return m;
    }
    std::string error;
    if (!m.loadFromText(text, &error))
      log::error("Layer collision matrix: " + error + " (" + path.string() + "); every layer pair meets");
    return m;
  }();
  return matrix;
}

}  // namespace engine::physics
