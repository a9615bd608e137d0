/*
 * Holds the scene difficulties as one class-wide list of name and value pairs and moves it between
 * memory and disk. Loading replaces the list with the file's content and then adds the scenes it
 * lacks; a raise or lower changes one entry and, on request, saves the whole list. When the file
 * cannot be read or written, a retry step is scheduled, which first settles the load and only then
 * the write. The map, the file object and the pending flags are shared by all these steps.
 */
#include "game/scenes/SceneDifficulty.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/dotnet_collections.h"
#include "engine/serialization/save_file.h"
#include "game/scenes/SceneNeighbours.h"
#include "game/scenes/SwitchingScenes.h"

namespace hw {

namespace es = engine::serialization;
namespace dn = engine::serialization::dotnet;

void SceneDifficulty::InitByCore_duringAwake() { Load_ClassicSceneDifficulties(); }

// Searches linearly and returns a pointer into the vector itself, so callers can change the value
// in place. The pointer holds only until the list grows or is replaced.
int32_t* SceneDifficulty::find(const std::string& name) {
  for (auto& [k, v] : _scene_toClassicDifficul)
    if (k == name) return &v;
  return nullptr;
}

void SceneDifficulty::Load_DefaultDifficulties() {
  for (const auto& name : SceneLoading::SwitchingScenes::scene_inGameNames)
    if (!find(name)) _scene_toClassicDifficul.emplace_back(name, 0);
}

es::SaveFile& SceneDifficulty::file() {
  // The path is built again only when the data folder changed, not at each save.
  static es::DataFolderPath path(_fileName);
  const std::filesystem::path& now = path.get();
  // A changed path replaces the SaveFile object, so whatever load state the old object held goes
  // with it.
  if (!_file || _file->path() != now) _file.emplace(now);
  return *_file;
}

void SceneDifficulty::adopt(std::vector<std::pair<std::string, int32_t>>&& read) {
  _scene_toClassicDifficul = std::move(read);
  // Brings stored values into range: a 7 becomes 4 and a -2 becomes 0, which matches the five
  // entries of _sceneDifficultyColors.
  for (auto& [name, value] : _scene_toClassicDifficul) value = std::clamp(value, 0, maxSceneDifficulty_0based);
}

void SceneDifficulty::Load_ClassicSceneDifficulties() {
  std::vector<std::pair<std::string, int32_t>> read;
  // The reader fills a temporary list that is adopted only on Loaded, so a partly read file never
  // replaces the map in memory.
  if (file().load([&](es::ObjectReader& r) { read = Deserialize(r); }) == es::LoadOutcome::Loaded)
    adopt(std::move(read));
  // Must follow adopt, which replaces the whole list and would discard defaults added earlier. It
  // also runs after a failed load, so the scene-list names are present either way.
  Load_DefaultDifficulties();
  if (file().awaitingLoad()) _retry.schedule();
}

void SceneDifficulty::retryPending() {
  // The load is tried before any write: while the file still awaits its load, the function
  // reschedules and returns, so a pending save cannot overwrite content that was never read.
  if (file().awaitingLoad()) {
    std::vector<std::pair<std::string, int32_t>> read;
    if (file().load([&](es::ObjectReader& r) { read = Deserialize(r); }) == es::LoadOutcome::Loaded) {
      if (_writePending)
        engine::log::warning("Save file " + _fileName +
                             " could be read at last: changes made while it could not be read are dropped");
      adopt(std::move(read));
      Load_DefaultDifficulties();
      _writePending = false;
    }
    if (file().awaitingLoad()) return _retry.schedule();
  }
  if (_writePending) Save_ClassicSceneDifficulties();
  // A save that failed again has already rescheduled itself and left the flag set, so the late
  // step is dropped only when nothing waits.
  if (!_writePending) _retry.cancel();
}

void SceneDifficulty::ResetClassWide_forTests() {
  _scene_toClassicDifficul.clear();
  _file.reset();
  _writePending = false;
  _heldInMemory = false;
  _retry.cancel();
  _unknownNameReported.clear();
}

namespace {

const dn::DictionaryLayout& difficultiesLayout() {
  static const dn::DictionaryLayout layout(dn::Type::string(), dn::Type::primitive(es::PrimitiveType::Int32));
  return layout;
}

}  // namespace

std::vector<std::pair<std::string, int32_t>> SceneDifficulty::Deserialize(es::ObjectReader& r) {
  std::vector<std::pair<std::string, int32_t>> read;
  dn::KeysSeen<std::string> keys;
  bool present = dn::readDictionary(r, r.root(), difficultiesLayout(), [&](const es::Value& k, const es::Value& v) {
    std::string name = r.nonNullString(k);
    int32_t value = r.int32(v);
    // Leaves before storing a pair whose key or value failed to read. After a failure the returned
    // list may be partial, so it is usable only when the load as a whole succeeded.
    if (!r.ok()) return;
    if (!keys.insert(name)) return r.fail("a dictionary key stored twice");
    read.emplace_back(std::move(name), value);
  });
  if (!present) r.fail("the root is null");
  return read;
}

std::vector<uint8_t> SceneDifficulty::Serialize(const std::vector<std::pair<std::string, int32_t>>& map) {
  es::ObjectWriter w;
  std::vector<std::pair<es::WValue, es::WValue>> pairs;
  pairs.reserve(map.size());
  for (const auto& [name, value] : map) pairs.emplace_back(w.string(name), es::WValue::int32(value));
  es::WValue root = dn::writeDictionary(w, difficultiesLayout(), pairs);
  return w.finish(root.index);
}

bool SceneDifficulty::Save_ClassicSceneDifficulties() {
  // Reports success without touching the file and clears the pending flag, so a retry that was
  // already scheduled finds nothing to write and cancels itself.
  if (_heldInMemory) {
    _writePending = false;
    return true;
  }
  std::vector<std::pair<std::string, int32_t>> check;
  // Deserialize is passed along only for whether the reader accepts the data; the list it puts in
  // check is not used afterwards.
  _writePending =
      !file().store(Serialize(_scene_toClassicDifficul), [&](es::ObjectReader& r) { check = Deserialize(r); });
  if (_writePending) _retry.schedule();
  return !_writePending;
}

int32_t SceneDifficulty::scene_classicDifficul_0based(const std::string& scene_InGameName) {
  if (int32_t* v = find(scene_InGameName)) return *v;
  reportUnknownOnce(scene_InGameName,
                    "Scenes_ClassicDifficulty doesn't know about the requested scene-name: " + scene_InGameName);
  // -1 lies outside 0..4, so a caller must test for it before using the result as an index.
  return -1;
}

int32_t SceneDifficulty::thisSceneDifficulty_0based() {
  const std::string name = SceneNeighbours::currentScene();
  if (name.empty()) return -1;  // a scene outside the scene flow (a sample, a test field) has no difficulty
  if (int32_t* v = find(name)) return *v;
  reportUnknownOnce(name, "The current scene's name '" + name + "' is unknown to the scene list");
  return -1;
}

void SceneDifficulty::reportUnknownOnce(const std::string& name, const std::string& line) {
  // Only the latest name is remembered, and both lookups share it: asking for A, A, B, A logs
  // three lines, for the first A, for B and for the last A.
  if (name == _unknownNameReported) return;
  _unknownNameReported = name;
  engine::log::error(line + " (reported once)");
}

void SceneDifficulty::increment_classicDifficulty(const std::string& scene_inGameName, bool saveToDiskNow) {
  int32_t* v = find(scene_inGameName);
  if (!v) {
    engine::log::error("unknown in-game scene name. Classic scene difficultiy ()can't be incrememnted. '" +
                       scene_inGameName + "'");
    return;
  }
  *v = std::min(*v + 1, maxSceneDifficulty_0based);
  // A raise at 4 leaves the value at 4, but a requested save still writes the file. Without the
  // request the change stays in memory until a later save carries it out.
  if (saveToDiskNow) Save_ClassicSceneDifficulties();
}

void SceneDifficulty::decrement_classicDifficulty(const std::string& scene_inGameName, bool saveToDiskNow) {
  int32_t* v = find(scene_inGameName);
  if (!v) {
    engine::log::error("unknown in-game scene name. '" + scene_inGameName +
                       "' Classic scene difficultiy can't be decremented.");
    return;
  }
  *v = std::max(*v - 1, 0);
  if (saveToDiskNow) Save_ClassicSceneDifficulties();
}

}  // namespace hw
