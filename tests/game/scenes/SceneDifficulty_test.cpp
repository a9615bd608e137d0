/*
 * Checks the difficulty kept for each scene, both in memory and in csdif.dat. The tests call
 * `coreStartup()` to fill the class-wide map, then raise, lower or look up scenes by name; passing
 * true as the second argument saves at once. `onDisk()` reads the file back through the class
 * itself, so it also replaces the map in memory. The last two tests put their own bytes in the
 * file before a load, to show how stored values are repaired and what a failed read leaves behind.
 */
#include "game/scenes/SceneDifficulty.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/serialization/save_file.h"
#include "scene_files_fixture.h"

namespace hw {
namespace {

using Map = std::vector<std::pair<std::string, int32_t>>;

class SceneDifficultyTest : public test::SceneFilesTest {
 protected:
  // Drops the class-wide map before loading, so the result cannot come from memory. Changes that
  // were not saved are lost by calling it, although the method is const.
  Map onDisk() const {
    Map m;
    SceneDifficulty::ResetClassWide_forTests();
    SceneDifficulty::Load_ClassicSceneDifficulties();
    m = SceneDifficulty::map();
    return m;
  }
};

TEST_F(SceneDifficultyTest, AFirstRunStartsEveryListedSceneAtZeroAndTheFirstRaiseWritesAll) {
  coreStartup();
  EXPECT_EQ(SceneDifficulty::map(), (Map{{"Immured Vault", 0}, {"Mushroom Grove", 0}, {"Suspense Fields", 0}}));
  EXPECT_TRUE(readFile("csdif.dat").empty());
  // One raise saves the whole map, so the two untouched scenes reach the file with their zeros.
  SceneDifficulty::increment_classicDifficulty("Mushroom Grove", true);
  EXPECT_EQ(onDisk(), (Map{{"Immured Vault", 0}, {"Mushroom Grove", 1}, {"Suspense Fields", 0}}));
}

TEST_F(SceneDifficultyTest, RaisingStopsAtFourAndLoweringAtZeroButBothStillWrite) {
  coreStartup();
  // Six raises from 0 pass the limit by two: the value goes 1, 2, 3, 4 and then stays at 4.
  for (int k = 0; k < 6; ++k) SceneDifficulty::increment_classicDifficulty("Immured Vault", false);
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based("Immured Vault"), 4);
  SceneDifficulty::increment_classicDifficulty("Immured Vault", true);
  EXPECT_EQ(onDisk()[0].second, 4);
  // With the file gone, only the lowering below can bring it back.
  std::filesystem::remove(file("csdif.dat"));
  SceneDifficulty::decrement_classicDifficulty("Suspense Fields", true);
  EXPECT_FALSE(readFile("csdif.dat").empty()) << "lowering at 0 rewrites the file";
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based("Suspense Fields"), 0);
}

TEST_F(SceneDifficultyTest, UnknownNamesLogAndChangeNothing) {
  coreStartup();
  engine::LogCapture log;
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based("Nowhere"), -1);
  EXPECT_TRUE(log.contains("Scenes_ClassicDifficulty doesn't know about the requested scene-name: Nowhere"));
  SceneDifficulty::increment_classicDifficulty("Nowhere", true);
  SceneDifficulty::decrement_classicDifficulty("Nowhere", true);
  // One error from the lookup and one each from the raise and the lowering.
  EXPECT_EQ(log.count(engine::LogLevel::Error), 3);
  EXPECT_TRUE(readFile("csdif.dat").empty()) << "nothing was written";
  SceneNeighbours::hooks().currentSceneName = [] { return std::string("Mushroom Grove"); };
  EXPECT_EQ(SceneDifficulty::thisSceneDifficulty_0based(), 0);
}

TEST_F(SceneDifficultyTest, ReadingAddsMissingScenesAndClampsStoredValues) {
  // On reading, 9 becomes 4, -3 becomes 0 and 2 stays. The file's order is kept, a scene outside
  // the usual three remains, and the missing "Mushroom Grove" is appended at 0.
  writeFile("csdif.dat", SceneDifficulty::Serialize({{"Suspense Fields", 9}, {"Old Scene", -3}, {"Immured Vault", 2}}));
  coreStartup();
  EXPECT_EQ(SceneDifficulty::map(),
            (Map{{"Suspense Fields", 4}, {"Old Scene", 0}, {"Immured Vault", 2}, {"Mushroom Grove", 0}}));
}

TEST_F(SceneDifficultyTest, AnUnreadableFileKeepsTheMapInMemoryAndIsSetAside) {
  coreStartup();
  SceneDifficulty::increment_classicDifficulty("Immured Vault", true);
  writeFile("csdif.dat", {0, 1, 0, 0});
  engine::LogCapture log;
  // Runs the load a second time without a reset, so the raised value 1 is still in memory when the
  // read fails.
  SceneDifficulty::InitByCore_duringAwake();
  EXPECT_EQ(SceneDifficulty::scene_classicDifficul_0based("Immured Vault"), 1);
  EXPECT_EQ(filesSetAside("csdif.dat"), 1);
  EXPECT_TRUE(log.contains("csdif.dat"));
}

}  // namespace
}  // namespace hw
