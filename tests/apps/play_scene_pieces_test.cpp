// Every play scene, set up as the game and the headless runner set it up, carries each piece a
// play scene is made of; the check names what a scene lacks, and its start logs one line saying so.
// Also what the pieces do in play: the pause tab lets a paused player press nameplates, a dead
// monster dissolves, the knight's ring outlives its death, and a won run's gold and equipped
// abilities reach the next process through the data folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "apps/common/install_services.h"
#include "apps/common/play_scene_pieces.h"
#include "apps/common/register_game_types.h"
#include "apps/headless/scene_bot.h"
#include "engine/content/object_tree.h"
#include "engine/content/scene_manager.h"
#include "engine/core/content_paths.h"
#include "engine/core/frame_driver.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/controls.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/combat/hud/CharacterNameplate.h"
#include "game/combat/hud/CharacterSelectionMarker.h"
#include "game/combat/hud/FloatingNameplates_Manager.h"
#include "game/foundation/Core.h"
#include "game/monsters/MonsterCharacter.h"
#include "game/player/PlayerCharacter.h"
#include "game/player/abilities/GoodManners.h"
#include "game/player/villagers/Villager.h"
#include "game/presentation/Dissolver.h"
#include "game/presentation/ui/CoreUI.h"
#include "game/progression/Inventory.h"
#include "game/progression/NewGameVersion_welcomePanel.h"
#include "game/progression/PlayerAbils_Info.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/progression/PlayerInventory_InitAndUpdate.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/LoadScreen_InterScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"
#include "game/scenes/flow/PauseGame_inspectMonsters.h"
#include "game/scenes/flow/SceneKnight_Rig.h"
#include "tests/support/file_conditions.h"

namespace hw::test {
namespace {

namespace fs = std::filesystem;

/// The content scenes by name.
std::vector<std::string> contentScenes() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(engine::contentRoot() / "scenes"))
    if (e.path().extension() == ".json") out.push_back(e.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

/// A scene as the headless runner sets it up: the services, the run objects, the scene, the
/// ability framework's launch hook and the fixed-step driver, on a data folder of its own.
struct RunnerScene {
  fs::path dir;
  std::unique_ptr<GameServices> services;
  engine::World world;
  std::unique_ptr<engine::content::SceneManager> scenes;
  std::unique_ptr<engine::FixedStepDriver> driver;
  bool loaded = false;
  std::unique_ptr<Inventory> inventory;  // the records of this run's data folder, not an earlier test's

  explicit RunnerScene(const std::string& scene, fs::path folder = freshTestFolder("hw_play_scene")) : dir(folder) {
    seedGameRandomness(1, true);
    engine::serialization::setDataFolderOverride(dir.string());
    registerGameTypes();
    inventory = std::make_unique<Inventory>();
    Inventory::useInventory(inventory.get());
    GoodManners::ResetClassWide();
    services = std::make_unique<GameServices>();
    services->attach(world);
    createRunObjects(world);
    scenes = std::make_unique<engine::content::SceneManager>(world);
    loaded = scenes->loadScene(scene) != nullptr;
    CharacterAbility::Init();
    driver = std::make_unique<engine::FixedStepDriver>(world);
  }
  ~RunnerScene() {
    driver.reset();
    scenes.reset();
    services->detach();
    Inventory::useInventory(nullptr);
  }
};

TEST(PlayScenePieces, EveryPlaySceneCarriesEveryPieceAsTheRunnerSetsItUp) {
  int playScenes = 0;
  for (const std::string& name : contentScenes()) {
    RunnerScene run(name);
    ASSERT_TRUE(run.loaded) << name;
    run.driver->runFrames(3);  // the rig builds the knight and the HUD on the first frame
    if (!isPlayScene(run.world)) continue;
    ++playScenes;
    std::string missing;
    for (const std::string& piece : missingPlayScenePieces(run.world)) missing += "\n  " + piece;
    EXPECT_TRUE(missing.empty()) << "\"" << name << "\" lacks:" << missing;
  }
  EXPECT_GE(playScenes, 1) << "no content scene is a play scene";
}

TEST(PlayScenePieces, ASceneStartLogsOneLineAndTheCheckNamesEachPieceTakenAway) {
  engine::LogCapture log;
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  run.driver->runFrames(3);
  EXPECT_EQ(log.count("carries every piece of a play scene"), 1);
  EXPECT_EQ(log.count("piece(s) of a play scene"), 0);

  // Each piece taken away is named by the check (and only it).
  struct Case {
    const char* piece;
    engine::Object* (*find)(engine::World&);
  };
  const Case cases[] = {
      {"player records (PlayerInventory_InitAndUpdate)",
       [](engine::World& w) -> engine::Object* { return w.findFirst<PlayerInventory_InitAndUpdate>(true); }},
      {"pause pull-out (PauseGame_inspectMonsters)",
       [](engine::World& w) -> engine::Object* { return w.findFirst<PauseGame_inspectMonsters>(true); }},
      {"news panel (NewGameVersion_welcomePanel)",
       [](engine::World& w) -> engine::Object* { return w.findFirst<NewGameVersion_welcomePanel>(true); }},
      {"knight's selection ring",
       [](engine::World& w) -> engine::Object* { return w.findFirst<CharacterSelectionMarker>(true); }},
      {"HUD access (CoreUI)", [](engine::World& w) -> engine::Object* { return w.findFirst<CoreUI>(true); }},
  };
  for (const Case& c : cases) {
    engine::Object* piece = c.find(run.world);
    ASSERT_TRUE(piece) << c.piece;
    // The knight's ring is the one on the knight.
    if (std::string(c.piece) == "knight's selection ring")
      piece = SceneKnight_Rig::instance()->knight()->selectionMarker();
    run.world.destroyImmediate(piece);
    const std::vector<std::string> missing = missingPlayScenePieces(run.world);
    EXPECT_NE(std::find(missing.begin(), missing.end(), c.piece), missing.end()) << c.piece;
  }
  // A scene without a rig is no play scene: nothing is asked of it. (A folder of its own: the first
  // run's save writer may still be writing into the first one, which a fresh folder of the same
  // name would be emptied under.)
  RunnerScene demo("Demo Field", freshTestFolder("hw_play_scene_demo"));
  demo.driver->runFrames(3);
  EXPECT_FALSE(isPlayScene(demo.world));
  EXPECT_TRUE(missingPlayScenePieces(demo.world).empty());
}

/// A nameplate bound to an engaged monster, or null.
CharacterNameplate* someBoundNameplate(engine::World& w) {
  FloatingNameplates_Manager* plates = FloatingNameplates_Manager::instance();
  if (!plates) return nullptr;
  for (MonsterCharacter* m : w.findAll<MonsterCharacter>())
    if (auto* entry = m->is_will_die() ? nullptr : plates->entryOf(*m))
      if (CharacterNameplate* plate = entry->_myNameplate.get()) return plate;
  return nullptr;
}

bool pressable(CharacterNameplate* plate) {
  engine::ui::Button* b = plate ? plate->_button.get() : nullptr;
  return b && b->interactable;
}

TEST(PlayScenePieces, InPlayMonstersGetNameplatesThePauseTabMakesThemPressableAndTheDeadDissolve) {
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  SceneBot bot(run.world, "suspense_fields_road");
  // The bot plays until a monster is engaged: it has a nameplate, which presses do not reach.
  CharacterNameplate* plate = nullptr;
  for (int i = 0; i < 60 * 60 && !plate && bot.outcome() == SceneBot::Outcome::Playing; ++i) {
    run.driver->runFrame();
    plate = someBoundNameplate(run.world);
  }
  ASSERT_TRUE(plate) << "no monster got a nameplate; " << bot.summary();
  EXPECT_FALSE(pressable(plate));

  PauseGame_inspectMonsters* pause = SceneKnight_Rig::instance()->pausePullout();
  ASSERT_TRUE(pause);
  pause->PauseManual(true);
  EXPECT_TRUE(Core::isPaused());
  EXPECT_TRUE(pressable(plate));
  pause->PauseManual(false);
  EXPECT_FALSE(Core::isPaused());
  EXPECT_FALSE(pressable(plate));
  // Paused again, a finger on the nameplate (the HUD's movement surface lies under it) opens the
  // monster information panel on that monster.
  pause->PauseManual(true);
  run.driver->runFrames(2);
  EXPECT_TRUE(pressable(plate));
  I_MonsterInfoPanel* panel = CoreUI::instance()->monster_infoPanel();
  ASSERT_TRUE(panel);
  EXPECT_FALSE(panel->isShowing());
  const glm::vec2 at = engine::ui::screenRectOf(*plate->transf(), nullptr).center();
  run.world.input().fingerDown(3, at);
  run.driver->runFrames(2);
  run.world.input().fingerUp(3, at);
  run.driver->runFrames(2);
  EXPECT_TRUE(panel->isShowing());
  ASSERT_TRUE(panel->currShown_Character());
  EXPECT_EQ(panel->currShown_Character()->combatant_kind(), CombatantKind::Monster);
  panel->Close();
  // Resumed by something else: the tab's watcher turns the presses off within a frame.
  Core::PauseGame(false);
  run.driver->runFrame();
  EXPECT_FALSE(pressable(plate));

  // Play on: every monster that dies is seen dissolving (an amount strictly between shown and gone)
  // before it is removed.
  std::map<uint64_t, float> dying;  // monster id -> the highest dissolve amount seen
  for (int i = 0; i < 8 * 60 * 60 && bot.outcome() == SceneBot::Outcome::Playing; ++i) {
    run.driver->runFrame();
    for (MonsterCharacter* m : run.world.findAll<MonsterCharacter>(true))
      if (m->is_will_die()) {
        Dissolver* d = m->dissolveScript();
        ASSERT_TRUE(d) << m->gameObject().name() << " has no Dissolver";
        float& seen = dying[m->id().value()];
        if (d->cachedDissolvedAmount() < 1.0f) seen = std::max(seen, d->cachedDissolvedAmount());
      }
  }
  bot.giveUp();
  ASSERT_GE(dying.size(), 3u) << bot.summary();
  int dissolved = 0;
  for (const auto& [id, amount] : dying) dissolved += amount > 0.5f ? 1 : 0;
  EXPECT_GE(dissolved, static_cast<int>(dying.size()) - 1) << "dying monsters seen: " << dying.size();
}

TEST(PlayScenePieces, TheRingsOfADyingVillagerOrMonsterGoTheKnightsStays) {
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  run.driver->runFrames(5);
  PlayerCharacter* knight = SceneKnight_Rig::instance()->knight();
  ASSERT_TRUE(knight);
  struct Case {
    const char* templ;
    bool ringStays;
  };
  for (const Case& c : {Case{"Beetle", false}, Case{"Enchanter", false}, Case{"Villager", false}}) {
    const engine::content::Template* t = engine::content::Template::find(c.templ);
    ASSERT_TRUE(t) << c.templ;
    engine::GameObject* go = t->instantiate(run.world, {0, 0, -140}, glm::quat(1, 0, 0, 0));
    auto* ch = go ? go->getComponent<Character>() : nullptr;
    ASSERT_TRUE(ch && ch->selectionMarker()) << c.templ << " has no ring";
    engine::Handle<engine::Component> ring(ch->selectionMarker());
    run.driver->runFrames(2);
    ch->notify_will_die(false);
    run.driver->runFrames(20);
    EXPECT_EQ(ring.get() != nullptr, c.ringStays) << c.templ;
  }
  engine::Handle<engine::Component> ring(knight->selectionMarker());
  ASSERT_TRUE(ring.get());
  knight->notify_will_die(false);
  run.driver->runFrames(20);
  EXPECT_TRUE(ring.get()) << "the knight's ring went with its death";
}

#ifdef HW_HEADLESS_EXE
/// The last line of `text` matching `pattern`'s first group, as a number; -1 when none.
long long lastNumber(const std::string& text, const std::string& pattern) {
  long long out = -1;
  std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    out = std::stoll((*it)[1].str());
  return out;
}

std::string runHeadless(const fs::path& dir, const std::string& args) {
  const fs::path out = dir.parent_path() / (dir.filename().string() + ".out");
  const std::string cmd = std::string("\"") + HW_HEADLESS_EXE + "\" --quiet --data-dir \"" + dir.string() + "\" " +
                          args + " > \"" + out.string() + "\" 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(out);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(PlayScenePieces, AWonRunsGoldAndEquippedAbilitiesReachAFreshProcessThroughTheDataFolder) {
  const fs::path dir = freshTestFolder("hw_won_run");
  const std::string won = runHeadless(dir, "--scene \"Suspense Fields\" --bot --difficulty 0 --seed 1");
  ASSERT_NE(won.find("bot: won"), std::string::npos) << won;
  const long long gold = lastNumber(won, R"(gold (\d+),)");
  ASSERT_GT(gold, 0) << won;
  EXPECT_NE(won.find("gold record 0 -> " + std::to_string(gold)), std::string::npos) << won;
  ASSERT_GT(fs::file_size(dir / "pgsinf.dat"), 0u);
  ASSERT_GT(fs::file_size(dir / "pablsvb.dat"), 0u);

  // A fresh process on the same folder: the gold record holds the won gold, and once the scene has
  // begun the equipped abilities have been told (Good Manners, equipped by default, speeds the villagers).
  RunnerScene next("Suspense Fields", dir);
  ASSERT_TRUE(next.loaded);
  next.driver->runFrames(10);
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  ASSERT_TRUE(inv);
  EXPECT_EQ(inv->_playerGameplay_info()._goldFromDisk(), gold);
  ASSERT_TRUE(inv->_playerAbilities_info().isEquipped("Good Manners"));
  EXPECT_TRUE(GoodManners::isEquipped());
  next.driver->runFrames(600);
  std::vector<Villager*> villagers = next.world.findAll<Villager>();
  ASSERT_FALSE(villagers.empty());
  for (Villager* v : villagers) EXPECT_TRUE(GoodManners::holdsBonus(v)) << v->gameObject().name();
}
#endif

}  // namespace
}  // namespace hw::test

namespace hw::test {
namespace {

// A real switch between play scenes, as a chosen card makes it: the departing scene's load screen
// takes the player to the next scene, whose own Core, touch tracker and pieces take over, and back
// again; neither switch logs an error.
TEST(PlayScenePieces, ASwitchBetweenPlayScenesHandsOverToTheNextScenesOwnPiecesWithoutAnError) {
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  run.driver->runFrames(3);
  for (const char* next : {"Mushroom Grove", "Suspense Fields"}) {
    SCOPED_TRACE(next);
    engine::LogCapture log;
    const engine::Handle<Core> oldCore(Core::instance());
    const engine::Handle<SceneKnight_Rig> oldRig(SceneKnight_Rig::instance());
    LoadScreen_InterScenes* screen = LoadScreen_InterScenes::get_screen_ofCurrentScene();
    ASSERT_TRUE(screen);
    const engine::Handle<engine::GameObject> screenRoot(&screen->gameObject());
    ASSERT_TRUE(screen->Launch(next));
    for (int i = 0; i < 30 * 60 && screenRoot.get(); ++i) run.driver->runFrame();
    run.driver->runFrames(3);
    EXPECT_FALSE(screenRoot.get()) << "the departing screen is gone";
    EXPECT_FALSE(oldCore.get());
    EXPECT_FALSE(oldRig.get());
    ASSERT_TRUE(Core::instance());
    ASSERT_TRUE(SceneKnight_Rig::instance());
    EXPECT_EQ(CurrentScene_Info::thisSceneName(), next);
    EXPECT_EQ(log.count(std::string("\"") + next + "\" carries every piece of a play scene"), 1);
    EXPECT_TRUE(missingPlayScenePieces(run.world).empty());
    std::string errors;
    for (const auto& line : log.lines())
      if (line.level == engine::LogLevel::Error) errors += "\n  " + line.text;
    EXPECT_TRUE(errors.empty()) << errors;
  }
}

}  // namespace
}  // namespace hw::test

#include "engine/audio/audio_source.h"
#include "game/foundation/GameInterfaces.h"
#include "game/player/PlayerAbilActionButton.h"
#include "game/presentation/ui/Game_PageScroller.h"
#include "game/progression/SceneGold_UI_Manager.h"

namespace hw::test {
namespace {

bool isUnder(const engine::GameObject* go, const engine::ui::RectTransform* page) {
  for (; go && page; go = go->parent())
    if (go == &page->gameObject()) return true;
  return false;
}

// The play scene's main screen: four full-screen pages in order (shop, crafting, gameplay,
// abilities), the game on the gameplay page with the HUD and the gold on it, the field's camera on.
TEST(MainPages, APlaySceneStartsOnTheGameplayPageOfFourWithTheHudOnIt) {
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  run.driver->runFrames(3);
  Game_PageScroller* pages = Game_PageScroller::instance();
  ASSERT_TRUE(pages);
  ASSERT_EQ(SceneKnight_Rig::instance()->mainPages(), pages);
  const engine::ui::RectTransform* order[] = {pages->shopPage(), pages->craftingPage(), pages->mainGameplayPage(),
                                              pages->abilitiesPage()};
  const float w = static_cast<float>(run.world.screenWidth), h = static_cast<float>(run.world.screenHeight);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(order[i]) << i;
    EXPECT_EQ(order[i]->gameObject().siblingIndex(), i);
    const engine::ui::Rect r = engine::ui::screenRectOf(*order[i], nullptr);
    EXPECT_NEAR(r.width, w, 0.5f) << i;
    EXPECT_NEAR(r.height, h, 0.5f) << i;
    EXPECT_NEAR(r.x, (i - 2) * w, 0.5f) << "page " << i << " sits beside the gameplay page on the screen";
  }
  EXPECT_EQ(pages->currPage(), pages->mainGameplayPage());
  SceneKnight_Rig* rig = SceneKnight_Rig::instance();
  EXPECT_TRUE(isUnder(&rig->pausePullout()->gameObject(), pages->mainGameplayPage()));
  EXPECT_TRUE(isUnder(&rig->button(0)->gameObject(), pages->mainGameplayPage()));
  ASSERT_TRUE(SceneGold_UI_Manager::instance());
  EXPECT_TRUE(isUnder(&SceneGold_UI_Manager::instance()->gameObject(), pages->mainGameplayPage()));
  ASSERT_TRUE(LocalPlayer_Access::camera());
  EXPECT_TRUE(LocalPlayer_Access::camera()->enabled());
  // Each other page carries its content over an opaque backdrop that takes the pointers.
  for (const engine::ui::RectTransform* page : {pages->shopPage(), pages->craftingPage(), pages->abilitiesPage()}) {
    const engine::GameObject* backdrop = page->gameObject().findChild("Backdrop");
    ASSERT_TRUE(backdrop) << page->gameObject().name();
    auto* img = backdrop->getComponent<engine::ui::Image>();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->color.a, 1.0f);
    EXPECT_TRUE(img->raycastTarget);
    EXPECT_GE(page->gameObject().childCount(), 2) << page->gameObject().name() << " has no content";
  }
  // Taken away, the scroller is named by the scene check.
  run.world.destroyImmediate(pages);
  const std::vector<std::string> missing = missingPlayScenePieces(run.world);
  EXPECT_NE(std::find_if(missing.begin(), missing.end(),
                         [](const std::string& m) { return m.find("Game_PageScroller") != std::string::npos; }),
            missing.end());
}

struct SwipeCase {
  const char* what;
  bool paused, locked, loading;
  int fingers;
  bool pages;  ///< the swipe reaches the abilities page
};

class MainPagesSwipe : public ::testing::TestWithParam<SwipeCase> {};

// Fingers through the world's input, as a phone reports them: they land on the field, move left
// by half the screen together, and lift.
TEST_P(MainPagesSwipe, OnlyTwoFingersWhilePausedAndFreeTurnThePage) {
  const SwipeCase c = GetParam();
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  run.driver->runFrames(3);
  Game_PageScroller* pages = Game_PageScroller::instance();
  ASSERT_TRUE(pages);
  run.driver->runFrames(3);  // the scroller counts touches from its third frame
  engine::audio::AudioSource* src = pages->_audioSrc.get();
  ASSERT_TRUE(src);
  if (c.paused) SceneKnight_Rig::instance()->pausePullout()->PauseManual(true);
  const LockOwner lockOwner(&run.world);
  if (c.locked) pages->_lock.Lock(lockOwner);
  Game_PageScroller::STATIC_isLoading_dontScroll = c.loading;

  const float w = static_cast<float>(run.world.screenWidth);
  auto at = [&](int finger, float dx) { return glm::vec2(w * 0.5f + 50.0f * finger + dx, 230.0f); };
  for (int f = 0; f < c.fingers; ++f) run.world.input().fingerDown(f, at(f, 0));
  run.driver->runFrames(2);
  for (int step = 1; step <= 10; ++step) {
    for (int f = 0; f < c.fingers; ++f) run.world.input().fingerMove(f, at(f, -w * 0.05f * static_cast<float>(step)));
    run.driver->runFrame();
  }
  for (int f = 0; f < c.fingers; ++f) run.world.input().fingerUp(f, at(f, -w * 0.5f));
  run.driver->runFrames(60);  // the glide (unscaled time) ends

  EXPECT_EQ(pages->currPage(), c.pages ? pages->abilitiesPage() : pages->mainGameplayPage());
  EXPECT_EQ(src->clip() != nullptr, c.pages) << "a swipe sound plays on a page change, only then";
  EXPECT_EQ(LocalPlayer_Access::camera()->enabled(), !c.pages) << "the field's camera is off on other pages";
  EXPECT_NEAR(engine::ui::screenRectOf(*pages->currPage(), nullptr).x, 0, 0.5f);

  engine::ui::CanvasGroup* plates = nullptr;
  for (engine::ui::Canvas* canvas : run.world.findAll<engine::ui::Canvas>())
    if (canvas->gameObject().name() == "Nameplates Canvas") plates = canvas->gameObject().getComponent<engine::ui::CanvasGroup>();
  ASSERT_TRUE(plates);
  EXPECT_EQ(plates->alpha, c.pages ? 0.0f : 1.0f) << "the nameplates show on the gameplay page only";
  if (c.pages) {
    // Two fingers that slide the pages a little turn the field's camera on for the slide; let go
    // short of the threshold, the page glides back and the camera is off again.
    for (int f = 0; f < 2; ++f) run.world.input().fingerDown(f, at(f, 0));
    run.driver->runFrames(2);
    for (int step = 1; step <= 3; ++step) {
      for (int f = 0; f < 2; ++f) run.world.input().fingerMove(f, at(f, 0.01f * w * static_cast<float>(step)));
      run.driver->runFrame();
    }
    EXPECT_TRUE(LocalPlayer_Access::camera()->enabled()) << "the field renders while the pages slide";
    for (int f = 0; f < 2; ++f) run.world.input().fingerUp(f, at(f, 0.03f * w));
    run.driver->runFrames(60);
    EXPECT_EQ(pages->currPage(), pages->abilitiesPage());
    EXPECT_FALSE(LocalPlayer_Access::camera()->enabled());
    // Brought back by code: no swipe sound, and the camera is on again on arrival.
    src->setClip(nullptr);
    pages->Force_GoToPage(pages->mainGameplayPage());
    run.driver->runFrames(60);
    EXPECT_EQ(pages->currPage(), pages->mainGameplayPage());
    EXPECT_EQ(src->clip(), nullptr);
    EXPECT_TRUE(LocalPlayer_Access::camera()->enabled());
    EXPECT_EQ(plates->alpha, 1.0f);
  }
  Game_PageScroller::STATIC_isLoading_dontScroll = false;
  if (c.locked) pages->_lock.quit_the_lock(lockOwner);
}

INSTANTIATE_TEST_SUITE_P(Table, MainPagesSwipe,
                         ::testing::Values(SwipeCase{"two fingers, paused", true, false, false, 2, true},
                                           SwipeCase{"three fingers, paused", true, false, false, 3, true},
                                           SwipeCase{"one finger, paused", true, false, false, 1, false},
                                           SwipeCase{"two fingers, running", false, false, false, 2, false},
                                           SwipeCase{"two fingers, locked", true, true, false, 2, false},
                                           SwipeCase{"two fingers, loading", true, false, true, 2, false}),
                         [](const ::testing::TestParamInfo<SwipeCase>& i) {
                           std::string n = i.param.what;
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Lifting fingers one by one: the swipe lives while two remain and ends (stepping on, the page
// displaced by more than 5% of the screen) as soon as only one is left.
TEST(MainPages, ASwipeEndsWhenAllButOneFingerHaveLifted) {
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  run.driver->runFrames(6);
  Game_PageScroller* pages = Game_PageScroller::instance();
  ASSERT_TRUE(pages);
  SceneKnight_Rig::instance()->pausePullout()->PauseManual(true);
  const float w = static_cast<float>(run.world.screenWidth);
  auto at = [&](int finger, float dx) { return glm::vec2(w * 0.5f + 50.0f * finger + dx, 230.0f); };
  for (int f = 0; f < 3; ++f) run.world.input().fingerDown(f, at(f, 0));
  run.driver->runFrames(2);
  for (int step = 1; step <= 4; ++step) {
    for (int f = 0; f < 3; ++f) run.world.input().fingerMove(f, at(f, 0.04f * w * static_cast<float>(step)));
    run.driver->runFrame();
  }
  EXPECT_EQ(pages->_curr_numTouches, 3);
  EXPECT_TRUE(pages->isDragging());
  run.world.input().fingerUp(2, at(2, 0.16f * w));
  run.driver->runFrame();
  EXPECT_TRUE(pages->isDragging()) << "two fingers still on the screen";
  EXPECT_EQ(pages->currPage(), pages->mainGameplayPage());
  run.world.input().fingerUp(1, at(1, 0.16f * w));
  run.driver->runFrame();
  EXPECT_FALSE(pages->isDragging());
  EXPECT_EQ(pages->currPage(), pages->craftingPage()) << "16% to the right steps to the page on the left";
  run.world.input().fingerUp(0, at(0, 0.16f * w));
  run.driver->runFrames(60);
  EXPECT_EQ(pages->_curr_numTouches, 0);
  EXPECT_NEAR(engine::ui::screenRectOf(*pages->craftingPage(), nullptr).x, 0, 0.5f);
}

}  // namespace
}  // namespace hw::test

#include "apps/common/craft_script.h"
#include "game/progression/CraftItems_ofPlayer.h"
#include "game/progression/LootInfo.h"
#include "game/screens/crafting/CraftingPage_UI.h"

namespace hw::test {
namespace {

/// A play scene paused on its crafting page, with fingers through the world's input.
struct CraftingPageRun {
  RunnerScene run{"Suspense Fields"};
  CraftingPage_UI* page = nullptr;

  CraftingPageRun() {
    run.driver->runFrames(8);
    SceneKnight_Rig::instance()->pausePullout()->PauseManual(true);
    Game_PageScroller* pages = Game_PageScroller::instance();
    pages->Force_GoToPage(pages->craftingPage());
    run.driver->runFrames(40);
    page = CraftingPage_UI::instance();
  }
  CraftItems_ofPlayer& items() { return Inventory::getInventory_ofLocalPlayer()->_craftItems_ofPlayer(); }
  void give(int32_t item, int32_t n) {
    items().AddItem_orAppend_inNewSlot(item, n);
    run.driver->runFrames(2);  // the rows follow the record
  }
  void tap(glm::vec2 at) {
    run.world.input().fingerDown(4, at);
    run.driver->runFrames(2);
    run.world.input().fingerUp(4, at);
    run.driver->runFrames(2);
  }
  void drag(glm::vec2 from, glm::vec2 to) {
    run.world.input().fingerDown(4, from);
    run.driver->runFrames(2);
    for (int i = 1; i <= 12; ++i) {
      run.world.input().fingerMove(4, from + (to - from) * (static_cast<float>(i) / 12));
      run.driver->runFrame();
    }
    run.world.input().fingerUp(4, to);
    run.driver->runFrames(3);
  }
  /// Whether the results display shows a result once its fades have run (9 per second).
  bool resultShownAfterFade() {
    run.driver->runFrames(20);
    return page->resultShown();
  }
  glm::vec2 centreOf(TokenId id) {
    glm::vec2 c(-1);
    EXPECT_TRUE(page->tokenCentre(id, c)) << "token " << id << " has no object";
    return c;
  }
  /// Taps the slotted token of `item` until `amount` is selected, then drags it to `to`.
  TokenId layOut(uint32_t item, int32_t amount, glm::vec2 to) {
    const TokenId id = page->slottedTokenOf(item);
    if (id == kNoToken) return kNoToken;
    tap(centreOf(id));
    while (page->craftTable()->token(id) && page->craftTable()->token(id)->_toDrag_quantity != amount) tap(centreOf(id));
    drag(centreOf(id), to);
    return page->craftTable()->currDragged() == kNoToken ? page->craftTable()->itemsOnTable().back() : kNoToken;
  }
};

// The slots the rows hold, as the record writes them.
std::vector<std::pair<int32_t, int32_t>> recordSlots(CraftItems_ofPlayer& items) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const auto& s : items.record()._craftScrollerSlots) out.emplace_back(s.itemId, s.quantity);
  return out;
}

TEST(CraftingPage, FingersSplitAStackOntoTheTableAndTheRecordFollowsTheRows) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(111, 7);
  const TokenId slotted = c.page->slottedTokenOf(111);
  ASSERT_NE(slotted, kNoToken);
  EXPECT_NEAR(c.page->tipAlpha(), CraftingPage_UI::kTipAlpha, 1e-3f) << "an empty table shows the tip";
  // Three of seven onto the table: a tap selects all seven, taps cycle 1, 2, 3.
  const TokenId split = c.layOut(111, 3, c.page->tableCentre());
  ASSERT_NE(split, kNoToken);
  ASSERT_NE(split, slotted);
  EXPECT_EQ(c.page->craftTable()->token(slotted)->_quantity, 4);
  EXPECT_EQ(c.page->craftTable()->token(split)->_quantity, 3);
  EXPECT_EQ(c.items().getTableCount(111), 3);
  EXPECT_EQ(c.items().getQuickCount(111), 7) << "pieces on the table are still the player's";
  c.run.driver->runFrames(15);
  EXPECT_NEAR(c.page->tipAlpha(), 0, 1e-3f) << "the tip fades once a token lies on the table";
  // The rows' layout in the record is the screen's.
  const auto slots = recordSlots(c.items());
  ASSERT_GE(slots.size(), 1u);
  EXPECT_EQ(slots[0], std::make_pair(111, 4));
  // The split token lies where the finger let it go.
  EXPECT_LT(glm::distance(c.centreOf(split), c.page->tableCentre()), 2.0f);
  // Back into the rows' panel, below the rows: a new last row takes it; nothing is on the table.
  // (It is still the highlighted token with all three selected: a drag takes them; a tap would
  // have cycled the selection to 1.)
  const glm::vec2 belowRows = {c.centreOf(slotted).x, 60};
  ASSERT_EQ(c.page->craftTable()->highlighted(), split);
  c.drag(c.centreOf(split), belowRows);
  c.run.driver->runFrames(3);
  EXPECT_TRUE(c.page->craftTable()->itemsOnTable().empty());
  EXPECT_EQ(c.items().getTableCount(111), 0);
  EXPECT_EQ(c.items().getQuickCount(111), 7);
  int inRows = 0;
  for (const auto& [id, q] : recordSlots(c.items()))
    if (id == 111) inRows += q;
  EXPECT_EQ(inRows, 7);
}

TEST(CraftingPage, PiecesDroppedOnATokenOfTheSameItemStackAndOnAnotherItemOpenANewRow) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(111, 7);
  c.give(112, 2);
  const TokenId ruby = c.page->slottedTokenOf(111), emerald = c.page->slottedTokenOf(112);
  ASSERT_NE(ruby, kNoToken);
  ASSERT_NE(emerald, kNoToken);
  const TokenId onTable = c.layOut(111, 3, c.page->tableCentre());
  ASSERT_NE(onTable, kNoToken);
  // Two more rubies from the slot onto the rubies on the table: one stack of five there.
  ASSERT_NE(c.layOut(111, 2, c.centreOf(onTable)), kNoToken);
  ASSERT_TRUE(c.page->craftTable()->token(onTable));
  EXPECT_EQ(c.page->craftTable()->token(onTable)->_quantity, 5);
  EXPECT_EQ(c.page->craftTable()->token(ruby)->_quantity, 2);
  EXPECT_EQ(c.page->craftTable()->itemsOnTable().size(), 1u);
  EXPECT_EQ(c.items().getTableCount(111), 5);
  EXPECT_EQ(c.items().getQuickCount(111), 7);
  // The last two rubies onto the emerald in its slot: no stack, a new row takes them.
  const size_t rows = c.page->craftTable()->numRows();
  const glm::vec2 emeraldAt = c.centreOf(emerald);
  ASSERT_NE(c.page->slottedTokenOf(111), kNoToken);
  c.tap(c.centreOf(ruby));
  c.drag(c.centreOf(ruby), emeraldAt);
  c.run.driver->runFrames(3);
  EXPECT_EQ(c.page->craftTable()->token(emerald)->_quantity, 2);
  EXPECT_EQ(c.page->craftTable()->numRows(), rows + 1) << "a new row opened for them";
  int slottedRubies = 0;
  for (const auto& [id, q] : recordSlots(c.items()))
    if (id == 111) slottedRubies += q;
  EXPECT_EQ(slottedRubies, 2);
  EXPECT_EQ(c.items().getTableCount(111), 5);
}

// The tutorial puts stand-in records in place of the player's and gives them back: the page shows
// and changes whichever records are live (it once held the replaced ones and read freed memory
// after they were gone).
TEST(CraftingPage, RecordsSwappedInAndBackAreTheOnesThePageShowsAndChanges) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(111, 7);
  ASSERT_NE(c.page->slottedTokenOf(111), kNoToken);
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  CraftItems_ofPlayer* real = &inv->_craftItems_ofPlayer();
  c.page->startSequence(inv->Enter_BasicTutorMode_crtn());
  c.run.driver->runFrames(4);
  ASSERT_NE(&inv->_craftItems_ofPlayer(), real) << "the tutorial's holders are in place";
  inv->_craftItems_ofPlayer().AddItem_orAppend_inNewSlot(113, 2);
  c.run.driver->runFrames(2);
  EXPECT_EQ(c.page->slottedTokenOf(111), kNoToken) << "the player's own rubies are not on the stand-in page";
  const TokenId amber = c.page->slottedTokenOf(113);
  ASSERT_NE(amber, kNoToken);
  // A move on the page reaches the live records.
  ASSERT_NE(c.layOut(113, 2, c.page->tableCentre()), kNoToken);
  EXPECT_EQ(inv->_craftItems_ofPlayer().getTableCount(113), 2);
  inv->Exit_BasicTutorialMode();
  c.run.driver->runFrames(2);
  EXPECT_NE(c.page->slottedTokenOf(111), kNoToken) << "the player's rubies are back";
  EXPECT_EQ(c.page->slottedTokenOf(113), kNoToken);
  EXPECT_TRUE(c.page->craftTable()->itemsOnTable().empty());
  EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(111), 7);
}

// A finger drags rubies while the tutorial's holders are swapped in, and again while the player's
// come back: the dragged token goes with the record it came from, the page shows the new rows, and
// when the finger lifts over the table nothing lands on either record's table.
TEST(CraftingPage, AFingerDraggingAcrossAHolderSwapLiftsWithNothingAndTheRecordsKeepTheirPieces) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(111, 7);
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  // Presses the slotted token of `item`, selects `n` and drags it halfway to the table, the finger
  // staying down; answers the dragged token.
  const auto startDrag = [&](uint32_t item, int32_t n) {
    const TokenId id = c.page->slottedTokenOf(item);
    EXPECT_NE(id, kNoToken);
    if (id == kNoToken) return kNoToken;
    c.tap(c.centreOf(id));
    while (c.page->craftTable()->token(id) && c.page->craftTable()->token(id)->_toDrag_quantity != n) c.tap(c.centreOf(id));
    const glm::vec2 from = c.centreOf(id), to = (from + c.page->tableCentre()) * 0.5f;
    c.run.world.input().fingerDown(4, from);
    c.run.driver->runFrames(2);
    for (int i = 1; i <= 6; ++i) {
      c.run.world.input().fingerMove(4, from + (to - from) * (static_cast<float>(i) / 6));
      c.run.driver->runFrame();
    }
    return c.page->craftTable()->currDragged();
  };
  const auto liftOverTheTable = [&] {
    c.run.world.input().fingerMove(4, c.page->tableCentre());
    c.run.driver->runFrames(2);
    c.run.world.input().fingerUp(4, c.page->tableCentre());
    c.run.driver->runFrames(3);
  };

  ASSERT_NE(startDrag(111, 3), kNoToken);
  EXPECT_EQ(inv->_craftItems_ofPlayer().getTableCount(111), 3);
  CraftItems_ofPlayer* real = &inv->_craftItems_ofPlayer();
  c.page->startSequence(inv->Enter_BasicTutorMode_crtn());
  c.run.driver->runFrames(4);
  ASSERT_NE(&inv->_craftItems_ofPlayer(), real) << "the tutorial's holders are in place";
  EXPECT_EQ(c.page->craftTable()->currDragged(), kNoToken) << "the drag went with the player's record";
  inv->_craftItems_ofPlayer().AddItem_orAppend_inNewSlot(113, 2);
  liftOverTheTable();
  EXPECT_TRUE(c.page->craftTable()->itemsOnTable().empty());
  EXPECT_EQ(c.page->slottedTokenOf(111), kNoToken) << "the player's rubies are not on the stand-in page";
  EXPECT_NE(c.page->slottedTokenOf(113), kNoToken);
  EXPECT_EQ(inv->_craftItems_ofPlayer().getTableCount(111), 0);
  EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(111), 0);

  // Now the stand-in's ambers under the finger while the player's records come back.
  ASSERT_NE(startDrag(113, 1), kNoToken);
  inv->Exit_BasicTutorialMode();
  c.run.driver->runFrames(2);
  EXPECT_EQ(c.page->craftTable()->currDragged(), kNoToken);
  liftOverTheTable();
  EXPECT_TRUE(c.page->craftTable()->itemsOnTable().empty());
  EXPECT_EQ(c.page->slottedTokenOf(113), kNoToken) << "the stand-in's ambers stay with it";
  const TokenId rubies = c.page->slottedTokenOf(111);
  ASSERT_NE(rubies, kNoToken);
  EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(111), 7) << "the rubies dragged at the swap came back";
  EXPECT_EQ(inv->_craftItems_ofPlayer().getTableCount(111), 0);
  int inRows = 0;
  for (const auto& [id, q] : recordSlots(inv->_craftItems_ofPlayer()))
    if (id == 111) inRows += q;
  EXPECT_EQ(inRows, 7);
  // The page still works on the records now in place: three rubies onto the table.
  ASSERT_NE(c.layOut(111, 3, c.page->tableCentre()), kNoToken);
  EXPECT_EQ(inv->_craftItems_ofPlayer().getTableCount(111), 3);
}

// Stacks left on the table when the record was last written come back one slot each when it is
// read again, so the record can hold an odd number of slots: the rows show it with an empty last
// slot and stay as they are (they were once built again every frame, and a tap's selection with
// them).
TEST(CraftingPage, ARecordReadBackWithAnOddNumberOfSlotsKeepsItsRowsAndASelection) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(111, 7);
  ASSERT_NE(c.layOut(111, 3, c.page->tableCentre()), kNoToken);
  c.run.driver->runFrames(2);  // written with three rubies on the table
  c.items().InitMe_duringInventoryAwake();  // read again, as at a scene start
  ASSERT_EQ(c.items().numSlots_inScroller() % 2, 1) << "the table's stack came back as one more slot";
  c.run.driver->runFrames(2);
  ASSERT_EQ(c.page->craftTable()->numRows(), 2u);
  const TokenId back = c.page->slotToken(1, 0);
  ASSERT_NE(back, kNoToken);
  EXPECT_EQ(c.page->craftTable()->token(back)->_quantity, 3);
  c.tap(c.centreOf(back));
  c.run.driver->runFrames(10);
  EXPECT_EQ(c.page->slotToken(1, 0), back) << "the rows were built again";
  EXPECT_EQ(c.page->craftTable()->highlighted(), back) << "the tap's selection holds";
}

TEST(CraftingPage, AFingerOnTheRowsScrollsThemWithinTheirLengthAndSelectsNothing) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  for (int32_t id : {1, 2, 3, 4, 5, 6, 7, 111, 112, 113, 114, 115, 116}) c.items().AddItem_orAppend_inNewSlot(id, 2);
  c.run.driver->runFrames(2);
  ASSERT_GE(c.page->craftTable()->numRows(), 7u);
  const TokenId first = c.page->slotToken(0, 0);
  ASSERT_NE(first, kNoToken);
  const glm::vec2 at = c.centreOf(first);
  // Up by 100 pixels on a token that is not selected: the rows follow the finger.
  c.drag(at, at + glm::vec2(0, 100));
  EXPECT_NEAR(c.page->rowsScroll(), 100, 1);
  EXPECT_NEAR(c.centreOf(first).y, at.y + 100, 1);
  EXPECT_EQ(c.page->craftTable()->highlighted(), kNoToken) << "a scroll is no tap";
  // Far past the end: the last row's bottom stops at the panel's bottom (seven rows of 108 pixels
  // and a 12-pixel gap in a 600-pixel panel).
  c.drag(at, at + glm::vec2(0, 900));
  const float rowsHeight = 12 + static_cast<float>(c.page->craftTable()->numRows()) * 108;
  EXPECT_NEAR(c.page->rowsScroll(), rowsHeight - 600, 1);
  // And back down past the start: the first row sits at the top again.
  // (The first row now lies above the panel, clipped: the finger presses where it was.)
  c.drag(at, at - glm::vec2(0, 2000));
  EXPECT_NEAR(c.page->rowsScroll(), 0, 1e-3f);
}

TEST(CraftingPage, TheRecipesResultFadesInAndATouchOnItShowsItsQuantityUntilATokenIsTouched) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(113, 1);
  c.give(111, 7);
  c.give(114, 2);
  EXPECT_FALSE(c.page->resultShown());
  const glm::vec2 t = c.page->tableCentre();
  ASSERT_NE(c.layOut(113, 1, t + glm::vec2(-120, 0)), kNoToken);
  ASSERT_NE(c.layOut(111, 7, t), kNoToken);
  c.run.driver->runFrames(20);
  EXPECT_FALSE(c.resultShownAfterFade()) << "two of three reagents make nothing";
  const TokenId white = c.layOut(114, 2, t + glm::vec2(120, 0));
  ASSERT_NE(white, kNoToken);
  EXPECT_TRUE(c.resultShownAfterFade()) << "the Rapid Punch recipe's result fades in";
  EXPECT_EQ(c.page->resultQuantityText(), "1");
  // A touch on the entry: scaled up, and the info section shows the result with its quantity.
  c.tap(c.page->resultEntryCentre());
  c.run.driver->runFrames(15);
  EXPECT_NEAR(c.page->resultEntryScale(), CraftingPage_UI::kEntryScale, 1e-3f);
  EXPECT_EQ(c.page->craftTable()->highlighted(), kNoToken) << "the token highlight ends";
  EXPECT_EQ(c.page->infoNameShown(), "Rapid Punch Token") << "the result's name";
  EXPECT_EQ(c.page->infoQuantityShown(), "quantity: 1");
  // A touch on a token: the entry shrinks back and the item shows without a quantity.
  c.tap(c.centreOf(white));
  c.run.driver->runFrames(15);
  EXPECT_NEAR(c.page->resultEntryScale(), 1, 1e-3f);
  EXPECT_EQ(c.page->infoNameShown(), "Diamond Gemstone");
  EXPECT_EQ(c.page->infoQuantityShown(), "");
  // One more item of another colour on the table: no recipe, the preview fades out.
  c.give(112, 1);
  ASSERT_NE(c.layOut(112, 1, t + glm::vec2(0, 120)), kNoToken);
  EXPECT_FALSE(c.resultShownAfterFade());
}

TEST(CraftingPage, ATokenLetGoOutsideEverythingComesToTheTableAndNothingIsLost) {
  CraftingPageRun c;
  ASSERT_TRUE(c.page && c.page->built());
  c.give(113, 2);
  // Over the gold line at the top right: no slot, no panel, no table.
  const glm::vec2 outside(static_cast<float>(c.run.world.screenWidth) - 40, static_cast<float>(c.run.world.screenHeight) - 20);
  const TokenId id = c.layOut(113, 2, outside);
  ASSERT_NE(id, kNoToken);
  c.run.driver->runFrames(12);  // the glide to the nearest lost-token point
  EXPECT_TRUE(c.page->isInsideTable(c.centreOf(id))) << "the token was brought onto the table";
  const auto& onTable = c.page->craftTable()->itemsOnTable();
  EXPECT_NE(std::find(onTable.begin(), onTable.end(), id), onTable.end());
  EXPECT_EQ(c.items().getQuickCount(113), 2);
  EXPECT_EQ(c.items().getTableCount(113), 2);
}

TEST(CraftingPage, TheScriptedFingersCraftRapidPunchAndARepeatWithoutReagentsListsWhatIsMissing) {
  RunnerScene run("Suspense Fields");
  ASSERT_TRUE(run.loaded);
  app::CraftScript script(run.world);
  std::vector<TokenId> made;
  bool subscribed = false;
  for (int i = 0; i < 900 && !script.finished(); ++i) {
    run.driver->runFrame();
    if (CraftingPage_UI* p = CraftingPage_UI::instance(); p && p->built() && !subscribed) {
      subscribed = true;
      p->craftTable()->onNewItemsMade_DuringCraft += engine::Delegate<void(const std::vector<TokenId>&)>::lambda(
          nullptr, [&made](const std::vector<TokenId>& ids) { made.insert(made.end(), ids.begin(), ids.end()); });
    }
  }
  ASSERT_TRUE(script.crafted());
  ASSERT_EQ(made.size(), 1u) << "the craft event names the one made token";
  ASSERT_TRUE(CraftingPage_UI::instance()->craftTable()->token(made[0]));
  EXPECT_EQ(CraftingPage_UI::instance()->craftTable()->token(made[0])->_item_id,
            Crafting::LootInfo::_lootItemEnum_toID().at(LIE::RapidPunch_AbilToken));
  run.driver->runFrames(2);
  CraftingPage_UI* page = CraftingPage_UI::instance();
  ASSERT_TRUE(page);
  EXPECT_EQ(page->craftButtonLabel(), "Repeat?");
  Inventory* inv = Inventory::getInventory_ofLocalPlayer();
  EXPECT_TRUE(inv->_playerAbilities_info().isUnlocked("Rapid Punch"));
  for (int32_t gem : {111, 113, 114}) EXPECT_EQ(inv->_craftItems_ofPlayer().getQuickCount(gem), 0) << gem;
  // The made token lies alone on the table; the reagents' objects were pulled in and are gone.
  ASSERT_EQ(page->craftTable()->itemsOnTable().size(), 1u);
  int tokenObjects = 0;
  for (engine::ui::RectTransform* rt : run.world.findAll<engine::ui::RectTransform>())
    if (rt->gameObject().name().starts_with("craft loot token (")) ++tokenObjects;
  EXPECT_EQ(tokenObjects, 1);
  // A repeat: no reagents left, so the window lists the three missing kinds; a touch outside closes it.
  const glm::vec2 button = page->craftButtonCentre();
  run.world.input().fingerDown(4, button);
  run.driver->runFrames(2);
  run.world.input().fingerUp(4, button);
  run.driver->runFrames(3);
  EXPECT_TRUE(page->missingWindowShown());
  EXPECT_EQ(page->missingWindowRows(), 3);
  EXPECT_EQ(page->craftButtonLabel(), "Repeat?") << "a refused repeat leaves the label";
  EXPECT_EQ(page->craftButton().state(), CraftButton::CraftState::Craft);
  run.world.input().fingerDown(4, {20, 20});
  run.driver->runFrames(2);
  run.world.input().fingerUp(4, {20, 20});
  run.driver->runFrames(2);
  EXPECT_FALSE(page->missingWindowShown());
  EXPECT_EQ(page->missingWindowRows(), 0);
}

}  // namespace
}  // namespace hw::test
