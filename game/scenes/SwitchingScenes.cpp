/*
 * Keeps one scene-progress record in memory and brings it in step with its save file. The
 * operations reach the record through dat(), which loads it on first use, edit it in place and
 * call SaveToDisk when told to. A load adopts and repairs what the file holds, goes on with the
 * record in memory, or starts a fresh one. A save copies the record into _snapshot and hands that
 * to the file; if that fails, _writePending stays set and _retry brings control back to
 * retryPending, which settles an outstanding load before any write.
 */
#include "game/scenes/SwitchingScenes.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/serialization/data_folder.h"
#include "engine/serialization/save_file.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SceneNeighbours.h"

namespace hw::SceneLoading {

namespace es = engine::serialization;

namespace {

bool isListed(const std::string& name) {
  const auto& names = SwitchingScenes::scene_inGameNames;
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

void SwitchingScenes::InitByCore_duringAwake() { LoadFromDisk(); }

// Callers ask for file() at each use instead of keeping the reference, because a changed data
// folder replaces the object held in _file.
es::SaveFile& SwitchingScenes::file() {
  // The path is built again only when the data folder changed, not at each save.
  static es::DataFolderPath path(_fileName);
  const std::filesystem::path& now = path.get();
  if (!_file || _file->path() != now) _file.emplace(now);
  return *_file;
}

namespace {

// The returned function holds `into` by reference, so the optional must outlive the load call;
// both callers keep it as a local. It stays empty unless the load runs the function.
es::Binder binder(std::optional<ScenesDat_savable>& into) {
  return [&into](es::ObjectReader& r) { into = ScenesDat_savable::Deserialize(r); };
}

}  // namespace

// OnAfterDeserialized must come before repair, which dereferences recentlyDecreased_scenes without
// a check and so needs that list to be present.
void SwitchingScenes::adopt(ScenesDat_savable&& read) {
  _scenesDat = std::move(read);
  _scenesDat->OnAfterDeserialized();
  repair(*_scenesDat);
}

void SwitchingScenes::LoadFromDisk() {
  std::optional<ScenesDat_savable> read;
  auto outcome = file().load(binder(read));
  if (outcome == es::LoadOutcome::Loaded) {
    adopt(std::move(*read));
  } else if (outcome == es::LoadOutcome::Unavailable && _scenesDat) {
    // The file could not be opened: the record in memory goes on until a later read succeeds.
  } else {
    // Also reached when the file is unavailable and memory holds nothing, so a record exists after
    // every load. dat() relies on that when it dereferences.
    _scenesDat.emplace(scenes_ifNoDiskData_afterWin);
    _scenesDat->OnAfterDeserialized();
  }
  if (file().awaitingLoad()) _retry.schedule();
  // Room for every scene in the recently decreased list, which a loss in play adds to.
  if (_scenesDat->recentlyDecreased_scenes) _scenesDat->recentlyDecreased_scenes->reserve(scene_inGameNames.size());
  // The snapshot's storage, taken at the load rather than at the first save in play, with room for
  // that list at its longest, so that no later copy grows it.
  if (!_snapshot) _snapshot = std::make_shared<es::RecordSnapshot<ScenesDat_savable>>();
  // A throwaway copy that serves only as a measure: a loaded list of one name still gets room for
  // all three, while the record itself keeps its one name.
  ScenesDat_savable widest = *_scenesDat;
  widest.recentlyDecreased_scenes = scene_inGameNames;
  _snapshot->takeWithRoomOf(*_scenesDat, widest);
}

// The read comes before the write because the file's record wins. If it loads, pending changes are
// dropped and nothing is written; if it still waits, the write waits too; if the load settles
// without a record, the one in memory stays and a pending write goes out now.
void SwitchingScenes::retryPending() {
  if (file().awaitingLoad()) {
    std::optional<ScenesDat_savable> read;
    if (file().load(binder(read)) == es::LoadOutcome::Loaded) {
      if (_writePending)
        engine::log::warning("Save file " + _fileName +
                             " could be read at last: changes made while it could not be read are dropped");
      adopt(std::move(*read));
      _writePending = false;
    }
    if (file().awaitingLoad()) return _retry.schedule();
  }
  if (_writePending) SaveToDisk();
  // Cancelled only with nothing left to write; a SaveToDisk that failed just above has already
  // scheduled the next try.
  if (!_writePending) _retry.cancel();
}

void SwitchingScenes::repair(ScenesDat_savable& s) {
  auto validCards = [](const std::vector<std::string>& list) {
    return list.size() == 3 && std::all_of(list.begin(), list.end(), isListed);
  };
  if (!validCards(s.scenes_forWhenWin)) s.scenes_forWhenWin = scenes_ifNoDiskData_afterWin;
  if (!validCards(s.scenes_forWhenLoss)) s.scenes_forWhenLoss = scenes_ifNoDiskData_afterWin;
  if (!isListed(s.latestScene)) s.latestScene = firstEver_scene;
  // Rebuilt in file order with the first of any duplicates kept, so A, A, B becomes A, B.
  // scene_as_NOT_recentlyDecreased erases a single match, and a second copy would leave the scene
  // marked.
  std::vector<std::string> kept;
  for (const auto& name : *s.recentlyDecreased_scenes)
    if (isListed(name) && std::find(kept.begin(), kept.end(), name) == kept.end()) kept.push_back(name);
  s.recentlyDecreased_scenes = std::move(kept);
}

bool SwitchingScenes::SaveToDisk() {
  // Must exist before the next line: dat() may itself trigger the first load, and a snapshot made
  // in there could come too late for the `->`.
  if (!_snapshot) _snapshot = std::make_shared<es::RecordSnapshot<ScenesDat_savable>>();
  _snapshot->take(dat());
  // A success does not cancel a retry scheduled earlier; retryPending does so when it next runs
  // and finds nothing pending.
  _writePending = !file().store(_snapshot);
  if (_writePending) _retry.schedule();
  return !_writePending;
}

ScenesDat_savable& SwitchingScenes::dat() {
  if (!_scenesDat) LoadFromDisk();
  return *_scenesDat;
}

const ScenesDat_savable& SwitchingScenes::record() { return dat(); }

// The next access through dat() reads the disk again, and an unwritten change is forgotten.
// _snapshot is kept, since each save fills it anew.
void SwitchingScenes::ResetClassWide_forTests() {
  _scenesDat.reset();
  _file.reset();
  _writePending = false;
  _retry.cancel();
}

void SwitchingScenes::getRecentScene(std::string& scene_inGameName_, bool& isUnstable) {
  scene_inGameName_ = dat().latestScene;
  isUnstable = dat().latestScene_isUnstable;
}

// Leaves the unstable flag as it was. The name is not checked here; repair replaces an unlisted
// one with firstEver_scene at the next load.
void SwitchingScenes::Store_scene_asLatest(const std::string& scene_inGameName, bool saveToDisk_now) {
  dat().latestScene = scene_inGameName;
  if (saveToDisk_now) SaveToDisk();
}

void SwitchingScenes::StoreScene_asLatest_andUnstable(const std::string& scene_inGameName, bool saveToDisk_now) {
  dat().latestScene = scene_inGameName;
  dat().latestScene_isUnstable = true;
  if (saveToDisk_now) SaveToDisk();
}

void SwitchingScenes::Store_LatestScene_asStable(bool saveToDisk_now) {
  dat().latestScene_isUnstable = false;
  if (saveToDisk_now) SaveToDisk();
}

void SwitchingScenes::LatestScene_asRecentlyDecreased(bool saveToDisk_now) {
  auto& list = *dat().recentlyDecreased_scenes;
  // The search before the push keeps the list free of duplicates, which the single erase in
  // scene_as_NOT_recentlyDecreased depends on.
  if (std::find(list.begin(), list.end(), dat().latestScene) == list.end()) list.push_back(dat().latestScene);
  if (saveToDisk_now) SaveToDisk();
}

void SwitchingScenes::scene_as_NOT_recentlyDecreased(const std::string& scene_inGameName, bool saveToDisk_now) {
  auto& list = *dat().recentlyDecreased_scenes;
  auto it = std::find(list.begin(), list.end(), scene_inGameName);
  if (it != list.end()) list.erase(it);
  if (saveToDisk_now) SaveToDisk();
}

bool SwitchingScenes::IsScene_recentlyDecreased(const std::string& scene_inGameName) {
  const auto& list = *dat().recentlyDecreased_scenes;
  return std::find(list.begin(), list.end(), scene_inGameName) != list.end();
}

std::vector<std::string> SwitchingScenes::get_nextScenes_forWhenWin() { return dat().scenes_forWhenWin; }
std::vector<std::string> SwitchingScenes::get_nextScenes_forWhenLoss() { return dat().scenes_forWhenLoss; }

// Uses up `from`, so callers pass a copy of the scene list. Three names are drawn at index 0 or 1,
// then 0, then 0, so the last name always lands third. Fewer than three names give a shorter list.
void SwitchingScenes::dealThree(std::vector<std::string>& from, std::vector<std::string>& into) {
  into.clear();
  for (int k = 0; k < 3 && !from.empty(); ++k) {
    // Index 0 .. count - 2 (exclusive upper bound count - 1), 0 when that range is empty.
    int ix = engine::Random::shared().range(0, static_cast<int>(from.size()) - 1);
    into.push_back(from[static_cast<size_t>(ix)]);
    from.erase(from.begin() + ix);
  }
}

void SwitchingScenes::Store_NextScenes_forWhenWin(const std::string& currentScene, bool saveToDisk_now) {
  std::vector<std::string> copy = scene_inGameNames;
  auto it = std::find(copy.begin(), copy.end(), currentScene);
  if (it != copy.end()) copy.erase(it);
  // With three scenes, two remain after the erase and the current one returns at the end, where
  // dealThree takes it last: it is always the third win card. With five scenes, four would remain
  // and the current one would not be offered.
  if (copy.size() <= 3) copy.push_back(currentScene);
  dealThree(copy, dat().scenes_forWhenWin);
  if (saveToDisk_now) SaveToDisk();
}

void SwitchingScenes::Store_NextScenes_forWhenLoss(const std::string& currentScene, bool saveToDisk_now) {
  std::vector<std::string> copy = scene_inGameNames;
  auto& loss = dat().scenes_forWhenLoss;
  dealThree(copy, loss);
  // Puts the current scene on the middle card without repeating it: a deal of A, B, current
  // becomes A, current, B by the swap. It overwrites the middle card only when the deal missed the
  // current scene.
  if (loss.size() >= 2) {
    auto it = std::find(loss.begin(), loss.end(), currentScene);
    if (it == loss.end()) {
      loss[1] = currentScene;
    } else {
      std::swap(*it, loss[1]);
    }
  }
  if (saveToDisk_now) SaveToDisk();
}

void SwitchingScenes::OnSceneLost(const std::string& lost_sceneName, const std::string& scene_toBecome_latest) {
  // Read before the decrement, which would change the answer. A scene already at 0 is still passed
  // to the decrement, but it is neither listed as recently decreased nor announced to the hook.
  int32_t difficulty = SceneDifficulty::scene_classicDifficul_0based(lost_sceneName);
  if (difficulty <= 0) {
    SceneDifficulty::decrement_classicDifficulty(lost_sceneName, true);
  } else {
    auto& list = *dat().recentlyDecreased_scenes;
    if (std::find(list.begin(), list.end(), lost_sceneName) == list.end()) list.push_back(lost_sceneName);
    SceneDifficulty::decrement_classicDifficulty(lost_sceneName, true);
    // The hook runs before the latest scene changes and before the write below, so it sees the
    // list updated but the old latest scene.
    if (auto& hook = SceneNeighbours::hooks().onSceneDifficultyDecreased) hook(lost_sceneName);
  }
  dat().latestScene = scene_toBecome_latest;
  Store_LatestScene_asStable(true);
}

// Only the last of the three edits saves, so the file is written once with all of them. The hook
// follows that save.
void SwitchingScenes::OnCurrSceneWon(bool /*wasDifficultyIncremented*/) {
  const std::string name = SceneNeighbours::currentScene();
  Store_scene_asLatest(name, false);
  scene_as_NOT_recentlyDecreased(name, false);
  Store_LatestScene_asStable(true);
  if (auto& hook = SceneNeighbours::hooks().onSceneWon) hook(name);
}

// The single write hangs on the last call's true; if these calls are reordered, the flag must move
// to whichever comes last.
void SwitchingScenes::OnNextSceneChosen_forLoad(const std::string& nextScene) {
  Store_scene_asLatest(nextScene, false);
  Store_LatestScene_asStable(false);
  Store_NextScenes_forWhenWin(nextScene, false);
  Store_NextScenes_forWhenLoss(nextScene, true);
}

}  // namespace hw::SceneLoading
