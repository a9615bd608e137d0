// Layers: the project's 32 named layers, read once from "layers.json" in the content root.
// A missing or broken file logs one line and falls back to the built-in names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Layers {
 public:
  /// The project's table (loaded on first use).
  static const Layers& project();

  /// Parses a table from JSON text {"format":"hearthward.layers","version":1,"layers":{"0":"Default",...}}.
  /// Returns false (and keeps the built-in names) on bad input, with `error` set.
  bool loadFromText(std::string_view text, std::string* error);

  /// Index of a layer name, -1 when the project does not define it.
  int nameToLayer(std::string_view name) const;
  /// Name of a layer index, "" when unnamed or out of range.
  const std::string& layerToName(int layer) const;
  /// OR of the bits of the named layers; an undefined name sets no bit.
  uint32_t mask(std::initializer_list<std::string_view> names) const;

  Layers();

 private:
  std::array<std::string, 32> names_;
};

}  // namespace engine
