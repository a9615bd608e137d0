// SwitchingScenes: the scene-progress record, class-wide, kept in "sscnes.dat" in the data folder:
// the latest scene and whether its run is open, the win and loss card lists, the scenes whose
// difficulty a loss lowered. Every operation with `saveToDisk_now` writes the whole file at once
// when the flag is true. Texts compare ordinally.
//
// Reading repairs what a file cannot mean: a card list that is not exactly three names of the
// scene list becomes the fresh list, an unknown latest scene becomes "Suspense Fields", unknown
// names leave the recently decreased list. An unreadable file is kept aside and the record is fresh.
// A file that could not be opened is left in place and never written over until a later read
// succeeds (tried every SceneFileRetry::kRetryFrames late phases; the file's record then wins). A
// write that fails, or is held back so, is retried in the same way until it succeeds.
// Phase: main thread. InitByCore_duringAwake is installed on Core as the scene-progress start-up step.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/serialization/record_snapshot.h"
#include "engine/serialization/save_file.h"
#include "game/scenes/SceneFileRetry.h"
#include "game/scenes/ScenesDat_savable.h"

namespace hw::SceneLoading {

class SwitchingScenes {
 public:
  SwitchingScenes() = delete;

  static inline const std::string firstEver_scene = "Suspense Fields";
  static inline const std::vector<std::string> scenes_ifNoDiskData_afterWin = {"Immured Vault", "Mushroom Grove",
                                                                               "Suspense Fields"};
  static inline const std::vector<std::string> scene_inGameNames = {"Immured Vault", "Mushroom Grove",
                                                                    "Suspense Fields"};
  static inline const std::string basicTutorial_scene = "Suspense Fields";
  static inline const std::string _fileName = "sscnes.dat";

  /// LoadFromDisk; the scene-progress start-up step of Core.
  static void InitByCore_duringAwake();
  static void LoadFromDisk();
  /// Writes the whole record; false (logged, retried later) when it could not be written.
  static bool SaveToDisk();
  /// True while a change still waits to be written.
  static bool writePending() { return _writePending; }

  static void getRecentScene(std::string& scene_inGameName_, bool& isUnstable);
  static void Store_scene_asLatest(const std::string& scene_inGameName, bool saveToDisk_now);
  static void StoreScene_asLatest_andUnstable(const std::string& scene_inGameName, bool saveToDisk_now);
  static void Store_LatestScene_asStable(bool saveToDisk_now);
  static void LatestScene_asRecentlyDecreased(bool saveToDisk_now);
  static void scene_as_NOT_recentlyDecreased(const std::string& scene_inGameName, bool saveToDisk_now);
  static bool IsScene_recentlyDecreased(const std::string& scene_inGameName);
  /// Copies of the card lists.
  static std::vector<std::string> get_nextScenes_forWhenWin();
  static std::vector<std::string> get_nextScenes_forWhenLoss();
  static void Store_NextScenes_forWhenWin(const std::string& currentScene, bool saveToDisk_now);
  static void Store_NextScenes_forWhenLoss(const std::string& currentScene, bool saveToDisk_now);
  /// Records a lost run: lowers the lost scene's difficulty, remembers it as recently decreased
  /// when it went down, makes `scene_toBecome_latest` the latest, stable scene and writes.
  static void OnSceneLost(const std::string& lost_sceneName, const std::string& scene_toBecome_latest);
  /// Records a won run of the current scene (the flag is not used).
  static void OnCurrSceneWon(bool wasDifficultyIncremented);
  static void OnNextSceneChosen_forLoad(const std::string& nextScene);

  /// The record in memory (read first when absent).
  static const ScenesDat_savable& record();
  /// Drops the record in memory, for tests that start a fresh application run.
  static void ResetClassWide_forTests();

 private:
  static ScenesDat_savable& dat();
  static void repair(ScenesDat_savable& s);
  static void dealThree(std::vector<std::string>& from, std::vector<std::string>& into);
  static engine::serialization::SaveFile& file();
  static void adopt(ScenesDat_savable&& read);
  static void retryPending();

  static inline std::optional<ScenesDat_savable> _scenesDat;
  static inline std::optional<engine::serialization::SaveFile> _file;
  // The copy the save writer serialises (the frame that saves copies the record into it).
  static inline std::shared_ptr<engine::serialization::RecordSnapshot<ScenesDat_savable>> _snapshot;
  static inline bool _writePending = false;
  static inline SceneFileRetry _retry{&SwitchingScenes::retryPending};
};

}  // namespace hw::SceneLoading
