// The headless runner: plays fixed-step frames of a scene without a window and prints a summary.
//
//   hearthward_headless [--frames N] [--scene NAME | --startup] [--seed S] [--data-dir DIR] [--quiet]
//                       [--bot [--difficulty D] [--stop-at-end]] [--worst N] [--ability-showcase [NAME]]
//                       [--tutorial] [--cards-at N] [--settings-at N]
//
// Plays the named content scene ("Demo Field" by default) with the frame driver and the touch
// tracker, so the mean cost of a frame is that of a real scene. Frames are exactly 1/60 s, so two
// runs with the same arguments behave the same. With --bot a scripted player plays the scene
// through touches (at the scene difficulty D, 0 to 4) until it wins or dies, within --frames
// (8 minutes of game time by default), and prints the outcome. After a win it taps through the
// win panel (peeks, a chest, the tokens, a card), after a death through the failure panel (the kept
// gold, a card), and the run ends when the chosen scene restarts or loads; --stop-at-end ends it
// when the scene ends, before the panels. SIGINT, SIGTERM and SIGHUP end the
// run at the end of the current frame, with the summary. Exit codes: 0 done (with --bot: the bot
// won), 1 the scene could not be loaded, 2 bad arguments (--difficulty without --bot among them),
// 6 the bot died or ran out of time, 128 + the signal's number when a signal ended the run (130
// SIGINT, 143 SIGTERM, 129 SIGHUP).
// --worst N prints the N slowest frames (wall clock) and the median frame. Run under the allocation
// interposer (LD_PRELOAD of tools/alloc_interposer, see tools/count_allocations.sh) it also prints
// the heap allocations made after the load (after the first frame), on the main thread and others.
// --ability-showcase [NAME] fires every ability of the showcase list (or only the one of that class name) at a test
// knight on the "Test Field" (unless --scene names another) and prints a line per ability; exit code 7 when one of
// them did not end or left something behind (a registered ability, glue, a coefficient, a stat change, an object),
// 2 for a name the list does not hold.
// --cards-at N (in a play scene) plays the scripted card run from frame N (apps/common/cards_script.h): pause,
// a two-finger swipe to the abilities page, a swap by use-then-tap, an upgrade stage bought with tokens, the perk
// page; the run ends with it (unless --frames), exit code 8 when a step did not reach the records or the screen.
// --craft-run (in a play scene): scripted fingers pause, swipe with two fingers to the crafting page,
// drag the Rapid Punch token's reagents (given to the records first) onto the table and press the
// craft button; exit code 9 when the token was not crafted or the ability not unlocked.
// --startup plays the start-up road instead of a scene: the pre-welcome check, the welcome screen
// (a scripted finger accepts the privacy policy), the load screen and the first play scene (20 s
// of frames by default); the summary says which scene the road reached and at which frame. With
// --bot the scripted player then plays that scene.
// --settings-at N (in a play scene, without --bot) opens the settings panel at frame N with a scripted finger (pause
// tab, "Settings"), moves two sliders and a switch, prints the settings, presses "Reset settings" and prints them
// again; it needs N + 90 frames (exit 6 when it could not finish).
// The first-run tutorial: a run here is not a player's first start, so unless --tutorial is given the
// runner marks the tutorial as completed in the data folder's preferences before the first scene
// (a fresh folder then goes down the start-up road straight into a normal run, as before the
// tutorial). With --tutorial the preference is left as it is: a fresh folder's start-up road runs the
// tutorial, and --scene "Suspense Fields" sets it waiting as the settings' replay button does.
#include <dlfcn.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/cards_script.h"
#include "apps/common/command_line.h"
#include "apps/common/frame_times.h"
#include "apps/common/install_services.h"
#include "apps/common/craft_script.h"
#include "apps/common/startup_tapper.h"
#include "apps/common/tutorial_choice.h"
#include "apps/common/register_game_types.h"
#include "apps/common/settings_script.h"
#include "apps/common/stop_signals.h"
#include "apps/common/shop_script.h"
#include "apps/headless/scene_bot.h"
#include "engine/animation/property_targets.h"
#include "engine/content/scene_manager.h"
#include "engine/core/frame_driver.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/system_shell.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_system.h"
#include "engine/serialization/data_folder.h"
#include "game/combat/abilities/CharacterAbility.h"
#include "game/foundation/Core.h"
#include "game/foundation/touch/TouchHelper.h"
#include "game/monsters/abilities/AbilityShowcase.h"
#include "game/progression/Inventory.h"
#include "game/progression/PlayerGameplay_Info.h"
#include "game/scenes/SceneDifficulty.h"
#include "game/scenes/SwitchingScenes.h"
#include "game/scenes/flow/CurrentScene_Info.h"

namespace {

struct Options {
  long frames = 600;
  bool framesGiven = false;
  bool bot = false;
  long settingsAt = 0;  // --settings-at N: the scripted settings run from frame N (0: none)
  bool stopAtEnd = false;
  long long difficulty = 0;
  bool difficultyGiven = false;
  unsigned long long seed = 1;
  bool seedGiven = false;  // --seed also fixes the bell-curve generator, which else seeds from the clock
  bool quiet = false;
  long long worst = 0;
  std::string dataDir;
  std::string scene = "Demo Field";
  bool sceneGiven = false;
  bool showcase = false;
  std::string showcaseOnly;  // a class name; empty: every listed ability
  bool startup = false;
  bool tutorial = false;  // --tutorial: the first-run tutorial is not marked as completed
  bool shopScript = false;  // --shop-script [STOP]: a scripted player buys in the shop page
  std::string shopStopAt;
  long long cardsAt = 0;  // --cards-at N: the scripted card run from frame N (0: none)
  bool craftRun = false;  // --craft-run: scripted fingers craft the Rapid Punch token on the crafting page
};

/// The scene the start-up road begins in.
constexpr const char* kStartupScene = "Pre Welcome";

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", name);
        return nullptr;
      }
      return argv[++i];
    };
    if (a == "--frames") {
      const char* v = value("--frames");
      if (!v) return false;
      long long frames = 0;
      if (!hw::cli::parseWhole("--frames", v, 0, std::numeric_limits<int>::max(), frames)) return false;
      o.frames = static_cast<long>(frames);
      o.framesGiven = true;
    } else if (a == "--seed") {
      const char* v = value("--seed");
      if (!v) return false;
      if (!hw::cli::parseSeed("--seed", v, o.seed)) return false;
      o.seedGiven = true;
    } else if (a == "--data-dir") {
      const char* v = value("--data-dir");
      if (!v || !hw::cli::parseFolder("--data-dir", v, o.dataDir)) return false;
    } else if (a == "--scene") {
      const char* v = value("--scene");
      if (!v) return false;
      o.scene = v;
      o.sceneGiven = true;
    } else if (a == "--ability-showcase") {
      o.showcase = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') o.showcaseOnly = argv[++i];
    } else if (a == "--shop-script") {
      o.shopScript = true;
      if (i + 1 < argc && argv[i + 1][0] != '-') o.shopStopAt = argv[++i];
    } else if (a == "--startup") {
      o.startup = true;
    } else if (a == "--tutorial") {
      o.tutorial = true;
    } else if (a == "--craft-run") {
      o.craftRun = true;
    } else if (a == "--bot") {
      o.bot = true;
    } else if (a == "--stop-at-end") {
      o.stopAtEnd = true;
    } else if (a == "--difficulty") {
      const char* v = value("--difficulty");
      if (!v || !hw::cli::parseWhole("--difficulty", v, 0, 4, o.difficulty)) return false;
      o.difficultyGiven = true;
    } else if (a == "--worst") {
      const char* v = value("--worst");
      if (!v || !hw::cli::parseWhole("--worst", v, 1, 1000, o.worst)) return false;
    } else if (a == "--cards-at") {
      const char* v = value("--cards-at");
      if (!v || !hw::cli::parseWhole("--cards-at", v, 1, 1000000, o.cardsAt)) return false;
    } else if (a == "--settings-at") {
      const char* v = value("--settings-at");
      long long at = 0;
      if (!v || !hw::cli::parseWhole("--settings-at", v, 1, std::numeric_limits<int>::max(), at)) return false;
      o.settingsAt = static_cast<long>(at);
    } else if (a == "--quiet") {
      o.quiet = true;
    } else if (a == "--help" || a == "-h") {
      std::printf(
          "usage: hearthward_headless [--frames N] [--scene NAME | --startup] [--seed S] [--data-dir DIR] [--quiet] "
          "[--bot [--difficulty D] [--stop-at-end]] [--worst N] [--ability-showcase [NAME]] [--tutorial] [--shop-script [STOP]] [--cards-at N] [--craft-run] [--settings-at N]\n");
      std::exit(0);
    } else {
      std::fprintf(stderr, "unknown option %s (try --help)\n", a.c_str());
      return false;
    }
  }
  if (o.showcase && o.bot) {
    std::fprintf(stderr, "--ability-showcase and --bot cannot be played together\n");
    return false;
  }
  if (o.showcase && !o.sceneGiven) o.scene = "Test Field";
  if (o.startup && (o.sceneGiven || o.showcase)) {
    std::fprintf(stderr, "--startup plays the start-up road from its first scene; it takes no --scene or --ability-showcase\n");
    return false;
  }
  if (o.startup) {
    o.scene = kStartupScene;
    if (!o.framesGiven) o.frames = 20 * 60;
  }
  if (o.difficultyGiven && !o.bot) {
    // The difficulty is the bot's: a scene played without it keeps its recorded difficulty.
    std::fprintf(stderr, "--difficulty sets the difficulty the bot plays at; it needs --bot\n");
    return false;
  }
  return true;
}

/// The road a bot follows in a scene: the geometry file named after the scene ("Suspense Fields"
/// -> "suspense_fields_road").
std::string roadOf(const std::string& scene) {
  std::string name;
  for (char c : scene) name += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name + "_road";
}

/// The allocation interposer's counts (main thread, other threads), when it is loaded.
struct InterposedCounts {
  using Read = void (*)(long*, long*);
  Read read = reinterpret_cast<Read>(dlsym(RTLD_DEFAULT, "hw_interposed_allocations"));
  long main = 0;
  long others = 0;
  void take() {
    if (read) read(&main, &others);
  }
};

/// The player's saved gold (the gold record), 0 when the scene keeps no records.
int savedGold() {
  hw::Inventory* inv = hw::Inventory::getInventory_ofLocalPlayer();
  return inv ? inv->_playerGameplay_info()._goldFromDisk() : 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!parse(argc, argv, opt)) return 2;
  // From here on a stop signal ends the run after the frame (or the scene load) under way.
  hw::app::catchStopSignals({SIGINT, SIGTERM, SIGHUP});
  if (opt.quiet) engine::log::setStderrEnabled(false);
  hw::seedGameRandomness(opt.seed, opt.seedGiven);
  if (!opt.dataDir.empty()) engine::serialization::setDataFolderOverride(opt.dataDir);
  hw::registerGameTypes();
  hw::GameServices services;
  // No camera draws this world: what only shows (the monsters' poses, shadows' fades) is left undone.
  engine::animation::CameraDraws undrawn;
  undrawn.drawsNothing = true;

  engine::World world;
  services.attach(world);
  world.attachService<engine::animation::CameraDraws>(&undrawn);
  hw::app::chooseTutorial(opt.tutorial, opt.scene);
  // Built navigation graphs are kept in the data folder: a scene whose geometry did not change loads
  // its graph instead of building it again.
  if (auto* nav = world.service<engine::navigation::NavSystem>())
    nav->setGraphCacheFolder(engine::serialization::dataFolder() / "navigation");
  hw::createRunObjects(world);  // Core, the touch tracker, the scene loader
  engine::content::SceneManager scenes(world);
  // Addresses the game would open (privacy page, store) go to the log.
  engine::LoggingSystemShell shell;
  world.attachService<engine::SystemShell>(&shell);
  if (opt.bot) {
    // The difficulty the bot plays at, in memory only (the record file keeps what it had, also
    // through the bot's win or loss).
    // Down the start-up road the bot plays whichever play scene the road reaches.
    hw::SceneDifficulty::holdInMemory(true);
    const std::vector<std::string> botScenes =
        opt.startup ? hw::SceneLoading::SwitchingScenes::scene_inGameNames : std::vector<std::string>{opt.scene};
    for (const std::string& name : botScenes) {
      for (int i = 0; i < hw::SceneDifficulty::maxSceneDifficulty_0based; ++i)
        hw::SceneDifficulty::decrement_classicDifficulty(name, false);
      for (long long i = 0; i < opt.difficulty; ++i) hw::SceneDifficulty::increment_classicDifficulty(name, false);
    }
    if (!opt.framesGiven) opt.frames = 8 * 60 * 60 + (opt.startup ? 20 * 60 : 0);
  }
  if (!scenes.loadScene(opt.scene)) {
    std::fprintf(stderr, "hearthward_headless: the scene \"%s\" could not be loaded (see the log)\n",
                 opt.scene.c_str());
    services.detach();
    return 1;
  }
  hw::CharacterAbility::Init();  // the ability framework's launch hook, after the first scene has loaded

  engine::Handle<hw::AbilityShowcase> showcase;  // the run's frames check on it
  if (opt.showcase) {
    showcase = hw::AbilityShowcase::create(world, opt.showcaseOnly);
    if (!showcase.get()) {
      std::fprintf(stderr, "--ability-showcase: the list holds no ability \"%s\"; it holds:", opt.showcaseOnly.c_str());
      for (const hw::ShowcaseRow& row : hw::showcaseRows()) std::fprintf(stderr, " %s", row.className);
      std::fprintf(stderr, "\n");
      services.detach();
      return 2;
    }
    if (!opt.framesGiven) opt.frames = std::numeric_limits<int>::max();
  }

  engine::FixedStepDriver driver(world);
  std::unique_ptr<hw::app::StartupTapper> tapper;
  if (opt.startup) tapper = std::make_unique<hw::app::StartupTapper>(world);
  std::unique_ptr<hw::app::CraftScript> craftScript;
  if (opt.craftRun) {
    craftScript = std::make_unique<hw::app::CraftScript>(world);
    if (!opt.framesGiven) opt.frames = 60 * 60;
  }
  long reachedAt = -1;  // the frame the road reached a play scene
  std::string reached;  // and that scene (the bot may go on to another through the end panels)
  const int goldAtStart = savedGold();
  std::unique_ptr<hw::SceneBot> bot;
  if (opt.bot && !opt.startup) {
    bot = std::make_unique<hw::SceneBot>(world, roadOf(opt.scene));
    bot->stopAtEnd(opt.stopAtEnd);
  }
  std::unique_ptr<hw::app::ShopScript> shop;
  if (opt.shopScript) {
    shop = std::make_unique<hw::app::ShopScript>(world, opt.shopStopAt);
    if (!opt.framesGiven) opt.frames = 20000;
  }
  std::unique_ptr<hw::demo::CardsScript> cards;
  if (opt.cardsAt > 0) {
    cards = std::make_unique<hw::demo::CardsScript>(world, static_cast<long>(opt.cardsAt));
    if (!opt.framesGiven) opt.frames = static_cast<long>(opt.cardsAt) + 400;
  }
  std::unique_ptr<hw::demo::SettingsScript> settingsRun;
  if (opt.settingsAt > 0) settingsRun = std::make_unique<hw::demo::SettingsScript>(world, opt.settingsAt, nullptr);
  auto start = std::chrono::steady_clock::now();
  long played = 0;
  hw::FrameTimes times(opt.worst > 0 ? opt.frames : 0);
  InterposedCounts afterLoad, atEnd;
  auto frame = [&] {
    if (opt.worst > 0) times.begin();
    driver.runFrame();
    if (opt.worst > 0) times.end();
    if (++played == 1) afterLoad.take();
    if (opt.startup && reachedAt < 0 && hw::CurrentScene_Info::instance()) {
      reachedAt = played;
      reached = hw::CurrentScene_Info::thisSceneName();
      if (opt.bot) {
        bot = std::make_unique<hw::SceneBot>(world, roadOf(hw::CurrentScene_Info::thisSceneName()));
        bot->stopAtEnd(opt.stopAtEnd);
      }
    }
  };
  while (played < opt.frames && hw::app::caughtStopSignal() == 0 && !world.quitRequested &&
         (!bot || bot->outcome() == hw::SceneBot::Outcome::Playing) && (!opt.showcase || (showcase.get() && !showcase->finished())) && (!shop || !shop->finished()) && (!cards || !cards->finished()) &&
         (!craftScript || !craftScript->finished()))
    frame();
  // The records' late-phase writes of the craft's last frame.
  if (craftScript && craftScript->finished()) frame();
  atEnd.take();
  if (bot) bot->giveUp();
  if (opt.bot && !bot) std::printf("bot: the start-up road reached no play scene to play\n");
  const int stopSignal = hw::app::caughtStopSignal();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  int status = 0;
  if (bot) {
    std::printf("%s, difficulty %lld, seed %llu\n", bot->summary().c_str(), opt.difficulty, opt.seed);
    if (!bot->roadLoaded()) std::printf("bot: the scene has no road to follow\n");
    if (const std::string panels = bot->panelSummary(); !panels.empty()) std::printf("%s\n", panels.c_str());
    std::printf("bot: gold record %d -> %d\n", goldAtStart, savedGold());
    status = bot->outcome() == hw::SceneBot::Outcome::Won ? 0 : 6;
    bot.reset();
  }
  if (opt.showcase) {
    const bool done = showcase.get() && showcase->finished();
    std::printf("showcase: %zu abilities fired, %d left something behind or did not end%s\n",
                showcase.get() ? showcase->lines().size() : size_t{0}, showcase.get() ? showcase->faults() : 0, done ? "" : " (the run stopped before the last one)");
    if (!done || showcase->faults() > 0) status = 7;
  }
  if (shop) {
    if (!shop->finished()) std::printf("shop: the script did not finish in %ld frames\n", played);
    if (!shop->finished() || !shop->ok()) status = 8;
    shop.reset();
  }
  if (settingsRun) {
    const bool done = settingsRun->ok() && played >= opt.settingsAt + hw::demo::SettingsScript::kResetDoneAt;
    std::printf("settings run: %s\n", done ? "changed and reset through the panel" : "did not finish");
    if (!done) status = 6;
    settingsRun.reset();
  }
  if (opt.startup) {
    if (reachedAt >= 0)
      std::printf("startup: the road reached \"%s\" at frame %ld (%d tap%s)\n", reached.c_str(), reachedAt,
                  tapper->taps(), tapper->taps() == 1 ? "" : "s");
    else
      std::printf("startup: the road reached no play scene in %ld frames\n", played);
    if (reachedAt < 0) status = 6;
  }
  if (cards) {
    std::printf("cards run: %s\n", cards->succeeded() ? "equipped by use-then-tap, bought a stage with tokens, showed the perk page"
                                                       : "did not complete (see the log)");
    if (!cards->succeeded()) status = 8;
    cards.reset();
  }
  if (craftScript) {
    if (!craftScript->finished()) std::printf("craft run: the run stopped before the craft was done\n");
    if (!craftScript->crafted()) status = 9;
    craftScript.reset();
  }
  tapper.reset();
  times.printWorst(static_cast<int>(opt.worst));
  if (atEnd.read && played > 0)
    std::printf("allocations after the load: %ld on the main thread, %ld on other threads (%ld frames)\n",
                atEnd.main - afterLoad.main, atEnd.others - afterLoad.others, played - 1);
  world.detachService<engine::SystemShell>(&shell);
  services.detach();
  if (stopSignal != 0) {
    std::printf("headless run: stopped by %s after frame %ld\n", hw::app::stopSignalName(stopSignal), played);
    status = 128 + stopSignal;
  }
  const engine::Scene* last = world.activeScene();
  std::printf("headless run: %ld frames, %.3f s of game time, %.3f us per frame, scene \"%s\"\n", played,
              world.clock().time, played > 0 ? seconds * 1e6 / static_cast<double>(played) : 0.0,
              opt.startup && last ? last->name().c_str() : opt.scene.c_str());
  return status;
}
