// The composition root's wiring: the random sources follow --seed, the combat numbers reach the
// UI's riser, and the run's log file opens in the data folder.
#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/CharacterStats.h"
#include "game/foundation/MiscFunctions.h"
#include "game/progression/Inventory.h"
#include "game/scenes/BasicTutorialManager.h"
#include "tests/support/temp_dir.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

std::vector<uint32_t> draws() {
  std::vector<uint32_t> out;
  for (int i = 0; i < 4; ++i) out.push_back(Rnd_Nums::getRandomUnsignedNumber());
  out.push_back(static_cast<uint32_t>(engine::Random::shared().range(0, 1 << 30)));
  return out;
}

TEST(GameServices, ASeedFromTheCommandLineFixesEveryRandomSource) {
  seedGameRandomness(1234, true);
  std::vector<uint32_t> first = draws();
  seedGameRandomness(1234, true);
  EXPECT_EQ(draws(), first);
  seedGameRandomness(1234, false);  // the bell-curve generator keeps going from where it is
  EXPECT_NE(draws(), first);
}

TEST(GameServices, InstallsTheFloatingNumberRiserAndOpensTheLogInTheDataFolder) {
  fs::path dir = test::uniqueTempDir("hw_services");
  ASSERT_FALSE(dir.empty());
  engine::serialization::setDataFolderOverride(dir);
  {
    engine::LogCapture quiet;
    GameServices services;
    CharacterStats::FloatingNumberRiser installed = CharacterStats::setFloatingNumberRiser(nullptr);
    EXPECT_EQ(installed, &riseFloatingNumber_onCoreUI);
    CharacterStats::setFloatingNumberRiser(installed);
    riseFloatingNumber_onCoreUI(FloatingHealthNumber{12, {0, 0, 0}, true});  // no CoreUI: nothing, no crash
    engine::log::error("a broken content file");
  }
  EXPECT_EQ(CharacterStats::setFloatingNumberRiser(nullptr), nullptr) << "uninstalled with the services";
  std::ifstream in(dir / GameServices::kLogFileName);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("error: a broken content file"), std::string::npos) << text.str();
  engine::serialization::setDataFolderOverride({});
  fs::remove_all(dir);
}

// Runs of the game one after another in one process (tests, tools) each start as the application
// does: the class-wide inventory's holders are those of the folder chosen for the run (they kept
// the first run's files and records before), and the tutorial flags are down.
TEST(GameServices, ANewRunStartsTheLoadedInventoryAndTheTutorialFlagsAfresh) {
  fs::path first = test::uniqueTempDir("hw_services_run1"), second = test::uniqueTempDir("hw_services_run2");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  engine::LogCapture quiet;
  registerGameTypes();
  InventoryHolderRef<PlayerAbils_Info> earlier;
  {
    engine::serialization::setDataFolderOverride(first);
    GameServices services;
    Inventory* inv = Inventory::getInventory_ofLocalPlayer();
    ASSERT_NE(inv, nullptr);
    earlier = inv->abilitiesRef();
    EXPECT_EQ(inv->_playerAbilities_info().filePath().parent_path(), first);
    BasicTutorialManager::set_waitingToShow_tutorial(true);
    BasicTutorialManager::isShowingTutorial(true);
  }
  engine::serialization::setDataFolderOverride(second);
  {
    GameServices services;
    Inventory* inv = Inventory::getInventory_ofLocalPlayer();
    ASSERT_NE(inv, nullptr);
    EXPECT_EQ(inv->_playerAbilities_info().filePath().parent_path(), second) << "the records of this run's folder";
    EXPECT_EQ(earlier.get(), nullptr) << "a holder of the earlier run is gone";
    EXPECT_FALSE(inv->isInBasicTutorialMode());
    EXPECT_FALSE(BasicTutorialManager::isWaitingToShowTutorial());
    EXPECT_FALSE(BasicTutorialManager::isShowingTutorial());
  }
  engine::serialization::setDataFolderOverride({});
  fs::remove_all(first);
  fs::remove_all(second);
}

}  // namespace
}  // namespace hw
