/*
 * Loads the ability catalogue and answers lookups by class, in-game name and class name. The
 * stored form is two parallel lists, class names and entries; after loading, onAfterLoad resolves
 * each name through the type registry and builds the maps that the lookups read. The class map
 * points into the entry list, so replacing that list means running onAfterLoad again. Name lookups
 * go in two hops, from name to class and from class to entry. Which catalogue is in use is
 * class-wide state, where one set through useCatalogue takes precedence over the loaded asset.
 */
#include "game/combat/abilities/AbilityManager.h"

#include "engine/content/data_assets.h"
#include "engine/core/log.h"

namespace hw {

namespace {
AbilityManager* s_instance = nullptr;    // the catalogue in use (class-wide)
uint64_t s_instanceRevision = 0;         // the data asset cache's revision when it was loaded
AbilityManager* s_useInstead = nullptr;  // a catalogue made from text, when set
}  // namespace

AbilityManager* AbilityManager::instance() {
  // Checked first, so while a replacement catalogue is set the packaged asset is neither loaded
  // nor refreshed.
  if (s_useInstead) return s_useInstead;
  // Loaded again when the cache has dropped it since (tests that clear the cache).
  if (!s_instance || s_instanceRevision != engine::DataAssets::revision()) {
    // A failed load leaves the pointer null, so the next call tries again even though the revision
    // has not changed.
    s_instance = engine::DataAssets::load<AbilityManager>(kAssetName);
    s_instanceRevision = engine::DataAssets::revision();
  }
  return s_instance;
}

void AbilityManager::useCatalogue(AbilityManager* catalogue) { s_useInstead = catalogue; }

void AbilityManager::InitByCore_duringAwake() { (void)instance(); }

std::vector<engine::Color> AbilityManager::defaultOutlineColors() {
  // Turns 8-bit channels into the 0..1 range of engine::Color: 135 becomes about 0.53 and 255
  // becomes 1.
  auto c = [](int r, int g, int b, int a) { return engine::Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); };
  return {c(0, 255, 255, 255), c(255, 135, 147, 255), c(255, 0, 42, 255), c(223, 40, 255, 255),
          c(255, 230, 0, 255), c(255, 115, 0, 255),   c(30, 255, 0, 255), c(255, 255, 255, 255)};
}

// A null class is a valid question and finds nothing, since onAfterLoad enters only resolved
// classes. The by-name lookups rely on this when they pass on the result of a failed name search.
const AbilityInfo* AbilityManager::getAbilityInfo(AbilityClass abilityClass) const {
  auto it = _AbilType_to_abilInfo.find(abilityClass);
  return it == _AbilType_to_abilInfo.end() ? nullptr : it->second;
}

AbilityClass AbilityManager::getAbilType_from_inGameName(std::string_view inGameName) const {
  auto it = _abilInGameName_to_abilType.find(inGameName);
  return it == _abilInGameName_to_abilType.end() ? nullptr : it->second;
}

AbilityClass AbilityManager::getAbilType_from_className(std::string_view className) const {
  auto it = _abilClassName_to_abilType.find(className);
  return it == _abilClassName_to_abilType.end() ? nullptr : it->second;
}

const AbilityInfo* AbilityManager::getAbilInfo_from_InGameName(std::string_view inGameName) const {
  const AbilityInfo* info = getAbilityInfo(getAbilType_from_inGameName(inGameName));
  if (!info) engine::log::error("AbilityManager: no ability has the in-game name \"" + std::string(inGameName) + "\"");
  return info;
}

const AbilityInfo* AbilityManager::getAbilInfo_from_className(std::string_view className) const {
  const AbilityInfo* info = getAbilityInfo(getAbilType_from_className(className));
  if (!info) engine::log::error("AbilityManager: no ability class is named \"" + std::string(className) + "\"");
  return info;
}

// The optional keeps a token whose value is 0 distinct from a name that has no token.
std::optional<int64_t> AbilityManager::playerAbil_inGameName_toLIE(std::string_view inGameName) const {
  auto it = _playerAbil_inGameName_to_LIE.find(inGameName);
  if (it != _playerAbil_inGameName_to_LIE.end()) return it->second;
  engine::log::error("AbilityManager: \"" + std::string(inGameName) + "\" is no player ability with a token item");
  return std::nullopt;
}

void AbilityManager::reconstruct_HelperDictionaries() {
  _abilInGameName_to_abilType.clear();
  _abilClassName_to_abilType.clear();
  // Stopping at the shorter list ignores unpaired items: 5 class names with 4 entries give 4
  // pairs.
  for (size_t i = 0; i < typeToInfo_keys.size() && i < typeToInfo_values.size(); ++i) {
    AbilityClass cls = engine::TypeRegistry::instance().findByName(typeToInfo_keys[i]);
    if (!cls) continue;
    _abilInGameName_to_abilType.emplace(typeToInfo_values[i].inGameName, cls);  // the first keeps a name
    _abilClassName_to_abilType.emplace(cls->name, cls);
  }
}

void AbilityManager::describeFields(engine::FieldVisitor& v) {
  // Must run before the lists are visited, because it may replace both of them.
  if (!v.isReading()) OnBeforeSerialize();
  engine::field(v, "outlineColors", outlineColors);
  engine::field(v, "typeToInfo_keys", typeToInfo_keys);
  engine::field(v, "typeToInfo_values", typeToInfo_values);
  engine::field(v, "_abilNamesTo_manualRemove", _abilNamesTo_manualRemove);
}

void AbilityManager::onAfterLoad() {
  auto& reg = engine::TypeRegistry::instance();
  if (typeToInfo_keys.size() != typeToInfo_values.size())
    engine::log::error("AbilityManager: " + std::to_string(typeToInfo_keys.size()) + " classes but " +
                       std::to_string(typeToInfo_values.size()) + " entries; the unpaired ones are ignored");
  _AbilType_to_abilInfo.clear();
  for (size_t i = 0; i < typeToInfo_keys.size() && i < typeToInfo_values.size(); ++i) {
    // Done before the class is resolved, so even an entry that is left out of the class map has
    // its defaults map rebuilt.
    typeToInfo_values[i].OnAfterDeserialize();
    AbilityClass cls = reg.findByName(typeToInfo_keys[i]);
    if (!cls) {
      engine::log::error("AbilityManager: entry \"" + typeToInfo_values[i].inGameName + "\" names the class \"" +
                         typeToInfo_keys[i] + "\", which does not exist; left out");
      continue;
    }
    // The map stores the address of the list element, so the list must not grow or be reassigned
    // while the map is in use. emplace refuses a second entry for the same class.
    if (!_AbilType_to_abilInfo.emplace(cls, &typeToInfo_values[i]).second)
      engine::log::error("AbilityManager: the class \"" + typeToInfo_keys[i] + "\" is listed twice; the first counts");
  }
  reconstruct_HelperDictionaries();

  _playerType_Abils.clear();
  _playerAbil_inGameName_to_LIE.clear();
  const engine::EnumInfo* lie = reg.findEnumByName("LIE");
  for (size_t i = 0; i < typeToInfo_keys.size() && i < typeToInfo_values.size(); ++i) {
    const AbilityInfo& info = typeToInfo_values[i];
    AbilityClass cls = reg.findByName(typeToInfo_keys[i]);
    // The address comparison rejects the later entry of a class listed twice, so a class joins the
    // player list at most once. It needs the class map built above.
    if (!cls || getAbilityInfo(cls) != &info || !info._isUsableByPlayer || info._isFor_TestingGame) continue;
    // Added before the token is looked up: a player ability without a loot item still counts as a
    // player class and is missing only from the token map.
    _playerType_Abils.push_back(cls);
    // A class registered as Foo needs an enum value named Foo_AbilToken. If the LIE enum itself is
    // not registered, every player ability takes the error branch below.
    const std::string token = cls->name + "_AbilToken";
    std::optional<int64_t> value = lie ? lie->valueOf(token) : std::nullopt;
    if (!value) {
      engine::log::error("AbilityManager: the player ability \"" + info.inGameName + "\" has no loot item " + token +
                         "; it is left out of the token map");
      continue;
    }
    _playerAbil_inGameName_to_LIE.emplace(info.inGameName, *value);
  }
}

void AbilityManager::OnBeforeSerialize() {
  // The entries are already stored pairwise with their class names: drop the pairs whose class
  // does not resolve, so the stored lists equal the class map.
  std::vector<std::string> keys;
  std::vector<AbilityInfo> values;
  auto& reg = engine::TypeRegistry::instance();
  for (size_t i = 0; i < typeToInfo_keys.size() && i < typeToInfo_values.size(); ++i) {
    AbilityClass cls = reg.findByName(typeToInfo_keys[i]);
    // This also drops the later pair of a repeated class: A, A, B is stored as A, B. The class map
    // must be current, because a pair it does not point to is dropped even if its class exists.
    if (cls && getAbilityInfo(cls) == &typeToInfo_values[i]) {
      keys.push_back(typeToInfo_keys[i]);
      values.push_back(typeToInfo_values[i]);
    }
  }
  if (keys.size() == typeToInfo_keys.size()) return;  // nothing to drop; entry pointers stay valid
  typeToInfo_keys = std::move(keys);
  typeToInfo_values = std::move(values);
  // The moves above destroyed the old entries, so the class map's pointers must be rebuilt before
  // the next lookup.
  onAfterLoad();
}

}  // namespace hw
