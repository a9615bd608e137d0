/*
 * Looks up a scene's card or load-screen picture by scene name and keeps each sprite it has read.
 * Both getters go through picture(), which finds the scene's entry, takes the sprite name from it
 * and reads the sprite only if _loaded has none under that name. preparePictures() fills the same
 * cache ahead of time. The map is what lookups use; the two lists carry it through storage, so
 * onAfterLoad() must run after a read before any name is found.
 */
#include "game/scenes/flow/SceneLoading_Resources.h"

#include "engine/core/log.h"
#include "game/progression/ClassWideAsset.h"

namespace hw::SceneLoading {

namespace {
ClassWideAsset<SceneLoading_Resources>& slot() {  // class-wide
  static ClassWideAsset<SceneLoading_Resources> s(SceneLoading_Resources::kAssetName);
  return s;
}
}  // namespace

SceneLoading_Resources* SceneLoading_Resources::instance() { return slot().get(); }

void SceneLoading_Resources::useResources(SceneLoading_Resources* resources) { slot().useInstead(resources); }

// The pointer leads into _sceneInfo, so it must not be kept across onAfterLoad(), which clears the
// map.
const SceneInfo* SceneLoading_Resources::sceneInfo(const std::string& sceneName) const {
  auto it = _sceneInfo.find(sceneName);
  return it == _sceneInfo.end() ? nullptr : &it->second;
}

std::vector<std::string> SceneLoading_Resources::sceneNames() const {
  std::vector<std::string> names;
  names.reserve(_sceneInfo.size());
  for (const auto& [name, info] : _sceneInfo) names.push_back(name);
  return names;
}

std::shared_ptr<engine::ui::Sprite> SceneLoading_Resources::get_sceneCardSprite(const std::string& sceneName) const {
  return picture(sceneName, true);
}

std::shared_ptr<engine::ui::Sprite> SceneLoading_Resources::get_loadscreenSprite(const std::string& sceneName) const {
  return picture(sceneName, false);
}

std::shared_ptr<engine::ui::Sprite> SceneLoading_Resources::picture(const std::string& sceneName, bool card) const {
  const char* what = card ? "card" : "load-screen";
  const SceneInfo* info = sceneInfo(sceneName);
  if (!info) {
    engine::log::error(std::string("SceneLoading_Resources: no pictures for the scene \"") + sceneName +
                         "\"; no " + what + " picture");
    return nullptr;
  }
  const engine::AssetRef<engine::ui::Sprite>& ref = card ? info->_sceneCard_sprite : info->_loadscreen_sprite;
  if (ref.empty()) {
    engine::log::error(std::string("SceneLoading_Resources: the scene \"") + sceneName + "\" names no " + what +
                         " picture");
    return nullptr;
  }
  // The cache is keyed by sprite name, not scene name. Whatever loadSprite returns is stored, even
  // null, so a name is not tried again until onAfterLoad() empties the cache.
  auto it = _loaded.find(std::string_view(ref.name));
  if (it == _loaded.end()) it = _loaded.emplace(std::string(ref.name), engine::ui::loadSprite(ref.name)).first;
  return it->second;
}

void SceneLoading_Resources::preparePictures() const {
  for (const auto& [name, info] : _sceneInfo)
    for (const engine::AssetRef<engine::ui::Sprite>* ref : {&info._sceneCard_sprite, &info._loadscreen_sprite})
      if (!ref->empty() && _loaded.find(std::string_view(ref->name)) == _loaded.end())
        _loaded.emplace(std::string(ref->name), engine::ui::loadSprite(ref->name));
}

void SceneLoading_Resources::describeFields(engine::FieldVisitor& v) {
  // When writing, the lists are first rebuilt from the map, so a change made only to the lists is
  // lost unless onAfterLoad() has taken it into the map.
  if (!v.isReading()) OnBeforeSerialize();
  engine::field(v, "_L_sceneNames", _L_sceneNames);
  engine::field(v, "_L_sceneInfos", _L_sceneInfos);
}

void SceneLoading_Resources::onAfterLoad() {
  if (_L_sceneNames.size() != _L_sceneInfos.size())
    engine::log::error("SceneLoading_Resources: " + std::to_string(_L_sceneNames.size()) + " scene names but " +
                       std::to_string(_L_sceneInfos.size()) + " entries; the unpaired ones are ignored");
  _sceneInfo.clear();
  _loaded.clear();
  // Pairs stop at the shorter list: with 3 names and 2 entries, only indices 0 and 1 are used.
  // emplace leaves an existing key untouched, which is why the first of two equal names wins.
  for (size_t i = 0; i < _L_sceneNames.size() && i < _L_sceneInfos.size(); ++i)
    if (!_sceneInfo.emplace(_L_sceneNames[i], _L_sceneInfos[i]).second)
      engine::log::error("SceneLoading_Resources: the scene \"" + _L_sceneNames[i] + "\" is listed twice; the first counts");
}

void SceneLoading_Resources::OnBeforeSerialize() {
  _L_sceneNames.clear();
  _L_sceneInfos.clear();
  for (const auto& [name, info] : _sceneInfo) {
    _L_sceneNames.push_back(name);
    _L_sceneInfos.push_back(info);
  }
}

}  // namespace hw::SceneLoading
