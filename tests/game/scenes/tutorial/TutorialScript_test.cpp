// The first-run tutorial played end to end in the real "Suspense Fields" (the game's services, the
// scene's content), by a scripted player that only touches the screen: it taps the prompts away,
// drags the villagers onto their spots, walks the knight through the start zone, walks up to the
// tutorial monsters and taps the action buttons, pulls the pause tab out and taps the monster's
// nameplate. The scene has no main scroller's pages yet, so their lessons end with a log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "apps/common/install_services.h"
#include "apps/common/register_game_types.h"
#include "engine/content/scene_manager.h"
#include "engine/core/camera.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/serialization/data_folder.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/graphic.h"
#include "game/combat/Abil_StatChangeEnhancements.h"
#include "game/combat/AbilityGist.h"
#include "game/combat/CharacterStats.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/PermissionsLock.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/PlayerKnightLocomotion.h"
#include "game/player/VillagerPlayer_MoveUIController.h"
#include "game/player/villagers/DefZone.h"
#include "game/player/villagers/Villager.h"
#include "game/player/villagers/Villager_UI_ScreenMark.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/Inventory.h"
#include "game/progression/LootInfo.h"
#include "game/presentation/anim/AnimateEvenWhenPaused.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/scenes/BasicTutorialManager.h"
#include "game/scenes/SceneBegin_Manager.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneCompletionManager.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "game/scenes/flow/SceneStarting_Zone.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/scenes/tutorial/BasicTutorialManger_sceneObjs.h"
#include "game/screens/cards/AbilCardToken_Manager.h"
#include "game/screens/crafting/CraftingPage_UI.h"
#include "game/screens/crafting/CraftingTable_UI.h"
#include "tests/support/file_conditions.h"

namespace hw {
namespace {

namespace fs = std::filesystem;

constexpr int kTapFinger = 1, kWalkFinger = 0, kDragFinger = 2, kSwipeFingers = 5;
const char* const kRealFiles[] = {"pgsinf.dat", "citms.dat", "pablsvb.dat", "pprkssvb.dat"};

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

glm::vec2 centreOf(engine::ui::RectTransform* rt) {
  return rt ? engine::ui::screenRectOf(*rt, nullptr).center() : glm::vec2(-1);
}

class TutorialRun : public ::testing::Test {
 protected:
  TutorialRun() {
    engine::log::setStderrEnabled(std::getenv("HW_TEST_LOG") != nullptr);
    registerGameTypes();
    seedGameRandomness(1, true);
    services_.attach(world_);
    createRunObjects(world_);
    scenes_ = std::make_unique<engine::content::SceneManager>(world_);
    driver_ = std::make_unique<engine::FixedStepDriver>(world_);
  }
  ~TutorialRun() override {
    scenes_.reset();
    driver_.reset();
    services_.detach();
    BasicTutorialManager::isWaitingToShowTutorial(false);
    BasicTutorialManager::isShowingTutorial(false);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  void load() {
    ASSERT_TRUE(scenes_->loadScene("Suspense Fields"));
    CharacterAbility::Init();
  }
  void frame() {
    driver_->runFrame();
    ++frames_;
    if (std::getenv("HW_TEST_LOG") && step() != lastStep_) {
      lastStep_ = step();
      if (PlayerCharacter* k = knight()) {
        const glm::vec3 p = k->transform().position();
        std::printf("frame %ld step %d knight %.1f, %.1f health %.1f page %d paused %d\n", frames_, lastStep_, p.x, p.z,
                    k->character_stats().currStat_toUsableValue(StatName::health),
                    Game_PageScroller::instance() ? Game_PageScroller::instance()->currPage_ix() : -1, Core::isPaused());
        for (MonsterCharacter* m : world_.findAll<MonsterCharacter>())
          std::printf("  monster %s at %.1f, %.1f%s\n", std::string(m->gameObject().name()).c_str(),
                      m->transform().position().x, m->transform().position().z,
                      m->gameObject().activeInHierarchy() ? "" : " (inactive)");
      }
    }
  }
  void run(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  BasicTutorialManager* tutorial() const { return BasicTutorialManager::instance(); }
  int step() const { return tutorial() ? tutorial()->currentStep() : -1; }
  PlayerCharacter* knight() const { return SceneKnight_Rig::instance() ? SceneKnight_Rig::instance()->knight() : nullptr; }
  engine::Camera* camera() const { return knight() ? knight()->playerCamera() : nullptr; }
  glm::vec2 screenOf(glm::vec3 world) const {
    const glm::vec3 s = camera()->worldToScreenPoint(world);
    return {s.x, s.y};
  }
  std::string aliveCount() const {
    int n = 0;
    std::string where;
    for (const auto& h : tutorial()->currMonster_instances())
      if (MonsterCharacter* m = h.get(); m && !m->is_will_die()) {
        ++n;
        const glm::vec3 p = m->transform().position();
        where += " (" + std::to_string(p.x) + ", " + std::to_string(p.z) + (m->gameObject().activeInHierarchy() ? "" : " inactive") + (m->isEngaged() ? " engaged" : "") + ")";
      }
    where += "; every monster:";
    for (MonsterCharacter* m : world_.findAll<MonsterCharacter>()) {
      const glm::vec3 p = m->transform().position();
      where +=
          " " + std::string(m->gameObject().name()) + " (" + std::to_string(p.x) + ", " + std::to_string(p.z) + ")";
    }
    const glm::vec3 k = knight()->transform().position();
    return std::to_string(n) + where + " knight at " + std::to_string(k.x) + ", " + std::to_string(k.z);
  }
  /// A touch that begins now and ends three frames later, in the middle of the screen.
  void tap(glm::vec2 at = {640, 520}) {
    world_.input().fingerDown(kTapFinger, at);
    run(3);
    world_.input().fingerUp(kTapFinger, at);
    run(1);
  }
  /// Pulls the pause tab out (pausing) or, when it is out, taps it (resuming).
  void togglePauseTab() {
    PauseGame_inspectMonsters* pause = SceneKnight_Rig::instance()->pausePullout();
    const glm::vec2 tabAt = centreOf(pause->_carrierTransf.get());
    if (pause->isExpanded()) {
      world_.input().fingerDown(kTapFinger, tabAt);
      run(2);
      world_.input().fingerUp(kTapFinger, tabAt);
      run(4);
      return;
    }
    world_.input().fingerDown(kTapFinger, tabAt);
    for (int i = 1; i <= 10; ++i) {
      world_.input().fingerMove(kTapFinger, tabAt + glm::vec2(16.8f * static_cast<float>(i), 0));
      frame();
    }
    world_.input().fingerUp(kTapFinger, tabAt + glm::vec2(168, 0));
    run(4);
  }
  /// Two fingers side by side swipe across the screen (to the right: +1, the page on the left shows).
  void twoFingerSwipe(int direction) {
    const float w = static_cast<float>(world_.screenWidth);
    const float from = direction > 0 ? w * 0.3f : w * 0.7f;
    const auto at = [&](int f, float dx) { return glm::vec2(from + 50.0f * static_cast<float>(f) + dx, 420.0f); };
    for (int f = 0; f < 2; ++f) world_.input().fingerDown(kSwipeFingers + f, at(f, 0));
    run(2);
    for (int t = 1; t <= 10; ++t) {
      for (int f = 0; f < 2; ++f)
        world_.input().fingerMove(kSwipeFingers + f, at(f, static_cast<float>(direction) * w * 0.04f * static_cast<float>(t)));
      frame();
    }
    for (int f = 0; f < 2; ++f) world_.input().fingerUp(kSwipeFingers + f, at(f, static_cast<float>(direction) * w * 0.4f));
    run(2);
  }
  Game_PageScroller* pages() const { return Game_PageScroller::instance(); }
  /// Frames until the step is reached (false after `most` frames).
  bool runUntilStep(int wanted, int most) {
    for (int i = 0; i < most; ++i) {
      if (step() >= wanted || (wanted == 0 && step() == 0)) return true;
      frame();
    }
    return false;
  }
  /// Taps every `gap` frames while the step stays `s`.
  bool tapThrough(int s, int most, int gap = 50) {
    for (int i = 0; i < most && step() == s; i += gap + 4) {
      run(gap);
      if (step() == s) tap();
    }
    return step() != s;
  }
  /// Drags a villager onto every spot: a finger lands on the nearest villager, slides to the spot
  /// and stays there until the spot is entered.
  void villagersOntoSpots() {
    BasicTutorialManger_sceneObjs* bso = BasicTutorialManger_sceneObjs::instance();
    ASSERT_NE(bso, nullptr);
    for (const auto& h : bso->_villager_destinations) {
      SingleVillager_TutorialLocation* spot = h.get();
      ASSERT_NE(spot, nullptr);
      DefZone* zone = DefZone::instance();
      ASSERT_NE(zone, nullptr);
      const std::vector<Villager*> villagers = zone->getCopy_ofRegisteredVillagers();
      ASSERT_FALSE(villagers.empty());
      const glm::vec3 target = spot->transform().position();
      Villager* nearest = *std::min_element(villagers.begin(), villagers.end(), [&](Villager* a, Villager* b) {
        return glm::distance(a->transform().position(), target) < glm::distance(b->transform().position(), target);
      });
      const glm::vec2 from = screenOf(nearest->transform().position() + glm::vec3(0, 1, 0));
      const glm::vec2 to = screenOf(target);
      world_.input().fingerDown(kDragFinger, from);
      for (int i = 1; i <= 20; ++i) {
        world_.input().fingerMove(kDragFinger, from + (to - from) * (static_cast<float>(i) / 20.0f));
        frame();
      }
      for (int i = 0; i < 1200 && !spot->_entered(); ++i) frame();
      world_.input().fingerUp(kDragFinger, to);
      run(2);
      ASSERT_TRUE(spot->_entered()) << "no villager reached the spot at " << target.x << ", " << target.z;
    }
  }
  /// Walks the knight to the nearest living monster of the latest group and taps the action buttons
  /// in turn until none is left alive; the knight's health is checked every frame.
  void fightTheGroup(int most) {
    // The group comes in over a few frames (the list is the previous group's until then).
    for (int i = 0; i < 600 && BasicTutorialManager::areDefeated(tutorial()->currMonster_instances()); ++i) frame();
    bool walking = false;
    glm::vec2 walkAt(0);
    const int finger = kWalkFinger;
    int next = 0;
    for (int i = 0; i < most; ++i) {
      const auto& monsters = tutorial()->currMonster_instances();
      if (BasicTutorialManager::areDefeated(monsters)) break;
      PlayerCharacter* k = knight();
      ASSERT_NE(k, nullptr);
      const CharacterStats& stats = k->character_stats();
      if (stats.currStat_toUsableValue(StatName::health) != stats.maxStat_toUsableValue(StatName::health)) {
        std::string coeffs;
        for (const auto& h : monsters)
          if (MonsterCharacter* m = h.get())
            coeffs += " " + std::to_string(m->Get_statChange_Enhancements_forStat(StatChange_EnhancementType::Dealt,
                                                                                   AbilityGist::Physical, StatName::health).size());
        FAIL() << "a tutorial monster hurt the knight at frame " << frames_ << " (" << stats.currStat_toUsableValue(StatName::health)
               << "); dealt records per monster:" << coeffs << "; " << aliveCount();
      }
      MonsterCharacter* foe = nullptr;
      float best = 1e9f;
      for (const auto& h : monsters)
        if (MonsterCharacter* m = h.get(); m && !m->is_will_die() && m->gameObject().activeInHierarchy()) {
          const float d = glm::distance(m->transform().position(), k->transform().position());
          if (d < best && d < 40.0f) best = d, foe = m;  // a monster being placed is parked far away first
        }
      if (foe && best > 1.8f) {
        // A point at most 4 m toward the monster, so it stays on the screen whatever the way.
        const glm::vec3 at = k->transform().position();
        const glm::vec3 target = at + (foe->transform().position() - at) * (std::min(best, 4.0f) / best);
        // Kept on the screen between the button columns (a far monster projects off the screen).
        walkAt = screenOf(target);
        walkAt = {std::clamp(walkAt.x, 260.0f, 1020.0f), std::clamp(walkAt.y, 40.0f, 680.0f)};
        if (!walking) world_.input().fingerDown(finger, walkAt);
        else world_.input().fingerMove(finger, walkAt);
        walking = true;
      } else if (walking) {
        // Close enough (or nobody to go to): the finger stays down on the knight, who stands. Lifting
        // it and putting it down again frame after frame would hand the touch over unevenly.
        walkAt = screenOf(k->transform().position());
        world_.input().fingerMove(finger, walkAt);
      }
      if (foe && best < 6.0f && i % 12 == 0) {
        const glm::vec2 b = SceneKnight_Rig::instance()->buttonCentre(next);
        next = (next + 1) % 4;
        world_.input().fingerDown(kTapFinger, b);
        frame();
        frame();
        world_.input().fingerUp(kTapFinger, b);
      }
      frame();
    }
    if (walking) world_.input().fingerUp(finger, walkAt);
    run(2);
  }

  /// One finger: down at `from`, `moves` frames of travel to `to`, lifted there.
  void gesture(glm::vec2 from, glm::vec2 to, int moves) {
    world_.input().fingerDown(kDragFinger, from);
    for (int i = 1; i <= moves; ++i) {
      world_.input().fingerMove(kDragFinger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
      frame();
    }
    world_.input().fingerUp(kDragFinger, to);
    frame();
  }
  /// Crafts a Rapid Punch token on the crafting page as a player does: for each reagent a tap on its
  /// token in the rows (and further taps until the selection is the amount), a drag of the selection
  /// onto the table, then a press on the craft button.
  void craftRapidPunchByFingers() {
    CraftingPage_UI* page = CraftingPage_UI::instance();
    ASSERT_TRUE(page && page->built()) << "no crafting page";
    struct Reagent {
      LIE item;
      int32_t amount;
    };
    const Reagent reagents[] = {{LIE::AmberGemstone, 1}, {LIE::RubyGemstone, 7}, {LIE::DiamondGemstone, 2}};
    for (size_t r = 0; r < std::size(reagents); ++r) {
      const uint32_t item = Crafting::LootInfo::_lootItemEnum_toID().at(reagents[r].item);
      CraftingTable_UI* table = page->craftTable();
      TokenId id = page->slottedTokenOf(item);
      glm::vec2 at(0);
      ASSERT_TRUE(id != kNoToken && page->tokenCentre(id, at)) << "no token of item " << item << " in the rows";
      for (int taps = 0; taps < 30; ++taps) {
        if (table->highlighted() != kNoToken && table->token(table->highlighted())->_toDrag_quantity == reagents[r].amount) break;
        gesture(at, at, 1);
        run(2);
        ASSERT_NE(table->highlighted(), kNoToken) << "a tap on item " << item << " selected nothing";
        id = table->highlighted();
        ASSERT_TRUE(page->tokenCentre(id, at));
      }
      ASSERT_EQ(table->token(table->highlighted())->_toDrag_quantity, reagents[r].amount) << "item " << item;
      const glm::vec2 onTable = page->tableCentre() + glm::vec2((static_cast<float>(r) - 1) * 120, -60);
      gesture(at, onTable, 14);
      run(6);
    }
    ASSERT_EQ(page->craftTable()->itemsOnTable().size(), std::size(reagents)) << "the reagents are not on the table";
    const glm::vec2 button = page->craftButtonCentre();
    gesture(button, button, 2);
  }

  void playMovementLessons();
  void playFightsToTheInspection(bool equipAndWait = false);
  void playAbilityPageLessons(bool equipAndWait);
  void playInspection();
  void playToTheEnd();
  void startAfterANormalRun(int gold);
  void expectTheEndGaveEverythingBack(int gold);

  /// The test's own data folder, chosen before the services open their preferences and log there.
  static fs::path ownDataFolder() {
    fs::path dir = test::freshTestFolder("hw_tutorial_run");
    engine::serialization::setDataFolderOverride(dir.string());
    return dir;
  }

  fs::path dir_ = ownDataFolder();
  std::map<std::string, std::string> before_;
  GameServices services_;
  engine::World world_;
  std::unique_ptr<engine::content::SceneManager> scenes_;
  std::unique_ptr<engine::FixedStepDriver> driver_;
  long frames_ = 0;
  int lastStep_ = -2;
};

// The phases of the script as the scripted player goes through them; each asserts what it teaches.
void TutorialRun::playMovementLessons() {
  PlayerKnightLocomotion* loco = knight()->playerLocomotion();
  VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance();
  ASSERT_TRUE(runUntilStep(3, 600)) << "the scene begin did not hand over to the tutorial";
  ASSERT_TRUE(tapThrough(3, 900)) << "the welcome panels did not go";
  ASSERT_EQ(step(), 4);
  EXPECT_FALSE(input->moveVillagers_byTouch_lock().isLocked()) << "the villager lesson frees the villagers";
  EXPECT_TRUE(input->movePlayer_byTouch_lock().isLocked());
  run(30);
  tap({640, 200});
  ASSERT_TRUE(runUntilStep(5, 60)) << "a touch ends the pointer";
  villagersOntoSpots();
  ASSERT_TRUE(runUntilStep(7, 60));
  EXPECT_FALSE(input->movePlayer_byTouch_lock().isLocked());
  EXPECT_FALSE(loco->stopMoving_lock().isLocked());
  // Out through the start zone: the wall colours, no run opens.
  const glm::vec2 ahead = screenOf({1.1f, 0, -133});
  world_.input().fingerDown(kWalkFinger, ahead);
  for (int i = 0; i < 900 && !loco->stopMoving_lock().isLocked(); ++i) frame();
  world_.input().fingerUp(kWalkFinger, ahead);
  ASSERT_TRUE(loco->stopMoving_lock().isLocked()) << "the knight never reached the start zone";
  std::string latest;
  bool open = true;
  SceneLoading::SwitchingScenes::getRecentScene(latest, open);
  EXPECT_FALSE(open) << "the start zone opened a run during the tutorial";
  ASSERT_TRUE(tapThrough(7, 600));
  ASSERT_FALSE(loco->stopMoving_lock().isLocked());
}

void TutorialRun::playAbilityPageLessons(bool equipAndWait) {
  ASSERT_TRUE(runUntilStep(11, 600));
  ASSERT_NE(pages(), nullptr);
  EXPECT_TRUE(pages()->_lock.isLocked()) << "no swiping before the swipe lesson";
  for (int i = 0; i < 120 && pages()->_lock.isLocked(); ++i) frame();
  EXPECT_TRUE(knight()->playerLocomotion()->stopMoving_lock().isLocked()) << "the knight stands during the page lessons";
  togglePauseTab();
  ASSERT_TRUE(Core::isPaused());
  twoFingerSwipe(-1);
  ASSERT_EQ(pages()->currPage(), pages()->abilitiesPage()) << "the swipe did not reach the abilities page";
  ASSERT_TRUE(runUntilStep(12, 60));
  // The equip prompt comes 0.7 s after the page is reached; a touch 0.7 s later dismisses it.
  run(100);
  EXPECT_TRUE(tutorial()->_pressAltAbil_panel_Anim->gameObject().activeSelf()) << "no equip prompt";
  tap();
  run(20);
  if (equipAndWait) {
    // The ability page's equip event (the cards' own tests play the equip by touches) starts the
    // information panel; after its dismissal the swipe-back reminder comes at 15, 20 and 25 s.
    ASSERT_NE(AbilCardToken_Manager::instance(), nullptr);
    AbilCardToken_Manager::instance()->onTokenEquipped(nullptr, nullptr);
    run(2);
    AnimateEvenWhenPaused* info = tutorial()->_plzRead_abilInfo_panel_Anim.get();
    AnimateEvenWhenPaused* reminder = tutorial()->_2fingersReminder_panel_Anim.get();
    ASSERT_TRUE(info && info->gameObject().activeSelf()) << "no information panel after the equip";
    run(40);
    tap();
    double dismissed = world_.clock().unscaledTime;
    for (double expected : {15.0, 20.0, 25.0}) {
      double shown = -1;
      for (int i = 0; i < 60 * 40 && shown < 0; ++i) {
        frame();
        if (reminder->gameObject().activeSelf()) shown = world_.clock().unscaledTime;
      }
      ASSERT_GE(shown, 0) << "no reminder " << expected << " s after the dismissal";
      EXPECT_NEAR(shown - dismissed, expected, 0.3) << "the reminder after " << expected << " s";
      run(40);
      tap();
      dismissed = world_.clock().unscaledTime;
      run(20);
    }
  }
  // Back to the gameplay page; resume.
  twoFingerSwipe(+1);
  ASSERT_EQ(pages()->currPage(), pages()->mainGameplayPage());
  ASSERT_TRUE(runUntilStep(14, 120));
  EXPECT_TRUE(pages()->_lock.isLocked()) << "the scroller is locked again on the gameplay page";
  EXPECT_FALSE(knight()->playerLocomotion()->stopMoving_lock().isLocked());
  EXPECT_FALSE(Villager_UI_ScreenMark::instance()->keepHidden_lock.isLockedBy(tutorial()))
      << "the villager mark is the tutorial's no more (it stays hidden while paused by its own rule)";
  togglePauseTab();
  ASSERT_FALSE(Core::isPaused());
}

void TutorialRun::playFightsToTheInspection(bool equipAndWait) {
  // The fights: 1, 7, 2 monsters, the ability page, then 3; the tutorial monsters hurt nobody.
  for (int s : {8, 9, 10, 14}) {
    if (s == 14) {
      ASSERT_NO_FATAL_FAILURE(playAbilityPageLessons(equipAndWait));
    }
    ASSERT_TRUE(runUntilStep(s, 600));
    fightTheGroup(7200);
    ASSERT_TRUE(runUntilStep(s + 1, 600)) << "the fight of step " << s << " did not end (frame " << frames_
                                          << ", step " << step() << ", " << aliveCount() << ")";
    if (s == 8) {
      Inventory* inv = Inventory::getInventory_ofLocalPlayer();
      EXPECT_GT(inv->_playerGameplay_info()._sceneGold(), 0) << "a kill pays gold in the tutorial too";
    }
  }
  ASSERT_TRUE(runUntilStep(15, 600));
}

void TutorialRun::playInspection() {
  // The panel pauses the game until a touch.
  for (int i = 0; i < 300 && !Core::isPaused(); ++i) frame();
  ASSERT_TRUE(Core::isPaused());
  run(30);
  tap();
  run(10);
  EXPECT_FALSE(Core::isPaused());
  ASSERT_EQ(tutorial()->currMonster_instances().size(), 1u);
  engine::Handle<MonsterCharacter> inspected = tutorial()->currMonster_instances().front();
  // The knight fights the monster for a while: its hits are absorbed until it is inspected.
  fightTheGroup(400);
  ASSERT_NE(inspected.get(), nullptr);
  const CharacterStats& stats = inspected->character_stats();
  EXPECT_FALSE(inspected->is_will_die()) << "the inspect monster died before it was inspected";
  EXPECT_FLOAT_EQ(stats.currStat_toUsableValue(StatName::health), stats.maxStat_toUsableValue(StatName::health));
  // A reminder may have paused the game: a touch resumes it.
  if (Core::isPaused()) {
    tap();
    run(4);
  }
  PauseGame_inspectMonsters* pause = SceneKnight_Rig::instance()->pausePullout();
  // Pull the pause tab out, then tap the nameplate.
  togglePauseTab();
  ASSERT_TRUE(Core::isPaused()) << "the pause tab did not pause";
  SpreadableInfo* entry = FloatingNameplates_Manager::instance()->entryOf(*inspected.get());
  ASSERT_NE(entry, nullptr);
  const glm::vec2 plateAt = centreOf(entry->_myNameplate->transf());
  world_.input().fingerDown(kTapFinger, plateAt);
  run(2);
  world_.input().fingerUp(kTapFinger, plateAt);
  run(4);
  ASSERT_NE(CoreUI::instance(), nullptr);
  ASSERT_TRUE(CoreUI::instance()->monster_infoPanel()->isShowing())
      << "the nameplate tap at " << plateAt.x << ", " << plateAt.y << " opened no info panel: " << aliveCount();
  // Close the panel (it would take the later swipes), resume and fight on: the monster can now be defeated.
  CoreUI::instance()->monster_infoPanel()->Close();
  pause->PauseManual(false);
  run(4);
  fightTheGroup(2400);
  if (MonsterCharacter* m = inspected.get(); m && !m->is_will_die()) {
    // A hurt spear orc flees; this player does not chase it round the fences. What matters is that
    // its hits are no longer absorbed: the final blow is dealt by the test.
    const CharacterStats& now = m->character_stats();
    ASSERT_LT(now.currStat_toUsableValue(StatName::health), now.maxStat_toUsableValue(StatName::health))
        << "the inspected monster still takes no damage";
    m->notify_will_die(false);
  }
  ASSERT_TRUE(runUntilStep(16, 600)) << "the inspect lesson did not end (" << aliveCount() << "; paused " << Core::isPaused()
                                      << ", panel open " << CoreUI::instance()->monster_infoPanel()->isShowing()
                                      << ", monster health "
                                      << (inspected ? inspected->character_stats().currStat_toUsableValue(StatName::health) : -1)
                                      << ")";
}

void TutorialRun::playToTheEnd() {
  // The crafting page: the gems are given, the player pauses and swipes there.
  ASSERT_TRUE(runUntilStep(16, 60));
  for (int i = 0; i < 200 && pages()->_lock.isLocked(); ++i) frame();
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(
                static_cast<int32_t>(Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RubyGemstone))), 10)
      << "the tutorial's craft items got the gems";
  togglePauseTab();
  ASSERT_TRUE(Core::isPaused());
  twoFingerSwipe(+1);
  ASSERT_EQ(pages()->currPage(), pages()->craftingPage());
  ASSERT_TRUE(runUntilStep(17, 60));
  ASSERT_TRUE(tapThrough(17, 600)) << "the crafting welcome did not go";
  // The craft stage: its first prompt goes on a touch, the second stays until a token is crafted.
  ASSERT_TRUE(runUntilStep(18, 60));
  AnimateEvenWhenPaused* splitting = tutorial()->_craftStackSplitting_panel_Anim.get();
  AnimateEvenWhenPaused* crafted = tutorial()->_craftedToken_panel_Anim.get();
  ASSERT_TRUE(splitting && crafted);
  for (int i = 0; i < 1200 && !splitting->gameObject().activeSelf(); i += 54) {
    run(50);
    if (!splitting->gameObject().activeSelf()) tap();
  }
  ASSERT_TRUE(splitting->gameObject().activeSelf()) << "the make-a-token prompt did not go";
  run(40);
  tap({640, 40});
  run(120);
  EXPECT_EQ(step(), 18) << "the craft stage went on without a craft";
  EXPECT_TRUE(splitting->gameObject().activeSelf()) << "the stack prompt went without a craft";
  EXPECT_TRUE(tutorial()->madeTokens().empty());
  ASSERT_NO_FATAL_FAILURE(craftRapidPunchByFingers());
  const double craftedAt = world_.clock().realtimeSinceStartup;
  for (int i = 0; i < 600 && tutorial()->madeTokens().empty(); ++i) frame();
  ASSERT_FALSE(tutorial()->madeTokens().empty()) << "the craft button made no token the tutorial heard of";
  const double heardAt = world_.clock().realtimeSinceStartup;
  EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(
                static_cast<int32_t>(Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken))), 1)
      << "the tutorial's craft items hold the made token";
  double shown = -1;
  for (int i = 0; i < 600 && shown < 0; ++i) {
    frame();
    if (crafted->gameObject().activeSelf()) shown = world_.clock().realtimeSinceStartup;
  }
  ASSERT_GE(shown, 0) << "no crafted-token panel after the craft";
  EXPECT_NEAR(shown - heardAt, 2.5, 0.1) << "the crafted-token panel after the craft (pressed at " << craftedAt << ")";
  EXPECT_EQ(pages()->currPage(), pages()->craftingPage());
  EXPECT_FALSE(pages()->_lock.isLocked()) << "the scroller is free for the shop swipe";
  // The shop: one more swipe to the right, then back to the gameplay page (two swipes).
  ASSERT_TRUE(runUntilStep(19, 60));
  twoFingerSwipe(+1);
  ASSERT_EQ(pages()->currPage(), pages()->shopPage());
  ASSERT_TRUE(runUntilStep(20, 60));
  twoFingerSwipe(-1);
  run(150);  // the pages glide into place before the next swipe
  EXPECT_EQ(pages()->currPage(), pages()->craftingPage()) << "page " << pages()->currPage_ix() << ", locked "
                                                          << pages()->_lock.isLocked() << ", paused " << Core::isPaused();
  twoFingerSwipe(-1);
  ASSERT_EQ(pages()->currPage(), pages()->mainGameplayPage()) << "page " << pages()->currPage_ix() << ", locked " << pages()->_lock.isLocked() << ", paused " << Core::isPaused() << ", allowed " << pages()->isAllowed_toDrag() << ", forced " << pages()->isForcedGoingToPage() << ", step " << step();
  // The final panel waits for a touch; the closing resumes the game.
  ASSERT_TRUE(tapThrough(20, 600));
  run(10);
}

/// Lets the scene play normally for a while (the real records are read and written), adds gold to
/// the real record, then replays the tutorial as the settings' button does in the tutorial scene.
void TutorialRun::startAfterANormalRun(int gold) {
  load();
  run(120);
  ASSERT_FALSE(BasicTutorialManager::isShowingTutorial());
  Inventory::getInventory_ofLocalPlayer()->_playerGameplay_info().plusGold_directlyToSavable(gold, true);
  // The save writer writes on its own thread: wait until every real file is there.
  auto allWritten = [this] { return !bytesOf(dir_ / "pgsinf.dat").empty() && !bytesOf(dir_ / "pablsvb.dat").empty(); };
  // A fixed number of frames (the run stays the same from one test run to the next), then the
  // writer's thread is given real time without frames.
  run(150);
  for (int i = 0; i < 2000 && !allWritten(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(allWritten()) << "the normal run wrote no gold or abilities record";
  for (const char* f : kRealFiles) before_[f] = bytesOf(dir_ / f);  // the craft items and perks: written on a change
  BasicTutorialManager::set_waitingToShow_tutorial(true);
  Core::Restart_CurrentScenes();
}

void TutorialRun::expectTheEndGaveEverythingBack(int gold) {
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  EXPECT_FALSE(BasicTutorialManager::isShowingTutorial());
  EXPECT_FALSE(BasicTutorialManager::isWaitingToShowTutorial());
  EXPECT_TRUE(BasicTutorialManager::isCompleted_atLeastOnce());
  EXPECT_EQ(step(), 0);
  EXPECT_FALSE(inv->isInBasicTutorialMode()) << "the real records are back";
  EXPECT_EQ(inv->_playerGameplay_info()._goldFromDisk(), gold);
  // Every lock the opening took is free again.
  VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance();
  PlayerKnightLocomotion* loco = knight()->playerLocomotion();
  PauseGame_inspectMonsters* pause = SceneKnight_Rig::instance()->pausePullout();
  EXPECT_FALSE(SceneStarting_Zone::OnlyColor_mode());
  EXPECT_FALSE(input->movePlayer_byTouch_lock().isLocked());
  EXPECT_FALSE(input->moveVillagers_byTouch_lock().isLocked());
  EXPECT_FALSE(loco->stopMoving_lock().isLocked());
  EXPECT_FALSE(loco->stopRotating_lock().isLocked());
  EXPECT_FALSE(SceneCompletionManager::instance()->ignoreOnEnter_lock().isLocked());
  EXPECT_FALSE(pause->_allowToggle_lock.isLocked());
  EXPECT_FALSE(pause->_allowShowSwipeHintText_lock.isLocked());
  EXPECT_FALSE(Villager_UI_ScreenMark::instance()->keepHidden_lock.isLockedBy(tutorial()));
  EXPECT_FALSE(Core::isPaused());
  run(60);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the writer's thread
  for (const char* f : kRealFiles) {
    // A record file the normal run had not written yet may be written once the real records are
    // read again; what it holds must still be the player's own (no gem given by the tutorial).
    if (before_[f].empty()) continue;
    EXPECT_EQ(bytesOf(dir_ / f), before_[f]) << f << " was changed by the tutorial";
  }
  for (LIE gem : {LIE::DiamondGemstone, LIE::AmberGemstone, LIE::RubyGemstone})
    EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(
                  static_cast<int32_t>(Crafting::LootInfo::_lootItemEnum_toID().at(gem))), 0)
        << "a gem the tutorial gave is in the real craft items";
  EXPECT_TRUE(fs::exists(dir_ / "bctpgsinf.dat"));
}

TEST_F(TutorialRun, AReplayWalksTheWholeScriptEndsInARestartAndGivesTheRealRecordsBackUntouched) {
  ASSERT_NO_FATAL_FAILURE(startAfterANormalRun(250));
  const int beginsBefore = SceneBegin_Manager::instance()->beginsLaunched();
  ASSERT_TRUE(runUntilStep(3, 600)) << "the scene begin did not hand over to the tutorial";
  EXPECT_TRUE(BasicTutorialManager::isShowingTutorial());
  EXPECT_FALSE(BasicTutorialManager::isWaitingToShowTutorial());
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  EXPECT_TRUE(inv->isInBasicTutorialMode());
  EXPECT_EQ(inv->_playerGameplay_info()._goldFromDisk(), 0) << "the tutorial plays on a fresh gold record";
  // The opening's locks.
  VillagerPlayer_MoveUIController* input = VillagerPlayer_MoveUIController::instance();
  EXPECT_TRUE(SceneCompletionManager::instance()->ignoreOnEnter_lock().isLocked());
  EXPECT_TRUE(SceneStarting_Zone::OnlyColor_mode());
  EXPECT_TRUE(input->movePlayer_byTouch_lock().isLocked());
  EXPECT_TRUE(input->moveVillagers_byTouch_lock().isLocked());
  EXPECT_TRUE(knight()->playerLocomotion()->stopMoving_lock().isLocked());
  EXPECT_TRUE(SceneKnight_Rig::instance()->pausePullout()->_allowToggle_lock.isLocked());
  EXPECT_TRUE(Villager_UI_ScreenMark::instance()->keepHidden_lock.isLocked());

  ASSERT_NO_FATAL_FAILURE(playMovementLessons());
  ASSERT_NO_FATAL_FAILURE(playFightsToTheInspection(true));
  ASSERT_NO_FATAL_FAILURE(playInspection());
  ASSERT_NO_FATAL_FAILURE(playToTheEnd());
  // The latest scene is the tutorial scene itself: it restarts in place and plays normally.
  run(120);
  EXPECT_GT(SceneBegin_Manager::instance()->beginsLaunched(), beginsBefore);
  expectTheEndGaveEverythingBack(250);
}

TEST_F(TutorialRun, AReplayMidScriptStartsAgainFromTheWelcomeAndTheRealGoldIsKept) {
  ASSERT_NO_FATAL_FAILURE(startAfterANormalRun(400));
  ASSERT_NO_FATAL_FAILURE(playMovementLessons());
  ASSERT_TRUE(runUntilStep(8, 600));
  run(60);  // the first monster is out
  ASSERT_FALSE(BasicTutorialManager::areDefeated(tutorial()->currMonster_instances()));
  // The settings' replay button in the tutorial scene: the tutorial waits again and the scene restarts.
  BasicTutorialManager::set_waitingToShow_tutorial(true);
  Core::Restart_CurrentScenes();
  for (int i = 0; i < 60 && step() > 3; ++i) frame();
  ASSERT_LE(step(), 3) << "the script did not start again from its first steps";
  EXPECT_TRUE(BasicTutorialManager::areDefeated(tutorial()->currMonster_instances()))
      << "the restart took the first fight's monster away (a monster that is gone counts as defeated)";
  ASSERT_TRUE(runUntilStep(3, 600));
  EXPECT_TRUE(Inventory::getInventory_ofLocalPlayer()->isInBasicTutorialMode());
  ASSERT_NO_FATAL_FAILURE(playMovementLessons());
  ASSERT_NO_FATAL_FAILURE(playFightsToTheInspection());
  ASSERT_NO_FATAL_FAILURE(playInspection());
  ASSERT_NO_FATAL_FAILURE(playToTheEnd());
  run(120);
  expectTheEndGaveEverythingBack(400);
}

}  // namespace
}  // namespace hw
