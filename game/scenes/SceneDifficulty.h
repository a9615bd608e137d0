// SceneDifficulty: each scene's difficulty 0..4, class-wide, kept in "csdif.dat" in the data folder
// as a dictionary from scene name to 32-bit integer. Every raise and lower with a save request
// writes the whole file at once.
//
// Reading repairs what a file cannot mean: every scene of the scene list that the file lacks gets
// difficulty 0, stored values are clamped to 0..4. An unreadable file is kept aside and logged; the
// map in memory is kept and completed with the defaults. A file that could not be opened is left in
// place and never written over until a later read succeeds (tried every SceneFileRetry::kRetryFrames
// late phases; the file's map then wins). A failed write is retried in the same way.
// Phase: main thread. InitByCore_duringAwake is installed on Core as the scene-difficulty start-up step.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/serialization/save_file.h"
#include "game/scenes/SceneFileRetry.h"

namespace hw {

class SceneDifficulty {
 public:
  SceneDifficulty() = delete;

  static constexpr int32_t maxSceneDifficulty_0based = 4;
  /// Colour of each stored difficulty (shown level = stored value + 1).
  static inline const std::array<glm::vec4, 5> _sceneDifficultyColors = {
      glm::vec4(1, 0.685f, 0, 1), glm::vec4(1, 0.426f, 0, 1), glm::vec4(1, 0.177f, 0, 1), glm::vec4(1, 0, 0.17f, 1),
      glm::vec4(1, 0, 0.459f, 1)};
  static inline const std::string _fileName = "csdif.dat";

  /// Load_ClassicSceneDifficulties; the scene-difficulty start-up step of Core.
  static void InitByCore_duringAwake();
  static void Load_ClassicSceneDifficulties();
  /// Adds each scene-list name the map lacks, with 0, in the list's order.
  static void Load_DefaultDifficulties();
  /// Writes the map; false (logged, retried later) when it could not be written.
  static bool Save_ClassicSceneDifficulties();
  /// True while a change still waits to be written.
  static bool writePending() { return _writePending; }
  /// While held, the map lives in memory only: raises and lowers are not written and the file
  /// keeps what it had (a scripted run's difficulty: the headless runner's bot).
  static void holdInMemory(bool held) { _heldInMemory = held; }

  /// The scene's difficulty; -1 with a log line for a name the map lacks.
  static int32_t scene_classicDifficul_0based(const std::string& scene_InGameName);
  /// The current scene's difficulty (name from the scene neighbours' hook); -1 with a log line when unknown,
  /// -1 without one when the current scene has no name (a scene outside the scene flow).
  static int32_t thisSceneDifficulty_0based();
  static void increment_classicDifficulty(const std::string& scene_inGameName, bool saveToDiskNow);
  static void decrement_classicDifficulty(const std::string& scene_inGameName, bool saveToDiskNow);

  /// The map in insertion order.
  static const std::vector<std::pair<std::string, int32_t>>& map() { return _scene_toClassicDifficul; }
  static std::vector<uint8_t> Serialize(const std::vector<std::pair<std::string, int32_t>>& map);
  /// Binds a stored map (fails through the reader when the shape differs).
  static std::vector<std::pair<std::string, int32_t>> Deserialize(engine::serialization::ObjectReader& r);
  static void ResetClassWide_forTests();

 private:
  static int32_t* find(const std::string& name);
  static engine::serialization::SaveFile& file();
  static void adopt(std::vector<std::pair<std::string, int32_t>>&& read);
  static void retryPending();

  static inline std::vector<std::pair<std::string, int32_t>> _scene_toClassicDifficul;
  static inline std::optional<engine::serialization::SaveFile> _file;
  static inline bool _writePending = false;
  static inline bool _heldInMemory = false;
  /// The latest scene name reported as unknown: asked every frame (the run timer asks for the
  /// pace), it is reported once, not once a frame.
  static inline std::string _unknownNameReported;
  static void reportUnknownOnce(const std::string& name, const std::string& line);
  static inline SceneFileRetry _retry{&SceneDifficulty::retryPending};
};

}  // namespace hw
