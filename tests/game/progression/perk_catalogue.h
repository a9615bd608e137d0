// A test perk catalogue: the three test perks ("Test Perk 0" to "Test Perk 2") and an entry that
// names a class which is no perk (left out by the catalogue).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/content/content_report.h"
#include "engine/content/data_assets.h"
#include "game/progression/PlayerPerksManager.h"
#include "game/progression/register_progression.h"

namespace hw::test {

inline const char* kPerkCatalogueJson = R"({"format": "hearthward.data", "version": 1, "type": "PlayerPerksManager",
  "fields": {"typeToInfo_keys": ["TestPerk0", "TestPerk1", "TestPerk2", "Character"],
             "typeToInfo_values": [{"inGameName": "Test Perk 0", "description": "zero"},
                                   {"inGameName": "Test Perk 1", "description": "one"},
                                   {"inGameName": "Test Perk 2", "description": "two"},
                                   {"inGameName": "Not A Perk"}]}})";

class PerkCatalogue {
 public:
  PerkCatalogue() {
    registerProgressionTypes();
    engine::content::ContentReport report;
    std::unique_ptr<engine::DataAsset> asset =
        engine::DataAssets::fromText("PlayerPerksManager", kPerkCatalogueJson, report);
    catalogue_.reset(dynamic_cast<PlayerPerksManager*>(asset.release()));
    EXPECT_NE(catalogue_, nullptr);
    PlayerPerksManager::useCatalogue(catalogue_.get());
  }
  ~PerkCatalogue() { PlayerPerksManager::useCatalogue(nullptr); }
  PlayerPerksManager& get() { return *catalogue_; }

 private:
  std::unique_ptr<PlayerPerksManager> catalogue_;
};

}  // namespace hw::test
