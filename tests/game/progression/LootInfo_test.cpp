#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
#include "game/progression/LootInfo.h"

namespace {

using hw::LIE;
using hw::Crafting::LootInfo;
using hw::Crafting::LootItemGroup;
using hw::Crafting::LootItemType;

TEST(LootInfo, CatalogueShape) {
  const auto& byId = LootInfo::_id_to_lootItemInfo();
  const auto& byEnum = LootInfo::_lootItemEnum_toID();
  EXPECT_EQ(byId.size(), 107u);
  EXPECT_EQ(byEnum.size(), 105u);
  EXPECT_FALSE(byEnum.contains(LIE::SLOT_AVAILABLE));
  EXPECT_EQ(byId.at(18).lootItemEnum(), LIE::SLOT_AVAILABLE);
  EXPECT_EQ(byId.at(41).lootItemEnum(), LIE::SLOT_AVAILABLE);
  EXPECT_EQ(byEnum.at(LIE::NOTHING), 0u);
  EXPECT_EQ(byId.at(0).lootItemEnum(), LIE::NOTHING);
  EXPECT_EQ(byId.at(0).inGameName(), "Nothing");

  // Every enum entry points back at its own row, and no storage id is reused.
  for (const auto& [value, id] : byEnum) EXPECT_EQ(byId.at(id).lootItemEnum(), value) << id;

  std::set<uint32_t> unused = {8, 14, 26, 54, 57, 59, 60, 66, 67, 69, 71, 85, 86, 87, 97};
  std::set<uint32_t> expected;
  for (uint32_t id = 0; id <= 118; ++id)
    if (!unused.count(id)) expected.insert(id);
  expected.insert({600000, 600001, 600002});
  std::set<uint32_t> seen;
  uint32_t previous = 0;
  bool first = true;
  for (const auto& [id, info] : byId) {
    seen.insert(id);
    // Insertion order is ascending ids except the two token rows after the gems.
    if (!first && id < previous) {
      EXPECT_TRUE(id == 117 || id == 118) << id;
    }
    previous = id;
    first = false;
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(byId.begin()->first, 0u);
}

TEST(LootInfo, GemstonesOnePerGroupTypedReagent) {
  const struct {
    uint32_t id;
    LIE value;
    const char* name;
    LootItemGroup group;
  } gems[] = {
      {111, LIE::RubyGemstone, "Ruby Gemstone", LootItemGroup::Red},
      {112, LIE::EmeraldGemstone, "Emerald Gemstone", LootItemGroup::Green},
      {113, LIE::AmberGemstone, "Amber Gemstone", LootItemGroup::Yellow},
      {114, LIE::DiamondGemstone, "Diamond Gemstone", LootItemGroup::White},
      {115, LIE::TopazGemstone, "Topaz Gemstone", LootItemGroup::Purple},
      {116, LIE::OnyxGemstone, "Onyx Gemstone", LootItemGroup::Black},
  };
  std::set<LootItemGroup> groups;
  for (const auto& g : gems) {
    const auto& row = LootInfo::_id_to_lootItemInfo().at(g.id);
    EXPECT_EQ(row.lootItemEnum(), g.value);
    EXPECT_EQ(row.inGameName(), g.name);
    EXPECT_EQ(row.group(), g.group);
    EXPECT_EQ(row.type(), LootItemType::Reagent);
    groups.insert(g.group);
  }
  EXPECT_EQ(groups.size(), 6u);
  int gemstoneNamed = 0;
  for (const auto& [id, info] : LootInfo::_id_to_lootItemInfo()) {
    EXPECT_NE(info.type(), LootItemType::Gemstone) << id;
    if (info.inGameName().find("Gemstone") != std::string::npos) ++gemstoneNamed;
  }
  EXPECT_EQ(gemstoneNamed, 6);
}

TEST(LootInfo, TokensAndDescriptions) {
  const auto& byId = LootInfo::_id_to_lootItemInfo();
  int abilityTokens = 0;
  for (const auto& [id, info] : byId) {
    if (info.type() != LootItemType::AbilityToken) continue;
    ++abilityTokens;
    EXPECT_EQ(info.description(), "Collect enough of these to upgrade your ability.") << id;
    const bool endsWithToken = info.inGameName().ends_with(" Token");
    EXPECT_EQ(endsWithToken, id != 117 && id != 118) << info.inGameName();
  }
  EXPECT_EQ(abilityTokens, 13);
  EXPECT_EQ(byId.at(117).inGameName(), "Denial Stomp");
  EXPECT_EQ(byId.at(118).inGameName(), "Power Leap");
  for (uint32_t id = 600000; id <= 600002; ++id) {
    EXPECT_EQ(byId.at(id).type(), LootItemType::PerkToken);
    EXPECT_EQ(static_cast<int>(byId.at(id).type()), 5000);
  }
  EXPECT_EQ(byId.at(600001).description(), "THe owner of this token can unlock Test Perk 1.");
  EXPECT_EQ(byId.at(27).description(), "Hook-like weapons used by these creatures live. ");
  EXPECT_EQ(byId.at(74).inGameName(), "Lizzard's Glazed Eye");
  EXPECT_EQ(byId.at(53).inGameName(), "Ghostly Essence");
  EXPECT_EQ(byId.at(53).lootItemEnum(), LIE::GhostlyEssense);
  EXPECT_EQ(byId.at(22).description(), "");
  EXPECT_EQ(byId.at(89).lootItemEnum(), LIE::InauguralSword);
  EXPECT_EQ(byId.at(89).type(), LootItemType::Item);
}

TEST(LootInfo, EnumHasNoGapsAndRowlessMembersHaveNoId) {
  for (int v = 0; v <= 120; ++v) EXPECT_FALSE(hw::lieName(static_cast<LIE>(v)).empty()) << v;
  EXPECT_TRUE(hw::lieName(static_cast<LIE>(121)).empty());
  for (LIE rowless : {LIE::Firefly, LIE::Arachnid, LIE::WaterBug, LIE::PureWaterIcicle, LIE::Gunpowder, LIE::RoughStamp,
                      LIE::FatWasp, LIE::SphereAmpule, LIE::PlayingCard, LIE::MottledSquidInk, LIE::IridescentPrism,
                      LIE::FloweringRoot, LIE::GlassOfStars, LIE::SoftCork, LIE::FragrantSoap})
    EXPECT_FALSE(LootInfo::_lootItemEnum_toID().contains(rowless)) << hw::lieName(rowless);
  EXPECT_EQ(static_cast<int>(LIE::PowerLeap_AbilToken), 110);
  EXPECT_EQ(static_cast<int>(LIE::OnyxGemstone), 120);
}

TEST(LootInfo, MissingKeyIsLoudNotSilent) {
  EXPECT_THROW(LootInfo::_id_to_lootItemInfo().at(8), std::out_of_range);
  EXPECT_THROW(LootInfo::_lootItemEnum_toID().at(LIE::SLOT_AVAILABLE), std::out_of_range);
  EXPECT_EQ(LootInfo::_id_to_lootItemInfo().find(600003), nullptr);
}

TEST(LootInfo, ClassNamesFromTokens) {
  EXPECT_EQ(LootInfo::Ability_ClassName_fromAbilToken(LIE::RapidPunch_AbilToken), "RapidPunch");
  EXPECT_EQ(LootInfo::Ability_ClassName_fromAbilToken(LIE::AnnihilateAllEvil_AbilToken), "AnnihilateAllEvil");
  EXPECT_EQ(LootInfo::Perk_ClassName_fromPerkToken(LIE::TestPerk0_PerkToken), "TestPerk0");
}

TEST(LootInfo, GroupColoursAndOutOfRangeGroupsKeepTheColour) {
  engine::World world;
  auto* go = world.createObject("swatch");
  auto* img = go->addComponent<engine::ui::Image>();
  const engine::Color start{0.1f, 0.2f, 0.3f, 0.4f};
  for (int grp : {0, 7, -1}) {
    img->color = start;
    LootInfo::SetGemColor_via_itemGrp(*img, grp);
    LootInfo::setTextColor_via_itemGrp(*img, grp);
    EXPECT_EQ(img->color, start) << grp;
  }
  LootInfo::SetGemColor_via_itemGrp(*img, 2);
  EXPECT_EQ(img->color, (engine::Color{1.f, 0.285f, 0.155f, 1.f}));
  LootInfo::setTextColor_via_itemGrp(*img, 5);
  EXPECT_EQ(img->color, (engine::Color{0.57f, 0.567f, 0.567f, 1.f}));
}

}  // namespace
