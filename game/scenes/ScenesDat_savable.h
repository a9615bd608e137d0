// ScenesDat_savable: the stored scene-progress record ("sscnes.dat", class
// SceneLoading.ScenesDat_savable). Texts that are null in a file read as "" (no scene has that name).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine::serialization {
class ObjectReader;
}

namespace hw::SceneLoading {

class ScenesDat_savable {
 public:
  /// Both card lists become separate copies of `names`; latest is the first-ever scene, stable.
  explicit ScenesDat_savable(const std::vector<std::string>& names);

  std::vector<std::string> scenes_forWhenWin;
  std::vector<std::string> scenes_forWhenLoss;
  std::string latestScene;
  bool latestScene_isUnstable = false;
  /// Absent in files written before the member existed.
  std::optional<std::vector<std::string>> recentlyDecreased_scenes;

  /// An absent list of recently decreased scenes becomes empty.
  void OnAfterDeserialized();

  static ScenesDat_savable Deserialize(engine::serialization::ObjectReader& r);
  std::vector<uint8_t> Serialize() const;
  bool operator==(const ScenesDat_savable&) const = default;
};

}  // namespace hw::SceneLoading
