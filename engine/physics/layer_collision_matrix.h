// LayerCollisionMatrix: which pairs of the 32 layers meet (solid contacts and trigger events).
// Every pair meets unless the content file says otherwise. Queries are not filtered by the
// matrix; they take their own layer mask.
//
// File "physics/layer_collisions.json":
//   {"format": "hearthward.layercollisions", "version": 1,
//    "ignore": [["Monster", "Monster"], ...]}   // layer names of Layers::project()
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::physics {

class LayerCollisionMatrix {
 public:
  /// Every pair meets.
  LayerCollisionMatrix();

  /// The project's matrix, read once from the content file. A missing or broken file logs one
  /// line and leaves every pair meeting.
  static const LayerCollisionMatrix& project();

  /// Parses the JSON text (comments allowed). On bad input returns false with `error` set and
  /// leaves the matrix unchanged. An unknown layer name is an error too (the whole file is refused).
  [[nodiscard]] bool loadFromText(std::string_view text, std::string* error);

  bool meets(int layerA, int layerB) const;
  void setMeets(int layerA, int layerB, bool meets);
  /// Bit mask of the layers that `layer` meets.
  uint32_t row(int layer) const { return (layer >= 0 && layer < 32) ? rows_[size_t(layer)] : 0u; }
  friend bool operator==(const LayerCollisionMatrix&, const LayerCollisionMatrix&) = default;

 private:
  std::array<uint32_t, 32> rows_;
};

}  // namespace engine::physics
