/*
 * Checks a single monster area from decision to deployment. decide_ifSpawnCreatures() spends a
 * budget of 100 on the rows of the chosen difficulty, select_spawnerLinks() splits the result into
 * instant and held-back monsters with a link each, and the dispenser stores both lists and deploys
 * them over frames. Later tests cover the neighbour walk and the limits on extreme settings. Tests
 * that use links run two frames after making them and before asking for a split or a store. Random
 * choices are checked either by exact bounds or by bands wide enough for chance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "SpawningWorld.h"

namespace hw::test {
namespace {

class MonsterSpawnerTest : public ::testing::Test {
 protected:
  SpawningWorld w;
  // Compares template names, so two rows that name the same template are counted together.
  int countOf(const std::vector<CharSpawnInfo>& list, const std::string& tmpl) {
    int n = 0;
    for (const CharSpawnInfo& r : list) n += r._character.name == tmpl ? 1 : 0;
    return n;
  }
};

// The decision ---------------------------------------------------------------------------------------

TEST_F(MonsterSpawnerTest, AMinimumIsChargedOnceAndComesBeforeAnyDraw) {
  auto a = w.monsterTemplate();
  auto b = w.monsterTemplate();
  MonsterSpawner* s = w.area("area");
  // Charged once (20), the 80 left buy exactly one B; charged per monster (60), B would not fit.
  s->_difficul_to_monsters = {{{SpawningWorld::row(a, 20, 3, 3), SpawningWorld::row(b, 80, 0, 1)}}};
  // After the template, row() takes cost, minimum, maximum and weight. Row a already stands at its
  // maximum of 3 after the minimum, so the 80 left cannot buy a fourth a and goes to b.
  const auto result = s->decide_ifSpawnCreatures(0);
  ASSERT_EQ(result.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(result[static_cast<size_t>(i)]._character.name, a);
  EXPECT_EQ(result[3]._character.name, b);
}

// A row keeps what its template's content said, but follows its name: another name, or a template
// replaced under the same name, is read again (a row kept from before would spawn the old kind).
TEST_F(MonsterSpawnerTest, ARowFollowsItsNameAndATemplateReplacedUnderIt) {
  const std::string digOnly = w.monsterTemplate(SpawnType::DigOut);
  const std::string plain = w.plainTemplate();
  // The row is asked once under its first name, so that it has an answer to keep before the name
  // changes below.
  CharSpawnInfo row = SpawningWorld::row(digOnly, 10);
  ASSERT_NE(row.monsterTemplate(), nullptr);
  EXPECT_EQ(row.templateSpawnMask(), SpawnType::DigOut);

  row._character = engine::AssetRef<engine::content::Template>(plain);
  EXPECT_EQ(row.monsterTemplate(), nullptr) << "a template without a monster";
  EXPECT_EQ(row.templateSpawnMask(), SpawnType::None);

  // The plain template's name now holds a monster that crawls out.
  engine::content::ContentReport report;
  // Built under the plain template's own name, with the mask written as its integer value. The
  // row's name does not change here, only what the name stands for.
  auto replaced = engine::content::Template::fromText(
      plain,
      R"({"format": "hearthward.template", "version": 1, "root": {"name": "m", "components": [
        {"type": "SpawnTestMonster", "id": "m", "_spawnBehavior": "@b"},
        {"type": "Simple_MonsterSpawnBehavior", "id": "b", "_OWNER_character": "@m", "_spawnType_mask": )" +
          std::to_string(static_cast<int>(SpawnType::CrawlOut)) + "}]}}",
      report);
  ASSERT_TRUE(replaced) << report.firstLine();
  // Ownership moves into the store of templates, which hands back the pointer now found under that
  // name. The row must return this one and not the template it saw before.
  const engine::content::Template* now = engine::content::Template::remember(std::move(replaced));
  EXPECT_EQ(row.monsterTemplate(), now);
  EXPECT_EQ(row.templateSpawnMask(), SpawnType::CrawlOut);

  const CharSpawnInfo copy = row;  // a spawn decision's copy carries what the row found
  EXPECT_EQ(copy.monsterTemplate(), now);
  row._character = engine::AssetRef<engine::content::Template>();
  EXPECT_EQ(row.monsterTemplate(), nullptr) << "no name";
}

// One row's settings and the number of monsters that a budget of 100 must give; what is printed
// when a case fails.
struct BudgetCase {
  const char* what;
  int32_t cost;
  int32_t maxNum;
  size_t expected;
};
class DecisionBudget : public MonsterSpawnerTest, public ::testing::WithParamInterface<BudgetCase> {};

// At a cost of 30, three draws leave 10, which is too little for a fourth. At a cost of 10 with a
// maximum of 2, the cap ends the draws while 80 is still unspent.
TEST_P(DecisionBudget, OneRowIsDrawnUntilTheBudgetOrItsCapRunsOut) {
  auto a = w.monsterTemplate();
  MonsterSpawner* s = w.area("area");
  s->_difficul_to_monsters = {{{SpawningWorld::row(a, GetParam().cost, 0, GetParam().maxNum)}}};
  EXPECT_EQ(s->decide_ifSpawnCreatures(0).size(), GetParam().expected) << GetParam().what;
}
INSTANTIATE_TEST_SUITE_P(Table, DecisionBudget,
                         ::testing::Values(BudgetCase{"25 a monster: four", 25, 9999, 4},
                                           BudgetCase{"30 a monster: the fourth does not fit", 30, 9999, 3},
                                           BudgetCase{"capped at two", 10, 2, 2},
                                           BudgetCase{"maximum 0: never drawn", 10, 0, 0},
                                           BudgetCase{"dearer than the budget", 101, 9999, 0}));

TEST_F(MonsterSpawnerTest, FreeRowsEndAtTheHundredAndSecondDrawWithAnErrorLine) {
  auto a = w.monsterTemplate();
  MonsterSpawner* s = w.area("Free Area");
  // A cost of 0 never lowers the budget, so only the limit on the number of draws can end this
  // decision.
  s->_difficul_to_monsters = {{{SpawningWorld::row(a, 0)}}};
  // Made before the decision so that it catches the error line, which must come once and not once
  // per draw.
  engine::LogCapture log;
  const auto result = s->decide_ifSpawnCreatures(0);
  EXPECT_EQ(result.size(), 102u);
  EXPECT_EQ(log.count("Looks like you are not spending any money when deciding which monsters to spawn! (Free Area)"), 1);
}

TEST_F(MonsterSpawnerTest, ARowWithoutATemplateIsAnEmptyDrawThatStillCosts) {
  MonsterSpawner* s = w.area("area");
  // Two draws at 50 use up the budget, yet neither leaves an entry in the result.
  s->_difficul_to_monsters = {{{SpawningWorld::row("", 50)}}};
  EXPECT_TRUE(s->decide_ifSpawnCreatures(0).empty());
  engine::LogCapture quiet;
  // A minimum of 2 takes the other path into the result, so unusable templates must be dropped
  // there too and not only among the draws.
  s->_difficul_to_monsters = {{{SpawningWorld::row("No Such Template", 50, 2)}}};
  EXPECT_TRUE(s->decide_ifSpawnCreatures(0).empty());
  s->_difficul_to_monsters = {{{SpawningWorld::row(w.plainTemplate(), 50, 2)}}};
  EXPECT_TRUE(s->decide_ifSpawnCreatures(0).empty()) << "a template must carry a MonsterCharacter";
}

TEST_F(MonsterSpawnerTest, DifficultyPicksItsListClampedAndAnEmptyListDecidesNone) {
  auto easy = w.monsterTemplate();
  auto hard = w.monsterTemplate();
  MonsterSpawner* s = w.area("area");
  EXPECT_TRUE(s->decide_ifSpawnCreatures(0).empty()) << "no lists at all";
  // The outer list has one entry per difficulty, and each entry is that difficulty's list of rows.
  s->_difficul_to_monsters = {{{SpawningWorld::row(easy, 100)}}, {{SpawningWorld::row(hard, 100)}}};
  struct Case {
    int32_t difficulty;
    std::string expected;
  };
  // Two lists give the indices 0 and 1: 7 is held to 1 and picks hard, -1 is held to 0 and picks
  // easy.
  for (const Case& c : {Case{0, easy}, Case{1, hard}, Case{7, hard}, Case{-1, easy}}) {
    const auto r = s->decide_ifSpawnCreatures(c.difficulty);
    ASSERT_EQ(r.size(), 1u) << c.difficulty;
    EXPECT_EQ(r[0]._character.name, c.expected) << c.difficulty;
  }
  // Difficulty 0 must stay on its own empty list and not move on to the filled list behind it.
  s->_difficul_to_monsters = {{}, {{SpawningWorld::row(hard, 100)}}};
  EXPECT_TRUE(s->decide_ifSpawnCreatures(0).empty()) << "an empty list decides none";
}

TEST_F(MonsterSpawnerTest, WeightsShareTheDrawsInProportion) {
  auto light = w.monsterTemplate();
  auto heavy = w.monsterTemplate();
  MonsterSpawner* s = w.area("area");
  // At a cost of 1 each decision makes 100 draws, so 20 runs give 2000. The maximum of 9999 never
  // interferes, and weights 1 and 3 give the light row a quarter of the draws.
  s->_difficul_to_monsters = {{{SpawningWorld::row(light, 1, 0, 9999, 1), SpawningWorld::row(heavy, 1, 0, 9999, 3)}}};
  int nLight = 0, nHeavy = 0;
  for (int run = 0; run < 20; ++run) {
    const auto r = s->decide_ifSpawnCreatures(0);
    nLight += countOf(r, light);
    nHeavy += countOf(r, heavy);
  }
  ASSERT_EQ(nLight + nHeavy, 2000);
  // Expected 500 and 1500; a binomial spread of about 19 leaves this band far outside chance.
  EXPECT_GT(nLight, 400);
  EXPECT_LT(nLight, 600);
}

// The most an area can decide of each template bounds every decision and is reached by some: the
// spawn manager makes that many monsters' storage at the load.
TEST_F(MonsterSpawnerTest, TheMostMonstersOfEachTemplateBoundEveryDecisionAndSomeReachIt) {
  const std::string a = w.monsterTemplate(), b = w.monsterTemplate(), c = w.monsterTemplate();
  using Row = CharSpawnInfo;
  // most lists templates in the order of their first usable row, and a template that can never be
  // decided has no entry. Each bound stands alone: ten of a cheap kind and two of a dear one
  // cannot come in one decision, but each number can be reached in some decision.
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::pair<std::string, size_t>> most;
  } cases[] = {
      {"60 a monster: one of any kind",
       {SpawningWorld::row(a, 60), SpawningWorld::row(b, 60), SpawningWorld::row(c, 60)},
       {{a, 1}, {b, 1}, {c, 1}}},
      {"a minimum of three, then the 80 left buy one", {SpawningWorld::row(a, 20, 3, 3), SpawningWorld::row(b, 80, 0, 1)},
       {{a, 3}, {b, 1}}},
      {"25 a monster: four", {SpawningWorld::row(a, 25)}, {{a, 4}}},
      {"two rows capped at two", {SpawningWorld::row(a, 10, 0, 2), SpawningWorld::row(b, 10, 0, 2)}, {{a, 2}, {b, 2}}},
      {"a cheap and a dear kind", {SpawningWorld::row(a, 10), SpawningWorld::row(b, 50)}, {{a, 10}, {b, 2}}},
      {"free: the 102 draws", {SpawningWorld::row(a, 0)}, {{a, 102}}},
      {"one kind in two rows shares the area's most", {SpawningWorld::row(a, 50), SpawningWorld::row(a, 50)}, {{a, 2}}},
      {"no template, maximum 0, dearer than the budget: none",
       {SpawningWorld::row("", 10), SpawningWorld::row(b, 10, 0, 0), SpawningWorld::row(c, 101)},
       {}},
  };
  MonsterSpawner* s = w.area("area");
  engine::LogCapture quiet;  // the free rows' error line, once a decision
  for (const Case& k : cases) {
    s->_difficul_to_monsters = {{k.rows}};
    std::vector<std::pair<const engine::content::Template*, size_t>> counts;
    // Adds to the list it is given, so each case starts with a fresh one.
    s->addMostMonsters(0, counts);
    ASSERT_EQ(counts.size(), k.most.size()) << k.what;
    for (size_t i = 0; i < counts.size(); ++i) {
      EXPECT_EQ(counts[i].first, engine::content::Template::find(k.most[i].first)) << k.what;
      EXPECT_EQ(counts[i].second, k.most[i].second) << k.what;
    }
    // Keeps the highest count of each template over 300 random decisions. Equality with the bound
    // then proves two things: no decision went above it, and at least one reached it.
    std::vector<int> seen(k.most.size(), 0);
    for (int run = 0; run < 300; ++run) {
      const auto decided = s->decide_ifSpawnCreatures(0);
      for (size_t i = 0; i < k.most.size(); ++i) seen[i] = std::max(seen[i], countOf(decided, k.most[i].first));
    }
    for (size_t i = 0; i < k.most.size(); ++i)
      EXPECT_EQ(static_cast<size_t>(seen[i]), k.most[i].second) << k.what << ": " << i;
  }
  // Counts add up over areas (and difficulties pick their list as the decision does).
  s->_difficul_to_monsters = {{{SpawningWorld::row(a, 60)}}, {{SpawningWorld::row(a, 25)}}};
  // A cost of 60 allows one and a cost of 25 allows four. Difficulty 9 is held to the last list
  // and adds four more, so one shared entry ends at 9.
  std::vector<std::pair<const engine::content::Template*, size_t>> counts;
  s->addMostMonsters(0, counts);
  s->addMostMonsters(1, counts);
  s->addMostMonsters(9, counts);
  ASSERT_EQ(counts.size(), 1u);
  EXPECT_EQ(counts[0].second, 1u + 4u + 4u);
}

// The split between links -----------------------------------------------------------------------------

struct QuotaCase {
  size_t monsters;
  float share;
  size_t heldBack;
};
class HeldBackQuota : public MonsterSpawnerTest, public ::testing::WithParamInterface<QuotaCase> {};

// Exact halves go to the even neighbour: 5 at 0.5 is 2.5 and gives 2, 3 at 0.5 is 1.5 and also
// gives 2, and 1 at 0.5 gives 0. Always rounding halves up would hold back 3 and 1 in the first
// and last of these.
TEST_P(HeldBackQuota, RoundsHalfToEven) {
  auto a = w.monsterTemplate(SpawnType::InstantSpawnInZone | SpawnType::DigOut);
  MonsterSpawner* s = w.area("area");
  s->_maxPcnt_deferredMonsters = GetParam().share;
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone);
  SpawnerLink* dig = w.link(&s->gameObject(), SpawnType::DigOut);
  w.run(2);
  // The split takes a ready list, so the budget plays no part and the cost of 10 has no effect on
  // the result.
  const std::vector<CharSpawnInfo> monsters(GetParam().monsters, SpawningWorld::row(a, 10));
  std::vector<WhoWhere> instant, deferred;
  s->select_spawnerLinks(monsters, instant, deferred);
  EXPECT_EQ(deferred.size(), GetParam().heldBack);
  EXPECT_EQ(instant.size() + deferred.size(), GetParam().monsters);
  // A held-back monster must never be given the zone link, which is for instant entry.
  for (const WhoWhere& d : deferred) EXPECT_EQ(d._linkToUse.get(), dig);
}
INSTANTIATE_TEST_SUITE_P(Table, HeldBackQuota,
                         ::testing::Values(QuotaCase{5, 0.3f, 2}, QuotaCase{3, 0.3f, 1}, QuotaCase{5, 0.5f, 2},
                                           QuotaCase{3, 0.5f, 2}, QuotaCase{1, 0.5f, 0}, QuotaCase{4, 0.0f, 0}));

TEST_F(MonsterSpawnerTest, AMonsterNoHeldBackLinkFitsEntersAtOnceAndAreasWithoutInstantLinksPlaceNothing) {
  auto zoneOnly = w.monsterTemplate(SpawnType::InstantSpawnInZone);
  MonsterSpawner* s = w.area("area");
  SpawnerLink* zone = w.link(&s->gameObject(), SpawnType::InstantSpawnInZone);
  w.link(&s->gameObject(), SpawnType::Descend);
  // This second area has only links for held-back entry, so there is nowhere to place a monster at
  // once.
  MonsterSpawner* closed = w.area("no instant link");
  w.link(&closed->gameObject(), SpawnType::DigOut);
  w.link(&closed->gameObject(), SpawnType::Descend);
  w.run(2);
  const std::vector<CharSpawnInfo> monsters(4, SpawningWorld::row(zoneOnly, 10));
  std::vector<WhoWhere> instant, deferred;
  s->select_spawnerLinks(monsters, instant, deferred);
  EXPECT_TRUE(deferred.empty());
  ASSERT_EQ(instant.size(), 4u);
  for (const WhoWhere& i : instant) EXPECT_EQ(i._linkToUse.get(), zone);
  // Cleared so that the check below speaks for the second area alone; deferred was already found
  // empty.
  instant.clear();
  closed->select_spawnerLinks(monsters, instant, deferred);
  EXPECT_TRUE(instant.empty());
  EXPECT_TRUE(deferred.empty());
}

TEST_F(MonsterSpawnerTest, InstantLinksAreWeightedByTheirZoneAreas) {
  auto a = w.monsterTemplate(SpawnType::InstantSpawnInZone);
  MonsterSpawner* s = w.area("area");
  SpawnerLink* small = w.link(&s->gameObject(), SpawnType::InstantSpawnInZone, {0, 0, 0}, {1, 1, 1});
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone, {10, 0, 0}, {3, 1, 3});
  w.run(2);
  const std::vector<CharSpawnInfo> monsters(1000, SpawningWorld::row(a, 1));
  std::vector<WhoWhere> instant, deferred;
  // With a share of 0 nobody is held back, so all 1000 monsters take part in the draw between the
  // two zones.
  s->_maxPcnt_deferredMonsters = 0;
  s->select_spawnerLinks(monsters, instant, deferred);
  ASSERT_EQ(instant.size(), 1000u);
  int onSmall = 0;
  for (const WhoWhere& i : instant) onSmall += i._linkToUse.get() == small ? 1 : 0;
  // Areas 1 and 9: expected 100 of 1000 (spread about 9.5).
  EXPECT_GT(onSmall, 60);
  EXPECT_LT(onSmall, 140);
}

// Regression: a draw at the top of the range could stay a rounding error above 0 after the last
// link's area was taken off, and the decided monster was dropped. The last link takes it.
TEST(MonsterSpawnerLinkDraw, EveryDrawFallsOnALink) {
  const std::vector<float> areas{0.7f, 0.1f, 0.2f};
  float total = 0;
  for (float a : areas) total += a;
  // Repeats the subtraction in the same order as the areas were summed. If this came out as 0 or
  // less, the cases at the top of the range would no longer exercise the rounding error.
  float residual = total;
  for (float a : areas) residual -= a;
  ASSERT_GT(residual, 0.0f) << "the fixture leaves a rounding error above 0 at the top of the draw";
  struct Case {
    float r;
    size_t link;
  };
  // The areas are taken off r one after another, and the link that brings it to 0 or below wins.
  // For 0.75, the first leaves 0.05 and the second goes below 0, so link 1 is chosen; 0.7 itself
  // still belongs to link 0. The last case lies one float step above the total and must still land
  // on link 2.
  for (Case c : {Case{0.0f, 0}, Case{0.7f, 0}, Case{0.75f, 1}, Case{0.85f, 2}, Case{total, 2},
                 Case{std::nextafter(total, 2.0f), 2}}) {
    SCOPED_TRACE(c.r);
    EXPECT_EQ(MonsterSpawner::pickByZoneArea(areas, c.r), c.link);
  }
  // With a single link there is nothing to choose, so even a draw well past its area returns index
  // 0.
  EXPECT_EQ(MonsterSpawner::pickByZoneArea(std::vector<float>{2.0f}, 2.5f), 0u);
}

// Storing and dispensing ------------------------------------------------------------------------------

TEST_F(MonsterSpawnerTest, ASecondStoreInOneRunOnlyLogsAndARestartClearsTheDecision) {
  auto a = w.monsterTemplate();
  MonsterSpawner* s = w.area("area");
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone);
  w.run(2);
  MonsterDispenser* d = s->dispencer();
  const std::vector<CharSpawnInfo> three(3, SpawningWorld::row(a, 10));
  d->StoreMonsters_InstantOrDeferred(&three);
  ASSERT_TRUE(s->monstersDecided());
  ASSERT_EQ(d->instantSpawning().size(), 3u);
  // Started after the first store, so that it counts only the lines of the second one.
  engine::LogCapture log;
  const std::vector<CharSpawnInfo> one(1, SpawningWorld::row(a, 10));
  // The second list has one monster where the first had three, so a replaced list would show as 1
  // and an extended one as 4.
  d->StoreMonsters_InstantOrDeferred(&one);
  EXPECT_EQ(d->instantSpawning().size(), 3u);
  EXPECT_EQ(log.count("has dispenced creatures before, but is asked to do it again! Ignoring!"), 1);
  EXPECT_EQ(log.count(engine::LogLevel::Error), 0) << "information, not an error";
  Core::Restart_CurrentScenes();
  EXPECT_FALSE(s->monstersDecided());
  EXPECT_TRUE(d->instantSpawning().empty());
}

TEST_F(MonsterSpawnerTest, InstantMonstersAreDeployedOnePerFrameNotEngagedWithTheTemplatesName) {
  auto a = w.monsterTemplate(SpawnType::InstantSpawnInZone, "Test Monster");
  MonsterSpawner* s = w.area("area");
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone, {30, 0, 30}, {2, 1, 2});
  w.run(2);
  // The level is set on the row and has to arrive on each deployed monster, which is checked
  // below.
  CharSpawnInfo r = SpawningWorld::row(a, 10);
  r._lvl = 2;
  const std::vector<CharSpawnInfo> three(3, r);
  s->dispencer()->StoreMonsters_InstantOrDeferred(&three);
  // The argument says whether the monsters come engaged. The first is placed within this call and
  // the rest one per frame, so three monsters need two more frames.
  s->Dispense_InstantSpawnedChars(false);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 1) << "the first in the start call";
  w.run(1);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 2);
  w.run(1);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 3);
  w.run(3);
  // Instant entries leave the list once deployed, unlike held-back ones, which stay listed.
  EXPECT_TRUE(s->dispencer()->instantSpawning().empty());
  int seen = 0;
  for (SpawnTestMonster* m : w.world.findAll<SpawnTestMonster>()) {
    ++seen;
    EXPECT_EQ(m->gameObject().name(), "Test Monster");
    EXPECT_EQ(m->Level_1based(), 2);
    EXPECT_FALSE(m->isEngaged());
    // Exactly one completion each: a monster must neither miss the end of its spawn nor finish it
    // twice.
    EXPECT_EQ(m->spawnCompletions, 1);
    const glm::vec3 p = m->transform().position();
    // The zone is 2 wide around x 30 and z 30, so a monster may stand at most 1 from the centre on
    // either axis; the small extra allows for float rounding.
    EXPECT_LE(std::abs(p.x - 30), 1.0f + 1e-3f) << "inside its 2 m zone";
    EXPECT_LE(std::abs(p.z - 30), 1.0f + 1e-3f);
  }
  EXPECT_EQ(seen, 3);
}

TEST_F(MonsterSpawnerTest, HeldBackMonstersComeEngagedAFewTenthsOfASecondApartAndStayListed) {
  auto a = w.monsterTemplate(SpawnType::InstantSpawnInZone | SpawnType::DigOut);
  MonsterSpawner* s = w.area("area");
  // A share of 1 holds back all three, so every arrival counted below comes from the held-back
  // list.
  s->_maxPcnt_deferredMonsters = 1;
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone);
  w.link(&s->gameObject(), SpawnType::DigOut, {5, 0, 5});
  w.run(2);
  const std::vector<CharSpawnInfo> three(3, SpawningWorld::row(a, 10));
  s->dispencer()->StoreMonsters_InstantOrDeferred(&three);
  ASSERT_EQ(s->dispencer()->deferredSpawning().size(), 3u);
  s->Dispense_DeferredSpawnedChars(true);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 1);
  w.run(5);  // 0.083 s: below the shortest pause of 0.1 s
  EXPECT_EQ(w.zone->numRegistredMonsters(), 1);
  w.run(60);  // 1 s: beyond two of the longest pauses (0.6 s)
  EXPECT_EQ(w.zone->numRegistredMonsters(), 3);
  for (SpawnTestMonster* m : w.world.findAll<SpawnTestMonster>()) EXPECT_TRUE(m->isEngaged());
  EXPECT_EQ(s->dispencer()->deferredSpawning().size(), 3u);
}

TEST_F(MonsterSpawnerTest, ReleasingAnUndecidedAreaDeploysNothing) {
  MonsterSpawner* s = w.area("area");
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone);
  w.run(2);
  // Nothing was stored before this call, so the release must cope with an area that has no
  // decision and leave no monster behind even after half a second.
  s->Dispense_DeferredSpawnedChars(true);
  w.run(30);
  EXPECT_EQ(w.zone->numRegistredMonsters(), 0);
}

// Nothing is trimmed after the cut: "Orc (1)(Clone)" becomes "Orc " with its trailing space, and a
// name that begins with a parenthesis becomes empty.
TEST(MonsterDispenserNames, CloneSuffixIsCutAtTheFirstParenthesis) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : {Case{"Test Monster(Clone)", "Test Monster"}, Case{"Test Monster", "Test Monster"},
                       Case{"Orc (1)(Clone)", "Orc "}, Case{"(x)", ""}, Case{"", ""}})
    EXPECT_EQ(MonsterDispenser::Name_Remove_ClonePrefix(c.in), c.out) << c.in;
}

// Neighbours ----------------------------------------------------------------------------------------------

TEST_F(MonsterSpawnerTest, NeighbourSearchAtDepthsZeroAndOneOnAGraphWithACycle) {
  // a -> b, a -> d; b -> c; c -> a (the cycle); d -> b, e.
  MonsterSpawner* a = w.area("a");
  MonsterSpawner* b = w.area("b");
  MonsterSpawner* c = w.area("c");
  MonsterSpawner* d = w.area("d");
  MonsterSpawner* e = w.area("e");
  auto h = [](MonsterSpawner* s) { return engine::Handle<MonsterSpawner>(s); };
  // The order of the links matters, because the results are compared as ordered lists and follow
  // it.
  a->_spawnerNeighbors = {h(b), h(d)};
  b->_spawnerNeighbors = {h(c)};
  c->_spawnerNeighbors = {h(a)};
  d->_spawnerNeighbors = {h(b), h(e)};
  struct Case {
    MonsterSpawner* from;
    int depth;
    std::vector<MonsterSpawner*> expected;
  };
  // From a at depth 1, b and d are excluded as the first step. The walk then goes through b to c,
  // and through d to b, which is excluded, and e, giving c and e. The start itself is not
  // excluded, which is why b at depth 1 finds a.
  const std::vector<Case> cases = {
      {a, 0, {b, d}},
      {a, 1, {c, e}},  // b and d were excluded when reached
      {b, 0, {c}},
      {b, 1, {a}},  // the walk comes back round to the start
      {c, 1, {b, d}},
      {e, 0, {}},
  };
  for (const Case& k : cases) {
    std::vector<MonsterSpawner*> found;
    // The walk starts at depth 0 and is given no list of areas to leave out.
    k.from->getNeighbors_BeyondDepth(found, 0, k.depth, nullptr);
    EXPECT_EQ(found, k.expected) << k.from->gameObject().name() << " depth " << k.depth;
  }
}

// Regression: links both ways made the walk exponential in its depth (depth 30 took 31 s), and a
// depth of 2147483647 never ended.
TEST_F(MonsterSpawnerTest, AWalkOverLinksBothWaysEndsAtOnceWhateverTheDepthAndFindsWhatTheFullWalkFinds) {
  // A chain of ten areas, each linked to the one before and the one after.
  std::vector<MonsterSpawner*> chain;
  for (int i = 0; i < 10; ++i) chain.push_back(w.area("area " + std::to_string(i)));
  for (size_t i = 0; i < chain.size(); ++i) {
    // The link back comes before the link onward, and the order of the found areas depends on
    // this.
    if (i > 0) chain[i]->_spawnerNeighbors.emplace_back(chain[i - 1]);
    if (i + 1 < chain.size()) chain[i]->_spawnerNeighbors.emplace_back(chain[i + 1]);
  }
  // The walk as written, without skipping anything: exponential, so only for small depths.
  std::function<void(MonsterSpawner*, int, int, std::vector<MonsterSpawner*>&, std::vector<MonsterSpawner*>&)> plain =
      [&](MonsterSpawner* at, int depth, int until, std::vector<MonsterSpawner*>& found,
          std::vector<MonsterSpawner*>& except) {
        auto has = [](const std::vector<MonsterSpawner*>& l, MonsterSpawner* x) {
          return std::find(l.begin(), l.end(), x) != l.end();
        };
        // Above the wanted depth, all neighbours are excluded before any of them is walked, so one
        // branch cannot report an area that a sibling already reached.
        if (depth < until) {
          for (const auto& n : at->_spawnerNeighbors)
            if (!has(except, n.get())) except.push_back(n.get());
          // Excluded areas are walked as well. With two links on each inner area the calls about
          // double per step, roughly 4096 paths at depth 12.
          for (const auto& n : at->_spawnerNeighbors) plain(n.get(), depth + 1, until, found, except);
          return;
        }
        // Only at the wanted depth are areas collected, each once and in the order in which the
        // walk meets them.
        for (const auto& n : at->_spawnerNeighbors)
          if (!has(except, n.get()) && !has(found, n.get())) found.push_back(n.get());
      };
  // One start at the end of the chain and one in its middle, so the walk is tried with one link
  // and with two at its first step.
  for (MonsterSpawner* from : {chain[0], chain[4]})
    for (int depth = 0; depth <= 12; ++depth) {
      std::vector<MonsterSpawner*> expected, except, found;
      plain(from, 0, depth, expected, except);
      from->getNeighbors_BeyondDepth(found, 0, depth, nullptr);
      EXPECT_EQ(found, expected) << from->gameObject().name() << ", depth " << depth;
    }
  // Depths that took seconds, or for ever, end at once and walk at most the cap.
  std::vector<MonsterSpawner*> atCap;
  // The result at the cap serves as the reference: any greater depth must give the same list,
  // which shows that the depth is held to the cap.
  chain[0]->getNeighbors_BeyondDepth(atCap, 0, kMaxNeighborDepth, nullptr);
  for (int depth : {25, 30, std::numeric_limits<int>::max()}) {
    std::vector<MonsterSpawner*> found;
    chain[0]->getNeighbors_BeyondDepth(found, 0, depth, nullptr);
    EXPECT_FALSE(found.empty()) << "depth " << depth;
    if (depth > kMaxNeighborDepth) {
      EXPECT_EQ(found, atCap);
    }
  }
}

TEST_F(MonsterSpawnerTest, MinimumsSetBeyondTheirBoundAreHeldToItAndTheAreaDecidesAtMostItsCap) {
  auto a = w.monsterTemplate();
  MonsterSpawner* s = w.area("Crowded Area");
  // The minimum's cost (the whole budget) leaves no draws.
  s->_difficul_to_monsters = {{{SpawningWorld::row(a, 100, std::numeric_limits<int32_t>::max())}}};
  // The minimum is charged once, whatever its number, so the cost of 100 is affordable and uses up
  // the whole budget. The number itself is held to kMaxMinNum.
  EXPECT_EQ(s->decide_ifSpawnCreatures(0).size(), static_cast<size_t>(kMaxMinNum));
  // Rows of the largest minimum, more of them than one area may hold.
  std::vector<CharSpawnInfo> rows(kMaxDecidedMonsters / kMaxMinNum + 2, SpawningWorld::row(a, 0, kMaxMinNum));
  // Dividing the cap by the largest minimum and adding two rows makes the minimums together exceed
  // the cap, even when the division leaves a remainder.
  s->_difficul_to_monsters = {{rows}};
  engine::LogCapture log;
  // These rows cost nothing, so the budget is untouched after the minimums and up to 102 draws may
  // still follow on top of the cap.
  EXPECT_LE(s->decide_ifSpawnCreatures(0).size(), kMaxDecidedMonsters + 102);
  // Logged once per decision, even though more than one row may lie beyond the cap.
  EXPECT_EQ(log.count("MonsterSpawner 'Crowded Area': the minimums ask for more than 500 monsters"), 1);
}

TEST_F(MonsterSpawnerTest, AHeldBackShareBeyondOneHoldsBackEveryMonsterAtMost) {
  // 1e30 as a share made the quota a float-to-int conversion out of range.
  auto dig = w.monsterTemplate(SpawnType::DigOut);
  MonsterSpawner* s = w.area("area");
  w.link(&s->gameObject(), SpawnType::InstantSpawnInZone);
  w.link(&s->gameObject(), SpawnType::DigOut);
  w.run(2);
  const std::vector<CharSpawnInfo> monsters(5, SpawningWorld::row(dig, 10));
  // The share is held to the range 0 to 1 before it becomes a count: 1e30 and infinity act as 1
  // and hold back all five, and -1e30 acts as 0.
  for (float share : {1e30f, -1e30f, std::numeric_limits<float>::infinity()}) {
    s->_maxPcnt_deferredMonsters = share;
    std::vector<WhoWhere> instant, deferred;
    s->select_spawnerLinks(monsters, instant, deferred);
    EXPECT_EQ(deferred.size(), share > 0 ? 5u : 0u) << share;
    // No monster may be lost at any share. At -1e30 all five land in the instant list, although
    // their template's mask has only DigOut.
    EXPECT_EQ(instant.size() + deferred.size(), 5u) << share;
  }
}

}  // namespace
}  // namespace hw::test
