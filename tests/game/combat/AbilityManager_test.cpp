// The ability catalogue: lookups, the player set and token map, the charging registry, and the
// description parser as one table.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "CombatWorld.h"
#include "engine/core/log.h"
#include "game/combat/abilities/AbilityRuntime.h"

namespace hw::test {
namespace {

// The entry's name is the ability's class name followed by _AbilToken, which is how the catalogue
// pairs an ability with its token item. TestWard has no entry on purpose, and a test below relies
// on that.
enum class TestLootItem { TestStrike_AbilToken = 99 };

// Has to run before a catalogue is built, because tokens are matched while the rows load: a
// missing one is logged then, not at the first lookup.
void registerTestLoot() {
  engine::TypeRegistry::instance().addEnum(typeid(TestLootItem), "LIE", {{"TestStrike_AbilToken", 99}});
}

TEST(AbilityManagerTest, LookupsByClassAndNames) {
  registerTestLoot();
  TestCatalogue m;
  AbilityClass strike = engine::TypeRegistry::instance().find<TestStrike>();
  ASSERT_NE(m->getAbilityInfo(strike), nullptr);
  EXPECT_EQ(m->getAbilityInfo(strike)->inGameName, "Test Strike");
  EXPECT_EQ(m->getAbilType_from_inGameName("Test Strike"), strike);
  EXPECT_EQ(m->getAbilType_from_className("TestStrike"), strike);
  EXPECT_EQ(m->getAbilInfo_from_className("TestStrike"), m->getAbilityInfo(strike));
  EXPECT_EQ(m->getAbilityInfo(nullptr), nullptr);
  EXPECT_EQ(strikeInfo(*m).abilType(), strike);

  // Capture starts after the successful lookups. The two kinds of lookup differ on an unknown
  // name: those that return a class stay quiet, while those that return an entry log one line
  // each, hence the count of 2 at the end.
  engine::LogCapture log;
  EXPECT_EQ(m->getAbilType_from_inGameName("Nope"), nullptr);
  EXPECT_EQ(log.lines().size(), 0u);  // the class lookups answer none quietly
  EXPECT_EQ(m->getAbilInfo_from_InGameName("Nope"), nullptr);
  EXPECT_EQ(m->getAbilInfo_from_className("Nope"), nullptr);
  EXPECT_EQ(log.count("Nope"), 2);
}

TEST(AbilityManagerTest, EntriesKeepTheirStoredFieldsAndDefaults) {
  TestCatalogue m;
  const AbilityInfo& info = strikeInfo(*m);
  EXPECT_EQ(info.gist, AbilityGist::Magical);
  EXPECT_FLOAT_EQ(info._interruptTimePenalty, 0.75f);
  EXPECT_FLOAT_EQ(info.chargingTime, 1.0f);
  EXPECT_EQ(info.min_max_rangeDistance, glm::vec2(0, 4));
  EXPECT_EQ(info._CharMovement_whileDelayForAnim, CharMovement_whileDelayForAnim::noMove_noRotate);
  ASSERT_NE(info.getParam_defaultValue("_dmg"), nullptr);
  EXPECT_FLOAT_EQ(info.getParam_defaultValue("_dmg")->_defaultVal, -30);
  EXPECT_EQ(m->outlineColors.size(), 8u);
  // The row's defaults are added onto what the table holds: _dmg becomes -2 + -30 = -32, _limit is
  // absent and so starts at 0 and ends at 1, and _other, which the row doesn't list, keeps its
  // value.
  AbilityParamTable t{{"_dmg", -2.0f}, {"_other", 1.0f}};
  info.add_allowed_defaultValues_ofParams(t);
  EXPECT_FLOAT_EQ(t["_dmg"], -32);
  EXPECT_FLOAT_EQ(t["_limit"], 1);
  EXPECT_FLOAT_EQ(t["_other"], 1);
}

// The named-parameter table: one entry per name in the order added, lookups by any string form,
// and a refill after clear() gives the answers of a fresh table.
TEST(AbilityParamTableTest, NamesAreKeptOnceInTheOrderAddedAndARefillReadsAsAFreshTable) {
  AbilityParamTable t{{"_dmg", 1.0f}, {"_a_rather_long_parameter_name", 2.0f}, {"_dmg", 9.0f}};
  EXPECT_EQ(t.size(), 2u);  // a repeated name keeps its first value
  EXPECT_FLOAT_EQ(t.at("_dmg"), 1.0f);
  // As with the standard maps, emplace leaves an existing value alone and reports false, so _dmg
  // stays at 1.
  EXPECT_FALSE(t.emplace(std::string("_dmg"), 5.0f).second);
  EXPECT_TRUE(t.emplace(std::string_view("_radius"), 3.0f).second);
  t["_numTargs"] += 4.0f;  // an absent name starts at 0
  std::vector<std::string> order;
  for (const auto& [name, value] : t) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"_dmg", "_a_rather_long_parameter_name", "_radius", "_numTargs"}));
  EXPECT_EQ(t.count("_numTargs"), 1u);
  EXPECT_EQ(t.find("_missing"), t.end());
  EXPECT_THROW(t.at("_missing"), std::out_of_range);

  // Taken before clear(), so the checks on it further down show that a copy shares no storage with
  // the table it came from.
  const AbilityParamTable copy = t;
  t.clear();
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.find("_dmg"), t.end());  // cleared names are gone, whatever storage is kept
  // The refill uses fewer and other names than before, so a leftover name or value in a reused
  // entry would show in the size, the values or the count of the long name.
  t.emplace("_radius", 7.0f);
  t["_other"] = 1.0f;
  EXPECT_EQ(t.size(), 2u);
  EXPECT_FLOAT_EQ(t.at("_radius"), 7.0f);
  EXPECT_FLOAT_EQ(t.at("_other"), 1.0f);
  EXPECT_EQ(t.count("_a_rather_long_parameter_name"), 0u);
  EXPECT_EQ(copy.size(), 4u);
  EXPECT_FLOAT_EQ(copy.at("_numTargs"), 4.0f);
  AbilityParamTable moved = std::move(t);
  EXPECT_FLOAT_EQ(moved.at("_radius"), 7.0f);
  EXPECT_TRUE(t.empty());  // NOLINT(bugprone-use-after-move): a moved-from table is empty
}

// A table given room for names up front reads as an empty table and fills as any other; the names
// it keeps room for hold their storage (the same addresses after a refill of shorter names).
TEST(AbilityParamTableTest, RoomForNamesUpFrontChangesNoAnswer) {
  AbilityParamTable t;
  // Room for four names of up to 40 characters. The names used below have 33 and 28, longer than
  // the usual standard libraries keep inside the string object itself, so their storage is
  // separate and its address can be compared.
  t.reserve(4, 40);
  EXPECT_TRUE(t.empty());
  EXPECT_EQ(t.begin(), t.end());
  EXPECT_EQ(t.find("_dmg"), t.end());
  t.emplace("_a_parameter_name_of_thirty_chars", 2.0f);
  t["_dmg"] = 5.0f;
  EXPECT_EQ(t.size(), 2u);
  std::vector<std::string> order;
  for (const auto& [name, value] : t) order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"_a_parameter_name_of_thirty_chars", "_dmg"}));
  // The address is noted before clear(). The next name is shorter, 28 characters after 33, so it
  // fits the storage the first entry already owns and must not cause a new allocation.
  const char* first = t.begin()->first.data();
  t.clear();
  t.emplace("_another_long_parameter_name", 1.0f);
  EXPECT_EQ(t.begin()->first.data(), first) << "the entry kept its name's storage";
  EXPECT_FLOAT_EQ(t.at("_another_long_parameter_name"), 1.0f);
  EXPECT_EQ(t.count("_dmg"), 0u);
  // Six more names after the one already there make 7, beyond the 4 reserved, so the table has to
  // grow without losing entries.
  for (int i = 0; i < 6; ++i) t.emplace("_n" + std::to_string(i), static_cast<float>(i));  // past the room
  EXPECT_EQ(t.size(), 7u);
  EXPECT_FLOAT_EQ(t.at("_n5"), 5.0f);
}

TEST(AbilityManagerTest, PlayerSetLeavesOutTestingAbilitiesAndMapsTokens) {
  registerTestLoot();
  TestCatalogue m;
  AbilityClass strike = engine::TypeRegistry::instance().find<TestStrike>();
  // The ward is in the catalogue but not in the player set, so asking for its token below yields
  // no value and one log line.
  EXPECT_EQ(m->getPlayerType_abils_copy(), std::vector<AbilityClass>{strike});
  EXPECT_EQ(m->playerAbil_inGameName_toLIE("Test Strike"), std::optional<int64_t>(99));
  engine::LogCapture log;
  EXPECT_EQ(m->playerAbil_inGameName_toLIE("Test Ward"), std::nullopt);
  EXPECT_EQ(log.count("Test Ward"), 1);
}

TEST(AbilityManagerTest, BrokenCatalogueRowsAreLeftOutWithALogLine) {
  registerTestLoot();
  // Must exist before the catalogue, since the lines counted below are written while the rows
  // load.
  engine::LogCapture log;
  // Keys and values are paired by position. The first key names no registered class, so its row is
  // dropped; the third repeats TestStrike, and the earlier row wins over "Again".
  TestCatalogue m(R"({"format": "hearthward.data", "version": 1, "type": "AbilityManager", "fields": {
    "typeToInfo_keys": ["NoSuchAbility", "TestStrike", "TestStrike", "TestWard"],
    "typeToInfo_values": [{"inGameName": "Ghost"}, {"inGameName": "Test Strike", "_isUsableByPlayer": true},
                          {"inGameName": "Again"}, {"inGameName": "Test Ward", "_isUsableByPlayer": true}]}})");
  EXPECT_EQ(log.count("NoSuchAbility"), 1);
  EXPECT_EQ(log.count("listed twice"), 1);
  EXPECT_EQ(log.count("TestWard_AbilToken"), 1);  // a player ability without a token item
  EXPECT_EQ(m->getAbilType_from_inGameName("Ghost"), nullptr);
  EXPECT_EQ(m->getAbilType_from_inGameName("Test Strike"), engine::TypeRegistry::instance().find<TestStrike>());
  // The strike and the ward: a missing token item is logged but doesn't take the ability out of
  // the player set.
  EXPECT_EQ(m->getPlayerType_abils_copy().size(), 2u);
}

TEST(AbilityManagerTest, ChargingRegistryKeepsEntriesWhoseChargersAllLeft) {
  CombatWorld w;
  AbilityRuntime& rt = AbilityRuntime::of(w.world);
  const AbilityInfo& info = strikeInfo(*w.catalogue);
  auto* charger = w.world.createObject("charger")->addComponent<TestBrain>();
  // The same charger registers twice, yet a single unregister below ends the charging, so
  // registrations are kept once per charger and not counted.
  rt.RegisterChargingAbility(info, *charger);
  rt.RegisterChargingAbility(info, *charger);
  EXPECT_TRUE(rt.isAbilityCharging(info));
  rt.UnregisterAbilityCharging(info, *charger);
  EXPECT_FALSE(rt.isAbilityCharging(info));
  // The ability stays in this list even with no charger left, so a caller who needs to know
  // whether it is charging has to ask isAbilityCharging.
  EXPECT_EQ(rt.get_currentlyChargingAbilities_copy(), std::vector<const AbilityInfo*>{&info});
}

struct DescriptionCase {
  const char* name;
  const char* text;
  std::vector<std::pair<std::string, float>> defaults;
  // Put on the owner's brain and added to the defaults: 12.5 plus an extra of 2 reads 14.5. A row
  // with extras needs an owner, or they are never set.
  std::vector<std::pair<std::string, float>> extras;
  // The health that tags such as %health refer to: 20 percent of 150 gives 30. Without an owner
  // the number stays as it is, 20.
  float ownerHealth;  // < 0: no owner
  // Numbers are rounded with halves going to the even neighbour: as int, 2.5 gives 2 and 3.5 gives
  // 4, and 0.25 shown with one decimal gives 0.2.
  const char* expected;
};

class DescriptionParser : public ::testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionParser, ExpandsTags) {
  const DescriptionCase& c = GetParam();
  CombatWorld w;
  // A copy, so the defaults of one case are set on it and not on the catalogue's own entry.
  AbilityInfo info = strikeInfo(*w.catalogue);
  for (auto& [k, v] : c.defaults) info.setParam_defaultValue(k, v);
  TestCharacter* owner = nullptr;
  if (c.ownerHealth >= 0) {
    owner = w.character("owner", c.ownerHealth);
    auto* brain = owner->gameObject().addComponent<TestBrain>();
    for (auto& [k, v] : c.extras) brain->extras[k] = v;
    owner->setBrain(brain);
  }
  engine::LogCapture log;
  EXPECT_EQ(AbilityInfo::ParseDescription_forParams(info, c.text, owner, true), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DescriptionParser,
    ::testing::Values(
        DescriptionCase{"NoTags", "Strikes hard.", {}, {}, 150, "Strikes hard."},
        DescriptionCase{"PlainAndInt",
                        "Deals <_d> to < (int) _n > foes",
                        {{"_d", 12.5f}, {"_n", 3}},
                        {},
                        -1,
                        "Deals 12.5 to 3 foes"},
        DescriptionCase{"PercentOfHealth", "<(int)_p%health>", {{"_p", 20}}, {}, 150, "30"},
        DescriptionCase{"PercentWithoutOwner", "<(int)_p%health>", {{"_p", 20}}, {}, -1, "20"},
        DescriptionCase{"IntHalfDown", "<(int)_v>", {{"_v", 2.5f}}, {}, -1, "2"},
        DescriptionCase{"IntHalfUp", "<(int)_v>", {{"_v", 3.5f}}, {}, -1, "4"},
        DescriptionCase{"FloatWhole", "<_v>", {{"_v", 7}}, {}, -1, "7.0"},
        DescriptionCase{"FloatPrefix", "<(float)_v>", {{"_v", 0.25f}}, {}, -1, "0.2"},
        DescriptionCase{"OtherType", "<(double)_v>", {{"_v", 1}}, {}, -1, "<error, check AbilManagerWindow>"},
        DescriptionCase{"NoTinySmall", "<_v,noTiny>", {{"_v", 0.3f}}, {}, 150, "1.0"},
        DescriptionCase{"NoTinyNegative", "<_v,noTiny>", {{"_v", -0.2f}}, {}, 150, "-1.0"},
        DescriptionCase{"NoTinyLarge", "<_v,noTiny>", {{"_v", 5}}, {}, 150, "5.0"},
        DescriptionCase{"Multiply", "<_v*health>", {{"_v", 0.5f}}, {}, 150, "75.0"},
        DescriptionCase{"LastOperatorCounts", "<(int)_v*%health>", {{"_v", 10}}, {}, 150, "15"},
        DescriptionCase{"BrainExtra", "<_d>", {{"_d", 12.5f}}, {{"_d", 2}}, 150, "14.5"},
        DescriptionCase{"MissingDefault", "x <_none> y", {}, {}, -1, "x <error, check AbilManagerWindow> y"},
        DescriptionCase{"Unclosed", "a <_d", {{"_d", 1}}, {}, -1, "a <_d"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hw::test
