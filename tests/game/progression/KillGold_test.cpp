// The kill gold's screen side: the 150 pooled flying coins, the scene's gold counter, the hand-over
// from the reward table, and a kill end to end (coins from the monster's chest to the counter).
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "engine/animation/register_animation.h"
#include "engine/audio/register_audio.h"
#include "engine/content/object_tree.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/physics/register_physics_types.h"
#include "engine/render/register_render_types.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/text.h"
#include "engine/physics/collider.h"
#include "game/foundation/Core.h"
#include "game/progression/CoinsCollecting.h"
#include "game/progression/Gold_UI_Manager.h"
#include "game/progression/LootSpawn_Manager.h"
#include "game/presentation/anim/register_presentation_anim.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/SceneGold_UI_Manager.h"
#include "game/progression/register_progression.h"
#include "tests/game/monsters/MonsterWorld.h"

namespace hw::test {
namespace {

// The template is remembered under this name and the coin manager looks it up by the same name;
// the root object's "Screen Coin" is separate.
constexpr const char* kCoinTemplate = "Test Screen Coin";

/// The types of the coin templates and the managers.
void registerTypes() {
  // The template text names its components as strings, so their types have to be registered before
  // it is parsed. This runs again for each world a test builds, so repeated registration must stay
  // harmless.
  engine::ui::registerUiTypes();
  engine::registerRenderTypes();
  engine::physics::registerPhysicsTypes();
  engine::animation::registerAnimationTypes();
  engine::audio::registerAudioTypes();
  registerPresentationAnimTypes();
  registerProgressionTypes();
}

/// The coin template (a square 0.04 of the screen high) and the two managers over a region that
/// covers the screen, in a world of the monsters' test fixture (a knight, the registry, the table).
struct GoldWorld : MonsterWorld {
  // The world owns these objects; the pointers are borrowed and valid as long as the objects live.
  Gold_UI_Manager* coins = nullptr;
  SceneGold_UI_Manager* counter = nullptr;
  engine::ui::Text* text = nullptr;
  engine::ui::Image* icon = nullptr;

  /// `counterFirst`: the counter is made (and joins the restart group) before the coin manager,
  /// as in the gold HUD template.
  explicit GoldWorld(bool counterFirst = false) {
    registerTypes();
    // Both managers keep a class-wide instance, and a newcomer destroys itself when one exists.
    // Clearing them first lets this world's managers take the place.
    Gold_UI_Manager::ResetInstance_forTests();
    SceneGold_UI_Manager::ResetInstance_forTests();
    // A fixed seed gives each world the same random sequence, so a run can be repeated.
    engine::Random::shared().seed(7);
    engine::content::ContentReport report;
    // With sizeDelta 0 the anchors alone set the size: 0 to 0.04 is 4 % of the region on each
    // axis.
    auto t = engine::content::Template::fromText(kCoinTemplate, R"({"format": "hearthward.template", "version": 1,
      "root": {"name": "Screen Coin", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.04, 0.04], "sizeDelta": [0, 0]},
        {"type": "Image"}, {"type": "AnimateEvenWhenPaused"}]}})",
                                                 report);
    // A constructor cannot use ASSERT_TRUE, which returns from the function, so a bad template is
    // reported here and skipped below.
    EXPECT_TRUE(t) << (report.issues.empty() ? "" : report.issues.front().line());
    if (t) engine::content::Template::remember(std::move(t));
    engine::GameObject* hud = world.createObject("HUD");
    auto* region = world.createObject("Coins Region", hud)->addComponent<engine::ui::RectTransform>();
    region->setAnchors({0, 0}, {1, 1});
    // Created inactive so that the region and template name are set before the manager starts;
    // setActive(true) further down starts it with its fields filled.
    engine::GameObject* coinsGo = world.createObject("Screen Coins", nullptr, false);
    coins = coinsGo->addComponent<Gold_UI_Manager>();
    coins->_coinsSpawnRegion = region;
    coins->_coinTemplate.name = kCoinTemplate;
    engine::GameObject* counterGo = world.createObject("Gold Counter", hud, false);
    text = world.createObject("Count", counterGo)->addComponent<engine::ui::Text>();
    icon = world.createObject("Icon", counterGo)->addComponent<engine::ui::Image>();
    counter = counterGo->addComponent<SceneGold_UI_Manager>();
    counter->_goldText = text;
    counter->_goldCounter_icon = icon;
    // Activating here puts the counter ahead of the coin manager; the later setActive(true) then
    // finds it already active. Otherwise the coin manager comes first.
    if (counterFirst) counterGo->setActive(true);
    coinsGo->setActive(true);
    counterGo->setActive(true);
    camera->gameObject().tag = "MainCamera";
    run(1);  // the managers' frame and restart steps join their groups
  }
  ~GoldWorld() {
    // The pause state is class-wide and would carry over into the next test. This body runs before
    // the base class tears down the world, so the managers are still there when the instances are
    // reset.
    Core::PauseGame(false);
    Gold_UI_Manager::ResetInstance_forTests();
    SceneGold_UI_Manager::ResetInstance_forTests();
  }

  // The list keeps launch order, so the front is the oldest coin and the back the newest.
  std::vector<int32_t> goldInFlight() const {
    std::vector<int32_t> g;
    for (const auto& c : coins->coinsInFlight()) g.push_back(c._numGold);
    return g;
  }
  /// Launches straight to the coin manager, counting the 98 % calls.
  void launch(int32_t gold, int32_t numCoins, int* calls98 = nullptr, std::vector<std::string>* order = nullptr) {
    // These callbacks take the place of the counter's own, so coins launched here do not raise the
    // counter. The coins hold on to the callbacks until they land, so whatever calls98 and order
    // point to must live at least that long.
    coins->Show_lootedGoldCoins_UI(
        {0.3f, 0.6f}, {0.85f, 0.03f},
        [order](int32_t) {
          if (order) order->push_back("70");
          return true;
        },
        [calls98, order](int32_t) {
          if (calls98) ++*calls98;
          if (order) order->push_back("98");
          return true;
        },
        gold, numCoins);
  }
};

TEST(ScreenCoins, TheManagerMakesAllItsCoinsHiddenAtOnce) {
  GoldWorld w;
  EXPECT_EQ(w.coins->numFreeCoins(), 150u);
  EXPECT_TRUE(w.coins->coinsInFlight().empty());
  // An empty counter shows no text at all, not "0", and hides its icon.
  EXPECT_EQ(w.text->text(), "");
  EXPECT_FALSE(w.icon->gameObject().activeSelf());
}

// One launch: its gold, the coins asked for, and how many coins are already in flight when it
// starts.
struct SplitCase {
  int32_t gold, askedCoins, busyBefore;
  std::vector<int32_t> perCoin;  // gold of the coins of this launch, in launch order
};
class ScreenCoinSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ScreenCoinSplit, ALaunchSharesItsGoldOverMinOfGoldAskedAndFreeCoins) {
  GoldWorld w;
  const SplitCase& c = GetParam();
  // As many coins as gold pieces, so exactly busyBefore coins leave the pool with 1 gold each.
  if (c.busyBefore > 0) w.launch(c.busyBefore, c.busyBefore);
  w.launch(c.gold, c.askedCoins);
  std::vector<int32_t> mine = w.goldInFlight();
  // The earlier launch's coins stand first in the list; removing them leaves this launch's share.
  mine.erase(mine.begin(), mine.begin() + c.busyBefore);
  EXPECT_EQ(mine, c.perCoin);
  EXPECT_EQ(w.coins->numFreeCoins(), 150u - static_cast<size_t>(c.busyBefore) - c.perCoin.size());
}
// The remainder goes to the first coins, one piece each: 5 gold on 2 coins gives 3 and 2. With 142
// coins busy, 8 are free, so 20 gold is 2 each with 4 left over, and the first four carry 3. Zero
// or negative gold, or zero coins asked, launches nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenCoinSplit,
    ::testing::Values(SplitCase{1, 3, 0, {1}}, SplitCase{3, 8, 0, {1, 1, 1}}, SplitCase{5, 2, 0, {3, 2}},
                      SplitCase{20, 20, 142, {3, 3, 3, 3, 2, 2, 2, 2}}, SplitCase{0, 3, 0, {}},
                      SplitCase{-4, 3, 0, {}}, SplitCase{4, 0, 0, {}}));

TEST(ScreenCoins, SixtyOneGoldShowsSixtyCoinsTheFirstCarryingTwo) {
  GoldWorld w;
  // The visual count stops at 60 here, fewer than the 61 gold pieces, so 61 / 60 is 1 with 1 left
  // over for the first coin.
  w.loot->VisuallyRewardWith_UI_Gold(61, {0.5f, 0.5f}, visual_numCoins_forGold(61));
  std::vector<int32_t> g = w.goldInFlight();
  ASSERT_EQ(g.size(), 60u);
  EXPECT_EQ(g.front(), 2);
  EXPECT_EQ(std::count(g.begin(), g.end(), 1), 59);
  // 1.5 s is longer than the longest flight of 1.3 s, so all coins have landed.
  w.driver.runFor(1.5);
  EXPECT_EQ(w.counter->currCount(), 61);
  EXPECT_EQ(w.text->text(), "61");
}

TEST(ScreenCoins, CoinsFlyFromTheStartAndTheCounterRisesAsEachArrivesAlsoWhilePaused) {
  GoldWorld w;
  Core::PauseGame(true);
  w.loot->VisuallyRewardWith_UI_Gold(3, {0.3f, 0.6f}, visual_numCoins_forGold(3));
  ASSERT_EQ(w.coins->coinsInFlight().size(), 3u);
  for (const auto& c : w.coins->coinsInFlight()) {
    const engine::ui::RectTransform& rt = *c._rt;
    // The middle of the anchors is the coin's place as a fraction of the region. The start at 0.3,
    // 0.6 with size 0.04 means anchors of 0.28 to 0.32 across and 0.58 to 0.62 up.
    EXPECT_NEAR((rt.anchorMin().x + rt.anchorMax().x) / 2, 0.3f, 1e-5f);
    EXPECT_NEAR((rt.anchorMin().y + rt.anchorMax().y) / 2, 0.6f, 1e-5f);
    EXPECT_NEAR(rt.anchorMax().y - rt.anchorMin().y, 0.04f, 1e-5f) << "the template's size is kept";
    EXPECT_TRUE(rt.gameObject().activeSelf());
  }
  w.driver.runFor(0.5);  // every flight lasts 1 to 1.3 s
  EXPECT_EQ(w.counter->currCount(), 0);
  EXPECT_EQ(w.text->text(), "");
  // This makes 1.5 s in total, past the longest flight, all of it while the game is paused.
  w.driver.runFor(1.0);
  EXPECT_EQ(w.counter->currCount(), 3);
  EXPECT_EQ(w.text->text(), "3");
  EXPECT_TRUE(w.icon->gameObject().activeSelf());
  EXPECT_EQ(w.coins->numFreeCoins(), 150u);
}

TEST(ScreenCoins, ALongFrameRunsTheSeventyThenTheNinetyEightCallAndReturnsTheCoin) {
  GoldWorld w;
  std::vector<std::string> order;
  w.launch(1, 1, nullptr, &order);
  // The clock would otherwise be free to cut the 1.5 s frame down to its maximum step. With 2
  // allowed, one frame spans a whole flight and passes both the 70 % and the 98 % mark.
  w.world.clock().maximumDeltaTime = 2;
  engine::FixedStepDriver longFrame(w.world, 1.5);
  longFrame.runFrame();
  // Each call comes once and in order, even though both marks are passed in the same frame.
  EXPECT_EQ(order, (std::vector<std::string>{"70", "98"}));
  EXPECT_TRUE(w.coins->coinsInFlight().empty());
  EXPECT_EQ(w.coins->numFreeCoins(), 150u);
}

TEST(ScreenCoins, WithEveryCoinInFlightTheNewestCarriesTheAwardAndNoCoinIsMade) {
  GoldWorld w;
  // 150 gold on 150 coins empties the pool with 1 gold on each coin.
  w.counter->Show_lootedGoldCoins_UI({0.2f, 0.5f}, 150, 150);
  ASSERT_EQ(w.coins->numFreeCoins(), 0u);
  w.counter->Show_lootedGoldCoins_UI({0.6f, 0.5f}, 7, 7);
  EXPECT_EQ(w.coins->coinsInFlight().size(), 150u);
  // The newest coin had 1 and takes on the 7 of the second award, which would otherwise have no
  // coin to carry it.
  EXPECT_EQ(w.goldInFlight().back(), 8);
  w.driver.runFor(1.5);
  EXPECT_EQ(w.counter->currCount(), 157) << "the counter's total is the sum of all awards";
  EXPECT_EQ(w.coins->numFreeCoins(), 150u);
}

TEST(ScreenCoins, ARestartLandsEachCoinInFlightOnceAndLosesNone) {
  GoldWorld w;
  int calls98 = 0;
  w.launch(150, 150, &calls98);
  // After 0.5 s even the shortest flight, 1 s, is far from its 98 % mark, so each coin is still in
  // the air when the restart comes.
  w.driver.runFor(0.5);
  ASSERT_EQ(calls98, 0);
  Core::Restart_CurrentScenes();
  // The landing happens within the restart call itself; no frame has run since.
  EXPECT_EQ(calls98, 150);
  EXPECT_TRUE(w.coins->coinsInFlight().empty());
  EXPECT_EQ(w.coins->numFreeCoins(), 150u);
  // Long enough for the old flights to have ended, so a coin that kept flying would show up as an
  // extra call.
  w.driver.runFor(1.5);
  EXPECT_EQ(calls98, 150) << "no second call";
  // The pool works as before: a full launch again.
  w.launch(150, 150, &calls98);
  EXPECT_EQ(w.coins->numFreeCoins(), 0u);
}

TEST(SceneGoldCounter, ARestartEmptiesTheCounter) {
  GoldWorld w;
  // The arrival callback is called directly, so no coin is in flight and the restart has just the
  // counter to clear.
  w.counter->onCoin_98pcntDone(12);
  ASSERT_EQ(w.text->text(), "12");
  Core::Restart_CurrentScenes();
  EXPECT_EQ(w.counter->currCount(), 0);
  EXPECT_EQ(w.text->text(), "");
  EXPECT_FALSE(w.icon->gameObject().activeSelf());
}

// Regression: with the counter made before the coin manager (as in the gold HUD), the counter's
// reset ran first and the coins the restart landed then showed the last run's gold on it. The
// counter is reset after the coins in flight are landed, whichever joined the restart group first.
TEST(SceneGoldCounter, ARestartWithCoinsInFlightLeavesTheCounterEmptyInEitherOrder) {
  for (bool counterFirst : {true, false}) {
    SCOPED_TRACE(counterFirst ? "counter made first" : "coin manager made first");
    // A new world per pass, because the order in which the managers join the restart group is
    // fixed when they are activated.
    GoldWorld w(counterFirst);
    // Launched through the counter, so the coins the restart lands really add to it; launch()
    // would use other callbacks and miss the case.
    w.counter->Show_lootedGoldCoins_UI({0.3f, 0.6f}, 20, 20);
    w.driver.runFor(0.5);
    ASSERT_EQ(w.coins->coinsInFlight().size(), 20u);
    Core::Restart_CurrentScenes();
    EXPECT_TRUE(w.coins->coinsInFlight().empty());
    EXPECT_EQ(w.counter->currCount(), 0);
    EXPECT_EQ(w.text->text(), "");
    EXPECT_FALSE(w.icon->gameObject().activeSelf());
    w.driver.runFor(1.5);
    EXPECT_EQ(w.counter->currCount(), 0) << "no coin of the last run arrives later";
  }
}

// Regression: the counter added past 2^31-1 (undefined) while the scene gold it shows saturates.
TEST(SceneGoldCounter, StopsAtTheLargestAmountAsTheSceneGoldDoes) {
  GoldWorld w;
  const int32_t most = std::numeric_limits<int32_t>::max();
  // The second call goes 5 past the maximum, and the third adds the maximum to a counter already
  // full. Both have to leave it at the maximum.
  w.counter->onCoin_98pcntDone(most - 5);
  w.counter->onCoin_98pcntDone(10);
  w.counter->onCoin_98pcntDone(most);
  EXPECT_EQ(w.counter->currCount(), most);
  EXPECT_EQ(w.text->text(), std::to_string(most));
  EXPECT_EQ(PlayerGameplay_Info::saturatingAdd(most - 5, 10), most) << "the same rule as the scene gold";
}

TEST(SceneGoldCounter, ASecondCounterOrCoinManagerDestroysItself) {
  GoldWorld w;
  // Handles, not raw pointers, because these components destroy themselves and are looked at
  // afterwards.
  engine::Handle<SceneGold_UI_Manager> counter2(w.world.createObject("Counter 2")->addComponent<SceneGold_UI_Manager>());
  engine::Handle<Gold_UI_Manager> coins2(w.world.createObject("Coins 2")->addComponent<Gold_UI_Manager>());
  w.run(1);
  // The handle may already be empty, or still lead to a component marked as no longer alive; both
  // count as destroyed.
  EXPECT_TRUE(!counter2.get() || !counter2->alive());
  EXPECT_TRUE(!coins2.get() || !coins2->alive());
  EXPECT_EQ(SceneGold_UI_Manager::instance(), w.counter);
  EXPECT_EQ(Gold_UI_Manager::instance(), w.coins);
}

TEST(KillGold, AKilledMonstersGoldFliesFromItsChestToTheCounterWhileTheRecordHasItAtOnce) {
  GoldWorld w;
  w.camera->gameObject().transform().setPosition({0, 5, -12});
  w.knight->set_playerCamera(w.camera);
  auto victim = w.deployed({0, 0, 0}, true);
  // Seven more monsters stand at z 20 to 26, since the reward depends on how many others there
  // are.
  for (int i = 0; i < 7; ++i) w.deployed({0, 0, 20.0f + static_cast<float>(i)}, true);
  w.run(2);
  // Read before the kill, so the expected start does not depend on what happens to the body.
  const glm::vec3 victimAt = victim.monster->transform().position();
  w.kill(victim.monster);
  w.run(2);
  EXPECT_EQ(w.sceneGold(), 10) << "many: 7 others";
  EXPECT_EQ(w.coins->coinsInFlight().size(), 10u) << "huge: one coin per gold piece";
  const glm::vec3 vp = w.camera->worldToViewportPoint(victimAt);
  // Just x is compared: the coins start at the chest, while victimAt is the transform's position,
  // so the heights differ.
  for (const auto& c : w.coins->coinsInFlight()) EXPECT_NEAR(c.spawnStart.x, vp.x, 0.05f);
  // The scene gold is already 10, but the counter waits for the coins to arrive.
  EXPECT_EQ(w.counter->currCount(), 0);
  w.driver.runFor(1.5);
  EXPECT_EQ(w.counter->currCount(), 10);
}

// Dropped world coins ---------------------------------------------------------------------------------

// A kill the table has no entry for pays nothing and says so, with the name and level as given
// (a name of any length).
TEST(KillGold, AKillTheTableDoesNotListPaysNothingAndIsLogged) {
  engine::World world;
  auto* loot = world.createObject("loot")->addComponent<LootSpawn_Manager>();
  // The table lists just "Orc", and level 2 is its highest. The cases below miss it by name, by a
  // level above the end, by level 0, and by a long name with a negative level.
  loot->setRewards("Orc", lvl_to_slainReward(2));
  const std::string longName(300, 'W');
  struct Case {
    std::string name;
    int32_t level;
  };
  for (const Case& c : {Case{"Test Monster", 1}, Case{"Orc", 3}, Case{"Orc", 0}, Case{longName, -7}}) {
    SCOPED_TRACE(c.name.substr(0, 20) + " " + std::to_string(c.level));
    // A new capture for each case, so the expected count of exactly 1 is not mixed with earlier
    // cases.
    engine::LogCapture log;
    EXPECT_FALSE(loot->charName_toSlainReward(c.name, c.level));
    EXPECT_EQ(log.count("LootSpawn_Manager: no kill reward for \"" + c.name + "\" at level " +
                        std::to_string(c.level) + "; the kill pays 0"),
              1);
  }
  // The counterpart: a listed name and level finds its reward without logging.
  engine::LogCapture quiet;
  EXPECT_TRUE(loot->charName_toSlainReward("Orc", 2));
  EXPECT_EQ(quiet.count("no kill reward"), 0);
  // The instance is class-wide while this world is local, so it is reset before the world goes.
  LootSpawn_Manager::ResetInstance_forTests();
}

TEST(WorldCoins, TheManagerMakesSeventyHiddenCoinsUnderItself) {
  registerTypes();
  GameWorld w;
  LootSpawn_Manager::ResetInstance_forTests();
  // The pool is filled when the manager starts, so the template name has to be set while the
  // object is still inactive.
  engine::GameObject* go = w.world.createObject("Loot", nullptr, false);
  auto* loot = go->addComponent<LootSpawn_Manager>();
  loot->_coinTemplate.name = "Gold Coin";
  go->setActive(true);
  ASSERT_EQ(LootSpawn_Manager::coinsPool().size(), 70u);
  for (const auto& h : LootSpawn_Manager::coinsPool()) {
    ASSERT_TRUE(h.get());
    EXPECT_EQ(h->gameObject().name(), "gold coins");
    EXPECT_EQ(h->gameObject().parent(), go);
    EXPECT_FALSE(h->gameObject().activeSelf());
  }
  LootSpawn_Manager::ResetInstance_forTests();
}

/// The gold world with the real coin template on its table's manager (its pool starts empty: the
/// manager was made before the template was named).
struct CoinWorld : GoldWorld {
  // One collider for each kind of toucher: knight, villager, and a layer that must not collect.
  engine::physics::Collider* knightTouch = nullptr;
  engine::physics::Collider* villagerTouch = nullptr;
  engine::physics::Collider* rockTouch = nullptr;
  CoinWorld() {
    loot->_coinTemplate.name = "Gold Coin";
    knightTouch = toucher("Player");
    villagerTouch = toucher("Villager");
    rockTouch = toucher("Default");
  }
  // The collider just needs the right layer: tests pass it to onTriggerStay() by hand, so no real
  // overlap is required.
  engine::physics::Collider* toucher(const char* layer) {
    engine::GameObject* go = world.createObject(std::string(layer) + " toucher");
    go->setLayer(engine::Layers::project().nameToLayer(layer));
    return go->addComponent<engine::physics::SphereCollider>();
  }
  // Drops the gold around (2, 0, 3) within 1.5 and returns the first active coin found, or null if
  // there is none. With another coin still active the result could be that one, so tests drop once
  // per world.
  CoinsCollecting* drop(int32_t gold) {
    loot->DropGold_atCoord(Visual_numCoins::small, gold, {2, 0, 3}, 1.5f);
    for (CoinsCollecting* c : world.findAll<CoinsCollecting>())
      if (c->gameObject().activeSelf()) return c;
    return nullptr;
  }
};

TEST(WorldCoins, DroppingWithAnEmptyPoolMakesOneMoreCoin) {
  CoinWorld w;
  ASSERT_TRUE(LootSpawn_Manager::coinsPool().empty());
  CoinsCollecting* coin = w.drop(3);
  ASSERT_TRUE(coin);
  EXPECT_EQ(coin->numGold(), 3);
  EXPECT_TRUE(coin->isFlying());
  EXPECT_TRUE(LootSpawn_Manager::coinsPool().empty()) << "the new coin left the pool at once";
  const glm::vec3 at = coin->transform().position();
  // Distance is measured on the ground plane, x and z, because the flying coin's height changes;
  // the small extra allows for rounding.
  EXPECT_LE(glm::length(glm::vec2(at.x - 2, at.z - 3)), 1.5f + 1e-4f) << "it appears within the drop range";
}

TEST(WorldCoins, ACoinTouchedInFlightIsNotPickedUpAndPaysOnceAfterItLands) {
  CoinWorld w;
  CoinsCollecting* coin = w.drop(4);
  ASSERT_TRUE(coin);
  // Three frames are too short for the coin to land, so this touch must pay nothing and must not
  // mark it as collected.
  w.run(3);
  coin->onTriggerStay(*w.knightTouch);
  EXPECT_EQ(w.sceneGold(), 0) << "still flying";
  w.driver.runFor(0.4);
  ASSERT_FALSE(coin->isFlying());
  coin->onTriggerStay(*w.rockTouch);
  EXPECT_EQ(w.sceneGold(), 0) << "not the knight's or a villager's layer";
  // onTriggerStay() comes at each step of a contact, so repeated calls are normal. The first one
  // pays the 4 gold, and the villager's touch finds the coin already collected.
  coin->onTriggerStay(*w.knightTouch);
  coin->onTriggerStay(*w.knightTouch);
  coin->onTriggerStay(*w.villagerTouch);
  EXPECT_EQ(w.sceneGold(), 4) << "paid once over several steps of contact";
  EXPECT_TRUE(coin->isCollected());
  EXPECT_EQ(w.coins->coinsInFlight().size(), 1u) << "one screen coin carries it to the counter";
  // The collected coin stays visible for a while before it is hidden and returned. The pool was
  // empty before the drop, so its size of 1 is this coin.
  w.driver.runFor(0.5);
  EXPECT_FALSE(coin->gameObject().activeSelf());
  EXPECT_EQ(LootSpawn_Manager::coinsPool().size(), 1u) << "back in the pool";
  // The screen coin has had 2 s by now, more than its longest flight, so the 4 gold has reached
  // the counter.
  w.driver.runFor(1.5);
  EXPECT_EQ(w.counter->currCount(), 4);
}

TEST(WorldCoins, AVillagerPicksUpACoinAsTheKnightDoes) {
  CoinWorld w;
  CoinsCollecting* coin = w.drop(2);
  ASSERT_TRUE(coin);
  // Lets the coin land first, since a touch in flight is ignored.
  w.driver.runFor(0.5);
  coin->onTriggerStay(*w.villagerTouch);
  EXPECT_EQ(w.sceneGold(), 2);
}

}  // namespace
}  // namespace hw::test
