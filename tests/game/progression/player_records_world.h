// A headless world for the player's records: a fresh data folder, the test ability and perk
// catalogues, a preference store, a stand-in knight and an inventory of the test's own in use.
#pragma once

#include <memory>

#include "ability_catalogue.h"
#include "data_folder_fixture.h"
#include "engine/prefs/preference_store.h"
#include "game/foundation/settings/Settings.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerInventory_InitAndUpdate.h"
#include "perk_catalogue.h"
#include "stand_in_knight.h"
#include "tests/support/game_world.h"

namespace hw::test {

class PlayerRecordsWorld : public DataFolderTest {
 protected:
  explicit PlayerRecordsWorld(std::string prefix = "hw_records") : DataFolderTest(std::move(prefix)) {}
  void SetUp() override {
    DataFolderTest::SetUp();
    prefs_ = std::make_unique<engine::prefs::PreferenceStore>(dir_);
    Settings::InstallServices(prefs_.get(), nullptr);
    abilities_ = std::make_unique<AbilityCatalogue>();
    perks_ = std::make_unique<PerkCatalogue>();
    w_ = std::make_unique<GameWorld>();
    knight_ = std::make_unique<KnightInWorld>(w_->world);
    inventory_ = std::make_unique<Inventory>();
    Inventory::useInventory(inventory_.get());
  }
  void TearDown() override {
    Inventory::useInventory(nullptr);
    knight_.reset();
    w_.reset();
    inventory_.reset();
    perks_.reset();
    abilities_.reset();
    Settings::ResetClassWide_forTests();
    prefs_.reset();
    DataFolderTest::TearDown();
  }
  /// The scene's inventory driver, then the two frames of the holders' start-up and one more.
  void startScene() {
    w_->world.createObject("Inventory")->addComponent<PlayerInventory_InitAndUpdate>();
    w_->run(3);
  }
  Inventory& inv() { return *inventory_; }
  /// Starts the swap into the tutorial copies on Core.
  void enterTutorial() { w_->core().startSequence(inv().Enter_BasicTutorMode_crtn()); }

  std::unique_ptr<engine::prefs::PreferenceStore> prefs_;
  std::unique_ptr<AbilityCatalogue> abilities_;
  std::unique_ptr<PerkCatalogue> perks_;
  std::unique_ptr<GameWorld> w_;
  std::unique_ptr<KnightInWorld> knight_;
  std::unique_ptr<Inventory> inventory_;
};

}  // namespace hw::test
