// PlayerSavableData: what a record kept by SavablePlayerInfo<T> provides.
#pragma once

#include <cstdint>
#include <vector>

namespace engine::serialization {
class ObjectReader;
}

namespace hw {

class PlayerSavableData {
 public:
  virtual ~PlayerSavableData() = default;
  /// Repairs the record after loading; sets `shouldResave` when the repaired record must be written.
  virtual void OnAfterLoadFromDisk(bool& shouldResave) = 0;
};

/// A record type usable by SavablePlayerInfo<T>: default-constructible, repairable, and able to
/// bind itself from a graph (failing through the reader) and to serialise itself.
template <class T>
concept SavableRecord = std::is_default_constructible_v<T> && std::is_base_of_v<PlayerSavableData, T> &&
    requires(const T& t, engine::serialization::ObjectReader& r) {
  { T::Deserialize(r) } -> std::same_as<T>;
  { t.Serialize() } -> std::same_as<std::vector<uint8_t>>;
};

}  // namespace hw
