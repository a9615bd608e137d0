// A test ability catalogue: the ten default abilities, a player ability added later ("Power
// Leap"), a testing ability ("Test Beam") and one the player may not use ("Claw Swipe"). Every
// ability records the notices it hears, "+Name" when equipped and "-Name" when unequipped, with the
// character it was told about.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/content/content_report.h"
#include "engine/content/data_assets.h"
#include "engine/core/data_asset.h"
#include "engine/core/type_registry.h"
#include "game/combat/Character.h"
#include "game/combat/abilities/AbilityManager.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/register_combat.h"
#include "game/progression/LootInfo.h"
#include "game/progression/PlayerAbil_Savable.h"

namespace hw::test {

struct EquipNotice {
  std::string notice;  // "+Name" or "-Name"
  Character* character;
  bool operator==(const EquipNotice&) const = default;
};
inline std::vector<EquipNotice>& equipNotices() {
  static std::vector<EquipNotice> log;
  return log;
}
/// The notices without their characters.
inline std::vector<std::string> noticeNames() {
  std::vector<std::string> out;
  for (const auto& n : equipNotices()) out.push_back(n.notice);
  return out;
}

template <int N>
struct StandInAbility : CharacterAbility {};

// A catalogue holding the ten default abilities, a player ability added later ("Power Leap"), a
// testing ability and one the player may not use.
class AbilityCatalogue {
 public:
  AbilityCatalogue() {
    registerCombatTypes();
    registerLootItemEnum();
    auto& r = engine::TypeRegistry::instance();
    r.add<StandInAbility<0>, CharacterAbility>("RhythmOfFury");
    r.add<StandInAbility<1>, CharacterAbility>("DenialStomp");
    r.add<StandInAbility<2>, CharacterAbility>("CalmingStar");
    r.add<StandInAbility<3>, CharacterAbility>("FutureHopes");
    r.add<StandInAbility<4>, CharacterAbility>("GoodManners");
    r.add<StandInAbility<5>, CharacterAbility>("GroupStrike");
    r.add<StandInAbility<6>, CharacterAbility>("RapidPunch");
    r.add<StandInAbility<7>, CharacterAbility>("ShieldBlock");
    r.add<StandInAbility<8>, CharacterAbility>("ColdReproach");
    r.add<StandInAbility<9>, CharacterAbility>("Apathy");
    r.add<StandInAbility<10>, CharacterAbility>("PowerLeap");
    r.add<StandInAbility<11>, CharacterAbility>("RepairTestAbility");
    r.add<StandInAbility<12>, CharacterAbility>("RepairMonsterAbility");
    equipNotices().clear();
    std::string keys, values;
    auto entry = [&](const char* cls, const char* name, bool player, bool testing) {
      if (engine::TypeInfo* t = const_cast<engine::TypeInfo*>(r.findByName(cls))) {
        const std::string n = name;
        t->addHook<CharacterAbility::ClassHook>("OnEquipped_byPlayer", [n](Character* c) {
          equipNotices().push_back({"+" + n, c});
        });
        t->addHook<CharacterAbility::ClassHook>("OnUnequipped_byPlayer", [n](Character* c) {
          equipNotices().push_back({"-" + n, c});
        });
      }
      if (!keys.empty()) {
        keys += ", ";
        values += ", ";
      }
      keys += std::string("\"") + cls + "\"";
      values += std::string(R"({"inGameName": ")") + name + R"(", "_isUsableByPlayer": )" +
                (player ? "true" : "false") + R"(, "_isFor_TestingGame": )" + (testing ? "true" : "false") + "}";
    };
    const char* classes[] = {"RhythmOfFury", "DenialStomp", "CalmingStar", "FutureHopes",  "GoodManners",
                             "GroupStrike",  "RapidPunch",  "ShieldBlock", "ColdReproach", "Apathy"};
    for (std::size_t i = 0; i < 10; ++i)
      entry(classes[i], PlayerAbil_Savable::defaultAbilities()[i].c_str(), true, false);
    entry("PowerLeap", "Power Leap", true, false);
    entry("RepairTestAbility", "Test Beam", true, true);
    entry("RepairMonsterAbility", "Claw Swipe", false, false);
    const std::string json = R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {
      "typeToInfo_keys": [)" +
                             keys + R"(], "typeToInfo_values": [)" + values + "]}}";
    engine::content::ContentReport report;
    std::unique_ptr<engine::DataAsset> asset = engine::DataAssets::fromText("AbilityManager", json, report);
    for (const auto& issue : report.issues) ADD_FAILURE() << issue.line();
    catalogue_.reset(dynamic_cast<AbilityManager*>(asset.release()));
    AbilityManager::useCatalogue(catalogue_.get());
  }
  ~AbilityCatalogue() { AbilityManager::useCatalogue(nullptr); }

 private:
  std::unique_ptr<AbilityManager> catalogue_;
};

}  // namespace hw::test
