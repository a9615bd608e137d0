// SceneLoading_Resources: each play scene's two pictures, by the scene's in-game name: the card
// picture (the next-scene cards, the shop's difficulty cards) and the load-screen picture. A data
// asset "SceneLoadingResources_SO" loaded by name on first use and kept. Its stored form is two
// parallel lists, `_L_sceneNames` and `_L_sceneInfos`, entry i of one belonging to entry i of the
// other; the map is rebuilt from them after loading and they are refilled from the map before
// storing. A name the asset lacks gives no picture (logged).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/data_asset.h"
#include "engine/core/fields.h"
#include "engine/ui/graphic.h"

namespace hw::SceneLoading {

/// One scene's pictures.
class SceneInfo {
 public:
  engine::AssetRef<engine::ui::Sprite> _sceneCard_sprite;
  engine::AssetRef<engine::ui::Sprite> _loadscreen_sprite;

  void describeFields(engine::FieldVisitor& v) {
    engine::field(v, "_sceneCard_sprite", _sceneCard_sprite);
    engine::field(v, "_loadscreen_sprite", _loadscreen_sprite);
  }
};

class SceneLoading_Resources : public engine::DataAsset {
 public:
  static constexpr const char* kAssetName = "SceneLoadingResources_SO";

  /// The packaged asset, loaded on first use and kept; null (logged by the loader) when it is
  /// missing or of another type.
  static SceneLoading_Resources* instance();
  /// Uses the given asset instead of the packaged one (tests); null goes back to the packaged one.
  static void useResources(SceneLoading_Resources* resources);

  /// The scene's card picture; null, logged, when the asset has no entry for the name or the
  /// entry names no picture. Each picture is read from disk once and then shared.
  std::shared_ptr<engine::ui::Sprite> get_sceneCardSprite(const std::string& sceneName) const;
  /// The scene's load-screen picture; null, logged, as above.
  std::shared_ptr<engine::ui::Sprite> get_loadscreenSprite(const std::string& sceneName) const;
  /// The scene's entry; null when the asset has none.
  const SceneInfo* sceneInfo(const std::string& sceneName) const;
  /// The scene names with an entry, in the map's order (by name).
  std::vector<std::string> sceneNames() const;
  /// Reads every picture the entries name ahead of their first use (a scene load's warm-up), so
  /// the pages and cards that show them in play read no file. Logs nothing: an entry without a
  /// picture is reported when it is asked for, as before.
  void preparePictures() const;

  void describeFields(engine::FieldVisitor& v) override;
  /// Rebuilds the map from the two lists (a repeated name keeps its first entry, logged; unpaired
  /// entries are left out, logged).
  void onAfterLoad() override;
  /// Refills the two lists from the map, in the map's order.
  void OnBeforeSerialize();

  std::vector<std::string> _L_sceneNames;
  std::vector<SceneInfo> _L_sceneInfos;

 private:
  std::shared_ptr<engine::ui::Sprite> picture(const std::string& sceneName, bool card) const;

  std::map<std::string, SceneInfo> _sceneInfo;
  // Pictures read so far, by sprite name (so a picture two entries share is read once).
  mutable std::map<std::string, std::shared_ptr<engine::ui::Sprite>, std::less<>> _loaded;
};

}  // namespace hw::SceneLoading
